// The camera controller interface: a Camera owns one controller and asks it every frame where the
// eye and the look-at target are. Each controller class is one way of driving the view, chosen by
// a CAMERA_C_* id (CameraCMgr). The bodies here are the defaults a controller that overrides
// nothing answers with. Every controller carries the shake block the camera fills each frame.
#pragma once

#include <cstdint>

#include "camera/CameraShakeBlock.h"
#include "event/EventCmdArgList.h"
#include "vxgl/math/Vector.h"

class Camera;

enum CameraControllerId : int32_t {
    CAMERA_C_DEBUG = 0,
    CAMERA_C_MANUAL = 1,
    CAMERA_C_FOLLOW = 2,
    CAMERA_C_FOLLOW_DIR = 3,
    CAMERA_C_PRESET = 4,
    CAMERA_C_BATTLE_PLAYER = 5,
    CAMERA_C_BATTLE_PLAYER2 = 6,
    CAMERA_C_BATTLE_BOSS = 7,
    CAMERA_C_FIELDMAP = 8,
};

// Point kinds of getPoint.
inline constexpr int32_t kCameraPointEye = 0;
inline constexpr int32_t kCameraPointTarget = 1;

// The words of a camera length move: the new length (field units), its time and its curve.
struct CameraLengthMove {
    float length = 0.0f;
    float seconds = 0.0f;
    int32_t curve = 0;
};
inline CameraLengthMove readCameraLengthMove(const EventCmdArgList& cmd, int32_t& cursor) {
    float length = 0.0f;
    CameraLengthMove move;
    cmd.readFloat(cursor, length);
    cmd.readFloat(cursor, move.seconds);
    cmd.readInt(cursor, move.curve);
    move.length = length * kEventCmdFixedScale;
    return move;
}

// getPoint's answer for a controller that knows its eye and target: the point of the kind, zero
// for any other kind.
inline Vector3 answerCameraPoint(Vector3& out, int32_t kind, const Vector3& eye, const Vector3& target) {
    if (kind == kCameraPointEye)
        out = eye;
    else if (kind == kCameraPointTarget)
        out = target;
    else
        out.zero();
    return out;
}

class CameraC {
public:
    CameraC() = default;
    virtual ~CameraC() = default;
    CameraC(const CameraC&) = delete;
    CameraC& operator=(const CameraC&) = delete;

    virtual bool prepare() { return true; }
    // Once a frame before the camera's update, so input polling precedes the frame's update.
    virtual bool animate(float dt, Camera* camera) { return updateInput(); }
    virtual bool updateInput() { return true; }
    // Writes eye, target and up into the camera.
    virtual bool update(float dt, Camera* camera) { return true; }
    virtual bool postUpdate() { return true; }
    // Kind 0 the eye, 1 the look-at target; other kinds (and the base) the zero vector. The point
    // is also written to out.
    virtual Vector3 getPoint(Vector3& out, int32_t kind) {
        out.zero();
        return out;
    }
    virtual float getViewYaw() { return 0.0f; }
    virtual void setPosition(const Vector3& position) {}
    virtual void setEyeAndTarget(const Vector3& eye, const Vector3& target) {}
    // Turns the controller to look at target from eye: its angles and distance, not its base
    // point (the base controller has none and does nothing).
    virtual void lookAt(const Vector3& target, const Vector3& eye) {}
    virtual void setFov(float radians) {}
    virtual int32_t getType() { return 0; }
    virtual void applyPreset(int32_t preset) {}
    virtual float getFov() { return 0.0f; }
    virtual float getYaw() { return 0.0f; }
    virtual void setYaw(float radians) {}
    virtual float getPitch() { return 0.0f; }
    virtual void setPitch(float radians) {}
    virtual float getSpareAngle() { return 0.0f; }
    virtual float getDistance() { return 0.0f; }
    virtual Vector3 getTargetOffset(Vector3& out) {
        out.zero();
        return out;
    }
    virtual void setTargetId(int32_t id, int32_t point) {}
    virtual int32_t getTargetId() { return -1; }
    virtual void setFollowEnabled(bool enabled) {}
    virtual bool isFollowEnabled() { return false; }
    virtual void zoom(float a, float b) {}
    virtual void resetZoom() {}
    virtual void setTrackTarget(int32_t track) {}
    virtual bool isTrackTarget() { return true; }
    virtual bool hasCameraData() { return false; }
    virtual void setHoldYaw(int32_t hold) {}
    // The arguments of the command that made this controller.
    virtual bool readTypeArguments(const EventCmdArgList& cmd) { return false; }
    // True when the controller handled the command.
    virtual bool execCommand(const EventCmdArgList& cmd) { return false; }
    // True once the waiting command has finished.
    virtual bool updateCommand(float dt, const EventCmdArgList& cmd) { return true; }
    // Stores the block with its eye and target offsets turned by the controller's yaw, so they
    // act in the camera's heading; the roll is stored as it is.
    virtual void applyShake(const CameraShakeBlock& block);
    virtual void setCameraData(int32_t id) {}

    const CameraShakeBlock& getShakeBlock() const { return m_shake; }

protected:
    CameraShakeBlock m_shake;
};
