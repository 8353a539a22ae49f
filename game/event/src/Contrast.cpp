// The contrast overlay's mode table and timing.
#include "event/Contrast.h"

namespace {

struct ModeColours {
    ContrastColour start;
    ContrastColour end;
};

constexpr ModeColours kModes[kContrastModeCount] = {
    {{1, 1, 1, 0}, {1, 1, 1, 1}},         {{1, 1, 1, 1}, {1, 1, 1, 0}},       {{0, 0, 0, 0}, {0, 0, 0, 1}},
    {{0, 0, 0, 1}, {0, 0, 0, 0}},         {{0, 0, 0, 0}, {0, 0, 0, 0.5f}},    {{0, 0, 0, 0.5f}, {0, 0, 0, 0}},
    {{0, 0, 0, 0}, {0, 0, 0, 0.5f}},      {{0, 0, 0, 0.5f}, {0, 0, 0, 1}},    {{0, 0, 0, 0.5f}, {0, 0, 0, 0.8f}},
    {{0, 0, 0, 0.8f}, {0, 0, 0, 1}},      {{0, 0, 0, 0.5f}, {0, 0, 0, 0}},    {{0, 0, 0, 0.8f}, {0, 0, 0, 0}},
    {{0, 0, 0, 0}, {0, 0, 1, 0.3f}},      {{0, 0, 0, 0}, {1, 0, 0, 0.3f}},    {{0, 0, 0, 0}, {1, 0, 0, 0.3f}},
    {{1, 0, 0, 0.3f}, {0, 0, 0, 0}},      {{1, 1, 1, 1}, {0, 0, 0, 0.5f}},    {{0, 0, 0, 1}, {0, 0, 0, 0.5f}},
    {{0, 0, 0, 1}, {0, 0, 0, 0.8f}},      {{0, 0, 0, 0}, {0, 0, 0, 0.8f}},    {{0, 0, 0, 0.8f}, {0, 0, 0, 0}},
};

constexpr ContrastColour kClear = {0, 0, 0, 0};

bool isMode(int32_t mode) { return mode >= 0 && mode < kContrastModeCount; }

} // namespace

const ContrastColour& getContrastStartColour(int32_t mode) { return isMode(mode) ? kModes[mode].start : kClear; }
const ContrastColour& getContrastEndColour(int32_t mode) { return isMode(mode) ? kModes[mode].end : kClear; }

void Contrast::start(int32_t mode, float seconds) {
    if (!isMode(mode))
        return;
    m_mode = mode;
    m_active = true;
    m_holdFrames = 1;
    m_duration = seconds;
    m_elapsed = 0.0f;
    m_rate = seconds > 0.0f ? 0.0f : 1.0f;
}

void Contrast::unset() {
    m_active = false;
    m_holdFrames = 0;
}

bool Contrast::isBusy() {
    if (m_active && m_rate < 1.0f)
        return true;
    if (m_holdFrames > 0) {
        --m_holdFrames;
        return true;
    }
    return false;
}

void Contrast::update(float dt) {
    if (!m_active)
        return;
    if (m_frameDelay > 0) {
        --m_frameDelay;
        return;
    }
    m_frameDelay = 0;
    if (m_rate >= 1.0f)
        return;
    m_elapsed += dt;
    m_rate = m_elapsed >= m_duration ? 1.0f : m_elapsed / m_duration;
}

ContrastColour Contrast::getColour() const {
    if (!isMode(m_mode))
        return kClear;
    const ContrastColour& s = kModes[m_mode].start;
    const ContrastColour& e = kModes[m_mode].end;
    auto mix = [this](float a, float b) { return a + (b - a) * m_rate; };
    return {mix(s.r, e.r), mix(s.g, e.g), mix(s.b, e.b), mix(s.a, e.a)};
}

bool Contrast::draw() {
    if (!isMode(m_mode) || !m_active)
        return false;
    // A finished fade to transparent leaves nothing to draw.
    if (m_rate >= 1.0f && kModes[m_mode].end.a <= 0.0f)
        return false;
    ++m_drawCount;
    return true;
}
