// The hand-shake noise channel.
#include "camera/CameraQuakeNoiseData.h"

#include <cmath>
#include <utility>

#include "vxgl/math/Random.h"

CameraQuakeNoiseData::CameraQuakeNoiseData(int32_t id) : CameraQuakeBaseData(id) {
    // Gradients -1.0 to 0.96875 in steps of 1/32, then each table shuffled.
    for (auto& table : m_tables) {
        for (float& g : table)
            g = float(randNext() % 64 - 32) / 32.0f;
        // Swapping entries reorders the gradients without changing their values, so the range set
        // above still holds.
        for (int i = 0; i < kTableSize; ++i)
            std::swap(table[i], table[randInt(kTableSize)]);
    }
}

void CameraQuakeNoiseData::setNoise(int32_t type, float width, float duration, float interval) {
    m_type = type;
    m_width = width;
    m_duration = duration;
    m_interval = interval;
    m_active = true;
    holdMovers();
}

// One-dimensional gradient noise. It is zero at each whole multiple of period, and halfway between
// (f = 0.5, fade = 0.5) it gives (g0 - g1) / 4.
float CameraQuakeNoiseData::sample(const float* table, float period) const {
    const float s = m_elapsed / period;
    // A zero period yields infinity or NaN here, and neither may be converted to an index.
    if (!std::isfinite(s))
        return 0.0f;
    // The whole part is folded into the table in float, so no time is too large to index with.
    const float whole = std::floor(s);
    const float f = s - whole;
    const int i = int(std::fmod(whole, float(kTableSize)));
    const float g0 = table[i];
    // The wrap joins the last entry to the first, so the noise runs on without a jump.
    const float g1 = table[(i + 1) % kTableSize];
    const float fade = f * f * f * (f * (6.0f * f - 15.0f) + 10.0f);
    return g0 * f * (1.0f - fade) + g1 * (f - 1.0f) * fade;
}

// Each further table adds detail at half the width and half the period: width 1 and interval 2 are
// followed by 0.5 and 1.
float CameraQuakeNoiseData::noiseSum() const {
    if (m_interval <= 0.0f)
        return 0.0f;
    float sum = 0.0f;
    float w = m_width;
    float p = m_interval;
    for (const auto& table : m_tables) {
        sum += w * sample(table, p);
        w *= 0.5f;
        p *= 0.5f;
    }
    return sum;
}

void CameraQuakeNoiseData::update(float dt) {
    if (!m_active)
        return;
    stepMovers(dt);
    m_value = noiseSum();
    checkEnd();
}

// m_value stays unattenuated; only m_applied carries the attenuation.
void CameraQuakeNoiseData::apply(CameraShakeBlock& block) {
    m_applied = m_value * attenuation();
    addQuakeNoiseValue(block, m_type, m_applied);
}
