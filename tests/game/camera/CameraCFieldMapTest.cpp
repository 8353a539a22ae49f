// The field map's camera against fake camera data, characters, rays and input at a fixed frame
// time: the distance buttons, the stick and its dead zone, the turn behind the player, the pull
// back while walking, the boundary box, walls and the eye's rate limit, the player zoom limits,
// and the field-camera commands through the camera's executor.
#include "camera/CameraCFieldMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "../../framework/HeapTestSupport.h"
#include "camera/Camera.h"
#include "ambrix/render/LPVManager.h"
#include "camera/EventExecCamera.h"
#include "vxgl/math/ScalarMath.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;

class FakeFieldCameraData : public FieldCameraData {
public:
    int32_t getFieldMapId() const override { return mapId; }
    bool hasAreas() const override { return areas; }
    FieldCameraSetting getSetting(const Vector3&) const override { return setting; }
    bool isFreeCamera() const override { return freeCamera; }
    bool isTrackingY() const override { return false; }
    int32_t getZoomMode() const override { return ZOOM_XZ; }
    float getUserZoomLimit() const override { return degToRad(8.2f); }
    Vector3 getBoundaryMin() const override { return boundaryMin; }
    Vector3 getBoundaryMax() const override { return boundaryMax; }

    int32_t mapId = 1;
    bool areas = true;
    bool freeCamera = true;
    FieldCameraSetting setting;
    Vector3 boundaryMin{0.0f, 0.0f, 0.0f};
    Vector3 boundaryMax{0.0f, 0.0f, 0.0f};
};

// The data the next createCameraData hands out is a copy of `data`.
class FakeFieldServices : public FieldCameraServices {
public:
    FieldCameraData* createCameraData(int32_t fieldMapId) override {
        ++dataCreated;
        auto* copy = new FakeFieldCameraData(data);
        copy->mapId = fieldMapId;
        return copy;
    }
    bool castRay(const Vector3& from, const Vector3& direction, float length, int32_t,
                 Vector3& hit) override {
        // A wall across +Z at wallZ.
        if (!(wallZ > 0.0f) || direction.getZ() <= 0.0f)
            return false;
        const float t = (wallZ - from.getZ()) / direction.getZ();
        if (t < 0.0f || t > length)
            return false;
        hit = from + direction * t;
        return true;
    }
    bool isButtonHeld(int32_t button) override { return button == held; }
    bool isButtonPressed(int32_t button) override { return button == pressed; }
    bool isButtonPressedQuietly(int32_t button) override { return button == pressed; }
    void readCameraStick(float& x, float& y) override {
        x = stickX;
        y = stickY;
    }
    float getPlayerYaw() override { return playerYaw; }
    bool isCutRequested() override { return cut; }
    void clearCutRequest() override { cut = false; }
    int32_t getFieldStateId() override { return 0; }
    bool getCharacter(int32_t id, FieldCameraCharacter& out) override {
        if (!hasCharacter || id != 0)
            return false;
        out = character;
        return true;
    }
    bool createProbe(float, int32_t, int32_t) override { return probe; }
    Vector3 pushProbe(const Vector3& centre, const Vector3&) override { return centre + probePush; }

    FakeFieldCameraData data;
    bool hasCharacter = false;
    FieldCameraCharacter character;
    bool probe = false;
    Vector3 probePush{0.0f, 0.0f, 0.0f};
    int32_t dataCreated = 0;
    float wallZ = 0.0f;
    int32_t held = -1;
    int32_t pressed = -1;
    float stickX = 0.0f, stickY = 0.0f;
    float playerYaw = 0.0f;
    bool cut = false;
};

class CameraCFieldMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_heaps.ok());
        m_services.data.setting.distance = 1000.0f;
        m_services.data.setting.fov = degToRad(22.5f);
        m_services.data.setting.pitchMax = degToRad(80.0f);
        m_services.data.setting.pitchMin = degToRad(-80.0f);
        m_services.data.setting.targetOffset = Vector3(0.0f, 150.0f, 0.0f);
        m_services.data.setting.zoomDistance = 0.0f;
        setFieldCameraServices(&m_services);
        m_camera = new Camera();
        m_camera->setFieldView();
        m_camera->setControllerType(CAMERA_C_FIELDMAP);
        m_controller = static_cast<CameraCFieldMap*>(m_camera->getController());
        ASSERT_NE(m_controller, nullptr);
        ASSERT_EQ(m_controller->getType(), CAMERA_C_FIELDMAP);
    }
    void TearDown() override {
        delete m_camera;
        setFieldCameraServices(nullptr);
    }
    // Data selected, following the player.
    void follow() {
        m_controller->applyPreset(1);
        m_controller->setTargetId(0, 0);
    }
    void frame(float dt = kFrame) {
        m_camera->animateController(dt);
        m_camera->updateController(dt);
    }
    Vector3 focus() { return m_controller->getBasePoint() + Vector3(0.0f, 150.0f, 0.0f); }

    testsupport::SmallFrameworkHeaps m_heaps;
    FakeFieldServices m_services;
    Camera* m_camera = nullptr;
    CameraCFieldMap* m_controller = nullptr;
};

TEST_F(CameraCFieldMapTest, DistanceButtonsStepPerFrameAndStopAtTheFollowLimit) {
    m_controller->setCameraData(1);
    m_services.held = kFieldCameraButtonFarther;
    for (int i = 0; i < 20; ++i)
        m_camera->animateController(kFrame);
    EXPECT_FLOAT_EQ(m_controller->getDistance(), 700.0f + 20 * 17.5f) << "not following: no limit";

    m_controller->startDistanceMove(700.0f, 0.0f, 0);
    m_controller->setFollowEnabled(true);
    for (int i = 0; i < 11; ++i)
        m_camera->animateController(kFrame);
    EXPECT_FLOAT_EQ(m_controller->getDistance(), 700.0f + 11 * 17.5f);
    for (int i = 0; i < 9; ++i)
        m_camera->animateController(kFrame);
    EXPECT_FLOAT_EQ(m_controller->getDistance(), 900.0f);
    // The nearer button steps down to 450.
    m_services.held = kFieldCameraButtonNearer;
    for (int i = 0; i < 40; ++i)
        m_camera->animateController(kFrame);
    EXPECT_FLOAT_EQ(m_controller->getDistance(), 450.0f);
}

TEST_F(CameraCFieldMapTest, LookAtTakesAnglesAndDistanceFromTwoPointsButKeepsTheBasePoint) {
    m_controller->setPosition(Vector3(5.0f, 6.0f, 7.0f));
    const Vector3 target(100.0f, 50.0f, 0.0f), eye(100.0f, 350.0f, 400.0f);
    m_controller->lookAt(target, eye);
    EXPECT_FLOAT_EQ(m_controller->getDistance(), 500.0f);
    const float yaw = m_controller->getYaw(), pitch = m_controller->getPitch();
    EXPECT_EQ(m_controller->getBasePoint().getX(), 5.0f);
    EXPECT_EQ(m_controller->getBasePoint().getZ(), 7.0f);
    // The angles are those of the eye-and-target setter, which also moves the base point.
    m_controller->setEyeAndTarget(eye, target);
    EXPECT_FLOAT_EQ(m_controller->getYaw(), yaw);
    EXPECT_FLOAT_EQ(m_controller->getPitch(), pitch);
    EXPECT_NE(pitch, 0.0f);
    // Coincident points keep the angles.
    m_controller->lookAt(target, target);
    EXPECT_EQ(m_controller->getYaw(), yaw);
    EXPECT_EQ(m_controller->getDistance(), 0.0f);
}

// The conversation camera places the view while the controller follows nobody: the camera looks
// at the target it is given, not above it by the target offset the data set while following, and
// stands the given distance from it.
TEST_F(CameraCFieldMapTest, APlacedViewLooksAtItsTargetWhileFollowingNobody) {
    follow();
    frame();
    Vector3 offset;
    ASSERT_FLOAT_EQ(m_controller->getTargetOffset(offset).getY(), 150.0f);
    m_controller->setTargetId(-1, 0);
    m_controller->setFollowEnabled(false);
    const Vector3 target(300.0f, 140.0f, 200.0f), eye(100.0f, 140.0f, 0.0f);
    for (const float distance : {220.0f, 0.0f}) {
        m_controller->placeView(eye, target, distance, true, degToRad(-25.0f));
        frame();
        Vector3 lookAt, from;
        m_controller->getPoint(lookAt, kCameraPointTarget);
        m_controller->getPoint(from, kCameraPointEye);
        EXPECT_NEAR(lookAt.getX(), target.getX(), 1e-2f) << distance;
        EXPECT_NEAR(lookAt.getY(), target.getY(), 1e-2f) << distance;
        EXPECT_NEAR(lookAt.getZ(), target.getZ(), 1e-2f) << distance;
        EXPECT_NEAR((from - lookAt).length(), distance > 0.0f ? distance : (target - eye).length(), 0.5f);
        EXPECT_NEAR(from.getY(), target.getY(), 1e-2f) << "level: both points at one height";
    }
}

TEST_F(CameraCFieldMapTest, StickTurnsThreeDegreesAFrameOutsideItsDeadZone) {
    follow();
    frame();
    frame();
    const float start = m_controller->getYaw();
    m_services.stickX = 0.1f; // inside the 0.2 dead zone
    frame();
    EXPECT_NEAR(m_controller->getYaw(), start, 1e-4f);
    m_services.stickX = 1.0f;
    for (int i = 0; i < 5; ++i) {
        const float before = m_controller->getYaw();
        frame();
        EXPECT_NEAR(m_controller->getYaw() - before, degToRad(3.0f), 1e-4f) << "frame " << i;
    }
}

TEST_F(CameraCFieldMapTest, TurnBehindThePlayerTakesTheShortWayInAFifthOfASecond) {
    struct Case {
        float fromDegrees;
        float toDegrees;
    };
    for (const Case c : {Case{350.0f, 180.0f}, Case{-170.0f, -180.0f}}) {
        SCOPED_TRACE(c.fromDegrees);
        m_services.data.areas = false; // no data steering: only the input moves the yaw
        follow();
        m_controller->setFollowEnabled(true);
        m_controller->setYaw(degToRad(c.fromDegrees));
        m_services.pressed = kFieldCameraButtonBehind;
        m_camera->animateController(kFrame);
        m_services.pressed = -1;
        for (int i = 0; i < 5; ++i)
            m_camera->updateController(0.04f);
        EXPECT_LT(std::fabs(m_controller->getYaw() - degToRad(c.toDegrees)), 1e-3f);
    }
}

// The field coming back from a battle updates the camera for a few frames before free movement
// animates it: a turn-behind press made in those frames turns the camera on the first frame that
// takes input, while the button is still held; one let go before then is dropped.
TEST_F(CameraCFieldMapTest, ABehindPressMadeWhileTheCameraTakesNoInputTurnsItOnceInputComes) {
    for (const bool heldOn : {true, false}) {
        SCOPED_TRACE(heldOn ? "still held" : "let go");
        m_services.data.areas = false;
        follow();
        m_controller->setFollowEnabled(true);
        const float start = degToRad(90.0f);
        m_controller->setYaw(start);
        m_camera->animateController(kFrame);
        m_camera->updateController(kFrame);
        // Two frames of updates only: the press comes in the first.
        m_services.pressed = kFieldCameraButtonBehind;
        m_services.held = kFieldCameraButtonBehind;
        m_camera->updateController(kFrame);
        m_services.pressed = -1;
        m_services.held = heldOn ? kFieldCameraButtonBehind : -1;
        m_camera->updateController(kFrame);
        // Free movement: input again, the press's edge long gone.
        for (int i = 0; i < 8; ++i) {
            m_camera->animateController(kFrame);
            m_camera->updateController(kFrame);
        }
        m_services.held = -1;
        if (heldOn)
            EXPECT_LT(std::fabs(m_controller->getYaw() - degToRad(180.0f)), 1e-3f);
        else
            EXPECT_NEAR(m_controller->getYaw(), start, 1e-4f);
    }
}

TEST_F(CameraCFieldMapTest, WalkingPullsTheViewBackAlongTheZoomCurveAndStoppingBringsItBack) {
    m_services.data.freeCamera = false;
    m_services.data.setting.zoomTime = 2.0f;
    m_services.data.setting.zoomDistance = 300.0f;
    follow();
    const float dt = 1.0f / 64.0f;
    float x = 0.0f;
    m_controller->setPosition(Vector3(x, 0.0f, 0.0f));
    frame(dt);
    const auto pull = [&] { return (m_camera->getTarget() - focus()).length(); };
    for (int i = 0; i < 70; ++i) { // 1.1 s of walking
        x += 2.0f;
        m_controller->setPosition(Vector3(x, 0.0f, 0.0f));
        frame(dt);
    }
    EXPECT_NEAR(pull(), 75.0f, 4.0f);
    // Stopping: the moving state holds for the 0.1 s the switch takes, then the pull eases back.
    const float walked = pull();
    for (int i = 0; i < 7; ++i)
        frame(dt);
    const float peak = pull();
    EXPECT_GT(peak, walked);
    for (int i = 0; i < 30; ++i)
        frame(dt);
    EXPECT_LT(pull(), peak - 10.0f);
}

TEST_F(CameraCFieldMapTest, NoZoomTimeOrDistanceGivesNoPull) {
    m_services.data.freeCamera = false;
    for (const float zoomTime : {0.0f, -1.0f, 2.0f}) {
        m_services.data.setting.zoomTime = zoomTime;
        m_services.data.setting.zoomDistance = zoomTime == 2.0f ? -5.0f : 300.0f;
        follow();
        float x = 0.0f;
        for (int i = 0; i < 40; ++i) {
            x += 5.0f;
            m_controller->setPosition(Vector3(x, 0.0f, 0.0f));
            frame();
        }
        const Vector3 target = m_camera->getTarget();
        EXPECT_FALSE(std::isnan(target.getX()));
        EXPECT_NEAR((target - focus()).length(), 0.0f, 1e-3f) << zoomTime;
    }
}

// A long walk through an area without a pull-back keeps the zoom time within the area's zoom
// time, so standing still long enough and then getting a pull-back distance pulls nothing.
TEST_F(CameraCFieldMapTest, AWalkWithoutPullLeavesNoZoomTimeForTheNextArea) {
    m_services.data.freeCamera = false;
    m_services.data.setting.zoomTime = 2.0f;
    m_services.data.setting.zoomDistance = 0.0f;
    follow();
    float x = 0.0f;
    for (int i = 0; i < 300; ++i) { // 10 s of walking
        x += 5.0f;
        m_controller->setPosition(Vector3(x, 0.0f, 0.0f));
        frame();
    }
    for (int i = 0; i < 75; ++i) // 2.5 s standing: more than the zoom time to come back
        frame();
    static_cast<FakeFieldCameraData*>(m_controller->getCameraData())->setting.zoomDistance = 300.0f;
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_NEAR((m_camera->getTarget() - focus()).length(), 0.0f, 1e-3f);
    EXPECT_EQ(m_controller->getZoomTime(), 0.0f);
}

TEST_F(CameraCFieldMapTest, BoundaryBoxKeepsThePulledEyeInsideUnlessItIsFlat) {
    m_services.data.freeCamera = false;
    m_services.data.setting.zoomTime = 1.0f;
    m_services.data.setting.zoomDistance = 500.0f;
    // Yaw 0: the eye stands on +Z of the focus; the box ends at z = 1100.
    m_services.data.boundaryMin = Vector3(-5000.0f, 0.0f, -5000.0f);
    m_services.data.boundaryMax = Vector3(5000.0f, 0.0f, 1100.0f);
    follow();
    float x = 0.0f;
    for (int i = 0; i < 90; ++i) {
        x += 5.0f;
        m_controller->setPosition(Vector3(x, 0.0f, 0.0f));
        frame();
    }
    // Pulled back 100 beyond the box at most once it corrected: the zoom time shrank to match.
    EXPECT_LT(m_controller->getZoomTime(), 1.0f);
    EXPECT_NEAR(m_controller->getZoomTime(), std::sqrt(100.0f / 500.0f), 0.05f);

    // min.x = max.x switches the box off: the full pull (another map, so new data).
    m_services.data.boundaryMax = Vector3(-5000.0f, 0.0f, 1100.0f);
    m_controller->applyPreset(2);
    for (int i = 0; i < 40; ++i) {
        x += 5.0f;
        m_controller->setPosition(Vector3(x, 0.0f, 0.0f));
        frame();
    }
    EXPECT_NEAR(m_controller->getZoomTime(), 1.0f, 1e-4f);
}

TEST_F(CameraCFieldMapTest, WallMovesTheEyeAtALimitedRateUnlessTheViewCuts) {
    follow();
    m_controller->setYaw(0.0f);
    m_controller->setPitch(0.0f);
    m_services.data.setting.pitchMax = m_services.data.setting.pitchMin = 0.0f;
    const float dt = 0.1f;
    m_services.cut = true; // the field places the camera with a cut
    frame(dt);
    frame(dt);
    // Following clamps the distance to 900.
    ASSERT_NEAR((m_camera->getEyePosition() - m_camera->getTarget()).length(), 900.0f, 1e-2f);
    m_services.wallZ = 200.0f; // 200 from the focus on the eye's side
    frame(dt);
    EXPECT_NEAR((m_camera->getEyePosition() - m_camera->getTarget()).length(), 700.0f, 0.5f)
        << "2000 units a second over 0.1 s";
    frame(dt);
    EXPECT_NEAR((m_camera->getEyePosition() - m_camera->getTarget()).length(), 500.0f, 0.5f);
    m_services.cut = true;
    frame(dt);
    EXPECT_NEAR(m_camera->getEyePosition().getZ(), 200.0f, 0.5f);
    EXPECT_FALSE(m_services.cut) << "the camera clears the cut flag";
}

TEST_F(CameraCFieldMapTest, PlayerZoomNarrowsByTheDataLimitAndNeverWidensBeyondTheBase) {
    struct Case {
        float baseDegrees, fovDegrees, deltaDegrees, expectedDegrees;
    };
    const Case cases[] = {
        {22.5f, 22.5f, 5.0f, 22.5f},   // never wider than the base
        {22.5f, 22.5f, -5.0f, 17.5f},  // narrower by the delta
        {22.5f, 22.5f, -20.0f, 14.3f}, // at most the limit below the base
        {12.0f, 12.0f, -8.0f, 8.2f},   // and never below 8.2
        {120.0f, 120.0f, 0.0f, 89.0f}, // nor above 89
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deltaDegrees);
        CameraCFieldMap controller;
        controller.startBaseFovMove(degToRad(c.baseDegrees), 0.0f);
        controller.zoom(degToRad(c.fovDegrees), degToRad(c.deltaDegrees));
        EXPECT_NEAR(radToDeg(controller.getFov()), c.expectedDegrees, 1e-3f);
    }
}

TEST_F(CameraCFieldMapTest, ApplyPresetSelectsTheDataOnceAndFollows) {
    m_services.data.setting.pitch = 0.3f;
    m_controller->applyPreset(4);
    m_controller->applyPreset(4);
    EXPECT_EQ(m_services.dataCreated, 1) << "the same map keeps its data";
    EXPECT_TRUE(m_controller->isFollowEnabled());
    EXPECT_FLOAT_EQ(m_controller->getPitch(), 0.3f);
    EXPECT_FLOAT_EQ(m_controller->getDistance(), 1000.0f);
    m_controller->applyPreset(5);
    EXPECT_EQ(m_services.dataCreated, 2);
}

EventCmdArgList fieldCommand(uint32_t code, std::vector<int32_t> args) {
    std::vector<uint32_t> words{code};
    for (int32_t a : args)
        words.push_back(uint32_t(a));
    words.push_back(ECT_END);
    return EventCmdArgList(std::move(words));
}

TEST_F(CameraCFieldMapTest, MoveWaitHoldsTheQueueUntilTheMoversStop) {
    EventExecCamera* exec = m_camera->getEventExec();
    ASSERT_TRUE(exec->pushCommand(0.0f, fieldCommand(ECT_FIELDMAP_CAMERA_YAW_SET, {9000, 200, 0})));
    EXPECT_TRUE(m_controller->isHoldYaw());
    ASSERT_TRUE(exec->pushCommand(0.0f, fieldCommand(ECT_FIELDMAP_CAMERA_MOVE_WAIT, {})));
    float elapsed = 0.0f;
    while (!exec->getQueue()->isEmpty() && elapsed < 5.0f) {
        m_camera->updateController(kFrame);
        exec->processQueue(kFrame);
        elapsed += kFrame;
    }
    EXPECT_NEAR(elapsed, 2.0f, 2 * kFrame);
    EXPECT_NEAR(m_controller->getYaw(), degToRad(90.0f), 1e-4f);
}

TEST_F(CameraCFieldMapTest, FovSetWithoutTimeMovesTheBaseTooAndWithATimeKeepsIt) {
    EventExecCamera* exec = m_camera->getEventExec();
    exec->pushCommand(0.0f, fieldCommand(ECT_FIELDMAP_CAMERA_FOV_SET, {3000, 0, 0}));
    EXPECT_NEAR(radToDeg(m_controller->getFov()), 30.0f, 1e-3f);
    EXPECT_NEAR(radToDeg(m_controller->getBaseFov()), 30.0f, 1e-3f);
    exec->pushCommand(0.0f, fieldCommand(ECT_FIELDMAP_CAMERA_FOV_SET, {4000, 100, 0}));
    EXPECT_NEAR(radToDeg(m_controller->getBaseFov()), 30.0f, 1e-3f);
}

TEST_F(CameraCFieldMapTest, AbsolutePlacementStopsFollowingAndResetsTheLightHistory) {
    follow();
    ambrix::LPVManager* propagation = ambrix::LPVManager::acquire();
    propagation->setHistoryReset(true);
    ASSERT_FALSE(propagation->isHistoryReset());
    // yaw 45, roll 0, fov 30, pitch 10, distance 500, position (100, 0, 200), offset (0, 120, 0).
    m_camera->getEventExec()->pushCommand(
        0.0f,
        fieldCommand(ECT_FIELDMAP_CAMERA_ALL_ABSOLUTE, {4500, 0, 3000, 1000, 500, 100, 0, 200, 0, 120, 0}));
    EXPECT_EQ(m_controller->getTargetId(), -1);
    EXPECT_NEAR(radToDeg(m_controller->getYaw()), 45.0f, 1e-3f);
    EXPECT_NEAR(m_controller->getDistance(), 500.0f, 1e-3f);
    EXPECT_NEAR(m_controller->getBasePoint().getZ(), 200.0f, 1e-3f);
    EXPECT_NEAR(radToDeg(m_controller->getBaseFov()), 30.0f, 1e-3f);
    EXPECT_TRUE(propagation->isHistoryReset()) << "the cut makes the next propagation forget the past frames";
    ambrix::LPVManager::release();
}

TEST_F(CameraCFieldMapTest, WithoutDataTheInputStepAndTheSteeringAreSkipped) {
    m_services.held = kFieldCameraButtonFarther;
    m_services.stickX = 1.0f;
    m_controller->setFollowEnabled(true);
    m_controller->setTargetId(0, 0);
    frame();
    EXPECT_FLOAT_EQ(m_controller->getDistance(), 700.0f);
    EXPECT_FLOAT_EQ(m_controller->getYaw(), 0.0f);
    EXPECT_FALSE(m_controller->hasCameraData());
}

TEST_F(CameraCFieldMapTest, ProbePushMovesTheWholeViewAndHoldsTheYawForAFrame) {
    m_services.probe = true;
    m_controller->prepare();
    follow();
    m_services.cut = true;
    frame();
    const Vector3 before = m_camera->getTarget();
    m_services.probePush = Vector3(0.0f, 40.0f, 0.0f);
    m_services.cut = true;
    frame();
    EXPECT_NEAR(m_camera->getTarget().getY() - before.getY(), 40.0f, 1e-3f);
    EXPECT_TRUE(m_controller->isHoldYaw());
    // A push below the threshold is ignored.
    m_services.probePush = Vector3(0.0f, 0.001f, 0.0f);
    frame();
    EXPECT_NEAR(m_camera->getTarget().getY(), before.getY(), 1e-3f);
}

TEST_F(CameraCFieldMapTest, HeightFollowerCreepsTowardTheGroundAndKeepsWithinItsMaximum) {
    m_services.data.freeCamera = false;
    m_services.data.setting.bumperFollowSpeed = 2.0f;
    m_services.data.setting.bumperMaxDistance = 50.0f;
    follow();
    // Without a character (or without a brain) the view is left as it is.
    frame();
    EXPECT_NEAR(m_camera->getTarget().getY(), 150.0f, 1e-3f);
    m_services.hasCharacter = true;
    m_services.character.hasBrain = true;
    m_services.character.isInAir = false;
    frame(); // the first frame anchors the height at the focus
    EXPECT_NEAR(m_camera->getTarget().getY(), 150.0f, 1e-3f);
    // The character climbs 200: the look-at height follows within 50 of the focus.
    m_controller->setPosition(Vector3(0.0f, 200.0f, 0.0f));
    frame();
    EXPECT_NEAR(m_camera->getTarget().getY(), 350.0f - 50.0f, 1e-3f);
    for (int i = 0; i < 120; ++i)
        frame();
    EXPECT_NEAR(m_camera->getTarget().getY(), 350.0f, 1.0f);
}

} // namespace

// A free camera takes its yaw each frame from where its eye stood the frame before. A yaw set
// together with the hold flag (as a map entry places the camera behind the player) outlives that
// first update and puts the eye behind the new place; set without the hold, the stale eye wins.
TEST_F(CameraCFieldMapTest, AYawSetWithTheHoldSurvivesAStaleEyeAndOneWithoutItDoesNot) {
    constexpr float pi = std::numbers::pi_v<float>;
    for (const bool hold : {true, false}) {
        SCOPED_TRACE(hold);
        follow();
        m_controller->setPosition(Vector3(0.0f, 0.0f, 0.0f));
        m_controller->setYaw(pi / 2.0f);
        m_controller->setHoldYaw(1);
        m_services.cut = true;
        frame();
        frame();
        ASSERT_NEAR(m_controller->getYaw(), pi / 2.0f, 1e-4f) << "the eye stands on +x";
        // The new place and the yaw behind a player facing +z.
        m_controller->setPosition(Vector3(300.0f, 0.0f, -200.0f));
        m_controller->setYaw(pi);
        if (hold)
            m_controller->setHoldYaw(1);
        m_services.cut = true;
        m_camera->updateController(0.0f);
        frame();
        if (hold) {
            EXPECT_NEAR(m_controller->getYaw(), pi, 1e-3f);
            EXPECT_LT(m_camera->getEyePosition().getZ(), -200.0f) << "the eye behind the player, on -z";
            EXPECT_NEAR(m_camera->getEyePosition().getX(), 300.0f, 1.0f);
        } else {
            EXPECT_GT(std::fabs(m_controller->getYaw() - pi), 0.1f);
        }
    }
}
