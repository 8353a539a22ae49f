// The pad-flown orbit camera.
#include "camera/CameraCDebug.h"

#include <cmath>

#include "ambrix/core/GraphicsSettings.h"
#include "ambrix/input/Input.h"
#include "camera/Camera.h"
#include "camera/CameraViewMath.h"

namespace {

// Flies an orbit camera from the pad: a pivot, a distance, a pitch and a yaw, each driven by a
// damped velocity. updateInput turns buttons and sticks into wanted changes, and update adds them
// to the velocities, moves the view and writes it to the camera. A view handed over from outside
// is kept, so restoreView can return to it.
constexpr int kDebugSquare = 0, kDebugTriangle = 3, kDebugL1 = 4, kDebugL2 = 5, kDebugR1 = 7, kDebugR2 = 8;
constexpr float kDebugFastFactor = 5.0f;
constexpr float kDebugSlowFactor = 0.2f;
constexpr float kDebugUnitsPerInput = 100.0f;
constexpr float kDebugStickDeadZone = 0.15f;
constexpr float kDebugDamping = 0.8f;
constexpr float kDebugNear = 0.5f;
constexpr float kDebugFar = 50000.0f;

// Gives 1, -1 or 0; both buttons held cancel out.
float heldAxis(int plus, int minus) {
    return (ambrix::isButtonInput(plus, 0) ? 1.0f : 0.0f) - (ambrix::isButtonInput(minus, 0) ? 1.0f : 0.0f);
}

} // namespace

bool CameraCDebug::updateInput() {
    float m = 1.0f;
    if (ambrix::isButtonInput(kDebugTriangle, 0))
        m = kDebugFastFactor;
    if (ambrix::isButtonInput(kDebugSquare, 0))
        m *= kDebugSlowFactor;
    m_input.yaw = ambrix::getCameraInput(1) * m;
    m_input.pitch = ambrix::getCameraInput(0) * m;
    m_input.distance = heldAxis(kDebugR1, kDebugR2) * m * kDebugUnitsPerInput;
    float x = 0.0f, y = 0.0f;
    ambrix::getLeftStick(&x, &y, "", kDebugStickDeadZone);
    const Vector3 pivot(x * m * kDebugUnitsPerInput, heldAxis(kDebugL2, kDebugL1) * m * kDebugUnitsPerInput,
                        -y * m * kDebugUnitsPerInput);
    // Turned by the yaw so that the stick moves the pivot relative to the view, not along the
    // world axes.
    m_input.pivot = turnByEuler(pivot, Vector3(0.0f, m_view.yaw, 0.0f));
    return true;
}

Vector3 CameraCDebug::orbitOffset() const {
    return turnByEuler(Vector3(0.0f, 0.0f, m_view.distance), Vector3(-m_view.pitch, m_view.yaw, 0.0f));
}

bool CameraCDebug::update(float dt, Camera* camera) {
    // The damping acts once per call, without dt. A held input settles at four times its value:
    // 100 gives 80, then 144, and in the end 400 units per second.
    m_velocity.pivot = (m_velocity.pivot + m_input.pivot) * kDebugDamping;
    m_velocity.distance = (m_velocity.distance + m_input.distance) * kDebugDamping;
    m_velocity.pitch = (m_velocity.pitch + m_input.pitch) * kDebugDamping;
    m_velocity.yaw = (m_velocity.yaw + m_input.yaw) * kDebugDamping;
    m_view.pivot += m_velocity.pivot * dt;
    m_view.distance += m_velocity.distance * dt;
    m_view.pitch += m_velocity.pitch * dt;
    m_view.yaw += m_velocity.yaw * dt;
    const Vector3 target = m_view.pivot + m_shake.targetOffset;
    // The eye is built from the shaken target, so it moves with the target's offset.
    const Vector3 eye = target + orbitOffset();
    camera->setProjectionMode(false);
    const float aspect = float(ambrix::getScreenWidth()) / float(ambrix::getScreenHeight());
    camera->setView(eye, target, Vector3(0.0f, 1.0f, 0.0f), 0.0f, camera->getFov(), kDebugNear, kDebugFar,
                    aspect);
    return true;
}

Vector3 CameraCDebug::getPoint(Vector3& out, int32_t kind) {
    // Answers with the view without the shake.
    return answerCameraPoint(out, kind, m_view.pivot + orbitOffset(), m_view.pivot);
}

void CameraCDebug::viewFrom(const Vector3& eye, const Vector3& pivot) {
    m_view.pivot = pivot;
    const Vector3 d = eye - pivot;
    m_view.distance = d.length();
    m_view.yaw = yawOfDirection(d);
    const Vector3 vertical = unitOrZero(Vector3(0.0f, d.getY(), m_view.distance));
    m_view.pitch = std::acos(Vector3::dotClamped(vertical, Vector3(0.0f, 0.0f, 1.0f)));
}

void CameraCDebug::setEyeAndTarget(const Vector3& eye, const Vector3& target) {
    // Camera hands its old view over through this call, so restoreView returns to the view at the
    // hand-over.
    m_savedPivot = target;
    m_savedEye = eye;
    viewFrom(eye, target);
}

void CameraCDebug::restoreView() {
    viewFrom(m_savedEye, m_savedPivot);
}
