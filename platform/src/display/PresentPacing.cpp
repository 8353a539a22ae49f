#include "PresentPacing.h"

#include <algorithm>

namespace platform::gpu {

bool PresentPacing::ceilingApplies(bool shown, int64_t workNs, int64_t refreshNs, int64_t ceilingNs) {
    // Without a ceiling there is no sleep to decide on.
    if (ceilingNs <= 0)
        return false;
    if (refreshNs <= 0)
        refreshNs = ceilingNs;
    const bool ceiling = judge(shown, workNs, refreshNs);
    ++(ceiling ? m_ceilingCount : m_displayCount);
    return ceiling;
}

bool PresentPacing::judge(bool shown, int64_t workNs, int64_t refreshNs) {
    if (!shown)
        return true;
    if (m_mode == Mode::ceiling) {
        if (--m_ceilingLeft <= 0) {
            m_mode = Mode::measuring;
            m_samples.clear();
        }
        return true;
    }
    if (workNs >= 0)
        m_samples.push_back(workNs);
    if (int(m_samples.size()) >= kSamples)
        decide(refreshNs);
    return m_mode == Mode::ceiling;
}

void PresentPacing::decide(int64_t refreshNs) {
    std::vector<int64_t> sorted = m_samples;
    m_samples.clear();
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    m_lastMedianNs = sorted[sorted.size() / 2];
    m_lastRefreshNs = refreshNs;
    if (m_lastMedianNs * 2 >= refreshNs) {
        m_mode = Mode::display;
    } else {
        m_mode = Mode::ceiling;
        m_ceilingLeft = kCeilingPresents;
    }
}

} // namespace platform::gpu
