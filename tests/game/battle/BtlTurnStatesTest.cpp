// The states around a turn, one at a time: the entry waiting for its start macros, the start
// wait under a running battle event, the turn change, and the execute state's one-shot battle
// variables.
#include <gtest/gtest.h>

#include "LayoutFromDescription.h"
#include "BattleHudFixtures.h"
#include "BattleTestSupport.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "screenlayout/AnimatorBase.h"
#include "battle/model/BtlFieldActMgr.h"
#include "battle/presentation/live/BtlLiveMgr.h"
#include "battle/model/BtlSkillEffect.h"
#include "battle/model/BtlTimeline.h"
#include "battle/flow/state/BtlStateChangeActiveChara.h"
#include "battle/flow/state/BtlStateEnter.h"
#include "camera/effect/PostEffectWave.h"
#include "battle/flow/state/BtlStateExecCommand.h"
#include "battle/flow/state/BtlStateReactionSkillAfter.h"
#include "battle/flow/state/BtlStateStartWait.h"
#include "battle/flow/state/BtlStateWaitAction.h"
#include "battle/model/BtlCmdSelect.h"
#include "core/gamemode/GameHost.h"
#include "core/gamemode/GameModeFactory.h"
#include "field/battle/BattleSetupFactory.h"

namespace {

// Counts the restarts of the loading indicator while it is installed.
struct LoadingIconHost : IGameHost {
    LoadingIconHost() { setGameHost(this); }
    ~LoadingIconHost() override { setGameHost(nullptr); }
    void restartNowLoading() override { ++restarts; }
    int32_t restarts = 0;
};

// The basic HUD's layouts for one test, and the layout system gone after it.
struct BasicHudLayouts {
    BasicHudLayouts() { btlhudtest::addBasicLayout(); }
    ~BasicHudLayouts() { ambrix::AXLayoutSystem::destroyInstance(); }
};

class BtlTurnStatesTest : public btltest::BattleTest {
protected:
    static int32_t requested(const BtlState& state) {
        int32_t action = -1;
        int32_t id = -1;
        state.getTransition(action, id);
        return action == BTL_TRANSITION_NONE ? -1 : id;
    }
};

TEST_F(BtlTurnStatesTest, TheEntryWaitsUntilItsStartMacrosHaveReportedBack) {
    // Each start macro pauses a quarter of a second.
    for (int32_t macro : {238, 239, 240, 241, 249, 250})
        writeEventFile(btlskill::macroPath(macro), {0x70000001u, 25u, ECT_END});
    GameModeBattle::registerCreator();
    GAMEMODE_CREATE_DATA data;
    data.setBattle(createBattleSetup(0), &returnRecord, true, true, true);
    manager->requestPush(0, data);
    manager->update(1.0f / 60.0f);
    auto* b = static_cast<GameModeBattle*>(manager->findMode(GAME_MODE_TYPE_BATTLE, 0));
    ASSERT_NE(b, nullptr);
    BtlState* enter = b->getStateMgr()->getState(0);
    ASSERT_EQ(b->getStateMgr()->getTop(), enter);
    EXPECT_TRUE(static_cast<BtlStateEnter*>(enter)->isSetUp());
    EXPECT_TRUE(enter->isWaitingEvent());
    // The intro's wave is up and was given its value once the battle was ready.
    const PostEffectWave* wave = static_cast<BtlStateEnter*>(enter)->getWave();
    ASSERT_NE(wave, nullptr);
    EXPECT_FLOAT_EQ(wave->getValue(), 1.0f);
    EXPECT_TRUE(wave->isTimeLimited());
    int32_t frames = 0;
    while (b->getStateMgr()->getTop() == enter && frames < 600) {
        manager->update(1.0f / 60.0f);
        ++frames;
    }
    // The macros run one after another: more than a quarter of a second, and not for ever.
    EXPECT_GT(frames, 15);
    EXPECT_LT(frames, 600);
    EXPECT_EQ(b->getStateMgr()->getPushTrace().at(1), 1);
    registerGameModeCreator(GAME_MODE_TYPE_BATTLE, nullptr);
}

TEST_F(BtlTurnStatesTest, TheEntryLeavesEveryModelOpaqueWithNoFadeStillRunning) {
    for (int32_t macro : {238, 239, 240, 241, 249, 250})
        writeEventFile(btlskill::macroPath(macro), {0x70000001u, 25u, ECT_END});
    GameModeBattle::registerCreator();
    GAMEMODE_CREATE_DATA data;
    data.setBattle(createBattleSetup(0), &returnRecord, true, true, true);
    manager->requestPush(0, data);
    manager->update(1.0f / 60.0f);
    auto* b = static_cast<GameModeBattle*>(manager->findMode(GAME_MODE_TYPE_BATTLE, 0));
    ASSERT_NE(b, nullptr);
    BtlState* enter = b->getStateMgr()->getState(0);
    ASSERT_EQ(b->getStateMgr()->getTop(), enter);
    // A long fade to black starts on every model while the start macros hold the entry.
    std::vector<BtlChara*> everyone;
    b->getCharaMgr()->collectCharas(everyone, BtlCharaMgr::kSelectEveryone, 0);
    ASSERT_FALSE(everyone.empty());
    for (BtlChara* chara : everyone)
        chara->fadeModelColor(Vector4(0.0f, 0.0f, 0.0f, 1.0f), 30.0f, 0);
    int32_t frames = 0;
    while (b->getStateMgr()->getTop() == enter && frames < 600) {
        manager->update(1.0f / 60.0f);
        ++frames;
    }
    ASSERT_NE(b->getStateMgr()->getTop(), enter);
    for (int32_t i = 0; i < 10; ++i)
        manager->update(1.0f / 60.0f);
    for (BtlChara* chara : everyone) {
        ASSERT_NE(chara->getModel(), nullptr);
        const Vector4& colour = chara->getModel()->getColor();
        EXPECT_FLOAT_EQ(colour[0], 1.0f) << chara->getCharaId();
        EXPECT_FLOAT_EQ(colour[2], 1.0f) << chara->getCharaId();
    }
    registerGameModeCreator(GAME_MODE_TYPE_BATTLE, nullptr);
}

// The set-up frame also asks for another update pass, so the intro starts in that frame.
TEST_F(BtlTurnStatesTest, TheEntryRestartsTheLoadingIconOnceTheBattleIsSetUp) {
    makeBattle();
    battle->start();
    auto* enter = static_cast<BtlStateEnter*>(battle->getStateMgr()->getState(0));
    ASSERT_NE(enter, nullptr);
    LoadingIconHost host;
    int32_t frames = 0;
    for (; frames < 120 && !enter->isSetUp(); ++frames) {
        EXPECT_EQ(host.restarts, 0) << "frame " << frames;
        battle->clearRepeat();
        enter->update(1.0f / 60.0f);
        if (!enter->isSetUp()) {
            EXPECT_FALSE(battle->isRepeatRequested()) << "loading waits for the next frame";
        }
    }
    ASSERT_TRUE(enter->isSetUp());
    EXPECT_TRUE(battle->isRepeatRequested()) << "the frame that starts the intro runs the mode once more";
    EXPECT_EQ(host.restarts, 1);
    enter->update(1.0f / 60.0f);
    EXPECT_EQ(host.restarts, 1) << "once per battle";
    battle->finish();
}

TEST_F(BtlTurnStatesTest, TheEntryWaitsForTheIntroAnimationToPlayOut) {
    // Half a second of intro; no start macro has a file, so only the intro holds the entry.
    layoutfile::LayoutDescription intro;
    intro.panes = {{"Root_intro", 0, false}};
    intro.animationTags = {{BtlStateEnter::kIntroAnimation, 0, 30, {}}};
    layoutfile::cacheLayoutDescription(BtlHudMgr::getLayoutName(BtlStateEnter::kIntroLayout),
                                                               intro);
    GameModeBattle::registerCreator();
    GAMEMODE_CREATE_DATA data;
    data.setBattle(createBattleSetup(0), &returnRecord, true, true, true);
    manager->requestPush(0, data);
    manager->update(1.0f / 60.0f);
    auto* b = static_cast<GameModeBattle*>(manager->findMode(GAME_MODE_TYPE_BATTLE, 0));
    ASSERT_NE(b, nullptr);
    auto* enter = static_cast<BtlStateEnter*>(b->getStateMgr()->getState(0));
    int32_t frames = 0;
    while (b->getStateMgr()->getTop() == enter && frames < 600) {
        manager->update(1.0f / 60.0f);
        ++frames;
    }
    ASSERT_NE(enter->getIntro(), nullptr);
    EXPECT_FALSE(enter->getIntro()->isPlaying());
    EXPECT_GE(frames, 25) << "the entry held until the intro had played";
    EXPECT_LT(frames, 600);
    registerGameModeCreator(GAME_MODE_TYPE_BATTLE, nullptr);
    ambrix::AXLayoutSystem::destroyInstance();
}

TEST_F(BtlTurnStatesTest, TheHudFrameSlidesOutBeforeAnActionAndTheHelpCheckWaitsForIt) {
    const BasicHudLayouts layouts;
    makeBattle();
    battle->start();
    BtlChara* member = addParty(0, 0, 10);
    BtlChara* monster = addMonster(10);
    ASSERT_NE(member, nullptr);
    ASSERT_NE(monster, nullptr);
    charas().setActor(monster);
    charas().setTarget(member);
    ASSERT_NE(monster->pushAction(BTL_ACTION_WAIT, 0, 0, nullptr, 0), nullptr);
    BtlHudMgr* hud = battle->getHudMgr();
    if (!hud->isLoaded())
        hud->load();
    BtlState* before = battle->getStateMgr()->getState(15);
    ASSERT_NE(before, nullptr);
    before->enter();
    ASSERT_TRUE(hud->isBasicOutPlaying());
    int32_t frames = 0;
    for (; frames < 120 && requested(*before) == -1; ++frames) {
        const bool hiding = hud->isBasicOutPlaying();
        before->update(1.0f / 60.0f);
        EXPECT_TRUE(requested(*before) == -1 || !hiding) << "frame " << frames;
        hud->update(1.0f / 60.0f);
    }
    EXPECT_EQ(requested(*before), 16);
    EXPECT_GT(frames, 1);
    // The turn wait brings the frame back.
    battle->getStateMgr()->getState(5)->enter();
    EXPECT_TRUE(hud->isBasicOpen());
    EXPECT_FALSE(hud->isBasicOutPlaying());
    battle->finish();
}

// An actor with nothing to choose waits, and the HUD frame slides out as before any action.
TEST_F(BtlTurnStatesTest, AnActorWithNothingToChooseWaitsAndTheFrameSlidesOut) {
    const BasicHudLayouts layouts;
    makeBattle();
    battle->start();
    // A member that has fallen is offered no command.
    BtlChara* member = addParty(0, 0, 10);
    ASSERT_NE(member, nullptr);
    member->setFlag(BTL_FLAG_ALIVE, false);
    ASSERT_NE(addMonster(10), nullptr);
    charas().setActor(member);
    BtlHudMgr* hud = battle->getHudMgr();
    if (!hud->isLoaded())
        hud->load();
    hud->showBasic(0.0f);
    ASSERT_FALSE(hud->isBasicOutPlaying());
    BtlState* select = battle->getStateMgr()->getState(8);
    ASSERT_NE(select, nullptr);
    select->enter();
    EXPECT_EQ(requested(*select), 18);
    EXPECT_EQ(member->getCurrentActionKind(), BTL_ACTION_WAIT);
    EXPECT_EQ(charas().getTarget(), member);
    EXPECT_TRUE(hud->isBasicOutPlaying());
    battle->finish();
}

TEST_F(BtlTurnStatesTest, WhileABattleEventRunsTheStartWaitTriggersInItsUpdate) {
    makeBattle();
    BtlStateStartWait wait(battle);
    battle->setBattleVar(7, 1);
    wait.enter();
    EXPECT_EQ(requested(wait), -1);
    EXPECT_EQ(battle->getLiveMgr()->getTriggerCount(), 0);
    wait.update(0.0f);
    EXPECT_EQ(requested(wait), BtlStateStartWait::kNextState);
    EXPECT_EQ(battle->getLiveMgr()->getLastTiming(), 0);
    BtlStateStartWait atOnce(battle);
    battle->setBattleVar(7, 0);
    atOnce.enter();
    EXPECT_EQ(requested(atOnce), BtlStateStartWait::kNextState);
}

TEST_F(BtlTurnStatesTest, TheTurnChangeGivesActionsLeftAnotherGoOrStartsTheCountAfresh) {
    makeBattle();
    BtlChara* party = addParty(0, 0, 10);
    ASSERT_NE(party, nullptr);
    charas().setTurnChara(party);
    party->setActionsPerTurn(2);
    party->setActionsTaken(1);
    party->setModelHomePosition(Vector3(0.0f, 0.0f, 100.0f));
    party->setModelPosition(Vector3(500.0f, 0.0f, 0.0f));
    party->setVar(36, 0);
    BtlStateChangeActiveChara again(battle);
    again.enter();
    EXPECT_EQ(charas().getActor(), party);
    EXPECT_EQ(charas().getLastPartyTurnChara(), party);
    EXPECT_FLOAT_EQ(party->getModelPosition().getX(), 0.0f) << "back in its pose";
    EXPECT_FLOAT_EQ(party->getModelPosition().getZ(), 100.0f);
    EXPECT_EQ(party->getVar(36), 1) << "its turn start ran";
    EXPECT_EQ(party->getActionsTaken(), 1) << "the turn start leaves the count of actions";
    EXPECT_FALSE(again.isWaitingEvent());
    EXPECT_EQ(requested(again), BtlStateChangeActiveChara::kNextState);

    // A revival at the turn start answers true and plays the member's revival event: the state
    // holds until the event interpreter lets it go.
    party->setParam(1, 0);
    party->setFlag(BTL_FLAG_AUTO_REVIVE, true);
    BtlStateChangeActiveChara held(battle);
    held.enter();
    EXPECT_GT(party->getParam(1), 0) << "revived";
    EXPECT_TRUE(battle->isEventEndPending());
    EXPECT_TRUE(held.isWaitingEvent());
    EXPECT_EQ(requested(held), -1);
    held.update(1.0f / 60.0f);
    EXPECT_EQ(requested(held), -1);
    held.setWaitingEvent(false);
    held.update(1.0f / 60.0f);
    EXPECT_EQ(requested(held), BtlStateChangeActiveChara::kNextState);

    party->setActionsTaken(2);
    charas().setActor(nullptr);
    BtlStateChangeActiveChara done(battle);
    done.enter();
    EXPECT_EQ(charas().getActor(), nullptr);
    EXPECT_EQ(party->getActionsTaken(), 0);
    EXPECT_EQ(requested(done), BtlStateChangeActiveChara::kNextState);

    // While the field-action phase runs, the battle waits for its action instead.
    party->setActionsTaken(2);
    battle->getFieldActMgr()->setRunning(true);
    BtlStateChangeActiveChara fieldAction(battle);
    fieldAction.enter();
    EXPECT_EQ(requested(fieldAction), BtlStateChangeActiveChara::kFieldActionState);
}

TEST_F(BtlTurnStatesTest, ATurnStartThatQueuesNoEventIsNotWaitedFor) {
    // A monster's revival answers true but plays no event: waiting would hold the battle for ever.
    makeBattle();
    BtlChara* monster = addMonster(10);
    ASSERT_NE(monster, nullptr);
    charas().setTurnChara(monster);
    monster->setActionsPerTurn(2);
    monster->setActionsTaken(1);
    monster->setParam(1, 0);
    monster->setFlag(BTL_FLAG_AUTO_REVIVE, true);
    ASSERT_FALSE(battle->isEventEndPending());
    BtlStateChangeActiveChara change(battle);
    change.enter();
    EXPECT_TRUE(monster->getFlag(BTL_FLAG_REVIVED)) << "the turn start ran and revived it";
    EXPECT_FALSE(change.isWaitingEvent());
    EXPECT_EQ(requested(change), BtlStateChangeActiveChara::kNextState);
}

TEST_F(BtlTurnStatesTest, TheExecuteStateReadsItsBattleVariablesOnce) {
    makeBattle();
    BtlChara* party = addParty(0, 0, 10);
    BtlChara* monster = addMonster(5);
    ASSERT_NE(monster, nullptr);
    battle->getTimeline()->build(&charas());
    charas().setTurnChara(party);
    charas().setTarget(monster);
    party->pushAction(BTL_ACTION_GUARD, 1, 0, nullptr, 0);
    monster->pushAction(BTL_ACTION_WAIT, 0, 0, nullptr, 0);

    // Variable 16: the target's action is booked and dropped; the actor's stays unstarted.
    battle->setBattleVar(16, 1);
    BtlStateExecCommand drop(battle);
    drop.enter();
    EXPECT_EQ(battle->getBattleVar(16), 0);
    EXPECT_EQ(requested(drop), BtlStateExecCommand::kWaitState);
    EXPECT_TRUE(monster->getActionQueue().isEmpty());
    EXPECT_EQ(party->getActionQueue().size(), 1u);

    // Variable 22 (ended by an event): no action starts.
    battle->setBattleVar(22, 1);
    BtlStateExecCommand ended(battle);
    ended.enter();
    EXPECT_EQ(party->getActionQueue().size(), 1u);
    battle->setBattleVar(22, 0);

    BtlStateExecCommand run(battle);
    run.enter();
    EXPECT_EQ(charas().getActor(), party);
    EXPECT_TRUE(party->getActionQueue().isEmpty());
    EXPECT_EQ(requested(run), BtlStateExecCommand::kWaitState);
}

TEST_F(BtlTurnStatesTest, AFallenTargetWithARevivalStandsUpBeforeTheActionWaitEnds) {
    makeBattle();
    BtlChara* member = addParty(0, 0, 10);
    BtlChara* other = addParty(1, 1, 10);
    BtlChara* monster = addMonster(5);
    ASSERT_NE(member, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(monster, nullptr);
    for (BtlChara* fallen : {member, other}) {
        fallen->setBaseParam(3, 200);
        fallen->setParam(1, 0);
        fallen->updateAliveFlag();
        ASSERT_FALSE(fallen->isAlive());
    }
    // Only the first carries a revival (status 1 with its percentage).
    member->addStatus(1, 40, 0, 0);
    charas().setActor(monster);
    BtlCmdSelect* select = battle->getCmdSelect();
    select->build(0, 1);
    select->selectAllTargets(BTL_STATE_FALLEN);
    ASSERT_EQ(select->getTargets().size(), 2u);

    BtlStateWaitAction wait(battle);
    wait.update(0.0f);
    EXPECT_TRUE(member->isAlive());
    EXPECT_EQ(member->getParam(1), 80);
    EXPECT_FALSE(member->hasStatus(1));
    EXPECT_FALSE(other->isAlive());
    // The revival's event plays first; once it has reported back the wait moves on.
    EXPECT_TRUE(wait.isWaitingEvent());
    EXPECT_EQ(requested(wait), -1);
    wait.setWaitingEvent(false);
    wait.update(0.0f);
    EXPECT_FALSE(other->isAlive());
    EXPECT_EQ(requested(wait), BtlStateWaitAction::kAfterSkillState);
}

TEST_F(BtlTurnStatesTest, TheTurnCharacterStandsBackInItsPoseWhileAnotherReacts) {
    makeBattle();
    BtlChara* member = addParty(0, 0, 10);
    BtlChara* monster = addMonster(5);
    ASSERT_NE(member, nullptr);
    ASSERT_NE(monster, nullptr);
    member->setModelHomePosition(Vector3(0.0f, 0.0f, 100.0f));
    member->setModelPosition(Vector3(500.0f, 0.0f, 0.0f));
    charas().setTurnChara(member);
    charas().setActor(monster);
    // A reaction of the monster is queued with the after-action id, so the state runs.
    monster->pushAction(BTL_ACTION_WAIT, 0, 0, nullptr, 3);
    BtlStateReactionSkillAfter after(battle);
    after.enter();
    EXPECT_FLOAT_EQ(member->getModelPosition().getX(), 0.0f);
    EXPECT_FLOAT_EQ(member->getModelPosition().getZ(), 100.0f);
}

} // namespace
