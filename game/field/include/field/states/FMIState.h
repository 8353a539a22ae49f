// The interface of a field state: one thing the player is doing on a field map (walking, a map
// change, an event, ...). The state queue owns the states and runs only the one in front; a state
// finishes by setting its done flag, and an event it found may ask that it be dropped instead.
#pragma once

#include <cstdint>

// The 24-byte record of a map change's destination and of a stored place: the position is in
// metres (field units x 0.01), the angle in degrees about the vertical axis.
struct FMMapEntry {
    int32_t mapNo = -1;
    float angle = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    int32_t entry = 0;
};
static_assert(sizeof(FMMapEntry) == 24);

class FMIState {
public:
    FMIState() = default;
    virtual ~FMIState() = default;
    FMIState(const FMIState&) = delete;
    FMIState& operator=(const FMIState&) = delete;

    // Called once by the request after the arguments are stored, before the state is queued.
    virtual void initialize() {}
    // The state's clean-up; each class's destructor calls its own.
    virtual void finalize() {}
    virtual bool animate(float) { return true; }
    virtual bool update(float) { return true; }
    virtual bool render() { return true; }

    // Records the event this state found and is about to wait for. The event's start-condition
    // record may ask that the finding state be dropped once the event has run; keep overrides it.
    void rememberEvent(int32_t eventId, bool keep);

    int32_t getEventId() const { return m_eventId; }
    void setEventId(int32_t id) { m_eventId = id; }
    int32_t getStateId() const { return m_stateId; }
    bool isDone() const { return m_done; }
    void setDone(bool done) { m_done = done; }
    bool isDropped() const { return m_drop; }
    void setDropped(bool drop) { m_drop = drop; }

protected:
    void setStateId(int32_t id) { m_stateId = id; }

private:
    int32_t m_eventId = -1;
    int32_t m_stateId = 0;
    bool m_done = false;
    bool m_drop = false;
};
