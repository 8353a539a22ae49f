// Face sequences: reading, the track cursors and the blending of face targets into poses.
#include "vxgl/model/FaceSequence.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "vxgl/file/Stream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {

constexpr S_ALLOC_TAG kFaceTag{7, 0, nullptr};
constexpr uint16_t kRateCode60 = 60;

// The memcpy lets these readers take fields at offsets of any alignment; the bytes are taken in
// the machine's own order.
uint32_t faceU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
uint16_t faceU16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A null target simply has no entry, so callers can pass an absent one. The first entry with the
// id wins.
const S_FACE_TARGET_ENTRY* findEntry(const S_FACE_TARGET* target, uint16_t boneId) {
    if (target == nullptr)
        return nullptr;
    for (const S_FACE_TARGET_ENTRY& e : target->entries)
        if (e.boneId() == boneId)
            return &e;
    return nullptr;
}

// A bone's pose as a track gives it; a rotation-only target without a base entry leaves the
// position to the bone.
struct FacePose {
    float position[3];
    Quaternion rotation;
    // When false, position may still hold the entry's numbers, but they must not be written to the
    // bone.
    bool hasPosition;
};

FacePose poseOf(const S_FACE_TARGET_ENTRY& e, bool withPosition) {
    return FacePose{{e.position[0], e.position[1], e.position[2]}, e.rotation, withPosition};
}

// The base entry moved toward the key target's entry by weight w.
bool keyPose(FacePose* out, const S_FACE_TARGET* base, const S_FACE_TARGET* key, float w, uint16_t boneId) {
    const S_FACE_TARGET_ENTRY* b = findEntry(base, boneId);
    const S_FACE_TARGET_ENTRY* k = findEntry(key, boneId);
    const bool keyPositions = key != nullptr && key->kind != S_FACE_TARGET::kRotationOnly;
    // With no entry in the key target, the bone rests at the base entry whatever w is; with
    // neither entry there is no pose to write.
    if (k == nullptr) {
        if (b == nullptr)
            return false;
        *out = poseOf(*b, base->kind != S_FACE_TARGET::kRotationOnly);
        return true;
    }
    // With no base entry there is nothing to blend from, so the key's entry counts in full and w
    // is ignored.
    if (b == nullptr) {
        *out = poseOf(*k, keyPositions);
        return true;
    }
    *out = poseOf(*b, base->kind != S_FACE_TARGET::kRotationOnly);
    slerpQuaternion(&out->rotation, b->rotation, k->rotation, w);
    // A rotation-only key leaves the base position as it is. Otherwise the position is blended
    // too: base 2, key 6 and w = 0.25 give 3.
    if (keyPositions) {
        for (int i = 0; i < 3; ++i)
            out->position[i] = (1.0f - w) * b->position[i] + w * k->position[i];
        out->hasPosition = true;
    }
    return true;
}

// Rotation is blended by f in all cases. Position is blended when both sides have one; if one side
// has it, that position is taken whole, since the other has nothing valid to blend with.
FacePose mix(const FacePose& a, const FacePose& b, float f) {
    FacePose out = a;
    slerpQuaternion(&out.rotation, a.rotation, b.rotation, f);
    if (a.hasPosition && b.hasPosition)
        for (int i = 0; i < 3; ++i)
            out.position[i] = (1.0f - f) * a.position[i] + f * b.position[i];
    else if (b.hasPosition)
        out = FacePose{{b.position[0], b.position[1], b.position[2]}, out.rotation, true};
    return out;
}

// The bone ids the targets pose, each once.
void gatherBones(std::vector<uint16_t>& ids, const S_FACE_TARGET* target) {
    if (target == nullptr)
        return;
    for (const S_FACE_TARGET_ENTRY& e : target->entries)
        if (std::find(ids.begin(), ids.end(), e.boneId()) == ids.end())
            ids.push_back(e.boneId());
}

} // namespace

CFaceTargetSet* CFaceTargetSet::create(std::vector<S_FACE_TARGET> targets) {
    auto* set = new CFaceTargetSet(std::move(targets));
    // The reference added here goes to the caller, who gives it up with release.
    set->addRef();
    return set;
}

// Object and keys share one block: the object's size rounded up to 16, then the keys of the tracks
// back to back. A bad header, a missing allocator, a failed allocation or a short key read gives
// null.
CFaceSequenceData* CFaceSequenceData::createFaceSequence(IInputStream& stream, IMemoryAllocator* allocator) {
    uint8_t header[kHeaderBytes];
    if (stream.read(header, 0, sizeof header) != sizeof header || faceU32(header) != kMagic ||
        faceU32(header + 4) != kVersion)
        return nullptr;
    uint32_t keyTotal = 0;
    uint16_t counts[kTrackCount];
    for (uint32_t t = 0; t < kTrackCount; ++t) {
        counts[t] = faceU16(header + 16 + 2 * t);
        keyTotal += counts[t];
    }
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    if (allocator == nullptr)
        return nullptr;
    const uint64_t objectBytes = (sizeof(CFaceSequenceData) + 15) / 16 * 16;
    const uint64_t keyBytes = uint64_t(keyTotal) * sizeof(S_FACE_KEY);
    // Asking for at least one byte after the object keeps the keys pointer inside the block when
    // no track has keys.
    void* block = allocator->allocate(objectBytes + std::max<uint64_t>(keyBytes, 1), kFaceTag);
    if (block == nullptr)
        return nullptr;
    auto* data = new (block) CFaceSequenceData(allocator);
    data->addRef();
    auto* keys = reinterpret_cast<S_FACE_KEY*>(static_cast<uint8_t*>(block) + objectBytes);
    // Every key the counts name must be in the stream.
    if (stream.read(keys, 0, keyBytes) != keyBytes) {
        data->release();
        return nullptr;
    }
    data->m_lengthFrames = faceU32(header + 12);
    // Any rate code but kRateCode60 plays at 30 frames per second.
    data->m_frameRate = faceU16(header + 22) == kRateCode60 ? 60.0f : 30.0f;
    uint32_t first = 0;
    for (uint32_t t = 0; t < kTrackCount; ++t) {
        data->m_keyCounts[t] = counts[t];
        data->m_baseTargets[t] = header[28 + t];
        // Track t starts where the tracks before it end: counts 3 and 2 put the first two tracks
        // at keys 0 and 3. A track without keys gets a pointer too, so its count must be tested
        // before reading.
        data->m_keys[t] = keys + first;
        // The first key is forced to frame 0, whatever the stream says; the cursor's end frames
        // are sums of durations counted from there.
        if (counts[t] != 0)
            keys[first].duration = 0;
        first += counts[t];
    }
    return data;
}

void CFaceSequenceData::destroySelf() {
    // The allocator is copied out first because the member is gone once the destructor has run.
    // Freeing this object's block frees the keys with it.
    IMemoryAllocator* allocator = m_allocator;
    this->~CFaceSequenceData();
    allocator->free(this);
}

const S_FACE_KEY* CFaceSequenceData::getKey(uint32_t track, uint32_t key) const {
    return track < kTrackCount && key < m_keyCounts[track] ? &m_keys[track][key] : nullptr;
}

void CFaceSequenceData::resetCursors(S_FACE_CURSOR cursors[kTrackCount]) const {
    // The end frame belongs to key 0, so a restarted cursor satisfies what evaluateTrack expects:
    // endFrame is the sum of durations up to and including its key.
    for (uint32_t t = 0; t < kTrackCount; ++t)
        cursors[t] = S_FACE_CURSOR{0, m_keyCounts[t] != 0 ? m_keys[t][0].duration : 0u};
}

template <typename Write>
void CFaceSequenceData::evaluateTrack(uint32_t track, S_FACE_CURSOR& cursor, const CFaceTargetSet* targets,
                                      float x, Write write) const {
    // Moves the cursor to the first key whose end frame reaches x, then hands write a pose per
    // bone: a blend of the keys around x, or the last key held once x is past it. An empty track
    // or a null set leaves the cursor alone.
    const uint32_t n = m_keyCounts[track];
    if (n == 0 || targets == nullptr)
        return;
    const S_FACE_KEY* keys = m_keys[track];
    const auto duration = [keys](uint32_t j) { return uint32_t(keys[j].duration); };
    // A cursor from another sequence starts over.
    if (cursor.key >= n)
        cursor = S_FACE_CURSOR{0, 0};
    uint32_t j = cursor.key;
    uint32_t d = cursor.endFrame;
    const float e = std::ceil(x);
    // With durations {0, 10, 5} and x = 12.3, e is 13 and the cursor goes from key 0 to key 2,
    // ending at frame 15. The blend below then runs from key 1 to key 2 with f = (12.3 - 10) / 5 =
    // 0.46.
    while (float(d) < e && j + 1 < n) {
        ++j;
        d += duration(j);
    }
    // Time may also run backwards: step back while the previous key's end still reaches e. From
    // key 2 ending at 15, x = 4 stops at key 1 ending at 10. Testing d against the duration first
    // keeps the unsigned subtraction from wrapping.
    while (j > 0 && d >= duration(j) && float(d - duration(j)) >= e) {
        d -= duration(j);
        --j;
    }
    // Stored before the targets are looked up, so the cursor follows time even when a missing
    // target means nothing is posed.
    cursor = S_FACE_CURSOR{uint16_t(j), d};

    const S_FACE_TARGET* base = targets->getTarget(m_baseTargets[track]);
    std::vector<uint16_t> bones;
    gatherBones(bones, base);
    // Key 0 has no key before it, and past the last end there is none after, so both cases hold a
    // single key in the other branch.
    if (j > 0 && x <= float(d)) {
        const S_FACE_KEY& a = keys[j - 1];
        const S_FACE_KEY& b = keys[j];
        const S_FACE_TARGET* ta = targets->getTarget(a.target);
        const S_FACE_TARGET* tb = targets->getTarget(b.target);
        // Keys naming targets the set lacks pose nothing.
        if (base == nullptr || ta == nullptr || tb == nullptr)
            return;
        // A key of no duration is reached at once.
        const float f = duration(j) == 0 ? 1.0f : (x - float(d - duration(j))) / float(duration(j));
        gatherBones(bones, ta);
        gatherBones(bones, tb);
        // The key weights act first, between the base and a key's target; f then blends the two
        // results. A bone that just one key can pose takes that pose without f.
        for (uint16_t id : bones) {
            FacePose pa{}, pb{};
            const bool hasA = keyPose(&pa, base, ta, float(a.weight) / kWeightScale, id);
            const bool hasB = keyPose(&pb, base, tb, float(b.weight) / kWeightScale, id);
            if (hasA && hasB)
                write(id, mix(pa, pb, f));
            else if (hasA || hasB)
                write(id, hasA ? pa : pb);
        }
    } else {
        const S_FACE_KEY& k = keys[j];
        const S_FACE_TARGET* tk = targets->getTarget(k.target);
        if (base == nullptr || tk == nullptr)
            return;
        gatherBones(bones, tk);
        for (uint16_t id : bones) {
            FacePose p{};
            if (keyPose(&p, base, tk, float(k.weight) / kWeightScale, id))
                write(id, p);
        }
    }
}

void CFaceSequenceData::apply(S_FACE_CURSOR cursors[kTrackCount], BoneTransform* pose, const SkeletonView& skeleton,
                              const CFaceTargetSet* targets, float time) const {
    if (pose == nullptr || cursors == nullptr)
        return;
    // A negative or NaN time fails the comparison and plays as frame 0.
    const float x = time >= 0.0f ? time * m_frameRate : 0.0f;
    // Tracks write in order, so a later track replaces an earlier one's rotation on a bone they
    // share.
    for (uint32_t t = 0; t < kTrackCount; ++t)
        evaluateTrack(t, cursors[t], targets, x, [&](uint16_t id, const FacePose& p) {
            const int32_t bone = skeleton.localBone(id);
            // Ids with no bone in this skeleton are skipped, so a face made for more bones can
            // still be applied.
            if (bone < 0 || uint32_t(bone) >= skeleton.boneCount)
                return;
            BoneTransform& record = pose[bone];
            record.rotation = p.rotation;
            // Without a position the record keeps its own translation.
            if (p.hasPosition)
                for (int i = 0; i < 3; ++i)
                    record.translation.raw()[i] = p.position[i];
        });
}

void CFaceSequenceData::applyToMatrices(S_FACE_CURSOR cursors[kTrackCount], Matrix4* matrices,
                                        const SkeletonView& skeleton, const CFaceTargetSet* targets,
                                        float time) const {
    if (matrices == nullptr || cursors == nullptr)
        return;
    const float x = time >= 0.0f ? time * m_frameRate : 0.0f;
    // Same walk as apply, but the result goes straight into matrices indexed by local bone.
    for (uint32_t t = 0; t < kTrackCount; ++t)
        evaluateTrack(t, cursors[t], targets, x, [&](uint16_t id, const FacePose& p) {
            const int32_t bone = skeleton.localBone(id);
            if (bone < 0 || uint32_t(bone) >= skeleton.boneCount)
                return;
            Matrix4& m = matrices[bone];
            // The current translation is read out before the matrix is composed anew, so a
            // rotation-only pose leaves the bone in place.
            const Vector3 position = p.hasPosition ? Vector3(p.position[0], p.position[1], p.position[2])
                                                   : Vector3(m.at(3, 0), m.at(3, 1), m.at(3, 2));
            Matrix4::composeRotationTranslation(&m, p.rotation, position);
        });
}

} // namespace vxgl
