// Model objects: model data binding, bind pose, node hierarchy and skinning palette.
#include "vxgl/model/ModelObject.h"

#include <algorithm>
#include <cstring>

#include "vxgl/model/ShapeData.h"

namespace vxgl {

namespace {

void poseMatrix(Matrix4* out, const S_POSE_BONE& bone, bool scaled) {
    const Vector3 scale = scaled ? Vector3::fromVector4(bone.scale) : Vector3(1.0f);
    Matrix4::composeScaleRotationTranslation(out, scale, bone.rotation, Vector3::fromVector4(bone.translation));
}

} // namespace

CModelObject::~CModelObject() { releaseModelData(); }

Matrix4 CModelObject::getWorldMatrix(int32_t i) {
    const Matrix4* node = getNodeMatrix(i);
    return node != nullptr ? *node : m_world;
}

Matrix4 CModelObject::getInverseWorldMatrix(int32_t i) {
    Matrix4 inverse;
    if (!Matrix4::inverse(&inverse, getWorldMatrix(i)))
        return Matrix4::identity();
    return inverse;
}

void CModelObject::multiplyWorldMatrix(int32_t i, Matrix4* m) {
    const Matrix4 world = getWorldMatrix(i);
    Matrix4::multiply(m, *m, world);
}

bool CModelObject::setup(IMemoryAllocator*, CModelData* model, CResource* texture) {
    if (model == nullptr)
        return false;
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
    for (uint32_t i = 0; i < model->getNodeCount(); ++i)
        m_bindPose.push_back(model->getNodes()[i].bind);
    m_pose = m_bindPose;
    m_boneMatrices = nullptr;
    m_nodeCapacity = 0;
    palette = nullptr;
    paletteBytes = 0;
    // The skinning mode of group 0 is known before any work data is sized, so the palette rows of
    // the size and of the layout agree.
    const S_MODEL_GROUP* group = model->getGroup(0);
    skinningMode = uint8_t(group != nullptr ? group->skinningMode() : 0);
    return true;
}

void CModelObject::releaseModelData() {
    setShapeData(nullptr);
    if (m_modelData != nullptr)
        m_modelData->release();
    m_modelData = nullptr;
    if (m_texture != nullptr)
        m_texture->release();
    m_texture = nullptr;
    m_boneMatrices = nullptr;
    m_nodeCapacity = 0;
    palette = nullptr;
    paletteBytes = 0;
}

void CModelObject::setShapeData(CShapeData* shape) {
    if (shape == m_shape)
        return;
    if (shape != nullptr)
        shape->addRef();
    if (m_shape != nullptr)
        m_shape->release();
    m_shape = shape;
}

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

void CModelObject::evaluateNodes() {
    if (m_boneMatrices == nullptr)
        return;
    const Matrix4& root = attachMatrix != nullptr ? *attachMatrix : m_world;
    const S_MODEL_NODE* nodes = m_modelData != nullptr ? m_modelData->getNodes() : nullptr;
    const size_t count = std::min<size_t>(m_pose.size(), m_nodeCapacity);
    for (size_t i = 0; i < count; ++i) {
        Matrix4 local;
        poseMatrix(&local, m_pose[i], m_scaledBindPose);
        const int32_t parent = nodes != nullptr ? nodes[i].parent : -1;
        // Parents come first (the model data checks it), so the parent's matrix is final.
        const Matrix4& base = parent >= 0 ? m_boneMatrices[parent] : root;
        Matrix4::multiply(&m_boneMatrices[i], local, base);
    }
    if (followed == nullptr || nodes == nullptr || followed->getModelData() == nullptr)
        return;
    for (size_t i = 0; i < count; ++i) {
        const int32_t other = followed->getModelData()->findNodeIndex(nodes[i].id);
        if (const Matrix4* node = other >= 0 ? followed->getNodeMatrix(other) : nullptr)
            m_boneMatrices[i] = *node;
    }
}

void CModelObject::writePalette(uint32_t rows) {
    if (palette == nullptr || m_modelData == nullptr)
        return;
    const S_MODEL_GROUP* group = m_modelData->getGroup(groupIndex);
    if (group == nullptr)
        return;
    const uint32_t entryBytes = rows * 16;
    const uint32_t capacity = std::min(group->paletteEntryCount, paletteBytes / entryBytes);
    uint32_t entry = 0;
    for (uint32_t set = 0; set < m_modelData->getPaletteSetCount() && entry < capacity; ++set) {
        for (const int32_t node : *m_modelData->getPaletteSet(int32_t(set))) {
            if (entry >= capacity)
                break;
            const Matrix4* matrix = getNodeMatrix(node);
            auto* out = reinterpret_cast<float*>(palette + size_t(entry) * entryBytes);
            ++entry;
            if (matrix == nullptr)
                continue;
            // Transposed rows: each row holds one output coordinate (x, y, z) with its offset.
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c)
                    out[r * 4 + c] = matrix->at(c, r);
            if (rows == kPaletteRowsWithNormals) {
                Matrix4 normal;
                Matrix4::inverse3x3(&normal, *matrix);
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 4; ++c)
                        out[12 + r * 4 + c] = c < 3 ? normal.at(r, c) : 0.0f;
            }
        }
    }
    ++workCounter;
}

void CModelObject::updateSkinningFirst() { writePalette(kPaletteRows); }

void CModelObject::updateSkinningSecond() { writePalette(kPaletteRows); }

void CModelObject::updateSkinningThird() { writePalette(kPaletteRowsWithNormals); }

void CModelObject::setAnimatedValue(int32_t index, float value) {
    if (index < 0)
        return;
    if (size_t(index) >= m_animatedValues.size())
        m_animatedValues.resize(size_t(index) + 1, 0.0f);
    m_animatedValues[size_t(index)] = value;
}

const Matrix4* CModelObject::getParentMatrix() const {
    if (explicitParentMatrix != nullptr)
        return explicitParentMatrix;
    if (parent == nullptr || parent->m_modelData == nullptr)
        return nullptr;
    const S_MODEL_SKELETON* parentSkeleton = parent->m_modelData->getSkeleton(int32_t(parent->skeletonIndex));
    if (parentSkeleton == nullptr)
        return nullptr;
    int32_t bone = -1;
    if (parentNodeId >= 0) {
        bone = parentSkeleton->getNodeBone(parentNodeId);
    } else if (m_modelData != nullptr) {
        const S_MODEL_SKELETON* own = m_modelData->getSkeleton(int32_t(skeletonIndex));
        bone = own != nullptr ? own->getParentBone(0, parentSkeleton) : -1;
    }
    if (bone < 0 || parent->m_boneMatrices == nullptr || bone >= parentSkeleton->getBoneCount())
        return nullptr;
    return &parent->m_boneMatrices[bone];
}

} // namespace vxgl
