// The 4x4 float matrix every transform of the program travels in. Row-major (element (r, c) is
// float 4r + c) with row vectors: p' = p x M, rows 0 to 2 are the images of the axes and row 3 the
// translation; A x B applies A first. Euler angles are applied X, then Y, then Z.
//
// Every operation reads all its inputs before it writes its output, so out may be an input.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vxgl/math/Vector.h"

class Quaternion;

class Matrix4 {
public:
    // Leaves the floats uninitialised.
    Matrix4() = default;
    Matrix4(const Vector4& r0, const Vector4& r1, const Vector4& r2, const Vector4& r3) : m_rows{r0, r1, r2, r3} {}

    static const Matrix4& identity();

    float* raw() { return m_rows[0].raw(); }
    const float* raw() const { return m_rows[0].raw(); }
    float& at(int r, int c) { return m_rows[r][c]; }
    float at(int r, int c) const { return m_rows[r][c]; }
    Vector4& row(int r) { return m_rows[r]; }
    const Vector4& row(int r) const { return m_rows[r]; }
    // Row 3 as x, y, z. Read-only: writing a Vector3 over the row would also write its fourth float
    // (0) into M33; setTranslation keeps M33.
    Vector3 translation() const { return Vector3(m_rows[3][0], m_rows[3][1], m_rows[3][2]); }
    void setTranslation(const Vector3& t) {
        m_rows[3][0] = t[0];
        m_rows[3][1] = t[1];
        m_rows[3][2] = t[2];
    }

    // Identity with row 3 = (t, 1).
    static void makeTranslation(Matrix4* out, const Vector3& t);
    // This matrix becomes the rotation about Y (+Z turns towards +X for a positive angle).
    void setRotationY(float angle);
    static Matrix4 makeRotationY(float angle);
    // out = Rx x Ry x Rz of the angles, no translation.
    static void setEulerAngles(Matrix4* out, const Vector3& angles);
    // The rotation of setEulerAngles with the translation in the last row; the w of both inputs
    // is not read.
    static void setEulerAnglesTranslation(Matrix4* out, const Vector4& angles, const Vector4& translation);
    static void setEulerXYZTranslation(Matrix4* out, float x, float y, float z, const Vector4& translation);
    // Columns 0 to 2 of out = M x R(angles); column 3 copied from M.
    static void rotateEuler(Matrix4* out, const Matrix4& m, const Vector3& angles);
    // out = M x diag(s, 1).
    static void scale(Matrix4* out, const Matrix4& m, const Vector3& s);
    // out = M x T(t).
    static void translate(Matrix4* out, const Matrix4& m, const Vector3& t);
    // out = v x M over all sixteen elements.
    static void transformVector4(Vector4* out, const Matrix4& m, const Vector4& v);
    // Direction transform: (v.x, v.y, v.z) x the upper 3x3 (no translation); the fourth float of
    // the result is v's.
    static Vector3 transform(const Matrix4& m, const Vector3& v);
    static void transformInto(Vector3* out, const Matrix4& m, const Vector3& v);
    static void transpose(Matrix4* out, const Matrix4& m);
    // out = a x b (a applied first).
    static void multiply(Matrix4* out, const Matrix4& a, const Matrix4& b);

    // General inverse by cofactors. A singular matrix (determinant exactly 0, or a determinant
    // that is not finite) answers false and leaves out untouched.
    static bool inverse(Matrix4* out, const Matrix4& m);
    // Inverse of the upper 3x3; out's translation becomes 0 and column 3 (0, 0, 0, 1). A
    // determinant of exactly 0 leaves out untouched.
    static void inverse3x3(Matrix4* out, const Matrix4& m);
    // Inverse of an affine matrix (column 3 of m ignored). A determinant of exactly 0 leaves out
    // untouched.
    static void invertAffine(Matrix4* out, const Matrix4& m);
    // Inverse of a rotation plus translation: transposed 3x3 and the translation taken back.
    static void invertOrthonormal(Matrix4* out, const Matrix4& m);
    // Upper 3x3 of out = 3x3 of b times 3x3 of a (b applied first); translation 0.
    static void multiply3x3(Matrix4* out, const Matrix4& a, const Matrix4& b);

    // out = S x toMatrix(q) with row 3 = (t, 1); q is used as it is, not normalised.
    static void composeScaleRotationTranslation(Matrix4* out, const Vector3& s, const Quaternion& q, const Vector3& t);
    // out = toMatrix(q) with row 3 = (t, 1); column 3 of rows 0 to 2 is 0. q is used as it is.
    static void composeRotationTranslation(Matrix4* out, const Quaternion& q, const Vector3& t);
    // Orthonormal frame: row 2 along forward, row 0 along up x forward, row 1 completing it, row 3
    // the position. No test for a zero forward or an up hint parallel to it.
    static void fromAxes(Matrix4* out, const Vector3& forward, const Vector3& up, const Vector3& position);
    void orthonormalize();
    static void orthonormalize(Matrix4* out, const Matrix4& m);
    // out = S x R(angles) with row 3 = (t, 1): the rotation rows of setEulerAngles, row i scaled by
    // s component i.
    static void composeScaleEulerTranslation(Matrix4* out, const Vector3& s, const Vector3& angles, const Vector3& t);
    // The pose between two: q = slerpQuaternion(q0, q1, w), scale and translation (1 - w) a + w b.
    // The rotation rows use 2 / |q|^2 in place of 2, so a quaternion not of unit length still
    // gives a pure rotation; rows scaled by s, row 3 = t.
    static void composeBlended(Matrix4* out, const Vector3& s0, const Vector3& s1, const Quaternion& q0,
                               const Quaternion& q1, const Vector3& t0, const Vector3& t1, float w);
    // The same with Euler angles blended linearly.
    static void composeBlendedEuler(Matrix4* out, const Vector3& s0, const Vector3& s1, const Vector3& e0,
                                    const Vector3& e1, const Vector3& t0, const Vector3& t1, float w);
    // Rotation by angle (radians) about axis (normalised here), translation 0. A zero axis gives
    // the identity. Uses the exact sine and cosine.
    static void rotationAxis(Matrix4* out, const Vector3& axis, float angle);
    // Rotation about v / |v| by |v|; the identity when |v| is at most kRotationVectorEpsilon.
    static void fromRotationVector(Matrix4* out, const Vector3& v);
    static constexpr float kRotationVectorEpsilon = 1.1920929e-05f;

    // Scale compensation of a bone hierarchy. During the pass each matrix keeps its axis rows
    // normalised and its accumulated axis scales in its w column (elements [0..2][3]).
    // normalizeAxesAccumulateScale: when root is given its axis rows are normalised and their
    // lengths stored in its w column (else the factors are 1); bones[first] is normalised and its w
    // column set to its own lengths times root's; every following bone k (first + 1 .. first +
    // count - 1) gets its own lengths times its parent's w column. parentOf(k) reads an int32 at
    // parents + k x parentStride bytes; a parent that is not before k counts as none (factors 1).
    static void normalizeAxesAccumulateScale(Matrix4* bones, uint32_t first, uint32_t count, const int32_t* parents,
                                             size_t parentStride, Matrix4* root);
    // out = K' x P', P' = parent with w column cleared, K' = child with w column cleared and row 3
    // scaled by the parent's w column; out's w column becomes the child's on entry.
    static void multiplyScaleCompensated(Matrix4* out, const Matrix4& child, const Matrix4& parent);
    // Axis row i of every matrix times its w element i; the w column becomes 0.
    static void restoreAxisScales(Matrix4* matrices, uint32_t count);

    // The Euler angles of a rotation matrix, so that setEulerAngles gives the matrix back.
    static void toEulerAngles(Vector3* out, const Matrix4& m);

    // Right-handed view matrix: the camera looks down its -Z. Answers false and leaves out
    // untouched when eye equals at or up is parallel to the view direction.
    static bool lookAtRH(Matrix4* out, const Vector3& eye, const Vector3& at, const Vector3& up);
    // Right-handed projection with depth 0 at zNear and 1 at zFar (clip z over w). Answers false
    // and leaves out untouched unless 0 < fovY < pi, aspect > 0 and zNear, zFar are positive and
    // different.
    static bool perspectiveFovRH(Matrix4* out, float fovY, float aspect, float zNear, float zFar);

    // All sixteen floats compared exactly.
    static bool isEqual(const Matrix4& a, const Matrix4& b);

private:
    Vector4 m_rows[4];
};
static_assert(sizeof(Matrix4) == 64);
