// Four-band parametric equaliser effect: each band whose coefficient record is valid filters the
// buffer in place, band 0 first.
#pragma once

#include "vxsl/effects/Biquad.h"
#include "vxsl/effects/CVxslFXBase.h"

struct S_PARAM_EQ_FX_PARAMS {
    S_BIQUAD_COEFFS bands[4];
};
static_assert(sizeof(S_PARAM_EQ_FX_PARAMS) == 96);

class CVxslFXParamEQ final : public CVxslFXBase {
public:
    explicit CVxslFXParamEQ(uint32_t processorFlags);
    static const VxslApoRegistrationProperties& registration();

    void Process(uint32_t inputCount, const platform::XAPO_PROCESS_BUFFER_PARAMETERS* inputs, uint32_t outputCount,
                 platform::XAPO_PROCESS_BUFFER_PARAMETERS* outputs, bool enabled) override;

private:
    void onLocked() override { m_kernel = fixedBiquadKernel(m_channels); }
    void clearBands();

    uint8_t m_blocks[3 * sizeof(S_PARAM_EQ_FX_PARAMS)];
    S_BIQUAD_STATE m_bands[4];
    BiquadKernel m_kernel = nullptr;
};
