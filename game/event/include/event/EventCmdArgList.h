// One event command as 32-bit words: word 0 the command code, then its arguments, plain integers
// or hundredths. Scripts, battle scripts and code-built commands all travel in this form; the
// readers leave an output untouched when the word is missing, so callers preset every default.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "event/EventQueryResult.h"
#include "vxgl/math/Vector.h"

// The code that ends a page of commands and fixed word tables built in code.
inline constexpr uint32_t ECT_END = 0x7F000000u;
// Below the code range: the start marker, and the "no command" code of query answers.
inline constexpr uint32_t ECT_START = 0x70000000u;
inline constexpr uint32_t kEventCmdFirstCode = 0x70000001u;
inline constexpr uint32_t kEventCmdLastCode = 0x7F000001u;

// A word in the code range starts a command; command streams are cut at such words, so no
// argument may lie in the range.
constexpr bool isEventCommandCode(uint32_t word) {
    return word >= kEventCmdFirstCode && word <= kEventCmdLastCode;
}

// Hundredths in command words.
inline constexpr float kEventCmdFixedScale = 100.0f;

class EventCmdArgList {
public:
    EventCmdArgList() = default;
    explicit EventCmdArgList(std::vector<uint32_t> words) : m_words(std::move(words)) {}

    // Word i; 0 past the end, so a short command reads as zero arguments.
    uint32_t getWord(size_t i) const { return i < m_words.size() ? m_words[i] : 0; }
    int32_t getInt(size_t i) const { return int32_t(getWord(i)); }
    // Whether argument i is present: inside the command and not its end word.
    bool hasArgument(size_t i) const { return i < m_words.size() && m_words[i] != ECT_END; }
    // Argument i as an int, or fallback when it is missing.
    int32_t getIntOr(size_t i, int32_t fallback) const { return hasArgument(i) ? getInt(i) : fallback; }
    uint32_t getCode() const { return getWord(0); }
    size_t size() const { return m_words.size(); }
    bool empty() const { return m_words.empty(); }
    const std::vector<uint32_t>& words() const { return m_words; }
    void assign(const uint32_t* words, size_t count) { m_words.assign(words, words + count); }
    void push(uint32_t word) { m_words.push_back(word); }
    // Replaces word i; nothing past the end.
    void setWord(size_t i, uint32_t word) {
        if (i < m_words.size())
            m_words[i] = word;
    }
    void clear() { m_words.clear(); }

    // Indexed readers: false, out untouched, when word i does not exist.
    bool getInt(size_t i, int32_t& out) const;
    // The word / 100.
    bool getFloat(size_t i, float& out) const;
    bool getBool(size_t i, bool& out) const;

    // Cursor readers: at the end neither out nor the cursor changes.
    void readInt(int32_t& cursor, int32_t& out) const;
    void readFloat(int32_t& cursor, float& out) const;
    // Only when three words remain: x, y, z in hundredths; the cursor moves by 3.
    void readVector3(int32_t& cursor, Vector3& out) const;

    // Appends the table's words up to, not including, its first ECT_END (or its end), after
    // emptying the list when clearFirst is set. Code builds fixed commands this way.
    void appendCodes(std::span<const uint32_t> table, bool clearFirst);

private:
    bool hasWordAt(int32_t cursor) const { return cursor >= 0 && size_t(cursor) < m_words.size(); }

    std::vector<uint32_t> m_words;
};

// Hands out commands one at a time (code-built command lists offered to the modes).
class IEventCmdReader {
public:
    virtual ~IEventCmdReader() = default;
    // The next command; false when none remains.
    virtual bool next(EventCmdArgList& out) = 0;
};
