// The common base of the field brains.
#include "field/brain/FMBrainBase.h"

// Holds a field character's position, rotation and scale, with a countdown timer and an optional
// mover that carries the position along. The base update only runs the timer down; a derived brain
// calls stepMover to advance the mover and gets back the displacement for the frame.
FMBrainBase::FMBrainBase(FMICharacter* owner)
    : m_move(std::make_unique<Move>()), m_rotation(std::make_unique<FMRotation>()),
      m_scale(std::make_unique<FMScale>()), m_owner(owner) {
    m_rotation->setOwner(owner);
    setPosition(Vector3(0.0f, 0.0f, 0.0f));
    setRotation(Vector3(0.0f, 0.0f, 0.0f));
    setScale(Vector3(1.0f, 1.0f, 1.0f));
}

FMBrainBase::~FMBrainBase() = default;

void FMBrainBase::bind(const Vector3& position, const Vector3& rotation, const Vector3& scale, int32_t unused) {
    (void)position;
    (void)rotation;
    (void)scale;
    (void)unused;
}

bool FMBrainBase::control(float dt, float cameraYaw) {
    (void)dt;
    (void)cameraYaw;
    return true;
}

bool FMBrainBase::update(float dt) {
    if (m_timer > 0.0f) {
        m_timer -= dt;
        // The timer rests at exactly 0: with 0.05 left and a step of 0.1 it would reach -0.05 and
        // is held at 0.
        if (m_timer < 0.0f)
            m_timer = 0.0f;
    }
    return true;
}

void FMBrainBase::setPosition(const Vector3& position) {
    m_move->setPosition(position);
    // A direct placement drops the mover, which would otherwise pull the character back to its own
    // path on the next step.
    m_move->setMoveData(nullptr);
}

void FMBrainBase::syncPosition(const Vector3& position) {
    m_move->setPosition(position);
    MoveData* mover = m_move->getMoveData();
    if (mover == nullptr)
        return;
    const Vector3& target = mover->getTarget();
    // The mover goes on, and its target takes over only the new height: target (100, 0, 300) with
    // a position at height 20 becomes (100, 20, 300).
    mover->setTarget(Vector3(target.getX(), position.getY(), target.getZ()));
    mover->syncPosition(position);
}

bool FMBrainBase::isMoving() const {
    const MoveData* mover = m_move->getMoveData();
    return mover != nullptr && mover->isMoving();
}

void FMBrainBase::setMoveMark(float t) {
    if (MoveData* mover = m_move->getMoveData())
        mover->setNearEndThreshold(t);
}

bool FMBrainBase::isBeforeMoveMark() const {
    const MoveData* mover = m_move->getMoveData();
    return mover != nullptr && mover->isNearEndPending() && mover->getRemainingTime() > 0.0f;
}

Vector3 FMBrainBase::stepMover(float dt) {
    MoveData* mover = m_move->getMoveData();
    if (mover == nullptr || !mover->isMoving())
        return Vector3(0.0f, 0.0f, 0.0f);
    const Vector3 before = m_move->getPosition();
    mover->update(dt);
    m_move->setPosition(mover->getPosition());
    return mover->getPosition() - before;
}
