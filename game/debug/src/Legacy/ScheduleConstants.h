// The carried-over schedule module's pi: six times the single-precision arc sine of one half,
// computed once at start-up, as the module always has (it is a float, not the double value).
#pragma once

#include <sqstdmath.h>

namespace schedule_legacy {

inline const float kPi = 6.0f * floatAsin(0.5f);

} // namespace schedule_legacy
