// The effect system's collision callbacks: two process-wide binders over members of the effect
// collision handler, built unbound before start. The effect collision set-up binds them to the
// handler (with the shared particle manager table as last argument) and registers them with each
// effect collision scene, which fills the leading argument slots and invokes them.
#pragma once

#include <cstdint>

#include "vxgl/system/LazyFunctionoid.h"

namespace vxgl {

class CCollisionBpPair;
struct S_CE_BNP_INPUT;
struct S_CE_BNP_OUTPUT;
class CEffectParticleManagerTable;

// Receives the effect particles' collision callbacks; its members join as the effect collision
// code is built.
class CEffectCollisionHandler {};

using EffectPairBinder = gp::LazyConcreteFunctionoid<uint64_t (CEffectCollisionHandler::*)(
    CCollisionBpPair*, CEffectParticleManagerTable*)>;
using EffectQueryBinder = gp::LazyConcreteFunctionoid<uint64_t (CEffectCollisionHandler::*)(
    S_CE_BNP_INPUT*, S_CE_BNP_OUTPUT*, CEffectParticleManagerTable*)>;

// The broad-phase pair callback and the broad/narrow-phase query callback.
EffectPairBinder& effectPairBinder();
EffectQueryBinder& effectQueryBinder();

// Six 16-byte records the effect framework fills with its fixed bit patterns when it sets itself
// up; zero until then.
struct S_EFFECT_PATTERN_RECORD {
    uint64_t words[2];
};
static_assert(sizeof(S_EFFECT_PATTERN_RECORD) == 16);
inline constexpr int kEffectPatternRecordCount = 6;
S_EFFECT_PATTERN_RECORD* effectPatternRecords();

} // namespace vxgl
