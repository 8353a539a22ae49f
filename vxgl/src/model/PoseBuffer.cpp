// Pose buffers: motions sampled and blended per bone, and bone overrides.
#include "vxgl/model/PoseBuffer.h"

#include <algorithm>

#include "vxgl/model/ModelData.h"
#include "vxgl/model/ModelSkeleton.h"

namespace vxgl {

namespace posebuffer {

// The sample's rotation as a quaternion (Euler angles converted).
Quaternion sampleRotation(const MotionSample& sample) {
    // A quaternion sample supplies four floats; an Euler sample supplies three, and its fourth
    // float is not read.
    const float* r = sample.rotation;
    if (sample.quaternion)
        return Quaternion(r[0], r[1], r[2], r[3]);
    Quaternion q;
    Quaternion::setEulerAngles(&q, Vector3(r[0], r[1], r[2]));
    return q;
}

// With allScaleWords false the record keeps its own fourth scale word; with true it takes the
// sample's. Translation takes its four words either way.
void setFromSample(BoneTransform* r, const MotionSample& s, bool allScaleWords) {
    r->scale.set(s.scale[0], s.scale[1], s.scale[2], allScaleWords ? s.scale[3] : r->scale[3]);
    r->rotation = sampleRotation(s);
    r->translation.set(s.translation[0], s.translation[1], s.translation[2], s.translation[3]);
}

// A weight of 0 keeps the record and 1 gives the sample. With w = 0.25, a scale of 2 and a sample
// scale of 4 give 0.75 * 2 + 0.25 * 4 = 2.5. The weight is not clamped here, and scale[3] stays as
// it was.
void blendSample(BoneTransform* r, const MotionSample& s, float w) {
    const float u = 1.0f - w;
    for (int i = 0; i < 3; ++i)
        r->scale[i] = u * r->scale[i] + w * s.scale[i];
    for (int i = 0; i < 4; ++i)
        r->translation[i] = u * r->translation[i] + w * s.translation[i];
    // The slerp goes to a temporary, and its normalized copy replaces the rotation, so repeated
    // blends do not let the quaternion's length drift.
    Quaternion blended;
    slerpQuaternion(&blended, r->rotation, sampleRotation(s), w);
    Quaternion::normalize(&r->rotation, blended);
}

} // namespace posebuffer

using namespace posebuffer;

// Maps an id to a record index: through the skeleton if there is one, else through the model's
// nodes, else the id itself. The result is -1 when it falls outside boneCount, which is what lets
// callers index the records and the bind pose without another test.
int32_t SkeletonView::localBone(int32_t id) const {
    int32_t local = id;
    if (skeleton != nullptr)
        local = skeleton->getNodeBone(id);
    else if (model != nullptr && model->getNodes() != nullptr)
        local = id < 0 ? -1 : model->findNodeIndex(uint32_t(id));
    return local >= 0 && uint32_t(local) < boneCount ? local : -1;
}

// Calls visit for the entries whose key maps to a bone of this skeleton. It passes the local bone,
// the entry index for getChannel, and the unmapped key.
template <typename Visit>
void PoseBuffer::walkMotion(uint32_t part, const CMotionData& motion, Visit visit) const {
    const uint32_t entries = motion.getEntryCount(part);
    for (uint32_t e = 0; e < entries; ++e) {
        const int32_t key = motion.getEntryKey(part, e);
        const int32_t bone = m_skeleton.localBone(key);
        if (bone >= 0)
            visit(uint32_t(bone), e, key);
    }
}

void PoseBuffer::setFromBindPose() { std::copy(m_skeleton.bind, m_skeleton.bind + m_skeleton.boneCount, m_records); }

// Afterwards the records hold rotation vectors with a zero fourth word, not quaternions. Follow it
// with the RotationVectors motions; the slerp in blendSample would misread such a record.
void PoseBuffer::setFromBindPoseRotationVectors() {
    setFromBindPose();
    for (uint32_t i = 0; i < m_skeleton.boneCount; ++i) {
        Vector4 v;
        Quaternion::toRotationVector(&v, m_records[i].rotation);
        m_records[i].rotation = Quaternion(v[0], v[1], v[2], 0.0f);
    }
}

// Overwrites the bones the motion has entries for. Other records keep what they held, so the
// buffer needs a starting pose first.
void PoseBuffer::applyMotion(uint32_t part, const CMotionData& motion, float time) {
    // For a motion of length 2, a time of 2.5 samples at 2 and a time of -1 samples at 0.
    time = std::clamp(time, 0.0f, motion.getLength());
    walkMotion(part, motion, [&](uint32_t bone, uint32_t entry, int32_t) {
        MotionSample sample;
        CMotionData::evaluateBonePose(&sample, motion.getChannel(part, entry), m_skeleton.bind[bone], time);
        setFromSample(&m_records[bone], sample, false);
    });
}

// Blends over what the records hold now, so the result depends on the order in which motions are
// layered.
void PoseBuffer::blendMotion(uint32_t part, const CMotionData& motion, float time, float weight) {
    time = std::clamp(time, 0.0f, motion.getLength());
    walkMotion(part, motion, [&](uint32_t bone, uint32_t entry, int32_t) {
        MotionSample sample;
        CMotionData::evaluateBonePose(&sample, motion.getChannel(part, entry), m_skeleton.bind[bone], time);
        blendSample(&m_records[bone], sample, weight);
    });
}

// The selection is indexed by the motion's own key, not by the local bone: 2 replaces the record,
// 3 blends with weight, and other values leave it alone.
void PoseBuffer::blendMotionSelected(uint32_t part, const uint8_t* selection, size_t selectionCount,
                                     const CMotionData& motion, float time, float weight) {
    time = std::clamp(time, 0.0f, motion.getLength());
    walkMotion(part, motion, [&](uint32_t bone, uint32_t entry, int32_t key) {
        // Returning from the visitor skips this entry alone; the walk goes on with the next.
        if (key < 0 || size_t(key) >= selectionCount)
            return;
        const uint8_t select = selection[key];
        if (select != 2 && select != 3)
            return;
        MotionSample sample;
        CMotionData::evaluateBonePose(&sample, motion.getChannel(part, entry), m_skeleton.bind[bone], time);
        if (select == 2)
            setFromSample(&m_records[bone], sample, true);
        else
            blendSample(&m_records[bone], sample, weight);
    });
}

// The time becomes a frame once, before the walk, so the bones are evaluated at the same frame.
// Poses are written straight into the records.
void PoseBuffer::applyMotion2(const CMotionData2& motion, float time) {
    const uint32_t frame = motion.toFrame(time);
    walkPackedMotion(motion, m_skeleton, [&](uint32_t bone, uint32_t entry) {
        motion.evaluateQuaternionPose(&m_records[bone], entry, frame, &m_skeleton.bind[bone]);
    });
}

void PoseBuffer::blendMotion2(const CMotionData2& motion, float time, float weight) {
    const uint32_t frame = motion.toFrame(time);
    walkPackedMotion(motion, m_skeleton, [&](uint32_t bone, uint32_t entry) {
        motion.blendIntoQuaternionPose(&m_records[bone], entry, frame, weight, &m_skeleton.bind[bone]);
    });
}

// Unlike blendMotionSelected, this selection is indexed by local bone. A bone past selectionCount
// counts as 0 and keeps its record.
void PoseBuffer::applyMotion2Selected(const uint8_t* selection, size_t selectionCount, const CMotionData2& motion,
                                      float time, float weight) {
    const uint32_t frame = motion.toFrame(time);
    walkPackedMotion(motion, m_skeleton, [&](uint32_t bone, uint32_t entry) {
        const uint8_t select = bone < selectionCount ? selection[bone] : 0;
        if (select == 2)
            motion.evaluateQuaternionPose(&m_records[bone], entry, frame, &m_skeleton.bind[bone]);
        else if (select == 3)
            motion.blendIntoQuaternionPose(&m_records[bone], entry, frame, weight, &m_skeleton.bind[bone]);
    });
}

void PoseBuffer::applyMotion2RotationVectors(const CMotionData2& motion, float time) {
    const uint32_t frame = motion.toFrame(time);
    walkPackedMotion(motion, m_skeleton, [&](uint32_t bone, uint32_t entry) {
        motion.evaluateRotationVectorPose(&m_records[bone], entry, frame, &m_skeleton.bind[bone]);
    });
}

// Expects records that already hold rotation vectors, as left by setFromBindPoseRotationVectors or
// applyMotion2RotationVectors.
void PoseBuffer::blendMotion2RotationVectors(const CMotionData2& motion, float time, float weight) {
    const uint32_t frame = motion.toFrame(time);
    walkPackedMotion(motion, m_skeleton, [&](uint32_t bone, uint32_t entry) {
        motion.blendIntoRotationVectorPose(&m_records[bone], entry, frame, weight, &m_skeleton.bind[bone]);
    });
}

// Commands run in array order, and later ones see earlier results. With translation x = 1, adding
// 3 and then multiplying by 2 gives 8; the reverse order gives 5.
void PoseBuffer::applyBoneOverrides(const BoneOverride* commands, uint32_t count) {
    for (uint32_t n = 0; n < count; ++n) {
        const BoneOverride& c = commands[n];
        const int32_t bone = m_skeleton.localBone(c.boneId);
        if (bone < 0 || c.operand == nullptr)
            continue;
        BoneTransform& r = m_records[bone];
        const Vector4& v = *c.operand;
        const Quaternion q(v[0], v[1], v[2], v[3]);
        // Operations 1 to 6 touch the first three components, so the fourth words of translation
        // and scale survive.
        for (int i = 0; i < 3; ++i) {
            switch (c.operation) {
            case 1: r.translation[i] = v[i]; break;
            case 2: r.translation[i] += v[i]; break;
            case 3: r.translation[i] *= v[i]; break;
            case 4: r.scale[i] = v[i]; break;
            case 5: r.scale[i] += v[i]; break;
            case 6: r.scale[i] *= v[i]; break;
            default: break;
            }
        }
        // Operations 8 and 9 differ in the order of the factors, which matters because quaternion
        // multiplication does not commute.
        if (c.operation == 7)
            r.rotation = q;
        else if (c.operation == 8)
            Quaternion::multiply(&r.rotation, r.rotation, q);
        else if (c.operation == 9)
            Quaternion::multiply(&r.rotation, q, r.rotation);
    }
}

} // namespace vxgl
