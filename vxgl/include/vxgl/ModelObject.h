// One posed instance of a model: the bind transforms of its skeleton and the bone matrices the
// animation, the hierarchy update and the bone chains read and write. For now it holds what the
// skin-string chains need: the skeleton's bone records, the owner's matrix storage and the bind
// pose; motion, hierarchy and palette work join it as the model code grows.
#pragma once

#include <cstdint>

#include "vxgl/Matrix4.h"

namespace vxgl {

// One bone of a skeleton as the model file stores it (48 bytes, local-index order).
struct S_BONE_RECORD {
    float scale[3];
    // Local index of the parent bone; -1 for a root. With bit 31 set, the low 31 bits name a
    // bone of the base object's skeleton.
    int32_t parent;
    float rotation[4];     // quaternion x, y, z, w
    float translation[4];  // x, y, z and an unused fourth float
};
static_assert(sizeof(S_BONE_RECORD) == 48);

class CModelObject {
public:
    CModelObject() = default;
    virtual ~CModelObject() = default;
    CModelObject(const CModelObject&) = delete;
    CModelObject& operator=(const CModelObject&) = delete;

    // The skeleton this object poses: boneCount records (the counted bone total), and whether
    // the records' scale words take part in the bind transform. The records stay the caller's.
    void setSkeleton(const S_BONE_RECORD* records, uint32_t boneCount, bool scaled);
    // One matrix per bone, supplied and freed by the owner; at least getBoneCount() entries.
    void setBoneMatrices(Matrix4* matrices) { m_boneMatrices = matrices; }

    uint32_t getBoneCount() const { return m_boneMatrices != nullptr ? m_boneCount : 0; }
    Matrix4* getBoneMatrices() { return m_boneMatrices; }
    const Matrix4* getBoneMatrices() const { return m_boneMatrices; }
    // True when bone is an index of this object's matrix array.
    bool hasBone(int32_t bone) const { return bone >= 0 && uint32_t(bone) < getBoneCount(); }
    const S_BONE_RECORD* getBoneRecord(int32_t bone) const { return hasBone(bone) ? &m_records[bone] : nullptr; }

    // Bone matrix i := the bind transform of record i (scale only when the skeleton is scaled),
    // for every bone. Nothing happens without a skeleton or matrix storage.
    void resetBindPose();

private:
    const S_BONE_RECORD* m_records = nullptr;
    uint32_t m_boneCount = 0;
    bool m_scaled = false;
    Matrix4* m_boneMatrices = nullptr;
};

} // namespace vxgl
