// Tests of the bone transform maths: rotation about an axis, rotation vectors, blended poses, the
// scaled Euler composition and the scale-compensated hierarchy products.
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace bonemath {

void expectMatrixNear(const Matrix4& a, const Matrix4& b, float tolerance) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.at(r, c), b.at(r, c), tolerance) << "element " << r << "," << c;
}

Matrix4 product(const Matrix4& a, const Matrix4& b) {
    Matrix4 m;
    Matrix4::multiply(&m, a, b);
    return m;
}

Matrix4 scaling(float x, float y, float z) {
    Matrix4 m = Matrix4::identity();
    m.at(0, 0) = x;
    m.at(1, 1) = y;
    m.at(2, 2) = z;
    return m;
}

Matrix4 axisRotation(const Vector3& axis, float angle) {
    Matrix4 m;
    Matrix4::rotationAxis(&m, axis, angle);
    return m;
}

TEST(BoneMathTest, RotationAboutAnAxisAgreesWithTheQuaternionAndTheAxisTurns) {
    // A quarter turn about +Z takes +X to +Y (the same sense as the quaternion rows).
    Vector3 turned = Matrix4::transform(axisRotation(Vector3(0, 0, 5), kHalfPi), Vector3(1, 0, 0));
    EXPECT_NEAR(turned[0], 0.0f, 1e-6f);
    EXPECT_NEAR(turned[1], 1.0f, 1e-6f);

    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-2.0f, 2.0f);
    for (int n = 0; n < 20; ++n) {
        const Vector3 axis(spread(random), spread(random), spread(random));
        const float angle = spread(random) * 1.5f;
        const float length = axis.length();
        const float s = std::sin(angle * 0.5f) / length;
        Quaternion q(axis[0] * s, axis[1] * s, axis[2] * s, std::cos(angle * 0.5f));
        Matrix4 expected;
        Quaternion::toMatrix(&expected, q);
        expectMatrixNear(axisRotation(axis, angle), expected, 2e-6f);

        // The rotation vector form turns by the vector's length about its direction.
        const Vector3 v = axis * (angle / length);
        Matrix4 fromVector;
        Matrix4::fromRotationVector(&fromVector, v);
        expectMatrixNear(fromVector, axisRotation(v, v.length()), 1e-6f);
        Quaternion back;
        Vector4 vector;
        Quaternion::toRotationVector(&vector, q);
        Quaternion::fromRotationVector(&back, Vector3::fromVector4(vector));
        Matrix4 viaVector;
        Quaternion::toMatrix(&viaVector, back);
        expectMatrixNear(viaVector, expected, 2e-5f);
    }
    // A zero axis, and a rotation vector at or under the threshold, give the identity.
    EXPECT_TRUE(Matrix4::isEqual(axisRotation(Vector3(0, 0, 0), 1.0f), Matrix4::identity()));
    Matrix4 tiny;
    Matrix4::fromRotationVector(&tiny, Vector3(Matrix4::kRotationVectorEpsilon, 0, 0));
    EXPECT_TRUE(Matrix4::isEqual(tiny, Matrix4::identity()));
}

TEST(BoneMathTest, ComposeBlendedEndsAndQuaternionLength) {
    Quaternion q0, q1;
    Quaternion::setEulerAngles(&q0, Vector3(0.3f, -0.2f, 0.9f));
    Quaternion::setEulerAngles(&q1, Vector3(-1.1f, 0.5f, 0.1f));
    const Vector3 s0(1, 2, 3), s1(0.5f, 0.25f, 4), t0(1, 2, 3), t1(-4, 5, 6);
    Matrix4 ends[2], expected[2];
    Matrix4::composeBlended(&ends[0], s0, s1, q0, q1, t0, t1, 0.0f);
    Matrix4::composeBlended(&ends[1], s0, s1, q0, q1, t0, t1, 1.0f);
    Matrix4::composeScaleRotationTranslation(&expected[0], s0, q0, t0);
    Matrix4::composeScaleRotationTranslation(&expected[1], s1, q1, t1);
    expectMatrixNear(ends[0], expected[0], 1e-5f);
    expectMatrixNear(ends[1], expected[1], 1e-5f);

    // A quaternion of length 2 gives the same rotation as the unit one.
    const Quaternion doubled(q0.x() * 2, q0.y() * 2, q0.z() * 2, q0.w() * 2);
    Matrix4 fromDoubled;
    Matrix4::composeBlended(&fromDoubled, s0, s0, doubled, doubled, t0, t0, 0.5f);
    expectMatrixNear(fromDoubled, expected[0], 1e-5f);

    // Halfway: the midpoint scale and translation.
    Matrix4 half;
    Matrix4::composeBlended(&half, s0, s1, q0, q0, t0, t1, 0.5f);
    Matrix4 expectedHalf;
    Matrix4::composeScaleRotationTranslation(&expectedHalf, Vector3(0.75f, 1.125f, 3.5f), q0, Vector3(-1.5f, 3.5f, 4.5f));
    expectMatrixNear(half, expectedHalf, 1e-5f);
}

TEST(BoneMathTest, ScaledEulerRowsAndTheirBlend) {
    const Vector3 angles(0.4f, -0.8f, 1.3f), s(2, 3, 0.5f), t(7, 8, 9);
    Matrix4 out, rotation;
    Matrix4::composeScaleEulerTranslation(&out, s, angles, t);
    Matrix4::setEulerAngles(&rotation, angles);
    Matrix4 moved;
    Matrix4::makeTranslation(&moved, t);
    expectMatrixNear(out, product(product(scaling(2, 3, 0.5f), rotation), moved), 1e-5f);
    // Row 0 written out: (cy cz, cy sz, -sy), the sines from the fast sinCos.
    float sy, cy, sz, cz;
    sinCos(angles[1], &sy, &cy);
    sinCos(angles[2], &sz, &cz);
    EXPECT_FLOAT_EQ(out.at(0, 2), -sy * 2);
    EXPECT_FLOAT_EQ(out.at(0, 0), cy * cz * 2);

    Matrix4 blended, expected;
    Matrix4::composeBlendedEuler(&blended, Vector3(1, 1, 1), s, Vector3(0, 0, 0), angles * 2.0f, Vector3(0, 0, 0),
                                 t * 2.0f, 0.5f);
    Matrix4::composeScaleEulerTranslation(&expected, Vector3(1.5f, 2, 0.75f), angles, t);
    expectMatrixNear(blended, expected, 1e-5f);
}

// The plain reference of the scale-compensated product: the child's offset stretched by every
// ancestor scale along the ancestor's axes, its rotation carried unscaled.
TEST(BoneMathTest, ScaleCompensationStretchesOffsetsWithoutShearingRotations) {
    // Root scaled (2, 1, 1) and turned a quarter about Z; child offset (1, 0, 0) turned 0.5 about X.
    Matrix4 root = product(scaling(2, 1, 1), axisRotation(Vector3(0, 0, 1), kHalfPi));
    root.setTranslation(Vector3(5, 0, 0));
    Matrix4 bones[2];
    bones[0] = Matrix4::identity();
    bones[1] = axisRotation(Vector3(1, 0, 0), 0.5f);
    bones[1].setTranslation(Vector3(1, 0, 0));
    const int32_t parents[2] = {-1, 0};
    Matrix4 rootCopy = root;

    Matrix4::normalizeAxesAccumulateScale(bones, 0, 2, parents, sizeof(int32_t), &rootCopy);
    EXPECT_FLOAT_EQ(rootCopy.at(0, 3), 2.0f);
    EXPECT_FLOAT_EQ(bones[1].at(0, 3), 2.0f);
    Matrix4::multiplyScaleCompensated(&bones[0], bones[0], rootCopy);
    Matrix4::multiplyScaleCompensated(&bones[1], bones[1], bones[0]);
    Matrix4::restoreAxisScales(bones, 2);

    // The root bone takes the whole root matrix; the child's offset is stretched to 2 along the
    // root's x axis (now +Y), and its rows are its own rotation turned by the root, each axis scaled
    // by 2 in x only: no shear.
    expectMatrixNear(bones[0], root, 1e-6f);
    Matrix4 unscaledRoot = axisRotation(Vector3(0, 0, 1), kHalfPi);
    Matrix4 expected = product(product(scaling(2, 1, 1), axisRotation(Vector3(1, 0, 0), 0.5f)), unscaledRoot);
    expected.setTranslation(Vector3(5, 2, 0));
    expectMatrixNear(bones[1], expected, 1e-5f);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(bones[1].at(r, 3), 0.0f);
}

} // namespace bonemath
