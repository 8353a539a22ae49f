// The render passes' named list record, and the matrix steps an oriented box and an affine inverse
// are built from: the box's rotation rows and zero w, and the in-place 3x3 inverse of an affine
// matrix (a singular one unchanged).
#include "ambrix/render/RenderUtilities.h"

#include "ambrix/model/AXModelBase.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Quaternion.h"
#include "vxgl/math/Vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using ambrix::NamedValueList;

// The box's rotation rows are those of the rotation; centre and half extents keep x, y, z with w 0.
ambrix::OrientedBox makeOrientedBox(const Vector4& centre, const Quaternion& rotation,
                                    const Vector4& halfExtents) {
    ambrix::OrientedBox box;
    box.centre = Vector4(centre[0], centre[1], centre[2], 0.0f);
    Matrix4 m;
    Matrix4::composeRotationTranslation(&m, rotation, Vector3(0.0f, 0.0f, 0.0f));
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            box.axes[r][c] = m.row(r)[c];
        box.axes[r][3] = 0.0f;
    }
    box.halfExtents = Vector4(halfExtents[0], halfExtents[1], halfExtents[2], 0.0f);
    return box;
}

// Rows 0 to 2 copied, row 3 = (0, 0, 0, 1).
Matrix4 affineFromRows(const Vector4& r0, const Vector4& r1, const Vector4& r2) {
    Matrix4 m;
    m.row(0) = r0;
    m.row(1) = r1;
    m.row(2) = r2;
    m.row(3) = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    return m;
}

// m's upper 3x3 inverted in place (translation 0, w 1); m unchanged when it is singular.
void invertUpper3x3(Matrix4& m) {
    Matrix4 out = m;
    Matrix4::inverse3x3(&out, m);
    m = out;
}

TEST(RenderUtilities, OrientedBoxTakesTheRotationRowsAndZeroW) {
    // A quarter turn about y: x goes to -z.
    const float h = std::sqrt(0.5f);
    const ambrix::OrientedBox box =
        makeOrientedBox(Vector4(1, 2, 3, 7), Quaternion(0.0f, h, 0.0f, h), Vector4(4, 5, 6, 9));
    EXPECT_EQ(box.centre[3], 0.0f);
    EXPECT_EQ(box.halfExtents[3], 0.0f);
    EXPECT_EQ(box.centre[1], 2.0f);
    EXPECT_EQ(box.halfExtents[2], 6.0f);
    EXPECT_NEAR(box.axes[0][0], 0.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(box.axes[0][2]), 1.0f, 1e-6f);
    EXPECT_NEAR(box.axes[1][1], 1.0f, 1e-6f);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(box.axes[r][3], 0.0f);
}

TEST(RenderUtilities, NamedListInitCutsTheNameAndSkipsMinusOne) {
    NamedValueList list;
    list.values = {1, 2};
    list.word = 5;
    list.init(7, "a name much longer than the record holds", 3);
    EXPECT_EQ(list.id, 7);
    EXPECT_EQ(std::string(list.name), std::string("a name much longer than the record holds").substr(0, 23));
    EXPECT_EQ(list.values, std::vector<int32_t>{3});
    EXPECT_EQ(list.word, 0);
    list.init(8, nullptr, -1);
    EXPECT_EQ(list.name[0], '\0');
    EXPECT_TRUE(list.values.empty());
}

TEST(RenderUtilities, AffineRowsAndTheirUpper3x3Inverse) {
    Matrix4 m = affineFromRows(Vector4(2, 0, 0, 9), Vector4(0, 4, 0, 9), Vector4(0, 0, 8, 9));
    EXPECT_EQ(m.row(3)[3], 1.0f);
    EXPECT_EQ(m.row(3)[0], 0.0f);
    invertUpper3x3(m);
    EXPECT_FLOAT_EQ(m.row(0)[0], 0.5f);
    EXPECT_FLOAT_EQ(m.row(1)[1], 0.25f);
    EXPECT_FLOAT_EQ(m.row(2)[2], 0.125f);

    Matrix4 singular = affineFromRows(Vector4(1, 2, 3, 0), Vector4(2, 4, 6, 0), Vector4(0, 0, 1, 0));
    const Matrix4 before = singular;
    invertUpper3x3(singular);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(singular.row(r)[c], before.row(r)[c]);
}

} // namespace
