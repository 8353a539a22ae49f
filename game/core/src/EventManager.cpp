// The manager's event list.
#include "core/EventManager.h"

#include <utility>

#include "core/GameModeManager.h"

namespace {

// Keeps a list of events whose front entry is the running one. Events come from a file, read
// through the installed reader and split into commands, or directly as command lists; nextCommand
// then hands out the front event's commands and advance retires it when they run out. The mode
// manager, if set, is told about starts, additions, removals and the end.
EventFileReader g_eventFileReader = nullptr;

} // namespace

void EventManager::setEventFileReader(EventFileReader reader) { g_eventFileReader = reader; }

std::vector<EventCmdArgList> splitCommandWords(const uint32_t* words, size_t count) {
    std::vector<EventCmdArgList> commands;
    size_t start = 0;
    // Runs one step past the last word so that a final command without an end word is still
    // closed. Words A B END END C give the commands A B and C; the empty stretch is dropped.
    for (size_t i = 0; i <= count; ++i) {
        if (i < count && words[i] != kEventCmdEndWord)
            continue;
        if (i > start)
            commands.emplace_back(std::vector<uint32_t>(words + start, words + i));
        start = i + 1;
    }
    return commands;
}

bool EventManager::startEventFile(int32_t number, const char* path, int32_t queueMode) {
    if (g_eventFileReader == nullptr || path == nullptr)
        return false;
    std::vector<uint32_t> words;
    if (!g_eventFileReader(path, words))
        return false;
    std::vector<EventCmdArgList> commands = splitCommandWords(words.data(), words.size());
    // The analyzer sees all commands before the event joins the list.
    if (m_analyzer != nullptr)
        for (const EventCmdArgList& cmd : commands)
            m_analyzer->analyzeCommand(cmd);
    startLoadedEvent(number, std::move(commands), queueMode);
    return true;
}

void EventManager::startEvent(int32_t number, std::vector<EventCmdArgList> commands) {
    // Taken before the insertion, since the start is announced only when the list was empty.
    bool wasEmpty = m_events.empty();
    Event event;
    event.number = number;
    event.commands = std::move(commands);
    m_events.push_back(std::move(event));
    if (m_manager == nullptr)
        return;
    if (wasEmpty)
        m_manager->notifyEventStart();
    m_manager->notifyEventAdded(int32_t(m_events.size()));
}

void EventManager::startLoadedEvent(int32_t number, std::vector<EventCmdArgList> commands, int32_t queueMode) {
    if (queueMode != EVENT_QUEUE_FRONT && queueMode != EVENT_QUEUE_BEHIND_RUNNING) {
        startEvent(number, std::move(commands));
        return;
    }
    bool wasEmpty = m_events.empty();
    Event event;
    event.number = number;
    event.commands = std::move(commands);
    // Index 1 leaves the running event in front; an empty list has no such place. An event put in
    // front runs first, and the one it displaces keeps its position and resumes later.
    auto where = queueMode == EVENT_QUEUE_FRONT || wasEmpty ? m_events.begin() : m_events.begin() + 1;
    m_events.insert(where, std::move(event));
    if (m_manager == nullptr)
        return;
    if (wasEmpty)
        m_manager->notifyEventStart();
    m_manager->notifyEventAdded(int32_t(m_events.size()));
}

bool EventManager::nextCommand(EventCmdArgList& out) {
    if (m_events.empty())
        return false;
    Event& running = m_events.front();
    if (running.position >= running.commands.size())
        return false;
    // The position moves on even if the command is empty and false is returned.
    out = running.commands[running.position++];
    return !out.empty();
}

bool EventManager::finishFrontEvent() {
    if (m_events.empty())
        return false;
    m_events.pop_front();
    if (m_manager != nullptr) {
        m_manager->notifyEventRemoved(int32_t(m_events.size()));
        if (m_events.empty())
            m_manager->notifyEventEnd();
    }
    return true;
}

int32_t EventManager::advance(float dt) {
    if (m_events.empty())
        return 1;
    Event& running = m_events.front();
    if (running.position >= running.commands.size()) {
        finishFrontEvent();
        return m_events.empty() ? 1 : 0;
    }
    // Only looks at the command; nextCommand is what consumes it.
    return running.commands[running.position].getCode() == kEventCmdYield ? 0 : 1;
}
