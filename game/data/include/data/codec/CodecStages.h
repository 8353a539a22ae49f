// The keyed scrambling stages shared by the data-file codec, its encoder and the system data
// scrambler: the rotating keystream XOR, the two 16-bit word stages and the check words.
#pragma once

#include <cstddef>
#include <cstdint>

#include "data/codec/CodecRandom.h"

// XORs count bytes with the low 8 bits of the generator in rotating runs (self-inverse). Slot j
// resumes its own generator state on each of its turns; the context's multiplier is used.
void applyXorStage(DataCodecContext& context, uint8_t* data, size_t count, const XorStageKey& key);

// Data-file word stage over the floor(length / 2) big-endian 16-bit words, with the base
// multiplier the caller set. unmask is the decoder's direction: XOR with the draw when
// draw mod modulus exceeds the threshold, then subtract the draw; mask undoes it.
void maskDataFileWords(DataCodecContext& context, uint8_t* data, size_t length);
void unmaskDataFileWords(DataCodecContext& context, uint8_t* data, size_t length);

// System data word stage: mask adds the draw, then XORs a second draw when the first one's
// remainder exceeds the threshold; unmask undoes it.
void maskSystemDataWords(DataCodecContext& context, uint8_t* data, size_t length);
void unmaskSystemDataWords(DataCodecContext& context, uint8_t* data, size_t length);

struct CheckWords {
    uint32_t sum;
    uint32_t xorWord;
};
// Over the floor(count / 4) big-endian words: the negated sum and the XOR of the complements.
CheckWords dataFileCheckWords(const uint8_t* data, size_t count);
// Over the floor(count / 4) big-endian words: the plain sum and the plain XOR.
CheckWords systemDataCheckWords(const uint8_t* data, size_t count);
