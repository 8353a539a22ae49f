// One posed instance of a model: its skeleton's bind pose, the pose last applied by the motion
// code, and the bone matrices (storage supplied by the owner) that the bind-pose reset, the bone
// chains and drawing read and write. The rest of the model object (model data, hierarchy,
// palettes) belongs to the model library and joins it as that grows.
#pragma once

#include <cstdint>
#include <vector>

#include "vxgl/math/Matrix4.h"
#include "vxgl/model/MotionData.h"

namespace vxgl {

class CModelObject {
public:
    // scaledBindPose is the skeleton's record-layout flag: whether the bind pose's scales take
    // part in the bind matrices.
    explicit CModelObject(std::vector<S_POSE_BONE> bindPose, bool scaledBindPose = true)
        : m_bindPose(std::move(bindPose)), m_pose(m_bindPose), m_scaledBindPose(scaledBindPose) {}

    uint32_t getBoneCount() const { return static_cast<uint32_t>(m_bindPose.size()); }
    // The current pose becomes the bind pose, and with matrix storage, bone matrix i becomes the
    // bind transform of bone i (relative to its parent).
    void resetBindPose();
    // Takes one record per bone.
    void applyPose(const S_POSE_BONE* pose) { m_pose.assign(pose, pose + m_bindPose.size()); }
    const std::vector<S_POSE_BONE>& getPose() const { return m_pose; }
    // The skeleton's rest records, one per bone.
    const std::vector<S_POSE_BONE>& getBindPose() const { return m_bindPose; }
    // The bind-pose height (translation y) of a bone; 0 outside the skeleton.
    float getBoneHeight(uint32_t bone) const {
        return bone < m_bindPose.size() ? m_bindPose[bone].translation[1] : 0.0f;
    }

    // One matrix per bone (getBoneCount entries at least), supplied and freed by the owner.
    void setBoneMatrices(Matrix4* matrices) { m_boneMatrices = matrices; }
    Matrix4* getBoneMatrices() { return m_boneMatrices; }
    const Matrix4* getBoneMatrices() const { return m_boneMatrices; }
    // True when bone indexes the matrix array: there is storage and the skeleton has the bone.
    bool hasBone(int32_t bone) const {
        return m_boneMatrices != nullptr && bone >= 0 && uint32_t(bone) < m_bindPose.size();
    }

private:
    std::vector<S_POSE_BONE> m_bindPose;
    std::vector<S_POSE_BONE> m_pose;
    bool m_scaledBindPose;
    Matrix4* m_boneMatrices = nullptr;
};

} // namespace vxgl
