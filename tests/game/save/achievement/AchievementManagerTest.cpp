// The goal manager and condition kinds over small generated definitions: dispatch by kind, the
// scope and unlock rules, achievement with its notifications and bonus, the disabled manager, the
// NPC talk marks, the stand-in for goals without a condition class, and the condition families.
#include "save/achievement/AchievementManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeapTestSupport.h"
#include "ambrix/memory/Heap.h"
#include "data/tags/TagTables.h"
#include "save/achievement/AchievementBase.h"
#include "save/achievement/AchievementServices.h"
#include "save/achievement/AchievementXml.h"
#include "save/sections/UserDataAchievement.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataItem.h"
#include "save/sections/UserDataMoney.h"

namespace {

std::string goalTag(int32_t id) {
    return getTagName(TagGroup::Achievement, id, "");
}
std::string eventTag(int32_t id) {
    return getTagName(TagGroup::Event, id, "");
}

// One goal definition element.
struct Goal {
    std::string workCond;
    std::vector<std::string> params;
    std::string extra; // further attributes, as written
};

std::string goalText(const std::vector<Goal>& goals) {
    std::string text = "<Root>";
    for (const Goal& goal : goals) {
        text += "<A WorkCond=\"ACHIEVEMENT_WORK_COND_" + goal.workCond + "\" " + goal.extra;
        for (size_t i = 0; i < goal.params.size(); ++i)
            text += " Prm" + std::to_string(i) + "=\"" + goal.params[i] + "\"";
        text += "/>";
    }
    return text + "</Root>";
}

struct Record {
    std::vector<int32_t> bonuses;
    int missionUpdates = 0;
    bool fieldWorld = false;
    int32_t map = -1;
};
Record* g_record = nullptr;

class AchievementManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_record = &record;
        UserDataAchievement::reset();
        UserDataEvent::reset();
        UserDataMoney::reset();
        UserDataItem::reset();
        AchievementServices& services = achievementServices();
        services = AchievementServices{};
        services.applyBonus = [](int32_t bonus) { g_record->bonuses.push_back(bonus); };
        services.updateMissions = [] { ++g_record->missionUpdates; };
        services.currentFieldMap = [](int32_t& map) {
            map = g_record->map;
            return g_record->fieldWorld;
        };
        services.monsterRace = [](int32_t monster) { return monster + 100; };
    }
    void TearDown() override {
        AchievementManager::release();
        AchievementXml::release();
        achievementServices() = AchievementServices{};
        UserDataAchievement::reset();
        UserDataEvent::reset();
        UserDataMoney::reset();
        g_record = nullptr;
    }
    // Loads the definitions and makes the manager the save sections' goal sink.
    AchievementManager& start(const std::vector<Goal>& goals) {
        const std::string text = goalText(goals);
        EXPECT_TRUE(AchievementXml::getInstance()->parse(text.data(), text.size()));
        AchievementManager* manager = AchievementManager::getInstance();
        AchievementUpdater::setSink(manager);
        return *manager;
    }
    static int32_t work(int32_t goal) { return UserDataAchievement::getValue(goal, 0); }
    static int32_t state(int32_t goal) { return UserDataAchievement::getValue2(goal); }
    static int32_t progress(int32_t goal) { return UserDataAchievement::getValue3(goal); }

    Record record;
};

TEST_F(AchievementManagerTest, ACounterIsAchievedAtItsTargetWithItsBonusAndTellsTheGoalsWaitingForIt) {
    AchievementManager& manager = start({
        {"BATTLE_WIN_COUNT", {"3"}, "Bonus=\"" + std::string(getTagName(TagGroup::Bonus, 5, "")) + "\""},
        {"ACHIEVEMENT_CLEAR", {goalTag(0)}, ""},
        {"BATTLE_COUNT", {"10"}, ""},
    });
    manager.notifyBattleEnd(kBattleResultLost, 0, 0);
    manager.notifyBattleEnd(kBattleResultUndecided, 0, 0);
    EXPECT_EQ(work(0), 0);
    EXPECT_EQ(work(2), 2); // every battle end counts for the battle count
    manager.notifyBattleEnd(kBattleResultWon, 0, 0);
    manager.notifyBattleEnd(kBattleResultWon, 0, 0);
    EXPECT_EQ(progress(0), 6666);
    EXPECT_EQ(state(1), 0);
    manager.notifyBattleEnd(kBattleResultWon, 0, 0);
    EXPECT_EQ(progress(0), 10000);
    EXPECT_EQ(state(0), 1);
    EXPECT_EQ(record.bonuses, std::vector<int32_t>{5});
    // The achieved notification reached the goal waiting for goal 0.
    EXPECT_EQ(state(1), 1);
    EXPECT_GT(record.missionUpdates, 0);
    // A fourth win changes nothing: the goal takes no more events.
    manager.notifyBattleEnd(kBattleResultWon, 0, 0);
    EXPECT_EQ(work(0), 3);
    EXPECT_EQ(record.bonuses.size(), 1u);
}

TEST_F(AchievementManagerTest, GatesAndScopeDecideWhetherAnEventCounts) {
    AchievementManager& manager = start({
        {"BATTLE_MONSTER_KILL_COUNT", {"12", "5"}, "StartEvent=\"" + eventTag(3) + "\""},
        {"BATTLE_MONSTER_KILL_COUNT", {"-1", "5"}, "EndAchievement=\"" + goalTag(2) + "\""},
        {"FIELD_JUMP_COUNT", {"1"}, ""},
        {"BATTLE_COUNT", {"1"}, "Field=\"" + std::string(getTagName(TagGroup::FieldMap, 7, "")) + "\""},
    });
    manager.notifyMonsterKilled(12);
    EXPECT_EQ(work(0), 0); // its start event has not run
    EXPECT_EQ(work(1), 1); // any monster
    UserDataEvent::setExecuted(3, true, 0);
    manager.notifyMonsterKilled(12);
    manager.notifyMonsterKilled(4); // only monster 12 counts for goal 0
    EXPECT_EQ(work(0), 1);
    manager.notifyJump();
    EXPECT_EQ(state(2), 1);
    manager.notifyMonsterKilled(12);
    EXPECT_EQ(work(1), 3); // closed once goal 2 was achieved
    EXPECT_EQ(state(1), 0);

    // Restricted to field map 7: nothing without a field world, nor on another map.
    manager.notifyBattleEnd(kBattleResultWon, 0, 0);
    record.fieldWorld = true;
    record.map = 6;
    manager.notifyBattleEnd(kBattleResultWon, 0, 0);
    EXPECT_EQ(work(3), 0);
    record.map = 7;
    manager.notifyBattleEnd(kBattleResultWon, 0, 0);
    EXPECT_EQ(state(3), 1);
}

TEST_F(AchievementManagerTest, ADisabledManagerDropsEventsAndCheckAllRecomputesFromTheWords) {
    AchievementManager& manager = start({{"ITEM_GET_ITEM_COUNT", {"7", "5"}, ""}});
    manager.setEnabled(false);
    manager.notifyItemObtained(7, 3);
    EXPECT_EQ(work(0), 0);
    EXPECT_EQ(record.missionUpdates, 0);
    manager.setEnabled(true);
    manager.notifyItemObtained(7, 3);
    manager.notifyItemObtained(8, 3);
    manager.notifyItemObtained(7, 0);
    EXPECT_EQ(work(0), 3);
    EXPECT_EQ(progress(0), 6000);
    UserDataAchievement::setValue(0, 0, 5);
    manager.checkAll();
    EXPECT_EQ(state(0), 1);
}

TEST_F(AchievementManagerTest, NpcTalkIsEvaluatedBeforeItsMessageIsMarked) {
    AchievementManager& manager = start({
        {"FIELD_NPC_TALK_KIND_COUNT_TOTAL", {"2"}, ""},
        {"FIELD_NPC_TALK_KIND", {"20", "21"}, ""},
    });
    manager.notifyNpcTalk(1, 20);
    EXPECT_TRUE(UserDataAchievement::isMessageShown(20));
    EXPECT_EQ(work(0), 0); // counted before mark 20 was set
    EXPECT_EQ(progress(1), 0);
    manager.notifyNpcTalk(1, 21);
    EXPECT_EQ(work(0), 1);
    EXPECT_EQ(progress(1), 5000);
    manager.checkAll();
    EXPECT_EQ(state(1), 1);
    // Out-of-range messages set no mark; a disabled manager still marks.
    manager.setEnabled(false);
    manager.notifyNpcTalk(1, 30);
    manager.notifyNpcTalk(1, 615);
    EXPECT_TRUE(UserDataAchievement::isMessageShown(30));
    EXPECT_EQ(UserDataAchievement::countMessagesShown(), 3);
}

TEST_F(AchievementManagerTest, GoalsWithoutAConditionClassKeepTheirIdAndNeverProgress) {
    AchievementManager& manager = start({
        {"FIELD_GATHER_CATEGORY_COUNT", {"1"}, ""},
        {"FIELD_GATHER_LEVEL_COUNT", {"1"}, ""},
        {"FIELD_GATHER_COUNT", {"1"}, ""},
    });
    ASSERT_NE(manager.getCondition(0), nullptr);
    ASSERT_NE(manager.getCondition(1), nullptr);
    EXPECT_EQ(manager.getCondition(2)->getId(), 2);
    EXPECT_EQ(manager.getCondition(1240)->getId(), 1240);
    EXPECT_EQ(manager.getCondition(1241), nullptr);
    EXPECT_EQ(manager.getCondition(-1), nullptr);
    manager.notifyGathered(4);
    manager.checkAll();
    EXPECT_EQ(state(0), 0);
    EXPECT_EQ(state(1), 0);
    EXPECT_EQ(state(2), 1);
}

TEST_F(AchievementManagerTest, BitFieldsCountEachListedKeyOnce) {
    AchievementManager& manager =
        start({{"BATTLE_MONSTER_KILL_KIND", {"3", "7"}, ""}, {"BATTLE_RACE_KILL_KIND", {"107"}, ""}});
    manager.notifyMonsterKilled(7);
    EXPECT_EQ(progress(0), 5000);
    EXPECT_EQ(state(1), 1); // monster 7's race is 107
    const int before = record.missionUpdates;
    manager.notifyMonsterKilled(7);
    EXPECT_EQ(record.missionUpdates, before); // nothing changed, no goal took it
    manager.notifyMonsterKilled(3);
    EXPECT_EQ(state(0), 1);
}

TEST_F(AchievementManagerTest, DamageGoalsCountTheirSideAndTheLargestHit) {
    AchievementManager& manager = start({{"BATTLE_DAMAGE_TOTAL_COUNT", {"10000"}, ""},
                                         {"BATTLE_MAX_DAMAGE", {"4001"}, ""},
                                         {"BATTLE_DAMAGE_PARTY_TOTAL_COUNT", {"100"}, ""}});
    const int32_t expected[] = {4000, 8000, 10000};
    const int32_t hits[] = {4000, 4000, 3000};
    for (int i = 0; i < 3; ++i) {
        manager.notifyDamage(hits[i], 0);
        EXPECT_EQ(progress(0), expected[i]);
    }
    EXPECT_EQ(state(0), 1);
    EXPECT_EQ(state(1), 0); // no single hit reached 4,001
    EXPECT_EQ(work(2), 0);  // nothing dealt by a monster yet
    manager.notifyDamage(4000, 1);
    EXPECT_EQ(state(1), 0);
    EXPECT_EQ(state(2), 1);
    manager.notifyDamage(4001, 1);
    EXPECT_EQ(state(1), 1);
}

TEST_F(AchievementManagerTest, MoneyGoalsCompareAndMeasureGrowthFromTheirBase) {
    UserDataMoney::setMoney(500);
    AchievementManager& manager =
        start({{"MONEY_PLUS", {"1000"}, ""}, {"MONEY_LT_VALUE", {"100"}, ""}, {"MONEY_PLUS", {"1000"}, ""}});
    manager.checkAll(); // the relative goals capture their base of 500
    UserDataMoney::setMoney(1200);
    EXPECT_EQ(progress(0), 7000);
    UserDataMoney::setMoney(1600);
    EXPECT_EQ(progress(0), 11000);
    EXPECT_EQ(state(0), 1);
    EXPECT_EQ(state(1), 0);
    UserDataMoney::setMoney(50);
    EXPECT_EQ(state(1), 1);
    // At the money limit the growth goal completes whatever its base.
    UserDataAchievement::zeroCondition(2);
    UserDataMoney::setMoney(UserDataMoney::getMaxMoney());
    EXPECT_EQ(state(2), 1);
}

TEST_F(AchievementManagerTest, GoalsOfGoalsReadTheOtherGoalsValues) {
    AchievementManager& manager = start({
        {"BATTLE_COUNT", {"4"}, ""},
        {"ACHIEVEMENT_GE_PROGRESS", {goalTag(0), "75"}, ""},
        {"ACHIEVEMENT_GE_PROGRESS", {goalTag(0), "76"}, ""},
        {"ACHIEVEMENT_CLEAR_OR2", {goalTag(0), goalTag(5)}, ""},
        {"ACHIEVEMENT_EQ_VALUE", {goalTag(0), "3"}, ""},
        {"ITEM_HAVE_CHECK", {"9", "0"}, ""},
    });
    for (int i = 0; i < 3; ++i)
        manager.notifyBattleEnd(kBattleResultWon, 0, 0);
    manager.checkAll();
    EXPECT_EQ(state(1), 1);
    EXPECT_EQ(state(2), 0);
    EXPECT_EQ(state(4), 1);
    // Goal 5's target of 0 counts as 1: with nothing held its share of the sum is 0.
    EXPECT_EQ(progress(3), 7500);
    EXPECT_EQ(state(5), 0);

    // The item section notifies before it changes the count, so the new count counts at the next
    // evaluation: 5 held against a target of 0 (taken as 1) is progress 50,000.
    UserDataItem::setCount(9, 5);
    EXPECT_EQ(state(5), 0);
    manager.checkAll();
    EXPECT_EQ(progress(5), 50000);
    EXPECT_EQ(state(5), 1);
    EXPECT_EQ(state(3), 1);
    EXPECT_EQ(progress(3), 57500);
}

// Goals of goals name their goals in the definition file; one that names itself, or two that name
// each other, are read once round the loop (the inner read answers 0 / 0) instead of recursing.
TEST_F(AchievementManagerTest, GoalsOfGoalsNamingThemselvesDoNotRecurse) {
    AchievementManager& manager = start({
        {"ACHIEVEMENT_EQ_VALUE", {goalTag(0), "0"}, ""},
        {"ACHIEVEMENT_CLEAR_OR2", {goalTag(2)}, ""},
        {"ACHIEVEMENT_GE_PROGRESS", {goalTag(1), "0"}, ""},
        {"ACHIEVEMENT_CLEAR_OR2", {goalTag(3), goalTag(4)}, ""},
        {"BATTLE_COUNT", {"2"}, ""},
    });
    manager.notifyBattleEnd(kBattleResultWon, 0, 0);
    manager.checkAll();
    // Goal 0 reads itself as 0 / 0: 0 equals 0, achieved.
    EXPECT_EQ(state(0), 1);
    // Goals 1 and 2 name each other. Goal 1 sees goal 2 at 1 / 1 (goal 2 reading goal 1 as 0 / 0
    // and 0 % >= 0); goal 2 sees goal 1 at 0 / 100 (goal 1 reading goal 2 as 0 / 0).
    EXPECT_EQ(progress(1), 10000);
    EXPECT_EQ(state(1), 1);
    EXPECT_EQ(state(2), 1);
    // Goal 3 counts itself as 0 and goal 4 at one battle of two.
    EXPECT_EQ(progress(3), 5000);
    EXPECT_EQ(state(3), 0);
}

// A sky goal counts the sky it names; one without a sky (P0 -1) never counts, not even a sky
// change reported with id -1.
TEST_F(AchievementManagerTest, SkyGoalsCountOnlyTheirNamedSky) {
    AchievementManager& manager =
        start({{"FIELD_SKY_COUNT", {"3", "2"}, ""}, {"FIELD_SKY_COUNT", {"-1", "1"}, ""}});
    for (int32_t sky : {3, 4, -1})
        manager.notifySkyChanged(sky);
    EXPECT_EQ(work(0), 1);
    EXPECT_EQ(work(1), 0);
    EXPECT_EQ(state(1), 0);
    manager.notifySkyChanged(3);
    EXPECT_EQ(state(0), 1);
}

} // namespace

// With the framework's heaps the manager is an object of the User heap, given back at release.
TEST(AchievementManagerHeap, TheManagerIsAnObjectOfTheUserHeap) {
    testsupport::SmallFrameworkHeaps heaps;
    ASSERT_TRUE(heaps.ok());
    auto* user = static_cast<ambrix::AXHeap*>(getHeapByKind(ambrix::HEAP_KIND_USER));
    ASSERT_NE(AchievementXml::getInstance(), nullptr); // the definitions the manager reads
    const uint64_t objects = user->getUsedSizeOfCategory(vxgl::ALLOC_CATEGORY_OBJECT);
    ASSERT_NE(AchievementManager::getInstance(), nullptr);
    EXPECT_GE(user->getUsedSizeOfCategory(vxgl::ALLOC_CATEGORY_OBJECT), objects + sizeof(AchievementManagerImpl));
    AchievementManager::release();
    EXPECT_EQ(user->getUsedSizeOfCategory(vxgl::ALLOC_CATEGORY_OBJECT), objects);
    EXPECT_EQ(AchievementManager::findInstance(), nullptr);
    AchievementXml::release();
}
