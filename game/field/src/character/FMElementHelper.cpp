// Instance numbers of the field's event characters.
#include "field/character/FMElementHelper.h"

#include <algorithm>

// Hands out returned numbers first, oldest first, and otherwise the count of all numbers held.
// With 0, 1 and 2 held the next is 3; once 1 has been returned, the next is 1.
int32_t FMElementHelper::acquireInstance(int32_t charaId) {
    std::lock_guard<std::mutex> guard(m_lock);
    int32_t number = 0;
    if (!m_returned.empty()) {
        number = m_returned.front();
        m_returned.pop_front();
    } else {
        // With no number waiting, those held run from 0 without gaps, so their count is the next
        // free one.
        for (const auto& [id, numbers] : m_held)
            number += int32_t(numbers.size());
    }
    m_held[charaId].push_back(number);
    return number;
}

// Answers true when nothing at all is held, as after clear().
bool FMElementHelper::releaseInstance(int32_t charaId, int32_t number) {
    std::lock_guard<std::mutex> guard(m_lock);
    const bool anyHeld =
        std::any_of(m_held.begin(), m_held.end(), [](const auto& entry) { return !entry.second.empty(); });
    if (!anyHeld)
        return true;
    auto list = m_held.find(charaId);
    if (list == m_held.end())
        return false;
    auto at = std::find(list->second.begin(), list->second.end(), number);
    if (at == list->second.end())
        return false;
    m_returned.push_back(number);
    list->second.erase(at);
    return true;
}

void FMElementHelper::clear() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_held.clear();
    m_returned.clear();
    m_replaceTag = 0;
}
