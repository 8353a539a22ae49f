// The compressed format of data files: LZ-style tokens split into three streams. Layout, every
// length word 32-bit big-endian: decoded length D; control block length K and the control block
// (the token kinds and their small parameters, gamma-coded with base 1); literal stream length
// and the literal bytes (also match offsets' low bytes); long-run stream length and the counts of
// long literal runs.
//
// Token kinds (parameters in stream order; c control, l literal, r long-run):
//   1  l:x        the byte x
//   2  c:d        one byte copied from d back
//   3  c:a c:n    n + 1 bytes copied from a + n back
//   4  c:n l:a    n + 1 bytes copied from a + n back
//   5  c:h c:n l:l  n + 1 bytes copied from h * 256 + l + n back
//   6  c:n        n + 8 bytes from the literal stream
//   7  r:n        n + 14 bytes from the literal stream
//   0, 8..255     nothing
// Copies run forwards byte by byte, so an overlapping source repeats what was just written.
#pragma once

#include <cstddef>
#include <cstdint>

// Length words of the format: decoded length, control, literal and long-run lengths.
inline constexpr size_t kCompressedLengthWordBytes = 4;
inline constexpr size_t kCompressedHeaderBytes = 4 * kCompressedLengthWordBytes + 4; // with the gamma count

// The encoder's search and token limits.
inline constexpr uint32_t kMaxMatchDistance = 2046;
inline constexpr uint32_t kMaxMatchLength = 64;
inline constexpr uint32_t kShortCopyMaxDistance = 7;   // kind 2
inline constexpr uint32_t kShortLiteralRunMin = 9;     // kind 6: 9..13 literals
inline constexpr uint32_t kShortLiteralRunBias = 8;
inline constexpr uint32_t kLongLiteralRunMin = 14;     // kind 7: 14..269 literals
inline constexpr uint32_t kLongLiteralRunBias = 14;
inline constexpr uint32_t kLongLiteralRunMax = 269;

// Largest output compressData can produce for length input bytes.
size_t compressedBound(size_t length);

// Compresses length bytes into output. False when the input exceeds 32-bit lengths, output is
// too small, or no work memory can be had.
bool compressData(const uint8_t* input, size_t length, uint8_t* output, size_t outputCapacity,
                  size_t& encodedLength);

// Expands the compressed stream held in the first length bytes of stream into out. Every size
// read from the stream is checked: a length word or stream body past length, a symbol count
// beyond its block, a token parameter past its stream, a copy reaching before the output's start,
// output beyond D or short of it, and D beyond outCapacity all answer false. extentOut (when
// given) receives the bytes the compressed stream occupies.
bool decompressDataInto(const uint8_t* stream, size_t length, uint8_t* out, size_t outCapacity,
                        size_t& decodedLength, size_t* extentOut = nullptr);

// Expands the compressed stream at the start of buffer in place: the buffer then holds the D
// decoded bytes followed by zeros over the rest of the stream's extent. length bounds the stream,
// capacity the decoded bytes. On failure the buffer is unchanged.
bool decompressData(uint8_t* buffer, size_t length, size_t capacity, size_t& decodedLength);
