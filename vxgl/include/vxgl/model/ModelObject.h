// One posed instance of a model: its skeleton's bind pose, the pose last applied by the motion
// code, its model data and texture, and the per-instance work data its owner lays out (node
// matrices, the skinning palette). Setting the world matrix evaluates the node hierarchy under
// the root (the attach matrix when one is set, else the world matrix); a model object that follows
// another takes the followed object's node matrices for the nodes they share; the skinning updates
// write the palette rows from the node matrices. Drawing, instance contexts and the full skinning
// variants belong to the model library and join as it grows.
#pragma once

#include <cstdint>
#include <vector>

#include "vxgl/math/Matrix4.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/ModelData.h"
#include "vxgl/model/MotionData.h"
#include "vxgl/model/PoseBuffer.h"

namespace vxgl {

class CShapeData;

// Something a model or effect can hang on: the world matrix of attachment index i.
class IModelAttachment {
public:
    virtual ~IModelAttachment() = default;
    virtual Matrix4 getWorldMatrix(int32_t i) = 0;
    virtual Matrix4 getInverseWorldMatrix(int32_t i) = 0;
    virtual void multiplyWorldMatrix(int32_t i, Matrix4* m) = 0;
    // Negative i names the attach point (a node of the followed object).
    virtual const Matrix4* getMatrixEx(int32_t i) = 0;
    virtual const Matrix4* getWorldMatrixPtr(int32_t i) = 0;
    // Whether the matrices can be read yet (a model still loading answers false).
    virtual bool isAttachmentReady() { return true; }
};

class CModelObject : public IModelAttachment {
public:
    // Float4 rows per palette entry of the plain skinning variants.
    static constexpr uint32_t kPaletteRows = 3;
    static constexpr uint32_t kPaletteRowsWithNormals = 6;

    CModelObject() = default;
    // scaledBindPose is the skeleton's record-layout flag: whether the bind pose's scales take
    // part in the bind matrices.
    explicit CModelObject(std::vector<S_POSE_BONE> bindPose, bool scaledBindPose = true)
        : m_bindPose(std::move(bindPose)), m_pose(m_bindPose), m_scaledBindPose(scaledBindPose) {}
    ~CModelObject() override;
    CModelObject(const CModelObject&) = delete;
    CModelObject& operator=(const CModelObject&) = delete;

    // ---- attachment ----
    Matrix4 getWorldMatrix(int32_t i) override;
    Matrix4 getInverseWorldMatrix(int32_t i) override;
    void multiplyWorldMatrix(int32_t i, Matrix4* m) override;
    const Matrix4* getMatrixEx(int32_t i) override { return getNodeMatrix(i); }
    const Matrix4* getWorldMatrixPtr(int32_t i) override { return getNodeMatrix(i); }

    // ---- model data ----
    // Binds the object to its model data (one reference taken) and texture. The model data it
    // already has only re-binds; other data replaces the old (released), and the skeleton's bind
    // pose becomes the object's. False for null data.
    virtual bool setup(IMemoryAllocator* allocator, CModelData* model, CResource* texture);
    // Lets go of the model data (and the texture) and of everything that points into them.
    virtual void releaseModelData();
    CModelData* getModelData() const { return m_modelData; }
    CResource* getTexture() const { return m_texture; }
    // Takes a shape data (one reference; the previous one is released).
    void setShapeData(CShapeData* shape);
    CShapeData* getShapeData() const { return m_shape; }

    // ---- parent ----
    // The index of this object's skeleton in row 0 of its model data's directory.
    uint32_t skeletonIndex = 0;
    // The object this one hangs under (null when not attached), the node of the parent it hangs
    // from (negative: the external parent that bone 0 of its own skeleton names) and a matrix that
    // replaces the parent's bone when set.
    CModelObject* parent = nullptr;
    int32_t parentNodeId = -1;
    const Matrix4* explicitParentMatrix = nullptr;
    // The matrix this object hangs from: the explicit matrix when set, else the parent's bone
    // matrix of the attachment; null without a parent, or when the bone cannot be found or lies
    // outside the parent's bone matrices.
    const Matrix4* getParentMatrix() const;

    // ---- skeleton and pose ----
    uint32_t getBoneCount() const { return static_cast<uint32_t>(m_bindPose.size()); }
    // The current pose becomes the bind pose, and with matrix storage, bone matrix i becomes the
    // bind transform of bone i (relative to its parent).
    void resetBindPose();
    // Takes one record per bone.
    void applyPose(const S_POSE_BONE* pose) { m_pose.assign(pose, pose + m_bindPose.size()); }
    const std::vector<S_POSE_BONE>& getPose() const { return m_pose; }
    // The skeleton's rest records, one per bone.
    const std::vector<S_POSE_BONE>& getBindPose() const { return m_bindPose; }
    // The skeleton a pose buffer for this object is laid out for: the bind records, the model
    // data's bone ids (local indices without model data) and the record-layout flag.
    SkeletonView getSkeletonView() const {
        return SkeletonView{m_bindPose.data(), getBoneCount(), nullptr, m_modelData, m_scaledBindPose};
    }
    // The bind-pose height (translation y) of a bone; 0 outside the skeleton.
    float getBoneHeight(uint32_t bone) const {
        return bone < m_bindPose.size() ? m_bindPose[bone].translation[1] : 0.0f;
    }

    // One matrix per bone (getBoneCount entries at least), supplied and freed by the owner.
    void setBoneMatrices(Matrix4* matrices) {
        m_boneMatrices = matrices;
        m_nodeCapacity = matrices != nullptr ? getBoneCount() : 0;
    }
    Matrix4* getBoneMatrices() { return m_boneMatrices; }
    const Matrix4* getBoneMatrices() const { return m_boneMatrices; }
    // True when bone indexes the matrix array: there is storage and the skeleton has the bone.
    bool hasBone(int32_t bone) const {
        return m_boneMatrices != nullptr && bone >= 0 && uint32_t(bone) < m_bindPose.size() &&
               uint32_t(bone) < m_nodeCapacity;
    }

    // ---- world, hierarchy and skinning ----
    // Takes a matrix (null = identity) as the world matrix and re-evaluates the hierarchy.
    void setWorldMatrix(const Matrix4* matrix);
    const Matrix4& getWorld() const { return m_world; }
    // Node i of this object for i >= 0; for i < 0 node (i without the sign bit) of the followed
    // object. Null without work data, without a followed object or outside the node table.
    Matrix4* getNodeMatrix(int32_t i);
    // The skinning variants: palette rows from the node matrices (the third also writes the
    // normal rows).
    void updateSkinningFirst();
    void updateSkinningSecond();
    void updateSkinningThird();

    // ---- fields the framework lays out and reads ----
    int32_t groupIndex = 0;
    // Node matrices in work data, with room for this many nodes.
    void setNodeMatrices(Matrix4* matrices, uint32_t capacity) {
        m_boneMatrices = matrices;
        m_nodeCapacity = matrices != nullptr ? capacity : 0;
    }
    uint32_t getNodeCapacity() const { return m_nodeCapacity; }
    CModelObject* followed = nullptr;
    int32_t drawGroup = 0;
    uint8_t* palette = nullptr;
    uint32_t paletteBytes = 0;
    uint32_t workCounter = 0;
    uint8_t skinningMode = 0;
    uint8_t secondSkinningFlag = 0;
    uint8_t paletteHistoryMode = 0;
    uint8_t paletteFlags = 0;
    int32_t cachedAttachIndex = -1;
    const Matrix4* attachMatrix = nullptr;
    // Material animation values driven by the motion code (index -> value); 0 when absent.
    float getAnimatedValue(int32_t index) const {
        return index >= 0 && size_t(index) < m_animatedValues.size() ? m_animatedValues[size_t(index)] : 0.0f;
    }
    void setAnimatedValue(int32_t index, float value);

protected:
    // Evaluates the node matrices under the root.
    void evaluateNodes();
    void writePalette(uint32_t rows);

private:
    std::vector<S_POSE_BONE> m_bindPose;
    std::vector<S_POSE_BONE> m_pose;
    bool m_scaledBindPose = true;
    Matrix4* m_boneMatrices = nullptr;
    uint32_t m_nodeCapacity = 0;
    Matrix4 m_world = Matrix4::identity();
    CModelData* m_modelData = nullptr;
    CResource* m_texture = nullptr;
    CShapeData* m_shape = nullptr;
    std::vector<float> m_animatedValues;
};

} // namespace vxgl
