// Cell animation: which rectangular cell of a texture (a flip-book of UV rectangles) a particle
// shows, and scrolling of a cell over time. The record lives in the particle system block: mode at
// +0 (0 fixed, 1 by time, 2 by life, 3 stepped, 4 scrolling), the rate at +8 (mode 4: two i16
// scroll speeds in 1/1024 UV units per second at +8 and +10), the cell count at +12 and the cells
// (uMin, vMin, uMax, vMax) from +16. The per-particle state is four words of the particle record.
#pragma once

#include <cstdint>

namespace vxgl {

inline constexpr int32_t kCellAnimationModes = 5;
inline constexpr uint32_t kCellMode = 0;
inline constexpr uint32_t kCellRate = 8;
inline constexpr uint32_t kCellCount = 12;
inline constexpr uint32_t kCellRects = 16;

struct S_CELL_STATE {
    uint32_t start;
    float current;
    float life;
    float time;
};

struct S_CELL_ANIMATION_OPS {
    void (*advanceCell)(const uint8_t* anim, S_CELL_STATE* state);
    float (*cellAtTime)(const uint8_t* anim, float start, float time, float life);
    void (*setCell)(const uint8_t* anim, S_CELL_STATE* state, uint32_t cell);
    // Four floats (uMin, vMin, uMax, vMax).
    void (*getCellRect)(const uint8_t* anim, float* out, uint32_t index, float time);
    float (*cellToFrame)(const uint8_t* anim, uint32_t cell);
};

// Modes outside 0..4 are refused by the verifier and must not reach here.
const S_CELL_ANIMATION_OPS& cellAnimationOps(int32_t mode);
// The record bytes for n cells.
inline constexpr uint32_t cellAnimationBytes(uint32_t cells) { return kCellRects + 16 * cells; }
// A record of `available` bytes: a mode of the table and cells that fit.
bool verifyCellAnimation(const uint8_t* anim, uint32_t available);

} // namespace vxgl
