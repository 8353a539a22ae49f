// Root motion of a cloth object: tracking the root bone from step to step, the teleport test, the
// inertia softening and the inertial acceleration of a particle in the moving root frame.
#include <cmath>

#include "ClothMath.h"
#include "vxgl/cloth/ClothBaseObject.h"
#include "vxgl/cloth/ClothSettings.h"

namespace vxgl {

using namespace cloth_math;

namespace {

// Turns the movement of a root bone into the velocities and accelerations felt by a simulation
// that runs in the root's own frame. captureRoot starts from rest; evaluateRootMotion then
// compares the new root matrix with the stored one, updates the stored matrix, inverse and
// velocities, and fills a motion or returns false on a teleport. frameAcceleration applies that
// motion to one point, and advanceFrameMotion carries it on by a sub-step. trackRootOnly keeps the
// same stored state current without producing a motion.
constexpr float kPi = 3.14159265358979f;

// The limits a test uses: the global ones while the global switch is on (each lowered to the
// object's own where that is smaller and the object uses its own), else the object's own when it
// uses them; none otherwise.
bool chooseLimits(bool globalOn, float globalLinear, float globalAngular, bool ownOn, float ownLinear,
                  float ownAngular, float* linear, float* angular) {
    if (globalOn) {
        *linear = globalLinear;
        *angular = globalAngular;
        if (ownOn) {
            if (ownLinear < *linear)
                *linear = ownLinear;
            if (ownAngular < *angular)
                *angular = ownAngular;
        }
        return true;
    }
    // The outputs stay unwritten here, so a caller may read them only after true.
    if (!ownOn)
        return false;
    *linear = ownLinear;
    *angular = ownAngular;
    return true;
}

// Both arguments are squared lengths. A length a under limit L becomes a * L / (a + L): s = 4 with
// limit 1 gives 1/3, so 2 shrinks to 2/3, and the result stays below 1 however large the input.
float softening(float s, float limit) {
    return limit > 0.0f ? 1.0f / (std::sqrt(s / limit) + 1.0f) : 1.0f;
}

} // namespace

void CClothBaseObject::currentRootMatrix(Matrix4* out, const ClothPoseSnapshot* snapshot) const {
    if (snapshot != nullptr && snapshot->root != nullptr) {
        *out = *snapshot->root;
        out->at(0, 3) = 0.0f;
        out->at(1, 3) = 0.0f;
        out->at(2, 3) = 0.0f;
        out->at(3, 3) = 1.0f;
        return;
    }
    *out = Matrix4::identity();
    if (m_boneSource != nullptr)
        m_boneSource->getWorldMatrix(m_rootBone, out);
}

void CClothBaseObject::captureRoot(const ClothPoseSnapshot* snapshot) {
    m_rootLinearVelocity = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    m_rootAngularVelocity = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    currentRootMatrix(&m_rootMatrix, snapshot);
    Matrix4::invertAffine(&m_rootInverse, m_rootMatrix);
    setFlag(kRootCaptured, true);
}

bool CClothBaseObject::evaluateRootMotion(ClothFrameMotion* motion, float a, float b,
                                          const ClothPoseSnapshot* snapshot, bool* rebased) {
    Matrix4 n;
    currentRootMatrix(&n, snapshot);
    *rebased = false;
    // After a rebase the old and new matrices are equal, so a jump of the root yields no delta and
    // no rotation in this step.
    if ((m_flags & kRebaseRoot) != 0) {
        setFlag(kRebaseRoot, false);
        m_rootMatrix = n;
        Matrix4::invertAffine(&m_rootInverse, n);
        *rebased = true;
    }
    const float b2 = b * b;
    const Vector4 delta = scale4(sub4(n.row(3), m_rootMatrix.row(3)), m_rootMotionScale);
    // With a = dt and b = 1 / dt this is the acceleration that takes the stored velocity to delta
    // / dt. For dt = 0.5, velocity 2 and delta 3 it is (3 - 1) * 4 = 8, and the update below gives
    // 2 + 8 * 0.5 = 6.
    Vector4 linear = scale4(sub4(delta, scale4(m_rootLinearVelocity, a)), b2);
    Vector4 theta;
    // m_rootInverse must still belong to the old matrix here, so that the product holds only the
    // turn made since then.
    rotationVectorOfMatrix(&theta, multiply(m_rootInverse, n));
    Vector4 angular = scale4(sub4(theta, scale4(m_rootAngularVelocity, a)), b2);
    const Vector4 oldVelocity = m_rootLinearVelocity;
    const Vector4 oldAngularVelocity = m_rootAngularVelocity;
    m_rootMatrix = n;
    Matrix4::invertAffine(&m_rootInverse, n);
    // Uses the accelerations before softening, so the stored velocities keep following the bone's
    // scaled movement.
    m_rootLinearVelocity = madd4(m_rootLinearVelocity, linear, a);
    m_rootAngularVelocity = madd4(m_rootAngularVelocity, angular, a);

    if ((m_flags & kRootCaptured) != 0) {
        setFlag(kRootCaptured, false);
        linear = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
        angular = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    } else {
        const ClothSettings& settings = clothSettings();
        const float sLinear = lengthSq3(linear);
        const float sAngular = lengthSq3(angular);
        float limitLinear = 0.0f, limitAngular = 0.0f;
        // A teleport returns after the stored root has moved on and leaves motion unfilled, so the
        // caller has to reset. A step run while kResetting is set cannot ask for another reset.
        if (chooseLimits(settings.globalTeleportTest, settings.global.teleportLinearSq,
                         settings.global.teleportAngularSq, usesOwnTeleportLimits(), m_teleportLinearSq,
                         m_teleportAngularSq, &limitLinear, &limitAngular) &&
            (m_flags & kResetting) == 0 && (sLinear > limitLinear || sAngular > limitAngular))
            return false;
        if (chooseLimits(settings.globalInertiaSoftening, settings.global.inertiaLinearSq,
                         settings.global.inertiaAngularSq, usesOwnInertiaLimits(), m_inertiaLinearSq,
                         m_inertiaAngularSq, &limitLinear, &limitAngular)) {
            linear = scale4(linear, softening(sLinear, limitLinear));
            angular = scale4(angular, softening(sAngular, limitAngular));
        }
    }

    const Matrix4& q = m_rootInverse;
    const Vector4 wind = add4(clothSettings().globalWind, m_wind);
    motion->velocity = transformDirection(oldVelocity, q);
    motion->linearAcceleration = transformDirection(linear, q);
    motion->angularVelocity = transformDirection(oldAngularVelocity, q);
    motion->angularAcceleration = transformDirection(angular, q);
    motion->gravityTerm = transformDirection(sub4(m_gravity, linear), q);
    motion->windVelocity = transformDirection(wind, q);
    return true;
}

// Velocities come straight from the difference of the matrices. With dt of zero or less they and
// kRootCaptured stay as they are.
void CClothBaseObject::trackRootOnly(float dt, const ClothPoseSnapshot* snapshot) {
    const Vector4 oldTranslation = m_rootMatrix.row(3);
    currentRootMatrix(&m_rootMatrix, snapshot);
    if (dt > 0.0f) {
        m_rootLinearVelocity = scale4(sub4(m_rootMatrix.row(3), oldTranslation), m_rootMotionScale / dt);
        Vector4 theta;
        rotationVectorOfMatrix(&theta, multiply(m_rootInverse, m_rootMatrix));
        m_rootAngularVelocity = scale4(theta, 1.0f / dt);
        setFlag(kRootCaptured, false);
    }
    Matrix4::invertAffine(&m_rootInverse, m_rootMatrix);
}

// Takes the Euler, centrifugal and Coriolis terms of the turning frame off the gravity term, which
// already lacks the root's linear acceleration. pointVelocity leaves out the root's linear
// velocity.
void CClothBaseObject::frameAcceleration(const ClothFrameMotion& motion, Vector4* acceleration,
                                         const Vector4& position, const Vector4& velocity,
                                         Vector4* pointVelocity) {
    const Vector4& w = motion.angularVelocity;
    const Vector4 wr = cross3(w, position);
    const Vector4 a = motion.gravityTerm;
    const Vector4 alphaR = cross3(motion.angularAcceleration, position);
    const Vector4 wwr = cross3(w, wr);
    const Vector4 coriolis = cross3(w, velocity);
    *acceleration = Vector4(a[0] - alphaR[0] - wwr[0] - 2.0f * coriolis[0],
                            a[1] - alphaR[1] - wwr[1] - 2.0f * coriolis[1],
                            a[2] - alphaR[2] - wwr[2] - 2.0f * coriolis[2], a[3]);
    *pointVelocity = Vector4(wr[0] + velocity[0], wr[1] + velocity[1], wr[2] + velocity[2], velocity[3]);
}

void CClothBaseObject::advanceFrameMotion(ClothFrameMotion* motion, float h) {
    // Drag depends on velocity - windVelocity, so lowering the wind acts like raising the root's
    // velocity.
    motion->windVelocity = madd4(motion->windVelocity, motion->linearAcceleration, -h);
    motion->angularVelocity = madd4(motion->angularVelocity, motion->angularAcceleration, h);
}

// Returns axis times angle. s equals 4 cos²(angle / 2) and d is the axis times 2 sin(angle), so k
// has to come near angle / (2 sin(angle)).
void CClothBaseObject::rotationVectorOfMatrix(Vector4* out, const Matrix4& m) {
    const float s = m.at(0, 0) + m.at(1, 1) + m.at(2, 2) + 1.0f;
    const Vector4 d(m.at(1, 2) - m.at(2, 1), m.at(2, 0) - m.at(0, 2), m.at(0, 1) - m.at(1, 0), 0.0f);
    // Close to a half turn d almost vanishes; its direction is used while it is long enough,
    // otherwise y serves as the axis.
    if (s < 0.000001f) {
        const float dd = lengthSq3(d);
        if (dd > 0.000001f) {
            const float k = kPi / std::sqrt(dd);
            *out = Vector4(d[0] * k, d[1] * k, d[2] * k, 0.0f);
        } else {
            *out = Vector4(d[0], kPi, d[2], 0.0f);
        }
        return;
    }
    float k;
    // For large turns sqrt(s) is near pi - angle, while 2 / s suits small ones. Both give about
    // 0.807 at 2.478, so the result does not jump there.
    if (s < 2.478f) {
        const float r = std::sqrt(s);
        k = (kPi - r) / std::sqrt((4.0f - s) * s);
    } else {
        k = 2.0f / s;
    }
    *out = Vector4(d[0] * k, d[1] * k, d[2] * k, 0.0f);
}

} // namespace vxgl
