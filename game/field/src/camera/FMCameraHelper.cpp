// The field's conversation camera.
#include "field/camera/FMCameraHelper.h"

#include <cmath>
#include <numbers>

#include "event/Contrast.h"

namespace {

// Moves the field camera into a conversation shot of the player and a partner, and back again.
// beginShot() saves the controller's state, takes its target away and starts three movers, which
// update() feeds to the controller. endShot() runs the movers back, and update() returns the saved
// target and control when they stop, while dropShot() does so at once. Eye and target are kept as
// offsets from the followed position, so both ends of a move share one space.
Vector3 rotateAboutY(const Vector3& v, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return Vector3(v.getX() * c + v.getZ() * s, v.getY(), -v.getX() * s + v.getZ() * c);
}

} // namespace

void FMCameraHelper::startCommon(bool quick, bool hidePlayer) {
    m_quick = quick;
    m_playerHidden = hidePlayer;
    if (hidePlayer)
        m_host->setPlayerTalkCamera(true);
    if (quick)
        m_host->startContrast(CONTRAST_MODE_BLACK_OUT, kBlackOutSeconds);
}

void FMCameraHelper::beginShot(int32_t partner, int32_t kind) {
    if (m_controller == nullptr)
        return;
    m_partner = partner;
    // Read before the next line overwrites it with -1, the value that marks the controller as held
    // by a shot.
    m_savedTargetId = m_controller->getTargetId();
    m_controller->setTargetId(-1);
    m_controller->setControlFlag(false);

    // Kinds 0 and 1 are two-shots, others are shoulder shots. Kinds 1 and 3 are quick and go
    // through a black-out.
    const bool twoShot = kind == 0 || kind == 1;
    startCommon(kind == 1 || kind == 3, twoShot);
    m_savedDistance = m_controller->getDistance();
    const Vector3 p = m_host->getPlayerJoint();
    const Vector3 r = m_host->getPartnerJoint(partner);
    const Vector3 followed = m_controller->getTargetPosition();
    m_savedEye = m_controller->getEye() - followed;
    m_savedTarget = m_controller->getTarget() - followed;
    const float seconds = m_quick ? kQuickSeconds : kEaseSeconds;

    if (twoShot) {
        // The eye goes to the player's joint and looks at the partner's, which is why the player
        // is hidden in this shot.
        m_eye.start(m_savedEye, p - followed, seconds);
        m_target.start(m_savedTarget, r - followed, seconds);
        m_distance.start(m_controller->getDistance(), kTwoShotDistance, seconds);
    } else {
        const Vector3 view = m_savedTarget - m_savedEye;
        const Vector3 d = r - p;
        // Finds the side of the line between the two on which the camera now stands. With a view
        // of (0, 0, 1) and d of (1, 0, 0) the cross is -1, side is 1 and the probe points to (0,
        // 0, -1), back towards the camera.
        const float cross = view.getX() * d.getZ() - view.getZ() * d.getX();
        const float side = cross > 0.0f ? -1.0f : 1.0f;
        Vector3 flat(d.getX(), 0.0f, d.getZ());
        const float flatLength = flat.length();
        // Joints straight above each other have no flat direction, and dividing by that length
        // would give NaN.
        if (flatLength > 0.0f)
            flat = flat * (1.0f / flatLength);
        const Vector3 probe = rotateAboutY(flat, side * std::numbers::pi_v<float> * 0.5f);
        const bool hit = m_host->castRay(p, probe, d.length(), kShoulderRayMask);
        // With no hit the eye stays on the camera's present side. A hit there flips the angle and
        // puts the eye across the line.
        const float angle = hit ? side * kShoulderAngle : -side * kShoulderAngle;
        const Vector3 mid = p + d * 0.5f;
        Vector3 dn = d;
        if (d.length() > 0.0f)
            dn = d * (1.0f / d.length());
        const Vector3 eye = mid - rotateAboutY(dn, angle) * kShoulderDistance;
        m_eye.start(m_savedEye, eye - followed, seconds);
        m_target.start(m_savedTarget, mid - followed, seconds);
        m_distance.start(m_controller->getDistance(), kShoulderDistance, seconds);
    }
    m_shotKind = kind;
}

void FMCameraHelper::endShot() {
    if (m_controller == nullptr)
        return;
    const Vector3 followed = m_controller->getTargetPosition();
    // Starts from where the camera is now, so a shot can be ended before it has fully arrived.
    m_eye.start(m_controller->getEye() - followed, m_savedEye, kEaseSeconds);
    m_target.start(m_controller->getTarget() - followed, m_savedTarget, kEaseSeconds);
    m_distance.start(m_controller->getDistance(), m_savedDistance, kEaseSeconds);
    m_returning = true;
    // From here dropShot() does nothing, and update() completes the return.
    m_shotKind = -1;
    m_host->setCameraReturnFlag(true);
    if (m_quick)
        m_host->startContrast(CONTRAST_MODE_BLACK_OUT, kBlackOutSeconds);
}

void FMCameraHelper::resetFlags() {
    m_returning = false;
    m_quick = false;
    m_playerHidden = false;
    m_shotKind = -1;
}

void FMCameraHelper::dropShot() {
    if (m_shotKind == -1)
        return;
    m_eye.stop();
    m_target.stop();
    m_distance.stop();
    if (m_controller != nullptr) {
        m_controller->setTargetId(m_savedTargetId);
        m_controller->setControlFlag(true);
    }
    if (m_playerHidden) {
        m_host->setPlayerVisible(true);
        m_host->setPlayerTalkCamera(false);
    }
    // Comes last, because it clears m_playerHidden, which is tested above.
    resetFlags();
}

bool FMCameraHelper::isBusy() { return anyMoving() || m_host->isContrastBusy(); }

void FMCameraHelper::initialize() {
    m_eye.stop();
    m_target.stop();
    m_distance.stop();
    m_spare.stop();
}

bool FMCameraHelper::update(float dt) {
    if (m_controller == nullptr || m_host->isEventPending())
        return false;
    if (anyMoving()) {
        // The movers wait while the contrast is busy, so a quick shot does not move until the
        // black-out has finished.
        if (m_host->isContrastBusy())
            return true;
        m_eye.update(dt);
        m_target.update(dt);
        m_distance.update(dt);
        m_controller->setEyeAndTarget(m_eye.getValue(), m_target.getValue(), m_distance.getValue(), true,
                                      kPitchLimitDegrees * std::numbers::pi_v<float> / 180.0f);
        // The player stays hidden on the way in and is shown again on the way back.
        if (m_playerHidden)
            m_host->setPlayerVisible(m_returning);
        return true;
    }
    if (m_returning) {
        m_controller->setTargetId(m_savedTargetId);
        m_controller->setControlFlag(true);
        m_host->setCameraReturnFlag(false);
        m_playerHidden = false;
        m_returning = false;
        m_host->setPlayerTalkCamera(false);
        return true;
    }
    if (m_quick) {
        // Brings the picture back after a quick move. m_quick survives while the shot holds the
        // target, so the black-out of endShot() is lifted here too, in the update after the
        // controller was handed back.
        if (m_host->getContrastMode() == CONTRAST_MODE_BLACK_OUT) {
            m_host->startContrast(CONTRAST_MODE_BLACK_IN, kBlackOutSeconds);
            m_host->setCloseUp(m_controller->getTargetId() == -1);
        }
        if (m_controller->getTargetId() != -1)
            m_quick = false;
    }
    return true;
}
