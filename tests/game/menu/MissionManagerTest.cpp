// The mission manager over small mission and rank tables and the goal save data: issuing and
// completing walk by walk, rank events, the store achievements of the completion counts, the
// active-target test, evaluation only on request, the field's hooks, and a chain of changes
// through the goal manager that keeps the stack flat.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MenuDataTables.h"
#include "data/story/MissionXml.h"
#include "data/tags/TagTables.h"
#include "menu/MissionManager.h"
#include "save/achievement/AchievementBase.h"
#include "save/achievement/AchievementManager.h"
#include "save/achievement/AchievementServices.h"
#include "save/achievement/AchievementXml.h"
#include "save/achievement/PlatformAchievement.h"
#include "save/archive/SaveSectionServices.h"
#include "save/sections/UserDataAchievement.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataMission.h"

namespace {

// Drives the mission manager with small hand-made tables and checks its effects on the save data,
// the goals, the field and the achievement marks. A test fills table rows, where a row's index is
// the mission's id, and useTables() turns them into XML and parses them. achieve() then writes
// goals into the save data, and evaluate() requests an evaluation and runs it. A mission is issued
// once its issue goal is achieved and completed once its targets are. The manager, the tables and
// the save data are process-wide, so the fixture resets them around each test.
std::string goalTag(int32_t goal) { return getTagName(TagGroup::Achievement, goal, ""); }

// Counts the full goal checks and records the events marked executed, in order.
struct RecordingGoals final : AchievementSink {
    void handleEvent(const AchievementEvent& event) override {
        if (event.m_kind == kAchievementEventExecuted)
            executed.push_back(event.m_arg0);
    }
    // Only counts and never achieves a goal, so with this sink the missions move only on goals a
    // test set through achieve().
    void checkAll() override { ++checks; }
    int checks = 0;
    std::vector<int32_t> executed;
};

struct FieldRecord {
    std::vector<int32_t> issued, completed, events;
};
// The hook lambdas capture nothing and reach the running test's record through this pointer. It
// must be set before a hook can fire, and it is cleared in TearDown() because the record goes with
// the fixture.
FieldRecord* g_field = nullptr;

class MissionManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_field = &field;
        UserDataMission::reset();
        UserDataAchievement::reset();
        UserDataEvent::reset();
        PlatformAchievement::bindServiceForTest(nullptr);
        AchievementUpdater::setSink(&goals);
        MissionFieldHooks hooks;
        hooks.missionIssued = [](int32_t m) { g_field->issued.push_back(m); };
        hooks.missionCompleted = [](int32_t m) { g_field->completed.push_back(m); };
        hooks.queueEvent = [](int32_t e) { g_field->events.push_back(e); };
        MissionManager::fieldHooks() = hooks;
    }
    void TearDown() override {
        // The manager is released ahead of the tables it works on.
        MissionManager::release();
        MissionXml::release();
        AchievementManager::release();
        AchievementXml::release();
        MissionManager::fieldHooks() = {};
        installMissionServices(false);
        achievementServices() = AchievementServices{};
        // The sink points at a member of the fixture, so it has to be unset before the fixture is
        // destroyed.
        AchievementUpdater::setSink(nullptr);
        UserDataMission::reset();
        UserDataAchievement::reset();
        UserDataEvent::reset();
        PlatformAchievement::reset();
        g_field = nullptr;
    }
    // A later call replaces the tables but leaves the saved mission states as they are. A failed
    // ASSERT in here ends only this helper, not the test that called it.
    static void useTables(const std::vector<MissionTableRow>& missions, const std::vector<RankTableRow>& ranks = {}) {
        const std::string missionText = missionTableXml(missions).text();
        const std::string rankText = rankTableXml(ranks).text();
        ASSERT_TRUE(MissionXml::getInstance()->parseMissions(missionText.data(), missionText.size()));
        ASSERT_TRUE(MissionXml::getInstance()->parseRanks(rankText.data(), rankText.size()));
    }
    static void achieve(int32_t goal) { UserDataAchievement::setValue2(goal, kAchievementStateAchieved); }
    static MissionManager& manager() { return *MissionManager::getInstance(); }
    // The request is a flag that update() uses up. An update() without one changes nothing,
    // however many goals have been achieved since.
    static void evaluate() {
        manager().requestEvaluation();
        manager().update();
    }

    RecordingGoals goals;
    FieldRecord field;
};

TEST_F(MissionManagerTest, MissionsOfOneGoalAreIssuedLowerIdFirstOneWalkEach) {
    std::vector<MissionTableRow> rows(9);
    // Both missions wait for goal 10. Goal 11 is left unachieved at first, which holds them at the
    // new status instead of letting them complete at once.
    rows[3].issue = rows[7].issue = goalTag(10);
    rows[3].targets[0] = rows[7].targets[0] = goalTag(11);
    useTables(rows);
    achieve(10);
    manager().update();
    EXPECT_EQ(UserDataMission::getState(3), 0) << "nothing without a request";
    EXPECT_FALSE(manager().hasNewMission());

    evaluate();
    EXPECT_EQ(UserDataMission::getState(3), MissionManager::kStatusNew);
    EXPECT_EQ(UserDataMission::getState(7), MissionManager::kStatusNew);
    EXPECT_EQ(field.issued, (std::vector<int32_t>{3, 7}));
    // One walk issues mission 3 and the next issues mission 7, with a goal check after each. The
    // walk that finds nothing more to change adds no check.
    EXPECT_EQ(goals.checks, 2) << "the goals are checked again after each change";
    EXPECT_TRUE(manager().hasNewMission());
    UserDataMission::setState(3, MissionManager::kStatusSeen);
    UserDataMission::setState(7, MissionManager::kStatusSeen);
    EXPECT_FALSE(manager().hasNewMission());

    // Seen missions complete like new ones once their targets are achieved; the request is spent.
    achieve(11);
    manager().update();
    EXPECT_EQ(UserDataMission::getState(3), MissionManager::kStatusSeen);
    evaluate();
    EXPECT_EQ(UserDataMission::getState(3), MissionManager::kStatusCompleted);
    EXPECT_EQ(field.completed, (std::vector<int32_t>{3, 7}));
}

TEST_F(MissionManagerTest, ACompletionMarksTheEventsOfEveryRankItsPointsPassLowerFirst) {
    std::vector<MissionTableRow> rows(4);
    for (MissionTableRow& row : rows)
        row.issue = goalTag(1);
    rows[0].points = 10;  // 20 + 10: exactly the first threshold
    rows[1].points = 45;  // 30 + 45: passes 60 and 75
    rows[2].points = 5;   // 80: passes none
    rows[2].targets[0] = goalTag(2);
    rows[3].completionEvent = getTagName(TagGroup::Event, 300, "");
    // Each rank row pairs a threshold with its event. Reaching a threshold exactly counts as
    // passing it, as 30 and 75 both show.
    useTables(rows, {{30, getTagName(TagGroup::Event, 100, "")},
                     {60, getTagName(TagGroup::Event, 101, "")},
                     {75, getTagName(TagGroup::Event, 102, "")},
                     {200, getTagName(TagGroup::Event, 103, "")}});
    // Puts the total at 20 before any mission completes, below every threshold, so the first
    // completion is what reaches 30.
    UserDataMission::addPoints(20);
    achieve(1);
    evaluate();
    EXPECT_EQ(UserDataMission::getPoints(), 75);
    EXPECT_EQ(goals.executed, (std::vector<int32_t>{100, 101, 102}));
    EXPECT_TRUE(UserDataEvent::isExecuted(102));
    EXPECT_FALSE(UserDataEvent::isExecuted(103));
    // A mission's own completion event goes to the field's queue, whereas rank events are marked
    // executed in the save data and reported to the goals.
    EXPECT_EQ(field.events, (std::vector<int32_t>{300}));

    // Emptied so that only the second evaluation shows. Mission 2 was issued in the first one and
    // waited for goal 2; its 5 points take 75 to 80, and the thresholds already behind must not
    // mark their events again.
    goals.executed.clear();
    achieve(2);
    evaluate();
    EXPECT_EQ(UserDataMission::getPoints(), 80);
    EXPECT_TRUE(goals.executed.empty()) << "a completion passing no threshold marks nothing";
}

TEST_F(MissionManagerTest, WithoutTheFieldPointsAndRankEventsChangeAllTheSame) {
    // Takes away the hooks SetUp() installed, so the manager has to cope with every one of them
    // being empty.
    MissionManager::fieldHooks() = {};
    std::vector<MissionTableRow> rows(1);
    rows[0].issue = goalTag(4);
    rows[0].points = 50;
    rows[0].completionEvent = getTagName(TagGroup::Event, 300, "");
    useTables(rows, {{50, getTagName(TagGroup::Event, 100, "")}});
    achieve(4);
    evaluate();
    EXPECT_EQ(UserDataMission::getState(0), MissionManager::kStatusCompleted);
    EXPECT_EQ(UserDataMission::getPoints(), 50);
    // Event 100 needs no hook, since the manager marks it in the save data itself; its threshold
    // of 50 is met exactly by the mission's 50 points.
    EXPECT_TRUE(UserDataEvent::isExecuted(100));
    EXPECT_TRUE(field.events.empty());
}

TEST_F(MissionManagerTest, TheTwentyFifthCompletionUnlocksItsAchievementOnlyAtThatCount) {
    std::vector<MissionTableRow> rows(27);
    for (MissionTableRow& row : rows)
        row.issue = goalTag(1);  // no targets: each completes right after it is issued
    // Held back for a goal of its own, so the first evaluation completes missions 0 to 25. That
    // makes 26 completions, which run through the 1st and the 25th and stay short of the 50th.
    rows[26].issue = goalTag(2);
    useTables(rows);
    achieve(1);
    evaluate();
    EXPECT_EQ(field.completed.size(), 26u);
    EXPECT_TRUE(PlatformAchievement::isMarked(MissionManager::kFirstCompletionAchievement));
    EXPECT_TRUE(PlatformAchievement::isMarked(MissionManager::kTwentyFifthCompletionAchievement));
    EXPECT_FALSE(PlatformAchievement::isMarked(MissionManager::kFiftiethCompletionAchievement));

    // The 27th completion does not send it again (its marks cleared to see a second send).
    PlatformAchievement::reset();
    // The saved mission states are untouched by clearing the marks, so this completion counts as
    // the 27th and not as a new first.
    achieve(2);
    evaluate();
    EXPECT_EQ(UserDataMission::getState(26), MissionManager::kStatusCompleted);
    EXPECT_FALSE(PlatformAchievement::isMarked(MissionManager::kTwentyFifthCompletionAchievement));
    EXPECT_FALSE(PlatformAchievement::isMarked(MissionManager::kFirstCompletionAchievement));
}

TEST_F(MissionManagerTest, OnlyMissionsUnderWayMakeTheirTargetsActive) {
    std::vector<MissionTableRow> rows(3);
    rows[0].targets = {goalTag(40), goalTag(41), ""};
    rows[1].targets = {"", "", goalTag(41)};
    rows[2].targets = {goalTag(42), "", ""};
    useTables(rows);
    // Goal 41 is a target of missions 0 and 1. Mission 0 is completed, but mission 1 is under way
    // and keeps the goal active from its third slot.
    UserDataMission::setState(0, MissionManager::kStatusCompleted);
    UserDataMission::setState(1, MissionManager::kStatusSeen);
    struct Case {
        int32_t goal;
        bool active;
    };
    // Goal 40 belongs only to the completed mission and goal 42 only to one not issued yet, so
    // neither is active. No mission here names -1 or 1241, and both simply answer false.
    for (const Case& c : {Case{40, false}, Case{41, true}, Case{42, false}, Case{-1, false}, Case{1241, false}})
        EXPECT_EQ(manager().isActiveTarget(c.goal), c.active) << c.goal;
    UserDataMission::setState(2, MissionManager::kStatusNew);
    EXPECT_TRUE(manager().isActiveTarget(42));

    // Statuses saved for ids past the table's records count for nothing.
    useTables(std::vector<MissionTableRow>(1));
    // The new table has a record for mission 0 alone, while the save data still holds mission 1 as
    // seen and mission 2 as new from above. Along with mission 5 they must be passed over, or goal
    // 41 would still be active.
    UserDataMission::setState(5, MissionManager::kStatusNew);
    EXPECT_FALSE(manager().hasNewMission());
    EXPECT_FALSE(manager().isActiveTarget(41));
}

TEST_F(MissionManagerTest, TheCurrentMissionIsKeptAndTheServicesAnswerThroughTheManager) {
    // -1 stands for no current mission, both at the start and after a reset.
    EXPECT_EQ(manager().getCurrentMission(), -1);
    installMissionServices(true);
    manager().setCurrentMission(12);
    EXPECT_EQ(achievementServices().currentMission(), 12);
    manager().resetCurrentMission();
    EXPECT_EQ(achievementServices().currentMission(), -1);

    // A loaded save asks for an evaluation, which the next update runs.
    std::vector<MissionTableRow> rows(1);
    rows[0].issue = goalTag(3);
    rows[0].targets[0] = goalTag(4);
    useTables(rows);
    achieve(3);
    ASSERT_NE(saveServices().markMissionDataDirty, nullptr);
    // Only leaves the request; the mission is issued by the update() that follows. It stops at the
    // new status because goal 4 is not achieved.
    saveServices().markMissionDataDirty();
    manager().update();
    EXPECT_EQ(UserDataMission::getState(0), MissionManager::kStatusNew);
    installMissionServices(false);
    EXPECT_EQ(saveServices().markMissionDataDirty, nullptr);
}

// Goal k is "mission k completed"; mission 0 is issued by the last goal, mission k by goal k - 1,
// and no mission has targets. Achieving the last goal runs the whole chain inside the goal
// manager, which asks for the missions each time a goal takes an event.
int g_depth = 0;
// The deepest nesting seen since the last reset. Both counters are globals because the probe
// lambda captures nothing.
int g_deepest = 0;

TEST_F(MissionManagerTest, AChainOfChangesThroughTheGoalsRunsInOneLoopWithoutNesting) {
    constexpr int32_t kChain = 12;
    std::string goalText = "<Root>";
    // A goal's number is its position in this text. Goals 0 to 11 each wait for the mission of the
    // same number, and the battle goal added after the loop becomes number 12.
    for (int32_t k = 0; k < kChain; ++k)
        goalText += "<A WorkCond=\"ACHIEVEMENT_WORK_COND_MISSION_CLEAR\" Prm0=\"" +
                    std::string(getTagName(TagGroup::Mission, k, "")) + "\"/>";
    goalText += "<A WorkCond=\"ACHIEVEMENT_WORK_COND_BATTLE_WIN_COUNT\" Prm0=\"1\"/></Root>";
    ASSERT_TRUE(AchievementXml::getInstance()->parse(goalText.data(), goalText.size()));
    AchievementManager* goalManager = AchievementManager::getInstance();
    ASSERT_NE(goalManager, nullptr);
    // The real goal manager takes the place of the recording sink, so that a completed mission
    // really achieves the next goal.
    AchievementUpdater::setSink(goalManager);

    std::vector<MissionTableRow> rows(kChain);
    // Goal 12, the battle win, starts the chain; the loop below ties each later mission to the
    // completion of the one before it.
    rows[0].issue = goalTag(kChain);
    for (int32_t k = 1; k < kChain; ++k)
        rows[size_t(k)].issue = goalTag(k - 1);
    useTables(rows);
    installMissionServices(true);
    // The depth probe: how deeply the goal manager's mission requests nest.
    g_depth = g_deepest = 0;
    // Set after installMissionServices(true), so that the probe is what the goal manager calls. It
    // makes the request and runs the update itself, counting the depth around them.
    achievementServices().updateMissions = [] {
        g_deepest = std::max(g_deepest, ++g_depth);
        MissionManager::getInstance()->requestEvaluation();
        MissionManager::getInstance()->update();
        --g_depth;
    };

    // One win achieves goal 12, which issues mission 0. With no targets it completes at once and
    // achieves goal 0, which issues mission 1, and so on up to mission 11, all inside this call.
    goalManager->notifyBattleEnd(kBattleResultWon, 0, 0);
    for (int32_t k = 0; k < kChain; ++k)
        EXPECT_EQ(UserDataMission::getState(k), MissionManager::kStatusCompleted) << k;
    EXPECT_EQ(field.completed.size(), size_t(kChain));
    // Depth 1 is the request from the battle's goal and depth 2 a request made while that loop is
    // running. If each link ran its own loop, the depth would grow with kChain.
    EXPECT_LE(g_deepest, 2) << "a nested request only leaves its flag for the running loop";
}

} // namespace
