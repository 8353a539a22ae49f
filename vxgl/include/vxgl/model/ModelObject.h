// One posed instance of a model: its skeleton's bind pose (from described model data's nodes, or
// from the skeleton of its mesh group in model data read from a file), the pose last applied by
// the motion code, its model data and texture, and the per-instance work data its owner lays out
// (bone matrices, the skinning palette). Setting the world matrix evaluates the bone hierarchy
// under the root (the attach matrix when one is set, else the world matrix); a model object that
// follows another takes the followed object's node matrices for the nodes they share; the palette
// builders turn the world matrices into skinning palettes in three formats.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "vxgl/math/Matrix4.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/ModelAttachment.h"
#include "vxgl/model/ModelData.h"
#include "vxgl/model/MotionData.h"
#include "vxgl/model/MotionData2.h"
#include "vxgl/model/PoseBuffer.h"

namespace vxgl {

class CDX11TexContext;
class CModelInstanceContext;
class CShapeData;

class CModelObject : public IModelAttachment {
public:
    // Float4 rows per palette element: the matrix and dual-quaternion formats, the scaled
    // dual-quaternion format.
    static constexpr uint32_t kPaletteRows = 3;
    static constexpr uint32_t kPaletteRowsWithNormals = 6;

    CModelObject() = default;

    // Float4 rows per palette element: 6 for skinning mode 1 with the second flag 1 (scaled dual
    // quaternions), else 3.
    uint32_t paletteRows() const {
        return skinningMode == 1 && secondSkinningFlag == 1 ? kPaletteRowsWithNormals : kPaletteRows;
    }
    // scaledBindPose is the skeleton's record-layout flag: whether the bind pose's scales take
    // part in the bind matrices.
    explicit CModelObject(std::vector<S_POSE_BONE> bindPose, bool scaledBindPose = true)
        : m_bindPose(std::move(bindPose)), m_pose(m_bindPose), m_scaledBindPose(scaledBindPose) {}
    ~CModelObject() override;
    CModelObject(const CModelObject&) = delete;
    CModelObject& operator=(const CModelObject&) = delete;

    // ---- attachment, by bone id (findBoneMatrix); an id the skeleton lacks leaves out untouched
    // and answers null ----
    using IModelAttachment::getWorldMatrix;
    Matrix4* getWorldMatrix(int32_t boneId, Matrix4* out) override;
    // out = the affine inverse of the bone matrix.
    Matrix4* getInverseWorldMatrix(int32_t boneId, Matrix4* out) override;
    // out = m x the bone matrix.
    Matrix4* multiplyWorldMatrix(int32_t boneId, Matrix4* out, const Matrix4& m) override;
    // The bone's rest pose: its bind transform times every ancestor's, then, on a base object, the
    // base bone's rest pose (the bone the roots follow: the attach bone, else the root record's
    // base bone id).
    Matrix4* getBindPoseWorldMatrix(int32_t boneId, Matrix4* out) override;
    const Matrix4* getWorldMatrixPointer(int32_t boneId) override { return findBoneMatrix(boneId); }

    // ---- bones by id ----
    // Bit 31 of a bone id selects the base object's skeleton (parent); the low 31 bits are the id.
    static constexpr uint32_t kBaseSkeletonBit = 0x80000000u;
    // The local bone of an id of this skeleton (the model data's node ids; local indices without
    // model data); -1 when the skeleton lacks it.
    int32_t findLocalBone(int32_t id) const;
    // The bone matrix of a bone id: this object's, or with bit 31 the base object's. Null when the
    // skeleton lacks the id, there is no base object or no matrix storage.
    Matrix4* findBoneMatrix(int32_t boneId);
    Matrix4* findOwnBoneMatrix(int32_t id);

    // ---- model data ----
    // Binds the object to its model data (one reference taken) and texture. The model data it
    // already has only re-binds; other data replaces the old (released), and the skeleton's bind
    // pose becomes the object's. False for null data.
    virtual bool setup(IMemoryAllocator* allocator, CModelData* model, CResource* texture);
    // Lets go of the model data (and the texture) and of everything that points into them, the
    // base object and the root matrix included.
    virtual void releaseModelData();
    CModelData* getModelData() const { return m_modelData; }
    CResource* getTexture() const { return m_texture; }
    // ---- shapes (ShapeData.h) ----
    // Hands the binding of the shape data bound so far back to it and drops it (a shape clone in
    // use is given up first); then takes the new one (one reference) and, when it is not null,
    // creates its binding for the current model data: a copy of the model data's vertex-buffer
    // table with private copies of the buffers the parts write. The same shape data again makes
    // new copies. A failed binding leaves none, and the weight operations then do nothing.
    void setShapeData(CShapeData* shape);
    CShapeData* getShapeData() const { return m_shape; }
    const S_MODEL_VERTEX_BUFFER_TABLE* getShapeBinding() const { return m_shapeBinding; }
    // Part writes its blend into the binding's buffer of its slot, which is then exchanged with
    // the model data's buffer of that slot: the written buffer is drawn and the drawn one is
    // written next time, so a frame never writes what the previous frame's draw reads.
    void applyShapeWeights(uint32_t part, const float* weights, uint32_t count);
    // An "_A1G" shape-weight motion (kind 4; others are ignored): the value channels of its object
    // 0 at time (clamped to [0, duration]) are the weights, at most 64 of them.
    static constexpr uint32_t kShapeMotionWeights = 64;
    void applyShapeMotion(uint32_t part, const CMotionData& motion, float time);
    // An "_A2G" shape-weight motion (kind 2; others are ignored): the first value of each channel
    // at time is a weight.
    void applyShapeMotion2(uint32_t part, const CMotionData2& motion, float time);
    // The same on the shape part the motion names; nothing without a shape data.
    void playShapeMotion(const CMotionData& motion, float time);
    void playShapeMotion2(const CMotionData2& motion, float time);
    // Switches to a private clone of the model data whose vertex-buffer table is a binding of its
    // own, so the shapes morph without touching the table other objects draw. The replaced model
    // data stays referenced until restoreShapeClone. Nothing without a shape data or when the
    // model data is already a clone.
    void useShapeClone();
    // Puts the model data's shared buffers back in the slots the weight applications exchanged;
    // then gives up a shape clone in use and returns to its source.
    void restoreShapeClone();
    bool isUsingShapeClone() const { return m_shapeClone; }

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
    // Hangs this object on a base object (null: none): the attach bone becomes -1 and the root
    // matrix (attachMatrix) null.
    void setBaseObject(CModelObject* base);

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
        return SkeletonView{m_bindPose.data(), getBoneCount(), m_fileSkeleton, m_modelData, m_scaledBindPose};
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

    // ---- hierarchy: bone matrices hold local transforms in and world matrices out ----
    // The record-layout flag: bind transforms carry a scale.
    bool hasScaledBindPose() const { return m_scaledBindPose; }
    // The parent of a local bone; -1 for a root (no parent, or a parent not before the bone).
    int32_t getBoneParent(uint32_t bone) const;
    // The bind transform of a local bone (with its scale by the layout flag).
    void getBindTransform(uint32_t bone, Matrix4* out) const;
    // Nodes left out of drawing. A hidden node hides its subtree with it; a submesh is left out
    // when every entry of its bone palette names a hidden node of this object (an entry on the
    // base object's skeleton, or an empty palette, keeps it drawn).
    void setNodeHidden(int32_t node, bool hidden);
    bool isNodeHidden(int32_t node) const;
    bool hasHiddenNodes() const { return m_hiddenNodeCount != 0; }
    bool isPaletteHidden(const S_MODEL_PALETTE& palette) const;
    // The per-frame hierarchy update. With a base object (parent) the roots follow its bones
    // (explicitParentMatrix when set; else the attach bone parentNodeId when 0 or above, else the
    // base bone each root record's parent word names in the skeleton images); a root whose base
    // bone resolves to nothing stays unmultiplied.
    // Otherwise the roots take attachMatrix when set, else world (identity when null). With scale
    // mode 1 the scale-compensated passes run: a parent's scale stretches its children's offsets
    // but never shears their rotations.
    void updateWorldMatrices(const Matrix4* world);
    // The same with one scale per bone: each child's translation row is scaled by its parent's,
    // and applyBoneScales runs afterwards.
    void updateWorldMatricesScaled(const Matrix4* world, const Vector4* scales);
    // Axis row i of every bone matrix times component i of the bone's scale.
    void applyBoneScales(const Vector4* scales);
    uint8_t scaleMode = 0;

    // ---- poses and motions into bone matrices (local transforms) ----
    // From a quaternion pose buffer (with the scale by the layout flag), or from a rotation-vector
    // buffer (R x diag(scale) with the scale, then the translation row).
    void setPose(const PoseBuffer& pose);
    void setPoseFromRotationVectors(const PoseBuffer& pose);
    // An "_A1G" motion's part at time (clamped to [0, duration]).
    void applyMotion(const CMotionData& motion, uint32_t part, float time);
    // Channel i of part A of motion A with channel i of part B of motion B, for the bone of A's
    // channel, blended with weight w (composeBlended, or composeBlendedEuler for Euler channels).
    // With unwrap, B's Euler angles are replaced by their alternative triple (the same rotation)
    // when it lies nearer A's.
    void blendMotion(uint32_t partA, uint32_t partB, const CMotionData& motionA, const CMotionData& motionB,
                     float timeA, float timeB, float weight, bool unwrap);
    // As blendMotion with a selection byte per bone id (selectionCount of them): 1 motion A only, 2
    // motion B only (into the bone of B's channel), 3 blended, anything else skips the bone.
    void blendMotionSelected(uint32_t partA, uint32_t partB, const uint8_t* selection, size_t selectionCount,
                             const CMotionData& motionA, const CMotionData& motionB, float timeA, float timeB,
                             float weight, bool unwrap);
    // "_A2G" motions; the blend takes bones from A's entries over min(A, B) entries.
    void applyMotion2(const CMotionData2& motion, float time);
    void blendMotion2(const CMotionData2& motionA, const CMotionData2& motionB, float timeA, float timeB,
                      float weight);
    // Matrix operations on bones, in order; unknown ids and operations are skipped. 0 M = M x X,
    // 1 upper 3x3 = M's x X's with row 3 (0, 0, 0, 1), 2 M = X x M, 3 M = X, 4 row 3 times X's row 3.
    struct BoneMatrixOperation {
        uint16_t boneId;
        uint8_t operation;
        const Matrix4* matrix;
    };
    void applyBoneMatrixOperations(const BoneMatrixOperation* operations, uint32_t count);
    // One operation on every bone k with matrices[k].
    void applyBoneMatrixOperationToAll(uint8_t operation, const Matrix4* matrices);
    // Every bone id of the motion's part index exists in the skeleton of mesh group index (the
    // object's own map for model data without file skeletons).
    bool canApplyMotion(uint32_t index, const CMotionData& motion) const;

    // The box of the bone positions (translation rows) from bone start to the last bone; both
    // corners carry bone start's M33 as w. False, and nothing written, when start is not a bone
    // with a matrix.
    bool getBonePositionBounds(uint32_t start, Vector4* min, Vector4* max) const;

    // ---- world, hierarchy and skinning ----
    // Takes a matrix (null = identity) as the world matrix, poses every bone from the current
    // pose, runs updateWorldMatrices with the world matrix, then copies the followed object's
    // matrix into every bone whose node id it shares.
    void setWorldMatrix(const Matrix4* matrix);
    const Matrix4& getWorld() const { return m_world; }
    // Node i of this object for i >= 0; for i < 0 node (i without the sign bit) of the followed
    // object. Null without work data, without a followed object or outside the node table.
    Matrix4* getNodeMatrix(int32_t i);

    // ---- simulated bones ----
    // A simulation step (swing bones, ponytails, skinned cloth) moves bones after the hierarchy
    // update, in the bone matrices. beginSimulatedPose takes the world matrix (as setWorldMatrix:
    // the frame's pose under it afresh, with no bone the last step moved) and notes every bone
    // matrix; endSimulatedPose keeps each bone the step changed, relative to its parent (a root:
    // to the frame it hangs from), so that every later evaluation of the pose (setWorldMatrix, as
    // the drawing's update calls it) puts the bone back where the step left it instead of
    // evaluating it from the pose again. The next beginSimulatedPose drops them.
    // Matrices multiplied after the evaluated matrix of their node (node := node x matrix) at the
    // end of every evaluation of the pose, so they act on that node alone: its children were
    // placed from the node's matrix before. Replaces the earlier list; nodes outside the bone
    // table are skipped.
    struct NodeAfterMatrix {
        uint32_t node;
        Matrix4 matrix;
    };
    void setNodeAfterMatrices(std::vector<NodeAfterMatrix> list) { m_nodeAfter = std::move(list); }
    const std::vector<NodeAfterMatrix>& getNodeAfterMatrices() const { return m_nodeAfter; }
    void beginSimulatedPose(const Matrix4* world);
    void endSimulatedPose();
    // ---- cloth meshes ----
    // The vertices of a cloth mesh (mesh kind 1 of the object's mesh group) are the points of the
    // simulated sheet its cloth number names: vertex k of the buffer that holds its submeshes'
    // position element is point k (a buffer whose vertex count is not the sheet's point count is
    // not written). writeClothMeshPoints writes count points (16 bytes each, in
    // the frame toBind takes to the model's bind space) as the positions of every cloth mesh of
    // that number, into this object's own copy of those buffers: objects that share model data
    // keep their own sheets. A buffer is copied at its first write; until then, and for meshes
    // no sheet writes, the model data's buffers (the rest shape) are drawn. The copies go with the
    // model data (releaseModelData). False when no cloth mesh of that number took the points.
    bool writeClothMeshPoints(uint32_t clothNumber, const Vector4* points, uint32_t count, const Matrix4& toBind);
    // Vertex buffer index of the model data as this object draws it: its own copy when it has one.
    const S_MODEL_VERTEX_BUFFER* getDrawnVertexBuffer(uint32_t index) const;
    // How many bones the last step moved.
    uint32_t getSimulatedBoneCount() const { return uint32_t(m_simulated.size()); }

    // ---- skinning palettes and derived bone data ----
    // The palette builders walk the mesh entries of the object's mesh group (groupIndex) and, for
    // each run of submeshes on one bone palette, write every entry of that palette once as one
    // element into the palette output. An entry names a bone (bit 31: the base object's bone
    // matrices), a direct slot (equal to the bone: the bone matrix alone) and an inverse-bind
    // matrix (bit 31: the base object's model data's table) that goes before the bone matrix.
    // An entry whose bone or matrix is not there (bit 31 without a base object, an index beyond
    // its table) writes the identity element. With history on, each palette is followed by a gap
    // of its size that keeps the previous frame's elements. At most paletteBytes of elements are
    // written (gaps not counted: the owner lays out twice that with history).
    // Model data built from a description names bones by node (negative: the followed object's
    // node) and has no inverse-bind matrices.
    // Format 0: three float4, the columns of the 4x3 part of the matrix (a skinned position is the
    // dot products of (x, y, z, 1) with them). Mesh entries of kind 3 are skipped. History at
    // paletteHistoryMode 2.
    void buildSkinningMatrices();
    // Format 1: the rotation quaternion, the dual part ((t / 2, 0) times it) and the translation
    // row. History at any non-zero paletteHistoryMode.
    void buildSkinningDualQuaternions();
    // Format 1 with scale: the rotation quaternion and dual part of the bone matrix with its axes
    // normalised (after the inverse bind), the bone's axis scales as a matrix in bind space (three
    // columns as in format 0) and that normalised matrix's translation row: six float4.
    void buildSkinningDualQuaternionsScaled();
    enum class PaletteFormat { Matrices, DualQuaternions, ScaledDualQuaternions };
    // Float4 rows per element of each builder.
    static constexpr uint32_t kMatrixElementRows = 3;
    static constexpr uint32_t kDualQuaternionElementRows = 3;
    static constexpr uint32_t kScaledDualQuaternionElementRows = 6;

    // One float4 per bone pair of the model data's extra table into bonePairFades: (f, 0, 0, 0)
    // with f 1 while the pair's two points are within the near distance, falling linearly to 0 at
    // the far distance (far equal to near: 1 within, 0 beyond). Nothing without output or table,
    // or when the table names base bones and there is no base object; a pair whose bone is not
    // found keeps its output.
    void updateBonePairFades();
    Vector4* bonePairFades = nullptr;

    // False without model data or texture set, or as soon as a texture index of a material drawn
    // by the mesh group's submeshes is at or beyond the set's count (a submesh or material the
    // model lacks counts as out of range too).
    bool checkTextureRange(int32_t meshGroupIndex, const CDX11TexContext* textures) const;

    // ---- fields the framework lays out and reads ----
    int32_t groupIndex = 0;
    // Added to the texture indices of the materials drawn with this object's texture set.
    int32_t textureBase = 0;
    // The per-instance streams of an instanced draw; null for a plain object. The object holds a
    // reference on it until releaseModelData or the next setting.
    CModelInstanceContext* getInstanceContext() const { return m_instanceContext; }
    void setInstanceContext(CModelInstanceContext* context);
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
    // The value a motion drives on node index: the first float of the node's local record in the
    // current pose (its x scale, which a motion keys to 0 to switch a part off); 0 for a node the
    // pose lacks.
    float getAnimatedValue(int32_t index) const {
        return index >= 0 && size_t(index) < m_pose.size() ? m_pose[size_t(index)].scale[0] : 0.0f;
    }

protected:
    // Evaluates the node matrices under the root.
    void evaluateNodes();
    // The root, attached and scale-compensated passes over the bone matrices.
    void runHierarchy(const Matrix4* root, bool attached, const Vector4* scales);
    // The base object's bone (local index) that root follows: the attach bone (parentNodeId) when
    // 0 or above, else the one the root record's parent word names; -1 when it resolves to none.
    int32_t baseBoneOf(uint32_t root) const;
    // Its matrix (explicitParentMatrix when set); null when it resolves to nothing.
    const Matrix4* findBaseBone(uint32_t root);
    void computeBindPoseWorldMatrix(uint32_t local, Matrix4* out) const;
    uint32_t boneMatrixCount() const;
    void applyMatrixOperation(Matrix4* m, uint8_t operation, const Matrix4& x);
    // The frame a root bone hangs from in the hierarchy update (null when it resolves to none).
    const Matrix4* rootFrameOf(uint32_t root);
    // Puts every bone the last simulation step moved back over the evaluated pose.
    void applySimulatedBones();
    // The palette walk of the builders with the element writer of their format.
    void buildPalette(PaletteFormat format);
    // Binds the skeleton of the file mesh group groupIndex: bind pose, parents, id map, layout.
    void bindFileSkeleton(const CModelData& model);

private:
    std::vector<S_POSE_BONE> m_bindPose;
    std::vector<S_POSE_BONE> m_pose;
    // The parent of each bone (-1: a root, or a parent not before its bone).
    std::vector<int32_t> m_boneParents;
    // The skeleton of model data read from a file (its id map); null for described model data.
    const S_MODEL_SKELETON* m_fileSkeleton = nullptr;
    bool m_scaledBindPose = true;
    Matrix4* m_boneMatrices = nullptr;
    uint32_t m_nodeCapacity = 0;
    Matrix4 m_world = Matrix4::identity();
    CModelData* m_modelData = nullptr;
    CResource* m_texture = nullptr;
    CModelInstanceContext* m_instanceContext = nullptr;
    CShapeData* m_shape = nullptr;
    S_MODEL_VERTEX_BUFFER_TABLE* m_shapeBinding = nullptr;
    bool m_shapeClone = false;
    // 1 per node hidden by setNodeHidden, and how many are.
    std::vector<uint8_t> m_hiddenNodes;
    uint32_t m_hiddenNodeCount = 0;
    // Every bone matrix as beginSimulatedPose left it, and the bones the step moved since.
    struct SimulatedBone {
        uint32_t bone;
        Matrix4 local;
    };
    std::vector<Matrix4> m_presimulated;
    std::vector<SimulatedBone> m_simulated;
    std::vector<NodeAfterMatrix> m_nodeAfter;
    // The object's own copy of the vertex buffer table, its cloth meshes' buffers duplicated.
    S_MODEL_VERTEX_BUFFER_TABLE* m_clothBuffers = nullptr;
    IMemoryAllocator* m_clothBufferAllocator = nullptr;
    // The bytes of each buffer of the copy that the sheets write, positions as last written.
    struct ClothBufferBytes {
        uint32_t slot;
        std::vector<uint8_t> bytes;
    };
    std::vector<ClothBufferBytes> m_clothBytes;
    void releaseClothBuffers();
    // Makes buffer slot of the copy the object's own (the copy made first when there is none).
    bool ownClothBuffer(uint32_t slot);
};

} // namespace vxgl
