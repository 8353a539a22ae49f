// One transform layer of a framework model: translation, rotation as three angles (radians about
// X, Y and Z) and scale. A model holds three; its owner writes one (the placement) while motion
// code or effects write another, and the model's local matrix is their product in layer order.
#pragma once

#include <cstdint>

#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"

namespace ambrix {

class AXModelBase;

class AXCharacterMatrix {
public:
    static constexpr int kLayerCount = 3;
    // Scales below this are raised to it by clampScale.
    static constexpr float kMinimumScale = 0.05f;

    AXCharacterMatrix() = default;
    virtual ~AXCharacterMatrix() = default;
    AXCharacterMatrix(const AXCharacterMatrix&) = default;
    AXCharacterMatrix& operator=(const AXCharacterMatrix&) = default;

    void reset();
    void clampScale();
    // Scale, then rotation about X, then Y, then Z, then translation (row vectors).
    void getMatrix(Matrix4* out) const;
    Matrix4 getMatrix() const;

    Vector3 translation{0.0f, 0.0f, 0.0f};
    Vector3 rotation{0.0f, 0.0f, 0.0f};
    Vector3 scale{1.0f, 1.0f, 1.0f};
};

// The three layers of a model followed by its transform-changed flag.
struct AXCharacterLayers {
    AXCharacterMatrix layers[AXCharacterMatrix::kLayerCount];
    bool changed = false;

    AXCharacterMatrix& operator[](int i) { return layers[i]; }
    const AXCharacterMatrix& operator[](int i) const { return layers[i]; }
};

// Resets all three layers and clears the changed flag.
void resetLayers(AXCharacterLayers& layers);
// out = identity x layer 0 x layer 1 x layer 2.
void composeLayers(const AXCharacterLayers& layers, Matrix4* out);
// The world position of layer i of the model: its translation when the model is not linked; the
// last row of its attach matrix (after updating the parent and then the model) when it has one;
// otherwise the parent's layer position plus this layer's translation. Out-of-range layers give
// (0, 0, 0, 0).
void getLayerWorldPosition(const AXCharacterLayers& layers, Vector4* out, AXModelBase* model, int i);

} // namespace ambrix
