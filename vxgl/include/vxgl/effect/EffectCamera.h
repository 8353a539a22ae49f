// The camera effects are evaluated and drawn against: a copy of an engine camera with an extra
// projection for the effect shaders. That projection is the right-handed perspective divided by
// the far plane, so a point's clip w is its view depth as a fraction of the far distance; the
// duplicator culls and sorts instances by that w. Copies keep their effect matrices, and
// preMultiply views the scene through an instance transform.
#pragma once

#include "vxgl/camera/Camera.h"
#include "vxgl/math/Matrix4.h"

namespace vxgl {

class CEffectCameraVXGL : public CCamera {
public:
    CEffectCameraVXGL();
    CEffectCameraVXGL(const CEffectCameraVXGL& other) = default;
    CEffectCameraVXGL& operator=(const CEffectCameraVXGL& other) = default;
    ~CEffectCameraVXGL() override = default;

    // Copies the whole view block, rebuilds view, projection and view-projection, then the
    // effect projection and effect view-projection. A null block changes nothing.
    void bind(const S_CAMERA* block);
    // The view, the view-projection and the effect view-projection each become m x itself.
    void preMultiply(const Matrix4& m);

    const Matrix4& getEffectProjection() const { return m_effectProjection; }
    const Matrix4& getEffectViewProjection() const { return m_effectViewProjection; }

private:
    void buildEffectProjection();

    Matrix4 m_effectProjection = Matrix4::identity();
    Matrix4 m_effectViewProjection = Matrix4::identity();
};

// The type the effect system and its objects hold.
class CEffectCamera : public CEffectCameraVXGL {
public:
    CEffectCamera() = default;
    CEffectCamera(const CEffectCamera& other) = default;
    CEffectCamera& operator=(const CEffectCamera& other) = default;
    ~CEffectCamera() override = default;
};

} // namespace vxgl
