// The five cell animation modes.
#include "vxgl/effect/CellAnimation.h"

#include <cmath>
#include <cstring>

#include "vxgl/effect/EffectWords.h"

namespace vxgl {
namespace {

namespace ew = effectwords;

// A table of no cells acts as one cell, the whole texture.
uint32_t cellCellCount(const uint8_t* anim) {
    // The result is a divisor in the modulo and fmod calls below, so it must not be zero.
    const uint32_t n = ew::loadU32(anim + kCellCount);
    return n == 0 ? 1 : n;
}
// cellRectScrolled reads this same word as two 16-bit speeds, so the float is meaningful only in
// the other modes.
float cellCellRate(const uint8_t* anim) { return ew::loadFloat(anim + kCellRate); }

// The index wraps by the cell count, so index 9 in a table of four cells reads rectangle 1. The
// raw count is tested first because cellCellCount reports 1 for an empty table, which has no
// rectangle to copy.
void cellCellRect(const uint8_t* anim, uint32_t index, float* out) {
    if (ew::loadU32(anim + kCellCount) == 0) {
        const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        std::memcpy(out, whole, 16);
        return;
    }
    std::memcpy(out, anim + kCellRects + 16 * size_t(index % cellCellCount(anim)), 16);
}

// Converting a float outside the target range to an integer is undefined, so negative, NaN and too
// large values give 0 instead.
uint32_t cellTruncIndex(float v) { return v > 0.0f && v < 4294967040.0f ? uint32_t(v) : 0u; }

void cellAdvanceNothing(const uint8_t*, S_CELL_STATE*) {}
// Computed from time and start, not from the previous value: with rate 4, time 2.5, start 1 and
// eight cells, fmod(11, 8) gives 3.
void cellAdvanceByTime(const uint8_t* a, S_CELL_STATE* s) {
    s->current = std::fmod(s->time * cellCellRate(a) + float(s->start), float(cellCellCount(a)));
}
// Here the rate is the number of cells passed in one whole life.
void cellAdvanceByLife(const uint8_t* a, S_CELL_STATE* s) {
    s->current = std::fmod(s->time * cellCellRate(a) / s->life + float(s->start), float(cellCellCount(a)));
}
// In this mode current counts updates, and the rate is the updates spent on each cell. Four cells
// at rate 3 run from 0 to 11 and wrap to 0.
void cellAdvanceStepped(const uint8_t* a, S_CELL_STATE* s) {
    s->current = std::fmod(s->current + 1.0f, float(cellCellCount(a)) * cellCellRate(a));
}

float cellKeepCell(const uint8_t*, float value, float, float) { return value; }
float cellCellByTime(const uint8_t* a, float start, float time, float) {
    return std::fmod(time * cellCellRate(a) + start, float(cellCellCount(a)));
}
float cellCellByLife(const uint8_t* a, float start, float time, float life) {
    return std::fmod(time * cellCellRate(a) / life + start, float(cellCellCount(a)));
}
float cellCellStepped(const uint8_t* a, float value, float, float) {
    return std::fmod(value + 1.0f, float(cellCellCount(a)) * cellCellRate(a));
}

void cellSetPlainCell(const uint8_t* a, S_CELL_STATE* s, uint32_t c) {
    s->start = c % cellCellCount(a);
    s->current = float(s->start);
}
// The start is kept in updates too: cell 5 of four at rate 3 gives fmod(15, 12) = 3, which
// cellRectStepped turns back into cell 1.
void cellSetSteppedCell(const uint8_t* a, S_CELL_STATE* s, uint32_t c) {
    const float rate = cellCellRate(a);
    s->start = cellTruncIndex(std::fmod(float(c) * rate, float(cellCellCount(a)) * rate));
    s->current = float(s->start);
}

void cellRectOfIndex(const uint8_t* a, float* out, uint32_t i, float) { cellCellRect(a, i, out); }
void cellRectStepped(const uint8_t* a, float* out, uint32_t i, float) { cellCellRect(a, cellTruncIndex(float(i) / cellCellRate(a)), out); }
void cellRectScrolled(const uint8_t* a, float* out, uint32_t i, float time) {
    cellCellRect(a, i, out);
    int16_t speed[2];
    // Speed 1024 moves one texture unit per unit of time. Speed 512 at time 3 gives 1.5, which a
    // cell 0.25 wide wraps to 0.5.
    std::memcpy(speed, a + kCellRate, 4);
    for (int axis = 0; axis < 2; ++axis) {
        // The offset wraps after whole texture repeats; a cell of no size does not scroll.
        const float repeat = std::ceil(std::fabs(out[axis + 2] - out[axis]));
        const float d = repeat > 0.0f ? std::fmod(float(speed[axis]) * time / 1024.0f, repeat) : 0.0f;
        out[axis] += d;
        out[axis + 2] += d;
    }
}

float cellFrameOfCell(const uint8_t* a, uint32_t c) { return float(c % cellCellCount(a)); }
float cellFrameStepped(const uint8_t* a, uint32_t c) { return float(c % cellCellCount(a)) * cellCellRate(a); }

const S_CELL_ANIMATION_OPS kCellRows[kCellAnimationModes] = {
    {cellAdvanceNothing, cellKeepCell, cellSetPlainCell, cellRectOfIndex, cellFrameOfCell},
    {cellAdvanceByTime, cellCellByTime, cellSetPlainCell, cellRectOfIndex, cellFrameOfCell},
    {cellAdvanceByLife, cellCellByLife, cellSetPlainCell, cellRectOfIndex, cellFrameOfCell},
    {cellAdvanceStepped, cellCellStepped, cellSetSteppedCell, cellRectStepped, cellFrameStepped},
    {cellAdvanceNothing, cellKeepCell, cellSetPlainCell, cellRectScrolled, cellFrameOfCell},
};

} // namespace

// The mode is used as an index without a range check, so the data must have passed
// verifyCellAnimation.
const S_CELL_ANIMATION_OPS& cellAnimationOps(int32_t mode) { return kCellRows[mode]; }

bool verifyCellAnimation(const uint8_t* anim, uint32_t available) {
    if (available < kCellRects)
        return false;
    const int32_t mode = ew::load32(anim + kCellMode);
    // Held in 64 bits because 16 * cells would wrap to 0 in 32 bits at 0x10000000 cells and pass
    // the size test.
    const uint64_t cells = ew::loadU32(anim + kCellCount);
    return mode >= 0 && mode < kCellAnimationModes && kCellRects + 16 * cells <= available;
}

} // namespace vxgl
