// The position-target resolver and its script wrappers keep three target vectors, at the origin
// until a script sets them.
#pragma once

#include "vxgl/math/Vector.h"

namespace position_targets {

inline constexpr int kTargetCount = 3;
inline const Vector3 kInitialTargets[kTargetCount] = {Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f),
                                                      Vector3(0.0f, 0.0f, 0.0f)};

} // namespace position_targets
