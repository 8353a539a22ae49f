// Transform layers and their composition.
#include "ambrix/model/AXCharacterMatrix.h"

#include <cmath>

#include "ambrix/model/AXModelBase.h"

namespace ambrix {

void AXCharacterMatrix::reset() {
    translation.set(0.0f, 0.0f, 0.0f);
    rotation.set(0.0f, 0.0f, 0.0f);
    scale.set(1.0f, 1.0f, 1.0f);
}

void AXCharacterMatrix::clampScale() {
    for (int i = 0; i < 3; ++i)
        if (scale[i] < kMinimumScale)
            scale[i] = kMinimumScale;
}

void AXCharacterMatrix::getMatrix(Matrix4* out) const {
    const float sx = std::sin(rotation[0]), cx = std::cos(rotation[0]);
    const float sy = std::sin(rotation[1]), cy = std::cos(rotation[1]);
    const float sz = std::sin(rotation[2]), cz = std::cos(rotation[2]);
    Matrix4& m = *out;
    m.at(0, 0) = scale[0] * (cy * cz);
    m.at(0, 1) = scale[0] * (cy * sz);
    m.at(0, 2) = scale[0] * -sy;
    m.at(0, 3) = 0.0f;
    m.at(1, 0) = scale[1] * (sx * sy * cz - cx * sz);
    m.at(1, 1) = scale[1] * (sx * sy * sz + cx * cz);
    m.at(1, 2) = scale[1] * (sx * cy);
    m.at(1, 3) = 0.0f;
    m.at(2, 0) = scale[2] * (cx * sy * cz + sx * sz);
    m.at(2, 1) = scale[2] * (cx * sy * sz - sx * cz);
    m.at(2, 2) = scale[2] * (cx * cy);
    m.at(2, 3) = 0.0f;
    m.at(3, 0) = translation[0];
    m.at(3, 1) = translation[1];
    m.at(3, 2) = translation[2];
    m.at(3, 3) = 1.0f;
}

Matrix4 AXCharacterMatrix::getMatrix() const {
    Matrix4 m;
    getMatrix(&m);
    return m;
}

void resetLayers(AXCharacterLayers& layers) {
    for (AXCharacterMatrix& layer : layers.layers)
        layer.reset();
    layers.changed = false;
}

void composeLayers(const AXCharacterLayers& layers, Matrix4* out) {
    Matrix4 result = Matrix4::identity();
    for (const AXCharacterMatrix& layer : layers.layers) {
        Matrix4 m;
        layer.getMatrix(&m);
        Matrix4::multiply(&result, result, m);
    }
    *out = result;
}

void getLayerWorldPosition(const AXCharacterLayers& layers, Vector4* out, AXModelBase* model, int i) {
    if (i < 0 || i >= AXCharacterMatrix::kLayerCount) {
        *out = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    const Vector3& t = layers[i].translation;
    AXModelBase* parent = model != nullptr ? model->getParent() : nullptr;
    if (parent == nullptr) {
        *out = Vector4(t[0], t[1], t[2], 0.0f);
        return;
    }
    const vxgl::CModelObject* object = model->getCurrentModelObject();
    const bool hasAttach =
        object != nullptr && (object->attachMatrix != nullptr || object->followed != nullptr);
    if (hasAttach) {
        parent->updateIfActive();
        model->updateIfActive();
        const Matrix4* attach = object->attachMatrix;
        Matrix4 followedNode;
        if (attach == nullptr) {
            // The node matrix of the followed object: its attach point.
            const Matrix4* node =
                const_cast<vxgl::CModelObject*>(object)->getNodeMatrix(int32_t(0x80000000u));
            if (node == nullptr) {
                *out = Vector4(t[0], t[1], t[2], 0.0f);
                return;
            }
            followedNode = *node;
            attach = &followedNode;
        }
        *out = Vector4(attach->at(3, 0), attach->at(3, 1), attach->at(3, 2), 0.0f);
        return;
    }
    getLayerWorldPosition(parent->getLayers(), out, parent, i);
    for (int c = 0; c < 4; ++c)
        (*out)[c] += c < 3 ? t[c] : 0.0f;
}

} // namespace ambrix
