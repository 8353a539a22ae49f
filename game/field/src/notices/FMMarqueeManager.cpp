// The field news queue.
#include "field/notices/FMMarqueeManager.h"

#include <algorithm>

#include "field/data/FMDataMarqueeXml.h"
#include "save/archive/SaveSectionServices.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataFMap.h"

namespace {

// Keeps a queue of news entries, each a kind and a value, in the order of the priorities in the
// marquee table. The constructor refills it from the saved pairs, addEntry() inserts by priority,
// and popFront() and remove() take entries out. For saving, installMarqueeSaveService() hands out
// a function that reads the queue through copyTo() and answers -1 without a manager, which keeps
// that case apart from the 0 of an empty queue.
int32_t copyMarqueeQueueOfManager(int32_t* pairs, int32_t max) {
    const FMMarqueeManager* manager = FMMarqueeManager::getInstance();
    return manager == nullptr ? -1 : manager->copyTo(pairs, max);
}

} // namespace

FMMarqueeManager::FMMarqueeManager() {
    const int32_t* saved = UserDataFMap::getMarqueeQueue();
    if (saved == nullptr)
        return;
    // The saved order is taken as it stands, without checking priority or event range again; a
    // negative kind marks an empty slot.
    for (int32_t i = 0; i < UserDataFMap::kMarqueePairs; ++i)
        if (saved[2 * i] >= 0)
            m_queue.push_back({saved[2 * i], saved[2 * i + 1]});
}

FMMarqueeManager::~FMMarqueeManager() { clear(); }

bool FMMarqueeManager::addEntry(int32_t kind, int32_t value) {
    if (kind < 0 || kind >= FMDataMarqueeXml::kKindCount)
        return false;
    // A pair that is already waiting is refused, but the same kind may queue again with another
    // value.
    const auto same = [&](const FMMarqueeEntry& e) { return e.kind == kind && e.value == value; };
    if (std::any_of(m_queue.begin(), m_queue.end(), same))
        return false;
    FMDataMarqueeXml* table = FMDataMarqueeXml::getInstance();
    const FMMarqueeRecord record = table->getRecord(kind);
    if (!UserDataEvent::isBetween(record.startEvent, record.endEvent, false))
        return false;
    // Stops at the first entry of equal or lower priority, so a newcomer goes ahead of its equals:
    // priority 3 joining 5, 3, 1 lands at index 1.
    auto at = std::find_if(m_queue.begin(), m_queue.end(), [&](const FMMarqueeEntry& e) {
        return table->getRecord(e.kind).priority <= record.priority;
    });
    m_queue.insert(at, {kind, value});
    return true;
}

void FMMarqueeManager::popFront() {
    if (!m_queue.empty())
        m_queue.pop_front();
}

bool FMMarqueeManager::remove(int32_t kind, int32_t value) {
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it)
        if (it->kind == kind && it->value == value) {
            m_queue.erase(it);
            return true;
        }
    return false;
}

// pairs needs room for 2 * max numbers, while the result counts pairs.
int32_t FMMarqueeManager::copyTo(int32_t* pairs, int32_t max) const {
    const int32_t n = std::min<int32_t>(max, int32_t(m_queue.size()));
    for (int32_t i = 0; i < n; ++i) {
        pairs[2 * i] = m_queue[size_t(i)].kind;
        pairs[2 * i + 1] = m_queue[size_t(i)].value;
    }
    return n;
}

void installMarqueeSaveService(bool install) {
    saveServices().copyMarqueeQueue = install ? &copyMarqueeQueueOfManager : nullptr;
}
