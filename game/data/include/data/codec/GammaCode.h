// Elias gamma coding of bytes, as used for the control stream of compressed data files (base 1)
// and for the system data (base 0): a 32-bit big-endian symbol count, then per byte x the value
// v = (x - base + 1) mod 256 as (bit length - 1) zero bits and the bits of v, or eight zero bits
// for v = 0; the last byte is padded with 1 bits. Small values get short codes: one bit for v = 1.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr size_t kGammaCountBytes = 4;

// Bytes of the coded form of count symbols, count word and padding included.
size_t gammaCodedSize(const uint8_t* symbols, size_t count, int base);

// Codes count symbols into out. False when base is not 0 or 1 or the coded form exceeds
// outCapacity (out is then undefined).
bool gammaEncodeBytes(const uint8_t* symbols, uint32_t count, uint8_t* out, size_t outCapacity, int base,
                      size_t& codedLength);

// Decodes a coded block of codedLength bytes into out. False when the count word is missing, the
// count exceeds outCapacity or what the bits can hold, or a code runs past the block.
bool gammaDecodeBytes(const uint8_t* coded, size_t codedLength, uint8_t* out, size_t outCapacity, int base,
                      uint32_t& count);

// In-place forms over one buffer of capacity bytes. Both work through a temporary buffer, since
// coding front to back in place would overwrite bytes not yet read. Decoding zeroes the rest of
// the coded block after the symbols. On failure the buffer is unchanged.
bool gammaEncodeBytesInPlace(uint8_t* buffer, uint32_t count, size_t capacity, int base, size_t& codedLength);
bool gammaDecodeBytesInPlace(uint8_t* buffer, size_t codedLength, size_t capacity, int base, uint32_t& count);
