// Face sequences ("PAC0" files) and the face targets they name. A sequence animates a face by
// stepping through keys on three independent tracks; each key names a face target (a stored set
// of bone poses of the face) and a weight. Evaluating a sequence at a time blends each track's
// targets over its base target and writes the face bones' poses into a model object's pose
// records or bone matrices.
//
// File (little-endian): "PAC0", "2_00", a spare word, the length in frames (u32), the key counts
// of tracks 0-2 (u16 each), the frame rate code (u16: 60 means 60 frames per second, anything
// else 30), a spare word, the base targets of tracks 0-2 (u8 each), a spare byte, then the keys
// of track 0, 1 and 2: {u8 target, u8 weight (0-127, read as weight / 127), u8 duration in
// frames}. The first key of every track starts at frame 0 (its duration is ignored).
#pragma once

#include <cstdint>
#include <vector>

#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Quaternion.h"
#include "vxgl/model/PoseBuffer.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class IInputStream;
class IMemoryAllocator;

// One bone pose of a face target (32 bytes): position, a word whose low 16 bits are the bone id,
// rotation.
struct S_FACE_TARGET_ENTRY {
    float position[3];
    uint32_t boneWord;
    Quaternion rotation;
    uint16_t boneId() const { return uint16_t(boneWord & 0xFFFFu); }
};
static_assert(sizeof(S_FACE_TARGET_ENTRY) == 32);

// A face target: its kind and its bone poses. Kind 13 poses position and rotation; kind 12 poses
// the rotation only (the position stays the base target's).
struct S_FACE_TARGET {
    static constexpr uint8_t kRotationOnly = 12;
    static constexpr uint8_t kFull = 13;
    uint8_t kind = kFull;
    std::vector<S_FACE_TARGET_ENTRY> entries;
};

// The face targets of one face, held by the expressive model object.
class CFaceTargetSet : public CResource {
public:
    // With one reference for the caller.
    static CFaceTargetSet* create(std::vector<S_FACE_TARGET> targets);
    void destroySelf() override { delete this; }

    uint32_t getEntryCount() const { return uint32_t(m_targets.size()); }
    const S_FACE_TARGET* getEntries() const { return m_targets.empty() ? nullptr : m_targets.data(); }
    // Null outside the set.
    const S_FACE_TARGET* getTarget(uint32_t i) const { return i < m_targets.size() ? &m_targets[i] : nullptr; }

private:
    explicit CFaceTargetSet(std::vector<S_FACE_TARGET> targets) : m_targets(std::move(targets)) {}
    std::vector<S_FACE_TARGET> m_targets;
};

// Where one track stands: its key and the end frame of that key (the sum of the durations up to
// and including it). Kept by the caller.
struct S_FACE_CURSOR {
    uint16_t key = 0;
    uint32_t endFrame = 0;
};

struct S_FACE_KEY {
    uint8_t target;
    uint8_t weight; // 0 to 127
    uint8_t duration;
};
static_assert(sizeof(S_FACE_KEY) == 3);

class CFaceSequenceData : public CResource {
public:
    static constexpr uint32_t kMagic = 0x30434150;   // "PAC0"
    static constexpr uint32_t kVersion = 0x30305F32; // "2_00"
    static constexpr uint32_t kHeaderBytes = 32;
    static constexpr uint32_t kTrackCount = 3;
    static constexpr float kWeightScale = 127.0f;

    // Null for a bad magic or version, keys the stream does not hold, or a failed allocation
    // (allocator null: the engine's). The answer holds one reference.
    static CFaceSequenceData* createFaceSequence(IInputStream& stream, IMemoryAllocator* allocator);

    void destroySelf() override;

    // Length in frames / frame rate.
    float getLength() const { return float(m_lengthFrames) / m_frameRate; }
    float getFrameRate() const { return m_frameRate; }
    uint32_t getLengthFrames() const { return m_lengthFrames; }
    uint16_t getKeyCount(uint32_t track) const { return track < kTrackCount ? m_keyCounts[track] : 0; }
    uint8_t getBaseTarget(uint32_t track) const { return track < kTrackCount ? m_baseTargets[track] : 0; }
    // Null outside the track's keys.
    const S_FACE_KEY* getKey(uint32_t track, uint32_t key) const;

    // Every cursor at key 0 with the first key's end frame (0).
    void resetCursors(S_FACE_CURSOR cursors[kTrackCount]) const;

    // The three tracks at time (seconds) into pose records (rotation and position; the scale and
    // the position's fourth word stay) or into bone matrices (rotation rows and position row).
    // A track without keys, a track whose base or current keys name a target the set lacks, and
    // a bone the skeleton lacks leave the bones as they are.
    void apply(S_FACE_CURSOR cursors[kTrackCount], BoneTransform* pose, const SkeletonView& skeleton,
               const CFaceTargetSet* targets, float time) const;
    void applyToMatrices(S_FACE_CURSOR cursors[kTrackCount], Matrix4* matrices, const SkeletonView& skeleton,
                         const CFaceTargetSet* targets, float time) const;

private:
    CFaceSequenceData(IMemoryAllocator* allocator) : m_allocator(allocator) {}
    ~CFaceSequenceData() override = default;

    // Calls write(bone id, pose) for each bone the track poses at time.
    template <typename Write>
    void evaluateTrack(uint32_t track, S_FACE_CURSOR& cursor, const CFaceTargetSet* targets, float frame,
                       Write write) const;

    IMemoryAllocator* m_allocator;
    const S_FACE_KEY* m_keys[kTrackCount] = {};
    uint32_t m_lengthFrames = 0;
    uint16_t m_keyCounts[kTrackCount] = {};
    uint8_t m_baseTargets[kTrackCount] = {};
    float m_frameRate = 30.0f;
};

// The face sequence operations by their free names.
inline CFaceSequenceData* createFaceSequence(IInputStream& stream, IMemoryAllocator* allocator) {
    return CFaceSequenceData::createFaceSequence(stream, allocator);
}
inline float getFaceSequenceLength(const CFaceSequenceData& data) { return data.getLength(); }

} // namespace vxgl
