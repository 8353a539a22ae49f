// Decoding of encoded data files (".e"). A file is an optional 16-byte header (big-endian
// version 1 or 2, the decoded size for version 2, two unused words) and a body of L bytes. Once
// the body's outer bit-pair permutation and 16-bit word stage are undone it holds: the compressed
// stream (inner-permuted, then keystream-XORed), a 0xFF terminator, zeros, and a 12-byte trailer
// of three big-endian words: the negated sum and the XOR of the complemented words of the
// compressed stream, then the key offset added to the generator's multiplier for the keyed stages.
//
// This is obfuscation, not integrity: the check words catch accidents, not forgeries, so the
// callers still validate everything they parse from the decoded bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "data/codec/CodecRandom.h"

inline constexpr size_t kEncodedHeaderBytes = 16;
inline constexpr size_t kEncodedTrailerBytes = 12;
inline constexpr uint8_t kEncodedTerminator = 0xFF;
inline constexpr int kEncodedVersionNone = 0;
inline constexpr int kEncodedVersionPlain = 1;
inline constexpr int kEncodedVersionSized = 2; // the header carries the decoded size
// Files with a header permute only this many bytes at each end of the data.
inline constexpr size_t kEncodedPermutedSpan = 2048;
inline constexpr uint32_t kOuterPermutationBlockBytes = 256;
inline constexpr uint32_t kInnerPermutationBlockBytes = 128;

// The header's version (1 or 2) when the buffer holds a whole header whose first big-endian word
// is 1 or 2; otherwise 0 (no header).
int getEncodedHeaderVersion(const uint8_t* buffer, size_t length);
// As above, and moves the length - 16 bytes after a header to the start of the buffer.
int removeEncodedHeader(uint8_t* buffer, size_t length);
// The header's decoded size for version 2, otherwise 0.
uint32_t getEncodedDecodedSize(const uint8_t* buffer, size_t length);

// Decodes the encoded file held in the first length bytes of buffer in place; capacity is the
// usable size of buffer and bounds the decoded bytes. On success the buffer starts with the
// decoded bytes and the context's multiplier is the base again. On failure (payload shorter than
// the trailer, missing terminator, check word mismatch, malformed or oversized compressed stream,
// capacity below length, no work memory) the first length bytes are zeroed, so no partially
// decoded bytes are left behind, and decodedLength is not written.
bool decodeDataFile(DataCodecContext& context, uint8_t* buffer, size_t length, size_t capacity,
                    size_t& decodedLength);
