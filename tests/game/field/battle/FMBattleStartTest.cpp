// Battles started from the field reach the running field mode only through the mode link: without
// a link nothing starts, a link that cannot push takes the set-up back, and the repeat and event
// requests after a battle go to the link's answers.
#include <gtest/gtest.h>

#include "HeapTestSupport.h"

#include "battle/flow/setup/BtlReturn.h"
#include "battle/flow/setup/BtlSetupData.h"
#include "core/gamemode/GameModeCreateData.h"
#include "core/gamemode/GameObjectHeap.h"
#include "field/battle/FMBattleStart.h"
#include "field/mode/FMModeLink.h"
#include "field/states/FMIState.h"

namespace {

struct LinkLog {
    bool accept = true;
    int32_t pushes = 0;
    int32_t pushedType = -1;
    BtlSetupData* setup = nullptr;
    BtlReturn* result = nullptr;
    int32_t repeats = 0;
    int32_t eventId = -1;
};
LinkLog* g_log = nullptr;

bool logPushBattle(const GAMEMODE_CREATE_DATA& data) {
    ++g_log->pushes;
    g_log->pushedType = data.m_type;
    g_log->setup = data.m_battleSetup;
    g_log->result = data.m_battleReturn;
    return g_log->accept;
}
void logRepeat() {
    ++g_log->repeats;
}
void logEvent(int32_t eventId) {
    g_log->eventId = eventId;
}

class FMBattleStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_heaps.ok());
        m_baseline = getHeapAllocationCount(ambrix::HEAP_KIND_USER);
        g_log = &m_log;
        m_link.pushBattle = &logPushBattle;
        m_link.askRepeat = &logRepeat;
        m_link.askEvent = &logEvent;
    }
    void TearDown() override {
        FMModeLink::set(nullptr);
        if (m_log.accept && m_log.setup != nullptr)
            destroyGameObject(m_log.setup);
        // Every set-up went back to the heap, the refused ones by the start itself.
        EXPECT_EQ(getHeapAllocationCount(ambrix::HEAP_KIND_USER), m_baseline);
        g_log = nullptr;
    }
    testsupport::SmallFrameworkHeaps m_heaps;
    int64_t m_baseline = 0;
    LinkLog m_log;
    FMModeLink m_link;
};

class PlainState final : public FMIState {};

TEST_F(FMBattleStartTest, WithoutARunningFieldModeNothingStartsOrIsAsked) {
    BtlReturn result;
    EXPECT_FALSE(startFieldBattle(-1, 1, &result));
    requestFieldRepeat();
    PlainState state;
    requestBattleTriggerEvent(state, 7);
    EXPECT_EQ(m_log.pushes, 0);
    EXPECT_EQ(m_log.repeats, 0);
    EXPECT_EQ(m_log.eventId, -1);
}

TEST_F(FMBattleStartTest, TheBattleIsPushedThroughTheLinkWithItsSetUpAndResult) {
    FMModeLink::set(&m_link);
    BtlReturn result;
    ASSERT_TRUE(startFieldBattle(-1, 1, &result));
    EXPECT_EQ(m_log.pushes, 1);
    EXPECT_EQ(m_log.pushedType, GAME_MODE_TYPE_BATTLE);
    ASSERT_NE(m_log.setup, nullptr);
    EXPECT_EQ(m_log.setup->getAdvantageSide(), 1);
    EXPECT_EQ(m_log.result, &result);

    // A field mode without a manager refuses the battle: the start says so and releases the set-up.
    destroyGameObject(m_log.setup);
    m_log.setup = nullptr;
    const int64_t before = getHeapAllocationCount(ambrix::HEAP_KIND_USER);
    m_log.accept = false;
    EXPECT_FALSE(startFieldBattle(-1, 0, &result));
    EXPECT_EQ(m_log.pushes, 2);
    EXPECT_EQ(getHeapAllocationCount(ambrix::HEAP_KIND_USER), before);
}

TEST_F(FMBattleStartTest, TheRepeatAndAFoundEventGoToTheLinkAndNoEventAsksNothing) {
    FMModeLink::set(&m_link);
    requestFieldRepeat();
    EXPECT_EQ(m_log.repeats, 1);
    PlainState state;
    requestBattleTriggerEvent(state, -1);
    EXPECT_EQ(m_log.eventId, -1);
    requestBattleTriggerEvent(state, 7);
    EXPECT_EQ(m_log.eventId, 7);
    EXPECT_EQ(state.getEventId(), 7);
}

} // namespace
