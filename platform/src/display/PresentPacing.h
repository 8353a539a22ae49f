// How a window's presents are paced. A swapchain in FIFO order waits for the display's refresh,
// which is the pacing wanted when a window exists; some presentation engines (a virtual X server)
// hand images back at once, and then the frames would run unpaced. PresentPacing measures the
// time between presents spent outside its own sleep: while the median of a run of presents stays
// at half a refresh or more, the display paces them and nothing sleeps; once it falls below, the
// frame-rate ceiling (NERITH_FPS) sleeps instead, and after a while the display is measured again
// (the ceiling's sleep itself would hide a display that waits). A present that did not reach the
// window (a minimised window, a failure) always takes the ceiling.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::gpu {

class PresentPacing {
public:
    // Presents measured for one decision, and presents under the ceiling before the next measure.
    static constexpr int kSamples = 12;
    static constexpr int kCeilingPresents = 600;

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
};

} // namespace platform::gpu
