// The field-element object: state the field's event-character commands share with the script
// host, and the instance numbers of event characters. The replace-tag flag is set by the script
// host's macro functions and read and cleared by the event character commands; it is reset when
// the map changes and when the field mode ends. Every field character that creates its event
// character draws an instance number under its character id and returns it when the event
// character goes; returned numbers are handed out again first, oldest first. Characters are made
// on the loading thread as well as the game thread, so the numbers are kept under a lock.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

class FMElementHelper {
public:
    FMElementHelper() = default;
    ~FMElementHelper() { clear(); }
    FMElementHelper(const FMElementHelper&) = delete;
    FMElementHelper& operator=(const FMElementHelper&) = delete;

    int32_t getReplaceTag() const { return m_replaceTag; }
    void setReplaceTag(int32_t value) { m_replaceTag = value; }

    int32_t acquireInstance(int32_t charaId);
    // True when the number was held for the character (or when no number is held at all).
    bool releaseInstance(int32_t charaId, int32_t number);
    void clear();

private:
    int32_t m_replaceTag = 0;
    std::mutex m_lock;
    std::map<int32_t, std::vector<int32_t>> m_held;
    std::deque<int32_t> m_returned;
};
