// Level detector processing.
#include "vxsl/effects/CVxslFXLevelDetector.h"

namespace {

constexpr float kPassSeconds = 0.01f;

} // namespace

void CVxslFXLevelDetector::Process(uint32_t, const platform::XAPO_PROCESS_BUFFER_PARAMETERS* inputs, uint32_t,
                                   platform::XAPO_PROCESS_BUFFER_PARAMETERS* outputs, bool enabled) {
    if (outputs != nullptr)
        outputs[0].BufferFlags = inputs[0].BufferFlags;
    const auto* p = reinterpret_cast<const S_LEVEL_DETECTOR_PARAMS*>(BeginProcess());
    if (!enabled) {
        m_holdCounter = 0.0f;
        if (m_output != nullptr)
            m_output->store(-0.0f, std::memory_order_relaxed);
        return;
    }
    float peak = 0.0f;
    if (inputs[0].BufferFlags == platform::XAPO_BUFFER_VALID)
        peak = vxslPeak(static_cast<const float*>(inputs[0].pBuffer), inputs[0].ValidFrameCount * m_channels);
    float value = peak;
    if (peak > p->threshold) {
        m_holdCounter = p->hold;
    } else {
        m_holdCounter -= kPassSeconds;
        if (!(m_holdCounter > 0.0f)) {
            m_holdCounter = 0.0f;
            value = -peak;
        }
    }
    if (m_output != nullptr)
        m_output->store(value, std::memory_order_relaxed);
}
