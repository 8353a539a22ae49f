// Checked reads of skeleton and motion track data inside file images.
#include "vxgl/model/ModelSkeleton.h"

#include <cstring>

#include "vxgl/model/ShortIndexTable.h"

namespace vxgl {

namespace {

// Reads skeleton and track tables in place from little-endian file images, without copying them. A
// skeleton is bound once, with its table sizes checked there, and its getters then read through
// the kept pointers, so the image must outlive it. A motion's track list is found by number
// together with the bytes left behind it, and a binding uses that figure to bound the offsets of
// its track data. Track node ids pass through the skeleton's node table to become bone indices.
constexpr size_t kNodeTableHeader = 12;
constexpr size_t kMotionTableOffset = 32;
constexpr size_t kUnit = 16;
constexpr size_t kTrackListHeader = 4;
constexpr size_t kTrackEntryBytes = 8;

int16_t readInt16(const uint8_t* p) {
    return int16_t(uint16_t(p[0]) | uint16_t(p[1]) << 8);
}

int32_t readInt32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// Comparing against size - offset, after offset <= size is known, avoids the wrap that offset +
// bytes could suffer.
bool fits(size_t offset, size_t bytes, size_t size) {
    return offset <= size && bytes <= size - offset;
}

} // namespace

bool S_MODEL_SKELETON::bind(const uint8_t* image, size_t imageSize, size_t nodeTableOffset,
                            size_t boneRecordOffset) {
    nodeTable = nullptr;
    boneRecords = nullptr;
    if (image == nullptr || !fits(nodeTableOffset, kNodeTableHeader, imageSize))
        return false;
    const uint8_t* table = image + nodeTableOffset;
    const int32_t bones = readInt16(table + 4);
    const int32_t nodes = readInt16(table + ShortIndexTable::kCountOffset);
    if (bones < 0 || nodes < 0)
        return false;
    // The node table takes 12 bytes plus 2 per node, so 5 nodes need 22 bytes.
    if (!fits(nodeTableOffset, kNodeTableHeader + size_t(nodes) * 2, imageSize) ||
        !fits(boneRecordOffset, size_t(bones) * kBoneRecordBytes, imageSize))
        return false;
    // Every bone a node names must have a record.
    for (int32_t n = 0; n < nodes; ++n)
        if (readInt16(table + kNodeTableHeader + size_t(n) * 2) >= bones)
            return false;
    // Both pointers are set only after every check has passed, so a failed bind leaves the counts
    // at 0. Negative node entries pass the loop above.
    nodeTable = table;
    boneRecords = image + boneRecordOffset;
    return true;
}

int32_t S_MODEL_SKELETON::getBoneCount() const {
    return nodeTable != nullptr ? readInt16(nodeTable + 4) : 0;
}

int32_t S_MODEL_SKELETON::getNodeIdCount() const {
    return nodeTable != nullptr ? readInt16(nodeTable + ShortIndexTable::kCountOffset) : 0;
}

int32_t S_MODEL_SKELETON::getNodeBone(int32_t nodeId) const {
    return ShortIndexTable::get(nodeTable, nodeId);
}

int32_t S_MODEL_SKELETON::getParentBone(int32_t bone, const S_MODEL_SKELETON* parentSkeleton) const {
    if (boneRecords == nullptr || bone < 0 || bone >= getBoneCount())
        return -1;
    const int32_t parent = readInt32(boneRecords + size_t(bone) * kBoneRecordBytes + kBoneParentOffset);
    if (parent >= 0)
        return parent;
    if (parentSkeleton == nullptr)
        return -1;
    // A negative parent is a reference into the other skeleton: the top bit is dropped and the
    // rest is a node id, so 0x80000005 asks for the bone of node 5.
    return parentSkeleton->getNodeBone(int32_t(uint32_t(parent) & 0x7FFFFFFFu));
}

const uint8_t* getMotionTrackList(const uint8_t* image, size_t imageSize, int32_t motion, size_t* listBytes) {
    if (listBytes != nullptr)
        *listBytes = 0;
    if (image == nullptr || motion < 0 || !fits(kMotionTableOffset + size_t(motion) * 4, 4, imageSize))
        return nullptr;
    const int32_t units = readInt32(image + kMotionTableOffset + size_t(motion) * 4);
    if (units < 0)
        return nullptr;
    // Offsets count 16-byte units from the table's start, not the image's: 4 units lead to byte 32
    // + 64 = 96.
    const size_t offset = kMotionTableOffset + size_t(units) * kUnit;
    if (!fits(offset, kTrackListHeader, imageSize))
        return nullptr;
    const uint8_t* list = image + offset;
    const size_t tracks = size_t(uint16_t(list[0]) | uint16_t(list[1]) << 8);
    if (!fits(offset, kTrackListHeader + tracks * kTrackEntryBytes, imageSize))
        return nullptr;
    // This is the distance to the end of the image, not the list's own size, because track data
    // lies behind the entries.
    if (listBytes != nullptr)
        *listBytes = imageSize - offset;
    return list;
}

int32_t S_MOTION_BINDING::getTrackCount() const {
    return trackList != nullptr ? int32_t(uint16_t(trackList[0]) | uint16_t(trackList[1]) << 8) : 0;
}

int32_t S_MOTION_BINDING::getTrackNodeId(int32_t i) const {
    if (i < 0 || i >= getTrackCount())
        return -1;
    return readInt32(trackList + kTrackListHeader + size_t(i) * kTrackEntryBytes);
}

const uint8_t* S_MOTION_BINDING::getTrackData(int32_t i) const {
    if (i < 0 || i >= getTrackCount())
        return nullptr;
    const int32_t units = readInt32(trackList + kTrackListHeader + size_t(i) * kTrackEntryBytes + 4);
    // Track offsets are relative to the list, and the strict comparison leaves at least one
    // readable byte at the result.
    if (units < 0 || size_t(units) * kUnit >= trackListBytes)
        return nullptr;
    return trackList + size_t(units) * kUnit;
}

int32_t S_MOTION_BINDING::getTrackBone(int32_t i) const {
    if (skeleton == nullptr)
        return -1;
    const int32_t node = getTrackNodeId(i);
    return node < 0 ? -1 : skeleton->getNodeBone(node);
}

} // namespace vxgl
