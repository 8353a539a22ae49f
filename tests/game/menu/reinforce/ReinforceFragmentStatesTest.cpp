// The reinforcement screen's state stack inside its mode, with states that record their calls:
// which ids build states, refused enters, pops down to the end of the mode, and the confirm and
// end requests the stack acts on at the end of its update.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../core/SmallModeTestSupport.h"
#include "core/gamemode/GameModeCreateData.h"
#include "core/smallmode/GameModeReinforceFragment.h"
#include "core/gamemode/GameObjectHeap.h"
#include "menu/reinforce/state/ReinforceFragmentStateConfirm.h"
#include "menu/reinforce/state/ReinforceFragmentStateList.h"
#include "menu/reinforce/state/ReinforceFragmentStates.h"

using namespace modetest;

namespace {

constexpr float kRfStackDt = 1.0f / 60.0f;

// States write here through log(), even from their destructors and without a null check, so SetUp
// points it at the fixture's log before any state exists and TearDown clears it only after the
// base class has torn everything down.
std::vector<std::string>* g_rfStateLog = nullptr;

// Each call appends "name what" to the shared log, so one log shows the order of calls across
// several states. The enter answer and end code are fixed at construction; the resume answer and
// the two ask flags are set by a test before the stack uses them.
struct RfRecordingState final : ReinforceFragmentStateBase {
    RfRecordingState(GameModeReinforceFragment& owner, std::string name, int32_t enterAnswer, int32_t endCode)
        : ReinforceFragmentStateBase(owner), name(std::move(name)), enterAnswer(enterAnswer), endCode(endCode) {}
    ~RfRecordingState() override { log("delete"); }
    int32_t enter() override {
        log("enter");
        return enterAnswer;
    }
    int32_t exit() override {
        log("exit");
        return 0;
    }
    int32_t resume() override {
        log("resume");
        return resumeAnswer;
    }
    // Both request flags are written again on each update, so a confirm request found cleared
    // after the stack's update was cleared by the stack itself.
    bool update(float) override {
        log("update");
        m_confirmRequested = askConfirm;
        m_endRequested = askEnd;
        return true;
    }
    int32_t getEndCode() const override { return endCode; }
    void log(const char* what) const { g_rfStateLog->push_back(name + " " + what); }

    std::string name;
    int32_t enterAnswer;
    int32_t endCode;
    int32_t resumeAnswer = 0;
    bool askConfirm = false;
    bool askEnd = false;
};

// The real states over the mode's empty windows: the stack is what is tested here.
class ReinforceFragmentStackTest : public SmallModeTest {
protected:
    // The factory has to be installed before the mode is pushed, because pushing builds the mode
    // and asks the factory for its state stack. Only createStates is filled in, and the second 0
    // of the request passes no making background.
    void SetUp() override {
        SmallModeTest::SetUp();
        g_rfStateLog = &log;
        ReinforceFragmentFactory factory;
        factory.createStates = [](GameModeReinforceFragment& mode) -> ReinforceFragmentStateStack* {
            return createGameObject<ReinforceFragmentStateManager>(mode);
        };
        setReinforceFragmentFactory(factory);
        GAMEMODE_CREATE_DATA request;
        request.setReinforceFragment(0, 0);
        mode = pushNow<GameModeReinforceFragment>(0, request);
        ASSERT_NE(mode, nullptr);
        states = dynamic_cast<ReinforceFragmentStateManager*>(mode->getStates());
        ASSERT_NE(states, nullptr);
    }
    // A test may already have ended the mode, so the pop is asked for only while one is on the
    // layer. Recording states still on the stack log their deletion on the way out, which is why
    // the log pointer is cleared last.
    void TearDown() override {
        if (manager->getTopMode(0) != nullptr) {
            manager->requestPop(0);
            manager->processRequests();
        }
        setReinforceFragmentFactory(ReinforceFragmentFactory());
        SmallModeTest::TearDown();
        g_rfStateLog = nullptr;
    }
    // The stack owns the state once it is pushed. A refused enter or a pop deletes it, so the
    // returned pointer must not be used after either.
    RfRecordingState* make(const char* name, int32_t enterAnswer = 0, int32_t endCode = -1) {
        return createGameObject<RfRecordingState>(*mode, name, enterAnswer, endCode);
    }
    // Reading also clears the flag, so each call reports only what was asked since the previous
    // one.
    bool takeRepeat() {
        const bool asked = mode->isRepeatRequested();
        mode->clearRepeat();
        return asked;
    }

    std::vector<std::string> log;
    GameModeReinforceFragment* mode = nullptr;
    ReinforceFragmentStateManager* states = nullptr;
};

using RfStackLog = std::vector<std::string>;

TEST_F(ReinforceFragmentStackTest, OnlyIdsZeroAndOneBuildStatesAndARefusedEnterDropsTheState) {
    ASSERT_EQ(states->getDepth(), 1u) << "the mode's start pushed the list";
    EXPECT_NE(dynamic_cast<ReinforceFragmentStateList*>(states->getTop()), nullptr);
    // Drops the request left by the mode's own start, so the loop below begins with a clear flag.
    takeRepeat();
    for (int32_t id : {-1, 2, 19}) {
        states->push(id);
        EXPECT_EQ(states->getDepth(), 1u) << id;
    }
    EXPECT_FALSE(takeRepeat()) << "an unknown id changes nothing";
    states->push(ReinforceFragmentStateManager::kStateConfirm);
    EXPECT_EQ(states->getDepth(), 2u);
    EXPECT_NE(dynamic_cast<ReinforceFragmentStateConfirm*>(states->getTop()), nullptr);
    EXPECT_TRUE(takeRepeat());

    // A negative answer refuses the enter. The log then holds no exit and no resume: the state was
    // never entered, and the confirmation below it stays on top.
    states->push(make("refusing", -1));
    EXPECT_EQ(log, (RfStackLog{"refusing enter", "refusing delete"}));
    EXPECT_EQ(states->getDepth(), 2u);
    EXPECT_TRUE(takeRepeat()) << "asked even for a refused state";
}

// The stack holds the list, "lower" and "upper", and three pops empty it. A pop answers with the
// resumed state's value while one remains, and with 1 once none does.
TEST_F(ReinforceFragmentStackTest, PopsLeaveDeleteAndResumeUntilTheEmptyStackEndsTheMode) {
    RfRecordingState* lower = make("lower");
    lower->resumeAnswer = 7;
    states->push(lower);
    states->push(make("upper"));
    log.clear();
    takeRepeat();
    EXPECT_EQ(states->pop(), 7) << "the resumed state's answer";
    EXPECT_EQ(log, (RfStackLog{"upper exit", "upper delete", "lower resume"}));
    EXPECT_TRUE(takeRepeat());
    states->pop();
    EXPECT_FALSE(mode->isDone());
    EXPECT_EQ(states->pop(), 1) << "the list was the last state";
    EXPECT_TRUE(states->isFinished());
    EXPECT_TRUE(mode->isDone());
    EXPECT_EQ(states->pop(), 1) << "an empty stack";
    EXPECT_EQ(states->getDepth(), 0u);

    // The next frame removes the mode from its layer.
    frame(kRfStackDt);
    manager->processRequests();
    EXPECT_EQ(manager->getTopMode(0), nullptr);
}

TEST_F(ReinforceFragmentStackTest, TheUpdatePushesTheConfirmationAndRemovesStatesAsTheyAsk) {
    struct Case {
        int32_t endCode;
        bool askConfirm;
        bool askEnd;
        size_t depthAfter; // from 2 (the list and the recording state)
        bool confirmOnTop;
    };
    const Case cases[] = {
        {0, true, false, 3, true},   // a list asks: the confirmation follows in the same update
        {-1, true, false, 2, false}, // only a list may ask for it
        {0, false, true, 1, false},  // removed on request
        {1, false, true, 1, false},
        {5, false, true, 2, false},  // other end codes stay
        {0, true, true, 3, true},    // the confirmation on top has not asked to end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.endCode << c.askConfirm << c.askEnd);
        // The previous case may have left a confirmation on top, so each case rebuilds the list
        // and one recording state for a starting depth of 2.
        states->clear();
        states->push(ReinforceFragmentStateManager::kStateList);
        RfRecordingState* state = make("state", 0, c.endCode);
        state->askConfirm = c.askConfirm;
        state->askEnd = c.askEnd;
        states->push(state);
        states->update(kRfStackDt);
        EXPECT_EQ(states->getDepth(), c.depthAfter);
        EXPECT_EQ(dynamic_cast<ReinforceFragmentStateConfirm*>(states->getTop()) != nullptr, c.confirmOnTop);
        // The state is read only where the confirmation lies on top of it. In the cases with depth
        // 1 afterwards the stack has already deleted it.
        if (c.confirmOnTop) {
            EXPECT_FALSE(state->isConfirmRequested()) << "the request was taken";
        }
    }
}

} // namespace
