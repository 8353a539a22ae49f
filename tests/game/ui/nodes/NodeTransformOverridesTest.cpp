// Node transform overrides without a model: entries and their defaults, curves that finish on
// their target, and the override matrix multiplied after the node's own matrix.
#include <gtest/gtest.h>

#include "ui/nodes/NodeTransformOverrides.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Quaternion.h"
#include "framework/FrameworkProbe.h"

namespace {

// A node matrix from scale, Euler angles (radians) and translation.
Matrix4 placed(const Vector3& scale, const Vector3& eulerRadians, const Vector3& translation) {
    Quaternion rotation;
    Quaternion::setEulerAngles(&rotation, eulerRadians);
    Matrix4 m;
    Matrix4::composeScaleRotationTranslation(&m, scale, rotation, translation);
    return m;
}

// Where a matrix puts a point (row vector).
Vector3 placePoint(const Matrix4& m, const Vector3& point) {
    Vector4 out;
    Matrix4::transformVector4(&out, m, Vector4(point[0], point[1], point[2], 1.0f));
    return Vector3(out[0], out[1], out[2]);
}

void expectVecNear(const Vector3& a, const Vector3& b, const char* what) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i], b[i], 1e-4f) << what << " component " << i;
}

TEST(NodeTransformOverridesTest, ANewEntryKeepsTheOtherComponentsAtRest) {
    NodeTransformOverrides overrides;
    overrides.setRotation(2, Vector3(0.0f, 45.0f, 0.0f));
    expectVecNear(overrides.getTranslation(2), Vector3(0.0f, 0.0f, 0.0f), "translation");
    expectVecNear(overrides.getScale(2), Vector3(1.0f, 1.0f, 1.0f), "scale");
    expectVecNear(overrides.getRotation(2), Vector3(0.0f, 45.0f, 0.0f), "rotation");
    expectVecNear(overrides.getScale(7), Vector3(1.0f, 1.0f, 1.0f), "a node without an entry");

    overrides.setScale(2, Vector3(2.0f, 2.0f, 2.0f));
    overrides.resetRotation(2);
    expectVecNear(overrides.getRotation(2), Vector3(0.0f, 0.0f, 0.0f), "reset rotation");
    expectVecNear(overrides.getScale(2), Vector3(2.0f, 2.0f, 2.0f), "the scale stays");
    overrides.resetScale(9);
    EXPECT_EQ(overrides.findOverride(9), nullptr) << "a reset makes no entry";
    overrides.setTranslation(-1, Vector3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(overrides.findOverride(-1), nullptr);
}

TEST(NodeTransformOverridesTest, FinishedCurvesLeaveTheirLastValues) {
    NodeTransformOverrides overrides;
    overrides.animate(NodeTransformOverrides::kTranslation, 1, 0, Vector3(0.0f, 0.0f, 0.0f),
                      Vector3(10.0f, 0.0f, 0.0f), 0.5f);
    overrides.animate(NodeTransformOverrides::kRotation, 1, 0, Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 90.0f),
                      1.0f);
    overrides.update(0.25f);
    EXPECT_NEAR(overrides.getTranslation(1).getX(), 5.0f, 1e-4f);
    EXPECT_NEAR(overrides.getRotation(1).getZ(), 22.5f, 1e-4f);
    for (int i = 0; i < 6; ++i)
        overrides.update(0.25f);
    EXPECT_FALSE(overrides.isAnimating());
    EXPECT_FLOAT_EQ(overrides.getTranslation(1).getX(), 10.0f);
    EXPECT_FLOAT_EQ(overrides.getRotation(1).getZ(), 90.0f);

    // Stopping a channel keeps the value it reached.
    overrides.animate(NodeTransformOverrides::kScale, 1, 0, Vector3(1.0f, 1.0f, 1.0f), Vector3(3.0f, 3.0f, 3.0f), 1.0f);
    overrides.update(0.5f);
    overrides.stopAnimation(NodeTransformOverrides::kScale, 1);
    overrides.update(0.5f);
    EXPECT_NEAR(overrides.getScale(1).getX(), 2.0f, 1e-4f);
    EXPECT_FALSE(overrides.isAnimating());

    // A move of no length lands at once; an unknown channel or node does nothing.
    overrides.animate(NodeTransformOverrides::kScale, 1, 0, Vector3(1.0f, 1.0f, 1.0f), Vector3(4.0f, 4.0f, 4.0f), 0.0f);
    EXPECT_FLOAT_EQ(overrides.getScale(1).getY(), 4.0f);
    overrides.animate(5, 1, 0, Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 1.0f, 1.0f), 1.0f);
    overrides.animate(NodeTransformOverrides::kScale, -3, 0, Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 1.0f, 1.0f), 1.0f);
    EXPECT_FALSE(overrides.isAnimating());
}

// The moves are the character's bone curve table, owned by the overrides: each part's curve
// hands its value over while it plays, and a bone leaves the table on the first update in which
// none of its curves plays.
TEST(NodeTransformOverridesTest, MovesAreTheBoneCurveTableTheOverridesOwn) {
    NodeTransformOverrides overrides;
    const BoneCurveTable* curves = &overrides.getCurves();
    EXPECT_EQ(curves->getOwner(), &overrides);
    overrides.animate(NodeTransformOverrides::kRotation, 6, 0, Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 40.0f, 0.0f),
                      1.0f);
    EXPECT_EQ(curves->count(), 1);
    ASSERT_NE(FrameworkProbe::findCurve(*curves, BoneCurveTable::PART_ROTATION, 6), nullptr);
    EXPECT_EQ(FrameworkProbe::findCurve(*curves, BoneCurveTable::PART_ROTATION, 7), nullptr);
    overrides.update(0.5f);
    EXPECT_NEAR(overrides.getRotation(6).getY(), 20.0f, 1e-4f);
    overrides.update(0.5f);
    EXPECT_FLOAT_EQ(overrides.getRotation(6).getY(), 40.0f);
    EXPECT_EQ(curves->count(), 1) << "the update that arrives still plays";
    overrides.update(0.5f);
    EXPECT_EQ(curves->count(), 0);
    overrides.animate(NodeTransformOverrides::kScale, 6, 0, Vector3(1.0f, 1.0f, 1.0f), Vector3(2.0f, 2.0f, 2.0f), 1.0f);
    overrides.remove(6);
    EXPECT_EQ(curves->count(), 0) << "a removed node's curves go with it";
}

TEST(NodeTransformOverridesTest, TheOverrideActsAfterTheNodesOwnMatrix) {
    // A node moved (1, 2, 3): the override scales by 2, turns a quarter about z and moves 10 along
    // x, all after the node's own matrix, so the node's offset is scaled and turned too.
    const Matrix4 node = placed(Vector3(1.0f, 1.0f, 1.0f), Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 2.0f, 3.0f));
    NodeTransformOverrides::Override override;
    override.scale = Vector3(2.0f, 2.0f, 2.0f);
    override.rotation = Vector3(0.0f, 0.0f, 90.0f);
    override.translation = Vector3(10.0f, 0.0f, 0.0f);
    Matrix4 out;
    Matrix4::multiply(&out, node, NodeTransformOverrides::overrideMatrix(override));

    Matrix4 turn;
    Matrix4::setEulerAngles(&turn, Vector3(0.0f, 0.0f, 90.0f * NodeTransformOverrides::kDegToRad));
    // The node's origin lands at ((1, 2, 3) x 2) turned, plus (10, 0, 0).
    const Vector3 origin = Matrix4::transform(turn, Vector3(2.0f, 4.0f, 6.0f)) + Vector3(10.0f, 0.0f, 0.0f);
    expectVecNear(placePoint(out, Vector3(0.0f, 0.0f, 0.0f)), origin, "origin");
    expectVecNear(placePoint(out, Vector3(1.0f, 0.0f, 0.0f)),
                  origin + Matrix4::transform(turn, Vector3(2.0f, 0.0f, 0.0f)), "x axis");

    // A non-uniform scale then a turn on a turned node keeps its shear: the product is taken whole.
    const Matrix4 turned = placed(Vector3(1.0f, 3.0f, 1.0f), Vector3(0.3f, -0.2f, 1.1f), Vector3(4.0f, 5.0f, 6.0f));
    NodeTransformOverrides::Override shear;
    shear.scale = Vector3(3.0f, 1.0f, 1.0f);
    shear.rotation = Vector3(0.0f, 0.0f, 40.0f);
    Matrix4 scaled, rotated, sheared;
    Matrix4::scale(&scaled, turned, shear.scale);
    Matrix4::rotateEuler(&rotated, scaled, shear.rotation * NodeTransformOverrides::kDegToRad);
    Matrix4::multiply(&sheared, turned, NodeTransformOverrides::overrideMatrix(shear));
    for (const Vector3& p : {Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 2.0f, 3.0f), Vector3(-2.0f, 0.5f, 1.0f)})
        expectVecNear(placePoint(sheared, p), placePoint(rotated, p), "sheared");

    // A rest override is the identity.
    const Matrix4 rest = NodeTransformOverrides::overrideMatrix(NodeTransformOverrides::Override());
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(rest.at(r, c), r == c ? 1.0f : 0.0f, 1e-6f);
}

} // namespace
