// The brain's timed rotation and its facing turns.
#include "field/brain/FMRotation.h"

#include <cmath>
#include <numbers>

#include "camera/Camera.h"
#include "camera/PositionTarget.h"
#include "field/character/FMCharacterCore.h"
#include "field/camera/FMFieldCamera.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"

namespace {

// Turns a character's rotation over a given time and works out the angles needed to face
// something. A start method stores the start, the end and a rate per second, and update() then
// advances m_current until the time runs out. The facing methods of FMRotation find a position,
// pass through startFacing() and faceTarget(), and end in start(). Rot and FMRotation measure yaw
// from different axes, so their angles must not be mixed.
constexpr float kRotPi = std::numbers::pi_v<float>;
constexpr float kRotTwoPi = 2.0f * std::numbers::pi_v<float>;

// The yaw of a horizontal direction measured from +z, negative towards -x.
float headingFromZ(float dx, float dz) { return std::atan2(dx, dz); }

} // namespace

void Rot::start(const Vector3& from, const Vector3& to, float time) {
    // Written as a negation so that NaN is refused along with zero and negative times. A turn
    // already under way then carries on.
    if (!(time > 0.0f))
        return;
    m_current = from;
    m_target = to;
    m_timeLeft = time;
    m_rate = (to - from) * (1.0f / time);
    m_isMoving = true;
}

void Rot::startLookBetween(int32_t charaA, int32_t charaB, const Vector3& from, float time) {
    if (!(time > 0.0f))
        return;
    const Vector3 a = resolveTargetPosition(OBJ_TYPE_CHARA, charaA, 0, nullptr);
    const Vector3 b = resolveTargetPosition(OBJ_TYPE_CHARA, charaB, 0, nullptr);
    const float dx = b.getX() - a.getX();
    const float dz = b.getZ() - a.getZ();
    if (dx == 0.0f && dz == 0.0f && a.getY() == b.getY())
        return;
    const Vector3 target(0.0f, headingFromZ(dx, dz), 0.0f);
    // The target is stored as from plus the turn, so it may lie beyond pi, but m_current reaches
    // it without jumping by a full turn.
    const Vector3 turn(wrapAngle(target.getX() - from.getX()), shortestTurn(target.getY() - from.getY()),
                       wrapAngle(target.getZ() - from.getZ()));
    m_current = from;
    m_target = from + turn;
    m_timeLeft = time;
    m_rate = turn * (1.0f / time);
    m_isMoving = true;
}

void Rot::update(float dt) {
    // The moving flag drops one call after the target is reached. With 0.1 seconds and steps of
    // 0.04 the time left goes 0.06, 0.02, -0.02: the third call lands on the target and the fourth
    // clears the flag.
    if (m_timeLeft < 0.0f)
        m_isMoving = false;
    if (!m_isMoving)
        return;
    m_timeLeft -= dt;
    m_current = m_current + m_rate * dt;
    if (m_timeLeft < 0.0f)
        m_current = m_target;
}

float Rot::wrapAngle(float angle) {
    // An infinity would keep the loops below running forever.
    if (!std::isfinite(angle))
        return 0.0f;
    while (angle > kRotPi)
        angle -= kRotTwoPi;
    while (angle < -kRotPi)
        angle += kRotTwoPi;
    return angle;
}

float Rot::shortestTurn(float angle) {
    // Offers the same heading reached the other way round: 5.0 becomes -1.283, which is shorter
    // and wins. A tie at half a turn keeps the given angle.
    const float other = angle > 0.0f ? angle - kRotTwoPi : angle + kRotTwoPi;
    return std::fabs(other) < std::fabs(angle) ? other : angle;
}

// ---- FMRotation ----

void FMRotation::start(const Vector3& from, const Vector3& to, float time) {
    if (time > 0.0f) {
        Rot::start(from, to, time);
        return;
    }
    // Without a positive time the values are stored but nothing moves: update() leaves m_current
    // at from, and m_rate holds the whole difference rather than a rate per second.
    m_current = from;
    m_target = to;
    m_timeLeft = time;
    m_rate = to - from;
    m_isMoving = false;
}

void FMRotation::startLookBetween(int32_t charaA, int32_t charaB, const Vector3& from, float time) {
    (void)charaA;
    startFaceCharacter(charaB, from, time);
}

Vector3 FMRotation::faceTarget(const Vector3& p, const Vector3& q, const Vector3& from) {
    const float dx = q.getX() - p.getX();
    const float dz = q.getZ() - p.getZ();
    const float length = std::sqrt(dx * dx + dz * dz);
    // Zero yaw points along +x here, and a target straight towards +z gives minus a quarter turn.
    // Two points with the same x and z have no direction, so the current yaw is kept.
    const float yaw = length == 0.0f ? from.getY() : std::atan2(-(dz / length), dx / length);
    float target[3] = {0.0f, yaw, 0.0f};
    const float current[3] = {from.getX(), from.getY(), from.getZ()};
    for (int axis = 0; axis < 3; ++axis) {
        // Shifts the target by one turn when it is more than half a turn away. From 3.0 to -3.0
        // the target becomes 3.283, a turn of 0.283.
        if (std::fabs(target[axis] - current[axis]) > kRotPi)
            target[axis] = current[axis] < target[axis] ? target[axis] - kRotTwoPi : target[axis] + kRotTwoPi;
    }
    return Vector3(target[0], target[1], target[2]);
}

void FMRotation::startFacing(const Vector3& q, const Vector3& from, float time) {
    if (m_owner == nullptr)
        return;
    start(from, faceTarget(m_owner->getPosition(), q, from), time);
}

void FMRotation::startFaceCamera(float time) {
    const FMFieldCamera* fieldCamera = FMGlobal::getFieldCamera();
    const Camera* camera = fieldCamera != nullptr ? fieldCamera->getCamera() : nullptr;
    if (camera == nullptr || m_owner == nullptr)
        return;
    startFacing(camera->getEyePosition(), m_owner->getRotation(), time);
}

void FMRotation::startFaceGimmick(int32_t gimmickId, int32_t ignored, float time) {
    (void)ignored;
    Vector3 position(0.0f, 0.0f, 0.0f);
    float yaw = 0.0f;
    // The query also fills in the gimmick's own yaw, which is not used: the owner turns towards
    // its position.
    if (m_owner == nullptr || !queryFieldGimmick(gimmickId, position, yaw))
        return;
    startFacing(position, m_owner->getRotation(), time);
}

// The turn begins at the caller's from, not at the owner's current rotation. An unknown character
// leaves the present turn as it is.
void FMRotation::startFaceCharacter(int32_t charaNo, const Vector3& from, float time) {
    const FMCharacterCore* characters = FMGlobal::getCharacterCore();
    const FMICharacter* target = characters != nullptr ? characters->getCharacter(charaNo) : nullptr;
    if (target == nullptr)
        return;
    startFacing(target->getPosition(), from, time);
}
