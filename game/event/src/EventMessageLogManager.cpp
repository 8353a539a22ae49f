// The event message log.
#include "event/EventMessageLogManager.h"

#include <memory>

namespace {
// Holds the single log. create() and destroy() replace or drop it, addMessage() appends a line at
// the back, and addChoices() attaches to that newest line, so it has to follow the message it
// belongs to.
std::unique_ptr<EventMessageLogManager> g_log;
constexpr size_t kMaxChoices = 12;
} // namespace

bool EventMessageLogManager::create() {
    g_log.reset();
    g_log = std::make_unique<EventMessageLogManager>();
    return getInstance() != nullptr;
}

void EventMessageLogManager::destroy() { g_log.reset(); }

bool EventMessageLogManager::addMessage(int32_t nameEntry, int32_t speakerId, const char* text, int32_t voiceId) {
    // Index 0 is the oldest line. Dropping it before the append keeps the log within kMaxEntries
    // and moves the index of each remaining line down by one.
    if (m_entries.size() >= kMaxEntries)
        m_entries.erase(m_entries.begin());
    EventMessageLogEntry entry;
    entry.nameEntry = nameEntry;
    entry.speakerId = speakerId;
    entry.voiceId = voiceId;
    entry.text = text != nullptr ? text : "";
    if (entry.text.size() >= EventMessageLogEntry::kTextBytes) {
        // Cut on a character boundary: never leave half of a UTF-8 sequence at the end.
        size_t cut = EventMessageLogEntry::kTextBytes - 1;
        // The byte at cut is the first one dropped, so a continuation byte there means its
        // character began earlier: a three-byte character starting at cut - 2 moves cut back by
        // two.
        while (cut > 0 && (static_cast<unsigned char>(entry.text[cut]) & 0xC0) == 0x80)
            --cut;
        entry.text.resize(cut);
    }
    m_entries.push_back(std::move(entry));
    return true;
}

bool EventMessageLogManager::addChoices(const std::vector<std::string>& choices, int32_t chosen) {
    if (m_entries.empty())
        return false;
    EventMessageLogEntry& newest = m_entries.back();
    // An empty string ends the list, so "Yes", "", "No" adds just "Yes".
    for (size_t i = 0; i < choices.size() && i < kMaxChoices && !choices[i].empty(); ++i)
        newest.choices.push_back(choices[i]);
    newest.chosen = chosen;
    return true;
}
