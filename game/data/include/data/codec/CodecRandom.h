// The codec's generator: one small linear congruential generator whose multiplier a file's key
// can shift. Every scrambling stage seeds the state itself; the context lives on the caller's
// stack, so independent decodes may run on several threads at once.
#pragma once

#include <cstdint>

#include "data/codec/DataCodecConstants.h"

struct DataCodecContext {
    uint32_t multiplier = kCodecBaseMultiplier;
    uint32_t state = 0;
};

inline void initDataCodec(DataCodecContext& context) { context.multiplier = kCodecBaseMultiplier; }

// Steps the state and answers a 15-bit value (0 to 32767).
inline uint32_t nextCodecRandom(DataCodecContext& context) {
    context.state = context.state * context.multiplier + kCodecAddend;
    return (context.state >> kCodecResultShift) & kCodecResultMask;
}
