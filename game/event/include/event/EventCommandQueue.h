// The command queue every event-command executor owns: the commands it took, in order, and the
// busy state of the front one, the executor that set it busy, and the wait timer its commands
// share. The queueing, busy and wait rules are the same for every executor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "event/EventCmdArgList.h"

class EventExec;

class EventCommandQueue {
public:
    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kBusy = 1;
    static constexpr float kWaitStopped = -1.0f;

    // Busy records the executor as owner; idle is refused (nothing changes) when another
    // executor owns the queue. The owner is never cleared.
    void setState(int32_t state, EventExec* exec);
    int32_t getState() const { return m_state; }
    EventExec* getOwner() const { return m_owner; }
    bool isEmpty() const { return m_commands.empty(); }
    size_t size() const { return m_commands.size(); }

    // Empties the queue, idle, the wait timer stopped and armed again.
    void reset();
    void push(const EventCmdArgList& cmd) { m_commands.push_back(cmd); }
    // Copies the front command into out (it stays queued); false, out emptied, when empty.
    bool pop(EventCmdArgList& out) const;
    // Removes the front command when there is one; arms the wait timer in any case.
    void dropFront();
    // While idle: drops the front and answers true; false while busy.
    bool advance();

    // Starts the timer once per command: only the first call after the front changed counts.
    bool startWait(float seconds);
    // Counts the timer down; true (and stopped) once it reaches 0. A stopped timer is over.
    bool updateWait(float dt);
    bool isWaitArmed() const { return m_waitArmed; }
    float getWaitTimer() const { return m_waitTimer; }

private:
    int32_t m_state = kIdle;
    std::deque<EventCmdArgList> m_commands;
    EventExec* m_owner = nullptr;
    bool m_waitArmed = true;
    float m_waitTimer = kWaitStopped;
};
