// Packed skeletal motions: loading with every table index checked, key decoding and evaluation.
#include "vxgl/model/MotionData2.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/file/ByteRead.h"
#include "vxgl/file/Stream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Refusal.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace packedmotion {

// Each version listed here is accepted; they differ in two places only: the size of the info block
// and the layout of the bone word, both settled in createMotionData2.
constexpr uint32_t kVersion0100 = 0x30303130;
constexpr uint32_t kVersion0200 = 0x30303230;
constexpr uint32_t kVersion0300 = 0x30303330;
constexpr uint32_t kVersion0400 = 0x30303430;
constexpr size_t kHeadBytes = 8;
// The long info block carries one more word at offset 20, which supplies the flags; version 0400
// alone has it.
constexpr size_t kInfoBytesLong = 24;
constexpr size_t kInfoBytesShort = 20;
// One key record is four 64-bit words, the coefficients of a cubic for each of the three parts.
// The same number serves as alignment of the block and of the key table inside it.
constexpr size_t kKeyRecordBytes = 32;
// Channel header: kind (2 bytes), key count (2 bytes), index of the first key record (4 bytes).
// The 2-byte key frames follow directly.
constexpr size_t kChannelHeaderBytes = 8;
constexpr uint32_t kMaxChannelsPerBone = 3;
constexpr int32_t kLoopLimitByBoneId = 0x7FFFFFFF;
// No packed motion comes near this; a larger table is a broken file, refused before allocating.
constexpr uint64_t kMaxBlockBytes = 1ull << 30;
// Frames are passed around as 16.16 fixed point, so 65536 is one whole frame and the low 16 bits
// are the fraction.
constexpr float kFrameOne = 65536.0f;

uint32_t u32(const uint8_t* p) { return readUnaligned<uint32_t>(p); }
uint16_t u16(const uint8_t* p) { return readUnaligned<uint16_t>(p); }

// Bytes of a channel with n keys: the header and the key frames padded to 4 bytes.
uint32_t channelBytes(uint32_t keys) { return uint32_t(kChannelHeaderBytes + (keys * 2 + 3) / 4 * 4); }

void quaternionOfVector(Quaternion* out, const float v[3]) {
    Quaternion::fromRotationVector(out, Vector3(v[0], v[1], v[2]));
}

} // namespace packedmotion

using namespace packedmotion;

// A key word packs three signed 20-bit integers under one shared 4-bit exponent in the top bits;
// the first part sits highest, at bit 40. Exponent 15 means scale 1 and exponent 0 means 2^-15.
// For example exponent 13 gives scale 0.25, and the part bits 0xFFFFC sign-extend to -4, so that
// part decodes to -1.0.
void CMotionData2::decodeKeyWord(uint64_t word, float out[3]) {
    const int exponent = int(word >> 60);
    const float scale = std::ldexp(1.0f, exponent - 15);
    for (int part = 0; part < 3; ++part) {
        const uint32_t bits = uint32_t(word >> (40 - 20 * part)) & 0xFFFFFu;
        const int32_t value = int32_t(bits << 12) >> 12; // sign-extend 20 bits
        out[part] = float(value) * scale;
    }
}

// Loads header, tables and keys into a single allocation: the object first, then the bone table,
// the channel table and, on a 32-byte boundary, the key records. The caller receives the motion
// with one reference already held; on failure nothing stays allocated.
CMotionData2* CMotionData2::createMotionData2(IInputStream& stream, IMemoryAllocator* allocator) {
    // Sized for the longest header, so the shorter versions fit as well; the version has to be
    // known before the info size can be chosen, hence the two reads.
    uint8_t head[kHeadBytes + kInfoBytesLong] = {};
    if (stream.read(head, 0, kHeadBytes) != kHeadBytes)
        return refused("file shorter than its header");
    if (u32(head) != kMagic)
        return refused("bad magic");
    const uint32_t version = u32(head + 4);
    if (version != kVersion0100 && version != kVersion0200 && version != kVersion0300 && version != kVersion0400)
        return refused("unknown version");
    const size_t infoBytes = version == kVersion0400 ? kInfoBytesLong : kInfoBytesShort;
    if (stream.read(head, kHeadBytes, infoBytes) != infoBytes)
        return refused("file shorter than its header");
    const uint8_t* info = head + kHeadBytes;
    const float framesPerSecond = readUnaligned<float>(info + 4);
    uint16_t boneWord = u16(info + 10);
    // The two oldest versions store a plain entry count. Shifting it by 4 gives it the newer
    // layout, count above a 4-bit mode, with mode 0: 0x0025 becomes 0x0250, which reads back as 37
    // entries.
    if (version == kVersion0100 || version == kVersion0200)
        boneWord = uint16_t(boneWord << 4);
    const uint32_t boneEntries = boneWord >> 4;
    const uint32_t channelTableBytes = u32(info + 12);
    const uint32_t keyRecords = u32(info + 16);

    // The sizes are summed in 64 bits so that 32-bit counts from the file cannot wrap before the
    // limit check. The key offset is rounded up to a record boundary: tables ending at byte 150
    // put the keys at 160.
    const uint64_t objectBytes = (sizeof(CMotionData2) + 15) / 16 * 16;
    const uint64_t tablesBytes = uint64_t(boneEntries) * 4 + channelTableBytes;
    const uint64_t keyOffset = (objectBytes + tablesBytes + kKeyRecordBytes - 1) / kKeyRecordBytes * kKeyRecordBytes;
    const uint64_t total = keyOffset + uint64_t(keyRecords) * kKeyRecordBytes;
    if (total > kMaxBlockBytes)
        return refused("bone, channel or key counts out of range");
    // A null allocator means the system's own; if there is no system either, the result is a plain
    // null without a refusal.
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    if (allocator == nullptr)
        return nullptr;
    void* block = allocator->allocateAligned(total, kKeyRecordBytes, S_ALLOC_TAG{7, 0, nullptr});
    if (block == nullptr)
        return refused("no memory for the motion");
    auto* base = static_cast<uint8_t*>(block);
    // The object is built at the very start of the block, so its tables share its lifetime and a
    // single free returns everything.
    auto* motion = new (block) CMotionData2();
    motion->m_allocator = allocator;
    motion->m_block = block;
    // The reference is taken before the tables are read, so the failure path below can drop it
    // with release().
    motion->addRef();
    motion->m_framesPerSecond = framesPerSecond;
    motion->m_frameCount = u16(info + 8);
    motion->m_mode = boneWord & 0xF;
    motion->m_boneEntryCount = uint16_t(boneEntries);
    // Any nonzero mode sets the limit to the largest int32_t, mode 0 sets it to 0.
    motion->m_loopLimit = motion->m_mode != 0 ? kLoopLimitByBoneId : 0;
    motion->m_flags = version == kVersion0400 ? uint16_t(u32(info + 20) & 0xFF) : 0;
    motion->m_kind = info[0];
    motion->m_shapePart = info[1];
    motion->m_boneTable = reinterpret_cast<const uint32_t*>(base + objectBytes);
    motion->m_channelTable = base + objectBytes + uint64_t(boneEntries) * 4;
    motion->m_channelTableBytes = channelTableBytes;
    motion->m_keyTable = reinterpret_cast<const uint64_t*>(base + keyOffset);
    motion->m_keyRecordCount = keyRecords;
    // In the file the keys follow the tables without a gap; the padding exists in memory only,
    // which is why this takes two reads at two offsets. If the first read comes up short, the
    // second is not attempted.
    const bool read = stream.read(base, objectBytes, tablesBytes) == tablesBytes &&
                      stream.read(base, keyOffset, uint64_t(keyRecords) * kKeyRecordBytes) ==
                          uint64_t(keyRecords) * kKeyRecordBytes;
    // validate() may only run on completely read tables, and it must pass before anyone sees the
    // motion: the evaluation methods index the tables without checking offsets or key numbers
    // again.
    if (!read || !motion->validate()) {
        motion->release();
        return refused(!read ? "file shorter than its tables"
                             : "a channel, key or bone entry outside its table");
    }
    return motion;
}

// The tables are read into the motion's own block, so the byte buffer is no longer needed once
// this returns.
CMotionData2* CMotionData2::createMotionData2FromMemory(const uint8_t* bytes, size_t size,
                                                        IMemoryAllocator* allocator) {
    CByteArrayInputStream stream;
    if (!stream.setBuffer(bytes, 0, size))
        return nullptr;
    return createMotionData2(stream, allocator);
}

// Allocator and block are copied to locals first because the members are gone once the destructor
// has run.
void CMotionData2::destroySelf() {
    IMemoryAllocator* allocator = m_allocator;
    void* block = m_block;
    this->~CMotionData2();
    allocator->free(block);
}

// Establishes what the evaluators rely on: channel headers, key frames and key records lie inside
// their tables, and key frames never decrease. An entry word holds the channel count in bits 0-3,
// the bone in bits 4-15 and the channel offset in 4-byte units above that; 0x00030052 is two
// channels for bone 5 starting at byte 12.
bool CMotionData2::validate() const {
    for (uint32_t e = 0; e < m_boneEntryCount; ++e) {
        const uint32_t word = m_boneTable[e];
        const uint32_t channels = word & 0xF;
        uint64_t offset = uint64_t(word >> 16) * 4;
        if (channels > kMaxChannelsPerBone)
            return false;
        // Starting at -1 lets kind 0 pass as the first channel.
        int32_t lastKind = -1;
        for (uint32_t c = 0; c < channels; ++c) {
            // The header must fit before its key count can be read; the full size is checked again
            // below, once that count is known.
            if (offset + kChannelHeaderBytes > m_channelTableBytes)
                return false;
            const uint8_t* channel = m_channelTable + offset;
            const uint16_t kind = u16(channel);
            const uint32_t keys = u16(channel + 2);
            const uint32_t firstKey = u32(channel + 4);
            // Channels come rotation, position, scale, each at most once; a channel without keys
            // still reads its first key record.
            if (kind > kScale || int32_t(kind) <= lastKind)
                return false;
            lastKind = kind;
            if (offset + channelBytes(keys) > m_channelTableBytes)
                return false;
            if (uint64_t(firstKey) + std::max<uint32_t>(keys, 1) > m_keyRecordCount)
                return false;
            // Key k is compared with key k - 1. Equal frames are allowed, but a decreasing one
            // would break the binary search in evaluateChannel.
            for (uint32_t k = 1; k < keys; ++k)
                if (u16(channel + 8 + 2 * k) < u16(channel + 6 + 2 * k))
                    return false;
            offset += channelBytes(keys);
        }
    }
    return true;
}

// An entry out of range yields 0, which is also a possible bone number, so the range has to be
// checked by the caller where the difference matters.
uint32_t CMotionData2::getEntryBone(uint32_t entry) const {
    return entry < m_boneEntryCount ? (m_boneTable[entry] >> 4) & 0xFFF : 0;
}

// When several entries name the same bone, the first one wins; -1 means the bone has no entry.
int32_t CMotionData2::findEntry(uint32_t bone) const {
    for (uint32_t e = 0; e < m_boneEntryCount; ++e)
        if (getEntryBone(e) == bone)
            return int32_t(e);
    return -1;
}

// Converts seconds to a 16.16 frame held between 0 and the frame count. At 25 frames per second,
// 0.5 s is frame 12.5, returned as 819200, provided the motion is longer than that.
uint32_t CMotionData2::toFrame(float time) const {
    const float last = float(m_frameCount) * kFrameOne;
    // With time as the first argument std::max passes a NaN through, so that it reaches the test
    // below; swapped arguments would turn it into 0.
    const float frame = std::max(time, 0.0f) * m_framesPerSecond * kFrameOne;
    // NaN and anything past the end give the last frame; the comparison runs before the
    // conversion, which could not hold a larger value.
    if (!(frame < last))
        return uint32_t(m_frameCount) << 16;
    // A negative frame rate can still make the product negative, and converting that to unsigned
    // would be undefined; it gives frame 0 instead.
    return frame > 0.0f ? uint32_t(frame) : 0;
}

// Channels vary in length, so a channel can only be reached by stepping over those before it.
// Returns null for an entry out of range as well as for a kind the entry lacks, so callers need no
// range check of their own.
const uint8_t* CMotionData2::findChannel(uint32_t entry, uint16_t kind) const {
    if (entry >= m_boneEntryCount)
        return nullptr;
    const uint32_t word = m_boneTable[entry];
    uint32_t offset = (word >> 16) * 4;
    for (uint32_t c = 0; c < (word & 0xF); ++c) {
        const uint8_t* channel = m_channelTable + offset;
        if (u16(channel) == kind)
            return channel;
        // A channel with 3 keys takes 16 bytes: 8 of header, 6 of frames and 2 of padding.
        offset += channelBytes(u16(channel + 2));
    }
    return nullptr;
}

// This is also the number of vectors evaluateVectors needs to write every channel.
uint32_t CMotionData2::getChannelCount() const {
    uint32_t count = 0;
    for (uint32_t e = 0; e < m_boneEntryCount; ++e)
        count += m_boneTable[e] & 0xF;
    return count;
}

// Writes one vector per channel in table order, entry by entry, and stops at count; elements past
// the last channel are left untouched.
void CMotionData2::evaluateVectors(float (*out)[3], uint32_t count, uint32_t frame) const {
    uint32_t written = 0;
    for (uint32_t e = 0; e < m_boneEntryCount && written < count; ++e) {
        const uint32_t word = m_boneTable[e];
        uint32_t offset = (word >> 16) * 4;
        for (uint32_t c = 0; c < (word & 0xF) && written < count; ++c) {
            const uint8_t* channel = m_channelTable + offset;
            evaluateChannel(channel, frame, out[written++]);
            offset += channelBytes(u16(channel + 2));
        }
    }
}

bool CMotionData2::evaluateEntryChannel(uint32_t entry, uint16_t kind, uint32_t frame, float out[3]) const {
    const uint8_t* channel = findChannel(entry, kind);
    if (channel == nullptr)
        return false;
    evaluateChannel(channel, frame, out);
    return true;
}

// Finds the key segment holding the frame and evaluates its cubic. With keys at 0, 10 and 20,
// frame 12.5 selects key 1, and u is 2.5 / 10 = 0.25. The channel must come from a validated
// table.
void CMotionData2::evaluateChannel(const uint8_t* channel, uint32_t frame, float out[3]) const {
    const uint32_t keys = u16(channel + 2);
    const uint32_t firstKey = u32(channel + 4);
    const uint8_t* frames = channel + kChannelHeaderBytes;
    const uint32_t whole = frame >> 16;
    // The last key whose frame is at or before the whole frame (0 when there is none).
    uint32_t lo = 0, hi = keys;
    // Key lo stays the candidate and hi is a key known to be later, or the end. With no keys both
    // are 0 and the loop does not run.
    while (hi - lo > 1) {
        const uint32_t mid = (lo + hi) / 2;
        if (u16(frames + 2 * mid) <= whole)
            lo = mid;
        else
            hi = mid;
    }
    const uint32_t k = lo;
    const uint32_t start = keys > 0 ? u16(frames + 2 * k) : 0;
    // The last key's segment reaches to the end of the motion, as does the single segment of a
    // channel without keys.
    const uint32_t end = k + 1 < keys ? u16(frames + 2 * (k + 1)) : m_frameCount;
    // Equal key frames (or a key past the frame count) give an empty span: u 0.
    const float u = end > start ? (float(frame) - float(start) * kFrameOne) / (float(end - start) * kFrameOne) : 0.0f;
    // Every record is four words, hence the factor 4; validate() has made sure that firstKey + k
    // is inside the table.
    const uint64_t* record = m_keyTable + size_t(firstKey + k) * 4;
    float w[4][3];
    for (int i = 0; i < 4; ++i) {
        decodeKeyWord(readUnaligned<uint64_t>(record + i), w[i]);
    }
    // Horner form of w0 + w1*u + w2*u^2 + w3*u^3, so u 0 returns w0 exactly. Coefficients 1, 2, 0,
    // 4 at u 0.5 give 2.5.
    for (int part = 0; part < 3; ++part)
        out[part] = ((w[3][part] * u + w[2][part]) * u + w[1][part]) * u + w[0][part];
}

// Fills only the channels the entry has and raises their flags; everything else in *out keeps its
// earlier value, so callers must go by the flags.
void CMotionData2::evaluate(Values* out, uint32_t entry, uint32_t frame) const {
    if (const uint8_t* channel = findChannel(entry, kRotation)) {
        evaluateChannel(channel, frame, out->rotation);
        out->hasRotation = true;
    }
    if (const uint8_t* channel = findChannel(entry, kPosition)) {
        evaluateChannel(channel, frame, out->position);
        out->hasPosition = true;
    }
    if (const uint8_t* channel = findChannel(entry, kScale)) {
        evaluateChannel(channel, frame, out->scale);
        out->hasScale = true;
    }
}

void CMotionData2::evaluateBoneMatrix(Matrix4* out, uint32_t entry, uint32_t frame) const {
    Values v;
    evaluate(&v, entry, frame);
    Matrix4 m;
    Matrix4::fromRotationVector(&m, Vector3(v.rotation[0], v.rotation[1], v.rotation[2]));
    m.setTranslation(Vector3(v.position[0], v.position[1], v.position[2]));
    // Scales the first three rows of the rotation part only, after the translation was set, so the
    // translation itself is not scaled.
    if (v.hasScale)
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                m.at(row, col) *= v.scale[row];
    *out = m;
}

// Succeeds for any bone that has an entry, even one without channels, whereas the rotation and
// position getters below also need their channel. *out is untouched on failure.
bool CMotionData2::getBoneMatrix(Matrix4* out, uint32_t bone, float time) const {
    const int32_t entry = findEntry(bone);
    if (entry < 0)
        return false;
    evaluateBoneMatrix(out, uint32_t(entry), toFrame(time));
    return true;
}

bool CMotionData2::getBoneRotation(Quaternion* out, uint32_t bone, float time) const {
    const int32_t entry = findEntry(bone);
    const uint8_t* channel = entry >= 0 ? findChannel(uint32_t(entry), kRotation) : nullptr;
    if (channel == nullptr)
        return false;
    // The channel stores a rotation vector, so its three numbers must be converted before they can
    // serve as a quaternion.
    float v[3];
    evaluateChannel(channel, toFrame(time), v);
    quaternionOfVector(out, v);
    return true;
}

bool CMotionData2::getBonePosition(Vector4* out, uint32_t bone, float time) const {
    const int32_t entry = findEntry(bone);
    const uint8_t* channel = entry >= 0 ? findChannel(uint32_t(entry), kPosition) : nullptr;
    if (channel == nullptr)
        return false;
    float v[3];
    evaluateChannel(channel, toFrame(time), v);
    out->set(v[0], v[1], v[2], 1.0f);
    return true;
}

namespace packedmotion {

// The evaluated values as a pose record, the bind (or identity) record filling missing channels.
void valuesToRecord(BoneTransform* out, const float rotation[4], bool hasRotation, const float* position,
                    const float* scale, const BoneTransform* bind, bool rotationVector) {
    // The fourth scale component is carried over from the caller's record, so *out must be
    // initialised before the call.
    const float fourth = out->scale[3];
    if (scale != nullptr)
        out->scale.set(scale[0], scale[1], scale[2], fourth);
    else if (bind != nullptr)
        out->scale.set(bind->scale[0], bind->scale[1], bind->scale[2], fourth);
    else
        out->scale.set(1.0f, 1.0f, 1.0f, fourth);
    if (position != nullptr)
        out->translation.set(position[0], position[1], position[2], 1.0f);
    else
        out->translation = bind != nullptr ? bind->translation : Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    if (hasRotation) {
        out->rotation = Quaternion(rotation[0], rotation[1], rotation[2], rotation[3]);
    } else {
        // The bind record always holds a quaternion, even when the output is in rotation vector
        // form. It is therefore converted here, with 0 in the unused fourth place.
        Quaternion q = bind != nullptr ? bind->rotation : Quaternion(0.0f, 0.0f, 0.0f, 1.0f);
        if (rotationVector) {
            Vector4 v;
            Quaternion::toRotationVector(&v, q);
            q = Quaternion(v[0], v[1], v[2], 0.0f);
        }
        out->rotation = q;
    }
}

// Moves *out towards target by weight w: 0 keeps *out, 1 gives the target. Both records must hold
// their rotation in the form that rotationVector names.
void blendRecords(BoneTransform* out, const BoneTransform& target, float w, bool rotationVector) {
    const float u = 1.0f - w;
    for (int i = 0; i < 4; ++i) {
        // The fourth components blend towards the constants 1 and 0, not towards the target's.
        // Otherwise it is a plain mix: 2 and 4 at w 0.25 give 2.5.
        out->translation[i] = u * out->translation[i] + w * (i == 3 ? 1.0f : target.translation[i]);
        out->scale[i] = u * out->scale[i] + w * (i == 3 ? 0.0f : target.scale[i]);
    }
    Quaternion from = out->rotation, to = target.rotation;
    // Slerp works on quaternions, so rotation vectors are converted for the blend and converted
    // back after it.
    if (rotationVector) {
        Quaternion::fromRotationVector(&from, Vector3(from.x(), from.y(), from.z()));
        Quaternion::fromRotationVector(&to, Vector3(to.x(), to.y(), to.z()));
    }
    Quaternion blended;
    slerpQuaternion(&blended, from, to, w);
    Quaternion::normalize(&blended, blended);
    if (rotationVector) {
        Vector4 v;
        Quaternion::toRotationVector(&v, blended);
        blended = Quaternion(v[0], v[1], v[2], 0.0f);
    }
    out->rotation = blended;
}

} // namespace packedmotion

// An entry out of range is not an error: no channel is found, and the record becomes the bind
// pose, or identity without one.
void CMotionData2::evaluateQuaternionPose(BoneTransform* out, uint32_t entry, uint32_t frame,
                                          const BoneTransform* bind) const {
    Values v;
    evaluate(&v, entry, frame);
    Quaternion q;
    quaternionOfVector(&q, v.rotation);
    const float rotation[4] = {q.x(), q.y(), q.z(), q.w()};
    valuesToRecord(out, rotation, v.hasRotation, v.hasPosition ? v.position : nullptr, v.hasScale ? v.scale : nullptr,
                   bind, false);
}

void CMotionData2::evaluateRotationVectorPose(BoneTransform* out, uint32_t entry, uint32_t frame,
                                              const BoneTransform* bind) const {
    Values v;
    evaluate(&v, entry, frame);
    const float rotation[4] = {v.rotation[0], v.rotation[1], v.rotation[2], 0.0f};
    valuesToRecord(out, rotation, v.hasRotation, v.hasPosition ? v.position : nullptr, v.hasScale ? v.scale : nullptr,
                   bind, true);
}

void CMotionData2::blendIntoQuaternionPose(BoneTransform* out, uint32_t entry, uint32_t frame, float w,
                                           const BoneTransform* bind) const {
    // Starting from a copy gives the evaluation an initialised fourth scale component to read, and
    // leaves *out intact as the blend's starting value. A bone with no channels is thus drawn
    // towards its bind pose.
    BoneTransform target = *out;
    evaluateQuaternionPose(&target, entry, frame, bind);
    blendRecords(out, target, w, false);
}

void CMotionData2::blendIntoRotationVectorPose(BoneTransform* out, uint32_t entry, uint32_t frame, float w,
                                               const BoneTransform* bind) const {
    BoneTransform target = *out;
    evaluateRotationVectorPose(&target, entry, frame, bind);
    blendRecords(out, target, w, true);
}

} // namespace vxgl
