// Quaternion operations, spherical interpolation and vector rotation.
#include "vxgl/math/Quaternion.h"

#include <algorithm>
#include <cmath>

#include "vxgl/math/Matrix4.h"

namespace {

// Cross-product components this small count as zero when telling parallel vectors apart.
constexpr float kArcParallelEps = 1.1920929e-05f;
// Dot products below this count as opposite vectors.
constexpr float kArcOppositeDot = -0.9988079f;
// Inside (-kSlerpPolyLimit, kSlerpPolyLimit) the polynomial sine weights are used; outside, the
// inputs are nearly parallel and plain linear weights are as good.
constexpr float kSlerpPolyLimit = 0.9f;

} // namespace

// Works from half-angle sines and cosines. The closed form equals multiply(z turn, multiply(y
// turn, x turn)), so a vector is turned about x first, then y, then z, all about fixed axes.
// Angles are in radians: (pi/2, 0, 0) gives about (0.707, 0, 0, 0.707).
void Quaternion::setEulerAngles(Quaternion* out, const Vector3& angles) {
    float sx, cx, sy, cy, sz, cz;
    sinCos(angles[0] * 0.5f, &sx, &cx);
    sinCos(angles[1] * 0.5f, &sy, &cy);
    sinCos(angles[2] * 0.5f, &sz, &cz);
    *out = Quaternion(sx * cy * cz - cx * sy * sz, cx * sy * cz + sx * cy * sz, cx * cy * sz - sx * sy * cz,
                      cx * cy * cz + sx * sy * sz);
}

// Each of the first three Vector4s is the image of one basis axis under rotateByQuaternion. A
// quarter turn about z has z = w = 0.707, so the first is (0, 1, 0, 0). q must have unit length,
// since nothing here divides by it.
void Quaternion::toMatrix(Matrix4* out, const Quaternion& q) {
    float x = q.x(), y = q.y(), z = q.z(), w = q.w();
    *out = Matrix4(Vector4(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + z * w), 2.0f * (x * z - y * w), 0.0f),
                   Vector4(2.0f * (x * y - z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + x * w), 0.0f),
                   Vector4(2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y), 0.0f),
                   Vector4(0.0f, 0.0f, 0.0f, 1.0f));
}

void Quaternion::fromRotationMatrix(Quaternion* out, const Matrix4& m) {
    const float m00 = m.at(0, 0), m11 = m.at(1, 1), m22 = m.at(2, 2);
    // For a pure rotation this sum is 4w², so the test below asks whether |w| exceeds one half,
    // which keeps the divisor s = 4|w| above 2.
    const float trace = m00 + m11 + m22 + 1.0f;
    if (trace > 1.0f) {
        const float s = 2.0f * std::sqrt(trace);
        *out = Quaternion((m.at(1, 2) - m.at(2, 1)) / s, (m.at(2, 0) - m.at(0, 2)) / s, (m.at(0, 1) - m.at(1, 0)) / s,
                          0.25f * s);
        return;
    }
    // With w² at most 1/4, the largest of x, y and z has a square of at least 1/4. Solving for
    // that one first keeps s at 2 or more. A half turn about x has diagonal 1, -1, -1: s = 4 and x
    // = 1. The solved component comes out positive, so w may be negative here.
    int largest = 0;
    if (m11 > m00)
        largest = 1;
    if (m22 > m.at(largest, largest))
        largest = 2;
    if (largest == 0) {
        const float s = 2.0f * std::sqrt(1.0f + m00 - m11 - m22);
        *out = Quaternion(0.25f * s, (m.at(0, 1) + m.at(1, 0)) / s, (m.at(0, 2) + m.at(2, 0)) / s,
                          (m.at(1, 2) - m.at(2, 1)) / s);
    } else if (largest == 1) {
        const float s = 2.0f * std::sqrt(1.0f + m11 - m00 - m22);
        *out = Quaternion((m.at(0, 1) + m.at(1, 0)) / s, 0.25f * s, (m.at(1, 2) + m.at(2, 1)) / s,
                          (m.at(2, 0) - m.at(0, 2)) / s);
    } else {
        const float s = 2.0f * std::sqrt(1.0f + m22 - m00 - m11);
        *out = Quaternion((m.at(0, 2) + m.at(2, 0)) / s, (m.at(1, 2) + m.at(2, 1)) / s, 0.25f * s,
                          (m.at(0, 1) - m.at(1, 0)) / s);
    }
}

// Expects unit vectors: c is then the axis times the sine of the angle, and d its cosine.
void Quaternion::fromArc(Quaternion* out, const Vector3& a, const Vector3& b) {
    Vector3 c = Vector3::cross(a, b);
    float d = Vector3::dot(a, b);
    auto small = [](float v) { return -kArcParallelEps <= v && v <= kArcParallelEps; };
    bool parallel = small(c[0]) && small(c[1]) && small(c[2]);
    // Rounding can push d just past 1. Zero vectors also end here, as parallel with d = 0, and
    // give the identity.
    if (d > 1.0f || (parallel && d >= 0.0f)) {
        *out = Quaternion(0.0f, 0.0f, 0.0f, 1.0f);
        return;
    }
    if (parallel || d < kArcOppositeDot) {
        // Half turn about an axis perpendicular to a: cross a with the basis axis it is least
        // aligned with.
        float ax = std::fabs(a[0]), ay = std::fabs(a[1]), az = std::fabs(a[2]);
        Vector3 e;
        if (ax < ay)
            e = ax < az ? Vector3(1, 0, 0) : Vector3(0, 0, 1);
        else
            e = ay < az ? Vector3(0, 1, 0) : Vector3(0, 0, 1);
        // For a = (1, 0, 0) the choice falls on z and the axis is (0, 1, 0). The turn takes a to
        // exactly -a, which stands in for b within about 2.8 degrees of opposite.
        Vector3 axis = Vector3::cross(e, a).normalize();
        *out = Quaternion(axis[0], axis[1], axis[2], 0.0f);
        return;
    }
    // s is the cosine of the half angle, and dividing c by 2s turns its sine into that of the half
    // angle. The opposite case has already left, so s stays clear of zero.
    float s = std::sqrt(0.5f * (1.0f + d));
    float k = 1.0f / (2.0f * s);
    *out = Quaternion(c[0] * k, c[1] * k, c[2] * k, s);
}

// The product applies b first, then a. The result is complete before it is stored, so out may be a
// or b.
void Quaternion::multiply(Quaternion* out, const Quaternion& a, const Quaternion& b) {
    *out = Quaternion(a.x() * b.w() + b.x() * a.w() + (a.y() * b.z() - a.z() * b.y()),
                      a.y() * b.w() + b.y() * a.w() + (a.z() * b.x() - a.x() * b.z()),
                      a.z() * b.w() + b.z() * a.w() + (a.x() * b.y() - a.y() * b.x()),
                      a.w() * b.w() - (a.x() * b.x() + a.y() * b.y() + a.z() * b.z()));
}

// q must not be zero, as its length is a divisor.
void Quaternion::normalize(Quaternion* out, const Quaternion& q) {
    float inv = 1.0f / std::sqrt(dot(q, q));
    *out = Quaternion(q.x() * inv, q.y() * inv, q.z() * inv, q.w() * inv);
}

void Quaternion::toRotationVector(Vector4* out, const Quaternion& q) {
    // The shorter of the two turns: q and -q are the same rotation.
    const float sign = q.w() < 0.0f ? -1.0f : 1.0f;
    const float x = q.x() * sign, y = q.y() * sign, z = q.z() * sign, w = std::min(q.w() * sign, 1.0f);
    const float sinHalf = std::sqrt(x * x + y * y + z * z);
    // Near the identity angle / sin(angle / 2) tends to 2.
    const float k = sinHalf > kArcParallelEps ? 2.0f * std::atan2(sinHalf, w) / sinHalf : 2.0f;
    *out = Vector4(x * k, y * k, z * k, 0.0f);
}

// Inverse of toRotationVector: direction is the axis, length the angle in radians. Below the
// threshold sin(angle / 2) / angle is replaced by its limit 0.5, so a zero vector gives the
// identity instead of 0 / 0.
void Quaternion::fromRotationVector(Quaternion* out, const Vector3& v) {
    const float angle = v.length();
    const float c = std::cos(angle * 0.5f);
    if (angle <= kArcParallelEps) {
        *out = Quaternion(v[0] * 0.5f, v[1] * 0.5f, v[2] * 0.5f, c);
        return;
    }
    const float k = std::sin(angle * 0.5f) / angle;
    *out = Quaternion(v[0] * k, v[1] * k, v[2] * k, c);
}

// The result is not renormalised: linear weights at d = 0.9 and t = 0.5 leave a length of about
// 0.975.
void slerpQuaternion(Quaternion* out, const Quaternion& a, const Quaternion& b, float t) {
    float d = Quaternion::dot(a, b);
    float wa = 1.0f - t;
    float wb = t;
    if (-kSlerpPolyLimit < d && d < kSlerpPolyLimit) {
        // acos(d) by its series, folded to the angle of |d|, then sin(k theta) / sin(theta) by
        // fifth-order polynomials sharing one denominator.
        float d2 = d * d;
        float theta =
            kHalfPi - d * (1.0f + d2 * (0.16666667f + d2 * (0.075f + d2 * (0.04464286f + 0.041791946f * d2))));
        // For d = -0.5 the series gives 2.094, folded to 1.047.
        if (theta >= kHalfPi)
            theta = kPi - theta;
        float tt = theta * theta;
        float k = 1.0f / (120.0f + tt * (tt - 20.0f));
        float u = 1.0f - t;
        // The common factor theta cancels, so at t = 0 wa is 1 up to rounding and wb is 0. For d =
        // 0 and t = 0.5 both are about 0.704, against an exact 0.707.
        wa = u * (120.0f + u * u * tt * (u * u * tt - 20.0f)) * k;
        wb = t * (120.0f + t * t * tt * (t * t * tt - 20.0f)) * k;
    }
    // Negating b keeps its rotation but takes the shorter way round, so t = 1 then yields -b.
    if (d < 0.0f)
        wb = -wb;
    *out = Quaternion(wa * a.x() + wb * b.x(), wa * a.y() + wb * b.y(), wa * a.z() + wb * b.z(),
                      wa * a.w() + wb * b.w());
}

void rotateByQuaternion(Vector3* out, const Quaternion& q, const Vector3& v) {
    float qx = q.x(), qy = q.y(), qz = q.z(), qw = q.w();
    float vx = v[0], vy = v[1], vz = v[2];
    // h, m, l are the vector part of q * v and -b its scalar part; multiplying by the conjugate of
    // q finishes the turn. A non-unit q also scales the result by its squared length.
    float h = qw * vx + qy * vz - qz * vy;
    float m = qw * vy + qz * vx - qx * vz;
    float l = qw * vz + qx * vy - qy * vx;
    float b = qx * vx + qy * vy + qz * vz;
    // Read before out is written, so the fourth component survives even when out is v itself.
    float w = v[3];
    out->set(qw * h + qy * l - qz * m + qx * b, qw * m + qz * h - qx * l + qy * b, qw * l + qx * m - qy * h + qz * b);
    (*out)[3] = w;
}
