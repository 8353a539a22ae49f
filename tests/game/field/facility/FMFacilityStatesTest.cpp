// The Yes/No question, the area map and the log viewer as field states.
#include <gtest/gtest.h>

#include "../../core/GameModeTestSupport.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "core/SystemMessage.h"
#include "data/TextDataXml.h"
#include "field/FMCore.h"
#include "field/FMStateCore.h"
#include "field/facility/FMStateSelectAlternative.h"
#include "ui/CommonDialogWindow.h"

namespace {

constexpr float kTick = 1.0f / 60.0f;

class FacilityStatesTest : public modetest::GameModeTest {
protected:
    // The question's window makes the layout system, the system messages and the texts on first
    // use.
    void TearDown() override {
        ambrix::AXLayoutSystem::destroyInstance();
        SystemMessage::releaseInstance();
        TextDataXml::releaseInstance();
        GameModeTest::TearDown();
    }
};

TEST_F(FacilityStatesTest, TheQuestionStartsOnNoAndMinusOneTextsTakeTheSharedYesAndNo) {
    FMCore field(manager);
    ASSERT_TRUE(field.getStateCore().requestNormal());
    bool answer = true;
    struct Case {
        int32_t yes, no, expectedYes, expectedNo;
    };
    for (const Case c : {Case{-1, -1, 0x2E0020, 0x2E0021}, Case{0x400047, 0x400048, 0x400047, 0x400048}}) {
        ASSERT_TRUE(field.getStateCore().requestSelectAlternative(&answer, 3, c.yes, c.no, false, false));
        auto* question = dynamic_cast<FMStateSelectAlternative*>(field.getStateCore().getFrontState());
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->getStateId(), FM_STATE_SELECT_ALTERNATIVE);
        EXPECT_EQ(question->getYesTextId(), c.expectedYes);
        EXPECT_EQ(question->getNoTextId(), c.expectedNo);
        EXPECT_EQ(question->getWindow().getCursor(), 1) << "on No";
        EXPECT_EQ(question->getWindow().getEntryCount(), 2u);
        field.getStateCore().removeFront();
    }
    EXPECT_TRUE(answer) << "an answer is written only when one is given";
}

TEST_F(FacilityStatesTest, TheAreaMapEndsOnItsSecondUpdate) {
    FMCore field(manager);
    ASSERT_TRUE(field.getStateCore().requestNormal());
    ASSERT_TRUE(field.getStateCore().requestAreamap());
    EXPECT_EQ(field.getStateCore().getCurrentStateId(), FM_STATE_AREAMAP);
    field.getStateCore().update(kTick);
    EXPECT_EQ(field.getStateCore().getCurrentStateId(), FM_STATE_AREAMAP);
    field.getStateCore().update(kTick);
    EXPECT_EQ(field.getStateCore().getCurrentStateId(), FM_STATE_NORMAL);
}

TEST_F(FacilityStatesTest, TheLogViewerEndsOnceTheLogItOpenedHasClosed) {
    FMCore field(manager);
    ASSERT_TRUE(field.getStateCore().requestNormal());
    ASSERT_TRUE(field.getStateCore().requestLogViewer());
    field.getStateCore().update(kTick);
    manager->processRequests();
    ASSERT_NE(manager->findMode(GAME_MODE_TYPE_MESSAGE_LOG, 0), nullptr) << "the log mode was asked for";
    for (int32_t i = 0; i < 3; ++i)
        field.getStateCore().update(kTick);
    EXPECT_EQ(field.getStateCore().getCurrentStateId(), FM_STATE_LOG_VIEWER) << "open: the viewer waits";
    manager->requestClear(0);
    manager->processRequests();
    field.getStateCore().update(kTick);
    EXPECT_EQ(field.getStateCore().getCurrentStateId(), FM_STATE_NORMAL);
}

} // namespace
