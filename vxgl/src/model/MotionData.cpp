// Motion files of cubic curves: loading with every offset checked, and evaluation of bone, camera,
// light and value channels.
#include "vxgl/model/MotionData.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>

#include "vxgl/file/ByteRead.h"
#include "vxgl/file/Stream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/Curve.h"
#include "vxgl/model/ModelData.h"
#include "vxgl/model/ModelSkeleton.h"
#include "vxgl/system/Refusal.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace curvemotion {

// Loads or builds a motion image, checks it once, and evaluates its curves into bone poses,
// cameras, lights and single values. The image is a chain of offsets in 16-byte units: the object
// table leads to an object's entries, an entry to a channel, and a channel to its curves. Motions
// built in memory are encoded into the same layout, so both sorts share validation and evaluation.
// The object count becomes non-zero only when validation succeeds, and the channel lookups depend
// on it, so evaluation must follow validation.
constexpr uint32_t kVersionFirst = 0x30303432; // "2400"
constexpr uint32_t kVersionSpan = 3;           // up to "5400"
constexpr size_t kCurveUnit = 16;
constexpr size_t kEntryOffset = 4;
constexpr size_t kEntryBytes = 8;
constexpr size_t kCurveDescriptorBytes = 8;
constexpr size_t kAddressWord = 24;
// The object follows its data in the block, at this alignment.
constexpr size_t kObjectAlignment = 16;

uint32_t readU32(const uint8_t* p) { return readUnaligned<uint32_t>(p); }
uint16_t readU16(const uint8_t* p) { return readUnaligned<uint16_t>(p); }
float readF32(const uint8_t* p) { return readUnaligned<float>(p); }

bool curveSpanFits(uint64_t offset, uint64_t bytes, uint64_t size) { return offset <= size && bytes <= size - offset; }

// A curve of the channel at offset channelOffset is sound: at least one segment, its segments
// and end times inside the file, end times finite, non-negative and not decreasing.
bool curveFits(const uint8_t* data, size_t size, size_t channelOffset, uint32_t curve) {
    const size_t descriptor = channelOffset + 4 + size_t(curve) * kCurveDescriptorBytes;
    if (!curveSpanFits(descriptor, kCurveDescriptorBytes, size))
        return false;
    const uint32_t segments = readU32(data + descriptor);
    // The sum is done in 64 bits because a 32-bit unit count times 16 can exceed 32 bits.
    const uint64_t first = channelOffset + uint64_t(readU32(data + descriptor + 4)) * kCurveUnit;
    // Each segment takes 16 bytes of coefficients and 4 bytes of end time, with all end times
    // stored after all coefficients. Three segments need 48 + 12 = 60 bytes.
    if (segments == 0 || !curveSpanFits(first, uint64_t(segments) * (kCurveUnit + 4), size))
        return false;
    const uint8_t* ends = data + first + uint64_t(segments) * kCurveUnit;
    float previous = 0.0f;
    for (uint32_t k = 0; k < segments; ++k) {
        const float end = readF32(ends + size_t(k) * 4);
        // The finite test is needed for NaN too, since NaN < previous is false. Because previous
        // starts at 0, a negative first end time is refused here as well.
        if (!std::isfinite(end) || end < previous)
            return false;
        previous = end;
    }
    return true;
}

float curve(const uint8_t* channel, uint32_t index, float t) { return evaluateCurve(channel, index, t); }

void curves(float* out, const uint8_t* channel, uint32_t first, uint32_t count, float t) {
    for (uint32_t i = 0; i < count; ++i)
        out[i] = curve(channel, first + i, t);
}

// A zero quaternion is left as it is, which avoids dividing by zero.
void normalize4(float* q) {
    const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (length > 0.0f)
        for (int i = 0; i < 4; ++i)
            q[i] /= length;
}

void normalizeLightVector3(float* v) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0.0f)
        for (int i = 0; i < 3; ++i)
            v[i] /= length;
}

Vector4 vec3(const float* v, float w) { return Vector4(v[0], v[1], v[2], w); }

// The in-memory motion's image: one object, one kind-6 channel per track, linear segments.
std::vector<uint8_t> encodeTracks(float length, const std::vector<CMotionData::Track>& tracks) {
    struct Writer {
        std::vector<uint8_t> bytes;
        void u32(uint32_t v) { bytes.insert(bytes.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 4); }
        void f32(float v) { u32(std::bit_cast<uint32_t>(v)); }
        // Rounds the size up to the next multiple of 16, so 52 bytes become 64. Offsets are stored
        // in 16-byte units, so every block that is pointed to must start on such a boundary.
        void pad() { bytes.resize((bytes.size() + kCurveUnit - 1) / kCurveUnit * kCurveUnit, 0); }
        void put(size_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }
    } w;
    w.bytes.assign(CMotionData::kHeaderBytes, 0);
    w.put(0, CMotionData::kMagic);
    w.put(4, kVersionFirst);
    w.put(16, std::bit_cast<uint32_t>(length));
    w.put(32, 1); // object 0 at byte 48
    const size_t block = w.bytes.size();
    w.u32(uint32_t(tracks.size()));
    for (const CMotionData::Track& track : tracks) {
        w.u32(uint32_t(track.bone));
        w.u32(0);
    }
    w.pad();
    for (size_t n = 0; n < tracks.size(); ++n) {
        const std::vector<CMotionData::Key>& keys = tracks[n].keys;
        const size_t channel = w.bytes.size();
        // Fills in the second word of the entry, written as 0 above because the channel's position
        // was not yet known. The offset counts from the object block, not from the start of the
        // image.
        w.put(block + 4 + n * 8 + 4, uint32_t((channel - block) / kCurveUnit));
        // Key times strictly ascending: a key at the time of the one before it is dropped.
        std::vector<const CMotionData::Key*> used;
        for (const CMotionData::Key& key : keys)
            if (used.empty() || key.frame > used.back()->frame)
                used.push_back(&key);
        auto value = [](const CMotionData::Key& key, uint32_t c) {
            if (c < 3)
                return key.scale[int(c)];
            if (c < 7) {
                const float q[4] = {key.rotation.x(), key.rotation.y(), key.rotation.z(), key.rotation.w()};
                return q[c - 3];
            }
            return key.translation[int(c - 7)];
        };
        // Segments: the first key held from 0, key to key linearly, the last held to the end.
        std::vector<std::pair<float, std::pair<const CMotionData::Key*, const CMotionData::Key*>>> segments;
        // With keys at 10 and 20 and a length of 30, the segments end at 10 (first key held), 20
        // (first key to second) and 31 (last key held). A first key at 0 needs no holding segment
        // in front.
        if (!used.empty()) {
            if (used.front()->frame > 0.0f)
                segments.push_back({used.front()->frame, {used.front(), used.front()}});
            for (size_t k = 0; k + 1 < used.size(); ++k)
                segments.push_back({used[k + 1]->frame, {used[k], used[k + 1]}});
            // Adding 1 puts the final end time past both the last key and the motion's length, so
            // the clamped times used in evaluation fall inside a segment.
            segments.push_back({std::max(used.back()->frame, length) + 1.0f, {used.back(), used.back()}});
        }
        // A track without keys becomes a channel with no curves, which evaluateBonePose answers
        // with the bind pose.
        const uint32_t curveCount = used.empty() ? 0 : 10;
        w.u32(used.empty() ? uint32_t(CMotionData::kKindBind) : uint32_t(CMotionData::kKindScaleQuaternionPosition));
        const size_t descriptors = w.bytes.size();
        for (uint32_t c = 0; c < curveCount; ++c) {
            w.u32(uint32_t(segments.size()));
            w.u32(0);
        }
        w.pad();
        for (uint32_t c = 0; c < curveCount; ++c) {
            // Curve offsets count from the channel. The padding before this loop and after each
            // curve keeps the division exact.
            w.put(descriptors + c * 8 + 4, uint32_t((w.bytes.size() - channel) / kCurveUnit));
            for (const auto& [end, ends] : segments) {
                float a = value(*ends.first, c), b = value(*ends.second, c);
                // A quaternion and its negative are the same rotation. When the two keys point
                // apart, the end value is negated so that the interpolation takes the shorter way
                // round. The next segment starts again from its key's own sign, which changes the
                // numbers but not the rotation.
                if (c >= 3 && c < 7 && Quaternion::dot(ends.first->rotation, ends.second->rotation) < 0.0f)
                    b = -b;
                // The cubic and square coefficients are zero, leaving the slope and the start
                // value: going from 2 to 5 writes 0, 0, 3, 2.
                w.f32(0.0f);
                w.f32(0.0f);
                w.f32(b - a);
                w.f32(a);
            }
            for (const auto& segment : segments)
                w.f32(segment.first);
            w.pad();
        }
    }
    w.pad();
    // The total size is stored in 16-byte units, the form in which createMotionData reads this
    // word.
    w.put(8, uint32_t(w.bytes.size() / kCurveUnit));
    // The explicit move is needed because a member of a local object is not moved implicitly on
    // return, and the whole image would be copied.
    return std::move(w.bytes);
}

} // namespace curvemotion

using namespace curvemotion;

void MotionSample::toBoneTransform(BoneTransform* out, float fourth) const {
    out->scale.set(scale[0], scale[1], scale[2], fourth);
    out->rotation = Quaternion(rotation[0], rotation[1], rotation[2], rotation[3]);
    out->translation.set(translation[0], translation[1], translation[2], translation[3]);
}

void S_MOTION_SPOT_LIGHT::setCone(float inner, float outer) {
    innerAngle = inner;
    outerAngle = outer;
    const float cosOuter = fastCos(outer * 0.5f);
    const float span = cosOuter - fastCos(inner * 0.5f);
    coneScale = span != 0.0f ? 1.0f / span : 0.0f;
    coneOffset = coneScale * cosOuter;
}

// The third term is chosen so that 1 / (1 + attenuation[2] * d * d) equals factor at distance
// range. A range of 10 and a factor of 0.5 give 0.5 / 50 = 0.01, and at d = 10 the result is 1 /
// 2. A zero range or factor sets the term to 0.
void S_MOTION_SPOT_LIGHT::setAttenuation(float range, float factor) {
    const float rangeSquared = range * range;
    const float denominator = rangeSquared * factor;
    attenuation[0] = 1.0f;
    attenuation[1] = rangeSquared;
    attenuation[2] = denominator != 0.0f ? (1.0f - factor) / denominator : 0.0f;
}

// This sets how many curves validate checks for a channel, so it must cover every curve index that
// the evaluators read for that kind. An unknown kind has none, and evaluateBonePose then falls
// back to the bind pose.
uint32_t CMotionData::curveCount(uint32_t kind) {
    switch (kind) {
    case kKindEuler:
        return 3;
    case kKindQuaternion:
        return 4;
    case kKindEulerPosition:
    case kKindScaleEuler:
    case kKindDirectionalLight:
        return 6;
    case kKindQuaternionPosition:
    case kKindScaleQuaternion:
        return 7;
    case kKindCamera:
        return 8;
    case kKindScaleEulerPosition:
    case kKindCameraExtra:
        return 9;
    case kKindScaleQuaternionPosition:
        return 10;
    case kKindAmbientLight:
        return 13;
    case kKindSpotLight:
        return 18;
    case kKindValue:
        return 1;
    default:
        return 0;
    }
}

// Returns a motion holding one reference for the caller, or null. The header is read and judged
// first, so nothing is allocated for a file that fails there. Later failures go through release,
// so the block is given back with the object.
CMotionData* CMotionData::createMotionData(IInputStream& stream, IMemoryAllocator* allocator) {
    uint8_t header[kHeaderBytes];
    if (stream.read(header, 0, kHeaderBytes) != kHeaderBytes)
        return refused("file shorter than its header");
    if (readU32(header) != kMagic)
        return refused("bad magic");
    // Unsigned subtraction makes this one test cover both ends: a version below the first wraps to
    // a huge number and is refused as well.
    if (readU32(header + 4) - kVersionFirst > kVersionSpan)
        return refused("unknown version");
    const float duration = readF32(header + 16) - kDurationMargin;
    // Written as a negated comparison so that a NaN duration is refused too.
    if (!(duration >= 0.0f))
        return refused("duration out of range");
    const uint64_t size = uint64_t(readU32(header + 8)) * kCurveUnit;
    if (size < kHeaderBytes)
        return refused("stored size smaller than the header");
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    if (allocator == nullptr)
        return nullptr;
    // One block holds the image, a gap and then the object. The size is already a multiple of 16,
    // so 1600 bytes of data put the object at 1632.
    const uint64_t objectOffset = (size + kCurveUnit * 2 + kObjectAlignment - 1) / kObjectAlignment * kObjectAlignment;
    void* block = allocator->allocate(objectOffset + sizeof(CMotionData), S_ALLOC_TAG{7, 0, nullptr});
    if (block == nullptr)
        return refused("no memory for the motion");
    auto* data = static_cast<uint8_t*>(block);
    auto* motion = new (data + objectOffset) CMotionData();
    // These members must be set before any release below, because destroySelf frees the block
    // through them.
    motion->m_allocator = allocator;
    motion->m_data = data;
    motion->m_size = size_t(size);
    motion->addRef();
    std::memcpy(data, header, kHeaderBytes);
    // Overwrites the stored duration with the one reduced by the margin, so getLength returns the
    // reduced length.
    std::memcpy(data + 16, &duration, sizeof duration);
    if (stream.read(data, kHeaderBytes, size - kHeaderBytes) != size - kHeaderBytes) {
        motion->release();
        return refused("file shorter than its stored size");
    }
    if (!motion->validate()) {
        motion->release();
        return refused("a track, count or offset outside the file");
    }
    // Keeps the low 32 bits of the block's address in the header. The word lies before the object
    // table at byte 32, so the patch does not disturb the offsets just validated.
    const uint32_t address = uint32_t(reinterpret_cast<uintptr_t>(data));
    std::memcpy(data + kAddressWord, &address, sizeof address);
    return motion;
}

// The image lives in m_owned and m_data points into it, so the vector must not be resized
// afterwards. Validation fills in the object count; if it failed, the count would stay 0 and
// lookups would find no channels.
CMotionData::CMotionData(float length, std::vector<Track> tracks) : m_owned(encodeTracks(length, tracks)) {
    m_data = m_owned.data();
    m_size = m_owned.size();
    validate();
}

CMotionData::~CMotionData() = default;

void CMotionData::destroySelf() {
    if (m_allocator == nullptr)
        return; // in-memory motions belong to their creator
    // The object sits inside the block it frees, so the allocator and address are copied out
    // before the destructor runs. Nothing of the object may be touched afterwards.
    IMemoryAllocator* allocator = m_allocator;
    void* block = m_data;
    this->~CMotionData();
    allocator->free(block);
}

// Walks the whole chain from objects through entries and channels to curves, and refuses the image
// at the first part that does not fit. The accessors read offsets without checking them again, so
// the image's structure must not change after this.
bool CMotionData::validate() {
    m_objectCount = 0;
    if (m_size < kHeaderBytes)
        return false;
    // The object table runs from byte 32 to the first object block.
    const uint32_t first = readU32(m_data + kObjectTableOffset);
    const uint64_t tableEnd = kObjectTableOffset + uint64_t(first) * kCurveUnit;
    // A first word of 0 is an empty table: the motion has no objects.
    if (tableEnd > m_size)
        return false;
    // The table's size follows from where the first block starts: a first word of 1 puts the block
    // at byte 48, leaving 16 bytes or 4 object slots. Padding words therefore count as objects,
    // and their zero value marks them as empty.
    const uint32_t objects = uint32_t((tableEnd - kObjectTableOffset) / 4);
    for (uint32_t object = 0; object < objects; ++object) {
        const uint32_t units = readU32(m_data + kObjectTableOffset + size_t(object) * 4);
        if (units == 0)
            continue;
        const uint64_t blockOffset = kObjectTableOffset + uint64_t(units) * kCurveUnit;
        if (!curveSpanFits(blockOffset, kEntryOffset, m_size))
            return false;
        const uint32_t entries = readU16(m_data + blockOffset);
        if (!curveSpanFits(blockOffset + kEntryOffset, uint64_t(entries) * kEntryBytes, m_size))
            return false;
        for (uint32_t e = 0; e < entries; ++e) {
            const uint64_t channel =
                blockOffset + uint64_t(readU32(m_data + blockOffset + kEntryOffset + e * kEntryBytes + 4)) * kCurveUnit;
            if (!curveSpanFits(channel, 4, m_size))
                return false;
            const uint32_t count = curveCount(readU32(m_data + channel));
            for (uint32_t c = 0; c < count; ++c)
                if (!curveFits(m_data, m_size, size_t(channel), c))
                    return false;
        }
    }
    // Set last, so that a failure at any point above leaves the motion with no objects.
    m_objectCount = objects;
    return true;
}

float CMotionData::getLength() const { return readF32(m_data + 16); }

// The gate for the other accessors: an object out of range or without a block has 0 entries, so
// getEntryKey and getChannel stop before following an offset.
uint32_t CMotionData::getEntryCount(uint32_t object) const {
    if (object >= m_objectCount)
        return 0;
    const uint32_t units = readU32(m_data + kObjectTableOffset + size_t(object) * 4);
    return units == 0 ? 0 : readU16(m_data + kObjectTableOffset + size_t(units) * kCurveUnit);
}

int32_t CMotionData::getEntryKey(uint32_t object, uint32_t entry) const {
    if (entry >= getEntryCount(object))
        return -1;
    const size_t block = kObjectTableOffset + size_t(readU32(m_data + kObjectTableOffset + size_t(object) * 4)) * kCurveUnit;
    return int32_t(readU32(m_data + block + kEntryOffset + size_t(entry) * kEntryBytes));
}

const uint8_t* CMotionData::getChannel(uint32_t object, uint32_t entry) const {
    if (entry >= getEntryCount(object))
        return nullptr;
    const size_t block = kObjectTableOffset + size_t(readU32(m_data + kObjectTableOffset + size_t(object) * 4)) * kCurveUnit;
    return m_data + block + size_t(readU32(m_data + block + kEntryOffset + size_t(entry) * kEntryBytes + 4)) * kCurveUnit;
}

// Searches in file order, so the first entry wins when a key appears twice.
const uint8_t* CMotionData::findChannel(uint32_t object, int32_t key) const {
    const uint32_t entries = getEntryCount(object);
    for (uint32_t e = 0; e < entries; ++e)
        if (getEntryKey(object, e) == key)
            return getChannel(object, e);
    return nullptr;
}

uint32_t CMotionData::getChannelKind(const uint8_t* channel) { return readU32(channel); }

// The sample holds pointers, either to its own values or into bind for the parts that the channel
// does not drive. Both objects must therefore stay alive and in place while the sample is used.
// The result is true when the rotation is a quaternion, including the one taken from bind, and
// false when it holds three Euler angles.
bool CMotionData::evaluateBonePose(MotionSample* out, const uint8_t* channel, const BoneTransform& bind, float t) {
    float* scale = out->values;
    float* rotation = out->values + 4;
    float* translation = out->values + 8;
    out->scale = bind.scale.raw();
    out->rotation = reinterpret_cast<const float*>(&bind.rotation);
    out->translation = bind.translation.raw();
    translation[3] = 1.0f;
    auto useScale = [&](uint32_t first) {
        curves(scale, channel, first, 3, t);
        out->scale = scale;
    };
    auto useEuler = [&](uint32_t first) {
        curves(rotation, channel, first, 3, t);
        rotation[3] = 0.0f;
        out->rotation = rotation;
    };
    auto useQuaternion = [&](uint32_t first) {
        curves(rotation, channel, first, 4, t);
        // Curves are evaluated one component at a time, which does not keep unit length, so the
        // quaternion is normalized again.
        normalize4(rotation);
        out->rotation = rotation;
    };
    auto useTranslation = [&](uint32_t first) {
        curves(translation, channel, first, 3, t);
        out->translation = translation;
    };
    bool quaternion = true;
    switch (getChannelKind(channel)) {
    case kKindEuler:
        useEuler(0);
        quaternion = false;
        break;
    case kKindQuaternion:
        useQuaternion(0);
        break;
    case kKindEulerPosition:
        useEuler(0);
        useTranslation(3);
        quaternion = false;
        break;
    case kKindQuaternionPosition:
        useQuaternion(0);
        useTranslation(4);
        break;
    case kKindScaleEulerPosition:
        useScale(0);
        useEuler(3);
        useTranslation(6);
        quaternion = false;
        break;
    case kKindScaleQuaternionPosition:
        useScale(0);
        useQuaternion(3);
        useTranslation(7);
        break;
    case kKindScaleEuler:
        useScale(0);
        useEuler(3);
        quaternion = false;
        break;
    case kKindScaleQuaternion:
        useScale(0);
        useQuaternion(3);
        break;
    default:
        break;
    }
    out->quaternion = quaternion;
    return quaternion;
}

// The bone id serves twice: the skeleton's node table turns it into a record slot, and the motion
// is searched for an entry with the same key. On any failure the result is false and out is left
// untouched.
bool CMotionData::findBonePose(BoneTransform* out, const CModelData& model, int32_t group, uint32_t object,
                               float time, int32_t boneId) const {
    // Model data read from a file: the skeleton of the kind-0 mesh group; described model data:
    // the skeleton directory's.
    const S_MODEL_SKELETON* skeleton = model.getMeshGroups() != nullptr
                                           ? model.getSkeleton(model.findMeshGroupSkeleton(group))
                                           : model.getSkeleton(group);
    if (skeleton == nullptr || boneId < 0)
        return false;
    const int32_t slot = skeleton->getNodeBone(boneId);
    if (slot < 0 || slot >= skeleton->getBoneCount())
        return false;
    const uint8_t* channel = findChannel(object, boneId);
    if (channel == nullptr)
        return false;
    // Copied out of the file image because a record there need not be aligned for the type. The
    // sample may point into this copy, so its parts are copied to out before returning.
    const auto bind =
        readUnaligned<BoneTransform>(skeleton->boneRecords + size_t(slot) * S_MODEL_SKELETON::kBoneRecordBytes);
    MotionSample sample;
    sample.bone = slot;
    evaluateBonePose(&sample, channel, bind, std::clamp(time, 0.0f, getLength()));
    // Only three scale floats are copied, so the fourth in out keeps its earlier value, while the
    // translation is copied with all four.
    std::memcpy(out->scale.raw(), sample.scale, 12);
    out->rotation = Quaternion(sample.rotation[0], sample.rotation[1], sample.rotation[2], sample.rotation[3]);
    std::memcpy(out->translation.raw(), sample.translation, 16);
    return true;
}

void CMotionData::evaluateCamera(uint32_t object, Vector4* eye, Vector4* target, float values[3], uint32_t channel,
                                 float time) const {
    const uint8_t* data = getChannel(object, channel);
    if (data == nullptr)
        return;
    const uint32_t kind = getChannelKind(data);
    if (kind != kKindCamera && kind != kKindCameraExtra)
        return;
    float v[9];
    // The kind test above limits the count to 8 or 9, which the array can hold. The time is passed
    // on unclamped, unlike in the light evaluators.
    curves(v, data, 0, curveCount(kind), time);
    *eye = vec3(v, 1.0f);
    *target = vec3(v + 3, 1.0f);
    values[0] = v[6];
    values[1] = v[7];
    // The plain camera kind has no ninth curve, so the caller's third value stays as it was.
    if (kind == kKindCameraExtra)
        values[2] = v[8];
}

void CMotionData::evaluateDirectionalLight(uint32_t channel, S_MOTION_DIRECTIONAL_LIGHT* out, uint32_t object,
                                           float time) const {
    const uint8_t* data = getChannel(object, channel);
    if (data == nullptr || getChannelKind(data) != kKindDirectionalLight)
        return;
    float v[6];
    curves(v, data, 0, 6, std::clamp(time, 0.0f, getLength()));
    // Only the first three values, the direction, are normalized; the colour keeps its magnitude.
    normalizeLightVector3(v);
    out->direction = vec3(v, 0.0f);
    out->colour = vec3(v + 3, 1.0f);
}

void CMotionData::evaluateAmbientLight(uint32_t channel, S_MOTION_AMBIENT_LIGHT* out, uint32_t object,
                                       float time) const {
    const uint8_t* data = getChannel(object, channel);
    if (data == nullptr || getChannelKind(data) != kKindAmbientLight)
        return;
    float v[13];
    curves(v, data, 0, 13, std::clamp(time, 0.0f, getLength()));
    out->value = v[0];
    // The 13 curves are one value, three colours of three and a last triple: colour 1 starts at
    // v[4] and the triple at v[10].
    for (int i = 0; i < 3; ++i)
        out->colours[i] = vec3(v + 1 + 3 * i, 1.0f);
    out->extra = vec3(v + 10, 1.0f);
}

void CMotionData::evaluateSpotLight(uint32_t channel, S_MOTION_SPOT_LIGHT* out, uint32_t object, float time) const {
    const uint8_t* data = getChannel(object, channel);
    if (data == nullptr || getChannelKind(data) != kKindSpotLight)
        return;
    float v[18];
    curves(v, data, 0, 18, std::clamp(time, 0.0f, getLength()));
    normalizeLightVector3(v + 3);
    out->position = vec3(v, 1.0f);
    out->direction = vec3(v + 3, 0.0f);
    out->colours[0] = vec3(v + 6, 1.0f);
    out->colours[1] = vec3(v + 9, 1.0f);
    // Four plain values sit between the colours and the two cone angles, filling v[12] to v[15].
    // The attenuation terms are not touched here and keep what setAttenuation gave them.
    std::copy(v + 12, v + 16, out->values);
    out->setCone(v[16], v[17]);
}

// Reads object 0 only, and leaves the output alone when the channel is absent or of another kind,
// so the caller can preset a default.
void CMotionData::evaluateValue(float* out, uint32_t channel, float time) const {
    const uint8_t* data = getChannel(0, channel);
    if (data != nullptr && getChannelKind(data) == kKindValue)
        *out = curve(data, 0, time);
}

void CMotionData::addToPose(S_POSE_BONE* pose, const S_POSE_BONE* rest, uint32_t boneCount, float time, float weight,
                            const CModelData* model) const {
    addPose(pose, rest, boneCount, time, weight, model, false);
}

void CMotionData::addLookToPose(S_POSE_BONE* pose, const S_POSE_BONE* rest, uint32_t boneCount, float time,
                                float weight, const CModelData* model) const {
    addPose(pose, rest, boneCount, time, weight, model, true);
}

// Adds the motion's difference from the rest pose, scaled by weight, to a pose that must already
// be filled in. Parts that a channel does not drive are sampled from rest itself, so their
// difference is zero.
void CMotionData::addPose(S_POSE_BONE* pose, const S_POSE_BONE* rest, uint32_t boneCount, float time, float weight,
                          const CModelData* model, bool look) const {
    if (weight == 0.0f)
        return;
    time = std::clamp(time, 0.0f, getLength());
    const Quaternion identity(0.0f, 0.0f, 0.0f, 1.0f);
    const uint32_t entries = getEntryCount(0);
    // In look mode only the first entry for a bone counts; otherwise repeated entries add up.
    std::vector<bool> taken(look ? boneCount : 0, false);
    for (uint32_t e = 0; e < entries; ++e) {
        const int32_t key = getEntryKey(0, e);
        // Without a model that has nodes, the entry key is itself the pose index.
        const int32_t bone = model != nullptr && model->getNodes() != nullptr ? model->findNodeIndex(uint32_t(key)) : key;
        if (bone < 0 || uint32_t(bone) >= boneCount)
            continue;
        if (look) {
            if (taken[size_t(bone)])
                continue;
            taken[size_t(bone)] = true;
        }
        const S_POSE_BONE& base = rest[bone];
        MotionSample sampled;
        evaluateBonePose(&sampled, getChannel(0, e), base, time);
        Quaternion rotation;
        if (sampled.quaternion)
            rotation = Quaternion(sampled.rotation[0], sampled.rotation[1], sampled.rotation[2], sampled.rotation[3]);
        else
            Quaternion::setEulerAngles(&rotation, Vector3(sampled.rotation[0], sampled.rotation[1], sampled.rotation[2]));
        S_POSE_BONE& out = pose[bone];
        // With rest scale 2, sampled scale 3 and weight 0.5, the additive mode adds 0.5 to the
        // pose's scale, while look mode replaces it with 1 + 0.5 * (1.5 - 1) = 1.25. Translation
        // is additive in both modes.
        for (int i = 0; i < 3; ++i) {
            if (look)
                out.scale[i] = 1.0f + weight * (sampled.scale[i] / base.scale[i] - 1.0f);
            else
                out.scale[i] += weight * (sampled.scale[i] - base.scale[i]);
            out.translation[i] += weight * (sampled.translation[i] - base.translation[i]);
        }
        if (look)
            out.scale[3] = 1.0f;
        const Quaternion& r0 = base.rotation;
        Quaternion change, partial, turned;
        // The conjugate of a unit quaternion is its inverse, so this product is the turn from rest
        // to the sampled rotation. It relies on the rest rotation having unit length.
        Quaternion::multiply(&change, rotation, Quaternion(-r0.x(), -r0.y(), -r0.z(), r0.w()));
        // Interpolating from identity takes a weighted part of that turn: weight 0.5 applies half
        // the angle. Quaternion products depend on operand order, so the order used here and below
        // must be kept.
        slerpQuaternion(&partial, identity, change, weight);
        Quaternion::multiply(&turned, out.rotation, partial);
        Quaternion::normalize(&out.rotation, turned);
    }
}

// The binding only borrows: its track list points into this motion's image and its skeleton
// belongs to the model data, so both must outlive it. If the motion number has no valid list, the
// pointer is null and the binding reports 0 tracks.
S_MOTION_BINDING& CMotionData::bindSkeleton(S_MOTION_BINDING& out, const CModelData& modelData, int32_t skeletonIndex,
                                             int32_t motion) const {
    out.trackList = getMotionTrackList(m_data, m_size, motion, &out.trackListBytes);
    out.skeleton = modelData.getSkeleton(skeletonIndex);
    return out;
}

} // namespace vxgl
