// Packed skeletal motions (files of magic "_A2G"): per bone up to three channels (rotation,
// position, scale) of cubic keys whose coefficients are packed into 64-bit words, on an axis of
// frames. File: "_A2G", version ("0100" to "0400"), an information block (24 bytes for "0400",
// 20 before) {unused, frames per second, u16 frame count, u16 bone word, channel table bytes, key
// records, flags ("0400")}, then the bone table (u32 per entry: bits 4-15 bone, 0-3 channel count,
// 16-31 first channel in 4-byte units), the channel table ({u16 kind, u16 key count, u32 first key
// record} and the key frames, padded to 4 bytes) and the 32-byte key records. The bone word's
// bits 4-15 count the bone entries and bits 0-3 are the mode; "0100" and "0200" store the count
// alone. With a mode other than 0 the entries name bone ids, else local bone indices.
// The loader checks every channel and key index against the tables, so evaluation never reads
// outside them; a file that fails a check is refused.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Quaternion.h"
#include "vxgl/model/MotionData.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class IInputStream;
class IMemoryAllocator;

class CMotionData2 : public CResource {
public:
    static constexpr uint32_t kMagic = 0x4732415F; // "_A2G"
    enum ChannelKind : uint16_t { kRotation = 0, kPosition = 1, kScale = 2 };

    // Null on a short read, a bad magic or version, a channel or key index outside its table, or a
    // failed allocation (allocator null: the engine system's); nothing stays allocated then. The
    // answer holds one reference.
    static CMotionData2* createMotionData2(IInputStream& stream, IMemoryAllocator* allocator);
    static CMotionData2* createMotionData2FromMemory(const uint8_t* bytes, size_t size,
                                                     IMemoryAllocator* allocator = nullptr);

    void destroySelf() override;

    float getFramesPerSecond() const { return m_framesPerSecond; }
    uint16_t getFrameCount() const { return m_frameCount; }
    uint16_t getMode() const { return m_mode; }
    uint16_t getBoneEntryCount() const { return m_boneEntryCount; }
    uint16_t getFlags() const { return m_flags; }
    // The information block's first two bytes: the motion's kind (kShapeWeightKind: its channels
    // are shape weights) and the shape part those weights drive.
    static constexpr uint8_t kShapeWeightKind = 2;
    uint8_t getMotionKind() const { return m_kind; }
    uint8_t getShapePart() const { return m_shapePart; }
    // Channels of every bone entry together.
    uint32_t getChannelCount() const;
    // One value per channel, in bone-table order, at a 16.16 frame; at most count.
    void evaluateVectors(float (*out)[3], uint32_t count, uint32_t frame) const;
    // Entries name bone ids (a mode other than 0) rather than local bone indices.
    bool isByBoneId() const { return m_loopLimit != 0; }
    // Bits 4-15 of bone entry i (0 outside the table).
    uint32_t getEntryBone(uint32_t entry) const;
    // The bone entry of a bone, -1 when none has it.
    int32_t findEntry(uint32_t bone) const;

    // 16.16 fixed-point frame of a time in seconds: min(frame count, max(t, 0) x frames per
    // second), truncated.
    uint32_t toFrame(float time) const;

    // By bone (id or index as the entries name it) at a time in seconds. False when no entry has
    // the bone, or (rotation, position) when the bone lacks that channel.
    bool getBoneMatrix(Matrix4* out, uint32_t bone, float time) const;
    bool getBoneRotation(Quaternion* out, uint32_t bone, float time) const;
    bool getBonePosition(Vector4* out, uint32_t bone, float time) const;

    // By bone entry at a 16.16 frame. The matrix: rotation about the rotation vector, the position
    // in row 3, premultiplied by diag(scale, 1) when the bone has a scale channel.
    void evaluateBoneMatrix(Matrix4* out, uint32_t entry, uint32_t frame) const;
    // Sets a pose record (quaternion or rotation-vector rotation). A channel the bone lacks takes
    // the bind record's value when bind is given, else the identity's (rotation none, position
    // (0, 0, 0, 1), scale 1); the record's fourth scale word is kept.
    void evaluateQuaternionPose(BoneTransform* out, uint32_t entry, uint32_t frame, const BoneTransform* bind) const;
    void evaluateRotationVectorPose(BoneTransform* out, uint32_t entry, uint32_t frame,
                                    const BoneTransform* bind) const;
    // Blends the evaluated pose into the record with weight w: rotation by slerp toward it
    // (normalised), position (all four) and scale (x, y, z, fourth toward 0) by (1 - w) old + w new.
    void blendIntoQuaternionPose(BoneTransform* out, uint32_t entry, uint32_t frame, float w,
                                 const BoneTransform* bind) const;
    void blendIntoRotationVectorPose(BoneTransform* out, uint32_t entry, uint32_t frame, float w,
                                     const BoneTransform* bind) const;

    // The value of bone entry i's channel of a kind at a 16.16 frame into out; false (out
    // untouched) when the entry has no such channel.
    bool evaluateEntryChannel(uint32_t entry, uint16_t kind, uint32_t frame, float out[3]) const;

    // One packed key word: parts x, y, z (signed 20 bits each) times 2^(exponent - 15).
    static void decodeKeyWord(uint64_t word, float out[3]);

private:
    CMotionData2() = default;
    // The channel of the kind of bone entry i; null when the bone has none.
    const uint8_t* findChannel(uint32_t entry, uint16_t kind) const;
    // The channel's value at a frame.
    void evaluateChannel(const uint8_t* channel, uint32_t frame, float out[3]) const;
    bool validate() const;
    // Rotation vector, position and scale of an entry (with presence flags).
    struct Values {
        float rotation[3] = {0, 0, 0};
        float position[3] = {0, 0, 0};
        float scale[3] = {1, 1, 1};
        bool hasRotation = false, hasPosition = false, hasScale = false;
    };
    void evaluate(Values* out, uint32_t entry, uint32_t frame) const;

    IMemoryAllocator* m_allocator = nullptr;
    void* m_block = nullptr;
    float m_framesPerSecond = 0.0f;
    uint16_t m_frameCount = 0;
    uint16_t m_mode = 0;
    uint16_t m_boneEntryCount = 0;
    int32_t m_loopLimit = 0;
    uint16_t m_flags = 0;
    uint8_t m_kind = 0;
    uint8_t m_shapePart = 0;
    const uint32_t* m_boneTable = nullptr;
    const uint8_t* m_channelTable = nullptr;
    uint32_t m_channelTableBytes = 0;
    const uint64_t* m_keyTable = nullptr;
    uint32_t m_keyRecordCount = 0;
};

} // namespace vxgl
