// The engine camera: one view (eye, target, up, roll, field of view, clip distances, aspect and
// projection kind) and the view, projection and view-projection matrices derived from it, all kept
// in the view block it derives from, so scenes and shadow mappers copy it whole. Setters only
// store and mark the view or the projection dirty; updateMatrices rebuilds what is dirty (or
// forced), so owners can change several values and pay for one rebuild. Matrices use row vectors
// (p' = p x M) and a right-handed view space. Objects can follow the camera (attachment
// interface), and camera channels of both motion formats drive it.
#pragma once

#include <cstdint>

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"
#include "vxgl/model/ModelAttachment.h"

namespace vxgl {

class CMotionData;
class CMotionData2;

class CCamera : public IModelAttachment, public S_CAMERA {
public:
    // Eye at the origin looking down -Z, 45 degrees, 16:9, near 1, far 1000, perspective; the
    // matrices are identity and both dirty flags are set.
    CCamera();
    // A copy of a view block with both dirty flags set.
    explicit CCamera(const S_CAMERA& block);
    ~CCamera() override = default;

    // The program-wide projection flags; bit 1 (set at start) selects the depth range 0 to 1.
    static constexpr uint32_t kProjectionZeroToOne = 2u;
    static uint32_t getProjectionFlags();
    static void setProjectionFlags(uint32_t flags);

    // Stores every value (zoom becomes 1), marks both dirty and rebuilds the matrices at once.
    void setLookAt(const Vector4& eye, const Vector3& target, const Vector3& up, float roll, float fov,
                   float nearPlane, float farPlane, float aspect, float userValue);
    void setView(const Vector4& eye, const Vector3& target, const Vector3& up, float roll);
    void setEye(const Vector4& eye);
    void setTarget(const Vector3& target);
    void setUp(const Vector3& up);
    void setRoll(float roll);
    void setFov(float fov);
    void setClip(float nearPlane, float farPlane);
    void setAspect(float aspect);
    void setZoom(float zoom);
    void setProjectionMode(bool orthographic);
    void setUserValue(float value) { userValue = value; }
    // Ors mask into the flags when on, else clears it; marks nothing.
    void setFlags(uint32_t mask, bool on) { flags = on ? (flags | mask) : (flags & ~mask); }

    // Rebuilds the view when it is dirty or forced, the projection likewise, then the product when
    // either was rebuilt; clears the dirty flags. A view whose eye equals its target (or whose up
    // is parallel to the view direction), or a projection with unusable values (field of view or
    // aspect 0, near equal to far, an orthographic distance of 0), keeps its previous matrix.
    void updateMatrices(bool forceView, bool forceProjection);

    // ---- movement (each brings the matrices up to date first, then marks the view) ----
    // Moves eye and target along the camera's right and up axes.
    void truck(float right, float up);
    // Moves the eye along the view direction; moving forward by at least the eye-target distance
    // drags the target along, so the eye never passes it.
    void dolly(float distance);
    // Rotates the eye about the target: mode false pitches about the camera's right axis then yaws
    // about its up axis; mode true yaws about the world's vertical axis instead.
    void orbit(float pitch, float yaw, bool mode);
    // Rotates the view direction about the eye (pitch about the right axis, yaw about world up).
    void turnView(float pitch, float yaw);

    // ---- motion ----
    // A camera channel (kinds 101 and 102) of a cubic-curve motion's object at time (clamped to
    // the motion's length): eye, target, roll, field of view and, for kind 102, the user value.
    void applyMotion(const CMotionData& motion, uint32_t object, uint32_t channel, float time);
    // A camera of a packed motion: bone entry `entry`'s position channel gives the eye, its
    // rotation channel the target and its scale channel roll, field of view and the user value,
    // at the 16.16 frame of time. Nothing changes when the entry is outside the motion.
    void applyMotion2(const CMotionData2& motion, uint32_t entry, float time);

    // ---- attachment: the camera's own frame (the index is ignored) ----
    using IModelAttachment::getWorldMatrix;
    // Camera-to-world: rows 0-2 the transposed rotation of the view, row 3 the eye.
    Matrix4* getWorldMatrix(int32_t index, Matrix4* out) override;
    // The view matrix.
    Matrix4* getInverseWorldMatrix(int32_t index, Matrix4* out) override;
    // Camera-to-world x m.
    Matrix4* multiplyWorldMatrix(int32_t index, Matrix4* out, const Matrix4& m) override;
    Matrix4* getBindPoseWorldMatrix(int32_t index, Matrix4* out) override { return getWorldMatrix(index, out); }
    const Matrix4* getWorldMatrixPointer(int32_t) override { return nullptr; }

    const S_CAMERA& getBlock() const { return *this; }
    const Vector4& getEye() const { return eye; }
    Vector3 getTarget() const { return Vector3::fromVector4(target); }
    Vector3 getUp() const { return Vector3::fromVector4(up); }
    float getRoll() const { return roll; }
    float getFov() const { return fov; }
    float getNear() const { return nearPlane; }
    float getFar() const { return farPlane; }
    float getAspect() const { return aspect; }
    float getZoom() const { return zoom; }
    float getUserValue() const { return userValue; }
    bool isOrthographic() const { return (flags & kOrthographic) != 0; }
    bool isReversedDepth() const { return (flags & kReversedDepth) != 0; }
    uint32_t getFlags() const { return flags; }
    bool isViewDirty() const { return m_viewDirty; }
    bool isProjectionDirty() const { return m_projectionDirty; }
    // Valid after updateMatrices.
    const Matrix4& getBaseView() const { return baseView; }
    const Matrix4& getView() const { return view; }
    const Matrix4& getProjection() const { return projection; }
    const Matrix4& getViewProjection() const { return viewProjection; }

    static constexpr uint32_t kFlagOrthographic = kOrthographic;

private:
    void buildView();
    void buildProjection();

    bool m_viewDirty = true;
    bool m_projectionDirty = true;
};

} // namespace vxgl
