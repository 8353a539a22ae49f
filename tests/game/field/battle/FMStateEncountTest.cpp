// Battles from the field: an encounter state pushes a battle above the field mode, the battle
// writes its result and leaves, and the state applies the result to the field. The battle here is
// a small mode that answers with a scripted result, so every outcome can be driven.
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "field/FieldProbe.h"
#include "../../core/GameModeTestSupport.h"
#include "battle/flow/setup/BtlReturn.h"
#include "battle/flow/setup/BtlSetupData.h"
#include "camera/CameraCFieldMap.h"
#include "core/gamemode/FieldTransition.h"
#include "data/story/DungeonData.h"
#include "event/chara/Chara.h"
#include "field/battle/BattleSetupFactory.h"
#include "field/camera/FMCameraServices.h"
#include "field/camera/FMFieldCamera.h"
#include "field/character/FMCharacterCore.h"
#include "field/mode/FMCore.h"
#include "field/mode/FMGlobal.h"
#include "field/mode/FMModeLink.h"
#include "field/sky/FMSkyIds.h"
#include "field/sky/FMSkyManager.h"
#include "field/character/FMICharacter.h"
#include "field/states/FMStateCore.h"
#include "field/world/FMWorld.h"
#include "field/battle/FMStateAnnihilation.h"
#include "field/battle/FMStateEncount.h"
#include "field/battle/FMStateGimmickForceEncount.h"
#include "field/dungeon/FMGimmickServices.h"
#include "field/dungeon/FMStateExitDungeon.h"
#include "save/achievement/AchievementManager.h"
#include "save/achievement/AchievementXml.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataFMap.h"
#include "save/sections/UserDataGlobal.h"

namespace {

constexpr float kEncountFrame = 1.0f / 60.0f;

// What the scripted battle saw of its set-up, and the result it gives.
struct ScriptedBattle {
    // A test sets `result` and `memberFlags` before the battle; the fields below are filled in by
    // the battle. Their -99 tells a value that was never written from a 0 or -1 taken from the
    // set-up.
    int32_t result = 0;
    bool memberFlags[3] = {true, true, true};
    int32_t started = 0;
    int32_t advantageSide = -99;
    int32_t stageId = -99;
    int32_t sky = -99;
    size_t monsters = 0;
};
// The creator is registered as a plain function with no place for a test's own data, so the script
// is reached through this pointer. The fixture sets it before a battle can start and clears it in
// TearDown.
ScriptedBattle* g_scriptedBattle = nullptr;

class ScriptedBattleMode final : public GameModeBase {
public:
    // The battle owns the set-up it is handed, so everything of interest is read here before the
    // set-up is destroyed. Only the pointer to the result is kept, for the update to write
    // through.
    ScriptedBattleMode(GameModeManager* manager, const GAMEMODE_CREATE_DATA& data)
        : GameModeBase(manager, GAME_MODE_TYPE_BATTLE), m_return(data.m_battleReturn) {
        ScriptedBattle& script = *g_scriptedBattle;
        // Counted before the set-up is looked at, so a battle pushed without one still shows as
        // started.
        ++script.started;
        if (BtlSetupData* setup = data.m_battleSetup) {
            script.advantageSide = setup->getAdvantageSide();
            script.stageId = setup->getStageId();
            script.sky = setup->getStageVariant();
            script.monsters = setup->getMonsters().size();
            destroyGameObject(setup);
        }
    }
    // The battle's outcome is written when it ends; it ends on its first update.
    bool update(float) override {
        // The result is written before the pop, because the field state reads it once the battle
        // is gone. A battle pushed without a place for its result just leaves.
        if (m_return != nullptr) {
            m_return->setResult(g_scriptedBattle->result);
            for (int32_t member = 0; member < 3; ++member)
                m_return->setMemberFlag(member, g_scriptedBattle->memberFlags[member]);
        }
        popMode(0);
        return true;
    }

private:
    BtlReturn* m_return;
};

// Called by the manager when a battle is pushed. The mode comes from the game object heap, as the
// manager's other modes do.
IGameMode* createScriptedBattle(GameModeManager& manager, const GAMEMODE_CREATE_DATA& data) {
    return createGameObject<ScriptedBattleMode>(&manager, data);
}

class FieldBattleTest : public modetest::GameModeTest {
protected:
    void SetUp() override {
        // The first set-up makes the party's lasting records; they are not the field's to free.
        destroyGameObject(createBattleSetup(29));
        GameModeTest::SetUp();
        // From here on a pushed battle ends up in the scripted mode.
        registerGameModeCreator(GAME_MODE_TYPE_BATTLE, &createScriptedBattle);
        g_scriptedBattle = &battle;
        FMGlobal::setCharacterCore(&characters);
        enemy.setModel(&enemyModel);
        // The enemy's second constructor value, 510, is the one the tests pass to requestEncount
        // to name it.
        FieldProbe::addEnemy(characters, &enemy);
        // The pending action and flag 5 are static and would carry over from an earlier test.
        FieldTransition::setPendingAction(-1, 0);
        UserDataEvent::setFlagValue(5, 0);
    }
    void TearDown() override {
        // The enemy is declared after `characters` and so destroyed before it, which is why it has
        // to be taken out of the list first. After a won battle it is already out when this runs.
        characters.remove(&enemy);
        FMGlobal::setCharacterCore(nullptr);
        g_scriptedBattle = nullptr;
        // A first strike tells the achievements, whose manager and table are made on first use.
        AchievementManager::release();
        AchievementXml::release();
        GameModeTest::TearDown();
    }

    // One field frame while the field runs, then one manager pass (the battle's frame while it
    // is above the field).
    void frame(FMCore& field) {
        // These tests never attach the field to a manager layer, so its states are stepped by
        // hand. They stand still while a battle is above, as they would under the manager.
        if (manager->findMode(GAME_MODE_TYPE_BATTLE, 0) == nullptr)
            field.getStateCore().update(kEncountFrame);
        manager->update(kEncountFrame);
        // A battle's pop is only a request until this call; afterwards findMode no longer sees the
        // battle and the next frame steps the field again.
        manager->processRequests();
    }

    ScriptedBattle battle;
    FMCharacterCore characters;
    FMICharacter enemy{2, 510};
    Chara enemyModel{-1, -1};
};

TEST_F(FieldBattleTest, AForcedEncounterIsQueuedOnlyOverFreeMovementAndOnlyOnce) {
    FMICharacter other(3, 3);
    FMCore field(manager);
    FMStateCore& states = field.getStateCore();
    // The queue is still empty, and a forced encounter needs the free-movement state in front of
    // it.
    EXPECT_FALSE(states.requestGimmickForceEncount(-1, &enemy, 0)) << "nothing in front";
    ASSERT_TRUE(states.requestNormal());
    EXPECT_TRUE(states.requestGimmickForceEncount(7, &enemy, 0));
    EXPECT_FALSE(states.requestGimmickForceEncount(-1, &other, 0)) << "one is queued already";
    ASSERT_EQ(states.getCurrentStateId(), FM_STATE_GIMMICK_FORCE_ENCOUNT);
    // The refused second request named another enemy and gimmick -1, so the front state must still
    // carry the first request's enemy and 7.
    auto* front = dynamic_cast<FMStateGimmickForceEncount*>(states.getFrontState());
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->enemy, &enemy);
    EXPECT_EQ(front->gimmickIndex, 7);
}

TEST_F(FieldBattleTest, AContactStartsTheBattleOnTheSecondFrameAndAWandStrikeWaitsForItsStrike) {
    struct Case {
        bool firstStrike;
        int32_t framesBeforeBattle;
    };
    for (const Case c : {Case{false, 1}, Case{true, 5}}) {
        // A fresh field for each case starts with an empty state queue.
        FMCore field(manager);
        ASSERT_TRUE(field.getStateCore().requestNormal());
        ASSERT_TRUE(field.getStateCore().requestEncount(510, 29, c.firstStrike, 0));
        // Resetting `started` lets the loop below run for the second case as well. The object is
        // overwritten in place, so `g_scriptedBattle` stays valid.
        battle = ScriptedBattle{};
        int32_t frames = 0;
        // The battle mode is made inside the state's own update, so its start can be seen without
        // a manager pass. The limit of 20 keeps a battle that never starts from hanging the test.
        while (battle.started == 0 && frames < 20) {
            field.getStateCore().update(kEncountFrame);
            ++frames;
        }
        // A contact starts its battle in frame 1 + 1 = 2, a first strike in frame 5 + 1 = 6.
        EXPECT_EQ(frames, c.framesBeforeBattle + 1) << c.firstStrike;
        EXPECT_EQ(battle.advantageSide, c.firstStrike ? 1 : 0);
        EXPECT_GE(battle.monsters, 1u) << "encounter row 29 has monsters";
        // The battle writes its result and leaves while the field that asked for it is still
        // alive, and the next case begins with no battle above it.
        manager->update(kEncountFrame);
        manager->processRequests();
        EXPECT_EQ(manager->findMode(GAME_MODE_TYPE_BATTLE, 0), nullptr);
    }
}

// A field enemy's contact reaches the running mode through the link the mode installs: the same
// battle starts as when the state core is asked straight.
TEST_F(FieldBattleTest, AnEnemysContactAskedThroughTheModeLinkStartsTheBattle) {
    FMCore field(manager);
    ASSERT_TRUE(field.getStateCore().requestNormal());
    // The field has installed its link by this point, without being attached to the manager.
    const FMModeLink* link = FMModeLink::get();
    ASSERT_NE(link, nullptr);
    // The arguments are those of requestEncount. With a first strike the start takes several
    // frames, hence the wait of up to 20 below.
    link->askEncount(510, 29, true, 0);
    battle = ScriptedBattle{};
    for (int32_t frames = 0; battle.started == 0 && frames < 20; ++frames)
        field.getStateCore().update(kEncountFrame);
    ASSERT_EQ(battle.started, 1);
    EXPECT_EQ(battle.advantageSide, 1) << "the first strike is handed on";
    manager->update(kEncountFrame);
    manager->processRequests();
}

// The battle is lit by the sky in force on the field, which an event may have set apart from the
// one the calendar asks for; before any sky is chosen, by the calendar's.
TEST_F(FieldBattleTest, TheBattleTakesTheSkyInForceOnTheField) {
    const int32_t calendarSky = pickSkyId();
    // The remainder keeps the id within the presets, while the step of 7 moves it away from the
    // calendar's sky so that the two cases can be told apart.
    const int32_t eventSky = (calendarSky + 7) % FMSkyManager::kPresetCount;
    struct Case {
        int32_t skyInForce;
        int32_t expected;
    };
    for (const Case c : {Case{eventSky, eventSky}, Case{-1, calendarSky}}) {
        // The sky is never handed to the field, which finds it on its own, so it has to stay alive
        // until the battle has started. In the case of -1 no sky is set and the manager reports
        // -1.
        FMSkyManager sky;
        if (c.skyInForce >= 0)
            sky.setSky(c.skyInForce);
        ASSERT_EQ(sky.getSkyId(), c.skyInForce);
        FMCore field(manager);
        ASSERT_TRUE(field.getStateCore().requestNormal());
        // The 0 for the first strike makes this a plain contact, which starts in two frames, so a
        // limit of 5 is enough.
        ASSERT_TRUE(field.getStateCore().requestEncount(510, 29, 0, 0));
        battle = ScriptedBattle{};
        for (int32_t frames = 0; battle.started == 0 && frames < 5; ++frames)
            field.getStateCore().update(kEncountFrame);
        ASSERT_EQ(battle.started, 1);
        EXPECT_EQ(battle.sky, c.expected) << c.skyInForce;
        manager->update(kEncountFrame);
        manager->processRequests();
    }
}

TEST_F(FieldBattleTest, TheResultDecidesTheEnemyTheGraceAndTheLostBattlesReturn) {
    struct Case {
        int32_t result;
        bool enemyRemoved;
        bool won;
        int32_t pendingAction;
    };
    const Case cases[] = {
        {0, true, true, -1},   // won: the enemy is defeated
        {1, true, false, -1},  // escaped: the enemy goes too, without a kill event
        {2, false, false, 0},  // lost: the enemy stays, the free movement asks for the annihilation
        {3, false, false, -1}, // drawn: the enemy stays
    };
    for (const Case& c : cases) {
        // Won and escaped battles take the enemy out, lost and drawn ones leave it. Adding it only
        // to an empty list keeps it from being listed twice.
        if (characters.getEnemyCount() == 0)
            FieldProbe::addEnemy(characters, &enemy);
        // The lost case leaves action 0 behind, which the drawn case after it would otherwise read
        // as its own.
        FieldTransition::setPendingAction(-1, 0);
        battle = ScriptedBattle{};
        battle.result = c.result;
        // One member is set apart from the others so that swapped or constant marks are noticed.
        battle.memberFlags[1] = false;
        FMCore field(manager);
        ASSERT_TRUE(field.getStateCore().requestNormal());
        ASSERT_TRUE(field.getStateCore().requestEncount(510, 29, false, 0));
        auto* state = dynamic_cast<FMStateEncount*>(field.getStateCore().getFrontState());
        ASSERT_NE(state, nullptr);
        bool reachedKill = false;
        // The state may be gone once it is no longer current, so `state` is read only while the
        // loop condition holds.
        for (int32_t i = 0; i < 10 && field.getStateCore().getCurrentStateId() == FM_STATE_ENCOUNT; ++i) {
            // The mode is looked at before each frame and remembered, since the kill-event mode
            // may have passed by the time the loop ends.
            reachedKill = reachedKill || state->getMode() == FMStateEncount::MODE_KILL_EVENT;
            frame(field);
        }
        EXPECT_EQ(battle.started, 1) << c.result;
        EXPECT_EQ(field.getStateCore().getCurrentStateId(), FM_STATE_NORMAL) << c.result;
        EXPECT_EQ(reachedKill, c.won) << c.result << ": only a won battle asks for its kill event";
        EXPECT_EQ(characters.getEnemyCount() == 0, c.enemyRemoved) << c.result;
        EXPECT_EQ(FieldTransition::getPendingAction(), c.pendingAction) << c.result;
        // The flags arrive as 0 and 1, and they do so after each of the four results, a lost or
        // drawn battle included.
        EXPECT_EQ(FieldTransition::getMemberMark(1), 0) << "the battle's member flags are kept for events";
        EXPECT_EQ(FieldTransition::getMemberMark(0), 1);
    }
}

TEST_F(FieldBattleTest, AForcedEncounterCountsAnEscapeAsAWinAndPutsADrawBackInPlace) {
    // The lambda below captures nothing and can only reach a static. The value is assigned
    // separately because a static's initializer runs just once.
    static Vector3 s_gimmickPlace;
    s_gimmickPlace = Vector3(300.0f, 0.0f, 400.0f);
    FMGimmickServices services;
    services.findGimmickParameterPlace = [](int32_t index, Vector3& position, float& yaw) {
        // Index 4 is the gimmick the request below names; any other index is answered as not
        // found.
        if (index != 4)
            return false;
        position = s_gimmickPlace;
        yaw = 90.0f;
        return true;
    };
    setFieldGimmickServices(services);
    FMICharacter player(0, 0);
    characters.setPlayer(&player);
    struct Case {
        int32_t result;
        bool reachesKillEvent;
        bool enemyRemoved;
    };
    // Result 1 reaches the kill event here, while the same result in an ordinary encounter removes
    // the enemy without one.
    for (const Case c : {Case{1, true, true}, Case{3, false, false}}) {
        if (characters.getEnemyCount() == 0)
            FieldProbe::addEnemy(characters, &enemy);
        // The enemy must stand here before the request, because the state notes its place when it
        // is queued. The move to (50, 50) comes after the request and before the first frame, yet
        // a draw brings the enemy back to x = 10.
        enemy.setPosition(Vector3(10.0f, 0.0f, 10.0f));
        player.setPosition(Vector3(0.0f));
        battle = ScriptedBattle{};
        battle.result = c.result;
        FMCore field(manager);
        ASSERT_TRUE(field.getStateCore().requestNormal());
        ASSERT_TRUE(field.getStateCore().requestGimmickForceEncount(4, &enemy, 0));
        auto* state = dynamic_cast<FMStateGimmickForceEncount*>(field.getStateCore().getFrontState());
        ASSERT_NE(state, nullptr);
        enemy.setPosition(Vector3(50.0f, 0.0f, 50.0f)); // it ran at the player before the battle
        bool reachedKill = false;
        for (int32_t i = 0; i < 10 && field.getStateCore().getCurrentStateId() == FM_STATE_GIMMICK_FORCE_ENCOUNT;
             ++i) {
            reachedKill = reachedKill || state->getMode() == FMStateGimmickForceEncount::MODE_KILL_EVENT;
            frame(field);
        }
        EXPECT_EQ(reachedKill, c.reachesKillEvent) << c.result;
        EXPECT_EQ(characters.getEnemyCount() == 0, c.enemyRemoved) << c.result;
        if (c.result == 3) {
            EXPECT_FLOAT_EQ(enemy.getPosition().getX(), 10.0f) << "the enemy goes back where it stood";
            // The player started at the origin, so 300 and 400 can only come from the place the
            // gimmick service gave.
            EXPECT_FLOAT_EQ(player.getPosition().getX(), 300.0f) << "the player goes to the gimmick's place";
            EXPECT_FLOAT_EQ(player.getPosition().getZ(), 400.0f);
        }
    }
    // `player` is local to this test, while `characters` lives on into TearDown, so the pointer is
    // taken back here. The services are global and would answer for later tests.
    characters.setPlayer(nullptr);
    setFieldGimmickServices(defaultFieldGimmickServices());
}

// After a forced encounter's battle the field camera follows the player again with the player's
// control back, even where the map's camera data (here one without areas) leaves it off itself.
TEST_F(FieldBattleTest, AForcedEncounterGivesTheFieldCameraBackUnderThePlayersControl) {
    FMCameraServices services;
    setFieldCameraServices(&services);
    FMFieldCamera camera;
    ASSERT_TRUE(camera.create());
    camera.setControllerType(CAMERA_C_FIELDMAP);
    CameraCFieldMap* controller = camera.getFieldMapController();
    ASSERT_NE(controller, nullptr);
    // A yaw other than the default, so that a camera merely reset after the battle does not pass
    // the check below.
    controller->setYaw(0.5f);
    FMGlobal::setFieldCamera(&camera);
    FMICharacter player(0, 0);
    characters.setPlayer(&player);
    // An escape counts as a win for a forced encounter, so the state goes through its full ending.
    battle.result = 1;
    {
        // The inner scope ends the field before the player and the camera it works with are taken
        // away.
        FMCore field(manager);
        ASSERT_TRUE(field.getStateCore().requestNormal());
        // Gimmick -1 names no gimmick, so no place has to be provided for it.
        ASSERT_TRUE(field.getStateCore().requestGimmickForceEncount(-1, &enemy, 0));
        for (int32_t i = 0; i < 10 && field.getStateCore().getCurrentStateId() == FM_STATE_GIMMICK_FORCE_ENCOUNT; ++i)
            frame(field);
        ASSERT_EQ(battle.started, 1);
        ASSERT_NE(camera.getFieldMapController(), nullptr);
        // The controller is fetched again because the one from before the battle may have been
        // replaced.
        controller = camera.getFieldMapController();
        ASSERT_NE(controller->getCameraData(), nullptr);
        // Confirms the condition this test is about: the camera data has no areas, and the follow
        // is on all the same.
        EXPECT_FALSE(controller->getCameraData()->hasAreas());
        EXPECT_TRUE(controller->isFollowEnabled());
        EXPECT_FLOAT_EQ(controller->getYaw(), 0.5f) << "the yaw from before the battle";
    }
    // The globals let go of the player and the camera before these are destroyed, and the camera
    // services are taken away last because the camera was made with them.
    characters.setPlayer(nullptr);
    FMGlobal::unsetFieldCamera();
    camera.destroy();
    setFieldCameraServices(nullptr);
}

TEST_F(FieldBattleTest, AnAnnihilationMakesTheMapOfTheDefeatTheOriginOfTheNextMapChange) {
    FMWorld world;
    world.setMapNo(21);
    UserDataGlobal::setAnnihilationValue(3);
    // Each value that has to change differs from the expected one: map 5 must become 21 and entry
    // 1 must become 3.
    FieldTransition::setChangeRequest(0, 5, 1);  // left over from the last door
    FMCore field(manager);
    ASSERT_TRUE(field.getStateCore().requestNormal());
    // The request itself records the origin; no frame runs between it and the check.
    ASSERT_TRUE(field.getStateCore().requestAnnihilation());
    int32_t kind = -1, map = -1, entry = -1;
    FieldTransition::getChangeRequest(kind, map, entry);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(map, 21);
    EXPECT_EQ(entry, 3) << "the entry value the defeat's map was entered by";
    // Change request and annihilation value are static, so both are put back for the tests that
    // follow.
    FieldTransition::resetChangeRequest();
    UserDataGlobal::setAnnihilationValue(0);
}

TEST_F(FieldBattleTest, AnAnnihilationEndsAtTheTitleLeavesTheDungeonOrRestartsUnlessTheEventTookOver) {
    struct Case {
        const char* name;
        int32_t stagedInstallFlag;
        uint8_t dungeonFlag;
        bool inDungeon;
        bool gameOverSetByEvent;
        int32_t expectedMode; // the layer-0 mode requested, -1 none
        bool exitQueued;
        uint8_t dungeonFlagAfter;
    };
    // The rows follow the order of the decision. An event that took over asks for no mode, flag 6
    // clear or dungeon flag 1 leads to the title, and after that being in a dungeon decides
    // between the exit and the restart point.
    const Case cases[] = {
        {"flag 6 clear: the title", 0, 0, false, false, GAME_MODE_TYPE_TITLE, false, 1},
        {"the event took over", 0, 0, false, true, -1, false, 1},
        {"flag 6 set, dungeon flag 1: the title", 1, 1, true, false, GAME_MODE_TYPE_TITLE, false, 1},
        {"in a dungeon: out of it", 1, 0, true, false, -1, true, 1},
        {"on the field: the restart point", 1, 0, false, false, GAME_MODE_TYPE_FIELDMAP, false, 1},
    };
    // The restart point is kept as six integers, with places 2 and 4 holding the bits of floats. A
    // plain conversion would turn 1.5 into 1 and lose the position.
    const int32_t restart[6] = {12, 0, std::bit_cast<int32_t>(1.5f), 0, std::bit_cast<int32_t>(2.5f), 0};
    UserDataFMap::setRestartPoint(restart);
    for (const Case& c : cases) {
        FMWorld world;
        world.setInDungeon(c.inDungeon);
        world.setReturnMap(c.inDungeon ? 3 : -1);
        UserDataEvent::setFlagValue(6, c.stagedInstallFlag);
        // Each case leaves this flag at 1, so it has to be set again before the next one.
        setDungeonStateFlag(c.dungeonFlag);
        FieldTransition::setPendingAction(0, 1);
        UserDataEvent::setFlagValue(5, 0);
        FMCore field(manager);
        ASSERT_TRUE(field.getStateCore().requestNormal());
        ASSERT_TRUE(field.getStateCore().requestAnnihilation());
        EXPECT_EQ(field.getStateCore().getCurrentStateId(), FM_STATE_ANNIHILATION);
        // The annihilation event runs in front first; it may set the game-over flag.
        for (int32_t i = 0; i < 2; ++i)
            field.getStateCore().update(kEncountFrame);
        // Set after the event has had its frames and before the state decides, which is when an
        // event would leave it behind.
        if (c.gameOverSetByEvent)
            UserDataEvent::setFlagValue(5, 1);
        for (int32_t i = 0; i < 4 && field.getStateCore().getCurrentStateId() == FM_STATE_ANNIHILATION; ++i)
            field.getStateCore().update(kEncountFrame);
        // Leaving the dungeon puts another state in front; the other outcomes fall back to free
        // movement, including those that ask for a new mode.
        EXPECT_EQ(field.getStateCore().getCurrentStateId(), c.exitQueued ? FM_STATE_DUNGEON : FM_STATE_NORMAL)
            << c.name;
        EXPECT_EQ(FieldTransition::getPendingAction(), -1) << c.name;
        EXPECT_EQ(getDungeonStateFlag(), c.dungeonFlagAfter) << c.name;
        // The flag is used up by the decision: it reads 0 afterwards even in the case where it was
        // set to 1.
        EXPECT_EQ(UserDataEvent::getFlagValue(5), 0) << c.name;
        // Mode changes are only requested by the state, so findMode would see neither mode before
        // this call.
        manager->processRequests();
        const IGameMode* title = manager->findMode(GAME_MODE_TYPE_TITLE, 0);
        const IGameMode* fieldMap = manager->findMode(GAME_MODE_TYPE_FIELDMAP, 0);
        // Both modes are checked for presence and absence, so an unwanted one fails too. When the
        // event took over, neither may be there.
        EXPECT_EQ(title != nullptr, c.expectedMode == GAME_MODE_TYPE_TITLE) << c.name;
        EXPECT_EQ(fieldMap != nullptr, c.expectedMode == GAME_MODE_TYPE_FIELDMAP) << c.name;
        // Empties the layer, or the title left by one case would be found again in the next.
        manager->requestClear(0);
        manager->processRequests();
    }
    UserDataEvent::setFlagValue(6, 0);
    setDungeonStateFlag(0);
}

} // namespace
