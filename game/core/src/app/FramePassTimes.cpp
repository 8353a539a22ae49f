/*
 * Gathers per-pass times of the frames of one scene and reduces them to medians and quartiles. add
 * filters each frame, finds a slot for every pass name through passSlot and writes the pass times
 * and their sum to the same position of two ring buffers. summarize sorts copies of those values
 * and leaves the buffers alone. A change of scene empties everything, so figures of two scenes
 * never mix.
 */
#include "core/app/FramePassTimes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void FramePassTimes::add(const FrameScene& frame, const Pass* passes, uint32_t count) {
    if (!m_started || frame.kind != m_scene.kind || frame.place != m_scene.place) {
        // Another scene: what was kept belongs to a stretch the run has left.
        m_started = true;
        m_scene = frame;
        m_readBack = m_leftOutChanged = m_leftOutLoading = m_leftOutMissing = m_leftOutUndrawn = 0;
        m_passCount = 0;
        m_kept = 0;
    }
    // Such a frame is not counted at all, though it may already have reset the figures above.
    if (frame.kind < 0 || count == 0)
        return;
    ++m_readBack;
    // Each frame counts under one reason only, the first that applies, so the frames read back
    // equal those kept plus those left out.
    if (frame.changed) {
        ++m_leftOutChanged;
        return;
    }
    if (frame.loading) {
        ++m_leftOutLoading;
        return;
    }
    if (frame.undrawn) {
        ++m_leftOutUndrawn;
        return;
    }
    std::array<float, kPasses> times;
    // -1 marks a pass this frame did not have; 0 is a valid time.
    times.fill(-1.0f);
    float total = 0.0f;
    for (uint32_t index = 0; index < count; ++index) {
        const Pass& pass = passes[index];
        // An unusable time skips passSlot, so it does not take up a slot.
        const int32_t slot = pass.readable && std::isfinite(pass.ms) && pass.ms >= 0.0f ? passSlot(pass.name) : -1;
        // An unread stamp, or a pass past the table, would leave the frame's sum short.
        if (slot < 0) {
            ++m_leftOutMissing;
            return;
        }
        // A pass named twice in a frame is added up: from -1, times of 2 and 3 give 2, then 5.
        times[size_t(slot)] = std::max(times[size_t(slot)], 0.0f) + pass.ms;
        total += pass.ms;
    }
    // Once kFrames frames are kept, the newest overwrites the oldest.
    const uint32_t at = m_kept % kFrames;
    m_frames[at] = times;
    m_totals[at] = total;
    ++m_kept;
}

// Names are cut to kNameBytes - 1 characters, so longer names that agree up to there share a slot.
// A null name counts as the empty one.
int32_t FramePassTimes::passSlot(const char* name) {
    char key[kNameBytes] = {};
    if (name != nullptr)
        std::strncpy(key, name, kNameBytes - 1);
    for (uint32_t slot = 0; slot < m_passCount; ++slot)
        if (std::strncmp(m_names[slot].data(), key, kNameBytes) == 0)
            return int32_t(slot);
    if (m_passCount == kPasses)
        return -1;
    std::memcpy(m_names[m_passCount].data(), key, kNameBytes);
    return int32_t(m_passCount++);
}

// Expects ascending values and interpolates between neighbours: for 1, 2, 3, 10 and p 0.5 the rank
// is 1.5, which gives 2.5.
float FramePassTimes::quantile(const float* sorted, uint32_t count, double p) {
    if (count == 0)
        return 0.0f;
    const double rank = std::clamp(p, 0.0, 1.0) * double(count - 1);
    const uint32_t below = uint32_t(rank);
    const uint32_t above = std::min(below + 1, count - 1);
    const double weight = rank - double(below);
    return float(double(sorted[below]) * (1.0 - weight) + double(sorted[above]) * weight);
}

FramePassTimes::Summary FramePassTimes::summarize() const {
    Summary summary;
    summary.kind = m_scene.kind;
    summary.place = m_scene.place;
    summary.readBack = m_readBack;
    // m_kept runs on past the buffer size; the filled positions are always the first ones, whether
    // or not it has wrapped.
    summary.kept = std::min(m_kept, kFrames);
    summary.leftOutChanged = m_leftOutChanged;
    summary.leftOutLoading = m_leftOutLoading;
    summary.leftOutMissing = m_leftOutMissing;
    summary.leftOutUndrawn = m_leftOutUndrawn;
    std::array<float, kFrames> values;
    const uint32_t kept = summary.kept;
    std::copy_n(m_totals.begin(), kept, values.begin());
    std::sort(values.begin(), values.begin() + kept);
    summary.frameMedian = quantile(values.data(), kept, 0.5);
    summary.frameLowest = quantile(values.data(), kept, 0.0);
    summary.frameLowerQuartile = quantile(values.data(), kept, 0.25);
    summary.frameUpperQuartile = quantile(values.data(), kept, 0.75);
    summary.frameHighest = quantile(values.data(), kept, 1.0);
    for (uint32_t slot = 0; slot < m_passCount; ++slot) {
        uint32_t timed = 0;
        // Only frames that had the pass count, so its median may rest on fewer frames than the
        // totals do.
        for (uint32_t frame = 0; frame < kept; ++frame)
            if (const float ms = m_frames[frame][slot]; ms >= 0.0f)
                values[timed++] = ms;
        // A pass only frames that were left out named has no figure.
        if (timed == 0)
            continue;
        std::sort(values.begin(), values.begin() + timed);
        PassMedian& pass = summary.passes[summary.passCount++];
        std::memcpy(pass.name, m_names[slot].data(), kNameBytes);
        pass.ms = quantile(values.data(), timed, 0.5);
        pass.frames = timed;
    }
    return summary;
}
