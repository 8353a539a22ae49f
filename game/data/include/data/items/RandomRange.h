// An effect with the ranges its values are drawn from: the effect rows of fragments and of
// equipment.
#pragma once

#include <array>
#include <cstdint>

struct RandomRange {
    int32_t act = -1;  // ACT_ value; -1 is no effect
    int32_t att = -1;  // ATT_ value
    int32_t min1 = 0, max1 = 0;
    int32_t min2 = 0, max2 = 0;
    std::array<int32_t, 7> reserved{};

    // 0 for no effect; a value in [min1, max1] for kind 0, in [min2, max2] for kind 1 (bounds
    // included), 0 for other kinds.
    int32_t roll(int32_t kind) const;
};
