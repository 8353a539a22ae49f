// The conversation camera driven by frame times against a recording controller and field, and
// over the field-map controller the field's camera services register with it.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "camera/Camera.h"
#include "camera/CameraCFieldMap.h"
#include "data/text/PadCaptions.h"
#include "event/Contrast.h"
#include "field/camera/FMCameraHelper.h"
#include "field/camera/FMCameraServices.h"
#include "field/mode/FMGlobal.h"

namespace {

class RecordingController : public FMTalkCameraController {
public:
    Vector3 eye{0.0f, 200.0f, -400.0f};
    Vector3 target{0.0f, 100.0f, 0.0f};
    Vector3 followed{0.0f, 0.0f, 0.0f};
    float distance = 400.0f;
    int32_t targetId = 5;
    bool control = true;
    int sets = 0;
    Vector3 lastEye{0.0f}, lastTarget{0.0f};
    float lastDistance = 0.0f, lastPitch = 0.0f;
    bool lastFlag = false;

    Vector3 getEye() override { return eye; }
    Vector3 getTarget() override { return target; }
    float getDistance() override { return distance; }
    int32_t getTargetId() override { return targetId; }
    void setTargetId(int32_t id) override { targetId = id; }
    void setControlFlag(bool on) override { control = on; }
    Vector3 getTargetPosition() override { return followed; }
    void setEyeAndTarget(const Vector3& e, const Vector3& t, float d, bool flag, float pitch) override {
        ++sets;
        lastEye = e;
        lastTarget = t;
        lastDistance = d;
        lastFlag = flag;
        lastPitch = pitch;
    }
};

class RecordingTalkField : public FMCameraHelperHost {
public:
    bool pending = false;
    bool contrastBusy = false;
    int32_t contrastMode = -1;
    std::vector<std::pair<int32_t, float>> contrasts;
    Vector3 player{0.0f, 0.0f, 0.0f};
    Vector3 partner{100.0f, 0.0f, 0.0f};
    bool talkCamera = false;
    int visibleCalls = 0;
    bool visible = true;
    bool wall = false;
    uint32_t rayMask = 0;
    float rayLength = 0.0f;
    Vector3 rayDirection{0.0f};
    bool returnFlag = false;
    int closeUps = 0;

    bool isEventPending() const override { return pending; }
    void startContrast(int32_t mode, float seconds) override {
        contrasts.emplace_back(mode, seconds);
        contrastMode = mode;
    }
    bool isContrastBusy() override { return contrastBusy; }
    int32_t getContrastMode() const override { return contrastMode; }
    Vector3 getPlayerJoint() const override { return player; }
    Vector3 getPartnerJoint(int32_t) const override { return partner; }
    void setPlayerTalkCamera(bool on) override { talkCamera = on; }
    void setPlayerVisible(bool v) override {
        ++visibleCalls;
        visible = v;
    }
    bool castRay(const Vector3&, const Vector3& direction, float length, uint32_t mask) override {
        rayDirection = direction;
        rayLength = length;
        rayMask = mask;
        return wall;
    }
    void setCameraReturnFlag(bool on) override { returnFlag = on; }
    void setCloseUp(bool) override { ++closeUps; }
};

class FMCameraHelperTest : public ::testing::Test {
protected:
    RecordingController controller;
    RecordingTalkField field;
    FMCameraHelper helper{&field};
    void SetUp() override { helper.setController(&controller); }
};

TEST_F(FMCameraHelperTest, TwoShotEasesAndWaitsForEvents) {
    helper.beginShot(3, 0);
    EXPECT_TRUE(field.contrasts.empty());
    EXPECT_EQ(controller.targetId, -1);
    EXPECT_FALSE(controller.control);
    EXPECT_TRUE(field.talkCamera);
    EXPECT_FLOAT_EQ(helper.getEyeMover().getRemaining(), 0.5f);
    EXPECT_FLOAT_EQ(helper.getDistanceMover().getTarget(), 180.0f);

    field.pending = true;
    EXPECT_FALSE(helper.update(0.25f));
    EXPECT_FLOAT_EQ(helper.getEyeMover().getRemaining(), 0.5f);
    EXPECT_EQ(controller.sets, 0);

    field.pending = false;
    EXPECT_TRUE(helper.update(0.25f));
    EXPECT_EQ(controller.sets, 1);
    EXPECT_TRUE(controller.lastFlag);
    EXPECT_FLOAT_EQ(controller.lastPitch, -25.0f * std::numbers::pi_v<float> / 180.0f);
    EXPECT_FALSE(field.visible);  // hidden while the shot is held
    helper.update(0.25f);
    EXPECT_FLOAT_EQ(controller.lastDistance, 180.0f);
    EXPECT_FLOAT_EQ(controller.lastTarget.getX(), 100.0f);

    helper.endShot();
    EXPECT_TRUE(field.returnFlag);
    EXPECT_EQ(helper.getShotKind(), -1);
    helper.update(0.5f);
    EXPECT_TRUE(field.visible);  // shown while returning
    EXPECT_FLOAT_EQ(controller.lastDistance, 400.0f);
    helper.update(0.016f);
    EXPECT_EQ(controller.targetId, 5);
    EXPECT_TRUE(controller.control);
    EXPECT_FALSE(field.returnFlag);
    EXPECT_FALSE(field.talkCamera);
    EXPECT_FALSE(helper.isReturning());
}

TEST_F(FMCameraHelperTest, QuickShotCutsBehindABlackOut) {
    helper.beginShot(3, 1);
    ASSERT_EQ(field.contrasts.size(), 1u);
    EXPECT_EQ(field.contrasts[0].first, CONTRAST_MODE_BLACK_OUT);
    EXPECT_FLOAT_EQ(field.contrasts[0].second, 0.3f);
    EXPECT_FLOAT_EQ(helper.getEyeMover().getRemaining(), 0.05f);

    field.contrastBusy = true;
    EXPECT_TRUE(helper.update(0.05f));
    EXPECT_EQ(controller.sets, 0);  // held behind the black-out
    field.contrastBusy = false;
    helper.update(0.05f);
    EXPECT_EQ(controller.sets, 1);
    helper.update(0.016f);  // arrived: fade back in, close-up state for a shot without target
    ASSERT_EQ(field.contrasts.size(), 2u);
    EXPECT_EQ(field.contrasts[1].first, CONTRAST_MODE_BLACK_IN);
    EXPECT_EQ(field.closeUps, 1);
    EXPECT_TRUE(helper.isQuick());
}

TEST_F(FMCameraHelperTest, OverTheShoulderStandsBehindTheMidpointAwayFromTheWall) {
    // The camera looks along +z; the partner stands to the right (+x).
    controller.eye = Vector3(0.0f, 0.0f, -400.0f);
    controller.target = Vector3(0.0f, 0.0f, 0.0f);
    field.partner = Vector3(100.0f, 0.0f, 0.0f);
    for (bool wall : {false, true}) {
        field.wall = wall;
        helper.beginShot(3, 2);
        EXPECT_EQ(field.rayMask, 0x10Fu);
        EXPECT_FLOAT_EQ(field.rayLength, 100.0f);
        EXPECT_FLOAT_EQ(helper.getTargetMover().getTarget().getX(), 50.0f);
        const Vector3 eye = helper.getEyeMover().getTarget();
        const Vector3 fromMid = eye - Vector3(50.0f, 0.0f, 0.0f);
        EXPECT_NEAR(fromMid.length(), 220.0f, 1e-3f);
        // The eye stands 57.6 degrees off the player-partner line, on the side away from the wall.
        const float angle = std::atan2(std::fabs(fromMid.getZ()), -fromMid.getX());
        EXPECT_NEAR(angle, FMCameraHelper::kShoulderAngle, 1e-4f);
        EXPECT_FLOAT_EQ(helper.getDistanceMover().getTarget(), 220.0f);
        EXPECT_FALSE(field.talkCamera);  // the player stays visible
        helper.resetFlags();
        helper.initialize();
    }
    // The probe crosses the line to one side; a hit flips the eye to the other.
    field.wall = false;
    helper.beginShot(3, 2);
    const float openSide = helper.getEyeMover().getTarget().getZ();
    field.wall = true;
    helper.beginShot(3, 2);
    EXPECT_LT(openSide * helper.getEyeMover().getTarget().getZ(), 0.0f);
}

TEST_F(FMCameraHelperTest, WithoutAControllerNothingHappens) {
    FMCameraHelper lone(&field);
    lone.beginShot(3, 1);
    lone.endShot();
    EXPECT_FALSE(lone.update(0.1f));
    EXPECT_TRUE(field.contrasts.empty());
    EXPECT_EQ(lone.getShotKind(), -1);
}

} // namespace

// ---- the field-map controller registered with the field's helper ----

namespace {

void expectAt(const Vector3& v, const Vector3& expected) {
    EXPECT_NEAR(v.getX(), expected.getX(), 1e-2f);
    EXPECT_NEAR(v.getY(), expected.getY(), 1e-2f);
    EXPECT_NEAR(v.getZ(), expected.getZ(), 1e-2f);
}

// The distance buttons are read without a caption; the turn-behind button carries the camera's.
TEST(FMCameraServicesTest, OnlyTheTurnBehindButtonTakesTheCameraCaption) {
    FMCameraServices services;
    services.isButtonHeld(kFieldCameraButtonNearer);
    services.isButtonHeld(kFieldCameraButtonFarther);
    services.isButtonPressed(kFieldCameraButtonBehind);
    EXPECT_NE(getPadCaptionId(kFieldCameraButtonNearer), FMCameraServices::kCameraCaptionText);
    EXPECT_NE(getPadCaptionId(kFieldCameraButtonFarther), FMCameraServices::kCameraCaptionText);
    EXPECT_EQ(getPadCaptionId(kFieldCameraButtonBehind), FMCameraServices::kCameraCaptionText);
}

// A two-shot and its return place the controller about the followed place held when the shot took
// the target away, not about the base point the shot itself moves; the camera looks at the points
// handed to it, and comes back to the base point it left.
TEST(FMFieldMapTalkCameraTest, AShotAndItsReturnPlaceTheControllerAboutTheHeldFollowedPlace) {
    RecordingTalkField field;
    field.player = Vector3(100.0f, 160.0f, 300.0f);
    field.partner = Vector3(300.0f, 150.0f, 300.0f);
    FMCameraHelper helper(&field);
    FMGlobal::setCameraHelper(&helper);
    FMCameraServices services;
    setFieldCameraServices(&services);
    {
        CameraCFieldMap controller;
        Camera camera;
        controller.setTargetId(0, 0);
        controller.setPosition(Vector3(100.0f, 0.0f, 0.0f));
        controller.applyPreset(368); // registers with the helper (no camera file for that map)
        ASSERT_EQ(services.getTalkCamera().getBound(), &controller);
        controller.setFollowEnabled(true);
        controller.update(0.0f, &camera); // looks at the base point plus the target offset (0, 150, 0)

        helper.beginShot(5, 0);
        EXPECT_EQ(controller.getTargetId(), -1);
        EXPECT_FALSE(controller.isFollowEnabled()) << "the data steers nothing during the shot";
        helper.update(0.25f);
        helper.update(0.25f);
        // The camera looks at the partner: the base point stands the target offset below it.
        const Vector3 offset(0.0f, 150.0f, 0.0f);
        expectAt(controller.getBasePoint() + offset, field.partner);
        EXPECT_FLOAT_EQ(controller.getDistance(), FMCameraHelper::kTwoShotDistance);

        helper.endShot();
        helper.update(0.5f);
        // Back where it stood before the shot, so following again moves nothing.
        expectAt(controller.getBasePoint(), Vector3(100.0f, 0.0f, 0.0f));
        helper.update(0.0f); // the target and the steering come back
        EXPECT_EQ(controller.getTargetId(), 0);
        EXPECT_TRUE(controller.isFollowEnabled());
    }
    EXPECT_EQ(services.getTalkCamera().getBound(), nullptr) << "the controller withdrew itself";
    setFieldCameraServices(nullptr);
    FMGlobal::unsetCameraHelper();
}

} // namespace
