// The expressive model object: face targets, face sequence and their release.
#include "vxgl/model/ExpressiveModelObject.h"

#include <vector>

#include "vxgl/shader/Shader.h"

namespace vxgl {

CExpressiveModelObject::~CExpressiveModelObject() { dropFace(); }

// The pointers are cleared after the release because releaseModelData and the destructor both come
// through here, and the second pass must find nothing to release.
void CExpressiveModelObject::dropFace() {
    if (m_faceTargets != nullptr)
        m_faceTargets->release();
    m_faceTargets = nullptr;
    if (m_faceSequence != nullptr)
        m_faceSequence->release();
    m_faceSequence = nullptr;
}

bool CExpressiveModelObject::setModelData(IMemoryAllocator* allocator, CModelData* model, CResource* texture,
                                          CFaceTargetSet* targets) {
    const bool bound = setup(allocator, model, texture);
    // The targets are replaced even when setup fails; the result reports setup alone.
    setFaceTargets(targets);
    return bound;
}

void CExpressiveModelObject::setFaceTargets(CFaceTargetSet* targets) {
    // Taking the new reference first keeps a set alive when it is passed in again while this
    // object holds its last reference.
    if (targets != nullptr)
        targets->addRef();
    if (m_faceTargets != nullptr)
        m_faceTargets->release();
    m_faceTargets = targets;
}

void CExpressiveModelObject::setFaceSequence(CFaceSequenceData* sequence) {
    if (sequence != nullptr)
        sequence->addRef();
    if (m_faceSequence != nullptr)
        m_faceSequence->release();
    m_faceSequence = sequence;
    // Cursors hold a key index and end frame of one particular sequence, so they restart whenever
    // the sequence is set.
    if (m_faceSequence != nullptr)
        m_faceSequence->resetCursors(m_faceCursors);
    else
        for (S_FACE_CURSOR& cursor : m_faceCursors)
            cursor = S_FACE_CURSOR{};
}

void CExpressiveModelObject::applyFaceSequence(float time) {
    if (m_faceSequence == nullptr)
        return;
    // The sequence changes just the bones its tracks pose; starting from the current pose lets the
    // others keep theirs when the whole array is applied.
    std::vector<BoneTransform> pose = getPose();
    m_faceSequence->apply(m_faceCursors, pose.data(), getSkeletonView(), m_faceTargets, time);
    applyPose(pose.data());
}

void CExpressiveModelObject::bindFaceTargets(CShader* shader) const {
    if (shader == nullptr)
        return;
    // A set without entries binds a null pointer, as no set does.
    const S_FACE_TARGET* entries =
        m_faceTargets != nullptr && m_faceTargets->getEntryCount() > 0 ? m_faceTargets->getEntries() : nullptr;
    // The shader's binding passes the pointer through to the face target slot as it is.
    shader->setTextureImpl(kFaceTargetUsage, reinterpret_cast<const S_TEXTURE_DATA*>(entries), m_faceTargets);
}

void CExpressiveModelObject::releaseModelData() {
    dropFace();
    CModelObject::releaseModelData();
}

} // namespace vxgl
