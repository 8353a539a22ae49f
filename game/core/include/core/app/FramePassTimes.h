// The device times of each pass over many frames, and their medians. The device reads a frame's
// pass timestamps back a few frames late; the caller hands each read-back in with what it knew of
// that frame as it drew it (the scene, whether the scene had just come in, whether loading was
// under way). The record keeps the frames of the scene the last read-backs came from: a read-back
// of another scene starts the record anew, so what is left at the end is the run's last stretch of
// one scene. A frame the scene came in on, a loading frame, a frame the device did not draw and a
// frame with a pass the device had no time for are counted and left out.
//
// Plain storage, no heap: the run's summary reads it after the game's heaps are gone.
#pragma once

#include <array>
#include <cstdint>

class FramePassTimes {
public:
    // The last frames of a stretch that are kept (older ones fall out), the passes per frame.
    static constexpr uint32_t kFrames = 1024;
    static constexpr uint32_t kPasses = 16;
    static constexpr uint32_t kNameBytes = 24;

    // What the caller knew of a frame as it drew it. kind is the caller's own scene number (a
    // negative one: a scene that is not measured, such as a title or an event); place tells two
    // stretches of one kind apart (a field's map). A frame of a new kind or place starts a stretch.
    struct FrameScene {
        int32_t kind = -1;
        int32_t place = 0;
        bool changed = false; // the scene came in on this frame
        bool loading = false;
        bool undrawn = false; // the device left the frame's work out (its times are of nothing)
    };
    struct Pass {
        const char* name = nullptr;
        float ms = 0.0f;
        bool readable = false;
    };

    // One frame's read-back: its passes in the order they were marked.
    void add(const FrameScene& frame, const Pass* passes, uint32_t count);

    struct PassMedian {
        char name[kNameBytes] = {};
        float ms = 0.0f;
        uint32_t frames = 0; // the kept frames that timed the pass
    };
    struct Summary {
        int32_t kind = -1;
        int32_t place = 0;
        uint32_t readBack = 0; // read-backs of the stretch, kept or not
        uint32_t kept = 0;     // frames the figures are over (at most kFrames)
        uint32_t leftOutChanged = 0;
        uint32_t leftOutLoading = 0;
        uint32_t leftOutMissing = 0;
        uint32_t leftOutUndrawn = 0;
        // The frame is the sum of a kept frame's passes; its median and spread over the kept
        // frames. Each pass's median is over the kept frames that timed it, so the passes'
        // medians need not add up to the frame's.
        float frameMedian = 0.0f;
        float frameLowest = 0.0f;
        float frameLowerQuartile = 0.0f;
        float frameUpperQuartile = 0.0f;
        float frameHighest = 0.0f;
        uint32_t passCount = 0;
        std::array<PassMedian, kPasses> passes{};
    };
    Summary summarize() const;

    // The value at fraction p (0 to 1) of count ascending values, between the two nearest ranks
    // (the median of an even count is the mean of the middle two); 0 for no values.
    static float quantile(const float* sorted, uint32_t count, double p);

private:
    // Slot of name in the stretch's pass table, added when new; -1 when the table is full.
    int32_t passSlot(const char* name);

    FrameScene m_scene;
    bool m_started = false;
    uint32_t m_readBack = 0;
    uint32_t m_leftOutChanged = 0;
    uint32_t m_leftOutLoading = 0;
    uint32_t m_leftOutMissing = 0;
    uint32_t m_leftOutUndrawn = 0;
    uint32_t m_passCount = 0;
    std::array<std::array<char, kNameBytes>, kPasses> m_names{};
    // A ring of the kept frames: each frame's time per pass slot (negative: not timed) and total.
    uint32_t m_kept = 0; // frames kept in all; the ring holds the last kFrames of them
    std::array<std::array<float, kPasses>, kFrames> m_frames{};
    std::array<float, kFrames> m_totals{};
};
