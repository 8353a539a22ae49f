// The field's boot and map changes: the state queue as a stack, the field mode's start on a new
// and a loaded game, battle pauses, event flag 5's extra pass, the stage's map numbers, the
// camera's yaw behind a placed player and the wake-ups of collision objects near a moving body.
#include "framework/FrameworkProbe.h"
#include "../core/GameModeTestSupport.h"
#include "FieldCollisionSupport.h"
#include "FieldModeFixture.h"
#include "FieldSyncJobs.h"
#include "gimmick/GimmickTestSupport.h"

#include <algorithm>
#include <cstring>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "ambrix/env/AXResourceEnv.h"
#include "ambrix/model/AXEffectPackageList.h"
#include "ambrix/model/AXLightSet.h"
#include "ambrix/render/RenderManager.h"
#include "ambrix/shader/HeightFogRenderer.h"
#include "ambrix/task/JobManager.h"
#include "ambrix/task/JobSection.h"
#include "core/event/EventStateSeams.h"
#include "core/gamemode/FieldTransition.h"
#include "camera/Camera.h"
#include "camera/CameraCFieldMap.h"
#include "camera/CameraCManual.h"
#include "camera/effect/EffectManager.h"
#include "ambrix/field/AXField.h"
#include "ambrix/field/AXFieldObject.h"
#include "field/mode/FMFieldWorldHosts.h"
#include "field/effect/FMEffectCore.h"
#include "field/fade/FMStageFades.h"
#include "field/grid/FMGroundGrid.h"
#include "camera/effect/PostEffectManager.h"
#include "camera/effect/PostEffectSimHDRAndDOF.h"
#include "event/Contrast.h"
#include "event/chara/CharaDataTable.h"
#include "event/EventCmdArgList.h"
#include "field/notices/FMAdvertiseCore.h"
#include "field/character/FMCharacterCore.h"
#include "field/character/FMNpc.h"
#include "field/mode/FMCore.h"
#include "field/data/FMDataEnemy.h"
#include "field/data/FMDataInformation.h"
#include "field/data/FMDataNpcMgr.h"
#include "field/data/FMDataNpcXml.h"
#include "field/camera/FMFieldCamera.h"
#include "field/character/FMElementHelper.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/world/FMStage.h"
#include "field/states/FMStateChangeFieldMap.h"
#include "field/states/FMStateCore.h"
#include "field/world/FMWorld.h"
#include "field/world/FMWorldEvent.h"
#include "field/gimmick/FMGimmickManager.h"
#include "field/brain/FMScriptCall.h"
#include "field/sky/FMSkyManager.h"
#include "field/sound/FMSoundCore.h"
#include "save/achievement/AchievementManager.h"
#include "save/achievement/AchievementXml.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataGlobal.h"
#include "save/sections/UserDataSNS.h"

namespace {

constexpr float kBootFrame = 1.0f / 60.0f;

// Points at the job manager made last, so that a test can read the order in which sections ran. It
// owns nothing and is null while no such manager exists.
FieldSyncJobs* g_bootJobs = nullptr;

// The fixture takes this function and the next as a pair: the caller gets the manager and has to
// give it back to destroyBootJobs, while the global keeps only a second pointer to it.
ambrix::IJobManager* makeBootJobs() {
    g_bootJobs = new FieldSyncJobs();
    return g_bootJobs;
}
void destroyBootJobs(ambrix::IJobManager* jobs) {
    delete jobs;
    g_bootJobs = nullptr;
}

// A state that logs its updates and runs a step the test gives it.
class ProbeState final : public FMIState {
public:
    ProbeState(int32_t id, std::string name, std::vector<std::string>* log) : m_id(id), m_name(std::move(name)), m_log(log) {}
    // The id reaches the base class here and not in the constructor, so a state has its number
    // only once it has been initialized.
    void initialize() override { setStateId(m_id); }
    // The name is logged before the step runs, so a step that looks at the log already finds its
    // own entry there. One test relies on this to tell the first update from later ones.
    bool update(float) override {
        m_log->push_back(m_name);
        if (onUpdate)
            onUpdate(*this);
        return true;
    }
    // Left empty, the state only logs and never finishes, which makes it a plain resident of the
    // queue. A test can set this after the push, since it is read at each update.
    std::function<void(ProbeState&)> onUpdate;

private:
    int32_t m_id;
    std::string m_name;
    // Borrowed from the fixture, so the vector has to outlive every state that logs into it.
    std::vector<std::string>* m_log;
};

class FieldBootTest : public fieldtest::FieldModeTest {
protected:
    FieldBootTest() : FieldModeTest(&makeBootJobs, &destroyBootJobs) {}

    // Makes a state that logs into the fixture's list and puts it at the front of the queue. The
    // pointer is returned so that the test can still give the state a step or mark it before the
    // next update.
    ProbeState* push(FMStateCore& states, int32_t id, const std::string& name) {
        auto* state = createGameObject<ProbeState>(id, name, &updates);
        states.pushState(state);
        return state;
    }

    std::vector<std::string> updates;
};

// ---- the state queue ----

TEST_F(FieldBootTest, OnlyTheFrontStateRunsAndADoneStateGivesTheFrontBack) {
    // Three pushes leave "second" at the front and "base" at the bottom. One update runs the front
    // state alone and removes it once it is done; "first" becomes current but does not run until
    // the next update, so the log holds one entry.
    FMStateCore states;
    push(states, 0, "base");
    push(states, 30, "first");
    ProbeState* second = push(states, 31, "second");
    second->onUpdate = [](ProbeState& s) { s.setDone(true); };
    EXPECT_FALSE(states.isReturned());
    ASSERT_TRUE(states.update(kBootFrame));
    EXPECT_EQ(updates, (std::vector<std::string>{"second"})) << "requests stack: the last one runs first";
    EXPECT_EQ(states.getCurrentStateId(), 30);
    EXPECT_TRUE(states.isReturned()) << "a removal holds the free-movement state's input for a frame";
    states.update(kBootFrame);
    EXPECT_EQ(updates.back(), "first");
}

TEST_F(FieldBootTest, AStateThatFinishesWhileRequestingAnotherWaitsAndRunsOnceMore) {
    FMStateCore states;
    push(states, 0, "base");
    ProbeState* first = push(states, 30, "first");
    // The request is made only while the log has one entry, which is during the first update. When
    // this state runs again the log has three entries, so it finishes without asking for another
    // state.
    first->onUpdate = [this](ProbeState& s) {
        s.setDone(true);
        if (updates.size() == 1) {
            ProbeState* inner = createGameObject<ProbeState>(31, "inner", &updates);
            inner->onUpdate = [](ProbeState& t) { t.setDone(true); };
            FMStateCore::getInstance()->pushState(inner);
        }
    };
    // In frame one "first" marks itself done and pushes "inner", so it is no longer at the front
    // and is not removed. Frame two runs and removes "inner". Frame three runs "first" again, and
    // now that it is done and at the front it goes, leaving the base state with id 0.
    states.update(kBootFrame);
    EXPECT_EQ(states.getCurrentStateId(), 31) << "the done state stays below the new one";
    EXPECT_EQ(states.getStateCount(), 3u);
    states.update(kBootFrame);
    EXPECT_EQ(states.getCurrentStateId(), 30);
    states.update(kBootFrame);
    EXPECT_EQ(updates, (std::vector<std::string>{"first", "inner", "first"}));
    EXPECT_EQ(states.getCurrentStateId(), 0);
}

TEST_F(FieldBootTest, ADroppedStateGoesWithoutAnotherUpdateAndRemovalByIdTakesTheFirstMatch) {
    FMStateCore states;
    push(states, 0, "base");
    ProbeState* dropped = push(states, 30, "dropped");
    push(states, 31, "top")->onUpdate = [](ProbeState& s) { s.setDone(true); };
    // The mark is put on a state that is not at the front. Frame one runs and removes "top"; frame
    // two skips the dropped state and runs "base" at once, so "dropped" never reaches the log.
    dropped->setDropped(true);
    states.update(kBootFrame);
    states.update(kBootFrame);
    EXPECT_EQ(updates, (std::vector<std::string>{"top", "base"}));

    push(states, 40, "a");
    push(states, 41, "b");
    push(states, 40, "c");
    // From the bottom the queue is base, a (40), b (41), c (40). The search begins at the front
    // and takes c only, so b becomes current and a is still queued under 40.
    states.removeStateById(40);
    EXPECT_EQ(states.getCurrentStateId(), 41);
    EXPECT_TRUE(states.isStateQueued(40));
    // An id that is not queued changes nothing: base, a and b remain.
    states.removeStateById(99);
    EXPECT_EQ(states.getStateCount(), 3u);
}

// ---- the field mode's start ----

TEST_F(FieldBootTest, ANewGameQueuesTheOpeningEventInsteadOfAMapChangeUnlessItHasRun) {
    struct Case {
        bool openerRan;
        bool eventQueued;
        int32_t frontState;
    };
    // The opener's mark decides between two starts. Not yet run, the event is queued and the
    // normal state stays in front; already run, no event is queued and the map change is in front.
    for (const Case& c : {Case{false, true, FM_STATE_NORMAL}, Case{true, false, FM_STATE_CHANGE_FIELD_MAP}}) {
        // The executed marks are static save data, so each case begins from a clean set instead of
        // inheriting the one before.
        UserDataEvent::reset();
        UserDataEvent::setExecuted(FMCore::kOpeningEvent, c.openerRan, 0);
        FieldTransition::setStartKind(FIELD_START_NEW_GAME);
        {
            // The inner scope ends the field before the checks below it, which expect the world
            // and stage globals to be null again.
            FMCore field(manager);
            field.start();
            ASSERT_NE(field.getWorld(), nullptr);
            EXPECT_EQ(FMWorld::getInstance(), field.getWorld());
            EXPECT_EQ(manager->getEventManager()->isEventRunning(), c.eventQueued) << c.openerRan;
            EXPECT_EQ(field.getStateCore().getCurrentStateId(), c.frontState) << c.openerRan;
            // Starting the field uses up the start kind: it reads "new game" and leaves "started",
            // which the field's end later looks at to decide whether to store anything.
            EXPECT_EQ(FieldTransition::getStartKind(), FIELD_START_STARTED);
            // The event manager belongs to the game-mode manager and outlives the field, so a
            // queued event left here would still be running in the next case.
            while (manager->getEventManager()->isEventRunning())
                manager->getEventManager()->endEvent();
        }
        EXPECT_EQ(FMWorld::getInstance(), nullptr);
        EXPECT_EQ(FMGlobal::getStage(), nullptr);
    }
}

TEST_F(FieldBootTest, AnEventThatHoldsTheFieldsPlaceLetsTheMapChangeComeFirst) {
    // 0x75000087, run while a field mode exists, sets the event system's hand-over mark.
    EventPlayerPlacement placement;
    // Stands in for the check for a field mode, as no field exists yet when the command runs.
    // Without a field the command would not leave the mark this test is about.
    placement.fieldModeExists = [] { return true; };
    setEventPlayerPlacement(placement);
    EventManager* events = manager->getEventManager();
    events->startLoadedEvent(modetest::makeEvent(events, -1, {0x75000087u}), EVENT_QUEUE_BACK);
    manager->update(1.0f / 60.0f);
    // The mark must be there before the field is built, because the field's start is what reads
    // it. The event that set it is then ended, so the event found running later can only be the
    // opening one.
    ASSERT_TRUE(savedPlayerPosition().saved);
    while (events->isEventRunning())
        events->endEvent();

    UserDataEvent::reset();
    FieldTransition::setStartKind(FIELD_START_NEW_GAME);
    {
        FMCore field(manager);
        // Both things are asked for in this case: the opening event is queued and the map change
        // stands at the front of the states, where without the mark the normal state would be.
        field.start();
        EXPECT_TRUE(events->isEventRunning()) << "the opening event is queued";
        EXPECT_EQ(field.getStateCore().getCurrentStateId(), FM_STATE_CHANGE_FIELD_MAP);
        while (events->isEventRunning())
            events->endEvent();
    }
    // The placement functions and the saved position are global, so they are put back for the
    // tests that follow.
    setEventPlayerPlacement(EventPlayerPlacement{});
    resetSavedPlayerPosition();
}

TEST_F(FieldBootTest, ALoadedGameLoadsItsEntryUnderBlackAndFadesInOverATenthOfASecond) {
    FieldTransition::setStartKind(FIELD_START_LOADED);
    FMMapEntry entry;
    entry.mapNo = 0;
    entry.angle = 90.0f;
    entry.x = 1.0f;
    entry.y = 2.0f;
    entry.z = 3.5f;
    entry.entry = 5;
    // The entry goes to the constructor, and start() turns it into the map change state. The entry
    // value 5 is followed through to the save data below.
    FMCore field(manager, entry, false);
    field.start();
    ASSERT_EQ(field.getStateCore().getCurrentStateId(), FM_STATE_CHANGE_FIELD_MAP);
    auto* change = static_cast<FMStateChangeFieldMap*>(field.getStateCore().getFrontState());
    EXPECT_FALSE(change->checkAfterEvents);
    EXPECT_TRUE(change->restoreMusic);
    EXPECT_EQ(change->getMode(), FMStateChangeFieldMap::MODE_LOADING_ICON) << "no before-leave check at the start";

    std::vector<int32_t> modes;
    // The mode is noted before each update, so the list shows the modes in which the frames began:
    // 1, 2, 3, one frame each. The limit of eight frames ends the loop if the state never
    // finishes, and testing the id first keeps the pointer from being read after the state has
    // left the queue.
    for (int frame = 0; frame < 8 && field.getStateCore().getCurrentStateId() == FM_STATE_CHANGE_FIELD_MAP; ++frame) {
        modes.push_back(change->getMode());
        field.update(kBootFrame);
    }
    EXPECT_EQ(modes, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(field.getStateCore().getCurrentStateId(), FM_STATE_NORMAL);
    EXPECT_TRUE(field.getStateCore().isReturned());
    EXPECT_EQ(getCurrentFieldMapId(), 0);
    EXPECT_EQ(field.getWorld()->getStage()->getMapId(), 0);
    EXPECT_EQ(UserDataGlobal::getAnnihilationValue(), 5) << "the entry value of the map entered";
    // The value is static, so it is reset as soon as it has been checked.
    UserDataGlobal::reset();
    ASSERT_NE(field.getWorld()->getContrast(), nullptr);
    EXPECT_EQ(field.getWorld()->getContrast()->getMode(), CONTRAST_MODE_BLACK_IN);

    const FMICharacter* player = FMGlobal::getCharacterCore()->getPlayer();
    ASSERT_NE(player, nullptr);
    // One metre is 100 field units: 1, 2 and 3.5 become 100, 200 and 350. The angle is given in
    // degrees and stored in radians, so 90 becomes half of pi.
    EXPECT_FLOAT_EQ(player->getPosition().getX(), 100.0f) << "metres become field units";
    EXPECT_FLOAT_EQ(player->getPosition().getY(), 200.0f);
    EXPECT_FLOAT_EQ(player->getPosition().getZ(), 350.0f);
    EXPECT_FLOAT_EQ(player->getRotation().getY(), std::numbers::pi_v<float> / 2.0f);
}

TEST_F(FieldBootTest, ReenteringTheSameMapKeepsTheSceneAndOnlyPlacesThePlayerAgain) {
    FMCore field(manager);
    field.start();
    FMWorld& world = *field.getWorld();
    FMMapEntry entry;
    entry.mapNo = 1;
    world.loadMap(entry, false);
    const FMStage* stage = world.getStage();
    // The address serves as the scene's identity: an unchanged pointer, together with the scene
    // load count of one, shows that the second entry did not build the scene again.
    const void* scene = stage->getCollisionScene();
    entry.x = 4.0f;
    world.loadMap(entry, false);
    // The two counters part here. Every accepted entry raises the map load count, but only an
    // entry that really loads a scene raises the other.
    EXPECT_EQ(world.getMapLoadCount(), 2);
    EXPECT_EQ(world.getSceneLoadCount(), 1);
    EXPECT_EQ(stage->getCollisionScene(), scene);
    EXPECT_FLOAT_EQ(FMGlobal::getCharacterCore()->getPlayer()->getPosition().getX(), 400.0f);

    world.animate(kBootFrame);
    // A negative map is turned away before anything is counted, so the world keeps map 1 and the
    // count stays at two.
    entry.mapNo = -1;
    world.loadMap(entry, false);
    EXPECT_EQ(world.getFieldMapId(), 1) << "map -1 loads nothing";
    EXPECT_EQ(world.getMapLoadCount(), 2);
}

// A same-map entry without an event lets the character core's objects go, the ones no gimmick
// owns included; while an event is queued the objects stay and the rail view is left.
TEST_F(FieldBootTest, ASameMapEntryClearsTheObjectsUnlessAnEventIsQueued) {
    FMCore field(manager);
    field.start();
    FMWorld& world = *field.getWorld();
    FMMapEntry entry;
    entry.mapNo = 1;
    world.loadMap(entry, false);
    FMCharacterCore* characters = FMGlobal::getCharacterCore();
    ASSERT_NE(characters, nullptr);
    FMCharacterCore::Factory factory;
    // Plain characters are enough here, since the test looks only at whether an object is still
    // there.
    factory.player = [](int32_t charaId) { return new FMICharacter(charaId, 0, 0, 0); };
    factory.object = [](int32_t charaId, const Vector3&, int32_t) { return new FMICharacter(charaId, 0, 0, 0); };
    FMCharacterCore::setFactory(factory);
    // Created directly on the character core, so no gimmick owns it and none could remove it; only
    // the core's own clearing can.
    FMICharacter* loose = characters->createObject(1, Vector3(1.0f, 1.0f, 1.0f), 0);
    ASSERT_NE(loose, nullptr);
    const size_t withLoose = characters->getObjectCount();

    ambrix::AXFieldObject shown;
    FMStageFades& fades = world.getStage()->getFades();
    fades.railHiddenObjects.push_back(&shown);

    EventManager* events = manager->getEventManager();
    // The event has no commands and the manager is not updated, so it stays queued until the test
    // ends it.
    events->startLoadedEvent(modetest::makeEvent(events, -1, {}), EVENT_QUEUE_BACK);
    ASSERT_TRUE(events->isEventRunning());
    // The object is put into the hidden state first, so that finding it shown afterwards is the
    // work of the map entry.
    shown.setFadeState(FMStageFades::kRailHidden);
    world.loadMap(entry, false);
    EXPECT_EQ(characters->getObjectCount(), withLoose) << "an event keeps the objects";
    EXPECT_EQ(shown.getFadeState(), FMStageFades::kShown) << "an event leaves the rail view";
    while (events->isEventRunning())
        events->endEvent();

    world.loadMap(entry, false);
    EXPECT_EQ(characters->findObjectByCharaId(1), nullptr) << "the loose object went with the visit";
    // The list holds the address of a local object that is destroyed before the field is, so the
    // entry is taken out by hand.
    fades.railHiddenObjects.clear();
}

// A same-map entry without an event clears the map's effects and starts them again: the scene's
// effect objects play anew and a grouped effect of the visit before is gone. While an event is
// queued the effects stay as they are.
TEST_F(FieldBootTest, ASameMapEntryStartsTheFieldEffectsOverUnlessAnEventIsQueued) {
    FMCore field(manager);
    field.start();
    FMWorld& world = *field.getWorld();
    FMMapEntry entry;
    entry.mapNo = 1;
    world.loadMap(entry, false);
    FMEffectCore* effects = field.getEffectCore();
    ambrix::AXField* scene = world.getStage()->getField();
    ASSERT_NE(effects, nullptr);
    ASSERT_NE(scene, nullptr);
    ambrix::AXFieldEffectObject torch;
    torch.name = "torch_01";
    torch.effectNumber = 121;
    torch.enabled = true;
    // The torch joins the scene after the first entry has already started the scene's effects. It
    // therefore does not play yet, and its group can only appear when an entry goes through the
    // scene's objects again.
    scene->getEffectObjects().push_back(torch);
    const Vector3 one(1.0f, 1.0f, 1.0f);
    const Vector4 black(0.0f, 0.0f, 0.0f, 1.0f);
    // This effect belongs to group 5 and not to the scene, so nothing would start it again once an
    // entry has cleared it.
    const int32_t spark = effects->createInGroup(5, 300, Vector3(10.0f, 0.0f, 0.0f), one, 0.0f, 0.0f, black, -1, true, false);
    ASSERT_GE(spark, 0);

    EventManager* events = manager->getEventManager();
    events->startLoadedEvent(modetest::makeEvent(events, -1, {}), EVENT_QUEUE_BACK);
    ASSERT_TRUE(events->isEventRunning());
    world.loadMap(entry, false);
    ASSERT_NE(effects->getGroup(5), nullptr) << "an event keeps the effects";
    EXPECT_EQ(effects->getGroup(5)->size(), 1u);
    // The scene group is still missing, which shows that the entry under an event neither cleared
    // nor started anything.
    EXPECT_EQ(effects->getGroup(FMEffectCore::kSceneEffectGroup), nullptr);
    while (events->isEventRunning())
        events->endEvent();

    world.loadMap(entry, false);
    EXPECT_EQ(effects->getGroup(5), nullptr) << "the visit before took its effects along";
    ASSERT_NE(effects->getEffectManager(), nullptr);
    const std::vector<int32_t>* placed = effects->getGroup(FMEffectCore::kSceneEffectGroup);
    ASSERT_NE(placed, nullptr) << "the scene's effects play again";
    // Exactly one effect is expected, the torch. Looking up its number as well makes sure that the
    // handle in the group leads to a live effect.
    ASSERT_EQ(placed->size(), 1u);
    const EffectObject* played = effects->getEffectManager()->getEffectObject(placed->front());
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(played->getEffectNumber(), 121);
}

// The area grid's cell after a load is the one under the point the camera's controller reports,
// which an event's controller keeps apart from the eye the camera had at its last update.
TEST_F(FieldBootTest, AMapEntryPutsTheAreaGridUnderThePointTheCameraControllerReports) {
    FMCore field(manager);
    field.start();
    FMWorld& world = *field.getWorld();
    FMMapEntry entry;
    entry.mapNo = 1;
    world.loadMap(entry, false);
    FMGroundGrid* grid = world.getGroundGrid();
    ASSERT_TRUE(grid->isBuilt());
    // Two cells far apart are chosen so that the two possible sources of the position cannot give
    // the same answer: the controller is put over column 10, row 20 and the camera's own eye over
    // column 60, row 70.
    const FMGroundCell* reported = grid->getCell({10, 20, 0});
    const FMGroundCell* stale = grid->getCell({60, 70, 0});
    ASSERT_NE(reported, nullptr);
    ASSERT_NE(stale, nullptr);
    Camera* camera = FMGlobal::getFieldCamera()->getCamera();
    // The manual controller is used because it keeps its own eye and target. Setting the camera's
    // eye afterwards does not change what the controller reports.
    camera->setControllerType(CAMERA_C_MANUAL);
    auto* controller = static_cast<CameraCManual*>(camera->getController());
    ASSERT_NE(controller, nullptr);
    controller->setEyeAndTarget(Vector3(reported->position[0], 300.0f, reported->position[2]),
                                Vector3(reported->position[0], 0.0f, reported->position[2] - 100.0f));
    // This has to follow the change of controller and come before the entry, with no camera update
    // in between, since an update would bring the two eyes together.
    camera->setEye(Vector3(stale->position[0], 300.0f, stale->position[2]));

    world.loadMap(entry, false);
    const FMGroundCellIndex cell = grid->getCurrentCell();
    EXPECT_EQ(cell.column, 10);
    EXPECT_EQ(cell.row, 20);
}

// Leaving a map unloads the effect packages it took, but the resident ones; entering the same map
// again keeps them. (The packages have no files here: their references show what was unloaded.)
TEST_F(FieldBootTest, LeavingAMapUnloadsItsEffectPackagesButTheResidentOnes) {
    const std::string list = "<EffectPackList><Pack no=\"100\" path=\"effect/p100.ambrix\"/>"
                             "<Pack no=\"3\" path=\"effect/p003.ambrix\"/></EffectPackList>";
    ASSERT_TRUE(ambrix::parseEffectPackageList(list.data(), list.size()));
    {
        FMCore field(manager);
        field.start();
        FMWorld& world = *field.getWorld();
        FMMapEntry entry;
        entry.mapNo = 1;
        world.loadMap(entry, false);
        // The packages are taken after the map has been entered, so they count as the visit's own.
        // Each then has one reference.
        for (const int32_t package : {100, 3})
            ambrix::loadEffectPackage(package, true);
        EXPECT_EQ(ambrix::getEffectPackageInfo(3).refCount, 1);
        // Entering map 1 again keeps the count at one. The step to map 0 is a real departure:
        // package 3 falls to zero, while package 100 keeps its reference.
        world.loadMap(entry, false);
        EXPECT_EQ(ambrix::getEffectPackageInfo(3).refCount, 1) << "the same map";
        entry.mapNo = 0;
        world.loadMap(entry, false);
        EXPECT_EQ(ambrix::getEffectPackageInfo(3).refCount, 0);
        EXPECT_EQ(ambrix::getEffectPackageInfo(100).refCount, 1) << "resident";
    }
    // The list is global and is released only after the inner scope has ended the field that used
    // its packages.
    ambrix::releaseEffectPackageList();
}

TEST_F(FieldBootTest, AMapLoadSwitchesThePostEffectsOnWithTheFieldCameraAndLightsAndTheFieldsEndTakesThemBack) {
    // The field is made on the heap so that the test can destroy it at a chosen moment. The
    // post-effect manager is still read after that, so it must not belong to the field.
    auto* field = createGameObject<FMCore>(manager);
    field->start();
    PostEffectManager* effects = field->getPostEffectManager();
    ASSERT_NE(effects, nullptr);
    ASSERT_NE(effects->getHdrDof(), nullptr);
    ASSERT_NE(effects->getHdrDofBackground(), nullptr);
    // Switched off first, so that finding the effects on below can only come from the map load.
    effects->setEnabled(false);
    FMMapEntry entry;
    entry.mapNo = 0;
    field->getWorld()->loadMap(entry, false);
    EXPECT_TRUE(effects->isEnabled()) << "a loaded map runs the post effects";
    // A map change releases the departing map's scene and loads the next: on again after it.
    entry.mapNo = 1;
    field->getWorld()->loadMap(entry, false);
    EXPECT_TRUE(effects->isEnabled());
    const Camera* camera = field->getWorld()->getFieldCamera()->getCamera();
    ASSERT_NE(camera, nullptr);
    // Both the main and the background pass are checked against the same camera and the same light
    // set, as each keeps its own pointers and either could be left with old ones.
    EXPECT_EQ(effects->getHdrDof()->getCamera(), camera) << "the depth of field follows the field camera";
    EXPECT_EQ(effects->getHdrDofBackground()->getCamera(), camera);
    const ambrix::AXLightSet* lights = &field->getWorld()->getStage()->getRenderManager()->getLightSet();
    EXPECT_EQ(effects->getHdrDof()->getLightShaftSource(), lights) << "the light shafts come from the map's lights";
    EXPECT_EQ(effects->getHdrDofBackground()->getLightShaftSource(), lights);
    destroyGameObject(field);
    // The passes hold plain pointers to the field's camera and the stage's lights. The field's end
    // must clear them, because the passes live on after both are gone.
    EXPECT_FALSE(effects->isEnabled()) << "no post effects without a map";
    EXPECT_EQ(effects->getHdrDof()->getCamera(), nullptr) << "the camera went with the field";
    EXPECT_EQ(effects->getHdrDof()->getLightShaftSource(), nullptr) << "so did the light set";
}

TEST_F(FieldBootTest, EnteringAMapStandsOneNpcPerActiveEntryAndAReentryDoesNotAddMore) {
    // Map 1 has two people at two markers, one of them only on a day the game is not on; map 0 has
    // no NPC data.
    FMDataNpcXml::destroyInstance();
    // The tables are a shared instance, so the test starts from a new one and destroys it again at
    // its end.
    FMDataNpcXml& tables = *FMDataNpcXml::getInstance();
    for (int32_t id = 0; id < 2; ++id) {
        FMDataNpcPeople people;
        people.peopleId = id;
        people.nameId = 10 + id;
        people.charaId = 110 + id;
        tables.getPeopleData(1)[id] = people;
        FMDataNpcMarker marker;
        marker.markerId = id;
        marker.pos[0] = -4.0f;
        marker.pos[2] = -2.0f + float(id);
        tables.getMarkerData(1)[id] = marker;
        FMDataNpcOutput entry;
        entry.markerId = id;
        entry.peopleId = id;
        // Each bit of the mask stands for one day, with bit 0 for day 0. Entry 0 has bits 0 to 4
        // set and entry 1 only bit 1, so on day 0, which the inputs below report, only the first
        // person stands.
        entry.addWeek = id == 0 ? 0b11111 : 0b10;
        entry.addTimeZone = 0b1111;
        entry.addWeather = 0b11111;
        tables.getNpcData(1).push_back(entry);
    }
    // Fixed answers replace the clock, the sky and the save data, which makes the choice of
    // entries the same on every run.
    FMDataNpcMgr::Inputs inputs;
    inputs.dayCycle = [] { return 0; };
    inputs.skyId = [] { return 0; };
    inputs.isEventExecuted = [](int32_t) { return false; };
    inputs.isMissionTaken = [](int32_t) { return false; };
    // Nothing below calls this object directly; it is held so that it exists while the maps are
    // entered, and it is dropped before the tables it works on.
    auto npcData = std::make_unique<FMDataNpcMgr>(inputs);
    // Each NPC made notes whether the game-mode layer's batch flag was up while it was placed.
    std::vector<bool> madeInBatch;
    FMCharacterCore::Factory factory = FMCharacterCore::getFactory();
    // Wraps the default maker, so real NPCs are still built while the flag is noted at the moment
    // of each call. Reading the flag after the load would be too late, since it is lowered again.
    factory.npc = [&madeInBatch](int32_t charaId, int32_t map, int32_t model, const FMDataNpcOutput* placement,
                                 bool createNow) {
        madeInBatch.push_back(FieldTransition::getNpcBatchFlag());
        return FMCharacterCore::defaultFactory().npc(charaId, map, model, placement, createNow);
    };
    // The maker refers to a local vector, so the default one has to be put back before this test
    // returns.
    FMCharacterCore::setFactory(factory);

    {
        FMCore field(manager);
        field.start();
        FMWorld& world = *field.getWorld();
        FMMapEntry entry;
        entry.mapNo = 1;
        entry.x = 1.5f;
        entry.entry = 7;
        world.loadMap(entry, false);
        // The game-mode layer keeps the entry of this load, its place in field units.
        FMMapEntry last;
        uint8_t bytes[FieldTransition::kMapEntryBytes];
        FieldTransition::getLastMapEntry(bytes);
        // The entry is kept as raw bytes, so it is copied into a real object instead of being read
        // through a cast pointer. The copy is right only while kMapEntryBytes covers the whole of
        // FMMapEntry.
        std::memcpy(&last, bytes, sizeof(last));
        EXPECT_EQ(last.mapNo, 1);
        EXPECT_FLOAT_EQ(last.x, 150.0f);
        EXPECT_EQ(last.entry, 7);
        // Back to zero, so that the entries that follow do not carry the offset of the last-entry
        // check.
        entry.x = 0.0f;
        const FMCharacterCore* characters = FMGlobal::getCharacterCore();
        ASSERT_EQ(characters->getNpcCount(), 1u);
        // Comparing the whole vector checks two things at once: one NPC was made, and the flag was
        // down when it was made.
        EXPECT_EQ(madeInBatch, std::vector<bool>{false}) << "a map load places no batch";
        const FMICharacter* npc = characters->getNpcAt(0);
        EXPECT_EQ(npc->getCharaId(), 110);
        EXPECT_FLOAT_EQ(npc->getPosition().getX(), -400.0f) << "the marker's metres become field units";
        EXPECT_FLOAT_EQ(npc->getPosition().getZ(), -200.0f);

        world.loadMap(entry, false);
        EXPECT_EQ(characters->getNpcCount(), 1u) << "a same-map entry stands them again, not twice";

        // The event commands that reset the map's characters stand them anew, once each; the
        // delete command leaves none. The plain reset places them as a batch, the rebuild not.
        for (const auto& [reset, batch] : {std::pair{0x7100000bu, true}, std::pair{0x7100003cu, false}}) {
            // Cleared for each command, so the vector holds only the NPCs that this command stood
            // anew.
            madeInBatch.clear();
            ASSERT_TRUE(world.acceptEventCommand(EventCmdArgList({reset, ECT_END})));
            world.updateEventCommands(kBootFrame);
            EXPECT_EQ(madeInBatch, std::vector<bool>{batch}) << std::hex << reset;
            EXPECT_FALSE(FieldTransition::getNpcBatchFlag()) << "down again afterwards";
            ASSERT_EQ(characters->getNpcCount(), 1u) << std::hex << reset;
            EXPECT_EQ(characters->getNpcAt(0)->getCharaId(), 110);
            // The cast both checks that the default maker built a real FMNpc and gives access to
            // its batch mark, which the base class does not show.
            const auto* npc = dynamic_cast<const FMNpc*>(characters->getNpcAt(0));
            ASSERT_NE(npc, nullptr);
            EXPECT_EQ(npc->wasBuiltInBatch(), batch) << "the NPC's own mark of the batch";
            EXPECT_FLOAT_EQ(characters->getNpcAt(0)->getPosition().getX(), -400.0f);
        }
        // Unlike the two resets, this command removes the characters and places none, so the count
        // stays at zero until another map entry.
        ASSERT_TRUE(world.acceptEventCommand(EventCmdArgList({0x71000006u, ECT_END})));
        world.updateEventCommands(kBootFrame);
        EXPECT_EQ(characters->getNpcCount(), 0u);
        entry.mapNo = 0;
        world.loadMap(entry, false);
        EXPECT_EQ(FMGlobal::getCharacterCore()->getNpcCount(), 0u);
        // Keeping the characters holds the enemies only: the NPCs went with the map either way.
        entry.mapNo = 1;
        // The second argument asks to keep the characters, yet the person of map 1 is placed on a
        // real change of map and stands once, not twice, after the same-map entry that follows.
        world.loadMap(entry, true);
        EXPECT_EQ(FMGlobal::getCharacterCore()->getNpcCount(), 1u) << "a full reload";
        world.loadMap(entry, true);
        EXPECT_EQ(FMGlobal::getCharacterCore()->getNpcCount(), 1u) << "a same-map entry";
    }
    factory.npc = FMCharacterCore::defaultFactory().npc;
    FMCharacterCore::setFactory(factory);
    npcData.reset();
    FMDataNpcXml::destroyInstance();
}

// The map's enemies stand after an ordinary entry; an event about to run places its own, and
// keeping the characters keeps the map's enemies from being drawn again.
TEST_F(FieldBootTest, AnEntryWithAnEventQueuedOrKeepingItsCharactersDrawsNoEnemies) {
    auto row = [](const std::string& body) { return "<?xml version=\"1.0\"?>\n<root>\n" + body + "</root>\n"; };
    std::string placements, records;
    // Makes two placements on map 1, each naming the record with its own index, so the two enemies
    // get charaId 500 and 501. Both have spawnPercent 100, so the expected count does not hang on
    // chance.
    for (int i = 0; i < 2; ++i) {
        placements += "<row row=\"" + std::to_string(i) + "\" placementId=\"" + std::to_string(i) + "\" enemyRecord=\"" +
                      std::to_string(i) + "\" group=\"-1\" afterEvent=\"-1\" beforeEvent=\"-1\" beforeEvent2=\"-1\" "
                      "missionIs=\"-1\" missionIsNot=\"-1\" map=\"1\"/>\n";
        records += "<row id=\"" + std::to_string(i) + "\" charaId=\"" + std::to_string(500 + i) +
                   "\" spawnPercent=\"100\" spawnKind=\"0\"/>\n";
    }
    FMDataEnemy enemies;
    ASSERT_TRUE(enemies.parse(row(placements), row(records)));
    FMDataInformation information;
    information.initialize(0);
    // The limit of three lies above the two placements, so it cannot be what holds the count down.
    ASSERT_TRUE(information.parse(row("<row map=\"1\" area=\"1\" group=\"-1\" number2=\"-1\" enemyLimit=\"3\"/>\n")));
    FMCharacterCore::Factory factory = FMCharacterCore::getFactory();
    // Only the enemy maker is replaced, and the other makers of the fixture's factory stay as they
    // were.
    factory.enemy = FMCharacterCore::defaultFactory().enemy;
    FMCharacterCore::setFactory(factory);

    FMCore field(manager);
    field.start();
    FMWorld& world = *field.getWorld();
    FMMapEntry entry;
    entry.mapNo = 1;
    world.loadMap(entry, false);
    EXPECT_EQ(FMGlobal::getCharacterCore()->getEnemyCount(), 2u) << "an ordinary entry";
    // Going to map 0 in between makes the next entry to map 1 a real change of map. Entering map 1
    // twice in a row would test the same-map path instead.
    entry.mapNo = 0;
    world.loadMap(entry, false);
    entry.mapNo = 1;
    world.loadMap(entry, true);
    EXPECT_EQ(FMGlobal::getCharacterCore()->getEnemyCount(), 0u) << "keeping the characters";
    entry.mapNo = 0;
    world.loadMap(entry, false);

    EventManager* events = manager->getEventManager();
    events->startLoadedEvent(modetest::makeEvent(events, -1, {}), EVENT_QUEUE_BACK);
    ASSERT_TRUE(events->isEventRunning());
    // The characters are not kept this time, so only the queued event can account for the missing
    // enemies.
    entry.mapNo = 1;
    world.loadMap(entry, false);
    EXPECT_EQ(FMGlobal::getCharacterCore()->getEnemyCount(), 0u) << "an event queued";
    while (events->isEventRunning())
        events->endEvent();
}

// The save data keeps what happened to the gimmicks when a started field ends; a field that ends
// because a game was loaded leaves the loaded save data alone.
TEST_F(FieldBootTest, AnEndingFieldStoresItsGimmicksOnlyWhenItHadStarted) {
    constexpr int32_t kGimmickMap = 3;
    constexpr int32_t kFixId = 42;
    // The same steps run twice and differ only in the start kind that the field finds when it
    // ends.
    for (const int32_t endKind : {int32_t(FIELD_START_STARTED), int32_t(FIELD_START_LOADED)}) {
        // The lists are made anew in each round. Otherwise the gimmick stored in the first round
        // would still be found in the second, where none is expected.
        releaseFieldMapLists();
        createFieldMapLists();
        {
            FMCore field(manager);
            field.start();
            FMGimmickProperty r = gimmicktest::record(9, Vector3(0.0f));
            // The flag marks the gimmick as one to be saved, and the fixed id is the key under
            // which it is looked up afterwards.
            r.saveFlag = true;
            r.fixID = kFixId;
            FMGimmickBase* gimmick = FMGlobal::getGimmickManager()->addGimmick(kGimmickMap, r);
            ASSERT_NE(gimmick, nullptr);
            gimmick->setState(5);
            // Set last, because start() has already written "started". The scope closes right
            // after it, so the field's destructor sees exactly this value.
            FieldTransition::setStartKind(endKind);
        }
        const FMapGimmickEntry* saved = UserDataFMap::findGimmick(kGimmickMap, kFixId);
        if (endKind == FIELD_START_STARTED) {
            ASSERT_NE(saved, nullptr);
            // The saved value is the state set above, which shows that the state at the end was
            // stored and not the one the gimmick began with.
            EXPECT_EQ(saved->value, 5);
        } else {
            EXPECT_EQ(saved, nullptr) << "the loaded game's gimmicks are not overwritten";
        }
    }
    releaseFieldMapLists();
    createFieldMapLists();
}

// The world's own end (before its parts go) keeps the current map's gimmicks in the save data,
// again only for a field that has started.
TEST_F(FieldBootTest, TheWorldsFinalizeStoresTheCurrentMapsGimmicksOnlyWhenTheFieldHadStarted) {
    constexpr int32_t kGimmickMap = 1;
    constexpr int32_t kFixId = 43;
    for (const int32_t endKind : {int32_t(FIELD_START_STARTED), int32_t(FIELD_START_LOADED)}) {
        releaseFieldMapLists();
        createFieldMapLists();
        FMCore field(manager);
        field.start();
        FMWorld& world = *field.getWorld();
        FMMapEntry entry;
        // This map has to be the one the gimmick is added to, since the world's end stores the
        // gimmicks of the current map.
        entry.mapNo = kGimmickMap;
        world.loadMap(entry, false);
        FMGimmickProperty r = gimmicktest::record(9, Vector3(0.0f));
        r.saveFlag = true;
        r.fixID = kFixId;
        FMGimmickBase* gimmick = FMGlobal::getGimmickManager()->addGimmick(kGimmickMap, r);
        ASSERT_NE(gimmick, nullptr);
        gimmick->setState(6);
        FieldTransition::setStartKind(endKind);
        // Called while the field still exists, so what is found next was stored by the world
        // itself and not by the field's end.
        world.finalize();
        const FMapGimmickEntry* saved = UserDataFMap::findGimmick(kGimmickMap, kFixId);
        if (endKind == FIELD_START_STARTED) {
            ASSERT_NE(saved, nullptr);
            EXPECT_EQ(saved->value, 6);
        } else {
            EXPECT_EQ(saved, nullptr);
        }
        // The field is destroyed at the end of this round. With the start kind at "loaded" its end
        // stores nothing, so the call above remains the only one that could have written to the
        // lists.
        FieldTransition::setStartKind(FIELD_START_LOADED);
    }
    releaseFieldMapLists();
    createFieldMapLists();
}

TEST_F(FieldBootTest, TheWorldRunsItsSectionsInKeyOrderAfterTheCharacterCoreJoined) {
    FMCore field(manager);
    field.start();
    ASSERT_NE(g_bootJobs, nullptr);
    field.getWorld()->animate(kBootFrame);
    // The order is part of the contract between the sections: one that reads positions or poses
    // has to come after the one that writes them. A new section has to be added to this list at
    // the place where its key sorts it.
    EXPECT_EQ(g_bootJobs->ranSections,
              (std::vector<std::string>{"Physics", "Chara", "CC-PostPlayer", "CC-Preanimate", "GM-Preanimate",
                                        "CC-Animate", "GM-Animate", "CC-Postanimate", "GM-Postanimate", "Camera",
                                        "PostChara", "Animate", "DistanceFade", "PostAnimate"}));
    // The player's post-update writes the position the NPC and enemy pre-updates read: it runs
    // alone, before them, so no worker sees it half done.
    ambrix::IJobSection* postPlayer = field.getWorld()->getJobManager()->findSection("CC-PostPlayer");
    ASSERT_NE(postPlayer, nullptr);
    // One job means one worker, and that is what lets the sections behind it read the player's
    // position without a lock.
    EXPECT_EQ(postPlayer->getJobCount(), 1);
}

// The HUD managers', executors', sky's and path trackers' steps: the news queue's among them,
// beside the item log's and the comments'.
TEST_F(FieldBootTest, ThePostAnimateSectionHoldsEveryHudAndExecutorStep) {
    FMCore field(manager);
    field.start();
    // No map is entered and no frame is run: the steps are in the section as soon as the field has
    // started. Adding or removing a step changes the count below.
    ambrix::IJobSection* post = field.getWorld()->getJobManager()->findSection("PostAnimate");
    ASSERT_NE(post, nullptr);
    // Path trackers, portal, contrast, pictures, backgrounds, minimap, sky, calendar, item log,
    // comments, news queue, notices, layouts.
    EXPECT_EQ(post->getJobCount(), 13);
}

TEST_F(FieldBootTest, ARealWorldHasSevenWorkersNamedAfterIt) {
    FMWorld::setJobManagerSource(nullptr, nullptr);
    FMWorld world(FMWorld::Build::Full, &makeFieldWorldHosts);
    ASSERT_TRUE(world.isValid());
    auto* jobs = static_cast<ambrix::JobManager*>(world.getJobManager());
    EXPECT_EQ(jobs->getWorkerCount(), 7);
    // Workers are numbered from zero, so index 6 is the seventh and index 7 must give nothing.
    ASSERT_NE(FrameworkProbe::workerThread(*jobs, 6), nullptr);
    EXPECT_EQ(FrameworkProbe::workerThread(*jobs, 7), nullptr);
}

// ---- the notices and the world's executor ----

TEST_F(FieldBootTest, TheNoticesAreLoadedWithEachMapAndForgetTheIconsOfTheMapBefore) {
    FMCore field(manager);
    field.start();
    FMWorld& world = *field.getWorld();
    FMAdvertiseCore* notices = FMGlobal::getAdvertiseCore();
    ASSERT_NE(notices, nullptr) << "the world's element core makes the notices";
    FMMapEntry entry;
    entry.mapNo = 1;
    world.loadMap(entry, false);
    ASSERT_NE(notices->getMapName(), nullptr);
    ASSERT_NE(notices->getTweetLog(), nullptr);
    // An icon is set before each of the next two entries, as the first of them already removes it
    // and the second would otherwise prove nothing.
    notices->setGimmickIcon(4, 2);
    ASSERT_TRUE(notices->hasGimmickIcon(4));

    // Every entry sets them up again without the old icons: the same map as well as another.
    world.loadMap(entry, false);
    EXPECT_FALSE(notices->hasGimmickIcon(4)) << "the same map";
    EXPECT_NE(notices->getMapName(), nullptr);
    notices->setGimmickIcon(4, 2);
    entry.mapNo = 2;
    world.loadMap(entry, false);
    // The notices object itself is kept across maps; its contents are what each entry sets up
    // again. A pointer to it therefore stays good, while its icons do not.
    EXPECT_EQ(FMGlobal::getAdvertiseCore(), notices);
    EXPECT_FALSE(notices->hasGimmickIcon(4)) << "another map";
    EXPECT_NE(notices->getMapName(), nullptr);
    // Runs a whole frame on the notices that were just set up again. There is no expectation here
    // beyond getting through the update and the drawing.
    world.animate(kBootFrame);
    world.render();
}

TEST_F(FieldBootTest, OrdinaryMapEntriesReadyTheRaisingAppsNextQuestionAndEventsDoNotCount) {
    // The raising app counts map entries once its two story events have run and a monster is
    // being raised (game state 1); the third ordinary entry makes the next question ready.
    const int32_t params[UserDataSNS::kMonsterValues] = {};
    // The counter and the monster state are static, so the test resets them both here and at its
    // end.
    UserDataSNS::reset();
    UserDataSNS::setMonsterState(0, params, params, 1);
    UserDataEvent::setExecuted(36, true, 0);
    UserDataEvent::setExecuted(1098, true, 0);
    FMCore field(manager);
    field.start();
    FMWorld& world = *field.getWorld();
    FMMapEntry entry;
    entry.mapNo = 1;
    world.loadMap(entry, false);
    EXPECT_EQ(UserDataSNS::getMapChangeCount(), 1);

    // An entry while an event runs is not an ordinary visit.
    EventManager* events = manager->getEventManager();
    events->startLoadedEvent(modetest::makeEvent(events, -1, {}), EVENT_QUEUE_BACK);
    ASSERT_TRUE(events->isEventRunning());
    entry.mapNo = 2;
    world.loadMap(entry, false);
    EXPECT_EQ(UserDataSNS::getMapChangeCount(), 1) << "during an event";
    while (events->isEventRunning())
        events->endEvent();

    // The world is already on map 2, so this is a same-map entry, and it raises the count to two.
    // The next entry brings three, which is full, and the one after that leaves it there.
    world.loadMap(entry, false);
    EXPECT_FALSE(UserDataSNS::isMapChangeCountFull());
    entry.mapNo = 1;
    world.loadMap(entry, false);
    EXPECT_TRUE(UserDataSNS::isMapChangeCountFull());
    world.loadMap(entry, false);
    EXPECT_EQ(UserDataSNS::getMapChangeCount(), UserDataSNS::kMapChangeFull) << "a full counter stays full";
    UserDataSNS::reset();
}

TEST_F(FieldBootTest, TheWorldsExecutorCountsOnlyTheCommandsItTakes) {
    FMCore field(manager);
    field.start();
    FMWorld& world = *field.getWorld();
    // The count is taken after the start, and only the difference is checked, so commands taken
    // earlier do not matter.
    const int32_t before = world.getWorldEvent()->getCommandsTaken();
    // Field colour (128, 64, 0, 128): the world's; a character motion is not.
    EXPECT_TRUE(world.acceptEventCommand(EventCmdArgList({0x71000022u, 128, 64, 0, 128})));
    // The result is not checked, since another part of the world may take this command. What
    // matters is that the executor's own count does not move for it.
    world.acceptEventCommand(EventCmdArgList({0x73000005u, 10027, 1, 0, 0}));
    world.updateEventCommands(kBootFrame);
    EXPECT_EQ(world.getWorldEvent()->getCommandsTaken(), before + 1);
    // Colour parts are given in 128ths: 64 / 128 = 0.5.
    EXPECT_FLOAT_EQ(world.getStage()->fieldColor.getY(), 0.5f);
}

// The event's light commands change the scene's lights (the render manager's); the restore
// commands put back what the map gave, which the changes leave alone.
TEST_F(FieldBootTest, LightCommandsChangeTheScenesLightsAndTheRestoresPutTheMapsBack) {
    FMCore field(manager);
    field.start();
    FMWorld& world = *field.getWorld();
    FMMapEntry entry;
    entry.mapNo = 0;
    world.loadMap(entry, false);
    FMStage& stage = *world.getStage();
    ASSERT_NE(stage.renderManager, nullptr);
    ambrix::RenderManager& scene = *stage.renderManager;
    const ambrix::AXLightSet& lights = scene.getLightSet();
    // Gives the world one command and runs it at once. A failed assertion leaves only this lambda
    // and not the test, so the command's first word is printed to tell which call it was.
    auto run = [&](std::vector<uint32_t> words) {
        ASSERT_TRUE(world.acceptEventCommand(EventCmdArgList(words))) << std::hex << words[0];
        world.updateEventCommands(kBootFrame);
    };
    // What the map gave.
    FMDirectionalLight loadedKey;
    // These values are written to the stage and not to the scene. The commands change the scene,
    // and the restores copy from the stage, so the two must start out different for a restore to
    // be visible.
    loadedKey.direction = Vector3(0.0f, 0.0f, 1.0f);
    loadedKey.color = Vector4(0.5f, 0.5f, 0.5f, 1.0f);
    stage.directionalLights.assign(1, loadedKey);
    stage.ambientColor = Vector4(0.25f, 0.25f, 0.25f, 1.0f);
    stage.scattering.start = 700.0f;
    stage.charaLightDir = Vector3(4.0f, 5.0f, 6.0f);

    // Colours are in 128ths, so 64 gives 0.5. The command has no fourth part, and the alpha comes
    // out as 1.
    run({0x7100002du, 128, 64, 0});
    EXPECT_FLOAT_EQ(lights.getAmbient().y(), 0.5f);
    EXPECT_FLOAT_EQ(lights.getAmbient().w(), 1.0f);
    // The first word picks light 0, the next three are its colour with 128 as 1.0, and the angles
    // are in hundredths of a degree: 9000 is 90 degrees.
    run({0x7100002bu, 0, 128, 128, 128, 9000, 0});
    EXPECT_NEAR(lights.getDirectional(0).direction.y(), -1.0f, 1e-5f) << "(0, 0, 1) turned 90 degrees about x";
    EXPECT_FLOAT_EQ(lights.getDirectional(0).color.x(), 1.0f);
    run({0x71000029u, 200, 400, 50, 0, 100, 128, 0, 0, 0, 0, 128});
    ASSERT_NE(scene.getParallelLight(0), nullptr);
    // Lengths are in hundredths, so 200 becomes 2.0. The same scale holds for the direction
    // vectors below, where 100, 200, 300 gives a y of 2.
    EXPECT_FLOAT_EQ(scene.getParallelLight(0)->start, 2.0f);
    EXPECT_FLOAT_EQ(scene.getParallelLight(0)->rayleighRGB.z(), 1.0f);
    run({0x7100002fu, 100, 200, 300});
    EXPECT_FLOAT_EQ(scene.getLightDirection0().getY(), 2.0f);
    run({0x71000031u, 0, 0, 100});
    EXPECT_FLOAT_EQ(scene.getLightDirection1().getZ(), 1.0f);
    EXPECT_FLOAT_EQ(scene.getLightDirection0().getY(), 2.0f) << "the rim light leaves the character light";

    EXPECT_FLOAT_EQ(stage.ambientColor.x(), 0.25f) << "the map's values stay for the restores";
    EXPECT_FLOAT_EQ(stage.directionalLights[0].direction.getZ(), 1.0f);
    EXPECT_FLOAT_EQ(stage.scattering.start, 700.0f);
    // Each restore is checked against a value that only the stage holds: 0.25 for the ambient
    // light, z = 1 and 0.5 for the key light, 700 for the scattering and 4 for the character
    // light.
    run({0x7100002eu});
    EXPECT_FLOAT_EQ(lights.getAmbient().x(), 0.25f);
    // This restore names its light, as the matching change did; the other restores take no words
    // at all.
    run({0x7100002cu, 0});
    EXPECT_FLOAT_EQ(lights.getDirectional(0).direction.z(), 1.0f);
    EXPECT_FLOAT_EQ(lights.getDirectional(0).color.x(), 0.5f);
    run({0x7100002au});
    EXPECT_FLOAT_EQ(scene.getParallelLight(0)->start, 700.0f);
    run({0x71000030u});
    EXPECT_FLOAT_EQ(scene.getLightDirection0().getX(), 4.0f);
}

// The key-light and shadow commands work on the environment block in force and restore from the
// preset of the current sky (row weather, column time zone).
TEST_F(FieldBootTest, KeyLightAndShadowCommandsChangeTheEnvironmentInForce) {
    FMCore field(manager);
    field.start();
    FMWorld& world = *field.getWorld();
    FMMapEntry entry;
    entry.mapNo = 0;
    world.loadMap(entry, false);
    ASSERT_NE(world.getStage()->renderManager, nullptr);
    ambrix::RenderManager& scene = *world.getStage()->renderManager;
    FMSkyManager* sky = world.getSkyManager();
    ASSERT_NE(sky, nullptr);
    ambrix::AXResourceEnv* environment = ambrix::AXResourceEnv::create(nullptr);
    ASSERT_NE(environment, nullptr);
    // The two lights start 5 degrees apart in azimuth and 30 in elevation. The first command has
    // to keep these differences.
    environment->current.parallelLights[0].azimuth = 10.0f;
    environment->current.parallelLights[0].elevation = 20.0f;
    environment->current.parallelLights[1].azimuth = 15.0f;
    environment->current.parallelLights[1].elevation = 50.0f;
    environment->current.shadowMap.lightSize = 3.0f;
    // The sky number can be negative before a sky is chosen, and it is used as an index below, so
    // it is raised to zero and then set to make it the current one.
    const int32_t skyId = std::max(sky->getSkyId(), 0);
    sky->setSky(skyId);
    // Sky numbers run through the weathers first: sky 7 would be row 7 % 5 = 2 and column 7 / 5 =
    // 1.
    ambrix::EnvData& preset = environment->presets[skyId % 5][skyId / 5];
    preset.parallelLights[0].azimuth = 33.0f;
    preset.parallelLights[0].extension = 2;
    preset.shadowMap.lightSize = 9.0f;
    scene.setEnvironmentResource(environment);
    // The test gives up its own reference here. The scene keeps the environment alive until it is
    // set to null at the end.
    environment->release();
    // A reference and not a copy, so the checks below see each change that a command makes to the
    // block in force.
    const ambrix::EnvData& live = *scene.getEnvironmentParamBlock();
    auto run = [&](std::vector<uint32_t> words) {
        ASSERT_TRUE(world.acceptEventCommand(EventCmdArgList(words))) << std::hex << words[0];
        world.updateEventCommands(kBootFrame);
    };

    // The angles are in hundredths of a degree: 30 and 45. The second light moves along by its
    // offsets, 30 + 5 = 35 and 45 + 30 = 75.
    run({0x7100001fu, 3000, 4500});
    EXPECT_FLOAT_EQ(live.parallelLights[0].azimuth, 30.0f);
    EXPECT_FLOAT_EQ(live.parallelLights[0].elevation, 45.0f);
    EXPECT_FLOAT_EQ(live.parallelLights[1].azimuth, 35.0f) << "the fill light keeps its offsets";
    EXPECT_FLOAT_EQ(live.parallelLights[1].elevation, 75.0f);
    EXPECT_FLOAT_EQ(live.shadowMap.lightSize, 3.0f) << "the rest of the block stays";
    run({0x71000020u});
    EXPECT_FLOAT_EQ(live.parallelLights[0].azimuth, 33.0f);
    EXPECT_EQ(live.parallelLights[0].extension, 2);
    EXPECT_FLOAT_EQ(live.parallelLights[1].azimuth, 35.0f) << "only the key light is restored";
    // Until now the shadow size has stayed at 3, through the restore of the key light as well.
    // Only this command takes the 9 from the preset.
    run({0x71000018u});
    EXPECT_FLOAT_EQ(live.shadowMap.lightSize, 9.0f);
    scene.setEnvironmentResource(nullptr);
}

// ---- battles and event flag 5 ----

TEST_F(FieldBootTest, TwoBattlesPauseTheFieldOnceAndItResumesAfterTheLast) {
    FMCore field(manager);
    field.start();
    FMSoundCore* sound = FMSoundCore::getInstance();
    ASSERT_NE(sound, nullptr);
    // The sound is switched on and the tag set beforehand, so that both changes can be put down to
    // the first battle.
    sound->setActive(true, false);
    FMGlobal::getElementHelper()->setReplaceTag(1);
    field.onModePushed(GAME_MODE_TYPE_BATTLE);
    EXPECT_FALSE(sound->isActive()) << "the map's ambient sounds stop with the first battle";
    EXPECT_EQ(FMGlobal::getElementHelper()->getReplaceTag(), 0) << "a battle clears a script's replace mark";
    // Switched on again by hand between the two battles: if the second one paused the field anew,
    // the sound would be off afterwards.
    sound->setActive(true, false);
    field.onModePushed(GAME_MODE_TYPE_BATTLE);
    EXPECT_TRUE(sound->isActive()) << "a second battle pauses nothing more";
    EXPECT_TRUE(field.getWorld()->isPaused());
    EXPECT_EQ(field.getPauseCount(), 2);
    field.onModePopped(GAME_MODE_TYPE_BATTLE);
    EXPECT_TRUE(field.getWorld()->isPaused()) << "one battle is still there";
    // The count goes from 2 to 1 to 0, and the world resumes only on reaching 0. One more pop must
    // not take it below zero, or the next battle would bring it to 0 and not pause the field.
    field.onModePopped(GAME_MODE_TYPE_BATTLE);
    EXPECT_FALSE(field.getWorld()->isPaused());
    field.onModePopped(GAME_MODE_TYPE_BATTLE);
    EXPECT_EQ(field.getPauseCount(), 0) << "never below zero";
}

// The hook below is a lambda without captures, so its counter has to live outside the test. It is
// set to zero before use because it keeps its value between runs.
int g_transientReleases = 0;

TEST_F(FieldBootTest, TheFieldsEndLetsGoOfTheScriptsItsCharactersLoaded) {
    FMScriptHost host;
    host.releaseTransient = [] { ++g_transientReleases; };
    setFieldScriptHost(host);
    g_transientReleases = 0;
    auto* field = createGameObject<FMCore>(manager);
    manager->attachMode(0, field);
    EXPECT_EQ(g_transientReleases, 0);
    // The mode is ended through the manager, and the hook must have run exactly once by then. The
    // empty host set afterwards removes the hook for later tests.
    manager->destroyMode(0, field);
    EXPECT_EQ(g_transientReleases, 1);
    setFieldScriptHost(FMScriptHost{});
}

TEST_F(FieldBootTest, EventFlagFiveAddsExactlyOneUpdatePassPerFrame) {
    auto* field = createGameObject<FMCore>(manager);
    manager->attachMode(0, field);
    // Removes the states the field may already have queued, so that the probe is the only one and
    // its log counts the passes of the state queue.
    field->getStateCore().clearStates();
    push(field->getStateCore(), 0, "field");
    for (const int32_t flag : {0, 1}) {
        UserDataEvent::setFlagValue(5, flag);
        updates.clear();
        // One frame is made of the field's animate and the manager's update together. With flag 0
        // the probe runs once over both calls, with flag 1 twice.
        field->animate(kBootFrame);
        manager->update(kBootFrame);
        EXPECT_EQ(updates.size(), size_t(flag + 1)) << "flag " << flag;
    }
}

// ---- the stage ----

TEST_F(FieldBootTest, TheStageLoadsOnlyMapNumbersOfTheTableAndLimitsModelDistanceOnMap69) {
    FMStage stage;
    // One number below and one above the table. A refused number must leave the stage as it was,
    // without a map or a render manager.
    for (const int32_t map : {-1, 368}) {
        EXPECT_FALSE(stage.loadFieldById(map)) << map;
        EXPECT_EQ(stage.getMapId(), -1);
        EXPECT_EQ(stage.getRenderManager(), nullptr);
    }
    struct Case {
        int32_t map;
        float limit;
    };
    // The same stage is used for all three maps, and map 69 comes first, so the zeros after it
    // show that its limit is not carried over to the next map.
    for (const Case& c : {Case{69, 8000.0f}, Case{68, 0.0f}, Case{0, 0.0f}}) {
        ASSERT_TRUE(stage.loadFieldById(c.map));
        EXPECT_EQ(stage.getModelDistanceLimit(), c.limit) << c.map;
        EXPECT_NE(stage.getField(), nullptr);
        stage.release();
        EXPECT_EQ(stage.getField(), nullptr);
        EXPECT_EQ(stage.getCollisionScene(), nullptr);
    }
}

TEST_F(FieldBootTest, AMovingBodyWakesOnlyObjectsInsideItsSquare) {
    fieldtest::FieldCollisionWorld collision;
    ASSERT_NE(collision.scene, nullptr);
    ambrix::AXCollisionScene& scene = *collision.scene;
    // The body at the origin is the one whose square the cases are measured against; its
    // neighbours must lie within it along both x and z.
    scene.createCharacterBody(Vector3(0.0f, 0.0f, 0.0f), 150.0f, 30.0f, 45.0f, 1);
    // A second one far from everything, with no neighbours to wake.
    scene.createCharacterBody(Vector3(100000.0f, 0.0f, 100000.0f), 150.0f, 30.0f, 45.0f, 1);
    struct Case {
        Vector3 at;
        bool woken;
    };
    const Case cases[] = {{Vector3(400.0f, 0.0f, 400.0f), true},   // 4 m along x and z: inside the square
                          {Vector3(600.0f, 0.0f, 0.0f), false},   // 6 m along x
                          {Vector3(0.0f, 900.0f, 100.0f), true}}; // height is ignored
    // Kept in the order of the cases, so that one index serves both lists.
    std::vector<ambrix::AXCollisionBody*> bodies;
    for (const Case& c : cases) {
        bodies.push_back(scene.createSphereBody(c.at, 10.0f, 2));
        ASSERT_NE(bodies.back(), nullptr);
    }
    // The terrain stands outside the grid, where no moving body could wake it: it stays awake.
    ambrix::AXCollisionBody* terrain = collision.addHeightField(4, 250.0f, [](float) { return 0.0f; });
    ASSERT_NE(terrain, nullptr);
    ASSERT_TRUE(terrain->isActive());
    FMStage& stage = collision.stage;
    // Puts the objects to sleep at the start of the frame. Whatever is awake after the next step
    // was therefore woken by a moving body in this frame.
    stage.preAnimate();
    for (ambrix::AXCollisionBody* body : bodies)
        EXPECT_FALSE(body->isActive()) << "the frame starts with nothing awake";
    EXPECT_TRUE(terrain->isActive()) << "the terrain stays in the broad phase";
    // Does the work of all workers one after another on this thread. The calls share one counter
    // and each takes bodies from it until none is left, so a body is handled once, whichever call
    // gets it.
    for (int32_t worker = 0; worker < FMWorld::kWorkerCount; ++worker)
        stage.animateFlexibleCollisionObject();
    for (size_t i = 0; i < bodies.size(); ++i)
        EXPECT_EQ(bodies[i]->isActive(), cases[i].woken) << i;
    ASSERT_EQ(scene.getMovingBodies().size(), 2u);
    for (const ambrix::AXCollisionBody* moving : scene.getMovingBodies())
        EXPECT_TRUE(moving->isActive()) << "a moving body keeps itself awake, neighbours or not";
    // Two claims find a body, and every call makes one further claim that finds none and ends it.
    // The counter therefore passes the number of bodies by one for each worker.
    EXPECT_EQ(stage.getFlexibleCounter(), 2 + FMWorld::kWorkerCount) << "each job claims past the end once";
    // The terrain has to come through a full step still registered, since putting objects to sleep
    // must not take the ground away.
    scene.step();
    EXPECT_TRUE(terrain->isRegistered());
}

// ---- the camera behind a placed player ----

// A map entry puts the camera behind the placed player: its base point on the player, its yaw the
// player's rotation + pi, held over the first update so that where the eye stood on the map before
// does not turn it away again.
TEST_F(FieldBootTest, AMapEntryPutsTheCameraBehindThePlayerAndHoldsTheYaw) {
    FMCore field(manager);
    field.start();
    FMWorld& world = *field.getWorld();
    FMMapEntry entry;
    entry.mapNo = 1;
    world.loadMap(entry, false);
    CameraCFieldMap* controller = FMGlobal::getFieldCamera()->getFieldMapController();
    ASSERT_NE(controller, nullptr);
    // The yaw and the hold are set to values that the entry must replace, so neither check below
    // can pass on something left from the first load.
    controller->setFollowEnabled(true); // the real-world mode's camera control
    controller->setYaw(0.3f);
    controller->setHoldYaw(0);
    entry.angle = 90.0f;
    entry.x = 4.0f;
    entry.z = -2.0f;
    world.loadMap(entry, false);
    // The player's 90 degrees are half of pi, and half a turn more gives 1.5 pi.
    EXPECT_NEAR(controller->getYaw(), 1.5f * std::numbers::pi_v<float>, 1e-5f);
    EXPECT_TRUE(controller->isHoldYaw());
    EXPECT_EQ(controller->getTargetId(), 0);
    EXPECT_FLOAT_EQ(controller->getBasePoint().getX(), 400.0f) << "the orbit turns about the player";
    EXPECT_FLOAT_EQ(controller->getBasePoint().getZ(), -200.0f);
}

TEST_F(FieldBootTest, TheCameraStepGivesTheHeightFogTheCameraHeight) {
    FMCore field(manager);
    field.start();
    FMWorld& world = *field.getWorld();
    FMMapEntry entry;
    entry.mapNo = 1;
    world.loadMap(entry, false);
    ambrix::RenderManager* render = world.getStage()->getRenderManager();
    ASSERT_NE(render, nullptr);
    ambrix::HeightFogRenderer* fog = render->getHeightFogRenderer();
    ASSERT_NE(fog, nullptr);
    // A height no camera here would have, so the checks after the frame can tell a fresh value
    // from the old one.
    fog->setHeightOffset(-12345.0f);
    world.animate(kBootFrame);
    const Camera* camera = FMGlobal::getFieldCamera()->getCamera();
    ASSERT_NE(camera, nullptr);
    // The eye is read after the frame, so the fog must have been given the height of this update
    // and not of the one before.
    EXPECT_FLOAT_EQ(fog->getHeightOffset(), camera->getEyePosition()[1]);
    EXPECT_NE(fog->getHeightOffset(), -12345.0f);
}

// The world's update starts the render manager's draw-list snapshot (on its side thread when
// it has one, at once otherwise) before the frame's preparation.
TEST_F(FieldBootTest, TheWorldsUpdateStartsTheDrawListSnapshot) {
    FMCore field(manager);
    field.start();
    FMWorld& world = *field.getWorld();
    FMMapEntry entry;
    entry.mapNo = 1;
    world.loadMap(entry, false);
    ambrix::RenderManager* render = world.getStage()->getRenderManager();
    ASSERT_NE(render, nullptr);
    // Loading a map must not take a snapshot by itself; otherwise the check after the update would
    // say nothing about the update.
    ASSERT_FALSE(render->isSnapshotPending());
    ASSERT_FALSE(render->isSnapshotTaken());
    world.animate(kBootFrame);
    // Either answer is right: with a side thread the snapshot may be under way or already finished
    // by now, and without one it was taken at once.
    EXPECT_TRUE(render->isSnapshotPending() || render->isSnapshotTaken());
}

TEST(FieldCameraYawTest, TheYawBehindThePlayerWrapsOnlyBeyondAFullTurn) {
    constexpr float pi = std::numbers::pi_v<float>;
    struct Case {
        float playerDegrees;
        float expected;
    };
    // The sum is the player's yaw plus pi, and a full turn is taken off only above 2 pi: 270
    // degrees give 2.5 pi and so 0.5 pi, while 180 give exactly 2 pi and stay. On the negative
    // side, -540 degrees give -2 pi, which stays as well.
    for (const Case& c : {Case{180.0f, 2.0f * pi}, Case{0.0f, pi}, Case{270.0f, 0.5f * pi}, Case{-270.0f, -0.5f * pi},
                          Case{-540.0f, -2.0f * pi}}) {
        const float yaw = c.playerDegrees * pi / 180.0f;
        EXPECT_NEAR(cameraYawBehindPlayer(yaw), c.expected, 1e-5f) << c.playerDegrees;
    }
    // Compared exactly and not within a tolerance, because doubling a float has no rounding error;
    // the result must be precisely the limit, left unwrapped.
    EXPECT_EQ(cameraYawBehindPlayer(pi), 2.0f * pi) << "exactly a full turn stays";
}

} // namespace
