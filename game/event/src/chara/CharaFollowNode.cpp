// The follow node's path history and bone poses.
#include "event/chara/CharaFollowNode.h"

#include <algorithm>

#include "ambrix/model/AXNode.h"
#include "vxgl/math/Quaternion.h"
#include "vxgl/model/ModelObject.h"

namespace {

// Rotation by quaternion blend, translation by straight blend; older at t = 0, newer at t = 1.
// Scale is not carried over.
Matrix4 blendFollowSamples(const Matrix4& older, const Matrix4& newer, float t) {
    // Rotations go through quaternions because blending matrix elements directly would not keep
    // the axes at unit length and at right angles.
    Quaternion a;
    Quaternion b;
    Quaternion::fromRotationMatrix(&a, older);
    Quaternion::fromRotationMatrix(&b, newer);
    Quaternion q;
    slerpQuaternion(&q, a, b, t);
    const Vector3 from = older.translation();
    const Vector3 to = newer.translation();
    const Vector3 position(from.getX() * (1.0f - t) + to.getX() * t, from.getY() * (1.0f - t) + to.getY() * t,
                           from.getZ() * (1.0f - t) + to.getZ() * t);
    Matrix4 out;
    Matrix4::composeRotationTranslation(&out, q, position);
    return out;
}

} // namespace

CharaFollowNode::CharaFollowNode(vxgl::CModelObject* model, std::vector<Bone> bones)
    : m_bones(std::move(bones)), m_model(model) {}

CharaFollowNode::~CharaFollowNode() = default;

void CharaFollowNode::initialize() {
    m_outputs.clear();
    m_history.clear();
    // The sort comes before the outputs are filled, since outputs and records share this order. A
    // bone's place in it also decides how far behind the target it trails.
    std::sort(m_bones.begin(), m_bones.end(), [](const Bone& a, const Bone& b) { return a.name < b.name; });
    for (const Bone& bone : m_bones) {
        // A missing model or bone matrix gives identity, so there is one output for each bone and
        // the indices stay matched.
        const Matrix4* current = m_model != nullptr ? m_model->getNodeMatrix(bone.boneId) : nullptr;
        m_outputs.push_back(current != nullptr ? *current : Matrix4::identity());
    }
    if (m_bones.empty())
        return;
    m_boneRecords.assign(m_bones.size(), BoneRecord());
}

void CharaFollowNode::setTarget(ambrix::AXNode* node) {
    m_target = node;
    // The old target's path is dropped, or the bones would trail across the gap between the two.
    // The first sample has a dt of 0 because no time lies behind it.
    m_history.clear();
    if (node == nullptr)
        return;
    node->updateWorldMatrix();
    m_history.push_front(Sample{0.0f, node->worldMatrix()});
}

Matrix4 CharaFollowNode::sampleTarget() const {
    m_target->updateWorldMatrix();
    const auto* effectNode = dynamic_cast<const ambrix::AXEffectNode*>(m_target);
    if (effectNode == nullptr || effectNode->modelObject == nullptr)
        return m_target->worldMatrix();
    // A node of a model object hangs from the object's matrix of its attach index.
    auto* owner = static_cast<vxgl::CModelObject*>(effectNode->modelObject);
    Matrix4 out;
    Matrix4::multiply(&out, owner->getWorldMatrix(int32_t(effectNode->attachment)), m_target->worldMatrix());
    return out;
}

Matrix4 CharaFollowNode::offsetMatrix() const {
    Matrix4 translation;
    Matrix4::makeTranslation(&translation, m_offsetTranslation);
    Matrix4 rotation;
    Matrix4::setEulerAngles(&rotation, m_offsetRotation);
    Matrix4 out;
    Matrix4::multiply(&out, translation, rotation);
    Matrix4::scale(&out, out, m_offsetScale);
    return out;
}

bool CharaFollowNode::update(float dt) {
    if (m_target == nullptr || m_outputs.empty())
        return true;
    // Newest sample in front, each with the time since the one behind it, so adding up dt from the
    // front tells how far back the path has been walked.
    m_history.push_front(Sample{dt, sampleTarget()});
    // The offset is kept out of the history and applied to the sampled poses, so a change to it
    // shows on the whole chain at once.
    const Matrix4 offset = offsetMatrix();

    const size_t last = m_outputs.size() - 1;
    size_t bone = 0;
    size_t lastUsed = 0;
    float elapsed = 0.0f;
    for (size_t j = 0; j < m_history.size() && bone <= last; ++j) {
        const Sample& sample = m_history[j];
        elapsed += sample.dt;
        lastUsed = j;
        // Bone k takes the pose k * m_spacing back in time. The first sample whose running sum
        // exceeds that delay is the newer end of the gap it falls in; several bones can share one
        // gap.
        while (bone <= last && elapsed > m_spacing * float(bone)) {
            Matrix4 pose;
            // The oldest sample has no older neighbour to blend with.
            if (j + 1 == m_history.size()) {
                pose = sample.matrix;
            } else {
                // Measured from the older end of the gap. With a dt of 0.1 and a spacing of 0.25,
                // bone 1 is reached at j = 2 with 0.3 elapsed: t = (0.3 - 0.25) / 0.1 = 0.5,
                // midway between samples 3 and 2.
                const float t = sample.dt > 0.0f ? (elapsed - m_spacing * float(bone)) / sample.dt : 0.0f;
                pose = blendFollowSamples(m_history[j + 1].matrix, sample.matrix, t);
            }
            Matrix4::multiply(&m_outputs[bone], pose, offset);
            ++bone;
        }
    }
    // Bones past the recorded path wait at its oldest point.
    if (bone <= last) {
        // The whole history is kept while it is too short for the last bone; trimming it now would
        // stop it from growing long enough.
        lastUsed = m_history.size() - 1;
        Matrix4 oldest;
        Matrix4::multiply(&oldest, m_history.back().matrix, offset);
        for (; bone <= last; ++bone)
            m_outputs[bone] = oldest;
    }
    // An interpolated pose reads the sample after the last one walked.
    const size_t keep = std::min(m_history.size(), lastUsed + 2);
    // Samples older than the last bone needs are dropped here, or the path would grow with every
    // update.
    m_history.resize(keep);

    // The records point into m_outputs, which must therefore not be resized between here and the
    // model's use of them.
    for (size_t k = 0; k < m_bones.size(); ++k)
        m_boneRecords[k] = BoneRecord{int16_t(m_bones[k].boneId), kRecordKind, &m_outputs[k]};
    // The model replaces those bones' matrices with the poses (kind 3); ids it lacks are skipped.
    if (m_model != nullptr) {
        m_operations.resize(m_boneRecords.size());
        for (size_t k = 0; k < m_boneRecords.size(); ++k)
            m_operations[k] = vxgl::CModelObject::BoneMatrixOperation{
                uint16_t(m_boneRecords[k].boneId), uint8_t(m_boneRecords[k].kind), m_boneRecords[k].matrix};
        m_model->applyBoneMatrixOperations(m_operations.data(), uint32_t(m_operations.size()));
    }
    return true;
}
