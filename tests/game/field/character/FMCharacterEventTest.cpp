// A field character's own event commands: which character claims a command, the brain-mode and
// motion bookkeeping, the brain's own mode back at an event's end, moves with their pre-wait, the
// placing addition; and the field enemy's placement data.
#include <gtest/gtest.h>

#include <memory>

#include "../FieldBrains.h"
#include "HeapTestSupport.h"
#include "event/chara/Chara.h"
#include "event/chara/CharaDataTable.h"
#include "field/brain/FMBrainBase.h"
#include "field/character/FMCharacterEvent.h"
#include "field/data/FMDataEnemy.h"
#include "field/character/FMElementHelper.h"
#include "field/character/FMEnemy.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"

namespace {

class FMCharacterEventTest : public ::testing::Test {
protected:
    // Declared first: the characters below are made with the field's brains.
    const fieldtest::FieldBrains m_brains;
    void SetUp() override { ASSERT_TRUE(m_heaps.ok()); }
    void TearDown() override {
        FMGlobal::unsetElementHelper();
        m_models.clear();
        CharaDataTable::destroy();
    }
    Chara* model() {
        m_models.push_back(std::make_unique<Chara>(-1, 0));
        return m_models.back().get();
    }
    testsupport::SmallFrameworkHeaps m_heaps;
    std::vector<std::unique_ptr<Chara>> m_models;
};

TEST_F(FMCharacterEventTest, APositionCommandIsClaimedByItsTargetOnly) {
    FMICharacter first(21, 21);
    FMICharacter second(22, 22);
    const EventCmdArgList toSecond({ECT_CHARA_POS_SET, 22u, 0u, 0u, 0u, ECT_END});
    EXPECT_FALSE(second.getEventExec()->isMyCommand(toSecond)) << "without a model only the end word";
    EXPECT_TRUE(second.getEventExec()->isMyCommand(EventCmdArgList({ECT_END})));
    first.setModel(model());
    second.setModel(model());
    FMElementHelper helper;
    FMGlobal::setElementHelper(&helper);
    for (int32_t replaceTag : {0, 1}) { // by character id, then by the models' field ids
        helper.setReplaceTag(replaceTag);
        EXPECT_FALSE(first.getEventExec()->isMyCommand(toSecond)) << replaceTag;
        EXPECT_TRUE(second.getEventExec()->isMyCommand(toSecond)) << replaceTag;
    }
}

TEST_F(FMCharacterEventTest, BrainModesAndMotionTags) {
    FMICharacter npc(30, 30);
    npc.setModel(model());
    npc.setBrainMode(BRAIN_MODE_NPC, true);
    FMCharacterEvent& exec = *npc.getEventExec();
    EXPECT_TRUE(exec.execCommand(EventCmdArgList({ECT_FIELDMAP_CHARA_SET_EVENT_MODE, 30u})));
    EXPECT_EQ(npc.getBrainMode(), BRAIN_MODE_EVENT);
    EXPECT_TRUE(exec.execCommand(EventCmdArgList({ECT_FIELDMAP_CHARA_SET_BRAIN_MODE, 30u})));
    EXPECT_EQ(npc.getBrainMode(), npc.getDefaultBrainMode()) << "no word 2: the default mode";

    exec.execCommand(EventCmdArgList({ECT_CHARA_MOTION_SET, 30u, 7u}));
    exec.execCommand(EventCmdArgList({ECT_CHARA_MOTION_SET, 30u, 11u}));
    EXPECT_EQ(npc.getMotionTag(), 11);
    EXPECT_EQ(npc.getOldMotionTag(), 7);

    EXPECT_TRUE(exec.execCommand(EventCmdArgList({ECT_CHARA_TIME_WAIT, 30u, 50u}))); // 0.5 s
    EXPECT_FALSE(exec.updateCommand(0.3f, EventCmdArgList({ECT_CHARA_TIME_WAIT, 30u, 50u})));
    EXPECT_TRUE(exec.updateCommand(0.3f, EventCmdArgList({ECT_CHARA_TIME_WAIT, 30u, 50u})));
}

// An event's end gives the brain its own mode back, also while the character's model is away: a
// card over the field lets go of the models, and an event that ends under it once left the player
// in the event's brain, unable to walk after the card.
TEST_F(FMCharacterEventTest, AnEventsEndGivesTheBrainItsOwnModeBackWithOrWithoutAModel) {
    for (const bool withModel : {true, false}) {
        SCOPED_TRACE(withModel ? "with a model" : "without a model");
        FMICharacter player(31, 31);
        if (withModel)
            player.setModel(model());
        player.setBrainMode(BRAIN_MODE_USER, true);
        player.setBrainMode(BRAIN_MODE_EVENT, false);
        ASSERT_EQ(player.getBrainMode(), BRAIN_MODE_EVENT);
        player.getEventExec()->onEventEnd();
        EXPECT_EQ(player.getBrainMode(), BRAIN_MODE_USER);
        EXPECT_EQ(player.getDefaultBrainMode(), BRAIN_MODE_USER);
    }
}

TEST_F(FMCharacterEventTest, MovesRunOnTheBrainAfterTheirPreWait) {
    FMICharacter npc(30, 30);
    npc.setModel(model());
    npc.setBrainMode(BRAIN_MODE_EVENT, true);
    FMCharacterEvent& exec = *npc.getEventExec();
    FMBrainBase* brain = npc.getBrain();
    ASSERT_NE(brain, nullptr);
    // To the world point (300, 0, 0) at 300 units a second: one second.
    const EventCmdArgList move({ECT_CHARA_MOVE_SET_WAIT, 30u, 0u, 0u, 0u, 300u, 0u, 0u, 0u, 0u, 300u});
    EXPECT_TRUE(exec.isMyCommand(move));
    EXPECT_FALSE(exec.isMyCommand(EventCmdArgList({ECT_CHARA_MOVE_SET_WAIT, 31u})));
    EXPECT_TRUE(exec.execCommand(move));
    EXPECT_FALSE(exec.updateCommand(0.1f, move));
    brain->update(0.5f);
    EXPECT_NEAR(brain->getPosition().getX(), 150.0f, 1e-2f);
    brain->update(0.6f);
    EXPECT_NEAR(brain->getPosition().getX(), 300.0f, 1e-2f);
    brain->update(0.1f);  // the mover reports the end on the update after its arrival
    EXPECT_NEAR(brain->getPosition().getX(), 300.0f, 1e-2f) << "and stays there";
    EXPECT_TRUE(exec.updateCommand(0.1f, move));
    EXPECT_TRUE(exec.updateCommand(0.1f, EventCmdArgList({ECT_CHARA_MOVE_WAIT, 30u})));

    // A pre-wait of 0.5 s waits until half a second of the running move is left.
    npc.setPosition(Vector3(300.0f, 0.0f, 0.0f));
    npc.movePosition(Vector3(400.0f, 0.0f, 0.0f), 1.0f);
    const EventCmdArgList hold({ECT_CHARA_MOVE_PRE_WAIT, 30u, 50u});
    EXPECT_TRUE(exec.execCommand(hold));
    EXPECT_FALSE(exec.updateCommand(0.0f, hold));
    brain->update(0.3f);
    EXPECT_NEAR(brain->getPosition().getX(), 330.0f, 1e-2f) << "the move runs meanwhile";
    EXPECT_FALSE(exec.updateCommand(0.0f, hold)) << "0.7 s left";
    brain->update(0.3f);
    EXPECT_TRUE(exec.updateCommand(0.0f, hold)) << "0.4 s left";
    EXPECT_NEAR(brain->getPosition().getX(), 360.0f, 1e-2f);
    EXPECT_FALSE(exec.updateCommand(0.0f, EventCmdArgList({ECT_CHARA_MOVE_WAIT, 30u})));
}

TEST_F(FMCharacterEventTest, AnAdditionCommandPlacesTheCharacterForTheEvent) {
    FMICharacter npc(30, 30);
    npc.setModel(model());
    npc.setBrainMode(BRAIN_MODE_NPC, true);
    const EventCmdArgList add({kFieldCharaAdditionCommand, 30u, 0u, 0u, 0u, 100u, 0u, 200u});
    EXPECT_FALSE(npc.getEventExec()->execImmediate(add)) << "the addition goes on to the others";
    EXPECT_EQ(npc.getBrainMode(), BRAIN_MODE_EVENT);
    EXPECT_EQ(npc.getPosition().getX(), 100.0f);
    EXPECT_EQ(npc.getPosition().getZ(), 200.0f);
}

TEST_F(FMCharacterEventTest, AnEnemyKeepsItsPlacementIndexWithoutARecord) {
    FMDataEnemy table; // empty: no record for any placement
    FMEnemyPlacement placement;
    placement.placementId = 17;
    FMEnemy enemy(500, -1, 0, &placement, 3, -1);
    EXPECT_EQ(enemy.getEncountIndex(), 17);
    EXPECT_EQ(enemy.getEnemyRecord(), nullptr);
    EXPECT_EQ(enemy.getEnemyKind(), 3);
    EXPECT_EQ(enemy.getBrainMode(), BRAIN_MODE_ENEMY);
    EXPECT_FALSE(enemy.isForceEncount());
}

} // namespace
