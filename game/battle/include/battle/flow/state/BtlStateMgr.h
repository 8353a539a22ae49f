// The battle's state stack: one instance of every battle state (ids 0 to 36; 3, 4 and 21 have
// none), the stack of active ones, the application of the transitions they request, and the mode's
// animate, update and render handed to the state on top.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "battle/flow/state/BtlState.h"

class BtlStateMgr {
public:
    static constexpr int32_t kStateIdCount = 37;
    // A transition chain longer than this within one call is cut (each state of a correct chain
    // is entered once; a longer one means two states request each other without end).
    static constexpr int32_t kMaxTransitionsPerPass = 256;

    // Builds the state of an id in place of its built-in class (null goes back to it). Ids whose
    // class is not built yet get a state that requests nothing and answers true.
    using StateCreator = BtlState* (*)(GameModeBattle* battle);
    static void registerStateCreator(int32_t id, StateCreator creator);

    explicit BtlStateMgr(GameModeBattle* battle);
    virtual ~BtlStateMgr();
    BtlStateMgr(const BtlStateMgr&) = delete;
    BtlStateMgr& operator=(const BtlStateMgr&) = delete;

    // The state of the id; null for 3, 4, 21 and ids outside 0 .. 36.
    BtlState* getState(int32_t id) const;
    // True (nothing done) for an id without a state; otherwise whether the state requested a
    // transition in its enter.
    bool push(int32_t id);
    void pop();
    bool resetAndPush(int32_t id);
    void popAll();
    void processTransitions();
    bool animate(float dt);
    bool update(float dt);
    bool render();
    void clearWaiting();

    BtlState* getTop() const { return m_stack.empty() ? nullptr : m_stack.back(); }
    size_t getDepth() const { return m_stack.size(); }
    int32_t getLastStateId() const { return m_lastStateId; }
    // The ids of the states pushed so far, oldest first (the latest kTraceLength), for the run's
    // diagnostics and the tests of the turn flow.
    static constexpr size_t kTraceLength = 256;
    const std::deque<int32_t>& getPushTrace() const { return m_pushTrace; }
    void clearPushTrace() { m_pushTrace.clear(); }
    GameModeBattle* getBattle() const { return m_battle; }

private:
    GameModeBattle* m_battle;
    std::deque<BtlState*> m_stack;
    int32_t m_lastStateId = -1;
    std::deque<int32_t> m_pushTrace;
    std::unique_ptr<BtlState> m_states[kStateIdCount];
};
