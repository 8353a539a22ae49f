// The Yes/No question, the area map, the log viewer and the save point as field states; the
// facility gimmicks' requests reaching the field's state queue.
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "../../core/GameModeTestSupport.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "core/dialog/SystemMessage.h"
#include "data/text/TextDataXml.h"
#include "field/mode/FMCore.h"
#include "field/states/FMStateCore.h"
#include "field/facility/FMFacilityRequests.h"
#include "field/facility/FMGimmickJump.h"
#include "field/facility/FMGimmickMessage.h"
#include "field/facility/FMGimmickStateDoors.h"
#include "field/facility/FMStateSaveLoad.h"
#include "field/facility/FMStateSelectAlternative.h"
#include "field/gimmick/FMGimmickProperty.h"
#include "field/item/FMStateGimmickBarrels.h"
#include "field/item/FMStateGimmickContainer.h"
#include "field/item/FMStateGimmickJump.h"
#include "field/talk/FMStateMessage.h"
#include "ui/widgets/CommonDialogWindow.h"

namespace {

// The tests put a normal state in an FMCore's queue, request another state in front of it and
// follow the current state id through updates or a removal. The normal state goes in first because
// it is what the queue returns to when the front state ends. While a field lives, the facility
// requests lead to its queue, which is how a gimmick's execute() reaches it. The log and the save
// menu are separate modes, replaced here by recording ones; a request to close one takes effect in
// processRequests(), and only a later state update can react to it.
constexpr float kTick = 1.0f / 60.0f;

class FacilityStatesTest : public modetest::GameModeTest {
protected:
    // The question's window makes the layout system, the system messages and the texts on first
    // use.
    void TearDown() override {
        // These shared instances outlive a single test unless released here, so the next test
        // would find the previous one's layouts, messages and texts. They go before the base
        // fixture is taken down.
        ambrix::AXLayoutSystem::destroyInstance();
        SystemMessage::releaseInstance();
        TextDataXml::releaseInstance();
        GameModeTest::TearDown();
    }
};

TEST_F(FacilityStatesTest, TheQuestionStartsOnNoAndMinusOneTextsTakeTheSharedYesAndNo) {
    FMCore field(manager);
    ASSERT_TRUE(field.getStateCore().requestNormal());
    // Starts as true, the opposite of the No under the cursor, so a default answer written by
    // opening or removing the question would show at the end.
    bool answer = true;
    struct Case {
        int32_t yes, no, expectedYes, expectedNo;
    };
    // With -1 for both texts the question takes the shared ids 0x2E0020 and 0x2E0021; ids that are
    // given pass through unchanged.
    for (const Case c : {Case{-1, -1, 0x2E0020, 0x2E0021}, Case{0x400047, 0x400048, 0x400047, 0x400048}}) {
        ASSERT_TRUE(field.getStateCore().requestSelectAlternative(&answer, 3, c.yes, c.no, false, false));
        auto* question = dynamic_cast<FMStateSelectAlternative*>(field.getStateCore().getFrontState());
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->getStateId(), FM_STATE_SELECT_ALTERNATIVE);
        EXPECT_EQ(question->getYesTextId(), c.expectedYes);
        EXPECT_EQ(question->getNoTextId(), c.expectedNo);
        // Entry 0 is Yes and entry 1 is No.
        EXPECT_EQ(question->getWindow().getCursor(), 1) << "on No";
        EXPECT_EQ(question->getWindow().getEntryCount(), 2u);
        // Removes the question without answering it, so the next case again starts from the normal
        // state.
        field.getStateCore().removeFront();
    }
    EXPECT_TRUE(answer) << "an answer is written only when one is given";
}

// Values go in from index 0; an empty list, as for the container below, leaves them as the
// constructor set them.
FMGimmickProperty* gimmickRecord(int32_t type, std::initializer_list<int32_t> values) {
    auto* record = new FMGimmickProperty();
    record->gimmickTypeTag = type;
    size_t i = 0;
    for (const int32_t v : values)
        record->values[i++] = v;
    return record;
}

TEST_F(FacilityStatesTest, FacilityGimmicksPutTheirStatesInFrontOfTheFieldsQueue) {
    // The gimmicks are made outside the inner block so that they outlive the field, and the jump
    // can be used once more after it is gone.
    std::unique_ptr<FMGimmickBase> jump = std::make_unique<FMGimmickJump>(0, 0, gimmickRecord(20, {400, 0, -250, 980, 1500}));
    std::unique_ptr<FMGimmickBase> sign = std::make_unique<FMGimmickMessage>(1, 0, gimmickRecord(5, {0x400100}));
    std::unique_ptr<FMGimmickBase> barrels =
        std::make_unique<FMGimmickMotionAndMessage>(2, 0, gimmickRecord(17, {7}));
    std::unique_ptr<FMGimmickBase> container = std::make_unique<FMGimmickContainer>(3, 0, gimmickRecord(24, {}));
    {
        // The field lives only for this block; its destruction at the closing brace is what takes
        // the requests back.
        FMCore field(manager);
        FMStateCore& states = field.getStateCore();
        ASSERT_TRUE(states.requestNormal());
        const std::pair<FMGimmickBase*, int32_t> cases[] = {{jump.get(), FMStateGimmickJump::kStateId},
                                                            {sign.get(), FMStateMessage::kStateId},
                                                            {barrels.get(), FMStateGimmickBarrels::kStateId},
                                                            {container.get(), FMStateGimmickContainer::kStateId}};
        for (const auto& [gimmick, state] : cases) {
            // The state is in front as soon as execute() returns, with no update in between.
            gimmick->execute();
            EXPECT_EQ(states.getCurrentStateId(), state);
            if (state == FMStateMessage::kStateId) {
                // One system-frame line of the sign's text, without a speaker.
                const auto& lines = dynamic_cast<FMStateMessage&>(*states.getFrontState()).getMessages();
                ASSERT_EQ(lines.size(), 1u);
                EXPECT_EQ(lines[0].mode, 3);
                EXPECT_EQ(lines[0].speakerName, -1);
                EXPECT_EQ(lines[0].frameKind, 3);
                EXPECT_EQ(lines[0].textId, 0x400100);
            }
            states.removeFront();
        }
        // Each pass removed one state, so a second one left behind by a gimmick would show up here
        // in place of the normal state.
        EXPECT_EQ(states.getCurrentStateId(), FM_STATE_NORMAL);
    }
    // The field is gone: its requests are taken back, so a jump is dropped, not sent to a freed queue.
    EXPECT_EQ(facilityRequests().jump, nullptr);
    EXPECT_EQ(facilityRequests().message, nullptr);
    // With the jump callback empty, execute() must check for it before calling; the test passes by
    // getting through this line.
    jump->execute();
}

TEST_F(FacilityStatesTest, TheAreaMapEndsOnItsSecondUpdate) {
    FMCore field(manager);
    ASSERT_TRUE(field.getStateCore().requestNormal());
    ASSERT_TRUE(field.getStateCore().requestAreamap());
    EXPECT_EQ(field.getStateCore().getCurrentStateId(), FM_STATE_AREAMAP);
    // The first update leaves the map in front and the second ends it, uncovering the normal state
    // below.
    field.getStateCore().update(kTick);
    EXPECT_EQ(field.getStateCore().getCurrentStateId(), FM_STATE_AREAMAP);
    field.getStateCore().update(kTick);
    EXPECT_EQ(field.getStateCore().getCurrentStateId(), FM_STATE_NORMAL);
}

// The log request names the field mode as the viewer's caller.
TEST_F(FacilityStatesTest, TheLogViewerEndsOnceTheLogItOpenedHasClosed) {
    // Being static, the variable can be written by the lambda without a capture. It keeps its
    // value between runs of the test, hence the separate reset.
    static int64_t s_caller;
    s_caller = 0;
    registerGameModeCreator(GAME_MODE_TYPE_MESSAGE_LOG, [](GameModeManager& modes, const GAMEMODE_CREATE_DATA& data) {
        s_caller = data.m_value64;
        // The recording mode gets an empty FakeSpec, since the request's 64-bit value here is the
        // caller's address.
        return static_cast<IGameMode*>(
            createGameObject<modetest::RecordingMode>(&modes, data.m_type, modetest::FakeSpec{}, nullptr));
    });
    FMCore field(manager);
    ASSERT_TRUE(field.getStateCore().requestNormal());
    ASSERT_TRUE(field.getStateCore().requestLogViewer());
    // The viewer asks for the log during its update, and the manager creates the mode only when it
    // processes requests, so both steps are needed before the lookup.
    field.getStateCore().update(kTick);
    manager->processRequests();
    ASSERT_NE(manager->findMode(GAME_MODE_TYPE_MESSAGE_LOG, 0), nullptr) << "the log mode was asked for";
    // The field is cast to IGameMode first because a base pointer may differ from the object's own
    // address; the number compared must come from the same pointer type.
    EXPECT_EQ(s_caller, int64_t(reinterpret_cast<intptr_t>(static_cast<IGameMode*>(&field))));
    for (int32_t i = 0; i < 3; ++i)
        field.getStateCore().update(kTick);
    EXPECT_EQ(field.getStateCore().getCurrentStateId(), FM_STATE_LOG_VIEWER) << "open: the viewer waits";
    // Clears layer 0, where the log was found. The viewer sees the log gone on its next update and
    // ends in that same update.
    manager->requestClear(0);
    manager->processRequests();
    field.getStateCore().update(kTick);
    EXPECT_EQ(field.getStateCore().getCurrentStateId(), FM_STATE_NORMAL);
}

// The save point's menu sits over the field until it leaves; then one update moves the state to
// its day check and the next ends it. A menu that is gone before the state's first update still
// gets that update's world step first.
TEST_F(FacilityStatesTest, TheSaveStateWaitsForItsMenuAndEndsTwoUpdatesAfterItLeaves) {
    // updatesAfterClose counts the updates up to and including the one that ends the state. With
    // the menu open for four updates, the world step is already done and two remain; with none,
    // the world step, the day check and the end make three.
    struct Case {
        int32_t updatesWithMenuOpen;
        int32_t updatesAfterClose;
    };
    // The request carries the field mode as its opener, not a fake's description.
    registerGameModeCreator(GAME_MODE_TYPE_SAVELOAD, [](GameModeManager& modes, const GAMEMODE_CREATE_DATA& data) {
        return static_cast<IGameMode*>(
            createGameObject<modetest::RecordingMode>(&modes, data.m_type, modetest::FakeSpec{}, nullptr));
    });
    for (const Case c : {Case{4, 2}, Case{0, 3}}) {
        FMCore field(manager);
        FMStateCore& states = field.getStateCore();
        ASSERT_TRUE(states.requestNormal());
        ASSERT_TRUE(states.requestSaveLoad());
        EXPECT_EQ(states.getCurrentStateId(), FMStateSaveLoad::kStateId);
        // Unlike the log, the menu is found without a call to processRequests().
        ASSERT_NE(manager->findMode(GAME_MODE_TYPE_SAVELOAD, 0), nullptr) << "pushed at once, on layer 0";
        for (int32_t i = 0; i < c.updatesWithMenuOpen; ++i)
            states.update(kTick);
        EXPECT_EQ(states.getCurrentStateId(), FMStateSaveLoad::kStateId) << "the menu is open";
        manager->requestClear(0);
        manager->processRequests();
        // Starts at 1 to run one update fewer than the count, one or two here, with the state
        // still in front after each. The update after the loop must be the one that ends it.
        for (int32_t i = 1; i < c.updatesAfterClose; ++i) {
            states.update(kTick);
            EXPECT_EQ(states.getCurrentStateId(), FMStateSaveLoad::kStateId) << c.updatesWithMenuOpen << " " << i;
        }
        states.update(kTick);
        EXPECT_EQ(states.getCurrentStateId(), FM_STATE_NORMAL) << c.updatesWithMenuOpen;
    }
}

// Without a game-mode manager there is no menu to wait for: the state does not stay in front.
TEST_F(FacilityStatesTest, TheSaveStateWithoutAModeManagerEndsAtOnce) {
    // The null manager is the condition under test: the save request still succeeds and the state
    // still comes to the front, but it records that no menu was opened.
    FMCore field(nullptr);
    FMStateCore& states = field.getStateCore();
    ASSERT_TRUE(states.requestNormal());
    ASSERT_TRUE(states.requestSaveLoad());
    auto* save = dynamic_cast<FMStateSaveLoad*>(states.getFrontState());
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->wasMenuOpened());
    // Three updates are as many as the longest case with a menu needs after closing, so a state
    // still in front by then would be waiting for a menu that never existed.
    for (int32_t i = 0; i < 3; ++i)
        states.update(kTick);
    EXPECT_EQ(states.getCurrentStateId(), FM_STATE_NORMAL);
}

} // namespace
