// Transform layers: the layer matrix, scale clamping, composition and layer world positions.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "ambrix/model/AXCharacterMatrix.h"
#include "ambrix/model/AXModelBase.h"

using ambrix::AXCharacterLayers;
using ambrix::AXCharacterMatrix;

namespace {

// Uses EXPECT and not ASSERT, so one call reports every element that differs. The tolerance is
// absolute.
void expectMatrixNear(const Matrix4& a, const Matrix4& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.at(r, c), b.at(r, c), 1e-5f) << "element " << r << "," << c;
}

// For row vectors, as in Matrix4: about Y (axis 1) a is 2 and b is 0, so a quarter turn puts -1 at
// (0, 2) and X goes to -Z. Taking the other two axes in cyclic order keeps the sense of rotation
// the same for all three.
Matrix4 rotationAbout(int axis, float angle) {
    Matrix4 m = Matrix4::identity();
    const float s = std::sin(angle), c = std::cos(angle);
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    m.at(a, a) = c;
    m.at(a, b) = s;
    m.at(b, a) = -s;
    m.at(b, b) = c;
    return m;
}

} // namespace

TEST(CharacterMatrix, FreshLayerIsIdentityAndQuarterTurnAboutYMapsXOntoMinusZ) {
    AXCharacterMatrix layer;
    expectMatrixNear(layer.getMatrix(), Matrix4::identity());

    layer.rotation.set(0.0f, std::numbers::pi_v<float> / 2.0f, 0.0f);
    const Matrix4 m = layer.getMatrix();
    EXPECT_NEAR(m.at(0, 0), 0.0f, 1e-6f);
    EXPECT_NEAR(m.at(0, 1), 0.0f, 1e-6f);
    EXPECT_NEAR(m.at(0, 2), -1.0f, 1e-6f);
    EXPECT_EQ(m.at(0, 3), 0.0f);
}

TEST(CharacterMatrix, LayerIsScaleThenXThenYThenZThenTranslation) {
    AXCharacterMatrix layer;
    // Three different scales and angles, so swapped axes or a different order of rotations would
    // show in the result.
    layer.scale.set(2.0f, 3.0f, 0.5f);
    layer.rotation.set(0.3f, -0.7f, 1.1f);
    layer.translation.set(5.0f, -6.0f, 7.0f);

    Matrix4 expected = Matrix4::identity();
    expected.at(0, 0) = 2.0f;
    expected.at(1, 1) = 3.0f;
    expected.at(2, 2) = 0.5f;
    for (int axis = 0; axis < 3; ++axis)
        Matrix4::multiply(&expected, expected, rotationAbout(axis, layer.rotation[axis]));
    Matrix4 translation;
    Matrix4::makeTranslation(&translation, layer.translation);
    // With row vectors the right-hand factor acts last, so the translation is neither scaled nor
    // turned. The result is written over the left operand, here and in the loop.
    Matrix4::multiply(&expected, expected, translation);
    expectMatrixNear(layer.getMatrix(), expected);
}

TEST(CharacterMatrix, ClampScaleRaisesOnlyValuesBelowTheLimit) {
    // The limit itself passes unchanged, and a negative scale becomes 0.05 too, so a mirrored axis
    // loses its sign.
    const struct {
        float in, out;
    } cases[] = {{-1.0f, 0.05f}, {0.0f, 0.05f}, {0.049f, 0.05f}, {0.05f, 0.05f}, {0.2f, 0.2f}, {3.0f, 3.0f}};
    for (const auto& c : cases) {
        AXCharacterMatrix layer;
        layer.scale.set(c.in, 1.0f, c.in);
        layer.clampScale();
        EXPECT_EQ(layer.scale[0], c.out) << c.in;
        EXPECT_EQ(layer.scale[1], 1.0f);
        EXPECT_EQ(layer.scale[2], c.out) << c.in;
    }
}

TEST(CharacterMatrix, LayersComposeInOrderAndResetClearsTheChangedFlag) {
    AXCharacterLayers layers;
    layers[0].translation.set(10.0f, 0.0f, 0.0f);
    layers[1].rotation.set(0.0f, 0.0f, std::numbers::pi_v<float> / 2.0f);
    layers[2].scale.set(2.0f, 2.0f, 2.0f);
    // Set by hand, so that the reset below has something to clear.
    layers.changed = true;

    Matrix4 composed;
    ambrix::composeLayers(layers, &composed);
    // Layer 0 first: the point is moved, then turned about Z, then doubled.
    Vector4 p;
    Matrix4::transformVector4(&p, composed, Vector4(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(p[0], 0.0f, 1e-4f);
    // x goes from 1 to 11, the turn carries it to y = 11, and doubling gives 22. In the reverse
    // order the point would end at (10, 2, 0).
    EXPECT_NEAR(p[1], 22.0f, 1e-4f);

    ambrix::resetLayers(layers);
    EXPECT_FALSE(layers.changed);
    ambrix::composeLayers(layers, &composed);
    expectMatrixNear(composed, Matrix4::identity());
}

TEST(CharacterMatrix, LinkedChainWithoutAttachMatricesAddsTheLayerTranslations) {
    ambrix::AXModelBase grandparent, parent, child;
    // Each model fills its own decimal digit, so the sum shows who contributed: 1 + 10 + 100 = 111
    // in x.
    grandparent.m_transforms[1].translation.set(1.0f, 2.0f, 3.0f);
    parent.m_transforms[1].translation.set(10.0f, 20.0f, 30.0f);
    child.m_transforms[1].translation.set(100.0f, 200.0f, 300.0f);
    // Linked by hand: none of them has a model object, so none has an attach matrix.
    parent.m_parent = &grandparent;
    child.m_parent = &parent;

    Vector4 position;
    ambrix::getLayerWorldPosition(child.m_transforms, &position, &child, 1);
    EXPECT_EQ(position[0], 111.0f);
    EXPECT_EQ(position[1], 222.0f);
    EXPECT_EQ(position[2], 333.0f);
    // Without a parent the result is the layer's own translation.
    ambrix::getLayerWorldPosition(grandparent.m_transforms, &position, &grandparent, 1);
    EXPECT_EQ(position[0], 1.0f);
    // The links were made by hand and are taken off by hand before the three models are destroyed.
    child.m_parent = nullptr;
    parent.m_parent = nullptr;
}
