// A motion: a header whose fifth word holds the motion's length (in frame units) as a float, and
// per-bone tracks of keys that are sampled into a pose buffer. The pose buffer has one record per
// bone of the model. This is the part of the model library the framework's motion controller
// uses; reading motion files belongs to the model library's reader, which answers the motion as a
// resource.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vxgl/math/Quaternion.h"
#include "vxgl/system/Resource.h"
#include "vxgl/math/Vector.h"

namespace vxgl {

// One bone of a pose: scale, rotation, translation.
struct S_POSE_BONE {
    Vector4 scale;
    Quaternion rotation;
    Vector4 translation;
};
static_assert(sizeof(S_POSE_BONE) == 48);

class CModelData;
struct S_MOTION_BINDING;

class CMotionData : public CResource {
public:
    static constexpr int kLengthWord = 4;
    static constexpr int kHeaderWords = 8;

    struct Key {
        float frame;
        Vector4 scale;
        Quaternion rotation;
        Vector4 translation;
    };
    struct Track {
        int32_t bone;
        std::vector<Key> keys; // in frame order
    };

    CMotionData(float length, std::vector<Track> tracks);

    float getLength() const;
    const uint32_t* getHeader() const { return m_header; }

    // Blends the motion at frame (clamped to [0, length]) into the pose with weight w: scale and
    // translation as w * sample + (1 - w) * current, rotation by slerp with weight w, normalised.
    // Tracks of bones at or beyond boneCount are skipped.
    void sample(S_POSE_BONE* pose, uint32_t boneCount, float frame, float weight) const;
    // Adds the motion at frame (clamped as for sample) to the pose as a change from the rest pose
    // (one rest record per bone), with weight w: scale and translation (x, y, z) gain
    // w * (sample - rest); the rotation is multiplied by slerp(identity, sample * conj(rest), w)
    // and normalised. Nothing happens for a weight of 0.
    void addToPose(S_POSE_BONE* pose, const S_POSE_BONE* rest, uint32_t boneCount, float frame, float weight) const;

    // The motion file image this motion was read from (kept by the caller); empty until set.
    void setFileImage(const uint8_t* image, size_t size) {
        m_image = image;
        m_imageSize = size;
    }
    // Binds out to the track list of motion in the file image and to skeleton skeletonIndex of the
    // model data; nothing else of out changes. Either part is null when it is not found.
    S_MOTION_BINDING& bindSkeleton(S_MOTION_BINDING& out, const CModelData& modelData, int32_t skeletonIndex,
                                   int32_t motion) const;

private:
    const uint8_t* m_image = nullptr;
    size_t m_imageSize = 0;
    uint32_t m_header[kHeaderWords] = {};
    std::vector<Track> m_tracks;
};

} // namespace vxgl
