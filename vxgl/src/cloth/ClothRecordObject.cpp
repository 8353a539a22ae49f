// Record objects: their blocks, the driven bones a record lists and their frames written back.
#include "vxgl/cloth/ClothRecordObject.h"

#include "vxgl/cloth/ClothObjectSet.h"
#include "vxgl/cloth/ClothWorkArena.h"
#include "vxgl/memory/MemoryAllocator.h"

namespace vxgl {

namespace {

// Where a record lists the bones its object drives: count word, array pointer, entry stride.
struct DrivenFields {
    uint32_t countOffset;
    uint32_t pointerOffset;
    uint32_t stride;
};

// Returns false and leaves out unwritten for kinds that drive no bones, so callers must test the
// result before reading the fields.
bool drivenFields(int kind, DrivenFields* out) {
    if (kind == kClothKindPonytail || kind == kClothKindVerletPonytail) {
        *out = {8, 80, uint32_t(sizeof(S_PONYTAIL_JOINT))};
        return true;
    }
    if (kind == kClothKindSkinned) {
        *out = {4, 208, 4};
        return true;
    }
    return false;
}

// The matrix of a model bone (bit 31: the secondary skeleton) in a snapshot; null when the map
// lacks it.
const Matrix4* snapshotBone(const ClothPoseSnapshot& snapshot, uint32_t bone) {
    // Bit 31 must choose the map and the bone list together, because a local index from one
    // skeleton's map means nothing in the other's list.
    const bool second = (bone & kClothSecondSkeletonBit) != 0;
    ClothBoneMap map;
    map.entries = second ? snapshot.secondaryMap : snapshot.primaryMap;
    map.length = second ? snapshot.secondaryLength : snapshot.primaryLength;
    const Matrix4* bones = second ? snapshot.secondaryBones : snapshot.primaryBones;
    const int32_t local = clothLocalBone(map, bone);
    return local >= 0 && bones != nullptr ? &bones[local] : nullptr;
}

} // namespace

// The null test and drivenFields run first, so f is read only once it has been filled. The
// constructor calls this with its parameters, before the object's own fields can be used.
uint32_t CClothRecordObject::drivenCountOf(int kind, const void* record) {
    DrivenFields f;
    return record != nullptr && drivenFields(kind, &f) ? clothRecordWord(record, f.countOffset) : 0;
}

void* CClothRecordObject::allocateBlock(int kind, ClothObjectSet* set, const void* record,
                                        const CModelData* modelData, uint64_t headBytes, uint32_t extraColliders,
                                        bool doubleBuffered, uint32_t* blockSize) {
    IMemoryAllocator* allocator = set != nullptr ? set->getAllocator() : nullptr;
    if (allocator == nullptr || record == nullptr)
        return nullptr;
    const ClothGroupList groups = clothRecordGroups(kind, record);
    // Counts come from the file: a block they would make too big for 32 bits is refused.
    const uint64_t area =
        colliderAreaSize(groups.count, groups.indices, modelData, extraColliders, doubleBuffered);
    // The sum is formed in 64 bits so that it cannot wrap before this test. On refusal blockSize
    // is left unwritten.
    if (headBytes + area > 0x7FFFFFFFull)
        return nullptr;
    *blockSize = uint32_t(headBytes + area);
    return allocator->allocate(*blockSize, S_ALLOC_TAG{kClothAllocCategory, 0, nullptr});
}

// Runs on a constructed object, since it reads m_kind and m_record to find the collider groups
// again. They are the same groups allocateBlock sized the collider area for.
void CClothRecordObject::finishCreation(uint32_t arenaClassBytes) {
    const ClothGroupList groups = clothRecordGroups(m_kind, m_record);
    attachColliderGroups(groups.count, groups.indices);
    reserveArenaNeed(arenaClassBytes);
    updateVariantSkipMask();
}

// The class size is rounded up to 16 so the matrices behind it start on a 16-byte step. With
// 64-byte matrices, 200 class bytes and 3 bones give 208 + 192 = 400.
uint32_t CClothRecordObject::headBytes(uint32_t classBytes, uint32_t count) {
    return clothRoundUp16(classBytes) + count * uint32_t(sizeof(Matrix4));
}

// headSize must include room for the driven frames, as headBytes computes it with the same count.
// The frames are found by stepping back from the end of the head, so a size made for a smaller
// count would put them over the class fields.
CClothRecordObject::CClothRecordObject(uint32_t blockSize, uint32_t headSize, ClothObjectSet* set, int kind,
                                       const void* record, CModelData* modelData,
                                       IModelAttachment* boneSource, CModelData* secondModelData,
                                       bool doubleBuffered)
    : CClothBaseObject(blockSize, headSize, set, modelData, boneSource, clothRecordRootBone(record),
                       secondModelData, doubleBuffered),
      m_kind(kind), m_record(record), m_drivenCount(drivenCountOf(kind, record)) {
    // The class decides how big the head is; its frames follow the class fields.
    m_frames = reinterpret_cast<Matrix4*>(reinterpret_cast<uint8_t*>(this) + headSize -
                                          m_drivenCount * uint32_t(sizeof(Matrix4)));
    // The frames lie in the raw block behind the object, so nothing else initialises them. With
    // identity, a driven bone written before any step lands on the root matrix.
    for (uint32_t i = 0; i < m_drivenCount; ++i)
        m_frames[i] = Matrix4::identity();
}

int32_t CClothRecordObject::getDrivenBone(uint32_t i) const {
    DrivenFields f;
    if (i >= m_drivenCount || !drivenFields(m_kind, &f))
        return -1;
    const auto* entries = clothRecordPointer<uint8_t>(m_record, f.pointerOffset);
    int32_t bone;
    // The bone index is the first four bytes of an entry, whatever the stride. Copying the bytes
    // avoids reading the entry through an unrelated pointer type.
    __builtin_memcpy(&bone, entries + size_t(i) * f.stride, sizeof bone);
    return bone;
}

// A given snapshot is final: a bone it lacks gives false with out unchanged, and the live bone
// source is not asked instead.
bool CClothRecordObject::boneMatrix(const ClothPoseSnapshot* snapshot, uint32_t bone, Matrix4* out) const {
    if (snapshot != nullptr) {
        const Matrix4* found = snapshotBone(*snapshot, bone);
        if (found == nullptr)
            return false;
        *out = *found;
        return true;
    }
    return m_boneSource != nullptr && m_boneSource->getWorldMatrix(int32_t(bone), out) != nullptr;
}

void CClothRecordObject::drivenMatrixInModel(uint32_t i, Matrix4* out) const {
    // Frames are relative to the root bone. With row vectors the left factor applies first, so the
    // frame goes left and the root right.
    Matrix4::multiply(out, m_frames[i], m_rootMatrix);
}

void CClothRecordObject::writeDrivenBones(IClothModelInstance* instance) const {
    if (instance == nullptr)
        return;
    for (uint32_t i = 0; i < m_drivenCount; ++i) {
        // A listed bone of -1 becomes 0xFFFFFFFF: bit 31 selects the second skeleton, and the
        // remaining 0x7FFFFFFF lies past its map, so the bone is skipped below.
        const uint32_t bone = uint32_t(getDrivenBone(i));
        const ClothInstanceView view = instance->getClothInstance((bone & kClothSecondSkeletonBit) != 0);
        const int32_t local = clothLocalBone(clothVariantBoneMap(view.modelData, view.variant), bone);
        if (local < 0 || view.boneMatrices == nullptr || uint32_t(local) >= view.boneMatrixCount)
            continue;
        drivenMatrixInModel(i, &view.boneMatrices[local]);
    }
}

// Overwrites the matrices the snapshot points to, so whoever reads those bones afterwards sees the
// driven pose. Root and collider matrices needed from before the write must be taken earlier.
void CClothRecordObject::writeDrivenBonesThroughSnapshot(const ClothPoseSnapshot& snapshot) const {
    for (uint32_t i = 0; i < m_drivenCount; ++i) {
        const uint32_t bone = uint32_t(getDrivenBone(i));
        const Matrix4* found = snapshotBone(snapshot, bone);
        if (found != nullptr)
            drivenMatrixInModel(i, const_cast<Matrix4*>(found));
    }
}

void CClothRecordObject::updateVariantSkipMask() {
    CClothBaseObject::updateVariantSkipMask();
    // Added to what the base class marks: a variant whose map lacks a driven bone has nowhere to
    // receive its frame.
    for (uint32_t i = 0; i < m_drivenCount; ++i)
        markVariantsLackingBone(uint32_t(getDrivenBone(i)));
}

} // namespace vxgl
