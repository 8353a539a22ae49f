// Force fields: the leaf formulas, groups in locator space, weighted forms, resets, the frame
// step of a field set, its messages and the checks of a block's field trees.
#include "vxgl/effect/ParticleField.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>

#include "vxgl/effect/Effect.h"
#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/EffectLocator.h"
#include "vxgl/effect/EffectNoise.h"
#include "vxgl/effect/EffectWords.h"
#include "vxgl/effect/ParameterRequest.h"
#include "vxgl/effect/ParticleCurves.h"
#include "vxgl/effect/ParticleEffect.h"
#include "vxgl/effect/ParticleModule.h"

namespace vxgl {
namespace {

namespace ew = effectwords;

// Least bytes of each base kind (0 to 9) and where its animatable values end.
constexpr uint32_t kFldBaseBytes[10] = {48, 64, 80, 112, 112, 144, 112, 120, 120, 128};
// Modules may animate a node's values only below this offset. Two rows end at 104, short of the
// record's 120 bytes, so the octave count at 104 and the axis mask at 108 of the noise kinds lie
// outside the range handed to the module check.
constexpr uint32_t kFldValuesEnd[10] = {32, 64, 80, 112, 112, 144, 112, 104, 104, 128};

// Byte offsets from the start of the node. A reset copies bytes from initial to current, so the
// initial copy must never be the one that gets animated.
struct fldFieldCopy {
    uint32_t current;
    uint32_t initial;
    uint32_t bytes;
};
// Current and initial copies of each leaf kind, as (current, initial, bytes) runs.
struct fldFieldValues {
    fldFieldCopy runs[5];
    int count;
};
// Indexed by base kind, so a weighted leaf shares its plain kind's row. Row 1 restores 16 bytes at
// 32 from 48; the last row also restores four floats at 96 from 112. The group row is empty
// because a group's reset goes through its children instead.
const fldFieldValues kFldLeafValues[10] = {
    {{}, 0},
    {{{32, 48, 16}}, 1},
    {{{32, 48, 16}, {64, 72, 8}}, 2},
    {{{32, 64, 32}, {96, 104, 8}}, 2},
    {{{32, 64, 32}, {96, 104, 8}}, 2},
    {{{32, 80, 48}, {128, 136, 8}}, 2},
    {{{32, 64, 32}, {96, 104, 8}}, 2},
    {{{32, 64, 32}, {96, 112, 8}}, 2},
    {{{32, 64, 32}, {96, 112, 8}}, 2},
    {{{32, 64, 32}, {96, 112, 16}}, 2},
};

int32_t fldKindOf(const uint8_t* node) { return ew::load32(node + kFieldKind); }
// Weighted kinds are the base kinds shifted up by FIELD_WEIGHTED, in the same order. With a shift
// of 10, kind 13 has base 3 and shares its record layout.
int32_t fldBaseKind(int32_t kind) { return kind >= FIELD_WEIGHTED ? kind - FIELD_WEIGHTED : kind; }
bool fldIsGroupKind(int32_t kind) { return kind == FIELD_GROUP || kind == FIELD_WEIGHTED + FIELD_GROUP; }

// Links are signed distances from the link's own position, not from the node or the block, and
// zero means no link. A link at offset 12 holding 100 leads to offset 112 of the same node.
// Records therefore stay valid when the whole block moves, but not when a single record is copied
// elsewhere.
const uint8_t* fldLink(const uint8_t* node, uint32_t at) {
    const int32_t value = ew::load32(node + at);
    return value == 0 ? nullptr : node + at + value;
}
uint8_t* fldLink(uint8_t* node, uint32_t at) { return const_cast<uint8_t*>(fldLink(static_cast<const uint8_t*>(node), at)); }

uint32_t fldChildCount(const uint8_t* group) { return ew::loadU32(group + kFieldChildCount); }
// Gives null for an empty slot, which the callers do not test; the tree check refuses a group with
// such a slot.
uint8_t* fldChildOf(const uint8_t* group, uint32_t i) { return const_cast<uint8_t*>(fldLink(group, kFieldChildren + 4 * i)); }

float fldF(const uint8_t* node, uint32_t at) { return ew::loadFloat(node + at); }
void fldVec(const uint8_t* node, uint32_t at, float out[4]) { std::memcpy(out, node + at, 16); }

float fldDot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// out must not overlap a or b, since the inputs are still read after the first component is
// written. The fourth component is set to zero.
void fldCross3(const float* a, const float* b, float* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
    out[3] = 0.0f;
}
void fldZero(float out[4]) { out[0] = out[1] = out[2] = out[3] = 0.0f; }

// A region whose row was never bound weighs nothing.
float fldRegionWeight(const uint8_t* region, const float* p) {
    if (loadPointer(region + 8) == nullptr)
        return 0.0f;
    return evaluateWeightRegion(region, Vector4(p[0], p[1], p[2], p[3]));
}

// Kinds 1 to 9 at p.
void fldEvaluateLeaf(const uint8_t* n, int32_t kind, const float* p, float* out) {
    // Every branch fills all four components of out, so callers may pass uninitialised storage.
    // The position is taken as it comes: any move into a locator's space has been done by the
    // enclosing group.
    float p0[4], d[4];
    switch (kind) {
    case FIELD_UNIFORM:
        fldVec(n, 32, out);
        return;
    case FIELD_POINT: {
        fldVec(n, 32, p0);
        for (int i = 0; i < 4; ++i)
            d[i] = p[i] - p0[i];
        const float r = fldF(n, 64), s = fldF(n, 68);
        const float d2 = fldDot3(d, d);
        // Outside the radius the result falls with the square of the distance; inside it grows
        // linearly from zero at the centre, which avoids the spike there. With s = 8 and r = 2 its
        // length is 0.5 at distance 4, 2 at distance 2 by either formula, and 1 at distance 1.
        const float k = d2 > r * r ? s / (std::sqrt(d2) * d2) : s / (r * r * r);
        for (int i = 0; i < 4; ++i)
            out[i] = d[i] * k;
        return;
    }
    case FIELD_DIPOLE: {
        float m[4];
        fldVec(n, 32, p0);
        fldVec(n, 48, m);
        for (int i = 0; i < 4; ++i)
            d[i] = p[i] - p0[i];
        const float r = fldF(n, 96), s = fldF(n, 100);
        const float e = fldDot3(m, d);
        const float d2 = fldDot3(d, d);
        // Outside the radius this is the dipole formula, 3(m·d)d/|d|^5 - m/|d|^3, times s. Inside,
        // the result points along m, and d2 <= r * r keeps the root's argument from going
        // negative. On the axis of a unit m the two meet: s = 4 and r = 2 give 1 from both at
        // distance 2.
        if (d2 > r * r) {
            const float ff = s / (std::sqrt(d2) * d2);
            const float g = 3.0f * ff * e / d2;
            for (int i = 0; i < 4; ++i)
                out[i] = d[i] * g - m[i] * ff;
        } else {
            const float k = std::sqrt(e * e + r * r - d2) * 2.0f * s / (r * r * r * r);
            for (int i = 0; i < 4; ++i)
                out[i] = m[i] * k;
        }
        return;
    }
    case FIELD_LINE:
    case FIELD_LINE_DIPOLE:
    case FIELD_VORTEX:
    case FIELD_WHIRL: {
        float a[4];
        fldVec(n, 32, p0);
        fldVec(n, 48, a);
        for (int i = 0; i < 4; ++i)
            d[i] = p[i] - p0[i];
        // The four axis kinds share this split of d into a part along the axis and a part nn
        // across it. It holds only for an axis of unit length, and t is then the squared distance
        // from the axis.
        const float along = fldDot3(a, d);
        const float nn[3] = {d[0] - a[0] * along, d[1] - a[1] * along, d[2] - a[2] * along};
        const float t = fldDot3(nn, nn);
        if (kind == FIELD_LINE) {
            // Here core is compared with a squared distance, so it is a squared radius, unlike the
            // radius of the point and dipole kinds. With core = 4 and s = 8 the result has length
            // 2 at distance 4, 4 at distance 2 and 2 at distance 1.
            const float core = fldF(n, 96), s = fldF(n, 100);
            const float k = t > core ? s / t : s / core;
            out[0] = nn[0] * k;
            out[1] = nn[1] * k;
            out[2] = nn[2] * k;
            out[3] = d[3] * k;
        } else if (kind == FIELD_LINE_DIPOLE) {
            float m[4];
            fldVec(n, 64, m);
            const float core = fldF(n, 128), s = fldF(n, 132);
            const float u = fldDot3(m, nn);
            if (t > core) {
                const float v = s / t;
                const float g = 2.0f * v * u / t;
                for (int i = 0; i < 3; ++i)
                    out[i] = nn[i] * g - m[i] * v;
                out[3] = d[3] * g - m[3] * v;
            } else {
                // With t no greater than core the root's argument is at least u * u / core, so it
                // cannot be negative.
                const float k = std::sqrt((u * u - t) / core + 1.0f) * 2.0f * s / core;
                for (int i = 0; i < 4; ++i)
                    out[i] = m[i] * k;
            }
        } else if (kind == FIELD_VORTEX) {
            const float core = fldF(n, 96), s = fldF(n, 100);
            float c[4];
            // The cross product turns around the axis, and for a unit axis its length equals the
            // distance from the axis. That is why ff can stand in for t in the core test.
            fldCross3(a, d, c);
            const float ff = fldDot3(c, c);
            const float k = ff > core ? s / ff : s / core;
            out[0] = c[0] * k;
            out[1] = c[1] * k;
            out[2] = c[2] * k;
            out[3] = 0.0f;
        } else {
            // Three strengths share one falloff: s around the axis, sr away from it and sa along
            // it. For a unit axis both c and nn have length root, and the axial term is multiplied
            // by root to match, so each part has size root * v times its strength. At distance 4
            // with core 4 that factor is 4 / 16 = 0.25.
            const float core = fldF(n, 96), s = fldF(n, 100), sr = fldF(n, 104), sa = fldF(n, 108);
            const float v = t > core ? 1.0f / t : 1.0f / core;
            const float root = std::sqrt(t);
            float c[4];
            fldCross3(a, d, c);
            for (int i = 0; i < 3; ++i)
                out[i] = c[i] * (v * s) + nn[i] * (v * sr) + a[i] * (root * v * sa);
            out[3] = d[3] * v * sr + a[3] * root * v * sa;
        }
        return;
    }
    case FIELD_NOISE:
    case FIELD_NOISE4: {
        float q[4], o[4];
        fldVec(n, 32, q);
        fldVec(n, 48, o);
        const float amplitude = fldF(n, 96), timeScale = fldF(n, 100);
        const int32_t octaves = int32_t(ew::loadU32(n + 104));
        // The fourth input is the node's own clock, not p[3]. Resets set that clock to zero, so a
        // restarted field runs through the same noise again.
        const float inputs[4] = {(p[0] - o[0]) * q[0], (p[1] - o[1]) * q[1], (p[2] - o[2]) * q[2],
                                 (fldF(n, kFieldElapsed) - o[3]) * timeScale};
        Vector4 r;
        if (kind == FIELD_NOISE4) {
            r = fractalLatticeGradientNoise(Vector4(inputs[0], inputs[1], inputs[2], inputs[3]), amplitude, octaves);
        } else {
            const uint32_t mask = ew::loadU32(n + 108);
            // Selected inputs are packed to the front because the noise takes the first count
            // values. A mask of 10 picks inputs 1 and 3, giving a list of y and time with a count
            // of 2. The four-input kind ignores the mask.
            float list[4] = {};
            int32_t count = 0;
            for (int i = 0; i < 4; ++i)
                if ((mask >> i) & 1u)
                    list[count++] = inputs[i];
            if (count == 0) {
                fldZero(out);
                return;
            }
            r = fractalVectorNoiseN(Vector4(list[0], list[1], list[2], list[3]), amplitude, octaves, count);
        }
        for (int i = 0; i < 4; ++i)
            out[i] = r[i];
        return;
    }
    default:
        fldZero(out);
        return;
    }
}

// Groups and nodes call each other, so evaluation recurses as deep as the tree; the check limits
// that to kMaxFieldDepth.
void fldEvaluateNode(const uint8_t* node, const uint8_t* locator, bool overrideLocator, float* out, const float* p);

// Kinds 0 and 10: the children summed at p, or in the locator's space and turned back.
void fldEvaluateGroup(const uint8_t* group, const uint8_t* locator, float* out, const float* p) {
    const bool weighted = fldKindOf(group) != FIELD_GROUP;
    const uint8_t* region = weighted ? fldLink(group, kFieldRegion) : nullptr;
    fldZero(out);
    float local[4];
    const float* at = p;
    Matrix4 inverse;
    if (locator != nullptr) {
        // Positions are row vectors, so row 3 of the inverse, scaled by p[3], carries the
        // translation. A position with a fourth component of 0 would be turned but not moved.
        inverse = locatorInverse(locator);
        for (int c = 0; c < 4; ++c)
            local[c] = p[0] * inverse.at(0, c) + p[1] * inverse.at(1, c) + p[2] * inverse.at(2, c) + p[3] * inverse.at(3, c);
        at = local;
    }
    float w = 1.0f;
    if (region != nullptr) {
        // The region is tested in the group's local space, so it moves with the locator. At zero
        // weight the children are skipped, and out already holds zeros.
        w = fldRegionWeight(region, at);
        if (w == 0.0f)
            return;
    }
    float sum[4] = {}, part[4];
    const uint32_t count = fldChildCount(group);
    for (uint32_t i = 0; i < count; ++i) {
        // Children get no override, so a nested group uses its own locator, and that locator is
        // relative to the space of this group.
        fldEvaluateNode(fldChildOf(group, i), nullptr, false, part, at);
        for (int c = 0; c < 4; ++c)
            sum[c] += part[c];
    }
    if (locator != nullptr) {
        // The sum is a direction, so only the upper three rows turn it back and the translation is
        // left out. The fourth component passes through unchanged.
        const Matrix4 t = locatorTransform(locator);
        for (int c = 0; c < 3; ++c)
            out[c] = sum[0] * t.at(0, c) + sum[1] * t.at(1, c) + sum[2] * t.at(2, c);
        out[3] = sum[3];
    } else {
        std::memcpy(out, sum, sizeof sum);
    }
    if (weighted)
        for (int c = 0; c < 4; ++c)
            out[c] *= w;
}

void fldEvaluateNode(const uint8_t* node, const uint8_t* locator, bool overrideLocator, float* out, const float* p) {
    const int32_t kind = fldKindOf(node);
    if (fldIsGroupKind(kind)) {
        // With the override on, a null locator means no transform at all; the group's own locator
        // is not used as a fallback.
        fldEvaluateGroup(node, overrideLocator ? locator : fldLink(node, kFieldLocator), out, p);
        return;
    }
    if (kind < FIELD_WEIGHTED) {
        fldEvaluateLeaf(node, kind, p, out);
        return;
    }
    // A weighted leaf: nothing is evaluated where its region weighs nothing.
    const uint8_t* region = fldLink(node, kFieldRegion);
    const float w = region != nullptr ? fldRegionWeight(region, p) : 0.0f;
    if (w == 0.0f) {
        fldZero(out);
        return;
    }
    fldEvaluateLeaf(node, kind - FIELD_WEIGHTED, p, out);
    for (int c = 0; c < 4; ++c)
        out[c] *= w;
}

// Null both for a group without an owner link and for a block that has no owning effect.
const S_EFFECT_ATTACH_LIST* fldOwnerAttachList(const uint8_t* group) {
    const auto* system = reinterpret_cast<const S_PARTICLE_SYSTEM*>(fldLink(group, kFieldOwner));
    return system != nullptr && system->owner != nullptr ? system->owner->getAttachList() : nullptr;
}

// The bytes the node's weight region may reach: the owning block, else the node itself.
S_PARTICLE_SPAN fldSpanOf(const uint8_t* node, const S_PARTICLE_SYSTEM* system) {
    if (system != nullptr) {
        const auto* begin = reinterpret_cast<const uint8_t*>(system);
        return {begin, begin + system->length};
    }
    return {node, node + ew::loadU32(node)};
}

void fldBindNodeRegion(uint8_t* node, const S_PARTICLE_SPAN& span) {
    // The first call binds the region, and later resets only refresh it, so a region keeps the row
    // it was bound to for as long as its pointer slot is set.
    uint8_t* region = fldLink(node, kFieldRegion);
    if (region == nullptr)
        return;
    if (loadPointer(region + 8) == nullptr) {
        // Blocks are verified (and their regions bound) before they are used; a region that still
        // fails stays unbound and weighs nothing.
        bindWeightRegion(region, node, ew::loadU32(node), span, nullptr);
    } else {
        updateWeightRegion(region, node);
    }
}

void fldResetNode(uint8_t* node, const S_PARTICLE_SPAN& span);

// Binding, the kind's reset, clock and restart mark of a child (or of a set at its top).
void fldResetChild(uint8_t* node, const S_PARTICLE_SPAN& span) {
    // Modules and the region are bound before anything steps the node, because steps apply modules
    // without binding them and skip regions that have no row. One span is handed down the whole
    // tree, so nested regions are bound against the same block.
    const uint32_t modules = ew::loadU32(node + kFieldModuleCount);
    for (uint32_t i = 0; i < modules; ++i)
        bindModule(fldLink(fldLink(node, kFieldModules), 4 * i));
    fldBindNodeRegion(node, span);
    fldResetNode(node, span);
    ew::storeFloat(node + kFieldElapsed, 0.0f);
    ew::store32(node + kFieldRestart, 1);
}

void fldResetNode(uint8_t* node, const S_PARTICLE_SPAN& span) {
    const int32_t kind = fldKindOf(node);
    if (fldIsGroupKind(kind)) {
        // Attach points are cleared before the children reset and resolved again afterwards, and
        // only when the group links to an owner. Without one, the next update places the locator.
        uint8_t* locator = fldLink(node, kFieldLocator);
        if (locator != nullptr)
            resetAttachPoints(locator);
        for (uint32_t i = 0; i < fldChildCount(node); ++i)
            fldResetChild(fldChildOf(node, i), span);
        if (locator != nullptr && fldLink(node, kFieldOwner) != nullptr)
            resolveAttachPoints(locator, fldOwnerAttachList(node));
        return;
    }
    const int32_t base = fldBaseKind(kind);
    // The noise kinds need their table filled before the first evaluation. The two kinds use
    // different tables, and the fixed seed gives the same field on each run.
    if (base == FIELD_NOISE)
        seedVectorNoiseTable(0);
    else if (base == FIELD_NOISE4)
        seedValueNoiseTable(0);
    // Only the animatable values go back to their initial copies. Octave counts and axis masks
    // appear in no run and keep whatever the record holds.
    const fldFieldValues& values = kFldLeafValues[base];
    for (int r = 0; r < values.count; ++r)
        std::memmove(node + values.runs[r].current, node + values.runs[r].initial, values.runs[r].bytes);
}

void fldStepChild(uint8_t* child, uint8_t* group, float dt) {
    // Modules run first so that the region and any nested group are updated from this step's
    // values. The clock advances last: after a reset, two steps of 0.5 run their modules with the
    // clock at 0 and 0.5 and leave it at 1.0.
    const uint32_t modules = ew::loadU32(child + kFieldModuleCount);
    for (uint32_t i = 0; i < modules; ++i)
        applyModule(fldLink(fldLink(child, kFieldModules), 4 * i), child, group, dt);
    if (uint8_t* region = fldLink(child, kFieldRegion); region != nullptr && loadPointer(region + 8) != nullptr)
        updateWeightRegion(region, child);
    updateField(child, dt);
    ew::storeFloat(child + kFieldElapsed, fldF(child, kFieldElapsed) + dt);
}

void fldResetSet(uint8_t* set, const S_PARTICLE_SYSTEM* system) { fldResetChild(set, fldSpanOf(set, system)); }

// ---- checks ----

class fldFieldCheck {
public:
    // The claimed ranges live as long as the object, so nodes checked through one instance may not
    // overlap even when they belong to different trees. The block is taken as const, yet binding
    // regions writes into it, so its memory must be writable.
    fldFieldCheck(const uint8_t* block, uint32_t length, std::string* error) : m_block(block), m_length(length), m_error(error) {}

    bool fail(const std::string& message) const {
        if (m_error != nullptr)
            *m_error = message;
        return false;
    }
    // The block offset a link at `at` leads to; -1 for none, -2 outside the block.
    int64_t target(int64_t at) const {
        // The link itself must already be known to lie inside the block. A link at 40 holding -40
        // leads to offset 0, which is a valid target and not the same as none.
        const int32_t value = ew::load32(m_block + at);
        if (value == 0)
            return -1;
        const int64_t to = at + value;
        return to >= 0 && to < int64_t(m_length) ? to : -2;
    }

    bool node(int64_t at, int64_t parentAt, uint32_t parentBytes, int depth, const std::string& name) {
        // The top node has depth 0. The limit bounds this walk and also the recursion of later
        // resets, updates and evaluations.
        if (depth > kMaxFieldDepth)
            return fail(name + ": field tree deeper than " + std::to_string(kMaxFieldDepth));
        // Eight bytes have to be there so that the size and the kind can be read before the size
        // has been checked.
        if (at < 0 || at % 4 != 0 || at + 8 > int64_t(m_length))
            return fail(name + " lies outside the block");
        const uint8_t* n = m_block + at;
        const int32_t kind = fldKindOf(n);
        if (kind < 0 || kind >= kFieldKinds)
            return fail(name + " has kind " + std::to_string(kind) + " outside 0 to 19");
        const uint32_t bytes = ew::loadU32(n);
        uint32_t least = fieldNodeBytes(kind);
        // The clamp keeps a huge child count from wrapping the product. In a block of 1000 bytes a
        // count of 0x40000001 would add only 4; clamped, it adds 4000 and the size test below
        // refuses the node.
        if (bytes >= least && fldIsGroupKind(kind))
            least += 4 * std::min<uint32_t>(fldChildCount(n), m_length);
        if (bytes < least || at + int64_t(bytes) > int64_t(m_length))
            return fail(name + " of " + std::to_string(bytes) + " bytes is shorter than its kind's " + std::to_string(least) +
                        " or runs past the block");
        // Resets and steps write into a node's own fields (its kind's least bytes with the child
        // links; a group's size also covers its children): two nodes sharing those (or one node
        // reached twice) would overwrite each other's kinds and links after this check.
        if (!claim(at, at + int64_t(least)))
            return fail(name + " shares bytes with another field record");
        const int32_t base = fldBaseKind(kind);
        if (base == FIELD_NOISE || base == FIELD_NOISE4) {
            if (ew::loadU32(n + 104) > kMaxFieldOctaves)
                return fail(name + " asks for " + std::to_string(ew::loadU32(n + 104)) + " noise octaves");
            if (base == FIELD_NOISE && ew::loadU32(n + 108) > 15)
                return fail(name + " has an axis mask past four axes");
        }
        const uint32_t modules = ew::loadU32(n + kFieldModuleCount);
        if (modules != 0) {
            // The table's links are relative to their own slots, so both the table and each target
            // have to be resolved against the block. The 64-bit product keeps a large module count
            // from wrapping.
            const int64_t table = target(at + kFieldModules);
            if (table < 0 || table % 4 != 0 || table + 4 * int64_t(modules) > int64_t(m_length))
                return fail(name + " has a module table outside the block");
            if (!claim(table, table + 4 * int64_t(modules)))
                return fail(name + " has a module table that shares bytes with another field record");
            for (uint32_t i = 0; i < modules; ++i) {
                const int64_t module = target(table + 4 * i);
                std::string why;
                // A top node stands in as its own parent, matching updateFieldSet, which passes
                // the set as both node and parent when it applies modules.
                if (module < 0 || !verifyFieldNodeModule(m_block, m_length, module, at, bytes,
                                                         parentAt >= 0 ? parentBytes : bytes, kFldValuesEnd[base], &why))
                    return fail(name + " module " + std::to_string(i) + ": " + (module < 0 ? "outside the block" : why));
                // Binding marks the module in its own bytes.
                if (!claim(module, module + ew::loadU32(m_block + module)))
                    return fail(name + " module " + std::to_string(i) + " shares bytes with another field record");
            }
        }
        const int64_t region = target(at + kFieldRegion);
        if (region == -2)
            return fail(name + " has a weight region outside the block");
        // A weighted kind scales by its region's weight: without one a leaf would weigh nothing
        // and a group everything.
        if (region == -1 && kind >= FIELD_WEIGHTED)
            return fail(name + " is weighted but names no weight region");
        if (region >= 0) {
            std::string why;
            const S_PARTICLE_SPAN span{m_block, m_block + m_length};
            if (region % 4 != 0 || region + 16 > int64_t(m_length))
                return fail(name + " has a weight region outside the block");
            // Binding and the frame's updates write into every record of the tree, and the
            // records hold rows, links and expressions: none may share bytes with another record.
            bool shared = false;
            // The flag tells apart the two ways the record walk can fail, a refused claim or a
            // malformed record, so that the right message is given.
            const auto claimRecord = [&](const uint8_t* record, uint64_t size) {
                shared = !claim(record - m_block, record - m_block + int64_t(size));
                return !shared;
            };
            if (!checkWeightRegionRecords(m_block + region, bytes, span, &why, claimRecord))
                return fail(name + (shared ? " has a weight region that shares bytes with another field record"
                                           : " weight region: " + why));
            // This writes into the block, so it comes after every record of the tree has been
            // claimed. From then on resets find the row set and only refresh the region.
            if (!bindWeightRegion(const_cast<uint8_t*>(m_block + region), n, bytes, span, &why))
                return fail(name + " weight region: " + why);
        }
        if (!fldIsGroupKind(kind))
            return true;
        const int64_t locator = target(at + kFieldLocator);
        if (locator == -2 || (locator >= 0 && (locator % 4 != 0 || locator + kLocatorBytes > int64_t(m_length))))
            return fail(name + " has a locator outside the block");
        if (locator >= 0 && getLocatorKind(m_block + locator) >= kLocatorKinds)
            return fail(name + " has a locator of kind " + std::to_string(getLocatorKind(m_block + locator)));
        // Every frame rewrites the locator's placement.
        if (locator >= 0 && !claim(locator, locator + kLocatorBytes))
            return fail(name + " has a locator that shares bytes with another field record");
        // The owner link is later read as the particle system itself, so only the start of the
        // block, offset 0, or no link at all is accepted.
        const int64_t owner = target(at + kFieldOwner);
        if (owner != -1 && owner != 0)
            return fail(name + " names an owner that is not its block");
        // An empty child slot resolves to -1 and is refused as lying outside the block. Names grow
        // on the way down, as in "field set 0 child 2 child 1", so a message gives the path to the
        // bad node.
        for (uint32_t i = 0; i < fldChildCount(n); ++i)
            if (!node(target(at + kFieldChildren + 4 * i), at, bytes, depth + 1, name + " child " + std::to_string(i)))
                return false;
        return true;
    }

private:
    // Records [begin, end) as a node's bytes; false when it meets a node already seen.
    bool claim(int64_t begin, int64_t end) {
        // Accepted ranges never overlap, so only the two neighbours of begin need a look. After
        // [0, 48) a claim of [48, 96) passes because the ranges merely touch, while [40, 60) fails
        // because the earlier range ends past 40.
        auto next = m_claimed.lower_bound(begin);
        if (next != m_claimed.end() && next->first < end)
            return false;
        if (next != m_claimed.begin() && std::prev(next)->second > begin)
            return false;
        m_claimed.emplace(begin, end);
        return true;
    }

    const uint8_t* m_block;
    uint32_t m_length;
    std::string* m_error;
    // Begin offset to end offset of each accepted range, kept disjoint by claim.
    std::map<int64_t, int64_t> m_claimed;
};

} // namespace

// Weighted kinds need the same bytes as their base kind. A kind out of range gives 0.
uint32_t fieldNodeBytes(int32_t kind) { return kind >= 0 && kind < kFieldKinds ? kFldBaseBytes[fldBaseKind(kind)] : 0; }

void evaluateField(const uint8_t* node, float out[4], const float position[4]) {
    fldEvaluateNode(node, nullptr, false, out, position);
}

// The given locator replaces only that of the top group; nested groups keep theirs, and a leaf
// ignores it.
void evaluateFieldBound(const uint8_t* node, const uint8_t* locator, float out[4], const float position[4]) {
    fldEvaluateNode(node, locator, true, out, position);
}

// Goes straight to the kind's reset, so the node's own modules, region, clock and restart mark
// stay as they are, while children of a group get the full reset.
void resetField(uint8_t* node) { fldResetNode(node, fldSpanOf(node, nullptr)); }

// Does nothing for a leaf, whose modules and clock are handled by whoever steps it. For a group,
// attach points take precedence: the locator is recomputed from dt only when resolving them
// reports false. The locator is placed before the children step.
void updateField(uint8_t* node, float dt) {
    if (!fldIsGroupKind(fldKindOf(node)))
        return;
    if (uint8_t* locator = fldLink(node, kFieldLocator)) {
        if (!resolveAttachPoints(locator, fldLink(node, kFieldOwner) != nullptr ? fldOwnerAttachList(node) : nullptr))
            recompute(locator, dt);
    }
    for (uint32_t i = 0; i < fldChildCount(node); ++i)
        fldStepChild(fldChildOf(node, i), node, dt);
}

// Without a system, the set's own size bounds what its regions may reach.
void initFieldSet(uint8_t* set, S_PARTICLE_SYSTEM* system) { fldResetSet(set, system); }

// Same order as a child's step, but with the set acting as its own parent since no group stands
// above it.
void updateFieldSet(uint8_t* set, float dt) {
    const uint32_t modules = ew::loadU32(set + kFieldModuleCount);
    for (uint32_t i = 0; i < modules; ++i)
        applyModule(fldLink(fldLink(set, kFieldModules), 4 * i), set, set, dt);
    if (uint8_t* region = fldLink(set, kFieldRegion); region != nullptr && loadPointer(region + 8) != nullptr)
        updateWeightRegion(region, set);
    updateField(set, dt);
    ew::storeFloat(set + kFieldElapsed, fldF(set, kFieldElapsed) + dt);
}

void handleFieldSetMessage(uint8_t* set, uint32_t command, uint64_t* value) {
    // Command 1 restarts the set, using its owner link to find the block. Command 6 carries the
    // address of a request in *value and is dropped when that is zero, when there is no locator or
    // while the parameter lock is set. Other commands are ignored.
    if (command == 1) {
        fldResetSet(set, reinterpret_cast<const S_PARTICLE_SYSTEM*>(fldLink(set, kFieldOwner)));
    } else if (command == 6 && value != nullptr && *value != 0 && fldLink(set, kFieldLocator) != nullptr &&
               ew::loadU32(set + kFieldParameterLock) == 0) {
        setFieldSetParameter(set, reinterpret_cast<S_PARAMETER_REQUEST*>(uintptr_t(*value)));
    }
}

void setFieldSetParameter(uint8_t* set, S_PARAMETER_REQUEST* request) {
    uint8_t* locator = fldLink(set, kFieldLocator);
    if (locator == nullptr || request->id < 17 || request->id > 20)
        return;
    // Ids 17 to 20 map to four consecutive integers in the locator, so id 19 lands 8 bytes past
    // kLocatorIndexA. Attach points are then resolved at once rather than at the next update.
    deliverParameter(request, locator + kLocatorIndexA + 4 * uint32_t(request->id - 17), kParameterTypeInteger);
    if (fldLink(set, kFieldOwner) != nullptr)
        resolveAttachPoints(locator, fldOwnerAttachList(set));
}

bool verifyFieldNode(const uint8_t* block, uint32_t length, int64_t at, std::string* error) {
    fldFieldCheck check(block, length, error);
    return check.node(at, -1, 0, 0, "field node");
}

bool verifyParticleFieldSets(const uint8_t* block, uint32_t length, std::string* error) {
    fldFieldCheck check(block, length, error);
    const auto* system = reinterpret_cast<const S_PARTICLE_SYSTEM*>(block);
    const uint32_t count = particleListCount(system, ParticleList::FieldSets);
    for (uint32_t i = 0; i < count; ++i) {
        const int64_t at = particleElement(const_cast<S_PARTICLE_SYSTEM*>(system), ParticleList::FieldSets, i) - block;
        const std::string name = "field set " + std::to_string(i);
        // A set must be a group, plain or weighted, since updateField does nothing for a leaf. One
        // check object serves the whole loop, so sets that share bytes are refused too.
        if (at + 8 > int64_t(length) || !fldIsGroupKind(fldKindOf(block + at)))
            return check.fail(name + " is not a group");
        if (!check.node(at, -1, 0, 0, name))
            return false;
    }
    return true;
}

} // namespace vxgl
