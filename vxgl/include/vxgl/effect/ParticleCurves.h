// Envelopes (a value over a particle's age, in closed form or integrated step by step), falloff
// curves (a weight over a distance) and weight regions (falloffs placed as spheres, cylinders,
// planes or a scalar, and their products, extremes and averages). Each family is a table of kinds
// with one operation row per kind; falloffs and regions keep the pointer to their row at +8 once
// bound, so evaluation is one indirect call.
//
// The records are effect-file data: binding checks a record's kind, its children and the offsets it
// names before anything is stored, and refuses bad data with a message.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "vxgl/math/Vector.h"

namespace vxgl {

inline constexpr int32_t kEnvelopeKinds = 12;
inline constexpr int32_t kFalloffKinds = 6;
inline constexpr int32_t kRegionKinds = 8;

enum EnvelopeKind : int32_t {
    ENVELOPE_RAMP, ENVELOPE_RELAX, ENVELOPE_SMOOTH_RAMP, ENVELOPE_TWO_RAMPS, ENVELOPE_RAMP_THEN_RELAX,
    ENVELOPE_RAMP_PLUS_SMOOTH, ENVELOPE_RELAX_THEN_RAMP, ENVELOPE_RELAX_TWICE, ENVELOPE_RELAX_THEN_SMOOTH,
    ENVELOPE_SMOOTH_PLUS_RAMP, ENVELOPE_SMOOTH_THEN_RELAX, ENVELOPE_TWO_SMOOTH_RAMPS,
};

enum FalloffKind : int32_t {
    FALLOFF_STEP, FALLOFF_LINEAR, FALLOFF_EXPONENTIAL, FALLOFF_SMOOTH, FALLOFF_INVERSE, FALLOFF_EXPRESSION,
};

enum RegionKind : int32_t {
    REGION_PRODUCT, REGION_MAX, REGION_MIN, REGION_AVERAGE, REGION_SPHERE, REGION_CYLINDER, REGION_PLANE,
    REGION_SCALAR,
};

// Envelope record: kind at +4, bound flag at +12, parameters p0..p6 from +16.
struct S_PARTICLE_ENVELOPE {
    uint32_t reserved0;
    int32_t kind;
    uint32_t reserved8;
    int32_t bound;
    float p[7];
};

struct S_ENVELOPE_OPS {
    float (*evaluate)(const S_PARTICLE_ENVELOPE* e, float v, float x, float dt);
    float (*evaluateScaled)(const S_PARTICLE_ENVELOPE* e, float v, float x, float factor, float dt);
    bool (*isActive)(const S_PARTICLE_ENVELOPE* e, float x);
    void (*bind)(S_PARTICLE_ENVELOPE* e);
    void (*unbind)(S_PARTICLE_ENVELOPE* e);
};

// Null for a kind outside the table.
const S_ENVELOPE_OPS* envelopeOps(int32_t kind);
// False (and nothing changed) for a kind outside the table.
bool bindEnvelope(S_PARTICLE_ENVELOPE* envelope);
void unbindEnvelope(S_PARTICLE_ENVELOPE* envelope);
// Through the kind's row; the envelope was bound.
float evaluateEnvelope(const S_PARTICLE_ENVELOPE* envelope, float v, float x, float dt);
float evaluateEnvelopeScaled(const S_PARTICLE_ENVELOPE* envelope, float v, float x, float factor, float dt);
bool isEnvelopeActive(const S_PARTICLE_ENVELOPE* envelope, float x);

// The bytes a record may occupy, for the binding checks: [begin, end).
struct S_PARTICLE_SPAN {
    const uint8_t* begin = nullptr;
    const uint8_t* end = nullptr;
};

// Falloff record: kind at +4, row at +8, p0 (inner radius) at +16, p1 (width) at +20, and for
// kind 5 a scalar expression from +28 over a block whose float at 0 is the distance.
inline constexpr uint32_t kFalloffExpressionOffset = 28;

bool bindFalloff(uint8_t* falloff, const S_PARTICLE_SPAN& span, std::string* error);
void unbindFalloff(uint8_t* falloff);
float evaluateFalloff(const uint8_t* falloff, float distance);

// Weight regions: kind at +4, row at +8, then by kind (composites: child count at +16 and
// self-relative child offsets; sphere: centre +16, base centre +32, block offset +48, falloff
// +64; cylinder and plane: centre +16, axis +32, local matrix +48, point and direction block
// offsets +112 and +116, falloff +128; scalar: weight +16, reference +20, falloff +32).
inline constexpr int32_t kMaxRegionDepth = 16;

// Checks the region tree (kinds, children inside the span, depth, block offsets inside the
// owner's block of blockSize bytes), then places it from the block and binds the falloffs.
bool bindWeightRegion(uint8_t* region, const uint8_t* block, uint32_t blockSize, const S_PARTICLE_SPAN& span,
                      std::string* error);
void unbindWeightRegion(uint8_t* region);
// Checks the tree as binding does, without binding it, and hands `record` each record's bytes
// (fields, row, child links, falloff and the falloff's expression); false at the first refusal
// or when `record` answers false.
bool checkWeightRegionRecords(const uint8_t* region, uint32_t blockSize, const S_PARTICLE_SPAN& span,
                              std::string* error, const std::function<bool(const uint8_t* begin, uint64_t bytes)>& record);
// Refreshes the placement from the owner's block.
void updateWeightRegion(uint8_t* region, const uint8_t* block);
float evaluateWeightRegion(const uint8_t* region, const Vector4& point);

} // namespace vxgl
