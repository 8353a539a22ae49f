// The game camera: controller hand-over, the per-frame update, projection presets and screen
// projection.
#include "camera/Camera.h"

#include <cmath>

#include "CameraObjectHeap.h"
#include "ambrix/core/GraphicsSettings.h"
#include "camera/CameraCMgr.h"
#include "camera/CameraQuakeParam.h"
#include "camera/CameraQuakePattern.h"
#include "camera/EventExecCamera.h"
#include "vxgl/math/ScalarMath.h"

namespace {

// Owns a camera controller, an event executor and the effects, and runs them around one set of
// camera values. Each frame updateController feeds the shake and the fov curve in, lets the
// controller write the view and then rebuilds the matrices. A change of controller carries the
// eye, target and fov over. The screen projections work from a fresh matrix copy, so they also see
// values set since the last rebuild.
constexpr float kScreenFovDegrees = 45.0f;
constexpr float kScreenNear = 50.0f;
constexpr float kScreenFar = 50000.0f;
constexpr float kBattleScreenNear = 10.0f;
constexpr float kBattleScreenFar = 100000.0f;
constexpr float kFieldFovDegrees = 22.5f;
constexpr float kFieldNear = 0.5f * 100.0f;
constexpr float kFieldFar = 1000.0f * 100.0f;
constexpr float kPresetLastValue = 1.0f;

struct ScreenSize {
    float width;
    float height;
};

// Read anew on each call, so the presets and projections follow a change of the screen size.
ScreenSize screenSize() {
    return {float(ambrix::getScreenWidth()), float(ambrix::getScreenHeight())};
}

} // namespace

Camera::Camera() {
    m_executor = createCameraObject<EventExecCamera>(this);
    m_effects = createCameraObject<CameraEffects>();
}

// The controller goes back through CameraCMgr, which made it, and the other two through the camera
// object heap's own call.
Camera::~Camera() {
    CameraCMgr::destroyController(m_controller);
    m_controller = nullptr;
    destroyCameraObject(m_effects);
    m_effects = nullptr;
    destroyCameraObject(m_executor);
    m_executor = nullptr;
}

void Camera::setControllerType(int32_t id) {
    // With no controller there is no view to hand over, so the new one keeps its own start values.
    if (m_controller == nullptr) {
        m_controller = CameraCMgr::createController(id);
        return;
    }
    if (m_controller->getType() == id)
        return;
    // The new controller is made before the old one is destroyed, so an id that yields none leaves
    // the current controller running.
    CameraC* next = CameraCMgr::createController(id);
    if (next == nullptr)
        return;
    Vector3 eye;
    Vector3 target;
    // The points and the fov must be read here, while the old controller still exists.
    m_controller->getPoint(eye, kCameraPointEye);
    m_controller->getPoint(target, kCameraPointTarget);
    const float fov = getCamera().getFov();
    CameraCMgr::destroyController(m_controller);
    m_controller = next;
    m_controller->setEyeAndTarget(eye, target);
    m_controller->setFov(fov);
}

bool Camera::animateController(float dt) {
    return m_controller != nullptr && m_controller->animate(dt, this);
}

bool Camera::updateController(float dt) {
    if (m_controller == nullptr)
        return false;
    // The shake goes in before the controller's update, because the controller adds the offsets
    // when it builds its view.
    if (CameraQuakeBase* shake = getQuake()) {
        shake->update(dt);
        CameraShakeBlock block;
        shake->fillShakeBlock(block);
        m_controller->applyShake(block);
    }
    // The curve sets the camera's fov before the controller runs. A controller that sets its own
    // fov in update, as the field map's does, therefore has the last word.
    if (m_effects != nullptr) {
        m_effects->fov.update(dt);
        if (m_effects->fov.isPlaying())
            setFov(m_effects->fov.getValue());
    }
    const bool result = m_controller->update(dt, this);
    // Only now are the eye, target and fov of this frame final.
    updateMatrices(true, true);
    return result;
}

bool Camera::postUpdateController() {
    return m_controller != nullptr && m_controller->postUpdate();
}

void Camera::setLookAt(const Vector3& eye, const Vector3& target, const Vector3& up) {
    getCamera().setEye(Vector4::fromPoint(eye));
    getCamera().setTarget(target);
    getCamera().setUp(up);
}

void Camera::setScreenView() {
    const ScreenSize screen = screenSize();
    // The eye stands back by half the screen height over the tangent of the half angle. Where that
    // angle is half the lens, the plane z = 0 fills the screen with one unit per pixel; 22.5
    // degrees and a height of 1080 give about 1304.
    const float d = screen.height * 0.5f / std::tan(degToRad(kPresetHalfFovDegrees));
    ambrix::setCameraView(getCamera(), Vector3(screen.width * 0.5f, screen.height * 0.5f, -d),
                          Vector3(screen.width * 0.5f, screen.height * 0.5f, 0.0f), Vector3(0.0f, 1.0f, 0.0f),
                          0.0f, degToRad(kScreenFovDegrees), kScreenNear, kScreenFar,
                          screen.width / screen.height, kPresetLastValue);
}

// The same placing as setScreenView with a wider depth range, 10 to 100000 instead of 50 to 50000.
void Camera::setBattleScreenView() {
    const ScreenSize screen = screenSize();
    const float d = screen.height * 0.5f / std::tan(degToRad(kPresetHalfFovDegrees));
    ambrix::setCameraView(getCamera(), Vector3(screen.width * 0.5f, screen.height * 0.5f, -d),
                          Vector3(screen.width * 0.5f, screen.height * 0.5f, 0.0f), Vector3(0.0f, 1.0f, 0.0f),
                          0.0f, degToRad(kScreenFovDegrees), kBattleScreenNear, kBattleScreenFar,
                          screen.width / screen.height, kPresetLastValue);
}

void Camera::setFieldView() {
    const ScreenSize screen = screenSize();
    // Eye and target are the same point, so this preset gives no view direction; its use is the
    // lens and the depth range, 50 to 100000.
    ambrix::setCameraView(getCamera(), Vector3(1.0f, 1.0f, 1.0f), Vector3(1.0f, 1.0f, 1.0f),
                          Vector3(0.0f, 1.0f, 0.0f), 0.0f, degToRad(kFieldFovDegrees), kFieldNear, kFieldFar,
                          screen.width / screen.height, kPresetLastValue);
}

void Camera::startFovMove(float radians, float seconds, int32_t curveId) {
    // The curve starts from the fov the camera has now, so the move begins without a jump.
    if (m_effects != nullptr)
        m_effects->fov.setCurveData(curveId, getCamera().getFov(), radians, seconds);
}

void Camera::stopFovMove() {
    if (m_effects != nullptr)
        m_effects->fov.clear();
}

CameraFov* Camera::getFovCurve() {
    return m_effects != nullptr ? &m_effects->fov : nullptr;
}

void Camera::startQuakePattern(int32_t patternId, float duration) {
    if (m_effects != nullptr)
        m_effects->quake.startPattern(patternId, duration);
}

CameraQuakeBase* Camera::getQuake() {
    return m_effects != nullptr ? m_effects->quake.getCurrent() : nullptr;
}

CameraQuakePattern* Camera::getQuakePattern() {
    return m_effects != nullptr ? m_effects->quake.getPattern() : nullptr;
}

CameraQuakeParam* Camera::getQuakeParam() {
    return m_effects != nullptr ? m_effects->quake.getParam() : nullptr;
}

void Camera::zoom(float a, float b) {
    if (m_controller != nullptr)
        m_controller->zoom(a, b);
}

void Camera::resetZoom() {
    if (m_controller != nullptr)
        m_controller->resetZoom();
}

// The view-projection rebuilt from the camera's current values in a copy: the screen projections
// run from the field's HUD jobs while the render jobs read this camera's matrices, so they must
// not rewrite them. The camera is brought up to date by its own update.
Matrix4 Camera::freshViewProjection() const {
    vxgl::CCamera copy(static_cast<const vxgl::S_CAMERA&>(getCamera()));
    copy.updateMatrices(true, true);
    return copy.getViewProjection();
}

void Camera::projectPoint(const Vector3& point, float* x, float* y, float* depth) {
    Vector4 v;
    Matrix4::transformVector4(&v, freshViewProjection(), Vector4::fromPoint(point));
    // Kept aside because the loop also divides v[3], which would spoil the divisor. A point behind
    // the eye has a negative w and comes out mirrored; isAheadOfEye tells the two cases apart.
    const float w = v[3];
    for (int i = 0; i < 4; ++i)
        v[i] /= w;
    // Maps -1..1 to pixels with y downwards: (0.5, 0.5) on 1920 by 1080 becomes (1440, 270).
    const ScreenSize screen = screenSize();
    *x = (1.0f + v[0]) * screen.width * 0.5f;
    *y = (1.0f - v[1]) * screen.height * 0.5f;
    *depth = -v[2];
}

Vector3 Camera::projectToScreen(const Vector3& point, float* depthOut) {
    float x, y, depth;
    projectPoint(point, &x, &y, &depth);
    if (depthOut != nullptr)
        *depthOut = depth;
    return Vector3(x, y, 0.0f);
}

bool Camera::isAheadOfEye(const Vector3& point) {
    Vector4 v;
    Matrix4::transformVector4(&v, freshViewProjection(), Vector4::fromPoint(point));
    return v[3] > 0.0f;
}

Vector3 Camera::projectToScreenDepth(const Vector3& point) {
    float x, y, depth;
    projectPoint(point, &x, &y, &depth);
    return Vector3(x, y, depth);
}

Vector3 Camera::unprojectFromScreen(const Vector3& screenPoint) {
    Matrix4 inverse;
    // A matrix without an inverse gives the origin, which a caller cannot tell from a real result.
    if (!Matrix4::inverse(&inverse, freshViewProjection()))
        return Vector3(0.0f, 0.0f, 0.0f);
    // The configured screen, as projectToScreen uses, so the two calls are each other's inverse.
    const ScreenSize screen = screenSize();
    // The pixel mapping undone: (1440, 270) on 1920 by 1080 gives (0.5, 0.5) again.
    const Vector4 clip(screenPoint[0] / (screen.width * 0.5f) - 1.0f,
                       -screenPoint[1] / (screen.height * 0.5f) + 1.0f, screenPoint[2], 1.0f);
    Vector4 v;
    Matrix4::transformVector4(&v, inverse, clip);
    return Vector3(v[0] / v[3], v[1] / v[3], v[2] / v[3]);
}

Matrix4 Camera::getViewProjection() { return freshViewProjection(); }
