// Bind pose of a model object.
#include "vxgl/model/ModelObject.h"

namespace vxgl {

void CModelObject::resetBindPose() {
    m_pose = m_bindPose;
    if (m_boneMatrices == nullptr)
        return;
    for (size_t i = 0; i < m_bindPose.size(); ++i) {
        const S_POSE_BONE& bone = m_bindPose[i];
        const Vector3 scale = m_scaledBindPose ? Vector3::fromVector4(bone.scale) : Vector3(1.0f);
        Matrix4::composeScaleRotationTranslation(&m_boneMatrices[i], scale, bone.rotation,
                                                 Vector3::fromVector4(bone.translation));
    }
}

} // namespace vxgl
