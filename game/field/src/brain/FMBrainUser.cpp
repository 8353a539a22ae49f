// The player's brain: stick reading, locomotion, turning, idle variation, jump, fall, wand action,
// the swing blend and the banner hints.
#include "field/brain/FMBrainUser.h"

#include "FMBrainUserRecords.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ambrix/field/AXCollisionScene.h"
#include "camera/CameraCFieldMap.h"
#include "core/event/EventManager.h"
#include "data/text/PadCaptions.h"
#include "data/sound/SeRequest.h"
#include "data/sound/VoiceRequest.h"
#include "event/chara/Chara.h"
#include "field/notices/FMAdvertiseCore.h"
#include "field/mode/FMModeLink.h"
#include "field/camera/FMFieldCameraControl.h"
#include "field/camera/FMFieldCamera.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/mode/FMFrontState.h"
#include "field/world/FMWorldFacts.h"
#include "field/movement/FMUserModes.h"
#include "platform/system/Crt.h"
#include "save/achievement/AchievementManager.h"
#include "ui/widgets/ButtonHelp.h"

namespace {

// Turns pad input into the player's movement, motions, sounds and HUD hints. control() lets the
// current mode object take the step, while update() advances the timed blends and then the hints.
// Both modes share stepMovement(), which reads the stick, lets stepJump() shorten or claim the
// step, and then picks a ground motion and turns the player. The modes work directly on the
// brain's fields, so m_wandAction, m_inputHold and the jump state carry over from one step to the
// next. A null owner is tolerated and counts as standing on the ground.
constexpr float kUserPi = std::numbers::pi_v<float>;
constexpr float kUserTwoPi = 2.0f * std::numbers::pi_v<float>;

// Motions of the player.
constexpr int32_t kMotionWait = 0;
constexpr int32_t kMotionWalk = 11;
constexpr int32_t kMotionRun = 21;
constexpr int32_t kMotionJump = 100;
constexpr int32_t kMotionFall = 101;
constexpr int32_t kMotionLand = 102;
constexpr int32_t kMotionWand = 3120;
// Model motions during which no idle variation starts.
constexpr int32_t kNoVariationMotionA = 603;
constexpr int32_t kNoVariationMotionB = 604;

constexpr float kLocomotionBlend = 0.15f;
constexpr float kRunFromFallBlend = 0.45f;
constexpr float kIdleBlend = 0.2f;
// A speed at or above this share of the maximum runs.
constexpr float kRunShare = 0.6f;
constexpr float kRunSpeedFactor = 0.14f;
constexpr float kWalkSpeedFactor = 0.58f;
constexpr float kIdlePlaySpeed = 0.6f;
constexpr float kIdleRestartMax = 15.0f;

constexpr float kJumpStartSeconds = 0.1f;
constexpr float kJumpRecoverSeconds = 0.1f;
constexpr float kLandRecoverSeconds = 0.05f;
constexpr float kJumpPlaySpeed = 0.98f;
constexpr float kLandPlaySpeed = 1.9f;
constexpr float kJumpBlend = 0.2f;
constexpr float kFallAfterJumpBlend = 1.0f;
constexpr float kFallBlend = 0.3f;
constexpr int32_t kJumpSe = 306;
constexpr float kJumpSeVolume = 0.55f;
constexpr int32_t kWandSe = 308;
constexpr int32_t kJumpVoiceFirst = 8188;
constexpr int32_t kJumpVoiceCount = 5;
constexpr int32_t kWandVoiceFirst = 8183;
constexpr int32_t kWandVoiceCount = 5;
constexpr int32_t kIdleVoiceFirst = 8217;
constexpr int32_t kIdleVoiceCount = 3;
// Percent chance of a voice on a jump. It grows by the step after each silent jump: 5, 15, 25 and
// so on up to 95, then 105, which beats any roll of 0 to 99, so ten silent jumps in a row force a
// voice on the eleventh.
constexpr int32_t kVoiceChanceStart = 5;
constexpr int32_t kVoiceChanceStep = 10;

constexpr float kWandBlendIn = 0.9f;
constexpr float kWandBlendOut = 0.1f;
constexpr float kWandSeconds = 1.0f;
constexpr float kWandProgressEnd = 2.0f;

constexpr float kBindSwingSeconds = 0.1f;
constexpr float kIdleSwingSeconds = 0.5f;
constexpr float kSwingFrom = 0.1f;
constexpr float kSwingMovingSeconds = 0.5f;
constexpr float kSwingCalmWeight = 0.25f;

// Gives 0 to range - 1. The test on range also keeps a zero out of the modulo.
int32_t rollRuntime(int32_t range) { return range > 0 ? platform::rand() % range : 0; }
FMBrainUser::Roll g_userRoll = &rollRuntime;

} // namespace

namespace userbrainrecords {

FMBrainUser::StickReader g_stickReader = &readPadMoveStick;
extern const FMBrainUser::StickReader g_defaultStickReader = &readPadMoveStick;

} // namespace userbrainrecords

namespace {

using userbrainrecords::g_stickReader;
using userbrainrecords::g_defaultStickReader;

// Into [-pi, pi).
float wrapHalfOpen(float angle) {
    // A NaN or an infinity would pass through fmod as NaN and end up in the player's rotation.
    if (!std::isfinite(angle))
        return 0.0f;
    angle = std::fmod(angle + kUserPi, kUserTwoPi);
    // fmod keeps the sign of its first operand, so a negative remainder is lifted by one turn. For
    // example 3.5 becomes 0.358 after the fmod and leaves as -2.783, while exactly pi leaves as
    // -pi.
    if (angle < 0.0f)
        angle += kUserTwoPi;
    return angle - kUserPi;
}

void playVoice(int32_t first, int32_t count) {
    VoiceRequest voice;
    voice.id = first + g_userRoll(count);
    voice.play(-1);
}

void playSound(int32_t id, float volume) {
    SeRequest sound;
    sound.id = id;
    sound.volume = volume;
    sound.play();
}

} // namespace

// Null brings the runtime generator back. The roll is shared by all player brains, and a
// replacement must answer within 0 to range - 1, because voice ids are built straight from it.
void FMBrainUser::setRoll(Roll roll) { g_userRoll = roll != nullptr ? roll : &rollRuntime; }

// The speed and idle motion are set before the mode is built, since the mode's constructor
// receives this brain and writes to its fields. A modeKind other than kModeAwakened gives the real
// world mode, whose constructor clears m_wandAction again, so a subState of 1 has an effect in
// awakened mode alone.
FMBrainUser::FMBrainUser(FMICharacter* owner, int32_t modeKind, int32_t unused, int32_t subState)
    : FMBrainBase(owner), m_modeKind(modeKind), m_wandAction(subState == 1 ? 1 : 0) {
    (void)unused;
    if (modeKind == kModeAwakened) {
        m_maxSpeed = kAwakenedMaxSpeed;
        m_idleVariantMotion = kAwakenedIdleVariation;
        m_mode = std::make_unique<UserModeAwakened>(*this);
    } else {
        m_maxSpeed = kRealWorldMaxSpeed;
        m_idleVariantMotion = kRealWorldIdleVariation;
        m_mode = std::make_unique<UserModeRealWorld>(*this);
    }
}

FMBrainUser::~FMBrainUser() = default;

void FMBrainUser::reset() {
    m_wandAction = 0;
    m_recoverMove.start(1.0f, 1.0f, 0.0f);
    m_actionMove.start(kWandProgressEnd, kWandProgressEnd, 0.0f);
    m_jumpTimer = 0.0f;
    m_voiceChance = kVoiceChanceStart;
}

void FMBrainUser::bind(const Vector3& position, const Vector3& rotation, const Vector3& scale, int32_t unused) {
    (void)unused;
    setPosition(position);
    setRotation(rotation);
    setScale(scale);
    startSwingBlend(kBindSwingSeconds);
}

bool FMBrainUser::control(float dt, float cameraYaw) {
    const bool result = m_mode->step(*this, dt, cameraYaw);
    // Set again after each step, so clearing m_actEnabled blocks the wand button for one step at
    // most.
    m_actEnabled = true;
    return result;
}

bool FMBrainUser::update(float dt) {
    // The mode's answer is not used: the hints are updated even in a step where the awakened mode
    // holds its timers still.
    m_mode->postStep(*this, dt);
    updateHudHints(dt);
    return true;
}

// ---- the stick ----

void FMBrainUser::readMoveInput(float dt, Vector3& outStep, Vector3& outStick, float scale) {
    const float maxStep = m_maxSpeed * dt;
    float sx = 0.0f;
    float sy = 0.0f;
    g_stickReader(sx, sy, kMoveCaption, 0.0f);
    sx = std::clamp(sx, -1.0f, 1.0f);
    sy = std::clamp(sy, -1.0f, 1.0f);
    // The pad's y is negated here, so pushing the stick towards positive y gives a step towards -z
    // before the camera's yaw is applied.
    const Vector3 stick(sx, 0.0f, -sy);
    const float length = stick.length();
    Vector3 step(0.0f, 0.0f, 0.0f);
    if (length >= kDeadZone) {
        // The step's length follows the tilt but is capped at a full one. Half tilt gives half of
        // maxStep, while the corner (1, 1) has length 1.414 and still gives exactly maxStep, so
        // diagonals are no faster.
        const float m = std::min(length, 1.0f);
        step = stick * (maxStep * m / length);
    }
    // A real step renews the hold that updateHudHints() counts down. Tilt inside the dead zone
    // does not, although outStick still reports it.
    if (step.getX() != 0.0f || step.getY() != 0.0f || step.getZ() != 0.0f)
        m_inputHold = kInputHoldSeconds;
    outStick = stick;
    outStep = step * scale;
}

// ---- the step ----

bool FMBrainUser::stepMovement(float dt, float cameraYaw, bool awakened) {
    FMICharacter* owner = getOwner();
    const bool grounded = owner == nullptr || owner->isGrounded();
    bool locomotion = true;
    bool idle = false;
    // Awakened without a jump check would answer true, but stepJump() replaces the answer and is
    // true just in the step that starts a jump. In the real world the answer becomes true when the
    // player turns.
    bool answer = awakened;
    Vector3 step(0.0f, 0.0f, 0.0f);
    Vector3 stick(0.0f, 0.0f, 0.0f);
    readMoveInput(dt, step, stick, 1.0f);
    // Runs before the step is turned and applied, because it may halve the step and may clear
    // locomotion.
    if (m_jumpEnabled)
        answer = stepJump(dt, grounded, locomotion, step);

    // The step turned by the camera's yaw about the vertical axis.
    const float c = std::cos(cameraYaw);
    const float s = std::sin(cameraYaw);
    // With a yaw of a quarter turn, c is 0 and s is 1, so a step of (0, 0, 1) becomes (1, 0, 0).
    // The facing below adds the same yaw to the stick's angle, which keeps the player looking
    // where the step goes.
    const Vector3 worldStep(step.getX() * c + step.getZ() * s, step.getY(), -step.getX() * s + step.getZ() * c);
    setMoveDelta(worldStep);
    setPosition(getPosition() + worldStep);

    const float speed = step.length();
    bool wandStarted = false;
    // The test on dt protects the division below. When this block is skipped, idle stays false, so
    // time in the air counts as moving time.
    if (grounded && locomotion && !m_isInAir && dt != 0.0f) {
        if (awakened) {
            // Solid ground restarts the fall delay, so short losses of contact do not add up to a
            // fall.
            m_jumpTimer = 0.0f;
            if (m_actEnabled && checkPadButton(kWandButton, 1, kWandCaption)) {
                startWandAction();
                wandStarted = true;
            }
        }
        if (!wandStarted) {
            const float v = speed / dt;
            float factor = kRunSpeedFactor;
            const int32_t current = owner != nullptr ? owner->getMotionTag() : -1;
            // Speed over dt is the maximum times the tilt, so a tilt of 0.6 or more runs. While
            // the recovery halves the step, even a full tilt reaches just 0.5 and walks.
            if (v >= m_maxSpeed * kRunShare) {
                if (awakened && current == kMotionFall)
                    playMotion(kMotionRun, kRunFromFallBlend, true, false);
                else
                    playMotion(kMotionRun, kLocomotionBlend, true, current != kMotionRun);
            } else if (v > 0.0f) {
                playMotion(kMotionWalk, kLocomotionBlend, true, current != kMotionWalk);
                factor = kWalkSpeedFactor;
            } else if (current != kMotionFall || owner == nullptr || owner->isEndMotin()) {
                idle = true;
                stepIdle();
            }
            // Playback follows the ground speed but does not drop below normal. The walk speeds up
            // above about 172 units per second (172 * 0.01 * 0.58 is 1.0), the run above about
            // 714.
            setMotionSpeed(std::max(v * 0.01f * factor, 1.0f));
        }
    }

    if (speed > 0.0f && stick.length() > 0.0f) {
        const float cur = getRotation().getY();
        float goal = std::atan2(stick.getX(), stick.getZ()) + cameraYaw;
        // Moves the goal to within half a turn of the current yaw, so the clamp below takes the
        // short way round. From 3.0 to -3.0 the difference of -6.0 wraps to 0.283 and the goal
        // becomes 3.283, instead of a swing of six radians back through zero.
        goal = cur + wrapHalfOpen(goal - cur);
        const float turn = kTurnRate * dt;
        float turned = goal;
        if (cur < goal - turn)
            turned = cur + turn;
        else if (cur > goal + turn)
            turned = cur - turn;
        // The result is wrapped again because the shifted goal may lie beyond pi. Pitch and roll
        // are cleared with it.
        setRotation(Vector3(0.0f, wrapHalfOpen(turned), 0.0f));
        if (!awakened)
            answer = true;
    }

    // Must come before the clocks below change: an idle clock at zero marks the start of a stand,
    // and startSwingBlend() still needs m_movingTime from the walk that has just ended.
    if (idle && m_idleTime <= 0.0f)
        startSwingBlend(kIdleSwingSeconds);
    if (idle) {
        m_idleTime += dt;
        m_movingTime = 0.0f;
    } else {
        m_idleTime = 0.0f;
        m_movingTime += dt;
    }
    return answer;
}

// Runs the jump through m_jumpPhase: 0 is the wind-up on the ground, 1 the rise, 2 the fall and 3
// landed. Walking off an edge joins at phase 2. Clearing locomotion tells stepMovement() not to
// play a ground motion over the one chosen here.
bool FMBrainUser::stepJump(float dt, bool grounded, bool& locomotion, Vector3& step) {
    FMICharacter* owner = getOwner();
    bool answer = false;
    const bool probeFoundGround = owner == nullptr || !owner->isAirborne();
    // A new jump needs the last recovery to be over and both ground tests to agree. The button
    // comes last, so it is not queried while a jump is impossible.
    if (!m_recoverMove.isMoving() && grounded && !m_isInAir && probeFoundGround &&
        checkPadButton(kJumpButton, 1, kJumpCaption)) {
        m_isInAir = true;
        m_jumpTimer = 0.0f;
        if (g_userRoll(100) < m_voiceChance) {
            playVoice(kJumpVoiceFirst, kJumpVoiceCount);
            m_voiceChance = kVoiceChanceStart;
        } else {
            m_voiceChance += kVoiceChanceStep;
        }
        m_jumpPhase = 0;
        playMotion(kMotionJump, kJumpBlend, false, true);
        setMotionSpeed(kJumpPlaySpeed);
        playSound(kJumpSe, kJumpSeVolume);
        m_recoverMove.start(0.0f, 1.0f, kJumpRecoverSeconds);
        // Also keeps the phase switch below from running in the step that starts the jump, so the
        // wind-up timer begins with the next one.
        locomotion = false;
        if (AchievementManager* achievements = AchievementManager::getInstance())
            achievements->notifyJump();
        answer = true;
    }
    if (m_isInAir && locomotion) {
        if (owner != nullptr)
            owner->resetSkirtCloth();
        const float t = m_jumpTimer + dt;
        m_jumpTimer = t;
        switch (m_jumpPhase) {
        case 0:
            // The upward speed is given once the wind-up is over, or at once if the ground is
            // lost. With steps of 0.03 seconds the timer reads 0.03, 0.06, 0.09 and 0.12, so the
            // fourth step after the press leaves the ground.
            if (!grounded || t > kJumpStartSeconds) {
                if (owner != nullptr)
                    owner->setFallVelocity(Vector3(0.0f, kJumpVelocity, 0.0f));
                m_jumpPhase = 1;
            }
            break;
        case 1:
            // A vertical speed of zero or less means the top of the rise has passed.
            if (owner == nullptr || owner->getFallVelocity().getY() <= 0.0f) {
                playMotion(kMotionFall, kFallAfterJumpBlend, false, false);
                m_jumpPhase = 2;
            }
            break;
        default:
            if (grounded) {
                // m_isInAir is cleared just below, so without this stepMovement() would replace
                // the landing motion with a run, walk or idle in the same step.
                locomotion = false;
                m_isInAir = false;
                m_jumpTimer = 0.0f;
                m_jumpPhase = 3;
                if (owner != nullptr)
                    owner->setFallVelocity(Vector3(0.0f, 0.0f, 0.0f));
                playMotion(kMotionLand, 0.0f, false, false);
                setMotionSpeed(kLandPlaySpeed);
                m_recoverMove.start(0.0f, 1.0f, kLandRecoverSeconds);
            }
            break;
        }
    }
    // The player has lost the ground without jumping. The fall starts after kFallDelaySeconds, so
    // small steps and gaps do not trigger it, and setting phase 2 lets the landing branch above
    // finish it like a jump.
    if (!m_isInAir && !grounded) {
        m_inputHold = kInputHoldSeconds;
        if (owner != nullptr)
            owner->resetSkirtCloth();
        if (m_jumpPhase != 2) {
            m_jumpTimer += dt;
            if (m_jumpTimer > kFallDelaySeconds) {
                playMotion(kMotionFall, kFallBlend, false, false);
                m_isInAir = true;
                m_jumpPhase = 2;
            }
        }
    }
    // Half speed during the short recoveries after take-off and landing. postStepMovers() runs the
    // timer down, so the slowdown lasts longer if that call is held back.
    if (m_recoverMove.isMoving())
        step = step * 0.5f;
    return answer;
}

void FMBrainUser::stepIdle() {
    if (m_wandAction != 0)
        return;
    FMICharacter* owner = getOwner();
    const int32_t current = owner != nullptr ? owner->getMotionTag() : -1;
    int32_t next = kMotionWait;
    // The variation plays to its end before anything else is chosen. Then the idle clock restarts
    // at a random point instead of zero, so variations do not come at a fixed beat.
    if (current == m_idleVariantMotion) {
        if (owner != nullptr && !owner->isEndMotin())
            return;
        // The roll's upper end is excluded, hence the + 1: 0 to 15000 gives 0.0 to 15.0 seconds. A
        // roll of 4000 counts as 4 seconds already waited.
        m_idleTime = float(g_userRoll(int32_t(kIdleRestartMax * 1000.0f) + 1)) / 1000.0f;
    } else if (m_idleTime >= kIdleVariationSeconds) {
        if (current != kNoVariationMotionA && current != kNoVariationMotionB) {
            next = m_idleVariantMotion;
        } else {
            m_idleTime = 0.0f;
        }
    }
    const bool variation = next == m_idleVariantMotion;
    if (variation)
        playVoice(kIdleVoiceFirst, kIdleVoiceCount);
    // The wait motion loops, but the variation must not, since its end is what the check at the
    // top waits for.
    playMotion(next, kIdleBlend, !variation, false);
    setMotionSpeed(kIdlePlaySpeed);
}

// Starts the swing and sets m_wandAction, which makes UserModeAwakened::step() skip stepMovement()
// from the next step on. The swing is over when the owner's motion ends, not when m_actionMove
// does.
void FMBrainUser::startWandAction() {
    m_wandAction = 1;
    // stepMovement() has already set this step's move delta, so it is cleared here and stays zero
    // until movement resumes.
    setMoveDelta(Vector3(0.0f, 0.0f, 0.0f));
    playMotion(kMotionWait, kWandBlendIn, true, false);
    playMotion(kMotionWand, 0.0f, false, true);
    playSound(kWandSe, 1.0f);
    playVoice(kWandVoiceFirst, kWandVoiceCount);
    m_actionMove.start(0.0f, kWandProgressEnd, kWandSeconds);
    // The swing takes the access prompt away, a person's too.
    if (FMAdvertiseCore* advertise = FMGlobal::getAdvertiseCore()) {
        advertise->hideAccessIcon(true);
        advertise->hideAllGimmickInfo();
    }
}

// ---- post-step ----

void FMBrainUser::startSwingBlend(float time) {
    FMICharacter* owner = getOwner();
    Chara* model = owner != nullptr ? owner->getModel() : nullptr;
    if (model == nullptr)
        return;
    // Phase 1, after more than half a second of moving, keeps a quarter of the swing weight during
    // the blend. Phase 0 holds the weight at zero. Without a model the phase stays as it was.
    m_swingPhase = m_movingTime > kSwingMovingSeconds ? 1 : 0;
    model->requestPhysicsWarmUp();
    m_swingMove.start(kSwingFrom, 1.0f, time);
}

// Advances the timers first, so a blend that runs out in this call is finished in this call.
void FMBrainUser::postStepMovers(float dt) {
    m_recoverMove.update(dt);
    m_actionMove.update(dt);
    m_swingMove.update(dt);
    FMICharacter* owner = getOwner();
    Chara* model = owner != nullptr ? owner->getModel() : nullptr;
    if (model != nullptr) {
        if (m_swingPhase == 0) {
            model->requestPhysicsWarmUp();
            m_swingWeight = 0.0f;
        } else if (m_swingPhase == 1) {
            m_swingWeight = kSwingCalmWeight;
        }
        // Phase -1 marks the blend as done, so the full weight and the last warm-up request are
        // applied once per blend.
        if (!m_swingMove.isMoving() && m_swingPhase != -1) {
            if (m_movingTime <= 0.0f)
                model->requestPhysicsWarmUp();
            m_swingWeight = 1.0f;
            m_swingPhase = -1;
        }
        // The model's swing bones run at the blend's weight, and not at all in the air.
        model->setClothTimeScale(getSwingWeight());
    }
}

void FMBrainUser::updateHudHints(float dt) {
    FMAdvertiseCore* advertise = FMGlobal::getAdvertiseCore();
    const int32_t frontState = FMFrontState::getId();
    // The hold keeps the help line and the banner away while the player walks. Once another
    // field state has taken the player over (an event, its question, a menu), the walk is over:
    // the line of what now waits for the player shows at once, not two seconds later.
    if (m_inputHold > 0.0f && frontState != -1 && frontState != FM_STATE_NORMAL)
        m_inputHold = 0.0f;
    if (m_inputHold > 0.0f) {
        if (ButtonHelp* bar = ButtonHelp::getInstance())
            bar->requestHide();
        if (advertise != nullptr)
            advertise->hideMapName();
        m_inputHold -= dt;
        return;
    }
    if (frontState != FM_STATE_NORMAL) {
        if (advertise != nullptr)
            advertise->hideMapName();
        return;
    }
    // The banner is shown just in the normal state, with the hold used up and outside dungeons. On
    // a dungeon map this call neither shows nor hides it.
    if (advertise != nullptr && !isDungeonMap(getCurrentFieldMapId()))
        advertise->showMapName();
}

void FMBrainUser::playMotion(int32_t motion, float blend, bool loop, bool force) {
    if (FMICharacter* owner = getOwner())
        owner->setMotion(motion, -1, blend, loop, force);
}

void FMBrainUser::setMotionSpeed(float speed) {
    if (FMICharacter* owner = getOwner())
        owner->setPlaySpeed(speed);
}

// ---- the movement modes ----

FMBrainUser::UserModeRealWorld::UserModeRealWorld(FMBrainUser& brain) {
    if (FMICharacter* owner = brain.getOwner()) {
        owner->setGroundFollow(true);
        if (ambrix::AXCollisionBody* body = owner->getCollisionBody())
            body->setGroup(kPlayerBodyGroup);
    }
    // Undoes the wand action the brain's constructor may have taken from subState. With jumping
    // off, stepMovement() skips stepJump(), so this mode has no jump or fall motion either.
    brain.m_wandAction = 0;
    brain.m_jumpEnabled = false;
    if (const FMFieldCamera* camera = FMGlobal::getFieldCamera())
        if (CameraCFieldMap* controller = camera->getFieldMapController())
            setFieldCameraControl(*controller, true);
}

bool FMBrainUser::UserModeRealWorld::step(FMBrainUser& brain, float dt, float cameraYaw) {
    return brain.stepMovement(dt, cameraYaw, false);
}

bool FMBrainUser::UserModeRealWorld::postStep(FMBrainUser& brain, float dt) {
    brain.postStepMovers(dt);
    return true;
}

FMBrainUser::UserModeAwakened::UserModeAwakened(FMBrainUser& brain) { brain.m_jumpEnabled = true; }

bool FMBrainUser::UserModeAwakened::step(FMBrainUser& brain, float dt, float cameraYaw) {
    // While the wand motion plays, the stick is not read and the hints stay away. The step that
    // sees its end goes back to the wait motion and answers false, and movement returns with the
    // next step.
    if (brain.m_wandAction == 1) {
        brain.m_inputHold = kInputHoldSeconds;
        FMICharacter* owner = brain.getOwner();
        if (owner == nullptr || owner->isEndMotin()) {
            brain.playMotion(kMotionWait, kWandBlendOut, false, false);
            brain.m_wandAction = 0;
            return false;
        }
        return true;
    }
    return brain.stepMovement(dt, cameraYaw, true);
}

// During a numbered event or the event state the timers stand still, so a recovery or swing blend
// picks up where it stopped. The real world mode has no such pause.
bool FMBrainUser::UserModeAwakened::postStep(FMBrainUser& brain, float dt) {
    const EventManager* events = FMModeLink::runningEventQueue();
    if (events != nullptr && events->isNumberedEventRunning())
        return false;
    if (FMFrontState::getId() == FM_STATE_EVENT)
        return false;
    brain.postStepMovers(dt);
    return true;
}
