// Big-endian words of the encoded formats, and the in-place element byte swap that converts
// archive values between host and big-endian order.
#pragma once

#include <cstddef>
#include <cstdint>

inline uint32_t readBigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

inline void writeBigEndian32(uint8_t* p, uint32_t value) {
    p[0] = uint8_t(value >> 24);
    p[1] = uint8_t(value >> 16);
    p[2] = uint8_t(value >> 8);
    p[3] = uint8_t(value);
}

inline uint16_t readBigEndian16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

inline void writeBigEndian16(uint8_t* p, uint16_t value) {
    p[0] = uint8_t(value >> 8);
    p[1] = uint8_t(value);
}

// Reverses the byte order of each elementSize-byte element of block. A length of 1 changes
// nothing; a 2-byte block asked for 4-byte elements is swapped as one 2-byte element; the element
// size is at most length. Bytes after the last whole element stay as they are.
void swapElementBytes(uint8_t* block, size_t length, size_t elementSize);
