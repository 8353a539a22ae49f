// A model object with a face: the face targets (stored bone poses of the face) and a face
// sequence with the cursors of its three tracks. Releasing the model data drops the face targets
// and the face sequence before the model object's own references.
#pragma once

#include "vxgl/model/FaceSequence.h"
#include "vxgl/model/ModelObject.h"

namespace vxgl {

class CShader;

class CExpressiveModelObject : public CModelObject {
public:
    // The texture usage kind under which a shader receives the face targets.
    static constexpr uint32_t kFaceTargetUsage = 17;

    CExpressiveModelObject() = default;
    ~CExpressiveModelObject() override;

    // setup with the model data and texture, then the face targets replace the previous ones.
    bool setModelData(IMemoryAllocator* allocator, CModelData* model, CResource* texture, CFaceTargetSet* targets);
    // Drops the old face targets and takes a reference on the new ones (null: none).
    void setFaceTargets(CFaceTargetSet* targets);
    CFaceTargetSet* getFaceTargets() const { return m_faceTargets; }
    // Drops the old sequence, takes a reference on the new one and resets the track cursors.
    void setFaceSequence(CFaceSequenceData* sequence);
    CFaceSequenceData* getFaceSequence() const { return m_faceSequence; }
    const S_FACE_CURSOR* getFaceCursors() const { return m_faceCursors; }
    // The face sequence at time into the current pose (rotation and position of the face bones).
    void applyFaceSequence(float time);
    // Hands the face targets to the shader's texture binding (usage kFaceTargetUsage): the entries
    // when the set has any, else null, with the set as the owner. Nothing without a shader.
    void bindFaceTargets(CShader* shader) const;

    void releaseModelData() override;

private:
    void dropFace();

    CFaceTargetSet* m_faceTargets = nullptr;
    CFaceSequenceData* m_faceSequence = nullptr;
    S_FACE_CURSOR m_faceCursors[CFaceSequenceData::kTrackCount] = {};
};

} // namespace vxgl
