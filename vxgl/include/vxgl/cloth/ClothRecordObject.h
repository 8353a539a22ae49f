// What every cloth object class made from a cloth record shares: its record, and the frames of the
// bones it drives (a hair chain's segments, the bones of a skinned cloth's particles) in its root's
// space, which the set writes back into the model instance. Each class steps itself.
#pragma once

#include <cstdint>

#include "vxgl/cloth/ClothBaseObject.h"

namespace vxgl {

class CClothRecordObject : public CClothBaseObject {
public:
    CClothRecordObject(uint32_t blockSize, uint32_t headSize, ClothObjectSet* set, int kind,
                       const void* record, CModelData* modelData, IModelAttachment* boneSource,
                       CModelData* secondModelData, bool doubleBuffered);

    void destroySelf() override { destroyInBlock(); }
    void updateVariantSkipMask() override;

    int getKind() const { return m_kind; }
    const void* getRecord() const { return m_record; }
    // The record for the debug tools' overrides: it lives in the model data's own block, which the
    // data keeps writable; an object re-reads its tuning block after such a write.
    void* editRecord() const { return const_cast<void*>(m_record); }
    // The bones the object drives and their frames in the root's space.
    uint32_t getDrivenBoneCount() const { return m_drivenCount; }
    int32_t getDrivenBone(uint32_t i) const;
    const Matrix4& getDrivenFrame(uint32_t i) const { return m_frames[i]; }
    // Frame i times the root matrix: the bone's matrix in the model.
    void drivenMatrixInModel(uint32_t i, Matrix4* out) const;

    // Writes every driven bone's matrix (its frame times the root matrix) into the instance (bit 31:
    // the secondary instance); a bone its variant's map lacks, or beyond the instance's matrices,
    // is not written.
    void writeDrivenBones(IClothModelInstance* instance) const;
    // The same through a snapshot's maps and bone matrices.
    void writeDrivenBonesThroughSnapshot(const ClothPoseSnapshot& snapshot) const;


    // Head bytes of a class object of size classBytes that drives count bones.
    static uint32_t headBytes(uint32_t classBytes, uint32_t count);

    // One block for an object of a record from the set's allocator: headBytes of class head and
    // arrays, then the collider area of the record's groups (and extra entries). Null when there
    // is no allocator or record, the sizes pass 32 bits, or the block cannot be had.
    static void* allocateBlock(int kind, ClothObjectSet* set, const void* record, const CModelData* modelData,
                               uint64_t headBytes, uint32_t extraColliders, bool doubleBuffered,
                               uint32_t* blockSize);
    // What every creator does once the object stands in its block: attach the record's collider
    // groups, reserve the per-step need (classBytes beside the colliders) and mark the variants.
    void finishCreation(uint32_t arenaClassBytes = 0);
    // The driven bones a record lists.
    static uint32_t drivenCountOf(int kind, const void* record);

protected:
    // A model bone's matrix (bit 31: the secondary skeleton): through the snapshot's maps when
    // there is one, otherwise from the bone source. False when neither has it.
    bool boneMatrix(const ClothPoseSnapshot* snapshot, uint32_t bone, Matrix4* out) const;

    int m_kind;
    const void* m_record;
    uint32_t m_drivenCount;
    Matrix4* m_frames;
};

} // namespace vxgl
