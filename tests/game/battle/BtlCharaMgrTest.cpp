// The battle character manager: battle ids, capacity, removal and what it clears, special ids,
// the 24 selection codes, party placement and the animate pass on the workers.
#include "battle/chara/BtlCharaMgr.h"

#include <gtest/gtest.h>

#include <vector>

#include "BattleTestSupport.h"
#include "battle/BtlTimeline.h"
#include "battle/chara/BtlCharaMonster.h"

namespace {

class BtlCharaMgrTest : public btltest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        makeBattle();
    }
    std::vector<int32_t> ids(int32_t selection, int32_t mask = 0) {
        std::vector<BtlChara*> out;
        charas().collectCharas(out, selection, mask);
        std::vector<int32_t> result;
        for (const BtlChara* c : out)
            result.push_back(c->getBattleId());
        return result;
    }
    int32_t addEffect() { return charas().createEffectChara(500, Vector3(0.0f, 0.0f, 0.0f)); }
};

TEST_F(BtlCharaMgrTest, BattleIdsAreTheLowestFreeAndReusedAfterRemoval) {
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(addEffect(), i);
    charas().removeChara(charas().findByBattleId(2));
    EXPECT_EQ(charas().findByBattleId(2), nullptr);
    EXPECT_EQ(addEffect(), 2);
    EXPECT_EQ(addEffect(), 5);
}

TEST_F(BtlCharaMgrTest, NinetyOneCharactersFillTheManagerAndEveryCreatorRefuses) {
    for (int32_t i = 0; i < BtlCharaMgr::kMaxCharas; ++i)
        ASSERT_EQ(addEffect(), i);
    const size_t models = btltest::createdModels().size();
    EXPECT_TRUE(charas().isFull());
    EXPECT_EQ(addEffect(), -1);
    EXPECT_EQ(charas().createPartyChara(0, 0), -1);
    // Refused before anything is built: no model, nothing leaked.
    EXPECT_EQ(charas().createMonster(1), nullptr);
    EXPECT_EQ(btltest::createdModels().size(), models);
    EXPECT_EQ(charas().getCount(), BtlCharaMgr::kMaxCharas);
    charas().removeChara(charas().findByBattleId(40));
    EXPECT_EQ(addEffect(), 40);
}

TEST_F(BtlCharaMgrTest, PartyPositionsOutsideTheFormationAreRefused) {
    for (int32_t position : {-1, 3, 7})
        EXPECT_EQ(charas().createPartyChara(0, position), -1) << position;
    EXPECT_EQ(charas().getCount(), 0);
    const int32_t id = charas().createPartyChara(1, 2);
    ASSERT_GE(id, 0);
    EXPECT_EQ(charas().findPartyByPosition(2), charas().findByBattleId(id));
    EXPECT_EQ(charas().findByBattleId(id)->getCharaId(), UserDataParty::getMember(1)->getCharaId());
}

TEST_F(BtlCharaMgrTest, RemovingACharacterClearsEveryRoleAndSlotNamingIt) {
    BtlChara* a = charas().findByBattleId(addEffect());
    BtlChara* b = charas().findByBattleId(addEffect());
    charas().setActor(a);
    charas().setTarget(b);
    charas().setPartner1(a);
    charas().setPartner2(b);
    charas().setTurnChara(b);
    charas().setChosenTarget(b);
    charas().registerEventChara(b, 0);
    charas().registerEventChara(b, 59);
    charas().registerEventChara(a, 7);
    charas().removeChara(b);
    EXPECT_EQ(charas().getActor(), a);
    // The target's removal clears both partners as well, as the target's slot always does.
    EXPECT_EQ(charas().getTarget(), nullptr);
    EXPECT_EQ(charas().getPartner1(), nullptr);
    EXPECT_EQ(charas().getPartner2(), nullptr);
    EXPECT_EQ(charas().getTurnChara(), nullptr);
    EXPECT_EQ(charas().getChosenTarget(), nullptr);
    EXPECT_EQ(charas().getEventChara(0), nullptr);
    EXPECT_EQ(charas().getEventChara(59), nullptr);
    EXPECT_EQ(charas().getEventChara(7), a);
    // The actor's removal clears the roles that follow it too.
    BtlChara* c = charas().findByBattleId(addEffect());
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
    EXPECT_EQ(charas().resolveSpecialId(BTL_ID_ACTOR_CHILD), nullptr);
    charas().setActor(actor);
    EXPECT_EQ(charas().resolveSpecialId(BTL_ID_ACTOR_CHILD), nullptr);
    actor->addChild(child);
    child->setCreator(actor);
    charas().registerEventChara(slotted, 3);
    EXPECT_EQ(charas().resolveSpecialId(BTL_ID_ACTOR), actor);
    EXPECT_EQ(charas().resolveSpecialId(BTL_ID_ACTOR_CHILD), child);
    EXPECT_EQ(charas().resolveSpecialId(BTL_ID_EVENT_FIRST + 3), slotted);
    EXPECT_EQ(charas().getSpecialId(child), BTL_ID_ACTOR_CHILD);
    EXPECT_EQ(charas().getSpecialId(slotted), BTL_ID_EVENT_FIRST + 3);
    EXPECT_EQ(charas().toBattleId(BTL_ID_EVENT_FIRST + 3), slotted->getBattleId());
    EXPECT_EQ(charas().toBattleId(500), actor->getBattleId());
    EXPECT_EQ(charas().toBattleId(9999), -1);
    EXPECT_EQ(charas().toCharaId(42), 42);
    EXPECT_EQ(charas().resolveSpecialId(9999), nullptr);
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
    BtlChara* child = actor->createChild(600, false, 4);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->getCreator(), actor);
    EXPECT_FLOAT_EQ(child->getModelPosition().getZ(), 7.0f);
    EXPECT_EQ(charas().resolveSpecialId(BTL_ID_ACTOR_CHILD), child);
    EXPECT_EQ(charas().resolveSpecialId(BTL_ID_EVENT_FIRST + 4), child);
    BtlChara* kept = actor->createChild(601, true, -1);
    kept->setFlag(BTL_FLAG_KEEP_ON_CREATOR_EXIT, true);
    // Removing the creator hands its children to the manager, which removes them at the next
    // update; a child flagged to stay stays.
    actor->removeFromBattle();
    charas().update(0.0f);
    EXPECT_FALSE(charas().contains(actor));
    EXPECT_FALSE(charas().contains(child));
    EXPECT_TRUE(charas().contains(kept));
    EXPECT_EQ(kept->getCreator(), nullptr);
    EXPECT_EQ(charas().getEventChara(4), nullptr);
}

TEST_F(BtlCharaMgrTest, GroupColourFadesSkipNothingButSupportsAndSettleAtOnceWhenStill) {
    BtlChara* p = addParty(0, 0, 10);
    BtlChara* m = addMonster(10);
    m->setFlag(BTL_FLAG_ANIMATES, false);
    const Vector4 dark(0.5f, 0.5f, 0.5f, 1.0f);
    charas().fadeGroupColour(dark, 1.0f, 0, BtlCharaMgr::kSelectEveryone);
    EXPECT_TRUE(charas().isGroupFading(BtlCharaMgr::kSelectParty));
    EXPECT_FALSE(charas().isGroupFading(BtlCharaMgr::kSelectMonsters));
    EXPECT_FLOAT_EQ(m->getModel()->getColor().getX(), 0.5f);
    charas().update(1.0f);
    EXPECT_FALSE(charas().isGroupFading(BtlCharaMgr::kSelectEveryone));
    EXPECT_FLOAT_EQ(p->getModel()->getColor().getX(), 0.5f);
    p->setModelHomePosition(Vector3(1.0f, 0.0f, 2.0f));
    p->setModelPosition(Vector3(9.0f, 0.0f, 9.0f));
    charas().resetGroupPositions(BtlCharaMgr::kSelectParty);
    EXPECT_FLOAT_EQ(p->getModelPosition().getX(), 1.0f);
}

TEST_F(BtlCharaMgrTest, QueuedRemovalsHappenOnceAtTheNextUpdate) {
    BtlChara* a = charas().findByBattleId(addEffect());
    charas().queueRemoval(a);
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
    EXPECT_EQ(ids(7, BTL_STATE_ALIVE), (std::vector<int32_t>{2}));
    int32_t party = -1;
    int32_t monsters = -1;
    charas().countAlive(party, monsters);
    EXPECT_EQ(party, 2);
    EXPECT_EQ(monsters, 1);
}

TEST_F(BtlCharaMgrTest, PartyMaximaRunThroughTheMembersInOrder) {
    BtlChara* a = addParty(0, 0, 10);
    BtlChara* b = addParty(1, 1, 10);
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
    EXPECT_FLOAT_EQ(btltest::recorded(charas().getCharas()[0]->getModel())->getAnimatedTime(), 0.75f);
    EXPECT_EQ(static_cast<btltest::SyncJobManager*>(charas().getJobManager())->executes, 3);
}

TEST_F(BtlCharaMgrTest, BossPartsShareTheBodysModelAndLeaveItSafely) {
    BtlChara* body = addMonster(10);
    auto* part = createGameObject<BtlCharaMonster>(battle, 1, true);
    ASSERT_TRUE(charas().addChara(part));
    body->attachPart(part);
    EXPECT_EQ(part->getModel(), body->getModel());
    EXPECT_EQ(part->getPlacementNo(), body->getPlacementNo());
    EXPECT_FALSE(part->getFlag(BTL_FLAG_ANIMATES));
    charas().removeChara(part);
    EXPECT_TRUE(body->getParts().empty());
    EXPECT_NE(body->getModel(), nullptr);
    charas().removeChara(body);
    EXPECT_EQ(charas().getCount(), 0);
}

} // namespace
