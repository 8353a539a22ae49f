// The support members' charge rule that the battle and the support equipment screen share: a
// support member's charge time is shortened by 10 %, and by 0.1 % more per point of the member's
// event flag (flags 36 .. 47).
#pragma once

#include <cstdint>

// Event flag of support member 0; member m reads flag 36 + m.
inline constexpr int32_t kSupportChargeFlagBase = 36;

// The amount taken off the charge time T of support member m: T x (100 + B) / 1000 in single
// precision, truncated toward zero, with B the member's flag value.
int32_t getSupportChargeReduction(int32_t chargeTime, int32_t member);
