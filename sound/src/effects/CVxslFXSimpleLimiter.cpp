// Simple limiter processing.
#include "vxsl/effects/CVxslFXSimpleLimiter.h"

#include <cmath>

namespace {

constexpr float kSmoothingStep = 0.02f; // one 10 ms pass, in the units of attack and release

} // namespace

void CVxslFXSimpleLimiter::Process(uint32_t, const platform::XAPO_PROCESS_BUFFER_PARAMETERS* inputs, uint32_t,
                                   platform::XAPO_PROCESS_BUFFER_PARAMETERS* outputs, bool enabled) {
    if (outputs != nullptr)
        outputs[0].BufferFlags = inputs[0].BufferFlags;
    const auto* p = reinterpret_cast<const S_LIMITER_FX_PARAMS*>(BeginProcess());
    if (!enabled) {
        m_gain = 1.0f;
        if (m_gainOutput != nullptr)
            m_gainOutput->store(1.0f, std::memory_order_relaxed);
        return;
    }
    const bool valid = inputs[0].BufferFlags == platform::XAPO_BUFFER_VALID;
    auto* samples = static_cast<float*>(inputs[0].pBuffer);
    const uint32_t count = inputs[0].ValidFrameCount * m_channels;
    float target = 1.0f;
    if (valid && p->ratioShare < 1.0f) {
        const float peak = vxslPeak(samples, count);
        const float level = peak > 0.00001f ? 20.0f * std::log10(peak) : -100.0f;
        if (p->thresholdDb < level)
            target = std::pow(10.0f, (p->thresholdDb - level) * (1.0f - p->ratioShare) * 0.05f);
    }
    const float d = target - m_gain;
    if (d < -0.001f && p->attack > kSmoothingStep)
        m_gain += d * kSmoothingStep / p->attack;
    else if (d > 0.001f && p->release > kSmoothingStep)
        m_gain += d * kSmoothingStep / p->release;
    else
        m_gain = target;
    const float applied = m_gain * p->outputGain;
    if (valid) {
        if (applied == 0.0f) {
            for (uint32_t i = 0; i < count; ++i)
                samples[i] = 0.0f;
        } else if (applied != 1.0f) {
            for (uint32_t i = 0; i < count; ++i)
                samples[i] *= applied;
        }
    }
    if (m_gainOutput != nullptr)
        m_gainOutput->store(applied, std::memory_order_relaxed);
}
