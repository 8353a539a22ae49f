// Parametric equaliser processing.
#include "vxsl/effects/CVxslFXParamEQ.h"

void CVxslFXParamEQ::clearBands() {
    for (S_BIQUAD_STATE& band : m_bands)
        clearBiquadState(&band);
}

void CVxslFXParamEQ::Process(uint32_t, const platform::XAPO_PROCESS_BUFFER_PARAMETERS* inputs, uint32_t,
                             platform::XAPO_PROCESS_BUFFER_PARAMETERS* outputs, bool enabled) {
    if (outputs != nullptr)
        outputs[0].BufferFlags = inputs[0].BufferFlags;
    const auto* p = reinterpret_cast<const S_PARAM_EQ_FX_PARAMS*>(BeginProcess());
    if (!enabled) {
        clearBands();
        return;
    }
    for (int b = 0; b < 4; ++b)
        m_bands[b].coeffs = p->bands[b];
    if (inputs[0].BufferFlags != platform::XAPO_BUFFER_VALID) {
        clearBands();
        return;
    }
    if (m_channels > kBiquadMaxChannels)
        return;
    auto* samples = static_cast<float*>(inputs[0].pBuffer);
    const uint32_t frames = inputs[0].ValidFrameCount;
    for (S_BIQUAD_STATE& band : m_bands) {
        if (band.coeffs.valid == 0)
            continue;
        if (m_kernel != nullptr)
            m_kernel(&band, samples, frames);
        else
            processBiquad(&band, m_channels, samples, frames);
    }
}
