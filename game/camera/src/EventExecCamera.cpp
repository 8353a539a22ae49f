// The camera's event commands: the controller first, then the branches every camera has.
#include "camera/EventExecCamera.h"

#include "camera/Camera.h"
#include "camera/CameraQuakeBase.h"
#include "camera/CameraQuakeParam.h"
#include "camera/PositionTarget.h"
#include "vxgl/math/ScalarMath.h"

namespace {

// Two separate inclusive ranges; codes between them are not camera commands.
bool isCameraCommandCode(uint32_t code) {
    return (code >= ECT_CAMERA_C_TYPE_SET && code <= ECT_CAMERA_LAST) ||
           (code >= ECT_FIELDMAP_CAMERA_TIME_WAIT && code <= ECT_FIELDMAP_CAMERA_LAST);
}

// Sequential readers from word 1; a missing word leaves the preset default.
struct CameraArgs {
    const EventCmdArgList& cmd;
    // Shared by all the readers, so the order of the calls decides which word each value gets.
    int32_t cursor = 1;
    int32_t integer(int32_t fallback = 0) {
        cmd.readInt(cursor, fallback);
        return fallback;
    }
    float number(float fallback = 0.0f) {
        cmd.readFloat(cursor, fallback);
        return fallback;
    }
    // Angles come as degrees in the command words.
    float radians() { return degToRad(number()); }
    bool flag() { return integer() != 0; }
};

} // namespace

// Each event starts from the same field of view, whatever was set before.
void EventExecCamera::onEventStart() {
    m_camera->setFov(degToRad(kEventStartFovDegrees));
}

bool EventExecCamera::isMyCommand(const EventCmdArgList& cmd) {
    const uint32_t code = cmd.getCode();
    return isCameraCommandCode(code) || code == ECT_IMMEDIATE_CAMERA_C_TYPE_SET;
}

bool EventExecCamera::isMyWaitCommand(const EventCmdArgList& cmd) {
    const uint32_t code = cmd.getCode();
    return code == ECT_MACRO_FIELDMAP_CAMERA_MOVE_WAIT || code == ECT_MACRO_CAMERA_WAIT ||
           code == ECT_CAMERA_QUAKE_WAIT || code == ECT_FIELDMAP_CAMERA_ALL_MOVE_WAIT;
}

bool EventExecCamera::isMyQueryCommand(const EventCmdArgList& cmd) {
    return cmd.getCode() == kQueryEventCamera;
}

// Handles only the immediate type change and returns false for other codes. The queue is reset
// after the new type is set.
bool EventExecCamera::execImmediate(const EventCmdArgList& cmd) {
    if (cmd.getCode() != ECT_IMMEDIATE_CAMERA_C_TYPE_SET)
        return false;
    int32_t id = 0;
    cmd.getInt(1, id);
    m_camera->setControllerType(id);
    resetQueue();
    return true;
}

// The controller is offered the command first, and the branches here run only if it declines. The
// result is true even if nobody handled the code.
bool EventExecCamera::execCommand(const EventCmdArgList& cmd) {
    CameraC* controller = m_camera->getController();
    const bool handled = controller != nullptr && controller->execCommand(cmd);
    // Codes above this one belong to the controller alone and are dropped when it does not take
    // them.
    if (!handled && cmd.getCode() <= ECT_FIELDMAP_CAMERA_TIME_WAIT)
        runOwnBranch(cmd);
    // The view is recomputed at once so the command shows in this frame.
    m_camera->updateController(0.0f);
    return true;
}

void EventExecCamera::runOwnBranch(const EventCmdArgList& cmd) {
    CameraArgs args{cmd};
    switch (cmd.getCode()) {
    case ECT_CAMERA_C_TYPE_SET: {
        m_camera->setControllerType(args.integer());
        // The same type keeps its controller, which still reads the words after the type.
        if (CameraC* controller = m_camera->getController())
            controller->readTypeArguments(cmd);
        break;
    }
    case ECT_CAMERA_TIME_WAIT:
    case ECT_FIELDMAP_CAMERA_TIME_WAIT:
        getQueue()->startWait(args.number());
        break;
    case ECT_CAMERA_QUAKE_SET: {
        // Read into a local first, because C++ leaves the evaluation order of call arguments open.
        // With two reads inside the call, pattern and duration could swap words; a single one is
        // harmless.
        const int32_t pattern = args.integer();
        m_camera->startQuakePattern(pattern, args.number());
        break;
    }
    case ECT_CAMERA_QUAKE_STOP:
        // Stops the current shake of either kind; a parameter shake passes the stop on to all its
        // channels.
        if (CameraQuakeBase* shake = m_camera->getQuake())
            shake->stop();
        break;
    case ECT_CAMERA_FOV_SET:
        m_camera->setFov(args.radians());
        break;
    case ECT_CAMERA_FOV_MOVE: {
        // The words are the angle in degrees, the seconds and then an integer, read in that order.
        const float fov = args.radians();
        const float seconds = args.number();
        m_camera->startFovMove(fov, seconds, args.integer());
        break;
    }
    case ECT_CAMERA_FOV_STOP:
        m_camera->stopFovMove();
        break;
    default:
        if (cmd.getCode() >= ECT_CAMERA_QUAKE_PARAM_SET && cmd.getCode() <= ECT_CAMERA_QUAKE_ID_STOP)
            runQuakeCommand(cmd);
        break;
    }
}

// Runs the commands that address a single channel of the parameter shake. Without such a shake the
// command has no effect.
void EventExecCamera::runQuakeCommand(const EventCmdArgList& cmd) {
    CameraQuakeParam* shake = m_camera->getQuakeParam();
    if (shake == nullptr)
        return;
    CameraArgs args{cmd};
    // The first word is the channel id for every command here, so the other arguments start at
    // word 2.
    const int32_t channel = args.integer();
    switch (cmd.getCode()) {
    case ECT_CAMERA_QUAKE_PARAM_SET: {
        const int32_t type = args.integer();
        // Declarators in one statement are initialised from left to right, so these reads follow
        // the word order.
        const float width = args.number(), duration = args.number(), interval = args.number();
        const float phase = args.number();
        shake->setParam(channel, type, width, duration, interval, phase, args.flag());
        break;
    }
    case ECT_CAMERA_QUAKE_RANDOM_SET: {
        const int32_t type = args.integer();
        const float lower = args.number(), upper = args.number();
        shake->setRandom(channel, type, lower, upper, args.number());
        break;
    }
    case ECT_CAMERA_QUAKE_CIRCULAR_EYE_SET:
    case ECT_CAMERA_QUAKE_CIRCULAR_AT_SET: {
        const float width = args.number(), jitter = args.number(), duration = args.number();
        const float interval = args.number(), phase = args.number();
        // The circular commands carry no type word; the command code decides it, 3 for the eye
        // command and 6 for the other.
        const int32_t type = cmd.getCode() == ECT_CAMERA_QUAKE_CIRCULAR_EYE_SET ? 3 : 6;
        shake->setCircular(channel, type, width, jitter, duration, interval, phase, args.flag());
        break;
    }
    case ECT_CAMERA_QUAKE_HANDSHAKE_SET: {
        const int32_t type = args.integer();
        const float width = args.number(), duration = args.number();
        shake->setHandShake(channel, type, width, duration, args.number());
        break;
    }
    case ECT_CAMERA_QUAKE_WIDTH_SET: {
        const float width = args.number(), time = args.number();
        shake->setWidth(channel, width, time, args.integer());
        break;
    }
    case ECT_CAMERA_QUAKE_INTERVAL_SET: {
        const float interval = args.number();
        shake->setInterval(channel, interval, args.number());
        break;
    }
    case ECT_CAMERA_QUAKE_OFFSET_SET:
        shake->setOffset(channel, args.number());
        break;
    case ECT_CAMERA_QUAKE_TARGET_SET: {
        const int32_t kind = args.integer(), id = args.integer(), point = args.integer();
        Vector3 vector(0.0f, 0.0f, 0.0f);
        // Reads through the same cursor, so radius comes from the word after the vector. The words
        // before it are channel, kind, id and point, which puts the vector's start at word 5.
        cmd.readVector3(args.cursor, vector);
        const float radius = args.number();
        shake->setTarget(channel, kind, id, point, vector, radius, args.integer());
        break;
    }
    case ECT_CAMERA_QUAKE_TARGET_THRESHOLD_SET:
        shake->setTargetThreshold(channel, args.number());
        break;
    case ECT_CAMERA_QUAKE_ID_STOP:
        shake->stopChannel(channel);
        break;
    default:
        break;
    }
}

// Returns true once the command is finished. The controller can hold it open by returning false;
// only when it agrees are the waits below checked.
bool EventExecCamera::updateCommand(float dt, const EventCmdArgList& cmd) {
    CameraC* controller = m_camera->getController();
    if (controller != nullptr && !controller->updateCommand(dt, cmd))
        return false;
    switch (cmd.getCode()) {
    case ECT_CAMERA_TIME_WAIT:
    case ECT_FIELDMAP_CAMERA_TIME_WAIT:
        return getQueue()->updateWait(dt);
    case ECT_CAMERA_QUAKE_WAIT: {
        CameraQuakeBase* shake = m_camera->getQuake();
        // A missing shake counts as finished, so the event does not wait for something that cannot
        // end.
        return shake == nullptr || !shake->isActive();
    }
    case ECT_CAMERA_FOV_WAIT: {
        // As with the shake, no curve means there is nothing to wait for.
        CameraFov* curve = m_camera->getFovCurve();
        return curve == nullptr || !curve->isPlaying();
    }
    default:
        // Commands without a wait are done as soon as the controller lets them go.
        return true;
    }
}

// Answers with the camera itself; for other codes result is left unchanged.
bool EventExecCamera::execQuery(const EventCmdArgList& cmd, EventQueryResult& result) {
    if (cmd.getCode() != kQueryEventCamera)
        return false;
    result.object = m_camera;
    return true;
}
