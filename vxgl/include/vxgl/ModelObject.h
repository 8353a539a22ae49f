// A model object as far as poses go: its skeleton's bone count, its bind pose, and the pose last
// applied (from which the bone matrices are built when drawing). The rest of the model object
// belongs to the model library.
#pragma once

#include <cstdint>
#include <vector>

#include "vxgl/MotionData.h"

namespace vxgl {

class CModelObject {
public:
    explicit CModelObject(std::vector<S_POSE_BONE> bindPose)
        : m_bindPose(std::move(bindPose)), m_pose(m_bindPose) {}

    uint32_t getBoneCount() const { return static_cast<uint32_t>(m_bindPose.size()); }
    // The current pose becomes the bind pose.
    void resetBindPose() { m_pose = m_bindPose; }
    // Takes one record per bone.
    void applyPose(const S_POSE_BONE* pose) { m_pose.assign(pose, pose + m_bindPose.size()); }
    const std::vector<S_POSE_BONE>& getPose() const { return m_pose; }
    // The bind-pose height (translation y) of a bone; 0 outside the skeleton.
    float getBoneHeight(uint32_t bone) const {
        return bone < m_bindPose.size() ? m_bindPose[bone].translation[1] : 0.0f;
    }

private:
    std::vector<S_POSE_BONE> m_bindPose;
    std::vector<S_POSE_BONE> m_pose;
};

} // namespace vxgl
