// Bind pose of a model object.
#include "vxgl/ModelObject.h"

#include "vxgl/Quaternion.h"

namespace vxgl {

// Holds a model's bone records by pointer and writes each bone's bind matrix from them. The
// records must outlive their use, since resetBindPose reads them again, and null records force the
// count to zero.
void CModelObject::setSkeleton(const S_BONE_RECORD* records, uint32_t boneCount, bool scaled) {
    m_records = records;
    m_boneCount = records != nullptr ? boneCount : 0;
    m_scaled = scaled;
}

void CModelObject::resetBindPose() {
    if (m_records == nullptr || m_boneMatrices == nullptr)
        return;
    for (uint32_t i = 0; i < m_boneCount; ++i) {
        const S_BONE_RECORD& bone = m_records[i];
        // Without the scaled flag the record's scale is ignored and 1 is used.
        const Vector3 scale = m_scaled ? Vector3(bone.scale[0], bone.scale[1], bone.scale[2]) : Vector3(1.0f);
        const Quaternion rotation(bone.rotation[0], bone.rotation[1], bone.rotation[2], bone.rotation[3]);
        const Vector3 translation(bone.translation[0], bone.translation[1], bone.translation[2]);
        Matrix4::composeScaleRotationTranslation(&m_boneMatrices[i], scale, rotation, translation);
    }
}

} // namespace vxgl
