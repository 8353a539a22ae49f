// The engine camera's setters and its matrix rebuild.
#include "vxgl/camera/Camera.h"

#include <cmath>

namespace vxgl {

namespace {

constexpr float kDefaultFov = 0.7853982f; // 45 degrees
constexpr float kDefaultAspect = 16.0f / 9.0f;
constexpr float kDefaultNear = 1.0f;
constexpr float kDefaultFar = 1000.0f;

} // namespace

CCamera::CCamera()
    : m_eye(0.0f, 0.0f, 0.0f, 1.0f), m_target(0.0f, 0.0f, -1.0f), m_up(0.0f, 1.0f, 0.0f),
      m_baseView(Matrix4::identity()), m_view(Matrix4::identity()), m_projection(Matrix4::identity()),
      m_viewProjection(Matrix4::identity()), m_near(kDefaultNear), m_far(kDefaultFar), m_fov(kDefaultFov),
      m_aspect(kDefaultAspect) {}

void CCamera::setLookAt(const Vector4& eye, const Vector3& target, const Vector3& up, float roll, float fov,
                        float nearPlane, float farPlane, float aspect, float userValue) {
    m_eye = eye;
    m_target = target;
    m_up = up;
    m_roll = roll;
    m_fov = fov;
    m_near = nearPlane;
    m_far = farPlane;
    m_aspect = aspect;
    m_userValue = userValue;
    m_zoom = 1.0f;
    m_viewDirty = true;
    m_projectionDirty = true;
    updateMatrices(false, false);
}

void CCamera::setEye(const Vector4& eye) {
    m_eye = eye;
    m_viewDirty = true;
}

void CCamera::setTarget(const Vector3& target) {
    m_target = target;
    m_viewDirty = true;
}

void CCamera::setUp(const Vector3& up) {
    m_up = up;
    m_viewDirty = true;
}

void CCamera::setRoll(float roll) {
    m_roll = roll;
    m_viewDirty = true;
}

void CCamera::setFov(float fov) {
    m_fov = fov;
    m_projectionDirty = true;
}

void CCamera::setClip(float nearPlane, float farPlane) {
    m_near = nearPlane;
    m_far = farPlane;
    m_projectionDirty = true;
}

void CCamera::setAspect(float aspect) {
    m_aspect = aspect;
    m_projectionDirty = true;
}

void CCamera::setZoom(float zoom) {
    m_zoom = zoom;
    m_projectionDirty = true;
}

void CCamera::setProjectionMode(bool orthographic) {
    if (orthographic)
        m_flags |= kFlagOrthographic;
    else
        m_flags &= ~kFlagOrthographic;
    m_projectionDirty = true;
}

void CCamera::updateMatrices(bool forceView, bool forceProjection) {
    bool rebuilt = false;
    if (m_viewDirty || forceView) {
        m_viewDirty = false;
        buildView();
        rebuilt = true;
    }
    if (m_projectionDirty || forceProjection) {
        m_projectionDirty = false;
        buildProjection();
        rebuilt = true;
    }
    if (rebuilt)
        Matrix4::multiply(&m_viewProjection, m_view, m_projection);
}

void CCamera::buildView() {
    Matrix4::lookAtRH(&m_baseView, Vector3::fromVector4(m_eye), m_target, m_up);
    if (m_roll == 0.0f) {
        m_view = m_baseView;
        return;
    }
    // view = baseView x Rz(-roll): only the first two columns change.
    const float c = std::cos(-m_roll);
    const float s = std::sin(-m_roll);
    m_view = m_baseView;
    for (int r = 0; r < 4; ++r) {
        const float x = m_baseView.at(r, 0);
        const float y = m_baseView.at(r, 1);
        m_view.at(r, 0) = x * c - y * s;
        m_view.at(r, 1) = x * s + y * c;
    }
}

void CCamera::buildProjection() {
    if (!isOrthographic()) {
        Matrix4::perspectiveFovRH(&m_projection, m_fov, m_aspect, m_near, m_far);
        return;
    }
    // The view volume matches the perspective frustum's cross-section at the target.
    const float distance = (Vector3::fromVector4(m_eye) - m_target).length();
    const float height = distance * std::tan(m_fov * 0.5f) * 2.0f;
    const float width = height * m_aspect;
    if (!(height > 0.0f && width > 0.0f && std::isfinite(width) && m_near != m_far))
        return;
    const float depth = 1.0f / (m_near - m_far);
    m_projection = Matrix4(Vector4(2.0f / width, 0.0f, 0.0f, 0.0f), Vector4(0.0f, 2.0f / height, 0.0f, 0.0f),
                           Vector4(0.0f, 0.0f, depth, 0.0f),
                           Vector4(0.0f, 0.0f, m_near * depth, m_zoom == 1.0f ? 1.0f : 1.0f / m_zoom));
}

} // namespace vxgl
