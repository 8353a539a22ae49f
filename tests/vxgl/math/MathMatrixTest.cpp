// Tests of Matrix4 and Quaternion: the row-vector and Euler conventions, the inverses and their
// singular cases, quaternion/matrix agreement, shortest arcs, slerp, and the view and projection.
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Uses EXPECT rather than ASSERT, so one failure still reports the other elements by row and
// column. A tolerance of 0 demands equal values, and a NaN on either side fails at any tolerance.
void expectMatrixNear(const Matrix4& a, const Matrix4& b, float tolerance) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.at(r, c), b.at(r, c), tolerance) << "element " << r << "," << c;
}

// Compares x, y and z alone. The fourth float of a Vector3 is left out, so the tests that care
// about it check index 3 themselves.
void expectVectorNear(const Vector3& a, const Vector3& b, float tolerance) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << "component " << i;
}

Matrix4 translation(float x, float y, float z) {
    Matrix4 m;
    Matrix4::makeTranslation(&m, Vector3(x, y, z));
    return m;
}

Matrix4 euler(float x, float y, float z) {
    Matrix4 m;
    Matrix4::setEulerAngles(&m, Vector3(x, y, z));
    return m;
}

// With row vectors the left factor acts first: a point sent through product(a, b) meets a and then
// b. The expected values in these tests rely on that order.
Matrix4 product(const Matrix4& a, const Matrix4& b) {
    Matrix4 m;
    Matrix4::multiply(&m, a, b);
    return m;
}

// A matrix with its fourth column filled in, so the general inverse has real work to do.
const Matrix4 kGeneral(Vector4(2, 1, 0, 0.5f), Vector4(-1, 3, 1, 0), Vector4(0, 2, 4, 1), Vector4(1, -2, 3, 2));

TEST(Matrix4Test, EulerAnglesFollowTheAxisConventions) {
    // Positive X turns +Y towards +Z, Y turns +Z towards +X, Z turns +X towards +Y.
    expectVectorNear(Matrix4::transform(euler(kHalfPi, 0, 0), Vector3(0, 1, 0)), Vector3(0, 0, 1), 1e-3f);
    // A quarter turn carries one axis exactly onto another, so a wrong sign would give (-1, 0, 0)
    // and miss by 2, far outside the tolerance.
    expectVectorNear(Matrix4::transform(euler(0, kHalfPi, 0), Vector3(0, 0, 1)), Vector3(1, 0, 0), 1e-3f);
    expectVectorNear(Matrix4::transform(euler(0, 0, kHalfPi), Vector3(1, 0, 0)), Vector3(0, 1, 0), 1e-3f);
    // R = Rx x Ry x Rz: X applied first.
    Matrix4 composed = product(product(euler(0.3f, 0, 0), euler(0, -0.7f, 0)), euler(0, 0, 1.1f));
    // Three different non-zero angles are used because rotations about different axes do not
    // commute; any other order of the factors would give a visibly different matrix.
    expectMatrixNear(euler(0.3f, -0.7f, 1.1f), composed, 1e-5f);
    // The Y rotation setter is the same matrix.
    expectMatrixNear(Matrix4::makeRotationY(0.8f), euler(0, 0.8f, 0), 0.0f);
}

TEST(Matrix4Test, EulerAnglesRoundTrip) {
    // A rotation has a second Euler triple, (x + pi, pi - y, z + pi), so angles can only come back
    // unchanged while Y stays within pi/2 of zero and X and Z within pi. The cases keep to those
    // ranges, and a new one must too.
    const Vector3 cases[] = {{0.1f, 0.2f, 0.3f}, {-2.5f, 1.2f, 3.0f}, {3.0f, -1.4f, -2.9f}, {0, 0, 0}, {1.0f, 0.0f, -1.0f}};
    for (const Vector3& angles : cases) {
        Vector3 back;
        Matrix4::toEulerAngles(&back, euler(angles[0], angles[1], angles[2]));
        expectVectorNear(back, angles, 2e-3f);
    }
    // At Y = pi/2 only X - Z is defined: Z comes back 0 and X carries the combined turn.
    Vector3 back;
    // Here X - Z is 0.9 - 0.4, so the answer is about (0.5, pi/2, 0) rather than the angles that
    // went in.
    Matrix4::toEulerAngles(&back, euler(0.9f, kHalfPi, 0.4f));
    EXPECT_EQ(back[2], 0.0f);
    EXPECT_NEAR(back[1], kHalfPi, 1e-6f);
    // The angles cannot be compared with the input at this pole, so the rebuilt matrices are
    // compared: different triples, same rotation.
    expectMatrixNear(euler(back[0], back[1], back[2]), euler(0.9f, kHalfPi, 0.4f), 2e-3f);
}

TEST(Matrix4Test, ComposedOperationsEqualTheirProducts) {
    // The base has both a rotation and a translation, so an operation that forgets the translation
    // row, or is applied on the wrong side, gives a different result.
    Matrix4 base = product(euler(0.4f, 0.5f, 0.6f), translation(1, 2, 3));
    Matrix4 out;
    Matrix4 scaleMatrix = Matrix4::identity();
    scaleMatrix.at(0, 0) = 2;
    scaleMatrix.at(1, 1) = 3;
    scaleMatrix.at(2, 2) = 4;
    // The scale acts after the base, so it also stretches the base's translation: (1, 2, 3)
    // becomes (2, 6, 12).
    Matrix4::scale(&out, base, Vector3(2, 3, 4));
    expectMatrixNear(out, product(base, scaleMatrix), 1e-5f);
    // The offset is added in the outer space, not along the rotated axes: row 3 goes from (1, 2,
    // 3) to (0, 7, 5).
    Matrix4::translate(&out, base, Vector3(-1, 5, 2));
    expectMatrixNear(out, product(base, translation(-1, 5, 2)), 1e-5f);
    Matrix4::rotateEuler(&out, base, Vector3(0.2f, -0.3f, 0.9f));
    expectMatrixNear(out, product(base, euler(0.2f, -0.3f, 0.9f)), 1e-5f);
    // In place: the inputs are read before the output is written.
    Matrix4 inPlace = base;
    Matrix4::rotateEuler(&inPlace, inPlace, Vector3(0.2f, -0.3f, 0.9f));
    expectMatrixNear(inPlace, out, 0.0f);
}

TEST(Matrix4Test, TransformsUseRowVectors) {
    // A direction ignores the translation; a point with w = 1 picks it up.
    Vector3 d = Matrix4::transform(translation(5, 6, 7), Vector3(1, 0, 0));
    expectVectorNear(d, Vector3(1, 0, 0), 0.0f);
    Vector4 p;
    // The sums are 1 + 5, 0 + 6 and 0 + 7 with w kept at 1. Small whole numbers are exact in
    // float, so the result can be compared without a tolerance.
    Matrix4::transformVector4(&p, translation(5, 6, 7), Vector4(1, 0, 0, 1));
    EXPECT_TRUE(p == Vector4(6, 6, 7, 1));
    Vector3 withFourth(1, 2, 3);
    // The three-component transform carries the fourth float through unchanged instead of clearing
    // it or treating it as w.
    withFourth[3] = 9;
    EXPECT_EQ(Matrix4::transform(Matrix4::identity(), withFourth)[3], 9.0f);
    Matrix4 t;
    Matrix4::transpose(&t, kGeneral);
    // The two mirrored elements of kGeneral differ, 0.5 at (0, 3) and 1 at (3, 0), so a plain copy
    // would fail here.
    EXPECT_EQ(t.at(0, 3), kGeneral.at(3, 0));
    EXPECT_TRUE(Matrix4::isEqual(Matrix4::identity(), euler(0, 0, 0)));
}

TEST(Matrix4Test, GeneralInverse) {
    Matrix4 inv;
    // The determinant of kGeneral is 24, well away from zero. ASSERT stops the test on failure,
    // since the products below would then use a matrix that was never filled in.
    ASSERT_TRUE(Matrix4::inverse(&inv, kGeneral));
    expectMatrixNear(product(kGeneral, inv), Matrix4::identity(), 1e-5f);
    expectMatrixNear(product(inv, kGeneral), Matrix4::identity(), 1e-5f);
    // In place.
    Matrix4 m = kGeneral;
    // The same matrix is input and output, so an element written before the last read of it would
    // corrupt later cofactors. The result must equal the separate-output one exactly.
    ASSERT_TRUE(Matrix4::inverse(&m, m));
    expectMatrixNear(m, inv, 0.0f);
}

TEST(Matrix4Test, SingularMatricesLeaveTheOutputUntouched) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Matrix4 zeroRow = kGeneral;
    zeroRow.row(2).set(0, 0, 0, 0);
    Matrix4 equalRows = kGeneral;
    equalRows.row(1) = equalRows.row(3);
    // A NaN determinant compares unequal to zero, so a test for zero alone would accept this
    // matrix.
    Matrix4 withNaN = kGeneral;
    withNaN.at(1, 1) = nan;
    // Mathematically this matrix is invertible. Its first three columns are scaled by 1e30,
    // though, so the determinant is near 24e90, far past the float limit of about 3.4e38, and the
    // inverse has to refuse it.
    Matrix4 huge = kGeneral;
    for (int r = 0; r < 4; ++r)
        huge.row(r) = Vector4::scaleXYZ(huge.row(r), 1e30f);
    for (const Matrix4& singular : {zeroRow, equalRows, withNaN, huge}) {
        // The value 9, 9, 9 is a marker: it is neither the identity nor zero, so a partial write
        // before the failure is noticed would show.
        Matrix4 out = translation(9, 9, 9);
        EXPECT_FALSE(Matrix4::inverse(&out, singular));
        EXPECT_TRUE(Matrix4::isEqual(out, translation(9, 9, 9)));
    }
    Matrix4 flat = Matrix4::identity();
    flat.row(1).set(0, 0, 0, 0);
    Matrix4 out = translation(9, 9, 9);
    // No return value is read for this function or for inverse3x3 below, so the unchanged marker
    // is how the test recognises that a flattened Y axis was refused.
    Matrix4::invertAffine(&out, flat);
    EXPECT_TRUE(Matrix4::isEqual(out, translation(9, 9, 9)));
    Matrix4::inverse3x3(&out, flat);
    EXPECT_TRUE(Matrix4::isEqual(out, translation(9, 9, 9)));
}

TEST(Matrix4Test, AffineAndOrthonormalInversesAgreeWithTheGeneralOne) {
    Matrix4 scaled;
    // Scaling after the rotation, by unequal factors, leaves rows that are neither unit length nor
    // perpendicular. Transposing the 3x3 part would therefore not invert it.
    Matrix4::scale(&scaled, euler(0.3f, 0.2f, -0.5f), Vector3(2, 0.5f, 3));
    Matrix4 affine = product(scaled, translation(4, -2, 7));
    Matrix4 general, fast;
    ASSERT_TRUE(Matrix4::inverse(&general, affine));
    Matrix4::invertAffine(&fast, affine);
    expectMatrixNear(fast, general, 1e-5f);

    // Only a rotation and a translation go in here, because the orthonormal inverse requires
    // perpendicular unit rows; the scaled matrix above would break that precondition.
    Matrix4 rigid = product(euler(1.0f, -0.4f, 2.0f), translation(3, 1, -6));
    ASSERT_TRUE(Matrix4::inverse(&general, rigid));
    Matrix4::invertOrthonormal(&fast, rigid);
    expectMatrixNear(fast, general, 1e-4f);

    Matrix4::inverse3x3(&fast, affine);
    EXPECT_TRUE(fast.row(3) == Vector4(0, 0, 0, 1));
    // The affine matrix was inverted, but the product is taken with the one that has no
    // translation. It gives the identity because inverse3x3 ignores row 3 of its input.
    expectMatrixNear(product(fast, scaled), Matrix4::identity(), 1e-5f);
}

TEST(Matrix4Test, Multiply3x3AppliesTheSecondFirstAndDropsTranslation) {
    Matrix4 a = product(euler(0.5f, 0, 0), translation(1, 2, 3));
    Matrix4 b = product(euler(0, 0, 0.7f), translation(4, 5, 6));
    Matrix4 out;
    // The argument order is the reverse of multiply: the result equals b's rotation times a's.
    // Both inputs carry a translation so that dropping it is really exercised.
    Matrix4::multiply3x3(&out, a, b);
    EXPECT_TRUE(out.row(3) == Vector4(0, 0, 0, 1));
    expectMatrixNear(out, product(euler(0, 0, 0.7f), euler(0.5f, 0, 0)), 1e-6f);
}

TEST(Matrix4Test, FramesFromAxes) {
    Matrix4 frame;
    // The lengths 5 and 2 must be normalized away. The first axis ends up in row 2, the second in
    // row 1, and row 0 comes out as +X, which leaves a pure translation.
    Matrix4::fromAxes(&frame, Vector3(0, 0, 5), Vector3(0, 2, 0), Vector3(1, 2, 3));
    expectMatrixNear(frame, translation(1, 2, 3), 1e-6f);
    // A skewed frame becomes orthonormal with row 2 along the old row 2.
    Matrix4 skewed = Matrix4::identity();
    // Before the call row 1 has a dot product of 0.3 with row 0 and 0.5 with row 2, so the
    // perpendicularity checks below cannot pass without work.
    skewed.row(1).set(0.3f, 1, 0.2f, 0);
    skewed.row(2).set(0, 0.1f, 2, 0);
    skewed.orthonormalize();
    Vector3 r0 = Vector3::fromVector4(skewed.row(0)), r1 = Vector3::fromVector4(skewed.row(1)),
            r2 = Vector3::fromVector4(skewed.row(2));
    EXPECT_NEAR(r0.length(), 1, 1e-6f);
    EXPECT_NEAR(r1.length(), 1, 1e-6f);
    EXPECT_NEAR(Vector3::dot(r0, r1), 0, 1e-6f);
    EXPECT_NEAR(Vector3::dot(r1, r2), 0, 1e-6f);
    // Dividing by the old row's length makes this the projection of the new row 2 on the old
    // direction; it is 1 when the new row is a unit vector pointing the same way.
    EXPECT_NEAR(Vector3::dot(r2, Vector3(0, 0.1f, 2)) / Vector3(0, 0.1f, 2).length(), 1, 1e-6f);
}

TEST(Matrix4Test, LookAtAndPerspective) {
    Vector3 eye(1, 2, 10), at(1, 2, 0);
    Matrix4 view;
    // The eye is 10 units from the target along Z, so the eye must land on the view origin and the
    // target 10 units in front of it.
    ASSERT_TRUE(Matrix4::lookAtRH(&view, eye, at, Vector3(0, 1, 0)));
    Vector4 e, a;
    Matrix4::transformVector4(&e, view, Vector4::fromPoint(eye));
    Matrix4::transformVector4(&a, view, Vector4::fromPoint(at));
    EXPECT_NEAR(e.x(), 0, 1e-5f);
    EXPECT_NEAR(e.z(), 0, 1e-5f);
    EXPECT_NEAR(a.z(), -10, 1e-5f); // right-handed: the camera looks down -Z

    Matrix4 projection;
    ASSERT_TRUE(Matrix4::perspectiveFovRH(&projection, kHalfPi, 16.0f / 9.0f, 0.5f, 100.0f));
    Vector4 nearPoint, farPoint;
    Matrix4::transformVector4(&nearPoint, projection, Vector4(0, 0, -0.5f, 1));
    Matrix4::transformVector4(&farPoint, projection, Vector4(0, 0, -100, 1));
    // Depth runs from 0 at the near plane to 1 at the far plane, not from -1. It has to be divided
    // by w first, which for this projection is the distance in front of the camera.
    EXPECT_NEAR(nearPoint.z() / nearPoint.w(), 0.0f, 1e-6f);
    EXPECT_NEAR(farPoint.z() / farPoint.w(), 1.0f, 1e-6f);

    Matrix4 untouched = translation(9, 9, 9);
    // Equal eye and target give no viewing direction to normalize.
    EXPECT_FALSE(Matrix4::lookAtRH(&untouched, eye, eye, Vector3(0, 1, 0)));
    // The up vector is parallel to the viewing direction, so their cross product is zero and no
    // sideways axis exists.
    EXPECT_FALSE(Matrix4::lookAtRH(&untouched, eye, at, Vector3(0, 0, 1)));
    // Equal near and far planes would divide by far - near = 0; in the next case a zero field of
    // view has a tangent of 0.
    EXPECT_FALSE(Matrix4::perspectiveFovRH(&untouched, kHalfPi, 1.0f, 1.0f, 1.0f));
    EXPECT_FALSE(Matrix4::perspectiveFovRH(&untouched, 0.0f, 1.0f, 0.1f, 1.0f));
    EXPECT_TRUE(Matrix4::isEqual(untouched, translation(9, 9, 9)));
}

TEST(QuaternionTest, EulerQuaternionMatchesEulerMatrixAndRotatesLikeIt) {
    const Vector3 cases[] = {{0.1f, 0.2f, 0.3f}, {-2.5f, 1.2f, 3.0f}, {1.5f, -1.5f, 0.0f}};
    for (const Vector3& angles : cases) {
        Quaternion q;
        Quaternion::setEulerAngles(&q, angles);
        Matrix4 fromQ;
        Quaternion::toMatrix(&fromQ, q);
        expectMatrixNear(fromQ, euler(angles[0], angles[1], angles[2]), 2e-3f);
        // The fast sines leave q a little off unit length; the identity below holds for unit q.
        Quaternion::normalize(&q, q);
        // The matrix is rebuilt from the normalized q, so both sides of the comparison use the
        // same quaternion and the tighter 1e-5 tolerance can hold.
        Quaternion::toMatrix(&fromQ, q);
        Vector3 p(0.3f, -1.2f, 2.0f);
        p[3] = 4.0f;
        Vector3 rotated;
        rotateByQuaternion(&rotated, q, p);
        expectVectorNear(rotated, Matrix4::transform(fromQ, p), 1e-5f);
        EXPECT_EQ(rotated[3], 4.0f);
    }
}

TEST(QuaternionTest, ProductAppliesTheSecondLast) {
    Quaternion a, b, ab;
    Quaternion::setEulerAngles(&a, Vector3(0.4f, 0, 0));
    Quaternion::setEulerAngles(&b, Vector3(0, 0, 0.9f));
    Quaternion::multiply(&ab, a, b);
    Matrix4 ma, mb, mab;
    Quaternion::toMatrix(&ma, a);
    Quaternion::toMatrix(&mb, b);
    Quaternion::toMatrix(&mab, ab);
    // In row-vector terms mb stands on the left, so multiply(&ab, a, b) turns by b first and by a
    // after it. Matrix4::multiply orders its arguments the other way round.
    expectMatrixNear(mab, product(mb, ma), 1e-5f);
    Quaternion n;
    // The length is sqrt(9 + 16) = 5, giving 3/5 and 4/5.
    Quaternion::normalize(&n, Quaternion(0, 3, 0, 4));
    EXPECT_FLOAT_EQ(n.y(), 0.6f);
    EXPECT_FLOAT_EQ(n.w(), 0.8f);
}

TEST(QuaternionTest, ComposeScaleRotationTranslation) {
    Quaternion q;
    Quaternion::setEulerAngles(&q, Vector3(0.2f, 0.7f, -0.3f));
    Matrix4 rotation, scaleMatrix = Matrix4::identity(), out;
    Quaternion::toMatrix(&rotation, q);
    scaleMatrix.at(0, 0) = 2;
    scaleMatrix.at(1, 1) = 3;
    scaleMatrix.at(2, 2) = 0.5f;
    Matrix4::composeScaleRotationTranslation(&out, Vector3(2, 3, 0.5f), q, Vector3(7, 8, 9));
    // Scale comes first and translation last, so the offset is neither scaled nor turned: row 3 is
    // (7, 8, 9).
    expectMatrixNear(out, product(product(scaleMatrix, rotation), translation(7, 8, 9)), 1e-5f);
}

TEST(QuaternionTest, ShortestArc) {
    Quaternion q;
    Quaternion::fromArc(&q, Vector3(0, 1, 0), Vector3(0, 1, 0));
    EXPECT_EQ(q.w(), 1.0f);
    EXPECT_EQ(q.x(), 0.0f);

    // Opposite vectors have a zero cross product and so no single shortest arc. A half turn about
    // some perpendicular axis must be chosen, and its w is cos(90 degrees) = 0.
    Quaternion::fromArc(&q, Vector3(1, 0, 0), Vector3(-1, 0, 0));
    EXPECT_EQ(q.w(), 0.0f);
    EXPECT_EQ(q.x(), 0.0f); // the axis is perpendicular to X
    // The test leaves open which perpendicular axis is picked and requires only that it has unit
    // length.
    EXPECT_NEAR(q.y() * q.y() + q.z() * q.z(), 1.0f, 1e-6f);
    Vector3 turned;
    rotateByQuaternion(&turned, q, Vector3(1, 0, 0));
    expectVectorNear(turned, Vector3(-1, 0, 0), 1e-6f);

    // Both are unit vectors, (1 + 4 + 4) / 9 and 0.36 + 0.64, with a dot product of about 0.13:
    // the ordinary case, neither parallel nor opposite.
    Vector3 a = Vector3(1, 2, 2) * (1.0f / 3.0f), b = Vector3(0, -0.6f, 0.8f);
    Quaternion::fromArc(&q, a, b);
    rotateByQuaternion(&turned, q, a);
    expectVectorNear(turned, b, 1e-5f);
}

TEST(QuaternionTest, SlerpEndsAndMidpoint) {
    Quaternion a, b, out;
    Quaternion::setEulerAngles(&a, Vector3(0.1f, 0.2f, 0.3f));
    Quaternion::setEulerAngles(&b, Vector3(1.0f, -0.8f, 0.5f));
    slerpQuaternion(&out, a, b, 0.0f);
    EXPECT_NEAR(out.x(), a.x(), 1e-6f);
    EXPECT_NEAR(out.w(), a.w(), 1e-6f);
    slerpQuaternion(&out, a, b, 1.0f);
    EXPECT_NEAR(out.y(), b.y(), 1e-4f);
    EXPECT_NEAR(out.w(), b.w(), 1e-4f);
    // The other sign of b is the same rotation: t = 1 answers -b.
    Quaternion negB(-b.x(), -b.y(), -b.z(), -b.w());
    slerpQuaternion(&out, a, negB, 1.0f);
    EXPECT_NEAR(out.w(), b.w(), 1e-4f);
    // The midpoint is (close to) unit and halfway in angle.
    slerpQuaternion(&out, a, b, 0.5f);
    float length = std::sqrt(Quaternion::dot(out, out));
    EXPECT_NEAR(length, 1.0f, 2e-3f);
    // Equal dot products mean equal angles to both ends. Dividing by the length turns them into
    // cosines even when the interpolated quaternion is slightly off unit length.
    EXPECT_NEAR(Quaternion::dot(out, a) / length, Quaternion::dot(out, b) / length, 1e-3f);
}

} // namespace
