// A character's colour mover.
#include "field/fade/CharaColorMover.h"

// Moves one model's colour between a white base and a reddish tint. init has to come first, as it
// creates the mover, and it leaves the updates disabled.
void CharaColorMover::init() {
    m_mover = std::make_unique<UtilMove<Vector3>>();
    reset();
    m_enabled = false;
}

void CharaColorMover::reset() {
    m_base = Vector3(1.0f, 1.0f, 1.0f);
    m_tint = Vector3(0.75f, 0.27f, 0.3f);
    m_intensity = 1.0f;
    if (m_mover)
        m_mover->setValue(m_base);
    apply();
}

void CharaColorMover::update(float dt) {
    if (!m_enabled || !m_mover || !m_mover->isMoving())
        return;
    m_mover->update(dt);
    apply();
}

// Starting from the current value lets a new fade take over a running one without a jump. A zero
// duration is applied here, because update skips a mover that is not moving.
void CharaColorMover::startFade(const Vector3& to, float duration) {
    if (!m_mover)
        return;
    m_mover->start(m_mover->getValue(), to, duration);
    if (duration <= 0.0f)
        apply();
}

void CharaColorMover::fadeToBase(float duration) { startFade(m_base, duration); }

void CharaColorMover::fadeToTint(float duration) { startFade(m_tint * m_intensity, duration); }

void CharaColorMover::apply() {
    if (m_owner == nullptr || !m_mover || m_modelIndex < 0 || m_modelIndex >= m_owner->getModelCount())
        return;
    m_owner->setModelColor(m_modelIndex, m_parameterIndex, m_mover->getValue());
}
