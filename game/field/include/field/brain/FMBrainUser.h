// The player's brain: turns the movement stick into a camera-relative step, turns the character
// towards the stick, picks the walk, run and idle motions and their play speed, plays an idle
// variation after a long rest, and in the other world lets the player jump, fall off ledges and
// swing the wand. The per-frame step belongs to a movement mode chosen at construction (real world
// or Awakened, in field/movement/FMUserModes.h). It also keeps the map-name banner out while the
// player moves.
#pragma once

#include <cstdint>
#include <memory>

#include "camera/UtilMove.h"
#include "field/brain/FMBrainBase.h"

class FMBrainUser final : public FMBrainBase {
public:
    class UserModeBase;
    class UserModeRealWorld;
    class UserModeAwakened;

    static constexpr int32_t kModeRealWorld = 0;
    static constexpr int32_t kModeAwakened = 1;
    // Field units per second at full stick, and the idle variation motion, per mode.
    static constexpr float kRealWorldMaxSpeed = 400.0f;
    static constexpr float kAwakenedMaxSpeed = 650.0f;
    static constexpr int32_t kRealWorldIdleVariation = 60;
    static constexpr int32_t kAwakenedIdleVariation = 70;
    // Sticks shorter than this give no step.
    static constexpr float kDeadZone = 0.2f;
    // Seconds the player counts as active after any stick input.
    static constexpr float kInputHoldSeconds = 2.0f;
    // Radians per second the player turns towards the stick.
    static constexpr float kTurnRate = 12.0f;
    static constexpr float kIdleVariationSeconds = 30.0f;
    static constexpr float kFallDelaySeconds = 0.14f;
    static constexpr float kJumpVelocity = 6.3f;
    // Button-help caption texts of the stick, the jump and the wand action.
    static constexpr int32_t kMoveCaption = 4194340;
    static constexpr int32_t kJumpCaption = 4194339;
    static constexpr int32_t kWandCaption = 4194341;
    // Logical buttons of the wand action and the jump.
    static constexpr int32_t kWandButton = 0;
    static constexpr int32_t kJumpButton = 2;

    // modeKind: 0 real world, 1 Awakened; unused is not read; subState: the old brain's, whose 1
    // keeps a running wand action going in the new brain (any other value is none).
    FMBrainUser(FMICharacter* owner, int32_t modeKind, int32_t unused, int32_t subState);
    ~FMBrainUser() override;

    // Ends the wand action, puts the recovery and the action progress at their ends, clears the
    // jump timer and the voice chance goes back to 5 percent.
    void reset() override;
    void clearIdleTime() override { m_idleTime = 0.0f; }
    float getActionProgress() const override { return m_actionMove.getValue(); }
    bool isInAir() const override { return m_isInAir; }
    bool canInteract() const override { return m_wandAction != 1; }
    // Position (dropping any mover), rotation and scale at once, then the swing blend (0.1 s).
    void bind(const Vector3& position, const Vector3& rotation, const Vector3& scale, int32_t unused = 0) override;
    // The movement mode's step; answers it.
    bool control(float dt, float cameraYaw) override;
    // The mode's post-step, then the banner hints; true.
    bool update(float dt) override;
    int32_t getSubState() const override { return m_wandAction; }
    // The player's character script switches contacts off through its two range flags: the
    // is-range flag set, or the judge-range flag cleared.
    bool isContactSuppressed() const override { return getIsRange() || !getIsJudgeRange(); }

    // The stick as a step: outStep is the step of this frame (field units, before the camera's
    // turn), outStick the stick as read (x, 0, -y), before the dead zone.
    void readMoveInput(float dt, Vector3& outStep, Vector3& outStick, float scale);

    // The gimmick behaviour's button check: a gimmick on the wand's button keeps the wand action
    // from starting this frame; one on the jump's button switches the jump off for the brain's life.
    void blockWandAction() { m_actEnabled = false; }
    void disableJump() { m_jumpEnabled = false; }

    int32_t getModeKind() const { return m_modeKind; }
    float getMaxSpeed() const { return m_maxSpeed; }
    int32_t getIdleVariantMotion() const { return m_idleVariantMotion; }
    float getIdleTime() const { return m_idleTime; }
    float getMovingTime() const { return m_movingTime; }
    float getInputHold() const { return m_inputHold; }
    int32_t getJumpPhase() const { return m_jumpPhase; }
    int32_t getVoiceChance() const { return m_voiceChance; }
    bool isJumpEnabled() const { return m_jumpEnabled; }
    bool isActEnabled() const { return m_actEnabled; }
    bool isRecovering() const { return m_recoverMove.isMoving(); }
    // The weight the model's swing bones are given, as a share of the frame time (1 at rest,
    // lower while the blend runs, 0 in the air).
    float getSwingWeight() const { return m_isInAir ? 0.0f : m_swingWeight; }
    int32_t getSwingPhase() const { return m_swingPhase; }

    // A random whole number in [0, range): the jump voice's percent roll and the picks among the
    // voices; the runtime generator unless replaced (null puts it back).
    using Roll = int32_t (*)(int32_t range);
    static void setRoll(Roll roll);
    // Where the stick is read: readPadMoveStick unless replaced (null puts it back).
    using StickReader = void (*)(float& x, float& y, int32_t captionTextId, float deadZone);
    static void setStickReader(StickReader reader);

private:
    friend class UserModeRealWorld;
    friend class UserModeAwakened;

    // The locomotion step both modes share (the Awakened one adds the jump and the wand).
    bool stepMovement(float dt, float cameraYaw, bool awakened);
    bool stepJump(float dt, bool grounded, bool& locomotion, Vector3& step);
    void stepIdle();
    void startWandAction();
    void startSwingBlend(float time);
    void postStepMovers(float dt);
    void updateHudHints(float dt);
    // Plays a motion on the owner (nothing without one).
    void playMotion(int32_t motion, float blend, bool loop, bool force);
    void setMotionSpeed(float speed);

    std::unique_ptr<UserModeBase> m_mode;
    UtilMove<float> m_recoverMove;
    UtilMove<float> m_actionMove;
    UtilMove<float> m_swingMove;
    int32_t m_modeKind;
    int32_t m_wandAction;
    int32_t m_jumpPhase = 0;
    int32_t m_voiceChance = 5;
    int32_t m_idleVariantMotion = -1;
    float m_maxSpeed = 0.0f;
    float m_idleTime = 0.0f;
    float m_jumpTimer = 0.0f;
    float m_inputHold = 0.0f;
    float m_movingTime = 0.0f;
    bool m_isInAir = false;
    bool m_actEnabled = true;
    bool m_jumpEnabled = false;
    int32_t m_swingPhase = -1;
    float m_swingWeight = 1.0f;
};
