// Rotation quaternions x, y, z, w (w the scalar part) with Hamilton products. A unit quaternion q
// rotates v as q v q*, and its matrix is laid out for row vectors: v x toMatrix(q) = q v q*.
#pragma once

#include "vxgl/math/Vector.h"

class Matrix4;

class Quaternion {
public:
    Quaternion() = default;
    Quaternion(float x, float y, float z, float w) : m_f{x, y, z, w} {}

    float& x() { return m_f[0]; }
    float& y() { return m_f[1]; }
    float& z() { return m_f[2]; }
    float& w() { return m_f[3]; }
    float x() const { return m_f[0]; }
    float y() const { return m_f[1]; }
    float z() const { return m_f[2]; }
    float w() const { return m_f[3]; }

    // The same rotation as Matrix4::setEulerAngles (X, then Y, then Z).
    static void setEulerAngles(Quaternion* out, const Vector3& angles);
    // Rotation matrix, translation 0, M33 = 1.
    static void toMatrix(Matrix4* out, const Quaternion& q);
    // The rotation of the upper 3x3 of a rotation matrix (row-vector layout, as toMatrix writes it).
    // The sign is fixed: w > 0 when m00 + m11 + m22 > 0; otherwise the component of the largest
    // diagonal element (the first of equal ones) is positive. Stored rotations rely on this sign.
    static void fromRotationMatrix(Quaternion* out, const Matrix4& m);
    // Shortest rotation turning unit vector a onto unit vector b; opposite vectors give a half
    // turn about an axis perpendicular to a.
    static void fromArc(Quaternion* out, const Vector3& a, const Vector3& b);
    // Hamilton product a b: toMatrix(a b) = toMatrix(b) x toMatrix(a), b's rotation applied last.
    static void multiply(Quaternion* out, const Quaternion& a, const Quaternion& b);
    // q over its length; no zero test.
    static void normalize(Quaternion* out, const Quaternion& q);

    // Rotation vector (axis times angle, w 0) of a unit quaternion and back. fromRotationVector of a
    // vector no longer than 1.1920929e-05 gives (v / 2, cos(|v| / 2)).
    static void toRotationVector(Vector4* out, const Quaternion& q);
    static void fromRotationVector(Quaternion* out, const Vector3& v);

    static float dot(const Quaternion& a, const Quaternion& b) {
        return a.m_f[0] * b.m_f[0] + a.m_f[1] * b.m_f[1] + a.m_f[2] * b.m_f[2] + a.m_f[3] * b.m_f[3];
    }

private:
    float m_f[4];
};
static_assert(sizeof(Quaternion) == 16);

// Spherical interpolation the shorter way round, with polynomial sine weights; not renormalised.
void slerpQuaternion(Quaternion* out, const Quaternion& a, const Quaternion& b, float t);
// x, y, z of out = q v q*; the fourth float of out is v's.
void rotateByQuaternion(Vector3* out, const Quaternion& q, const Vector3& v);
