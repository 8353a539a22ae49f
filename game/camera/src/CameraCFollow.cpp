// The follow cameras: the spring step, the target set-up and the per-frame updates.
#include "camera/CameraCFollow.h"

#include "camera/Camera.h"
#include "camera/CameraCManual.h"
#include "camera/CameraViewMath.h"
#include "camera/EventExecCamera.h"
#include "camera/PositionTarget.h"
#include "event/chara/Chara.h"
#include "vxgl/math/ScalarMath.h"

namespace {

// Turns percent into a fraction, so 25 pulls with a quarter of the distance.
constexpr float kSpringPercentScale = 0.01f;
// The dead zone is kept in hundredths.
constexpr float kDeadZoneHundredths = 100.0f;

// The character's point plus the offset, turned by its yaw unless the point has no direction.
Vector3 followPoint(const Chara& chara, const CameraFollowTarget& ref) {
    // The yaw turns the offset alone. The character's point is used as it comes and the turned
    // offset is added to it.
    const Vector3 point = getCharaPoint(chara, ref.point);
    const Vector3 offset = isNoDirectionPoint(ref.point)
                               ? ref.offset
                               : turnAboutVertical(ref.offset, getCharaRotation(chara).getY());
    return point + offset;
}

} // namespace

// Moves the point one step toward the target and keeps the velocity for the next step. No time
// value goes in, so progress depends on the number of calls. A remaining distance within the dead
// zone ends in a snap onto the target; a dead zone of 50 means 0.5 units.
void CameraSpring::step(Vector3& point, const Vector3& target) {
    const Vector3 d = target - point;
    const float distance = d.length();
    if (distance <= deadZone / kDeadZoneHundredths) {
        point = target;
        return;
    }
    // The pull grows with the distance, and damping scales old velocity and new pull together.
    // With distance 10, percent 20, damping 0.5 and no velocity, the pull is 2 and the step 1. At
    // distance 9 the next velocity is (1 + 1.8) * 0.5 = 1.4.
    velocity = (velocity + unitOrZero(d) * (distance * percent * kSpringPercentScale)) * damping;
    // A step as long as the remaining distance would reach or pass the target, so the point lands
    // on it instead.
    if (velocity.length() >= distance)
        point = target;
    else
        point += velocity;
}

// Reads percent, damping and dead zone in that order and leaves the caller's cursor behind them.
// The fields go in as starting values.
void CameraSpring::read(const EventCmdArgList& cmd, int32_t& cursor) {
    cmd.readFloat(cursor, percent);
    cmd.readFloat(cursor, damping);
    // The stored dead zone is scaled down before the read and up after it, so the old value and
    // the argument share one unit.
    float zone = deadZone / kEventCmdFixedScale;
    cmd.readFloat(cursor, zone);
    deadZone = zone * kEventCmdFixedScale;
}

// Reads kind, id, point and offset in that order. The offset makes the same trip through the
// command's unit as the spring's dead zone.
void CameraFollowTarget::read(const EventCmdArgList& cmd, int32_t& cursor) {
    cmd.readInt(cursor, kind);
    cmd.readInt(cursor, id);
    cmd.readInt(cursor, point);
    Vector3 hundredths = offset * (1.0f / kEventCmdFixedScale);
    cmd.readVector3(cursor, hundredths);
    offset = hundredths * kEventCmdFixedScale;
}

// ---- CameraCFollow ----

bool CameraCFollow::readTypeArguments(const EventCmdArgList& cmd) {
    if (cmd.getCode() != ECT_CAMERA_C_TYPE_SET)
        return false;
    // The arguments used here start at index 2, whereas execCommand starts at 1. Target, spring
    // and flags must be read in this order because they share the cursor.
    int32_t cursor = 2;
    m_ref.read(cmd, cursor);
    m_spring.read(cmd, cursor);
    int32_t keepEye = 0, directionMode = 1, rotateOffset = 1;
    cmd.readInt(cursor, keepEye);
    cmd.readInt(cursor, directionMode);
    cmd.readInt(cursor, rotateOffset);
    m_keepEye = keepEye != 0;
    m_directionMode = directionMode != 0;
    m_rotateOffset = rotateOffset != 0;
    m_target = queryEventChara(m_ref.kind, m_ref.id);
    // Comes last because it depends on the character and on the flags set above.
    attachTarget();
    return true;
}

void CameraCFollow::attachTarget() {
    // Without a character the view stays as it is.
    if (m_target == nullptr)
        return;
    // Taken before the offset is replaced below; both the angles and the first look-at point come
    // from it.
    const Vector3 rotation = getCharaRotation(*m_target);
    // The offset is kept turned with the character as it stood: the update springs toward the
    // character point plus this offset, so the eye stays at the goal it starts at.
    m_goal = followPoint(*m_target, m_ref);
    // Subtracting the character's point leaves just the turned offset, which replaces the one that
    // was read. A further call would turn it again, so callers read the target first.
    m_ref.offset = m_goal - getCharaPoint(*m_target, m_ref.point);
    if (m_directionMode) {
        // In direction mode the view takes over the character's rotation and looks at a point one
        // unit ahead of the goal.
        m_angles = rotation;
        m_lookAt = m_goal + turnByEuler(Vector3(0.0f, 0.0f, 1.0f), rotation);
    } else {
        m_lookAt = getCharaPoint(*m_target, m_ref.point);
    }
    // With m_keepEye set the eye stays where it was, and the spring in update carries it to the
    // goal.
    if (!m_keepEye)
        m_eye = m_goal;
}

bool CameraCFollow::execCommand(const EventCmdArgList& cmd) {
    int32_t cursor = 1;
    switch (cmd.getCode()) {
    case ECT_CAMERA_FOLLOW_TARGET_SET:
    case ECT_CAMERA_EYEAT_POS_SET:
        // Both commands rebind the camera fully: a new character is looked up and goal, look-at
        // and possibly eye are set again.
        m_ref.read(cmd, cursor);
        m_target = queryEventChara(m_ref.kind, m_ref.id);
        attachTarget();
        return true;
    case ECT_CAMERA_FOLLOW_LENGTH_SET:
        return true;
    case ECT_CAMERA_FOLLOW_ANG_SET: {
        // Commands give degrees while m_angles holds radians, so the current angles are converted
        // before the read and back after it. In direction mode update replaces them with the
        // character's rotation.
        float pitch = radToDeg(m_angles.getX()), yaw = radToDeg(m_angles.getY());
        cmd.readFloat(cursor, pitch);
        cmd.readFloat(cursor, yaw);
        m_angles.x() = degToRad(pitch);
        m_angles.y() = degToRad(yaw);
        return true;
    }
    case ECT_CAMERA_LENGTH_MOVE_SET: {
        const CameraLengthMove move = readCameraLengthMove(cmd, cursor);
        // The curve starts from the offset's present length, so the distance changes without a
        // jump.
        m_distanceCurve.setCurveData(move.curve, m_ref.offset.length(), move.length, move.seconds);
        return true;
    }
    case ECT_CAMERA_FOLLOW_SPRING_PARAM_SET:
        m_spring.read(cmd, cursor);
        return true;
    default:
        return false;
    }
}

// Scales the offset, works out where the eye should be, springs the eye there and hands the view
// to the camera. The distance curve advances even without a character.
bool CameraCFollow::update(float dt, Camera* camera) {
    m_distanceCurve.update(dt);
    if (m_distanceCurve.isPlaying()) {
        // Changes the offset's length and keeps its direction: (0, 3, 4) has length 5, so a curve
        // value of 10 gives (0, 6, 8). A zero offset has no direction and would divide by zero,
        // hence the check.
        const float length = m_ref.offset.length();
        if (length > 0.0f)
            m_ref.offset = m_ref.offset * (m_distanceCurve.getValue() / length);
    }
    // A follow camera whose character is gone keeps its last view.
    if (m_target == nullptr)
        return true;
    const Vector3 c = getCharaPoint(*m_target, m_ref.point);
    const Vector3 r = getCharaRotation(*m_target);
    Vector3 springTarget;
    if (m_directionMode)
        m_angles = r;
    // The pitch changes sign and the roll is dropped, so a character's roll does not tilt the
    // view.
    const Vector3 viewAngles(-m_angles.getX(), m_angles.getY(), 0.0f);
    if (m_directionMode) {
        // In direction mode the eye follows the character's point plus the offset. Without
        // m_rotateOffset the offset keeps its orientation whichever way the character faces.
        const Vector3 h = m_rotateOffset ? turnByEuler(m_ref.offset, viewAngles) : m_ref.offset;
        m_lookAt = m_goal = c + h;
        springTarget = m_goal;
    } else {
        // Here the camera orbits: the look-at sits on the character's point at once, while the eye
        // springs to the offset turned by the view angles.
        m_lookAt = m_goal = c;
        springTarget = c + turnByEuler(m_ref.offset, viewAngles);
    }
    if ((springTarget - m_eye).length() != 0.0f)
        m_spring.step(m_eye, springTarget);
    // In direction mode eye and look-at come to share one goal, so a point one unit ahead is
    // needed to give the view a direction.
    Vector3 target = m_lookAt;
    if (m_directionMode)
        target += turnByEuler(Vector3(0.0f, 0.0f, 1.0f), viewAngles);
    // Shake is added to the values passed on and not to m_eye, so it does not feed back into the
    // spring.
    camera->setLookAt(m_eye + m_shake.eyeOffset, target + m_shake.targetOffset, m_up);
    return true;
}

Vector3 CameraCFollow::getPoint(Vector3& out, int32_t kind) { return answerCameraPoint(out, kind, m_eye, m_lookAt); }

// ---- CameraCFollowDir ----

CameraCFollowDir::CameraCFollowDir() {
    // Gives the holder a mover from the start, since the later position commands act on an
    // existing one.
    m_eye.setMoveData(createRestingMover(Vector3(0.0f, 200.0f, 600.0f)));
}

// Dereferences m_target, so callers check it for null first. The offset is turned by the
// character's current yaw on each call.
Vector3 CameraCFollowDir::targetGoal() const {
    return followPoint(*m_target, m_ref);
}

bool CameraCFollowDir::readTypeArguments(const EventCmdArgList& cmd) {
    if (cmd.getCode() != ECT_CAMERA_C_TYPE_SET)
        return false;
    int32_t cursor = 2;
    m_ref.read(cmd, cursor);
    m_spring.read(cmd, cursor);
    int32_t keep = 0;
    cmd.readInt(cursor, keep);
    m_keepLookAt = keep != 0;
    m_target = queryEventChara(m_ref.kind, m_ref.id);
    // Puts the look-at straight on the goal, so the view does not start by springing toward the
    // character.
    if (!m_keepLookAt && m_target != nullptr)
        m_lookAt = targetGoal();
    return true;
}

void CameraCFollowDir::setEyeAndTarget(const Vector3& eye, const Vector3& target) {
    // Moves the existing mover rather than replacing it. m_goal is untouched, so later updates
    // spring the look-at from here toward the goal.
    if (MoveData* mover = m_eye.getMoveData())
        mover->setPosition(eye);
    m_lookAt = target;
}

bool CameraCFollowDir::execCommand(const EventCmdArgList& cmd) {
    int32_t cursor = 1;
    switch (cmd.getCode()) {
    case ECT_CAMERA_EYE_POS_SET:
        if (MoveData* mover = m_eye.getMoveData())
            mover->setPosition(readTargetPosition(cmd, cursor, nullptr));
        return true;
    case ECT_CAMERA_EYE_MOVE_SET:
        startMoveFromCommand(m_eye, cmd, cursor);
        return true;
    case ECT_CAMERA_EYEAT_POS_SET: {
        m_ref.read(cmd, cursor);
        // Turns the offset once by the battle facing; targetGoal still adds the character's own
        // yaw for points with a direction.
        m_ref.offset = turnAboutVertical(m_ref.offset, queryBattleFacingYaw());
        m_target = queryEventChara(m_ref.kind, m_ref.id);
        // The look-at starts on the bare point, and update then springs it to the point plus
        // offset.
        if (m_target != nullptr)
            m_lookAt = m_goal = getCharaPoint(*m_target, m_ref.point);
        // The eye position follows the target's arguments, so it has to be read after them with
        // the same cursor.
        const Vector3 eye = readTargetPosition(cmd, cursor, nullptr);
        if (MoveData* mover = m_eye.getMoveData())
            mover->setPosition(eye);
        return true;
    }
    case ECT_CAMERA_FOLLOW_TARGET_SET:
        // Swaps the character without moving the look-at, so the spring glides the view from the
        // old one to the new.
        m_ref.read(cmd, cursor);
        m_target = queryEventChara(m_ref.kind, m_ref.id);
        return true;
    case ECT_CAMERA_LENGTH_MOVE_SET: {
        const CameraLengthMove move = readCameraLengthMove(cmd, cursor);
        // Without a mover the eye counts as the look-at point, which makes the starting length
        // zero.
        const Vector3 eye = m_eye.getMoveData() != nullptr ? m_eye.getMoveData()->getPosition() : m_lookAt;
        m_distanceCurve.setCurveData(move.curve, (eye - m_lookAt).length(), move.length, move.seconds);
        return true;
    }
    case ECT_CAMERA_FOLLOW_SPRING_PARAM_SET:
        m_spring.read(cmd, cursor);
        return true;
    default:
        return false;
    }
}

bool CameraCFollowDir::updateCommand(float dt, const EventCmdArgList& cmd) {
    // True means the wait is over; a missing mover has nothing to wait for. Other commands are not
    // held up.
    if (cmd.getCode() == ECT_CAMERA_EYE_MOVE_WAIT)
        return m_eye.getMoveData() == nullptr || !m_eye.getMoveData()->isMoving();
    return true;
}

bool CameraCFollowDir::update(float dt, Camera* camera) {
    MoveData* mover = m_eye.getMoveData();
    if (mover != nullptr)
        mover->update(dt);
    // Without a character the last goal stands, and the look-at goes on springing toward it.
    if (m_target != nullptr)
        m_goal = targetGoal();
    if ((m_goal - m_lookAt).length() != 0.0f)
        m_spring.step(m_lookAt, m_goal);
    Vector3 eye = mover != nullptr ? mover->getPosition() : m_lookAt;
    // Taken after the spring step, so the distance below is measured from the look-at point this
    // frame uses.
    const Vector3 dir = unitOrZero(eye - m_lookAt);
    m_distanceCurve.update(dt);
    if (m_distanceCurve.isPlaying()) {
        // With the look-at at the origin, the eye at (0, 0, 600) and a curve value of 300, the eye
        // goes to (0, 0, 300). Writing it back to the mover keeps the eye there when the curve
        // ends.
        eye = m_lookAt + dir * m_distanceCurve.getValue();
        if (mover != nullptr)
            mover->setPosition(eye);
    }
    camera->setLookAt(eye + m_shake.eyeOffset, m_lookAt + m_shake.targetOffset, Vector3(0.0f, 1.0f, 0.0f));
    return true;
}

Vector3 CameraCFollowDir::getPoint(Vector3& out, int32_t kind) {
    // Asking for the eye without a mover ends in the last branch and gives the zero vector, as an
    // unknown kind does.
    if (kind == kCameraPointEye && m_eye.getMoveData() != nullptr)
        out = m_eye.getMoveData()->getPosition();
    else if (kind == kCameraPointTarget)
        out = m_lookAt;
    else
        out.zero();
    return out;
}

float CameraCFollowDir::getViewYaw() {
    // Uses the mover's position without shake, so the yaw stays steady while the view shakes.
    const Vector3 eye = m_eye.getMoveData() != nullptr ? m_eye.getMoveData()->getPosition() : m_lookAt;
    return viewDirectionAngle(eye, m_lookAt);
}
