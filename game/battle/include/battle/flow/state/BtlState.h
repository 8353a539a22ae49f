// Base of every battle state. A state never changes the state stack itself: it records a request
// (push, pop, or pop everything and push) that the state manager applies at the start of the
// next update pass; a request also asks the game-mode manager for another pass this frame.
#pragma once

#include <cstdint>

class GameModeBattle;

enum BtlTransitionAction : int32_t {
    BTL_TRANSITION_NONE = -1,
    BTL_TRANSITION_PUSH = 0,
    BTL_TRANSITION_POP = 1,
    BTL_TRANSITION_RESET = 2,
};

class BtlState {
public:
    explicit BtlState(GameModeBattle* battle) : m_battle(battle) {}
    virtual ~BtlState() = default;
    BtlState(const BtlState&) = delete;
    BtlState& operator=(const BtlState&) = delete;

    virtual void enter() {}
    virtual void exit() {}
    virtual void resume() {}
    virtual bool animate(float) { return true; }
    // False ends the battle.
    virtual bool update(float) { return true; }
    virtual bool render() { return true; }
    // Only the start wait answers an id of its own (1); the manager records it before applying a
    // request.
    virtual int32_t getStateId() const { return -1; }
    virtual bool query() const { return true; }

    void setTransition(int32_t action, int32_t id);
    void getTransition(int32_t& action, int32_t& id) const {
        action = m_pendingAction;
        id = m_pendingId;
    }
    bool hasTransition() const { return m_pendingAction != BTL_TRANSITION_NONE; }
    bool isWaitingEvent() const { return m_waitingEvent; }
    void setWaitingEvent(bool flag) { m_waitingEvent = flag; }
    GameModeBattle* getBattle() const { return m_battle; }

private:
    GameModeBattle* m_battle;
    int32_t m_pendingAction = BTL_TRANSITION_NONE;
    int32_t m_pendingId = -1;
    bool m_waitingEvent = false;
};
