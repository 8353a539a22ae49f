// The jump state.
#include "field/item/FMStateGimmickJump.h"

#include <cmath>

#include "ambrix/field/AXCollisionScene.h"
#include "data/sound/VoiceRequest.h"
#include "event/chara/Chara.h"
#include "field/notices/FMAdvertiseCore.h"
#include "field/brain/FMBrainBase.h"
#include "field/character/FMCharacterCore.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/world/FMWorld.h"
#include "platform/system/Crt.h"
#include "vxgl/math/Random.h"

namespace {

// Half the jumps the player calls out, with one of four voices.
constexpr int32_t kJumpVoiceFirst = 8207;
constexpr int32_t kJumpVoiceCount = 4;

} // namespace

FMStateGimmickJump::FMStateGimmickJump(const Vector3& target, float gravity, float duration)
    : m_runner(std::make_unique<UtilMode<FMStateGimmickJump>>(this)), m_target(target) {
    // Zero or negative values keep the member's default. For the duration this matters beyond
    // taste, since initialize() divides by it.
    if (gravity > 0.0f)
        m_gravity = gravity;
    if (duration > 0.0f)
        m_duration = duration;
    m_runner->setHooks(nullptr, nullptr, &FMStateGimmickJump::beforeStep, &FMStateGimmickJump::drawWorld);
    m_runner->addMode(&FMStateGimmickJump::enterTurn, &FMStateGimmickJump::updateTurn, nullptr);
    m_runner->addMode(&FMStateGimmickJump::enterCrouch, &FMStateGimmickJump::updateCrouch, nullptr);
    m_runner->addMode(&FMStateGimmickJump::enterFlight, &FMStateGimmickJump::updateFlight, nullptr);
    m_runner->addMode(&FMStateGimmickJump::enterLanded, &FMStateGimmickJump::updateLanded, nullptr);
}

FMStateGimmickJump::~FMStateGimmickJump() {
    // Covers a state that is dropped in mid-jump: the enemies and the player's brain mode are
    // still put back.
    finalize();
    m_runner.reset();
}

void FMStateGimmickJump::initialize() {
    setStateId(kStateId);
    m_player = FMGlobal::getPlayer();
    if (m_player != nullptr) {
        setMoveDelta(Vector3(0.0f, 0.0f, 0.0f));
        m_player->setMotion(0, -1, 0.9f, true, true);
        m_player->setBrainMode(BRAIN_MODE_EVENT, false);
    }
    if (FMAdvertiseCore* advertise = FMGlobal::getAdvertiseCore()) {
        advertise->hideAccessIcon(false);
        advertise->hideAllGimmickInfo();
    }
    if (FMCharacterCore* characters = FMGlobal::getCharacterCore())
        characters->setEnemiesWaiting(true);
    // The launch: constant gravity brings the arc to the target's height after the duration.
    const Vector3 from = m_player != nullptr ? m_player->getPosition() : m_target;
    // Without a player the start equals the target, so the offset is zero and the later steps run
    // through without moving anyone.
    m_offset = m_target - from;
    // Height after time t is vy * t - g * t * t / 2; solving for the target's height at the full
    // duration gives the formula for vy. For a rise of 100, gravity 1000 and 0.5 seconds, vy is
    // 200 + 250 = 450, and 450 * 0.5 - 125 gives 100 again.
    m_velocity = Vector3(m_offset.getX() / m_duration,
                         m_offset.getY() / m_duration + 0.5f * m_gravity * m_duration,
                         m_offset.getZ() / m_duration);
    m_runner->changeMode(0);
}

void FMStateGimmickJump::finalize() {
    // Makes a second call harmless, since the destructor calls this even after an explicit
    // finalize().
    if (m_finalized)
        return;
    m_finalized = true;
    if (FMCharacterCore* characters = FMGlobal::getCharacterCore())
        characters->setEnemiesWaiting(false);
    // The player is asked for again, so the pointer cached by initialize() is not relied on at the
    // end.
    if (FMICharacter* player = FMGlobal::getPlayer())
        player->setBrainMode(BRAIN_MODE_DEFAULT, false);
}

bool FMStateGimmickJump::update(float dt) {
    m_runner->update(dt);
    return true;
}

bool FMStateGimmickJump::render() {
    m_runner->draw();
    return true;
}

void FMStateGimmickJump::setMoveDelta(const Vector3& move) {
    if (m_player != nullptr)
        if (FMBrainBase* brain = m_player->getBrain())
            brain->setMoveDelta(move);
}

void FMStateGimmickJump::setFlightMask(bool on) {
    ambrix::AXCollisionBody* body = m_player != nullptr ? m_player->getCollisionBody() : nullptr;
    if (body == nullptr)
        return;
    const uint64_t mask = body->getMask();
    // Switching off clears the flight bits outright and does not bring back an earlier mask; a
    // body that had one of them set before the jump loses it.
    body->setMask(on ? mask | kFlightMaskBits : mask & ~kFlightMaskBits);
}

void FMStateGimmickJump::beforeStep(float dt) {
    if (m_flying) {
        // Gravity is taken off before the move is worked out. Velocity is in units per second, so
        // 600 with a dt of 0.02 moves 12 units in this frame.
        m_velocity.y() -= m_gravity * dt;
        setMoveDelta(m_velocity * dt);
    }
    if (FMWorld* world = FMWorld::getInstance())
        world->animate(dt);
}

void FMStateGimmickJump::enterTurn() {
    if (m_player == nullptr || m_player->getModel() == nullptr)
        return;
    const Vector3 rotation = m_player->getRotation();
    // The yaw comes from the horizontal offset alone, with 0 looking along +z: an offset of (100,
    // 0, 0) gives atan2(100, 0), about 1.5708. The other two angles are kept, so a higher or lower
    // target does not tilt the player.
    m_player->getModel()->setRotCurve(
        Vector3(rotation.getX(), std::atan2(m_offset.getX(), m_offset.getZ()), rotation.getZ()), 0.0f, 0);
}

int32_t FMStateGimmickJump::updateTurn(float) {
    const bool turning =
        m_player != nullptr && m_player->getModel() != nullptr && m_player->getModel()->isRotCurvePlaying();
    // No player or no model counts as turned, so the jump goes on instead of waiting for a curve
    // that cannot play.
    if (!turning)
        m_runner->changeMode(1);
    return 0;
}

void FMStateGimmickJump::enterCrouch() {
    if (m_player != nullptr)
        m_player->setMotion(MOTION_START, -1, 0.0f, false, true);
    if (randRangeF(0.0f, 100.0f) < 50.0f)
        SoundUtil::playVoice(kJumpVoiceFirst + platform::rand() % kJumpVoiceCount, 0);
}

int32_t FMStateGimmickJump::updateCrouch(float dt) {
    m_launchTime += dt;
    // Met in the first update with a dt above zero, so the crouch mode is normally one update
    // long; with a dt of 0 it stays.
    if (m_launchTime > 0.0f)
        m_runner->changeMode(2);
    return 0;
}

void FMStateGimmickJump::enterFlight() {
    if (m_player != nullptr) {
        m_player->setMotion(MOTION_FLIGHT, -1, 0.28f, false, true);
        // Following the ground would pull the player back down and flatten the arc.
        m_player->setGroundFollow(false);
    }
    setMoveDelta(m_velocity);
    setFlightMask(true);
    m_flightTime = 0.0f;
    // From here on beforeStep() applies gravity and renews the move delta.
    m_flying = true;
}

int32_t FMStateGimmickJump::updateFlight(float dt) {
    m_flightTime += dt;
    // The tag test makes the change to the fall motion happen once, as the tag is no longer
    // MOTION_FLIGHT afterwards. With a duration of 0.8 and a share of 0.5 it would come after 0.4
    // seconds.
    if (m_player != nullptr && m_player->getMotionTag() == MOTION_FLIGHT && m_flightTime > m_duration * kFallShare)
        m_player->setMotion(MOTION_FALL, -1, 0.08f, false, true);
    // The flight ends by time, not by touching ground; the launch velocity was chosen to reach the
    // target at this moment.
    if (m_flightTime < m_duration)
        return 0;
    if (m_player != nullptr) {
        // The landing motion is followed by the wait motion. This and the next steps undo what
        // enterFlight() set up, so a change there needs its counterpart here.
        m_player->queueMotions({FMMotionRequest{MOTION_LAND, -1, 0.1f, 0}, FMMotionRequest{0, -1, 0.0f, 1}});
        m_player->setGroundFollow(true);
    }
    setMoveDelta(Vector3(0.0f, 0.0f, 0.0f));
    setFlightMask(false);
    m_runner->changeMode(3);
    return 0;
}

// Must be cleared, or beforeStep() would go on adding gravity and overwrite the zero move delta
// set at landing.
void FMStateGimmickJump::enterLanded() { m_flying = false; }

int32_t FMStateGimmickJump::updateLanded(float) {
    setDone(true);
    return 0;
}

void FMStateGimmickJump::drawWorld() {
    if (FMWorld* world = FMWorld::getInstance())
        world->render();
}
