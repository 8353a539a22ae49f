// Biquad filter effect: one second-order section over every channel, set by one coefficient
// record. Each voice output carries one.
#pragma once

#include "vxsl/effects/Biquad.h"
#include "vxsl/effects/CVxslFXBase.h"

class CVxslFXBiquadFilter final : public CVxslFXBase {
public:
    explicit CVxslFXBiquadFilter(uint32_t processorFlags);
    static const VxslApoRegistrationProperties& registration();

    void Process(uint32_t inputCount, const platform::XAPO_PROCESS_BUFFER_PARAMETERS* inputs, uint32_t outputCount,
                 platform::XAPO_PROCESS_BUFFER_PARAMETERS* outputs, bool enabled) override;
    // The kernel chosen at lock: null means the generic one (or nothing above 12 channels).
    BiquadKernel kernel() const { return m_kernel; }

private:
    void onLocked() override { m_kernel = fixedBiquadKernel(m_channels); }

    uint8_t m_blocks[3 * sizeof(S_BIQUAD_COEFFS)];
    S_BIQUAD_STATE m_state;
    BiquadKernel m_kernel = nullptr;
};
