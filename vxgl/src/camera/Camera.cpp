// The engine camera's setters, movement, motion channels and its matrix rebuild.
#include "vxgl/camera/Camera.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "vxgl/model/MotionData.h"
#include "vxgl/model/MotionData2.h"

namespace vxgl {

namespace {

// Keeps a camera's view, projection and combined matrices in step with its eye, target, up vector,
// lens and clip values. Setters only store values and raise a dirty flag; updateMatrices rebuilds
// what is flagged, and setLookAt calls it at once. The movement methods read the camera's axes out
// of the view matrix, so they bring it up to date first and flag it again after moving. Motion
// data writes the same fields and flags both matrices. Vectors are rows, so the view comes before
// the projection in products.
constexpr float kDefaultFov = 0.7853982f; // 45 degrees
constexpr float kDefaultAspect = 16.0f / 9.0f;
constexpr float kDefaultNear = 1.0f;
constexpr float kDefaultFar = 1000.0f;

// Shared by all cameras. Changing it marks no camera dirty, so an existing projection keeps its
// old depth range until that camera's projection is next rebuilt.
std::atomic<uint32_t> g_projectionFlags{CCamera::kProjectionZeroToOne};

// w is 1 for positions, which translation moves, and 0 for directions such as up, which it must
// not move.
Vector4 point(const Vector3& v, float w) { return Vector4(v[0], v[1], v[2], w); }

} // namespace

uint32_t CCamera::getProjectionFlags() { return g_projectionFlags.load(std::memory_order_relaxed); }
void CCamera::setProjectionFlags(uint32_t value) { g_projectionFlags.store(value, std::memory_order_relaxed); }

CCamera::CCamera() : S_CAMERA{} {
    eye = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    target = Vector4(0.0f, 0.0f, -1.0f, 1.0f);
    up = Vector4(0.0f, 1.0f, 0.0f, 0.0f);
    // The matrices start as identity and do not yet describe the fields set here; updateMatrices
    // has to build them.
    baseView = view = projection = viewProjection = Matrix4::identity();
    nearPlane = kDefaultNear;
    farPlane = kDefaultFar;
    fov = kDefaultFov;
    aspect = kDefaultAspect;
    roll = 0.0f;
    zoom = 1.0f;
    flags = 0;
    userValue = 0.0f;
}

CCamera::CCamera(const S_CAMERA& block) : S_CAMERA(block) {}

void CCamera::setLookAt(const Vector4& eyePosition, const Vector3& lookAt, const Vector3& upVector, float rollAngle,
                        float fieldOfView, float nearDistance, float farDistance, float aspectRatio, float value) {
    eye = eyePosition;
    target = point(lookAt, 1.0f);
    up = point(upVector, 0.0f);
    roll = rollAngle;
    fov = fieldOfView;
    nearPlane = nearDistance;
    farPlane = farDistance;
    aspect = aspectRatio;
    userValue = value;
    // Zoom is put back to 1, which setView and the single setters don't do. Both matrices are also
    // rebuilt before returning, so they can be read straight away.
    zoom = 1.0f;
    m_viewDirty = true;
    m_projectionDirty = true;
    updateMatrices(false, false);
}

void CCamera::setView(const Vector4& eyePosition, const Vector3& lookAt, const Vector3& upVector, float rollAngle) {
    eye = eyePosition;
    target = point(lookAt, 1.0f);
    up = point(upVector, 0.0f);
    roll = rollAngle;
    m_viewDirty = true;
}

void CCamera::setEye(const Vector4& value) {
    eye = value;
    m_viewDirty = true;
}

void CCamera::setTarget(const Vector3& value) {
    target = point(value, 1.0f);
    m_viewDirty = true;
}

void CCamera::setUp(const Vector3& value) {
    up = point(value, 0.0f);
    m_viewDirty = true;
}

void CCamera::setRoll(float value) {
    roll = value;
    m_viewDirty = true;
}

void CCamera::setFov(float value) {
    fov = value;
    m_projectionDirty = true;
}

void CCamera::setClip(float nearDistance, float farDistance) {
    nearPlane = nearDistance;
    farPlane = farDistance;
    m_projectionDirty = true;
}

void CCamera::setAspect(float value) {
    aspect = value;
    m_projectionDirty = true;
}

void CCamera::setZoom(float value) {
    zoom = value;
    m_projectionDirty = true;
}

void CCamera::setProjectionMode(bool orthographic) {
    setFlags(kOrthographic, orthographic);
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
    // The product depends on both matrices, so a change to either one rebuilds it. When nothing
    // was flagged or forced, the call costs two tests.
    if (rebuilt)
        Matrix4::multiply(&viewProjection, view, projection);
}

void CCamera::buildView() {
    // baseView stays free of roll, and view is the one with roll applied. With no roll the two are
    // equal.
    Matrix4::lookAtRH(&baseView, Vector3::fromVector4(eye), Vector3::fromVector4(target), Vector3::fromVector4(up));
    if (roll == 0.0f) {
        view = baseView;
        return;
    }
    // view = baseView x Rz(-roll): only the first two columns change.
    const float c = std::cos(-roll);
    // With a roll of 90 degrees c is 0 and s is -1, so the new first column is the old second and
    // the new second is the old first negated.
    const float s = std::sin(-roll);
    view = baseView;
    for (int r = 0; r < 4; ++r) {
        const float x = baseView.at(r, 0);
        const float y = baseView.at(r, 1);
        view.at(r, 0) = x * c - y * s;
        view.at(r, 1) = x * s + y * c;
    }
}

void CCamera::buildProjection() {
    float n = nearPlane;
    float f = farPlane;
    // Reversed depth is made by swapping the planes, and the formulas below stay the same. For
    // planes 1 and 1000 with a zero-to-one range, the near plane then maps to 1 and the far plane
    // to 0.
    if (isReversedDepth())
        std::swap(n, f);
    const bool zeroToOne = (getProjectionFlags() & kProjectionZeroToOne) != 0;
    // Equal planes would divide by zero below. On this and the other early returns the previous
    // projection is kept, and since the dirty flag is already cleared, the rebuild isn't tried
    // again until a setter or a forced update asks for it.
    if (!(n != f && std::isfinite(n) && std::isfinite(f)))
        return;
    Matrix4 m(Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0));
    if (!isOrthographic()) {
        const float t = std::tan(fov * 0.5f);
        if (!(t != 0.0f && std::isfinite(t) && aspect != 0.0f && std::isfinite(aspect)))
            return;
        // At 45 degrees t is about 0.414, giving a vertical scale of 2.414 and, at 16:9, a
        // horizontal one of 1.358. The -1 in the last column makes w the distance in front of the
        // camera, which looks along negative z.
        m.at(1, 1) = 1.0f / t;
        m.at(0, 0) = m.at(1, 1) / aspect;
        m.at(2, 3) = -1.0f;
        m.at(2, 2) = zeroToOne ? f / (n - f) : (f + n) / (n - f);
        m.at(3, 2) = zeroToOne ? n * f / (n - f) : 2.0f * n * f / (n - f);
        projection = m;
        return;
    }
    // The view volume matches the perspective frustum's cross-section at the target.
    const float distance = (Vector3::fromVector4(eye) - Vector3::fromVector4(target)).length();
    // With the target 10 away and 45 degrees, the height is about 8.28 and the width at 16:9 about
    // 14.7. Moving the eye nearer therefore enlarges the picture here too, but an eye on the
    // target leaves no height, and the rebuild is given up.
    const float height = distance * std::tan(fov * 0.5f) * 2.0f;
    const float width = height * aspect;
    if (!(height != 0.0f && width != 0.0f && std::isfinite(width) && std::isfinite(height)))
        return;
    m.at(0, 0) = 2.0f / width;
    m.at(1, 1) = 2.0f / height;
    m.at(2, 2) = zeroToOne ? 1.0f / (n - f) : 2.0f / (n - f);
    m.at(3, 2) = zeroToOne ? n / (n - f) : (n + f) / (n - f);
    // Zoom acts through w: at zoom 2 w is 0.5, and the division by w doubles x and y. The
    // perspective branch doesn't use it.
    m.at(3, 3) = zoom == 1.0f ? 1.0f : 1.0f / zoom;
    projection = m;
}

void CCamera::truck(float right, float upward) {
    // The first two columns of the view are the camera's right and up axes in world space, so
    // pending changes must be built before they are read. Eye and target move together, which
    // keeps the viewing direction and distance.
    updateMatrices(false, false);
    const Vector4 move(right * view.at(0, 0) + upward * view.at(0, 1), right * view.at(1, 0) + upward * view.at(1, 1),
                       right * view.at(2, 0) + upward * view.at(2, 1), 0.0f);
    eye = Vector4::add(eye, move);
    target = Vector4::add(target, move);
    m_viewDirty = true;
}

void CCamera::dolly(float distance) {
    updateMatrices(false, false);
    // Forward is the negated third column of the view.
    const Vector4 move(-distance * view.at(0, 2), -distance * view.at(1, 2), -distance * view.at(2, 2), 0.0f);
    const Vector3 toTarget = Vector3::fromVector4(target) - Vector3::fromVector4(eye);
    const float reach = Vector3::dot(toTarget, toTarget);
    eye = Vector4::add(eye, move);
    // The target stays put until a forward step reaches or passes it, and then moves by the same
    // step so that it remains in front. With the target 5 away, a step of 3 leaves it 2 away; a
    // step of 6 moves both and the distance stays 5.
    if (distance > 0.0f && distance * distance >= reach)
        target = Vector4::add(target, move);
    m_viewDirty = true;
}

void CCamera::orbit(float pitch, float yaw, bool mode) {
    updateMatrices(false, false);
    const Vector3 right(view.at(0, 0), view.at(1, 0), view.at(2, 0));
    const Vector3 cameraUp(view.at(0, 1), view.at(1, 1), view.at(2, 1));
    // With mode set, yaw turns about the world's y axis, otherwise about the camera's own up axis.
    // Pitch is applied before yaw, and only the eye moves, so the distance to the target is kept.
    const Vector3 yawAxis = mode ? Vector3(0.0f, 1.0f, 0.0f) : cameraUp;
    Matrix4 pitchRotation, yawRotation, rotation;
    Matrix4::rotationAxis(&pitchRotation, right, pitch);
    Matrix4::rotationAxis(&yawRotation, yawAxis, yaw);
    Matrix4::multiply(&rotation, pitchRotation, yawRotation);
    const Vector3 offset = Matrix4::transform(rotation, Vector3::fromVector4(eye) - Vector3::fromVector4(target));
    eye = point(Vector3::fromVector4(target) + offset, eye[3]);
    m_viewDirty = true;
}

void CCamera::turnView(float pitch, float yaw) {
    updateMatrices(false, false);
    const Vector3 right(view.at(0, 0), view.at(1, 0), view.at(2, 0));
    Matrix4 pitchRotation, yawRotation, rotation;
    Matrix4::rotationAxis(&pitchRotation, right, pitch);
    Matrix4::rotationAxis(&yawRotation, Vector3(0.0f, 1.0f, 0.0f), yaw);
    Matrix4::multiply(&rotation, pitchRotation, yawRotation);
    // The reverse of orbit: the eye stays and the target swings around it, with yaw always about
    // the world's y axis.
    const Vector3 offset = Matrix4::transform(rotation, Vector3::fromVector4(target) - Vector3::fromVector4(eye));
    target = point(Vector3::fromVector4(eye) + offset, target[3]);
    m_viewDirty = true;
}

void CCamera::applyMotion(const CMotionData& motion, uint32_t object, uint32_t channel, float time) {
    const uint8_t* data = motion.getChannel(object, channel);
    if (data == nullptr)
        return;
    const uint32_t kind = CMotionData::getChannelKind(data);
    if (kind != CMotionData::kKindCamera && kind != CMotionData::kKindCameraExtra)
        return;
    // Filled with the current values first, so whatever evaluateCamera doesn't write is stored
    // back unchanged.
    float values[3] = {roll, fov, userValue};
    motion.evaluateCamera(object, &eye, &target, values, channel, std::clamp(time, 0.0f, motion.getLength()));
    roll = values[0];
    fov = values[1];
    userValue = values[2];
    m_viewDirty = true;
    m_projectionDirty = true;
}

void CCamera::applyMotion2(const CMotionData2& motion, uint32_t entry, float time) {
    if (entry >= motion.getBoneEntryCount())
        return;
    const uint32_t frame = motion.toFrame(time);
    // The three bone channels carry camera data here: position is the eye, rotation is the target
    // point, and scale holds roll, field of view and the user value. A channel that can't be
    // evaluated leaves its fields as they were.
    float values[3];
    if (motion.evaluateEntryChannel(entry, CMotionData2::kPosition, frame, values))
        eye = Vector4(values[0], values[1], values[2], 1.0f);
    if (motion.evaluateEntryChannel(entry, CMotionData2::kRotation, frame, values))
        target = Vector4(values[0], values[1], values[2], 1.0f);
    if (motion.evaluateEntryChannel(entry, CMotionData2::kScale, frame, values)) {
        roll = values[0];
        fov = values[1];
        userValue = values[2];
    }
    m_viewDirty = true;
    m_projectionDirty = true;
}

// Inverts the view without a general inverse: its rotation part is transposed and the eye becomes
// the translation row. It reads view as it stands, so after a setter updateMatrices must run first
// or the axes lag behind the eye. The index is ignored.
Matrix4* CCamera::getWorldMatrix(int32_t, Matrix4* out) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            out->at(r, c) = view.at(c, r);
        out->at(r, 3) = 0.0f;
    }
    for (int c = 0; c < 4; ++c)
        out->at(3, c) = eye[c];
    return out;
}

Matrix4* CCamera::getInverseWorldMatrix(int32_t, Matrix4* out) {
    *out = view;
    return out;
}

Matrix4* CCamera::multiplyWorldMatrix(int32_t index, Matrix4* out, const Matrix4& m) {
    Matrix4 world;
    getWorldMatrix(index, &world);
    Matrix4::multiply(out, world, m);
    return out;
}

} // namespace vxgl
