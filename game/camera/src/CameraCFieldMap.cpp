// The field map's camera: player input, the data steering, the orbit and the corrections on top
// of it (height follower, pull-back, boundary box, walls), and the field-camera commands.
#include "camera/CameraCFieldMap.h"

#include <algorithm>
#include <cmath>

#include "camera/Camera.h"
#include "camera/CameraFieldMapConstants.h"
#include "camera/CameraViewMath.h"
#include "camera/EventExecCamera.h"
#include "camera/PositionTarget.h"
#include "ambrix/render/LPVManager.h"
#include "vxgl/math/ScalarMath.h"

namespace {

using namespace camera_field_map;

// Runs the field map's camera as an orbit around a base point plus a target offset. animate
// gathers the player's input; update then advances the timed moves, takes the settings of the area
// around the focus, applies the input and builds the view. The orbit is corrected for height,
// pull-back and walls before the shake is added. Event commands start the same timed moves and may
// stop the following. The game itself is reached through one shared services object.
FieldCameraServices g_noFieldServices;
// Not owned here; the services must outlive the controllers, whose destructor still calls through
// them.
FieldCameraServices* g_fieldServices = nullptr;

constexpr float kDistanceButtonStep = 17.5f; // per frame, not scaled by the frame time
constexpr float kFollowDistanceMin = 450.0f;
constexpr float kFollowDistanceMax = 900.0f;
constexpr float kStickDeadZoneX = 0.2f;
constexpr float kStickDeadZoneY = 0.1f;
constexpr float kNormalCameraSpeed = 80.0f;
constexpr float kTurnBehindSeconds = 0.2f;
constexpr float kPitchGlideSeconds = 0.1f;
constexpr float kHeightRayLength = 10000.0f;
constexpr float kHeightAnchorReach = 100.0f;
constexpr float kHeightCreep = 0.2f;
constexpr float kMoveThreshold = 0.01f;
constexpr float kMoveStateSeconds = 0.1f;
constexpr float kBoundaryAxisMin = 0.001f;
constexpr float kProbePushMin = 1.1920929e-3f;
constexpr float kProbeThickness = 0.01f;
constexpr float kEyeRateUnitsPerSecond = 2000.0f;
constexpr float kStartFovDegrees = 22.5f;
constexpr float kStartDistance = 700.0f;
constexpr float kStartTargetHeight = 150.0f;

// The stick's dead-zone curve: 0 inside the zone, an eased rise to 1 at the rim.
float shapeStick(float v, float deadZone) {
    const float m = std::fabs(v);
    if (m <= deadZone)
        return 0.0f;
    const float sign = v < 0.0f ? -1.0f : 1.0f;
    // Past the rim the sine below would fall again, so full deflection is answered here.
    if (m >= 1.0f)
        return sign;
    // Half a sine wave from -90 to 90 degrees, lifted to 0..1. With a zone of 0.2, a stick at 0.6
    // gives 0.5 and one at 0.4 only about 0.15, so small movements stay fine.
    return sign * (0.5f * fastSin((m - deadZone) / (1.0f - deadZone) * kPi - kPi / 2.0f) + 0.5f);
}

// The yaw of the view from eye to target: the angle of (t - e) in the horizontal plane, turned so
// that the eye stands at that yaw around the target.
float viewYawFrom(const Vector3& e, const Vector3& t, float current) {
    const float dx = t.getX() - e.getX(), dz = t.getZ() - e.getZ();
    // With the eye straight above or below the target there is no horizontal direction, so the yaw
    // stays as it was.
    if (dx == 0.0f && dz == 0.0f)
        return current;
    // An eye on the +z side of the target gives 90 + 270 degrees, a full turn and so yaw 0, which
    // is where the orbit in computeView puts it.
    return normalizeAngle(std::atan2(-dz, dx) + degToRad(270.0f));
}

float viewPitchFrom(const Vector3& e, const Vector3& t, float current) {
    const Vector3 d = t - e;
    const float horizontal = std::sqrt(d.getX() * d.getX() + d.getZ() * d.getZ());
    if (d.getY() == 0.0f)
        return current;
    // Positive when the eye is above the target: 100 up and 100 away gives 45 degrees.
    return normalizeAngle(std::atan2(-d.getY(), horizontal));
}

} // namespace

void setFieldCameraServices(FieldCameraServices* services) {
    g_fieldServices = services;
}

// Without a set object the default one answers, so callers need no null check.
FieldCameraServices& getFieldCameraServices() {
    return g_fieldServices != nullptr ? *g_fieldServices : g_noFieldServices;
}

CameraCFieldMap::CameraCFieldMap() {
    m_fov.setValue(degToRad(kStartFovDegrees));
    m_baseFov.setValue(degToRad(kStartFovDegrees));
    m_distance.setValue(kStartDistance);
    m_targetOffset.setValue(Vector3(0.0f, kStartTargetHeight, 0.0f));
    // A negative speed makes followHeight take the focus height at once, so the height does not
    // lag until an area brings its own speed.
    m_heightFollowSpeed.setValue(-1.0f);
    m_heightMaxDistance.setValue(1.0f);
    m_zoomTimeLimit.setValue(2.0f);
    m_fieldMapId = getFieldCameraServices().getCurrentFieldMapId();
}

CameraCFieldMap::~CameraCFieldMap() {
    // Unregistered first, so the services do not keep a pointer to a controller that is going
    // away.
    getFieldCameraServices().unregisterFieldCamera(this);
    if (m_hasProbe)
        getFieldCameraServices().destroyProbe();
    delete m_data;
}

// The probe is made once. A failed creation is tried again on the next call, and the result is
// true either way, since collide can work with its ray alone.
bool CameraCFieldMap::prepare() {
    if (!m_hasProbe)
        m_hasProbe = getFieldCameraServices().createProbe(kProbeSize, kProbeGroup, kProbeMask);
    return true;
}

void CameraCFieldMap::setCameraData(int32_t fieldMapId) {
    // Data for the same map is kept, so repeated calls cost nothing. Otherwise the old data is
    // deleted and pointers to it end here; the new pointer may be null, which the users of m_data
    // check.
    if (m_data != nullptr && m_data->getFieldMapId() == fieldMapId)
        return;
    delete m_data;
    m_data = getFieldCameraServices().createCameraData(fieldMapId);
}

void CameraCFieldMap::applyPreset(int32_t fieldMapId) {
    setCameraData(fieldMapId);
    if (m_data != nullptr && m_data->hasAreas()) {
        m_follow = true;
        const FieldCameraSetting s = m_data->getSetting(m_basePoint.getValue());
        setPitch(s.pitch);
        // Both limits sit on the area's pitch until update loads the area's real range, so a clamp
        // before that cannot move it.
        m_pitchMin = m_pitchMax = s.pitch;
        m_distance.setValue(s.distance);
    }
    getFieldCameraServices().registerFieldCamera(this);
    // Kept even when the map has no data, because the data effect command loads by this id.
    m_fieldMapId = fieldMapId;
}

void CameraCFieldMap::setTargetId(int32_t id, int32_t point) {
    m_targetId = id;
    // The next followHeight takes the new focus height directly instead of gliding from the height
    // of the former target.
    m_heightFirstFrame = true;
}

float CameraCFieldMap::speedFactor() {
    // An option of 80 gives 1, and 40 gives half the speed.
    return float(getFieldCameraServices().getCameraSpeedOption()) / kNormalCameraSpeed;
}

bool CameraCFieldMap::animate(float dt, Camera* camera) {
    if (camera != nullptr)
        m_camera = camera;
    // Set before the early returns: it tells watchBehindPress in update that the input step ran
    // this frame.
    m_tookInput = true;
    // Only the free camera of a field with data takes the player's input.
    if (m_data == nullptr || !m_data->isFreeCamera())
        return true;
    FieldCameraServices& services = getFieldCameraServices();
    // The nearer button wins when both are held.
    float delta = 0.0f;
    if (services.isButtonHeld(kFieldCameraButtonNearer))
        delta = -kDistanceButtonStep;
    else if (services.isButtonHeld(kFieldCameraButtonFarther))
        delta = kDistanceButtonStep;
    float d = getDistance() + delta;
    // The limits hold only while following: 700 with the nearer button held for 20 frames would
    // reach 350 but stops at 450.
    if (m_follow)
        d = std::clamp(d, kFollowDistanceMin, kFollowDistanceMax);
    m_distance.setValue(d);
    if (!m_follow)
        return true;
    // The frame's share of a 30 Hz frame, at the camera-speed option.
    const float k = stepForFrame(1.0f, dt * speedFactor());
    float x = 0.0f, y = 0.0f;
    services.readCameraStick(x, y);
    x = shapeStick(x, kStickDeadZoneX);
    y = shapeStick(y, kStickDeadZoneY);
    const float yawStep = services.isCameraInvertX() ? -kSlowStep : kSlowStep;
    const float pitchStep = services.isCameraInvertY() ? -kFastStep : kFastStep;
    if (x != 0.0f) {
        // Only collected here; applyInput limits the sum to one frame's step, so several calls
        // before an update do not add up to a jump.
        m_yawInput += x * k * yawStep;
    } else if (takeBehindPress(services)) {
        // Behind the player, the short way round from the current yaw.
        float a = services.getPlayerYaw() + kPi;
        if (a >= kTwoPi)
            a -= kTwoPi;
        else if (a <= -kTwoPi)
            a += kTwoPi;
        const float current = getYaw();
        // Example: a goal of 350 degrees with the yaw at 10 differs by 340, so the goal becomes
        // -10 and the camera turns 20 degrees instead.
        if (std::fabs(a - current) > kPi)
            a += a > current ? -kTwoPi : kTwoPi;
        startYawMove(a, kTurnBehindSeconds, 0);
    }
    if (y != 0.0f)
        m_pitchInput += y * k * pitchStep;
    return true;
}

bool CameraCFieldMap::takeBehindPress(FieldCameraServices& services) {
    const bool pending = m_pendingBehind;
    // The remembered press is used up whether or not it counts, so it can cause one turn at most.
    m_pendingBehind = false;
    if (services.isButtonPressed(kFieldCameraButtonBehind))
        return true;
    // A press remembered from earlier counts only while the button is still down.
    return pending && services.isButtonHeld(kFieldCameraButtonBehind);
}

void CameraCFieldMap::watchBehindPress(FieldCameraServices& services) {
    // When animate did not run since the last update, a press would be lost; it is remembered
    // until animate runs again or the button is let go.
    if (!m_tookInput && services.isButtonPressedQuietly(kFieldCameraButtonBehind))
        m_pendingBehind = true;
    else if (m_pendingBehind && !services.isButtonHeld(kFieldCameraButtonBehind))
        m_pendingBehind = false;
    // Cleared for the next frame, so this must run once in each update, after the test above.
    m_tookInput = false;
}

void CameraCFieldMap::applyInput(float dt) {
    const float scaledDt = dt * speedFactor();
    if (m_yawInput != 0.0f) {
        // The largest turn for this frame at the chosen camera speed, however much input was
        // collected.
        const float limit = std::fabs(stepForFrame(kSlowStep, scaledDt));
        float y = getYaw() + std::clamp(m_yawInput, -limit, limit);
        // Keeps the yaw within one turn either way, so it does not grow without end while the
        // player keeps turning.
        if (y > kTwoPi)
            y -= kTwoPi;
        else if (y < -kTwoPi)
            y += kTwoPi;
        setYaw(y);
        m_yawInput = 0.0f;
    }
    float p = getPitch();
    if (m_pitchInput != 0.0f) {
        const float limit = std::fabs(stepForFrame(kFastStep, scaledDt));
        p += std::clamp(m_pitchInput, -limit, limit);
        m_pitchInput = 0.0f;
    }
    // The limits are those of the current area, which update stores before it calls this.
    if (p > m_pitchMax)
        p = m_pitchMax;
    else if (p < m_pitchMin)
        p = m_pitchMin;
    // Every frame, so a pitch outside new limits glides into them.
    startPitchMove(p, kPitchGlideSeconds, 0);
}

bool CameraCFieldMap::update(float dt, Camera* camera) {
    if (camera != nullptr)
        m_camera = camera;
    FieldCameraServices& services = getFieldCameraServices();
    // Runs first because it compares this frame with the last animate call.
    watchBehindPress(services);
    m_yaw.update(dt);
    m_pitch.update(dt);
    m_roll.update(dt);
    m_fov.update(dt);
    m_baseFov.update(dt);
    m_spareAngle.update(dt);
    m_distance.update(dt);
    m_basePoint.update(dt);
    m_targetOffset.update(dt);
    // Switched off each frame and on again below only for a followed free camera, so in other
    // states the probe stays out of the way.
    if (m_hasProbe)
        services.setProbeEnabled(false);
    const Vector3 focus = m_basePoint.getValue() + m_targetOffset.getValue();
    // Commands that place the camera set the target id to -1, which keeps the area settings from
    // overwriting their values.
    if (m_follow && m_data != nullptr && getTargetId() != -1) {
        if (m_data->hasAreas()) {
            const FieldCameraSetting s = m_data->getSetting(focus);
            if (m_data->isFreeCamera()) {
                // A commanded yaw or a running turn must not be replaced by the yaw measured
                // below. The hold lasts one update; after that the running move protects itself.
                if (m_holdYaw || m_yaw.isMoving()) {
                    m_holdYaw = false;
                } else if (camera != nullptr) {
                    // The yaw is measured from last frame's eye to the new focus. The camera
                    // therefore trails a walking character and swings round when it passes to the
                    // side, instead of keeping a fixed angle.
                    const Vector3 eye = camera->getEyePosition();
                    const Vector3 target = camera->getTarget();
                    if ((eye - target).length() != 0.0f) {
                        const Vector3 v =
                            unitOrZero(Vector3(eye.getX() - focus.getX(), 0.0f, eye.getZ() - focus.getZ()));
                        // An eye straight above the focus has no horizontal direction, so the yaw
                        // stays.
                        if (v.length() != 0.0f) {
                            float a = std::acos(Vector3::dotClamped(v, kForward));
                            // acos covers only half a turn; a negative x is the other half, so 90
                            // degrees becomes 270.
                            if (v.getX() < 0.0f)
                                a = kTwoPi - a;
                            setYaw(a);
                        }
                    }
                }
            } else {
                // A camera that is not free takes its angles from the area in every frame, without
                // player input.
                setYaw(s.yaw);
                setPitch(s.pitch);
            }
            // Must come before zoom, which measures its limits from the base fov.
            m_baseFov.setValue(s.fov);
            m_pitchMax = s.pitchMax;
            m_pitchMin = s.pitchMin;
            if (services.getFieldStateId() != 0)
                zoom(s.fov, 0.0f);
            if (m_data->isFreeCamera())
                setFollowDistance(getDistance());
            else
                m_distance.setValue(s.distance);
            startTargetOffsetMove(s.targetOffset, 0.0f, 0);
            m_boundaryMin = m_data->getBoundaryMin();
            m_boundaryMax = m_data->getBoundaryMax();
            // These values, the boundary and the zoom mode are read by followHeight and moveZoom
            // in this same frame.
            m_heightFollowSpeed.setValue(s.bumperFollowSpeed);
            m_heightMaxDistance.setValue(s.bumperMaxDistance);
            m_zoomTimeLimit.setValue(s.zoomTime);
            m_zoomDistance.setValue(s.zoomDistance);
            m_zoomMode = m_data->getZoomMode();
        }
        if (m_data->isFreeCamera()) {
            // After the area's settings, so the input is clamped to the new pitch limits and added
            // to the new yaw.
            applyInput(dt);
            if (m_hasProbe)
                services.setProbeEnabled(true);
        }
    }
    // Without a camera the timed moves still advance, but no view is written.
    if (camera != nullptr) {
        camera->setFov(getFov());
        computeView(dt, camera);
    }
    return true;
}

void CameraCFieldMap::computeView(float dt, Camera* camera) {
    FieldCameraServices& services = getFieldCameraServices();
    const Vector3 up = turnByEuler(kUp, Vector3(0.0f, 0.0f, m_roll.getValue() + m_shake.rollOffset));
    Vector3 focus = m_basePoint.getValue() + m_targetOffset.getValue();
    const bool freeCamera = m_data != nullptr && m_data->isFreeCamera();
    // A followed free camera outside events uses the follow distance; the others use the distance
    // that commands and areas move.
    const float d =
        (freeCamera && !services.isEventRunning() && m_follow) ? m_followDistance.getValue() : getDistance();
    // The orbit: a point at distance d on the z axis, turned by pitch and yaw. The pitch is
    // negated so that a positive one lifts the eye.
    Vector3 eye = focus + turnByEuler(Vector3(0.0f, 0.0f, d), Vector3(-getPitch(), getYaw(), 0.0f));
    if (m_follow) {
        // The order matters: the height and the pull-back both move the eye, and the walls come
        // last to test the place it ends up.
        followHeight(eye, focus, dt);
        moveZoom(eye, focus, dt);
        if (freeCamera)
            collide(eye, focus, dt, camera);
    }
    // The shake is added after the corrections, so the height, the pull-back and the wall ray work
    // on this frame's steady view.
    focus += m_shake.targetOffset;
    eye += m_shake.eyeOffset;
    camera->setLookAt(eye, focus, up);
    if (services.hasEventManager() && !services.isEventRunning())
        setFollowDistance((eye - focus).length());
}

void CameraCFieldMap::followHeight(Vector3& eye, Vector3& focus, float dt) {
    FieldCameraServices& services = getFieldCameraServices();
    FieldCameraCharacter c;
    // Without the followed character (or one that has no brain) the view stays as it is.
    if (!services.getCharacter(m_targetId, c) || !c.hasBrain)
        return;
    m_heightFollowSpeed.update(dt);
    m_heightMaxDistance.update(dt);
    const float speed = m_heightFollowSpeed.getValue();
    const float maxDistance = m_heightMaxDistance.getValue();
    const float h = m_targetOffset.getValue().getY();
    if (m_data != nullptr && m_data->isTrackingY()) {
        // The height comes straight from the tracking point, with no smoothing and no target
        // offset added.
        m_lookHeight = c.trackingPoint.getY();
    } else if (m_heightFirstFrame || speed < 0.0f) {
        // Jumps to the focus height on the first frame after a change of target, or for good when
        // the speed is negative.
        m_lookHeight = focus.getY();
        m_heightFirstFrame = false;
    } else if (dt > 0.0f) {
        float goal = focus.getY();
        if (c.isInAir) {
            // On the first frame in the air the anchor notes the ground height the camera was
            // based on: the last target height less the offset, so 150 less 150 gives 0.
            if (m_heightReanchor) {
                const float targetY = m_camera != nullptr ? m_camera->getTarget().getY() : focus.getY();
                m_heightAnchor = Vector3(focus.getX(), targetY - h, focus.getZ());
                m_heightReanchor = false;
            }
            Vector3 q;
            if (services.castRay(c.position, kDown, kHeightRayLength, kCameraRayMask, q)) {
                const float dx = q.getX() - m_heightAnchor.getX(), dz = q.getZ() - m_heightAnchor.getZ();
                // In the air the goal follows the ground below, not the character, so a jump does
                // not lift the view. With the anchor at 0 and an offset of 150, ground at -80
                // within 100 units sideways counts as 0 and the goal stays 150; further away the
                // goal drops to 70.
                if (std::sqrt(dx * dx + dz * dz) < kHeightAnchorReach && m_heightAnchor.getY() > q.getY())
                    q.y() = m_heightAnchor.getY();
                goal = q.getY() + h;
            } else {
                // No ground below: the height is held rather than following the fall.
                goal = m_lookHeight;
            }
        } else {
            // Back on the ground, so the next jump takes a new anchor.
            m_heightReanchor = true;
        }
        const float dir = goal > m_lookHeight ? 1.0f : -1.0f;
        // The proportional part alone would only approach the goal; the small constant part makes
        // it arrive. With 100 to go, speed 3 and 1/30 second the step is about 10.
        const float step = (dir * kHeightCreep + (goal - m_lookHeight) * speed) * dt;
        // A step longer than the rest lands on the goal exactly, which also stops the constant
        // part from swinging around it.
        if (std::fabs(step) > std::fabs(m_lookHeight - goal))
            m_lookHeight = goal;
        else
            m_lookHeight += step;
        // The lag is capped: with the focus at 150, a look height of 80 and a largest distance of
        // 50, the height becomes 100.
        if (std::fabs(focus.getY() - m_lookHeight) >= maxDistance)
            m_lookHeight =
                focus.getY() >= m_lookHeight ? focus.getY() - maxDistance : focus.getY() + maxDistance;
    }
    const Vector3 raised(focus.getX(), m_lookHeight, focus.getZ());
    // The eye moves by the same amount as the focus, so the direction and the distance of the view
    // do not change.
    eye = raised + (eye - focus);
    focus = raised;
}

void CameraCFieldMap::moveZoom(Vector3& eye, Vector3& focus, float dt) {
    m_zoomTimeLimit.update(dt);
    m_zoomDistance.update(dt);
    const float limit = m_zoomTimeLimit.getValue();
    const float distance = m_zoomDistance.getValue();
    // Movement is measured on the focus after the height follower, and the zoom mode leaves out
    // the axes that should not count.
    Vector3 m = focus - m_lastFocus;
    if (m_zoomMode == FieldCameraData::ZOOM_XZ)
        m.y() = 0.0f;
    else if (m_zoomMode == FieldCameraData::ZOOM_Y)
        m.x() = m.z() = 0.0f;
    const bool moving = m.length() > kMoveThreshold;
    m_lastFocus = focus;
    // A new state must last longer than kMoveStateSeconds before m_moving takes it, so a single
    // still frame does not turn the pull-back round.
    if (moving == m_candidateMoving) {
        m_stateTime += dt;
    } else {
        m_candidateMoving = moving;
        m_stateTime = 0.0f;
    }
    if (m_stateTime > kMoveStateSeconds)
        m_moving = m_candidateMoving;
    // The pull grows while the focus moves and shrinks at the same rate while it rests.
    m_zoomTime += m_moving ? dt : -dt;
    // The zoom time stays within [0, T] even where there is no pull, so a walk through an area
    // without a pull-back does not carry a long zoom time into the next area. A zoom time or
    // distance of 0 or less gives no pull (and nothing to divide by).
    if (!(limit > 0.0f)) {
        m_zoomTime = 0.0f;
        return;
    }
    m_zoomTime = std::clamp(m_zoomTime, 0.0f, limit);
    if (!(distance > 0.0f))
        return;
    const float ratio = m_zoomTime / limit;
    // Squared for a soft start: a limit of 2, a time of 1 and a distance of 200 give 0.25 * 200 =
    // 50 units.
    const float pull = ratio * ratio * distance;
    const Vector3 n = unitOrZero(focus - eye);
    // Eye and focus go back by the same amount, so the distance between them stays.
    const Vector3 pulledEye = eye - n * pull;
    const Vector3 pulledFocus = focus - n * pull;
    Vector3 boxEye = pulledEye, boxFocus = pulledFocus;
    // The box is tried on copies, and its limit acts through the zoom time. The formula is the
    // pull solved for time: if the box leaves 50 of 200 units with a limit of 2, the time becomes
    // 1. The time thus does not run on while the camera is blocked, and the way back starts
    // without a delay.
    if (applyBoundary(boxEye, boxFocus))
        m_zoomTime = std::sqrt((focus - boxFocus).length() / distance) * limit;
    eye = pulledEye;
    focus = pulledFocus;
}

bool CameraCFieldMap::applyBoundary(Vector3& eye, Vector3& focus) const {
    // A box without a positive width and depth means no boundary. Height is not limited.
    if (!(m_boundaryMax.getX() > m_boundaryMin.getX() && m_boundaryMax.getZ() > m_boundaryMin.getZ()))
        return false;
    const Vector3 v = focus - eye;
    const Vector3 n = unitOrZero(v);
    bool corrected = false;
    // Slides the eye along the view line until the given axis reaches the bound.
    const auto clampAxis = [&](int axis, float bound, bool below) {
        const float gap = bound - eye[axis];
        // A view line almost parallel to the bound would need a huge slide to reach it, so such an
        // axis is left alone.
        if (!(below ? gap > 0.0f : gap < 0.0f) || !(std::fabs(n[axis]) > kBoundaryAxisMin))
            return;
        // Example: eye x at -120, bound at -100 and a direction x of 0.5 give t = 40. The eye
        // moves 40 units along the line, which brings x to -100 and shifts the other axes too.
        const float t = gap / n[axis];
        for (int i = 0; i < 3; ++i)
            if (i != axis)
                eye[i] += t * n[i];
        eye[axis] = bound;
        corrected = true;
    };
    // Each slide also moves the other axes and earlier bounds are not tested again, so the order
    // decides the result at a corner.
    clampAxis(0, m_boundaryMin.getX(), true);
    clampAxis(2, m_boundaryMin.getZ(), true);
    clampAxis(0, m_boundaryMax.getX(), false);
    clampAxis(2, m_boundaryMax.getZ(), false);
    // The focus is carried along, which keeps the view vector unchanged.
    focus = eye + v;
    return corrected;
}

void CameraCFieldMap::collide(Vector3& eye, Vector3& focus, float dt, Camera* camera) {
    FieldCameraServices& services = getFieldCameraServices();
    if (services.isNumberedEventRunning())
        return;
    const Vector3 d = eye - focus;
    const float length = d.length();
    if (!(length > 0.0f))
        return;
    const Vector3 n = d * (1.0f / length);
    Vector3 hit;
    // Cast from the focus outwards, so the first wall between the focus and the eye is the one
    // found.
    if (services.castRay(focus, n, length, kCameraRayMask, hit))
        eye = hit;
    if (m_hasProbe) {
        const Vector3 d2 = eye - focus;
        const Vector3 n2 = unitOrZero(d2);
        const float near = camera->getNear();
        const float hh = std::tan(getFov() * 0.5f) * near;
        const float hw = hh * camera->getAspect();
        // Half the diagonal of the near plane, so the probe covers its corners. A fov of 22.5
        // degrees, a near distance of 50 and 16:9 give about 20.3.
        const float r = std::sqrt(hh * hh + hw * hw);
        // The probe is tested at the near plane, which lies the near distance in front of the eye.
        const Vector3 centre = focus + n2 * (d2.length() - near);
        const Vector3 push = services.pushProbe(centre, Vector3(r, kProbeThickness, r)) - centre;
        if (!Vector3::isNearZero(push, kProbePushMin)) {
            // Both points move together, so the push shifts the view without turning it. The yaw
            // hold keeps the next update from reading the shifted eye as a turn.
            focus += push;
            eye += push;
            setHoldYaw(1);
        }
    }
    if (!services.isCutRequested()) {
        // The eye comes in or goes out at a limited rate against last frame's distance.
        const float e = (camera->getEyePosition() - camera->getTarget()).length();
        float c = (eye - focus).length();
        // At 1/30 second the eye may change its distance by about 66.7 units: from 700 towards 400
        // it stands at 633.3 first. A requested cut skips this and takes the new place at once.
        const float step = kEyeRateUnitsPerSecond * dt;
        bool changed = true;
        if (c - e > step)
            c = e + step;
        else if (e - c > step)
            c = e - step;
        else
            changed = false;
        if (changed && c >= 0.0f)
            eye = focus + n * std::min(c, length);
    }
    if (m_hasProbe)
        services.moveProbe(eye);
    // A cut request serves one frame. The early returns above leave it waiting for the next full
    // pass.
    services.clearCutRequest();
}

void CameraCFieldMap::zoom(float fov, float delta) {
    const float limit =
        m_data != nullptr ? m_data->getUserZoomLimit() : kUserZoomLimitDefault;
    const float base = m_baseFov.getValue();
    const float hi = std::min(base, kZoomFovMax);
    // The player can only zoom in from the base fov, by the user limit at most and not below the
    // fixed minimum.
    const float lo = std::max(kZoomFovMin, base - limit);
    float f = fov + m_zoomAccumulator + delta;
    if (f > hi)
        f = hi;
    else if (f < lo)
        f = lo;
    // The accumulator stays within -limit..0, so input beyond the limit is not stored and the way
    // back answers at once. With a limit of 5 degrees, -3 and a further -4 become -5. update calls
    // with a delta of 0 to put the kept zoom on the area's fov.
    m_zoomAccumulator = std::clamp(m_zoomAccumulator + delta, -limit, 0.0f);
    setFov(f);
}

Vector3 CameraCFieldMap::getPoint(Vector3& out, int32_t kind) {
    if (kind == 2)
        out = m_basePoint.getValue();
    else if (kind == kCameraPointEye && m_camera != nullptr)
        out = m_camera->getEyePosition();
    else if (kind == kCameraPointTarget && m_camera != nullptr)
        out = m_camera->getTarget();
    else
        out.zero();
    return out;
}

void CameraCFieldMap::setEyeAndTarget(const Vector3& eye, const Vector3& target) {
    // The offset comes off because the orbit adds it again; the focus then lies exactly on target.
    m_basePoint.setValue(target - m_targetOffset.getValue());
    m_distance.setValue((target - eye).length());
    const Vector3 e = eye + m_shake.eyeOffset;
    const Vector3 t = target + m_shake.targetOffset;
    setYaw(viewYawFrom(e, t, getYaw()));
    setPitch(viewPitchFrom(e, t, getPitch()));
}

// Unlike setEyeAndTarget this leaves the base point alone, so only the distance and the angles
// change.
void CameraCFieldMap::lookAt(const Vector3& target, const Vector3& eye) {
    m_distance.setValue((target - eye).length());
    setYaw(viewYawFrom(eye, target, getYaw()));
    setPitch(viewPitchFrom(eye, target, getPitch()));
}

void CameraCFieldMap::placeView(const Vector3& eye, const Vector3& target, float distance, bool raisePitch,
                                float minimumPitch) {
    // The view looks at base point + target offset whether or not a character is followed, so the
    // offset comes off in both cases. Left on while nothing is followed (a conversation's shot),
    // it made the camera look that far above the target, and the view jumped by as much when the
    // shot began and again when following was taken up.
    m_basePoint.setValue(target - m_targetOffset.getValue());
    // A distance of 0 or less means the real one between the two points.
    m_distance.setValue(distance > 0.0f ? distance : (target - eye).length());
    const Vector3 e = eye + m_shake.eyeOffset;
    const Vector3 t = target + m_shake.targetOffset;
    setYaw(viewYawFrom(Vector3(e.getX(), 0.0f, e.getZ()), Vector3(t.getX(), 0.0f, t.getZ()), getYaw()));
    float pitch = viewPitchFrom(e, t, getPitch());
    // Keeps the view from coming in flatter than the given minimum when the caller asks for it.
    if (raisePitch && pitch < minimumPitch)
        pitch = minimumPitch;
    setPitch(pitch);
}

bool CameraCFieldMap::execCommand(const EventCmdArgList& cmd) {
    // Element 0 is the command code. The readers below share this cursor and move it on, so the
    // values must be read in the order of the command's elements; hence the separate locals
    // instead of several reads in one call.
    int32_t cursor = 1;
    const auto number = [&]() {
        float v = 0.0f;
        cmd.readFloat(cursor, v);
        return v;
    };
    const auto integer = [&]() {
        int32_t v = 0;
        cmd.readInt(cursor, v);
        return v;
    };
    // Lengths and vectors come as scaled fixed values, while angles are in degrees and times are
    // used as read.
    const auto units = [&]() { return number() * kEventCmdFixedScale; };
    const auto vector = [&]() {
        Vector3 v(0.0f, 0.0f, 0.0f);
        cmd.readVector3(cursor, v);
        return v * kEventCmdFixedScale;
    };
    const uint32_t code = cmd.getCode();
    switch (code) {
    case ECT_FIELDMAP_CAMERA_YAW_SET:
    case ECT_FIELDMAP_CAMERA_YAW_ADD:
    case ECT_FIELDMAP_CAMERA_ROLL_SET:
    case ECT_FIELDMAP_CAMERA_ROLL_ADD:
    case ECT_FIELDMAP_CAMERA_PITCH_SET:
    case ECT_FIELDMAP_CAMERA_PITCH_ADD:
    case ECT_FIELDMAP_CAMERA_FOV_SET:
    case ECT_FIELDMAP_CAMERA_FOV_ADD: {
        const float angle = degToRad(number());
        const float seconds = number();
        const int32_t curve = integer();
        switch (code) {
        case ECT_FIELDMAP_CAMERA_YAW_SET:
        case ECT_FIELDMAP_CAMERA_YAW_ADD:
            startYawMove(code == ECT_FIELDMAP_CAMERA_YAW_ADD ? getYaw() + angle : angle, seconds, curve);
            // Without the hold a followed free camera would measure its yaw anew in the next
            // update and lose a yaw that was set at once.
            m_holdYaw = true;
            break;
        case ECT_FIELDMAP_CAMERA_ROLL_SET:
        case ECT_FIELDMAP_CAMERA_ROLL_ADD:
            startRollMove(code == ECT_FIELDMAP_CAMERA_ROLL_ADD ? getRoll() + angle : angle, seconds, curve);
            break;
        case ECT_FIELDMAP_CAMERA_PITCH_SET:
        case ECT_FIELDMAP_CAMERA_PITCH_ADD:
            startPitchMove(code == ECT_FIELDMAP_CAMERA_PITCH_ADD ? getPitch() + angle : angle, seconds,
                           curve);
            break;
        case ECT_FIELDMAP_CAMERA_FOV_SET:
            startFovMove(angle, seconds, curve);
            m_baseFov.setValue(getFov());
            break;
        default:
            startFovMove(getFov() + angle, seconds, curve);
            // The base moves by the same angle, so the zoom limits shift along with the fov.
            startBaseFovMove(m_baseFov.getValue() + angle, seconds);
            break;
        }
        return true;
    }
    case ECT_FIELDMAP_CAMERA_LENGTH_SET:
    case ECT_FIELDMAP_CAMERA_LENGTH_ADD: {
        const float length = units();
        const float seconds = number();
        startDistanceMove(code == ECT_FIELDMAP_CAMERA_LENGTH_ADD ? getDistance() + length : length, seconds,
                          integer());
        return true;
    }
    case ECT_FIELDMAP_CAMERA_POS_SET:
    case ECT_FIELDMAP_CAMERA_POS_ADD:
    case ECT_FIELDMAP_CAMERA_TARGET_OFFSET_SET:
    case ECT_FIELDMAP_CAMERA_TARGET_OFFSET_ADD: {
        const Vector3 v = vector();
        const float seconds = number();
        const int32_t curve = integer();
        // Following is dropped first; otherwise the area settings would write over the commanded
        // place.
        setTargetId(-1, 0);
        if (code == ECT_FIELDMAP_CAMERA_POS_SET || code == ECT_FIELDMAP_CAMERA_POS_ADD)
            startPositionMove(code == ECT_FIELDMAP_CAMERA_POS_ADD ? m_basePoint.getValue() + v : v, seconds,
                              curve);
        else
            startTargetOffsetMove(
                code == ECT_FIELDMAP_CAMERA_TARGET_OFFSET_ADD ? m_targetOffset.getValue() + v : v, seconds,
                curve);
        return true;
    }
    case ECT_FIELDMAP_CAMERA_POS_CHARA: {
        const int32_t id = integer();
        const float seconds = number();
        EventQueryResult result;
        Vector3 position(0.0f, 0.0f, 0.0f);
        if (runTargetQuery(kQueryFieldCharacterPosition, {id}, result))
            position = result.position;
        // A single move to where the character stands now; the followed id is left as it is.
        startPositionMove(position, seconds, 0);
        return true;
    }
    case ECT_FIELDMAP_CAMERA_SET_FOLLOW_CHARA: {
        int32_t id = -1;
        cmd.readInt(cursor, id);
        const bool follow = integer() != 0;
        // A follow value of 0 clears the target, whatever id the command names.
        setTargetId(follow ? id : -1, 0);
        if (follow)
            getFieldCameraServices().refreshHiddenObjects();
        return true;
    }
    case ECT_FIELDMAP_CAMERA_DATA_EFFECT_SET: {
        const bool on = integer() != 0;
        setCameraData(m_fieldMapId);
        // The data is loaded even when the effect is switched off, but following needs both the
        // switch and the data.
        setFollowEnabled(on && m_data != nullptr);
        if (m_data != nullptr)
            setPitch(m_data->getSetting(m_basePoint.getValue()).pitch);
        return true;
    }
    case ECT_FIELDMAP_CAMERA_ALL_ABSOLUTE:
    case ECT_FIELDMAP_CAMERA_ALL_MOVE: {
        // Declarators are evaluated from left to right, so yaw, roll and fov are read in that
        // order.
        const float yaw = degToRad(number()), roll = degToRad(number()), fov = degToRad(number());
        const float pitch = degToRad(number());
        const float distance = units();
        const Vector3 position = vector();
        const Vector3 offset = vector();
        // Only the moving form carries a time; the absolute form does its moves in 0 seconds.
        const float seconds = code == ECT_FIELDMAP_CAMERA_ALL_MOVE ? number() : 0.0f;
        setTargetId(-1, 0);
        startYawMove(yaw, seconds, 0);
        startRollMove(roll, seconds, 0);
        startFovMove(fov, seconds, 0);
        startBaseFovMove(fov, seconds);
        startPitchMove(pitch, seconds, 0);
        startDistanceMove(distance, seconds, 0);
        startPositionMove(position, seconds, 0);
        startTargetOffsetMove(offset, seconds, 0);
        // Protects the new yaw from the measured one in the next update, as with the single yaw
        // commands.
        m_holdYaw = true;
        // A cut: the light propagation forgets the frames before it.
        if (code == ECT_FIELDMAP_CAMERA_ALL_ABSOLUTE)
            if (ambrix::LPVManager* propagation = ambrix::LPVManager::getInstance())
                propagation->setHistoryReset(false);
        return true;
    }
    case ECT_FIELDMAP_CAMERA_RAD_TARGET: {
        const Vector3 rotation = readTargetRotation(cmd, cursor);
        // The target's own yaw plus an angle in degrees from the command, set without a move.
        setYaw(rotation.getY() + degToRad(number()));
        return true;
    }
    default:
        return false;
    }
}

bool CameraCFieldMap::anyMoverMoving() const {
    // The movers that commands drive. The base fov and the values for height and pull-back are
    // left out, so a wait does not depend on them.
    return m_yaw.isMoving() || m_roll.isMoving() || m_fov.isMoving() || m_pitch.isMoving() ||
           m_distance.isMoving() || m_basePoint.isMoving() || m_targetOffset.isMoving();
}

bool CameraCFieldMap::updateCommand(float dt, const EventCmdArgList& cmd) {
    const uint32_t code = cmd.getCode();
    // The all-move command is its own wait: it ends when the movers rest, including those that
    // another command started. The other commands are done at once.
    if (code == ECT_FIELDMAP_CAMERA_MOVE_WAIT || code == ECT_FIELDMAP_CAMERA_ALL_MOVE ||
        code == ECT_FIELDMAP_CAMERA_ALL_MOVE_WAIT)
        return !anyMoverMoving();
    return true;
}
