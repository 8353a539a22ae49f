// Matrix4 operations. Sines and cosines come from the fast sinCos so that every rotation of the
// program agrees with the values the game's data was made with.
#include "vxgl/math/Matrix4.h"

#include <cmath>
#include <cstring>

#include "vxgl/math/Quaternion.h"

namespace {

// Tolerances of the Euler extraction: below kEulerEps a matrix element counts as zero; inside
// the gimbal band the Y angle is taken as exactly +-pi/2.
constexpr float kEulerEps = 1.1920929e-05f;
constexpr float kGimbalLow = 0.9999881f;
constexpr float kGimbalHigh = 1.0000119f;
// Below this, cos Y is too small to read X from row 1 and row 2's last column.
constexpr float kEulerCosYSquaredMin = 0.0011920929f;

const Matrix4 kIdentity(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0), Vector4(0, 0, 0, 1));

// The 3x3 rotation of the Euler angles, rows as written out for R = Rx x Ry x Rz.
void eulerRotation(float r[3][3], const Vector3& angles) {
    // With row vectors this product turns about X first, then Y, then Z. toEulerAngles reads the
    // angles back from these same elements, so a changed sign or order here must be matched there.
    float sx, cx, sy, cy, sz, cz;
    sinCos(angles[0], &sx, &cx);
    sinCos(angles[1], &sy, &cy);
    sinCos(angles[2], &sz, &cz);
    r[0][0] = cy * cz;
    r[0][1] = cy * sz;
    r[0][2] = -sy;
    r[1][0] = sx * sy * cz - cx * sz;
    r[1][1] = sx * sy * sz + cx * cz;
    r[1][2] = sx * cy;
    r[2][0] = cx * sy * cz + sx * sz;
    r[2][1] = cx * sy * sz - sx * cz;
    r[2][2] = cx * cy;
}

// Upper 3x3 inverse by cofactors into r; false when the determinant is exactly 0.
bool inverseUpper3x3(float r[3][3], const Matrix4& m) {
    auto e = [&m](int row, int col) { return m.at(row, col); };
    // These three cofactors form the first row of the inverse before scaling and also give the
    // determinant, expanded along the first column. When it is 0, r is left unwritten.
    float c00 = e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1);
    float c01 = e(0, 2) * e(2, 1) - e(0, 1) * e(2, 2);
    float c02 = e(0, 1) * e(1, 2) - e(0, 2) * e(1, 1);
    float det = e(0, 0) * c00 + e(1, 0) * c01 + e(2, 0) * c02;
    if (det == 0.0f)
        return false;
    float inv = 1.0f / det;
    r[0][0] = c00 * inv;
    r[0][1] = c01 * inv;
    r[0][2] = c02 * inv;
    r[1][0] = (e(1, 2) * e(2, 0) - e(1, 0) * e(2, 2)) * inv;
    r[1][1] = (e(0, 0) * e(2, 2) - e(0, 2) * e(2, 0)) * inv;
    r[1][2] = (e(0, 2) * e(1, 0) - e(0, 0) * e(1, 2)) * inv;
    r[2][0] = (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0)) * inv;
    r[2][1] = (e(0, 1) * e(2, 0) - e(0, 0) * e(2, 1)) * inv;
    r[2][2] = (e(0, 0) * e(1, 1) - e(0, 1) * e(1, 0)) * inv;
    return true;
}

// Sets the layout shared by the affine builders here: axes in rows 0 to 2, translation in row 3,
// and a last column of 0, 0, 0, 1. Points are row vectors multiplied from the left.
Matrix4 affineFrom3x3(const float r[3][3], const Vector3& t) {
    return Matrix4(Vector4(r[0][0], r[0][1], r[0][2], 0.0f), Vector4(r[1][0], r[1][1], r[1][2], 0.0f),
                   Vector4(r[2][0], r[2][1], r[2][2], 0.0f), Vector4(t[0], t[1], t[2], 1.0f));
}

} // namespace

const Matrix4& Matrix4::identity() { return kIdentity; }

void Matrix4::makeTranslation(Matrix4* out, const Vector3& t) {
    *out = kIdentity;
    out->setTranslation(t);
}

// Matches eulerRotation with X and Z at 0: a quarter turn takes the X axis to -Z.
void Matrix4::setRotationY(float angle) {
    float s, c;
    sinCos(angle, &s, &c);
    m_rows[0].set(c, 0.0f, -s, 0.0f);
    m_rows[1].set(0.0f, 1.0f, 0.0f, 0.0f);
    m_rows[2].set(s, 0.0f, c, 0.0f);
    m_rows[3].set(0.0f, 0.0f, 0.0f, 1.0f);
}

Matrix4 Matrix4::makeRotationY(float angle) {
    Matrix4 m;
    m.setRotationY(angle);
    return m;
}

void Matrix4::setEulerAngles(Matrix4* out, const Vector3& angles) {
    float r[3][3];
    eulerRotation(r, angles);
    *out = affineFrom3x3(r, Vector3(0.0f));
}

// The fourth components of both vectors are ignored; the matrix gets 1 in its last element
// whatever translation holds.
void Matrix4::setEulerAnglesTranslation(Matrix4* out, const Vector4& angles, const Vector4& translation) {
    float r[3][3];
    eulerRotation(r, Vector3(angles[0], angles[1], angles[2]));
    *out = affineFrom3x3(r, Vector3(translation[0], translation[1], translation[2]));
}

void Matrix4::setEulerXYZTranslation(Matrix4* out, float x, float y, float z, const Vector4& translation) {
    setEulerAnglesTranslation(out, Vector4(x, y, z, 0.0f), translation);
}

// Multiplies the rotation on the right, so it acts after m and turns m's translation row as well.
// The result is built in a local, so out may be m itself.
void Matrix4::rotateEuler(Matrix4* out, const Matrix4& m, const Vector3& angles) {
    float r[3][3];
    eulerRotation(r, angles);
    Matrix4 result;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col)
            result.at(row, col) = m.at(row, 0) * r[0][col] + m.at(row, 1) * r[1][col] + m.at(row, 2) * r[2][col];
        result.at(row, 3) = m.at(row, 3);
    }
    *out = result;
}

// Scales columns, which means the scaling acts after m: a translation of 5 with factor 2 becomes
// 10. The compose functions scale rows instead, so there the scale acts first and leaves the
// translation alone.
void Matrix4::scale(Matrix4* out, const Matrix4& m, const Vector3& s) {
    Matrix4 result = m;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col)
            result.at(row, col) *= s[col];
    *out = result;
}

// Appends a translation after m. In an affine matrix the first three rows have 0 in the last
// column, so only row 3 moves; with a projective matrix the other rows change too.
void Matrix4::translate(Matrix4* out, const Matrix4& m, const Vector3& t) {
    Matrix4 result = m;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col)
            result.at(row, col) = m.at(row, col) + t[col] * m.at(row, 3);
    *out = result;
}

// All four rows take part, weighted by v's own w, and the result is not divided by w.
void Matrix4::transformVector4(Vector4* out, const Matrix4& m, const Vector4& v) {
    Vector4 result;
    for (int col = 0; col < 4; ++col)
        result[col] = v[0] * m.at(0, col) + v[1] * m.at(1, col) + v[2] * m.at(2, col) + v[3] * m.at(3, col);
    *out = result;
}

Vector3 Matrix4::transform(const Matrix4& m, const Vector3& v) {
    Vector3 result;
    transformInto(&result, m, v);
    return result;
}

// Applies the upper 3x3 part only, so this suits directions: the translation row has no effect.
// The fourth element of v is carried over unchanged.
void Matrix4::transformInto(Vector3* out, const Matrix4& m, const Vector3& v) {
    Vector3 result;
    for (int col = 0; col < 3; ++col)
        result[col] = v[0] * m.at(0, col) + v[1] * m.at(1, col) + v[2] * m.at(2, col);
    result[3] = v[3];
    *out = result;
}

void Matrix4::transpose(Matrix4* out, const Matrix4& m) {
    Matrix4 result;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            result.at(row, col) = m.at(col, row);
    *out = result;
}

void Matrix4::multiply(Matrix4* out, const Matrix4& a, const Matrix4& b) {
    // Row r of the product is the sum of b's rows weighted by row r of a: four-wide operations the
    // compiler turns into vector instructions.
    const Vector4 b0 = b.m_rows[0], b1 = b.m_rows[1], b2 = b.m_rows[2], b3 = b.m_rows[3];
    Vector4 result[4];
    for (int row = 0; row < 4; ++row) {
        const Vector4 ar = a.m_rows[row];
        for (int col = 0; col < 4; ++col)
            result[row][col] = ar[0] * b0[col] + ar[1] * b1[col] + ar[2] * b2[col] + ar[3] * b3[col];
    }
    // The product is written after it is complete, so out may be a or b. In row-vector order a
    // acts first and b second.
    for (int row = 0; row < 4; ++row)
        out->m_rows[row] = result[row];
}

bool Matrix4::inverse(Matrix4* out, const Matrix4& matrix) {
    // Cofactor expansion through the 2x2 minors of the top and bottom row pairs.
    const float* m = matrix.raw();
    float s0 = m[0] * m[5] - m[4] * m[1];
    float s1 = m[0] * m[6] - m[4] * m[2];
    float s2 = m[0] * m[7] - m[4] * m[3];
    float s3 = m[1] * m[6] - m[5] * m[2];
    float s4 = m[1] * m[7] - m[5] * m[3];
    float s5 = m[2] * m[7] - m[6] * m[3];
    float c5 = m[10] * m[15] - m[14] * m[11];
    float c4 = m[9] * m[15] - m[13] * m[11];
    float c3 = m[9] * m[14] - m[13] * m[10];
    float c2 = m[8] * m[15] - m[12] * m[11];
    float c1 = m[8] * m[14] - m[12] * m[10];
    float c0 = m[8] * m[13] - m[12] * m[9];
    float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // An exact zero or a determinant that is not finite is refused, and out then keeps its old
    // content.
    if (det == 0.0f || !std::isfinite(det))
        return false;
    float inv = 1.0f / det;
    // m points into the input matrix, so writing straight to out would spoil elements still needed
    // when both are the same object.
    Matrix4 result;
    float* r = result.raw();
    r[0] = (m[5] * c5 - m[6] * c4 + m[7] * c3) * inv;
    r[1] = (-m[1] * c5 + m[2] * c4 - m[3] * c3) * inv;
    r[2] = (m[13] * s5 - m[14] * s4 + m[15] * s3) * inv;
    r[3] = (-m[9] * s5 + m[10] * s4 - m[11] * s3) * inv;
    r[4] = (-m[4] * c5 + m[6] * c2 - m[7] * c1) * inv;
    r[5] = (m[0] * c5 - m[2] * c2 + m[3] * c1) * inv;
    r[6] = (-m[12] * s5 + m[14] * s2 - m[15] * s1) * inv;
    r[7] = (m[8] * s5 - m[10] * s2 + m[11] * s1) * inv;
    r[8] = (m[4] * c4 - m[5] * c2 + m[7] * c0) * inv;
    r[9] = (-m[0] * c4 + m[1] * c2 - m[3] * c0) * inv;
    r[10] = (m[12] * s4 - m[13] * s2 + m[15] * s0) * inv;
    r[11] = (-m[8] * s4 + m[9] * s2 - m[11] * s0) * inv;
    r[12] = (-m[4] * c3 + m[5] * c1 - m[6] * c0) * inv;
    r[13] = (m[0] * c3 - m[1] * c1 + m[2] * c0) * inv;
    r[14] = (-m[12] * s3 + m[13] * s1 - m[14] * s0) * inv;
    r[15] = (m[8] * s3 - m[9] * s1 + m[10] * s0) * inv;
    *out = result;
    return true;
}

// Inverts the rotation and scale part and drops the translation. A singular matrix leaves out
// untouched with no sign to the caller.
void Matrix4::inverse3x3(Matrix4* out, const Matrix4& m) {
    float r[3][3];
    if (inverseUpper3x3(r, m))
        *out = affineFrom3x3(r, Vector3(0.0f));
}

// Inverts a matrix whose last column is 0, 0, 0, 1, which is assumed and not tested. The new
// translation is the old one negated and taken through the inverted 3x3: scale 2 with translation
// 4 becomes scale 0.5 with translation -2. A singular 3x3 leaves out unchanged.
void Matrix4::invertAffine(Matrix4* out, const Matrix4& m) {
    float r[3][3];
    if (!inverseUpper3x3(r, m))
        return;
    Vector3 t;
    for (int col = 0; col < 3; ++col)
        t[col] = -(m.at(3, 0) * r[0][col] + m.at(3, 1) * r[1][col] + m.at(3, 2) * r[2][col]);
    *out = affineFrom3x3(r, t);
}

// Uses the transpose as the inverse, which holds only when the three axes are perpendicular and of
// unit length. With a scale of 2 the result would keep 2 where 0.5 is needed; invertAffine handles
// such matrices.
void Matrix4::invertOrthonormal(Matrix4* out, const Matrix4& m) {
    float r[3][3];
    Vector3 t;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            r[row][col] = m.at(col, row);
    for (int j = 0; j < 3; ++j)
        t[j] = -(m.at(3, 0) * m.at(j, 0) + m.at(3, 1) * m.at(j, 1) + m.at(3, 2) * m.at(j, 2));
    *out = affineFrom3x3(r, t);
}

// The product is b times a, the reverse of the argument order in multiply, so here b acts first.
// Translations are dropped.
void Matrix4::multiply3x3(Matrix4* out, const Matrix4& a, const Matrix4& b) {
    float r[3][3];
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            r[row][col] = b.at(row, 0) * a.at(0, col) + b.at(row, 1) * a.at(1, col) + b.at(row, 2) * a.at(2, col);
    *out = affineFrom3x3(r, Vector3(0.0f));
}

void Matrix4::composeScaleRotationTranslation(Matrix4* out, const Vector3& s, const Quaternion& q, const Vector3& t) {
    Matrix4 rotation;
    Quaternion::toMatrix(&rotation, q);
    float r[3][3];
    // Each axis row is multiplied by its own factor, so the scale acts along the local axes before
    // the rotation.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            r[row][col] = rotation.at(row, col) * s[row];
    *out = affineFrom3x3(r, t);
}

void Matrix4::composeRotationTranslation(Matrix4* out, const Quaternion& q, const Vector3& t) {
    Quaternion::toMatrix(out, q);
    out->setTranslation(t);
}

void Matrix4::composeScaleEulerTranslation(Matrix4* out, const Vector3& s, const Vector3& angles, const Vector3& t) {
    float r[3][3];
    eulerRotation(r, angles);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            r[row][col] *= s[row];
    *out = affineFrom3x3(r, t);
}

// Blends two poses: the rotation by slerp, scale and translation linearly. w = 0 gives the first
// pose and w = 1 the second; scales 1 and 3 at w = 0.25 give 1.5.
void Matrix4::composeBlended(Matrix4* out, const Vector3& s0, const Vector3& s1, const Quaternion& q0,
                             const Quaternion& q1, const Vector3& t0, const Vector3& t1, float w) {
    Quaternion q;
    slerpQuaternion(&q, q0, q1, w);
    const float x = q.x(), y = q.y(), z = q.z(), qw = q.w();
    // Dividing by the squared length makes the matrix a pure rotation even if the quaternion is
    // not of unit length: (0, 0, 0, 2) gives k = 0.5 and still the identity.
    const float k = 2.0f / (x * x + y * y + z * z + qw * qw);
    float r[3][3] = {{1.0f - k * (y * y + z * z), k * (x * y + qw * z), k * (x * z - qw * y)},
                     {k * (x * y - qw * z), 1.0f - k * (x * x + z * z), k * (y * z + qw * x)},
                     {k * (x * z + qw * y), k * (y * z - qw * x), 1.0f - k * (x * x + y * y)}};
    const float u = 1.0f - w;
    Vector3 t;
    for (int i = 0; i < 3; ++i) {
        const float scale = u * s0[i] + w * s1[i];
        for (int col = 0; col < 3; ++col)
            r[i][col] *= scale;
        t[i] = u * t0[i] + w * t1[i];
    }
    *out = affineFrom3x3(r, t);
}

void Matrix4::composeBlendedEuler(Matrix4* out, const Vector3& s0, const Vector3& s1, const Vector3& e0,
                                  const Vector3& e1, const Vector3& t0, const Vector3& t1, float w) {
    const float u = 1.0f - w;
    Vector3 s, e, t;
    for (int i = 0; i < 3; ++i) {
        s[i] = u * s0[i] + w * s1[i];
        // The angles are blended as plain numbers with no wrapping, so halfway between 350 and 10
        // degrees lies 180 and not 0. composeBlended takes quaternions and does not have this
        // effect.
        e[i] = u * e0[i] + w * e1[i];
        t[i] = u * t0[i] + w * t1[i];
    }
    composeScaleEulerTranslation(out, s, e, t);
}

void Matrix4::rotationAxis(Matrix4* out, const Vector3& axis, float angle) {
    const float length = axis.length();
    // Written as a negated comparison so that a NaN length, like a zero axis, yields the identity
    // instead of a division.
    if (!(length > 0.0f)) {
        *out = kIdentity;
        return;
    }
    const float x = axis[0] / length, y = axis[1] / length, z = axis[2] / length;
    const float s = std::sin(angle), c = std::cos(angle), d = 1.0f - c;
    float r[3][3] = {{d * x * x + c, d * x * y + s * z, d * x * z - s * y},
                     {d * x * y - s * z, d * y * y + c, d * y * z + s * x},
                     {d * x * z + s * y, d * y * z - s * x, d * z * z + c}};
    *out = affineFrom3x3(r, Vector3(0.0f));
}

// The vector's direction is the axis and its length the angle in radians. Very short vectors give
// the identity, because their direction is mostly rounding error.
void Matrix4::fromRotationVector(Matrix4* out, const Vector3& v) {
    const float length = v.length();
    if (length <= kRotationVectorEpsilon) {
        *out = kIdentity;
        return;
    }
    rotationAxis(out, v, length);
}

namespace {

float rowLength(const Matrix4& m, int row) {
    return std::sqrt(m.at(row, 0) * m.at(row, 0) + m.at(row, 1) * m.at(row, 1) + m.at(row, 2) * m.at(row, 2));
}

// Normalises the axis rows of m and stores their lengths times factor[i] in its w column. A zero
// row stays zero (its length 0 is kept).
void normalizeAxes(Matrix4& m, const float factor[3]) {
    for (int row = 0; row < 3; ++row) {
        const float length = rowLength(m, row);
        if (length > 0.0f)
            for (int col = 0; col < 3; ++col)
                m.at(row, col) /= length;
        m.at(row, 3) = length * factor[row];
    }
}

} // namespace

void Matrix4::normalizeAxesAccumulateScale(Matrix4* bones, uint32_t first, uint32_t count, const int32_t* parents,
                                           size_t parentStride, Matrix4* root) {
    if (count == 0)
        return;
    const float ones[3] = {1.0f, 1.0f, 1.0f};
    float rootScale[3] = {1.0f, 1.0f, 1.0f};
    if (root != nullptr) {
        normalizeAxes(*root, ones);
        for (int i = 0; i < 3; ++i)
            rootScale[i] = root->at(i, 3);
    }
    normalizeAxes(bones[first], rootScale);
    for (uint32_t k = first + 1; k < first + count; ++k) {
        int32_t parent;
        // parentStride is in bytes, so the index may sit inside a larger record. Parents are
        // addressed by the absolute bone number k, not relative to first.
        std::memcpy(&parent, reinterpret_cast<const uint8_t*>(parents) + size_t(k) * parentStride, sizeof parent);
        float factor[3] = {1.0f, 1.0f, 1.0f};
        // A parent must come before its child, because its accumulated scale has to be ready. A
        // negative or later index counts as no parent, with factor 1.
        if (parent >= 0 && uint32_t(parent) < k)
            for (int i = 0; i < 3; ++i)
                factor[i] = bones[parent].at(i, 3);
        normalizeAxes(bones[k], factor);
    }
}

// Multiplies two matrices in the form left by normalizeAxesAccumulateScale, with scales in the w
// column. The child's offset is multiplied by the parent's scale: offset 5 under scale 2 becomes
// 10, while the axes stay unscaled.
void Matrix4::multiplyScaleCompensated(Matrix4* out, const Matrix4& child, const Matrix4& parent) {
    Matrix4 p = parent;
    Matrix4 k = child;
    // Saved before the product because out may be the child. The w columns are cleared for the
    // multiplication, since scales there would leak into the result as if they were projective
    // terms.
    const float childW[3] = {child.at(0, 3), child.at(1, 3), child.at(2, 3)};
    for (int i = 0; i < 3; ++i) {
        p.at(i, 3) = 0.0f;
        k.at(i, 3) = 0.0f;
        k.at(3, i) *= parent.at(i, 3);
    }
    multiply(out, k, p);
    for (int i = 0; i < 3; ++i)
        out->at(i, 3) = childW[i];
}

// Puts the stored scales back into the axes and clears the w column: the row (1, 0, 0, 6) becomes
// (6, 0, 0, 0). The scale restored is the accumulated one, not the bone's own.
void Matrix4::restoreAxisScales(Matrix4* matrices, uint32_t count) {
    for (uint32_t n = 0; n < count; ++n) {
        Matrix4& m = matrices[n];
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col)
                m.at(row, col) *= m.at(row, 3);
            m.at(row, 3) = 0.0f;
        }
    }
}

// Keeps the direction of forward and uses up only as a hint: x is perpendicular to both, and y is
// rebuilt from z and x. forward must not be zero or parallel to up, as the lengths are divided by
// without a test.
void Matrix4::fromAxes(Matrix4* out, const Vector3& forward, const Vector3& up, const Vector3& position) {
    Vector3 z = forward * (1.0f / forward.length());
    Vector3 x = Vector3::cross(up, forward);
    x = x * (1.0f / x.length());
    Vector3 y = Vector3::cross(z, x);
    float r[3][3] = {{x[0], x[1], x[2]}, {y[0], y[1], y[2]}, {z[0], z[1], z[2]}};
    *out = affineFrom3x3(r, position);
}

void Matrix4::orthonormalize() { orthonormalize(this, *this); }

// Keeps the direction of row 2 and bends row 1 to fit. Row 0 is never read, so a mirrored matrix
// comes back as a plain rotation with its X axis flipped. Scale is lost and the translation kept.
void Matrix4::orthonormalize(Matrix4* out, const Matrix4& m) {
    fromAxes(out, Vector3::fromVector4(m.row(2)), Vector3::fromVector4(m.row(1)), m.translation());
}

// Inverse of eulerRotation, in radians, for a matrix whose axes have unit length. Y comes from
// element (0, 2), Z from the first row, and X from the last column or, when Y is close to a
// quarter turn, from the first.
void Matrix4::toEulerAngles(Vector3* out, const Matrix4& m) {
    auto nearZero = [](float v) { return -kEulerEps <= v && v <= kEulerEps; };
    float sy = -m.at(0, 2);
    // Rounding can push the sine slightly past 1, where asin would return NaN.
    if (sy > 1.0f)
        sy = 1.0f;
    else if (sy < -1.0f)
        sy = -1.0f;
    float ax, ay, az;
    float absSy = std::fabs(sy);
    if (kGimbalLow <= absSy && absSy <= kGimbalHigh) {
        // X and Z turn about the same axis here; the combined turn goes into X.
        ay = sy >= 0.0f ? kHalfPi : -kHalfPi;
        az = 0.0f;
        // With Z fixed at 0, element (1, 1) is cos X and element (2, 1) is -sin X.
        if (nearZero(m.at(1, 1)))
            ax = -m.at(2, 1) >= 0.0f ? kHalfPi : -kHalfPi;
        else
            ax = std::atan2(-m.at(2, 1), m.at(1, 1));
        out->set(ax, ay, az);
        return;
    }
    ay = std::asin(sy);
    if (nearZero(m.at(0, 0)))
        az = m.at(0, 1) >= 0.0f ? kHalfPi : -kHalfPi;
    else
        az = std::atan2(m.at(0, 1), m.at(0, 0));
    if (nearZero(m.at(2, 2))) {
        ax = m.at(1, 2) >= 0.0f ? kHalfPi : -kHalfPi;
    } else if (m.at(1, 2) * m.at(1, 2) + m.at(2, 2) * m.at(2, 2) > kEulerCosYSquaredMin) {
        ax = std::atan2(m.at(1, 2), m.at(2, 2));
    } else {
        float sz, cz;
        sinCos(az, &sz, &cz);
        // Here cos Y is below about 0.035, so the last column holds little but rounding error.
        // With sin Y squared close to 1, the two sums reduce to sin X and cos X, because the mixed
        // terms in Z cancel.
        ax = std::atan2(m.at(1, 0) * sy * cz + m.at(2, 0) * sz, m.at(2, 0) * sy * cz - m.at(1, 0) * sz);
    }
    out->set(ax, ay, az);
}

// Builds a view matrix whose columns are the camera axes, looking along -Z. An eye at (0, 0, 5)
// facing the origin sees the origin at z = -5. If eye equals at, or up is parallel to the view
// direction, it returns false and leaves out alone.
bool Matrix4::lookAtRH(Matrix4* out, const Vector3& eye, const Vector3& at, const Vector3& up) {
    Vector3 z = eye - at;
    float zLength = z.length();
    if (!(zLength > 0.0f))
        return false;
    z = z * (1.0f / zLength);
    Vector3 x = Vector3::cross(up, z);
    float xLength = x.length();
    if (!(xLength > 0.0f))
        return false;
    x = x * (1.0f / xLength);
    Vector3 y = Vector3::cross(z, x);
    *out = Matrix4(Vector4(x[0], y[0], z[0], 0.0f), Vector4(x[1], y[1], z[1], 0.0f), Vector4(x[2], y[2], z[2], 0.0f),
                   Vector4(-Vector3::dot(x, eye), -Vector3::dot(y, eye), -Vector3::dot(z, eye), 1.0f));
    return true;
}

bool Matrix4::perspectiveFovRH(Matrix4* out, float fovY, float aspect, float zNear, float zFar) {
    if (!(fovY > 0.0f && fovY < kPi && aspect > 0.0f && zNear > 0.0f && zFar > 0.0f && zNear != zFar))
        return false;
    float yScale = 1.0f / std::tan(fovY * 0.5f);
    float xScale = yScale / aspect;
    // Maps the near plane to depth 0 and the far plane to 1 after the division by w. For near 1
    // and far 101 this is -1.01: at z = -1 the sum is 1.01 - 1.01 = 0, and at z = -101 it is 101,
    // which divided by w = 101 gives 1.
    float depth = zFar / (zNear - zFar);
    *out = Matrix4(Vector4(xScale, 0, 0, 0), Vector4(0, yScale, 0, 0), Vector4(0, 0, depth, -1.0f),
                   Vector4(0, 0, zNear * depth, 0));
    return true;
}

bool Matrix4::isEqual(const Matrix4& a, const Matrix4& b) {
    for (int row = 0; row < 4; ++row)
        if (!(a.m_rows[row] == b.m_rows[row]))
            return false;
    return true;
}
