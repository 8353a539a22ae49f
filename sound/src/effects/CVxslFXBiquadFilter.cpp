// Biquad filter processing.
#include "vxsl/effects/CVxslFXBiquadFilter.h"

void CVxslFXBiquadFilter::Process(uint32_t, const platform::XAPO_PROCESS_BUFFER_PARAMETERS* inputs, uint32_t,
                                  platform::XAPO_PROCESS_BUFFER_PARAMETERS* outputs, bool enabled) {
    if (outputs != nullptr)
        outputs[0].BufferFlags = inputs[0].BufferFlags;
    const auto* p = reinterpret_cast<const S_BIQUAD_COEFFS*>(BeginProcess());
    if (!enabled) {
        clearBiquadState(&m_state);
        return;
    }
    m_state.coeffs = *p;
    if (inputs[0].BufferFlags != platform::XAPO_BUFFER_VALID || m_state.coeffs.valid == 0) {
        clearBiquadState(&m_state);
        return;
    }
    if (m_channels > kBiquadMaxChannels)
        return;
    auto* samples = static_cast<float*>(inputs[0].pBuffer);
    if (m_kernel != nullptr)
        m_kernel(&m_state, samples, inputs[0].ValidFrameCount);
    else
        processBiquad(&m_state, m_channels, samples, inputs[0].ValidFrameCount);
}
