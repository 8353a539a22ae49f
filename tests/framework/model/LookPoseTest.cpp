// The look toward the camera on a pose: the six look poses added by the look weights times the
// strength (only the switch, the camera, the motion, the state and a captured head rotation
// together make it run), the look's scale rule, and the head rotation taken from the look bone.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "ambrix/camera/AXCamera.h"
#include "ambrix/model/MotionController.h"

namespace {

using ambrix::LookAtState;
using ambrix::MotionController;
using ambrix::MotionEntry;

constexpr float kLookLength = 1.0f;
constexpr float kLookRad = 0.017453292f;

vxgl::S_POSE_BONE lookRestBone() { return {Vector4(1, 1, 1, 0), Quaternion(0, 0, 0, 1), Vector4(0, 2, 0, 1)}; }

// A head rotation whose facing (minus its rotated x axis) is turned by yaw degrees.
Quaternion headTurned(float yawDegrees) {
    const float yaw = yawDegrees * kLookRad;
    Quaternion q;
    Quaternion::fromArc(&q, Vector3(1.0f, 0.0f, 0.0f), Vector3(-std::sin(yaw), 0.0f, -std::cos(yaw)));
    return q;
}

class LookPoseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The body holds bone 0; the look poses move bone 1 by 10 (k + 1) along x at frame k and
        // scale it by 3 at frame 1; a second channel of bone 1 must not count.
        const vxgl::CMotionData::Key body{0.0f, Vector4(1, 1, 1, 0), Quaternion(0, 0, 0, 1), Vector4(0, 0, 0, 1)};
        m_body = std::make_unique<vxgl::CMotionData>(kLookLength, std::vector<vxgl::CMotionData::Track>{{0, {body}}});
        std::vector<vxgl::CMotionData::Key> keys;
        for (int k = 0; k < 6; ++k) {
            const float scale = k == 1 ? 3.0f : 1.0f;
            keys.push_back({float(k) / 60.0f, Vector4(scale, scale, scale, 0), Quaternion(0, 0, 0, 1),
                            Vector4(10.0f * float(k + 1), 2.0f, 0, 1)});
        }
        const vxgl::CMotionData::Key stray{0.0f, Vector4(9, 9, 9, 0), Quaternion(0, 0, 0, 1), Vector4(500, 2, 0, 1)};
        m_look = std::make_unique<vxgl::CMotionData>(
            kLookLength, std::vector<vxgl::CMotionData::Track>{{1, keys}, {1, {stray, stray}}});
        MotionEntry entry;
        entry.id = 1;
        entry.motionData = m_body.get();
        m_controller.addMotion(entry);
        m_controller.setModel(&m_model);
        m_controller.play(1, 0.0f, 0.0f, -1.0f, true, 1.0f);
        m_controller.setLookAt(&m_state);
        m_controller.setLookAtMotion(m_look.get());
        m_state.headRotation = headTurned(10.0f); // weights: output 1 = 0.4, the rest 0
        m_state.weight = 0.5f;
        m_camera.setView(Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(0, 1, 0), 0.0f, 1.0f, 1.0f, 100.0f, 1.0f);
        MotionController::setLookCamera(&m_camera);
        MotionController::setLookAtEnabled(true);
    }
    void TearDown() override {
        MotionController::setLookAtEnabled(false);
        MotionController::setLookCamera(nullptr);
    }
public:
    const vxgl::S_POSE_BONE& boneOne() {
        m_controller.applyPose();
        return m_model.getPose()[1];
    }

    std::unique_ptr<vxgl::CMotionData> m_body, m_look;
    vxgl::CModelObject m_model{{lookRestBone(), lookRestBone()}};
    ambrix::AXCamera m_camera;
    LookAtState m_state;
    MotionController m_controller;
};

TEST_F(LookPoseTest, TheLookPosesAddByWeightTimesStrengthWithTheLookScaleRule) {
    const vxgl::S_POSE_BONE& bone = boneOne();
    // Pose 1 at weight 0.4 x 0.5: translation 20 a fifth of the way, scale 3 a fifth from 1.
    EXPECT_NEAR(bone.translation[0], 4.0f, 1e-4f);
    EXPECT_NEAR(bone.scale[0], 1.4f, 1e-4f);
    EXPECT_EQ(bone.scale[3], 1.0f);
    float weights[6];
    m_controller.getLookWeights(weights);
    EXPECT_NEAR(weights[1], 0.4f, 1e-4f);
    EXPECT_EQ(weights[0], 0.0f);
}

TEST_F(LookPoseTest, EveryMissingPieceLeavesThePoseAlone) {
    struct Case {
        const char* what;
        std::function<void(LookPoseTest&)> take;
    };
    const Case cases[] = {
        {"switch off", [](LookPoseTest&) { MotionController::setLookAtEnabled(false); }},
        {"no camera", [](LookPoseTest&) { MotionController::setLookCamera(nullptr); }},
        {"no motion", [](LookPoseTest& t) { t.m_controller.setLookAtMotion(nullptr); }},
        {"no state", [](LookPoseTest& t) { t.m_controller.setLookAt(nullptr); }},
        {"no head rotation", [](LookPoseTest& t) { t.m_controller.clearHeadRotation(); }},
        {"head turned away", [](LookPoseTest& t) { t.m_state.headRotation = headTurned(100.0f); }},
        {"strength 0", [](LookPoseTest& t) { t.m_controller.setLookWeight(0.0f); }},
    };
    for (const Case& c : cases) {
        SetUp();
        c.take(*this);
        EXPECT_EQ(boneOne().translation[0], 0.0f) << c.what;
        EXPECT_EQ(boneOne().scale[0], 1.0f) << c.what;
    }
    // Turned away, the weights computed are all zero.
    SetUp();
    m_state.headRotation = headTurned(100.0f);
    boneOne();
    for (float w : m_state.weights)
        EXPECT_EQ(w, 0.0f);
}

TEST_F(LookPoseTest, TheHeadRotationIsTakenFromTheLookBoneAndTheAccessorsNeedAState) {
    std::vector<vxgl::S_POSE_BONE> rest(14, lookRestBone());
    vxgl::CModelObject model{rest};
    std::vector<Matrix4> matrices(14, Matrix4::identity());
    Quaternion quarter(0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f));
    Quaternion::toMatrix(&matrices[12], quarter);
    Quaternion::toMatrix(&matrices[13], Quaternion(0.0f, 0.0f, 1.0f, 0.0f));
    model.setBoneMatrices(matrices.data());
    m_controller.setModel(&model);
    m_state = LookAtState{};
    m_controller.captureHeadRotation();
    EXPECT_NEAR(std::fabs(m_state.headRotation.y()), std::sqrt(0.5f), 1e-5f) << "bone 12 without a bone of its own";
    m_controller.setLookBone(13);
    m_controller.captureHeadRotation();
    EXPECT_NEAR(std::fabs(m_state.headRotation.z()), 1.0f, 1e-5f);
    m_controller.clearHeadRotation();
    EXPECT_EQ(m_state.headRotation.w(), 0.0f);

    m_controller.setLookAt(nullptr);
    m_controller.setLookWeight(0.9f);
    m_controller.setLookBone(3);
    m_controller.captureHeadRotation();
    EXPECT_EQ(m_state.weight, 0.0f) << "without a state the accessors touch nothing";
    EXPECT_EQ(m_state.bone, 13);
    EXPECT_EQ(m_state.headRotation.w(), 0.0f);
    m_controller.setModel(&m_model);
}

} // namespace
