// Level meter effect: per-channel peaks held until the client reads them, and RMS levels over
// the last 30 passes. It produces its parameter record for the client.
#pragma once

#include "vxsl/effects/CVxslFXBase.h"

struct S_LEVEL_METER_PARAMS {
    float peak[8];
    float rms[8];
    uint32_t channels;
};
static_assert(sizeof(S_LEVEL_METER_PARAMS) == 68);

class CVxslFXLevelMeter final : public CVxslFXBase {
public:
    static constexpr uint32_t kRingSize = 30;
    static constexpr uint32_t kMaxChannels = 8;

    explicit CVxslFXLevelMeter(uint32_t processorFlags);
    static const VxslApoRegistrationProperties& registration();

    void Process(uint32_t inputCount, const platform::XAPO_PROCESS_BUFFER_PARAMETERS* inputs, uint32_t outputCount,
                 platform::XAPO_PROCESS_BUFFER_PARAMETERS* outputs, bool enabled) override;
    // Reading the peaks starts a new hold: the next pass measures afresh.
    void GetParameters(void* parameters, uint32_t bytes) override;

private:
    uint8_t m_blocks[3 * sizeof(S_LEVEL_METER_PARAMS)];
    std::atomic<uint32_t> m_peakReset{0};
    float m_heldPeaks[kMaxChannels] = {};
    float m_ring[kRingSize][kMaxChannels] = {};
    uint32_t m_ringIndex = 0;
};
