// The boss-phase restart state (36) and the information state (14).
#include <gtest/gtest.h>

#include "BattleTestSupport.h"
#include "battle/model/BtlBoss.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/presentation/live/BtlLiveMgr.h"
#include "battle/model/BtlSkillEffect.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "battle/flow/state/BtlStateReStart.h"
#include "camera/effect/PostEffectManager.h"
#include "camera/effect/PostEffectWave.h"
#include "event/EventCmdArgList.h"
#include "event/chara/Chara.h"

namespace {

// A macro that waits a while: the state waits for it.
constexpr uint32_t kTimeWait = 0x70000001u;

// Drives the restart state by hand through enter and update and reads the transition it requests,
// without the state manager carrying it out. With no enter macro the first update already asks for
// the turn wait; with one, the state waits until its waiting flag drops and then restores the
// characters. The wave effect runs alongside, from enter until the phase starts.
class BtlRestartStatesTest : public btltest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        makeBattle();
        member = addParty(0, 0, 10);
        ASSERT_NE(member, nullptr);
        state = std::make_unique<BtlStateReStart>(battle);
    }
    // Both values are needed: the right state id with another action, such as a push, would leave
    // the old states on the stack.
    bool resetToWaitTurn() const {
        int32_t action = -1;
        int32_t id = -1;
        state->getTransition(action, id);
        return action == BTL_TRANSITION_RESET && id == BtlStateReStart::kWaitTurnState;
    }

    BtlChara* member = nullptr;
    std::unique_ptr<BtlStateReStart> state;
};

} // namespace

TEST_F(BtlRestartStatesTest, APhaseWithoutAnEnterMacroGoesToTheTurnWaitAtOnceWithACommentaryChance) {
    // Counted before enter, so the later comparison shows exactly one new commentary chance over
    // enter and update together.
    const int32_t chances = battle->getLiveMgr()->getTriggerCount();
    state->enter();
    ASSERT_TRUE(battle->isReady());
    EXPECT_TRUE(state->update(0.016f));
    EXPECT_TRUE(state->isPhaseStarted());
    EXPECT_FALSE(state->isWaitingEvent());
    EXPECT_TRUE(resetToWaitTurn());
    EXPECT_EQ(battle->getLiveMgr()->getTriggerCount(), chances + 1);
    EXPECT_EQ(battle->getLiveMgr()->getLastTiming(), BTL_LIVE_TIMING_PHASE_START);
    EXPECT_EQ(charas().getActor(), member) << "the member at formation position 0";
}

TEST_F(BtlRestartStatesTest, AfterTheEnterMacroTheCharactersGetTheirLookAndPlaceBack) {
    setBossBattle(true);
    BtlChara* body = addBoss(10);
    ASSERT_NE(body, nullptr);
    // The file must be in place before the state plays its macro. Its wait of 100 keeps the event
    // from ending during the few short updates below.
    writeEventFile(btlskill::macroPath(kDemoBossEnterMacro), {kTimeWait, 100, ECT_END});
    state->enter();
    ASSERT_TRUE(state->update(0.016f));
    ASSERT_TRUE(state->isWaitingEvent()) << "the enter macro plays";
    EXPECT_FALSE(resetToWaitTurn());
    // Place and colour are spoiled while the macro plays; otherwise the checks at the end would
    // hold even if nothing was restored.
    member->setModelPosition(Vector3(40.0f, 0.0f, 40.0f));
    member->getModel()->setColorNow(Vector4(0.5f, 0.5f, 0.5f, 0.5f));
    state->update(0.016f);
    EXPECT_FALSE(resetToWaitTurn()) << "still waiting";
    // Clearing the flag by hand stands for the end of the macro, so the test need not run the
    // whole wait.
    state->setWaitingEvent(false);
    // Taken only now, so the one extra chance must come from the update that ends the wait.
    const int32_t chances = battle->getLiveMgr()->getTriggerCount();
    state->update(0.016f);
    EXPECT_TRUE(resetToWaitTurn());
    EXPECT_FLOAT_EQ(member->getModelPosition().getX(), member->getModelHomePosition().getX());
    EXPECT_FLOAT_EQ(member->getModel()->getColor()[3], 1.0f);
    EXPECT_EQ(battle->getLiveMgr()->getTriggerCount(), chances + 1);
    EXPECT_EQ(charas().getActor(), charas().getTurnChara());
}

TEST_F(BtlRestartStatesTest, TheWaveStartsAtEnterAndFadesOutWhenTheBattleIsReady) {
    battle->start();
    PostEffectManager* postEffects = battle->getPostEffectManager();
    ASSERT_NE(postEffects, nullptr);
    // Other effects may already be listed, so the test compares with this count instead of
    // expecting exactly one.
    const int32_t listed = postEffects->getListedCount();
    state->enter();
    EXPECT_EQ(postEffects->getListedCount(), listed + 1);
    PostEffectWave* wave = state->getWave();
    ASSERT_NE(wave, nullptr);
    EXPECT_TRUE(wave->isTimeLimited());
    // The wave begins at 0 under a time limit. Once the phase starts the limit is gone and the
    // value stands at 1, the point from which it fades out.
    EXPECT_FLOAT_EQ(wave->getValue(), 0.0f);

    ASSERT_TRUE(battle->isReady());
    state->update(0.016f);
    EXPECT_TRUE(state->isPhaseStarted());
    EXPECT_FALSE(wave->isTimeLimited()) << "mode 0: the wave fades out";
    EXPECT_FLOAT_EQ(wave->getValue(), 1.0f);

    // A clear of the post effects deletes the wave; the state no longer answers it.
    postEffects->clearAll();
    // The local wave pointer dangles after the clear, so the check asks the state and must not
    // touch that pointer again.
    EXPECT_EQ(state->getWave(), nullptr);
    battle->finish();
}
