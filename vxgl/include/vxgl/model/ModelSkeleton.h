// Views of the skeleton and motion parts of model and motion file images (little-endian) as the
// characters and the scene code read them: a skeleton's node-to-bone table and bone records, and a
// motion's track list with its node ids and data blocks. Every offset and count is checked against
// the image when a view is bound, so the accessors never read outside it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vxgl {

struct S_MODEL_SKELETON {
    static constexpr size_t kBoneRecordBytes = 48;
    static constexpr size_t kBoneParentOffset = 12;

    // The node table (4-5 bone count, 6-7 node-id count, entries from byte 12) and the bone
    // records (48 bytes each, in bone order) inside an image of imageSize bytes. False, and the
    // view stays empty, when either lies outside the image or the image holds fewer bone records
    // than the table counts.
    bool bind(const uint8_t* image, size_t imageSize, size_t nodeTableOffset, size_t boneRecordOffset);

    // The signed bone count of the node table; 0 for an empty view.
    int32_t getBoneCount() const;
    // The signed node-id count; 0 for an empty view.
    int32_t getNodeIdCount() const;
    // The bone of a node id; -1 outside the table.
    int32_t getNodeBone(int32_t nodeId) const;
    // The parent of a bone: its parent field when that is 0 or more, else the bone that the node
    // id in the field's low 31 bits names in parentSkeleton. -1 for a bone outside this skeleton
    // and when the parent skeleton has no such node (or none is given).
    int32_t getParentBone(int32_t bone, const S_MODEL_SKELETON* parentSkeleton) const;

    const uint8_t* nodeTable = nullptr;
    const uint8_t* boneRecords = nullptr;
};

// The track list of motion number motion in a motion file image: at byte 32 an int32 per motion
// gives the list's offset in 16-byte units from byte 32. Null when the entry or the list header
// lies outside the image or the list's tracks do not fit in it; listBytes receives the bytes from
// the list to the end of the image.
const uint8_t* getMotionTrackList(const uint8_t* image, size_t imageSize, int32_t motion, size_t* listBytes);

struct S_MOTION_BINDING {
    // Number of tracks of the bound list (0 to 65535); 0 when none is bound.
    int32_t getTrackCount() const;
    // The node id of track i; -1 outside the tracks.
    int32_t getTrackNodeId(int32_t i) const;
    // Track i's data block (the list + 16 x its offset); null outside the tracks or the image.
    const uint8_t* getTrackData(int32_t i) const;
    // The bone track i animates; -1 when the skeleton has no bone for its node id.
    int32_t getTrackBone(int32_t i) const;

    const S_MODEL_SKELETON* skeleton = nullptr;
    const uint8_t* trackList = nullptr;
    size_t trackListBytes = 0;
};

} // namespace vxgl
