// Level detector effect: publishes the buffer's peak, positive while the level is above the
// threshold or was within the hold time, negated otherwise. The device ducks its buses on it.
#pragma once

#include "vxsl/effects/CVxslFXBase.h"

struct S_LEVEL_DETECTOR_PARAMS {
    float threshold; // linear amplitude
    float hold;      // seconds
};
static_assert(sizeof(S_LEVEL_DETECTOR_PARAMS) == 8);

class CVxslFXLevelDetector final : public CVxslFXBase {
public:
    // output may be null.
    CVxslFXLevelDetector(std::atomic<float>* output, uint32_t processorFlags);
    static const VxslApoRegistrationProperties& registration();

    void Process(uint32_t inputCount, const platform::XAPO_PROCESS_BUFFER_PARAMETERS* inputs, uint32_t outputCount,
                 platform::XAPO_PROCESS_BUFFER_PARAMETERS* outputs, bool enabled) override;

private:
    uint8_t m_blocks[3 * sizeof(S_LEVEL_DETECTOR_PARAMS)];
    std::atomic<float>* m_output;
    float m_holdCounter = 0.0f;
};
