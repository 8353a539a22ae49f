// Vector sources: field evaluation in the particle's spaces, field lists, the external slots and
// the checks of source records.
#include "vxgl/effect/VectorSource.h"

#include "VectorSourceRecords.h"

#include <algorithm>
#include <cstring>

#include "ParticleAccess.h"
#include "vxgl/effect/EffectWords.h"
#include "vxgl/effect/ParticleField.h"

namespace vxgl {
namespace {

namespace ew = effectwords;
namespace pa = particleaccess;

// Sub-sources nest at most this deep.
constexpr int kSrcMaxSourceDepth = 8;

} // namespace

namespace vectorslotrecords {

// One row per slot, so changing the context of one slot leaves the others alone. While a row is
// zero, its slot adds nothing to a particle.
float g_srcZeroContexts[kVectorSlots][4] = {};

// Ignores the position and returns the same vector everywhere. The context must point to at least
// four floats.
void srcCopyContext(float out[4], const float*, void* context) { std::memcpy(out, context, 16); }

// Every slot starts with a provider, which matters because srcEvaluateSlot calls it without a null
// test.
srcVectorSlot g_srcSlots[kVectorSlots] = {{srcCopyContext, g_srcZeroContexts[0]},
                                    {srcCopyContext, g_srcZeroContexts[1]},
                                    {srcCopyContext, g_srcZeroContexts[2]},
                                    {srcCopyContext, g_srcZeroContexts[3]}};

} // namespace vectorslotrecords

namespace {

using vectorslotrecords::g_srcSlots;
using vectorslotrecords::srcVectorSlot;

int32_t srcKindOf(const uint8_t* source) { return ew::load32(source + kSourceKind); }

// Links are signed byte offsets from the link itself, not from the source: a link at byte 16
// holding 40 leads to byte 56 of the source. Zero means no field.
const uint8_t* srcFieldAt(const uint8_t* source, uint32_t at) {
    const int32_t value = ew::load32(source + at);
    return value == 0 ? nullptr : source + at + value;
}

void srcAdd4(float* a, const float* b) {
    for (int i = 0; i < 4; ++i)
        a[i] += b[i];
}

// One field node at x, bound to the locator or free.
void srcEvalOne(const uint8_t* field, bool bound, const uint8_t* parent, const float* x, float* out) {
    // A missing field counts as the zero vector, so out is written in either case and a sum over a
    // list is not disturbed.
    if (field == nullptr) {
        out[0] = out[1] = out[2] = out[3] = 0.0f;
        return;
    }
    if (bound)
        evaluateFieldBound(field, parent, out, x);
    else
        evaluateField(field, out, x);
}

// Entries [from, to) of the field list at x, summed into out.
void srcSumList(const uint8_t* source, uint32_t from, uint32_t to, bool bound, const uint8_t* parent, const float* x,
             float* out) {
    // Each entry is evaluated into a scratch vector because an evaluation overwrites its output.
    // The caller must clear out beforehand; an empty or reversed range adds nothing.
    float part[4];
    for (uint32_t i = from; i < to; ++i) {
        srcEvalOne(srcFieldAt(source, kSourceFieldList + 4 * i), bound, parent, x, part);
        srcAdd4(out, part);
    }
}

// p is the simulation position and q the world position. The parent can be null, as the kind 9
// case allows for.
struct srcSourceInputs {
    float p[4];
    float q[4];
    float frame[12];
    const uint8_t* parent;
};

srcSourceInputs srcReadInputs(const uint8_t* node, const uint8_t* particle) {
    srcSourceInputs in;
    pa::readVector(node, particle, kFieldIdSimulationPosition, in.p);
    pa::readVector(node, particle, kFieldIdWorldPosition, in.q);
    pa::readFrame(node, particle, kFieldIdFrame, in.frame);
    in.parent = pa::parentLocator(node, particle, kFieldIdParent);
    return in;
}

// The row table sends kinds 0 to 3 and 7 to 9 here. A new kind routed here needs its own case,
// since the default leaves out unwritten.
void srcEvaluateSingle(const uint8_t* s, const uint8_t* node, const uint8_t* particle, float* out) {
    const uint8_t* field = srcFieldAt(s, kSourceField);
    if (srcKindOf(s) == 0) {
        // The common case reads the simulation position only.
        float p[4];
        pa::readVector(node, particle, kFieldIdSimulationPosition, p);
        srcEvalOne(field, false, nullptr, p, out);
        return;
    }
    const srcSourceInputs in = srcReadInputs(node, particle);
    switch (srcKindOf(s)) {
    case 1:
    case 2:
    case 3:
        // Sampled at the world position, then turned: kind 1 by the parent's inverse, kind 2 by
        // the frame, kind 3 by both. The parent's turn comes first, and swapping the two would
        // change the result of kind 3.
        srcEvalOne(field, false, nullptr, in.q, out);
        if (srcKindOf(s) != 2)
            pa::turnByParentInverse(out, in.parent);
        if (srcKindOf(s) != 1)
            pa::turnByRows(out, in.frame);
        break;
    // Field and position are both used as they stand here, so the result is not turned.
    case 7:
        srcEvalOne(field, true, in.parent, in.p, out);
        break;
    case 8:
        srcEvalOne(field, true, in.parent, in.q, out);
        pa::turnByRows(out, in.frame);
        break;
    // Carries the world position through the parent's inverse as a row vector and evaluates the
    // field free at that point, where kind 8 passes the locator to the field instead. Without a
    // parent the world position is used unchanged.
    case 9: {
        float local[4];
        std::memcpy(local, in.q, sizeof local);
        if (in.parent != nullptr) {
            const Matrix4 l = locatorInverse(in.parent);
            for (int c = 0; c < 4; ++c)
                local[c] = in.q[0] * l.at(0, c) + in.q[1] * l.at(1, c) + in.q[2] * l.at(2, c) + in.q[3] * l.at(3, c);
        }
        srcEvalOne(field, false, nullptr, local, out);
        pa::turnByRows(out, in.frame);
        break;
    }
    default:
        break;
    }
}

void srcEvaluateList(const uint8_t* s, const uint8_t* node, const uint8_t* particle, float* out) {
    const srcSourceInputs in = srcReadInputs(node, particle);
    const int32_t kind = srcKindOf(s);
    // These are end indices into one list, not lengths. With 2, 3 and 5 the groups are entries 0
    // to 1, entry 2, and entries 3 to 4.
    const uint32_t k1 = ew::loadU32(s + kSourceCountFirst);
    const uint32_t k2 = ew::loadU32(s + kSourceCountSecond);
    const uint32_t k3 = ew::loadU32(s + kSourceCountThird);
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    // Both groups are taken at the simulation position, so nothing is turned and the third count
    // is not used.
    if (kind == 10) {
        srcSumList(s, 0, k1, false, nullptr, in.p, out);
        srcSumList(s, k1, k2, true, in.parent, in.p, out);
        return;
    }
    srcSumList(s, 0, k1, false, nullptr, in.p, out);
    float second[4] = {};
    // Kinds 4 to 6 have no bound group: the second count is ignored and the free entries run from
    // the first to the third.
    if (kind <= 6) {
        if (k1 >= k3)
            return;
        srcSumList(s, k1, k3, false, nullptr, in.q, second);
    } else {
        srcSumList(s, k1, k2, true, in.parent, in.q, second);
        srcSumList(s, k2, k3, false, nullptr, in.q, second);
    }
    // Only the sum taken at the world position is turned, which is why it is kept apart from out
    // until now. Kinds 4 and 11 use the parent alone, 5 the frame alone, 6 and 12 both.
    if (kind != 5)
        pa::turnByParentInverse(second, in.parent);
    if (kind == 5 || kind == 6 || kind == 12)
        pa::turnByRows(second, in.frame);
    srcAdd4(out, second);
}

void srcEvaluateSlot(const uint8_t* s, const uint8_t* node, const uint8_t* particle, float* out) {
    const int32_t kind = srcKindOf(s);
    // Kinds 17 to 20 repeat 13 to 16 with a sub-source added, so kind 19 turns its result like 15.
    // Base 13 is not turned at all.
    const int32_t base = kind >= 17 ? kind - 4 : kind;
    float q[4];
    pa::readVector(node, particle, kFieldIdWorldPosition, q);
    // Slot indices are checked with the record; the mask keeps a stray one inside the table.
    const srcVectorSlot& slot = g_srcSlots[ew::loadU32(s + kSourceSlot) & (kVectorSlots - 1)];
    slot.provider(out, q, slot.context);
    if (base == 14 || base == 16)
        pa::turnByParentInverse(out, pa::parentLocator(node, particle, kFieldIdParent));
    if (base == 15 || base == 16) {
        float frame[12];
        pa::readFrame(node, particle, kFieldIdFrame, frame);
        pa::turnByRows(out, frame);
    }
    // Added after the turns, because the sub-source has already applied those of its own kind. Its
    // row pointer must have been bound first, which srcInitWithSubSource does.
    if (kind >= 17) {
        float sub[4];
        evaluateVectorSource(s + kSourceSubSource, node, particle, sub);
        srcAdd4(out, sub);
    }
}

void srcInitNothing(uint8_t*) {}
// Binding the sub-source runs its own init in turn, so a whole chain of nested sources is bound
// from the outermost one.
void srcInitWithSubSource(uint8_t* source) { bindVectorSource(source + kSourceSubSource); }

constexpr S_VECTOR_SOURCE_OPS kSrcSingle = {srcInitNothing, srcEvaluateSingle};
constexpr S_VECTOR_SOURCE_OPS kSrcList = {srcInitNothing, srcEvaluateList};
constexpr S_VECTOR_SOURCE_OPS kSrcSlot = {srcInitNothing, srcEvaluateSlot};
constexpr S_VECTOR_SOURCE_OPS kSrcSlotWithSub = {srcInitWithSubSource, srcEvaluateSlot};

// Indexed directly by kind, so the order of the rows is part of the record format.
constexpr const S_VECTOR_SOURCE_OPS* kSrcSourceRows[kVectorSourceKinds] = {
    &kSrcSingle, &kSrcSingle, &kSrcSingle, &kSrcSingle, &kSrcList, &kSrcList, &kSrcList, &kSrcSingle, &kSrcSingle, &kSrcSingle, &kSrcList,
    &kSrcList, &kSrcList, &kSrcSlot, &kSrcSlot, &kSrcSlot, &kSrcSlot, &kSrcSlotWithSub, &kSrcSlotWithSub, &kSrcSlotWithSub, &kSrcSlotWithSub,
};

bool srcIsListKind(int32_t kind) { return (kind >= 4 && kind <= 6) || (kind >= 10 && kind <= 12); }

// The highest end index that srcEvaluateList can reach for the kind, leaving out the count it
// ignores. The counts need not rise: 4 and 2 for kind 10 give 4, and the second group is then
// empty. The two functions must change together.
uint32_t srcListEntries(const uint8_t* s) {
    const uint32_t k1 = ew::loadU32(s + kSourceCountFirst);
    const uint32_t k2 = ew::loadU32(s + kSourceCountSecond);
    const uint32_t k3 = ew::loadU32(s + kSourceCountThird);
    const int32_t kind = srcKindOf(s);
    if (kind == 10)
        return std::max(k1, k2);
    if (kind <= 6)
        return std::max(k1, k3);
    return std::max({k1, k2, k3});
}

// Works with 64-bit offsets so that adding 32-bit links and sizes does not wrap. The outermost
// source has depth 0, and the depth limit also bounds the recursion.
bool srcVerifySourceAt(const uint8_t* block, uint32_t length, int64_t at, int depth, std::string* error) {
    auto fail = [error](const std::string& message) {
        if (error != nullptr)
            *error = message;
        return false;
    };
    if (depth > kSrcMaxSourceDepth)
        return fail("vector sources nested more than " + std::to_string(kSrcMaxSourceDepth) + " deep");
    // These 20 bytes must be present before the kind, counts or slot can be read.
    if (at < 0 || at + 20 > int64_t(length))
        return fail("vector source outside the block");
    const uint8_t* s = block + at;
    const int32_t kind = srcKindOf(s);
    if (kind < 0 || kind >= kVectorSourceKinds)
        return fail("vector source kind " + std::to_string(kind) + " outside 0 to 20");
    // Stricter than evaluation, which takes a zero link as a zero vector: here each link in use
    // must name a field that passes its own check.
    auto field = [&](uint32_t linkAt) {
        const int32_t value = ew::load32(s + linkAt);
        std::string why;
        if (value == 0)
            return fail("vector source of kind " + std::to_string(kind) + " names no field");
        if (!verifyFieldNode(block, length, at + linkAt + value, &why))
            return fail("vector source of kind " + std::to_string(kind) + ": " + why);
        return true;
    };
    // Slot kinds hold no field links, so they are finished here, either at once or with the check
    // of the sub-source.
    if (kind >= 13) {
        if (ew::loadU32(s + kSourceSlot) >= uint32_t(kVectorSlots))
            return fail("vector source slot " + std::to_string(ew::loadU32(s + kSourceSlot)) + " outside 0 to 3");
        if (kind >= 17) {
            if (at + kSourceSubSource + 20 > int64_t(length))
                return fail("vector source without room for its sub-source");
            return srcVerifySourceAt(block, length, at + kSourceSubSource, depth + 1, error);
        }
        return true;
    }
    if (!srcIsListKind(kind))
        return field(kSourceField);
    if (at + kSourceFieldList > int64_t(length))
        return fail("vector source list outside the block");
    const uint64_t entries = srcListEntries(s);
    // The count is widened before the multiplication; in 32 bits, 0x40000000 entries times 4 would
    // wrap to 0 and pass.
    if (at + kSourceFieldList + 4 * int64_t(entries) > int64_t(length))
        return fail("vector source list of " + std::to_string(entries) + " fields runs past the block");
    for (uint32_t i = 0; i < entries; ++i)
        if (!field(kSourceFieldList + 4 * i))
            return false;
    return true;
}

} // namespace

// The kind is not checked here or in the two functions below, so it must already lie within 0 to
// 20, as verifyVectorSource ensures.
const S_VECTOR_SOURCE_OPS& vectorSourceOps(int32_t kind) { return *kSrcSourceRows[kind]; }

// Prepares any sub-source but does not store this source's own row pointer; evaluation needs
// bindVectorSource.
void initVectorSource(uint8_t* source) { kSrcSourceRows[srcKindOf(source)]->init(source); }

void bindVectorSource(uint8_t* source) {
    const S_VECTOR_SOURCE_OPS* row = kSrcSourceRows[srcKindOf(source)];
    row->init(source);
    // The pointer is written into the record itself, so the block must be writable and the source
    // has to be bound again if its kind changes.
    storePointer(source + kSourceOps, row);
}

void evaluateVectorSource(const uint8_t* source, const uint8_t* node, const uint8_t* particle, float out[4]) {
    const auto* row = static_cast<const S_VECTOR_SOURCE_OPS*>(loadPointer(source + kSourceOps));
    // A source whose row pointer is null gives the zero vector instead of a call through null.
    if (row == nullptr) {
        out[0] = out[1] = out[2] = out[3] = 0.0f;
        return;
    }
    row->evaluate(source, node, particle, out);
}

bool verifyVectorSource(const uint8_t* block, uint32_t length, int64_t at, std::string* error) {
    return srcVerifySourceAt(block, length, at, 0, error);
}

// Size of the record alone, without the field nodes its links lead to. Nested sources add up until
// one of a kind below 17 ends the chain. The counts are trusted as read, so the source should have
// been verified.
uint32_t vectorSourceBytes(const uint8_t* source) {
    const int32_t kind = srcKindOf(source);
    if (kind >= 17)
        return kSourceSubSource + vectorSourceBytes(source + kSourceSubSource);
    if (srcIsListKind(kind))
        return kSourceFieldList + 4 * srcListEntries(source);
    return 20;
}

} // namespace vxgl
