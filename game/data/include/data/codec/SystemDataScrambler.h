// The scrambler of the system data file: the 51,200-byte system data buffer is alphabet-coded,
// gamma-coded, keyed with the tick counter and scrambled in place before it is written, and
// restored after it is read. Coded form (total bytes, a multiple of 16): the gamma block padded
// to n bytes and keystream-XORed, 0xFF, zeros, then the XOR word, the sum word and the key, all
// big-endian; then a 16-bit word stage over everything and a bit-pair permutation of the last
// 2,048 bytes. The bytes after the coded form are zero: the reader finds its end by them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "data/codec/CodecRandom.h"

inline constexpr size_t kSystemDataBytes = 51200;
inline constexpr uint32_t kSystemDataBlockBytes = 2048;
inline constexpr size_t kSystemDataTrailerBytes = 16; // terminator, zeros and three words
inline constexpr int kScrambleDirectionRestore = 0;
inline constexpr int kScrambleDirectionScramble = 1;

// Number of bytes up to and including the last non-zero byte; 0 when there is none.
size_t trimmedLength(const uint8_t* buffer, size_t length);

// Direction 1 scrambles the first length bytes of buffer in place, using the low 32 bits of the
// performance counter (the process clock when there is none), low two bits cleared, as the key; lengthOut (when given)
// receives the coded length. False when the coded form does not fit in length bytes or no work
// memory can be had; the buffer is then unchanged.
//
// Direction 0 restores them: lengthOut receives the restored data's length (up to its last
// non-zero byte) and the rest of the buffer is zero. False on a missing terminator, a check word
// mismatch or a malformed coded form; the coded bytes are then zeroed.
bool scrambleSystemData(DataCodecContext& context, uint8_t* buffer, size_t length, size_t* lengthOut,
                        int direction);

// Direction 0 of scrambleSystemData that also says which check refused the bytes: *problem (when
// given) is a fixed text for the user ("its check words do not match its contents"), empty after
// a restore.
bool restoreSystemData(DataCodecContext& context, uint8_t* buffer, size_t length, size_t* lengthOut,
                       const char** problem);
