// Character reactions: the rules built from the record layouts and kind table, the conditions that
// match characters, the order and uses of the rules, the refusal of an action without a target
// or kind, and the help offers.
#include "battle/model/chara/BtlCharaReaction.h"

#include <gtest/gtest.h>

#include "BattleTestSupport.h"
#include "battle/model/BtlEtherMgr.h"
#include "battle/model/BtlHelpMgr.h"
#include "battle/model/BtlSupportChara.h"
#include "data/battle/PartyData.h"
#include "battle/BattleProbe.h"

namespace {

// A character with skills 0 and 1 (ids 10 and 11) of the side the test gives.
class ReactingChara final : public BtlChara {
public:
    ReactingChara(GameModeBattle* battle, int32_t side) : BtlChara(contextOf(battle)), side(side) {}
    int32_t getSide() const override { return side; }
    int32_t getSkillId(int32_t i) const override { return i == 0 || i == 1 ? 10 + i : -1; }
    int32_t side;
};

class BtlCharaReactionTest : public btltest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        makeBattle();
        owner = createGameObject<ReactingChara>(battle, BTL_SIDE_MONSTER);
        ASSERT_TRUE(charas().addChara(owner));
        hurt = addParty(0, 0, 10);
        ASSERT_NE(hurt, nullptr);
        hurt->setParam(3, 100);
        hurt->setParam(1, 30);
    }
    // An enemy rule of kind 26: when the character hurt is at or below the threshold, skill index
    // skill is used (timing 2).
    void addHurtRule(int32_t skill, int32_t threshold, int32_t uses) {
        const int32_t record[] = {skill, 26, hurt->getCharaId(), threshold, uses};
        owner->getReactions().addEnemyReaction(record);
    }
    ReactingChara* owner = nullptr;
    BtlChara* hurt = nullptr;
};

TEST_F(BtlCharaReactionTest, RulesTakeTheirLayoutAndKind) {
    struct Case {
        int32_t kind;
        int32_t timing;
        int32_t helpMode;
        int32_t selector;
        int32_t condition;
    };
    const Case cases[] = {{0, 0, 3, -1, 8}, {8, 2, 1, 0, 14}, {21, 0, 3, -1, 11}, {26, 2, 1, 0, 3},
                          {30, 5, 3, 3, 6}, {3, -1, 0, -1, -1}, {38, 2, 1, 0, 15}, {39, -1, 0, -1, -1}};
    for (const Case& c : cases) {
        const int32_t record[] = {1, c.kind, 7, 50, 2};
        BtlCharaReaction* rule = BtlCharaReaction::fromEnemyRecord(record);
        ASSERT_NE(rule, nullptr);
        EXPECT_EQ(rule->timing, c.timing) << c.kind;
        EXPECT_EQ(rule->helpMode, c.helpMode) << c.kind;
        EXPECT_EQ(rule->selector, c.selector) << c.kind;
        EXPECT_EQ(rule->condition, c.condition) << c.kind;
        EXPECT_EQ(rule->valueB, c.kind == 8 ? 0 : 50) << c.kind;
        EXPECT_EQ(rule->uses, 2);
        destroyGameObject(rule);
    }
    const int32_t shortRecord[] = {26, 1, 5, 7, 50};
    BtlCharaReaction* rule = BtlCharaReaction::fromShortRecord(shortRecord);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->actionKind, 1);
    EXPECT_EQ(rule->value56, 5);
    EXPECT_EQ(rule->uses, -1);
    destroyGameObject(rule);
    const int32_t tooShort[] = {26, 1};
    EXPECT_EQ(BtlCharaReaction::fromSupportRecord(tooShort), nullptr);
    owner->getReactions().addLongReaction(tooShort);
    EXPECT_EQ(owner->getReactions().getCount(), 0);
}

TEST_F(BtlCharaReactionTest, AHurtCharacterTriggersTheRuleUntilItsUsesRunOut) {
    addHurtRule(1, 20, 2);
    // 30 % is above the threshold of 20.
    EXPECT_FALSE(owner->getReactions().tryReactions(2, hurt, hurt, hurt));
    hurt->setParam(1, 20);
    EXPECT_FALSE(owner->getReactions().tryReactions(0, hurt, hurt, hurt));  // another moment
    ASSERT_TRUE(owner->getReactions().tryReactions(2, hurt, hurt, hurt));
    EXPECT_EQ(owner->getReactions().getRule(0)->matched, hurt);
    const BtlCharaAction* action = owner->getCurrentAction();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->getSkillIndex(), 1);
    EXPECT_EQ(action->getActionId(), 1);  // the help mode
    EXPECT_EQ(owner->getReactions().getRule(0)->uses, 1);
    ASSERT_TRUE(owner->getReactions().tryReactions(2, hurt, hurt, hurt));
    EXPECT_EQ(owner->getReactions().getCount(), 0);
    EXPECT_EQ(owner->getActionQueue().size(), 2u);
    // A fallen character matches no more.
    addHurtRule(1, 20, -1);
    hurt->setFlag(BTL_FLAG_ALIVE, false);
    EXPECT_FALSE(owner->getReactions().tryReactions(2, hurt, hurt, hurt));
    EXPECT_EQ(owner->getReactions().getCount(), 1);
}

TEST_F(BtlCharaReactionTest, UsesCountQueuedReactionsAndAUsedUpRuleGoes) {
    hurt->setParam(1, 10);
    struct Case {
        int32_t uses;
        // Whether each of four tries in a row queues a reaction, and the rules left after them.
        bool queued[4];
        int32_t rulesLeft;
    };
    const Case cases[] = {{0, {true, false, false, false}, 0},
                          {-1, {true, true, true, true}, 1},
                          {2, {true, true, false, false}, 0},
                          {1, {true, false, false, false}, 0}};
    for (const Case& c : cases) {
        owner->getReactions().clear();
        owner->getActionQueue().clear();
        addHurtRule(0, 50, c.uses);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(owner->getReactions().tryReactions(2, hurt, hurt, hurt), c.queued[i]) << c.uses << " try " << i;
        EXPECT_EQ(owner->getReactions().getCount(), c.rulesLeft) << c.uses;
    }
}

TEST_F(BtlCharaReactionTest, AReadySupportMemberOfTheActingCharacterMeetsItsRule) {
    ASSERT_TRUE(writeDemoPartyTables(demoSink()));
    ASSERT_TRUE(PartyData::getInstance()->loadAll());
    BtlChara* member = createGameObject<ReactingChara>(battle, BTL_SIDE_PARTY);
    ASSERT_TRUE(charas().addChara(member));
    auto* support = createGameObject<BtlSupportChara>(member, 1);
    member->addSupport(support);
    // Kind 19: condition 23 on support index valueA.
    const int32_t record[] = {0, 19, 0, 0, -1};
    BtlCharaReaction* rule = BtlCharaReaction::fromEnemyRecord(record);
    ASSERT_NE(rule, nullptr);
    ASSERT_EQ(rule->condition, 23);
    battle->getEtherMgr()->setLevel(BtlEtherMgr::kSupportKind, 1);
    EXPECT_FALSE(rule->check(contextOf(battle), member, member)) << "not charged yet";
    support->addCharge(support->getChargeLimit());
    ASSERT_TRUE(support->isCharged());
    EXPECT_TRUE(rule->check(contextOf(battle), member, member));
    // While the ether's support kind is locked no support member acts.
    battle->getEtherMgr()->setLevel(BtlEtherMgr::kSupportKind, 0);
    EXPECT_FALSE(rule->check(contextOf(battle), member, member)) << "support kind locked";
    battle->getEtherMgr()->setLevel(BtlEtherMgr::kSupportKind, 1);
    EXPECT_FALSE(rule->check(contextOf(battle), member, hurt)) << "another character acts";
    rule->valueA = 1;
    EXPECT_FALSE(rule->check(contextOf(battle), member, member)) << "no support member at index 1";
    destroyGameObject(rule);
}

TEST_F(BtlCharaReactionTest, TheNewestRuleGoesFirstAndAOneTryRuleGoesEvenWithoutAnAction) {
    hurt->setParam(1, 10);
    addHurtRule(0, 50, -1);
    addHurtRule(1, 50, -1);
    ASSERT_TRUE(owner->getReactions().tryReactions(2, hurt, hurt, hurt));
    EXPECT_EQ(owner->getActionQueue().size(), 1u);
    EXPECT_EQ(owner->getCurrentAction()->getSkillIndex(), 1);
    owner->getActionQueue().clear();
    owner->getReactions().clear();

    // The short layout queues kind 1, which builds no action: refused, the rule stays and the
    // next one queues; the oldest rule is not reached.
    addHurtRule(5, 50, 0);
    addHurtRule(0, 50, -1);
    const int32_t shortRecord[] = {26, 0, -1, hurt->getCharaId(), 50};
    owner->getReactions().addShortReaction(shortRecord);
    EXPECT_TRUE(owner->getReactions().tryReactions(2, hurt, hurt, hurt));
    EXPECT_EQ(owner->getReactions().getCount(), 3);
    EXPECT_EQ(owner->getActionQueue().size(), 1u);
    owner->getActionQueue().clear();
    owner->getReactions().clear();
    // Skill index 5 has no skill: nothing is queued, and a rule with no uses left goes.
    addHurtRule(5, 50, 0);
    EXPECT_FALSE(owner->getReactions().tryReactions(2, hurt, hurt, hurt));
    EXPECT_EQ(owner->getReactions().getCount(), 0);
    EXPECT_TRUE(owner->getActionQueue().isEmpty());
}

TEST_F(BtlCharaReactionTest, APartyMemberOffersHelpUnlessABattleEventRuns) {
    BtlChara* member = createGameObject<ReactingChara>(battle, BTL_SIDE_PARTY);
    ASSERT_TRUE(charas().addChara(member));
    member->setFlag(BTL_FLAG_COMBATANT, true);
    const int32_t record[] = {26, 0, -1, hurt->getCharaId(), 50};
    member->getReactions().addSupportReaction(record);
    hurt->setParam(1, 10);
    BtlHelpMgr& help = *battle->getHelpMgr();
    battle->setBattleVar(31, 1);
    member->getReactions().tryHelp(BtlHelpMgr::offersTo(&help), 2, hurt, hurt);
    EXPECT_TRUE(BattleProbe::offers(help).empty());
    battle->setBattleVar(31, 0);
    member->getReactions().tryHelp(BtlHelpMgr::offersTo(&help), 2, hurt, hurt);
    ASSERT_EQ(BattleProbe::offers(help).size(), 1u);
    EXPECT_EQ(BattleProbe::offers(help)[0].owner, member);
    EXPECT_EQ(BattleProbe::offers(help)[0].actionKind, 3);
    EXPECT_EQ(BattleProbe::offers(help)[0].matched, hurt);
    // The skill's target side is not known here: the member helps itself.
    EXPECT_EQ(BattleProbe::offers(help)[0].helpedId, member->getBattleId());
    EXPECT_EQ(member->getReactions().getCount(), 1);
    // A monster never offers help.
    const int32_t enemyRecord[] = {0, 26, hurt->getCharaId(), 50, -1};
    owner->getReactions().addEnemyReaction(enemyRecord);
    owner->getReactions().tryHelp(BtlHelpMgr::offersTo(&help), 2, hurt, hurt);
    EXPECT_EQ(BattleProbe::offers(help).size(), 1u);
}

TEST_F(BtlCharaReactionTest, TheManagerAsksTheCharactersInTurnAtEachMoment) {
    hurt->setParam(1, 10);
    ReactingChara* second = createGameObject<ReactingChara>(battle, BTL_SIDE_MONSTER);
    ASSERT_TRUE(charas().addChara(second));
    // Both monsters react to the hurt character after an action (timing 0, queued with action
    // id 3 like the kinds of that moment).
    for (ReactingChara* chara : {owner, second}) {
        const int32_t record[] = {1, 26, hurt->getCharaId(), 50, -1};
        chara->getReactions().addEnemyReaction(record);
        chara->getReactions().getRule(0)->timing = 0;
        chara->getReactions().getRule(0)->helpMode = 3;
    }
    EXPECT_FALSE(charas().findReaction(hurt, hurt)) << "no rule of timing 1";
    ASSERT_TRUE(charas().findReactionWithAction(hurt, hurt));
    EXPECT_EQ(owner->getActionQueue().size(), 1u);
    EXPECT_TRUE(second->getActionQueue().isEmpty()) << "the walk stops at the first that reacted";
    EXPECT_EQ(owner->getCurrentAction()->getActionId(), 3);
    owner->getReactions().clear();
    ASSERT_TRUE(charas().findReactionWithAction(hurt, hurt));
    EXPECT_EQ(second->getActionQueue().size(), 1u);

    // Help rules are offered at their own moment only: before the skill (2) or while it runs (4).
    BtlChara* member = createGameObject<ReactingChara>(battle, BTL_SIDE_PARTY);
    ASSERT_TRUE(charas().addChara(member));
    member->setFlag(BTL_FLAG_COMBATANT, true);
    const int32_t record[] = {26, 0, -1, hurt->getCharaId(), 50};
    member->getReactions().addSupportReaction(record);
    BtlHelpMgr& help = *battle->getHelpMgr();
    charas().notifyReactionsBefore(hurt, hurt);
    charas().notifyReactionsAfter(hurt, hurt);
    EXPECT_TRUE(BattleProbe::offers(help).empty());
    charas().notifyHelpReactions(hurt, hurt);
    ASSERT_EQ(BattleProbe::offers(help).size(), 1u);
    EXPECT_EQ(BattleProbe::offers(help)[0].owner, member);
    help.clear();
    member->getReactions().getRule(0)->timing = 4;
    charas().notifyReactionsBefore(hurt, hurt);
    EXPECT_EQ(BattleProbe::offers(help).size(), 1u);
}

} // namespace
