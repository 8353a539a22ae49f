// The battle's damage code with scripted rolls: damage objects, bad-status infliction, the power
// modifiers and rates, the power adjustments of the damage family, the hit check and the damage
// formula through a whole hit.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "BattleTestSupport.h"
#include "battle/model/BattleContext.h"
#include "battle/model/BtlCmdSelect.h"
#include "battle/model/chara/BtlCharaActions.h"
#include "battle/model/BtlDamageMgr.h"
#include "battle/model/BtlEtherMgr.h"
#include "battle/model/BtlFieldActMgr.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/model/BtlPartyList.h"
#include "battle/model/BtlRunStats.h"
#include "battle/model/BtlSupportChara.h"
#include "battle/model/BtlTimeline.h"
#include "battle/model/SkillEffectKind.h"
#include "battle/model/chara/BtlEventAnalyzer.h"
#include "battle/model/chara/BtlHitRecord.h"
#include "battle/model/damage/BtlDamage.h"
#include "battle/model/damage/BtlDamageStatus.h"
#include "battle/presentation/hud/BtlHudChain.h"
#include "battle/presentation/hud/BtlHudDamage.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/rules/SkillGrowth.h"
#include "core/rules/SkillQueries.h"
#include "data/battle/BattleVoiceTable.h"
#include "data/battle/PartyData.h"
#include "data/battle/SkillData.h"
#include "platform/system/Crt.h"
#include "save/party/PartyMember.h"

namespace {

// The rolls the generator answers, in order (0 once they run out).
std::vector<int> g_damageRolls;
size_t g_damageRollNext = 0;
int scriptedDamageRoll() { return g_damageRollNext < g_damageRolls.size() ? g_damageRolls[g_damageRollNext++] : 0; }
void scriptRolls(std::vector<int> rolls) {
    g_damageRolls = std::move(rolls);
    g_damageRollNext = 0;
}

class BtlDamageTest : public btltest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        ASSERT_TRUE(writeDemoSkillTable(demoSink()));
        ASSERT_TRUE(SkillData::getInstance()->loadAll());
        ASSERT_TRUE(PartyData::getInstance()->loadPartySkill());
        for (int32_t slot = 0; slot < UserDataParty::kSlotCount; ++slot)
            UserDataParty::getMember(slot)->rebuildSkillLists();
        setEffectKindFlagQuery(&SkillEffectKind::getFlag);
        scriptRolls({});
        platform::setRandSource(&scriptedDamageRoll);
        makeBattle();
        battle->getHudMgr()->load();
        damage = battle->getDamageMgr();
        member = charas().findByBattleId(charas().createPartyChara(0, 0));
        enemy = charas().createMonster(0);
        ASSERT_NE(member, nullptr);
        ASSERT_NE(enemy, nullptr);
    }
    void TearDown() override {
        platform::setRandSource(nullptr);
        setEffectKindFlagQuery(nullptr);
        SkillData::releaseInstance();
        BattleTest::TearDown();
    }
    // The damage part once the battle events recorded so far have reached the HUD.
    BtlHudDamage& hud() {
        battle->deliverBattleEvents();
        return *battle->getHudMgr()->getDamage();
    }
    // Gives the character a maximum HP and its current HP.
    static void setHp(BtlChara* chara, int32_t maxHp, int32_t hp) {
        chara->setBaseParam(3, maxHp);
        chara->setParam(1, hp);
        chara->updateAliveFlag();
    }

    BtlDamageMgr* damage = nullptr;
    BtlChara* member = nullptr;
    BtlChara* enemy = nullptr;
};

// ---- damage objects ----

TEST_F(BtlDamageTest, HpDamageIsCutByAGuardClampedAndSummedIntoACounterStance) {
    struct Case {
        int32_t amount;
        int32_t guard;
        int32_t dealt;
    };
    const Case cases[] = {{0, 0, 1}, {-40, 0, 1}, {20000, 0, 9999}, {1, 50, 1}, {100, 50, 50}, {100, 0, 100}};
    for (const Case& c : cases) {
        setHp(enemy, 50000, 50000);
        enemy->setVar(7, c.guard);
        enemy->setVar(9, 1);
        enemy->setVar(10, 0);
        BtlDamageHp hit(damage->getContext(), member, enemy, c.amount, -1, true);
        hit.run();
        EXPECT_EQ(hit.getAmount(), c.dealt) << c.amount << " guard " << c.guard;
        EXPECT_EQ(enemy->getParam(1), 50000 - c.dealt) << c.amount;
        EXPECT_EQ(enemy->getVar(10), c.dealt) << "the counter stance sums what it took";
        ASSERT_FALSE(hud().getNumbers().empty());
        EXPECT_EQ(hud().getNumbers().back().value, c.dealt);
        EXPECT_EQ(hud().getNumbers().back().kind, BTL_NUMBER_HP_DAMAGE);
    }
    // Every HP number of a party member on a monster counts into the chain.
    EXPECT_EQ(battle->getHudMgr()->getChain()->getChainHits(), int32_t(std::size(cases)));
    EXPECT_EQ(battle->getBattleVar(BtlHudChain::kBestDamageValue), 1 + 1 + 9999 + 1 + 50 + 100);
}

TEST_F(BtlDamageTest, AFadedOutModelShowsNoNumberUnlessForcedButTheChainStillCounts) {
    ASSERT_NE(enemy->getModel(), nullptr);
    enemy->setModelColorNow(Vector4(1.0f, 1.0f, 1.0f, 0.0f));
    setHp(enemy, 500, 400);
    const size_t shown = hud().getNumbers().size();
    BtlDamageHp(damage->getContext(), member, enemy, 10, -1, true).run();
    EXPECT_EQ(enemy->getParam(1), 390);
    EXPECT_EQ(hud().getNumbers().size(), shown) << "nothing floats over an unseen model";
    EXPECT_EQ(battle->getHudMgr()->getChain()->getChainHits(), 1);
    BtlDamageRecoveryHp(damage->getContext(), enemy, 10).run();
    ASSERT_EQ(hud().getNumbers().size(), shown + 1) << "a heal's number is forced";
    EXPECT_EQ(hud().getNumbers().back().kind, BTL_NUMBER_HP_RECOVERY);
    enemy->setModelColorNow(Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    BtlDamageHp(damage->getContext(), member, enemy, 10, -1, true).run();
    EXPECT_EQ(hud().getNumbers().size(), shown + 2);
}

// A damage manager on a context of its own, with no HUD, camera or mode behind it: what the hits
// show is recorded as battle events, in order, and nothing reaches the battle's HUD.
TEST_F(BtlDamageTest, HitsOnABareContextAreRecordedAsEventsAndReachNoHud) {
    BattleContext context;
    BtlDamageMgr bare(&context);
    const size_t hudNumbers = hud().getNumbers().size();
    setHp(enemy, 500, 400);
    BtlDamageHp(&context, member, enemy, 30, -1, true).run();
    BtlDamageRecoveryHp(&context, enemy, 10).run();
    enemy->setModelColorNow(Vector4(1.0f, 1.0f, 1.0f, 0.0f));
    BtlDamageHp(&context, member, enemy, 5, -1, true).run();
    EXPECT_EQ(enemy->getParam(1), 375);

    struct Expected {
        BattleEventKind kind;
        BtlChara* source;
        int32_t code;
        int32_t value;
    };
    // The faded-out model gets no number for the second hit, but the chain still counts it.
    const Expected expected[] = {
        {BattleEventKind::NumberShown, nullptr, BTL_NUMBER_HP_DAMAGE, 30},
        {BattleEventKind::ChainHit, member, 0, 30},
        {BattleEventKind::NumberShown, nullptr, BTL_NUMBER_HP_RECOVERY, 10},
        {BattleEventKind::ChainHit, member, 0, 5},
    };
    const auto& events = context.events().all();
    ASSERT_EQ(events.size(), std::size(expected));
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].kind, expected[i].kind) << i;
        EXPECT_EQ(events[i].source, expected[i].source) << i;
        EXPECT_EQ(events[i].target, enemy) << i;
        EXPECT_EQ(events[i].code, expected[i].code) << i;
        EXPECT_EQ(events[i].value, expected[i].value) << i;
    }
    EXPECT_EQ(hud().getNumbers().size(), hudNumbers) << "the battle's HUD saw none of it";
    EXPECT_EQ(battle->getHudMgr()->getChain()->getChainHits(), 0);

    // Handed to the HUD, the records become its numbers and chain hits.
    battle->getHudMgr()->takeEvents(context.events());
    ASSERT_EQ(hud().getNumbers().size(), hudNumbers + 2);
    EXPECT_EQ(hud().getNumbers().back().kind, BTL_NUMBER_HP_RECOVERY);
    EXPECT_EQ(battle->getHudMgr()->getChain()->getChainHits(), 2);
}

TEST_F(BtlDamageTest, PoisonNeverLeavesLessThanOneHp) {
    setHp(member, 100, 30);
    BtlDamageHpPoison(damage->getContext(), nullptr, member, 500).run();
    EXPECT_EQ(member->getParam(1), 1);
    setHp(member, 100, 0);
    BtlDamageHpPoison(damage->getContext(), nullptr, member, 5).run();
    EXPECT_EQ(member->getParam(1), 0) << "a fallen character is not healed by a negative poison";
}

TEST_F(BtlDamageTest, RecoveryFollowsCurseAntiHealAndItsFloor) {
    struct Case {
        int32_t status;
        int32_t amount;
        int32_t hpAfter;
    };
    const Case cases[] = {{-1, 30, 80}, {-1, 0, 51}, {19, 30, 20}, {22, 30, 50}, {111, 30, 50}};
    for (const Case& c : cases) {
        setHp(member, 100, 50);
        member->clearAllStatus();
        if (c.status >= 0)
            member->addStatus(c.status, 1, 0, 0);
        BtlDamageRecoveryHp(damage->getContext(), member, c.amount).run();
        EXPECT_EQ(member->getParam(1), c.hpAfter) << "status " << c.status << " amount " << c.amount;
    }
}

TEST_F(BtlDamageTest, RevivalHealsAShareOfMaximumHpAndMarksTheFallen) {
    setHp(member, 301, 0);
    ASSERT_FALSE(member->isAlive());
    BtlDamageRevive revive(damage->getContext(), member, 50, true);
    revive.run();
    EXPECT_EQ(member->getParam(1), 150);
    EXPECT_EQ(member->getVar(26), 1);
    ASSERT_FALSE(hud().getMessages().empty());
    EXPECT_EQ(hud().getMessages().back().kind, 3);
    EXPECT_EQ(hud().getNumbers().back().value, 150);
    EXPECT_EQ(hud().getNumbers().back().kind, BTL_NUMBER_HP_RECOVERY);
}

TEST_F(BtlDamageTest, BuffsMapEffectsToStatusesAndAMaximumHpBuffHealsByTheOldMaximum) {
    setHp(member, 500, 200);
    BtlDamageBuff(damage->getContext(), member, member, 120, 0, 20, 3, 0).run();
    EXPECT_TRUE(member->hasStatus(42));
    EXPECT_EQ(member->getParam(1), 300);
    EXPECT_EQ(hud().getMessages().back().kind, 6);
    EXPECT_EQ(hud().getMessages().back().value, 100);

    const size_t shown = hud().getMessages().size();
    BtlDamageBuff(damage->getContext(), member, member, 63, 0, 0, 0, 0).run();
    EXPECT_FALSE(member->hasStatus(37)) << "value 0 and turns 0 add nothing";
    EXPECT_EQ(hud().getMessages().size(), shown);
    EXPECT_EQ(BtlDamageBuff::statusOfEffect(375), 37);
    EXPECT_EQ(BtlDamageBuff::statusOfEffect(500), -1);
}

TEST_F(BtlDamageTest, InstantDeathRollsItsChanceUnlessForced) {
    setHp(enemy, 100, 100);
    scriptRolls({50});
    BtlDamageDeath(damage->getContext(), enemy, 50, false).run();
    EXPECT_EQ(enemy->getParam(1), 100);
    EXPECT_EQ(hud().getMessages().back().kind, 37);
    BtlDamageDeath(damage->getContext(), enemy, 0, true).run();
    EXPECT_EQ(enemy->getParam(1), 0);
    EXPECT_EQ(hud().getMessages().back().kind, 42);
}

TEST_F(BtlDamageTest, AGuardAndACounterStanceSetTheirOwnCounterAndNameTheirCharacter) {
    BtlDamageAssistGuard(damage->getContext(), member, 40).run();
    EXPECT_EQ(member->getVar(7), 40);
    EXPECT_EQ(member->getVar(9), 0);
    EXPECT_EQ(battle->getBattleVar(13), member->getBattleId());
    BtlDamageAssistCounter counter(damage->getContext(), enemy, 1);
    counter.run();
    EXPECT_EQ(enemy->getVar(9), 1);
    EXPECT_EQ(enemy->getVar(7), 0);
    EXPECT_EQ(battle->getBattleVar(13), enemy->getBattleId());
    // Both are kinds of their own beside the other damage kinds.
    BtlDamage* kind = &counter;
    EXPECT_EQ(dynamic_cast<BtlDamageAssistGuard*>(kind), nullptr);
}

// ---- bad statuses ----

TEST_F(BtlDamageTest, TheTripletAddsItsStatusesWhenTheNumberAllowsAndAnnouncesBlindness) {
    BtlDamageStatus triplet(damage->getContext(), member, enemy, 36, 100, 3);
    triplet.run();
    const std::vector<std::pair<int32_t, int32_t>> expected = {{17, 3}, {20, 3}, {21, 3}};
    EXPECT_EQ(triplet.getPairs(), expected);
    EXPECT_TRUE(enemy->hasStatus(17) && enemy->hasStatus(20) && enemy->hasStatus(21));
    EXPECT_EQ(enemy->getVar(20), 1);
    ASSERT_EQ(hud().getMessages().size(), 1u);
    EXPECT_EQ(hud().getMessages()[0].kind, 33);

    BtlDamageStatus none(damage->getContext(), member, enemy, 36, 100, 0);
    none.run();
    EXPECT_TRUE(none.getPairs().empty()) << "poison, blindness and weakness need a number";
    EXPECT_EQ(hud().getMessages().back().kind, 37);
    BtlDamageStatus sleep(damage->getContext(), member, enemy, 31, 100, 0);
    EXPECT_EQ(sleep.getPairs().size(), 1u) << "sleep needs no number";
    EXPECT_TRUE(enemy->getFlag(BTL_FLAG_STATUS_INFLICTED));
}

TEST_F(BtlDamageTest, RandomPicksAreDistinctAndTheChanceFallsByStatus41Over78) {
    // Picks 7 of 8 (seal), 0 of 7 (sleep), 1 of 6 (slow); then three rolls of 0.
    scriptRolls({7, 7, 7, 0, 0, 0});
    BtlDamageStatus three(damage->getContext(), nullptr, enemy, 276, 100, 1);
    const std::vector<std::pair<int32_t, int32_t>> expected = {{16, 1}, {18, 1}, {23, 1}};
    EXPECT_EQ(three.getPairs(), expected);

    // The two replace each other within one list; a field action's list holds the second.
    enemy->addStatus(41, 30, 0, 0);
    enemy->getFieldActStatusList().add(78, 10);
    struct Case {
        int roll;
        size_t added;
    };
    for (const Case c : {Case{29, 1}, Case{30, 0}}) {
        scriptRolls({c.roll});
        BtlDamageStatus sleep(damage->getContext(), nullptr, enemy, 31, 50, 1);
        EXPECT_EQ(sleep.getPairs().size(), c.added) << "a chance of 50 becomes 30; roll " << c.roll;
    }
}

// A monster whose abilities the test names.
class ResistingChara final : public BtlChara {
public:
    ResistingChara(GameModeBattle* battle, std::vector<int32_t> abilities)
        : BtlChara(contextOf(battle)), abilities(std::move(abilities)) {}
    int32_t getSide() const override { return BTL_SIDE_MONSTER; }
    bool hasSkillEffect(int32_t id) const override {
        return std::find(abilities.begin(), abilities.end(), id) != abilities.end();
    }
    std::vector<int32_t> abilities;
};

TEST_F(BtlDamageTest, ResistancesStopTheirStatusesAndTerrorPassesTheResistanceToAll) {
    struct Case {
        std::vector<int32_t> abilities;
        int32_t effectId;
        // The status added, -1 when the step is resisted.
        int32_t status;
    };
    const Case cases[] = {
        {{184}, 31, -1}, {{184}, 32, -1}, {{184}, 33, -1}, {{184}, 34, -1}, {{184}, 35, -1},
        {{184}, 37, -1}, {{184}, 38, -1}, {{184}, 39, -1}, {{184}, 40, -1}, {{184}, 41, -1},
        {{184}, 42, 28}, {{184}, 43, -1}, {{184}, 44, -1}, {{171}, 32, -1}, {{171}, 33, 18},
        {{171}, 31, 16}, {{172}, 31, -1}, {{182}, 44, -1}, {{181}, 43, -1},
    };
    for (const Case& c : cases) {
        auto* target = createGameObject<ResistingChara>(battle, c.abilities);
        ASSERT_TRUE(charas().addChara(target));
        const size_t shown = hud().getMessages().size();
        const int32_t added = BtlRunStats::getStatusesAdded();
        const int32_t resisted = BtlRunStats::getStatusesResisted();
        const int32_t missed = BtlRunStats::getStatusesMissed();
        BtlDamageStatus status(damage->getContext(), member, target, c.effectId, 100, 1);
        status.run();
        EXPECT_EQ(status.wasResisted(), c.status == -1) << c.abilities[0] << " effect " << c.effectId;
        EXPECT_EQ(target->hasStatus(c.status), c.status != -1) << c.abilities[0] << " effect " << c.effectId;
        // The run's counts: one step, resisted or added.
        EXPECT_EQ(BtlRunStats::getStatusesResisted() - resisted, c.status == -1 ? 1 : 0) << c.effectId;
        EXPECT_EQ(BtlRunStats::getStatusesAdded() - added, c.status == -1 ? 0 : 1) << c.effectId;
        EXPECT_EQ(BtlRunStats::getStatusesMissed(), missed) << c.effectId;
        if (c.status == -1) {
            EXPECT_EQ(hud().getMessages().size(), shown) << "a resisted status shows nothing";
        }
    }
    // A step that fails its roll, and poison without its number, count as missed.
    auto* open = createGameObject<ResistingChara>(battle, std::vector<int32_t>{});
    ASSERT_TRUE(charas().addChara(open));
    const int32_t missed = BtlRunStats::getStatusesMissed();
    const int32_t added = BtlRunStats::getStatusesAdded();
    BtlDamageStatus(damage->getContext(), member, open, 35, 0, 1).run();
    BtlDamageStatus(damage->getContext(), member, open, 32, 100, 0).run();
    EXPECT_EQ(BtlRunStats::getStatusesMissed() - missed, 2);
    EXPECT_EQ(BtlRunStats::getStatusesAdded(), added);
    EXPECT_FALSE(open->hasStatus(20));
    EXPECT_FALSE(open->hasStatus(17));
    auto* fearless = createGameObject<ResistingChara>(battle, std::vector<int32_t>{184});
    ASSERT_TRUE(charas().addChara(fearless));
    // The character's query answers the resistance to everything for every code; terror's step
    // does not ask it (the table above lands terror on such a target).
    EXPECT_TRUE(fearless->resistsStatusCode(42));
    EXPECT_TRUE(fearless->resistsStatusCode(128));
    EXPECT_FALSE(open->resistsStatusCode(42));
}

// A party character whose passive effect totals the test names (column 0 and column 1).
class PassiveChara final : public BtlChara {
public:
    explicit PassiveChara(GameModeBattle* battle) : BtlChara(contextOf(battle)) {}
    bool hasSkillEffect(int32_t id) const override { return totals.count(id) != 0; }
    int32_t getSkillEffectTotal(int32_t id, int32_t column) const override {
        const auto it = totals.find(id);
        return it != totals.end() && column >= 0 && column < 2 ? it->second[size_t(column)] : 0;
    }
    std::map<int32_t, std::array<int32_t, 2>> totals;
};

TEST_F(BtlDamageTest, DivertedAndCrossRecoveredPointsShowAsNumbersOnTheCharacter) {
    auto* chara = createGameObject<PassiveChara>(battle);
    ASSERT_TRUE(charas().addChara(chara));
    chara->setBaseParam(3, 100);
    chara->setBaseParam(4, 50);
    chara->setParam(1, 100);
    chara->setParam(2, 50);
    // A fifth of the damage goes to MP; half of any HP or MP lost comes back as the other.
    chara->totals[213] = {20, 0};
    chara->totals[209] = {50, 0};
    hud().clearShown();
    int32_t amount = 40;
    chara->applyHpDamage(amount, false, 0, false);
    EXPECT_EQ(amount, 32);
    EXPECT_EQ(chara->getParam(1), 68);
    EXPECT_EQ(chara->getParam(2), 50) << "8 MP diverted, 16 recovered from the 32 HP lost";
    struct Number {
        int32_t kind;
        int32_t value;
    };
    // The diverted MP's own cross recovery shows before the diverted number itself.
    const Number expected[] = {{BTL_NUMBER_HP_RECOVERY, 4}, {BTL_NUMBER_MP_DAMAGE, 8}, {BTL_NUMBER_MP_RECOVERY, 16}};
    const std::vector<BtlHudDamage::Shown>& shown = hud().getNumbers();
    ASSERT_EQ(shown.size(), std::size(expected));
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].kind, expected[i].kind) << i;
        EXPECT_EQ(shown[i].value, expected[i].value) << i;
        EXPECT_EQ(shown[i].battleId, chara->getBattleId()) << i;
    }
    // Diversion to the turn (mode 1) shows no MP number.
    chara->totals.erase(209);
    chara->totals[213] = {20, 1};
    hud().clearShown();
    amount = 10;
    chara->applyHpDamage(amount, false, 0, false);
    EXPECT_TRUE(hud().getNumbers().empty());
}

// ---- modifiers and rates ----

struct ModifierFixture {
    BtlHitRecord request;
    // Skill index 0 is a damage skill of one enemy.
    ModifierFixture(BtlDamageMgr* damage, const BtlChara* user, const BtlChara* target, int32_t skillIndex = 0)
        : request(BtlDamageMgr::hitHandlerOf(damage)) {
        request.start(BtlHitRecord::kSourceSkill, skillIndex, user->getBattleId(), target->getBattleId(), 1);
        request.setTargets(0, 1);
    }
};

BtlEffectEntry entryOf(int32_t id, int32_t lo, int32_t hi) {
    BtlEffectEntry entry;
    entry.effectId = id;
    entry.firstRange[0] = lo;
    entry.firstRange[1] = hi;
    entry.secondRange[0] = lo;
    entry.secondRange[1] = hi;
    return entry;
}

TEST_F(BtlDamageTest, RatesHaveAFloorBeforeTheHitShareAndCriticalsMultiplyByOneAndAQuarter) {
    ModifierFixture f(damage, member, enemy);
    damage->getEffectList() = {entryOf(0, 10, 10)};
    damage->applyModifiers(member, enemy, f.request, 1.0f);
    EXPECT_FLOAT_EQ(damage->getEffectList()[0].rate, 1.0f);

    enemy->setFlag(BTL_FLAG_LAST_HIT, true);
    damage->applyModifiers(member, enemy, f.request, 1.0f);
    EXPECT_FLOAT_EQ(damage->getEffectList()[0].rate, 1.25f);
    enemy->setFlag(BTL_FLAG_LAST_HIT, false);

    member->addStatus(21, 100, 0, 0);
    damage->applyModifiers(member, enemy, f.request, 0.5f);
    EXPECT_FLOAT_EQ(damage->getEffectList()[0].rate, 0.15f * 0.5f);
    // An effect applied once per group keeps its rate whole.
    damage->getEffectList() = {entryOf(2, 10, 10)};
    damage->applyModifiers(member, enemy, f.request, 0.5f);
    EXPECT_FLOAT_EQ(damage->getEffectList()[0].rate, 0.15f);
}

TEST_F(BtlDamageTest, ACapOfZeroStopsPercentBonusesButNotTheFlatOne) {
    ModifierFixture f(damage, member, enemy);
    // Fixed damage (cap 0) and the damage family (cap 9999) beside a +50 % and a +7 modifier.
    damage->getEffectList() = {entryOf(2, 10, 10), entryOf(0, 10, 20), entryOf(340, 50, 50), entryOf(339, 7, 7)};
    damage->applyModifiers(member, enemy, f.request, 1.0f);
    const BtlEffectEntry& fixed = damage->getEffectList()[0];
    EXPECT_EQ(fixed.workRange[0], 17);
    EXPECT_EQ(fixed.workRange[1], 17);
    EXPECT_EQ(fixed.workRange[2], 10) << "the second range takes no flat bonus";
    const BtlEffectEntry& family = damage->getEffectList()[1];
    EXPECT_EQ(family.workRange[0], 15 + 7);
    EXPECT_EQ(family.workRange[1], 30 + 7);
    // The +50 % of the power modifier also raises the attack percent of the rate.
    EXPECT_FLOAT_EQ(family.rate, 1.5f);
}

TEST_F(BtlDamageTest, TheHealPowerUpCountsInBothColumnsAndAFixIdOnlyInTheFlatOne) {
    ModifierFixture f(damage, member, enemy);
    // A heal (21) beside the heal power-up 342 (+20 % and +20) and the ether-gated flat 355 whose
    // gate (ether >= 0 without a gauge) holds: +5 flat, no percent.
    damage->getEffectList() = {entryOf(21, 10, 10), entryOf(342, 20, 20), entryOf(355, 0, 0)};
    damage->getEffectList()[2].secondRange[0] = damage->getEffectList()[2].secondRange[1] = 5;
    damage->applyModifiers(member, enemy, f.request, 1.0f);
    EXPECT_EQ(damage->getEffectList()[0].workRange[0], 12 + 20 + 5);
}

TEST_F(BtlDamageTest, SlashGuardZeroesTheFactorAndUsesACountOnTheGroupsLastHit) {
    // Not the plain attack, so the member's own attack attributes stay out.
    ModifierFixture f(damage, member, enemy, 5);
    BtlEffectEntry slash = entryOf(0, 10, 10);
    slash.attribute = 4;
    enemy->addStatus(14, 20, 0, 0);  // slash weak (1.25)
    EXPECT_FLOAT_EQ(damage->attributeFactor(member, enemy, f.request, slash), 1.25f);
    slash.attribute = 5;
    EXPECT_FLOAT_EQ(damage->attributeFactor(member, enemy, f.request, slash), 1.0f);
    slash.attribute = 4;
    enemy->addStatus(9, 2, 0, 0);
    EXPECT_FLOAT_EQ(damage->attributeFactor(member, enemy, f.request, slash), 0.0f);
    EXPECT_EQ(enemy->getStatusValue(9), 1);
    damage->attributeFactor(member, enemy, f.request, slash);
    EXPECT_FALSE(enemy->hasStatus(9));
}

// ---- power adjustments ----

TEST_F(BtlDamageTest, PowerAdjustmentsOfTheDamageFamily) {
    // A field action lists every character: the member and four monsters.
    for (int32_t i = 0; i < 3; ++i)
        charas().createMonster(0);
    BtlHitRecord field(BtlDamageMgr::hitHandlerOf(damage));
    field.start(BtlHitRecord::kSourceFieldAction, 0, -1, -1, 1);
    damage->setupAction(field);
    ASSERT_EQ(damage->getTargetList().size(), 5u);
    setHp(enemy, 100, 50);
    enemy->addStatus(17, 1, 0, 0);
    enemy->addStatus(20, 1, 0, 0);
    enemy->addStatus(50, 1, 0, 0);
    struct Case {
        int32_t id;
        int32_t power;
        int32_t second;
        int32_t adjusted;
    };
    const Case cases[] = {
        {14, 100, 0, 20},   // split over five targets
        {16, 100, 50, 200}, // (5 - 1) x 50 / 100 = 2
        {16, 100, 20, 0},   // 4 x 20 / 100 = 0
        {8, 10, 0, 40},     // three statuses in 16 .. 101
        {13, 10, 20, 20},   // 10 + min (10, 20 x 100 / 50)
        {318, 10, 99, 10},  // no paralysis
        {1, 10, 99, 10},    // no adjustment
    };
    for (const Case& c : cases)
        EXPECT_EQ(damage->adjustPower(member, enemy, c.id, c.power, c.second, 1.0f, 0), c.adjusted) << c.id;
    enemy->addStatus(26, 1, 0, 0);
    EXPECT_EQ(damage->adjustPower(member, enemy, 318, 10, 99, 1.0f, 0), 99);
    // 11: 1 % of 150 MP is a whole 1 before the rate doubles it: 10 + trunc (2 ^ 0.8).
    member->setParam(4, 150);
    member->setParam(2, 150);
    EXPECT_EQ(damage->adjustPower(member, enemy, 11, 10, 1, 2.0f, 0), 11);
    member->setParam(2, 1);
    EXPECT_EQ(damage->adjustPower(member, enemy, 11, 10, 1, 2.0f, 0), 11) << "no more than the MP left: 1 ^ 0.8";
    member->setParam(2, 0);
    EXPECT_EQ(damage->adjustPower(member, enemy, 11, 10, 1, 2.0f, 0), 10);
    setHp(enemy, 100, 0);
    EXPECT_EQ(damage->adjustPower(member, enemy, 13, 10, 20, 1.0f, 0), 10);
}

TEST_F(BtlDamageTest, ThePartyPlanGivesTheLinkRateTheOverdriveCountAndTheTimelineTheTimeLeft) {
    BtlPartyList* plan = battle->getPartyList();
    ASSERT_NE(plan, nullptr);
    // Before any skill was prepared the plan holds no actions: the acting character counts as one.
    EXPECT_EQ(damage->adjustPower(member, enemy, 314, 10, 5, 1.0f, 0), 10);
    plan->setMaximum(4);
    plan->addActions(3);
    plan->takeSnapshot();
    EXPECT_EQ(damage->adjustPower(member, enemy, 314, 10, 5, 1.0f, 0), 20) << "10 + 5 x (3 - 1)";

    // The chain's step scales every entry's rate: 1.0, 1.5, 1.8, 2.0.
    BtlHitRecord request(BtlDamageMgr::hitHandlerOf(damage));
    request.start(BtlHitRecord::kSourceSkill, 0, member->getBattleId(), enemy->getBattleId(), 1);
    const BtlEffectEntry entry = entryOf(0, 10, 10);
    const float expected[] = {1.0f, 1.5f, 1.8f};
    for (float rate : expected) {
        float attribute = 0.0f;
        const float r = damage->effectiveRate(member, enemy, request, entry, attribute);
        ASSERT_NE(attribute, 0.0f);
        EXPECT_FLOAT_EQ(r / (entry.rate * attribute), rate) << "step " << plan->getStep();
        plan->advanceStep(1);
    }

    // Without a current timeline entry there is no time left: 9 keeps its power and 25 counts 5.
    BtlTimeline* timeline = battle->getTimeline();
    ASSERT_EQ(timeline->getCurrent(), nullptr);
    EXPECT_EQ(damage->adjustPower(member, enemy, 9, 100, 10, 1.0f, 0), 100);
    timeline->build(&charas());
    bool turn = false;
    for (int32_t i = 0; i < 1000 && !turn; ++i)
        turn = timeline->advance(0.1f);
    ASSERT_TRUE(turn);
    ASSERT_NE(timeline->getCurrent(), nullptr);
    timeline->getCurrent()->repeats = 3;
    EXPECT_EQ(damage->adjustPower(member, enemy, 9, 100, 10, 1.0f, 0), 70) << "100 - 10 x 3";
}

TEST_F(BtlDamageTest, TheCriticalRollNeedsACriticalSkillAndMarksTheTarget) {
    BtlChara* attacker = charas().createMonster(60);
    ASSERT_NE(attacker, nullptr);
    attacker->setParam(7, 0);
    attacker->setParam(8, 0);
    member->setParam(7, 500);
    member->setParam(8, 0);
    // Its first skill deals damage (criticals apply); its second damages MP (they do not).
    scriptRolls({0});
    attacker->rollStatusHit(member, 0, 0);
    EXPECT_TRUE(member->getFlag(BTL_FLAG_LAST_HIT));
    EXPECT_EQ(attacker->getVar(24), 1);
    scriptRolls({99});
    attacker->rollStatusHit(member, 0, 0);
    EXPECT_FALSE(member->getFlag(BTL_FLAG_LAST_HIT)) << "a chance of about 33";
    member->setFlag(BTL_FLAG_LAST_HIT, true);
    scriptRolls({0});
    attacker->rollStatusHit(member, 0, 1);
    EXPECT_FALSE(member->getFlag(BTL_FLAG_LAST_HIT));
}

// Growth entry 5 on one character's skill gives it effect 397.
struct OneGrowth {
    static inline int32_t chara = -1;
    static inline int32_t skill = -1;
    static SkillGrowth::Slots slots(int32_t charaId, int32_t skillId) {
        return charaId == chara && skillId == skill ? SkillGrowth::Slots{5, -1, -1} : SkillGrowth::Slots{-1, -1, -1};
    }
    static void effects(int32_t entry, int32_t, std::vector<RandomRange>& list) {
        if (entry != 5)
            return;
        RandomRange r;
        r.act = 397;
        r.min1 = r.max1 = 4;
        list.push_back(r);
    }
};

// The effect list of an action is the character's own: the skill's two records, then a party
// member's growth; a monster whose skill was replaced (variable 30) uses the replacement's.
TEST_F(BtlDamageTest, AnActionsEffectsAreTheCharactersOwnList) {
    const auto acts = [&] {
        std::vector<int32_t> ids;
        for (const BtlEffectEntry& entry : damage->getEffectList())
            ids.push_back(entry.effectId);
        return ids;
    };
    const auto recordActs = [](int32_t skillId) {
        std::vector<RandomRange> records;
        appendSkillEffectRecords(skillId, records);
        std::vector<int32_t> ids;
        for (const RandomRange& r : records)
            ids.push_back(r.act);
        return ids;
    };
    charas().setActor(member);
    battle->getCmdSelect()->build(0, 0);
    OneGrowth::chara = member->getCharaId();
    OneGrowth::skill = UserDataParty::getMember(0)->getSkillIdAt(0);
    SkillGrowth::setSource({&OneGrowth::slots, &OneGrowth::effects});
    BtlHitRecord& grown = member->startHit(BtlHitRecord::kSourceSkill, 0, enemy->getBattleId(), 1);
    damage->setupAction(grown);
    std::vector<int32_t> expected = recordActs(member->getSkillId(0));
    ASSERT_EQ(expected.size(), 2u) << "both slots, empty ones included";
    expected.push_back(397);
    EXPECT_EQ(acts(), expected);
    EXPECT_EQ(damage->getEffectList().back().firstRange[0], 4);
    SkillGrowth::resetSource();

    // Any skill of the table whose records differ from the monster's own.
    int32_t replacement = -1;
    for (int32_t id = 0; id < 1000 && replacement < 0; ++id)
        if (!recordActs(id).empty() && recordActs(id) != recordActs(enemy->getSkillId(0)))
            replacement = id;
    ASSERT_GE(replacement, 0);
    enemy->setVar(30, replacement);
    charas().setActor(enemy);
    BtlHitRecord& replaced = enemy->startHit(BtlHitRecord::kSourceSkill, 0, member->getBattleId(), 1);
    damage->setupAction(replaced);
    EXPECT_EQ(acts(), recordActs(replacement));
}

TEST_F(BtlDamageTest, OutOfRangeNumbersAndEmptyListsFailSafely) {
    charas().setActor(member);
    battle->getCmdSelect()->build(0, 0);
    // A skill index the member does not have: no effects, and the hit check reads the empty
    // slots as missed.
    BtlHitRecord& request = member->startHit(BtlHitRecord::kSourceSkill, 9999, enemy->getBattleId(), 1);
    request.setTargets(0, 1);
    damage->setupAction(request);
    EXPECT_TRUE(damage->getEffectList().empty());
    EXPECT_EQ(damage->checkHit(member, enemy, request), 1);
    setHp(enemy, 100, 100);
    enemy->setVar(1, 0);
    request.hit(0, 0, 1.0f);
    EXPECT_EQ(enemy->getParam(1), 100);

    // An action whose target is gone leaves nothing of the one before it.
    BtlHitRecord& valid = member->startHit(BtlHitRecord::kSourceSkill, 0, enemy->getBattleId(), 1);
    damage->setupAction(valid);
    ASSERT_FALSE(damage->getEffectList().empty());
    BtlHitRecord& orphan = member->startHit(BtlHitRecord::kSourceSkill, 0, 77, 1);
    damage->setupAction(orphan);
    EXPECT_TRUE(damage->getEffectList().empty());
    EXPECT_TRUE(damage->getTargetList().empty());

    // A field action number outside the table: no effects, every character listed.
    BtlHitRecord field(BtlDamageMgr::hitHandlerOf(damage));
    field.start(BtlHitRecord::kSourceFieldAction, 36, -1, -1, 1);
    damage->setupAction(field);
    EXPECT_TRUE(damage->getEffectList().empty());
    EXPECT_EQ(damage->getTargetList().size(), 2u);
    field.start(BtlHitRecord::kSourceFieldAction, -1, -1, -1, 1);
    damage->setupAction(field);
    EXPECT_TRUE(damage->getEffectList().empty());

    // A splash with no targets keeps its power rather than dividing by zero.
    damage->clearLists();
    EXPECT_EQ(damage->adjustPower(member, enemy, 14, 80, 0, 1.0f, 0), 80);
    EXPECT_EQ(damage->adjustPower(member, enemy, 16, 80, 50, 1.0f, 0), 80 * ((0 - 1) * 50 / 100));
}

TEST_F(BtlDamageTest, AFieldActionTakesEveryFighterThroughTheCommandSelectionAndNeverMisses) {
    member->setVar(1, 1);
    enemy->setVar(1, 1);
    BtlHitRecord field(BtlDamageMgr::hitHandlerOf(damage));
    field.start(BtlHitRecord::kSourceFieldAction, 0, -1, -1, 1);
    damage->setupAction(field);
    const std::vector<BtlChara*> both = {member, enemy};
    EXPECT_EQ(damage->getTargetList(), both);
    EXPECT_EQ(battle->getCmdSelect()->getTargets(), both) << "the selection holds the field action's targets";
    EXPECT_EQ(member->getVar(1), 0);
    EXPECT_EQ(enemy->getVar(1), 0);
    EXPECT_EQ(damage->getTargetInfo().scope, 2);
}

TEST_F(BtlDamageTest, TheSkillEventAnalyserCountsTheHitMarkers) {
    BtlEventAnalyzer analyzer(BtlCharaActionSkill::referenceModels(contextOf(battle)));
    EXPECT_EQ(analyzer.getCount(), 0);
    const std::vector<std::vector<uint32_t>> commands = {
        {0x73000001u, 10000u, 0u}, {0x73000001u, 10000u, 1u}, {0x73000001u, 10001u, 4u}, {0x73000002u, 10000u, 0u}};
    for (const std::vector<uint32_t>& words : commands) {
        EventCmdArgList cmd;
        cmd.assign(words.data(), words.size());
        analyzer.analyzeCommand(cmd);
    }
    EXPECT_EQ(analyzer.getCount(), 2) << "markers of kinds 0 and 4";

    // Character references: 10000 the actor, 10001 the target; any other number names nobody.
    charas().setActor(member);
    charas().setTarget(enemy);
    ASSERT_NE(member->getModel(), nullptr);
    const EventAnalyzer& slot = analyzer;
    EXPECT_EQ(slot.getCharaModel(10000), member->getModel());
    EXPECT_EQ(slot.getCharaModel(10001), enemy->getModel());
    EXPECT_EQ(slot.getCharaModel(member->getBattleId()), nullptr);
    EXPECT_EQ(slot.getCharaModel(10002), nullptr);
    EXPECT_EQ(EventAnalyzer().getCharaModel(10000), nullptr);
}

// ---- a whole hit ----

class BtlDamageHitTest : public BtlDamageTest {
protected:
    void SetUp() override {
        BtlDamageTest::SetUp();
        charas().setActor(member);
        battle->getCmdSelect()->build(0, 0);
        request = &member->startHit(BtlHitRecord::kSourceSkill, 0, enemy->getBattleId(), 1);
        request->setTargets(0, 1);
    }
    BtlHitRecord* request = nullptr;
};

TEST_F(BtlDamageHitTest, TheHitChanceComesFromSpeedAndLuckAndAMissShowsItsMessage) {
    damage->setupAction(*request);
    ASSERT_EQ(damage->getTargetList().size(), 1u);
    ASSERT_EQ(damage->getEffectList().size(), 2u);
    EXPECT_EQ(damage->getEffectList()[0].effectId, 0);
    member->setParam(7, 100);
    member->setParam(8, 30);
    enemy->setParam(7, 40);
    enemy->setParam(8, 15);
    // 100 + ((200 + 45) / 3 - (80 + 10) / 3) / 5 = 110.33
    EXPECT_EQ(damage->checkHit(member, enemy, *request), 0);
    EXPECT_EQ(request->getHitPercent(), 110);

    member->setParam(7, 0);
    member->setParam(8, 0);
    enemy->setParam(7, 500);
    enemy->setParam(8, 0);
    scriptRolls({40});
    const int32_t miss = damage->checkHit(member, enemy, *request);
    EXPECT_EQ(request->getHitPercent(), 33);
    EXPECT_EQ(miss, 1);
    enemy->setVar(1, miss);
    setHp(enemy, 500, 500);
    request->hit(0, 0, 1.0f);
    EXPECT_EQ(enemy->getParam(1), 500);
    EXPECT_EQ(hud().getMessages().back().kind, 37);
    EXPECT_EQ(member->getVar(25), 1);
}

TEST_F(BtlDamageHitTest, DamageIsAttackOverHalfTheDefenceTimesThePowerAndAQuarterOnTheParty) {
    damage->setupAction(*request);
    enemy->setVar(1, 0);
    setHp(enemy, 999, 999);
    member->setParam(5, 50);
    enemy->setParam(6, 20);
    // Power 400 .. 420: the roll 5 picks 405; (50 - 10) x 405 / 100 = 162.
    scriptRolls({5, 0});
    request->hit(0, 0, 1.0f);
    EXPECT_EQ(enemy->getParam(1), 999 - 162);
    EXPECT_EQ(hud().getNumbers().back().value, 162);
    EXPECT_FALSE(request->isRunning());

    // Equal attack and half defence: the base is 1.
    request = &member->startHit(BtlHitRecord::kSourceSkill, 0, enemy->getBattleId(), 1);
    request->setTargets(0, 1);
    damage->setupAction(*request);
    member->setParam(5, 10);
    scriptRolls({0, 0});
    request->hit(0, 0, 1.0f);
    EXPECT_EQ(enemy->getParam(1), 999 - 162 - 1);

    // An encounter monster's attack on a party member: a quarter of (ATK - DEF / 2) x power.
    BtlChara* attacker = charas().createMonster(60);
    ASSERT_NE(attacker, nullptr);
    charas().setActor(attacker);
    battle->getCmdSelect()->build(0, 0);
    setHp(member, 500, 500);
    attacker->setParam(5, 60);
    member->setParam(6, 40);
    member->setVar(1, 0);
    BtlHitRecord& attack = attacker->startHit(BtlHitRecord::kSourceSkill, 0, member->getBattleId(), 1);
    attack.setTargets(0, 1);
    damage->setupAction(attack);
    ASSERT_EQ(damage->getTargetList().size(), 1u);
    ASSERT_EQ(damage->getEffectList()[0].effectId, 0) << "the encounter monster's first skill";
    scriptRolls({0, 0});
    attack.hit(0, 0, 1.0f);
    // (60 - 20) x 0.25 x 400 / 100 = 40
    EXPECT_EQ(member->getParam(1), 460);
}

TEST_F(BtlDamageHitTest, AnEtherChargeCutsTheNextMonsterActionsDamageAndIsSpentByIt) {
    BtlChara* attacker = charas().createMonster(60);
    ASSERT_NE(attacker, nullptr);
    setHp(member, 500, 500);
    attacker->setParam(5, 60);
    member->setParam(6, 40);
    // A full charge (100 / 6 points at rate 6) evaluated as the monster's turn begins: half the
    // damage is cut.
    BtlEtherMgr& ether = *battle->getEtherMgr();
    ether.setLevel(BtlEtherMgr::kChargeKind, 2);
    ether.computeRates();
    ether.updateEnabled();
    ether.setGauge(100.0f);
    ether.selectKind(BtlEtherMgr::kChargeKind);
    for (int32_t i = 0; i < 600; ++i)
        ether.update(1.0f / 60.0f);
    ether.endSelection();
    ether.onMonsterTurn();
    ASSERT_FLOAT_EQ(ether.getChargeBonus(), 50.0f);
    const float gauge = ether.getGauge();

    auto attack = [&]() {
        // The attack's blinding refreshes the member's figures from its own; each blow meets DEF 40.
        member->setParam(6, 40);
        charas().setActor(attacker);
        battle->getCmdSelect()->build(0, 0);
        member->setVar(1, 0);
        BtlHitRecord& hit = attacker->startHit(BtlHitRecord::kSourceSkill, 0, member->getBattleId(), 1);
        hit.setTargets(0, 1);
        damage->setupAction(hit);
        scriptRolls({0, 0});
        hit.hit(0, 0, 1.0f);
    };
    // (60 - 20) x 0.25 x 400 / 100 = 40, halved.
    attack();
    EXPECT_EQ(member->getParam(1), 480);
    const auto& messages = hud().getMessages();
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const auto& m) { return m.kind == 36; }))
        << "the cut is told";
    EXPECT_EQ(ether.getCharge(), 0.0f) << "the action's last hit spends the charge";
    EXPECT_FLOAT_EQ(ether.getGauge(), gauge) << "a normal charge gives nothing back";
    // The next turn's evaluation finds no charge: the next blow lands whole.
    ether.onMonsterTurn();
    EXPECT_EQ(ether.getChargeBonus(), 0.0f);
    attack();
    EXPECT_EQ(member->getParam(1), 440);
}

TEST_F(BtlDamageHitTest, AMemberAnswersAFellowMembersOwnSkillButNotACommand) {
    // The voice rows find their members through the party table.
    ASSERT_TRUE(PartyData::getInstance()->loadAll());
    ASSERT_TRUE(writeDemoBattleVoiceTables(demoSink()));
    ASSERT_TRUE(BattleVoiceTable::getInstance()->loadAll());
    BtlChara* fellow = charas().findByBattleId(charas().createPartyChara(1, 1));
    ASSERT_NE(fellow, nullptr);
    // The forced skill gives every index a skill, so the command slots can be reached; the
    // skill is aimed at the acting member's own side.
    member->setVar(30, member->getSkillId(0));
    battle->getCmdSelect()->build(3, 0);
    struct Case {
        int32_t skillIndex;
        bool answers;
    };
    for (const Case& c : {Case{44, true}, Case{43, false}}) {
        fellow->setVoiceSlot(-1, -1, -1);
        setHp(fellow, 999, 999);
        fellow->setVar(1, 0);
        BtlHitRecord& hit = member->startHit(BtlHitRecord::kSourceSkill, c.skillIndex, fellow->getBattleId(), 1);
        hit.setTargets(0, 1);
        damage->setupAction(hit);
        ASSERT_EQ(damage->getTargetList().size(), 1u) << c.skillIndex;
        ASSERT_EQ(damage->getTargetList()[0], fellow);
        scriptRolls({});
        hit.hit(0, 0, 1.0f);
        // The answer is spoken when the step's events reach the voices. Kind 15 is rows 45 .. 47.
        battle->deliverBattleEvents();
        const int32_t row = fellow->getVoiceNo();
        EXPECT_EQ(row >= 45 && row <= 47, c.answers) << c.skillIndex << " row " << row;
    }
    BattleVoiceTable::releaseInstance();
}

TEST_F(BtlDamageHitTest, EffectRowsChangeTheTargetTheAttackerAndTheEther) {
    struct Row {
        int32_t id;
        int32_t k1;
        int32_t k2;
        // What the row left, read after the hit.
        bool (*check)(const BtlChara* member, const BtlChara* enemy, float ether);
        const char* what;
    };
    const Row rows[] = {
        {2, 30, 0, [](const BtlChara*, const BtlChara* e, float) { return e->getParam(1) == 470; }, "fixed damage"},
        {3, 10, 0, [](const BtlChara*, const BtlChara* e, float) { return e->getParam(1) == 450; }, "10 % of 500"},
        {5, 7, 0, [](const BtlChara*, const BtlChara* e, float) { return e->getParam(2) == 43; }, "MP damage"},
        {130, 0, 0, [](const BtlChara*, const BtlChara* e, float) { return e->getParam(1) == 0 && !e->isAlive(); },
         "absolute death"},
        {63, 10, 3, [](const BtlChara*, const BtlChara* e, float) { return e->hasStatus(37); }, "attack buff"},
        {70, 10, 3, [](const BtlChara*, const BtlChara* e, float) { return e->getStatusValue(70) == -10; },
         "attack debuff"},
        {112, 5, 0,
         [](const BtlChara* m, const BtlChara* e, float) {
             return e->getStatusValue(98) == -5 && m->getStatusValue(93) == 5;
         },
         "attack drain"},
        {101, 25, 0, [](const BtlChara*, const BtlChara* e, float) { return e->getVar(11) == 25; }, "instant avoid"},
        {104, 40, 0, [](const BtlChara*, const BtlChara* e, float) { return e->getVar(7) == 40; }, "damage cut"},
        {310, 10, 0, [](const BtlChara*, const BtlChara*, float ether) { return ether == 30.0f; }, "ether up"},
        {311, 10, 0, [](const BtlChara*, const BtlChara*, float ether) { return ether == 10.0f; }, "ether down"},
    };
    for (const Row& row : rows) {
        battle->getEtherMgr()->setGauge(20.0f);
        enemy->clearAllStatus();
        member->clearAllStatus();
        enemy->setVar(1, 0);
        setHp(enemy, 500, 500);
        enemy->setParam(2, 50);
        request = &member->startHit(BtlHitRecord::kSourceSkill, 0, enemy->getBattleId(), 1);
        request->setTargets(0, 1);
        damage->setupAction(*request);
        BtlEffectEntry entry = entryOf(row.id, row.k1, row.k1);
        entry.secondRange[0] = entry.secondRange[1] = row.k2;
        damage->getEffectList() = {entry};
        request->hit(0, 0, 1.0f);
        EXPECT_TRUE(row.check(member, enemy, battle->getEtherMgr()->getGauge())) << row.what;
    }
}

TEST_F(BtlDamageHitTest, RowsReachTheFieldActionRecordTheBossPhaseTheKnockBackAndTheSupports) {
    auto applyRow = [&](BtlChara* attacker, BtlChara* target, int32_t id, int32_t k1, int32_t k2) {
        charas().setActor(attacker);
        battle->getCmdSelect()->build(0, 0);
        target->setVar(1, 0);
        BtlHitRecord& hit = attacker->startHit(BtlHitRecord::kSourceSkill, 0, target->getBattleId(), 1);
        hit.setTargets(0, 1);
        damage->setupAction(hit);
        ASSERT_EQ(damage->getTargetList().size(), 1u);
        BtlEffectEntry entry = entryOf(id, k1, k1);
        entry.secondRange[0] = entry.secondRange[1] = k2;
        damage->getEffectList() = {entry};
        hit.hit(0, 0, 1.0f);
    };
    // 226: the field action manager is asked for field action k1, on the party's slot when a
    // party member asked; it starts once the attacker's hits end.
    applyRow(member, enemy, 226, 7, 0);
    ASSERT_TRUE(battle->getFieldActMgr()->hasPending());
    EXPECT_EQ(battle->getFieldActMgr()->getPendingSide(), 1);
    EXPECT_EQ(battle->getFieldActMgr()->getPendingId(), 7);
    applyRow(enemy, member, 226, 4, 0);
    EXPECT_EQ(battle->getFieldActMgr()->getPendingSide(), 0);
    EXPECT_EQ(battle->getFieldActMgr()->getPendingId(), 4);

    // 270: outside a boss battle the phase is refused; in one it moves on and asks for the change.
    applyRow(member, enemy, 270, 0, 0);
    EXPECT_EQ(battle->getChainCount(), 0);
    EXPECT_FALSE(battle->getEtherMgr()->getChainFlag());
    setBossBattle(true);
    applyRow(member, enemy, 270, 0, 0);
    EXPECT_EQ(battle->getChainCount(), 1);
    EXPECT_TRUE(battle->getEtherMgr()->getChainFlag());

    // 144 at link level 3 (step 3) sends back by 1.4 x the roll.
    BtlTimeline* timeline = battle->getTimeline();
    timeline->build(&charas());
    BtlPartyList* plan = battle->getPartyList();
    plan->setMaximum(4);
    plan->advanceStep(2);
    ASSERT_EQ(plan->getStep(), 3);
    const float before = timeline->getEntryWait(enemy, false);
    applyRow(member, enemy, 144, 100, 0);
    EXPECT_FLOAT_EQ(timeline->getEntryWait(enemy, false), before + 140.0f);
    plan->resetStep();

    // 312 and 327 move a party member's support charge by a hundred units a point, within
    // 0 .. its limit. The member with the longest charge of the demo table shows the scale.
    ASSERT_TRUE(writeDemoPartyTables(demoSink()));
    ASSERT_TRUE(PartyData::getInstance()->loadAll());
    int32_t longest = 0;
    for (int32_t id = 1; id < 16; ++id)
        if (BtlSupportChara(member, id).getChargeLimit() > BtlSupportChara(member, longest).getChargeLimit())
            longest = id;
    auto* support = createGameObject<BtlSupportChara>(member, longest);
    member->addSupport(support);
    const float limit = support->getChargeLimit();
    ASSERT_GT(limit, 0.0f);
    const float up = std::min(300.0f, limit);
    applyRow(enemy, member, 312, 3, 0);
    EXPECT_FLOAT_EQ(support->getCharge(), up);
    applyRow(enemy, member, 327, 1, 0);
    EXPECT_FLOAT_EQ(support->getCharge(), std::max(up - 100.0f, 0.0f));
    applyRow(enemy, member, 327, 5, 0);
    EXPECT_FLOAT_EQ(support->getCharge(), 0.0f) << "the charge never goes below empty";
}

TEST_F(BtlDamageHitTest, AGroupOfFourHitsSettlesTheFallOnItsLastHit) {
    damage->setupAction(*request);
    enemy->setVar(1, 0);
    setHp(enemy, 999, 100);
    member->setParam(5, 50);
    enemy->setParam(6, 20);
    request->setHitCount(4);
    // Each hit carries a quarter: (40 x 400 / 100) x 0.25 = 40, so the third leaves 0 HP.
    for (int32_t i = 0; i < 3; ++i) {
        scriptRolls({0, 0});
        request->hit(0, 0, 1.0f);
        EXPECT_TRUE(enemy->isAlive()) << "the alive flag waits for the group's last hit";
    }
    EXPECT_EQ(enemy->getParam(1), 0);
    EXPECT_EQ(enemy->getVar(35), 100) << "the damage of hits 1 to 3 is carried";
    EXPECT_EQ(battle->getBattleVar(23), -1);
    scriptRolls({0, 0});
    request->hit(0, 0, 1.0f);
    EXPECT_FALSE(enemy->isAlive());
    EXPECT_EQ(enemy->getVar(35), 0);
    EXPECT_EQ(enemy->getVar(19), 1);
    EXPECT_EQ(battle->getBattleVar(23), BTL_SIDE_MONSTER);
    EXPECT_EQ(battle->getBattleVar(24), member->getBattleId());
}

// A fallen target is reached only by a list with a revival or a phase shift, and one that comes
// back takes the revival hook; mode 3 hits one listed target per hit event.
TEST_F(BtlDamageHitTest, FallenTargetsTheReviveHookAndOneRandomTargetPerHit) {
    damage->setupAction(*request);
    enemy->setVar(1, 0);
    setHp(enemy, 100, 0);
    ASSERT_FALSE(enemy->isAlive());
    damage->getEffectList() = {entryOf(0, 400, 400)};
    request->hit(0, 0, 1.0f);
    EXPECT_TRUE(hud().getNumbers().empty()) << "nothing else reaches a fallen character";

    BtlChara* fallen = charas().findByBattleId(charas().createPartyChara(1, 1));
    ASSERT_NE(fallen, nullptr);
    setHp(fallen, 100, 0);
    fallen->setVar(1, 0);
    ASSERT_FALSE(fallen->isAlive());
    BtlHitRecord revive(BtlDamageMgr::hitHandlerOf(damage));
    revive.start(BtlHitRecord::kSourceSkill, 0, member->getBattleId(), fallen->getBattleId(), 1);
    revive.setTargets(0, 1);
    damage->setupAction(revive);
    damage->getTargetList() = {fallen};
    damage->getEffectList() = {entryOf(131, 50, 50)};
    revive.hit(0, 0, 1.0f);
    EXPECT_TRUE(fallen->isAlive());
    EXPECT_GT(fallen->getParam(1), 0);

    // Three listed monsters, mode 3: each hit event reaches exactly one of them.
    std::vector<BtlChara*> listed = {charas().createMonster(0), charas().createMonster(0), charas().createMonster(0)};
    for (BtlChara* m : listed) {
        ASSERT_NE(m, nullptr);
        setHp(m, 999, 999);
        m->setVar(1, 0);
    }
    member->setParam(5, 50);
    for (int32_t hit = 0; hit < 3; ++hit) {
        BtlHitRecord one(BtlDamageMgr::hitHandlerOf(damage));
        one.start(BtlHitRecord::kSourceSkill, 0, member->getBattleId(), listed[0]->getBattleId(), 1);
        one.setTargets(3, 1);
        damage->setupAction(one);
        damage->getTargetList() = listed;
        damage->getEffectList() = {entryOf(0, 400, 400)};
        std::vector<int32_t> before;
        for (const BtlChara* m : listed)
            before.push_back(m->getParam(1));
        scriptRolls({hit, 0, 0});
        one.hit(0, 0, 1.0f);
        int32_t struck = 0;
        for (size_t i = 0; i < listed.size(); ++i)
            struck += listed[i]->getParam(1) < before[i] ? 1 : 0;
        EXPECT_EQ(struck, 1) << hit;
    }
}

// On a group's last hit a weak point that dealt damage says message 4; a resisted hit says 35
// even when it dealt nothing.
TEST_F(BtlDamageHitTest, WeakAndResistedHitsSayTheirMessages) {
    damage->setupAction(*request);
    enemy->setVar(1, 0);
    setHp(enemy, 999, 999);
    member->setParam(5, 50);
    BtlEffectEntry slash = entryOf(0, 400, 400);
    slash.attribute = 4;
    enemy->addStatus(14, 20, 0, 0); // slash weak
    damage->getEffectList() = {slash};
    scriptRolls({0, 0});
    request->hit(0, 0, 1.0f);
    ASSERT_LT(enemy->getParam(1), 999);
    ASSERT_FALSE(hud().getMessages().empty());
    EXPECT_EQ(hud().getMessages().back().kind, 4);

    BtlHitRecord& guarded = member->startHit(BtlHitRecord::kSourceSkill, 0, enemy->getBattleId(), 1);
    guarded.setTargets(0, 1);
    damage->setupAction(guarded);
    enemy->addStatus(9, 2, 0, 0); // slash guard: the factor is 0
    damage->getEffectList() = {slash};
    const int32_t hp = enemy->getParam(1);
    scriptRolls({0, 0});
    guarded.hit(0, 0, 1.0f);
    EXPECT_EQ(enemy->getParam(1), hp);
    EXPECT_EQ(hud().getMessages().back().kind, 35);
}

} // namespace
