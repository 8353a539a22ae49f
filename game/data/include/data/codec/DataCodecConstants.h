// The values that define our encoded-file formats: the codec's generator, the seeds and run
// lengths of each scrambling stage, and the moduli and thresholds of the 16-bit word stages.
// The ".e" data files and the system data file are only readable with exactly these values, so
// they are fixed here once and every encoder and decoder takes them from this header. Changing
// any of them makes every file written before unreadable.
#pragma once

#include <cstdint>

// ---- generator ----
// state := state * multiplier + addend (mod 2^32); the result is bits 16..30 of the new state.
// The base multiplier is 1 mod 4 and the addend odd, so with a key offset that is a multiple of
// 4 the generator keeps its full period of 2^32.
inline constexpr uint32_t kCodecBaseMultiplier = 0x2E1B7A45u;
inline constexpr uint32_t kCodecAddend = 0x3A4Du; // below 2^16
inline constexpr int kCodecResultShift = 16;
inline constexpr uint32_t kCodecResultMask = 0x7FFFu; // 15-bit results, 0..32767
// Our writers clear the low two bits of every key offset they choose (readers accept any key).
inline constexpr uint32_t kCodecKeyAlignmentMask = ~3u;

// Three generator slots that take turns scrambling runs of bytes with their low 8 bits; each
// turn a slot covers its run length plus the number of completed rounds.
struct XorStageKey {
    uint16_t seeds[3];
    uint8_t runLengths[3];
};

// ---- data files (".e") ----
inline constexpr uint32_t kDataFileOuterSeed = 0x5E17u; // outer bit-pair permutation, 16 bits
inline constexpr uint32_t kDataFileInnerSeed = 0x1C3Bu; // inner bit-pair permutation, 16 bits
inline constexpr uint32_t kDataFileWordSeed = 0x7A29u;  // 16-bit word stage, 16 bits
// Word stage: a word is also XORed with its draw when draw mod modulus exceeds the threshold.
inline constexpr uint32_t kDataFileWordModulus = 9973u;   // 16-bit modulus
inline constexpr uint32_t kDataFileWordThreshold = 4986u; // about half the modulus
inline constexpr XorStageKey kDataFileXorKey = {{0x3C71u, 0x0B5Du, 0x6E93u}, {3, 5, 7}};

// ---- system data ----
inline constexpr uint32_t kSystemDataPermutationSeed = 0x0003A5C7u; // wider than 16 bits
inline constexpr uint32_t kSystemDataWordSeed = 0x4D2Bu;
inline constexpr uint32_t kSystemDataWordModulus = 7919u;
inline constexpr uint32_t kSystemDataWordThreshold = 3959u;
inline constexpr XorStageKey kSystemDataXorKey = {{0x19E5u, 0x72C3u, 0x2A61u}, {2, 4, 6}};
