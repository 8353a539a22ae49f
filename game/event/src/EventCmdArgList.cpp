// The argument readers of event commands.
#include "event/EventCmdArgList.h"

// Turns the raw 32-bit words of an event command into typed values, either by index, with false
// for a missing word, or at a cursor that moves past what it read. In both cases a missing word
// leaves the output untouched, so callers can preset defaults.
bool EventCmdArgList::getInt(size_t i, int32_t& out) const {
    if (i >= m_words.size())
        return false;
    out = int32_t(m_words[i]);
    return true;
}

bool EventCmdArgList::getFloat(size_t i, float& out) const {
    if (i >= m_words.size())
        return false;
    // The signed cast comes first; otherwise a negative fixed-point value would turn into a huge
    // positive one.
    out = float(int32_t(m_words[i])) / kEventCmdFixedScale;
    return true;
}

bool EventCmdArgList::getBool(size_t i, bool& out) const {
    if (i >= m_words.size())
        return false;
    out = m_words[i] != 0;
    return true;
}

void EventCmdArgList::readInt(int32_t& cursor, int32_t& out) const {
    if (!hasWordAt(cursor))
        return;
    out = int32_t(m_words[size_t(cursor++)]);
}

void EventCmdArgList::readFloat(int32_t& cursor, float& out) const {
    if (!hasWordAt(cursor))
        return;
    out = float(int32_t(m_words[size_t(cursor++)])) / kEventCmdFixedScale;
}

void EventCmdArgList::readVector3(int32_t& cursor, Vector3& out) const {
    // All three words must be present, or neither the cursor nor `out` changes.
    if (!hasWordAt(cursor) || !hasWordAt(cursor + 2))
        return;
    const size_t at = size_t(cursor);
    out = Vector3(float(int32_t(m_words[at])) / kEventCmdFixedScale,
                  float(int32_t(m_words[at + 1])) / kEventCmdFixedScale,
                  float(int32_t(m_words[at + 2])) / kEventCmdFixedScale);
    cursor += 3;
}

void EventCmdArgList::appendCodes(std::span<const uint32_t> table, bool clearFirst) {
    if (clearFirst)
        m_words.clear();
    for (uint32_t word : table) {
        // The end mark stops the copy and is not stored.
        if (word == ECT_END)
            break;
        m_words.push_back(word);
    }
}
