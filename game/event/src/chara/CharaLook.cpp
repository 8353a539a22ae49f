// The character's look-at: angles set at once or along a curve, a followed target, the angles
// toward a point, and the head node found on the model.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "event/chara/Chara.h"
#include "event/chara/CharaRegistry.h"

namespace {

// Works out the head's look angles in radians, pitch in x and yaw in y. With a negative target id,
// updateLook takes the set angles, fed by the curve while it plays. Otherwise it asks the shared
// resolver for the target's position on each call and chases the angles toward it, which
// getLookAnglesTo gives relative to the body and within fixed limits. Without a head node
// updateLook does nothing.
constexpr float kLookDegree = std::numbers::pi_v<float> / 180.0f;
constexpr float kLookYawLimit = 90.0f * kLookDegree;
// Negative pitch looks up, so the head may rise 45 degrees but drop only 30.
constexpr float kLookPitchUp = -45.0f * kLookDegree;
constexpr float kLookPitchDown = 30.0f * kLookDegree;

Chara::LookTargetResolver g_lookTargetResolver = nullptr;

bool isCharaTargetKind(int32_t kind) {
    return kind == 1 || kind == 3 || kind == 5 || kind == 7;
}

float lookLength(const Vector3& v) {
    return std::sqrt(v.getX() * v.getX() + v.getY() * v.getY() + v.getZ() * v.getZ());
}

// The angle between a unit-length vector and +z.
float angleFromForward(float z) {
    // Rounding can push a ratio slightly past 1, where acos would return NaN.
    return std::acos(std::clamp(z, -1.0f, 1.0f));
}

} // namespace

void Chara::setLookTargetResolver(LookTargetResolver resolver) {
    g_lookTargetResolver = resolver;
}

void Chara::setLookAngles(const Vector3& angles) {
    m_lookActive = true;
    // Reaches m_lookAngles at the next updateLook, and only while no target is followed.
    m_lookSetAngles = angles;
}

void Chara::setLookTgtCurve(const Vector3& target, float seconds, int32_t curve) {
    if (m_headNode < 0)
        return;
    m_lookActive = true;
    // The curve starts from the angles now in use, so the head does not jump. Zero seconds goes
    // around the curve.
    if (seconds != 0.0f)
        m_lookCurve.setCurveData(curve, m_lookAngles, target, seconds);
    else
        setLookAngles(target);
}

void Chara::setLookFollowTarget(int32_t kind, int32_t id, int32_t subIndex, const Vector3& offset,
                                float accelPercent, float damping, float snapPercent) {
    // A character asked to look at itself is refused before any state changes, so its earlier look
    // stays in force. A target that cannot be resolved yet is accepted.
    if (isCharaTargetKind(kind) && g_lookTargetResolver != nullptr) {
        Vector3 position;
        const Chara* chara = nullptr;
        if (g_lookTargetResolver(kind, id, subIndex, position, chara) && chara == this)
            return;
    }
    m_lookActive = true;
    m_lookTarget = {kind, id, subIndex, offset, accelPercent, damping, snapPercent};
    m_lookVelocity = Vector3(0.0f, 0.0f, 0.0f);
}

void Chara::clearLook() {
    m_lookActive = false;
    m_lookTarget = LookTarget{};
    m_lookAngles = m_lookSetAngles = Vector3(0.0f, 0.0f, 0.0f);
    m_lookVelocity = Vector3(0.0f, 0.0f, 0.0f);
    m_lookCurve.clear();
}

Vector3 Chara::getLookAnglesTo(const Vector3& position) const {
    const Vector3 face = getOffsetPosition(3); // MODEL_OFFSET_FACE
    const Vector3 d(position.getX() - face.getX(), position.getY() - face.getY(),
                    position.getZ() - face.getZ());
    const float dist = lookLength(d);
    float yaw = 0.0f, pitch = 0.0f;
    if (dist != 0.0f) {
        const float h = std::sqrt(d.getX() * d.getX() + d.getZ() * d.getZ());
        // A point straight above or below has no horizontal direction, so yaw stays 0 and the
        // division by zero is avoided.
        if (h != 0.0f) {
            // acos yields only 0 to 180 degrees, so the side comes from the sign of x: a point
            // along -x gives 90 degrees, which becomes -90.
            yaw = angleFromForward(d.getZ() / h);
            if (d.getX() / h < 0.0f)
                yaw = -yaw;
        }
        const float v = std::sqrt(d.getY() * d.getY() + dist * dist);
        if (v != 0.0f) {
            pitch = angleFromForward(dist / v);
            if (d.getY() > 0.0f)
                pitch = -pitch;
        }
    }
    const float b = m_transforms[0].rotation.getY();
    constexpr float kHalfTurn = 180.0f * kLookDegree;
    // The body's turn is shifted by a full turn where needed, so the difference takes the short
    // way round. With the body at 170 degrees and the point at -170, the difference of -340 is
    // below -180, so e becomes -190 and the head turns 20 degrees.
    float e = b;
    if (b > 0.0f && yaw - b < -kHalfTurn)
        e = b - 2.0f * kHalfTurn;
    else if (b <= 0.0f && yaw - b > kHalfTurn)
        e = b + 2.0f * kHalfTurn;
    yaw = std::clamp(yaw - e, -kLookYawLimit, kLookYawLimit);
    pitch = std::clamp(pitch, kLookPitchUp, kLookPitchDown);
    return Vector3(pitch, yaw, 0.0f);
}

void Chara::updateLook(float dt) {
    if (m_headNode < 0)
        return;
    if (m_lookTarget.id < 0) {
        m_lookCurve.update(dt);
        if (m_lookCurve.isPlaying())
            m_lookSetAngles = m_lookCurve.getValue();
        // After the curve ends, the set angles still hold the last value taken from it, so the
        // head stays there.
        m_lookAngles = m_lookSetAngles;
        return;
    }
    Vector3 target;
    const Chara* chara = nullptr;
    // A target that cannot be found (gone, or not yet there) holds the head where it is rather than
    // turning it toward the world origin; the turn resumes from rest once the target is back.
    if (g_lookTargetResolver == nullptr ||
        !g_lookTargetResolver(m_lookTarget.kind, m_lookTarget.id, m_lookTarget.subIndex, target, chara)) {
        m_lookVelocity = Vector3(0.0f, 0.0f, 0.0f);
        return;
    }
    target = Vector3(target.getX() + m_lookTarget.offset.getX(), target.getY() + m_lookTarget.offset.getY(),
                     target.getZ() + m_lookTarget.offset.getZ());
    const Vector3 want = getLookAnglesTo(target);
    const Vector3 diff(want.getX() - m_lookAngles.getX(), want.getY() - m_lookAngles.getY(),
                       want.getZ() - m_lookAngles.getZ());
    const float dist = lookLength(diff);
    // The threshold is in hundredths of a radian: a snapPercent of 5 jumps to the wanted angles
    // once they are within 0.05.
    if (dist <= m_lookTarget.snapPercent * 0.01f) {
        m_lookAngles = want;
        return;
    }
    // The unit direction times dist x accel%: the difference times accel%.
    const float push = m_lookTarget.accelPercent * 0.01f;
    // Speed carries over between calls and damping scales the sum. From rest, a difference of 0.4
    // with an accelPercent of 50 and damping 0.5 gives a step of 0.1. dt plays no part, so the
    // pace follows the number of calls.
    m_lookVelocity = Vector3((m_lookVelocity.getX() + diff.getX() * push) * m_lookTarget.damping,
                             (m_lookVelocity.getY() + diff.getY() * push) * m_lookTarget.damping,
                             (m_lookVelocity.getZ() + diff.getZ() * push) * m_lookTarget.damping);
    // A step at least as long as the remaining difference would overshoot, so the head lands on
    // the wanted angles.
    if (dist <= lookLength(m_lookVelocity))
        m_lookAngles = want;
    else
        m_lookAngles =
            Vector3(m_lookAngles.getX() + m_lookVelocity.getX(), m_lookAngles.getY() + m_lookVelocity.getY(),
                    m_lookAngles.getZ() + m_lookVelocity.getZ());
}
