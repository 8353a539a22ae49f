// One event command as 32-bit words (word 0 the command code), and the answer record of a
// command query. The event system's reader hands commands out in this form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "vxgl/math/Vector.h"

// The word that closes a command in an event's command stream.
inline constexpr uint32_t kEventCmdEndWord = 0x7F000000;

class EventCmdArgList {
public:
    EventCmdArgList() = default;
    explicit EventCmdArgList(std::vector<uint32_t> words) : m_words(std::move(words)) {}

    // Word i; 0 past the end, so a short command reads as zero arguments.
    uint32_t getWord(size_t i) const { return i < m_words.size() ? m_words[i] : 0; }
    int32_t getInt(size_t i) const { return int32_t(getWord(i)); }
    // Whether argument i is present: inside the command and not its end word.
    bool hasArgument(size_t i) const { return i < m_words.size() && m_words[i] != kEventCmdEndWord; }
    // Argument i as an int, or fallback when it is missing.
    int32_t getIntOr(size_t i, int32_t fallback) const { return hasArgument(i) ? getInt(i) : fallback; }
    uint32_t getCode() const { return getWord(0); }
    size_t size() const { return m_words.size(); }
    bool empty() const { return m_words.empty(); }
    void assign(const uint32_t* words, size_t count) { m_words.assign(words, words + count); }
    void clear() { m_words.clear(); }

private:
    std::vector<uint32_t> m_words;
};

// The answer to a query command; answered is set by whoever filled value. Position queries (a
// character's place on screen, say) answer in position, with a non-zero value for success.
struct EventQueryResult {
    int32_t value = 0;
    bool answered = false;
    Vector3 position{0.0f, 0.0f, 0.0f};
};

// Hands out commands one at a time; the event system provides the readers over its command
// blocks.
class IEventCmdReader {
public:
    virtual ~IEventCmdReader() = default;
    // The next command; false when none remains.
    virtual bool next(EventCmdArgList& out) = 0;
};
