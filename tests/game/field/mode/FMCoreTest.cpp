// The field-map mode while it lives: dialogs and selection lists pause their input while the
// message log is open over the field.
#include "field/FieldProbe.h"
#include "../../core/GameModeTestSupport.h"
#include "field/mode/FMCore.h"
#include "camera/Camera.h"
#include "camera/effect/PostEffectServices.h"
#include "core/event/EventStateSeams.h"
#include "field/brain/FMBrainEvent.h"
#include "field/camera/FMFieldCamera.h"
#include "field/character/FMICharacter.h"
#include "field/mode/FMGlobal.h"
#include "field/effect/FMEffectCore.h"
#include "field/mode/FMModeLink.h"
#include "ui/widgets/CommonDialogWindow.h"

namespace {

constexpr int32_t kTopLayer = 2;

using FMCoreTest = modetest::GameModeTest;

TEST_F(FMCoreTest, DialogsAndListsPauseWhileTheMessageLogIsOpenOverTheField) {
    EXPECT_FALSE(CommonDialogWindow::isMessageLogOpen());
    {
        FMCore field(manager);
        EXPECT_FALSE(CommonDialogWindow::isMessageLogOpen());
        manager->requestPush(1, data(GAME_MODE_TYPE_MESSAGE_LOG, spec("log below")));
        manager->processRequests();
        EXPECT_FALSE(CommonDialogWindow::isMessageLogOpen()) << "the overlay layer does not count";
        // The field's own log viewer adds the log beside the field, on layer 0.
        manager->requestAdd(0, data(GAME_MODE_TYPE_MESSAGE_LOG, spec("field log")));
        manager->processRequests();
        EXPECT_TRUE(CommonDialogWindow::isMessageLogOpen()) << "the field's log viewer";
        manager->requestRemoveType(0, data(GAME_MODE_TYPE_MESSAGE_LOG, spec("field log")));
        manager->processRequests();
        EXPECT_FALSE(CommonDialogWindow::isMessageLogOpen()) << "the field's log closed";
        manager->requestPush(kTopLayer, data(GAME_MODE_TYPE_MESSAGE_LOG, spec("log")));
        manager->processRequests();
        EXPECT_TRUE(CommonDialogWindow::isMessageLogOpen());
    }
    EXPECT_FALSE(CommonDialogWindow::isMessageLogOpen()) << "gone with the field";
}

// The characters, gimmicks and the world see the running mode only through its link: its event
// queue, gimmick hold, effect core and camera cut while it lives, and nothing once it is gone.
TEST_F(FMCoreTest, TheFieldAnswersThroughItsLinkWhileItLivesAndTakesTheLinkAlong) {
    EXPECT_EQ(FMModeLink::get(), nullptr);
    {
        FMCore field(manager);
        const FMModeLink* link = FMModeLink::get();
        ASSERT_NE(link, nullptr);
        ASSERT_NE(field.getEventManager(), nullptr);
        EXPECT_EQ(FMModeLink::runningEventQueue(), field.getEventManager());
        EXPECT_FALSE(link->holdsGimmickSelection());
        field.setGimmickSelectionHold(true);
        EXPECT_TRUE(link->holdsGimmickSelection());
        EXPECT_FALSE(link->inEventState()) << "no state has been entered";
        // What the world asks of the mode: the mode itself, its effect core and a camera cut.
        EXPECT_EQ(FMModeLink::runningMode(), &field);
        ASSERT_NE(field.getEffectCore(), nullptr);
        EXPECT_EQ(FMModeLink::runningEffectCore(), field.getEffectCore());
        EXPECT_FALSE(field.getCameraServices().isCutRequested());
        FMModeLink::cutCamera();
        EXPECT_TRUE(field.getCameraServices().isCutRequested());
    }
    EXPECT_EQ(FMModeLink::get(), nullptr) << "gone with the field";
    EXPECT_EQ(FMModeLink::runningEventQueue(), nullptr);
    EXPECT_EQ(FMModeLink::runningMode(), nullptr);
    EXPECT_EQ(FMModeLink::runningEffectCore(), nullptr);
    FMModeLink::cutCamera();
}

// The event commands that keep the player's place find the field through what the field mode
// installs as it is made: a field mode exists while it lives, and no world is being set up.
TEST_F(FMCoreTest, TheFieldModeInstallsThePlayersPlaceForTheEventCommands) {
    setEventPlayerPlacement(EventPlayerPlacement{});
    {
        FMCore field(manager);
        const EventPlayerPlacement& placement = eventPlayerPlacement();
        ASSERT_NE(placement.fieldModeExists, nullptr);
        EXPECT_TRUE(placement.fieldModeExists());
        ASSERT_NE(placement.isFieldSettingUp, nullptr);
        EXPECT_FALSE(placement.isFieldSettingUp()) << "no world yet";
        int32_t map = -1;
        Vector3 position{0.0f};
        Vector3 rotation{0.0f};
        ASSERT_NE(placement.getPlayer, nullptr);
        EXPECT_FALSE(placement.getPlayer(map, position, rotation)) << "no world, no player";
    }
    EXPECT_FALSE(eventPlayerPlacement().fieldModeExists()) << "gone with the field";
}

// The field's characters get the field's brains from the maker the field mode installs: none is
// made before the mode or after it, and while it lives a character gets the event brain it asks for.
TEST_F(FMCoreTest, TheFieldModeGivesTheCharactersTheFieldsBrainsWhileItLives) {
    FMICharacter before(5, 5);
    EXPECT_FALSE(before.setBrainMode(BRAIN_MODE_EVENT, true)) << "no field mode, no brain";
    {
        FMCore field(manager);
        FMICharacter character(5, 5);
        ASSERT_TRUE(character.setBrainMode(BRAIN_MODE_EVENT, true));
        EXPECT_NE(dynamic_cast<FMBrainEvent*>(character.getBrain()), nullptr);
    }
    FMICharacter after(5, 5);
    EXPECT_FALSE(after.setBrainMode(BRAIN_MODE_EVENT, true)) << "gone with the field";
    EXPECT_EQ(after.getBrain(), nullptr);
}

// The post effects (the soft depth of field's focus) see the field camera while the field lives.
TEST_F(FMCoreTest, ThePostEffectsSeeTheFieldCameraWhileTheFieldLives) {
    FMFieldCamera camera;
    ASSERT_TRUE(camera.create());
    FMGlobal::setFieldCamera(&camera);
    EXPECT_EQ(getPostEffectFieldCamera(), nullptr);
    {
        FMCore field(manager);
        EXPECT_EQ(getPostEffectFieldCamera(), camera.getCamera());
        FMGlobal::unsetFieldCamera();
        EXPECT_EQ(getPostEffectFieldCamera(), nullptr) << "no field camera, none for the post effects";
        FMGlobal::setFieldCamera(&camera);
    }
    EXPECT_EQ(getPostEffectFieldCamera(), nullptr) << "gone with the field";
    FMGlobal::unsetFieldCamera();
}

TEST_F(FMCoreTest, TheFieldOwnsItsEffectCoreAndStepsItEveryFrame) {
    {
        FMCore field(manager);
        ASSERT_NE(field.getEffectCore(), nullptr);
        EXPECT_EQ(FMEffectCore::getInstance(), field.getEffectCore());
        field.getEffectCore()->initialize();
        field.getEffectCore()->startPlayerEffect();
        ASSERT_GE(field.getEffectCore()->getPlayerEffect(), 0);
        field.getEffectCore()->onSuspend();
        field.update(1.0f / 60.0f);
        EXPECT_EQ(field.getEffectCore()->getPlayerEffect(), -1) << "the frame found the aura gone";
    }
    EXPECT_EQ(FMEffectCore::getInstance(), nullptr);
}

} // namespace

#include "camera/FieldCameraServices.h"
#include "camera/PositionTarget.h"
#include "field/brain/FMBrainBase.h"
#include "field/camera/FMFieldCameraData.h"
#include "event/chara/CharaActionEffectTrack.h"
#include "field/camera/FMCameraServices.h"
#include "../FieldCollisionSupport.h"
#include "field/character/FMCharacterCore.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"

namespace {

class AirborneBrain : public FMBrainBase {
public:
    bool isInAir() const override { return true; }
};

EventCmdArgList fieldQuery(uint32_t code, int32_t word) {
    return EventCmdArgList({code, uint32_t(word), ECT_END});
}

TEST_F(FMCoreTest, TheFieldServesItsCameraAndAnswersPositionAndYawQueries) {
    FMCharacterCore characters;
    FMICharacter player(0, 0);
    player.setPosition(Vector3(10.0f, 0.0f, 20.0f));
    player.setRotation(Vector3(0.0f, 1.25f, 0.0f));
    characters.setPlayer(&player);
    FMGlobal::setCharacterCore(&characters);
    {
        FMCore field(manager);
        EXPECT_EQ(&getFieldCameraServices(), &field.getCameraServices());
        FieldCameraCharacter seen;
        ASSERT_TRUE(getFieldCameraServices().getCharacter(0, seen));
        EXPECT_FLOAT_EQ(seen.position.getZ(), 20.0f);
        EXPECT_FALSE(seen.hasBrain);
        EXPECT_FLOAT_EQ(getFieldCameraServices().getPlayerYaw(), 1.25f);
        // The brain's in-air answer tells the camera to follow the ground under a jump.
        AirborneBrain brain;
        FieldProbe::setBrain(player, &brain);
        ASSERT_TRUE(getFieldCameraServices().getCharacter(0, seen));
        EXPECT_TRUE(seen.hasBrain);
        EXPECT_TRUE(seen.isInAir);
        FieldProbe::setBrain(player, nullptr);

        EventQueryResult result;
        ASSERT_TRUE(field.queryEventCommand(fieldQuery(kQueryFieldCharacterPosition, 0), result));
        EXPECT_FLOAT_EQ(result.position.getX(), 10.0f);
        EXPECT_FALSE(field.queryEventCommand(fieldQuery(kQueryFieldCharacterPosition, 77), result));

        struct Case {
            int32_t word;
            float expected;
        };
        for (const Case c : {Case{4550, 45.5f}, Case{99900, 1.25f}, Case{100000, 1.25f}}) {
            EventQueryResult yaw;
            ASSERT_TRUE(field.queryEventCommand(fieldQuery(kQueryReferenceYaw, c.word), yaw));
            EXPECT_FLOAT_EQ(yaw.angle, c.expected) << c.word;
        }
    }
    FMGlobal::setCharacterCore(nullptr);
    FieldCameraCharacter none;
    EXPECT_FALSE(getFieldCameraServices().getCharacter(0, none)) << "outside the field nothing is served";
}

// Character effects that follow their node onto the ground cast their ray into the stage's
// collision while the field lives.
TEST_F(FMCoreTest, TheFieldGivesFollowingEffectsTheStagesGround) {
    fieldtest::FieldCollisionWorld world;
    ASSERT_TRUE(world.ready());
    world.addGround(-20.0f);
    {
        FMCore field(manager);
        const CharaActionEffectTrack::GroundRay ray = CharaActionEffectTrack::getGroundRay();
        ASSERT_NE(ray, nullptr);
        Vector3 hit;
        ASSERT_TRUE(ray(Vector3(10.0f, 100.0f, 30.0f), Vector3(0.0f, -1.0f, 0.0f), 1000.0f, 7, hit));
        EXPECT_NEAR(hit.getY(), -20.0f, 1e-2f);
        EXPECT_FALSE(ray(Vector3(10.0f, 100.0f, 30.0f), Vector3(0.0f, -1.0f, 0.0f), 50.0f, 7, hit)) << "too short";
    }
    EXPECT_EQ(CharaActionEffectTrack::getGroundRay(), nullptr) << "gone with the field";
}

TEST(FMCameraServicesTest, RaysFindTheNearestHitOfTheStageCollision) {
    FMCameraServices services;
    Vector3 hit;
    EXPECT_FALSE(services.castRay(Vector3(0, 0, 0), Vector3(0, 0, 1), 1000.0f, 133, hit)) << "no collision";
    fieldtest::FieldCollisionWorld world;
    ASSERT_TRUE(world.ready());
    // A wall across +z whose near face lies at z = 250, in group 4 (one of mask 133's bits).
    world.addBox(Vector3(0, 0, 260), Vector3(0, 0, 0), Vector3(500, 500, 10), 4);
    ASSERT_TRUE(services.castRay(Vector3(0, 100, 0), Vector3(0, 0, 1), 1000.0f, 133, hit));
    EXPECT_NEAR(hit.getZ(), 250.0f, 1e-2f);
    EXPECT_FLOAT_EQ(hit.getY(), 100.0f);
    EXPECT_FALSE(services.castRay(Vector3(0, 0, 0), Vector3(0, 0, 1), 200.0f, 133, hit)) << "short of the wall";
    EXPECT_FALSE(services.castRay(Vector3(0, 0, 0), Vector3(0, 0, 1), 1000.0f, 2, hit)) << "another mask";
}

// The near-plane probe: a camera body of the stage's scene that a step pushes out of what it
// overlaps. A mask lists the groups a body ignores: -134 ignores all but the camera rays' 133.
TEST(FMCameraServicesTest, TheProbeIsPushedOutOfWallsAndFollowsTheStageIntoANewScene) {
    FMCameraServices services;
    EXPECT_FALSE(services.createProbe(150.0f, 16, -134)) << "no collision scene";
    EXPECT_FLOAT_EQ(services.pushProbe(Vector3(0, 100, 255), Vector3(20, 0.01f, 20)).getZ(), 255.0f);
    const Vector3 inWall(0.0f, 100.0f, 255.0f);
    const Vector3 size(20.0f, 0.01f, 20.0f);
    {
        fieldtest::FieldCollisionWorld world;
        ASSERT_TRUE(world.ready());
        // A wall across +z from z = 250 to 270 (group 4), and one the probe's mask ignores (2).
        world.addBox(Vector3(0, 0, 260), Vector3(0, 0, 0), Vector3(500, 500, 10), 4);
        world.addBox(Vector3(0, 0, -260), Vector3(0, 0, 0), Vector3(500, 500, 10), 2);
        ASSERT_TRUE(services.createProbe(150.0f, 16, -134));
        world.scene->step();
        EXPECT_LE(services.pushProbe(inWall, size).getZ(), 250.0f - 19.0f) << "out of the near face, by its radius";
        const Vector3 free = services.pushProbe(Vector3(0, 100, 0), size);
        EXPECT_NEAR(free.getZ(), 0.0f, 1e-3f);
        EXPECT_NEAR(services.pushProbe(Vector3(0, 100, -255), size).getZ(), -255.0f, 1e-3f) << "masked out";
    }
    // A map change brings a new scene: the probe is made there again.
    fieldtest::FieldCollisionWorld next;
    ASSERT_TRUE(next.ready());
    next.addBox(Vector3(0, 0, 260), Vector3(0, 0, 0), Vector3(500, 500, 10), 4);
    EXPECT_NEAR(services.pushProbe(inWall, size).getZ(), 255.0f, 1e-3f) << "made during this frame's step";
    next.scene->step();
    EXPECT_LE(services.pushProbe(inWall, size).getZ(), 231.0f);
    EXPECT_EQ(next.scene->getMovingBodies().size(), 1u);
    services.destroyProbe();
    next.scene->step();
    EXPECT_TRUE(next.scene->getMovingBodies().empty());
    EXPECT_FLOAT_EQ(services.pushProbe(inWall, size).getZ(), 255.0f) << "no probe after destroy";
}

TEST(FMFieldCameraDataSettingTest, SettingsCarryThePointsValuesAndAMissingFileLeavesTheDataEmpty) {
    FMFieldCameraData data(368);
    EXPECT_FALSE(data.load());
    EXPECT_FALSE(data.hasAreas());
    EXPECT_EQ(data.getFieldMapId(), 368);

    data.addArea(0, Vector3(-100.0f, 0.0f, -100.0f), Vector3(100.0f, 0.0f, 100.0f), FM_CAMERA_AREA_CLOSELY_X);
    FMCameraPoint point;
    point.length = 900.0f;
    point.lookRad = 20.0f; // degrees in, radians out
    point.pitchMax = 30.0f;
    point.diffPosition = Vector3(0.0f, 160.0f, 0.0f);
    point.zoom_distance = 300.0f;
    data.addPoint(0, 0, point);
    ASSERT_TRUE(data.hasAreas());
    const FieldCameraSetting s = data.getSetting(Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(s.distance, 900.0f);
    EXPECT_NEAR(s.pitch, 20.0f * 3.14159265f / 180.0f, 1e-5f);
    EXPECT_NEAR(s.pitchMax, 30.0f * 3.14159265f / 180.0f, 1e-5f);
    EXPECT_FLOAT_EQ(s.targetOffset.getY(), 160.0f);
    EXPECT_FLOAT_EQ(s.zoomDistance, 300.0f);
}

} // namespace

#include "../FieldStateFixture.h"

namespace {

// An NPC that writes down when it lets go of its model resources and takes them again.
class ModelKeepingNpc final : public FMICharacter {
public:
    ModelKeepingNpc() : FMICharacter(183, 0, 0, 0) {}
    void unloadModelResources() override { calls.push_back("unload"); }
    void reloadModelResources() override { calls.push_back("reload"); }
    std::vector<std::string> calls;
};

using FieldOverlayTest = fieldstate::FieldStateTest;

// A card over the field on the overlay layer: the field's characters let go of their models when
// the first mode arrives there and take them back once the layer is empty, once each however many
// modes come and go and however many frames pass.
TEST_F(FieldOverlayTest, TheOverlayLayersFirstModeAndItsEmptyingReachTheFieldsCharactersOnce) {
    startField();
    ModelKeepingNpc npc;
    FieldProbe::addNpc(*FMGlobal::getCharacterCore(), &npc);
    constexpr int32_t kOverlayLayer = 1;
    frames(2);
    EXPECT_TRUE(npc.calls.empty()) << "nothing over the field yet";
    EXPECT_FALSE(field->isOverlayOpen());

    manager->requestPush(kOverlayLayer, data(GAME_MODE_TYPE_TIMEZONE_TITLE, spec("card")));
    manager->processRequests();
    frames(2);
    EXPECT_EQ(npc.calls, std::vector<std::string>{"unload"});
    EXPECT_TRUE(field->isOverlayOpen());
    manager->requestPush(kOverlayLayer, data(GAME_MODE_TYPE_TIMEZONE_TITLE, spec("second card")));
    manager->processRequests();
    frames(1);
    EXPECT_EQ(npc.calls.size(), 1u) << "a second mode over the first changes nothing";

    // The player stands in its wait motion again when the field comes back.
    player()->setMotion(3, -1, 0.0f, true, true);
    manager->requestPop(kOverlayLayer);
    manager->processRequests();
    frames(1);
    EXPECT_EQ(npc.calls.size(), 1u) << "the layer still holds the first card";
    EXPECT_EQ(player()->getMotionTag(), 3);
    manager->requestPop(kOverlayLayer);
    manager->processRequests();
    frames(2);
    EXPECT_EQ(npc.calls, (std::vector<std::string>{"unload", "reload"}));
    EXPECT_FALSE(field->isOverlayOpen());
    EXPECT_EQ(player()->getMotionTag(), 0);
    FMGlobal::getCharacterCore()->remove(&npc);
}

} // namespace
