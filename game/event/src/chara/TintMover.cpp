// The character's body tint.
#include "event/chara/TintMover.h"

#include "event/chara/Chara.h"

TintMover::TintMover(Chara* owner) : m_owner(owner) {}

void TintMover::fadeTo(const Vector3& target, float seconds) {
    if (!(seconds > 0.0f)) {
        m_curve.clear();
        m_moving = false;
        m_color = target;
        m_owner->setModelColor(kModelObject, kMaterialGroup, m_color);
        return;
    }
    m_curve.setCurveData(0, m_color, target, seconds);
    m_moving = m_curve.isPlaying();
}

void TintMover::fadeToNormal(float seconds) {
    fadeTo(m_normal, seconds);
}

void TintMover::fadeToFlush(float seconds) {
    fadeTo(Vector3(m_flush.getX() * m_strength, m_flush.getY() * m_strength, m_flush.getZ() * m_strength),
           seconds);
}

void TintMover::reset() {
    fadeTo(m_normal, 0.0f);
}

void TintMover::update(float dt) {
    if (!m_moving)
        return;
    m_curve.update(dt);
    m_color = m_curve.getValue();
    m_moving = m_curve.isPlaying();
    m_owner->setModelColor(kModelObject, kMaterialGroup, m_color);
}
