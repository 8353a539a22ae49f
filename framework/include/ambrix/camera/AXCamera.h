// The framework camera: the engine camera with the framework's view calls on top. Game cameras
// derive from it and add their controllers; renderers read the engine camera's matrices.
#pragma once

#include "vxgl/camera/Camera.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"

namespace ambrix {

class AXCamera {
public:
    AXCamera() = default;
    virtual ~AXCamera() = default;
    AXCamera(const AXCamera&) = delete;
    AXCamera& operator=(const AXCamera&) = delete;

    vxgl::CCamera& getCamera() { return m_camera; }
    const vxgl::CCamera& getCamera() const { return m_camera; }

    // Eye (stored with fourth component 1), target, up and the projection values; view and
    // projection are marked dirty, nothing is rebuilt.
    void setView(const Vector3& eye, const Vector3& target, const Vector3& up, float roll, float fov,
                 float nearPlane, float farPlane, float aspect);
    // Eye with fourth component 1; the view is marked dirty.
    void setEye(const Vector3& eye);
    void setTarget(const Vector3& target);
    void setProjectionMode(bool orthographic) { m_camera.setProjectionMode(orthographic); }
    // Radians, vertical; the projection is marked dirty.
    void setFov(float fov) { m_camera.setFov(fov); }
    float getFov() const { return m_camera.getFov(); }
    float getAspect() const { return m_camera.getAspect(); }
    float getNear() const { return m_camera.getNear(); }
    Vector3 getEyePosition() const { return Vector3::fromVector4(m_camera.getEye()); }
    Vector3 getTarget() const { return m_camera.getTarget(); }
    void updateMatrices(bool forceView, bool forceProjection) {
        m_camera.updateMatrices(forceView, forceProjection);
    }

private:
    vxgl::CCamera m_camera;
};

// The engine camera's setLookAt with the eye's fourth component forced to 1; the matrices are
// rebuilt at once.
void setCameraView(vxgl::CCamera& camera, const Vector3& eye, const Vector3& target, const Vector3& up,
                   float roll, float fov, float nearPlane, float farPlane, float aspect, float last);

} // namespace ambrix
