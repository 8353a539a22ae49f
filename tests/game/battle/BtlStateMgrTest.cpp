// The battle state stack: transitions requested in enter chain within one call, pops resume the
// new top, resets exit every state without resuming, ids without a state are ignored, and a chain
// that never settles is cut.
#include "battle/flow/state/BtlStateMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BattleTestSupport.h"

namespace {

std::vector<std::string> g_log;

// A state that logs its calls and requests, in enter, resume or update, what the test sets.
class ScriptedState final : public BtlState {
public:
    explicit ScriptedState(GameModeBattle* battle, int32_t id) : BtlState(battle), m_id(id) {}
    void enter() override {
        log("enter");
        if (onEnter[0] != -1)
            setTransition(onEnter[0], onEnter[1]);
    }
    void exit() override { log("exit"); }
    void resume() override {
        log("resume");
        if (onResume[0] != -1)
            setTransition(onResume[0], onResume[1]);
    }
    bool update(float) override {
        log("update");
        if (onUpdate[0] != -1)
            setTransition(onUpdate[0], onUpdate[1]);
        return true;
    }
    int32_t onEnter[2] = {-1, -1};
    int32_t onResume[2] = {-1, -1};
    int32_t onUpdate[2] = {-1, -1};

private:
    void log(const char* what) { g_log.push_back(what + std::string(" ") + std::to_string(m_id)); }
    int32_t m_id;
};

template <int32_t Id>
BtlState* createScripted(GameModeBattle* battle) {
    return new ScriptedState(battle, Id);
}

class BtlStateMgrTest : public btltest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        g_log.clear();
        BtlStateMgr::registerStateCreator(0, &createScripted<0>);
        BtlStateMgr::registerStateCreator(1, &createScripted<1>);
        BtlStateMgr::registerStateCreator(2, &createScripted<2>);
        BtlStateMgr::registerStateCreator(5, &createScripted<5>);
        makeBattle();
        mgr = battle->getStateMgr();
    }
    ScriptedState& state(int32_t id) { return *static_cast<ScriptedState*>(mgr->getState(id)); }
    BtlStateMgr* mgr = nullptr;
};

TEST_F(BtlStateMgrTest, StatesRequestingInEnterAreAllEnteredInOneCall) {
    state(0).onUpdate[0] = BTL_TRANSITION_RESET;
    state(0).onUpdate[1] = 1;
    state(1).onEnter[0] = BTL_TRANSITION_RESET;
    state(1).onEnter[1] = 2;
    state(2).onEnter[0] = BTL_TRANSITION_PUSH;
    state(2).onEnter[1] = 5;
    mgr->push(0);
    mgr->update(0.0f);
    EXPECT_TRUE(battle->isRepeatRequested());
    g_log.clear();
    mgr->processTransitions();
    EXPECT_EQ(g_log, (std::vector<std::string>{"exit 0", "enter 1", "exit 1", "enter 2", "enter 5"}));
    EXPECT_EQ(mgr->getTop(), mgr->getState(5));
    EXPECT_EQ(mgr->getDepth(), 2u);
    EXPECT_EQ(mgr->getLastStateId(), -1);
}

TEST_F(BtlStateMgrTest, APopResumesTheNewTopAndAppliesItsRequest) {
    mgr->push(0);
    mgr->push(1);
    state(1).onUpdate[0] = BTL_TRANSITION_POP;
    state(0).onResume[0] = BTL_TRANSITION_PUSH;
    state(0).onResume[1] = 2;
    mgr->update(0.0f);
    g_log.clear();
    mgr->processTransitions();
    EXPECT_EQ(g_log, (std::vector<std::string>{"exit 1", "resume 0", "enter 2"}));
    EXPECT_EQ(mgr->getTop(), mgr->getState(2));
}

TEST_F(BtlStateMgrTest, ResetExitsEveryStateTopFirstWithoutResume) {
    mgr->push(0);
    mgr->push(1);
    mgr->push(2);
    g_log.clear();
    mgr->resetAndPush(5);
    EXPECT_EQ(g_log, (std::vector<std::string>{"exit 2", "exit 1", "exit 0", "enter 5"}));
    EXPECT_EQ(mgr->getDepth(), 1u);
}

TEST_F(BtlStateMgrTest, IdsWithoutAStateAreIgnored) {
    for (int32_t id : {3, 4, 21, -1, 37}) {
        EXPECT_EQ(mgr->getState(id), nullptr) << id;
        EXPECT_TRUE(mgr->push(id)) << id;
        EXPECT_EQ(mgr->getDepth(), 0u) << id;
    }
    // States without a class yet exist and request nothing.
    ASSERT_NE(mgr->getState(36), nullptr);
    EXPECT_FALSE(mgr->push(36));
    // Resetting to a state-less id still empties the stack.
    EXPECT_TRUE(mgr->resetAndPush(3));
    EXPECT_EQ(mgr->getDepth(), 0u);
    EXPECT_TRUE(mgr->update(0.0f));
    EXPECT_TRUE(mgr->animate(0.0f));
    EXPECT_TRUE(mgr->render());
}

TEST_F(BtlStateMgrTest, AChainThatNeverSettlesIsCutAndGoesOnInTheNextPass) {
    // 1 and 2 replace each other from their enter for ever.
    state(1).onEnter[0] = BTL_TRANSITION_RESET;
    state(1).onEnter[1] = 2;
    state(2).onEnter[0] = BTL_TRANSITION_RESET;
    state(2).onEnter[1] = 1;
    mgr->push(0);
    state(0).setTransition(BTL_TRANSITION_RESET, 1);
    g_log.clear();
    mgr->processTransitions();
    const size_t enters = size_t(std::count_if(g_log.begin(), g_log.end(),
                                               [](const std::string& s) { return s.rfind("enter", 0) == 0; }));
    EXPECT_EQ(enters, size_t(BtlStateMgr::kMaxTransitionsPerPass));
    EXPECT_TRUE(mgr->getTop()->hasTransition());
}

TEST_F(BtlStateMgrTest, ClearWaitingReachesOnlyTheTop) {
    mgr->push(0);
    mgr->push(1);
    state(0).setWaitingEvent(true);
    state(1).setWaitingEvent(true);
    mgr->clearWaiting();
    EXPECT_FALSE(state(1).isWaitingEvent());
    EXPECT_TRUE(state(0).isWaitingEvent());
}

// The built-in states: only the start wait answers an id of its own, and the manager records the
// id of the state whose request it looks at.
using BtlBuiltInStateTest = btltest::BattleTest;

TEST_F(BtlBuiltInStateTest, OnlyTheStartWaitAnswersAnIdAndTheManagerRecordsIt) {
    makeBattle();
    BtlStateMgr* mgr = battle->getStateMgr();
    for (int32_t id = 0; id < BtlStateMgr::kStateIdCount; ++id)
        if (BtlState* state = mgr->getState(id)) {
            EXPECT_EQ(state->getStateId(), id == 1 ? 1 : -1) << id;
        }
    // With battle variable 7 set the start wait requests nothing in its enter.
    battle->setBattleVar(7, 1);
    mgr->push(1);
    mgr->processTransitions();
    EXPECT_EQ(mgr->getLastStateId(), 1);
}

} // namespace
