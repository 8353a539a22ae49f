// Level meter processing.
#include "vxsl/effects/CVxslFXLevelMeter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void CVxslFXLevelMeter::Process(uint32_t, const platform::XAPO_PROCESS_BUFFER_PARAMETERS* inputs, uint32_t,
                                platform::XAPO_PROCESS_BUFFER_PARAMETERS* outputs, bool enabled) {
    if (outputs != nullptr)
        outputs[0].BufferFlags = inputs[0].BufferFlags;
    if (!enabled)
        return;
    const bool reset = m_peakReset.exchange(0) != 0;
    const uint32_t channels = std::min(m_channels, kMaxChannels);
    const uint32_t frames = inputs[0].ValidFrameCount;
    const bool valid = inputs[0].BufferFlags == platform::XAPO_BUFFER_VALID && frames > 0;
    const auto* samples = static_cast<const float*>(inputs[0].pBuffer);
    float peaks[kMaxChannels] = {};
    float sums[kMaxChannels] = {};
    if (valid) {
        for (uint32_t n = 0; n < frames; ++n) {
            const float* frame = samples + size_t(n) * m_channels;
            for (uint32_t c = 0; c < channels; ++c) {
                peaks[c] = std::max(peaks[c], std::fabs(frame[c]));
                sums[c] += frame[c] * frame[c];
            }
        }
    }
    auto* record = reinterpret_cast<S_LEVEL_METER_PARAMS*>(BeginProcess());
    std::memset(record, 0, sizeof *record);
    for (uint32_t c = 0; c < channels; ++c) {
        const float peak = reset ? peaks[c] : std::max(peaks[c], m_heldPeaks[c]);
        m_heldPeaks[c] = peak;
        m_ring[m_ringIndex][c] = valid ? sums[c] / float(frames) : 0.0f;
        float total = 0.0f;
        for (uint32_t i = 0; i < kRingSize; ++i)
            total += m_ring[i][c];
        const float average = total / float(kRingSize);
        record->peak[c] = peak;
        record->rms[c] = average > 0.00001f ? std::sqrt(average) : 0.0f;
    }
    record->channels = m_channels;
    m_ringIndex = m_ringIndex + 1 == kRingSize ? 0 : m_ringIndex + 1;
    EndProcess();
}

void CVxslFXLevelMeter::GetParameters(void* parameters, uint32_t bytes) {
    CVxslFXBase::GetParameters(parameters, bytes);
    m_peakReset.store(1);
}
