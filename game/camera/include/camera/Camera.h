// The game's camera: the framework camera with the controller that decides eye and target
// (CameraC, chosen by a CAMERA_C_* id), the executor of camera event commands, the shake manager
// and the field-of-view curve. Its owner (field, battle, menu screens with a 3D scene) picks a
// projection preset and a controller, then calls animateController and updateController once a
// frame and reads the matrices for rendering.
//
// A camera without a controller (none chosen yet, or only ids that name none) skips its per-frame
// updates; choosing an id that names no controller keeps the current one.
#pragma once

#include <cstdint>

#include "ambrix/camera/AXCamera.h"
#include "camera/CameraC.h"
#include "camera/CameraEffects.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"

class CameraQuakeBase;
class CameraQuakeParam;
class CameraQuakePattern;
class EventExecCamera;

class Camera : public ambrix::AXCamera {
public:
    // The executor and the effects are made here (User heap); no controller yet.
    Camera();
    // Deletes the controller, the effects and the executor, in that order.
    ~Camera() override;

    // The first call makes the controller. Later calls with the current controller's type change
    // nothing; another type replaces the controller and hands the new one the old eye, target
    // and the field of view.
    virtual void setControllerType(int32_t id);
    // The controller's animate; false without a controller.
    bool animateController(float dt);
    // The frame's update: the shake fills the controller's shake block, the field-of-view curve
    // sets the field of view, the controller updates the view, and view and projection are
    // rebuilt. Answers the controller's update; false without a controller (nothing runs).
    bool updateController(float dt);
    bool postUpdateController();

    // Eye (fourth component 1), target and up; the view is marked dirty.
    void setLookAt(const Vector3& eye, const Vector3& target, const Vector3& up);

    CameraC* getController() { return m_controller; }
    EventExecCamera* getEventExec() { return m_executor; }

    // Projection presets over the configured screen size W x H (aspect W / H, roll 0): the screen
    // views put the plane z = 0 exactly under the screen, one unit a pixel; the field view leaves
    // eye and target to the controller chosen next.
    void setScreenView();
    void setBattleScreenView();
    void setFieldView();

    // Eases the field of view from its current value to radians along the curve id.
    void startFovMove(float radians, float seconds, int32_t curveId);
    // The field of view stays where it is.
    void stopFovMove();
    // Null only when the camera's effects could not be made.
    CameraFov* getFovCurve();

    void startQuakePattern(int32_t patternId, float duration);
    // The current shake, or null.
    CameraQuakeBase* getQuake();
    CameraQuakePattern* getQuakePattern();
    CameraQuakeParam* getQuakeParam();

    void zoom(float a, float b);
    void resetZoom();

    // Screen position (x, y, 0) of a world point, W x H pixels with y down; depthOut receives the
    // negated clip depth.
    Vector3 projectToScreen(const Vector3& point, float* depthOut);
    // (x, y, negated clip depth).
    Vector3 projectToScreenDepth(const Vector3& point);
    // Whether a world point lies ahead of the eye (its clip w is positive). A point behind the eye
    // has no place on the screen: the perspective division mirrors it through the screen's centre.
    bool isAheadOfEye(const Vector3& point);
    // The world point under a screen position (x, y in pixels of the configured screen, z the
    // clip depth); the origin when the view-projection cannot be inverted.
    Vector3 unprojectFromScreen(const Vector3& screenPoint);
    Matrix4 getViewProjection();

    // 22.5 degrees, the vertical half-angle of the screen presets.
    static constexpr float kPresetHalfFovDegrees = 22.5f;

private:
    void projectPoint(const Vector3& point, float* x, float* y, float* depth);
    Matrix4 freshViewProjection() const;

    CameraC* m_controller = nullptr;
    EventExecCamera* m_executor = nullptr;
    CameraEffects* m_effects = nullptr;
};
