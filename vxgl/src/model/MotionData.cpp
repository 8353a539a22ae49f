// Sampling of motion tracks into a pose.
#include "vxgl/model/MotionData.h"

#include <algorithm>
#include <cstring>

#include "vxgl/model/ModelData.h"
#include "vxgl/model/ModelSkeleton.h"

namespace vxgl {

namespace {

void lerp3(Vector4* out, const Vector4& a, const Vector4& b, float t) {
    for (int i = 0; i < 3; ++i)
        (*out)[i] = a[i] + (b[i] - a[i]) * t;
}

// The track's values at frame: the keys around it interpolated, the end keys held outside.
void sampleTrack(const CMotionData::Track& track, float frame, S_POSE_BONE* out) {
    const std::vector<CMotionData::Key>& keys = track.keys;
    auto after = std::upper_bound(keys.begin(), keys.end(), frame,
                                  [](float f, const CMotionData::Key& key) { return f < key.frame; });
    const CMotionData::Key& b = after == keys.end() ? keys.back() : *after;
    const CMotionData::Key& a = after == keys.begin() ? keys.front() : *(after - 1);
    const float span = b.frame - a.frame;
    const float t = span > 0.0f ? (frame - a.frame) / span : 0.0f;
    out->scale = a.scale;
    out->translation = a.translation;
    lerp3(&out->scale, a.scale, b.scale, t);
    lerp3(&out->translation, a.translation, b.translation, t);
    slerpQuaternion(&out->rotation, a.rotation, b.rotation, t);
}

bool drivesBone(const CMotionData::Track& track, uint32_t boneCount) {
    return track.bone >= 0 && static_cast<uint32_t>(track.bone) < boneCount && !track.keys.empty();
}

} // namespace

CMotionData::CMotionData(float length, std::vector<Track> tracks) : m_tracks(std::move(tracks)) {
    std::memcpy(&m_header[kLengthWord], &length, sizeof(float));
}

float CMotionData::getLength() const {
    float length;
    std::memcpy(&length, &m_header[kLengthWord], sizeof(float));
    return length;
}

void CMotionData::sample(S_POSE_BONE* pose, uint32_t boneCount, float frame, float weight) const {
    frame = std::clamp(frame, 0.0f, getLength());
    for (const Track& track : m_tracks) {
        if (!drivesBone(track, boneCount))
            continue;
        S_POSE_BONE sampled;
        sampleTrack(track, frame, &sampled);
        S_POSE_BONE& bone = pose[track.bone];
        for (int i = 0; i < 3; ++i) {
            bone.scale[i] = weight * sampled.scale[i] + (1.0f - weight) * bone.scale[i];
            bone.translation[i] = weight * sampled.translation[i] + (1.0f - weight) * bone.translation[i];
        }
        Quaternion blended;
        slerpQuaternion(&blended, bone.rotation, sampled.rotation, weight);
        Quaternion::normalize(&bone.rotation, blended);
    }
}

void CMotionData::addToPose(S_POSE_BONE* pose, const S_POSE_BONE* rest, uint32_t boneCount, float frame,
                            float weight) const {
    if (weight == 0.0f)
        return;
    frame = std::clamp(frame, 0.0f, getLength());
    const Quaternion identity(0.0f, 0.0f, 0.0f, 1.0f);
    for (const Track& track : m_tracks) {
        if (!drivesBone(track, boneCount))
            continue;
        S_POSE_BONE sampled;
        sampleTrack(track, frame, &sampled);
        const S_POSE_BONE& base = rest[track.bone];
        S_POSE_BONE& bone = pose[track.bone];
        for (int i = 0; i < 3; ++i) {
            bone.scale[i] += weight * (sampled.scale[i] - base.scale[i]);
            bone.translation[i] += weight * (sampled.translation[i] - base.translation[i]);
        }
        const Quaternion& r0 = base.rotation;
        Quaternion change, partial, turned;
        Quaternion::multiply(&change, sampled.rotation, Quaternion(-r0.x(), -r0.y(), -r0.z(), r0.w()));
        slerpQuaternion(&partial, identity, change, weight);
        Quaternion::multiply(&turned, bone.rotation, partial);
        Quaternion::normalize(&bone.rotation, turned);
    }
}

S_MOTION_BINDING& CMotionData::bindSkeleton(S_MOTION_BINDING& out, const CModelData& modelData, int32_t skeletonIndex,
                                             int32_t motion) const {
    out.trackList = getMotionTrackList(m_image, m_imageSize, motion, &out.trackListBytes);
    out.skeleton = modelData.getSkeleton(skeletonIndex);
    return out;
}

} // namespace vxgl
