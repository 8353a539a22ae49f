// The follow cameras. CameraCFollow (CAMERA_C_FOLLOW): the eye springs after a point of an event
// character; the camera looks at the character or, in direction mode, the way it faces.
// CameraCFollowDir (CAMERA_C_FOLLOW_DIR): the look-at point springs after the character's point
// while the eye rides an event mover. Both find the character through the event character query;
// without one they keep the last view.
#pragma once

#include "ambrix/curve/AXCurve.h"
#include "camera/CameraC.h"
#include "camera/MoveData.h"

class Chara;

// One spring step per call (the frame time is not used): the point snaps to the target within
// the dead zone (hundredths), otherwise the velocity pulls by percent of the distance and is
// damped, landing when a step would reach the target.
struct CameraSpring {
    Vector3 velocity{0.0f, 0.0f, 0.0f};
    float damping = 0.8f;
    float percent = 5.0f;
    float deadZone = 5.0f;
    void step(Vector3& point, const Vector3& target);
    // Spring percent, damping and dead zone (the last in hundredths) read at the cursor.
    void read(const EventCmdArgList& cmd, int32_t& cursor);
};

// A target reference and its offset (field units).
struct CameraFollowTarget {
    int32_t kind = 0;
    int32_t id = 0;
    int32_t point = 0;
    Vector3 offset{0.0f, 0.0f, 0.0f};
    void read(const EventCmdArgList& cmd, int32_t& cursor);
};

class CameraCFollow : public CameraC {
public:
    CameraCFollow() = default;

    int32_t getType() override { return CAMERA_C_FOLLOW; }
    bool update(float dt, Camera* camera) override;
    Vector3 getPoint(Vector3& out, int32_t kind) override;
    float getViewYaw() override { return m_angles.getY(); }
    void setPosition(const Vector3& position) override { m_goal = position; }
    void setEyeAndTarget(const Vector3& eye, const Vector3& target) override {
        m_eye = eye;
        m_lookAt = target;
    }
    bool readTypeArguments(const EventCmdArgList& cmd) override;
    bool execCommand(const EventCmdArgList& cmd) override;

    const Vector3& getEye() const { return m_eye; }
    const Vector3& getGoal() const { return m_goal; }
    Chara* getTarget() const { return m_target; }

private:
    void attachTarget();

    CameraFollowTarget m_ref;
    Vector3 m_angles{0.0f, 0.0f, 0.0f};
    Vector3 m_eye{0.0f, 0.0f, 0.0f};
    Vector3 m_lookAt{0.0f, 0.0f, 0.0f};
    Vector3 m_goal{0.0f, 0.0f, 0.0f};
    Vector3 m_up{0.0f, 1.0f, 0.0f};
    ambrix::AXCurve<float> m_distanceCurve;
    CameraSpring m_spring;
    Chara* m_target = nullptr;
    bool m_keepEye = false;
    bool m_directionMode = true;
    bool m_rotateOffset = true;
};

class CameraCFollowDir : public CameraC {
public:
    CameraCFollowDir();

    int32_t getType() override { return CAMERA_C_FOLLOW_DIR; }
    bool update(float dt, Camera* camera) override;
    Vector3 getPoint(Vector3& out, int32_t kind) override;
    float getViewYaw() override;
    void setPosition(const Vector3& position) override { m_goal = position; }
    void setEyeAndTarget(const Vector3& eye, const Vector3& target) override;
    bool readTypeArguments(const EventCmdArgList& cmd) override;
    bool execCommand(const EventCmdArgList& cmd) override;
    bool updateCommand(float dt, const EventCmdArgList& cmd) override;

    const Vector3& getLookAt() const { return m_lookAt; }
    MoveCtrl& getEyeMover() { return m_eye; }

private:
    Vector3 targetGoal() const;

    CameraFollowTarget m_ref;
    Vector3 m_lookAt{0.0f, 0.0f, 0.0f};
    Vector3 m_goal{0.0f, 0.0f, 0.0f};
    Chara* m_target = nullptr;
    MoveCtrl m_eye;
    ambrix::AXCurve<float> m_distanceCurve;
    bool m_keepLookAt = false;
    CameraSpring m_spring{Vector3(0.0f, 0.0f, 0.0f), 0.8f, 5.0f, 2.0f};
};
