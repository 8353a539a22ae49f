// The battle characters' rules: parameters and their clamps, HP and MP changes, the turn upkeep
// and the per-tick statuses, monster thinking, forms, difficulty and gauge, party members'
// parameters, skills and endurance, and the battle motion numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "BattleTestSupport.h"
#include "ambrix/render/RenderManager.h"
#include "battle/model/BtlDamageMgr.h"
#include "battle/model/BtlRunStats.h"
#include "battle/model/BtlSupportChara.h"
#include "battle/model/BtlThink.h"
#include "battle/model/chara/BtlCharaMonster.h"
#include "battle/model/chara/BtlCharaParty.h"
#include "battle/model/chara/BtlCharaReaction.h"
#include "battle/model/chara/BtlEventExecChara.h"
#include "event/chara/Chara.h"
#include "event/chara/CharaRegistry.h"
#include "event/chara/EventExecChara.h"
#include "event/EventCmdArgList.h"
#include "core/rules/PartySkillQueries.h"
#include "core/rules/SkillGrowth.h"
#include "core/rules/SkillQueries.h"
#include "data/battle/SkillData.h"
#include "core/rules/MonsterDataManager.h"
#include "data/battle/PartyData.h"
#include "save/party/PartyMember.h"
#include "save/systemdata/SystemDataOption.h"
#include "save/party/UserDataParty.h"
#include "platform/window/Window.h"

namespace {

// The encounter monster whose demo patterns hold a row of every condition kind.
constexpr int32_t kThinkingMonster = 60;
// The demo boss (two forms; the second never fills its gauge).
constexpr int32_t kDemoBoss = 5;

// Fixture for the rule tests. It fixes the option level before the battle is made, because a
// monster's parameters are scaled by that level when it is created. The two helpers put characters
// into the battle's own registry and the tests keep plain pointers, which end with
// charas().removeChara or with the battle.
class BtlCharaRulesTest : public btltest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        // Level 1 is the neutral difficulty: its factor for HP is 1.0 and it adds no actions.
        // Tests that compare a monster's parameters directly with its enemy record, such as the
        // one on forms, depend on it.
        SystemDataOption::setGameOptionLevel(1);
        makeBattle();
    }
    void TearDown() override {
        // The growth source, the option level and the skill data are global and outlast the
        // battle. They are put back here and not at the end of a test, because a failed ASSERT
        // leaves the test body early and would pass its setup on to the next test.
        SkillGrowth::resetSource();
        SystemDataOption::setGameOptionLevel(1);
        SkillData::releaseInstance();
        BattleTest::TearDown();
    }
    // The cast gives null when the registry returns nothing or a character of another kind, so
    // callers assert on the result before they use it.
    BtlCharaMonster* monster(int32_t enemy) { return dynamic_cast<BtlCharaMonster*>(charas().createMonster(enemy)); }
    // createPartyChara answers with a battle id, not a pointer, so the character is looked up
    // again through that id. The member number is passed for both arguments.
    BtlCharaParty* party(int32_t member) {
        return dynamic_cast<BtlCharaParty*>(charas().findByBattleId(charas().createPartyChara(member, member)));
    }
};

// ---- parameters, HP and MP ----

TEST_F(BtlCharaRulesTest, ParametersClampByKind) {
    BtlChara* member = party(0);
    BtlChara* enemy = monster(0);
    ASSERT_NE(member, nullptr);
    ASSERT_NE(enemy, nullptr);
    // Parameter 3 is the maximum HP. The same 5000 goes to both kinds, to show that the upper
    // limit depends on the kind: the member is cut to 999 and the monster keeps it. Parameters 5
    // and 7 test the lower and the upper end of the common range 1..999.
    member->setBaseParam(3, 5000);
    enemy->setBaseParam(3, 5000);
    member->setBaseParam(5, 0);
    enemy->setBaseParam(7, 4000);
    EXPECT_EQ(member->getParam(3), 999);
    EXPECT_EQ(enemy->getParam(3), 5000) << "a monster's maximum HP may pass 999";
    EXPECT_EQ(member->getParam(5), 1);
    EXPECT_EQ(enemy->getParam(7), 999) << "attack to luck stay within 1..999 for every kind";
    // Parameter 1 is the current HP. The member's maximum was cut to 999 above, so 2000 has to
    // come down to 999 by the time the parameters are recalculated. The check does not tell which
    // of the two calls does the cutting.
    member->setParam(1, 2000);
    member->recalcParams();
    EXPECT_EQ(member->getParam(1), 999);
}

// The state masks, the computed pinch flag, the flag reset, the children's bounds and a body
// removed before its parts.
TEST_F(BtlCharaRulesTest, StateMasksFlagsChildrenAndABodyRemovedFirst) {
    BtlCharaParty* member = party(0);
    BtlCharaMonster* enemy = monster(0);
    ASSERT_NE(member, nullptr);
    ASSERT_NE(enemy, nullptr);
    struct Case {
        const char* what;
        int32_t mask;
        bool expected;
    };
    // Opposite masks are listed in pairs, so exactly one of each pair holds for a fresh monster.
    // The last row joins both bits of one pair and expects false: isInState wants every bit of the
    // mask to hold, not just one of them.
    const Case fresh[] = {
        {"alive", BTL_STATE_ALIVE, true},          {"fallen", BTL_STATE_FALLEN, false},
        {"escaped", BTL_STATE_ESCAPED, false},     {"not escaped", BTL_STATE_NOT_ESCAPED, true},
        {"core", BTL_STATE_BOSS_CORE, false},      {"not core", BTL_STATE_NOT_BOSS_CORE, true},
        {"status 16", BTL_STATE_STATUS16, false},  {"no status 16", BTL_STATE_NO_STATUS16, true},
        {"combatant", BTL_STATE_COMBATANT, true},  {"not combatant", BTL_STATE_NOT_COMBATANT, false},
        {"can act", BTL_STATE_CAN_ACT, true},      {"every bit of a pair", BTL_STATE_ALIVE | BTL_STATE_FALLEN, false},
    };
    for (const Case& c : fresh)
        EXPECT_EQ(enemy->isInState(c.mask), c.expected) << c.what;
    // The status is added with value 0 and still counts, so having the status decides the mask,
    // not the size of its value.
    enemy->addStatus(25, 0, 0, 3);
    EXPECT_TRUE(enemy->isInState(BTL_STATE_STATUS25));
    EXPECT_FALSE(enemy->isInState(BTL_STATE_CAN_ACT)) << "status 25 stops it acting";
    // A fallen combatant counts as one only in the party.
    member->setFlag(BTL_FLAG_ALIVE, false);
    enemy->setFlag(BTL_FLAG_ALIVE, false);
    EXPECT_TRUE(member->isInState(BTL_STATE_COMBATANT));
    EXPECT_FALSE(enemy->isInState(BTL_STATE_COMBATANT));

    // Pinch is computed from HP against maximum HP, never stored.
    member->setParam(3, 100);
    // The limit is a quarter of the maximum and includes the boundary: 25 of 100 is pinch, 26 is
    // not. Writing the flag at 26 HP changes nothing, because the getter works it out again from
    // the two parameters.
    member->setParam(1, 25);
    EXPECT_TRUE(member->getFlag(BTL_FLAG_PINCH));
    member->setParam(1, 26);
    EXPECT_FALSE(member->getFlag(BTL_FLAG_PINCH));
    member->setFlag(BTL_FLAG_PINCH, true);
    EXPECT_FALSE(member->getFlag(BTL_FLAG_PINCH));

    // The reset gives every flag its start value but the boss core and the animation flag.
    member->setFlag(BTL_FLAG_BOSS_CORE, true);
    member->setFlag(BTL_FLAG_ANIMATES, false);
    member->setFlag(BTL_FLAG_GUARDING, true);
    member->resetFlags();
    EXPECT_TRUE(member->getFlag(BTL_FLAG_ALIVE));
    EXPECT_FALSE(member->getFlag(BTL_FLAG_GUARDING));
    EXPECT_TRUE(member->getFlag(BTL_FLAG_BOSS_CORE));
    EXPECT_FALSE(member->getFlag(BTL_FLAG_ANIMATES));

    // Without children, index 0 is as much out of range as -1, and both give null. A character
    // that was never attached is reported as -1, not as a valid position.
    EXPECT_EQ(member->getChild(-1), nullptr);
    EXPECT_EQ(member->getChild(0), nullptr);
    EXPECT_EQ(member->indexOfChild(enemy), -1);

    // A body removed first lets go of its parts: none points to it or its model afterwards.
    BtlChara* body = monster(0);
    BtlChara* part = charas().createBossPart(0);
    ASSERT_NE(body, nullptr);
    ASSERT_NE(part, nullptr);
    // Attaching links the part to its body and also gives it the body's model, so there are two
    // pointers to clear when the body goes. After removeChara the body pointer must not be used
    // any more, and the checks below look only at the part.
    body->attachPart(part);
    ASSERT_EQ(part->getBody(), body);
    ASSERT_EQ(part->getModel(), body->getModel());
    charas().removeChara(body);
    EXPECT_EQ(part->getBody(), nullptr);
    EXPECT_EQ(part->getModel(), nullptr);
}

TEST_F(BtlCharaRulesTest, HealingAndMpLoss) {
    BtlChara* member = party(0);
    ASSERT_NE(member, nullptr);
    // Status 111 is tested at 40 HP, well below the maximum, so that a heal that got through would
    // be visible as 70. Once the status is gone, a heal of 500 stops at the maximum.
    member->setParam(1, 40);
    member->addStatus(111, 1, 0, 3);
    member->healHp(30);
    EXPECT_EQ(member->getParam(1), 40) << "status 111 blocks healing of the living";
    member->removeStatus(111);
    member->healHp(500);
    EXPECT_EQ(member->getParam(1), member->getParam(3));
    member->applyMpDamage(500);
    EXPECT_EQ(member->getParam(2), 0);
    member->healMp(5);
    EXPECT_EQ(member->getParam(2), 5);
    // The heal above left the member at full HP, so 30 damage gives the maximum minus 30. Variable
    // 38 holds the amount of that damage afterwards.
    int32_t damage = 30;
    member->applyHpDamage(damage, false, 0, false);
    EXPECT_EQ(member->getParam(1), member->getParam(3) - 30);
    EXPECT_EQ(member->getVar(38), 30);
}

TEST_F(BtlCharaRulesTest, TheFirstHitOfABattleTakesItsSoundOnce) {
    BtlChara* member = party(0);
    ASSERT_NE(member, nullptr);
    // Battle variable 30 marks the first-hit sound as taken. The third argument of applyHpDamage
    // is the first-hit voice: 0 leaves the mark at 0, -1 sets it to 1. The hit that asks for
    // nothing has to come first, since after the other one the mark would already be set.
    battle->setBattleVar(30, 0);
    int32_t damage = 1;
    member->applyHpDamage(damage, false, 0, false);
    EXPECT_EQ(battle->getBattleVar(30), 0) << "only a first-hit voice below 0 asks for the sound";
    member->applyHpDamage(damage, false, -1, false);
    EXPECT_EQ(battle->getBattleVar(30), 1);
}

// ---- turn upkeep and ticks ----

TEST_F(BtlCharaRulesTest, PoisonAndRegenerationAtTurnStart) {
    BtlChara* member = party(0);
    ASSERT_NE(member, nullptr);
    const int32_t maxHp = member->getParam(3);  // 100
    member->addStatus(17, 20, 0, -1);           // 5 % of 100, at most 20
    // With a maximum of 100 the poison takes 5, which lies below the status's limit of 20, so here
    // the percentage decides and not the limit.
    member->onTurnStart();
    EXPECT_EQ(member->getParam(1), maxHp - 5);
    member->removeStatus(17);
    member->addStatus(107, 3, 2, -1);  // grows by 2 each turn, heals its value
    // The value grows before it heals: 3 becomes 5, and 95 + 5 brings the member back to 100.
    // Healing first would give only 98.
    member->onTurnStart();
    EXPECT_EQ(member->getParam(1), maxHp - 5 + 5);
    // Sleep (16) wears off at the turn start; guarding and the per-turn variables reset.
    member->addStatus(16, 1, 0, -1);
    member->setFlag(BTL_FLAG_GUARDING, true);
    member->setFlag(BTL_FLAG_SKIP_UPKEEP, true);
    // The skip flag holds back the work on the statuses but not the clearing of the guard. It
    // lasts for one turn start: nothing sets it again before the next call, and that call removes
    // status 16.
    member->onTurnStart();
    EXPECT_TRUE(member->hasStatus(16)) << "a skipped upkeep leaves the statuses";
    EXPECT_FALSE(member->getFlag(BTL_FLAG_GUARDING));
    member->onTurnStart();
    EXPECT_FALSE(member->hasStatus(16));
    // Four turn starts have run by now, so a 1 here shows a variable set back to its start value
    // and not a counter of turns.
    EXPECT_EQ(member->getVar(36), 1);
}

TEST_F(BtlCharaRulesTest, TickStatusesChangeHpEvery1000Units) {
    BtlChara* member = party(0);
    ASSERT_NE(member, nullptr);
    member->setParam(1, 50);
    member->addStatus(2, 7, 100000, -1);
    // Time adds up over calls: 999 units bring no tick, and one more unit completes the 1000 and
    // heals the status's value, 50 + 7 = 57. Status 2 is then removed so that the next tick shows
    // the loss of status 87 alone, 57 - 6 = 51.
    member->advanceTime(999.0f);
    EXPECT_EQ(member->getParam(1), 50);
    member->advanceTime(1.0f);
    EXPECT_EQ(member->getParam(1), 57);
    member->removeStatus(2);
    member->addStatus(87, 6, 100000, -1);
    member->advanceTime(1000.0f);
    EXPECT_EQ(member->getParam(1), 51);
}

TEST_F(BtlCharaRulesTest, TheMissingHpDrainScalesWithTheMissingHp) {
    // Value (percent) and parameter (cap) of status 88 are taken in the same tick.
    BtlChara* member = party(0);
    ASSERT_NE(member, nullptr);
    member->setParam(1, 40);
    member->addStatus(88, 50, 5000, -1);  // the parameter is also its duration
    // The drain is the status's percentage of the missing HP: 100 - 40 = 60 missing, 50 % of that
    // is 30, far below the limit of 5000. If the 500 units that follow brought another drain, it
    // would be 45, half of the 90 then missing.
    member->advanceTime(1000.0f);
    EXPECT_EQ(member->getParam(1), 40 - 30);  // half of the 60 missing
    member->advanceTime(500.0f);
    EXPECT_EQ(member->getParam(1), 10) << "no drain before the next tick";
}

TEST_F(BtlCharaRulesTest, PendingRevivalAtTurnStart) {
    BtlChara* member = party(0);
    ASSERT_NE(member, nullptr);
    // Writing HP directly is followed by updateAliveFlag, which brings the alive flag into line
    // with HP. The revival checks need both: no HP left and the character counted as fallen.
    member->setParam(1, 0);
    member->updateAliveFlag();
    EXPECT_FALSE(member->reviveIfPending()) << "no automatic revival pending";
    member->setFlag(BTL_FLAG_AUTO_REVIVE, true);
    // Here a true result of onTurnStart reports the revival. The automatic one restores full HP,
    // and it is counted twice, in the character's variable 40 and in battle variable 43. Variable
    // 40 also weakens a monster's later form, as the test on forms shows.
    EXPECT_TRUE(member->onTurnStart());
    EXPECT_TRUE(member->isAlive());
    EXPECT_EQ(member->getParam(1), member->getParam(3));
    EXPECT_EQ(member->getVar(40), 1);
    EXPECT_EQ(battle->getBattleVar(43), 1);
    // The revival by a skill takes status 1's value as its percentage.
    member->setParam(1, 0);
    member->updateAliveFlag();
    member->addStatus(1, 30, 0, -1);
    // With a value of 30 and a maximum of 100 the member returns with 30 HP. The revival uses up
    // status 1, so one status pays for one revival.
    EXPECT_TRUE(member->tryRevive());
    EXPECT_EQ(member->getParam(1), member->getParam(3) * 30 / 100);
    EXPECT_FALSE(member->hasStatus(1));
}

// ---- monster thinking ----

TEST_F(BtlCharaRulesTest, ThinkConditions) {
    BtlCharaMonster* m = monster(kThinkingMonster);
    BtlChara* member1 = party(1);  // character id 1
    ASSERT_NE(m, nullptr);
    ASSERT_NE(member1, nullptr);
    BtlThink& think = m->getThink();
    // Builds a row that sets only the condition and its parameter and asks checkCondition
    // directly. No draw takes place, so the weights and use limits of real rows play no part in
    // the answers.
    auto holds = [&](int32_t cond, int32_t param) {
        EnemyThinkEntry row;
        row.condTag = cond;
        row.condParam = param;
        return think.checkCondition(row);
    };
    struct Turn {
        int32_t param, turn;
        bool holds;
    };
    // Variable 12 counts turns from 0, so a parameter of 3 holds on every third turn counted from
    // one: at 2 and 5, where turn + 1 is 3 and 6, but not at 0 or 3. A parameter of 1 holds on
    // both turns tried. Zero and a negative parameter do not hold, which also keeps zero from
    // being used as a divisor.
    for (const Turn t : {Turn{3, 2, true}, Turn{3, 5, true}, Turn{3, 3, false}, Turn{3, 0, false}, Turn{1, 0, true},
                         Turn{1, 7, true}, Turn{0, 0, false}, Turn{-2, 3, false}}) {
        m->setVar(12, t.turn);
        EXPECT_EQ(holds(BTL_THINK_PAST_TURN, t.param), t.holds) << t.param << " at turn " << t.turn;
    }
    // 30 % of 200 is 60, and the boundary itself holds. 61 is 30.5 %, so a check that cut the
    // percentage to a whole number before comparing would wrongly accept it.
    m->setParam(3, 200);
    m->setParam(1, 61);
    EXPECT_FALSE(holds(BTL_THINK_REST_HP, 30));
    m->setParam(1, 60);
    EXPECT_TRUE(holds(BTL_THINK_REST_HP, 30));
    m->setVar(14, 2);
    EXPECT_TRUE(holds(BTL_THINK_SET, 2));
    EXPECT_FALSE(holds(BTL_THINK_SET, 0));
    // The parameter of this condition is a character id, not a place in the party. It fails for a
    // fallen character and also for an id that nobody in the battle has, such as 77.
    EXPECT_TRUE(holds(BTL_THINK_IS_ALIVE, 1));
    member1->setFlag(BTL_FLAG_ALIVE, false);
    EXPECT_FALSE(holds(BTL_THINK_IS_ALIVE, 1));
    EXPECT_FALSE(holds(BTL_THINK_IS_ALIVE, 77));
    EXPECT_TRUE(holds(BTL_THINK_NOTHING, 0));
    // These two do not hold: the exec-turn condition with parameter 0, and 9, a condition number
    // without a rule. An unknown kind therefore makes a row ineligible instead of always eligible.
    EXPECT_FALSE(holds(BTL_THINK_EXEC_TURN, 0));
    EXPECT_FALSE(holds(9, 0));
}

TEST_F(BtlCharaRulesTest, DrawsFollowConditionsWeightsAndUseLimits) {
    BtlCharaMonster* m = monster(kThinkingMonster);
    ASSERT_NE(m, nullptr);
    BtlThink& think = m->getThink();
    // The argument chooses between the monster's two pattern lists, false for the ordinary one and
    // true for the advanced one. The row count is asserted first because the use counters below
    // are read by position in this list.
    ASSERT_EQ(think.getEntries(false).size(), 6u);
    // Full HP, turn 0, no last skill, no character 1: only the always row (movement 0) is
    // eligible among the limited ones, so every draw yields it.
    m->setVar(12, 0);
    m->setVar(14, -1);
    std::set<int32_t> drawn;
    // The drawn movements are gathered in a set, so a single wrong draw among the 40 adds a second
    // element and fails the comparison, whatever order the random numbers come in.
    for (int32_t i = 0; i < 40; ++i) {
        int32_t movement = -1, target = -1;
        think.selectMovement(false, movement, target);
        drawn.insert(movement);
    }
    EXPECT_EQ(drawn, (std::set<int32_t>{0}));
    // At low HP the once-only row (movement 2, target condition 3) is drawn at most once.
    m->setParam(1, 1);
    int32_t lowHpDraws = 0;
    // 60 draws give the row ample chance to come up, while its limit has to stop a second use. The
    // row is recognised by movement and target together, and its counter stands at position 2 of
    // the list.
    for (int32_t i = 0; i < 60; ++i) {
        int32_t movement = -1, target = -1;
        think.selectMovement(false, movement, target);
        lowHpDraws += movement == 2 && target == 3 ? 1 : 0;
    }
    EXPECT_EQ(lowHpDraws, 1);
    EXPECT_EQ(think.getUses(false)[2], 1);
    // Loading the patterns again restarts the counts.
    think.loadPatterns(kThinkingMonster, 0);
    EXPECT_EQ(think.getUses(false)[2], 0);
}

TEST_F(BtlCharaRulesTest, ASingleEligibleRowStillDrawsOnce) {
    BtlCharaMonster* m = monster(kThinkingMonster);
    ASSERT_NE(m, nullptr);
    m->setVar(12, 0);  // the advanced pattern's every-second-turn row does not hold
    // The draw must use up exactly one random number, even when there is nothing to choose. After
    // the same seed, one number is thrown away by hand and the next is compared. If the draw used
    // none, after would be the first number of the sequence; if it used two, the third. Changing
    // this would shift every later random result of a battle.
    platform::srand(99);
    int32_t movement = -1, target = -1;
    m->getThink().selectMovement(true, movement, target);
    const int32_t after = platform::rand();
    platform::srand(99);
    platform::rand();
    EXPECT_EQ(after, platform::rand());
    EXPECT_EQ(movement, 2);
    EXPECT_EQ(target, 3);
}

TEST_F(BtlCharaRulesTest, NoDrawableRowShowsTheErrorBoxAndFallsBackToMovementZero) {
    BtlThink think(kThinkingMonster, 0);  // never loaded: both lists empty
    // The box counter runs on across tests, so its value is taken before the draw and only the
    // difference of one is checked.
    const uint32_t boxes = platform::getMessageBoxCount();
    int32_t movement = -1, target = -1;
    think.selectMovement(true, movement, target);
    // Both outputs began as -1, so the zeros show that the fallback writes them. The caller gets a
    // usable movement even after the error box.
    EXPECT_EQ(movement, 0);
    EXPECT_EQ(target, 0);
    EXPECT_EQ(platform::getMessageBoxCount(), boxes + 1);
    EXPECT_EQ(platform::getLastMessageBoxCaption(), "ERROR");
    EXPECT_EQ(platform::getLastMessageBoxText(), "\u7d42\u7aef\u307e\u3067\u8a66\u884c\u3057\u307e\u3057\u305f\u304c"
                                                 "\u78ba\u5b9a\u3067\u304d\u307e\u305b\u3093\u3067\u3057\u305f\u3002");
}

TEST_F(BtlCharaRulesTest, AMonsterTurnsItsDrawIntoASkillAction) {
    BtlCharaMonster* m = monster(kThinkingMonster);
    BtlChara* member = party(0);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(member, nullptr);
    // This is the state from the draw test in which only the always row is eligible: turn 0, no
    // last skill, full HP, and no character 1 in the party. The draw is therefore certain to give
    // movement 0, and the action can be compared with one fixed skill index. The single party
    // member is the only one it can aim at.
    m->setVar(12, 0);
    m->setVar(14, -1);
    m->decideAction();
    ASSERT_NE(m->getCurrentAction(), nullptr);
    EXPECT_EQ(m->getCurrentActionKind(), BTL_ACTION_SKILL);
    EXPECT_EQ(m->getCurrentActionSkillIndex(), MonsterDataManager::getMovement(kThinkingMonster, 0, 0));
    EXPECT_EQ(m->getCurrentAction()->getTargetId(), member->getBattleId());
    EXPECT_EQ(m->getMovementSkillIndex(9), -1) << "running away uses no skill slot";
}

// ---- monster forms, difficulty and gauge ----

TEST_F(BtlCharaRulesTest, DifficultyScalesMonsterParameters) {
    struct Case {
        int32_t level;
        int32_t enemy;
        float hpScale;
        int32_t extraActions;
    };
    // The boss has its own factors. At level 4 an ordinary monster gets 6 times its HP and the
    // boss 5 times. At level 3 the boss gets 2.5 times and already has one more action, while an
    // ordinary monster gets 3 times and no extra action until level 4.
    for (const Case c : {Case{0, 0, 0.7f, 0}, Case{1, 0, 1.0f, 0}, Case{4, 0, 6.0f, 1}, Case{3, kDemoBoss, 2.5f, 1},
                         Case{4, kDemoBoss, 5.0f, 1}, Case{3, 0, 3.0f, 0}}) {
        // The level has to be set before the monster is made, since the factors are applied at its
        // creation.
        SystemDataOption::setGameOptionLevel(c.level);
        BtlCharaMonster* m = monster(c.enemy);
        ASSERT_NE(m, nullptr);
        const int32_t hp = MonsterDataManager::getHp(c.enemy, 0);
        // The expected value goes through the same float multiplication and the same cut towards
        // zero as the rule: 101 HP at level 0 would be 70.7 and become 70. Rounding here would
        // fail on such records.
        EXPECT_EQ(m->getParam(3), int32_t(float(hp) * c.hpScale)) << "level " << c.level << " enemy " << c.enemy;
        EXPECT_EQ(m->getParam(1), m->getParam(3)) << "a monster starts with full HP";
        EXPECT_EQ(m->getActionsPerTurn(), MonsterDataManager::getAtkNum(c.enemy, 0) + c.extraActions);
        charas().removeChara(m);
    }
}

TEST_F(BtlCharaRulesTest, FormsAndRevivalCounts) {
    BtlCharaMonster* m = monster(kDemoBoss);
    ASSERT_NE(m, nullptr);
    // The boss has two forms, so 7 is refused: the call returns false and the current form stays
    // as it was.
    EXPECT_FALSE(m->changeForm(7));
    EXPECT_EQ(m->getForm(), 0);
    // The status and the turn count are set only to be seen disappearing. A change of form drops
    // status 36 and starts the turn count at 0 again, so patterns tied to turns begin anew with
    // the form.
    m->addStatus(36, 5, 0, -1);
    m->setVar(12, 4);
    ASSERT_TRUE(m->changeForm(1));
    EXPECT_EQ(m->getForm(), 1);
    EXPECT_EQ(m->getVar(12), 0);
    EXPECT_FALSE(m->hasStatus(36));
    EXPECT_EQ(m->getBaseParam(3), MonsterDataManager::getHp(kDemoBoss, 1));
    const int32_t speed = m->getBaseParam(7);
    // Each earlier revival weakens the form: the values are divided by twice the number of
    // revivals, so one gives half and two give a quarter. Changing to the form the monster is
    // already in reads the record afresh. Without that the divisions would pile up, and the second
    // round would end at an eighth.
    for (const int32_t revivals : {1, 2}) {
        m->setVar(40, revivals);
        m->changeForm(1);
        EXPECT_EQ(m->getBaseParam(3), MonsterDataManager::getHp(kDemoBoss, 1) / (2 * revivals));
        EXPECT_EQ(m->getBaseParam(7), speed / (2 * revivals));
    }
}

TEST_F(BtlCharaRulesTest, TheActionGauge) {
    BtlCharaMonster* m = monster(0);  // gains 10 a turn up to 100
    ASSERT_NE(m, nullptr);
    // The gauge stops at both ends. Taking 500 from it leaves 0, and 95 plus the gain of 10 stops
    // at 100.
    m->addGauge(-500);
    EXPECT_EQ(m->getGauge(), 0);
    m->addGauge(95);
    m->chargeGauge();
    EXPECT_EQ(m->getGauge(), 100);
    EXPECT_TRUE(m->isGaugeFull());
    m->addStatus(113, 1, 0, -1);
    m->chargeGauge();
    EXPECT_EQ(m->getGauge(), 100) << "status 113 keeps a full gauge full";
    m->removeStatus(113);
    // Charging a gauge that is already full empties it, which starts the next round. Status 113
    // above was the exception that held it at 100.
    m->chargeGauge();
    EXPECT_EQ(m->getGauge(), 0);
    m->addStatus(90, 50, 0, -1);
    // Status 90 raises the gain by its value in percent: 10 plus 50 % is 15, counted from the
    // gauge just emptied.
    m->chargeGauge();
    EXPECT_EQ(m->getGauge(), 15);
    // A form that gains nothing starts with an empty gauge and never fills it.
    BtlCharaMonster* boss = monster(kDemoBoss);
    ASSERT_NE(boss, nullptr);
    ASSERT_TRUE(boss->changeForm(1));
    EXPECT_EQ(boss->getGaugeRate(), 0);
    boss->addGauge(-500);
    boss->chargeGauge();
    EXPECT_EQ(boss->getGauge(), 0);
}

TEST_F(BtlCharaRulesTest, MonsterSkillIdsIgnoreTheForcedSkill) {
    BtlCharaMonster* m = monster(0);
    ASSERT_NE(m, nullptr);
    const int32_t own = m->getSkillId(0);
    // Variable 30 holds a forced skill. A monster still reports the skill of its own slot, unlike
    // a party member, whose getSkillId answers with the forced one for any index.
    m->setVar(30, 5);
    EXPECT_EQ(m->getSkillId(0), own);
    EXPECT_EQ(m->getSkillId(25), -1);
    EXPECT_EQ(m->getIndex(), 13);
}

TEST_F(BtlCharaRulesTest, AMonsterTakesItsValueFromItsEnemyRecord) {
    // Demo monster 1's record holds 3 in its "turn" column; a character of any other kind keeps 1.
    BtlCharaMonster* m = monster(1);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(MonsterDataManager::getTurn(1), 3);
    EXPECT_EQ(m->getMonsterValue(), 3);
    BtlCharaParty* member = party(0);
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->getMonsterValue(), 1);
}

TEST_F(BtlCharaRulesTest, FloorRulesHoldAMonstersHpAndTellWhenItStandsThere) {
    BtlCharaMonster* m = monster(0);
    ASSERT_NE(m, nullptr);
    m->setBaseParam(3, 200);
    m->setParam(1, 200);
    const int32_t self = m->getCharaId();
    // Without a floor rule the floor is 0: a monster stands at it only when down.
    int32_t hp = -5;
    // adjustHp changes the variable passed to it. Without a floor even a negative value goes
    // through unchanged, and with 200 HP the monster is not at the floor of 0.
    m->adjustHp(hp);
    EXPECT_EQ(hp, -5);
    EXPECT_FALSE(m->isAtHpFloor());

    struct Rule {
        int32_t kind;
        int32_t chara;
        int32_t percent;
    };
    // Only the floor kinds 16 and 17 naming the monster itself count, built from enemy records as
    // the enemy data gives them; the largest floor wins. The HP-threshold reactions (kind 0 watches
    // with condition 8, kind 26 with condition 3) name the monster too but hold no floor.
    const Rule rules[] = {{16, self, 25}, {17, self, 40}, {16, self + 1, 90}, {0, self, 90}, {26, self, 90}};
    BtlCharaReactionMgr& reactions = m->getReactions();
    for (const Rule& r : rules) {
        // The record carries the rule's kind in its second word, the character it names in the
        // third and the percentage in the fourth.
        const int32_t record[] = {0, r.kind, r.chara, r.percent, -1};
        reactions.addEnemyReaction(record);
    }
    struct Case {
        int32_t in;
        int32_t out;
    };
    // The floor is only a minimum: everything below 80 is lifted to it, 80 itself stays, and 150
    // passes unchanged.
    const Case cases[] = {{0, 80}, {-30, 80}, {79, 80}, {80, 80}, {150, 150}};
    for (const Case& c : cases) {
        hp = c.in;
        m->adjustHp(hp);
        EXPECT_EQ(hp, c.out) << c.in;
    }
    // Damage runs through the floor: 190 taken from 200 leaves 80, which is the floor.
    int32_t amount = 190;
    m->applyHpDamage(amount, false, 0, false);
    EXPECT_EQ(m->getParam(1), 80);
    EXPECT_TRUE(m->isAtHpFloor());
    m->setParam(1, 81);
    EXPECT_FALSE(m->isAtHpFloor());

    // A part linked to a body is held by its body only.
    BtlCharaMonster* part = monster(0);
    ASSERT_NE(part, nullptr);
    part->setBaseParam(3, 200);
    const int32_t record[] = {0, 16, part->getCharaId(), 50, -1};
    part->getReactions().addEnemyReaction(record);
    // The rule just added is the last one, hence count minus one. Its condition is changed to 3,
    // the same one kind 26 watches with, and the floor of 100 (50 % of 200) still holds: the kind
    // and the named character decide, not the condition.
    part->getReactions().getRule(part->getReactions().getCount() - 1)->condition = 3;
    hp = 10;
    part->adjustHp(hp);
    EXPECT_EQ(hp, 100);
    part->linkTo(m);
    // adjustHp wrote 100 into the variable, so it needs a new start value. After the link the
    // part's own floor no longer applies and 10 stays 10.
    hp = 10;
    part->adjustHp(hp);
    EXPECT_EQ(hp, 10);
}

TEST_F(BtlCharaRulesTest, MonsterSkillEffectsComeFromTheSkillDataAndFollowTheForcedSkill) {
    // The table has to be written before the skill data reads it. Both steps are asserted because
    // the comparisons below need real records.
    ASSERT_TRUE(writeDemoSkillTable(demoSink()));
    ASSERT_TRUE(SkillData::getInstance()->loadAll());
    BtlCharaMonster* m = monster(0);
    ASSERT_NE(m, nullptr);
    // The used action slots of a skill's record as effect entries: act tag, then the two ranges.
    auto fromRecord = [](int32_t skillId) {
        std::vector<std::vector<int32_t>> out;
        if (const SkillRecord* record = getSkillRecord(skillId))
            for (const SkillActionEntry& a : record->actions)
                if (a.act >= 0)
                    out.push_back({a.act, a.paramMin0, a.paramMax0, a.paramMin1, a.paramMax1});
        return out;
    };
    auto effectsOf = [&](int32_t index) {
        std::vector<BtlChara::SkillEffect> list;
        m->getSkillEffects(index, list);
        std::vector<std::vector<int32_t>> out;
        for (const BtlChara::SkillEffect& e : list)
            out.push_back({e.effectId, e.values[0], e.values[1], e.values[2], e.values[3]});
        return out;
    };
    const int32_t own = m->getSkillId(0);
    // Without this the comparison after it could succeed with two empty lists and prove nothing.
    ASSERT_FALSE(fromRecord(own).empty());
    EXPECT_EQ(effectsOf(0), fromRecord(own));
    EXPECT_TRUE(effectsOf(25).empty()) << "an index outside the form's list has no effects";
    // A forced skill brings its effects while the skill id stays the slot's own.
    int32_t forced = -1;
    // Looks for the first skill that has effects and whose effects differ from those of the
    // monster's own skill. With equal effects the check could not tell whether the forced skill
    // had been used.
    for (int32_t id = 0; id < kSkillIdCount && forced < 0; ++id)
        if (!fromRecord(id).empty() && fromRecord(id) != fromRecord(own))
            forced = id;
    ASSERT_GE(forced, 0);
    m->setVar(30, forced);
    EXPECT_EQ(effectsOf(0), fromRecord(forced));
    EXPECT_EQ(m->getSkillId(0), own);
}

// ---- party members ----

TEST_F(BtlCharaRulesTest, MemberParametersComeFromTheRecordsSums) {
    // The record's own sums (maximum HP and MP, attack .. luck and the further values from its
    // parameter 59 on) become battle parameters 3 .. 19.
    PartyMember* record = UserDataParty::getMember(0);
    // The stats are written into the record before the character is made, because the character
    // takes its values over at its creation. Each stat gets a different number, 10 to 22, so a
    // parameter read from the neighbouring place would stand out.
    for (int32_t stat = 0; stat < 13; ++stat)
        record->setParam(PartyMember::kBaseOffset + stat, 10 + stat);
    record->setParam(0, 5);
    BtlCharaParty* member = party(0);
    ASSERT_NE(member, nullptr);
    // Battle parameter 3 belongs to the first derived value and 15 to the thirteenth, one for each
    // stat filled above. Record parameter 0 is the current HP and arrives as battle parameter 1,
    // without being raised to the maximum.
    for (int32_t i = 3; i <= 15; ++i)
        EXPECT_EQ(member->getBaseParam(i), record->getParam(PartyMember::kDerivedOffset + i - 3)) << i;
    EXPECT_EQ(member->getParam(1), 5);
    EXPECT_EQ(member->getBaseParam(0), record->getLevel());
}

TEST_F(BtlCharaRulesTest, CommandSlotsAndForcedSkills) {
    BtlCharaParty* member = party(0);
    ASSERT_NE(member, nullptr);
    for (const int32_t index : {18, 19, 43})
        EXPECT_FALSE(member->canUseSkill(index, -1)) << index;
    // For a party member the forced skill takes precedence over the list before the index is even
    // checked, so index 200 also gives 12. The number of skills still comes from the record.
    member->setVar(30, 12);
    EXPECT_EQ(member->getSkillId(0), 12);
    EXPECT_EQ(member->getSkillId(200), 12) << "also outside the skill list";
    EXPECT_EQ(member->getSkillCount(), UserDataParty::getMember(0)->getSkillCount());
}

TEST_F(BtlCharaRulesTest, EnduranceRollsAtMost75Percent) {
    BtlCharaParty* member = party(0);
    ASSERT_NE(member, nullptr);
    member->setParam(15, 90);
    int32_t survived = 0;
    for (int32_t i = 0; i < 2000; ++i) {
        // Both have to be renewed for each roll: a success leaves the member with 1 HP, and the
        // endured flag bars any further attempt.
        member->setParam(1, 0);
        member->setFlag(BTL_FLAG_ENDURED, false);
        survived += member->tryEndure() ? 1 : 0;
    }
    // A chance of 90 is held to 75 %, which makes 1500 of 2000; uncapped it would be about 1800.
    // The spread of such a count is about 19, so the margin of 80 lets ordinary luck through and
    // still catches a wrong cap.
    EXPECT_NEAR(survived, 1500, 80);
    // Once endured, not again until healed; variable 7 guarantees it.
    member->setParam(1, 0);
    member->setFlag(BTL_FLAG_ENDURED, true);
    // The guarantee of variable 7 replaces the roll but not the rule that endurance works once:
    // with the flag set the attempt fails all the same.
    member->setVar(7, 1);
    EXPECT_FALSE(member->tryEndure());
    // Even a heal of 0 clears the endured flag. HP is then put back to 0, so the next attempt
    // starts from a fatal state and ends at exactly 1 HP.
    member->healHp(0);
    member->setParam(1, 0);
    EXPECT_TRUE(member->tryEndure());
    EXPECT_EQ(member->getParam(1), 1);
}

TEST_F(BtlCharaRulesTest, SupportMembersChargeWhileTheirMemberCanAct) {
    // The support tables give the member's support its charge limit by the member's level.
    ASSERT_TRUE(PartyData::getInstance()->loadAll());
    BtlCharaParty* member = party(0);
    ASSERT_NE(member, nullptr);
    // The level is set before the support is made and its limit read, because the limit depends on
    // it.
    member->setParam(0, 10);
    auto* support = createGameObject<BtlSupportChara>(member, 0);
    member->addSupport(support);
    support->setActive(true);
    const float limit = support->getChargeLimit();
    // The limit has to exceed 30 so that the starting charge, limit - 10, is well above zero. The
    // 30 units given later then overshoot: with a limit of 100, 90 are there, 10 go in and 20 are
    // left over.
    ASSERT_GT(limit, 30.0f);
    // The figures are shared by the whole run. They are cleared before the first addCharge,
    // because that charge counts too: limit - 10 and the last 10 together make the limit expected
    // below.
    BtlRunStats::reset();
    support->addCharge(limit - 10.0f);
    member->setParam(1, 0);
    member->updateAliveFlag();
    member->advanceTime(30.0f);
    EXPECT_FLOAT_EQ(support->getCharge(), limit - 10.0f) << "a fallen member's supports do not charge";
    member->setParam(1, 5);
    member->updateAliveFlag();
    member->advanceTime(30.0f);
    EXPECT_FLOAT_EQ(support->getCharge(), limit);
    // The run's figures count the charge that went in, not the time offered past the limit, and
    // the one moment the member became ready.
    member->advanceTime(30.0f);
    EXPECT_NEAR(BtlRunStats::getSupportCharge(), double(limit), 0.01);
    EXPECT_EQ(BtlRunStats::getSupportsCharged(), 1);
    // Once emptied, the support can become ready a second time, and one step of exactly the limit
    // is enough to fill it.
    support->resetCharge();
    member->advanceTime(limit);
    EXPECT_EQ(BtlRunStats::getSupportsCharged(), 2) << "charged again after its support attack";
    BtlRunStats::reset();
    EXPECT_EQ(member->findSupport(0), support);
    EXPECT_EQ(member->countActiveSupports(), 1);
    EXPECT_EQ(member->countInactiveSupports(), 0);
}

// Growth slots of member 0's skills for the growth tests: its first skill's raw id holds entry 5
// (the battle-form replacement); the replacing skill holds entries 7 and 8 and one id past the
// table.
struct GrowthFixture {
    // The growth source takes plain functions, which cannot carry any state, so the ids they
    // compare with are static. The test fills them in before it installs the source, and TearDown
    // removes the source again.
    static inline int32_t chara = -1;
    static inline int32_t rawSkill = -1;
    static inline int32_t battleSkill = -1;
    static SkillGrowth::Slots slots(int32_t charaId, int32_t skillId) {
        if (charaId == chara && skillId == rawSkill)
            return {5, -1, -1};
        // kEntryCount is the first id past the table. It sits beside two valid entries to show
        // that such an id counts as an empty slot, just as -1 does.
        if (charaId == chara && skillId == battleSkill)
            return {7, 8, SkillGrowth::kEntryCount};
        return {-1, -1, -1};
    }
    // Lower and upper bound are equal in both ranges, so an effect drawn from them has one fixed
    // value and the test can expect exact numbers.
    static RandomRange effect(int32_t act, int32_t first, int32_t second) {
        RandomRange r;
        r.act = act;
        r.min1 = r.max1 = first;
        r.min2 = r.max2 = second;
        return r;
    }
    // Adds an entry's effects to the list. The parameter without a name is not used. Entry 8
    // brings two effects, so one filled slot can stand for more than one effect.
    static void effects(int32_t entry, int32_t, std::vector<RandomRange>& list) {
        if (entry == 5)
            list.push_back(effect(397, 1, 0));
        if (entry == 7)
            list.push_back(effect(387, 10, 0));
        if (entry == 8) {
            list.push_back(effect(388, 50, 0));
            list.push_back(effect(363, 7, 3));
        }
    }
};

TEST_F(BtlCharaRulesTest, GrowthReplacesSkillsAndAddsToTheirCostAndAim) {
    ASSERT_TRUE(writeDemoSkillTable(demoSink()));
    ASSERT_TRUE(SkillData::getInstance()->loadAll());
    ASSERT_TRUE(PartyData::getInstance()->loadPartySkill());
    PartyMember* record = UserDataParty::getMember(0);
    // The lists are rebuilt after the skill data is loaded, and only then are ids read from them.
    // The fixture's ids come next, then the source, and the character last, so that everything it
    // asks for is in place.
    record->rebuildSkillLists();
    ASSERT_GE(record->getSkillCount(), 2);
    GrowthFixture::chara = record->getCharaId();
    GrowthFixture::rawSkill = record->getSkillIdAt(0);
    GrowthFixture::battleSkill = getSkillRankup(GrowthFixture::rawSkill);
    ASSERT_NE(GrowthFixture::battleSkill, -1) << "the demo skill has a battle form";
    SkillGrowth::setSource({&GrowthFixture::slots, &GrowthFixture::effects});
    BtlCharaParty* member = party(0);
    ASSERT_NE(member, nullptr);

    // Another skill of the member, neither the grown one nor its battle form.
    int32_t other = -1;
    // The search starts at 1 because place 0 holds the grown skill. The battle form is excluded as
    // well, since it has growth of its own and could not serve as the comparison without any.
    for (int32_t i = 1; i < record->getSkillCount() && other < 0; ++i)
        if (record->getSkillIdAt(i) != GrowthFixture::rawSkill && record->getSkillIdAt(i) != GrowthFixture::battleSkill)
            other = i;
    ASSERT_GE(other, 0);
    const int32_t otherSkill = record->getSkillIdAt(other);

    // Growth entry 5 of the raw skill carries effect 397, which puts the battle form in its place.
    // An index equal to the number of skills is one past the end and gives -1.
    EXPECT_EQ(member->getSkillId(0), GrowthFixture::battleSkill);
    EXPECT_EQ(member->getSkillId(other), otherSkill) << "a skill without growth keeps its id";
    EXPECT_EQ(member->getSkillId(record->getSkillCount()), -1);
    EXPECT_TRUE(member->skillHasEffect(0, 397));
    EXPECT_FALSE(member->skillHasEffect(0, 387)) << "asked of the skill before its replacement";
    EXPECT_EQ(member->countSkillAttachments(0), 2) << "an entry id past the table is an empty slot";
    EXPECT_EQ(member->countSkillAttachments(other), 0);
    // The last argument picks the first or second value of an effect: effect 363 holds 7 and 3, so
    // index 1 gives 3. A skill without the effect gives 0.
    EXPECT_EQ(member->getSkillEffectValue(0, 387, 0), 10);
    EXPECT_EQ(member->getSkillEffectValue(0, 363, 1), 3);
    EXPECT_EQ(member->getSkillEffectValue(other, 387, 0), 0);

    // Cost: (c + 10) x 150 %.
    const int32_t base = PartySkillQueries::getSkillCost(*record, GrowthFixture::battleSkill);
    EXPECT_EQ(member->getSkillCost(0), (base + 10) * 3 / 2);
    // Aim: the growth's 7 on top of the other skill's bonuses, which have none of their own.
    ASSERT_EQ(sumSkillParamFor(GrowthFixture::battleSkill, 99, 0), sumSkillParamFor(otherSkill, 99, 0));
    EXPECT_EQ(member->getHitBonus(false, 0), member->getHitBonus(false, other) + 7);
    EXPECT_EQ(member->getHitBonus(true, 0), member->getHitBonus(true, other));

    // The effect list: the battle form's data entries, then the raw skill's growth.
    std::vector<BtlChara::SkillEffect> effects;
    member->getSkillEffects(0, effects);
    std::vector<BtlChara::SkillEffect> data;
    // The expected part is built by the same function from the battle form's data. The one extra
    // entry, 397, belongs to the raw skill, so the effects of the battle form's own growth, 387,
    // 388 and 363, are not added to this list.
    BtlChara::appendSkillDataEffects(GrowthFixture::battleSkill, data);
    ASSERT_EQ(effects.size(), data.size() + 1);
    EXPECT_EQ(effects.back().effectId, 397);
    SkillGrowth::resetSource();
    EXPECT_EQ(member->countSkillAttachments(0), 0) << "without a growth source nothing is filled";
}

TEST_F(BtlCharaRulesTest, SupportMembersBringTheirRulesNamedByTheirPlace) {
    ASSERT_TRUE(PartyData::getInstance()->loadAll());
    BtlCharaParty* member = party(0);
    ASSERT_NE(member, nullptr);
    // The rules the member already has are removed, so the four counted below come from its two
    // supports alone.
    member->getReactions().clear();
    member->addSupport(createGameObject<BtlSupportChara>(member, 3));
    member->addSupport(createGameObject<BtlSupportChara>(member, 5));
    member->initReactions();
    // Two rules per support member: kind 18 on its two command skills, naming its place.
    struct Rule {
        int32_t skillIndex;
        int32_t place;
    };
    // The skill indices follow from the support's number, the place from the order of joining.
    // Supports 3 and 5 give 20 + 2 x 3 = 26 and 20 + 2 x 5 = 30, each with the index after it,
    // while their places are simply 0 and 1.
    const Rule expected[] = {{26, 0}, {27, 0}, {30, 1}, {31, 1}};
    ASSERT_EQ(member->getReactions().getCount(), 4);
    for (int32_t i = 0; i < 4; ++i) {
        const BtlCharaReaction* rule = member->getReactions().getRule(i);
        EXPECT_EQ(rule->kind, 18) << i;
        EXPECT_EQ(rule->condition, 23) << i;
        EXPECT_EQ(rule->skillIndex, expected[i].skillIndex) << i;
        EXPECT_EQ(rule->valueA, expected[i].place) << i;
        EXPECT_EQ(rule->actionKind, 3) << i;
    }
}

// ---- motions ----

TEST(BtlCharaMotion, BattleMotionNumbers) {
    struct Case {
        int32_t kind, step;
        bool alt;
        int32_t motion, stepAfter;
    };
    // A match returns the motion and sets the step to -1. Without a match the result is -1 and the
    // step keeps its value, as for kind 3 at step 5. The caller can thus tell a finished choice
    // from a step that has no motion.
    const Case cases[] = {
        {0, 7, false, 1000, -1},  {2, 0, false, 1010, -1},  {3, 0, true, 1140, -1},  {3, 11, false, 1061, -1},
        {3, 10, true, 1150, -1},  {3, 5, false, -1, 5},     {4, 0, true, 1100, -1},  {4, 1, true, 1010, -1},
        {4, 2, false, -1, 2},     {6, 0, true, 1121, -1},   {8, 2, true, 1052, -1},  {8, 3, false, -1, 3},
        {22, 10, false, 1070, -1}, {22, 4, true, 1142, -1}, {23, 9, true, 1141, -1}, {9, 0, false, -1, 0},
    };
    for (const Case& c : cases) {
        // The function writes to the step it is given, so each case works on a copy and the table
        // keeps its input for the failure messages.
        int32_t step = c.step;
        EXPECT_EQ(BtlChara::battleMotionOf(c.kind, step, c.alt), c.motion) << c.kind << "/" << c.step;
        EXPECT_EQ(step, c.stepAfter) << c.kind << "/" << c.step;
    }
}

} // namespace

namespace {

// ---- motion command lists ----

constexpr uint32_t kSlot = 0x78000006u;
// Read as a signed number this word is -1. The command lists hold unsigned words, so an argument
// without a value appears in this form.
constexpr uint32_t kNone = 0xffffffffu;

// Fixture for the command lists that a character builds for its motions. The lists are compared
// word by word, so adding, dropping or reordering a command fails a test even where the motion
// itself is the same.
class BtlMotionScriptTest : public btltest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        makeBattle();
    }
    // Builds one script and checks how it is to be run along the way. The check does not stop the
    // test, so the words are still returned and compared when the run kind is wrong. In these
    // tests the kind None goes with an empty list.
    std::vector<uint32_t> build(BtlChara* chara, BtlMotionScript script, BtlMotionRun expectedRun) {
        std::vector<uint32_t> words;
        EXPECT_EQ(chara->buildMotionScript(script, words), expectedRun);
        return words;
    }
};

TEST_F(BtlMotionScriptTest, PosesOfAPartyMember) {
    BtlChara* member = addParty(0, 0, 10);
    ASSERT_NE(member, nullptr);
    const uint32_t id = uint32_t(member->getBattleId());
    // The list puts the character's battle id into slot 59, gives its commands, and empties the
    // slot again with the closing kNone. The other lists of this test are framed in the same way,
    // except the one for the transform.
    EXPECT_EQ(build(member, BtlMotionScript::IdlePose, BtlMotionRun::Timed),
              (std::vector<uint32_t>{kSlot, 59, id, 0x73000005u, 10064, 1000, kNone, 600, kNone, 0x73000008u, 10064,
                                     kNone, kNone, 1, kSlot, 59, kNone}));
    member->setFlag(BTL_FLAG_GUARDING, true);
    EXPECT_EQ(build(member, BtlMotionScript::IdlePose, BtlMotionRun::Timed),
              (std::vector<uint32_t>{kSlot, 59, id, 0x73000005u, 10064, 1061, kNone, 600, kNone, 0x73000009u, 10064,
                                     100, kSlot, 59, kNone}));
    // Guarding comes before pinch; the hit loop of a guard.
    member->setParam(1, 1);
    EXPECT_EQ(build(member, BtlMotionScript::HitMotion, BtlMotionRun::Untimed),
              (std::vector<uint32_t>{kSlot, 59, id, 0x73000052u, 10064, 0x7300005eu, 10064, 1, 0x73000051u, 10064,
                                     1070, kNone, 0, 0x73000051u, 10064, 1061, kNone, 0, kSlot, 59, kNone}));
    // With the guard gone, the 1 HP set above takes effect and the idle motion becomes 1010. HP
    // has to go back to full afterwards so that pinch cannot influence the scripts that follow.
    member->setFlag(BTL_FLAG_GUARDING, false);
    battle->setBattleVar(41, 1);
    EXPECT_EQ(build(member, BtlMotionScript::IdlePose, BtlMotionRun::Timed),
              (std::vector<uint32_t>{kSlot, 59, id, 0x73000005u, 10064, 1010, kNone, 600, kNone, 0x73000008u, 10064,
                                     kNone, kNone, 1, kSlot, 59, kNone}))
        << "pinch idle";
    member->setParam(1, member->getParam(3));
    EXPECT_EQ(build(member, BtlMotionScript::Revive, BtlMotionRun::Timed),
              (std::vector<uint32_t>{kSlot, 59, id, 0x73000052u, 10064, 0x7300005eu, 10064, 1, 0x73000051u, 10064,
                                     1122, kNone, 0, 0x73000051u, 10064, 1080, kNone, 0, kSlot, 59, kNone}));
    EXPECT_EQ(build(member, BtlMotionScript::Defeat, BtlMotionRun::Timed),
              (std::vector<uint32_t>{kSlot, 59, id, 0x73000052u, 10064, 0x7300005eu, 10064, 1, 0x73000051u, 10064,
                                     1120, kNone, 0, 0x73000051u, 10064, 1121, kNone, 0, kSlot, 59, kNone}));
    EXPECT_EQ(build(member, BtlMotionScript::ResetTransform, BtlMotionRun::Timed),
              (std::vector<uint32_t>{kSlot, 59, id, 0x73000004u, 10064, 1, 10064, 0, 0, 0, 0, 0x73000066u, 10064,
                                     0x73000023u, 10064, 100, 100, 100}))
        << "slot 59 keeps naming the character";
    EXPECT_TRUE(build(member, BtlMotionScript::Hide, BtlMotionRun::None).empty());
    // With no HP left the member gets neither an idle pose nor a guard sequence, so nothing is
    // queued that would make it stand up again.
    member->setParam(1, 0);
    member->updateAliveFlag();
    EXPECT_TRUE(build(member, BtlMotionScript::IdlePose, BtlMotionRun::None).empty()) << "a fallen member";
    EXPECT_TRUE(build(member, BtlMotionScript::GuardSequence, BtlMotionRun::None).empty());
}

TEST_F(BtlMotionScriptTest, SequencesOfAMonster) {
    BtlChara* monster = addMonster(10);
    ASSERT_NE(monster, nullptr);
    const uint32_t id = uint32_t(monster->getBattleId());
    EXPECT_EQ(build(monster, BtlMotionScript::ShortReaction, BtlMotionRun::Untimed),
              (std::vector<uint32_t>{kSlot, 59, id, 0x73000005u, 10064, 1010, kNone, 600, kNone, 0x73000008u, 10064,
                                     kNone, kNone, 0, kSlot, 59, kNone}));
    // A monster has no defeat motion here. Its list ends with the command words that the Hide
    // script consists of, so it is gone from view afterwards. A party member instead plays 1120
    // and 1121 and stays visible.
    EXPECT_EQ(build(monster, BtlMotionScript::Defeat, BtlMotionRun::Timed),
              (std::vector<uint32_t>{kSlot, 59, id, 0x73000010u, 10064, 200, 60, 60, 60, 30, 3, 0x73000011u, 10064,
                                     0x73000010u, 10064, 200, 60, 60, 0, 30, 1, 0x73000046u, 10064, 0, kSlot, 59,
                                     kNone}));
    EXPECT_EQ(build(monster, BtlMotionScript::Hide, BtlMotionRun::Untimed),
              (std::vector<uint32_t>{kSlot, 59, id, 0x73000046u, 10064, 0, kSlot, 59, kNone}));
    EXPECT_EQ(build(monster, BtlMotionScript::WaitMotion, BtlMotionRun::Untimed),
              (std::vector<uint32_t>{kSlot, 59, id, 0x73000006u, 10064, kSlot, 59, kNone}));
    // The -400 is converted to an unsigned word and keeps its bit pattern, as the list has no
    // signed entries. This is the one script here whose run kind is Queued.
    EXPECT_EQ(build(monster, BtlMotionScript::GuardSequence, BtlMotionRun::Queued),
              (std::vector<uint32_t>{kSlot, 59, id, 0x74000001u, 1, 0x74000003u, 5, 10064, 3, 0, 100, uint32_t(-400),
                                     0x74000006u, 0, 0, 0, 0, 50, 0, 0x73000052u, 10064, 0x7300005eu, 10064, 1,
                                     0x73000051u, 10064, 1060, kNone, 0, 0x73000051u, 10064, 1061, kNone, 0, 0x70000001u, 150, kSlot, 59, kNone}));
    EXPECT_TRUE(build(monster, BtlMotionScript::Revive, BtlMotionRun::None).empty());
}

// A move that never ends, standing for one a skill left running.
class EndlessMover final : public CharaMover {
public:
    bool update(float) override { return true; }
    bool isMoving() const override { return true; }
    // Far from both the resting place and the starting place used in the test, so a mover that
    // survived the reset could not go unnoticed in the position.
    Vector3 getPosition() const override { return Vector3(900.0f, 0.0f, 900.0f); }
    bool getTurnTarget(Vector3&) const override { return false; }
};

TEST_F(BtlMotionScriptTest, ResetPoseReturnsTheCharacterToItsRestingPlace) {
    BtlChara* member = addParty(0, 0, 10);
    BtlChara* monster = addMonster(10);
    ASSERT_NE(member, nullptr);
    ASSERT_NE(monster, nullptr);
    for (BtlChara* chara : {member, monster}) {
        ASSERT_NE(chara->getModel(), nullptr);
        // Resting place and current place differ, the markers are set and the colour is half
        // transparent, so each thing the reset has to undo starts out visibly wrong. The alpha of
        // 0.5 is what the monster must still have at the end, since its reset asks for no fade.
        chara->setModelHomePosition(Vector3(10.0f, 0.0f, 20.0f));
        chara->setModelPosition(Vector3(300.0f, 5.0f, -40.0f));
        chara->setModelRotation(Vector3(0.0f, 1.0f, 0.0f));
        chara->setFlag(BTL_FLAG_MARKER1, true);
        chara->setFlag(BTL_FLAG_MARKER2, true);
        chara->setModelColor(Vector4(1.0f, 1.0f, 1.0f, 0.5f));
        // A command waiting in the character's queue is dropped.
        chara->getExecA()->getQueue()->push(EventCmdArgList(std::vector<uint32_t>{0x7300004fu, 0u, 1u, 1u}));
        chara->getModel()->setMover(new EndlessMover());
    }
    // The argument asks for the fade-in. The member gets it and the monster does not, which covers
    // both branches with one setup.
    member->resetPose(true);
    monster->resetPose(false);
    for (BtlChara* chara : {member, monster}) {
        EXPECT_FALSE(chara->getFlag(BTL_FLAG_MARKER1));
        EXPECT_FALSE(chara->getFlag(BTL_FLAG_MARKER2));
        EXPECT_TRUE(chara->getExecA()->getQueue()->isEmpty());
        EXPECT_FLOAT_EQ(chara->getModelPosition().getX(), 10.0f);
        EXPECT_FLOAT_EQ(chara->getModelPosition().getZ(), 20.0f);
        EXPECT_EQ(chara->getModel()->getMover(), nullptr) << "a running move is dropped";
    }
    // The party faces the monsters (turned round); the others face forward.
    EXPECT_FLOAT_EQ(member->getModel()->getRotation().getY(), 3.1415927f);
    EXPECT_FLOAT_EQ(monster->getModel()->getRotation().getY(), 0.0f);
    // Fading in starts from transparent when asked; without it the colour stays.
    EXPECT_TRUE(member->getModel()->isColorFading());
    EXPECT_FLOAT_EQ(monster->getModel()->getColor()[3], 0.5f);
}

TEST_F(BtlMotionScriptTest, APlainPartyIdlePoseSetsMotionModeTwo) {
    BtlChara* member = addParty(0, 0, 10);
    BtlChara* monster = addMonster(10);
    ASSERT_NE(member, nullptr);
    ASSERT_NE(monster, nullptr);
    // The guard pose is played first. Once the plain pose has changed the motion mode, the later
    // check for an unchanged one would no longer mean anything.
    member->setFlag(BTL_FLAG_GUARDING, true);
    member->playIdlePose();
    EXPECT_FALSE(member->getModel()->isMotionModeChanged()) << "the guard pose keeps its mode";
    member->setFlag(BTL_FLAG_GUARDING, false);
    member->playIdlePose();
    EXPECT_TRUE(member->getModel()->isMotionModeChanged());
    EXPECT_EQ(member->getModel()->getMotionMode(), 2);
    EXPECT_FLOAT_EQ(member->getModel()->getMotionModeRate(), 1.0f);
    monster->playIdlePose();
    EXPECT_FALSE(monster->getModel()->isMotionModeChanged());
}

TEST_F(BtlMotionScriptTest, APartnerModelMirrorsItsCarrier) {
    BtlChara* member = addParty(0, 0, 10);
    ASSERT_NE(member, nullptr);
    ASSERT_NE(member->getModel(), nullptr);
    Chara* partner = createChara(member->getCharaId(), nullptr);
    ASSERT_NE(partner, nullptr);
    member->getModel()->addWeaponChara(partner, nullptr);
    // Two commands with the same layout: the first is a motion command, which may be handed to the
    // partner, the second is not and has to be refused for every character.
    const EventCmdArgList motion(std::vector<uint32_t>{0x73000005u, 1u, 1000u});
    const EventCmdArgList other(std::vector<uint32_t>{0x73000030u, 1u, 1u});
    struct Case {
        int32_t charaId;
        bool mirrored;
        bool handsOnCommands;
    };
    // Whether the attached model mirrors its carrier depends on the carrier's character id. For 1
    // it mirrors and also receives commands, for 146 it only mirrors, and for 0 and 3 it does
    // neither, although the same model is attached throughout.
    const Case cases[] = {{1, true, true}, {146, true, false}, {0, false, false}, {3, false, false}};
    for (const Case& c : cases) {
        member->setCharaId(c.charaId);
        EXPECT_EQ(member->getPartnerModel() == partner, c.mirrored) << c.charaId;
        EventCmdArgList out;
        ASSERT_EQ(member->fillPartnerArgument(motion, out), c.handsOnCommands) << c.charaId;
        if (c.handsOnCommands) {
            EXPECT_EQ(out.getIntOr(1, -1), partner->getCharaId()) << "word 1 names the partner";
        }
        EXPECT_FALSE(member->fillPartnerArgument(other, out)) << "only motion and look commands are handed on";
    }
    // The loop ended with an id that has no partner, so it is set back to 1 before the shared
    // motion and the clearing of both queues are tested.
    member->setCharaId(1);
    member->playIdleMotion();
    EXPECT_EQ(partner->getCurrentMotion(), member->getModel()->getCurrentMotion());
    partner->getEventExec1()->getQueue()->push(EventCmdArgList(std::vector<uint32_t>{0x7300004fu, 0u, 1u, 1u}));
    member->resetEventQueues();
    EXPECT_TRUE(partner->getEventExec1()->getQueue()->isEmpty());
}

TEST_F(BtlMotionScriptTest, AModelJoinsTheSceneAtOnceOrWhenItIsSetUpAfterLoadingHidden) {
    BtlChara* member = addParty(0, 0, 10);
    ASSERT_NE(member, nullptr);
    ambrix::RenderManager* renderer = battle->getRenderManager();
    ASSERT_NE(renderer, nullptr);
    // Looks for the model by address in the renderer's object list 0. The pointer is only compared
    // there, so a model that has just been replaced can be asked for as well.
    auto inScene = [renderer](const Chara* model) {
        const std::vector<ambrix::AXModelBase*> list = renderer->getObjects(0);
        return std::find(list.begin(), list.end(), model) != list.end();
    };
    auto expectColour = [](const Chara* model, float rgb, const char* what) {
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(model->getColor()[i], rgb) << what;
        EXPECT_FLOAT_EQ(model->getColor()[3], 1.0f) << what;
    };
    Chara* model = member->getModel();
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(member->isModelReady());
    EXPECT_TRUE(inScene(model));
    expectColour(model, 1.0f, "a shown model is opaque white");
    EXPECT_FLOAT_EQ(member->getRadius(), getCharaRadius(member->getCharaId()));

    // Made hidden: outside the scene, black and invisible until it is set up.
    member->createModel(member->getCharaId(), -1, true);
    EXPECT_FALSE(inScene(model)) << "the replaced model left the scene";
    // createModel replaced the model, so the pointer is fetched again; the check above still
    // needed the old one.
    model = member->getModel();
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(member->isModelReady());
    EXPECT_FALSE(inScene(model));
    EXPECT_FALSE(model->isShown());
    expectColour(model, 0.0f, "a hidden model is black");
    // The scale is spoiled on purpose: setting up the model has to bring it back to 1. The model
    // must be loaded before it is set up, hence the assertion that follows.
    model->setScale(Vector3(2.0f, 2.0f, 2.0f));
    ASSERT_TRUE(model->isLoaded());
    EXPECT_TRUE(member->setupModel());
    EXPECT_TRUE(member->isModelReady());
    EXPECT_TRUE(inScene(model));
    EXPECT_TRUE(model->isShown());
    EXPECT_TRUE(model->isSetupDone());
    expectColour(model, 1.0f, "set up");
    EXPECT_FLOAT_EQ(model->getScale().getX(), 1.0f);

    // While the battle's presentation is suspended every model starts hidden.
    battle->setUpdateSuspended(true);
    BtlChara* monster = addMonster(10);
    ASSERT_NE(monster, nullptr);
    ASSERT_NE(monster->getModel(), nullptr);
    EXPECT_FALSE(monster->isModelReady());
    EXPECT_FALSE(inScene(monster->getModel()));
    battle->setUpdateSuspended(false);

    // hideModel and showModel switch the model itself, or the partner model instead when one
    // mirrors the character.
    member->hideModel();
    EXPECT_FALSE(model->isShown());
    member->showModel();
    EXPECT_TRUE(model->isShown());
    Chara* partner = btltest::recordChara(0, 1, 0, nullptr, -1, false);
    ASSERT_NE(partner, nullptr);
    model->addWeaponChara(partner, nullptr);
    // Character id 1 is one whose attached model mirrors it. From here on hiding and showing act
    // on the partner, and the character's own model stays visible.
    member->setCharaId(1);
    ASSERT_EQ(member->getPartnerModel(), partner);
    member->hideModel();
    EXPECT_TRUE(model->isShown());
    EXPECT_FALSE(partner->isShown());
    member->showModel();
    EXPECT_TRUE(partner->isShown());
}

// A resident character another renderer draws (the field's player) is taken into the battle's
// scene and handed back when the battle lets its model go.
TEST_F(BtlMotionScriptTest, AModelAnotherRendererDrawsMovesIntoTheBattleAndBack) {
    BtlChara* member = addParty(0, 0, 10);
    ASSERT_NE(member, nullptr);
    ASSERT_TRUE(isCharaRegistered(member->getCharaId())) << "the registry keeps the model past the battle";
    // The model is made hidden, so it is not yet in the battle's scene and can be given to the
    // other renderer first. Setting it up then has to take it away from there.
    member->createModel(member->getCharaId(), -1, true);
    Chara* model = member->getModel();
    ASSERT_NE(model, nullptr);
    ambrix::RenderManager field;
    model->addToRenderer(&field);
    ambrix::RenderManager* renderer = battle->getRenderManager();
    // Counts instead of only searching, so a model that was entered twice in one renderer would be
    // noticed.
    auto drawnBy = [model](ambrix::RenderManager& manager) {
        const std::vector<ambrix::AXModelBase*> list = manager.getObjects(0);
        return std::count(list.begin(), list.end(), model);
    };

    ASSERT_TRUE(member->setupModel());
    EXPECT_EQ(drawnBy(*renderer), 1);
    EXPECT_EQ(drawnBy(field), 0);
    EXPECT_EQ(model->getRenderer(), renderer);

    // Another model replaces it: the first goes back to the renderer it came from.
    member->createModel(member->getCharaId() == 0 ? 1 : 0, -1, false);
    EXPECT_EQ(drawnBy(*renderer), 0);
    EXPECT_EQ(drawnBy(field), 1);
    // The renderer is a local object and the registry keeps the model longer, so the model is
    // taken out before the renderer goes away.
    field.removeObject(model);
}

TEST_F(BtlMotionScriptTest, TheCharactersAndItsModelsCommandsShareOneQueueInOrder) {
    BtlChara* member = addParty(0, 0, 10);
    ASSERT_NE(member, nullptr);
    Chara* model = member->getModel();
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(member->runsExecsThroughModel());
    const uint32_t id = uint32_t(member->getCharaId());
    // The model waits half a second, then the character's own executor sets flag 7; the same
    // with the second executors, which the character's switch hands on to its model.
    const EventCmdArgList wait(std::vector<uint32_t>{0x73000003u, id, 50u});
    const EventCmdArgList setFlag(std::vector<uint32_t>{0x7300004fu, id, 7u, 1u});
    const EventCmdArgList waitOnChara(std::vector<uint32_t>{0x70000003u, id});
    for (const bool second : {false, true}) {
        SCOPED_TRACE(second ? "second executors" : "first executors");
        member->setUseExecB(second);
        // The character's switch has to reach its model, or the two would work on different
        // executors and lose their common order.
        EXPECT_EQ(model->getEventExec(), second ? model->getEventExec2() : model->getEventExec1());
        member->setFlag(7, false);
        // A time of -1 puts the command into the queue. The wait takes 0.5 seconds: after 0.3 it
        // still blocks the flag behind it, after 0.6 it is over and the flag is set in the same
        // update.
        EXPECT_TRUE(charas().execEventCommandTimed(-1.0f, wait));
        EXPECT_TRUE(charas().execEventCommandTimed(-1.0f, setFlag));
        EXPECT_TRUE(member->isActiveExecBusy()) << "both wait in the character's queue";
        charas().updateEventCommands(0.3f);
        EXPECT_FALSE(member->getFlag(7)) << "the flag waits behind the model's wait";
        bool done = false;
        // The return value tells that the command is a wait this code handles, while done tells
        // whether the wait is over. That is why the call is true both times and only done changes.
        EXPECT_TRUE(charas().checkEventWait(waitOnChara, done));
        EXPECT_FALSE(done);
        charas().updateEventCommands(0.3f);
        EXPECT_TRUE(member->getFlag(7));
        EXPECT_FALSE(member->isActiveExecBusy());
        EXPECT_TRUE(charas().checkEventWait(waitOnChara, done));
        EXPECT_TRUE(done);

        // A command pushed with time while the queue is idle runs at once, whoever it is for.
        member->setFlag(7, false);
        EXPECT_TRUE(charas().execEventCommandTimed(0.0f, setFlag));
        EXPECT_TRUE(member->getFlag(7));
    }
}

TEST_F(BtlMotionScriptTest, ABossBodyPlaysItsHitOncePerFlag) {
    BtlChara* body = addMonster(10);
    BtlChara* part = charas().createBossPart(0);
    ASSERT_NE(body, nullptr);
    ASSERT_NE(part, nullptr);
    body->attachPart(part);
    // Makes the body the battle's boss. The hit script of a boss's body is then tied to its
    // monster flag: the first call builds the list and clears the flag, the second finds it
    // cleared and builds nothing. Several parts struck at once thus cause one reaction.
    battle->getBoss()->setBossByMonster(0);
    EXPECT_FALSE(build(body, BtlMotionScript::HitMotion, BtlMotionRun::Untimed).empty());
    EXPECT_FALSE(body->getMonsterFlag());
    EXPECT_TRUE(build(body, BtlMotionScript::HitMotion, BtlMotionRun::None).empty());
    EXPECT_TRUE(build(part, BtlMotionScript::HitMotion, BtlMotionRun::None).empty()) << "a part asks its body";
    // Setting the flag again allows one more hit. This time the part asks, and the flag used up is
    // that of its body.
    body->setMonsterFlag(true);
    EXPECT_FALSE(build(part, BtlMotionScript::HitMotion, BtlMotionRun::Untimed).empty());
    EXPECT_FALSE(body->getMonsterFlag());

    // A second body of the boss's character counts as the boss too, not only the first found.
    BtlChara* twin = addMonster(10);
    BtlChara* twinPart = charas().createBossPart(0);
    ASSERT_NE(twin, nullptr);
    ASSERT_NE(twinPart, nullptr);
    twin->attachPart(twinPart);
    ASSERT_EQ(twin->getCharaId(), body->getCharaId());
    // The twin has a flag of its own, so its first hit is built although the first body's flag is
    // already used up, and its second is not.
    EXPECT_FALSE(build(twin, BtlMotionScript::HitMotion, BtlMotionRun::Untimed).empty());
    EXPECT_TRUE(build(twin, BtlMotionScript::HitMotion, BtlMotionRun::None).empty());
}

} // namespace
