// The game camera: controller choice and hand-over, the order of the frame's update (shake, field
// of view, controller, matrices), cameras without a controller, the projection presets, and
// projecting to and from the screen at the default and another configured size.
#include "camera/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../../framework/HeapTestSupport.h"
#include "ambrix/core/GraphicsSettings.h"
#include "ambrix/system/IAppProfile.h"
#include "camera/CameraCMgr.h"
#include "camera/CameraQuakeParam.h"
#include "camera/EventExecCamera.h"
#include "vxgl/math/ScalarMath.h"

namespace {

// Checks Camera against controllers that record what reaches them: the fixture registers them as
// the creators for the preset and manual types, so setControllerType builds one when a test asks
// for it. A controller logs its shake, animate and update calls here and takes a snapshot of field
// of view and shake at the moment of its update, which is how a test sees the order inside one
// frame. The projection and shake-object tests need no controller and compare points, matrices and
// pointers directly. The log is shared by all controllers, so SetUp empties it.
std::vector<std::string> g_calls;

// Records what the camera hands it; keeps an eye and a target and writes them in its update.
template <int32_t Id> class RecordingController : public CameraC {
public:
    int32_t getType() override { return Id; }
    Vector3 getPoint(Vector3& out, int32_t kind) override {
        // A kind other than eye or target answers the origin, and the result goes out both through
        // the parameter and as the return value.
        out = kind == kCameraPointEye ? eye : kind == kCameraPointTarget ? target : Vector3(0.0f, 0.0f, 0.0f);
        return out;
    }
    void setEyeAndTarget(const Vector3& e, const Vector3& t) override {
        eye = e;
        target = t;
    }
    void setFov(float radians) override { fov = radians; }
    void applyShake(const CameraShakeBlock& block) override {
        g_calls.push_back("shake");
        // The base class must still get the block, because update reads it back through
        // getShakeBlock.
        CameraC::applyShake(block);
    }
    bool animate(float dt, Camera* camera) override {
        g_calls.push_back("animate");
        return true;
    }
    bool update(float dt, Camera* camera) override {
        g_calls.push_back("update");
        // Taken during the update and not afterwards, so a field of view set later in the same
        // frame would show up as a wrong value.
        fovSeen = camera->getFov();
        shakeSeen = getShakeBlock();
        // With the default eye at (0, 0, 10) looking at the origin, this gives the view a z
        // translation of -10, which the matrix check relies on.
        camera->setLookAt(eye, target, Vector3(0.0f, 1.0f, 0.0f));
        return true;
    }

    Vector3 eye{0.0f, 0.0f, 10.0f};
    Vector3 target{0.0f, 0.0f, 0.0f};
    // Negative until setFov or update writes it, so a missing call cannot pass for a real angle.
    float fov = -1.0f;
    float fovSeen = -1.0f;
    CameraShakeBlock shakeSeen;
};

using PresetController = RecordingController<CAMERA_C_PRESET>;
using ManualController = RecordingController<CAMERA_C_MANUAL>;

// A profile that answers only the screen size.
class ScreenProfile final : public ambrix::IAppProfile {
public:
    // The sizes are also kept as text because getString returns bare pointers, which have to stay
    // valid after the call; they do so for as long as the profile lives.
    ScreenProfile(int32_t width, int32_t height)
        : m_width(width), m_height(height), m_widthText(std::to_string(width)), m_heightText(std::to_string(height)) {}
    int load() override { return 1; }
    void save() override {}
    void clear() override {}
    int32_t getInt(const char* section, const char* key, int32_t defaultValue) override {
        const std::string name = key;
        return name == "ScreenWidth" ? m_width : name == "ScreenHeight" ? m_height : defaultValue;
    }
    const char* getString(const char*, const char* key, const char* defaultValue) override {
        // Copied into a string so that the comparison is by content and not by pointer.
        const std::string name = key;
        return name == "ScreenWidth"    ? m_widthText.c_str()
               : name == "ScreenHeight" ? m_heightText.c_str()
                                        : defaultValue;
    }
    void setInt(const char*, const char*, int32_t) override {}
    void setString(const char*, const char*, const char*) override {}

private:
    int32_t m_width;
    int32_t m_height;
    std::string m_widthText;
    std::string m_heightText;
};

// Swaps the two controller creators for the length of one test. They are set through static
// functions and outlive the fixture, so whatever SetUp replaces, TearDown has to put back.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_heaps.ok());
        g_calls.clear();
        // setCreator returns the creator it replaces; slot 0 holds the preset's and slot 1 the
        // manual's.
        m_previous[0] = CameraCMgr::setCreator(CAMERA_C_PRESET, &CameraCMgr::create<PresetController>);
        m_previous[1] = CameraCMgr::setCreator(CAMERA_C_MANUAL, &CameraCMgr::create<ManualController>);
    }
    void TearDown() override {
        CameraCMgr::setCreator(CAMERA_C_PRESET, m_previous[0]);
        CameraCMgr::setCreator(CAMERA_C_MANUAL, m_previous[1]);
        // The screen size test registers the address of a local profile, so the pointer must not
        // stay set beyond the test.
        ambrix::setGraphicsSettingsProfile(nullptr);
    }

    testsupport::SmallFrameworkHeaps m_heaps;
    CameraCMgr::Creator m_previous[2] = {};
};

TEST_F(CameraTest, ConstructedWithExecutorAndIdleShakeButNoController) {
    Camera camera;
    EXPECT_EQ(camera.getController(), nullptr);
    ASSERT_NE(camera.getEventExec(), nullptr);
    EXPECT_EQ(camera.getEventExec()->getCamera(), &camera);
    ASSERT_NE(camera.getQuake(), nullptr);
    EXPECT_FALSE(camera.getQuake()->isActive());
    // Without a controller nothing runs.
    EXPECT_FALSE(camera.animateController(0.1f));
    EXPECT_FALSE(camera.updateController(0.1f));
    EXPECT_FALSE(camera.postUpdateController());
    // zoom has no result to check here; it only has to return without a controller and leave the
    // log empty.
    camera.zoom(1.0f, 2.0f);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(CameraTest, SameTypeKeepsTheControllerAndANewTypeTakesTheViewOver) {
    Camera camera;
    camera.setControllerType(CAMERA_C_PRESET);
    auto* preset = dynamic_cast<PresetController*>(camera.getController());
    ASSERT_NE(preset, nullptr);
    preset->eye = Vector3(1.0f, 2.0f, 3.0f);
    preset->target = Vector3(4.0f, 5.0f, 6.0f);
    // Asking for the type already in place must not build a new object: the pointer stays the
    // same, and with it the eye and target just written.
    camera.setControllerType(CAMERA_C_PRESET);
    EXPECT_EQ(camera.getController(), preset);
    // Set on the camera and not on the controller, so the new controller can only have 0.75 if the
    // camera passes it on.
    camera.setFov(0.75f);

    camera.setControllerType(CAMERA_C_MANUAL);
    auto* manual = dynamic_cast<ManualController*>(camera.getController());
    ASSERT_NE(manual, nullptr);
    EXPECT_EQ(manual->eye[0], 1.0f);
    EXPECT_EQ(manual->eye[2], 3.0f);
    EXPECT_EQ(manual->target[1], 5.0f);
    EXPECT_EQ(manual->fov, 0.75f);
}

TEST_F(CameraTest, IdsWithoutAControllerKeepTheCurrentOne) {
    Camera camera;
    camera.setControllerType(CAMERA_C_BATTLE_BOSS);
    EXPECT_EQ(camera.getController(), nullptr);
    camera.setControllerType(CAMERA_C_PRESET);
    CameraC* preset = camera.getController();
    // Each of these ids yields no controller, and a failed choice must not clear the one in use.
    for (int32_t id : {int32_t(CAMERA_C_BATTLE_BOSS), 9, 100, -1})
        camera.setControllerType(id);
    EXPECT_EQ(camera.getController(), preset);
    // Registering a creator for this id has no effect: createController still answers null
    // afterwards, so there is nothing for TearDown to restore.
    EXPECT_EQ(CameraCMgr::setCreator(CAMERA_C_BATTLE_BOSS, &CameraCMgr::create<PresetController>), nullptr);
    EXPECT_EQ(CameraCMgr::createController(CAMERA_C_BATTLE_BOSS), nullptr);
}

TEST_F(CameraTest, UpdateRunsShakeThenFovCurveThenControllerThenMatrices) {
    Camera camera;
    camera.setScreenView();
    camera.setControllerType(CAMERA_C_PRESET);
    auto* controller = static_cast<PresetController*>(camera.getController());
    // The x offset expected below is 2 * sin(90 + 180 degrees) = -2 after half a second.
    camera.getQuakeParam()->setParam(1, 3, 2.0f, 0.0f, 1.0f, 90.0f, false);
    camera.startFovMove(degToRad(60.0f), 1.0f, 0);
    // Logged first only because the test calls it first; updateController itself accounts for the
    // shake and update entries.
    camera.animateController(0.5f);
    EXPECT_TRUE(camera.updateController(0.5f));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"animate", "shake", "update"}));
    // The shake reached the controller before its update, the curve set the field of view first.
    EXPECT_NEAR(controller->shakeSeen.eyeOffset[0], 2.0f * fastSin(kHalfPi + kPi), 1e-5f);
    // Half way through a one-second curve from 45 to 60 degrees the controller must see 52.5.
    // Seeing 45 would mean that the curve ran after it.
    EXPECT_NEAR(controller->fovSeen, (degToRad(45.0f) + degToRad(60.0f)) * 0.5f, 1e-6f);
    // The matrices were rebuilt from what the controller wrote.
    EXPECT_FALSE(camera.getCamera().isViewDirty());
    EXPECT_FALSE(camera.getCamera().isProjectionDirty());
    EXPECT_EQ(camera.getCamera().getView().at(3, 2), -10.0f);

    // The second half second completes the curve, which must end exactly on its goal.
    camera.updateController(0.5f);
    EXPECT_NEAR(camera.getFov(), degToRad(60.0f), 1e-6f);
    // Stopped before setFov, since a curve still playing would write its own value over the 0.5 in
    // the next update.
    camera.stopFovMove();
    camera.setFov(0.5f);
    camera.updateController(0.5f);
    EXPECT_EQ(camera.getFov(), 0.5f);
    EXPECT_FALSE(camera.getFovCurve()->isPlaying());
}

TEST_F(CameraTest, ScreenPresetsPutThePlaneUnderTheScreen) {
    Camera camera;
    camera.setScreenView();
    // The distance at which 720 units fill a 45 degree view: half the height over the tangent of
    // half the angle, 360 / 0.4142 = about 869.
    const float d = 360.0f / std::tan(degToRad(22.5f));
    EXPECT_FLOAT_EQ(camera.getEyePosition()[2], -d);
    EXPECT_FLOAT_EQ(camera.getFov(), degToRad(45.0f));
    EXPECT_FLOAT_EQ(camera.getAspect(), 1280.0f / 720.0f);
    EXPECT_EQ(camera.getCamera().getZoom(), 1.0f);
    float depth = 0.0f;
    const Vector3 centre = camera.projectToScreen(Vector3(640.0f, 360.0f, 0.0f), &depth);
    EXPECT_NEAR(centre[0], 640.0f, 1e-3f);
    EXPECT_NEAR(centre[1], 360.0f, 1e-3f);
    // projectToScreen leaves z at 0 and reports depth through the pointer, which may be null;
    // projectToScreenDepth returns the same depth in z.
    EXPECT_EQ(centre[2], 0.0f);
    // The plane's corners land on the screen's corners.
    const Vector3 corner = camera.projectToScreen(Vector3(1280.0f, 720.0f, 0.0f), nullptr);
    // World (1280, 720) comes out at screen (0, 0), so both axes run against the screen's, while
    // the centre maps to itself.
    EXPECT_NEAR(corner[0], 0.0f, 0.05f);
    EXPECT_NEAR(corner[1], 0.0f, 0.05f);
    EXPECT_EQ(camera.projectToScreenDepth(Vector3(640.0f, 360.0f, 0.0f))[2], depth);

    camera.setBattleScreenView();
    EXPECT_EQ(camera.getCamera().getNear(), 10.0f);
    EXPECT_EQ(camera.getCamera().getFar(), 100000.0f);
    // Applied to the same camera after the battle preset, so it has to replace the near plane of
    // 10 and not merely keep what it finds.
    camera.setFieldView();
    EXPECT_FLOAT_EQ(camera.getFov(), degToRad(22.5f));
    EXPECT_EQ(camera.getCamera().getNear(), 50.0f);
    EXPECT_EQ(camera.getCamera().getFar(), 100000.0f);
}

TEST_F(CameraTest, UnprojectInvertsProjectAtAnyConfiguredScreenSize) {
    for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{800, 600}}) {
        // Declared before the camera so that it outlives it; each pass registers its own profile
        // before building the camera.
        ScreenProfile profile(width, height);
        ambrix::setGraphicsSettingsProfile(&profile);
        Camera camera;
        camera.setBattleScreenView();
        const Vector3 point(100.0f, 200.0f, 300.0f);
        const Vector3 screen = camera.projectToScreenDepth(point);
        // The depth goes back in with its sign turned, as unprojectFromScreen expects the opposite
        // sign to the one projectToScreenDepth returns.
        const Vector3 back = camera.unprojectFromScreen(Vector3(screen[0], screen[1], -screen[2]));
        EXPECT_NEAR(back[0], point[0], 0.05f) << width;
        EXPECT_NEAR(back[1], point[1], 0.05f) << width;
        EXPECT_NEAR(back[2], point[2], 0.05f) << width;
        // The plane follows the configured size: at 800 by 600 the world point (400, 300, 0) must
        // land on pixel (400, 300).
        const Vector3 centre = camera.projectToScreen(Vector3(width * 0.5f, height * 0.5f, 0.0f), nullptr);
        EXPECT_NEAR(centre[0], width * 0.5f, 1e-3f);
        EXPECT_NEAR(centre[1], height * 0.5f, 1e-3f);
    }
}

// The screen projections are called from the field's HUD jobs while the render jobs read the
// camera: they answer from the camera's current values without rewriting its matrices or flags.
TEST_F(CameraTest, ScreenProjectionsLeaveTheCamerasMatricesAlone) {
    Camera camera;
    camera.setBattleScreenView();
    camera.setEye(Vector3(700.0f, 300.0f, -900.0f)); // marks the view dirty, rebuilds nothing
    const vxgl::CCamera& engine = camera.getCamera();
    ASSERT_TRUE(engine.isViewDirty());
    // Copies, whereas engine refers to the live camera; the byte comparison below would prove
    // nothing against a reference.
    const Matrix4 view = engine.getView();
    const Matrix4 viewProjection = engine.getViewProjection();

    const Vector3 point(100.0f, 200.0f, 300.0f);
    const Vector3 screen = camera.projectToScreenDepth(point);
    const Vector3 back = camera.unprojectFromScreen(Vector3(screen[0], screen[1], -screen[2]));
    const Matrix4 answered = camera.getViewProjection();
    EXPECT_TRUE(engine.isViewDirty());
    EXPECT_EQ(std::memcmp(&engine.getView(), &view, sizeof(Matrix4)), 0);
    EXPECT_EQ(std::memcmp(&engine.getViewProjection(), &viewProjection, sizeof(Matrix4)), 0);

    // The answers are those of the camera brought up to date.
    camera.updateMatrices(true, true);
    EXPECT_EQ(std::memcmp(&answered, &engine.getViewProjection(), sizeof(Matrix4)), 0);
    const Vector3 again = camera.projectToScreenDepth(point);
    for (int i = 0; i < 3; ++i) {
        // Exact equality, since both projections start from the same values; the way back goes
        // through an inverse and gets a tolerance.
        EXPECT_EQ(again[i], screen[i]) << i;
        EXPECT_NEAR(back[i], point[i], 0.05f) << i;
    }
}

TEST_F(CameraTest, AParameterShakeEndsARunningPattern) {
    Camera camera;
    camera.startQuakePattern(0, 1.0f);
    CameraQuakeBase* pattern = camera.getQuake();
    EXPECT_EQ(pattern->getKind(), CAMERA_QUAKE_KIND_PATTERN);
    // Asking for the parameter shake also makes it the one getQuake returns, so this getter
    // changes state.
    CameraQuakeParam* param = camera.getQuakeParam();
    EXPECT_EQ(camera.getQuake(), static_cast<CameraQuakeBase*>(param));
    // This call has to stay between the checks around it: the shake in use is the parameter one
    // before it and is expected to be of the pattern kind after it.
    EXPECT_NE(camera.getQuakePattern(), nullptr);
    EXPECT_EQ(camera.getQuake()->getKind(), CAMERA_QUAKE_KIND_PATTERN);
}

} // namespace
