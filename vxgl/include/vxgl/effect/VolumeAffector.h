// Volume affectors: particles react to a region of space. The region is an emitter shape placed
// by a locator and a local matrix; by its reaction kind an affector removes particles that leave
// it, keeps one of two inside flags, fires the node's enter and leave events, or wraps leaving
// particles back in on the opposite side (a periodic volume that keeps weather around the viewer).
//
// Record (inside the particle system block): size at +0, reaction kind at +4 (0 to 4), the
// evaluation mask at +8, the locator at +16, the placement at +256, world-to-volume at +320 and
// the shape record from +384.
#pragma once

#include <cstdint>
#include <string>

#include "vxgl/effect/Effect.h"
#include "vxgl/effect/EffectElement.h"

namespace vxgl {

inline constexpr uint32_t kAffectorReaction = 4;
inline constexpr uint32_t kAffectorMask = 8;
inline constexpr uint32_t kAffectorLocator = 16;
inline constexpr uint32_t kAffectorPlacement = 256;
inline constexpr uint32_t kAffectorWorldToVolume = 320;
inline constexpr uint32_t kAffectorShape = 384;
inline constexpr int32_t kVolumeReactions = 5;
// Particle flags: inside flags of reactions 1 and 2 in the u16 at +6, the enter mark of
// reaction 3 in bit 0 of the first word.
inline constexpr uint32_t kParticleFlagWord = 6;
inline constexpr uint16_t kParticleInsideA = 1;
inline constexpr uint16_t kParticleInsideB = 2;
inline constexpr uint32_t kParticleEnteredMark = 1;

// The small particle-flag operations of the reactions and nodes. The u16 words may sit at any
// byte offset of a record.
// Whether the word has any of the bits.
inline bool hasAnyFlagBits(uint16_t word, uint16_t bits) { return (word & bits) != 0; }
// Sets (on) or clears the bits of the u16 word at `at`.
void setFlagBits(uint8_t* at, uint16_t bits, bool on);
// Sets or clears an inside flag in the particle's u16 flags at +6: bit 0 (reaction 1) or bit 1
// (reaction 2).
void setParticleInsideA(uint8_t* particle, bool on);
void setParticleInsideB(uint8_t* particle, bool on);
uint16_t particleFlags(const uint8_t* particle);
// Clears the enter mark, bit 0 of the particle's first 32-bit word.
void clearParticleEnteredMark(uint8_t* particle);

// The node a particle belongs to, as the affector reads it: the byte offsets of the particle's
// position (four floats) and of its 32-bit test counter (negative: none), and the pool block that
// holds the particle (for removal).
struct S_AFFECTOR_NODE {
    uint8_t* node = nullptr;
    int32_t positionOffset = 0;
    int32_t counterOffset = -1;
    S_EFFECT_POOL_BLOCK* block = nullptr;
};

void initAffector(uint8_t* affector, const S_EFFECT_ATTACH_LIST* list);
void initAffectorUnattached(uint8_t* affector);
void updateAffector(uint8_t* affector, const S_EFFECT_ATTACH_LIST* list, float dt);
// The per-particle test: answers the counter + 1 when the mask skips this call, otherwise the
// reaction's result (1 inside, 0 outside; a removed particle answers 0).
uint32_t applyVolumeAffector(const uint8_t* affector, const S_AFFECTOR_NODE& node, uint8_t* particle);

// An affector at block offset `at`: whole inside the block, a reaction and locator kind of their
// tables and a shape record inside it.
bool verifyVolumeAffector(const uint8_t* block, uint32_t length, int64_t at, std::string* error);

} // namespace vxgl
