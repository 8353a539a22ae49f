// Attribute modules: each animates one attribute (a float, a byte, four floats or a 4x4 matrix)
// at a byte offset of a target record (a particle's record, an emitter, a field set) from inputs
// read at byte offsets of a source record, by an envelope, an expression, timed keys, or by
// post-processing an inner module. Modules are records inside the particle system block: size
// at +0, kind at +4 (0 to 33, the row of the module table), destination offset at +8, the bound
// flag at +12, then the kind's fields. They keep no per-particle state, so one module serves every
// particle of a node.
#pragma once

#include <cstdint>
#include <string>

namespace vxgl {

inline constexpr int32_t kParticleModuleKinds = 34;
inline constexpr uint32_t kModuleKind = 4;
inline constexpr uint32_t kModuleDestination = 8;
inline constexpr uint32_t kModuleBound = 12;
inline constexpr uint32_t kModuleSource = 16;
inline constexpr uint32_t kModuleReference = 20;
inline constexpr uint32_t kModuleExtra = 24;
inline constexpr uint32_t kModulePeriod = 28;
inline constexpr uint32_t kModuleEnvelope = 32;
inline constexpr uint32_t kModuleExpression = 28;
inline constexpr uint32_t kModuleKeyFactor = 20;
inline constexpr uint32_t kModuleKeyPeriod = 24;
inline constexpr uint32_t kModuleKeyCount = 28;
inline constexpr uint32_t kModuleKeys = 32;
inline constexpr uint32_t kModuleInner = 16;
inline constexpr uint32_t kModuleLink = 16;
inline constexpr uint32_t kModuleLinkedExtra = 20;
// Node fields the linked kinds read: the particle's world position and alpha channel.
inline constexpr int32_t kModuleFieldPosition = 6;
inline constexpr int32_t kModuleFieldAlpha = 39;
// The scratch record of kind 33.
inline constexpr uint32_t kModuleScratchBytes = 32;

struct S_PARTICLE_MODULE_OPS {
    void (*applyModule)(const uint8_t* module, uint8_t* target, const uint8_t* source, float dt);
    bool (*isModuleActive)(const uint8_t* module, const uint8_t* target, const uint8_t* source);
    void (*bind)(uint8_t* module);
    void (*unbind)(uint8_t* module);
    void (*setModuleLink)(uint8_t* module, uint8_t* element);
};

// Kinds outside 0..33 are refused by the verifier and must not reach here.
const S_PARTICLE_MODULE_OPS& particleModuleOps(int32_t kind);
int32_t moduleKind(const uint8_t* module);
int32_t moduleDestination(const uint8_t* module);

void applyModule(const uint8_t* module, uint8_t* target, const uint8_t* source, float dt);
bool isModuleActive(const uint8_t* module, const uint8_t* target, const uint8_t* source);
// Runs the kind's bind body once: a module bound twice (a clone, a restart) binds once.
void bindModule(uint8_t* module);
void unbindModule(uint8_t* module);
void setModuleLink(uint8_t* module, uint8_t* element);
// Clears the bound flags (inner modules too) and the pointer of kind 27 after a byte copy.
void clearModuleRuntime(uint8_t* module);

// Glue of programs that hold their own operands: the vector operation at the cursor (the cursor
// moves past it) into out, which is four floats; and an envelope held outside a module applied to
// a value in place (scaled: with the factor).
void evaluateVectorOperand(const uint32_t*& cursor, const uint8_t* source, float* out);
struct S_PARTICLE_ENVELOPE;
void evaluateEnvelopeInPlace(const S_PARTICLE_ENVELOPE* envelope, float& value, float input, float dt);
void evaluateEnvelopeInPlaceScaled(const S_PARTICLE_ENVELOPE* envelope, float& value, float input, float factor,
                                   float dt);

// A module at block offset `at` animating the target record at block offset targetAt, of
// targetBytes bytes, that is also its source (nested records of kinds 24 and 25 must be one of the
// two shape records at block offsets nestedA and nestedB, -1 for none; the target is an emitter,
// whose counts, links and attach pointers no module may write): whole inside the block (and inside its outer module), a kind of the table, every offset
// it reads or writes inside the target with the width it uses, envelopes of a known kind, checked
// expressions over the source, key lists that fit, nested shape records that are shapes, and
// nesting at most 8 deep. Kinds that read a particle's node (27 to 32) or follow a stored address
// (28) have nothing to read in such a record and are refused.
bool verifyParticleModule(const uint8_t* block, uint32_t length, int64_t at, int64_t targetAt, uint32_t targetBytes,
                          int64_t nestedA, int64_t nestedB, std::string* error);
// A parameter track of a kind element's instances (records of recordBytes bytes, its own target
// and source): as above, with no nested shape records, and writing none of the given byte ranges
// of the record (its links and pointers).
bool verifyInstanceTrack(const uint8_t* block, uint32_t length, int64_t at, uint32_t recordBytes,
                         const uint32_t (*protectedRanges)[2], uint32_t protectedCount, std::string* error);
// A module of a force-field node: it writes the node (targetBytes at targetAt) only inside its
// animatable values [32, valuesEnd) and reads the parent group (sourceBytes).
bool verifyFieldNodeModule(const uint8_t* block, uint32_t length, int64_t at, int64_t targetAt, uint32_t targetBytes,
                           uint32_t sourceBytes, uint32_t valuesEnd, std::string* error);

} // namespace vxgl
