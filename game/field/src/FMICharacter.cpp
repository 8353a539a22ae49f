// Field character: motions, placement, movers, looks and field queries.
#include "field/FMICharacter.h"

#include <cmath>
#include <unordered_map>

#include "event/chara/Chara.h"
#include "field/FMBrainBase.h"
#include "field/FMDataNpcTables.h"
#include "field/FMFieldCollision.h"
#include "field/FMGlobal.h"
#include "vxgl/math/Random.h"

namespace {

// Characters live on the game thread only, so the registry takes no lock.
std::unordered_map<uint32_t, FMICharacter*>& liveCharacters() {
    // A local static is built on first use, so the map exists even for a character constructed
    // during static initialization.
    static std::unordered_map<uint32_t, FMICharacter*> characters;
    return characters;
}
// Serials are incremented before use and start at 1, which leaves 0 free to mean no character.
uint32_t g_lastSerial = 0;

// How far the collision line is raised above the feet, in field units.
constexpr float kCollisionLineHeight = 60.0f;
// The reach of the pre-collision test: distance in field units and half-angle in degrees.
constexpr float kPreCollisionDistance = 120.0f;
constexpr float kPreCollisionHalfAngleDegrees = 35.0f;
// What stopMovePosition plays.
constexpr int32_t kStopMotion = 0;
constexpr float kStopMotionBlend = 0.5f;

} // namespace

FMICharacter::FMICharacter(int32_t tag, int32_t charaId)
    : m_serial(++g_lastSerial), m_tag(tag), m_charaId(charaId), m_position(0.0f, 0.0f, 0.0f),
      m_rotation(0.0f, 0.0f, 0.0f), m_scale(1.0f, 1.0f, 1.0f) {
    liveCharacters()[m_serial] = this;
}

FMICharacter::~FMICharacter() { liveCharacters().erase(m_serial); }

void FMICharacter::setModel(Chara* model) {
    m_model = model;
    if (m_model == nullptr)
        return;
    m_model->getFieldId() = m_charaId;
    // Field characters turn their heads by their own rules, not by a look-at.
    m_model->clearLook();
}

// Turns a stored serial back into a character, or null once that character is destroyed. Code that
// has to remember a character for later can keep the serial instead of a pointer that might
// dangle.
FMICharacter* FMICharacter::findBySerial(uint32_t serial) {
    auto found = liveCharacters().find(serial);
    return found != liveCharacters().end() ? found->second : nullptr;
}

void FMICharacter::update(float dt) {
    // The brain runs first and the model last, so the model's own update already sees this frame's
    // position and alpha.
    if (m_brain != nullptr) {
        m_brain->update(dt);
        if (m_brain->isMoveRotation())
            m_rotation = m_brain->getRotationMoverValue();
        if (m_brain->isMoveScale())
            m_scale = m_brain->getScaleMoverValue();
    }
    if (m_positionMover.isPlaying()) {
        m_positionMover.update(dt);
        // While a position move is playing, its value replaces any position set earlier in the
        // frame.
        setPosition(m_positionMover.getValue());
    }
    if (m_alphaCurve.isPlaying()) {
        m_alphaCurve.update(dt);
        if (m_model != nullptr) {
            // The colour is read anew each frame and only its fourth component replaced, so the
            // current red, green and blue are kept.
            Vector4 color = m_model->getColor();
            color[3] = m_alphaCurve.getValue();
            m_model->setColor(color);
        }
    }
    if (m_model != nullptr)
        m_model->update(dt);
}

// ---- motions ----

void FMICharacter::setMotion(int32_t motion, int32_t variation, float blendSeconds, bool loop, bool force) {
    // A forced call drops the queued motions and restarts even the motion that is already playing.
    // An unforced call gives way to a busy queue and to the same motion and variation, so it
    // cannot change just the loop flag or the blend time.
    if (force) {
        m_motionQueue.clear();
    } else {
        if (isMotionQueueBusy())
            return;
        if (m_motionNo != kNoMotion && m_motionNo == motion && m_motionVariation == variation)
            return;
    }
    // The motion is recorded even without a model, and the number it replaces is kept as the old
    // one.
    m_oldMotionNo = m_motionNo;
    m_motionNo = motion;
    m_motionVariation = variation;
    m_motionLoop = loop;
    if (m_model == nullptr)
        return;
    m_model->playMotion(motion, variation, blendSeconds, false);
    m_model->setMotionLoop(loop);
    // A new motion starts at the model's normal speed; the character's own speed stays.
    m_model->setSpeedCurve(m_motionSpeed, 0.0f, 0);
}

void FMICharacter::setMotionNo(int32_t motion, int32_t variation, float blendSeconds, float speed, bool loop,
                               bool force) {
    setMotion(motion, variation, blendSeconds, loop, force);
    // This runs even when setMotion() returned early, so a call with the same motion and a new
    // speed still changes the speed. It also has to come after setMotion(), which applies the old
    // speed to the new motion.
    if (speed != m_motionSpeed) {
        m_motionSpeed = speed;
        if (m_model != nullptr)
            m_model->setSpeedCurve(speed, 0.0f, 0);
    }
}

bool FMICharacter::isEndMotin() const {
    // A character without a model counts as finished, so waiting for its motion does not block.
    return m_model == nullptr || m_model->isMotionEnd();
}

void FMICharacter::setRandomMotion() {
    if (m_model != nullptr)
        m_model->m_motion.randomizeStartFrame();
}

// ---- placement ----

void FMICharacter::setPosition(const Vector3& position) {
    m_position = position;
    if (m_model != nullptr)
        m_model->setPosition(position);
}

// The model's position takes precedence, and the stored one is used only when there is no model.
Vector3 FMICharacter::getPosition() const { return m_model != nullptr ? m_model->getPosition() : m_position; }

void FMICharacter::movePosition(const Vector3& target, float seconds) {
    // The move starts from the present position and is stepped by update(), so a new call during a
    // move carries on from where the character is.
    m_positionMover.setCurveData(0, getPosition(), target, seconds);
}

void FMICharacter::moveRotation(const Vector3& target, float seconds) {
    // The brain holds the rotation mover, so without a brain the request is dropped. The same goes
    // for scale.
    if (m_brain != nullptr)
        m_brain->startRotationMove(m_rotation, target, seconds);
}

void FMICharacter::moveRotationY(float degrees, float seconds) {
    // Only the y angle is given in degrees; x and z are already in radians and pass through. A
    // value of 90 becomes about 1.571.
    moveRotation(Vector3(m_rotation.getX(), degrees * kFieldDegToRad, m_rotation.getZ()), seconds);
}

void FMICharacter::moveScale(const Vector3& target, float seconds) {
    if (m_brain != nullptr)
        m_brain->startScaleMove(m_scale, target, seconds);
}

void FMICharacter::stopMovePosition() {
    if (m_brain == nullptr)
        return;
    m_brain->clearPathTarget();
    // The motion is not forced, so a busy motion queue keeps playing after the path has been
    // dropped.
    setMotion(kStopMotion, -1, kStopMotionBlend, true, false);
}

// ---- looks ----

void FMICharacter::setDisp(bool visible) {
    if (m_model != nullptr)
        m_model->setVisible(visible, nullptr);
}

void FMICharacter::setColor(const Vector4& color, float seconds, int32_t curve) {
    if (m_model != nullptr)
        m_model->fadeColor(color, seconds, curve);
}

void FMICharacter::setAlpha(float alpha, float seconds, int32_t curve) {
    if (m_model == nullptr)
        return;
    // Starting from the model's present alpha lets a new fade take over from a running one without
    // a jump. The value reaches the model in update().
    m_alphaCurve.setCurveData(curve, m_model->getColor()[3], alpha, seconds);
}

// ---- field queries ----

bool FMICharacter::isHitCollision() const {
    if (m_brain == nullptr || !m_brain->hasPathTarget())
        return false;
    Vector3 from = getPosition();
    Vector3 to = m_brain->getPathTarget();
    // With the character already on the target there is no line to test.
    if (from.getX() == to.getX() && from.getY() == to.getY() && from.getZ() == to.getZ())
        return false;
    const FMFieldCollision* collision = FMGlobal::getFieldCollision();
    if (collision == nullptr)
        return false;
    // Both ends are raised by the same amount, which keeps the slope of the path and lifts the
    // line off the floor.
    from.y() += kCollisionLineHeight;
    to.y() += kCollisionLineHeight;
    return collision->hitsLine(from, to, kFieldCollisionMask);
}

bool FMICharacter::isHitPreCollision() const {
    const FMICharacter* player = FMGlobal::getPlayer();
    if (player == nullptr)
        return false;
    const Vector3 target = player->getPosition();
    const float dx = target.getX() - m_position.getX();
    const float dy = target.getY() - m_position.getY();
    const float dz = target.getZ() - m_position.getZ();
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    // A distance of zero would be divided by below. Written with the negation, the test also turns
    // away a NaN distance.
    if (!(distance > 0.0f) || distance > kPreCollisionDistance)
        return false;
    // The y rotation applied to (0, 0, 1).
    const float heading = m_rotation.getY();
    // The dot product is the cosine of the angle to the player. With heading 0, a player offset by
    // (30, 0, 40) is 50 away and gives 0.8, which is less than cos 35 degrees, about 0.819, so it
    // is no hit; an offset of (0, 0, 50) gives 1 and is one. A height difference adds to the
    // distance and so lowers the value.
    const float facingDot = (dx * std::sin(heading) + dz * std::cos(heading)) / distance;
    return facingDot >= std::cos(kPreCollisionHalfAngleDegrees * kFieldDegToRad);
}

// ---- forwards to the brain ----

void FMICharacter::setState(int32_t state) {
    if (m_brain != nullptr)
        m_brain->setState(state);
}

void FMICharacter::setThinkState(int32_t state) {
    if (m_brain != nullptr)
        m_brain->setThinkState(state);
}

int32_t FMICharacter::getThinkState() const { return m_brain != nullptr ? m_brain->getThinkState() : -1; }

float FMICharacter::getRadius() const {
    if (m_model == nullptr)
        return 0.0f;
    const Vector4& half = m_model->m_bounds.halfExtents;
    // This is half the diagonal of the bounding box, the radius of a sphere around it: half
    // extents of 3, 4 and 12 give 13.
    return Vector3(half[0], half[1], half[2]).length();
}

float FMICharacter::getMoveSpeed() const { return m_brain != nullptr ? m_brain->getMoveSpeed() : 0.0f; }

bool FMICharacter::isNeedMove() const { return m_brain != nullptr && m_brain->isNeedMove(); }

// The container holds one entry or none, and a new entry replaces the old. A pointer from
// getNpcEntry() should not be kept across this call or clearNpcEntry().
void FMICharacter::setNpcEntry(const FMDataNpcOutput& entry) { m_npcEntry.assign(1, entry); }

void FMICharacter::clearNpcEntry() { m_npcEntry.clear(); }

const FMDataNpcOutput* FMICharacter::getNpcEntry() const { return m_npcEntry.empty() ? nullptr : &m_npcEntry.front(); }
