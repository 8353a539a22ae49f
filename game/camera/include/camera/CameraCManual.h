// The scripted camera of events and battle shots (CAMERA_C_MANUAL): eye and look-at target each
// ride an event mover, with an animated roll about the view direction and an animated eye
// distance. Commands place and move the two points; the waits hold the script until a mover or a
// curve has finished.
#pragma once

#include "ambrix/curve/AXCurve.h"
#include "camera/CameraC.h"
#include "camera/MoveData.h"

inline constexpr uint32_t ECT_CAMERA_EYE_POS_SET = 0x74000003u;
inline constexpr uint32_t ECT_CAMERA_EYE_MOVE_SET = 0x74000004u;
inline constexpr uint32_t ECT_CAMERA_EYE_MOVE_WAIT = 0x74000005u;
inline constexpr uint32_t ECT_CAMERA_AT_POS_SET = 0x74000006u;
inline constexpr uint32_t ECT_CAMERA_AT_MOVE_SET = 0x74000007u;
inline constexpr uint32_t ECT_CAMERA_AT_MOVE_WAIT = 0x74000008u;
inline constexpr uint32_t ECT_CAMERA_EYEAT_POS_SET = 0x74000009u;
inline constexpr uint32_t ECT_CAMERA_ROT_MOVE_SET = 0x7400000Au;
inline constexpr uint32_t ECT_CAMERA_ROT_MOVE_WAIT = 0x7400000Bu;
inline constexpr uint32_t ECT_CAMERA_LENGTH_MOVE_SET = 0x7400000Cu;
inline constexpr uint32_t ECT_CAMERA_LENGTH_MOVE_WAIT = 0x7400000Du;
inline constexpr uint32_t ECT_CAMERA_FOLLOW_TARGET_SET = 0x74000011u;
inline constexpr uint32_t ECT_CAMERA_FOLLOW_LENGTH_SET = 0x74000012u;
inline constexpr uint32_t ECT_CAMERA_FOLLOW_ANG_SET = 0x74000013u;
inline constexpr uint32_t ECT_CAMERA_FOLLOW_SPRING_PARAM_SET = 0x74000014u;
inline constexpr uint32_t ECT_CAMERA_PRESET_SET = 0x74000015u;
inline constexpr uint32_t ECT_CAMERA_PRESET_ANG_SET = 0x74000016u;
inline constexpr uint32_t ECT_CAMERA_PRESET_MOVE_TYPE_SET = 0x74000017u;
inline constexpr uint32_t ECT_CAMERA_MOVE_KILL = 0x7400001Du;
inline constexpr uint32_t ECT_CAMERA_EYE_MOVE_PRE_WAIT = 0x7400001Eu;
inline constexpr uint32_t ECT_CAMERA_AT_MOVE_PRE_WAIT = 0x7400001Fu;

// A mover resting at p (an idle straight mover).
MoveData* createRestingMover(const Vector3& p);
// A mover description read at the cursor replaces the holder's mover, starting where the current
// one stands; false (nothing read) when the holder has none.
bool startMoveFromCommand(MoveCtrl& holder, const EventCmdArgList& cmd, int32_t cursor);

class CameraCManual : public CameraC {
public:
    CameraCManual();

    int32_t getType() override { return CAMERA_C_MANUAL; }
    bool update(float dt, Camera* camera) override;
    Vector3 getPoint(Vector3& out, int32_t kind) override;
    float getViewYaw() override { return getYaw(); }
    float getYaw() override;
    void setPosition(const Vector3& position) override;
    void setEyeAndTarget(const Vector3& eye, const Vector3& target) override;
    bool execCommand(const EventCmdArgList& cmd) override;
    bool updateCommand(float dt, const EventCmdArgList& cmd) override;

    MoveCtrl& getEyeMover() { return m_eye; }
    MoveCtrl& getTargetMover() { return m_target; }
    float getRoll() const { return m_roll; }
    float getDistance() override { return m_distance; }

private:
    static bool preWaitDone(MoveCtrl& holder);

    MoveCtrl m_eye;
    MoveCtrl m_target;
    float m_roll = 0.0f;
    ambrix::AXCurve<float> m_rollCurve;
    float m_distance = 0.0f;
    ambrix::AXCurve<float> m_distanceCurve;
    Vector3 m_lastEye{0.0f, 0.0f, 0.0f};
    Vector3 m_lastTarget{0.0f, 0.0f, 0.0f};
};
