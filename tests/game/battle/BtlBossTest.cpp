// The boss: the boss table's loading rules, the boss types of the monsters, the body and its
// parts with their macros, the phase start, the result skill's file and the music boundaries.
#include "battle/model/BtlBoss.h"

#include <gtest/gtest.h>

#include "BattleHudFixtures.h"
#include "BattleTestSupport.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "TableXml.h"
#include "battle/model/chara/BtlCharaMonster.h"
#include "core/rules/MonsterDataManager.h"
#include "data/battle/EnemyXml.h"
#include "data/tags/TagTables.h"
#include "event/EventCmdArgList.h"
#include "battle/model/BtlCmdSelect.h"
#include "battle/model/BtlDamageMgr.h"
#include "battle/model/chara/BtlHitRecord.h"
#include "battle/presentation/stage/BtlField.h"
#include "battle/model/BtlFieldActMgr.h"
#include "battle/flow/state/BtlStateBreakDownBoss.h"
#include "battle/flow/state/BtlStateReviveBoss.h"
#include "battle/flow/state/BtlStateStartInterval.h"
#include "battle/model/BtlSkillEffect.h"
#include "event/chara/Chara.h"
#include "field/battle/BattleSetupFactory.h"
#include "SmallModeTestSupport.h"

namespace {

// Looks the name up from the number, so the table text built below follows the tag tables instead
// of repeating their strings. A value with no name gives the empty string passed as the fallback.
std::string tagOf(TagGroup group, int32_t value) { return getTagName(group, value, ""); }

constexpr uint32_t kTimeWait = 0x70000001u;

class BtlBossTest : public btltest::BattleTest {
protected:
    // The tests call makeBattle() before using this, directly or through SetUp(), because it
    // dereferences the battle's boss.
    BtlBoss& boss() { return *battle->getBoss(); }
    // A macro file that keeps its event alive for a second, so that it shows as queued.
    void writeMacro(int32_t macro) { writeEventFile(btlskill::macroPath(macro), {kTimeWait, 100, ECT_END}); }
    // Counts whatever the manager holds at that moment, so the tests take a value before the call
    // and compare with before + 1 instead of expecting a fixed number.
    int32_t queuedEvents() { return manager->getEventManager()->getEventCount(); }
};

// A record opens a run when its type name is known and differs from the current one; other records
// add a phase to the run that is open. Here type 3 collects the second to fifth records and the
// last one, which gives five phases, while types 4 and 5 get one record each.
TEST_F(BtlBossTest, BossRecordsFormPhasesOfTheLastNamedType) {
    const std::string type3 = tagOf(TagGroup::Boss, 3);
    TableXml xml;
    // Before any named type: the phase goes to row 0.
    xml.row().set("btlboss_type", "").set("enter_macro", tagOf(TagGroup::SkillCommon, 5));
    xml.row().set("btlboss_type", type3).set("main", "true").set("dead_macro", tagOf(TagGroup::SkillCommon, 7))
        .set("enter_macro", tagOf(TagGroup::SkillCommon, 8)).set("party_wait", "yes")
        .set("field", "BTL_FIELD_BF_POINT05").set("bgm", tagOf(TagGroup::Bgm, 3)).set("weather", "WEATHER_LIGHT_RAIN")
        .set("time", "TIME_PART_NIGHT_IN_HOME").set("boss_pos", "1,2,3");
    // The same type again continues the run: its main flag is not looked at.
    xml.row().set("btlboss_type", type3).set("main", "FALSE").set("enter_macro", "NOT_A_MACRO")
        .set("field", "BTL_FIELD_BF_POINT99").set("weather", "WEATHER_SNOW");
    // Neither an empty name nor an unknown one closes the run: both records become phases of type
    // 3, at indices 2 and 3.
    xml.row().set("btlboss_type", "");
    xml.row().set("btlboss_type", "BOSS_NOT_IN_THE_TABLE");
    xml.row().set("btlboss_type", tagOf(TagGroup::Boss, 4)).set("main", "FALSE");
    xml.row().set("btlboss_type", tagOf(TagGroup::Boss, 5)).set("main", "0");
    // A later run of type 3 overwrites its flag and macro and appends.
    xml.row().set("btlboss_type", type3).set("main", "false").set("dead_macro", "");
    writeTable(BtlBossTable::getPath(1), xml);

    BtlBossTable& table = *BtlBossTable::getInstance();
    ASSERT_TRUE(table.loadBosses());
    const BtlBossRow* row0 = table.getBoss(0);
    ASSERT_NE(row0, nullptr);
    // Row 0 holds a phase although no record named its type, so a row's type has to be checked
    // apart from its phase list.
    EXPECT_EQ(row0->type, -1);
    ASSERT_EQ(row0->phases.size(), 1u);
    EXPECT_EQ(row0->phases[0].enterMacro, 5);

    const BtlBossRow* row3 = table.getBoss(3);
    ASSERT_NE(row3, nullptr);
    EXPECT_EQ(row3->type, 3);
    // The last run of type 3 decides both values: "false" replaced "true", and the empty
    // dead_macro replaced 7 with -1. The middle record's "FALSE" had no part in it, since it
    // continued a run.
    EXPECT_FALSE(row3->main);
    EXPECT_EQ(row3->deadMacro, -1);
    ASSERT_EQ(row3->phases.size(), 5u);
    // The later run appended its phase and left the first one as it was, so the values of the
    // first type 3 record are still found at index 0.
    const BtlBossPhase& first = row3->phases[0];
    EXPECT_EQ(first.enterMacro, 8);
    EXPECT_TRUE(first.partyWait);
    EXPECT_EQ(first.field, 5);
    EXPECT_EQ(first.bgm, 3);
    EXPECT_EQ(first.weather, 2);
    EXPECT_EQ(first.time, 5);
    EXPECT_FLOAT_EQ(first.bossPos[2], 3.0f);
    // boss_pos lists three numbers, "1,2,3"; the fourth component stays 0.
    EXPECT_FLOAT_EQ(first.bossPos[3], 0.0f);
    // Names that do not resolve turn into -1 one by one and do not drop the phase. The music was
    // not given at all and reads -1 as well, so the two cases cannot be told apart afterwards.
    EXPECT_EQ(row3->phases[1].enterMacro, -1);
    EXPECT_EQ(row3->phases[1].field, -1);
    EXPECT_EQ(row3->phases[1].weather, -1);
    EXPECT_EQ(row3->phases[1].bgm, -1);
    // With five phases the valid indices run from 0 to 4; 5 and -1 give null instead of the
    // nearest phase.
    EXPECT_NE(table.getPhase(3, 4), nullptr);
    EXPECT_EQ(table.getPhase(3, 5), nullptr);
    EXPECT_EQ(table.getPhase(3, -1), nullptr);

    EXPECT_FALSE(table.getBoss(4)->main);  // "FALSE" in capitals
    EXPECT_TRUE(table.getBoss(5)->main);   // "0" is not false
    // Type 6 is inside the table but no record named it: the row exists, with type -1 and no
    // phases. Type 21 and type -1 lie outside and give null, so a non-null row does not yet mean a
    // loaded boss.
    EXPECT_EQ(table.getBoss(6)->type, -1);
    EXPECT_TRUE(table.getBoss(6)->phases.empty());
    EXPECT_EQ(table.getPhase(6, 0), nullptr);
    EXPECT_EQ(table.getBoss(21), nullptr);
    EXPECT_EQ(table.getBoss(-1), nullptr);

    // A file that does not parse fails the load and keeps what the last load stored.
    writeTableText(BtlBossTable::getPath(1), "<root><row btlboss_type=");
    EXPECT_FALSE(table.loadBosses());
    // Still the five phases of the first load. Parsing must therefore succeed before the stored
    // rows are touched.
    EXPECT_EQ(table.getBoss(3)->phases.size(), 5u);
    // Without the field points the whole table fails, before the boss file is read.
    EXPECT_FALSE(table.load());
}

// Covers the fixed mapping from monster to boss type first, then how the boss object takes it
// over, and last what makes the battle count as a boss battle.
TEST_F(BtlBossTest, BossMonstersSetTheTypeAndTheBodyOthersChangeNothing) {
    // Pairs of monster and expected type. Monsters 39 and 42 share type 9, so the type cannot be
    // turned back into one monster; 1, 60 and -1 belong to no boss and give -1.
    const int32_t types[][2] = {{0, 1},  {4, 2},  {8, 3},  {12, 4}, {19, 5},  {26, 6}, {31, 7},
                                {36, 8}, {39, 9}, {42, 9}, {45, 10}, {1, -1}, {60, -1}, {-1, -1}};
    for (const auto& t : types)
        EXPECT_EQ(BtlBoss::bossTypeOfMonster(t[0]), t[1]) << t[0];
    makeBattle();
    EXPECT_EQ(boss().getBossType(), -1);
    EXPECT_FALSE(boss().isBossBattle());
    boss().setBossByMonster(0);
    // Monster 60 has no boss type, so this call must leave the boss set by monster 0 alone. Were
    // it to store -1, an ordinary monster created after the boss would wipe the boss out.
    boss().setBossByMonster(60);
    EXPECT_EQ(boss().getBossType(), 1);
    EXPECT_EQ(boss().getBossCharaId(), MonsterDataManager::getCharaId(0));
    // A type without a loaded row is no boss battle; the row's main flag decides.
    EXPECT_FALSE(boss().isBossBattle());
    setBossBattle(false);
    EXPECT_FALSE(boss().isBossBattle());
    setBossBattle(true);
    EXPECT_TRUE(boss().isBossBattle());
}

// The result has three meanings: a slot below the part count is a part, the part count itself is
// the body, and -1 is a monster that does not belong to the boss.
TEST_F(BtlBossTest, PartIndicesStopAtTheFirstEmptySlotAndTheBodyAnswersTheCount) {
    makeBattle();
    EXPECT_EQ(boss().findPartIndex(5), -1);  // no parts record
    EnemyPartsRecord record;
    record.monster = 7;
    record.partMonster.fill(-1);
    record.partMonster[0] = 5;
    record.partMonster[1] = 6;
    record.partMonster[3] = 9;  // behind the end of the list
    // The boss keeps the pointer and does not copy the record: the slots changed further down show
    // up in the next search. The record must therefore live as long as it is searched.
    boss().setPartsRecord(&record);
    // The slots read 5, 6, -1, 9, so the list ends at index 2. The body, monster 7, answers 2; 9
    // sits behind the gap and is not found, just like 8, which is nowhere in the record.
    const int32_t cases[][2] = {{5, 0}, {6, 1}, {7, 2}, {9, -1}, {8, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(boss().findPartIndex(c[0]), c[1]) << c[0];
    // With no empty slot left, the end of the array ends the list. The body then answers 7, one
    // past the last slot, and monster 16 is found in slot 6 as 10 + 6.
    for (int32_t i = 0; i < BtlBoss::kPartSlots; ++i)
        record.partMonster[size_t(i)] = 10 + i;
    EXPECT_EQ(boss().findPartIndex(7), 7);
    EXPECT_EQ(boss().findPartIndex(16), 6);
}

// Puts a boss body with one attached part on the stage, ready for the tests of the body, its parts
// and the phase start. The derived fixture below widens it to three parts.
class BtlBossBodyTest : public BtlBossTest {
protected:
    void SetUp() override {
        BtlBossTest::SetUp();
        makeBattle();
        // Done before the body is created, so that the boss type and its table row are in place
        // when the body and its part arrive.
        setBossBattle(true);
        body = addBoss(10);  // the demo boss's body
        ASSERT_NE(body, nullptr);
        part = charas().createBossPart(kDemoBossPartMonster);
        ASSERT_NE(part, nullptr);
        // Creating the part does not yet tie it to this body; the attachment does, and the tests
        // that ask whose part it is rely on it.
        body->attachPart(part);
        // Break and repair macros are looked up through this record, so the tests below would have
        // nothing to find without it.
        ASSERT_NE(boss().getPartsRecord(), nullptr);
    }
    BtlChara* body = nullptr;
    BtlChara* part = nullptr;
};

// The second argument of isBossBody() widens the question from the body alone to the body and its
// parts, whereas isBossPart() leaves the body out. A null character answers false to all three.
TEST_F(BtlBossBodyTest, TheBodyAndItsPartsAreToldApart) {
    BtlChara* member = addParty(0, 0, 10);
    // Monster 60 has no boss type, so it stands for an ordinary enemy beside the boss.
    BtlChara* other = charas().createMonster(60);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(boss().getBossChara(), body);
    struct Case {
        const char* what;
        const BtlChara* chara;
        bool body, bodyOrPart, part;
    };
    const Case cases[] = {{"body", body, true, true, false},       {"part", part, false, true, true},
                          {"member", member, false, false, false}, {"other monster", other, false, false, false},
                          {"nobody", nullptr, false, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(boss().isBossBody(c.chara, false), c.body) << c.what;
        EXPECT_EQ(boss().isBossBody(c.chara, true), c.bodyOrPart) << c.what;
        EXPECT_EQ(boss().isBossPart(c.chara), c.part) << c.what;
    }
    EXPECT_EQ(boss().getRepairMacro(part), kDemoBossRepairMacro);
    EXPECT_TRUE(boss().acceptsRevival(part));
    // The body answers the part count, a slot with no repair macro.
    EXPECT_EQ(boss().getRepairMacro(body), -1);
    // A party member is not in the parts record at all, so its -1 comes from the failed search and
    // not from an empty macro slot.
    EXPECT_EQ(boss().getRepairMacro(member), -1);
    EXPECT_FALSE(boss().isMob13cBody());
}

// The doubling depends on both the target and the effect: an ordinary monster takes the offensive
// effect at 1, and a heal on the body stays at 1 too.
TEST_F(BtlBossBodyTest, OffensiveEffectsTakeDoubleOnTheBodyAndItsParts) {
    BtlChara* member = addParty(0, 0, 10);
    BtlChara* other = charas().createMonster(60);
    ASSERT_NE(other, nullptr);
    BtlDamageMgr* damage = battle->getDamageMgr();
    // One request, aimed at the part, serves all the cases. The factor has to follow the target
    // handed to effectiveRate(), or the other monster would be doubled as well.
    BtlHitRecord request(BtlDamageMgr::hitHandlerOf(damage));
    request.start(BtlHitRecord::kSourceSkill, 0, member->getBattleId(), part->getBattleId(), 1);
    BtlEffectEntry offensive;
    offensive.effectId = 0;  // the damage family
    // Copied from the offensive entry, so the two differ in the effect id and nothing else.
    BtlEffectEntry heal = offensive;
    heal.effectId = 21;
    struct Case {
        const char* what;
        BtlChara* target;
        const BtlEffectEntry* entry;
        float factor;
    };
    const Case cases[] = {{"body", body, &offensive, 2.0f},
                          {"part", part, &offensive, 2.0f},
                          {"other monster", other, &offensive, 1.0f},
                          {"a heal on the body", body, &heal, 1.0f}};
    for (const Case& c : cases) {
        float attribute = 0.0f;
        // The rate already contains the attribute factor, which comes back through the last
        // argument. Dividing by it leaves the boss factor alone, whatever attribute each target
        // has; the check for zero keeps that division valid.
        const float rate = damage->effectiveRate(member, c.target, request, *c.entry, attribute);
        ASSERT_NE(attribute, 0.0f) << c.what;
        EXPECT_FLOAT_EQ(rate / attribute, c.factor) << c.what;
    }
}

// Three conditions are tried in turn: a living part, a fallen part's body and null are refused,
// and a fallen part whose slot has a macro is accepted.
TEST_F(BtlBossBodyTest, OnlyAFallenPartWithABreakMacroBreaks) {
    writeMacro(kDemoBossBreakMacro);
    EXPECT_FALSE(boss().playPartBreak(part)) << "alive";
    part->setFlag(BTL_FLAG_ALIVE, false);
    EXPECT_FALSE(boss().playPartBreak(body)) << "the body is no part with a macro";
    // Taken after the refused calls, so the difference of one belongs to the accepted call alone.
    const int32_t before = queuedEvents();
    ASSERT_TRUE(boss().playPartBreak(part));
    EXPECT_EQ(queuedEvents(), before + 1);
    // The macro runs with the body as the actor and the broken part as its target. A caller that
    // still needs the previous pair has to save it first, as BtlStateBreakDownBoss does.
    EXPECT_EQ(charas().getActor(), body);
    EXPECT_EQ(charas().getTarget(), part);
    EXPECT_FALSE(boss().playPartBreak(nullptr));
}

// startPhase() does more than queue the macro: it marks and places the body, sets actor and target
// and puts the party back to its normal size and places.
TEST_F(BtlBossBodyTest, APhaseStartsWithTheBodyInPlaceAndItsEnterMacro) {
    BtlChara* members[3];
    for (int32_t i = 0; i < 3; ++i) {
        members[i] = addParty(i, i, 10);
        ASSERT_NE(members[i], nullptr);
        // Scale 2 and position 5 are deliberately off. Left at their defaults, the members would
        // pass the checks below even if the phase start never reset them.
        members[i]->getModel()->setScale(Vector3(2.0f, 2.0f, 2.0f));
        members[i]->setModelPosition(Vector3(5.0f, 0.0f, 5.0f));
    }
    writeMacro(kDemoBossEnterMacro);
    const int32_t before = queuedEvents();
    ASSERT_TRUE(boss().startPhase(members[0], members[1], members[2]));
    EXPECT_EQ(queuedEvents(), before + 1);
    EXPECT_TRUE(body->getFlag(BTL_FLAG_BOSS_CORE));
    EXPECT_EQ(charas().getActor(), body);
    // The first member passed in becomes the target, so the order of the arguments matters.
    EXPECT_EQ(charas().getTarget(), members[0]);
    // Home and current position must both move. With the home left behind, a later return to it
    // would take the body off its phase position.
    EXPECT_FLOAT_EQ(body->getModelHomePosition().getZ(), -300.0f);
    EXPECT_FLOAT_EQ(body->getModelPosition().getZ(), -300.0f);
    EXPECT_EQ(battle->getBattleVar(41), 0);
    for (BtlChara* member : members) {
        EXPECT_FLOAT_EQ(member->getModel()->getScale().getX(), 1.0f);
        EXPECT_FLOAT_EQ(member->getModelPosition().getX(), member->getModelHomePosition().getX());
    }
    EXPECT_TRUE(boss().hasPhase());
}

// A body with three parts (demo monsters 1, 2 and 3), each with a break macro; the first part
// alone has a repair macro.
class BtlBossStatesTest : public BtlBossBodyTest {
protected:
    // Replaces the record that came with the demo body by one with known slots, so the break and
    // repair cases do not depend on the demo data beyond the macro numbers.
    void SetUp() override {
        BtlBossBodyTest::SetUp();
        member = addParty(0, 0, 10);
        ASSERT_NE(member, nullptr);
        record.monster = 0;
        // The part list ends at the first -1, so the unused slots must hold it. After the loop
        // they read 1, 2, 3, -1 and so on.
        record.partMonster.fill(-1);
        record.breakSkill.fill(-1);
        record.repairSkill.fill(-1);
        record.emissiveGroup.fill(-1);
        // The base fixture has already created and attached the first part. Creating it again
        // would put a fourth part on the stage and upset the five targets counted below.
        parts[0] = part;
        for (int32_t i = 0; i < 3; ++i) {
            record.partMonster[size_t(i)] = 1 + i;
            record.breakSkill[size_t(i)] = kDemoBossBreakMacro;
            if (i > 0) {
                parts[i] = charas().createBossPart(1 + i);
                ASSERT_NE(parts[i], nullptr);
                body->attachPart(parts[i]);
            }
        }
        record.repairSkill[0] = kDemoBossRepairMacro;
        // The boss reads this record through the pointer, which is why it is a member of the
        // fixture and not a local of SetUp().
        boss().setPartsRecord(&record);
        writeMacro(kDemoBossBreakMacro);
        writeMacro(kDemoBossRepairMacro);
    }
    // The action that just ended aimed at everyone: the body, the member and the parts, the parts
    // in their order.
    void targetAllParts() {
        battle->getCmdSelect()->selectAllTargets(0);
        std::vector<BtlChara*> partTargets;
        for (BtlChara* target : battle->getCmdSelect()->getTargets())
            if (target->getBody() == body)
                partTargets.push_back(target);
        // Body, member and three parts make five. The order of the parts is checked as well,
        // because the state that breaks them walks the targets in that order.
        ASSERT_EQ(battle->getCmdSelect()->getTargets().size(), 5u);
        ASSERT_EQ(partTargets, std::vector<BtlChara*>(std::begin(parts), std::end(parts)));
    }
    // Gives the state a transition resets to, or -1 for any other action, including none. A state
    // that is still waiting therefore never matches an expected id.
    static int32_t resetTo(const BtlState& state) {
        int32_t action = 0;
        int32_t id = -1;
        state.getTransition(action, id);
        return action == BTL_TRANSITION_RESET ? id : -1;
    }
    EnemyPartsRecord record;
    BtlChara* parts[3] = {};
    BtlChara* member = nullptr;
};

// Parts 0 and 2 have fallen and part 1 stands. Entering breaks part 0, the update after its macro
// skips to part 2, and the update after that one finds nothing left and moves on: two macros in
// all.
TEST_F(BtlBossStatesTest, FallenPartsBreakOneAfterAnotherInTargetOrder) {
    targetAllParts();
    parts[0]->setFlag(BTL_FLAG_ALIVE, false);
    parts[2]->setFlag(BTL_FLAG_ALIVE, false);
    // Each break overwrites actor and target. This pair is what the state has to bring back at the
    // end, so it is chosen to differ from the body and part that the macros use.
    charas().setActor(member);
    charas().setTarget(body);
    const int32_t before = queuedEvents();
    BtlStateBreakDownBoss state(battle);
    state.enter();
    EXPECT_FALSE(state.hasTransition());
    EXPECT_TRUE(state.isWaitingEvent());
    EXPECT_EQ(charas().getTarget(), parts[0]);
    EXPECT_EQ(charas().getActor(), body);
    EXPECT_TRUE(state.update(0.1f));
    EXPECT_EQ(charas().getTarget(), parts[0]) << "waits for the macro";
    // The first macro ended: the living second part is passed over, the third breaks.
    state.setWaitingEvent(false);
    state.update(0.1f);
    EXPECT_EQ(charas().getTarget(), parts[2]);
    EXPECT_EQ(queuedEvents(), before + 2);
    EXPECT_FALSE(state.hasTransition());
    // The test clears the wait by hand in place of the event ending. One more update is needed
    // before the state asks for its transition.
    state.setWaitingEvent(false);
    state.update(0.1f);
    EXPECT_EQ(resetTo(state), BtlStateBreakDownBoss::kEscapeSupportState);
    EXPECT_EQ(charas().getActor(), member);
    EXPECT_EQ(charas().getTarget(), body);
}

// Both cases finish inside enter(), without an update, and must leave the queue and the acting
// pair untouched.
TEST_F(BtlBossStatesTest, NoFallenPartOrADecidedBattleGoesOnAtOnce) {
    targetAllParts();
    charas().setActor(member);
    charas().setTarget(parts[1]);
    const int32_t before = queuedEvents();
    BtlStateBreakDownBoss standing(battle);
    standing.enter();
    EXPECT_EQ(resetTo(standing), BtlStateBreakDownBoss::kEscapeSupportState);
    EXPECT_EQ(charas().getActor(), member);
    EXPECT_EQ(charas().getTarget(), parts[1]);
    EXPECT_EQ(queuedEvents(), before);
    // Won: the fallen parts are not looked at.
    parts[0]->setFlag(BTL_FLAG_ALIVE, false);
    battle->setBattleVar(22, 1);
    BtlStateBreakDownBoss decided(battle);
    decided.enter();
    EXPECT_EQ(resetTo(decided), BtlStateBreakDownBoss::kEscapeSupportState);
    // The part had fallen, yet nothing was collected: the outcome is checked before the targets
    // are.
    EXPECT_EQ(decided.getPendingCount(), 0u);
    EXPECT_EQ(queuedEvents(), before);
}

// Two things are needed for the extra turn: the revived flag and a repair macro in the part's
// slot. If either is missing, the state returns at once and queues no action.
TEST_F(BtlBossStatesTest, ARevivedPartWithARepairMacroPlaysItAsItsTurn) {
    struct Case {
        const char* what;
        int32_t part;
        bool revived;
        int32_t next;
    };
    const Case cases[] = {{"revived with a repair macro", 0, true, BtlStateReviveBoss::kExecCommandState},
                          {"revived without one", 1, true, BtlStateReviveBoss::kReturnSupportState},
                          {"not revived", 0, false, BtlStateReviveBoss::kReturnSupportState}};
    for (const Case& c : cases) {
        BtlChara* chara = parts[c.part];
        // Part 0 appears in two cases. Clearing its queue keeps the action queued by the first
        // from failing the empty check of the last.
        chara->getActionQueue().clear();
        chara->setFlag(BTL_FLAG_REVIVED, c.revived);
        charas().setActor(chara);
        charas().setTarget(member);
        BtlStateReviveBoss state(battle);
        state.enter();
        if (c.next == BtlStateReviveBoss::kReturnSupportState) {
            EXPECT_EQ(resetTo(state), c.next) << c.what;
            EXPECT_TRUE(chara->getActionQueue().isEmpty()) << c.what;
            continue;
        }
        EXPECT_FALSE(state.hasTransition()) << c.what;
        EXPECT_EQ(state.getRepairMacro(), kDemoBossRepairMacro);
        ASSERT_NE(chara->getCurrentAction(), nullptr);
        // The queued action aims at the part itself, and the target and chosen target set before
        // are replaced to match it.
        EXPECT_EQ(chara->getCurrentAction()->getTargetId(), chara->getBattleId());
        EXPECT_EQ(charas().getTarget(), chara);
        EXPECT_EQ(charas().getChosenTarget(), chara);
        const int32_t before = queuedEvents();
        // enter() prepares the action and the first update plays the macro; further updates do
        // nothing until the wait is cleared.
        state.update(0.1f);
        EXPECT_EQ(queuedEvents(), before + 1);
        EXPECT_TRUE(state.isWaitingEvent());
        state.update(0.1f);
        EXPECT_FALSE(state.hasTransition()) << "waits for the macro";
        state.setWaitingEvent(false);
        state.update(0.1f);
        EXPECT_EQ(resetTo(state), c.next) << c.what;
    }
}

TEST_F(BtlBossStatesTest, TheRepairWaitsForTheHudFrameToSlideOut) {
    // Ties the layout system to the scope of the test: the destructor also runs when a fatal
    // assertion leaves the function early, so the layouts do not leak into the next test.
    struct LayoutsRegistered {
        LayoutsRegistered() { btlhudtest::addBasicLayout(); }
        ~LayoutsRegistered() { ambrix::AXLayoutSystem::destroyInstance(); }
    } layouts;
    BtlHudMgr* hud = battle->getHudMgr();
    ASSERT_NE(hud, nullptr);
    if (!hud->isLoaded())
        hud->load();
    parts[0]->setFlag(BTL_FLAG_REVIVED, true);
    charas().setActor(parts[0]);
    BtlStateReviveBoss state(battle);
    state.enter();
    ASSERT_TRUE(hud->isBasicOutPlaying()) << "the frame slides out";
    const int32_t before = queuedEvents();
    int32_t frames = 0;
    // At most 120 steps of 1/60 second, two seconds in all. A frame that never finished sliding
    // would fail the checks after the loop instead of hanging the test.
    for (; frames < 120 && !state.isWaitingEvent(); ++frames) {
        // Sampled before the state's update, because that is the value the state sees; the HUD
        // moves on afterwards. If the macro started in this step, the frame must already have been
        // gone.
        const bool hiding = hud->isBasicOutPlaying();
        state.update(1.0f / 60.0f);
        EXPECT_TRUE(!state.isWaitingEvent() || !hiding) << "frame " << frames;
        hud->update(1.0f / 60.0f);
    }
    // A macro started by the first update would leave the count at 1, so more than 1 proves that
    // at least one update passed without it.
    EXPECT_GT(frames, 1) << "the macro waited for the frame";
    EXPECT_TRUE(state.isWaitingEvent());
    EXPECT_EQ(queuedEvents(), before + 1);
    EXPECT_EQ(state.getPhase(), 1);
}

TEST_F(BtlBossTest, TheIntervalBeforeTheNextPhaseTakesTheMonstersStatusEffectsAway) {
    makeBattle();
    battle->start();
    BtlChara* member = addParty(0, 0, 10);
    BtlChara* monster = addMonster(5);
    ASSERT_NE(member, nullptr);
    ASSERT_NE(monster, nullptr);
    // Unlike resetTo() above, this accepts any kind of transition and gives -1 when the state asks
    // for none.
    const auto requested = [](const BtlState& state) {
        int32_t action = -1;
        int32_t id = -1;
        state.getTransition(action, id);
        return action == BTL_TRANSITION_NONE ? -1 : id;
    };
    // Without a boss the interval goes straight on to the reflect selection.
    BtlStateStartInterval plain(battle);
    plain.enter();
    EXPECT_EQ(requested(plain), BtlStateStartInterval::kReflectState);
    setBossBattle(true);
    ASSERT_TRUE(boss().hasPhase());
    // One status each from an ordinary skill and one from the field-action phase.
    monster->addStatus(16, 10, 0, 3);
    member->addStatus(16, 10, 0, 3);
    // Statuses added while the field actions run are marked apart from ordinary ones. Both kinds
    // must be tried, since a clean-up that looked at one kind alone would leave status 17 on the
    // monster.
    battle->getFieldActMgr()->setRunning(true);
    monster->addStatus(17, 10, 0, 3);
    member->addStatus(17, 10, 0, 3);
    battle->getFieldActMgr()->setRunning(false);
    ASSERT_TRUE(monster->hasStatus(17));
    BtlStateStartInterval phase(battle);
    phase.enter();
    EXPECT_EQ(requested(phase), -1) << "the state stays for the reload";
    EXPECT_FALSE(monster->hasStatus(16));
    EXPECT_FALSE(monster->hasStatus(17));
    EXPECT_TRUE(member->hasStatus(16)) << "the party keeps its own";
    EXPECT_TRUE(member->hasStatus(17));
    battle->finish();
}

// Each operation reports false instead of failing, first with no boss set and then with a boss
// whose body is absent, so callers can fall back on the result alone.
TEST_F(BtlBossTest, WithoutABossOrItsBodyNoPhaseOperationRuns) {
    makeBattle();
    BtlChara* member = addParty(0, 0, 10);
    EXPECT_FALSE(boss().startPhase(member, nullptr, nullptr));
    EXPECT_FALSE(boss().placeBossForPhase());
    EXPECT_FALSE(boss().playDeadMacro());
    EXPECT_FALSE(boss().playResultSkill());
    EXPECT_FALSE(boss().playPhaseMusic());
    EXPECT_FALSE(boss().hasPhase());
    EXPECT_FALSE(boss().createStage(true));
    // A boss whose body is not on the stage: nothing is placed and the ordinary start plays.
    setBossBattle(true);
    EXPECT_EQ(boss().getBossChara(), nullptr);
    // Whether there is a phase depends on the boss and its table, not on the body. A true result
    // here does not promise that placing the boss will work.
    EXPECT_TRUE(boss().hasPhase());
    EXPECT_FALSE(boss().placeBossForPhase());
    EXPECT_FALSE(boss().startPhase(member, nullptr, nullptr));
    EXPECT_EQ(charas().getActor(), nullptr);
}

// The chain count is the index of the phase. The demo table has two, so counts 0 and 1 find one,
// and 2 finds none although the boss and its body are there.
TEST_F(BtlBossTest, LaterPhasesComeFromTheChainCount) {
    ASSERT_TRUE(writeDemoBattleBossTable(demoSink()));
    ASSERT_TRUE(BtlBossTable::getInstance()->loadBosses());
    for (int32_t chain : {0, 1, 2}) {
        // The chain count belongs to the setup a battle is created with, so each count gets a
        // battle of its own, destroyed at the end of the pass.
        BtlSetupData* setup = createBattleSetup(0);
        setup->setChainCount(chain);
        GameModeBattle* phase = createGameObject<GameModeBattle>(manager, setup, nullptr);
        phase->start();
        // The boss is set before its body is created, the same order as in the body fixture.
        phase->getBoss()->setBossByMonster(kDemoBossMonster);
        BtlChara* body = phase->getCharaMgr()->createMonster(kDemoBossMonster);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(phase->getBoss()->hasPhase(), chain < 2) << chain;
        EXPECT_EQ(phase->getBoss()->placeBossForPhase(), chain < 2) << chain;
        if (chain == 1) {
            EXPECT_FLOAT_EQ(body->getModelHomePosition().getZ(), -450.0f);
            // The part of the second phase joined its body.
            EXPECT_EQ(body->getParts().size(), 1u);
            // The phase's own stage (point 4) is built in place of the encounter's.
            EXPECT_TRUE(phase->getBoss()->createStage(false));
            ASSERT_NE(phase->getField(), nullptr);
            EXPECT_EQ(phase->getField()->getStageId(), 4);
        }
        destroyGameObject(phase);
    }
}

TEST_F(BtlBossTest, TheResultSkillFileIsNamedByTheBossGroupAndThePhase) {
    struct Case {
        int32_t type, chain;
        const char* name;
    };
    // Types 1 and 3 share one group name. The number at the end is 13 plus the chain count for 0
    // to 2, so chain 1 gives 14, and chain 3 falls to 0. Types 11 and -1 have no group.
    const Case cases[] = {{1, 0, "skill/Skill_MONSTER_MOB10A_BODY_13.ebd"},
                          {3, 1, "skill/Skill_MONSTER_MOB10A_BODY_14.ebd"},
                          {5, 2, "skill/Skill_MONSTER_MOB11A_BODY_15.ebd"},
                          {7, 0, "skill/Skill_MONSTER_MOB12A_BODY_13.ebd"},
                          {9, 3, "skill/Skill_MONSTER_MOB13A_BODY_0.ebd"},
                          {10, 1, "skill/Skill_MONSTER_MOB14_BODY_14.ebd"},
                          {11, 0, ""},
                          {-1, 0, ""}};
    for (const Case& c : cases) {
        char name[128];
        // On failure the buffer still receives an empty string, so it can be read without looking
        // at the result first.
        EXPECT_EQ(BtlBoss::resultSkillName(c.type, c.chain, name, int32_t(sizeof name)), c.name[0] != '\0');
        EXPECT_STREQ(name, c.name) << c.type;
    }
    // A file that does not exist plays nothing: the ordinary result scene takes over.
    makeBattle();
    boss().setBossByMonster(0);
    EXPECT_FALSE(boss().playResultSkill());
    // Monster 0 is boss type 1, and the first phase takes number 13, so this is the one name that
    // playResultSkill() looks for here.
    writeEventFile("skill/Skill_MONSTER_MOB10A_BODY_13.ebd", {kTimeWait, 100, ECT_END});
    const int32_t before = queuedEvents();
    EXPECT_TRUE(boss().playResultSkill());
    EXPECT_EQ(queuedEvents(), before + 1);
}

// A row holds its music id in column 0 and the boundaries from column 1 on. The search gives the
// first boundary after the position, and 0 when there is none to wait for.
TEST_F(BtlBossTest, APositionOnABoundaryBelongsToTheIntervalItOpens) {
    const int32_t* row = BtlBoss::getMusicRowData(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row[0], 30);
    struct Case {
        int32_t pos, next;
    };
    // Before the first boundary the answer is 0, not row[1]. On row[1] it is already row[2], and
    // from the last one, row[8], it is 0 again.
    const Case cases[] = {{0, 0},           {row[1] - 1, 0},  {row[1], row[2]}, {row[2] - 1, row[2]},
                          {row[2], row[3]}, {row[7], row[8]}, {row[8], 0},      {row[8] + 1000, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(BtlBoss::findNextBoundary(row, c.pos), c.next) << c.pos;
    // Every piece's row: its music id, then its positions ascending, then zeros.
    const int32_t music[] = {30, 31, 33, 34, 36, 37, 39, 40, 42, 43};
    const int32_t counts[] = {8, 18, 13, 13, 22, 22, 10, 16, 12, 19};
    for (int32_t r = 0; r < BtlBoss::kMusicRowCount; ++r) {
        const int32_t* data = BtlBoss::getMusicRowData(r);
        EXPECT_EQ(data[0], music[r]) << r;
        int32_t positions = 0;
        // The column limit is tested first, so a row filled to its last column would not be read
        // past its end.
        while (positions + 1 < BtlBoss::kMusicColumns && data[positions + 1] != 0)
            ++positions;
        EXPECT_EQ(positions, counts[r]) << r;
        // Starts at 2 because each position is compared with the one before it, and column 0 is
        // the music id.
        for (int32_t i = 2; i <= positions; ++i)
            EXPECT_LT(data[i - 1], data[i]) << r << " " << i;
        for (int32_t i = positions + 1; i < BtlBoss::kMusicColumns; ++i)
            EXPECT_EQ(data[i], 0) << r << " " << i;
        // A position inside the row finds its next boundary.
        EXPECT_EQ(BtlBoss::findNextBoundary(data, data[1]), data[2]) << r;
    }
    EXPECT_EQ(BtlBoss::getMusicRowData(BtlBoss::kMusicRowCount), nullptr);
}

// The phase-change command arms the music change for every boss piece: the row of the music that
// plays in slot 4 is found and the phase moves on; a later music without a row keeps the row.
TEST_F(BtlBossTest, EveryBossPieceArmsItsMusicChange) {
    modetest::SoundPlayers sound;
    sound.start();
    makeBattle();
    setBossBattle(true);
    BgmRequest request;
    request.id = 37;
    request.channel = GameModeBattle::kBattleBgmSlot;
    request.play();
    // startMusicSync() takes no music id and goes by what plays in the slot, so the slot is
    // checked before anything is concluded from the row.
    ASSERT_EQ(SoundUtil::getCurrentBgm(GameModeBattle::kBattleBgmSlot), 37);
    boss().startMusicSync();
    EXPECT_TRUE(boss().isMusicSyncArmed());
    // Music 37 stands sixth in the list of rows, at index 5.
    EXPECT_EQ(boss().getMusicRow(), 5);
    EXPECT_EQ(boss().getMusicPhase(), 1);
    request.id = 3;
    request.play();
    boss().startMusicSync();
    // Music 3 has no row. The row found before stays, but the phase still counts up from 1 to 2.
    EXPECT_EQ(boss().getMusicRow(), 5);
    EXPECT_EQ(boss().getMusicPhase(), 2);
    sound.stop();
}

// With no row found earlier there is nothing to keep, so the sync stays off, the phase stays at 0
// and the row at -1. An update afterwards must not arm it either.
TEST_F(BtlBossTest, MusicWithoutABoundaryRowArmsNothing) {
    makeBattle();
    setBossBattle(true);
    boss().startMusicSync();
    EXPECT_FALSE(boss().isMusicSyncArmed());
    EXPECT_EQ(boss().getMusicPhase(), 0);
    EXPECT_EQ(boss().getMusicRow(), -1);
    EXPECT_TRUE(boss().update(0.1f));
    EXPECT_FALSE(boss().isMusicSyncArmed());
}

} // namespace
