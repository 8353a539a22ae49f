// The battle character manager: battle ids, capacity, removal and what it clears, special ids,
// the 24 selection codes, party placement and the animate pass on the workers.
#include "battle/model/chara/BtlCharaMgr.h"

#include <gtest/gtest.h>

#include <vector>

#include "BattleTestSupport.h"
#include "battle/model/BtlTimeline.h"
#include "battle/model/chara/BtlCharaMonster.h"
#include "battle/model/BtlBoss.h"
#include "battle/model/BtlEtherMgr.h"
#include "ambrix/field/AXField.h"
#include "battle/presentation/stage/BtlField.h"
#include "battle/model/BtlSupportChara.h"
#include "event/chara/CharaDataTable.h"
#include "battle/data/BtlBossTable.h"
#include "battle/data/BtlPlacementGrid.h"
#include "data/battle/PartyData.h"
#include "save/sections/UserDataEvent.h"
#include "field/battle/BattleSetupFactory.h"

namespace {

// The fixture gives each test its own battle from makeBattle, and the tests count on starting with
// an empty manager: the first character made takes battle id 0, so expected ids can be written as
// plain numbers.
class BtlCharaMgrTest : public btltest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        makeBattle();
    }
    // Turns the characters a selection code matches into their battle ids, keeping the order
    // collectCharas filled them in. Comparing the result with a list therefore checks order as
    // well as membership. A mask of 0 applies no state filter.
    std::vector<int32_t> ids(int32_t selection, int32_t mask = 0) {
        std::vector<BtlChara*> out;
        charas().collectCharas(out, selection, mask);
        std::vector<int32_t> result;
        for (const BtlChara* c : out)
            result.push_back(c->getBattleId());
        return result;
    }
    // The simplest way to take up a place in the manager: it returns the new battle id, or -1 when
    // the manager is full. All characters made this way share character id 500, which matters
    // where a lookup goes by character id.
    int32_t addEffect() { return charas().createEffectChara(500, Vector3(0.0f, 0.0f, 0.0f)); }
};

// The characters, their actions, the command targets and the skill effects find the battle's
// characters through the roster the context hands out: the mode's character manager, whose
// lookups and role slots it answers.
TEST_F(BtlCharaMgrTest, TheContextHandsOutTheManagerAsTheCharactersRoster) {
    BtlCharaRoster* roster = contextOf(battle)->getCharaRoster();
    ASSERT_NE(roster, nullptr) << "the mode gave the context no roster";
    EXPECT_EQ(roster, static_cast<BtlCharaRoster*>(&charas()));
    const int32_t id = addEffect();
    ASSERT_GE(id, 0);
    BtlChara* made = charas().findByBattleId(id);
    EXPECT_EQ(roster->findByBattleId(id), made);
    // The role is written through the roster and read back through the manager, so the two must
    // share one actor slot and not just agree on the lookups above.
    roster->setActor(made);
    EXPECT_EQ(charas().getActor(), made);
    EXPECT_EQ(roster->resolveSpecialId(BTL_ID_ACTOR), made);
}

TEST_F(BtlCharaMgrTest, BattleIdsAreTheLowestFreeAndReusedAfterRemoval) {
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(addEffect(), i);
    // Ids 0 to 4 are taken here. Removing 2 opens a gap, the next creation fills that gap, and
    // only then does the numbering go on with 5.
    charas().removeChara(charas().findByBattleId(2));
    EXPECT_EQ(charas().findByBattleId(2), nullptr);
    EXPECT_EQ(addEffect(), 2);
    EXPECT_EQ(addEffect(), 5);
}

TEST_F(BtlCharaMgrTest, NinetyOneCharactersFillTheManagerAndEveryCreatorRefuses) {
    for (int32_t i = 0; i < BtlCharaMgr::kMaxCharas; ++i)
        ASSERT_EQ(addEffect(), i);
    // Taken once the manager is full, so that the count compared after the refused calls would
    // show a model built before the capacity check.
    const size_t models = btltest::createdModels().size();
    EXPECT_TRUE(charas().isFull());
    EXPECT_EQ(addEffect(), -1);
    EXPECT_EQ(charas().createPartyChara(0, 0), -1);
    BtlHitRecord hit;
    EXPECT_EQ(charas().createRemoteWeapon(700, Vector3(0.0f, 0.0f, 0.0f), hit, 0), -1);
    EXPECT_EQ(charas().createSupportChara(701, Vector3(0.0f, 0.0f, 0.0f), true), -1);
    EXPECT_EQ(charas().summonMonster(1), -1);
    // Refused before anything is built: no model, nothing leaked.
    EXPECT_EQ(charas().createMonster(1), nullptr);
    EXPECT_EQ(btltest::createdModels().size(), models);
    EXPECT_EQ(charas().getCount(), BtlCharaMgr::kMaxCharas);
    // One removal is enough to leave the full state, and 40 is then the only free id, so the next
    // character must receive it.
    charas().removeChara(charas().findByBattleId(40));
    EXPECT_EQ(addEffect(), 40);
}

TEST_F(BtlCharaMgrTest, PartyPositionsOutsideTheFormationAreRefused) {
    // Below the range, the first value past the last position, and one further out: valid
    // positions run from 0 to 2.
    for (int32_t position : {-1, 3, 7})
        EXPECT_EQ(charas().createPartyChara(0, position), -1) << position;
    EXPECT_EQ(charas().getCount(), 0);
    // Member index 1 goes to position 2. The two arguments differ on purpose in value, since with
    // equal ones a mix-up of member and position would not show.
    const int32_t id = charas().createPartyChara(1, 2);
    ASSERT_GE(id, 0);
    EXPECT_EQ(charas().findPartyByPosition(2), charas().findByBattleId(id));
    EXPECT_EQ(charas().findByBattleId(id)->getCharaId(), UserDataParty::getMember(1)->getCharaId());
}

// A party member's model shows the nodes of weapon 0; a monster's holds no weapon.
TEST_F(BtlCharaMgrTest, PartyModelsHoldWeaponZeroAndMonstersNone) {
    const int32_t id = charas().createPartyChara(0, 0);
    ASSERT_GE(id, 0);
    ASSERT_NE(charas().findByBattleId(id)->getModel(), nullptr);
    EXPECT_EQ(charas().findByBattleId(id)->getModel()->getWeaponNo(), 0);
    BtlChara* monster = charas().createMonster(1);
    ASSERT_NE(monster, nullptr);
    ASSERT_NE(monster->getModel(), nullptr);
    EXPECT_EQ(monster->getModel()->getWeaponNo(), -1);
}

TEST_F(BtlCharaMgrTest, RemovingACharacterClearsEveryRoleAndSlotNamingIt) {
    BtlChara* a = charas().findByBattleId(addEffect());
    BtlChara* b = charas().findByBattleId(addEffect());
    // The roles are split so that a removal can be told apart from a general reset: b is target,
    // second partner, turn character, chosen target and in event slots 0 and 59, while a is actor,
    // first partner and in slot 7.
    charas().setActor(a);
    charas().setTarget(b);
    charas().setPartner1(a);
    charas().setPartner2(b);
    charas().setTurnChara(b);
    charas().setChosenTarget(b);
    charas().registerEventChara(b, 0);
    // The same character sits in two event slots, so clearing has to go through the slots and may
    // not stop at the first match.
    charas().registerEventChara(b, 59);
    charas().registerEventChara(a, 7);
    charas().removeChara(b);
    EXPECT_EQ(charas().getActor(), a);
    // The target's removal clears both partners as well, as the target's slot always does.
    EXPECT_EQ(charas().getTarget(), nullptr);
    // The first partner is a, which is still in the battle. It is cleared because the target went,
    // not because it names the removed character.
    EXPECT_EQ(charas().getPartner1(), nullptr);
    EXPECT_EQ(charas().getPartner2(), nullptr);
    EXPECT_EQ(charas().getTurnChara(), nullptr);
    EXPECT_EQ(charas().getChosenTarget(), nullptr);
    EXPECT_EQ(charas().getEventChara(0), nullptr);
    EXPECT_EQ(charas().getEventChara(59), nullptr);
    EXPECT_EQ(charas().getEventChara(7), a);
    // The actor's removal clears the roles that follow it too.
    BtlChara* c = charas().findByBattleId(addEffect());
    // c stays in the manager throughout, so target and partner can only become null below through
    // the actor's removal.
    charas().setTarget(c);
    charas().setPartner1(c);
    charas().removeChara(a);
    EXPECT_EQ(charas().getActor(), nullptr);
    EXPECT_EQ(charas().getTarget(), nullptr);
    EXPECT_EQ(charas().getPartner1(), nullptr);
    EXPECT_EQ(charas().getEventChara(7), nullptr);
}

TEST_F(BtlCharaMgrTest, SpecialIdsResolveOnlyToCharactersStillPresent) {
    BtlChara* actor = charas().findByBattleId(addEffect());
    BtlChara* child = charas().findByBattleId(addEffect());
    BtlChara* slotted = charas().findByBattleId(addEffect());
    // The child id depends on the actor's slot, so it is null without an actor, and still null
    // once there is an actor that has no child.
    EXPECT_EQ(charas().resolveSpecialId(BTL_ID_ACTOR_CHILD), nullptr);
    charas().setActor(actor);
    EXPECT_EQ(charas().resolveSpecialId(BTL_ID_ACTOR_CHILD), nullptr);
    // The link is kept on both sides, the creator's child list and the child's creator pointer.
    // Plain effect characters have neither, so both are set by hand here; createChild sets the
    // creator itself.
    actor->addChild(child);
    child->setCreator(actor);
    charas().registerEventChara(slotted, 3);
    EXPECT_EQ(charas().resolveSpecialId(BTL_ID_ACTOR), actor);
    EXPECT_EQ(charas().resolveSpecialId(BTL_ID_ACTOR_CHILD), child);
    EXPECT_EQ(charas().resolveSpecialId(BTL_ID_EVENT_FIRST + 3), slotted);
    // The reverse lookup: a character is named by the role or event slot it holds, so the child
    // yields the actor child id and the character in slot 3 yields the first event id plus 3.
    EXPECT_EQ(charas().getSpecialId(child), BTL_ID_ACTOR_CHILD);
    EXPECT_EQ(charas().getSpecialId(slotted), BTL_ID_EVENT_FIRST + 3);
    EXPECT_EQ(charas().toBattleId(BTL_ID_EVENT_FIRST + 3), slotted->getBattleId());
    // A number that is no special id is taken as a character id. All three effects have character
    // id 500, and the answer is the actor, the first one made. No character has 9999, which gives
    // -1.
    EXPECT_EQ(charas().toBattleId(500), actor->getBattleId());
    EXPECT_EQ(charas().toBattleId(9999), -1);
    // An ordinary character id passes through unchanged, even though no character with id 42 is
    // present.
    EXPECT_EQ(charas().toCharaId(42), 42);
    EXPECT_EQ(charas().resolveSpecialId(9999), nullptr);
    // Removing the child also takes it out of its creator's list, so the actor child id cannot
    // lead to a character that has left.
    charas().removeChara(child);
    EXPECT_EQ(actor->getChildCount(), 0);
    EXPECT_EQ(charas().resolveSpecialId(BTL_ID_ACTOR_CHILD), nullptr);
    charas().removeChara(actor);
    EXPECT_EQ(charas().resolveSpecialId(BTL_ID_ACTOR), nullptr);
}

TEST_F(BtlCharaMgrTest, ChildrenFollowTheirCreatorAndLeaveWithIt) {
    BtlChara* actor = addParty(0, 0, 10);
    actor->setModelPosition(Vector3(5.0f, 0.0f, 7.0f));
    charas().setActor(actor);
    // The last argument is the event slot to register the child in, and -1 further down registers
    // none. The child starts at its creator's current model position, hence the z of 7 checked
    // below.
    BtlChara* child = actor->createChild(600, false, 4);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->getCreator(), actor);
    EXPECT_FLOAT_EQ(child->getModelPosition().getZ(), 7.0f);
    EXPECT_EQ(charas().resolveSpecialId(BTL_ID_ACTOR_CHILD), child);
    EXPECT_EQ(charas().resolveSpecialId(BTL_ID_EVENT_FIRST + 4), child);
    BtlChara* kept = actor->createChild(601, true, -1);
    // The flag must be set before the creator leaves, because the creator's removal decides which
    // children go with it.
    kept->setFlag(BTL_FLAG_KEEP_ON_CREATOR_EXIT, true);
    // Removing the creator hands its children to the manager, which removes them at the next
    // update; a child flagged to stay stays.
    actor->removeFromBattle();
    // No time needs to pass: an update of length zero already carries out the queued removals.
    charas().update(0.0f);
    EXPECT_FALSE(charas().contains(actor));
    EXPECT_FALSE(charas().contains(child));
    EXPECT_TRUE(charas().contains(kept));
    // The surviving child loses its creator pointer, so it does not go on naming a character that
    // has left the battle.
    EXPECT_EQ(kept->getCreator(), nullptr);
    EXPECT_EQ(charas().getEventChara(4), nullptr);
}

TEST_F(BtlCharaMgrTest, GroupColourFadesSkipNothingButSupportsAndSettleAtOnceWhenStill) {
    BtlChara* p = addParty(0, 0, 10);
    BtlChara* m = addMonster(10);
    // A model that is not animated gets the new colour at once instead of fading. That is why the
    // monster already shows 0.5 before any update while the party member is still fading.
    m->setFlag(BTL_FLAG_ANIMATES, false);
    const Vector4 dark(0.5f, 0.5f, 0.5f, 1.0f);
    charas().fadeGroupColour(dark, 1.0f, 0, BtlCharaMgr::kSelectEveryone);
    EXPECT_TRUE(charas().isGroupFading(BtlCharaMgr::kSelectParty));
    EXPECT_FALSE(charas().isGroupFading(BtlCharaMgr::kSelectMonsters));
    EXPECT_FLOAT_EQ(m->getModel()->getColor().getX(), 0.5f);
    // One update of a full second is enough to end the party member's fade, after which no group
    // reports fading.
    charas().update(1.0f);
    EXPECT_FALSE(charas().isGroupFading(BtlCharaMgr::kSelectEveryone));
    EXPECT_FLOAT_EQ(p->getModel()->getColor().getX(), 0.5f);
    // Home and current position are given different values, so the reset has a visible effect: x
    // goes from 9 back to the home value of 1.
    p->setModelHomePosition(Vector3(1.0f, 0.0f, 2.0f));
    p->setModelPosition(Vector3(9.0f, 0.0f, 9.0f));
    charas().resetGroupPositions(BtlCharaMgr::kSelectParty);
    EXPECT_FLOAT_EQ(p->getModelPosition().getX(), 1.0f);
}

TEST_F(BtlCharaMgrTest, QueuedRemovalsHappenOnceAtTheNextUpdate) {
    BtlChara* a = charas().findByBattleId(addEffect());
    charas().queueRemoval(a);
    // Queueing the same character twice must lead to a single removal. It also stays in the
    // manager and can be found by id until the next update.
    charas().queueRemoval(a);
    EXPECT_EQ(charas().findByBattleId(0), a);
    charas().update(0.016f);
    EXPECT_EQ(charas().getCount(), 0);
    EXPECT_FALSE(charas().isQueuedForRemoval(a));
}

TEST_F(BtlCharaMgrTest, TheTwentyFourSelectionCodes) {
    // party 0, 1; monsters 2, 3 (3 shares 2's placement as its part would); effect 4.
    BtlChara* p0 = addParty(0, 0, 10);
    BtlChara* p1 = addParty(1, 1, 10);
    BtlChara* m2 = addMonster(10);
    BtlChara* m3 = addMonster(10);
    charas().findByBattleId(addEffect());
    m3->setPlacementNo(m2->getPlacementNo());
    p1->setCharaId(0);
    p0->setCharaId(5);
    // No actor and no target yet.
    EXPECT_EQ(ids(1), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(ids(4).empty());
    charas().setActor(p0);
    charas().setTarget(m2);
    charas().setPartner1(p1);
    struct Case {
        int32_t code;
        std::vector<int32_t> expected;
    };
    // With actor 0 and target 2, some codes are complements: 4 takes the actor and 1 the rest; 5
    // takes the target and 2 the rest; 0 takes both and 3 the rest. Monster 3 goes with the target
    // in each of these because it shares its placement. Codes 24 and -1 lie outside the range 0 to
    // 23 and select nobody, not everybody.
    const Case cases[] = {
        {0, {0, 2, 3}},  {1, {1, 2, 3, 4}}, {2, {0, 1, 4}},   {3, {1, 4}},     {4, {0}},          {5, {2, 3}},
        {6, {0, 1}},     {7, {2, 3}},       {8, {0, 1, 2, 3, 4}}, {9, {1}},    {10, {0, 1}},      {11, {1, 2, 3}},
        {12, {0, 2, 3, 4}}, {13, {2, 3, 4}}, {14, {0, 4}},    {15, {}},        {16, {}},          {17, {}},
        {18, {4}},       {19, {0, 1}},      {20, {0, 1, 2, 3}}, {21, {2, 3, 4}}, {22, {1, 4}},    {23, {1}},
        {24, {}},        {-1, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ids(c.code), c.expected) << "code " << c.code;
    // The state mask filters what the code takes.
    m3->setFlag(BTL_FLAG_ALIVE, false);
    // Monster 3 is still in the manager and code 7 still covers it; only the alive mask drops it
    // from the result.
    EXPECT_EQ(ids(7, BTL_STATE_ALIVE), (std::vector<int32_t>{2}));
    // Starting both at -1 shows that countAlive sets its outputs itself and does not add to what
    // it is given. The effect character counts for neither side.
    int32_t party = -1;
    int32_t monsters = -1;
    charas().countAlive(party, monsters);
    EXPECT_EQ(party, 2);
    EXPECT_EQ(monsters, 1);
}

TEST_F(BtlCharaMgrTest, PartyMaximaRunThroughTheMembersInOrder) {
    BtlChara* a = addParty(0, 0, 10);
    BtlChara* b = addParty(1, 1, 10);
    // Each parameter feeds a battle variable of its own: 19 goes to variable 10, 18 to 11 and 17
    // to 12. The highest value comes from the first member for 18 and from the second for 17, so
    // both members have to be looked at.
    a->setParam(19, 5);
    b->setParam(19, 3);
    a->setParam(18, 4);
    b->setParam(17, 9);
    charas().publishPartyMaxima();
    // No passive effect 396 yet: max(0, 5) = 5, then max(5, 3) = 5.
    EXPECT_EQ(battle->getBattleVar(10), 5);
    EXPECT_EQ(battle->getBattleVar(11), 4);
    EXPECT_EQ(battle->getBattleVar(12), 9);
}

TEST_F(BtlCharaMgrTest, EveryModelIsAnimatedOncePerUpdateOnTheWorkers) {
    // An update with no characters still runs the job manager once, which is why three executions
    // are expected at the end although the models see only two updates.
    charas().update(0.016f);
    for (int32_t i = 0; i < 3; ++i)
        addEffect();
    BtlChara* still = charas().findByBattleId(addEffect());
    still->setFlag(BTL_FLAG_ANIMATES, false);
    charas().update(0.5f);
    charas().update(0.25f);
    for (BtlChara* chara : charas().getCharas()) {
        const int32_t expected = chara == still ? 0 : 2;
        EXPECT_EQ(btltest::recorded(chara->getModel())->getUpdateCount(), expected);
    }
    // Both updates after creation add up: 0.5 + 0.25 = 0.75. The 0.016 of the first update is not
    // included, as the model did not exist then.
    EXPECT_FLOAT_EQ(btltest::recorded(charas().getCharas()[0]->getModel())->getAnimatedTime(), 0.75f);
    EXPECT_EQ(static_cast<btltest::SyncJobManager*>(charas().getJobManager())->executes, 3);
}

// After its motion each animated model runs its cloth and swing step, which carries out the
// cloth reset and swing warm-up asked of it.
TEST_F(BtlCharaMgrTest, EachAnimatedModelRunsItsClothAndSwingStep) {
    BtlChara* moving = charas().findByBattleId(addEffect());
    BtlChara* still = charas().findByBattleId(addEffect());
    still->setFlag(BTL_FLAG_ANIMATES, false);
    // Both models get the same request, so the animates flag is the only thing that can make their
    // outcomes differ.
    for (BtlChara* chara : {moving, still})
        chara->getModel()->setTimedRequest(2, 0.5f);
    charas().update(0.016f);
    EXPECT_FALSE(moving->getModel()->hasTimedRequest());
    EXPECT_TRUE(still->getModel()->hasTimedRequest()) << "a model that is not animated is not stepped";
}

// The cloth and swing steps are blown by the battle stage's gust: they are handed the stage
// field's wind source, and none while the field has no gust.
TEST_F(BtlCharaMgrTest, TheClothAndSwingStepsAreHandedTheStageFieldsWind) {
    // The wind belongs to the stage's field, so the stage has to be built before the update that
    // hands the wind to the models.
    battle->buildStage(0, true);
    BtlChara* chara = charas().findByBattleId(addEffect());
    const btltest::RecordedChara* model = btltest::recorded(chara->getModel());
    ASSERT_NE(model, nullptr);
    BtlField* stage = battle->getField();
    ASSERT_NE(stage, nullptr);
    ambrix::AXFieldGust& gust = stage->getField()->getGust();
    charas().update(0.016f);
    EXPECT_EQ(model->getClothWind(), nullptr) << "no gust, no wind";

    ASSERT_TRUE(gust.createFieldGust());
    // A second update is needed after the gust is created: the wind source is passed on during the
    // update, not when the gust appears.
    charas().update(0.016f);
    ASSERT_NE(gust.getWindSource(), nullptr);
    EXPECT_EQ(model->getClothWind(), gust.getWindSource());
    EXPECT_EQ(model->getSwingWind(), gust.getWindSource());
    gust.release();
}

TEST_F(BtlCharaMgrTest, BossPartsShareTheBodysModelAndLeaveItSafely) {
    BtlChara* body = addMonster(10);
    auto* part = createGameObject<BtlCharaMonster>(contextOf(battle), 1, true);
    // The part joins the manager first, which gives it a battle id of its own, and is attached to
    // the body afterwards.
    ASSERT_TRUE(charas().addChara(part));
    body->attachPart(part);
    EXPECT_EQ(part->getModel(), body->getModel());
    EXPECT_EQ(part->getPlacementNo(), body->getPlacementNo());
    // Body and part now use one model. With the animates flag left on for the part as well, a
    // single update would advance that model twice.
    EXPECT_FALSE(part->getFlag(BTL_FLAG_ANIMATES));
    // The part goes first while the body stays, which shows that the part's removal does not take
    // the shared model with it and that the body drops the part from its list.
    charas().removeChara(part);
    EXPECT_TRUE(body->getParts().empty());
    EXPECT_NE(body->getModel(), nullptr);
    charas().removeChara(body);
    EXPECT_EQ(charas().getCount(), 0);
}

} // namespace

namespace {

// There is no SetUp here that builds a battle. The formation is read while the battle is set up,
// so a test first loads the table, or leaves it unloaded, and then calls setUpOnStage.
class BtlFormationTest : public btltest::BattleTest {
protected:
    // A battle set up on stage `stage` from encounter row 0.
    void setUpOnStage(int32_t stage) {
        BtlSetupData* setup = createBattleSetup(0);
        // The stage replaces the one from the encounter row and must be set before the battle is
        // built from this data. start then comes before setupStage.
        setup->setStageId(stage);
        makeBattle(setup);
        battle->start();
        battle->setupStage();
    }
};

TEST_F(BtlFormationTest, PartyMembersStandOnTheStagePointsFormation) {
    ASSERT_TRUE(writeDemoBattleFieldTable(demoSink()));
    ASSERT_TRUE(writeDemoBattleBossTable(demoSink()));
    BtlBossTable* table = BtlBossTable::getInstance();
    ASSERT_TRUE(table->load());
    ASSERT_EQ(table->getFieldCount(), 32);
    // Entries are numbered by their index, so entry 7 has point 7. With 32 entries the valid range
    // is 0 to 31, and both 32 and -1 give null.
    EXPECT_EQ(table->getField(7)->point, 7);
    EXPECT_EQ(table->getField(32), nullptr);
    EXPECT_EQ(table->getField(-1), nullptr);

    setUpOnStage(7);
    const BtlFieldEntry* entry = table->getField(7);
    for (int32_t position = 0; position < 3; ++position) {
        const BtlChara* chara = charas().findPartyByPosition(position);
        ASSERT_NE(chara, nullptr) << position;
        const Vector4& point = entry->positions[position];
        EXPECT_FLOAT_EQ(chara->getModelHomePosition().getX(), point[0]) << position;
        EXPECT_FLOAT_EQ(chara->getModelHomePosition().getZ(), point[2]) << position;
        // The outer members start 500 behind their point.
        EXPECT_FLOAT_EQ(chara->getModelPosition().getZ(), point[2] + (position == 0 ? 0.0f : 500.0f)) << position;
    }
}

// The demo formation stands inside the stage's edge, on the far side of the middle from the
// monsters (the placement grid puts them from the centre towards -z), facing them, and in front of
// the camera's view of a party target, which stands at (0, 170, 870) looking towards -z.
TEST_F(BtlFormationTest, TheDemoFormationFacesTheMonstersInsideTheStageBeforeThePartyTargetsCamera) {
    ASSERT_TRUE(writeDemoBattleFieldTable(demoSink()));
    ASSERT_TRUE(writeDemoBattleBossTable(demoSink()));
    BtlBossTable* table = BtlBossTable::getInstance();
    ASSERT_TRUE(table->load());
    // Goes through each stage point with its three positions, 32 times 3, since a single bad entry
    // would only show on its own stage.
    for (int32_t point = 0; point < table->getFieldCount(); ++point)
        for (int32_t position = 0; position < 3; ++position) {
            const Vector4& p = table->getField(point)->positions[position];
            const Vector3 at(p[0], p[1], p[2]);
            EXPECT_EQ(BtlField::distanceBeyondEdge(at), 0.0f) << point << "." << position;
            // Row 20 of the grid lies at z 0, the front of the monsters' area. Together with the
            // next check, each member has to stand between z 0 and z 870.
            EXPECT_GT(at.getZ(), BtlPlacementGrid::cellToPosition(13, 20).getZ()) << point << "." << position;
            EXPECT_LT(at.getZ(), 870.0f) << point << "." << position;
        }
    setUpOnStage(7);
    // Half a turn about the y axis, pi in radians, which points the members towards -z.
    for (int32_t position = 0; position < 3; ++position)
        EXPECT_FLOAT_EQ(charas().findPartyByPosition(position)->getModelRotation().getY(), 3.1415927f) << position;
}

TEST_F(BtlFormationTest, WithoutTheTableOrItsPointThePartyStandsAtTheOrigin) {
    // Nothing loaded: no points at all.
    setUpOnStage(7);
    // The party is still created when the table has no entry for the stage point; its home
    // position then falls back to the origin.
    EXPECT_FLOAT_EQ(charas().findPartyByPosition(0)->getModelHomePosition().getZ(), 0.0f);
    // A missing file is a failed load that leaves no points.
    EXPECT_FALSE(BtlBossTable::getInstance()->load());
    EXPECT_EQ(BtlBossTable::getInstance()->getFieldCount(), 0);
}

} // namespace

namespace {

TEST_F(BtlCharaMgrTest, BossPartsJoinTheirBodyFromThePhaseTheyAppearIn) {
    // The demo boss (enemy 5) has parts 4 and 3 from boss phase 1 on.
    BtlChara* early = charas().createMonster(5);
    ASSERT_NE(early, nullptr);
    EXPECT_TRUE(early->getParts().empty());
    EXPECT_EQ(battle->getBattleVar(42), 0);
    // The boss does have a parts record here, so it is the phase, and not missing data, that kept
    // the parts from joining.
    ASSERT_NE(battle->getBoss()->getPartsRecord(), nullptr);
    charas().clearAll();

    BtlSetupData* setup = createBattleSetup(0);
    // A chain count of 1 is what puts the new battle in boss phase 1, read back below as battle
    // variable 42.
    setup->setChainCount(1);
    // A second battle beside the fixture's own, with its own character manager. The test made it
    // itself and therefore destroys it at the end.
    GameModeBattle* phase = createGameObject<GameModeBattle>(manager, setup, nullptr);
    phase->start();
    BtlCharaMgr& mgr = *phase->getCharaMgr();
    BtlChara* body = mgr.createMonster(5);
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->getParts().size(), 2u);
    for (const BtlChara* part : body->getParts()) {
        EXPECT_EQ(part->getBody(), body);
        EXPECT_EQ(part->getModel(), body->getModel());
        EXPECT_EQ(part->getPlacementNo(), body->getPlacementNo());
        // Parts share the body's model and placement but count as characters of their own, each
        // with its own battle id and its own place in the manager.
        EXPECT_NE(part->getBattleId(), body->getBattleId());
    }
    EXPECT_EQ(static_cast<const BtlCharaMonster*>(body->getParts()[0])->getEnemyIndex(), 4);
    EXPECT_FLOAT_EQ(body->getParts()[0]->getPartData().getX(), -150.0f);
    EXPECT_EQ(phase->getBattleVar(42), 1);
    // Parts made as the body is created stay off the timeline.
    EXPECT_TRUE(phase->getTimeline()->getEntries().empty());
    destroyGameObject(phase);
}

TEST_F(BtlCharaMgrTest, AFullManagerRefusesBossPartsAndTheBodyKeepsWhatFitted) {
    BtlSetupData* setup = createBattleSetup(0);
    setup->setChainCount(1);
    GameModeBattle* phase = createGameObject<GameModeBattle>(manager, setup, nullptr);
    phase->start();
    BtlCharaMgr& mgr = *phase->getCharaMgr();
    // Room for the body and one part.
    while (mgr.getCount() < BtlCharaMgr::kMaxCharas - 2)
        ASSERT_GE(mgr.createEffectChara(500, Vector3(0.0f, 0.0f, 0.0f)), 0);
    // With a limit of 91 the loop stops at 89 characters. The body is the 90th and its first part
    // the 91st, so the second part is refused and the body is still returned with one part.
    BtlChara* body = mgr.createMonster(5);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->getParts().size(), 1u);
    EXPECT_TRUE(mgr.isFull());
    EXPECT_EQ(mgr.createBossPart(4), nullptr);
    destroyGameObject(phase);
}

TEST_F(BtlCharaMgrTest, ARemoteWeaponCarriesItsCreatorsHitRecordAsOneHit) {
    BtlChara* owner = addParty(0, 0, 10);
    // Skill 33 with the owner as user is what the weapon's record must show below. The user there
    // is the owner's battle id and not the weapon's own.
    owner->getHitRecord().start(BtlHitRecord::kSourceSkill, 33, owner->getBattleId(), -1, 5);
    BtlChara* weapon = owner->createChildWithHit(700, true, 2, 0);
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->getSide(), BTL_SIDE_REMOTE_WEAPON);
    EXPECT_EQ(weapon->getSkillId(0), -1);
    EXPECT_EQ(owner->getHitRecord().getHitCount(), 1);
    EXPECT_EQ(weapon->getHitRecord().getSkillNo(), 33);
    EXPECT_EQ(weapon->getHitRecord().getUserBattleId(), owner->getBattleId());
    EXPECT_EQ(weapon->getHitRecord().getHitCount(), 1);
    EXPECT_EQ(weapon->getCreator(), owner);
    EXPECT_EQ(charas().getEventChara(2), weapon);
    while (!charas().isFull())
        addEffect();
    // Creating a child on a full manager gives a null pointer, unlike the manager's creators that
    // return an id and answer -1.
    EXPECT_EQ(owner->createChildWithHit(700, true, -1, 0), nullptr);
}

// The fixture for support members. The party tables are loaded before the battle is made, because
// support members take their record and level values from them.
class BtlSupportTest : public btltest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        ASSERT_TRUE(writeDemoPartyTables(demoSink()));
        ASSERT_TRUE(PartyData::getInstance()->loadAll());
        makeBattle();
        owner = addParty(0, 0, 10);
        // Parameter 0 picks the level row of the support tables: a value of 10 leads to rows[9],
        // since the rows count from 0.
        owner->setParam(0, 10);
    }
    void TearDown() override {
        // The party data is a shared instance, so it is released here; otherwise the tables loaded
        // for one test would still be there in the next.
        PartyData::releaseInstance();
        BattleTest::TearDown();
    }
    // Adds a support member to the owner with the given charge. The charge stops at the member's
    // limit, so a large number such as 1000 simply means fully charged.
    BtlSupportChara* addSupport(int32_t supportId, float charge) {
        auto* support = createGameObject<BtlSupportChara>(owner, supportId);
        support->addCharge(charge);
        owner->addSupport(support);
        return support;
    }
    void unlockSupportKind() {
        setBossBattle(true);
        // The unlocking events are spaced four apart per ether kind. Both the boss battle setting
        // and this event have to be in place before init runs, as init works out the unlocked
        // kinds from them.
        UserDataEvent::setExecuted(BtlEtherMgr::kUnlockEventBase + 4 * BtlEtherMgr::kSupportKind, true, 0);
        battle->getEtherMgr()->init();
    }
    BtlChara* owner = nullptr;
};

TEST_F(BtlSupportTest, AMemberTakesItsRecordAndItsLevelRow) {
    const BtlSupportChara* support = addSupport(1, 0.0f);
    EXPECT_EQ(support->getCharaId(), PartyData::getInstance()->getSupportData(1)->charaId);
    // 110 less its tenth, truncated.
    EXPECT_FLOAT_EQ(support->getChargeLimit(), 99.0f);
    EXPECT_EQ(support->getGaugeMax(), PartyData::getInstance()->getSupportParam(1)->rows[9][0]);
    EXPECT_EQ(support->getGauge(), support->getGaugeMax());
    // The limit of support 0 is 90, so a charge of 500 is cut to 90.
    auto* away = addSupport(0, 500.0f);
    EXPECT_FLOAT_EQ(away->getCharge(), away->getChargeLimit());
    away->damage(100000);
    // Damage alone empties the gauge; the step to inactive is taken by updateActive. Both calls
    // are needed before the member counts as away and its turns are counted.
    away->updateActive();
    EXPECT_FALSE(away->isCharged());
    EXPECT_EQ(away->countTurn(), 1);
    // Compared with the record's own number of turns and not with a fixed answer: after one
    // counted turn the member is ready only if its record asks for one turn or fewer.
    EXPECT_EQ(away->isReadyToReturn(), away->getReturnTurns() <= 1);
    away->revive();
    EXPECT_TRUE(away->isActive());
    EXPECT_EQ(away->getGauge(), away->getGaugeMax());
}

TEST_F(BtlSupportTest, TheBestSupportIsTheChargedOneElseTheClosestToCharged) {
    EXPECT_EQ(charas().callBestSupport(owner), -1);  // the support kind is locked
    unlockSupportKind();
    addSupport(0, 80.0f);             // 10 short
    addSupport(1, 10.0f);             // 89 short
    BtlSupportChara* charged = addSupport(2, 1000.0f);
    const int32_t id = charas().callBestSupport(owner);
    ASSERT_GE(id, 0);
    EXPECT_EQ(charas().findByBattleId(id)->getCharaId(), charged->getCharaId());
    EXPECT_EQ(charas().getSupportChara(), charas().findByBattleId(id));
    // Its body is present already: no second body of the same character.
    EXPECT_EQ(charas().callBestSupport(owner), -1);

    // Takes the charged member out of the running, and the bodies already called are removed next.
    // What is left is 90 - 80 = 10 short for support 0 against 99 - 10 = 89 short for support 1,
    // so the first one is called.
    charged->damage(100000);
    charged->updateActive();
    charas().removeAllSupportCharas();
    const int32_t closest = charas().callBestSupport(owner);
    ASSERT_GE(closest, 0);
    EXPECT_EQ(charas().findByBattleId(closest)->getCharaId(), owner->getSupports()[0]->getCharaId());
    // A monster has no support members, so there is nobody to call and the result is -1.
    EXPECT_EQ(charas().callBestSupport(addMonster(10)), -1);
}

TEST_F(BtlSupportTest, SupportBodiesStayTransparentUntilShownAndLeaveOnRequest) {
    unlockSupportKind();
    addSupport(0, 1000.0f);
    addSupport(1, 1000.0f);
    addSupport(2, 0.0f);
    // Only the two charged members get a body; the third has no charge and is passed over.
    charas().callReadySupports(owner);
    EXPECT_EQ(charas().countKind(BTL_SIDE_SUPPORT), 2);
    for (const BtlChara* chara : charas().getCharas()) {
        if (chara->getSide() == BTL_SIDE_SUPPORT) {
            EXPECT_FLOAT_EQ(chara->getModel()->getColor()[3], 0.0f);
        }
    }
    // A member whose body is already present cannot be called again, so the bodies are cleared
    // before the next call.
    charas().removeAllSupportCharas();
    ASSERT_GE(charas().callBestSupport(owner), 0);
    BtlChara* called = charas().getSupportChara();
    // The body is its character base's model, with its blinking stopped.
    EXPECT_EQ(called->getModelNo(), getCharaBaseIndex(called->getCharaId()));
    EXPECT_EQ(called->getModel()->m_motion.faceState().enabled, 0);
    charas().showSupportChara();
    EXPECT_FLOAT_EQ(called->getModel()->getColor()[3], 1.0f);
    EXPECT_FLOAT_EQ(called->getModelPosition().getZ(), 1200.0f);
    charas().restoreSupportColours();
    EXPECT_FLOAT_EQ(called->getModel()->getColor()[3], 0.0f);
    // The count is 2 and not 3: the member called before keeps its one body, and only the other
    // charged member gets a new one.
    charas().callReadySupports(owner);
    EXPECT_EQ(charas().countKind(BTL_SIDE_SUPPORT), 2);
    charas().removeSupportsExceptCurrent();
    EXPECT_EQ(charas().countKind(BTL_SIDE_SUPPORT), 1);
    EXPECT_TRUE(charas().contains(called));
    // The party member answers for its support members by support id.
    EXPECT_EQ(charas().findSupportMember(1), owner->getSupports()[1]);
    EXPECT_EQ(charas().findSupportMember(7), nullptr);
}

TEST(BtlPlacementGridTest, TheCheapestCellsLieAtTheFrontCentreAndMonstersKeepAMargin) {
    BtlPlacementGrid grid;
    const BtlPlacementGrid::Footprint single;
    EXPECT_TRUE(grid.fits(single, 13, 20));
    Vector3 where(9.0f, 9.0f, 9.0f);
    // The pick chooses at random among the cheapest cells, so a fixed seed keeps the result the
    // same on each run.
    platform::srand(5);
    ASSERT_TRUE(grid.pick(single, where));
    int32_t col = 0;
    int32_t row = 0;
    BtlPlacementGrid::positionToCell(where, col, row);
    // Among the 20 cheapest: within a few cells of (13, 20).
    EXPECT_LE(std::abs(col - 13) + std::abs(row - 20), 4);
    EXPECT_EQ(grid.getCell(col, row), 1);
    // The cell two columns over is not marked as taken, and yet a second monster is refused right
    // beside the first: neighbours have to keep a gap.
    EXPECT_EQ(grid.getCell(col + 2, row), 0);
    EXPECT_FALSE(grid.fits(single, col + 1, row));
    EXPECT_EQ(BtlPlacementGrid::cellToPosition(13, 20).getZ(), 0.0f);

    // A footprint larger than the grid fits nowhere: the pick fails and leaves out alone.
    const BtlPlacementGrid::Footprint huge{-30, 30, 0, 0};
    const Vector3 before = where;
    EXPECT_FALSE(grid.pick(huge, where));
    EXPECT_EQ(where.getX(), before.getX());

    // A size table's extreme footprint, at a far-off position, blocks the grid without walking
    // the cells outside it.
    const BtlPlacementGrid::Footprint extreme{INT32_MIN + 1, INT32_MAX - 1, INT32_MIN + 1, INT32_MAX - 1};
    int32_t farCol = 0;
    int32_t farRow = 0;
    // 1e30 is far outside what int32_t can hold, and a plain conversion from float would be
    // undefined there. The resulting cell is only used to show that occupy copes with it.
    BtlPlacementGrid::positionToCell(Vector3(1e30f, 0.0f, -1e30f), farCol, farRow);
    grid.occupy(extreme, farCol, farRow);
    grid.occupy(extreme, 13, 10);
    // Two opposite corners of the grid are taken, and the pick afterwards finds no free cell.
    EXPECT_EQ(grid.getCell(0, 0), 1);
    EXPECT_EQ(grid.getCell(26, 20), 1);
    EXPECT_FALSE(grid.pick(single, where));
}

TEST_F(BtlCharaMgrTest, ASummonedMonsterStandsOnAFreePlaceUntilNoneIsLeft) {
    std::vector<int32_t> summoned;
    // summonMonster returns -1 once no place is left, which ends the loop. The bound of 200 is
    // above the manager's limit of 91, so it only stops a loop that would not end by itself.
    for (int32_t id = charas().summonMonster(4); id >= 0; id = charas().summonMonster(4)) {
        summoned.push_back(id);
        ASSERT_LT(summoned.size(), 200u);
    }
    ASSERT_GE(summoned.size(), 2u);
    // No two monsters share a cell.
    for (size_t a = 0; a < summoned.size(); ++a)
        for (size_t b = a + 1; b < summoned.size(); ++b) {
            const Vector3 pa = charas().findByBattleId(summoned[a])->getModelHomePosition();
            const Vector3 pb = charas().findByBattleId(summoned[b])->getModelHomePosition();
            EXPECT_FALSE(pa.getX() == pb.getX() && pa.getZ() == pb.getZ()) << a << " " << b;
        }
    // A fallen monster frees its place.
    charas().findByBattleId(summoned[0])->setFlag(BTL_FLAG_ALIVE, false);
    EXPECT_GE(charas().summonMonster(4), 0);
}

} // namespace
