// An event script page.
#include "event/EventSequenceData.h"

#include "event/EventCmdArgList.h"

// A page is a flat run of words with a cursor into it: appending words rebuilds the label index,
// jumpToLabel() moves the cursor through that index, and the header words are kept apart from
// both.
void EventSequenceData::clear() {
    m_cursor = 0;
    m_words.clear();
    m_headerWords.clear();
    m_labels.clear();
}

void EventSequenceData::appendWords(std::span<const uint32_t> words, bool clearFirst) {
    if (clearFirst) {
        m_words.clear();
        m_cursor = 0;
    }
    m_words.insert(m_words.end(), words.begin(), words.end());
    buildLabels();
}

void EventSequenceData::appendHeader(std::span<const uint32_t> words, bool clearFirst) {
    if (clearFirst)
        m_headerWords.clear();
    m_headerWords.insert(m_headerWords.end(), words.begin(), words.end());
}

void EventSequenceData::buildLabels() {
    m_labels.clear();
    // Stopping one short leaves room for the label's number. In a page of one other word,
    // kEventCmdLabel and 7, label 7 maps to 1. A repeated label keeps its last position.
    for (size_t i = 0; i + 1 < m_words.size(); ++i)
        if (m_words[i] == kEventCmdLabel)
            m_labels[int32_t(m_words[i + 1])] = int32_t(i);
}

bool EventSequenceData::jumpToLabel(int32_t label) {
    const auto found = m_labels.find(label);
    if (found == m_labels.end())
        return false;
    // The cursor lands on the label command itself; an unknown label leaves it where it was.
    m_cursor = found->second;
    return true;
}
