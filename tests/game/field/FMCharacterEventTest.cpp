// A field character's own event commands: which character claims a command, the brain-mode and
// motion bookkeeping; and the field enemy's placement data.
#include <gtest/gtest.h>

#include <memory>

#include "HeapTestSupport.h"
#include "event/chara/Chara.h"
#include "event/chara/CharaDataTable.h"
#include "field/FMCharacterEvent.h"
#include "field/FMDataEnemy.h"
#include "field/FMElementHelper.h"
#include "field/FMEnemy.h"
#include "field/FMGlobal.h"
#include "field/FMICharacter.h"

namespace {

// Owns what the characters only point to: the framework heaps and every Chara that model() hands
// out.
class FMCharacterEventTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_heaps.ok()); }
    // The helper is a local of the test body and already gone here, so its registration is cleared
    // first. The models are deleted before the character table, and both while m_heaps still
    // stands, as members are destroyed after TearDown.
    void TearDown() override {
        FMGlobal::unsetElementHelper();
        m_models.clear();
        CharaDataTable::destroy();
    }
    // The vector holds owning pointers, so growing it never moves a Chara and an address returned
    // earlier stays valid.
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
    // Word 1 names the target: 22 is the id of the second character.
    const EventCmdArgList toSecond({ECT_CHARA_POS_SET, 22u, 0u, 0u, 0u, ECT_END});
    EXPECT_FALSE(second.getEventExec()->isMyCommand(toSecond)) << "without a model only the end word";
    EXPECT_TRUE(second.getEventExec()->isMyCommand(EventCmdArgList({ECT_END})));
    first.setModel(model());
    second.setModel(model());
    FMElementHelper helper;
    FMGlobal::setElementHelper(&helper);
    // Asking both characters in each round catches a check that ignores the target as well as one
    // that never matches.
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

    // Two sets are needed to see the shift: the second makes 11 current and moves 7 to the old
    // tag.
    exec.execCommand(EventCmdArgList({ECT_CHARA_MOTION_SET, 30u, 7u}));
    exec.execCommand(EventCmdArgList({ECT_CHARA_MOTION_SET, 30u, 11u}));
    EXPECT_EQ(npc.getMotionTag(), 11);
    EXPECT_EQ(npc.getOldMotionTag(), 7);

    // Waited time adds up over the updates: 0.3 s is short of 0.5 s, so the first returns false,
    // and 0.6 s is past it, so the second returns true.
    EXPECT_TRUE(exec.execCommand(EventCmdArgList({ECT_CHARA_TIME_WAIT, 30u, 50u}))); // 0.5 s
    EXPECT_FALSE(exec.updateCommand(0.3f, EventCmdArgList({ECT_CHARA_TIME_WAIT, 30u, 50u})));
    EXPECT_TRUE(exec.updateCommand(0.3f, EventCmdArgList({ECT_CHARA_TIME_WAIT, 30u, 50u})));
}

TEST_F(FMCharacterEventTest, AnEnemyKeepsItsPlacementIndexWithoutARecord) {
    FMDataEnemy table; // empty: no record for any placement
    FMEnemyPlacement placement;
    placement.placementId = 17;
    // The index 17 comes from the placement and the kind 3 from the constructor argument, so both
    // are known even when the table has no record to give.
    FMEnemy enemy(500, -1, 0, &placement, 3, -1);
    EXPECT_EQ(enemy.getEncountIndex(), 17);
    EXPECT_EQ(enemy.getEnemyRecord(), nullptr);
    EXPECT_EQ(enemy.getEnemyKind(), 3);
    EXPECT_EQ(enemy.getBrainMode(), BRAIN_MODE_ENEMY);
    EXPECT_FALSE(enemy.isForceEncount());
}

} // namespace
