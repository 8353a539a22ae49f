// The turn timeline: the built order with the party pulled into monster runs, turns handed out in
// wait order at 1000 units a second with ties to the earlier entry, costs becoming the next
// wait, slowed waits, field actions, and characters that fall or leave.
#include "battle/model/BtlTimeline.h"

#include <gtest/gtest.h>

#include <vector>

#include "BattleTestSupport.h"
#include "battle/model/BtlDamageMgr.h"
#include "battle/model/BtlFieldActMgr.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/presentation/hud/BtlHudDamage.h"
#include "battle/model/chara/BtlCharaMonster.h"

namespace {

// Fixture whose tests share one pattern: characters are added first, build lays out the entries
// from the character manager, and time is then moved by hand. Waits can therefore be checked as
// exact numbers, with no frame loop running. The timeline pointer is borrowed from the battle, so
// it is fetched after makeBattle in SetUp.
class BtlTimelineTest : public btltest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        makeBattle();
        timeline = battle->getTimeline();
    }
    // Added directly: the manager's own creation stops at the monster side's limit.
    BtlChara* addMonsterDirect(int32_t speed) {
        auto* monster = createGameObject<BtlCharaMonster>(contextOf(battle), 0, false);
        EXPECT_TRUE(charas().addCharaToScene(monster));
        monster->setPlacementNo(charas().allocatePlacementNo());
        // Parameter 7 is the speed that the built order is sorted by, so it has to be set before
        // build is called.
        monster->setParam(7, speed);
        return monster;
    }
    // Lists the ids in entry order, not in order of wait. Free entries show up as -1, so the
    // result is as long as the whole entry list.
    std::vector<int32_t> entryIds() {
        std::vector<int32_t> out;
        for (const BtlTimelineEntry* e : timeline->getEntries())
            out.push_back(e->charaId);
        return out;
    }
    // Runs advance in steps of dt until a turn begins; answers the seconds it took.
    float runToTurn(float dt, int32_t limit = 1000) {
        float t = 0.0f;
        for (int32_t i = 0; i < limit; ++i) {
            t += dt;
            if (timeline->advance(dt))
                return t;
        }
        return -1.0f;
    }
    BtlTimeline* timeline = nullptr;
};

TEST_F(BtlTimelineTest, BuildPullsThePartyIntoMonsterRunsOfMoreThanTheBurst) {
    // The count is read before the character is added, so the three members get 0, 1 and 2. The
    // monsters that follow are then expected under the ids 3 to 11, fastest first.
    for (int32_t speed : {300, 240, 180})
        addParty(int32_t(charas().getCount()), int32_t(charas().getCount()), speed);
    for (int32_t speed : {900, 840, 780, 720, 660, 600, 540, 480, 420})
        addMonsterDirect(speed);
    timeline->build(&charas());
    // burst = 9 / (3 + 1) = 2: after two monster turns the next party member moves up; at the end
    // no party member is left, so the last monster takes its place.
    const std::vector<int32_t> expected = {3, 4, 0, 5, 6, 1, 7, 8, 2, 9, 10, 11,
                                           -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    EXPECT_EQ(entryIds(), expected);
    // The first waits depend on the position alone, not on speed: 1000 for the first entry up to
    // 24000 for the last. Free entries are spaced in the same way.
    for (size_t k = 0; k < timeline->getEntries().size(); ++k)
        EXPECT_FLOAT_EQ(timeline->getEntries()[k]->wait, float(k + 1) * 1000.0f);
    // Build already names the first entry's character as the turn character, before any time has
    // passed.
    EXPECT_EQ(charas().getTurnChara(), charas().findByBattleId(3));
}

TEST_F(BtlTimelineTest, AdvantageKeysAreNeverHeldBackAndEffectCharactersTakeNoTurn) {
    addParty(0, 0, 10);
    // All four monsters have the same speed, so their order among themselves is not part of what
    // is tested; the ids are sorted before the comparison.
    for (int32_t i = 0; i < 4; ++i)
        addMonsterDirect(100)->setFlag(BTL_FLAG_ADVANTAGE, true);
    charas().createEffectChara(500, Vector3(0.0f, 0.0f, 0.0f));
    timeline->build(&charas());
    // burst = 4 / 2 = 2, but every monster's key is above 999: all four come first.
    const std::vector<int32_t> ids = entryIds();
    std::vector<int32_t> monsters(ids.begin(), ids.begin() + 4);
    std::sort(monsters.begin(), monsters.end());
    EXPECT_EQ(monsters, (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(ids[4], 0);
    // Five characters can take turns, so the sixth entry is free although the effect character is
    // in the scene as well.
    EXPECT_EQ(ids[5], -1);
}

TEST_F(BtlTimelineTest, TurnsComeInWaitOrderAtAThousandUnitsASecond) {
    BtlChara* p = addParty(0, 0, 200);
    BtlChara* m = addMonsterDirect(100);
    timeline->build(&charas());
    ASSERT_EQ(entryIds()[0], p->getBattleId());
    // The first entry starts at 1000 units, which is four steps of 250.
    EXPECT_FLOAT_EQ(runToTurn(0.25f), 1.0f);
    EXPECT_EQ(charas().getTurnChara(), p);
    EXPECT_EQ(charas().getActor(), p);
    // The party member's action costs 4000: the monster, 1000 behind, comes first.
    timeline->finishAction(p, 4000.0f);
    // finishAction only books the cost on the entry; settling turns it into the wait that the next
    // advance counts down. Without this call the check below would not see the 4000.
    timeline->settlePendingCosts();
    EXPECT_FLOAT_EQ(timeline->getEntryWait(p, false), 4000.0f);
    EXPECT_FLOAT_EQ(runToTurn(0.25f), 1.0f);
    EXPECT_EQ(charas().getTurnChara(), m);
    timeline->finishAction(m, 8000.0f);
    timeline->settlePendingCosts();
    // The party member had 4000 to wait and 1000 of it passed while the monster came up, so 3000
    // units, or three seconds, are left. The monster's new 8000 puts it well behind.
    EXPECT_FLOAT_EQ(runToTurn(0.25f), 3.0f);
    EXPECT_EQ(charas().getTurnChara(), p);
}

TEST_F(BtlTimelineTest, WaitingCostsHpAndMpUnderTheirStatusesButNeverTheLastPointAndTheHudShowsIt) {
    battle->getHudMgr()->load();
    BtlHudDamage* numbers = battle->getHudMgr()->getDamage();
    ASSERT_NE(numbers, nullptr);
    BtlChara* p = addParty(0, 0, 200);
    timeline->build(&charas());
    runToTurn(0.25f);
    const int32_t hp = p->getParam(1);
    const int32_t mp = p->getParam(2);
    // Guarantees that the MP loss is a real amount, so that the number shown for it differs from
    // zero.
    ASSERT_GT(mp, 2);
    // HP: 10 % of a 400 cost is 40. MP: 1000 % of it is far beyond the MP, so all but 1 goes.
    p->addStatus(83, 10, 0, -1);
    p->addStatus(84, 1000, 0, -1);
    // Empties the list first, so that exactly the two numbers of this one action are counted
    // below.
    numbers->clearShown();
    timeline->finishAction(p, 400.0f);
    battle->deliverBattleEvents();
    EXPECT_EQ(p->getParam(1), hp - 40);
    EXPECT_EQ(p->getParam(2), 1);
    ASSERT_EQ(numbers->getNumbers().size(), 2u);
    EXPECT_EQ(numbers->getNumbers()[0].kind, 0);
    EXPECT_EQ(numbers->getNumbers()[0].value, 40);
    EXPECT_EQ(numbers->getNumbers()[1].kind, 1);
    EXPECT_EQ(numbers->getNumbers()[1].value, mp - 1);
    // A status value so large that the product leaves 32 bits still takes all but the last point.
    timeline->settlePendingCosts();
    // The status cost is taken when an action is finished, so the member needs another turn. The
    // settled 400 units run out in the second step.
    ASSERT_GT(runToTurn(0.25f), 0.0f);
    // The product with the cost of 8000 is 16,000,000,000,000, far above the 32-bit limit of about
    // 2.1 billion. A wrapped result could come out small or negative and leave the HP too high.
    p->setStatusValue(83, 2000000000);
    timeline->finishAction(p, 8000.0f);
    // Checked without delivering events: the HP is gone as soon as finishAction returns, and the
    // events matter for the display.
    EXPECT_EQ(p->getParam(1), 1);
}

TEST_F(BtlTimelineTest, EqualWaitsGoToTheEarlierEntry) {
    BtlChara* a = addParty(0, 0, 200);
    BtlChara* b = addParty(1, 1, 100);
    timeline->build(&charas());
    // Replaces the 1000 and 2000 given by build, so that half a second brings both entries to 0 in
    // the same step.
    timeline->getEntries()[0]->setWait(500.0f);
    timeline->getEntries()[1]->setWait(500.0f);
    EXPECT_EQ(timeline->findNextEntry(), timeline->getEntries()[0]);
    timeline->advance(0.5f);
    EXPECT_EQ(charas().getTurnChara(), a);
    // A cost cut to nothing gives a wait of 0: with the other entry also at 0, the earlier entry
    // in the order keeps the turn.
    timeline->getEntries()[1]->setWait(0.0f);
    timeline->finishAction(a, 0.0f);
    timeline->settlePendingCosts();
    timeline->update(0.0f);
    // An advance of no time still begins a turn when an entry is already at 0.
    EXPECT_TRUE(timeline->advance(0.0f));
    EXPECT_EQ(charas().getTurnChara(), a);
    // With 10 units left on the first entry, the second is the one that is due, which shows that
    // the tie alone had held it back.
    timeline->getEntries()[0]->setWait(10.0f);
    EXPECT_TRUE(timeline->advance(0.0f));
    EXPECT_EQ(charas().getTurnChara(), b);
}

// Variable 16 holds the clamped cost of the latest action, not a sum: it reads 8000 after 9000 and
// 0 after -50. Settling averages the clamped costs over the turn, (8000 + 0) / 2 = 4000; unclamped
// values would give 4475.
TEST_F(BtlTimelineTest, ActionCostsAreClampedAndAveragedOverTheTurnsActions) {
    BtlChara* p = addParty(0, 0, 200);
    timeline->build(&charas());
    runToTurn(0.25f);
    p->setActionsPerTurn(2);
    timeline->finishAction(p, 9000.0f);
    EXPECT_EQ(p->getVar(16), 8000);
    EXPECT_TRUE(p->hasActionsLeft());
    timeline->finishAction(p, -50.0f);
    EXPECT_EQ(p->getVar(16), 0);
    EXPECT_FALSE(p->hasActionsLeft());
    timeline->settlePendingCosts();
    EXPECT_FLOAT_EQ(timeline->getEntryWait(p, false), 4000.0f);
}

TEST_F(BtlTimelineTest, StatusTwentySixSlowsTheWaitButNotTheStatusClock) {
    BtlChara* p = addParty(0, 0, 200);
    timeline->build(&charas());
    p->getStatusList().add(26, 40);
    timeline->tick(0.5f);
    // Half a second is 500 units; the status value of 40 takes 40 % off, so the wait falls by 300
    // to 700.
    EXPECT_FLOAT_EQ(timeline->getEntryWait(p, false), 1000.0f - 300.0f);
    // The status itself runs on the unslowed clock: 500 of its 2000 units are gone.
    ASSERT_NE(p->getStatusList().find(26), nullptr);
    EXPECT_FLOAT_EQ(p->getStatusList().find(26)->elapsed, 500.0f);
    EXPECT_FLOAT_EQ(p->getStatusList().find(26)->timeLeft, 1500.0f);
}

TEST_F(BtlTimelineTest, FreeEntriesNeverRunAndIconlessActionEntriesGoBackToAFullWait) {
    BtlChara* m = addMonsterDirect(100);
    timeline->build(&charas());
    BtlTimelineEntry* free = timeline->getEntries()[5];
    ASSERT_FALSE(free->isInUse());
    // Marked as an action entry by hand and given no icon. Its 100 units would run out within the
    // 200 that pass, yet the wait goes back to full instead of starting anything.
    BtlTimelineEntry* iconless = timeline->getEntries()[6];
    iconless->isAction = true;
    iconless->charaId = m->getBattleId();
    iconless->setWait(100.0f);
    timeline->tick(0.2f);
    // The sixth entry keeps the 6000 it was given by build.
    EXPECT_FLOAT_EQ(free->wait, 6000.0f);
    EXPECT_FLOAT_EQ(iconless->wait, BtlTimeline::kFullWait);
}

TEST_F(BtlTimelineTest, FieldActionsAreScheduledFromTheSetUpRecord) {
    addParty(0, 0, 200);
    BtlChara* m = addMonsterDirect(100);
    // Set before build, because the scheduled entry takes the current target's id as its
    // character.
    charas().setTarget(m);
    BtlSetupData setup;
    // The 3 in this row is the action id under which the entry is looked up below.
    const int32_t row[kEncountColumnCount] = {7, 1, 0, 0, 0, -1, 0, -1, 0, -1, 0, 3, -1, 40, -1, 0, -1, 0, 0};
    setup.fillFromEncounter(row);
    timeline->build(&charas(), setup.getFieldActions());
    std::vector<BtlTimelineEntry*> entries;
    timeline->collectEntriesOfAction(entries, 3);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0]->isFieldAction);
    EXPECT_EQ(entries[0]->charaId, m->getBattleId());
    EXPECT_FLOAT_EQ(entries[0]->wait, 0.0f);
    // Its turn runs the field action and frees the entry; no character's turn begins.
    EXPECT_FALSE(timeline->advance(0.0f));
    ASSERT_NE(battle->getFieldActMgr()->getCurrent(), nullptr);
    EXPECT_EQ(battle->getFieldActMgr()->getCurrent()->actionId, 3);
    EXPECT_TRUE(battle->getFieldActMgr()->isRunning());
    EXPECT_FALSE(entries[0]->isInUse());
}

TEST_F(BtlTimelineTest, AFieldActionWithoutATargetStillFiresAndFreesItsEntry) {
    addParty(0, 0, 200);
    timeline->build(&charas());
    timeline->scheduleFieldAction(5);
    std::vector<BtlTimelineEntry*> entries;
    timeline->collectEntriesOfAction(entries, 5);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]->charaId, -1);
    // False although something ran: the result reports a character's turn, and a field action is
    // not one.
    EXPECT_FALSE(timeline->advance(0.1f));
    ASSERT_NE(battle->getFieldActMgr()->getCurrent(), nullptr);
    EXPECT_EQ(battle->getFieldActMgr()->getCurrent()->actionId, 5);
    EXPECT_FALSE(entries[0]->isInUse());
    // The member's own turn is not disturbed. Whether 900 or 1000 units remain, four
    // quarter-second steps are needed.
    EXPECT_FLOAT_EQ(runToTurn(0.25f), 1.0f);
}

TEST_F(BtlTimelineTest, FallenMonstersFreeTheirEntriesAndFallenPartyMembersKeepThem) {
    BtlChara* p = addParty(0, 0, 200);
    BtlChara* m = addMonsterDirect(100);
    timeline->build(&charas());
    // The alive flag is cleared by hand before onDefeated, so both characters count as fallen when
    // the timeline hears of it.
    p->setFlag(BTL_FLAG_ALIVE, false);
    p->onDefeated(false);
    m->setFlag(BTL_FLAG_ALIVE, false);
    m->onDefeated(false);
    ASSERT_NE(timeline->findEntry(p, false, false), nullptr);
    EXPECT_TRUE(timeline->findEntry(p, false, false)->downMark);
    EXPECT_EQ(timeline->findEntry(m, false, false), nullptr);
    // This was the slower monster's place, second in the order; once freed it stands at the 2000
    // of its position.
    EXPECT_FLOAT_EQ(timeline->getEntries()[1]->wait, 2000.0f);
    // The party member's entry still exists but is passed over, so nobody is next and time can
    // pass without a turn.
    EXPECT_EQ(timeline->findNextEntry(), nullptr);
    EXPECT_FALSE(timeline->advance(1.0f));
    EXPECT_EQ(timeline->predictNextPartyActor(), -1);
}

TEST_F(BtlTimelineTest, ARemovedCharactersEntriesDoNotPassToTheNextOwnerOfItsId) {
    addParty(0, 0, 200);
    BtlChara* m = addMonsterDirect(100);
    timeline->build(&charas());
    const int32_t id = m->getBattleId();
    charas().removeChara(m);
    // The new character is given the id that was just released. Entries refer to characters by id,
    // so one left behind by the monster would now give this character its turn.
    BtlChara* next = charas().findByBattleId(charas().createEffectChara(500, Vector3(0.0f, 0.0f, 0.0f)));
    ASSERT_EQ(next->getBattleId(), id);
    EXPECT_EQ(timeline->findEntry(next, false, false), nullptr);
    std::vector<int32_t> order;
    timeline->getTurnOrder(order);
    EXPECT_EQ(order, (std::vector<int32_t>{0}));
}

TEST_F(BtlTimelineTest, TimedSkillsRespectTheSideLimitAndTheirUses) {
    BtlChara* p = addParty(0, 0, 200);
    timeline->build(&charas());
    TimedSkillRecord none;
    none.repeats = 0;
    none.entryCount = 1;
    // A record with no uses left queues nothing and answers null, even though it asks for an
    // entry.
    EXPECT_EQ(timeline->queueTimedSkill(p, &none, 2, -1, 0, 0), nullptr);
    TimedSkillRecord record;
    record.repeats = 2;
    record.entryCount = 3;
    record.startWait = 1000;
    record.interval = 500;
    record.icon = 4;
    BtlTimelineEntry* last = timeline->queueTimedSkill(p, &record, 2, -1, 0, 0);
    ASSERT_NE(last, nullptr);
    // The three entries wait 1000, 1500 and 2000, each one interval after the one before; the call
    // answers the last of them.
    EXPECT_FLOAT_EQ(last->wait, 2000.0f);
    EXPECT_EQ(timeline->countActionEntries(BTL_SIDE_PARTY), 3);
    timeline->queueTimedSkill(p, &record, 3, -1, 0, 0);
    // The party side holds at most five; the sixth replaced the last one.
    EXPECT_EQ(timeline->countActionEntries(BTL_SIDE_PARTY), 5);
    EXPECT_TRUE(timeline->isSideFull(BTL_SIDE_PARTY));
}

} // namespace

namespace {

// Needs no fixture, since the lookup is static and works without a battle. The skill id is added
// to each message to tell which row of the loop failed.
TEST(BtlTimedSkillTable, TheSharedTableGivesTheBattleItsWaitsUsesAndEntryCounts) {
    struct Case {
        int32_t skillId;
        int32_t startWait;
        int32_t interval;
        int32_t entryCount;
    };
    const Case cases[] = {{171, 2000, 3000, 2}, {172, 2000, 2000, 3}, {150, 3000, 1000, 3}, {92, 1500, 2000, 1}};
    for (const Case& c : cases) {
        const TimedSkillRecord* record = BtlTimeline::findTimedSkill(c.skillId);
        ASSERT_NE(record, nullptr) << c.skillId;
        EXPECT_EQ(record->startWait, c.startWait) << c.skillId;
        EXPECT_EQ(record->interval, c.interval) << c.skillId;
        EXPECT_EQ(record->entryCount, c.entryCount) << c.skillId;
        EXPECT_EQ(record->repeats, 1) << c.skillId;
        EXPECT_EQ(record->kind, 0) << c.skillId;
        EXPECT_NE(record->effectFiles[1], nullptr) << c.skillId;
    }
    // An id that is not in the table gives null, and so does a negative one, so callers have to
    // check the answer.
    EXPECT_EQ(BtlTimeline::findTimedSkill(5), nullptr);
    EXPECT_EQ(BtlTimeline::findTimedSkill(-1), nullptr);
}

TEST_F(BtlTimelineTest, ATimedSkillsTurnQueuesItsFollowUpFileAtTheTarget) {
    BtlChara* p = addParty(0, 0, 200);
    BtlChara* m = addMonsterDirect(100);
    timeline->build(&charas());
    const TimedSkillRecord* record = BtlTimeline::findTimedSkill(171);
    ASSERT_NE(record, nullptr);
    // Due before every turn entry.
    TimedSkillRecord early = *record;
    // Changed on a copy, because the table's record is shared and constant. Ten units put the
    // entry ahead of the first turn entry at 1000.
    early.startWait = 10;
    ASSERT_NE(timeline->queueTimedSkill(p, &early, 0, m->getBattleId(), 0, 0), nullptr);
    // Steps of one unit, so the action entry comes due long before a turn entry could. The check
    // excludes the -1 of a run without a turn.
    ASSERT_GE(runToTurn(0.001f), 0.0f);
    ASSERT_TRUE(timeline->isCurrentActionEntry());
    EXPECT_TRUE(timeline->isAutomaticTurn());
    EXPECT_EQ(battle->getBattleVar(31), 1);
    // Gives the caster its action for this turn; the checks below read it back as the caster's
    // current action.
    timeline->prepareAutomaticAction();
    const BtlCharaAction* action = p->getCurrentAction();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->getKind(), BTL_ACTION_SKILL);
    EXPECT_EQ(action->getVariant(), 1);
    // The follow-up is the second file of the record, matching variant 1 of the action.
    EXPECT_STREQ(action->getEffectFile(), record->effectFiles[1]);
    EXPECT_EQ(action->getTargetId(), charas().getTarget()->getBattleId());
}

} // namespace
