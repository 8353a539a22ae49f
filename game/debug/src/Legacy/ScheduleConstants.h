// The carried-over schedule module of the debug tools computes pi as six times the arc sine of
// one half.
#pragma once

#include <cmath>

namespace schedule_legacy {

inline const double kPi = 6.0 * std::asin(0.5);

} // namespace schedule_legacy
