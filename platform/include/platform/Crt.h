// The runtime library's pseudo-random generator. The game's random helpers rely on its range of
// 0 to 32767 and on its sequence for a given seed, which the host's own rand does not share.
#pragma once

#include <cstdint>

namespace platform {

constexpr int kRandMax = 0x7FFF;

void srand(uint32_t seed);
// Next value in 0..kRandMax. One generator serves the whole process.
int rand();
// Replaces the generator by a source of values (tests script their rolls with it); null restores
// the generator. The source's values are masked to 0..kRandMax.
using RandSource = int (*)();
void setRandSource(RandSource source);

} // namespace platform
