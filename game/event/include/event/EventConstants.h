// Constants of the event characters and portraits: the event runner's record vectors and the
// screen positions of the bust-up portraits beside the balloons.
#pragma once

#include "vxgl/math/Vector.h"

namespace event_constants {

// The event runner's record starts with both vectors at the origin.
inline const Vector3 kRunnerVectorA(0.0f, 0.0f, 0.0f);
inline const Vector3 kRunnerVectorB(0.0f, 0.0f, 0.0f);

// Bust-up portrait elements: screen positions, left then right.
inline constexpr int kBustUpPositionCount = 2;
inline const Vector3 kBustUpPositions[kBustUpPositionCount] = {Vector3(400.0f, 350.0f, 0.0f),
                                                               Vector3(850.0f, 350.0f, 0.0f)};

} // namespace event_constants
