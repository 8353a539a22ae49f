// The effect camera's binding and its far-scaled projection.
#include "vxgl/effect/EffectCamera.h"

#include <cmath>

namespace vxgl {

// Keeps a second projection, scaled by the far distance, beside the base camera's matrices and
// rebuilds it after each bind.
CEffectCameraVXGL::CEffectCameraVXGL() {
    updateMatrices(true, true);
    buildEffectProjection();
}

void CEffectCameraVXGL::bind(const S_CAMERA* block) {
    if (block == nullptr)
        return;
    static_cast<S_CAMERA&>(*this) = *block;
    updateMatrices(true, true);
    buildEffectProjection();
}

void CEffectCameraVXGL::buildEffectProjection() {
    const float n = nearPlane;
    const float f = farPlane;
    const float t = std::tan(fov * 0.5f);
    Matrix4 p(Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0));
    // The usual perspective matrix with every element divided by f. Positions after the
    // perspective divide are unchanged, but w is now depth / f and reaches 1 at the far plane.
    p.at(0, 0) = 1.0f / (t * f * aspect);
    p.at(1, 1) = 1.0f / (t * f);
    p.at(2, 2) = -(n + f) / ((f - n) * f);
    p.at(2, 3) = -1.0f / f;
    p.at(3, 2) = -2.0f * n / (f - n);
    m_effectProjection = p;
    Matrix4::multiply(&m_effectViewProjection, view, m_effectProjection);
}

// Works on copies so that no output overlaps an input; the projection itself stays as it was.
void CEffectCameraVXGL::preMultiply(const Matrix4& m) {
    const Matrix4 oldView = view;
    const Matrix4 oldViewProjection = viewProjection;
    const Matrix4 oldEffect = m_effectViewProjection;
    Matrix4::multiply(&view, m, oldView);
    Matrix4::multiply(&viewProjection, m, oldViewProjection);
    Matrix4::multiply(&m_effectViewProjection, m, oldEffect);
}

} // namespace vxgl
