// The character's body tint.
#include "event/chara/TintMover.h"

#include <utility>

// Fades a model's colour along a curve and hands each new value to the writer with the model
// object and material group. Fades start in fadeTo and advance in update, which does nothing while
// disabled or idle.
TintMover::TintMover(ColorWriter writer) : m_writer(std::move(writer)) {}

void TintMover::write() {
    if (m_writer)
        m_writer(m_modelObject, m_materialGroup, m_color);
}

void TintMover::fadeTo(const Vector3& target, float seconds) {
    // The negated test sends a NaN duration down the immediate path too, along with zero and
    // negatives.
    if (!(seconds > 0.0f)) {
        m_curve.clear();
        m_moving = false;
        m_color = target;
        write();
        return;
    }
    // Starting from the current colour lets a fade interrupt another without a jump.
    m_curve.setCurveData(0, m_color, target, seconds);
    m_moving = m_curve.isPlaying();
}

void TintMover::fadeToNormal(float seconds) {
    fadeTo(m_normal, seconds);
}

void TintMover::fadeToFlush(float seconds) {
    // Strength scales each channel: 0.5 on reset's flush gives (0.375, 0.135, 0.15).
    fadeTo(Vector3(m_flush.getX() * m_strength, m_flush.getY() * m_strength, m_flush.getZ() * m_strength),
           seconds);
}

void TintMover::reset() {
    m_normal = Vector3(1.0f, 1.0f, 1.0f);
    m_flush = Vector3(0.75f, 0.27f, 0.3f);
    m_strength = 1.0f;
    fadeTo(m_normal, 0.0f);
}

void TintMover::update(float dt) {
    if (!m_enabled || !m_moving)
        return;
    m_curve.update(dt);
    m_color = m_curve.getValue();
    m_moving = m_curve.isPlaying();
    // Written even when the curve has just stopped, so its last value reaches the model.
    write();
}
