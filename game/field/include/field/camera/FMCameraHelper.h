// The conversation camera of the field: when the player talks to a character that asks for a
// conversation shot, it takes the field-map camera controller over, eases the eye, the target and
// the eye distance to a two-shot or an over-the-shoulder framing, and eases them back when the
// talk ends before giving the controller its followed target back. Kinds 1 and 3 cut the shot
// behind a short black-out instead of easing it. All moved values are relative to the
// controller's followed target, so the shot follows a moving target.
#pragma once

#include <cstdint>

#include "camera/UtilMove.h"
#include "vxgl/math/Vector.h"

// The field-map camera controller as the conversation camera drives it.
class FMTalkCameraController {
public:
    virtual ~FMTalkCameraController() = default;
    virtual Vector3 getEye() = 0;
    virtual Vector3 getTarget() = 0;
    virtual float getDistance() = 0;
    virtual int32_t getTargetId() = 0;
    virtual void setTargetId(int32_t id) = 0;
    virtual void setControlFlag(bool on) = 0;
    // Where the followed target stands now.
    virtual Vector3 getTargetPosition() = 0;
    // Eye and target relative to the followed target.
    virtual void setEyeAndTarget(const Vector3& eye, const Vector3& target, float distance, bool flag,
                                 float pitchLimit) = 0;
};

// What the conversation camera asks of the field.
class FMCameraHelperHost {
public:
    virtual ~FMCameraHelperHost() = default;
    // Queued event requests, or an event running.
    virtual bool isEventPending() const = 0;
    virtual void startContrast(int32_t mode, float seconds) = 0;
    virtual bool isContrastBusy() = 0;
    virtual int32_t getContrastMode() const = 0;
    // Joint 3 of the player and of the partner (the partner is the character id given to beginShot).
    virtual Vector3 getPlayerJoint() const = 0;
    virtual Vector3 getPartnerJoint(int32_t partner) const = 0;
    virtual void setPlayerTalkCamera(bool on) = 0;
    virtual void setPlayerVisible(bool visible) = 0;
    // A ray against the field's collision scene; true on a hit.
    virtual bool castRay(const Vector3& from, const Vector3& direction, float length, uint32_t mask) = 0;
    virtual void setCameraReturnFlag(bool on) = 0;
    // The stage's close-up object lists and the notices' suppression follow a quick shot.
    virtual void setCloseUp(bool closeUp) = 0;
};

class FMCameraHelper {
public:
    static constexpr float kEaseSeconds = 0.5f;
    static constexpr float kQuickSeconds = 0.05f;
    static constexpr float kBlackOutSeconds = 0.3f;
    static constexpr float kTwoShotDistance = 180.0f;
    static constexpr float kShoulderDistance = 220.0f;
    static constexpr float kShoulderAngle = 1.0053097f;  // 57.6 degrees
    static constexpr uint32_t kShoulderRayMask = 0x10F;
    static constexpr float kPitchLimitDegrees = -25.0f;

    explicit FMCameraHelper(FMCameraHelperHost* host) : m_host(host) {}

    void setController(FMTalkCameraController* controller) { m_controller = controller; }
    void beginShot(int32_t partner, int32_t kind);
    void endShot();
    void resetFlags();
    // A held shot that no return will ease back (its talk ended into an event): the controller
    // gets its followed target and its control back, the player is shown and the shot's flags go.
    // Nothing without a shot; the caller places the camera.
    void dropShot();
    bool isBusy();
    bool update(float dt);
    // Every mover snaps to its target.
    void initialize();

    int32_t getShotKind() const { return m_shotKind; }
    bool isReturning() const { return m_returning; }
    bool isQuick() const { return m_quick; }
    bool isPlayerHidden() const { return m_playerHidden; }
    const UtilMove<Vector3>& getEyeMover() const { return m_eye; }
    const UtilMove<Vector3>& getTargetMover() const { return m_target; }
    const UtilMove<float>& getDistanceMover() const { return m_distance; }

private:
    bool anyMoving() const { return m_eye.isMoving() || m_target.isMoving() || m_distance.isMoving(); }
    void startCommon(bool quick, bool hidePlayer);

    FMCameraHelperHost* m_host;
    FMTalkCameraController* m_controller = nullptr;
    UtilMove<Vector3> m_eye;
    UtilMove<Vector3> m_target;
    UtilMove<float> m_distance;
    UtilMove<float> m_spare;
    int32_t m_partner = -1;
    int32_t m_shotKind = -1;
    int32_t m_savedTargetId = -1;
    Vector3 m_savedEye{0.0f};
    Vector3 m_savedTarget{0.0f};
    float m_savedDistance = 0.0f;
    bool m_returning = false;
    bool m_quick = false;
    bool m_playerHidden = false;
};
