// The event-command executor of one camera: it takes the camera commands (0x7400xxxx and the
// field-camera family 0x7410xxxx), queues them and runs them one after another. Each command is
// offered first to the camera's current controller, which implements the commands of its own way
// of moving; what every camera has is done here: the controller type, timed waits, the
// field-of-view curve and the shake. It answers which camera it is (query 0x76000003) and changes
// the controller type at once for 0x78000002, dropping what was queued.
#pragma once

#include <cstdint>

#include "event/EventExec.h"

class Camera;

// Codes this executor knows by name.
inline constexpr uint32_t ECT_CAMERA_C_TYPE_SET = 0x74000001u;
inline constexpr uint32_t ECT_CAMERA_TIME_WAIT = 0x74000002u;
inline constexpr uint32_t ECT_CAMERA_QUAKE_SET = 0x7400000Eu;
inline constexpr uint32_t ECT_CAMERA_QUAKE_WAIT = 0x7400000Fu;
inline constexpr uint32_t ECT_CAMERA_QUAKE_STOP = 0x74000010u;
inline constexpr uint32_t ECT_CAMERA_FOV_SET = 0x74000018u;
inline constexpr uint32_t ECT_CAMERA_FOV_MOVE = 0x7400001Au;
inline constexpr uint32_t ECT_CAMERA_FOV_WAIT = 0x7400001Bu;
inline constexpr uint32_t ECT_CAMERA_FOV_STOP = 0x7400001Cu;
inline constexpr uint32_t ECT_CAMERA_QUAKE_PARAM_SET = 0x74000020u;
inline constexpr uint32_t ECT_CAMERA_QUAKE_RANDOM_SET = 0x74000021u;
inline constexpr uint32_t ECT_CAMERA_QUAKE_CIRCULAR_EYE_SET = 0x74000022u;
inline constexpr uint32_t ECT_CAMERA_QUAKE_CIRCULAR_AT_SET = 0x74000023u;
inline constexpr uint32_t ECT_CAMERA_QUAKE_HANDSHAKE_SET = 0x74000024u;
inline constexpr uint32_t ECT_CAMERA_QUAKE_WIDTH_SET = 0x74000025u;
inline constexpr uint32_t ECT_CAMERA_QUAKE_INTERVAL_SET = 0x74000026u;
inline constexpr uint32_t ECT_CAMERA_QUAKE_OFFSET_SET = 0x74000027u;
inline constexpr uint32_t ECT_CAMERA_QUAKE_TARGET_SET = 0x74000028u;
inline constexpr uint32_t ECT_CAMERA_QUAKE_TARGET_THRESHOLD_SET = 0x74000029u;
inline constexpr uint32_t ECT_CAMERA_QUAKE_ID_STOP = 0x7400002Au;
inline constexpr uint32_t ECT_CAMERA_LAST = 0x7400002Au;
inline constexpr uint32_t ECT_FIELDMAP_CAMERA_TIME_WAIT = 0x74100001u;
inline constexpr uint32_t ECT_FIELDMAP_CAMERA_LAST = 0x74100024u;
inline constexpr uint32_t ECT_FIELDMAP_CAMERA_ALL_MOVE_WAIT = 0x74100018u;
inline constexpr uint32_t ECT_MACRO_FIELDMAP_CAMERA_MOVE_WAIT = 0x70000002u;
inline constexpr uint32_t ECT_MACRO_CAMERA_WAIT = 0x70000005u;
inline constexpr uint32_t ECT_IMMEDIATE_CAMERA_C_TYPE_SET = 0x78000002u;

class EventExecCamera : public EventExec {
public:
    // An event starts with the field of view every event expects (22.5 degrees).
    static constexpr float kEventStartFovDegrees = 22.5f;

    explicit EventExecCamera(Camera* camera) : m_camera(camera) {}

    Camera* getCamera() const { return m_camera; }

    void onEventStart() override;
    bool isMyCommand(const EventCmdArgList& cmd) override;
    bool isMyWaitCommand(const EventCmdArgList& cmd) override;
    bool isMyQueryCommand(const EventCmdArgList& cmd) override;
    bool execImmediate(const EventCmdArgList& cmd) override;
    bool execCommand(const EventCmdArgList& cmd) override;
    bool updateCommand(float dt, const EventCmdArgList& cmd) override;
    bool execQuery(const EventCmdArgList& cmd, EventQueryResult& result) override;

private:
    void runOwnBranch(const EventCmdArgList& cmd);
    void runQuakeCommand(const EventCmdArgList& cmd);

    Camera* m_camera;
};
