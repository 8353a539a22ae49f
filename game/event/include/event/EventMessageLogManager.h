// The log of the last 50 lines spoken in event conversations, with speaker and voice, which the
// player can read again in the message-log viewer. Lines are added while recording is on (the
// balloon mode switches it on for its lifetime); loading a saved game clears the log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ambrix/core/AXSingleton.h"

struct EventMessageLogEntry {
    static constexpr size_t kTextBytes = 349;

    int32_t voiceId = -1;
    int32_t nameEntry = -1;
    int32_t speakerId = -1;
    // At most kTextBytes - 1 bytes; a longer line is cut there.
    std::string text;
    std::vector<std::string> choices;
    int32_t chosen = 0;
};

class EventMessageLogManager : public ambrix::AXSingleton<EventMessageLogManager> {
public:
    static constexpr size_t kMaxEntries = 50;

    // Replaces the process-wide log by a new one; true when it exists afterwards.
    static bool create();
    static void destroy();

    EventMessageLogManager() { m_entries.reserve(kMaxEntries); }

    void setRecording(int32_t on) { m_recording = on != 0 ? 1 : 0; }
    bool isRecording() const { return m_recording != 0; }
    // Appends a line; the oldest goes when 50 are held.
    bool addMessage(int32_t nameEntry, int32_t speakerId, const char* text, int32_t voiceId);
    // Attaches a choice to the newest line; false when the log is empty.
    bool addChoices(const std::vector<std::string>& choices, int32_t chosen);
    void clear() { m_entries.clear(); }
    const std::vector<EventMessageLogEntry>& getEntries() const { return m_entries; }

private:
    std::vector<EventMessageLogEntry> m_entries;
    int32_t m_recording = 0;
};
