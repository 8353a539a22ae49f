// Phases of a field HUD element.
#include "field/hud/FMTimedHudElement.h"

void FMTimedHudElement::enter(Phase phase) {
    m_phase = phase;
    m_remaining = phase == Phase::In ? m_inSeconds : phase == Phase::Out ? m_outSeconds : 0.0f;
}

void FMTimedHudElement::update(float dt) {
    // A frame time of 0 only places the element; it moves no phase on.
    if ((m_phase != Phase::In && m_phase != Phase::Out) || dt <= 0.0f)
        return;
    m_remaining -= dt;
    if (m_remaining > 0.0f)
        return;
    enter(m_phase == Phase::In ? Phase::Shown : Phase::Hidden);
}

void FMTimedHudElement::show() {
    if (isShown())
        return;
    ++m_inStarts;
    enter(Phase::In);
}

void FMTimedHudElement::hide() {
    if (m_phase == Phase::Hidden || m_phase == Phase::Out)
        return;
    enter(Phase::Out);
}
