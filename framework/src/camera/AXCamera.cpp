// The framework camera's view calls over the engine camera.
#include "ambrix/camera/AXCamera.h"

namespace ambrix {

// Forwards view settings to an engine camera, either piece by piece through the wrapped camera or
// in one call on a camera the caller supplies. Eyes are widened to four components by fromPoint
// first, while target and up pass through as they are.
void AXCamera::setView(const Vector3& eye, const Vector3& target, const Vector3& up, float roll, float fov,
                       float nearPlane, float farPlane, float aspect) {
    m_camera.setEye(Vector4::fromPoint(eye));
    m_camera.setTarget(target);
    m_camera.setUp(up);
    m_camera.setRoll(roll);
    m_camera.setFov(fov);
    m_camera.setClip(nearPlane, farPlane);
    m_camera.setAspect(aspect);
}

void AXCamera::setEye(const Vector3& eye) {
    m_camera.setEye(Vector4::fromPoint(eye));
}

// Changes the target alone; eye, up and lens values stay as last set.
void AXCamera::setTarget(const Vector3& target) {
    m_camera.setTarget(target);
}

void setCameraView(vxgl::CCamera& camera, const Vector3& eye, const Vector3& target, const Vector3& up,
                   float roll, float fov, float nearPlane, float farPlane, float aspect, float last) {
    camera.setLookAt(Vector4::fromPoint(eye), target, up, roll, fov, nearPlane, farPlane, aspect, last);
}

} // namespace ambrix
