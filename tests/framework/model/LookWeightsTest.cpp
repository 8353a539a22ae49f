// The look toward the camera: the six pose weights over yaw and pitch of the head relative to the
// camera, and the same weights when camera and head turn together.
#include <gtest/gtest.h>

#include <cmath>

#include "ambrix/model/MotionController.h"

namespace {

constexpr float kLimits[4] = {25.0f, 25.0f, 90.0f, 90.0f};
constexpr float kRad = 0.017453292f;

// A head rotation whose facing (minus its rotated x axis) has the given yaw and pitch, in degrees.
Quaternion headFacing(float yawDegrees, float pitchDegrees) {
    const float yaw = yawDegrees * kRad;
    const float pitch = pitchDegrees * kRad;
    const Vector3 side(-std::sin(yaw) * std::cos(pitch), std::sin(pitch), -std::cos(yaw) * std::cos(pitch));
    Quaternion q;
    Quaternion::fromArc(&q, Vector3(1.0f, 0.0f, 0.0f), side);
    return q;
}

TEST(LookWeightsTest, WeightsOverYawAndPitch) {
    struct Case {
        float yaw;
        float pitch;
        float expected[6];
    };
    const Case cases[] = {
        {0.0f, 0.0f, {0, 0, 0, 0, 0, 0}},
        {10.0f, 0.0f, {0, 0.4f, 0, 0, 0, 0}},
        {-10.0f, 0.0f, {0.4f, 0, 0, 0, 0, 0}},
        // Past the limit the side weight falls back to 0 at a quarter turn.
        {50.0f, 0.0f, {0, 40.0f / 65.0f, 0, 0, 0, 0}},
        {10.0f, 45.0f, {0, 0.4f, 0.5f, 0, 0, 0}},
        {10.0f, -45.0f, {0, 0.4f, 0, 0.5f, 0, 10.0f / 90.0f * 0.5f}},
        {-10.0f, -45.0f, {0.4f, 0, 0, 0.5f, 10.0f / 90.0f * 0.5f, 0}},
        // Turned away from the camera: no look at all, pitch or not.
        {100.0f, 0.0f, {0, 0, 0, 0, 0, 0}},
        {-100.0f, -30.0f, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        float out[6] = {9, 9, 9, 9, 9, 9};
        ambrix::computeLookWeights(headFacing(c.yaw, c.pitch), nullptr, kLimits, out);
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(out[i], c.expected[i], 1e-4f) << "yaw " << c.yaw << " pitch " << c.pitch << " output " << i;
    }
}

TEST(LookWeightsTest, WeightsFollowTheCameraDirection) {
    // The camera looks along +x; a head turned with it by the same rotation keeps its weights.
    Quaternion toCamera;
    Quaternion::fromArc(&toCamera, Vector3(0.0f, 0.0f, 1.0f), Vector3(1.0f, 0.0f, 0.0f));
    Quaternion head;
    Quaternion::multiply(&head, toCamera, headFacing(10.0f, -45.0f));
    const Vector3 view(2.0f, 0.0f, 0.0f);
    float turned[6];
    ambrix::computeLookWeights(head, &view, kLimits, turned);
    float straight[6];
    ambrix::computeLookWeights(headFacing(10.0f, -45.0f), nullptr, kLimits, straight);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(turned[i], straight[i], 1e-4f) << i;
    EXPECT_GT(turned[1], 0.3f);
}

TEST(LookWeightsTest, ProcessSwitchesStartOffAndToggle) {
    EXPECT_FALSE(ambrix::MotionController::isLookAtEnabled());
    ambrix::MotionController::setLookAtEnabled(true);
    EXPECT_TRUE(ambrix::MotionController::isLookAtEnabled());
    ambrix::MotionController::setLookAtEnabled(false);
    EXPECT_FALSE(ambrix::MotionController::isLookAtEnabled());
}

} // namespace
