// Effect files: the checks made once when a file is read, the file resource and the two set
// readers (from the resource, from a stream).
#include "vxgl/effect/EffectWords.h"
#include "vxgl/effect/EffectData.h"

#include <cstring>
#include <new>

#include "vxgl/effect/Effect.h"
#include "vxgl/effect/ParticleEffect.h"
#include "vxgl/file/Stream.h"
#include "vxgl/system/Log.h"
#include "vxgl/system/System.h"

namespace vxgl {
namespace {

// The object is padded so the image behind it starts 16-byte aligned.
constexpr size_t kEffectDataObjectBytes = (sizeof(CEffectData) + 15) & ~size_t(15);

// Returns false in every case, so a check can refuse and leave in one statement; a null error
// merely drops the message.
bool refuseFile(std::string* error, const std::string& message) {
    if (error != nullptr)
        *error = message;
    return false;
}

// The caller's allocator wins; without one the system's is used. The result is null when there is
// no system, so callers must test it.
IMemoryAllocator* effectDataAllocator(IMemoryAllocator* allocator) {
    if (allocator != nullptr)
        return allocator;
    CDX11System* system = getSystem();
    return system != nullptr ? system->getAllocator() : nullptr;
}

} // namespace

// Reads 8 bytes, so head must hold at least that many.
bool isEffectFileHead(const void* head) {
    const auto* bytes = static_cast<const uint8_t*>(head);
    return effectwords::loadU32(bytes) == kEffectFileMagic && effectwords::loadU32(bytes + 4) == kEffectFileVersion;
}

// Walks the image from the offset table to the containers to their effect records, and writes
// effectCount only on success. getContainer() and readEffectSet() later follow the stored offsets
// and counts without repeating these checks, so a rule loosened here has to be added there.
bool verifyEffectFile(const uint8_t* image, size_t size, uint32_t* effectCount, std::string* error) {
    if (size < kEffectFileHeadBytes)
        return refuseFile(error, "file of " + std::to_string(size) + " bytes is shorter than its head");
    if (!isEffectFileHead(image))
        return refuseFile(error, "not an effect file of version 5200");
    const uint64_t total = effectwords::loadU32(image + 8);
    if (total != size)
        return refuseFile(error, "stored size " + std::to_string(total) + " is not the file's " + std::to_string(size));
    // Held in 64 bits so the product below cannot wrap: 0x40000000 offsets times 4 would be 0 in
    // 32 bits and pass.
    const uint64_t containers = effectwords::loadU32(image + 16);
    if (kEffectFileHeadBytes + 4 * containers > total)
        return refuseFile(error, std::to_string(containers) + " container offsets run past the file");
    uint32_t effects = 0;
    for (uint64_t i = 0; i < containers; ++i) {
        // Offsets are signed and count from the file's start: 0xFFFFFFFC becomes -4 and fails the
        // lower bound.
        const int64_t at = int32_t(effectwords::loadU32(image + kEffectFileHeadBytes + 4 * i));
        const std::string name = "container " + std::to_string(i);
        if (at < int64_t(kEffectFileHeadBytes) || at + kEffectContainerHeadBytes > int64_t(total))
            return refuseFile(error, name + " at " + std::to_string(at) + " lies outside the file");
        // The count has no limit of its own. Each effect must fit in the remaining bytes, so an
        // inflated count runs into the end of the file and is refused.
        const uint32_t count = effectwords::loadU32(image + at + 80);
        uint64_t cursor = uint64_t(at) + kEffectContainerHeadBytes;
        for (uint32_t j = 0; j < count; ++j) {
            const std::string effect = name + " effect " + std::to_string(j);
            if (cursor + kEffectRecordHeadBytes > total)
                return refuseFile(error, effect + " runs past the file");
            const int32_t type = int32_t(effectwords::loadU32(image + cursor));
            const uint64_t length = effectwords::loadU32(image + cursor + 4 + kEffectRecordBytes);
            // The length includes its own 4-byte word, so a value below 4 is malformed. With a
            // length of 100 the next record starts 100 bytes after the start of the length word.
            if (length < 4 || cursor + 4 + kEffectRecordBytes + length > total)
                return refuseFile(error, effect + " has a body of " + std::to_string(length) + " bytes past the file");
            std::string reason;
            // Only particle bodies are checked inside; for other types just the extent of the body
            // is established.
            if (type == kEffectTypeParticle &&
                !verifyParticleSystem(image + cursor + 4 + kEffectRecordBytes, length, &reason))
                return refuseFile(error, effect + ": " + reason);
            cursor += 4 + kEffectRecordBytes + length;
            ++effects;
        }
    }
    if (effectCount != nullptr)
        *effectCount = effects;
    return true;
}

// Reads the head to learn the size, then loads the rest behind the object in the same block. The
// stream must stand at the file's start. Success returns the object with one reference for the
// caller; failure returns null with the cause in error.
CEffectData* CEffectData::CreateEffectData(IInputStream* stream, IMemoryAllocator* allocator, std::string* error) {
    uint8_t head[kEffectFileHeadBytes];
    allocator = effectDataAllocator(allocator);
    if (stream == nullptr || allocator == nullptr) {
        refuseFile(error, "no stream or no allocator");
        return nullptr;
    }
    if (stream->read(head, 0, kEffectFileHeadBytes) != kEffectFileHeadBytes) {
        refuseFile(error, "file shorter than its head");
        return nullptr;
    }
    if (!isEffectFileHead(head)) {
        refuseFile(error, "not an effect file of version 5200");
        return nullptr;
    }
    const uint32_t total = effectwords::loadU32(head + 8);
    // The lower bound keeps the size of the second read from wrapping; the upper one stops a
    // damaged size word from requesting a huge block.
    if (total < kEffectFileHeadBytes || total > kMaxEffectFileBytes) {
        refuseFile(error, "stored size " + std::to_string(total) + " outside [20, " + std::to_string(kMaxEffectFileBytes) + "]");
        return nullptr;
    }
    S_ALLOC_TAG tag;
    tag.category = kEffectAllocCategory;
    void* memory = allocator->allocate(kEffectDataObjectBytes + total, tag);
    if (memory == nullptr) {
        refuseFile(error, "no memory for " + std::to_string(total) + " bytes");
        return nullptr;
    }
    uint8_t* image = static_cast<uint8_t*>(memory) + kEffectDataObjectBytes;
    std::memcpy(image, head, kEffectFileHeadBytes);
    uint32_t effects = 0;
    std::string reason;
    if (stream->read(image, kEffectFileHeadBytes, total - kEffectFileHeadBytes) != total - kEffectFileHeadBytes)
        reason = "file ends before its stored size " + std::to_string(total);
    else
        verifyEffectFile(image, total, &effects, &reason);
    // An empty reason means success. The verifier's result can be ignored above because it sets a
    // message with each refusal.
    if (!reason.empty()) {
        allocator->free(memory);
        refuseFile(error, reason);
        return nullptr;
    }
    // Constructed only after the checks, so the failure path can free plain memory with no
    // destructor to run.
    auto* data = new (memory) CEffectData();
    data->m_allocator = allocator;
    data->m_image = image;
    data->m_effectCount = effects;
    data->addRef();
    return data;
}

// The index must be below the container count; it is not tested here. Index 2 reads the offset
// word at byte 28, behind the 20-byte head.
const uint8_t* CEffectData::getContainer(uint32_t index) const {
    return m_image + int32_t(effectwords::loadU32(m_image + kEffectFileHeadBytes + 4 * size_t(index)));
}

void CEffectData::destroySelf() {
    // Copied out first because the member dies with the object. The single free also returns the
    // image, which shares the block.
    IMemoryAllocator* allocator = m_allocator;
    this->~CEffectData();
    allocator->free(this);
}

bool readEffectSet(const CEffectData& data, IMemoryAllocator* allocator, void* callbacks,
                   std::vector<EffectContainerRead>* out) {
    allocator = effectDataAllocator(allocator);
    if (allocator == nullptr || data.getImage() == nullptr)
        return false;
    const uint8_t* end = data.getImage() + data.getHeader()->totalSize;
    for (uint32_t i = 0; i < data.getContainerCount(); ++i) {
        const uint8_t* record = data.getContainer(i);
        // Containers are appended and out is not cleared. After a failure it still holds what was
        // read before, so callers must not take a filled vector for success.
        EffectContainerRead& container = out->emplace_back();
        std::memcpy(container.head.matrix, record, sizeof container.head.matrix);
        const uint8_t* cursor = copyClockBlock(container.head.clock, record + 64);
        const uint32_t count = effectwords::loadU32(cursor);
        cursor += 4;
        for (uint32_t j = 0; j < count; ++j) {
            // The loop does not move cursor itself; it relies on this call to advance it to the
            // next record.
            CEffect* effect = createEffectFromMemory(cursor, size_t(end - cursor), allocator,
                                                     const_cast<CEffectData*>(&data), callbacks);
            if (effect == nullptr)
                return false;
            container.effects.push_back(effect);
        }
    }
    return true;
}

bool readEffectSetFromStream(IInputStream* stream, IMemoryAllocator* allocator, void* callbacks,
                             std::vector<EffectContainerRead>* out, uint16_t* objectFlags) {
    allocator = effectDataAllocator(allocator);
    S_EFFECT_FILE_HEAD head;
    if (allocator == nullptr || stream == nullptr || stream->read(&head, 0, sizeof head) != sizeof head ||
        !isEffectFileHead(&head))
        return false;
    if (objectFlags != nullptr)
        *objectFlags = head.flags & kEffectObjectFlagMask;
    // An empty set is a success, and there is no first offset to read.
    if (head.containerCount == 0)
        return true;
    int32_t first = 0;
    if (stream->read(&first, 0, 4) != 4)
        return false;
    // The first record lies behind the head and the first offset; a smaller offset cannot be
    // reached by skipping forward.
    const int64_t gap = int64_t(first) - int64_t(kEffectFileHeadBytes + 4);
    if (gap < 0 || (gap > 0 && stream->skip(uint64_t(gap)) != uint64_t(gap)))
        return false;
    // Only the first offset is used, so the containers must follow one another without gaps. With
    // three containers the first offset is at least 32, and the gap of 8 skips the other two
    // offsets.
    for (uint32_t i = 0; i < head.containerCount; ++i) {
        S_EFFECT_CONTAINER_HEAD record;
        uint32_t count = 0;
        if (stream->read(record.matrix, 0, sizeof record.matrix) != sizeof record.matrix ||
            !readClockBlock(record.clock, stream) || stream->read(&count, 0, 4) != 4)
            return false;
        EffectContainerRead& container = out->emplace_back();
        container.head = record;
        for (uint32_t j = 0; j < count; ++j) {
            CEffect* effect = createEffectFromStream(stream, allocator, nullptr, callbacks);
            if (effect == nullptr)
                return false;
            container.effects.push_back(effect);
        }
    }
    return true;
}

} // namespace vxgl
