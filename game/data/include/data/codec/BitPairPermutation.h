// The self-inverse bit shuffle of the codec: inside each block, the generator draws an order of
// all bit positions (each draw removes one remaining position), and consecutive pairs of that
// order exchange their bits. Applying it twice with the same seed and block size restores the
// data.
#pragma once

#include <cstddef>
#include <cstdint>

#include "data/codec/CodecRandom.h"

// Bit positions of a block must fit in 16 bits.
inline constexpr uint32_t kMaxPermutationBlockBytes = 8191;

// Permutes data in blocks of blockBytes (the last one shorter). The state starts at seed and runs
// on across blocks; the multiplier is the context's. Each draw removes its entry from a list of
// the block's remaining positions; for the block sizes in use (128 to 2,048 bytes) the list's
// moves cost less than an order-statistics tree's descents (see bench/codec_bench.cpp). False
// (data untouched) for a block size of 0 or above the maximum, or when no work memory can be had.
bool permuteBitPairs(DataCodecContext& context, uint8_t* data, size_t length, uint32_t seed, uint32_t blockBytes);
