// The cloth solvers' shared position corrections.
#include "vxgl/cloth/ClothConstraints.h"

#include <algorithm>
#include <cmath>

#include "ClothMath.h"
#include "vxgl/math/ScalarMath.h"

namespace vxgl {

using namespace cloth_math;

namespace {

// Cross products shorter than this make a triangle too thin to have a normal.
constexpr float kClothThinTriangle = 1.1920929e-05f;

// Adds or removes at most one full turn. Differences of two atan2 angles lie within two pi of
// zero, so one step is enough: 3.0 - (-3.0) = 6.0 becomes about -0.283.
float wrapAngleOnce(float d) {
    if (d > kClothPi)
        return d - kClothTwoPi;
    if (d < -kClothPi)
        return d + kClothTwoPi;
    return d;
}

} // namespace

// Moves only p along the line to q. Stiffness 1 closes the whole gap: at distance 3 and length 2,
// f is 1/3 and p moves 1 towards q. A negative f pushes p away.
void moveToDistance(Vector4* p, const Vector4& q, float length, float stiffness) {
    const Vector4 d = sub4(q, *p);
    const float s = std::sqrt(lengthSq3(d));
    // Coincident points give no direction to divide by, so p steps along +x by the full length,
    // whatever the stiffness.
    if (s <= kClothCoincidentDistance) {
        (*p)[0] += length;
        return;
    }
    const float f = (s - length) / s * stiffness;
    for (int c = 0; c < 3; ++c)
        (*p)[c] += d[c] * f;
}

// Each end takes half the correction, which keeps the midpoint in place. For coincident points
// only p moves.
void moveBothToDistance(Vector4* p, Vector4* q, float length, float stiffness) {
    const Vector4 d = sub4(*q, *p);
    const float s = std::sqrt(lengthSq3(d));
    if (s <= kClothCoincidentDistance) {
        (*p)[0] += length;
        return;
    }
    const float f = (s - length) / s * stiffness * 0.5f;
    for (int c = 0; c < 3; ++c) {
        (*p)[c] += d[c] * f;
        (*q)[c] -= d[c] * f;
    }
}

// Turns p about q without changing their distance. The blend weights hold as written only if
// direction has unit length.
void bendTowards(Vector4* p, const Vector4& q, const Vector4& direction, float stiffness) {
    const Vector4 d = sub4(*p, q);
    const float s = std::sqrt(lengthSq3(d));
    if (s <= kClothCoincidentDistance)
        return;
    Vector4 blend;
    for (int c = 0; c < 3; ++c)
        blend[c] = stiffness * direction[c] + (1.0f - stiffness) * d[c] / s;
    blend[3] = 0.0f;
    // A blend of two unit vectors is usually shorter than one, so it is renormalised before s
    // restores the distance.
    const Vector4 w = normalize3(blend);
    for (int c = 0; c < 3; ++c)
        (*p)[c] = q[c] + w[c] * s;
    (*p)[3] = q[3];
}

// Limits are offsets from rest, and gain is the share of the overshoot removed. Angle 1.0, rest
// 0.2, upper 0.5 and gain 0.5 give delta 0.8, error 0.3 and result 0.85.
float pullAngleIntoRange(float angle, float rest, float lower, float upper, float gain) {
    const float delta = wrapAngleOnce(angle - rest);
    float clamped = delta;
    if (upper <= delta)
        clamped = upper;
    else if (lower >= delta)
        clamped = lower;
    // Wrapped again because delta may have lost a turn that angle still holds; without this, an
    // angle already in range could show an error of two pi.
    const float error = wrapAngleOnce(angle - (clamped + rest));
    return angle - error * gain;
}

// Azimuth turns about the x axis, from +z towards +y; elevation is measured from +x and runs from
// 0 to pi. The length of v does not matter.
ClothDirectionAngles directionAngles(const Vector4& v) {
    return {std::atan2(v[1], v[2]), std::atan2(std::sqrt(v[1] * v[1] + v[2] * v[2]), v[0])};
}

Vector4 directionFromAngles(float azimuth, float elevation) {
    float sa, ca, se, ce;
    sinCos(azimuth, &sa, &ca);
    sinCos(elevation, &se, &ce);
    return Vector4(ce, se * sa, se * ca, 1.0f);
}

Vector4 limitDirection(const Vector4& direction, const Vector4& restDirection, const ClothAngleLimits& l) {
    const ClothDirectionAngles v = directionAngles(direction);
    const ClothDirectionAngles r = directionAngles(restDirection);
    return directionFromAngles(pullAngleIntoRange(v.azimuth, r.azimuth, l.azimuthLower, l.azimuthUpper, l.azimuthGain),
                               pullAngleIntoRange(v.elevation, r.elevation, l.elevationLower, l.elevationUpper,
                                                  l.elevationGain));
}

// The limits apply in the frame's local axes. The link length survives only if frame is a pure
// rotation in its upper 3x3, since u is not renormalised.
void limitLinkAngles(Vector4* child, const Vector4& parent, const Vector4& restDirection, const Matrix4& frame,
                     const Matrix4& frameInverse, const ClothAngleLimits& limits) {
    const Vector4 v = sub4(*child, parent);
    const float length = std::sqrt(lengthSq3(v));
    // Written as a negation so that a NaN length also returns.
    if (!(length > kClothCoincidentDistance))
        return;
    const Vector4 local = transformDirection(scale4(v, 1.0f / length), frameInverse);
    const Vector4 restLocal = transformDirection(normalize3(restDirection), frameInverse);
    const Vector4 u = transformDirection(limitDirection(local, restLocal, limits), frame);
    for (int c = 0; c < 3; ++c)
        (*child)[c] = parent[c] + u[c] * length;
    (*child)[3] = parent[3];
}

// Unsigned angle between the normals of the triangles sharing edge p1-p2: pi when they lie flat on
// opposite sides of it, 0 when folded together.
float dihedralAngle(const Vector4& p1, const Vector4& p2, const Vector4& p3, const Vector4& p4) {
    const Vector4 e = sub4(p2, p1);
    const Vector4 n1 = normalize3(cross3(e, sub4(p3, p1)));
    const Vector4 n2 = normalize3(cross3(e, sub4(p4, p1)));
    return std::acos(std::clamp(dot3(n1, n2), -1.0f, 1.0f));
}

// restAngle must follow the convention of dihedralAngle. All four points weigh the same.
void bendDihedral(Vector4* p1, Vector4* p2, Vector4* p3, Vector4* p4, float restAngle, float stiffness) {
    // Positions relative to p1, with the gradients of the angle from the published derivation.
    const Vector4 e = sub4(*p2, *p1);
    const Vector4 a = sub4(*p3, *p1);
    const Vector4 b = sub4(*p4, *p1);
    const Vector4 c1 = cross3(e, a);
    const Vector4 c2 = cross3(e, b);
    const float l1 = std::sqrt(lengthSq3(c1));
    const float l2 = std::sqrt(lengthSq3(c2));
    if (l1 < kClothThinTriangle || l2 < kClothThinTriangle)
        return;
    const Vector4 n1 = scale4(c1, 1.0f / l1);
    const Vector4 n2 = scale4(c2, 1.0f / l2);
    const float d = std::clamp(dot3(n1, n2), -1.0f, 1.0f);
    const Vector4 q3 = scale4(add4(cross3(e, n2), scale4(cross3(n1, e), d)), 1.0f / l1);
    const Vector4 q4 = scale4(add4(cross3(e, n1), scale4(cross3(n2, e), d)), 1.0f / l2);
    const Vector4 q2 = sub4(scale4(add4(cross3(a, n2), scale4(cross3(n1, a), d)), -1.0f / l1),
                            scale4(add4(cross3(b, n1), scale4(cross3(n2, b), d)), 1.0f / l2));
    // The gradients sum to zero, so the correction does not shift the points' centroid.
    const Vector4 q1 = scale4(add4(add4(q2, q3), q4), -1.0f);
    const float sum = lengthSq3(q1) + lengthSq3(q2) + lengthSq3(q3) + lengthSq3(q4);
    // Parallel normals make the gradients cancel, and the division below would be by zero; such a
    // pair is left as it is.
    if (sum <= kClothCoincidentDistance)
        return;
    // With a right angle, unit edges and rest pi, sum is 4 and f is about 0.39 times stiffness,
    // which opens the fold.
    const float f = std::sqrt(1.0f - d * d) * (restAngle - std::acos(d)) * stiffness / sum;
    Vector4* points[4] = {p1, p2, p3, p4};
    const Vector4* grads[4] = {&q1, &q2, &q3, &q4};
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c)
            (*points[i])[c] += (*grads[i])[c] * f;
}

} // namespace vxgl
