// The scripted camera: two movers, a roll curve and a distance curve.
#include "camera/CameraCManual.h"

#include "camera/Camera.h"
#include <new>

#include "camera/CameraViewMath.h"
#include "camera/EventMoverFactory.h"
#include "camera/Movers.h"
#include "camera/PositionTarget.h"
#include "vxgl/math/ScalarMath.h"

// Both points are p, so the mover stays in place. A failed allocation gives null instead of an
// exception, which is why users of the holders check for null.
MoveData* createRestingMover(const Vector3& p) {
    return new (std::nothrow) MdNormal(p, p, 0.0f, Vector3(0.0f, 0.0f, 0.0f));
}

// Starts the new move from where the current mover stands, so a holder without one is refused. The
// cursor is a copy, so the caller's does not advance.
bool startMoveFromCommand(MoveCtrl& holder, const EventCmdArgList& cmd, int32_t cursor) {
    MoveData* current = holder.getMoveData();
    if (current == nullptr)
        return false;
    size_t at = size_t(cursor);
    MoveData* next = nullptr;
    createMoveData(cmd, at, current->getPosition(), next);
    // If the command yields no mover, the current one stays in the holder.
    if (next == nullptr)
        return false;
    holder.setMoveData(next);
    return true;
}

CameraCManual::CameraCManual() {
    m_eye.setMoveData(createRestingMover(Vector3(0.0f, 2.0f, 6.0f)));
    m_target.setMoveData(createRestingMover(Vector3(0.0f, 0.0f, 0.0f)));
}

// Advances both movers and the roll first, then applies the distance curve to the resulting
// positions and passes the view on. If either mover is missing, the camera keeps its view and the
// distance curve does not advance.
bool CameraCManual::update(float dt, Camera* camera) {
    if (MoveData* eye = m_eye.getMoveData())
        eye->update(dt);
    if (MoveData* target = m_target.getMoveData())
        target->update(dt);
    m_rollCurve.update(dt);
    // m_roll is left alone while the curve rests, so the tilt outlasts the move.
    if (m_rollCurve.isPlaying())
        m_roll = m_rollCurve.getValue();
    if (m_eye.getMoveData() == nullptr || m_target.getMoveData() == nullptr)
        return true;
    m_lastEye = m_eye.getMoveData()->getPosition();
    m_lastTarget = m_target.getMoveData()->getPosition();
    // This direction serves twice: the distance curve places the eye along it, and the roll turns
    // the up vector about it.
    const Vector3 dir = unitOrZero(m_lastEye - m_lastTarget);
    Vector3 eye = m_lastEye;
    m_distanceCurve.update(dt);
    if (m_distanceCurve.isPlaying()) {
        m_distance = m_distanceCurve.getValue();
        // With the target at the origin, the eye at (0, 0, 6) and a curve value of 3, the eye goes
        // to (0, 0, 3).
        eye = m_lastTarget + dir * m_distance;
        // The mover goes on from the point the distance put the eye on.
        m_eye.getMoveData()->setPosition(eye);
    }
    // The shake's roll is added for this frame and not stored in m_roll, so it does not build up.
    const Vector3 up = turnAboutAxis(Vector3(0.0f, 1.0f, 0.0f), dir, m_roll + m_shake.rollOffset);
    camera->setLookAt(eye + m_shake.eyeOffset, m_lastTarget + m_shake.targetOffset, up);
    return true;
}

Vector3 CameraCManual::getPoint(Vector3& out, int32_t kind) {
    // Answers with the positions stored by the last update or by setEyeAndTarget, while getYaw
    // asks the movers first.
    return answerCameraPoint(out, kind, m_lastEye, m_lastTarget);
}

float CameraCManual::getYaw() {
    const Vector3 eye = m_eye.getMoveData() != nullptr ? m_eye.getMoveData()->getPosition() : m_lastEye;
    const Vector3 target =
        m_target.getMoveData() != nullptr ? m_target.getMoveData()->getPosition() : m_lastTarget;
    return viewDirectionAngle(eye, target);
}

void CameraCManual::setPosition(const Vector3& position) {
    // Repositions the current mover without replacing it, unlike the position commands below.
    if (MoveData* eye = m_eye.getMoveData())
        eye->setPosition(position);
}

void CameraCManual::setEyeAndTarget(const Vector3& eye, const Vector3& target) {
    // New resting movers replace any moves under way. The last positions are set too, so getPoint
    // is right before the next update.
    m_eye.setMoveData(createRestingMover(eye));
    m_target.setMoveData(createRestingMover(target));
    m_lastEye = eye;
    m_lastTarget = target;
}

bool CameraCManual::execCommand(const EventCmdArgList& cmd) {
    int32_t cursor = 1;
    switch (cmd.getCode()) {
    case ECT_CAMERA_EYE_POS_SET:
        // Replacing the mover also drops a running eye move.
        m_eye.setMoveData(createRestingMover(readTargetPosition(cmd, cursor, nullptr)));
        return true;
    case ECT_CAMERA_AT_POS_SET:
        m_target.setMoveData(createRestingMover(readTargetPosition(cmd, cursor, nullptr)));
        return true;
    case ECT_CAMERA_EYEAT_POS_SET: {
        // The target comes first in the arguments and the eye second, so these two reads must keep
        // their order.
        const Vector3 target = readTargetPosition(cmd, cursor, nullptr);
        const Vector3 eye = readTargetPosition(cmd, cursor, nullptr);
        m_target.setMoveData(createRestingMover(target));
        m_eye.setMoveData(createRestingMover(eye));
        return true;
    }
    case ECT_CAMERA_EYE_MOVE_SET:
        // startMoveFromCommand needs a mover to take its start from, so an empty holder first gets
        // one at the last known eye.
        if (m_eye.getMoveData() == nullptr)
            m_eye.setMoveData(createRestingMover(m_lastEye));
        startMoveFromCommand(m_eye, cmd, cursor);
        return true;
    case ECT_CAMERA_AT_MOVE_SET:
        if (m_target.getMoveData() == nullptr)
            m_target.setMoveData(createRestingMover(m_lastTarget));
        startMoveFromCommand(m_target, cmd, cursor);
        return true;
    case ECT_CAMERA_ROT_MOVE_SET: {
        int32_t from = 0, to = 0, curve = 0;
        float seconds = 0.0f;
        cmd.readInt(cursor, from);
        cmd.readInt(cursor, to);
        cmd.readFloat(cursor, seconds);
        cmd.readInt(cursor, curve);
        // The angles arrive as whole degrees. The starting roll applies at once, even before the
        // curve's first update.
        m_roll = degToRadInt(from);
        m_rollCurve.setCurveData(curve, m_roll, degToRadInt(to), seconds);
        return true;
    }
    case ECT_CAMERA_LENGTH_MOVE_SET: {
        const CameraLengthMove move = readCameraLengthMove(cmd, cursor);
        // Measures the distance as it is now so the curve starts without a jump. With a mover
        // missing, the last stored distance serves as the start.
        if (m_eye.getMoveData() != nullptr && m_target.getMoveData() != nullptr)
            m_distance =
                (m_eye.getMoveData()->getPosition() - m_target.getMoveData()->getPosition()).length();
        m_distanceCurve.setCurveData(move.curve, m_distance, move.length, move.seconds);
        return true;
    }
    case ECT_CAMERA_MOVE_KILL:
        // Freezes eye and target at their last stored positions. The roll and distance curves are
        // not touched.
        m_eye.setMoveData(createRestingMover(m_lastEye));
        m_target.setMoveData(createRestingMover(m_lastTarget));
        return true;
    case ECT_CAMERA_EYE_MOVE_PRE_WAIT:
    case ECT_CAMERA_AT_MOVE_PRE_WAIT: {
        float seconds = 0.0f;
        cmd.readFloat(cursor, seconds);
        // One branch serves both commands, and the code picks the holder that gets the threshold.
        MoveCtrl& holder = cmd.getCode() == ECT_CAMERA_EYE_MOVE_PRE_WAIT ? m_eye : m_target;
        holder.setNearEndThreshold(seconds);
        // The executor goes on to its own (empty) branch; the wait is this controller's.
        return false;
    }
    default:
        return false;
    }
}

// Has a side effect: once the near end is no longer pending, it stops the mover and reports the
// wait as over. An empty holder counts as done.
bool CameraCManual::preWaitDone(MoveCtrl& holder) {
    MoveData* mover = holder.getMoveData();
    if (mover == nullptr)
        return true;
    if (mover->isNearEndPending())
        return false;
    mover->stopMoving();
    return true;
}

// Polled for waits, with true meaning the script may go on. Movers and curves are asked for their
// state, and codes not listed do not hold the script.
bool CameraCManual::updateCommand(float dt, const EventCmdArgList& cmd) {
    switch (cmd.getCode()) {
    case ECT_CAMERA_EYE_MOVE_WAIT:
        return m_eye.getMoveData() == nullptr || !m_eye.getMoveData()->isMoving();
    case ECT_CAMERA_AT_MOVE_WAIT:
        return m_target.getMoveData() == nullptr || !m_target.getMoveData()->isMoving();
    case ECT_CAMERA_ROT_MOVE_WAIT:
        return !m_rollCurve.isPlaying();
    case ECT_CAMERA_LENGTH_MOVE_WAIT:
        return !m_distanceCurve.isPlaying();
    case ECT_CAMERA_EYE_MOVE_PRE_WAIT:
        return preWaitDone(m_eye);
    case ECT_CAMERA_AT_MOVE_PRE_WAIT:
        return preWaitDone(m_target);
    default:
        return true;
    }
}
