// How a window's presents are paced. A swapchain in FIFO order waits for the display's refresh,
// which is the pacing wanted when a window exists; some presentation engines (a virtual X server)
// hand images back at once, and then the frames would run unpaced. PresentPacing measures the
// time between presents spent outside its own sleep: while the median of a run of presents stays
// at half a refresh or more, the display paces them and nothing sleeps; once it falls below, the
// frame-rate ceiling (NERITH_FPS) sleeps instead, and after a while the display is measured again
// (the ceiling's sleep itself would hide a display that waits). A present that did not reach the
// window (a minimised window, a failure) always takes the ceiling.
//
// A decision for the ceiling holds for many presents, over which the frames may change their cost
// (a cheap title card, then the field), so its median says what was decided on, not what the
// window shows now: the last presents shown are kept apart for that (recordShown, describe).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::gpu {

class PresentPacing {
public:
    // Presents measured for one decision, and presents under the ceiling before the next measure.
    static constexpr int kSamples = 12;
    static constexpr int kCeilingPresents = 600;
    // Presents shown that describe() takes its figures of the window's latest frames from.
    static constexpr int kRecent = 60;

    enum class Mode { measuring, display, ceiling };

    // One present: `shown` when the window showed it, `workNs` the time since the previous
    // present ended, the ceiling's sleep not counted (negative: no previous present),
    // `refreshNs` the display's refresh interval (0: unknown, `ceilingNs` stands for it) and
    // `ceilingNs` the ceiling's interval (0: no ceiling). True when the ceiling's sleep applies
    // to this present (never without a ceiling).
    bool ceilingApplies(bool shown, int64_t workNs, int64_t refreshNs, int64_t ceilingNs);

    Mode mode() const { return m_mode; }
    // Presents so far that the ceiling's sleep paced, and those left to the display.
    uint64_t ceilingPresents() const { return m_ceilingCount; }
    uint64_t displayPresents() const { return m_displayCount; }
    // The median of the last decision (0: none yet) and the refresh interval it was held against.
    int64_t lastMedianNs() const { return m_lastMedianNs; }
    int64_t lastRefreshNs() const { return m_lastRefreshNs; }
    // The present (counted from 1 among those ceilingApplies judged) at which the last decision
    // fell (0: none yet).
    uint64_t lastDecisionPresent() const { return m_lastDecisionPresent; }

    // A present the window showed: `intervalNs` since the previous present ended, the ceiling's
    // sleep included (how far apart the pictures came), and `workNs` that time without the sleep
    // (negative: no previous present, nothing is kept).
    void recordShown(int64_t intervalNs, int64_t workNs);
    // Over the last kRecent presents shown (at most): how many, and the medians of their intervals
    // and of their work (0 when none is kept).
    int recentCount() const { return int(m_recentInterval.size()); }
    int64_t recentMedianIntervalNs() const;
    int64_t recentMedianWorkNs() const;
    // The window's summary after its counts of frames and swapchains: how far apart the latest
    // presents came, what paced the presents, and the figure the last decision was made on.
    std::string describe() const;

private:
    bool judge(bool shown, int64_t workNs, int64_t refreshNs);
    void decide(int64_t refreshNs);

    Mode m_mode = Mode::measuring;
    std::vector<int64_t> m_samples;
    int m_ceilingLeft = 0;
    uint64_t m_ceilingCount = 0;
    uint64_t m_displayCount = 0;
    int64_t m_lastMedianNs = 0;
    int64_t m_lastRefreshNs = 0;
    uint64_t m_lastDecisionPresent = 0;
    bool m_lastDecisionCeiling = false;
    // The last kRecent shown presents, as rings written at m_recentNext.
    std::vector<int64_t> m_recentInterval;
    std::vector<int64_t> m_recentWork;
    size_t m_recentNext = 0;
};

} // namespace platform::gpu
