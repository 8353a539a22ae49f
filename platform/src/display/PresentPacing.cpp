#include "PresentPacing.h"

#include <algorithm>
#include <cstdio>

namespace platform::gpu {

namespace {

int64_t median(std::vector<int64_t> values) {
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

double ms(int64_t ns) {
    return double(ns) / 1e6;
}

} // namespace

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
    m_lastMedianNs = median(m_samples);
    m_samples.clear();
    m_lastRefreshNs = refreshNs;
    // This present is counted once judged: it is the one after those counted so far.
    m_lastDecisionPresent = m_ceilingCount + m_displayCount + 1;
    m_lastDecisionCeiling = m_lastMedianNs * 2 < refreshNs;
    if (m_lastDecisionCeiling) {
        m_mode = Mode::ceiling;
        m_ceilingLeft = kCeilingPresents;
    } else {
        m_mode = Mode::display;
    }
}

void PresentPacing::recordShown(int64_t intervalNs, int64_t workNs) {
    if (intervalNs < 0 || workNs < 0)
        return;
    if (m_recentInterval.size() < size_t(kRecent)) {
        m_recentInterval.push_back(intervalNs);
        m_recentWork.push_back(workNs);
    } else {
        m_recentInterval[m_recentNext] = intervalNs;
        m_recentWork[m_recentNext] = workNs;
    }
    m_recentNext = (m_recentNext + 1) % size_t(kRecent);
}

int64_t PresentPacing::recentMedianIntervalNs() const {
    return median(m_recentInterval);
}

int64_t PresentPacing::recentMedianWorkNs() const {
    return median(m_recentWork);
}

std::string PresentPacing::describe() const {
    std::string text;
    char part[256];
    if (recentCount() > 0) {
        std::snprintf(part, sizeof part,
                      "the last %d shown came a median %.1f ms apart, %.1f ms of it the frames' own (outside "
                      "the ceiling's sleep); ",
                      recentCount(), ms(recentMedianIntervalNs()), ms(recentMedianWorkNs()));
        text += part;
    }
    std::snprintf(
        part, sizeof part, "%llu presents left to the display, %llu paced by the frame-rate ceiling",
        static_cast<unsigned long long>(m_displayCount), static_cast<unsigned long long>(m_ceilingCount));
    text += part;
    if (m_lastDecisionPresent > 0) {
        std::snprintf(part, sizeof part,
                      " (decided last at present %llu, for the %s, on a median %.1f ms of the frames' own "
                      "against a refresh of %.1f ms)",
                      static_cast<unsigned long long>(m_lastDecisionPresent),
                      m_lastDecisionCeiling ? "ceiling" : "display", ms(m_lastMedianNs), ms(m_lastRefreshNs));
        text += part;
    }
    return text;
}

} // namespace platform::gpu
