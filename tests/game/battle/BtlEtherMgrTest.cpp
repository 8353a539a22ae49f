// The ether gauge: its hundredths, the kinds' levels and rates by story events, the charge with
// its limit and its just window, recovery, acceleration, the overdrive levels and costs, and the
// gain of a guarding party member's wait; also the turn plan and support members it drives.
#include <gtest/gtest.h>

#include "BattleTestSupport.h"
#include "battle/model/BtlEtherMgr.h"
#include "battle/model/BtlBoss.h"
#include "battle/presentation/camera/BtlCameraMgr.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/presentation/hud/BtlHudParamPartyS.h"
#include "battle/model/BtlPartyList.h"
#include "battle/model/BtlSupportChara.h"
#include "battle/model/chara/BtlChara.h"
#include "camera/PositionTarget.h"
#include "camera/effect/EffectManager.h"
#include "save/sections/UserDataEvent.h"

namespace {

class BtlEtherMgrTest : public btltest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        UserDataEvent::reset();
        makeBattle();
    }
    void TearDown() override {
        UserDataEvent::reset();
        BattleTest::TearDown();
    }
    // Unlocks the kind up to the level (events 1114 + 4 kind + step, steps below the level).
    static void unlock(int32_t kind, int32_t level) {
        for (int32_t step = 0; step < 4; ++step)
            UserDataEvent::setExecuted(BtlEtherMgr::kUnlockEventBase + 4 * kind + step, step < level, 0);
    }
    BtlEtherMgr& ether() { return *battle->getEtherMgr(); }
};

TEST_F(BtlEtherMgrTest, TheGaugeKeepsHundredths) {
    ether().setGauge(10.0f);
    ether().addGauge(0.004f);
    EXPECT_FLOAT_EQ(ether().getGauge(), 10.0f);
    ether().addGauge(0.005f);
    EXPECT_FLOAT_EQ(ether().getGauge(), 10.01f);
}

TEST_F(BtlEtherMgrTest, EachLevelSetsItsKindsRates) {
    struct Row {
        int32_t level;
        float charge, hp, mp, supportCharge, party, monster;
    };
    // Levels below a rate's first keep the initial value.
    const Row rows[] = {
        {0, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f},     {1, 2.0f, 15.0f, 0.0f, 0.0f, 1.25f, 1.0f},
        {2, 6.0f, 15.0f, 10.0f, 10.0f, 1.25f, 0.75f}, {3, 6.0f, 25.0f, 10.0f, 10.0f, 1.5f, 0.75f},
        {4, 6.0f, 25.0f, 20.0f, 15.0f, 1.5f, 0.5f},
    };
    setBossBattle(true);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.level);
        for (int32_t kind = 0; kind < BtlEtherMgr::kKindCount; ++kind)
            unlock(kind, row.level);
        BtlEtherMgr fresh(&battle->getContext());
        fresh.init();
        for (int32_t kind = 0; kind < BtlEtherMgr::kKindCount; ++kind)
            EXPECT_EQ(fresh.getLevel(kind), row.level);
        EXPECT_EQ(fresh.isEnabled(), row.level > 0);
        EXPECT_FLOAT_EQ(fresh.getChargeRate(), row.charge);
        EXPECT_FLOAT_EQ(fresh.getHpRate(), row.hp);
        EXPECT_FLOAT_EQ(fresh.getMpRate(), row.mp);
        EXPECT_FLOAT_EQ(fresh.getSupportCharge(), row.supportCharge);
        fresh.setGauge(100.0f);
        fresh.selectKind(BtlEtherMgr::kAccelKind);
        fresh.update(0.1f);
        const bool running = row.level > 0;
        EXPECT_FLOAT_EQ(fresh.getTimeScale(true), running ? row.party : 1.0f);
        EXPECT_FLOAT_EQ(fresh.getTimeScale(false), running ? row.monster : 1.0f);
        fresh.endSelection();
    }
    // Outside a boss battle the support kind stays locked whatever the events say.
    setBossBattle(false);
    ether().init();
    EXPECT_EQ(ether().getLevel(BtlEtherMgr::kSupportKind), 0);
    EXPECT_EQ(ether().getLevel(BtlEtherMgr::kChargeKind), 4);
}

TEST_F(BtlEtherMgrTest, TheChargeStopsAtAFullBonusAndAPressJustBeforeTheMonsterIsAJustCharge) {
    // The HUD loaded, so that it has its party panel.
    if (!battle->getHudMgr()->isLoaded())
        battle->getHudMgr()->load();
    unlock(BtlEtherMgr::kChargeKind, 3);
    ether().init();
    ether().setGauge(100.0f);
    ether().selectKind(BtlEtherMgr::kChargeKind);
    for (int32_t i = 0; i < 600; ++i)
        ether().update(1.0f / 60.0f);
    EXPECT_TRUE(ether().isSlowMotion());
    // With rate 6 the charge stops at 100 / 6 points even while the button stays held.
    EXPECT_NEAR(ether().getCharge(), 100.0f / 6.0f, 1e-3f);
    EXPECT_NEAR(ether().getChargePercent(), 100.0f, 1e-3f);
    EXPECT_NEAR(ether().getGauge(), 100.0f - 100.0f / 6.0f, 1e-3f);
    // A party turn puts the charge on the party panel; the charge itself stays.
    const auto* panel = battle->getHudMgr()->getPartAs<BtlHudParamPartyS>(BTL_HUD_PARAM_PARTY);
    ASSERT_NE(panel, nullptr);
    ether().onPartyTurn();
    battle->deliverBattleEvents();
    EXPECT_NEAR(panel->getShownEther(), 100.0f, 1e-3f);
    EXPECT_NEAR(ether().getCharge(), 100.0f / 6.0f, 1e-3f);

    struct Case {
        float pressMark;
        int32_t justState;
        float bonus;
    };
    const Case cases[] = {{900.0f, 1, 50.0f}, {1500.0f, 0, 50.0f}, {-1.0f, 0, 50.0f}};
    for (const Case& c : cases) {
        ether().setPressMark(c.pressMark);
        ether().onMonsterTurn();
        EXPECT_EQ(ether().getJustState(), c.justState) << c.pressMark;
        // A full charge gives half its percent (50) as well.
        EXPECT_FLOAT_EQ(ether().getChargeBonus(), c.bonus);
        EXPECT_EQ(ether().getPressMark(), -1.0f);
    }
    ether().setPressMark(900.0f);
    ether().onMonsterTurn();
    // The just charge counts only from level 4 of the charge.
    EXPECT_FALSE(ether().isJustCharge());
    ether().setLevel(BtlEtherMgr::kChargeKind, 4);
    EXPECT_TRUE(ether().isJustCharge());
    const float gauge = ether().getGauge();
    ether().consumeJustCharge();
    EXPECT_NEAR(ether().getGauge(), gauge + 100.0f / 6.0f - 10.0f, 0.01f);
    EXPECT_EQ(ether().getCharge(), 0.0f);
    // A party turn clears the bonus, and the panel shows the spent charge.
    ether().onPartyTurn();
    battle->deliverBattleEvents();
    EXPECT_EQ(ether().getChargeBonus(), 0.0f);
    EXPECT_EQ(panel->getShownEther(), 0.0f);
    EXPECT_EQ(ether().getJustState(), -1);
}

TEST_F(BtlEtherMgrTest, RecoveryHealsThePartyByItsRateAndReleasingTheButtonsEndsTheKind) {
    unlock(BtlEtherMgr::kRecoveryKind, 1);
    ether().init();
    BtlChara* member = addParty(0, 0, 10);
    ASSERT_NE(member, nullptr);
    member->setParam(1, 50);
    ether().setGauge(100.0f);
    ether().selectKind(BtlEtherMgr::kRecoveryKind);
    for (int32_t i = 0; i < 60; ++i)
        ether().update(1.0f / 60.0f);
    // 15 % of maximum HP 100 a second, the gauge 15 points a second.
    EXPECT_NEAR(member->getParam(1), 65, 1);
    EXPECT_NEAR(ether().getGauge(), 85.0f, 0.5f);
    EXPECT_TRUE(ether().isSlowMotion());
    ether().selectKind(-1);
    EXPECT_EQ(ether().getLastKindWasRecovery(), 1);
    ether().update(1.0f / 60.0f);
    EXPECT_FALSE(ether().isSlowMotion());
    const float gauge = ether().getGauge();
    ether().update(1.0f);
    EXPECT_FLOAT_EQ(ether().getGauge(), gauge);
}

// Position targets reach the battle under test as they reach the running battle's mode.
GameModeBattle* g_queriedBattle = nullptr;
bool queryTheBattle(const EventCmdArgList& query, EventQueryResult& result) {
    return g_queriedBattle != nullptr && g_queriedBattle->queryEventCommand(query, result);
}
struct QueriedBattle {
    explicit QueriedBattle(GameModeBattle* battle) {
        g_queriedBattle = battle;
        setEventQueryRunner(&queryTheBattle);
    }
    ~QueriedBattle() {
        g_queriedBattle = nullptr;
        setEventQueryRunner(nullptr);
    }
};

TEST_F(BtlEtherMgrTest, AKindsEffectSitsAtTheHerosCampPointAndIsLeftOutWithoutTheHero) {
    const QueriedBattle queried(battle);
    unlock(BtlEtherMgr::kChargeKind, 1);
    unlock(BtlEtherMgr::kAccelKind, 1);
    ether().init();
    ether().setGauge(50.0f);
    // No hero in the battle: the kind runs without its effect.
    ether().selectKind(BtlEtherMgr::kChargeKind);
    EXPECT_EQ(ether().getKind(), BtlEtherMgr::kChargeKind);
    EXPECT_EQ(ether().getEffectHandle(), -1);
    battle->deliverBattleEvents();
    EXPECT_EQ(battle->getCameraMgr()->getScene(), 9);
    ether().endSelection();
    BtlChara* hero = addParty(0, 0, 10);
    ASSERT_NE(hero, nullptr);
    ASSERT_EQ(charas().findByCharaId(BtlEtherMgr::kHeroCharaId), hero);
    ASSERT_NE(hero->getModel(), nullptr);
    // Wherever the hero stands, its camp point is the party's side, 400 along z; the charge and
    // the recovery lift the effect 100 further, the acceleration does not.
    hero->setModelPosition(Vector3(300.0f, 0.0f, -250.0f));
    struct Case {
        int32_t kind;
        float z;
    };
    const Case cases[] = {{BtlEtherMgr::kChargeKind, 500.0f}, {BtlEtherMgr::kAccelKind, 400.0f}};
    for (const Case& c : cases) {
        ether().selectKind(c.kind);
        ASSERT_GE(ether().getEffectHandle(), 0) << c.kind;
        Vector3 at;
        ASSERT_TRUE(battle->getEffectManager()->getEffectPosition(at, ether().getEffectHandle()));
        EXPECT_FLOAT_EQ(at.getX(), 0.0f) << c.kind;
        EXPECT_FLOAT_EQ(at.getZ(), c.z) << c.kind;
        ether().endSelection();
    }
    EXPECT_EQ(ether().getKind(), -1);
    EXPECT_EQ(ether().getEffectHandle(), -1);
    EXPECT_FALSE(ether().isSlowMotion());
}

TEST_F(BtlEtherMgrTest, OverdriveLevelsFollowTheStoryAndAreBoughtOnlyWhenTheGaugeHoldsThem) {
    struct Case {
        bool e34, e70, e104;
        int32_t levels;
    };
    const Case cases[] = {{false, true, true, 0}, {true, false, false, 1}, {true, false, true, 1},
                          {true, true, false, 2}, {true, true, true, 3}};
    for (const Case& c : cases) {
        UserDataEvent::setExecuted(BtlEtherMgr::kOverDriveEvent1, c.e34, 0);
        UserDataEvent::setExecuted(BtlEtherMgr::kOverDriveEvent2, c.e70, 0);
        UserDataEvent::setExecuted(BtlEtherMgr::kOverDriveEvent3, c.e104, 0);
        EXPECT_EQ(ether().getOverDriveLevels(), c.levels);
        // The turn plan grants one action more than the levels.
        battle->getPartyList()->setup();
        battle->getPartyList()->reset();
        EXPECT_TRUE(battle->getPartyList()->canAddActions(c.levels + 1));
        EXPECT_FALSE(battle->getPartyList()->canAddActions(c.levels + 2));
    }
    BtlChara* member = addParty(0, 0, 10);
    ether().setGauge(29.0f);
    EXPECT_FALSE(ether().canOverDrive(member));
    ether().setGauge(50.0f);
    EXPECT_TRUE(ether().canOverDrive(member));
    EXPECT_FALSE(ether().payOverDrive(2, member));
    EXPECT_FLOAT_EQ(ether().getGauge(), 50.0f);
    EXPECT_TRUE(ether().payOverDrive(1, member));
    EXPECT_FLOAT_EQ(ether().getGauge(), 20.0f);
    ether().refundOverDrive(1, member);
    EXPECT_FLOAT_EQ(ether().getGauge(), 50.0f);
}

TEST_F(BtlEtherMgrTest, AGuardingMembersWholeWaitGivesItsPositionsGaugeAndMp) {
    BtlChara* member = addParty(1, 1, 10);
    ASSERT_NE(member, nullptr);
    member->setBaseParam(4, 500);
    member->setParam(2, 0);
    ether().setGauge(0.0f);
    // Not guarding, or a wait going up: nothing.
    ether().onWaitTick(member, -1000.0f);
    member->setFlag(BTL_FLAG_ACTION_DONE, true);
    ether().onWaitTick(member, 1000.0f);
    EXPECT_EQ(ether().getGauge(), 0.0f);
    // Position 1 waits 5000 and gains 40 points and 80 MP over it, frame by frame.
    ASSERT_EQ(BtlEtherFacts::guardWait(1), 5000);
    const float step = 5000.0f / 300.0f;
    for (int32_t i = 0; i < 300; ++i)
        ether().onWaitTick(member, -step);
    EXPECT_NEAR(ether().getGauge(), 40.0f, 1.5f);
    EXPECT_NEAR(member->getParam(2), 80, 1);
    EXPECT_EQ(BtlEtherFacts::guardWait(3), 0);
}

TEST_F(BtlEtherMgrTest, TheTurnPlansChainScalesCostAndDamageByStep) {
    BtlPartyList& plan = *battle->getPartyList();
    plan.setMaximum(4);
    plan.reset();
    plan.addActions(4);
    const float damage[] = {1.0f, 1.0f, 1.5f, 1.8f, 2.0f};
    const float cost[] = {1.0f, 1.0f, 0.75f, 0.5f, 0.25f};
    for (int32_t step = 1; step <= 4; ++step) {
        plan.resetStep();
        plan.advanceStep(step - 1);
        ASSERT_EQ(plan.getStep(), step);
        EXPECT_FLOAT_EQ(plan.getDamageScale(), damage[step]);
        EXPECT_FLOAT_EQ(plan.getCostScale(), cost[step]);
    }
    // Steps outside 1 .. 4 scale by 1.
    plan.setMaximum(5);
    plan.advanceStep(1);
    EXPECT_EQ(plan.getStep(), 5);
    EXPECT_FLOAT_EQ(plan.getDamageScale(), 1.0f);
    EXPECT_FLOAT_EQ(plan.getCostScale(), 1.0f);
}

TEST_F(BtlEtherMgrTest, ASupportMembersLevelIsHeldToTheTableRows) {
    BtlChara* member = addParty(0, 0, 10);
    ASSERT_NE(member, nullptr);
    for (const auto& [level, held] : {std::pair{0, 1}, {-5, 1}, {150, 100}, {42, 42}}) {
        member->setBaseParam(0, level);
        member->setParam(0, level);
        BtlSupportChara support(member, 0);
        EXPECT_EQ(support.getLevel(), held) << level;
    }
}

} // namespace
