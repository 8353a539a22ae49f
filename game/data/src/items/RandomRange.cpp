/*
 * Rolls the range that kind selects, or gives 0 when act is -1.
 */
#include "data/items/RandomRange.h"

#include "vxgl/math/Random.h"

int32_t RandomRange::roll(int32_t kind) const {
    if (act == -1)
        return 0;
    switch (kind) {
    case 0: return randRange(min1, max1);
    case 1: return randRange(min2, max2);
    default: return 0;
    }
}
