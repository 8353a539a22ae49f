// The battle game mode: its variables, the result check, the music choice, a battle pushed on a
// game-mode manager from an encounter row and run until its top state ends it, and its release.
#include "battle/flow/GameModeBattle.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "BattleTestSupport.h"
#include "ambrix/core/Framework.h"
#include "ambrix/render/RenderManager.h"
#include "battle/BattleProbe.h"
#include "battle/flow/BtlEventCmd.h"
#include "battle/model/BtlBoss.h"
#include "battle/model/BtlCmdSelect.h"
#include "battle/model/BtlEtherMgr.h"
#include "battle/model/BtlTimeline.h"
#include "battle/model/chara/BtlCharaMonster.h"
#include "battle/presentation/camera/BtlCamera.h"
#include "battle/presentation/hud/BtlHudMessage.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/presentation/live/BtlLiveMgr.h"
#include "battle/presentation/stage/BtlField.h"
#include "camera/effect/EffectManager.h"
#include "camera/effect/PostEffectGlow.h"
#include "camera/effect/PostEffectManager.h"
#include "camera/effect/PostEffectSimHDRAndDOF.h"
#include "core/gamemode/GameModeFactory.h"
#include "core/gamemode/RunningBattles.h"
#include "core/picture/Ipu.h"
#include "event/chara/Chara.h"
#include "field/battle/BattleSetupFactory.h"
#include "ui/overlays/NowLoadingIcon.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/system/System.h"

namespace {

// State 0 of the test battles: sets the battle up in its enter and ends it after some updates.
class SetUpAndEndState final : public BtlState {
public:
    explicit SetUpAndEndState(GameModeBattle* battle) : BtlState(battle) {}
    void enter() override {
        // The order matters: isReady() is read between the two setup calls. This state does not
        // wait over several frames for the stage, so setupStage() has to leave the battle ready at
        // once.
        getBattle()->setupStage();
        ready = getBattle()->isReady();
        getBattle()->setupBattle();
    }
    bool update(float) override {
        // Counted before the hook and the comparison, so the update whose number equals
        // updatesBeforeEnd is the one that returns false. With 3, updates 1 and 2 return true and
        // update 3 ends the state.
        ++updates;
        if (onUpdate)
            onUpdate(*getBattle());
        return updates < updatesBeforeEnd;
    }
    // The switches are static because the battle makes the state itself through the registered
    // creator, so a test has no instance to set up before the state runs.
    static inline int32_t updatesBeforeEnd = 3;
    static inline int32_t updates = 0;
    static inline bool ready = false;
    static inline void (*onUpdate)(GameModeBattle&) = nullptr;
};

// A plain function, because the state manager is given a function pointer. It returns a bare new
// object, and the tests never delete it themselves.
BtlState* createSetUpAndEnd(GameModeBattle* battle) { return new SetUpAndEndState(battle); }

// Tests reach a battle in two ways. With makeBattle() they call start(), setupStage(),
// setupBattle() and the rest by hand; with pushBattle() the game-mode manager creates the battle
// and its state 0 drives the setup.
class GameModeBattleTest : public btltest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        GameModeBattle::registerCreator();
        // Registered again for every test, since some tests set this creator to null to let the
        // battle run its own entry state.
        BtlStateMgr::registerStateCreator(0, &createSetUpAndEnd);
        SetUpAndEndState::updates = 0;
        SetUpAndEndState::updatesBeforeEnd = 3;
        SetUpAndEndState::onUpdate = nullptr;
    }
    void TearDown() override {
        // Both of these are set through a free or static function and not on the fixture, so
        // whatever stayed in them would carry over into the next test.
        registerGameModeCreator(GAME_MODE_TYPE_BATTLE, nullptr);
        Chara::setEffectHostResolver(nullptr);
        BattleTest::TearDown();
    }
    // The single manager update carries out the requested push, enters state 0 and also updates it
    // once, so a caller finds the battle set up and the update count at 1. The result is null when
    // the manager holds no battle afterwards. The cast relies on the creator registered for this
    // type being the battle's.
    GameModeBattle* pushBattle(int32_t row) {
        GAMEMODE_CREATE_DATA data;
        // The return record is passed by address and belongs to the fixture, so a test can still
        // read the result after the battle has been popped and destroyed.
        data.setBattle(createBattleSetup(row), &returnRecord, true, true, true);
        manager->requestPush(0, data);
        manager->update(kFrame);
        return static_cast<GameModeBattle*>(manager->findMode(GAME_MODE_TYPE_BATTLE, 0));
    }
    static constexpr float kFrame = 1.0f / 60.0f;
};

TEST_F(GameModeBattleTest, VariablesStartAtTheirDefaultsAndIgnoreIndicesOutsideTheTable) {
    makeBattle();
    for (int32_t i = 0; i < GameModeBattle::kBattleVarCount; ++i) {
        // These are the indices whose default is -1. Index 26 starts at 100 and all the others at
        // 0, so a reader of a variable cannot take 0 for "not set" in general.
        const bool minusOne = i == 0 || i == 1 || i == 2 || i == 4 || i == 13 || i == 14 || i == 15 || i == 21 ||
                              i == 23 || i == 24 || i == 44;
        EXPECT_EQ(battle->getBattleVar(i), minusOne ? -1 : i == 26 ? 100 : 0) << i;
    }
    // Index 45 is the first past the table. The write has to be dropped and the read has to give
    // 0, not -1, so an index outside the table reads the same as a variable that holds 0.
    for (int32_t index : {-1, 45, 1000}) {
        battle->setBattleVar(index, 7);
        EXPECT_EQ(battle->getBattleVar(index), 0);
    }
    EXPECT_EQ(BattleProbe::partyEffectHandle(*battle, 10, 0), -1);
    // Party-effect rows outside the table play and stop nothing.
    ASSERT_TRUE(battle->getEventCmd()->dispatch(
        EventCmdArgList(std::vector<uint32_t>{0x72000028u, uint32_t(-1), 3u})));
    // The first word is the command and the words after it are its arguments. dispatch() has to
    // return true although row 99 does not exist: the command ignores the bad row and does not
    // report it.
    ASSERT_TRUE(battle->getEventCmd()->dispatch(EventCmdArgList(std::vector<uint32_t>{0x72000029u, 99u})));
    EXPECT_EQ(BattleProbe::partyEffectHandle(*battle, 0, 0), -1);
    // Characters play their effects with the battle's manager.
    const Chara model;
    // The model was built without being given a battle, so the manager it answers with can only
    // come from shared state that making the battle has set.
    EXPECT_EQ(model.getEffectManager(), battle->getEffectManager());
}

TEST_F(GameModeBattleTest, TheBattleAnswersItsMessageEventThroughTheRunningBattlesQuery) {
    makeBattle();
    EXPECT_EQ(getBattleMessageEventIndex(battle), -1) << "no message event until the battle names one";
    battle->setEventMessageIndex(2);
    EXPECT_EQ(getBattleMessageEventIndex(battle), 2);
    // Null gives the same answer as a battle without a message event, so a caller needs no check
    // of its own before asking.
    EXPECT_EQ(getBattleMessageEventIndex(nullptr), -1);
}

TEST_F(GameModeBattleTest, TheResultFollowsTheLivingSidesAndVariableTwentyTwo) {
    makeBattle();
    struct Case {
        int32_t party;
        int32_t monsters;
        int32_t var22;
        int32_t result;
    };
    // The columns are party members, monsters, variable 22 and the result. Variable 22 wins over
    // the head count: {0, 0, 5} gives 3 although nobody is left. After that the empty party is
    // looked at before the empty monster side, so {0, 0, 0} gives 2 and not 0. With both sides
    // standing the answer is -1.
    const Case cases[] = {{0, 0, 0, 2}, {1, 0, 0, 0}, {0, 1, 0, 2}, {1, 1, 0, -1}, {1, 1, 1, 3}, {0, 0, 5, 3}};
    for (const Case& c : cases) {
        // Each case starts from an empty roster, since the characters of the case before would be
        // counted too.
        charas().clearAll();
        for (int32_t i = 0; i < c.party; ++i)
            addParty(i, i, 10);
        for (int32_t i = 0; i < c.monsters; ++i)
            addMonster(10);
        battle->setBattleVar(22, c.var22);
        EXPECT_EQ(battle->checkResult(), c.result) << c.party << " " << c.monsters << " " << c.var22;
    }
}

TEST_F(GameModeBattleTest, TheMusicChoiceFollowsTheEncounter) {
    makeBattle();
    struct Case {
        int32_t var38;
        int32_t var5;
        int32_t var7;
        int32_t bgm;
    };
    // Variable 38 holds the encounter row and is checked before variable 5: {0, 3, 0} gives the
    // extra music although 3 in variable 5 means the boss music for row 5. Variable 7 at 1
    // overrides both and gives -1, no music.
    const Case cases[] = {{0, 3, 0, GameModeBattle::kBgmExtra}, {5, 3, 0, GameModeBattle::kBgmBoss},
                          {5, 0, 0, GameModeBattle::kBgmNormal}, {5, 3, 1, -1}};
    for (const Case& c : cases) {
        battle->setBattleVar(38, c.var38);
        battle->setBattleVar(5, c.var5);
        battle->setBattleVar(7, c.var7);
        EXPECT_EQ(battle->selectBattleBgm(), c.bgm) << c.var38 << " " << c.var5 << " " << c.var7;
    }
    // Variable 7 goes back to 0 first, so the -1 below can come only from the create flags.
    // Variables 38 and 5 still hold 5 and 3 from the last case, which would otherwise choose the
    // boss music.
    battle->setBattleVar(7, 0);
    battle->setCreateFlags(true, false, true);
    EXPECT_EQ(battle->selectBattleBgm(), -1);
}

TEST_F(GameModeBattleTest, AnEncounterBattleSetsUpRunsAndPopsItselfRestoringTheFallen) {
    // The lambda captures nothing because onUpdate is a plain function pointer. It runs in each of
    // the three updates, so the values are written again in the very update that ends the battle,
    // and nothing between the updates can undo them.
    SetUpAndEndState::onUpdate = [](GameModeBattle& b) {
        // The first party member falls in the battle; the members leave with their maximum HP
        // written back, so the first is given a maximum of 0 to reach the restore to 1 HP.
        BtlChara* first = b.getCharaMgr()->findPartyByPosition(0);
        first->setParam(1, 0);
        // Without this the write-back would give the member its maximum and the restore to 1 HP
        // would never be reached. The second member shows that path: set to 7 below, it leaves
        // with 100.
        first->setBaseParam(3, 0);
        first->setFlag(BTL_FLAG_ALIVE, false);
        b.getCharaMgr()->findPartyByPosition(1)->setParam(1, 7);
    };
    GameModeBattle* b = pushBattle(29);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(getCurrentBattle(), b);
    EXPECT_TRUE(SetUpAndEndState::ready);
    // setupBattle() uses the setup data up, so what is needed later has to live in the battle
    // itself: the row in variable 38 and the stage id in the field.
    EXPECT_EQ(b->getSetupData(), nullptr);
    EXPECT_EQ(b->getBattleVar(38), 29);
    EXPECT_EQ(b->getField()->getStageId(), 1);
    std::vector<BtlChara*> party;
    std::vector<BtlChara*> monsters;
    b->getCharaMgr()->collectCharas(party, BtlCharaMgr::kSelectParty, 0);
    b->getCharaMgr()->collectCharas(monsters, BtlCharaMgr::kSelectMonsters, 0);
    EXPECT_EQ(party.size(), 3u);
    // The row may give one or two monsters, so only the first is checked by its index. The
    // assertion has to stop the test on an empty list, because monsters[0] is read below.
    ASSERT_GE(monsters.size(), 1u);
    ASSERT_LE(monsters.size(), 2u);
    EXPECT_EQ(static_cast<BtlCharaMonster*>(monsters[0])->getEnemyIndex(), 60);
    // getEntries() holds every slot, in use or not, so its size tells nothing about how many
    // characters take part. isInUse() on an entry tells them apart.
    EXPECT_EQ(b->getTimeline()->getEntries().size(), size_t(BtlTimeline::kEntryCount));
    EXPECT_EQ(SetUpAndEndState::updates, 1);
    EXPECT_EQ(b->getHudMgr()->getUpdateCount(), 1);

    // The second of three updates: state 0 still returns true, so the battle stays on the manager.
    manager->update(kFrame);
    EXPECT_EQ(SetUpAndEndState::updates, 2);
    EXPECT_EQ(manager->findMode(GAME_MODE_TYPE_BATTLE, 0), b);
    // The ending pass restores the fallen member and pops the battle; the manager applies the
    // pop within the same frame.
    manager->update(kFrame);
    EXPECT_EQ(SetUpAndEndState::updates, 3);
    EXPECT_EQ(UserDataParty::getMember(0)->getParam(0), 1);
    // A wounded member leaves with its maximum HP and MP.
    EXPECT_EQ(UserDataParty::getMember(1)->getParam(0), 100);
    EXPECT_EQ(UserDataParty::getMember(1)->getParam(1), 30);
    EXPECT_EQ(manager->findMode(GAME_MODE_TYPE_BATTLE, 0), nullptr);
    EXPECT_EQ(getCurrentBattle(), nullptr);
    EXPECT_EQ(returnRecord.getResult(), 0);
}

TEST_F(GameModeBattleTest, TheEntryStateSetsTheBattleUpAndTheTeardownResetsTheFrameCeiling) {
    // The framework has to exist before the push, because the battle puts its frame ceiling on it
    // and the teardown takes the ceiling back there.
    ambrix::AXFramework framework;
    // Removes the test's own state 0, so the battle falls back on its built-in entry state.
    BtlStateMgr::registerStateCreator(0, nullptr);
    GameModeBattle* b = pushBattle(0);
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(framework.getMaxFrameDelta(), GameModeBattle::kFrameDeltaCeiling);
    // Set up once everything was ready; with no start macro to wait for (the test data has no
    // macro files), on through the start wait to the turn wait within the same frame.
    EXPECT_EQ(b->getSetupData(), nullptr);
    EXPECT_EQ(b->getStateMgr()->getTop(), b->getStateMgr()->getState(5));
    // A depth of 1 shows that the states passed on the way were left and not kept below state 5.
    EXPECT_EQ(b->getStateMgr()->getDepth(), 1u);
    std::vector<int32_t> order;
    b->getTimeline()->getTurnOrder(order);
    // Three party members and the one monster of row 0. Unlike getEntries(), the turn order lists
    // only those who take part.
    EXPECT_EQ(order.size(), 4u);
    // Nothing ends this battle from inside, as the test's state 0 is not there, so the pop is
    // requested from outside. The next update carries it out.
    manager->requestPop(0);
    manager->update(kFrame);
    EXPECT_EQ(manager->findMode(GAME_MODE_TYPE_BATTLE, 0), nullptr);
    // The ceiling is a setting of the framework and not of the battle, so a value left behind
    // would go on limiting the frame time of the modes that follow.
    EXPECT_FLOAT_EQ(framework.getMaxFrameDelta(), ambrix::AXFramework::kMaxFrameDelta);
}

TEST_F(GameModeBattleTest, TheBattleLendsItsCameraToThePostEffectsAndTakesItsPostEffectsAlong) {
    ambrix::AXFramework framework;
    BtlStateMgr::registerStateCreator(0, nullptr);
    PostEffectManager* postEffects = manager->getPostEffectManager();
    ASSERT_NE(postEffects, nullptr);
    // The manager may have its effects already; the depth-of-field effect is the sign for that.
    // They have to exist before the push, during which the battle hands them its camera.
    if (postEffects->getHdrDof() == nullptr)
        postEffects->initialize();
    ASSERT_NE(postEffects->getHdrDof(), nullptr);
    GameModeBattle* b = pushBattle(0);
    ASSERT_NE(b, nullptr);
    // The depth-of-field effects focus through the battle camera, not the field's.
    const ambrix::AXCamera* battleCamera = b->getCamera();
    EXPECT_EQ(postEffects->getHdrDof()->getCamera(), battleCamera);
    EXPECT_EQ(postEffects->getHdrDofBackground()->getCamera(), battleCamera);
    // The entry's wave and an endless effect a skill started both stay listed while it runs.
    postEffects->createPostEffect(POST_EFFECT_WAVE, 0, -1.0f, 1, nullptr, nullptr);
    // The count is summed over the three lists, so the check does not depend on which list takes
    // which effect. The expected 2 is one effect from the entry and the one created above.
    size_t listed = 0;
    for (int32_t list = 0; list < 3; ++list)
        listed += postEffects->getList(list).size();
    EXPECT_EQ(listed, 2u);
    manager->requestPop(0);
    manager->update(kFrame);
    ASSERT_EQ(manager->findMode(GAME_MODE_TYPE_BATTLE, 0), nullptr);
    // The endless effect would not run out by itself, so the teardown has to remove it along with
    // the battle's own.
    for (int32_t list = 0; list < 3; ++list)
        EXPECT_TRUE(postEffects->getList(list).empty()) << list;
    // The effects belong to the game-mode manager and outlive the battle, so a camera pointer kept
    // here would point at a camera that is gone.
    EXPECT_EQ(postEffects->getHdrDof()->getCamera(), nullptr);
    EXPECT_EQ(postEffects->getHdrDofBackground()->getCamera(), nullptr);
}

// A movie that never finishes: update() returns true each time and does nothing else, so once it
// is pushed it stays for the rest of the test.
class StillMovie final : public GameModeBase {
public:
    explicit StillMovie(GameModeManager* manager) : GameModeBase(manager, GAME_MODE_TYPE_MOVIE) {}
    bool update(float) override { return true; }
};

// The create data is ignored, so whichever movie number the event command names, this mode is
// built.
IGameMode* createStillMovie(GameModeManager& manager, const GAMEMODE_CREATE_DATA&) {
    return createGameObject<StillMovie>(&manager);
}

TEST_F(GameModeBattleTest, WhileAMoviePlaysTheBattleStandsStill) {
    registerGameModeCreator(GAME_MODE_TYPE_MOVIE, &createStillMovie);
    GameModeBattle* b = pushBattle(0);
    ASSERT_NE(b, nullptr);
    // Taken before the movie command, because pushBattle() has already updated the HUD once. Only
    // a change from here on would count against the battle.
    const int32_t hudUpdates = b->getHudMgr()->getUpdateCount();
    auto* line = b->getHudMgr()->getPartAs<BtlHudMessage>(BTL_HUD_MESSAGE);
    ASSERT_NE(line, nullptr);
    line->showText("Fire");
    // The movie command of an event.
    ASSERT_TRUE(b->getEventCmd()->dispatch(EventCmdArgList(std::vector<uint32_t>{0x72000026u, 3u})));
    // The action line is told: it does not wait out its time behind the movie.
    EXPECT_FLOAT_EQ(line->getTimeLeft(), 0.0f);
    // The movie is expected on the manager only after this update, in which the push asked for by
    // the command is carried out.
    manager->update(kFrame);
    ASSERT_TRUE(b->isMoviePlaying());
    // Called on the battle itself and not through the manager, so the false comes from the
    // battle's own look at the movie. The HUD count stays as it was, and state 0 stays at the one
    // update it had during the push.
    EXPECT_FALSE(b->update(kFrame));
    EXPECT_EQ(b->getHudMgr()->getUpdateCount(), hudUpdates);
    EXPECT_EQ(SetUpAndEndState::updates, 1);
    // The fixture's TearDown() takes back only the battle's creator, so this one has to be removed
    // here or it would serve later tests too.
    registerGameModeCreator(GAME_MODE_TYPE_MOVIE, nullptr);
}

TEST_F(GameModeBattleTest, ReleasingTheBattleAgainFindsNothingLeft) {
    BtlSetupData* setup = createBattleSetup(0);
    makeBattle(setup);
    battle->start();
    battle->setupStage();
    battle->setupBattle();
    ASSERT_EQ(charas().getCount(), 4);
    battle->finish();
    // finish() and two explicit releases are three chances to free the same things. Whichever of
    // them does the work, both release counts have to read 1 at the end, the battle's and the
    // HUD's.
    battle->releaseBattle();
    battle->releaseBattle();
    EXPECT_EQ(charas().getCount(), 0);
    EXPECT_EQ(battle->getReleaseCount(), 1);
    EXPECT_EQ(battle->getHudMgr()->getReleaseCount(), 1);
    EXPECT_TRUE(battle->isEnded());
}

TEST_F(GameModeBattleTest, ABattleWithoutAStageRunsWithoutIt) {
    BtlSetupData* setup = createBattleSetup(0);
    // Stage 40 has no field. setupStage() then leaves getField() null, but isReady() still has to
    // be true, or whoever waits for readiness would wait for a stage that never comes.
    setup->setStageId(40);
    makeBattle(setup);
    battle->start();
    battle->setupStage();
    EXPECT_EQ(battle->getField(), nullptr);
    EXPECT_TRUE(battle->isReady());
    battle->setupBattle();
    EXPECT_TRUE(battle->update(kFrame));
    // With no field to place the party on, the first member's x stays at 0.
    EXPECT_EQ(charas().findPartyByPosition(0)->getModelPosition().getX(), 0.0f);
}

TEST_F(GameModeBattleTest, SlowMotionHalvesTheFrameTimeOfEverything) {
    makeBattle(createBattleSetup(0));
    battle->start();
    battle->getEtherMgr()->setSlowMotion(true);
    // A frame of 0.5 seconds has to reach the models as 0.25.
    battle->update(0.5f);
    // start() alone has made the characters. Without this check the loop below would also pass on
    // an empty roster.
    ASSERT_GT(charas().getCount(), 0);
    for (BtlChara* chara : charas().getCharas())
        EXPECT_FLOAT_EQ(btltest::recorded(chara->getModel())->getAnimatedTime(), 0.25f);
}

TEST_F(GameModeBattleTest, ARestartKeepsTheCharactersAndRestartsTheTimeline) {
    makeBattle(createBattleSetup(39));
    battle->start();
    battle->setupStage();
    battle->setupBattle();
    const int32_t count = charas().getCount();
    battle->setBattleVar(22, 1);
    battle->playEffect(5);
    // A wait the restart has to overwrite. It matches none of the low steps expected for the first
    // entries, so a timeline left alone would be noticed.
    battle->getTimeline()->getEntries()[0]->setWait(6000.0f);
    // Running curves, a screen effect and a line said before the restart.
    Chara* model = charas().getCharas().front()->getModel();
    ASSERT_NE(model, nullptr);
    model->setRotCurve(Vector3(0.0f, 1.0f, 0.0f), 2.0f, 0);
    model->setScaleCurve(Vector3(2.0f, 2.0f, 2.0f), 2.0f, 0);
    ASSERT_TRUE(model->isRotCurvePlaying() && model->isScaling());
    PostEffectManager* postEffects = battle->getPostEffectManager();
    ASSERT_NE(postEffects, nullptr);
    ASSERT_NE(postEffects->createPostEffect(POST_EFFECT_WAVE, 0, -1.0f, 2, nullptr, nullptr), nullptr);
    battle->getLiveMgr()->rememberLine(7);
    ASSERT_TRUE(battle->getLiveMgr()->isInHistory(7));
    NowLoadingIcon::setMode(1);
    battle->restartBattle();
    EXPECT_EQ(NowLoadingIcon::getMode(), 0);
    // Left at 1, this variable would make checkResult() answer 3 straight after the restart,
    // whoever is still standing.
    EXPECT_EQ(battle->getBattleVar(22), 0);
    EXPECT_TRUE(battle->getEffectManager()->isIdle());
    // The model pointer was taken before the restart and is still used here, which holds only
    // because the restart keeps the characters with their models and does not build them anew.
    EXPECT_FALSE(model->isRotCurvePlaying());
    EXPECT_FALSE(model->isScaling());
    EXPECT_EQ(postEffects->getListedCount(), 0);
    EXPECT_FALSE(battle->getLiveMgr()->isInHistory(7)) << "a restart empties the repeat history";
    EXPECT_EQ(charas().getCount(), count);
    // Entries not in use are skipped without taking up a step, so those in use read 1000, 2000,
    // 3000 and so on in list order. The 6000 put on the first one before the restart has to be
    // gone.
    float wait = 1000.0f;
    for (const BtlTimelineEntry* entry : battle->getTimeline()->getEntries()) {
        if (!entry->isInUse())
            continue;
        EXPECT_FLOAT_EQ(entry->wait, wait);
        wait += 1000.0f;
    }
    // A stage can be swapped for another or for none: 5 has a field and 32 has not, so the old
    // field has to go even when nothing takes its place.
    battle->changeStage(5);
    EXPECT_EQ(battle->getField()->getStageId(), 5);
    battle->changeStage(32);
    EXPECT_EQ(battle->getField(), nullptr);
    // The teardown shows the loading icon's second mode while the battle goes.
    destroyGameObject(battle);
    // The fixture's pointer must not be used after the battle is destroyed.
    battle = nullptr;
    EXPECT_EQ(NowLoadingIcon::getMode(), 1);
    // The icon's mode is static and would otherwise stay at 1 for the tests that follow.
    NowLoadingIcon::setMode(0);
}

TEST_F(GameModeBattleTest, EmptyAndUnknownRowsGiveThePartyOnly) {
    // A row without an encounter is no failure: the setup still comes back with the three party
    // members and an empty monster list, never as null.
    for (int32_t row : {24, -1, 443}) {
        BtlSetupData* setup = createBattleSetup(row);
        ASSERT_NE(setup, nullptr);
        EXPECT_EQ(setup->getParty().size(), 3u) << row;
        EXPECT_TRUE(setup->getMonsters().empty()) << row;
        // No battle takes these setups over, so the test destroys them itself.
        destroyGameObject(setup);
    }
}

} // namespace

namespace {

// A boss body whose HP floor the test sets.
class FloorBoss final : public BtlChara {
public:
    // The character id is set at once, because the boss record and the event's cast are matched by
    // it.
    FloorBoss(GameModeBattle* battle, int32_t charaId) : BtlChara(contextOf(battle)) { setCharaId(charaId); }
    // Puts the body on the monsters' side, although it is built straight from BtlChara and not
    // from the monster class.
    int32_t getSide() const override { return BTL_SIDE_MONSTER; }
    bool isAtHpFloor() const override { return atFloor; }
    bool atFloor = true;
};

TEST_F(GameModeBattleTest, TheSpecialSkillOfAPhaseStartsOnceWhenTheBossBodyIsAtItsFloor) {
    makeBattle(createBattleSetup(0));
    battle->start();
    battle->setupStage();
    battle->setupBattle();
    // Nothing starts while the battle has no boss body, and asking is harmless: the refused call
    // does not use up the one start that is checked further down.
    EXPECT_FALSE(battle->tryStartSpecialSkill());
    EXPECT_EQ(battle->getSpecialSkillId(), -1);

    // The body is added to the roster and its id entered in the boss record before the floor is
    // looked at, so the change from -1 to 151 below comes from atFloor alone.
    auto* body = createGameObject<FloorBoss>(battle, GameModeBattle::kSpecialSkillBossChara);
    ASSERT_TRUE(charas().addChara(body));
    battle->getBoss()->setBossCharaId(body->getCharaId());
    body->atFloor = false;
    EXPECT_EQ(battle->getSpecialSkillId(), -1);
    body->atFloor = true;
    EXPECT_EQ(battle->getSpecialSkillId(), 151);

    // Gives the skill an event to queue. It holds nothing but the end command, so it changes
    // nothing in the battle by itself.
    writeEventFile("skill/SKILL_COMMON_BATTLE_EVENT_012_011.ebd", {ECT_END});
    EventManager* events = manager->getEventManager();
    ASSERT_NE(events, nullptr);
    // Other events may be queued already, so the start is measured as one more than this count.
    const int32_t queued = events->getEventCount();
    ASSERT_TRUE(battle->tryStartSpecialSkill());
    EXPECT_EQ(events->getEventCount(), queued + 1);
    // The start casts the event by character id: 0, 1 and 2 become the actor and the two partners,
    // and the boss body becomes the target.
    EXPECT_EQ(charas().getActor(), charas().findByCharaId(0));
    EXPECT_EQ(charas().getPartner1(), charas().findByCharaId(1));
    EXPECT_EQ(charas().getPartner2(), charas().findByCharaId(2));
    EXPECT_EQ(charas().getTarget(), body);
    EXPECT_FALSE(battle->getField()->isFieldEffectRunning());
    EXPECT_TRUE(battle->getCmdSelect()->getTargets().empty());
    // The body is still at its floor, so only the battle's own memory of the first start can
    // refuse this one.
    EXPECT_FALSE(battle->tryStartSpecialSkill());

    // Reading the flag also clears it: the first call gives true and the second false, so a start
    // is answered just once.
    EXPECT_TRUE(battle->takeSpecialSkillFlag());
    EXPECT_FALSE(battle->takeSpecialSkillFlag());
    EXPECT_EQ(battle->getHudMgr()->getSpecialSkillNotices(), 1);

    // The second phase has its own entry; there is none beyond it.
    for (int32_t chain : {1, 2}) {
        BtlSetupData* setup = createBattleSetup(0);
        // The chain count selects the phase and is set before the battle gets the setup. Count 0,
        // as in the first part of this test, gives skill 151, count 1 gives 152, and count 2 has
        // no entry and gives -1.
        setup->setChainCount(chain);
        GameModeBattle* phase = createGameObject<GameModeBattle>(manager, setup, nullptr);
        phase->start();
        auto* phaseBody = createGameObject<FloorBoss>(phase, GameModeBattle::kSpecialSkillBossChara);
        ASSERT_TRUE(phase->getCharaMgr()->addChara(phaseBody));
        phase->getBoss()->setBossCharaId(phaseBody->getCharaId());
        EXPECT_EQ(phase->getSpecialSkillId(), chain == 1 ? 152 : -1) << chain;
        destroyGameObject(phase);
    }
}

TEST_F(GameModeBattleTest, TheStartSetsThePostEffectsAndTheDrawFollowsTheFlags) {
    makeBattle(createBattleSetup(0));
    battle->start();
    const PostEffectManager* postEffects = battle->getPostEffectManager();
    ASSERT_NE(postEffects, nullptr);
    EXPECT_TRUE(postEffects->isEnabled());
    EXPECT_FALSE(postEffects->isHdrDofMode());
    ASSERT_NE(postEffects->getGlow(), nullptr);
    EXPECT_FLOAT_EQ(postEffects->getGlow()->getHdrThreshold(), 0.5f);
    EXPECT_FLOAT_EQ(postEffects->getGlow()->getGlowAddRate(), 1.0f);
    // The light shafts aim by the battle's main light.
    ASSERT_NE(battle->getRenderManager(), nullptr);
    // Compared by address: the effect has to refer to the render manager's own light set, so that
    // it follows later changes of the lights, which a copy would miss.
    EXPECT_EQ(postEffects->getHdrDof()->getLightShaftSource(), &battle->getRenderManager()->getLightSet());
    // The camera's battle projection: the stage's sides, ten metres apart, lie between its planes.
    const vxgl::CCamera& view = battle->getCamera()->getCamera();
    EXPECT_FLOAT_EQ(view.getNear(), 10.0f);
    EXPECT_FLOAT_EQ(view.getFar(), 100000.0f);
    // 45 degrees times 0.017453292 radians per degree is about 0.7854.
    EXPECT_NEAR(view.getFov(), 45.0f * 0.017453292f, 1e-5f);
    // -1 stands for a missing controller, so that case fails the comparison and no null pointer is
    // followed.
    EXPECT_EQ(battle->getCamera()->getController() != nullptr ? battle->getCamera()->getController()->getType() : -1, 4);

    // While picture 0 is shown the scene is left out, so this test can count picture and HUD draws
    // without setting up a graphics device.
    battle->getIpu()->show(0, true);
    const uint32_t pictures = battle->getIpu()->getDrawCount();
    const int32_t huds = battle->getHudMgr()->getDrawCount();
    battle->render();
    EXPECT_EQ(battle->getIpu()->getDrawCount(), pictures + 1);
    EXPECT_EQ(battle->getHudMgr()->getDrawCount(), huds + 1);
    battle->setUpdateSuspended(true);
    battle->render();
    EXPECT_EQ(battle->getHudMgr()->getDrawCount(), huds + 1);
    battle->setDrawEnabled(false);
    battle->render();
    // Two of the three renders so far drew the picture: the plain one and the suspended one.
    // Suspending takes away only the HUD, while switching the drawing off takes away the picture
    // as well.
    EXPECT_EQ(battle->getIpu()->getDrawCount(), pictures + 2);
    // Drawing is switched on again before finish(), so the unchanged picture count after the last
    // render can be due only to the battle having ended.
    battle->setDrawEnabled(true);
    battle->finish();
    battle->render();
    EXPECT_EQ(battle->getIpu()->getDrawCount(), pictures + 2);
}

TEST_F(GameModeBattleTest, TheFieldOfViewResetStopsARunningChange) {
    makeBattle(createBattleSetup(0));
    battle->start();
    BtlCamera* camera = battle->getCamera();
    ASSERT_NE(camera, nullptr);
    // The angle is sent from 45 to 90 degrees over one second. After the first quarter it has to
    // be past 46, which proves that there is a running change for the reset to stop.
    camera->startFovMove(90.0f * 0.017453292f, 1.0f, 0);
    camera->updateController(0.25f);
    ASSERT_GT(camera->getCamera().getFov(), 46.0f * 0.017453292f) << "the change runs";
    battle->resetCameraFov();
    // Four quarter seconds are longer than the 0.75 seconds the change had left, so a change that
    // was still running would have taken the angle to 90 degrees by now.
    for (int32_t i = 0; i < 4; ++i)
        camera->updateController(0.25f);
    EXPECT_NEAR(camera->getCamera().getFov(), 45.0f * 0.017453292f, 1e-5f);
    battle->finish();
}

TEST_F(GameModeBattleTest, AStageChangedDuringTheBattleIsReadAtOnceAndSteps) {
    makeBattle(createBattleSetup(0));
    battle->start();
    // setupStage() is not called in this test, so the stage comes from changeStage() alone.
    battle->changeStage(3);
    BtlField* stage = battle->getField();
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->getStageId(), 3);
    EXPECT_TRUE(stage->isReady()) << "nothing polls a stage changed after the start";
    battle->update(1.0f / 60.0f);
    EXPECT_EQ(stage->getUpdateCount(), 1);
    battle->finish();
}

// Around an action the stage darkens to 0.7 and brightens back, each over a quarter second.
TEST_F(GameModeBattleTest, TheStageDimsAndBrightensOverAQuarterSecond) {
    makeBattle(createBattleSetup(0));
    battle->start();
    battle->changeStage(3);
    BtlField* stage = battle->getField();
    ASSERT_NE(stage, nullptr);
    struct Step {
        bool dim;
        float before, after;
    };
    // The two steps depend on their order: the second starts from the 0.7 the first one leaves.
    for (const Step& step : {Step{true, 1.0f, 0.7f}, Step{false, 0.7f, 1.0f}}) {
        step.dim ? battle->dimScene() : battle->undimScene();
        EXPECT_NEAR(stage->getColor().x(), step.before, 1e-4f) << "nothing moves before a frame";
        // The stage is stepped directly, twice an eighth of a second, to make up the quarter
        // second.
        stage->update(0.125f);
        // Half way the brightness has to lie between 0.71 and 0.99. The margin of 0.01 at both
        // ends rules out a jump in the first step as well as one held back until the last.
        EXPECT_GT(stage->getColor().x(), std::min(step.before, step.after) + 0.01f);
        EXPECT_LT(stage->getColor().x(), std::max(step.before, step.after) - 0.01f);
        stage->update(0.125f);
        EXPECT_NEAR(stage->getColor().x(), step.after, 1e-4f);
        // Only the brightness moves; the fourth component has to stay at 1 throughout.
        EXPECT_NEAR(stage->getColor().w(), 1.0f, 1e-4f);
    }
    battle->finish();
}

TEST_F(GameModeBattleTest, TheDrawRunsTheSceneUnlessPictureZeroCoversIt) {
    BtlSetupData* setup = createBattleSetup(0);
    setup->setStageId(1);
    makeBattle(setup);
    battle->start();
    battle->setupStage();
    ambrix::RenderManager* renderManager = battle->getRenderManager();
    ASSERT_TRUE(renderManager->isInitialized());
    EXPECT_EQ(renderManager->getCamera(), static_cast<ambrix::AXCamera*>(battle->getCamera()));
    EXPECT_EQ(renderManager->getPostEffectOwner(), battle->getPostEffectManager());
    EXPECT_EQ(renderManager->getEffectManager(), static_cast<ambrix::AXEffectManager*>(battle->getEffectManager()))
        << "the scene's effects step and draw in the render manager's frame";
    ASSERT_NE(battle->getField(), nullptr);
    EXPECT_EQ(renderManager->getField(), battle->getField()->getField()) << "the stage's field is handed over";
    ambrix::EnvData environment;
    // The environment is lent only if none is set. It is a local of this test, so the pointer is
    // cleared again at the end, and only if it is still this one.
    if (renderManager->environment == nullptr)
        renderManager->environment = &environment;

    // The draw records into the device's context.
    vxgl::CDX11GraphicsDevice* device = nullptr;
    // A device is made only when there is none yet, and only that one is released at the end. The
    // system is checked too, because its allocator is needed for the device.
    if (vxgl::getGraphicsDevice() == nullptr && vxgl::getSystem() != nullptr)
        device = vxgl::createGraphicsDevice(nullptr, vxgl::getSystem()->getAllocator());
    ASSERT_NE(vxgl::getGraphicsDevice(), nullptr);
    battle->getIpu()->show(0, true);
    battle->render();
    EXPECT_TRUE(renderManager->getJobOrder().empty()) << "picture 0 covers the scene";
    // Picture 1 does not cover the scene, so the same render() call now runs all the jobs of a
    // frame.
    battle->getIpu()->show(1, true);
    battle->render();
    EXPECT_EQ(renderManager->getJobOrder().size(), size_t(ambrix::RenderManager::kFrameJobs));
    EXPECT_TRUE(battle->getPostEffectManager()->isScenePassDone());
    if (renderManager->environment == &environment)
        renderManager->environment = nullptr;
    if (device != nullptr)
        device->release();
}

// With a stage the update also starts the copy of the render manager's draw list.
TEST_F(GameModeBattleTest, TheRenderFrameTimeIsSetOnlyWithAStage) {
    // Stage 1 has a field and stage 40 has none.
    for (int32_t stage : {1, 40}) {
        BtlSetupData* setup = createBattleSetup(0);
        setup->setStageId(stage);
        GameModeBattle* b = createGameObject<GameModeBattle>(manager, setup, nullptr);
        b->start();
        b->setupStage();
        ambrix::RenderManager* render = b->getRenderManager();
        // Nothing may be pending or taken beforehand, so that what is seen after the update was
        // started by that update.
        ASSERT_FALSE(render->isSnapshotPending() || render->isSnapshotTaken()) << stage;
        b->update(0.25f);
        EXPECT_FLOAT_EQ(render->getFrameTime(), stage == 1 ? 0.25f : 0.0f) << stage;
        // The copy may still be pending or already be taken when it is looked at; either one shows
        // that it was started.
        EXPECT_EQ(render->isSnapshotPending() || render->isSnapshotTaken(), stage == 1) << stage;
        destroyGameObject(b);
    }
}

} // namespace

namespace {

TEST_F(GameModeBattleTest, EffectsArePlacedWithTheirRecordAndAFullManagerRecycles) {
    makeBattle();
    const Vector4 at(10.0f, 20.0f, 30.0f, 1.0f);
    const Vector4 red(1.0f, 0.0f, 0.0f, 0.5f);
    const int32_t scaled = battle->playEffect(7, 2.0f, at, Vector4(0.0f), Vector4(1.0f), red);
    const int32_t unscaled = battle->playEffect(7, 0.0f);
    EffectManager& effects = *battle->getEffectManager();
    ASSERT_NE(effects.getEffectObject(scaled), nullptr);
    // The scale is the emitter parameter; 0 keeps the effect's own (the record's 0).
    EXPECT_FLOAT_EQ(effects.getEffectObject(scaled)->getPlayRecord().effectParam, 2.0f);
    EXPECT_FLOAT_EQ(effects.getEffectObject(scaled)->getPlayRecord().colour[3], 0.5f);
    EXPECT_FLOAT_EQ(effects.getEffectObject(unscaled)->getPlayRecord().effectParam, 0.0f);
    Vector3 where(0.0f);
    ASSERT_TRUE(effects.getEffectPosition(where, scaled));
    EXPECT_FLOAT_EQ(where.getY(), 20.0f);
    // The second manager is apart.
    const int32_t live = effects.getLiveCount();
    // A handle is good only with the manager that gave it, so this one is looked up in the second
    // manager. The first manager's count must not move.
    const int32_t second = battle->playEffect2(7);
    ASSERT_NE(battle->getEffectManager2()->getEffectObject(second), nullptr);
    EXPECT_EQ(battle->getEffectManager2()->getLiveCount(), 1);
    EXPECT_EQ(effects.getLiveCount(), live);
    // The assertion also ends the loop when a play fails; otherwise the count would never reach
    // kSlots.
    while (effects.getLiveCount() < EffectManager::kSlots)
        ASSERT_NE(battle->playEffect(1), -1);
    // With every slot taken a play still has to return a handle, while the count stays at kSlots:
    // one running effect gives up its place for the new one.
    EXPECT_NE(battle->playEffect(1, 1.0f, at), -1);
    EXPECT_EQ(effects.getLiveCount(), EffectManager::kSlots);
    EXPECT_NE(effects.getEffectObject(scaled), nullptr) << "the newest effect is recycled, not the first";
}

} // namespace
