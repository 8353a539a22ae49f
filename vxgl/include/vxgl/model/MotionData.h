// Motions of cubic curves (files of magic "_A1G"): bones, cameras, lights and single values
// animated over time in seconds. The file is kept in memory as read:
//   0 magic, 4 version ("2400" to "5400"), 8 file size in 16-byte units, 16 duration (float; the
//   loader takes 1.1920929e-05 off so every time up to it lies below the last curve end), 24 the
//   data's address (low 32 bits, written at load), 32 one word per object: the offset of the
//   object's block from byte 32 in 16-byte units. The object table ends where the first block
//   starts; a zero word in it (padding) is no object.
//   Object block: u16 entry count, then from byte 4 entries of {int32 key, uint32 channel offset
//   from the block in 16-byte units}. Bone channels are keyed by bone id; other objects are read
//   by entry index.
//   Channel: u32 kind, then per curve {segment count, offset} (Curve.h).
// The loader checks every object, entry, channel and curve against the file, so evaluation never
// reads outside it; a file that fails a check is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vxgl/math/Quaternion.h"
#include "vxgl/math/Vector.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

// One bone of a pose in the layout of the skeleton's bone records: scale x, y, z and a fourth
// word (the bind pose carries the parent there), rotation, translation.
struct S_POSE_BONE {
    Vector4 scale;
    Quaternion rotation;
    Vector4 translation;
};
static_assert(sizeof(S_POSE_BONE) == 48);
using BoneTransform = S_POSE_BONE;

// One bone channel sampled at a time: each part points at the sampled values or, where the
// channel kind has no curves for it, at the bind values. The rotation is a quaternion when
// quaternion is set, else Euler angles x, y, z (radians).
struct MotionSample {
    int32_t bone = -1;
    const float* scale = nullptr;
    const float* rotation = nullptr;
    const float* translation = nullptr;
    bool quaternion = true;
    float values[12] = {};

    // Scale x, y, z with the given fourth word, the rotation and the translation (x, y, z, and w
    // 1 for sampled translations).
    void toBoneTransform(BoneTransform* out, float fourth) const;
};

// Light records the light channels fill.
struct S_MOTION_DIRECTIONAL_LIGHT {
    Vector4 direction;
    Vector4 colour;
};
struct S_MOTION_AMBIENT_LIGHT {
    float value = 0.0f;
    Vector4 colours[3];
    Vector4 extra;
};
struct S_MOTION_SPOT_LIGHT {
    Vector4 position;
    Vector4 direction;
    Vector4 colours[2];
    float values[4] = {};
    float innerAngle = 0.0f;
    float outerAngle = 0.0f;
    // 1 / (cos(outer / 2) - cos(inner / 2)) and that times cos(outer / 2): the cone factor of a
    // direction at cosine c is coneOffset - c x coneScale. Equal angles leave both 0 (no cone).
    float coneScale = 0.0f;
    float coneOffset = 0.0f;
    // Distance attenuation: a constant term 1, the range squared and the quadratic term
    // (1 - k) / (range^2 x k) for a range and a factor k; 0 for a range or factor of 0.
    float attenuation[3] = {};
    void setCone(float inner, float outer);
    void setAttenuation(float range, float factor);
};

class CModelData;
class IInputStream;
class IMemoryAllocator;
struct S_MOTION_BINDING;
struct S_MODEL_SKELETON;

class CMotionData : public CResource {
public:
    static constexpr uint32_t kMagic = 0x4731415F; // "_A1G"
    static constexpr int kLengthWord = 4;
    static constexpr int kHeaderWords = 8;
    static constexpr size_t kHeaderBytes = 48;
    static constexpr size_t kObjectTableOffset = 32;
    static constexpr float kDurationMargin = 1.1920929e-05f;

    // Channel kinds.
    enum Kind : uint32_t {
        kKindBind = 0,
        kKindEuler = 1,
        kKindQuaternion = 2,
        kKindEulerPosition = 3,
        kKindQuaternionPosition = 4,
        kKindScaleEulerPosition = 5,
        kKindScaleQuaternionPosition = 6,
        kKindScaleEuler = 7,
        kKindScaleQuaternion = 8,
        kKindCamera = 101,
        kKindCameraExtra = 102,
        kKindDirectionalLight = 201,
        kKindAmbientLight = 202,
        kKindSpotLight = 203,
        kKindValue = 401,
    };
    // Curves a channel of the kind carries (0 for kinds not listed above).
    static uint32_t curveCount(uint32_t kind);

    // Reads a motion file into one block from allocator (null: the engine system's allocator).
    // Null on a short read, a bad magic or version, a negative duration, any offset, count or end
    // time the file cannot hold, or a failed allocation; nothing stays allocated then. The answer
    // holds one reference.
    static CMotionData* createMotionData(IInputStream& stream, IMemoryAllocator* allocator);

    // A key of an in-memory motion: the bone's values at a time.
    struct Key {
        float frame;
        Vector4 scale;
        Quaternion rotation;
        Vector4 translation;
    };
    struct Track {
        int32_t bone;
        std::vector<Key> keys; // in time order
    };
    // An in-memory motion of one object whose channels (kind 6, keyed by the track's bone) run
    // linearly from key to key and hold the end keys outside them. length is the duration as it
    // is (no margin taken off). Owned by its creator, who deletes it.
    CMotionData(float length, std::vector<Track> tracks);
    ~CMotionData() override;

    void destroySelf() override;

    float getLength() const;
    const uint32_t* getHeader() const { return reinterpret_cast<const uint32_t*>(m_data); }
    const uint8_t* getData() const { return m_data; }
    size_t getDataSize() const { return m_size; }

    // Byte 12 of the header: the motion's kind (kShapeWeightKind: its object 0's value channels
    // are shape weights); byte 13: the shape part those weights drive.
    static constexpr uint8_t kShapeWeightKind = 4;
    uint8_t getMotionKind() const { return m_size > 13 ? m_data[12] : 0; }
    uint8_t getShapePart() const { return m_size > 13 ? m_data[13] : 0; }

    uint32_t getObjectCount() const { return m_objectCount; }
    // Entries of an object; 0 outside the objects.
    uint32_t getEntryCount(uint32_t object) const;
    int32_t getEntryKey(uint32_t object, uint32_t entry) const;
    // The channel of an entry, or of the entry whose key is key; null when absent.
    const uint8_t* getChannel(uint32_t object, uint32_t entry) const;
    const uint8_t* findChannel(uint32_t object, int32_t key) const;
    static uint32_t getChannelKind(const uint8_t* channel);

    // Fills the sample by the channel's kind at time t, the bind record supplying what the kind
    // lacks. True when the rotation is a quaternion (kinds 0, 2, 4, 6, 8 and kinds not listed),
    // false for Euler angles (1, 3, 5, 7).
    static bool evaluateBonePose(MotionSample* out, const uint8_t* channel, const BoneTransform& bind, float t);
    // The pose of bone id in object at time (clamped to [0, duration]) through the bone map of
    // skeleton group of the model data: scale, rotation and position into out. False when the
    // object has no channel for the id or the skeleton has no bone for it.
    bool findBonePose(BoneTransform* out, const CModelData& model, int32_t group, uint32_t object, float time,
                      int32_t boneId) const;

    // Camera channels (kinds 101 and 102) of an object: eye, target and the third to fifth values
    // (the fifth only for 102). Nothing is written for another kind.
    void evaluateCamera(uint32_t object, Vector4* eye, Vector4* target, float values[3], uint32_t channel,
                        float time) const;
    // Light channels of an object (kinds 201, 202, 203), the time clamped to [0, duration].
    void evaluateDirectionalLight(uint32_t channel, S_MOTION_DIRECTIONAL_LIGHT* out, uint32_t object, float time) const;
    void evaluateAmbientLight(uint32_t channel, S_MOTION_AMBIENT_LIGHT* out, uint32_t object, float time) const;
    void evaluateSpotLight(uint32_t channel, S_MOTION_SPOT_LIGHT* out, uint32_t object, float time) const;
    // A single value (kind 401) of object 0.
    void evaluateValue(float* out, uint32_t channel, float time) const;

    // Adds the motion's object 0 at time (clamped to [0, duration]) to the pose as a change from
    // the rest pose, with weight w: scale and translation (x, y, z) gain w x (sample - rest); the
    // rotation is multiplied by slerp(identity, sample x conj(rest), w) and normalised. Keys are
    // mapped through the model data's node ids (local indices when model is null); channels of
    // bones at or beyond boneCount are skipped. Nothing happens for a weight of 0.
    void addToPose(S_POSE_BONE* pose, const S_POSE_BONE* rest, uint32_t boneCount, float time, float weight,
                   const CModelData* model = nullptr) const;

    // Adds a look pose: like addToPose, but only the first channel of each bone counts and the
    // pose's scale is replaced by lerp((1, 1, 1, 1), sample / rest (per component, fourth 1), w).
    void addLookToPose(S_POSE_BONE* pose, const S_POSE_BONE* rest, uint32_t boneCount, float time, float weight,
                       const CModelData* model = nullptr) const;

    // Binds out to object motion's entry list and to skeleton skeletonIndex of the model data;
    // nothing else of out changes. Either part is null when it is not found.
    S_MOTION_BINDING& bindSkeleton(S_MOTION_BINDING& out, const CModelData& modelData, int32_t skeletonIndex,
                                   int32_t motion) const;

private:
    CMotionData() = default;
    void addPose(S_POSE_BONE* pose, const S_POSE_BONE* rest, uint32_t boneCount, float time, float weight,
                 const CModelData* model, bool look) const;
    // Checks the image and counts its objects; false when anything lies outside it.
    bool validate();

    IMemoryAllocator* m_allocator = nullptr;
    uint8_t* m_data = nullptr;
    size_t m_size = 0;
    uint32_t m_objectCount = 0;
    std::vector<uint8_t> m_owned;
};

} // namespace vxgl
