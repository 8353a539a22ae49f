// Process-wide records of the effect system, in their state before start.
#include "vxgl/effect/EffectCollision.h"

namespace vxgl {

namespace {

EffectPairBinder g_pairBinder;
EffectQueryBinder g_queryBinder;
S_EFFECT_PATTERN_RECORD g_patternRecords[kEffectPatternRecordCount] = {};

} // namespace

EffectPairBinder& effectPairBinder() { return g_pairBinder; }
EffectQueryBinder& effectQueryBinder() { return g_queryBinder; }
S_EFFECT_PATTERN_RECORD* effectPatternRecords() { return g_patternRecords; }

} // namespace vxgl
