// Particle emitters: each frame an emitter works out an amount from its rate, carries the
// fraction left over, samples its shape once per whole particle and hands each sample to its
// target generators (the effect's spawners), which make the particles in their nodes. Targets
// whose node runs on the GPU get only the amount. A locator follows the object the effect is
// attached to; its transform velocity places births of the middle of a frame where the emitter was
// then and lets new particles inherit the emitter's motion. Attribute modules animate the emitter's
// own fields (its rate and twelve parameters, which the generators' expressions read).
//
// Record (416 bytes, inside the particle system block; links are self-relative):
//   +0 length, +4 flags, +8 elapsed, +12 current parameters 0-11, +60 initial parameters,
//   +108 current rate, +112 initial rate, +116 remainder, +120 target count (at most 64),
//   +124 module count, +128 live shape, +132 shape template, +136 target table, +144 module table,
//   +148 owning block, +160 locator (240 bytes).
#pragma once

#include <cstdint>
#include <string>

#include "vxgl/effect/Effect.h"
#include "vxgl/effect/EmitterShape.h"

namespace vxgl {

struct S_PARTICLE_SYSTEM;

inline constexpr uint32_t kEmitterBytes = 416;
inline constexpr uint32_t kEmitterFlags = 4;
inline constexpr uint32_t kEmitterElapsed = 8;
inline constexpr uint32_t kEmitterParameters = 12;
inline constexpr uint32_t kEmitterInitialParameters = 60;
inline constexpr uint32_t kEmitterRate = 108;
inline constexpr uint32_t kEmitterInitialRate = 112;
inline constexpr uint32_t kEmitterRemainder = 116;
inline constexpr uint32_t kEmitterTargetCount = 120;
inline constexpr uint32_t kEmitterModuleCount = 124;
inline constexpr uint32_t kEmitterShape = 128;
inline constexpr uint32_t kEmitterTemplate = 132;
inline constexpr uint32_t kEmitterTargets = 136;
inline constexpr uint32_t kEmitterModules = 144;
inline constexpr uint32_t kEmitterOwner = 148;
inline constexpr uint32_t kEmitterLocator = 160;
inline constexpr uint32_t kEmitterParameterCount = 12;
// The GPU mask has one bit per target.
inline constexpr uint32_t kMaxEmitterTargets = 64;

// Flag bits: 0-2 rate mode (1 per second, 2 per second and unit of the shape's measure, other
// values per update), then:
inline constexpr uint32_t kEmitterRateModeMask = 7;
inline constexpr uint32_t kEmitterInitialised = 1u << 3;
inline constexpr uint32_t kEmitterEnabled = 1u << 4;
inline constexpr uint32_t kEmitterFadeWithSystem = 1u << 5;
inline constexpr uint32_t kEmitterSpreadBirths = 1u << 6;
inline constexpr uint32_t kEmitterOrientByShape = 1u << 7;
inline constexpr uint32_t kEmitterAddFrameTime = 1u << 8;

// Generator fields the emitter uses: direction mode in the low 4 bits of +4, bit 4 inherit; the
// node link at +32; the inheritance factor at +112; parameter 5 at +124 during a hand-over.
inline constexpr uint32_t kGeneratorDirectionMask = 0xF;
// Node fields: flag bit 1 simulates in the locator's local space; +504 the feeding locator.
inline constexpr uint32_t kNodeFlagLocalSpace = 0x2;
inline constexpr uint32_t kNodeEmitterLocator = 504;

// Command 11: a texture source for a kind-11 shape.
struct S_EMITTER_TEXTURE_SOURCE {
    CDX11TextureBase* texture = nullptr;
    CDX11TextureBase* second = nullptr;
    uint64_t value = 0;
    int32_t decodeMode = 0;
    const int32_t* rect = nullptr;
    const uint32_t* grid = nullptr;
    uint8_t flag0 = 0;
    uint8_t flag1 = 0;
};
// Commands 12 and 13: the record's second word points to {mode, rate}.
struct S_EMITTER_RATE {
    int32_t mode = 0;
    float rate = 0.0f;
};
struct S_EMITTER_RATE_MESSAGE {
    uint64_t first = 0;
    S_EMITTER_RATE* rate = nullptr;
};

void initEmitter(uint8_t* emitter);
void updateEmitterLocator(uint8_t* emitter, float dt);
void updateEmission(uint8_t* emitter, float dt);
// Particles for amount plus the carried fraction; the new fraction is carried on.
void emit(uint8_t* emitter, float amount, float frameTime);
void emitAtTransform(uint8_t* emitter, const S_EMIT_REQUEST& request);
void handleEmitterMessage(uint8_t* emitter, uint32_t command, uint64_t* value);
bool isEmitterActive(const uint8_t* emitter);
bool isEmitterFeedingGpu(const uint8_t* emitter);
// The birth frame of a sample by a generator's direction mode: 0 the frame itself; 1 z along the
// sample's direction from the origin; 2 and above z along its part across the frame's y axis. A
// sample at the origin keeps the frame; row 3 is always the frame's.
void emitterBirthFrame(const Matrix4& frame, const float* sample, const float* origin, uint32_t mode, Matrix4* out);
// A stand-alone emitter with which a generator creates particles without one of the block.
void initDefaultEmitter(uint8_t* emitter);
// After a byte copy: shape rows and references, attach points and module bound flags cleared.
void clearEmitterRuntime(uint8_t* emitter);
// Drops the shapes' texture references and unbinds the modules.
void releaseEmitter(uint8_t* emitter);

// Simple scalar expressions (a constant or a random range, optionally times a field): read or
// write the literal.
bool readLiteralExpression(const uint32_t* expression, float* value, float* range, int32_t* fieldOffset);
bool writeLiteralExpression(uint32_t* expression, float value, float range);
bool isConstantMatrixExpression(const uint32_t* record);
const float* getConstantMatrix(const uint32_t* record);

// The emitters of a block image: whole 416-byte records, a live shape and an optional template
// that fit it, at most 64 targets that are generators of the block, modules that animate the
// emitter, a locator kind of its table and an owner link to the block itself or none.
bool verifyParticleEmitters(const uint8_t* block, uint32_t length, std::string* error);

} // namespace vxgl
