// When a skill (or another entry) becomes available: at a minimum level, or, with the minimum -1,
// while event A has run and event B has not.
#pragma once

#include <cstdint>

struct ReleaseCondition {
    int8_t minimum = 0;
    int32_t eventA = -1;
    int32_t eventB = -1;
};

bool isReleased(const ReleaseCondition& condition, int32_t level);
