// One page of an event script: its command words with the cursor of the next command to hand
// out, the header words the file stores with it, and the positions of its label commands.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

// The label command: its first argument names the label.
inline constexpr uint32_t kEventCmdLabel = 0x75000003u;

class EventSequenceData {
public:
    virtual ~EventSequenceData() = default;

    // Cursor 0, words, header words and labels emptied.
    void clear();
    // Appends words (after emptying them and rewinding when clearFirst), then rebuilds the labels.
    void appendWords(std::span<const uint32_t> words, bool clearFirst);
    void appendHeader(std::span<const uint32_t> words, bool clearFirst);
    // Each label command's index under its label number; a later command with the same number
    // replaces an earlier one.
    void buildLabels();
    // The cursor goes to the label command (handed out next); false when the page has no such
    // label, and the cursor stays where it is, on the code word of the next command.
    bool jumpToLabel(int32_t label);

    int32_t getCursor() const { return m_cursor; }
    void setCursor(int32_t cursor) { m_cursor = cursor; }
    const std::vector<uint32_t>& getWords() const { return m_words; }
    std::vector<uint32_t>& getWords() { return m_words; }
    const std::vector<uint32_t>& getHeaderWords() const { return m_headerWords; }
    const std::map<int32_t, int32_t>& getLabels() const { return m_labels; }

private:
    int32_t m_cursor = 0;
    std::vector<uint32_t> m_words;
    std::vector<uint32_t> m_headerWords;
    std::map<int32_t, int32_t> m_labels;
};
