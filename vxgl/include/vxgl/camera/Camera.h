// The engine camera: one view (eye, target, up, roll, field of view, clip distances, aspect and
// projection kind) and the view, projection and view-projection matrices derived from it. Setters
// only store and mark the view or the projection dirty; updateMatrices rebuilds what is dirty (or
// forced), so owners can change several values and pay for one rebuild. Matrices use row vectors
// (p' = p x M) and a right-handed view space with depth 0 at the near plane and 1 at the far one.
#pragma once

#include <cstdint>

#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"

namespace vxgl {

class CCamera {
public:
    // Eye at the origin looking down -Z, 45 degrees, 16:9, near 1, far 1000, perspective; the
    // matrices are identity and both dirty flags are set.
    CCamera();
    virtual ~CCamera() = default;

    // Stores every value (zoom becomes 1), marks both dirty and rebuilds the matrices at once.
    void setLookAt(const Vector4& eye, const Vector3& target, const Vector3& up, float roll, float fov,
                   float nearPlane, float farPlane, float aspect, float userValue);
    void setEye(const Vector4& eye);
    void setTarget(const Vector3& target);
    void setUp(const Vector3& up);
    void setRoll(float roll);
    void setFov(float fov);
    void setClip(float nearPlane, float farPlane);
    void setAspect(float aspect);
    void setZoom(float zoom);
    void setProjectionMode(bool orthographic);
    void setUserValue(float value) { m_userValue = value; }

    // Rebuilds the view when it is dirty or forced, the projection likewise, then the product when
    // either was rebuilt; clears the dirty flags. A view whose eye equals its target (or whose up
    // is parallel to the view direction), or a projection with unusable values, keeps its previous
    // matrix.
    void updateMatrices(bool forceView, bool forceProjection);

    const Vector4& getEye() const { return m_eye; }
    const Vector3& getTarget() const { return m_target; }
    const Vector3& getUp() const { return m_up; }
    float getRoll() const { return m_roll; }
    float getFov() const { return m_fov; }
    float getNear() const { return m_near; }
    float getFar() const { return m_far; }
    float getAspect() const { return m_aspect; }
    float getZoom() const { return m_zoom; }
    float getUserValue() const { return m_userValue; }
    bool isOrthographic() const { return (m_flags & kFlagOrthographic) != 0; }
    uint32_t getFlags() const { return m_flags; }
    bool isViewDirty() const { return m_viewDirty; }
    bool isProjectionDirty() const { return m_projectionDirty; }
    // Valid after updateMatrices.
    const Matrix4& getBaseView() const { return m_baseView; }
    const Matrix4& getView() const { return m_view; }
    const Matrix4& getProjection() const { return m_projection; }
    const Matrix4& getViewProjection() const { return m_viewProjection; }

    static constexpr uint32_t kFlagOrthographic = 1u;

private:
    void buildView();
    void buildProjection();

    Vector4 m_eye;
    Vector3 m_target;
    Vector3 m_up;
    // The look-at matrix before roll, and with it.
    Matrix4 m_baseView;
    Matrix4 m_view;
    Matrix4 m_projection;
    Matrix4 m_viewProjection;
    float m_near;
    float m_far;
    // Full vertical angle, radians.
    float m_fov;
    float m_aspect;
    // Radians about the viewing axis.
    float m_roll = 0.0f;
    // Orthographic scale: the projected size is divided by it.
    float m_zoom = 1.0f;
    uint32_t m_flags = 0;
    // Carried for the camera's users; the camera does not read it.
    float m_userValue = 0.0f;
    bool m_viewDirty = true;
    bool m_projectionDirty = true;
};

} // namespace vxgl
