// The event skip (which commands survive, how the replacement event is built and started) and the
// variable character index operations of the event manager.
#include "core/event/EventManager.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "core/event/Event.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/picture/IpuManager.h"
#include "event/EventData.h"
#include "event/EventSequenceData.h"
#include "event/EventTables.h"
#include "event/VariIndexTable.h"

namespace {

constexpr uint32_t kSkipSubPageCall = 0x77000001;
// Asks the speech balloon to reset itself; no executor runs it.
constexpr uint32_t kSkipBalloonReset = 0x75f00006;
constexpr uint32_t kSkipKeepEnd = 0x7f000001;
// Pre- and post-process pages do not count as callable pages.
constexpr size_t kSkipProcessPages = 2;

// Commands that still run when an event is skipped: clean-up of characters, gimmicks, effects,
// sound and saved state that the rest of the game relies on. Ends with its terminator.
constexpr uint32_t kSkipKeepCodes[] = {
    // field map
    0x71000005, 0x71000006, 0x71000008, 0x71000009, 0x7100000a, 0x7100000b, 0x7100000d, 0x7100000e, 0x7100000f,
    0x71000010, 0x71000012, 0x71000013, 0x71000014, 0x71000019, 0x7100001b, 0x7100001e, 0x71000025, 0x71000027,
    0x7100003c,
    // battle
    0x72000008, 0x72000009,
    // characters
    0x7300002e, 0x73000031, 0x7300003e, 0x73000064, 0x7300009d,
    // portraits
    0x74200019, 0x7420001a,
    // variable index
    0x74300001, 0x74300002, 0x74300003,
    // event-wide
    0x7500001c, 0x75000021, 0x75000026, 0x75000033, 0x75000034, 0x75000035, 0x75000041, 0x75000042, 0x75000046,
    0x7500004c, 0x7500004d, 0x7500004e, 0x75000058, 0x75000059, 0x7500005b, 0x75000063, 0x75000068, 0x75000069,
    0x7500006a, 0x75000087, 0x75000088, 0x7500008b, 0x75000093, 0x75000094, 0x75000098, 0x7500009c, 0x7500009d,
    // sound
    0x75100003, 0x75100004, 0x75100005, 0x7510000b, 0x7510000c, 0x7510000d,
    kSkipKeepEnd,
};
static_assert(std::size(kSkipKeepCodes) == 65);

// The command stream's own code range: negative arguments lie above it and stay arguments.
bool skipIsCode(uint32_t word) { return isEventCommandCode(word); }

// The words of a page kept by the flag rule, the flag carried in and out.
void appendKeptWords(const std::vector<uint32_t>& words, size_t from, bool& keep, std::vector<uint32_t>& out) {
    for (size_t i = from; i < words.size(); ++i) {
        if (skipIsCode(words[i]))
            keep = EventManager::isKeptOnSkip(words[i]);
        if (keep)
            out.push_back(words[i]);
    }
}

bool pageHoldsKeptCode(const EventSequenceData& page) {
    for (uint32_t word : page.getWords())
        if (skipIsCode(word) && EventManager::isKeptOnSkip(word))
            return true;
    return false;
}

} // namespace

bool EventManager::isKeptOnSkip(uint32_t code) {
    for (const uint32_t* entry = kSkipKeepCodes; *entry != kSkipKeepEnd; ++entry)
        if (*entry == code)
            return true;
    return code == ECT_END;
}

bool EventManager::skipEvent() {
    if (m_skipping)
        return true;
    Event* found = nullptr;
    for (Event* event : m_events)
        if (event->getEventIndex() >= 0 && event->getEventIndex() < kEventIndexCount) {
            found = event;
            break;
        }
    if (found == nullptr)
        return false;
    EventSequenceData* page0 = found->getData().findPage(kEventMainPage);
    if (page0 == nullptr)
        return false;
    Event* replacement = splitKeptCommands(*page0, *found);
    if (replacement == nullptr)
        return false;
    m_skipping = true;
    // The skipped event is the one whose commands were kept: it is the one stopped and ended,
    // also when an event started from a file runs in front of it. Without its end word its
    // post-process page does not run.
    found->resetQueue();
    found->clearPages();
    replacement->selectPage(kEventMainPage);
    return startLoadedEvent(replacement, EVENT_QUEUE_FRONT);
}

Event* EventManager::splitKeptCommands(EventSequenceData& page0, Event& found) {
    const std::vector<uint32_t>& words = page0.getWords();
    const size_t cursor = size_t(std::max(page0.getCursor(), 0));
    if (cursor >= words.size())
        return nullptr;
    const size_t callablePages = found.getData().getPages().size() - std::min(found.getData().getPages().size(), kSkipProcessPages);

    // Main page: a call is kept when it names a callable page holding a kept code.
    std::vector<uint32_t> kept;
    std::vector<int32_t> subPages;
    bool keep = false;
    for (size_t i = cursor; i < words.size(); ++i) {
        const uint32_t word = words[i];
        if (word == kSkipSubPageCall) {
            keep = false;
            if (i + 1 < words.size()) {
                const uint32_t page = words[i + 1];
                const EventSequenceData* called = size_t(page) < callablePages ? found.getData().findPage(int32_t(page)) : nullptr;
                if (called != nullptr && pageHoldsKeptCode(*called)) {
                    subPages.push_back(int32_t(page));
                    keep = true;
                }
            }
        } else if (skipIsCode(word)) {
            keep = EventManager::isKeptOnSkip(word);
        }
        if (keep)
            kept.push_back(word);
    }
    if (kept.empty()) {
        found.clearPages();
        return nullptr;
    }

    Event* replacement = createGameObject<Event>(
        EventStartRecord{found.getEventIndex(), found.getConditionNo(), 1, 0}, this);
    if (replacement == nullptr)
        return nullptr;
    replacement->onCreated();
    static constexpr uint32_t kOnlyEnd[] = {ECT_END};
    replacement->getData().setPreProcessPage(kOnlyEnd);

    // Page 0: capture the screen, reset the balloon, the kept commands up to their first end word
    // with the calls renumbered 1, 2, ..., erase the capture, end.
    std::vector<uint32_t> main = {IpuManager::kCmdShow, uint32_t(IPU_CAPTURE), kSkipBalloonReset};
    uint32_t callNumber = 0;
    for (size_t i = 0; i < kept.size() && kept[i] != ECT_END; ++i) {
        main.push_back(kept[i]);
        if (kept[i] == kSkipSubPageCall && i + 1 < kept.size()) {
            main.push_back(++callNumber);
            ++i;
        }
    }
    main.insert(main.end(), {IpuManager::kCmdShow, uint32_t(IPU_ERASE), ECT_END});
    replacement->getData().setPageWords(kEventMainPage, main, int32_t(main.size()));

    // Page n: the kept words of the page the n-th kept call named; nested calls are dropped by the
    // keep rule (a call is not a kept code), end words are kept.
    keep = false;
    for (size_t n = 0; n < subPages.size(); ++n) {
        std::vector<uint32_t> page;
        appendKeptWords(found.getData().findPage(subPages[n])->getWords(), 0, keep, page);
        replacement->getData().setPageWords(int32_t(n + 1), page, int32_t(page.size()));
    }
    return replacement;
}

void EventManager::clearRunningEventPages() {
    if (Event* running = getRunningEvent())
        running->clearPages();
}

// ---- the variable character index table ----

void EventManager::resetVariableIndex() {
    if (m_indexTable)
        m_indexTable->reset();
}

void EventManager::setVariableCharacter(int32_t variableId, int32_t character) {
    if (m_indexTable)
        m_indexTable->setValue(variableId, character);
}

void EventManager::setVariableValue(int32_t variableId, const Vector3& value) {
    if (m_indexTable)
        m_indexTable->setPosition(variableId, value);
}

bool EventManager::assignVariableCharacter(int32_t character) {
    if (!m_indexTable)
        return false;
    // The first unbound variable takes the character.
    const int32_t variable = m_indexTable->findVariableOfValue(VariIndexTable::kUnbound);
    if (variable == VariIndexTable::kUnbound)
        return false;
    m_indexTable->setValue(variable, character);
    return true;
}

void EventManager::setSpecial10000(int32_t character) {
    if (m_indexTable)
        m_indexTable->setRoleValue(10000, character);
}

void EventManager::setSpecial10001(int32_t character) {
    if (m_indexTable)
        m_indexTable->setRoleValue(10001, character);
}

void EventManager::setSpecial10002(int32_t character) {
    if (m_indexTable)
        m_indexTable->setRoleValue(10002, character);
}

int32_t EventManager::getVariableCharacter(int32_t id) const {
    return m_indexTable ? m_indexTable->resolveVariable(id) : id;
}

Vector3 EventManager::getVariableValue(int32_t id) const {
    return m_indexTable ? m_indexTable->getPosition(id) : Vector3(0.0f, 0.0f, 0.0f);
}

bool EventManager::isCharacterId(int32_t n) {
    return VariIndexTable::isCharaId(n);
}

int32_t EventManager::variableIdOfSlot(int32_t slot) {
    return VariIndexTable::variableIdOfSlot(slot);
}
