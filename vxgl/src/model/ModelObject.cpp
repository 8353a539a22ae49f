// Model objects: model data binding, bind pose, node hierarchy and skinning palette.
#include "vxgl/model/ModelObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/model/ModelInstanceContext.h"
#include "vxgl/model/ShapeData.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {

// Binds model data to an object and turns poses into the matrices and skinning palettes used for
// drawing. setup copies the bind pose and parent indices out of the model data; motions and poses
// then write local matrices into m_boneMatrices, and a hierarchy pass multiplies them in place by
// their parents. buildPalette reads those results, so it belongs after that pass. Parents have
// lower indices than their children throughout, which lets single forward loops resolve the tree.
// An object can hang on a base object through parent, and it can replace shared vertex buffers
// with its own for cloth and shapes.
void poseMatrix(Matrix4* out, const S_POSE_BONE& bone, bool scaled) {
    const Vector3 scale = scaled ? Vector3::fromVector4(bone.scale) : Vector3(1.0f);
    Matrix4::composeScaleRotationTranslation(out, scale, bone.rotation, Vector3::fromVector4(bone.translation));
}

constexpr uint16_t kClothMeshKind = 1;
constexpr uint16_t kClothMeshBaseBit = 0x8000;
// Position within a submesh's words of the index of its vertex layout.
constexpr uint32_t kSubmeshLayoutWord = 1;

// The buffer index and byte offset of a layout's float3 position element.
bool positionElementOf(const CModelData& model, uint32_t layoutIndex, uint32_t* slot, uint32_t* offset) {
    const S_MODEL_VERTEX_LAYOUT* layout = model.getVertexLayout(layoutIndex);
    if (layout == nullptr || layout->declaration == nullptr)
        return false;
    const S_VERTEX_ELEMENT* elements = layout->declaration->getElements();
    for (uint32_t i = 0; i < layout->declaration->getElementCount(); ++i) {
        const S_VERTEX_ELEMENT& e = elements[i];
        // The element's stream number counts within the layout; bufferIndices translates it to a
        // slot in the model's vertex buffer table. The first match wins, and the outputs stay
        // untouched when there is none.
        if (e.usage == VERTEX_USAGE_POSITION && e.type == VERTEX_TYPE_FLOAT3 && e.stream < layout->bufferCount) {
            *slot = layout->bufferIndices()[e.stream];
            *offset = e.offset;
            return true;
        }
    }
    return false;
}

// Calls visit(slot, offset) for the position element of every submesh of the cloth meshes of the
// object's mesh group (all numbers when number is negative).
template <class Visit>
void forClothMeshPositions(const CModelData& model, int32_t groupIndex, int32_t number, Visit visit) {
    // Looks the group up by kind 0 and the object's group index. A negative index or a missing
    // table ends the walk without any visit.
    const S_MODEL_MESH_GROUP_TABLE* groups = model.getMeshGroups();
    const S_MODEL_MESH_GROUP* group =
        groups != nullptr && groupIndex >= 0 ? groups->groupOfKind(0, uint32_t(groupIndex)) : nullptr;
    const S_MODEL_SUBMESH_TABLE* submeshes = model.getSubmeshes();
    if (group == nullptr || submeshes == nullptr)
        return;
    for (uint32_t e = 0; e < group->entryCount(); ++e) {
        const S_MODEL_MESH_ENTRY* entry = group->entries()[e];
        // A cloth number with the base bit names a sheet of the base model's data.
        if (entry == nullptr || entry->meshKind != kClothMeshKind || (entry->value16 & kClothMeshBaseBit) != 0 ||
            (number >= 0 && entry->value16 != uint32_t(number)))
            continue;
        for (uint32_t k = 0; k < entry->submeshCount; ++k) {
            const uint32_t index = entry->submeshIndices()[k];
            if (index >= submeshes->count || submeshes->submeshes()[index] == nullptr)
                continue;
            uint32_t slot = 0, offset = 0;
            // Submeshes that share a layout report the same slot again, so visit has to tolerate
            // repeats.
            if (positionElementOf(model, submeshes->submeshes()[index]->words[kSubmeshLayoutWord], &slot, &offset))
                visit(slot, offset);
        }
    }
}

// One lock for all objects, since the buffers being read are shared between them. The
// function-local static is constructed on first use, which the language makes thread-safe.
std::mutex& clothCopyLock() {
    static std::mutex lock;
    return lock;
}

} // namespace

// Called from a destructor, this runs the release of this class and not an override, so a derived
// class has to drop its additions in its own destructor.
CModelObject::~CModelObject() { releaseModelData(); }

void CModelObject::releaseClothBuffers() {
    if (m_clothBuffers != nullptr)
        CModelData::releaseVertexBufferCopy(m_clothBuffers, m_clothBufferAllocator);
    m_clothBuffers = nullptr;
    m_clothBufferAllocator = nullptr;
    // Swapping with an empty vector also gives the storage back, which clear would not do.
    std::vector<ClothBufferBytes>().swap(m_clothBytes);
}

// Makes sure the given slot of m_clothBuffers holds a buffer of the object's own and that its
// bytes are kept in m_clothBytes. The caller has checked that the shared entry has a buffer. On
// failure the previous table and bytes stay in use.
bool CModelObject::ownClothBuffer(uint32_t slot) {
    const S_MODEL_VERTEX_BUFFER* shared = m_modelData != nullptr ? m_modelData->getVertexBufferEntry(slot) : nullptr;
    if (shared == nullptr)
        return false;
    // A slot is already owned when its buffer differs from the one in the model data; slots not
    // yet duplicated still hold the shared pointer.
    if (m_clothBuffers != nullptr && slot < m_clothBuffers->count &&
        m_clothBuffers->entries()[slot].buffer != shared->buffer)
        return true;
    // A new copy of the table with this buffer duplicated too; the buffers the old copy owned
    // move over to it. Copying reads and references the model data's buffers, which every object
    // of that data shares, and the characters step on several workers at once: one copy is made
    // at a time (a shared buffer holds one lock at a time).
    const std::lock_guard<std::mutex> copying(clothCopyLock());
    // An allocator already in use is kept, because releaseClothBuffers hands the table back with
    // the one remembered in m_clothBufferAllocator.
    IMemoryAllocator* allocator = m_clothBufferAllocator;
    if (allocator == nullptr)
        allocator = getSystem() != nullptr ? getSystem()->getAllocator() : m_modelData->getAllocator();
    if (allocator == nullptr)
        return false;
    // Starting from the object's own table, when there is one, carries earlier duplicates along;
    // starting from the model data again would lose them.
    const S_MODEL_VERTEX_BUFFER_TABLE* source = m_clothBuffers != nullptr ? m_clothBuffers : m_modelData->getVertexBuffers();
    S_MODEL_VERTEX_BUFFER_TABLE* copy =
        CModelData::copySelectedVertexBuffers(source, allocator, getGraphicsDevice(), &slot, 1);
    if (copy == nullptr)
        return false;
    // The buffer's bytes as the data holds them: each write lays the points over them and hands
    // the device the whole buffer (a dynamic buffer's discarding write, no read-back).
    std::vector<uint8_t> bytes(size_t(shared->buffer->getSize()));
    void* memory = nullptr;
    shared->buffer->lock(&memory, GPU_LOCK_READ);
    if (memory == nullptr) {
        CModelData::releaseVertexBufferCopy(copy, allocator);
        return false;
    }
    std::memcpy(bytes.data(), memory, bytes.size());
    shared->buffer->unlock();
    // Moved aside first, because releaseClothBuffers also empties m_clothBytes and the bytes of
    // the other owned slots are still needed. The new table already exists at this point, so the
    // old one can go.
    std::vector<ClothBufferBytes> kept = std::move(m_clothBytes);
    releaseClothBuffers();
    m_clothBuffers = copy;
    m_clothBufferAllocator = allocator;
    m_clothBytes = std::move(kept);
    // Slots owned before return early above, so a slot gets one byte record here.
    m_clothBytes.push_back({slot, std::move(bytes)});
    return true;
}

// Lays the points, transformed by toBind, over the position elements of the numbered cloth mesh.
// Each affected buffer is first made the object's own, so other objects of the same model data are
// not changed. Returns true when at least one buffer was written.
bool CModelObject::writeClothMeshPoints(uint32_t clothNumber, const Vector4* points, uint32_t count,
                                        const Matrix4& toBind) {
    if (m_modelData == nullptr || points == nullptr || count == 0 || clothNumber >= kClothMeshBaseBit)
        return false;
    bool wrote = false;
    forClothMeshPositions(*m_modelData, groupIndex, int32_t(clothNumber), [&](uint32_t slot, uint32_t offset) {
        const S_MODEL_VERTEX_BUFFER* shared = m_modelData->getVertexBufferEntry(slot);
        // A float3 takes 12 bytes and has to fit inside one vertex: with stride 32 the offset may
        // be at most 20.
        if (shared == nullptr || shared->buffer == nullptr || shared->stride == 0 ||
            uint64_t(offset) + 12 > shared->stride)
            return;
        // A buffer of another vertex count is not this sheet's points: it is drawn as it stands.
        if (shared->buffer->getSize() / shared->stride != count || !ownClothBuffer(slot))
            return;
        // Taken after ownClothBuffer, which may have replaced the whole table.
        S_MODEL_VERTEX_BUFFER& entry = m_clothBuffers->entries()[slot];
        const auto kept = std::find_if(m_clothBytes.begin(), m_clothBytes.end(),
                                       [&](const ClothBufferBytes& b) { return b.slot == slot; });
        if (kept == m_clothBytes.end() || kept->bytes.size() != entry.buffer->getSize())
            return;
        uint8_t* bytes = kept->bytes.data();
        for (uint64_t k = 0; k < count; ++k) {
            // The w of the input is replaced by 1 so that toBind's translation takes effect. The
            // result is not divided by its w, so toBind has to be affine.
            const Vector4 point(points[k].x(), points[k].y(), points[k].z(), 1.0f);
            Vector4 bound;
            Matrix4::transformVector4(&bound, toBind, point);
            const float p[3] = {bound.x(), bound.y(), bound.z()};
            // Point k lands at k * stride + offset; with stride 32 and offset 0, point 3 starts at
            // byte 96. The 64-bit k keeps the product from wrapping.
            std::memcpy(bytes + k * entry.stride + offset, p, sizeof p);
        }
        void* memory = nullptr;
        // A discarding lock leaves the old contents undefined, so the complete byte copy is
        // written and not just the positions.
        entry.buffer->lock(&memory, GPU_LOCK_DISCARD);
        if (memory == nullptr)
            return;
        std::memcpy(memory, bytes, kept->bytes.size());
        entry.buffer->unlock();
        wrote = true;
    });
    return wrote;
}

// Drawing has to fetch its buffers here to see the cloth copies. The own table uses the same slot
// numbers as the model data.
const S_MODEL_VERTEX_BUFFER* CModelObject::getDrawnVertexBuffer(uint32_t index) const {
    if (m_clothBuffers != nullptr && index < m_clothBuffers->count)
        return &m_clothBuffers->entries()[index];
    return m_modelData != nullptr ? m_modelData->getVertexBufferEntry(index) : nullptr;
}

// Copies the bone's current matrix. An unknown id gives null and leaves out untouched, as in the
// two methods below.
Matrix4* CModelObject::getWorldMatrix(int32_t boneId, Matrix4* out) {
    const Matrix4* bone = findBoneMatrix(boneId);
    if (bone == nullptr)
        return nullptr;
    *out = *bone;
    return out;
}

Matrix4* CModelObject::getInverseWorldMatrix(int32_t boneId, Matrix4* out) {
    const Matrix4* bone = findBoneMatrix(boneId);
    if (bone == nullptr)
        return nullptr;
    Matrix4::invertAffine(out, *bone);
    return out;
}

// m is applied before the bone matrix, so it can place something in the bone's local space.
Matrix4* CModelObject::multiplyWorldMatrix(int32_t boneId, Matrix4* out, const Matrix4& m) {
    const Matrix4* bone = findBoneMatrix(boneId);
    if (bone == nullptr)
        return nullptr;
    Matrix4::multiply(out, m, *bone);
    return out;
}

int32_t CModelObject::findLocalBone(int32_t id) const {
    return getSkeletonView().localBone(id);
}

Matrix4* CModelObject::findOwnBoneMatrix(int32_t id) {
    const int32_t local = findLocalBone(id);
    return local >= 0 ? getNodeMatrix(local) : nullptr;
}

// An id with the base-skeleton bit is looked up in the base object after the bit is cleared:
// 0x80000005 asks for bone 5 of parent. Without a base object such an id gives null. The lookup
// goes one level up and does not continue to the parent's own base.
Matrix4* CModelObject::findBoneMatrix(int32_t boneId) {
    if ((uint32_t(boneId) & kBaseSkeletonBit) == 0)
        return findOwnBoneMatrix(boneId);
    return parent != nullptr ? parent->findOwnBoneMatrix(int32_t(uint32_t(boneId) & ~kBaseSkeletonBit)) : nullptr;
}

// Binds model data and texture and takes a reference on each. Binding the same model again only
// exchanges the texture and keeps pose and matrices. The matrix and palette storage is forgotten
// for a new model, so it has to be supplied again before anything is evaluated.
bool CModelObject::setup(IMemoryAllocator*, CModelData* model, CResource* texture) {
    if (model == nullptr)
        return false;
    // Other data bound before goes first through the object's own release, with everything tied
    // to it: its shape binding, the base link and the root matrix (and a derived class's additions).
    if (m_modelData != nullptr && model != m_modelData)
        releaseModelData();
    // The new texture gains its reference before the old one loses its own. A null texture simply
    // drops the current one.
    if (texture != m_texture) {
        if (texture != nullptr)
            texture->addRef();
        if (m_texture != nullptr)
            m_texture->release();
        m_texture = texture;
    }
    if (model == m_modelData)
        return true;
    model->addRef();
    if (m_modelData != nullptr)
        m_modelData->release();
    m_modelData = model;
    m_bindPose.clear();
    m_boneParents.clear();
    m_fileSkeleton = nullptr;
    if (model->getNodes() != nullptr) {
        for (uint32_t i = 0; i < model->getNodeCount(); ++i) {
            m_bindPose.push_back(model->getNodes()[i].bind);
            const int32_t p = model->getNodes()[i].parent;
            // A parent that does not come before its bone is stored as -1, making the bone a root.
            // The forward loops of the hierarchy pass read the parent's finished matrix and would
            // otherwise use an unfinished one.
            m_boneParents.push_back(p >= 0 && uint32_t(p) < i ? p : -1);
        }
    } else {
        bindFileSkeleton(*model);
    }
    // The working pose starts as the bind pose, so evaluation without a motion shows the rest
    // position.
    m_pose = m_bindPose;
    m_boneMatrices = nullptr;
    m_nodeCapacity = 0;
    // Recorded simulation offsets carry bone indices of the former skeleton and would move the
    // wrong bones.
    m_presimulated.clear();
    m_simulated.clear();
    releaseClothBuffers();
    palette = nullptr;
    paletteBytes = 0;
    // The skinning mode of group 0 is known before any work data is sized, so the palette rows of
    // the size and of the layout agree.
    const S_MODEL_GROUP* group = model->getGroup(0);
    skinningMode = uint8_t(group != nullptr ? group->skinningMode() : 0);
    return true;
}

// Fills the bind pose and parents from the skeleton stored for the object's mesh group. When the
// group has none, both lists stay empty as setup left them.
void CModelObject::bindFileSkeleton(const CModelData& model) {
    const int32_t found = model.findMeshGroupSkeleton(groupIndex);
    if (found >= 0) {
        const uint32_t s = uint32_t(found);
        const S_MODEL_SKELETON_ENTRY* entry = model.getFileSkeleton(s);
        skeletonIndex = s;
        m_fileSkeleton = model.getSkeleton(int32_t(s));
        // Bones past the stored records (the counted total may name more) have no bind pose.
        const uint32_t count = entry->bones != nullptr ? std::min<uint32_t>(entry->header->countedTotal,
                                                                             entry->header->boneCount)
                                                       : 0;
        m_bindPose.resize(count);
        m_boneParents.resize(count);
        for (uint32_t k = 0; k < count; ++k) {
            // Copied bytewise because the records are raw file data; the parent index sits inside
            // the same record at its own offset.
            std::memcpy(&m_bindPose[k], entry->bones + size_t(k) * sizeof(S_POSE_BONE), sizeof(S_POSE_BONE));
            int32_t p;
            std::memcpy(&p, entry->bones + size_t(k) * sizeof(S_POSE_BONE) + S_MODEL_SKELETON::kBoneParentOffset,
                        sizeof p);
            // A base-skeleton parent (bit 31) makes the bone a root of this skeleton.
            m_boneParents[k] = p >= 0 && uint32_t(p) < k ? p : -1;
        }
        // Flag bit 0 says whether the stored bone scales count. Without it poseMatrix uses a scale
        // of 1 whatever the records hold.
        m_scaledBindPose = (entry->header->flags & 1u) != 0;
    }
}

// Undoes setup and the links made since. Calling it twice is harmless, because each pointer is
// cleared after its release. The shape has to go while m_modelData is still set, since undoing a
// clone needs it.
void CModelObject::releaseModelData() {
    // A shape clone goes first, so the reference on the data it replaced is dropped below.
    setShapeData(nullptr);
    // The own copies of the data's cloth mesh buffers go with the data they copy.
    releaseClothBuffers();
    if (m_modelData != nullptr)
        m_modelData->release();
    m_modelData = nullptr;
    if (m_texture != nullptr)
        m_texture->release();
    m_texture = nullptr;
    setInstanceContext(nullptr);
    // Matrix and palette storage is not freed here; the object just forgets the pointers.
    m_boneMatrices = nullptr;
    m_nodeCapacity = 0;
    palette = nullptr;
    paletteBytes = 0;
    // Node indices belong to the model data they name.
    m_hiddenNodes.clear();
    m_hiddenNodeCount = 0;
    // The links into other objects go with the data; they are set again after re-binding.
    parent = nullptr;
    attachMatrix = nullptr;
}

void CModelObject::setInstanceContext(CModelInstanceContext* context) { replaceReference(m_instanceContext, context); }

// Takes no reference on base, which therefore has to outlive the link. The node id of -1 makes
// each root bone find its base bone through the skeletons, not through one fixed node.
void CModelObject::setBaseObject(CModelObject* base) {
    parent = base;
    parentNodeId = -1;
    attachMatrix = nullptr;
}

// Replaces the shape together with its vertex buffer binding. The order matters: new reference,
// undo of the clone, release of the binding, release of the old shape.
void CModelObject::setShapeData(CShapeData* shape) {
    // Referenced before the old shape is released, so setting the current shape again cannot
    // destroy it.
    if (shape != nullptr)
        shape->addRef();
    if (m_shape != nullptr) {
        // A clone points at the old shape's buffers; undo it before they go, or the clone dangles.
        if (m_shapeClone)
            restoreShapeClone();
        m_shape->releaseShapeVertexBuffers(m_shapeBinding);
        m_shapeBinding = nullptr;
        m_shape->release();
    }
    m_shape = shape;
    // A shape set before any model data has no binding, and applyShapeWeights then does nothing.
    if (m_shape != nullptr && m_modelData != nullptr)
        m_shapeBinding = m_shape->cloneShapeVertexBuffers(m_modelData);
}

// Writes the weighted shape into the buffer that is not being drawn and then exchanges the two.
void CModelObject::applyShapeWeights(uint32_t part, const float* weights, uint32_t count) {
    CShapePartData* data = m_shape != nullptr ? m_shape->getPart(part) : nullptr;
    S_MODEL_VERTEX_BUFFER_TABLE* drawn = m_modelData != nullptr ? m_modelData->getVertexBufferTable() : nullptr;
    if (data == nullptr || m_shapeBinding == nullptr || drawn == nullptr)
        return;
    const int32_t slot = data->getPositionBuffer();
    if (slot < 0 || uint32_t(slot) >= m_shapeBinding->count || uint32_t(slot) >= drawn->count)
        return;
    data->applyWeights(m_shapeBinding, weights, count);
    // Two buffers take turns. With A drawn and B in the binding, the call fills B and draws it;
    // the next call fills A.
    std::swap(drawn->entries()[slot].buffer, m_shapeBinding->entries()[slot].buffer);
}

// Samples one weight per motion entry and applies them to a shape part. Motions of another kind
// are ignored.
void CModelObject::applyShapeMotion(uint32_t part, const CMotionData& motion, float time) {
    if (motion.getMotionKind() != CMotionData::kShapeWeightKind)
        return;
    const float duration = motion.getLength();
    // A zero or negative length gives an upper bound of 0, because clamp requires its bounds in
    // order.
    time = std::clamp(time, 0.0f, duration > 0.0f ? duration : 0.0f);
    float weights[kShapeMotionWeights] = {};
    const uint32_t count = std::min(motion.getEntryCount(0), kShapeMotionWeights);
    for (uint32_t i = 0; i < count; ++i)
        motion.evaluateValue(&weights[i], i, time);
    applyShapeWeights(part, weights, count);
}

// The packed counterpart of applyShapeMotion; the weight count follows the part's targets and not
// the motion.
void CModelObject::applyShapeMotion2(uint32_t part, const CMotionData2& motion, float time) {
    if (motion.getMotionKind() != CMotionData2::kShapeWeightKind)
        return;
    CShapePartData* data = m_shape != nullptr ? m_shape->getPart(part) : nullptr;
    if (data == nullptr)
        return;
    const uint32_t count = motion.getChannelCount();
    std::vector<float> vectors(size_t(count) * 3, 0.0f);
    motion.evaluateVectors(reinterpret_cast<float(*)[3]>(vectors.data()), count, motion.toFrame(time));
    std::vector<float> weights(size_t(std::max(data->getTargetCount(), 0)), 0.0f);
    // One scalar weight per channel: the curve stores it in x of its float3 (y and z are unused).
    for (size_t i = 0; i < weights.size() && i < count; ++i)
        weights[i] = vectors[i * 3];
    applyShapeWeights(part, weights.data(), uint32_t(weights.size()));
}

void CModelObject::playShapeMotion(const CMotionData& motion, float time) {
    if (m_shape != nullptr)
        applyShapeMotion(motion.getShapePart(), motion, time);
}

void CModelObject::playShapeMotion2(const CMotionData2& motion, float time) {
    if (m_shape != nullptr)
        applyShapeMotion2(motion.getShapePart(), motion, time);
}

// Gives the object a private clone of its model data with shape buffers in place, so exchanging
// drawn buffers does not touch the shared table. Data that is already a clone is left alone. On
// failure the object keeps the data it had.
void CModelObject::useShapeClone() {
    if (m_shape == nullptr || m_modelData == nullptr || m_modelData->isInstance())
        return;
    CModelData* clone = m_modelData->clone();
    if (clone == nullptr)
        return;
    S_MODEL_VERTEX_BUFFER_TABLE* table = m_shape->cloneShapeVertexBuffers(clone);
    if (table == nullptr) {
        clone->release();
        return;
    }
    clone->setVertexBufferTable(table);
    // The reference on the source data is not released here; restoreShapeClone puts the source
    // pointer back and carries on with that same reference.
    m_modelData = clone;
    m_shapeClone = true;
}

// Swaps shared buffers back into the drawn table, then gives up the clone and returns to its
// source data.
void CModelObject::restoreShapeClone() {
    S_MODEL_VERTEX_BUFFER_TABLE* drawn = m_modelData != nullptr ? m_modelData->getVertexBufferTable() : nullptr;
    if (drawn != nullptr && m_shapeBinding != nullptr) {
        const uint32_t count = std::min(drawn->count, m_shapeBinding->count);
        for (uint32_t i = 0; i < count; ++i) {
            CDX11VertexStream*& a = drawn->entries()[i].buffer;
            CDX11VertexStream*& b = m_shapeBinding->entries()[i].buffer;
            // A binding buffer with a reference count other than 1 is held elsewhere too, so it
            // goes back to the drawn table and the binding keeps the other one.
            if (a != b && b != nullptr && b->getRefCount() != 1)
                std::swap(a, b);
        }
    }
    if (!m_shapeClone || m_modelData == nullptr)
        return;
    CModelData* clone = m_modelData;
    S_MODEL_VERTEX_BUFFER_TABLE* table = clone->getVertexBufferTable();
    // The table came from the shape and is released through it, so it is taken off the clone
    // before the clone goes.
    clone->setVertexBufferTable(nullptr);
    if (m_shape != nullptr)
        m_shape->releaseShapeVertexBuffers(table);
    // The source has to be read before the release below, which may destroy the clone.
    m_modelData = clone->getSource();
    m_shapeClone = false;
    clone->release();
}

// Resets pose and matrices to bind values. The matrices are local afterwards; a hierarchy pass has
// to follow before they can serve as world matrices.
void CModelObject::resetBindPose() {
    m_pose = m_bindPose;
    if (m_boneMatrices == nullptr)
        return;
    const size_t count = std::min<size_t>(m_bindPose.size(), m_nodeCapacity);
    for (size_t i = 0; i < count; ++i)
        poseMatrix(&m_boneMatrices[i], m_bindPose[i], m_scaledBindPose);
}

void CModelObject::setWorldMatrix(const Matrix4* matrix) {
    m_world = matrix != nullptr ? *matrix : Matrix4::identity();
    evaluateNodes();
}

// A negative index addresses the followed object with the top bit removed: 0x80000003 means its
// node 3. An index past the capacity gives null.
Matrix4* CModelObject::getNodeMatrix(int32_t i) {
    if (i < 0) {
        if (followed == nullptr)
            return nullptr;
        return followed->getNodeMatrix(int32_t(uint32_t(i) & 0x7FFFFFFFu));
    }
    if (m_boneMatrices == nullptr || uint32_t(i) >= m_nodeCapacity)
        return nullptr;
    return &m_boneMatrices[i];
}

// Rebuilds the matrices from m_pose in a fixed order: local matrices, hierarchy, copies from the
// followed object, simulated bones, then the extra node matrices. Each stage overwrites or builds
// on the one before.
void CModelObject::evaluateNodes() {
    if (m_boneMatrices == nullptr)
        return;
    const S_MODEL_NODE* nodes = m_modelData != nullptr ? m_modelData->getNodes() : nullptr;
    const size_t count = std::min<size_t>(m_pose.size(), m_nodeCapacity);
    // The hierarchy pass multiplies in place, so local matrices have to be written afresh each
    // time; otherwise the parents would be applied twice.
    for (size_t i = 0; i < count; ++i)
        poseMatrix(&m_boneMatrices[i], m_pose[i], m_scaledBindPose);
    // The per-frame hierarchy update: the attached pass under a base object, else the roots take
    // the persistent root matrix when set, else the world matrix.
    updateWorldMatrices(&m_world);
    if (followed != nullptr && nodes != nullptr && followed->getModelData() != nullptr)
        for (size_t i = 0; i < count; ++i) {
            // Nodes are matched by id, since the two models may order them differently. The
            // followed object's present matrices are copied, so it should be evaluated first.
            const int32_t other = followed->getModelData()->findNodeIndex(nodes[i].id);
            if (const Matrix4* node = other >= 0 ? followed->getNodeMatrix(other) : nullptr)
                m_boneMatrices[i] = *node;
        }
    applySimulatedBones();
    const uint32_t bones = boneMatrixCount();
    // Applied last and on the world side, to the named node alone. Its children were computed
    // earlier and do not inherit the change.
    for (const NodeAfterMatrix& after : m_nodeAfter)
        if (after.node < bones)
            Matrix4::multiply(&m_boneMatrices[after.node], m_boneMatrices[after.node], after.matrix);
}

// The frame a root bone hangs on, chosen by the same precedence as in updateWorldMatrices. It has
// to agree with that method, or offsets taken in endSimulatedPose would be reapplied against
// another frame.
const Matrix4* CModelObject::rootFrameOf(uint32_t root) {
    if (parent != nullptr)
        return findBaseBone(root);
    return attachMatrix != nullptr ? attachMatrix : &m_world;
}

// Starts a simulation step: evaluates the pose without old offsets and takes a snapshot. The step
// then changes m_boneMatrices directly, and endSimulatedPose finds the changes by comparison.
void CModelObject::beginSimulatedPose(const Matrix4* world) {
    m_simulated.clear();
    setWorldMatrix(world);
    const uint32_t count = boneMatrixCount();
    m_presimulated.assign(m_boneMatrices, m_boneMatrices + count);
}

// Stores each bone the step has moved as an offset from its parent, so that later evaluations can
// carry it along.
void CModelObject::endSimulatedPose() {
    m_simulated.clear();
    const uint32_t count = std::min<uint32_t>(boneMatrixCount(), uint32_t(m_presimulated.size()));
    for (uint32_t k = 0; k < count; ++k) {
        // A bytewise comparison is enough: bones the step did not write still hold the very bits
        // of the snapshot.
        if (std::memcmp(&m_boneMatrices[k], &m_presimulated[k], sizeof(Matrix4)) == 0)
            continue;
        const int32_t p = getBoneParent(k);
        const Matrix4* frame = p >= 0 ? &m_boneMatrices[p] : rootFrameOf(k);
        if (frame == nullptr)
            continue;
        // Under the parent as the step left it: a parent the same step moved comes back first (its
        // index is lower), so the child keeps the place the step gave it under that parent.
        Matrix4 inverse;
        Matrix4::invertAffine(&inverse, *frame);
        SimulatedBone moved{k, Matrix4::identity()};
        // World equals local times parent, so local is world times the parent's inverse. A bone
        // moved to x = 12 under a parent at x = 10 is stored with 2; when the parent goes to 20,
        // it comes back at 22.
        Matrix4::multiply(&moved.local, m_boneMatrices[k], inverse);
        m_simulated.push_back(moved);
    }
}

// The list is in ascending bone order, so a moved parent is in place before its moved child. Bones
// that are not in the list keep their result from the hierarchy pass.
void CModelObject::applySimulatedBones() {
    const uint32_t count = boneMatrixCount();
    for (const SimulatedBone& moved : m_simulated) {
        if (moved.bone >= count)
            continue;
        const int32_t p = getBoneParent(moved.bone);
        const Matrix4* frame = p >= 0 ? &m_boneMatrices[p] : rootFrameOf(moved.bone);
        if (frame != nullptr)
            Matrix4::multiply(&m_boneMatrices[moved.bone], moved.local, *frame);
    }
}

// The bound for loops over m_boneMatrices: zero without storage, and no more than the storage
// holds even when the skeleton is larger.
uint32_t CModelObject::boneMatrixCount() const {
    return m_boneMatrices != nullptr ? std::min<uint32_t>(getBoneCount(), m_nodeCapacity) : 0;
}

int32_t CModelObject::getBoneParent(uint32_t bone) const {
    // A parent not before its bone (the model data refuses them) was taken as none at binding.
    return bone < m_boneParents.size() ? m_boneParents[bone] : -1;
}

// Flags are kept in a list that grows when a node is first hidden. Hiding node 5 on an empty list
// makes it six entries long.
void CModelObject::setNodeHidden(int32_t node, bool hidden) {
    if (node < 0)
        return;
    if (size_t(node) >= m_hiddenNodes.size()) {
        if (!hidden)
            return;
        m_hiddenNodes.resize(size_t(node) + 1, 0);
    }
    uint8_t& flag = m_hiddenNodes[size_t(node)];
    // The counter moves only when the flag changes, so hiding a node twice still counts once.
    // isPaletteHidden relies on a count of 0 meaning that nothing is hidden.
    if (flag != uint8_t(hidden))
        hidden ? ++m_hiddenNodeCount : --m_hiddenNodeCount;
    flag = hidden ? 1 : 0;
}

// A node also counts as hidden when one of its ancestors is.
bool CModelObject::isNodeHidden(int32_t node) const {
    // Parents come before their bones, so the walk up ends.
    for (int32_t n = node; n >= 0; n = getBoneParent(uint32_t(n)))
        if (size_t(n) < m_hiddenNodes.size() && m_hiddenNodes[size_t(n)] != 0)
            return true;
    return false;
}

// True when every bone of the palette is hidden. One visible bone or one bone of the base skeleton
// is enough for false, and an empty palette is not hidden.
bool CModelObject::isPaletteHidden(const S_MODEL_PALETTE& palette) const {
    if (m_hiddenNodeCount == 0 || palette.entryCount == 0)
        return false;
    for (uint32_t i = 0; i < palette.entryCount; ++i) {
        const uint32_t bone = palette.entries()[i].second;
        if ((bone & kBaseSkeletonBit) != 0 || !isNodeHidden(int32_t(bone)))
            return false;
    }
    return true;
}

// The index is not checked; bone has to lie within the bind pose.
void CModelObject::getBindTransform(uint32_t bone, Matrix4* out) const {
    poseMatrix(out, m_bindPose[bone], m_scaledBindPose);
}

// An explicit parent matrix takes precedence and then serves every root bone alike. Without one,
// null means that the root has no counterpart on the base object.
const Matrix4* CModelObject::findBaseBone(uint32_t root) {
    if (explicitParentMatrix != nullptr)
        return explicitParentMatrix;
    const int32_t bone = baseBoneOf(root);
    return bone >= 0 ? parent->getNodeMatrix(bone) : nullptr;
}

// Turns local matrices into world matrices in place. Attached, every root looks up its own base
// bone; otherwise they share the given root matrix. It must run once per set of local matrices,
// because a second run would multiply by the parents again.
void CModelObject::runHierarchy(const Matrix4* root, bool attached, const Vector4* scales) {
    const uint32_t count = boneMatrixCount();
    Matrix4* m = m_boneMatrices;
    const int32_t* parents = m_boneParents.data();
    const uint32_t parentCount = uint32_t(m_boneParents.size());
    auto parentOf = [&](uint32_t k) { return k < parentCount ? parents[k] : -1; };
    auto rootOf = [&](uint32_t k) -> const Matrix4* { return attached ? findBaseBone(k) : root; };
    // Stretches a child's offset by its parent's scale before the product. An offset of (2, 0, 0)
    // under a scale of 3 becomes (6, 0, 0), while the child's own axes stay as they are.
    auto scaleOffset = [&](uint32_t k, int32_t p) {
        if (scales != nullptr)
            for (int i = 0; i < 3; ++i)
                m[k].at(3, i) *= scales[p][i];
    };
    if (scaleMode != 1) {
        for (uint32_t k = 0; k < count; ++k) {
            const int32_t p = parentOf(k);
            if (p >= 0) {
                scaleOffset(k, p);
                Matrix4::multiply(&m[k], m[k], m[p]);
            } else if (const Matrix4* r = rootOf(k)) {
                Matrix4::multiply(&m[k], m[k], *r);
            }
        }
        return;
    }
    // Scale-compensated: per root group (the root and the bones up to the next root) the axes are
    // normalised with their scales accumulated in the w column, the products taken without shear,
    // and the scales put back into the axes at the end.
    const int32_t noParents[1] = {-1};
    for (uint32_t first = 0; first < count;) {
        uint32_t end = first + 1;
        // Finds the next root. Parents -1, 0, 1, -1, 3 give the groups 0 to 2 and 3 to 4.
        while (end < count && parentOf(end) >= 0)
            ++end;
        const Matrix4* r = rootOf(first);
        Matrix4 t = r != nullptr ? *r : Matrix4::identity();
        // Bones past the parent list count as roots and form groups of one. They get the one-entry
        // list, because reading parents at their index would run off its end.
        if (end <= parentCount)
            Matrix4::normalizeAxesAccumulateScale(m, first, end - first, parents, sizeof(int32_t), &t);
        else
            Matrix4::normalizeAxesAccumulateScale(m, first, 1, noParents, 0, &t);
        Matrix4::multiplyScaleCompensated(&m[first], m[first], t);
        for (uint32_t k = first + 1; k < end; ++k) {
            const int32_t p = parentOf(k);
            scaleOffset(k, p);
            Matrix4::multiplyScaleCompensated(&m[k], m[k], m[p]);
        }
        first = end;
    }
    // Done after the last group: later bones still need their parents' normalised axes and the
    // scales kept in the w column.
    Matrix4::restoreAxisScales(m, count);
}

// Expects local matrices in m_boneMatrices. A base object comes first, then attachMatrix, then
// world, and identity when nothing is set.
void CModelObject::updateWorldMatrices(const Matrix4* world) {
    if (parent != nullptr)
        runHierarchy(nullptr, true, nullptr);
    else
        runHierarchy(attachMatrix != nullptr ? attachMatrix : world != nullptr ? world : &Matrix4::identity(), false,
                     nullptr);
}

// Like updateWorldMatrices, but with an extra scale per bone. Scales act on the children's offsets
// during the pass and on each bone's axes after it, so a child does not inherit its parent's
// scaled axes. scales needs one entry per bone matrix.
void CModelObject::updateWorldMatricesScaled(const Matrix4* world, const Vector4* scales) {
    if (parent != nullptr)
        runHierarchy(nullptr, true, scales);
    else
        runHierarchy(attachMatrix != nullptr ? attachMatrix : world != nullptr ? world : &Matrix4::identity(), false,
                     scales);
    applyBoneScales(scales);
}

// Touches the three axis rows alone, so bone positions stay where they are.
void CModelObject::applyBoneScales(const Vector4* scales) {
    if (scales == nullptr)
        return;
    const uint32_t count = boneMatrixCount();
    for (uint32_t k = 0; k < count; ++k)
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                m_boneMatrices[k].at(row, col) *= scales[k][row];
}

// The rest-pose counterpart of getWorldMatrix, computed from the bind poses; the current matrices
// are not used. Unknown ids give null.
Matrix4* CModelObject::getBindPoseWorldMatrix(int32_t boneId, Matrix4* out) {
    CModelObject* object = this;
    int32_t id = boneId;
    if ((uint32_t(boneId) & kBaseSkeletonBit) != 0) {
        object = parent;
        id = int32_t(uint32_t(boneId) & ~kBaseSkeletonBit);
    }
    const int32_t local = object != nullptr ? object->findLocalBone(id) : -1;
    if (local < 0)
        return nullptr;
    object->computeBindPoseWorldMatrix(uint32_t(local), out);
    return out;
}

// Climbs from the bone to its topmost ancestor and multiplies each bind matrix on the right. The
// climb ends because stored parents have lower indices. The object's world and attachment matrices
// are not included.
void CModelObject::computeBindPoseWorldMatrix(uint32_t local, Matrix4* out) const {
    Matrix4 m, bind;
    uint32_t i = local;
    getBindTransform(i, &m);
    for (int32_t p = getBoneParent(i); p >= 0; p = getBoneParent(i)) {
        i = uint32_t(p);
        getBindTransform(i, &bind);
        Matrix4::multiply(&m, m, bind);
    }
    // On a base object, the rest pose of the base bone the topmost bone follows (as the attached
    // pass resolves it).
    const int32_t base = baseBoneOf(i);
    if (base >= 0 && uint32_t(base) < parent->getBoneCount()) {
        // Continues on the base object in the same way, so a chain of base objects is followed to
        // its end.
        parent->computeBindPoseWorldMatrix(uint32_t(base), &bind);
        Matrix4::multiply(&m, m, bind);
    }
    *out = m;
}

// ---- skinning palettes ----

namespace modelpalette {

// Removes the base-skeleton bit from a palette reference, leaving the plain index.
constexpr uint32_t kIndexMask = 0x7FFFFFFFu;

// Writes twelve floats, the first three columns; the translation ends up at out[3], out[7] and
// out[11].
void writeColumns(float* out, const Matrix4& m) {
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r)
            out[c * 4 + r] = m.at(r, c);
}

void writeQuaternion(float* out, const Quaternion& q) {
    out[0] = q.x();
    out[1] = q.y();
    out[2] = q.z();
    out[3] = q.w();
}

// The rotation of m's upper 3x3 and the dual part (t / 2, 0) q of its translation t.
void writeDualQuaternion(float* out, const Matrix4& m) {
    // With no rotation and a translation of (2, 0, 0), the result is q = (0, 0, 0, 1) and dual =
    // (1, 0, 0, 0).
    Quaternion q, dual;
    Quaternion::fromRotationMatrix(&q, m);
    Quaternion::multiply(&dual, Quaternion(0.5f * m.at(3, 0), 0.5f * m.at(3, 1), 0.5f * m.at(3, 2), 0.0f), q);
    writeQuaternion(out, q);
    writeQuaternion(out + 4, dual);
}

// One element of a format from the bone matrix and the entry's inverse-bind matrix (null: the
// direct slot, the bone matrix alone).
void writeElement(float* out, CModelObject::PaletteFormat format, const Matrix4& bone, const Matrix4* inverseBind) {
    using Format = CModelObject::PaletteFormat;
    if (format != Format::ScaledDualQuaternions) {
        Matrix4 m = bone;
        // The inverse bind comes first, taking a vertex from model space to bone space before the
        // current bone matrix moves it.
        if (inverseBind != nullptr)
            Matrix4::multiply(&m, *inverseBind, bone);
        if (format == Format::Matrices) {
            writeColumns(out, m);
            return;
        }
        writeDualQuaternion(out, m);
        // The translation row follows the eight quaternion floats, for twelve floats per element,
        // the same as the matrix format.
        for (int c = 0; c < 4; ++c)
            out[8 + c] = m.at(3, c);
        return;
    }
    // The bone's axis scales come out of the rotation and go to the scale matrix, expressed in
    // bind space when an inverse bind comes first. A zero axis keeps its row.
    Matrix4 normalised = bone;
    // The scaled format takes 24 floats: two quaternions, three scale columns from float 8 and the
    // translation row from float 20.
    Matrix4 scale = Matrix4::identity();
    for (int r = 0; r < 3; ++r) {
        // An axis (0, 2, 0) has length 2; the scale matrix takes the 2 and the rotation keeps (0,
        // 1, 0).
        const float length = std::sqrt(bone.at(r, 0) * bone.at(r, 0) + bone.at(r, 1) * bone.at(r, 1) +
                                       bone.at(r, 2) * bone.at(r, 2));
        scale.at(r, r) = length;
        if (length > 0.0f)
            for (int c = 0; c < 3; ++c)
                normalised.at(r, c) /= length;
    }
    if (inverseBind != nullptr) {
        Matrix4 back;
        // With B as inverse bind, S as scale and N as normalised bone, this stores B S B^-1 and B
        // N. Applied in turn they give B S N, the same as inverse bind times the full bone matrix.
        // invertOrthonormal presumes an inverse bind without scale.
        Matrix4::invertOrthonormal(&back, *inverseBind);
        Matrix4::multiply(&scale, *inverseBind, scale);
        Matrix4::multiply(&scale, scale, back);
        Matrix4::multiply(&normalised, *inverseBind, normalised);
    }
    writeDualQuaternion(out, normalised);
    writeColumns(out + 8, scale);
    for (int c = 0; c < 4; ++c)
        out[20 + c] = normalised.at(3, c);
}

} // namespace modelpalette

// Walks the meshes of the object's group in order and writes one element per palette entry into
// palette. File data goes through the mesh group tables, described data through node sets. Whoever
// locates a palette in the output has to follow the same order, skips and gaps.
void CModelObject::buildPalette(PaletteFormat format) {
    using namespace modelpalette;
    if (palette == nullptr || m_modelData == nullptr)
        return;
    const uint32_t rows = format == PaletteFormat::ScaledDualQuaternions ? kScaledDualQuaternionElementRows
                                                                          : kMatrixElementRows;
    const uint32_t elementFloats = rows * 4;
    // In history mode a gap as long as the palette follows each palette. Plain matrices need mode
    // 2 for this, while the other formats do so for every mode except 0.
    const bool history = format == PaletteFormat::Matrices ? paletteHistoryMode == 2 : paletteHistoryMode != 0;
    const bool skipKind3 = format == PaletteFormat::Matrices;
    // Counts elements without gaps: 4800 bytes at 3 rows of 16 bytes hold 100. With history the
    // gaps come on top, so the storage has to be larger than paletteBytes by their size.
    const uint32_t capacity = paletteBytes / (rows * 16);
    auto* out = reinterpret_cast<float*>(palette);
    uint32_t written = 0; // elements, gaps not counted
    size_t position = 0;  // elements and gaps
    // Starts a palette of n elements; false (and the walk ends) when the output has no room.
    auto begin = [&](uint32_t n) { return n <= capacity - written; };
    auto put = [&](const Matrix4* bone, const Matrix4* inverseBind) {
        // A missing bone yields an identity element, and its inverse bind is ignored. The element
        // is still written so that later entries keep their positions.
        writeElement(out + position * elementFloats, format, bone != nullptr ? *bone : Matrix4::identity(),
                     bone != nullptr ? inverseBind : nullptr);
        ++position;
        ++written;
    };
    auto end = [&](uint32_t n) {
        if (history)
            position += n;
    };

    if (const S_MODEL_MESH_GROUP_TABLE* groups = m_modelData->getMeshGroups()) {
        const S_MODEL_MESH_GROUP* group = groupIndex >= 0 ? groups->groupOfKind(0, uint32_t(groupIndex)) : nullptr;
        const S_MODEL_SUBMESH_TABLE* submeshes = m_modelData->getSubmeshes();
        const S_MODEL_PALETTE_TABLE* palettes = m_modelData->getBonePalettes();
        if (group == nullptr || submeshes == nullptr || palettes == nullptr)
            return;
        const S_MODEL_MATRIX_TABLE* ownMatrices = m_modelData->getMatrices();
        const S_MODEL_MATRIX_TABLE* baseMatrices =
            parent != nullptr && parent->m_modelData != nullptr ? parent->m_modelData->getMatrices() : nullptr;
        auto boneOf = [&](uint32_t slot) -> const Matrix4* {
            const CModelObject* owner = (slot & kBaseSkeletonBit) != 0 ? parent : this;
            // The bone may belong to the base object, whose matrices then have to be up to date
            // before this palette is built.
            const uint32_t k = slot & kIndexMask;
            return owner != nullptr && k < owner->boneMatrixCount() ? &owner->m_boneMatrices[k] : nullptr;
        };
        // Wider than a palette index, so the starting value cannot match a real one.
        uint64_t last = ~uint64_t(0);
        for (uint32_t e = 0; e < group->entryCount(); ++e) {
            const S_MODEL_MESH_ENTRY* entry = group->entries()[e];
            if (entry == nullptr || (skipKind3 && entry->meshKind == S_MODEL_MESH_ENTRY::kKindNoPalette))
                continue;
            for (uint32_t k = 0; k < entry->submeshCount; ++k) {
                const uint32_t s = entry->submeshIndices()[k];
                if (s >= submeshes->count)
                    continue;
                const uint32_t p = submeshes->submeshes()[s]->words[S_MODEL_SUBMESH::kPaletteWord];
                // Only direct repeats are merged: submeshes with palettes 4, 4, 7, 4 produce 4, 7,
                // 4.
                if (p == last)
                    continue;
                last = p;
                if (p >= palettes->count)
                    continue;
                const S_MODEL_PALETTE* bonePalette = palettes->palettes()[p];
                if (!begin(bonePalette->entryCount))
                    return;
                for (uint32_t i = 0; i < bonePalette->entryCount; ++i) {
                    const S_MODEL_PALETTE_ENTRY& item = bonePalette->entries()[i];
                    const Matrix4* bone = boneOf(item.second);
                    // Equal references mark an entry that takes the bone matrix alone, without an
                    // inverse bind.
                    if (item.first == item.second) {
                        put(bone, nullptr);
                        continue;
                    }
                    const S_MODEL_MATRIX_TABLE* table =
                        (item.index & kBaseSkeletonBit) != 0 ? baseMatrices : ownMatrices;
                    const uint32_t m = item.index & kIndexMask;
                    Matrix4 inverseBind;
                    // An unavailable inverse bind gives an identity element, which keeps the
                    // palette at its full length.
                    if (table == nullptr || m >= table->count) {
                        put(nullptr, nullptr);
                        continue;
                    }
                    const float* stored = table->matrix(m);
                    for (int r = 0; r < 4; ++r)
                        for (int c = 0; c < 4; ++c)
                            inverseBind.at(r, c) = stored[r * 4 + c];
                    put(bone, &inverseBind);
                }
                end(bonePalette->entryCount);
            }
        }
    } else if (const S_MODEL_GROUP* group = m_modelData->getGroup(groupIndex)) {
        bool any = false;
        int32_t last = 0;
        for (const S_MODEL_MESH& mesh : group->meshes) {
            if (skipKind3 && mesh.kind == S_MODEL_MESH::kKindNoPalette)
                continue;
            for (const int32_t set : mesh.boneSets) {
                // The flag is needed because set numbers are signed and no starting value of last
                // could be ruled out as a real one.
                if (any && set == last)
                    continue;
                any = true;
                last = set;
                const std::vector<int32_t>* nodes = m_modelData->getPaletteSet(set);
                if (nodes == nullptr)
                    continue;
                if (!begin(uint32_t(nodes->size())))
                    return;
                for (const int32_t node : *nodes)
                    put(getNodeMatrix(node), nullptr);
                end(uint32_t(nodes->size()));
            }
        }
    }
    // Reached when the walk has gone through; running out of room or missing tables return earlier
    // and leave the counter unchanged.
    ++workCounter;
}

void CModelObject::buildSkinningMatrices() { buildPalette(PaletteFormat::Matrices); }

void CModelObject::buildSkinningDualQuaternions() { buildPalette(PaletteFormat::DualQuaternions); }

void CModelObject::buildSkinningDualQuaternionsScaled() { buildPalette(PaletteFormat::ScaledDualQuaternions); }

// Computes a fade factor from the distance between two points, each fixed to a bone, and stores it
// in x. Pairs with a missing bone keep their former value. bonePairFades needs one entry per
// record.
void CModelObject::updateBonePairFades() {
    const S_MODEL_EXTRA_TABLE* table = m_modelData != nullptr ? m_modelData->getExtra() : nullptr;
    if (bonePairFades == nullptr || table == nullptr || table->records == nullptr)
        return;
    // Tables marked this way are skipped as a whole when there is no base object to resolve bones
    // on.
    if (table->hasSigned != 0 && parent == nullptr)
        return;
    // Of the 48 bytes of a record, two ids and eight floats are read, which is the first 40.
    constexpr size_t kPairBytes = 48;
    for (uint32_t i = 0; i < table->count; ++i) {
        const uint8_t* record = table->records + size_t(i) * kPairBytes;
        int32_t ids[2];
        float words[8]; // point a, point b, far, near
        std::memcpy(ids, record, sizeof ids);
        std::memcpy(words, record + 8, sizeof words);
        const Matrix4* a = findBoneMatrix(ids[0]);
        const Matrix4* b = findBoneMatrix(ids[1]);
        if (a == nullptr || b == nullptr)
            continue;
        Vector4 pa, pb;
        Matrix4::transformVector4(&pa, *a, Vector4(words[0], words[1], words[2], 1.0f));
        Matrix4::transformVector4(&pb, *b, Vector4(words[3], words[4], words[5], 1.0f));
        float distance2 = 0.0f;
        for (int c = 0; c < 3; ++c) {
            // Both points are divided by their w before the comparison.
            const float d = pb[c] / pb[3] - pa[c] / pa[3];
            distance2 += d * d;
        }
        const float farDistance = words[6], nearDistance = words[7];
        const float range = farDistance - nearDistance;
        const float d = std::sqrt(distance2) - nearDistance;
        float fade;
        // With near 10, far 30 and a distance of 15, range is 20 and d is 5, so the fade is 15 /
        // 20 = 0.75. It is 1 up to the near distance and 0 from the far distance on.
        if (range > 0.0f)
            fade = (range - std::clamp(d, 0.0f, range)) / range;
        else // no fading band: in or out
            fade = d <= 0.0f ? 1.0f : 0.0f;
        bonePairFades[i] = Vector4(fade, 0.0f, 0.0f, 0.0f);
    }
}

// Checks that the materials used by a mesh group name textures that exist in the given set.
// Missing tables and indices out of range count as failure, while a group without entries passes.
bool CModelObject::checkTextureRange(int32_t meshGroupIndex, const CDX11TexContext* textures) const {
    if (m_modelData == nullptr || textures == nullptr)
        return false;
    const S_MODEL_MESH_GROUP_TABLE* groups = m_modelData->getMeshGroups();
    if (groups == nullptr)
        return true; // described model data draws no materials
    const S_MODEL_MESH_GROUP* group = meshGroupIndex >= 0 ? groups->groupOfKind(0, uint32_t(meshGroupIndex)) : nullptr;
    const S_MODEL_SUBMESH_TABLE* submeshes = m_modelData->getSubmeshes();
    const S_MODEL_MATERIAL_TABLE* materials = m_modelData->getMaterials();
    if (group == nullptr)
        return false;
    constexpr uint32_t kMaterialWord = 6;
    // A negative count is treated as no textures, so the unsigned comparison below stays
    // meaningful.
    const uint32_t textureCount = uint32_t(std::max(textures->getCount(), 0));
    for (uint32_t e = 0; e < group->entryCount(); ++e) {
        const S_MODEL_MESH_ENTRY* entry = group->entries()[e];
        for (uint32_t k = 0; entry != nullptr && k < entry->submeshCount; ++k) {
            const uint32_t s = entry->submeshIndices()[k];
            if (submeshes == nullptr || s >= submeshes->count)
                return false;
            const uint32_t m = submeshes->submeshes()[s]->words[kMaterialWord];
            if (materials == nullptr || m >= materials->count)
                return false;
            const S_MODEL_MATERIAL& material = materials->materials()[m];
            if (material.textureCount > S_MODEL_MATERIAL::kMaxTextures)
                return false;
            for (uint32_t t = 0; t < material.textureCount; ++t) {
                // The index is stored as two bytes, low byte first: 0x34, 0x12 gives 0x1234.
                const uint32_t index = uint32_t(material.textures[t][0]) | uint32_t(material.textures[t][1]) << 8;
                if (index >= textureCount)
                    return false;
            }
        }
    }
    return true;
}

// Finds the bone of the base object that a root bone follows. A set parentNodeId sends every root
// to that one node; otherwise the object's own skeleton names a base bone per root. A negative
// result means none.
int32_t CModelObject::baseBoneOf(uint32_t root) const {
    if (parent == nullptr || parent->m_modelData == nullptr)
        return -1;
    const S_MODEL_SKELETON* parentSkeleton = parent->m_modelData->getSkeleton(int32_t(parent->skeletonIndex));
    if (parentSkeleton == nullptr)
        return -1;
    int32_t bone = -1;
    if (parentNodeId >= 0) {
        bone = parentSkeleton->getNodeBone(parentNodeId);
    } else if (m_modelData != nullptr) {
        const S_MODEL_SKELETON* own = m_modelData->getSkeleton(int32_t(skeletonIndex));
        bone = own != nullptr ? own->getParentBone(int32_t(root), parentSkeleton) : -1;
    }
    // A bone past the end of the base skeleton is reported as none, so callers need to test the
    // sign alone.
    return bone < parentSkeleton->getBoneCount() ? bone : -1;
}

// The matrix that root bone 0 hangs on, resolved in the same way as in findBaseBone; null without
// a base bone.
const Matrix4* CModelObject::getParentMatrix() const {
    if (explicitParentMatrix != nullptr)
        return explicitParentMatrix;
    const int32_t bone = baseBoneOf(0);
    // The parent's storage may hold fewer matrices than its skeleton has bones.
    return bone >= 0 ? parent->getNodeMatrix(bone) : nullptr;
}

// ---- poses and motions ----

namespace modelmotion {

Vector3 xyz(const float* v) { return Vector3(v[0], v[1], v[2]); }

// The rotation is either four quaternion components or three Euler angles, as the sample's flag
// says; both come out as a quaternion.
Quaternion sampleQuaternion(const MotionSample& sample) {
    const float* r = sample.rotation;
    if (sample.quaternion)
        return Quaternion(r[0], r[1], r[2], r[3]);
    Quaternion q;
    Quaternion::setEulerAngles(&q, xyz(r));
    return q;
}

// B's Euler angles, or their alternative triple (the same rotation) when it lies nearer A's.
Vector3 unwrapAngles(const Vector3& a, const Vector3& b) {
    // For a = (0, 0, 0) and b = (3, 3, 3) the alternative is about (-0.14, 0.14, -0.14). Its
    // summed distance of 0.42 beats 9, so it is returned and the blend takes the short way. On a
    // tie b is kept.
    Vector3 alt;
    alt[0] = b[0] >= 0.0f ? b[0] - kPi : b[0] + kPi;
    alt[1] = b[1] >= 0.0f ? kPi - b[1] : -kPi - b[1];
    alt[2] = b[2] >= 0.0f ? b[2] - kPi : b[2] + kPi;
    float dAlt = 0.0f, dB = 0.0f;
    for (int i = 0; i < 3; ++i) {
        dAlt += std::fabs(alt[i] - a[i]);
        dB += std::fabs(b[i] - a[i]);
    }
    return dAlt < dB ? alt : b;
}

} // namespace modelmotion

using namespace modelmotion;

// Writes local matrices for the bones both sides have; further bones keep theirs. A hierarchy pass
// has to follow, as after the other pose and motion methods below.
void CModelObject::setPose(const PoseBuffer& pose) {
    const uint32_t count = std::min(boneMatrixCount(), pose.skeleton().boneCount);
    for (uint32_t i = 0; i < count; ++i)
        poseMatrix(&m_boneMatrices[i], pose.records()[i], m_scaledBindPose);
}

// Like setPose, but x, y and z of the rotation hold a rotation vector and not quaternion parts.
void CModelObject::setPoseFromRotationVectors(const PoseBuffer& pose) {
    const uint32_t count = std::min(boneMatrixCount(), pose.skeleton().boneCount);
    for (uint32_t i = 0; i < count; ++i) {
        const BoneTransform& r = pose.records()[i];
        Matrix4& m = m_boneMatrices[i];
        Matrix4::fromRotationVector(&m, Vector3(r.rotation.x(), r.rotation.y(), r.rotation.z()));
        if (m_scaledBindPose)
            Matrix4::scale(&m, m, Vector3::fromVector4(r.scale));
        // Set last, so the translation is stored exactly as given and no scaling acts on it.
        m.setTranslation(Vector3::fromVector4(r.translation));
    }
}

namespace modelmotion {

// A sample composed into a local matrix, with its scale when the layout or the channel has one.
void composeSample(Matrix4* out, const MotionSample& sample, bool scaled) {
    const Vector3 s = scaled ? xyz(sample.scale) : Vector3(1.0f, 1.0f, 1.0f);
    if (sample.quaternion)
        Matrix4::composeScaleRotationTranslation(out, s, sampleQuaternion(sample), xyz(sample.translation));
    else
        Matrix4::composeScaleEulerTranslation(out, s, xyz(sample.rotation), xyz(sample.translation));
}

} // namespace modelmotion

// Writes a local matrix for each motion entry whose key names a bone here. Other bones keep what
// they hold, so resetBindPose beforehand gives them rest values. Time is held within the motion's
// length and does not wrap.
void CModelObject::applyMotion(const CMotionData& motion, uint32_t part, float time) {
    time = std::clamp(time, 0.0f, motion.getLength());
    const uint32_t entries = motion.getEntryCount(part);
    for (uint32_t e = 0; e < entries; ++e) {
        const int32_t bone = findLocalBone(motion.getEntryKey(part, e));
        Matrix4* m = bone >= 0 ? getNodeMatrix(bone) : nullptr;
        if (m == nullptr)
            continue;
        MotionSample sample;
        // The bind record is passed along to supply what the channel does not animate.
        CMotionData::evaluateBonePose(&sample, motion.getChannel(part, e), m_bindPose[size_t(bone)], time);
        composeSample(m, sample, m_scaledBindPose || sample.scale != m_bindPose[size_t(bone)].scale.raw());
    }
}

void CModelObject::blendMotion(uint32_t partA, uint32_t partB, const CMotionData& motionA, const CMotionData& motionB,
                               float timeA, float timeB, float weight, bool unwrap) {
    blendMotionSelected(partA, partB, nullptr, 0, motionA, motionB, timeA, timeB, weight, unwrap);
}

// Blends two motions entry by entry. Entries are paired by position and not by key, so both parts
// should list their bones in the same order; entries beyond the shorter part are ignored.
void CModelObject::blendMotionSelected(uint32_t partA, uint32_t partB, const uint8_t* selection,
                                       size_t selectionCount, const CMotionData& motionA, const CMotionData& motionB,
                                       float timeA, float timeB, float weight, bool unwrap) {
    timeA = std::clamp(timeA, 0.0f, motionA.getLength());
    timeB = std::clamp(timeB, 0.0f, motionB.getLength());
    const uint32_t entries = std::min(motionA.getEntryCount(partA), motionB.getEntryCount(partB));
    constexpr uint8_t kOnlyA = 1, kOnlyB = 2, kBoth = 3;
    for (uint32_t e = 0; e < entries; ++e) {
        const int32_t keyA = motionA.getEntryKey(partA, e);
        // Without a selection every entry is blended. With one, A's key selects the code: 1 takes
        // A, 2 takes B, 3 blends. Any other code, or a key outside the list, leaves the bone
        // untouched.
        uint8_t select = kBoth;
        if (selection != nullptr)
            select = keyA >= 0 && size_t(keyA) < selectionCount ? selection[keyA] : 0;
        if (select == kOnlyB) {
            // The target bone comes from B's own key here, whereas the other cases use A's.
            const int32_t boneB = findLocalBone(motionB.getEntryKey(partB, e));
            if (Matrix4* m = boneB >= 0 ? getNodeMatrix(boneB) : nullptr) {
                MotionSample b;
                CMotionData::evaluateBonePose(&b, motionB.getChannel(partB, e), m_bindPose[size_t(boneB)], timeB);
                composeSample(m, b, true);
            }
            continue;
        }
        if (select != kOnlyA && select != kBoth)
            continue;
        const int32_t bone = findLocalBone(keyA);
        Matrix4* m = bone >= 0 ? getNodeMatrix(bone) : nullptr;
        if (m == nullptr)
            continue;
        const BoneTransform& bind = m_bindPose[size_t(bone)];
        MotionSample a, b;
        CMotionData::evaluateBonePose(&a, motionA.getChannel(partA, e), bind, timeA);
        if (select == kOnlyA) {
            composeSample(m, a, true);
            continue;
        }
        CMotionData::evaluateBonePose(&b, motionB.getChannel(partB, e), bind, timeB);
        // One quaternion sample is enough to blend both as quaternions, since Euler angles can be
        // converted for that. Angles are blended directly when both samples have them.
        if (a.quaternion || b.quaternion) {
            Matrix4::composeBlended(m, xyz(a.scale), xyz(b.scale), sampleQuaternion(a), sampleQuaternion(b),
                                    xyz(a.translation), xyz(b.translation), weight);
        } else {
            const Vector3 anglesA = xyz(a.rotation);
            const Vector3 anglesB = unwrap ? unwrapAngles(anglesA, xyz(b.rotation)) : xyz(b.rotation);
            Matrix4::composeBlendedEuler(m, xyz(a.scale), xyz(b.scale), anglesA, anglesB, xyz(a.translation),
                                         xyz(b.translation), weight);
        }
    }
}

// Time is converted to a frame once, and the walk then matches motion entries to bones of the
// current skeleton view. Bones without matrix storage are skipped.
void CModelObject::applyMotion2(const CMotionData2& motion, float time) {
    const uint32_t frame = motion.toFrame(time);
    const SkeletonView view = getSkeletonView();
    walkPackedMotion(motion, view, [&](uint32_t bone, uint32_t entry) {
        if (Matrix4* m = getNodeMatrix(int32_t(bone)))
            motion.evaluateBoneMatrix(m, entry, frame);
    });
}

void CModelObject::blendMotion2(const CMotionData2& motionA, const CMotionData2& motionB, float timeA, float timeB,
                                float weight) {
    const uint32_t frameA = motionA.toFrame(timeA), frameB = motionB.toFrame(timeB);
    const uint32_t entriesB = motionB.getBoneEntryCount();
    const SkeletonView view = getSkeletonView();
    walkPackedMotion(motionA, view, [&](uint32_t bone, uint32_t entry) {
        Matrix4* m = getNodeMatrix(int32_t(bone));
        // Both motions use the same entry number, so entries B does not have are skipped and their
        // bones keep their matrices.
        if (m == nullptr || entry >= entriesB)
            return;
        // Starts from the bind pose; motion A is evaluated into the record first and motion B is
        // then blended into it by weight.
        BoneTransform r = m_bindPose[bone];
        motionA.evaluateRotationVectorPose(&r, entry, frameA, &m_bindPose[bone]);
        motionB.blendIntoRotationVectorPose(&r, entry, frameB, weight, &m_bindPose[bone]);
        Matrix4::fromRotationVector(m, Vector3(r.rotation.x(), r.rotation.y(), r.rotation.z()));
        Matrix4::scale(m, *m, Vector3::fromVector4(r.scale));
        m->setTranslation(Vector3::fromVector4(r.translation));
    });
}

// Combines a bone matrix with x according to a code. Cases 0 and 2 differ in order: 0 applies x
// after the bone matrix, 2 before it. Unknown codes change nothing.
void CModelObject::applyMatrixOperation(Matrix4* m, uint8_t operation, const Matrix4& x) {
    switch (operation) {
    case 0:
        Matrix4::multiply(m, *m, x);
        break;
    case 1:
        // Upper 3x3 = M's x X's; the translation is dropped.
        Matrix4::multiply3x3(m, x, *m);
        break;
    case 2:
        Matrix4::multiply(m, x, *m);
        break;
    case 3:
        *m = x;
        break;
    case 4:
        // Multiplies the translation row component by component, w included. A row of (2, 1, 1, 1)
        // in x doubles the bone's x offset; a last value other than 1 would change w.
        for (int i = 0; i < 4; ++i)
            m->at(3, i) *= x.at(3, i);
        break;
    default:
        break;
    }
}

// Applied in list order, so several operations on one bone build on each other. Ids are looked up
// in this object's own skeleton; unknown ids and null matrices are skipped.
void CModelObject::applyBoneMatrixOperations(const BoneMatrixOperation* operations, uint32_t count) {
    for (uint32_t n = 0; n < count; ++n) {
        const BoneMatrixOperation& op = operations[n];
        if (Matrix4* m = op.matrix != nullptr ? findOwnBoneMatrix(op.boneId) : nullptr)
            applyMatrixOperation(m, op.operation, *op.matrix);
    }
}

// matrices is indexed by bone and needs one entry per bone matrix.
void CModelObject::applyBoneMatrixOperationToAll(uint8_t operation, const Matrix4* matrices) {
    const uint32_t count = boneMatrixCount();
    for (uint32_t k = 0; k < count; ++k)
        applyMatrixOperation(&m_boneMatrices[k], operation, matrices[k]);
}

// Box around the bone positions from start onward, read from the translation rows. When start is
// past the last bone the result is false and the outputs stay unchanged.
bool CModelObject::getBonePositionBounds(uint32_t start, Vector4* min, Vector4* max) const {
    const uint32_t count = boneMatrixCount();
    if (start >= count)
        return false;
    const Matrix4& first = m_boneMatrices[start];
    // Both corners begin at the first bone, so a single bone gives a box of no extent and no
    // artificial limits are needed.
    Vector4 lo = first.row(3), hi = first.row(3);
    for (uint32_t k = start + 1; k < count; ++k)
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], m_boneMatrices[k].at(3, i));
            hi[i] = std::max(hi[i], m_boneMatrices[k].at(3, i));
        }
    lo[3] = hi[3] = first.at(3, 3);
    *min = lo;
    *max = hi;
    return true;
}

// True when every entry of the motion part finds a bone; a part without entries passes. Useful
// beforehand, because applyMotion skips unknown bones without a report.
bool CModelObject::canApplyMotion(uint32_t index, const CMotionData& motion) const {
    // The index names both the motion's part and the mesh group whose skeleton must hold its
    // bones; model data without file skeletons maps ids through its own nodes.
    const bool fileSkeletons = m_modelData != nullptr && m_modelData->getFileSkeletonCount() > 0;
    const int32_t found = fileSkeletons ? m_modelData->findMeshGroupSkeleton(int32_t(index)) : -1;
    const S_MODEL_SKELETON* skeleton = found >= 0 ? m_modelData->getSkeleton(found) : nullptr;
    const uint32_t entries = motion.getEntryCount(index);
    for (uint32_t e = 0; e < entries; ++e) {
        const int32_t key = motion.getEntryKey(index, e);
        if (!fileSkeletons) {
            if (findLocalBone(key) < 0)
                return false;
            continue;
        }
        const int32_t bone = skeleton != nullptr ? skeleton->getNodeBone(key) : -1;
        // A missing skeleton has already set bone to -1, so the first test ends the expression
        // before skeleton is dereferenced.
        if (bone < 0 || bone >= skeleton->getBoneCount())
            return false;
    }
    return true;
}

} // namespace vxgl
