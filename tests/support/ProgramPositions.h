// Puts the four program positions back to zero, as they are when the program starts.
#pragma once

#include <cstdint>

#include "camera/PositionTarget.h"

inline void clearProgramPositions() {
    for (int32_t index = 0; index < kProgramPositionCount; ++index)
        setProgramPosition(index, 0.0f, 0.0f, 0.0f);
}
