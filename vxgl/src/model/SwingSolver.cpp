// The swing bone solvers.
#include "vxgl/model/SwingSolver.h"

#include <algorithm>
#include <cmath>

#include "vxgl/math/Noise.h"
#include "vxgl/math/Quaternion.h"

namespace vxgl {

namespace {

// Advances a swinging bone by one time step and writes the result to the matrix O. swingSolve
// brings pending state into world space, derives the rest pose with restOf and picks a solver by
// type. Types 1 to 4 and 6 to 9 share a path: gravity, a stiffness pull and wind give a candidate
// point, which is split into components along a frame's axes, limited and reassembled. X and V
// carry point and motion between calls, while CSwingParamStd keeps noise phase, wind index, last
// angles and boost, so calls have to follow in time order.
constexpr float kSwingPi = 3.1415927f;
constexpr float kBoostMatch = 0.0001f;
constexpr float kBoostLimitFactor = 5.0f;
constexpr float kBoostDecay = 0.25f;
constexpr float kGravityUnits = 100.0f;
constexpr float kWindUnits = 100.0f;
constexpr float kDampingNumerator = 1.001f;
constexpr float kType0Reach = 2.5f;
constexpr float kType0Keep = 0.1f;
constexpr float kType0Pull = 0.01f;

// w takes part like the other components: the difference of two points with w 1 has w 0, and
// adding it to a point keeps w at 1.
Vector4 swAdd(const Vector4& a, const Vector4& b) { return {a.x() + b.x(), a.y() + b.y(), a.z() + b.z(), a.w() + b.w()}; }
Vector4 swSub(const Vector4& a, const Vector4& b) { return {a.x() - b.x(), a.y() - b.y(), a.z() - b.z(), a.w() - b.w()}; }
Vector4 swScale(const Vector4& a, float s) { return {a.x() * s, a.y() * s, a.z() * s, a.w() * s}; }
float swDot3(const Vector4& a, const Vector4& b) { return a.x() * b.x() + a.y() * b.y() + a.z() * b.z(); }
float swLength3(const Vector4& a) { return std::sqrt(swDot3(a, a)); }
Vector4 swNormalized3(const Vector4& a) {
    const float l = swLength3(a);
    // A zero vector stays zero instead of turning into NaN, and w is dropped in both cases.
    return l > 0.0f ? Vector4(a.x() / l, a.y() / l, a.z() / l, 0.0f) : Vector4(0.0f, 0.0f, 0.0f, 0.0f);
}
// The four-component row vector v times m.
Vector4 swTimes(const Vector4& v, const Matrix4& m) {
    Vector4 out(0.0f, 0.0f, 0.0f, 0.0f);
    for (int c = 0; c < 4; ++c)
        out.raw()[c] = v.x() * m.at(0, c) + v.y() * m.at(1, c) + v.z() * m.at(2, c) + v.w() * m.at(3, c);
    return out;
}

// A limit of 0 is real and closes that side; a negative one, or 180 and above, leaves the side
// free.
bool angleLimitApplies(float limit) { return limit >= 0.0f && limit < 180.0f; }
float toRadians(float degrees) { return degrees * kSwingPi / 180.0f; }

// Cosine of the angle of (a, b) from the first axis; a zero vector counts as angle 0.
float cosineOf(float a, float b) {
    const float l = std::sqrt(a * a + b * b);
    return l > 0.0f ? a / l : 1.0f;
}
// Rounding can push a cosine just past 1, where acos would give NaN.
float safeAcos(float c) { return std::acos(std::clamp(c, -1.0f, 1.0f)); }

float dampingFactor(const CSwingParamStd& p) {
    // A percentage of 30 keeps 0.7 of the motion; above 100 the factor stops at 0 so the motion
    // cannot reverse.
    const float f = (100.0f - float(p.dampingPercent)) / 100.0f;
    return f < 0.0f ? 0.0f : f;
}

// The damping of solver types 7 to 9: v x (1.001 / dt) x the damping factor, skipped for a step
// too short for the scale to be finite.
void damp(Vector4& v, float dt, const CSwingParamStd& p) {
    // V arrives as the displacement of the step, and dividing by dt makes a velocity of it. A
    // displacement of 2 with dt 0.02 and 10 percent damping gives 2 x 50.05 x 0.9 = 90.09. A dt of
    // 0 makes the rate infinite and leaves V alone.
    const float rate = kDampingNumerator / dt;
    if (!std::isfinite(rate))
        return;
    v = swScale(v, rate * dampingFactor(p));
}

// A frame of three unit axes and an origin.
struct SwingFrame {
    Vector4 axes[3];
    Vector4 origin;
    float w; // the frame matrix's [3][3]
};

SwingFrame unitFrame(const Matrix4& m) {
    SwingFrame f;
    // Normalizing removes the matrix's scale, so components along these axes are plain world
    // distances.
    for (int i = 0; i < 3; ++i)
        f.axes[i] = swNormalized3(m.row(i));
    f.origin = m.row(3);
    f.w = m.at(3, 3);
    return f;
}

struct SwingComponents {
    float c[3];
    float length;
};

SwingComponents componentsIn(const SwingFrame& f, const Vector4& q) {
    const Vector4 d = swSub(q, f.origin);
    // The length is the full distance before any limiting; the angle limiter relies on that value
    // while it changes the components.
    return {{swDot3(d, f.axes[0]), swDot3(d, f.axes[1]), swDot3(d, f.axes[2])}, swLength3(d)};
}

Vector4 pointOf(const SwingFrame& f, const SwingComponents& k) {
    // Starting from the origin adds its translation and keeps its w, as the loop touches x, y and
    // z alone.
    Vector4 p = f.origin;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            p.raw()[j] += f.axes[i].raw()[j] * k.c[i];
    return p;
}

// The point moved along its direction from the frame's origin to the rest distance.
Vector4 fixLength(const SwingFrame& f, Vector4 point, float restDistance) {
    const Vector4 d = swSub(point, f.origin);
    const float s = swLength3(d);
    if (s > 0.0f) {
        // From an origin at zero, (3, 4, 0) has length 5; a rest distance of 10 doubles it to (6,
        // 8, 0).
        const float k = restDistance / s;
        point = Vector4(f.origin.x() + d.x() * k, f.origin.y() + d.y() * k, f.origin.z() + d.z() * k, f.w);
    } else {
        point.w() = 1.0f;
    }
    return point;
}

void boostCheck(CSwingParamStd& p, float limitDegrees, float m) {
    // The boost grows when the angle used has practically reached the configured limit. With
    // smoothing that takes a while: starting from 0 against 60 degrees the gap halves per limited
    // step and falls below 0.0001 radians at the 14th.
    if (std::fabs(std::fabs(m) - toRadians(limitDegrees)) < kBoostMatch)
        p.limitBoost += float(p.limitSmoothing);
}

// The angle limiter; without `full` no smoothing, no memory and no boost (solver type 1).
void limitAnglesImpl(CSwingParamStd& p, float& c0, float& c1, float& c2, float length, bool full) {
    const bool smoothing = full && p.limitSmoothing != 0;
    // Angle A lies between the first and second components, angle B between the first and third. A
    // is settled first because B works with the components it leaves behind.
    const float cA = cosineOf(c0, c1);
    // Length of the point's projection on the plane of c0 and c1. The max guards against a tiny
    // negative from rounding, which would make the root NaN.
    const float u = std::sqrt(std::max(length * length - c2 * c2, 0.0f));
    if (c1 > kSwingEpsilon && angleLimitApplies(p.angleLimits[0])) {
        float m = toRadians(p.angleLimits[0]);
        // Smoothing averages the limit with the last angle on the same side: limit 60 and last 40
        // give 50. Coming from the other side or from zero, half the limit is used.
        if (smoothing)
            m = ((p.lastAngleA > 0.0f) ? p.lastAngleA + m : m) / 2.0f;
        // The cosine falls as the angle grows from 0 to 180 degrees, so a smaller cosine means the
        // limit is exceeded.
        if (cA < std::cos(m)) {
            // The point is placed on the limit with its projected length kept: u 10 at 30 degrees
            // gives c0 8.66 and c1 5.
            c0 = std::cos(m) * u;
            c1 = std::sin(m) * u;
            if (full) {
                p.lastAngleA = m;
                boostCheck(p, p.angleLimits[0], m);
            }
        } else if (full) {
            // An angle within the limit is remembered as it is, so the next smoothed limit starts
            // from where the bone really was.
            p.lastAngleA = safeAcos(cA);
        }
    }
    if (c1 < -kSwingEpsilon && angleLimitApplies(p.angleLimits[1])) {
        float m = toRadians(p.angleLimits[1]);
        if (smoothing)
            m = ((p.lastAngleA < 0.0f) ? m - p.lastAngleA : m) / 2.0f;
        if (cA < std::cos(m)) {
            c0 = std::cos(m) * u;
            c1 = -std::sin(m) * u;
            if (full) {
                p.lastAngleA = -m;
                boostCheck(p, p.angleLimits[1], m);
            }
        } else if (full) {
            p.lastAngleA = -safeAcos(cA);
        }
    }
    const float cB = cosineOf(c0, c2);
    // Uses c1 after limiting, so the plane length matches the point as it now stands.
    const float w = std::sqrt(std::max(length * length - c1 * c1, 0.0f));
    if (c2 > kSwingEpsilon && angleLimitApplies(p.angleLimits[2])) {
        float m = toRadians(p.angleLimits[2]);
        if (smoothing)
            m = ((p.lastAngleB > 0.0f) ? p.lastAngleB + m : m) / 2.0f;
        if (cB < std::cos(m)) {
            // c0 is raised but not lowered, so the distance can drift from the original length;
            // the callers restore it with fixLength.
            c0 = std::max(c0, std::cos(m) * w);
            c2 = std::sin(m) * w;
            if (full) {
                p.lastAngleB = m;
                boostCheck(p, p.angleLimits[2], m);
            }
        } else if (full) {
            p.lastAngleB = safeAcos(cB);
        }
    }
    if (c2 < -kSwingEpsilon && angleLimitApplies(p.angleLimits[3])) {
        float m = toRadians(p.angleLimits[3]);
        if (smoothing)
            m = ((p.lastAngleB < 0.0f) ? m - p.lastAngleB : m) / 2.0f;
        if (cB < std::cos(m)) {
            c0 = std::max(c0, std::cos(m) * w);
            c2 = -std::sin(m) * w;
            if (full) {
                p.lastAngleB = -m;
                boostCheck(p, p.angleLimits[3], m);
            }
        } else if (full) {
            p.lastAngleB = -safeAcos(cB);
        }
    }
    // Caps the boost at five times the smoothing; a smoothing of 2 stops it at 10, and no
    // smoothing brings it down to 0.
    if (full)
        p.limitBoost = std::min(p.limitBoost, kBoostLimitFactor * float(p.limitSmoothing));
}

// What every solver step derives from the parent and the rest pose.
struct SwingRest {
    Matrix4 R;     // rest world matrix
    SwingFrame restFrame;
    SwingFrame parentFrame;
    Vector4 Tr;    // rest position of the bone
    Vector4 Tt;    // rest tip
    float tipDistance;
};

SwingRest restOf(const CSwingParamStd& p, const Matrix4& A, const Vector4& r, const Matrix4& Lr) {
    SwingRest rest;
    // Vectors are rows here, so the local matrix stands on the left and is applied before the
    // parent's.
    Matrix4::multiply(&rest.R, Lr, A);
    rest.restFrame = unitFrame(rest.R);
    rest.parentFrame = unitFrame(A);
    // The w of 1 lets the parent's translation take effect.
    rest.Tr = swTimes(Vector4(r.x(), r.y(), r.z(), 1.0f), A);
    rest.tipDistance = p.tipLength > 0.0f ? p.tipLength * kSwingTipUnits : kSwingTipUnits;
    // Row 0 is not normalized, so a scaled rest matrix moves the tip out by the same scale. A tip
    // length of zero or less counts as one unit of kSwingTipUnits.
    rest.Tt = swAdd(rest.R.row(3), swScale(rest.R.row(0), rest.tipDistance));
    return rest;
}

void addGravity(const CSwingParamStd& p, Vector4& V, float dt, float gravityScale) {
    // The scale acts through its square root and must not be negative: gravity 1, scale 4 and dt
    // 0.02 add 1 x 2 x 100 x 0.02 = 4 to y.
    V.y() += float(p.gravity) * std::sqrt(gravityScale) * kGravityUnits * dt;
}

// Types 1 and 2: the bone position under the parent's angle limits at a fixed distance.
void solveParentLimited(CSwingParamStd& p, float dt, float g, Matrix4& O, const Matrix4& A, Vector4& X, Vector4& V,
                        const SwingRest& rest, bool full) {
    addGravity(p, V, dt, g);
    // Wind moves a copy, so X still marks the start of the step when the displacement is taken
    // from it further down.
    Vector4 windX = X;
    applyWind(p, windX, dt);
    const float k = noiseStiffnessFactor(p, float(p.stiffness));
    V = swAdd(V, swScale(swSub(rest.Tr, X), k));
    const Vector4 q = swAdd(windX, swScale(V, dt));
    if (!full) {
        const bool wideA = p.angleLimits[0] + p.angleLimits[1] > 180.0f;
        const bool wideB = p.angleLimits[2] + p.angleLimits[3] > 180.0f;
        // When just one of the two limit pairs opens wider than 180 degrees, for example 100 + 100
        // against 30 + 30, the step ends here: V has been updated and O keeps its matrix.
        if (wideA != wideB)
            return;
    }
    SwingComponents k3 = componentsIn(rest.parentFrame, q);
    limitAnglesImpl(p, k3.c[0], k3.c[1], k3.c[2], k3.length, full);
    // Distance of the bone from its parent in the rest pose; holding it keeps the limited point
    // from stretching the bone.
    const float restDistance = swLength3(swSub(A.row(3), rest.Tr));
    const Vector4 point = fixLength(rest.parentFrame, pointOf(rest.parentFrame, k3), restDistance);
    // V becomes the displacement of this step, wind and limits included, and feeds the next step.
    V = Vector4(point.x() - X.x(), point.y() - X.y(), point.z() - X.z(), point.w());
    O.row(3) = point;
}

void solveOffsetBox(CSwingParamStd& p, float dt, float g, Matrix4& O, Vector4& X, Vector4& V, const SwingRest& rest,
                    bool damped) {
    if (dt > 0.0f) {
        addGravity(p, V, dt, g);
        Vector4 windX = X;
        applyWind(p, windX, dt);
        const float k = noiseStiffnessFactor(p, float(p.stiffness));
        V = swAdd(V, swScale(swSub(rest.R.row(3), X), k));
        const Vector4 q = swAdd(windX, swScale(V, dt));
        // The whole rest matrix is taken so that rotation and scale follow the rest pose; the
        // translation is replaced at the end.
        O = rest.R;
        SwingComponents k3 = componentsIn(rest.restFrame, q);
        clampOffsets(p, k3.c[0], k3.c[1], k3.c[2]);
        const Vector4 point = pointOf(rest.restFrame, k3);
        V = Vector4(point.x() - X.x(), point.y() - X.y(), point.z() - X.z(), 1.0f);
        if (damped)
            damp(V, dt, p);
        X = Vector4(point.x(), point.y(), point.z(), 1.0f);
    }
    // With a dt of zero or less just the stored position is written, and the rest of O stays as
    // passed in.
    O.row(3) = X;
}

void solveTip(CSwingParamStd& p, float dt, float g, Matrix4& O, Vector4& X, Vector4& V, const SwingRest& rest,
              bool damped) {
    addGravity(p, V, dt, g);
    Vector4 point = X;
    if (dt > 0.0f) {
        Vector4 windX = X;
        applyWind(p, windX, dt);
        const float k = noiseStiffnessFactor(p, float(p.stiffness));
        // The boost stiffens the pull toward the rest tip after the bone has pressed against a
        // limit; values below 1 count as 1.
        float kBoosted = std::max(p.limitBoost, 1.0f) * k;
        if (damped)
            kBoosted *= dt;
        V = swAdd(V, swScale(swSub(rest.Tt, X), kBoosted));
        // The boost used above decays by 0.25 per step before limitAngles may raise it again, so
        // what is added in this step acts in the next one.
        p.limitBoost = p.limitBoost > 1.0f ? p.limitBoost - kBoostDecay : 1.0f;
        // Without stiffness there is no pull to strengthen, so the boost is reset.
        if (k == 0.0f)
            p.limitBoost = 1.0f;
        O.row(3) = rest.R.row(3);
        const Vector4 q = swAdd(windX, swScale(V, dt));
        SwingComponents k3 = componentsIn(rest.restFrame, q);
        limitAngles(p, k3.c[0], k3.c[1], k3.c[2], k3.length);
        // Distance from bone to rest tip; the new tip is put back on this radius after the angle
        // limits.
        const float restDistance = swLength3(swSub(rest.R.row(3), rest.Tt));
        point = fixLength(rest.restFrame, pointOf(rest.restFrame, k3), restDistance);
        V = Vector4(point.x() - X.x(), point.y() - X.y(), point.z() - X.z(), point.w());
        if (damped)
            damp(V, dt, p);
    }
    // Runs for a zero dt too: the old tip is aimed at again so that O follows a rest pose that has
    // moved.
    aimAxisX(point, rest.R, O);
    X = point;
}

void solveExtension(CSwingParamStd& p, float dt, float g, Matrix4& O, Vector4& X, Vector4& V, const SwingRest& rest,
                    bool damped) {
    if (dt > 0.0f) {
        const Vector4 extensionBefore = p.extensionPoint;
        addGravity(p, V, dt, g);
        const float k = noiseStiffnessFactor(p, float(p.stiffness));
        Vector4 windX = X;
        applyWind(p, windX, dt);
        V = swAdd(V, swScale(swSub(rest.R.row(3), X), k));

        // This second wind call advances the ring index again, so the extension point can meet a
        // different wind entry than the bone. Swapping the calls would change the motion of both.
        applyWind(p, p.extensionPoint, dt);
        p.extensionVelocity =
            swAdd(p.extensionVelocity, swScale(swSub(rest.Tt, p.extensionPoint), float(p.extensionStiffness)));
        p.extensionPoint = swAdd(p.extensionPoint, swScale(p.extensionVelocity, dt));

        const Vector4 q = swAdd(windX, swScale(V, dt));
        SwingComponents k3 = componentsIn(rest.restFrame, q);
        // The bone's position is held in the offset box, while the extension point below is held
        // by the angle limits; both are measured in the same rest frame.
        clampOffsets(p, k3.c[0], k3.c[1], k3.c[2]);
        const Vector4 n = pointOf(rest.restFrame, k3);
        V = Vector4(n.x() - X.x(), n.y() - X.y(), n.z() - X.z(), 1.0f);
        X = Vector4(n.x(), n.y(), n.z(), 1.0f);
        O.row(3) = X;

        SwingComponents e3 = componentsIn(rest.restFrame, p.extensionPoint);
        limitAngles(p, e3.c[0], e3.c[1], e3.c[2], e3.length);
        const float restDistance = swLength3(swSub(rest.R.row(3), rest.Tt));
        p.extensionPoint = fixLength(rest.restFrame, pointOf(rest.restFrame, e3), restDistance);

        p.extensionVelocity = swSub(extensionBefore, p.extensionPoint);
        p.extensionVelocity.w() = extensionBefore.w();
        if (damped) {
            damp(V, dt, p);
            damp(p.extensionVelocity, dt, p);
        }
    }
    // aimAxisX overwrites the whole matrix, translation included, so the position is saved and put
    // back around it.
    const Vector4 position = O.row(3);
    aimAxisX(p.extensionPoint, rest.R, O);
    O.row(3) = position;
}

void solveDampedPoint(const CSwingParamStd& p, float dt, int32_t flag, Matrix4& O, Vector4& X, Vector4& V,
                      const SwingRest& rest) {
    // A point that is zero in all four components, w included, counts as not yet started and is
    // placed on the bone.
    const bool zero = X.x() == 0.0f && X.y() == 0.0f && X.z() == 0.0f && X.w() == 0.0f;
    if (zero || flag != 0) {
        X = O.row(3);
        return;
    }
    if (dt > 0.0f) {
        Vector4 d = swSub(rest.Tr, X);
        const float l = swLength3(d);
        // Farther than 2.5 from the rest position, the offset is cut to that length and the point
        // is set that far from the bone's current position, keeping its direction.
        if (l > kType0Reach) {
            d = swScale(d, kType0Reach / l);
            const Vector4& bone = O.row(3);
            X = Vector4(bone.x() - d.x(), bone.y() - d.y(), bone.z() - d.z(), bone.w());
        }
        const float s = float(p.stiffness);
        // Keeps a tenth of the old motion and adds a hundredth of the pull: stiffness 20 with an
        // offset of 2.5 from standstill gives 0.5. The extra 1 on y is a steady push of 0.01 per
        // step. dt just gates the step and does not scale it.
        V.x() = kType0Keep * V.x() + kType0Pull * (s * d.x());
        V.y() = kType0Keep * V.y() + kType0Pull * (s * d.y() + 1.0f);
        V.z() = kType0Keep * V.z() + kType0Pull * (s * d.z());
        X.x() += V.x();
        X.y() += V.y();
        X.z() += V.z();
    }
    O.row(3) = X;
}

} // namespace

// The components are changed in place, and length must be the distance measured before limiting.
// Remembered angles and boost are updated, so a step should call this once per limited point.
void limitAngles(CSwingParamStd& p, float& c0, float& c1, float& c2, float length) {
    limitAnglesImpl(p, c0, c1, c2, length, true);
}

void applyWind(CSwingParamStd& p, Vector4& point, float dt) {
    const uint32_t steps = swingWindSteps(dt);
    if (p.windRing == nullptr || p.windRingSize == 0)
        return;
    // The sum is formed in 64 bits so it cannot wrap before the modulo.
    p.windReadIndex = uint32_t((uint64_t(p.windReadIndex % p.windRingSize) + steps) % p.windRingSize);
    // The delay comes from the swing file: any value lands inside the ring.
    const int64_t size = p.windRingSize;
    // The remainder keeps the sign of the dividend, hence the correction after it. With a ring of
    // 8, index 6 and 3 steps give read index 1; a delay of 4 gives -3, which becomes 5.
    int64_t index = (int64_t(p.windReadIndex % p.windRingSize) - int64_t(p.windDelaySteps)) % size;
    if (index < 0)
        index += size;
    const Vector4& entry = p.windRing[index];
    // Points into the ring itself, so it is valid no longer than the ring's memory.
    p.currentWind = &entry;
    // A resistance of 1 or more cancels the wind, and a negative one does not amplify it.
    const float f = std::clamp(1.0f - p.windResistance, 0.0f, 1.0f);
    const float k = kWindUnits * f * dt;
    point.x() -= entry.x() * k;
    point.y() -= entry.y() * k;
    point.z() -= entry.z() * k;
}

void aimAxisX(const Vector4& target, const Matrix4& R, Matrix4& O) {
    Matrix4 inverse;
    // Without an inverse the target cannot be expressed in the rest frame, so the bone keeps its
    // rest orientation.
    if (!Matrix4::inverse(&inverse, R)) {
        O = R;
        return;
    }
    // The target's w scales the inverse's translation, so it has to be 1 for the result to be
    // relative to the bone's origin.
    const Vector4 local = swTimes(target, inverse);
    const Vector4 u = swNormalized3(local);
    // A target on the origin itself gives no direction to aim at.
    if (u.x() == 0.0f && u.y() == 0.0f && u.z() == 0.0f) {
        O = R;
        return;
    }
    Quaternion q;
    Quaternion::fromArc(&q, Vector3(1.0f, 0.0f, 0.0f), Vector3(u.x(), u.y(), u.z()));
    Matrix4 turn;
    Quaternion::toMatrix(&turn, q);
    // The turn happens in the bone's local space, before R. A target already on the local x axis
    // gives no turn, and O equals R.
    Matrix4::multiply(&O, turn, R);
}

void clampOffsets(const CSwingParamStd& p, float& c0, float& c1, float& c2) {
    float* c[3] = {&c0, &c1, &c2};
    for (int axis = 0; axis < 3; ++axis) {
        // Limits come in pairs per axis, both stored as sizes, and a negative one leaves its side
        // open. With 5 and 2, an offset of 7 becomes 5 and -3 becomes -2.
        const float positive = p.offsetLimits[2 * axis];
        const float negative = p.offsetLimits[2 * axis + 1];
        float& v = *c[axis];
        if (v > kSwingEpsilon && positive >= 0.0f)
            v = std::min(v, positive);
        else if (v < -kSwingEpsilon && negative >= 0.0f)
            v = std::max(v, -negative);
    }
}

float noiseStiffnessFactor(CSwingParamStd& p, float value) {
    // Each call moves the noise forward, so calling twice in a step would run it at double speed.
    p.noisePhase += p.noiseRate > 0.0f ? uint32_t(swingWholeSteps(p.noiseRate)) : 0u;
    const float q = p.noiseRate > 0.0f ? gradientNoise3(p.noiseSeed * 100.0f, 0.456f, float(p.noisePhase) / 1000.0f)
                                       : 0.0f;
    // Returns the value itself scaled up, never a smaller one in size: 8 with noise of -0.25 gives
    // 10. A noise rate of zero or less returns it unchanged.
    return value * (std::fabs(q) + 1.0f);
}

void swingSolve(CSwingParamStd& p, float dt, float gravityScale, int32_t flag, Matrix4& O, const Matrix4& A,
                Vector4& X, const Vector4& r, Vector4& V, bool firstFrame, const Matrix4& Lr) {
    // The stored state is relative to the parent and is carried into world space once. Clearing
    // the flag matters, as a second pass would apply A again.
    if (p.rebasePending != 0) {
        X = swTimes(X, A);
        V = swTimes(V, A);
        p.extensionPoint = swTimes(p.extensionPoint, A);
        p.extensionVelocity = swTimes(p.extensionVelocity, A);
        p.rebasePending = 0;
    }
    const SwingRest rest = restOf(p, A, r, Lr);
    const uint8_t type = p.solverType;
    // Handled before the reset below because it treats flag in its own way and ignores firstFrame.
    if (type == 0) {
        solveDampedPoint(p, dt, flag, O, X, V, rest);
        return;
    }
    // These types have no solver; O stays as passed, though a pending rebase has been done.
    if (type == 5 || type > 9)
        return;
    // A reset clears the motion and puts the state on the rest pose without simulating. Types 1
    // and 2 write the position to O, the others set X and leave O to the caller.
    if (flag != 0 || firstFrame) {
        const Vector4 zero(0.0f, 0.0f, 0.0f, 0.0f);
        V = zero;
        switch (type) {
        case 1:
        case 2:
            O.row(3) = rest.Tr;
            break;
        case 3:
        case 8:
            X = rest.R.row(3);
            break;
        case 4:
        case 7:
            X = rest.Tt;
            break;
        default: // 6 and 9
            X = rest.R.row(3);
            p.extensionPoint = rest.Tt;
            p.extensionVelocity = zero;
            break;
        }
        return;
    }
    switch (type) {
    case 1:
        solveParentLimited(p, dt, gravityScale, O, A, X, V, rest, false);
        break;
    case 2:
        solveParentLimited(p, dt, gravityScale, O, A, X, V, rest, true);
        break;
    case 3:
    case 8:
        // Paired types share a solver; the higher number of each pair, 7, 8 or 9, turns on
        // damping.
        solveOffsetBox(p, dt, gravityScale, O, X, V, rest, type == 8);
        break;
    case 4:
    case 7:
        solveTip(p, dt, gravityScale, O, X, V, rest, type == 7);
        break;
    default: // 6 and 9
        solveExtension(p, dt, gravityScale, O, X, V, rest, type == 9);
        break;
    }
}

} // namespace vxgl
