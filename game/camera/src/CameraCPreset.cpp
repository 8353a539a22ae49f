// The framing cameras of the battle: presets, the fit of the selected characters and the eight
// ways of moving the eye to the fitted goal.
#include "camera/CameraCPreset.h"

#include <algorithm>
#include <cmath>

#include "camera/Camera.h"
#include "camera/CameraCManual.h"
#include "camera/CameraViewMath.h"
#include "camera/EventExecCamera.h"
#include "platform/system/Crt.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/ScalarMath.h"

namespace {

// Excess values start here before a fit, so any framed point wins.
constexpr float kFitExcessStart = -1000000.0f;
// Goal components closer to zero than this are set to exactly zero by computeGoal.
constexpr float kGoalSnap = 0.0001f;
constexpr float kPresetCrossFadeSeconds = 0.25f;
constexpr float kPresetLookDistance = 100.0f;
constexpr float kPresetTargetDistance = 500.0f;

// Selection bits, in the order the fit takes them.
constexpr uint32_t kFrameCurrent = 0x1, kFrameSelector5 = 0x2, kFrameActive = 0x4, kFrameSelector20 = 0x8,
                   kFrameSelector6 = 0x10, kFrameSelector7 = 0x20, kFrameCurrentFoes = 0x40,
                   kFrameCurrentFriends = 0x80, kFrameActiveFoes = 0x100, kFrameActiveFriends = 0x200,
                   kFrameExtraPoints = 0x800, kFrameOrigin = 0x1000;

// Builds the camera-to-world matrix of a camera turned by the angles and standing at the
// translation. fit inverts it to get the world-to-view matrix.
Matrix4 eulerTranslation(const Vector3& angles, const Vector3& translation) {
    Matrix4 m;
    Matrix4::setEulerAnglesTranslation(&m, Vector4::fromVector3(angles, 0.0f),
                                       Vector4::fromPoint(translation));
    return m;
}

Vector3 transformPoint(const Vector3& p, const Matrix4& m) {
    Vector4 out;
    Matrix4::transformVector4(&out, m, Vector4::fromPoint(p));
    return Vector3(out[0], out[1], out[2]);
}

int32_t randomPresetDegrees(int32_t a, int32_t b) {
    // The + 1 makes b reachable: for 40 and 150 the remainder is taken by 111, so the largest
    // result is 40 + 110 = 150.
    return a + int32_t(platform::rand() % (b - a + 1));
}

} // namespace

// Indexed by preset kind, each entry being a union of kFrame bits. Kind 8 holds 0x5, the current
// and the active character; kind 12 holds 0x1030, selectors 6 and 7 and the origin. Kinds 3, 14
// and 15 hold 0x800 and so depend on the extra points that setPreset stores for them.
const uint32_t CameraCPreset::kPresetFlags[kPresetKindCount] = {
    0x0, 0x0, 0x1, 0x800, 0x8, 0x10, 0x1020, 0x1, 0x5, 0x8, 0x6000, 0x10, 0x1030, 0x4, 0x800, 0x800};

CameraCPreset::CameraCPreset() : m_angles(-0.16757f, -0.85972f, 0.0f) {
    const Vector3 start(0.0f, 200.0f, 600.0f);
    m_accel.value = start;
    m_spring.init(start);
    m_follow.init(start);
    m_follow.speed = 0.1f;
    m_pitchFollower.init(degToRad(15.0f));
    m_pitchFollower.speed = degToRad(15.0f);
    m_yawFollower.init(degToRad(30.0f));
    m_yawFollower.speed = degToRad(30.0f);
    m_distanceFollower.init(0.0f);
}

// A change of kind starts from move type 5, a cut under a cross-fade, and a repeat of the same
// kind from type 4, a plain jump. The switch below may override either. Repeating kind 9 or 3
// returns before anything is reset, so the slow turn of kind 3 runs on instead of going back to
// its first angle.
void CameraCPreset::setPreset(int32_t kind) {
    if (kind != m_kind)
        m_moveType = 5;
    else if (kind == 9 || kind == 3)
        return;
    else
        m_moveType = 4;
    m_dirty = true;
    m_angularVelocity.zero();
    // Clearing this lets the new move run its first-step setup, such as the cross-fade or the
    // start of a timed follower.
    m_moveStarted = false;
    m_moveTime = 0.25f;
    m_kind = kind;
    // The list has to be emptied before the switch, because kinds 3, 14 and 15 add their own point
    // there and points of an earlier preset would widen the fit.
    m_extraPoints.clear();
    m_angles = Vector3(degToRad(-13.5f), degToRad(-10.3f), 0.0f);
    m_fitOffset = Vector3(0.0f, 41.0f, 180.0f);
    // Shared setup of kinds 11 to 15: it forces the cross-faded cut even when the same kind is set
    // again, and replaces the default angles and fit offset written above.
    const auto cut = [this](float seconds, float pitch, float yaw, const Vector3& offset) {
        m_moveType = 5;
        m_moveTime = seconds;
        m_angles = Vector3(degToRad(pitch), degToRad(yaw), 0.0f);
        m_fitOffset = offset;
        m_eye.zero();
    };
    switch (kind) {
    case 2:
        m_moveType = 4;
        m_eye.zero();
        break;
    case 3:
        m_angles = Vector3(degToRad(-20.0f), degToRad(-10.0f), 0.0f);
        m_angularVelocity = Vector3(0.0f, degToRad(5.0f), 0.0f);
        m_moveType = 4;
        m_fitOffset = Vector3(0.0f, 0.0f, 1000.0f);
        m_eye.zero();
        m_extraPoints.push_back(Vector3(0.0f, 50.0f, 0.0f));
        break;
    case 6:
    case 9:
        m_moveType = 4;
        break;
    case 11:
        cut(0.15f, -25.0f, 0.0f, Vector3(0.0f, 0.0f, 200.0f));
        break;
    case 12:
        cut(0.15f, -17.0f, 0.0f, Vector3(50.0f, 60.0f, 180.0f));
        break;
    case 13:
        cut(0.15f, 12.0f, -14.0f, Vector3(410.0f, 220.0f, 0.0f));
        break;
    case 14:
        cut(0.15f, -6.0f, 180.0f, Vector3(0.0f, 9.0f, 270.0f));
        m_extraPoints.push_back(Vector3(0.0f, 50.0f, 400.0f));
        break;
    case 15: {
        // The start angle is random: d lies between 40 and 150, so the yaw starts between 130 and
        // 240 degrees and then turns by 10 degrees a second.
        const float d = float(randomPresetDegrees(40, 150));
        cut(0.15f, -15.0f, d + 90.0f, Vector3(0.0f, 0.0f, 400.0f));
        m_angularVelocity = Vector3(0.0f, degToRad(10.0f), 0.0f);
        m_extraPoints.push_back(Vector3(0.0f, 50.0f, 400.0f));
        break;
    }
    default:
        break;
    }
}

// Runs in a fixed order: advance the followers, turn, write the plain view, fit, move the eye,
// then write the view again with the shake. The shake goes only to the camera and never into m_eye
// or m_angles, so it neither builds up nor disturbs the next fit.
bool CameraCPreset::update(float dt, Camera* camera) {
    if (!isActiveKind() || m_characters == nullptr || dt <= 0.0f)
        return false;
    // These three are advanced on every update, whatever the move type; move type 7 in moveStep
    // only reads their current values.
    m_pitchFollower.update(dt);
    m_yawFollower.update(dt);
    m_distanceFollower.update(dt);
    if (m_angularVelocity.length() != 0.0f) {
        m_angles += m_angularVelocity * dt;
        // A turning preset needs a new goal for each new angle, so the fit is requested again on
        // every step.
        m_dirty = true;
    }
    // The fit reads the camera's view matrix in computeGoal, so the camera must first hold the
    // unshaken pose that matches m_angles and m_eye.
    writeView(camera, Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
    if (m_dirty) {
        fit(camera, eulerTranslation(m_angles, m_eye));
        // With m_fitOnce false the flag stays set, and the goal is fitted anew on every update.
        if (m_fitOnce)
            m_dirty = false;
    }
    moveStep(dt);
    writeView(camera, m_shake.eyeOffset, m_shake.targetOffset);
    return true;
}

// Places the target 100 units along the camera's local -z, seen from the eye. Equal shifts of eye
// and target slide the view, while different ones also change its direction.
void CameraCPreset::writeView(Camera* camera, const Vector3& eyeShift, const Vector3& targetShift) {
    const Matrix4 k = eulerTranslation(m_angles, m_eye + targetShift);
    camera->setTarget(transformPoint(Vector3(0.0f, 0.0f, -kPresetLookDistance), k));
    camera->setEye(m_eye + eyeShift);
}

// Measures how far one upright body sticks out past each edge of the view and keeps the largest
// excess per edge. In view space the camera looks along -z, so -z is depth, and s and t are the
// half-width and half-height per unit of depth. With s = t = 0.5, a point at (30, 0, -100), no
// height and radius 10, the half-width is 50: right is 30 + 10 - 50 = -10, left is 10 - 30 - 50 =
// -70, top and bottom are -45. Negative means room to spare.
void CameraCPreset::frame(const Vector3& position, float height, float radius, const Matrix4& w, float s,
                          float t) {
    const Vector3 q = transformPoint(position, w);
    const Vector3 u = transformPoint(position + Vector3(0.0f, height, 0.0f), w);
    // Of the base and the top, the one nearer to the camera sets the width test, since the view is
    // narrowest there.
    const Vector3& n = q.getZ() > u.getZ() ? q : u;
    const float e = -n.getZ() * s;
    m_right = std::max(m_right, n.getX() + radius - e);
    m_left = std::max(m_left, radius - n.getX() - e);
    // The vertical tests take the depth less the radius, the near side of the body, where the view
    // is lower.
    m_top = std::max(m_top, u.getY() - (-u.getZ() - radius) * t);
    m_bottom = std::max(m_bottom, -q.getY() - (-q.getZ() - radius) * t);
}

void CameraCPreset::frameChara(const CameraFramedChara& c, const Matrix4& w, float s, float t) {
    // The focus offset is given relative to the character's facing, so it is turned by the yaw
    // before it is added to the world position.
    frame(c.position + turnAboutVertical(c.focusOffset, c.yaw), c.cameraHeight, c.cameraRadius, w, s, t);
}

// Gathers the excess of everything the preset's flags select, then lets computeGoal turn the four
// values into an eye position. It only sets m_goal; moveStep moves the eye. If the camera matrix
// cannot be inverted, the old goal stays.
void CameraCPreset::fit(Camera* camera, const Matrix4& cameraToWorld) {
    m_left = m_right = m_top = m_bottom = kFitExcessStart;
    Matrix4 w;
    if (!Matrix4::inverse(&w, cameraToWorld))
        return;
    // The tangent is used directly as half-width per unit of depth, so the camera's angle counts
    // here as half the horizontal view. Dividing by the aspect gives the half-height: s = 0.5 with
    // an aspect of 2 gives t = 0.25. An aspect of zero falls back to a square view.
    const float s = std::tan(camera->getFov());
    const float aspect = camera->getAspect();
    const float t = aspect != 0.0f ? s / aspect : s;
    // The range test guards the table read; a kind outside the table selects nothing.
    const uint32_t flags = (m_kind >= 0 && m_kind < kPresetKindCount) ? kPresetFlags[m_kind] : 0u;
    std::vector<CameraFramedChara> list;
    // Missing characters (an empty slot, a selector without anyone) are skipped.
    const auto one = [&](bool found, const CameraFramedChara& c) {
        if (found)
            frameChara(c, w, s, t);
    };
    const auto selector = [&](int32_t n) {
        list.clear();
        m_characters->selectCharas(n, list);
        for (const CameraFramedChara& c : list)
            frameChara(c, w, s, t);
    };
    CameraFramedChara current, active;
    const bool hasCurrent = m_characters->getCurrentChara(current);
    const bool hasActive = m_characters->getActiveChara(active);
    if (flags & kFrameCurrent)
        one(hasCurrent, current);
    if (flags & kFrameSelector5)
        selector(5);
    if (flags & kFrameActive)
        one(hasActive, active);
    if (flags & kFrameSelector20)
        selector(20);
    if (flags & kFrameSelector6)
        selector(6);
    if (flags & kFrameSelector7)
        selector(7);
    // Foes and friends are relative to the character's side: for a non-zero side, foes are
    // selector 7 and friends selector 6, and for side 0 the two swap. The same rule serves the
    // active character below.
    if ((flags & kFrameCurrentFoes) && hasCurrent)
        selector(current.side != 0 ? 7 : 6);
    if ((flags & kFrameCurrentFriends) && hasCurrent)
        selector(current.side != 0 ? 6 : 7);
    if ((flags & kFrameActiveFoes) && hasActive)
        selector(active.side != 0 ? 7 : 6);
    if ((flags & kFrameActiveFriends) && hasActive)
        selector(active.side != 0 ? 6 : 7);
    if (flags & kFrameExtraPoints)
        for (const Vector3& p : m_extraPoints)
            frame(p, 0.0f, 0.0f, w, s, t);
    if (flags & kFrameOrigin)
        frame(Vector3(0.0f, 0.0f, 0.0f), 0.0f, 0.0f, w, s, t);
    computeGoal(camera, s, t);
}

// Finds the shift, in view space, that just brings the worst excess on opposite edges to zero.
// With s = 0.5, left = -70 and right = -10, a is 80 / 1 = 80 and x is 40 - 10 = 30: the camera
// moves 30 sideways and up to 80 forward. A point 100 deep then lies 20 deep, where the half-width
// of 10 equals its radius.
void CameraCPreset::computeGoal(Camera* camera, float s, float t) {
    const float a = (-m_left - m_right) / (2.0f * s);
    const Vector3 horizontal(s * a + m_right, 0.0f, a);
    const float b = (-m_bottom - m_top) / (2.0f * t);
    const Vector3 vertical(0.0f, t * b + m_top, b);
    // Width and height each allow their own advance, and the smaller one is taken so that both
    // fit. With 80 and 90 the camera goes 80 forward, written as -80 because forward is -z. The
    // preset's offset is added afterwards, still in view space.
    const Vector3 p =
        Vector3(horizontal.getX(), vertical.getY(), -std::min(horizontal.getZ(), vertical.getZ())) +
        m_fitOffset;
    // writeView has only set the eye and the target, so the matrices are refreshed before the view
    // is read and inverted.
    camera->updateMatrices(true, true);
    Matrix4 inverseView;
    if (!Matrix4::inverse(&inverseView, camera->getCamera().getView()))
        return;
    m_goal = m_eye + Matrix4::transform(inverseView, p);
    // A component such as 0.00005 becomes a true zero, which matters because moveStep compares eye
    // and goal for exact equality.
    for (int i = 0; i < 3; ++i)
        if (m_goal[i] > -kGoalSnap && m_goal[i] < kGoalSnap)
            m_goal[i] = 0.0f;
}

void CameraCPreset::moveStep(float dt) {
    // An eye exactly on the goal leaves before the switch, so no move type starts or advances
    // then, and no cross-fade begins.
    if (m_eye.getX() == m_goal.getX() && m_eye.getY() == m_goal.getY() && m_eye.getZ() == m_goal.getZ())
        return;
    // Sets the target again on each call, so the follower keeps chasing a goal that a later fit
    // has moved.
    const auto followGoal = [this, dt] {
        m_follow.setTarget(m_goal);
        m_follow.update(dt);
        m_eye = m_follow.current;
    };
    switch (m_moveType) {
    case 0:
        followGoal();
        break;
    case 1:
        // The follower is started from the present eye and given its duration once; later steps
        // only renew the target.
        if (!m_moveStarted) {
            m_follow.init(m_eye);
            m_follow.setTarget(m_goal);
            m_follow.setDuration(m_moveTime);
            m_moveStarted = true;
        }
        followGoal();
        break;
    case 2:
        // The eye stays where it is, although the fit goes on updating the goal.
        break;
    case 3:
        m_spring.setTarget(m_goal);
        m_spring.update(dt);
        m_eye = m_spring.current;
        break;
    case 5:
        // The fade is started once per move, while the eye is put on the goal at every step and so
        // sticks to a moving one.
        if (!m_moveStarted) {
            startCameraCrossFade(m_moveTime);
            m_moveStarted = true;
        }
        m_eye = m_goal;
        break;
    case 6:
        if (!m_moveStarted) {
            startCameraCrossFade(m_moveTime);
            m_eye = m_goal;
            // The first step jumps to the goal under the fade. The follower has to be restarted
            // from there, or the next step would pull the eye back towards its old value.
            m_follow.init(m_eye);
            m_moveStarted = true;
            break;
        }
        followGoal();
        break;
    case 7:
        // The goal and the target angles are captured on the first step only, so a goal that
        // changes during the move does not alter its path. Eye, pitch, yaw and distance all get
        // the same duration and so run side by side.
        if (!m_moveStarted) {
            m_follow.init(m_eye);
            m_follow.setTarget(m_goal);
            m_follow.setDuration(m_moveTime);
            m_pitchFollower.init(m_angles.getX());
            m_pitchFollower.setTarget(m_targetAngles.getX());
            m_pitchFollower.setDuration(m_moveTime);
            m_yawFollower.init(m_angles.getY());
            m_yawFollower.setTarget(m_targetAngles.getY());
            m_yawFollower.setDuration(m_moveTime);
            // Nothing gives this move a distance: it keeps the one the fit offset has.
            m_targetDistance = m_fitOffset.getZ();
            m_distanceFollower.init(m_fitOffset.getZ());
            m_distanceFollower.setTarget(m_targetDistance);
            m_distanceFollower.setDuration(m_moveTime);
            m_moveStarted = true;
        }
        // Only the eye follower is advanced here, because update has already stepped the other
        // three; advancing them again would make them run at double speed.
        m_follow.update(dt);
        m_eye = m_follow.current;
        m_angles.x() = m_pitchFollower.current;
        m_angles.y() = m_yawFollower.current;
        m_fitOffset.z() = m_distanceFollower.current;
        break;
    default:
        // Move type 4, which setPreset uses for plain jumps, ends here along with unknown types:
        // straight to the goal with no fade.
        m_eye = m_goal;
        break;
    }
}

Vector3 CameraCPreset::getPoint(Vector3& out, int32_t kind) {
    // The target is derived from m_eye and m_angles 500 units ahead, without roll, so the answer
    // holds neither the camera's shake nor its own look distance of 100.
    const Vector3 target = m_eye + turnByEuler(Vector3(0.0f, 0.0f, -kPresetTargetDistance),
                                               Vector3(m_angles.getX(), m_angles.getY(), 0.0f));
    return answerCameraPoint(out, kind, m_eye, target);
}

void CameraCPreset::setEyeAndTarget(const Vector3& eye, const Vector3& target) {
    m_eye = eye;
    const Vector3 d = eye - target;
    const float yaw = yawOfDirection(d);
    const Vector3 vertical = unitOrZero(Vector3(0.0f, d.getY(), d.length()));
    const float pitch = -std::acos(Vector3::dotClamped(vertical, Vector3(0.0f, 0.0f, 1.0f)));
    m_angles = Vector3(pitch, yaw, 0.0f);
    // The distance is kept as a pure backward offset; move type 7 later reads this z as its start
    // and target distance.
    m_fitOffset = Vector3(0.0f, 0.0f, d.length());
}

bool CameraCPreset::execCommand(const EventCmdArgList& cmd) {
    // Arguments are read from index 1 on, and the shared cursor makes the order of the read calls
    // the order of the arguments.
    int32_t cursor = 1;
    switch (cmd.getCode()) {
    case ECT_CAMERA_PRESET_SET: {
        int32_t kind = 0;
        cmd.readInt(cursor, kind);
        setPreset(kind);
        return true;
    }
    case ECT_CAMERA_PRESET_ANG_SET: {
        int32_t x = 0, y = 0, z = 0;
        cmd.readInt(cursor, x);
        cmd.readInt(cursor, y);
        cmd.readInt(cursor, z);
        m_angles = Vector3(degToRadInt(x), degToRadInt(y), degToRadInt(z));
        // New angles put the goal elsewhere, so the next update has to fit again.
        m_dirty = true;
        return true;
    }
    case ECT_CAMERA_PRESET_MOVE_TYPE_SET: {
        int32_t type = 0;
        float seconds = 1.0f;
        cmd.readInt(cursor, type);
        cmd.readFloat(cursor, seconds);
        m_moveType = type;
        m_moveTime = seconds;
        m_dirty = true;
        return true;
    }
    default:
        return false;
    }
}

// ---- CameraCBattlePlayer2 ----

CameraCBattlePlayer2::CameraCBattlePlayer2() {
    m_kind = 10;
    // Type 6 jumps to the first goal under a 0.25 second fade and from then on lets m_follow chase
    // it at the speed set below.
    m_moveType = 6;
    m_moveTime = 0.25f;
    // update never clears the dirty flag of this camera, so it fits on every step; the flag must
    // start out set for the first fit to happen.
    m_fitOnce = false;
    m_dirty = true;
    m_follow.speed = 5.0f;
    m_fitOffset.zero();
    m_pitchFollower.init(degToRad(30.0f));
    m_pitchFollower.speed = degToRad(30.0f);
    m_yawFollower.init(degToRad(90.0f));
    m_yawFollower.speed = degToRad(30.0f);
}

// ---- CameraCBattlePlayer ----

CameraCBattlePlayer::CameraCBattlePlayer() {
    m_lookAt.speed = 5.5f;
    m_basePitch.init(degToRad(20.0f));
    m_basePitch.speed = degToRad(30.0f);
    m_baseYaw.init(degToRad(90.0f));
    m_baseYaw.speed = degToRad(70.0f);
    m_distance.init(4.0f);
    m_distance.speed = 3.0f;
    m_followLength.value = 5.0f;
    // The fade belongs to construction, so merely creating this controller starts it.
    startCameraCrossFade(kPresetCrossFadeSeconds);
}

Vector3 CameraCBattlePlayer::getPoint(Vector3& out, int32_t kind) {
    if (kind == kCameraPointEye) {
        // The eye orbits the look-at point at the current distance. Base angles and offsets are
        // summed, so with the starting base yaw of 90 degrees and an offset of 40 the eye stands
        // at 130.
        const Vector3 angles(-(m_basePitch.current + m_pitch.value), m_baseYaw.current + m_yaw.value, 0.0f);
        out = m_lookAt.current + turnByEuler(Vector3(0.0f, 0.0f, m_distance.current), angles);
    } else if (kind == kCameraPointTarget) {
        out = m_lookAt.current;
    } else {
        out.zero();
    }
    return out;
}

float CameraCBattlePlayer::getViewYaw() {
    // The offset counts for at most 15 degrees either way: with a base yaw of 90 and an offset of
    // 40 the result is 105, although getPoint turns the eye by the full 40.
    const float limit = degToRad(15.0f);
    return std::clamp(m_yaw.value, -limit, limit) + m_baseYaw.current;
}

bool CameraCBattlePlayer::readTypeArguments(const EventCmdArgList& cmd) {
    // This controller takes no arguments from the command and only confirms that the code is the
    // type-setting one.
    return cmd.getCode() == ECT_CAMERA_C_TYPE_SET;
}

bool CameraCBattlePlayer::execCommand(const EventCmdArgList& cmd) {
    int32_t cursor = 1;
    switch (cmd.getCode()) {
    case ECT_CAMERA_FOLLOW_LENGTH_SET: {
        float length = 0.0f;
        cmd.readFloat(cursor, length);
        // The length arrives in the event scale and is converted here; the angles of the next
        // command are plain degrees and need no such factor.
        m_followLength.value = length * kEventCmdFixedScale;
        return true;
    }
    case ECT_CAMERA_FOLLOW_ANG_SET: {
        float pitch = 0.0f, yaw = 0.0f;
        cmd.readFloat(cursor, pitch);
        cmd.readFloat(cursor, yaw);
        m_pitch.value = degToRad(pitch);
        m_yaw.value = degToRad(yaw);
        return true;
    }
    // These commands are accepted without any effect on this controller; returning false would
    // report them as not handled.
    case ECT_CAMERA_EYEAT_POS_SET:
    case ECT_CAMERA_FOLLOW_TARGET_SET:
    case ECT_CAMERA_FOLLOW_SPRING_PARAM_SET:
        return true;
    default:
        return false;
    }
}
