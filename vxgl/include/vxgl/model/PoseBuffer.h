// Pose buffers: one BoneTransform per bone of a skeleton, in which motions of both formats are
// sampled and blended, and bone overrides applied, before the model object turns the buffer into
// bone matrices. A buffer holds quaternion rotations or rotation vectors (axis times angle, w 0);
// each operation says which it reads and writes. The records belong to the caller.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vxgl/model/MotionData.h"

namespace vxgl {

class CModelData;
class CMotionData2;
struct S_MODEL_SKELETON;

// The skeleton a pose is laid out for: its bind records in local-index order and its bone-id map.
struct SkeletonView {
    const BoneTransform* bind = nullptr;
    uint32_t boneCount = 0;
    // The map from bone id to local index: the file skeleton's when set, else the model data's
    // node ids; with neither, ids are local indices.
    const S_MODEL_SKELETON* skeleton = nullptr;
    const CModelData* model = nullptr;
    // The record-layout flag: bind transforms carry a scale.
    bool scaledLayout = true;

    // The local bone of an id; -1 when the skeleton lacks it or it lies outside the map or the
    // bones.
    int32_t localBone(int32_t id) const;
};

class PoseBuffer {
public:
    PoseBuffer(const SkeletonView& skeleton, BoneTransform* records) : m_skeleton(skeleton), m_records(records) {}

    const SkeletonView& skeleton() const { return m_skeleton; }
    BoneTransform* records() const { return m_records; }

    // The bind records copied unchanged; the second with each rotation as a rotation vector.
    void setFromBindPose();
    void setFromBindPoseRotationVectors();

    // "_A1G" motions, object part, time clamped to [0, duration] (quaternion buffers). Euler
    // rotations of a channel are turned into quaternions. apply sets scale x, y, z (the fourth word
    // kept), rotation and translation; blend takes scale and translation (1 - w) old + w new (all
    // four translation components, the fourth scale word kept) and the rotation by slerp,
    // normalised.
    void applyMotion(uint32_t part, const CMotionData& motion, float time);
    void blendMotion(uint32_t part, const CMotionData& motion, float time, float weight);
    // A selection byte per bone id (selectionCount of them; ids beyond are skipped): 2 sets the
    // record (all four scale words), 3 blends, anything else skips.
    void blendMotionSelected(uint32_t part, const uint8_t* selection, size_t selectionCount, const CMotionData& motion,
                             float time, float weight);

    // "_A2G" motions. Entries naming ids are mapped through the skeleton; entries naming local
    // bones stop at the first at or beyond the bone count.
    void applyMotion2(const CMotionData2& motion, float time);
    void blendMotion2(const CMotionData2& motion, float time, float weight);
    // A selection byte per LOCAL bone (selectionCount of them): 2 sets, 3 blends, others skip.
    void applyMotion2Selected(const uint8_t* selection, size_t selectionCount, const CMotionData2& motion, float time,
                              float weight);
    // Rotation-vector buffers.
    void applyMotion2RotationVectors(const CMotionData2& motion, float time);
    void blendMotion2RotationVectors(const CMotionData2& motion, float time, float weight);

    // Overrides on top of a pose (quaternion buffer), in order; unknown ids and operations are
    // skipped. Operations: 1 translation = v, 2 +=, 3 *= (x, y, z); 4 scale = v, 5 +=, 6 *= (x, y,
    // z); 7 rotation = v, 8 rotation = rotation x v, 9 rotation = v x rotation (Hamilton products).
    struct BoneOverride {
        uint16_t boneId;
        uint8_t operation;
        const Vector4* operand;
    };
    void applyBoneOverrides(const BoneOverride* commands, uint32_t count);

private:
    // Calls visit(local bone, entry) for each channel of object part the skeleton has.
    template <typename Visit>
    void walkMotion(uint32_t part, const CMotionData& motion, Visit visit) const;

    SkeletonView m_skeleton;
    BoneTransform* m_records;
};

// Calls visit(local bone, entry) for each entry of a packed motion the skeleton has: ids mapped
// through it, or local indices up to the first outside the bones.
template <typename Visit>
void walkPackedMotion(const CMotionData2& motion, const SkeletonView& skeleton, Visit visit);

} // namespace vxgl

#include "vxgl/model/MotionData2.h"

namespace vxgl {

template <typename Visit>
void walkPackedMotion(const CMotionData2& motion, const SkeletonView& skeleton, Visit visit) {
    const uint32_t entries = motion.getBoneEntryCount();
    for (uint32_t e = 0; e < entries; ++e) {
        const uint32_t bone = motion.getEntryBone(e);
        if (motion.isByBoneId()) {
            const int32_t local = skeleton.localBone(int32_t(bone));
            if (local >= 0)
                visit(uint32_t(local), e);
        } else {
            if (bone >= skeleton.boneCount)
                return;
            visit(bone, e);
        }
    }
}

} // namespace vxgl
