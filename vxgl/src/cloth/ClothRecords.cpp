// Reading and checking the cloth records of a model's data.
#include "vxgl/cloth/ClothRecords.h"

#include <cstring>

#include "vxgl/model/ModelData.h"

namespace vxgl {
namespace {

// A missing table counts as empty, which lets the range checks below reject any index without a
// null test of their own.
template <typename Table> uint32_t countOf(const Table* table) {
    return table != nullptr ? table->count : 0;
}

// Where each kind keeps its root bone, group count and group index pointer.
struct GroupFields {
    uint32_t countOffset;
    uint32_t pointerOffset;
};
// Indexed directly by kind, so the rows must stay in the order of the kind values. A swapped row
// would read some other field as a group count or pointer.
constexpr GroupFields kGroupFields[kClothListCount] = {
    {0x14, 0x98}, // cloth
    {12, 88},     // ponytail
    {0x0C, 0x90}, // Verlet cloth
    {12, 88},     // Verlet ponytail: a ponytail record
    {12, 216},    // skinned cloth
    {12, 240},    // Cloth2
};

// Tag of a skinned cloth's blend-weight chunk.
constexpr uint32_t kSkinnedBlendChunkTag = 0x424C5730u;

// More particles, joints or groups than any object's block could hold.
constexpr uint32_t kMaxCount = 1u << 20;

bool inRange(int32_t index, uint32_t count) {
    return index >= 0 && uint32_t(index) < count;
}
// -1 (or any negative index) means "none".
bool noneOrInRange(int32_t index, uint32_t count) {
    return index < 0 || uint32_t(index) < count;
}

// Checks one record against its model. The methods stop at the first problem, so reason names that
// one; it stays null when the record passes. Counts and pointers are tested before the loops that
// rely on them, and that order must be kept.
struct Checker {
    const CModelData* model;
    const char* reason = nullptr;

    // Returns false so that a caller can record the reason and leave in one statement, or use it
    // as the last term of a condition.
    bool fail(const char* why) {
        reason = why;
        return false;
    }

    bool groups(int kind, const void* record) {
        const ClothGroupList list = clothRecordGroups(kind, record);
        // An empty list passes before the pointer is looked at, so a record without groups may
        // leave it null.
        if (list.count == 0)
            return true;
        if (list.count > kMaxCount)
            return fail("too many collider groups");
        if (list.indices == nullptr)
            return fail("collider group list missing");
        const uint32_t groupCount = countOf(model->getCollision());
        for (uint32_t i = 0; i < list.count; ++i)
            if (list.indices[i] >= groupCount)
                return fail("collider group outside the model's groups");
        for (uint32_t i = 0; i < list.count; ++i) {
            // The loop above has proved each index in range, so the lookup cannot return null
            // here. Merging the two loops is fine only if the range test still comes first.
            const S_MODEL_COLLISION_GROUP* group = clothColliderGroup(model, list.indices[i]);
            if (group->primitiveCount != 0 && group->primitives == nullptr)
                return fail("collider group without shapes");
        }
        return true;
    }

    // Links are indices into the same array. With n = 4, a link of 3 or -1 passes and 4 fails.
    bool neighbours(const S_CLOTH_NEIGHBOR* records, uint32_t n) {
        if (n != 0 && records == nullptr)
            return fail("neighbour records missing");
        for (uint32_t i = 0; i < n; ++i) {
            const S_CLOTH_NEIGHBOR& r = records[i];
            if (!noneOrInRange(r.left, n) || !noneOrInRange(r.right, n) || !noneOrInRange(r.up, n) ||
                !noneOrInRange(r.down, n))
                return fail("neighbour outside the particles");
        }
        return true;
    }

    // Pins (or Cloth2 skins): at most four slots, each inside the palette.
    bool pins(const S_CLOTH_PIN* records, uint32_t count, uint32_t n, int32_t paletteIndex) {
        if (count > n)
            return fail("more pinned points than particles");
        if (count != 0 && records == nullptr)
            return fail("pin records missing");
        const uint32_t paletteCount = countOf(model->getBonePalettes());
        // The record's index is one less than the table position: -1 means entry 0. The sum is
        // widened to 64 bits because adding 1 to the largest int32 would overflow.
        if (int64_t(paletteIndex) + 1 < 0 || int64_t(paletteIndex) + 1 >= int64_t(paletteCount)) {
            // A sheet without pins needs no palette, so a negative index is accepted here even
            // when the model has no palettes. An index of 0 or more claims a palette and must find
            // it.
            if (count != 0 || paletteIndex >= 0)
                return fail("palette outside the model's palettes");
            return true;
        }
        const S_MODEL_PALETTE* palette = clothPalette(model, paletteIndex);
        // A null palette counts as having no entries, so a pin that lists a bone fails the test
        // below instead of reading through it.
        const uint32_t entries = palette != nullptr ? palette->entryCount : 0;
        for (uint32_t i = 0; i < count; ++i) {
            const S_CLOTH_PIN& pin = records[i];
            // Must precede the slot loop: clothBlendPinMatrix later walks bone and weight up to
            // boneCount, and a pin has only four slots.
            if (pin.boneCount > 4)
                return fail("more than four bones on a pinned point");
            for (uint32_t b = 0; b < pin.boneCount; ++b)
                if (pin.bone[b] >= entries)
                    return fail("pinned point's bone outside the palette");
        }
        return true;
    }

    bool rest(const void* positions, uint32_t n) {
        return n == 0 || positions != nullptr || fail("rest positions missing");
    }

    bool cloth(const void* r) {
        const uint32_t n = clothRecordWord(r, 0x04), pinned = clothRecordWord(r, 0x08);
        // Two counts share one array of chain starts, so they are added. In 64 bits 0xFFFFFFFF + 1
        // stays above the limit; in 32 bits it would wrap to 0 and pass.
        const uint64_t chains = uint64_t(clothRecordWord(r, 0x0C)) + clothRecordWord(r, 0x10);
        if (n > kClothSheetMaxPoints)
            return fail("more points than a sheet can index");
        if (chains > kMaxCount)
            return fail("too many chains");
        // The order matters: neighbours and pins use n as their bound, and the first failure ends
        // the chain with its own reason kept.
        if (!rest(clothRecordPointer<void>(r, 0x78), n) ||
            !neighbours(clothRecordPointer<S_CLOTH_NEIGHBOR>(r, 0x80), n) ||
            !pins(clothRecordPointer<S_CLOTH_PIN>(r, 0x88), pinned, n, int32_t(clothRecordWord(r, 0x20))))
            return false;
        const int32_t* starts = clothRecordPointer<int32_t>(r, 0x90);
        if (chains != 0 && starts == nullptr)
            return fail("chain starts missing");
        for (uint64_t i = 0; i < chains; ++i)
            if (!inRange(starts[i], n))
                return fail("chain start outside the particles");
        return groups(kClothKindCloth, r);
    }

    // Shares the cloth layout for rest positions, neighbours and pins, but its palette index sits
    // at 0x10, where a cloth record keeps its second chain count.
    bool verlet(const void* r) {
        const uint32_t n = clothRecordWord(r, 0x04), pinned = clothRecordWord(r, 0x08);
        return rest(clothRecordPointer<void>(r, 0x78), n) &&
               neighbours(clothRecordPointer<S_CLOTH_NEIGHBOR>(r, 0x80), n) &&
               pins(clothRecordPointer<S_CLOTH_PIN>(r, 0x88), pinned, n, int32_t(clothRecordWord(r, 0x10))) &&
               groups(kClothKindVerletCloth, r);
    }

    bool ponytail(const void* r) {
        const uint32_t joints = clothRecordWord(r, 8);
        if (joints == 0)
            return fail("no joints");
        if (joints > kMaxCount)
            return fail("too many joints");
        float stepRate;
        std::memcpy(&stepRate, static_cast<const uint8_t*>(r) + 48, 4);
        // The float at 48 is multiplied by the byte at 52, and the product has to be positive: 60
        // times 2 passes, 60 times 0 fails. Writing the test as a negated comparison also refuses
        // NaN, which a plain "<= 0" would let through.
        if (!(stepRate * float(static_cast<const uint8_t*>(r)[52]) > 0.0f))
            return fail("step rate not above 0");
        if (joints != 0 && clothRecordPointer<S_PONYTAIL_JOINT>(r, 80) == nullptr)
            return fail("joint entries missing");
        return groups(kClothKindPonytail, r);
    }

    bool skinned(const void* r) {
        const uint32_t n = clothRecordWord(r, 4), skins = clothRecordWord(r, 16),
                       ranges = clothRecordWord(r, 28);
        if (n > kMaxCount)
            return fail("too many particles");
        if (!rest(clothRecordPointer<void>(r, 192), n))
            return false;
        const auto* particles = clothRecordPointer<S_SKINNED_CLOTH_PARTICLE>(r, 200);
        // The array at 208 lists one driven bone per particle; CClothRecordObject reads it with
        // the same count, so both arrays are required as soon as there are particles.
        if (n != 0 && (particles == nullptr || clothRecordPointer<int32_t>(r, 208) == nullptr))
            return fail("particle records missing");
        for (uint32_t i = 0; i < n; ++i) {
            const S_SKINNED_CLOTH_PARTICLE& p = particles[i];
            // The four links are optional, so negative values pass. A link at or above n would
            // lead outside the particle array.
            if (!noneOrInRange(p.acrossNext, n) || !noneOrInRange(p.acrossPrev, n) ||
                !noneOrInRange(p.parent, n) || !noneOrInRange(p.child, n))
                return fail("particle link outside the particles");
        }
        const auto* skin = clothRecordPointer<S_SKINNED_CLOTH_SKIN>(r, 224);
        if (skins != 0 && skin == nullptr)
            return fail("skin records missing");
        for (uint32_t i = 0; i < skins; ++i) {
            if (skin[i].particle >= n || skin[i].sourceCount > 4)
                return fail("skin record outside the particles");
            for (uint32_t s = 0; s < skin[i].sourceCount; ++s)
                if (!(skin[i].weight[s] > 0.0f) && !inRange(skin[i].source[s], n))
                    return fail("skin source particle outside the particles");
        }
        const uint32_t* range = clothRecordPointer<uint32_t>(r, 248);
        if (ranges != 0 && range == nullptr)
            return fail("ranges missing");
        // A range is an inclusive pair, first and last. With n = 10, {3, 9} passes, {3, 10} runs
        // past the end and {5, 4} is reversed.
        for (uint32_t i = 0; i < ranges; ++i)
            if (range[2 * i] > range[2 * i + 1] || range[2 * i + 1] >= n)
                return fail("range outside the particles");
        // The step runs 1 / step rate seconds per sub-step.
        float stepRate;
        std::memcpy(&stepRate, static_cast<const uint8_t*>(r) + 48 + 56, 4);
        // The rate is used as a divisor, so zero must be refused; the negated form refuses NaN as
        // well.
        if (!(stepRate > 0.0f))
            return fail("step rate not above 0");
        // Chunks: 16-byte entries {tag, offset}; a blend-weight chunk holds one float per particle.
        const uint32_t chunks = clothRecordWord(r, 20), dataBytes = clothRecordWord(r, 24);
        const auto* table = clothRecordPointer<uint8_t>(r, 232);
        const auto* data = clothRecordPointer<uint8_t>(r, 240);
        if (chunks != 0 && (table == nullptr || (dataBytes != 0 && data == nullptr)))
            return fail("chunks missing");
        for (uint32_t c = 0; c < chunks; ++c) {
            const uint32_t tag = clothRecordWord(table + 16 * c, 0), offset = clothRecordWord(table + 16 * c, 4);
            // Only the blend-weight chunk has a known size here. Other tags count as 0 bytes, so
            // for them just the offset is checked.
            const uint64_t bytes = tag == kSkinnedBlendChunkTag ? uint64_t(n) * 4u : 0u;
            // With 100 particles, a blend chunk at offset 16 needs 416 data bytes. The sum is made
            // in 64 bits so a huge offset cannot wrap to a small one, and the offset must be a
            // multiple of 4 for the floats.
            if (uint64_t(offset) + bytes > dataBytes || (bytes != 0 && data == nullptr) || (offset & 3u) != 0)
                return fail("chunk outside its data");
        }
        return groups(kClothKindSkinned, r);
    }

    bool cloth2(const void* r) {
        const uint32_t n = clothRecordWord(r, 4), pinned = clothRecordWord(r, 8);
        if (n > kMaxCount)
            return fail("too many particles");
        const auto* skins = clothRecordPointer<S_CLOTH2_SKIN>(r, 232);
        if (!rest(clothRecordPointer<void>(r, 216), n) || !neighbours(clothRecordPointer<S_CLOTH_NEIGHBOR>(r, 224), n) ||
            !pins(skins, pinned, n, int32_t(clothRecordWord(r, 16))))
            return false;
        // A skin with fewer than two influences takes its first slot whatever its count says.
        const S_MODEL_PALETTE* palette = clothPalette(model, int32_t(clothRecordWord(r, 16)));
        // The slot loop in pins does nothing for a count of 0, yet clothBlendPinMatrix still reads
        // bone[0]. A skin with boneCount 0 and bone[0] = 7 in a palette of 5 entries is therefore
        // refused here.
        for (uint32_t i = 0; i < pinned && palette != nullptr; ++i)
            if (skins[i].boneCount < 2 && skins[i].bone[0] >= palette->entryCount)
                return fail("pinned point's bone outside the palette");
        return groups(kClothKindCloth2, r);
    }
};

} // namespace

uint32_t clothRecordCount(const CModelData* model, int kind) {
    if (model == nullptr)
        return 0;
    switch (kind) {
    case kClothKindCloth:
        return countOf(model->getCloth());
    case kClothKindPonytail:
        return countOf(model->getClothSprings());
    case kClothKindVerletCloth:
        return countOf(model->getClothV());
    case kClothKindSkinned:
        return countOf(model->getClothS());
    case kClothKindCloth2:
        return countOf(model->getClothType3());
    // The Verlet ponytail has no case, so it counts as 0 like an unknown kind, and clothRecord
    // answers null for it.
    default:
        return 0;
    }
}

const void* clothRecord(const CModelData* model, int kind, uint32_t index) {
    // This test also covers a null model and a missing table, since both count as 0. That is why
    // the cases below use the tables without checking them.
    if (index >= clothRecordCount(model, kind))
        return nullptr;
    switch (kind) {
    case kClothKindCloth:
        return &model->getCloth()->entries()[index];
    case kClothKindPonytail:
        return &model->getClothSprings()->entries()[index];
    case kClothKindVerletCloth:
        return &model->getClothV()->entries()[index];
    case kClothKindSkinned:
        return &model->getClothS()->entries()[index];
    case kClothKindCloth2:
        return &model->getClothType3()->entries()[index];
    default:
        return nullptr;
    }
}

// Only locates the list. The count and pointer come straight from the record, so the indices need
// the check in Checker::groups before they are used. A null record or unknown kind gives an empty
// list.
ClothGroupList clothRecordGroups(int kind, const void* record) {
    if (record == nullptr || kind < 0 || kind >= kClothListCount)
        return {0, nullptr};
    const GroupFields& f = kGroupFields[kind];
    return {clothRecordWord(record, f.countOffset), clothRecordPointer<uint32_t>(record, f.pointerOffset)};
}

const S_MODEL_COLLISION_GROUP* clothColliderGroup(const CModelData* model, uint32_t index) {
    const S_MODEL_COLLISION_TABLE* table = model != nullptr ? model->getCollision() : nullptr;
    return table != nullptr && index < table->count ? &table->entries()[index] : nullptr;
}

uint32_t clothVariantCount(const CModelData* model) {
    const S_MODEL_MESH_GROUP_TABLE* groups = model != nullptr ? model->getMeshGroups() : nullptr;
    // Variants are the mesh groups of kind 0, the same kind clothVariant looks up.
    return groups != nullptr ? groups->kindCounts[0] : 0;
}

const S_MODEL_MESH_GROUP* clothVariant(const CModelData* model, uint32_t variant) {
    const S_MODEL_MESH_GROUP_TABLE* groups = model != nullptr ? model->getMeshGroups() : nullptr;
    return groups != nullptr ? groups->groupOfKind(0, variant) : nullptr;
}

// An absent variant or skeleton header returns the map as constructed, and clothLocalBone then
// answers -1 if its entries are null.
ClothBoneMap clothVariantBoneMap(const CModelData* model, uint32_t variant) {
    ClothBoneMap map;
    const S_MODEL_MESH_GROUP* group = clothVariant(model, variant);
    if (group == nullptr || group->skeletonHeader == nullptr)
        return map;
    const auto* header = reinterpret_cast<const S_MODEL_SKELETON_HEADER*>(group->skeletonHeader);
    map.field = int16_t(header->boneCount);
    // A negative length must become 0 here: clothLocalBone compares it as unsigned, where -1 would
    // be 4294967295 and let almost any bone through.
    map.length = header->firstLength > 0 ? header->firstLength : 0;
    map.entries = reinterpret_cast<const int16_t*>(header->lists());
    return map;
}

// Bit 31 is only stripped, so the caller must already have picked the map of the right skeleton.
// With entries {0, -1, 1}, bone 2 gives 1, bone 1 gives -1 and bone 3, past the end, gives -1.
int32_t clothLocalBone(const ClothBoneMap& map, uint32_t bone) {
    bone &= ~kClothSecondSkeletonBit;
    if (map.entries == nullptr || bone >= uint32_t(map.length))
        return -1;
    const int32_t local = map.entries[bone];
    return local < 0 ? -1 : local;
}

const S_MODEL_PALETTE* clothPalette(const CModelData* model, int32_t paletteIndex) {
    const S_MODEL_PALETTE_TABLE* table = model != nullptr ? model->getBonePalettes() : nullptr;
    // Applies the same shift by one as the check in pins: index -1 reads position 0 and index 2
    // reads position 3. Both places must change together.
    const int64_t entry = int64_t(paletteIndex) + 1;
    if (table == nullptr || entry < 0 || entry >= int64_t(table->count))
        return nullptr;
    return table->palettes()[entry];
}

// A null reason pointer is allowed. Otherwise it is written on success too, with null, so a caller
// does not see an old message. The texts are string literals and outlive the checker.
bool checkClothRecord(const CModelData* model, int kind, const void* record, const char** reason) {
    Checker checker{model};
    bool ok = false;
    if (model == nullptr || record == nullptr) {
        checker.reason = "no record";
    } else {
        switch (kind) {
        case kClothKindCloth:
            ok = checker.cloth(record);
            break;
        case kClothKindPonytail:
            ok = checker.ponytail(record);
            break;
        case kClothKindVerletCloth:
            ok = checker.verlet(record);
            break;
        case kClothKindSkinned:
            ok = checker.skinned(record);
            break;
        case kClothKindCloth2:
            ok = checker.cloth2(record);
            break;
        default:
            checker.reason = "no records of this kind";
            break;
        }
    }
    if (reason != nullptr)
        *reason = checker.reason;
    return ok;
}

} // namespace vxgl
