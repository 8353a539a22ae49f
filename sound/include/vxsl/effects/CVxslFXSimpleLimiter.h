// Simple limiter effect: pulls the buffer's peak down to a threshold by a share of the excess,
// smoothed by attack and release times, then applies an output gain. The gain it applied is
// published after every pass for the owner to read from any thread.
#pragma once

#include "vxsl/effects/CVxslFXBase.h"

struct S_LIMITER_FX_PARAMS {
    float ratioShare; // 0 limits the peak to the threshold; 1 or more switches limiting off
    float thresholdDb;
    float attack;
    float release;
    float outputGain; // linear
};
static_assert(sizeof(S_LIMITER_FX_PARAMS) == 20);

class CVxslFXSimpleLimiter final : public CVxslFXBase {
public:
    // gainOutput may be null.
    CVxslFXSimpleLimiter(std::atomic<float>* gainOutput, uint32_t processorFlags);
    static const VxslApoRegistrationProperties& registration();

    void Process(uint32_t inputCount, const platform::XAPO_PROCESS_BUFFER_PARAMETERS* inputs, uint32_t outputCount,
                 platform::XAPO_PROCESS_BUFFER_PARAMETERS* outputs, bool enabled) override;
    float currentGain() const { return m_gain; }

private:
    uint8_t m_blocks[3 * sizeof(S_LIMITER_FX_PARAMS)];
    std::atomic<float>* m_gainOutput;
    float m_gain = 1.0f;
};
