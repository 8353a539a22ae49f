// The engine's sound device and the factories of its stream sets and players.
#include "vxgl/SoundDevice.h"

#include <atomic>
#include <cstring>
#include <new>

#include "vxgl/memory/AllocCategory.h"
#include "vxgl/SoundStreamPlayer.h"
#include "vxgl/SoundStreamset.h"
#include "vxgl/system/System.h"
#include "vxsl/SoundCalls.h"

namespace vxgl {

namespace {

// Must stay a power of two, because alignUp builds its bit mask from it: 40 becomes (40 + 15) &
// ~15 = 48, and 48 stays 48.
constexpr uint64_t kAlignment = 16;
constexpr S_ALLOC_TAG kSoundTag = {ALLOC_CATEGORY_SOUND_DEVICE, 0, nullptr};

// Static storage starts every slot at null. A slot holds no reference of its own, so a device
// lives by the references its users hold and clears its slot when it is destroyed.
std::atomic<CSoundDevice*> g_devices[CSoundDevice::kSlotCount];

constexpr size_t alignUp(size_t value) {
    return (value + kAlignment - 1) & ~(kAlignment - 1);
}

// Copies the bytes instead of casting the pointer, so the address need not be aligned. The value
// is read in the machine's own byte order.
uint32_t readWord(const uint8_t* bytes) {
    uint32_t value;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

} // namespace

// Hands out the device of a slot in one of three ways: the one supplied in desc, the one already
// in the slot, or a new one. Each way adds one reference, which the caller must release. Null
// means a bad index, no usable allocator, or a failed allocation or core creation.
CSoundDevice* createSoundDevice(uint32_t index, const S_SOUND_DEVICE_DESC& desc,
                                IMemoryAllocator* allocator) {
    if (index >= CSoundDevice::kSlotCount)
        return nullptr;
    // The scope spans the lookup and the final store, so two callers asking for the same empty
    // slot do not each build a device.
    SystemLockScope scope;
    if (desc.existingDevice != nullptr) {
        g_devices[index].store(desc.existingDevice, std::memory_order_release);
        desc.existingDevice->addRef();
        return desc.existingDevice;
    }
    // When the slot is filled, the rest of desc and the allocator are ignored.
    if (CSoundDevice* existing = g_devices[index].load(std::memory_order_acquire)) {
        existing->addRef();
        return existing;
    }
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    // An allocator that is not thread-safe is refused, including one that came from the system.
    if (allocator == nullptr || !allocator->isThreadSafe())
        return nullptr;

    S_DEVICE_CORE_DESC coreDesc;
    coreDesc.flags = desc.coreFlags;
    coreDesc.deviceIndex = desc.deviceIndex;
    coreDesc.channelCount = desc.channelCount;
    coreDesc.busCount = static_cast<uint8_t>(desc.busCount);
    // A borrowed core needs no room, so the block then holds the device object alone.
    const size_t coreSize = desc.existingCore == nullptr ? vxslDeviceGetMemorySize(&coreDesc) : 0;
    // Device and core share one block. Rounding the object size up puts the core, which follows
    // it, on a 16-byte boundary.
    const size_t objectSize = alignUp(sizeof(CSoundDevice));
    void* block = allocator->allocateAligned(objectSize + coreSize, kAlignment, kSoundTag);
    if (block == nullptr)
        return nullptr;
    CSoundDevice* device = new (block) CSoundDevice(static_cast<uint8_t>(index), allocator);
    if (desc.existingCore == nullptr) {
        if (vxslDeviceCreate(&device->m_core, &coreDesc, static_cast<uint8_t*>(block) + objectSize,
                             coreSize) != 0) {
            // No reference exists yet, so the object is taken apart by hand rather than through
            // destroySelf.
            device->~CSoundDevice();
            allocator->free(block);
            return nullptr;
        }
        // Tells destroySelf to release the core; a core passed in through desc is left to its
        // owner.
        device->m_ownsCore = true;
    } else {
        device->m_core = desc.existingCore;
    }
    device->addRef();
    // Stored last, so a thread that loads the slot with acquire order sees a finished device with
    // its reference already counted.
    g_devices[index].store(device, std::memory_order_release);
    return device;
}

// Returns the pointer without adding a reference, so the caller must keep the device alive by
// other means. A bad index and an empty slot both give null.
CSoundDevice* getSoundDevice(uint32_t index) {
    return index < CSoundDevice::kSlotCount ? g_devices[index].load(std::memory_order_acquire) : nullptr;
}

// The core is released first because an owned core lies in the same block that is freed at the
// end.
void CSoundDevice::destroySelf() {
    if (m_ownsCore)
        vxslDeviceRelease(m_core);
    m_core = nullptr;
    CSoundDevice* self = this;
    // Clears the slot only if it still points at this device, since createSoundDevice may have put
    // a supplied one there. The exchange overwrites its first argument on failure, hence the local
    // copy of this.
    g_devices[m_index].compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    // Copied out because the member is gone once the destructor has run. The device sits at the
    // start of its block, so freeing this frees the core's memory as well.
    IMemoryAllocator* allocator = m_allocator;
    this->~CSoundDevice();
    allocator->free(this);
}

int32_t CSoundDevice::step() {
    return vxslDeviceUpdate(m_core, 0);
}

// Same core update as step(), which passes a mask of 0; here the caller picks the mask.
int32_t CSoundDevice::runWorkerStep(uint32_t mask) {
    return vxslDeviceUpdate(m_core, mask);
}

// One allocation holds three parts in order: the work memory, the player object and the channel.
// The player is therefore not at the start of the block and keeps the block's address for
// destroySelf. The caller gets one reference, or null on failure.
CSoundStreamPlayer* CSoundDevice::createStreamPlayer(IMemoryAllocator* allocator) {
    if (allocator == nullptr)
        allocator = m_allocator;
    S_STREAM_START start;
    start.workSize = kStreamWorkSize;
    start.defaultBus = kDefaultOutputBus;
    const size_t workSize = alignUp(start.workSize);
    const size_t objectSize = alignUp(sizeof(CSoundStreamPlayer));
    const size_t channelSize = vxslStreamChannelGetMemorySize(&start);
    uint8_t* block = static_cast<uint8_t*>(
        allocator->allocateAligned(workSize + objectSize + channelSize, kAlignment, kSoundTag));
    if (block == nullptr)
        return nullptr;
    start.workMemory = block;
    CSoundStreamPlayer* player = new (block + workSize) CSoundStreamPlayer(this, allocator, block);
    uint8_t* channelMemory = block + workSize + objectSize;
    std::memset(channelMemory, 0, channelSize);
    if (vxslStreamChannelCreate(&player->m_channel, m_core, &start, channelMemory, channelSize) != 0) {
        player->~CSoundStreamPlayer();
        allocator->free(block);
        return nullptr;
    }
    player->addRef();
    return player;
}

// The channel is stopped and released before the free because it lives in the same block. The free
// takes m_block, not this, as the work memory comes first.
void CSoundStreamPlayer::destroySelf() {
    if (m_channel != nullptr) {
        S_STREAM_STOP stop;
        vxslStreamChannelStop(m_channel, &stop);
        vxslStreamChannelRelease(m_channel);
    }
    IMemoryAllocator* allocator = m_allocator;
    void* block = m_block;
    this->~CSoundStreamPlayer();
    allocator->free(block);
}

// The block holds the player object followed by the track player. The track count is not checked
// here: vxslTrackPlayerCreate refuses anything outside 1 to 4, and the block is then freed and
// null returned.
CSoundInMemoryStreamPlayer* CSoundDevice::createInMemoryStreamPlayer(uint32_t trackCount,
                                                                     IMemoryAllocator* allocator) {
    if (allocator == nullptr)
        allocator = m_allocator;
    S_TRACK_PLAYER_DESC desc;
    desc.trackCount = trackCount;
    desc.defaultBus = kDefaultOutputBus;
    const size_t objectSize = alignUp(sizeof(CSoundInMemoryStreamPlayer));
    const size_t playerSize = vxslTrackPlayerGetMemorySize(&desc);
    uint8_t* block =
        static_cast<uint8_t*>(allocator->allocateAligned(objectSize + playerSize, kAlignment, kSoundTag));
    if (block == nullptr)
        return nullptr;
    CSoundInMemoryStreamPlayer* player = new (block) CSoundInMemoryStreamPlayer(this, allocator);
    if (vxslTrackPlayerCreate(&player->m_player, m_core, &desc, block + objectSize, playerSize) != 0) {
        player->~CSoundInMemoryStreamPlayer();
        allocator->free(block);
        return nullptr;
    }
    player->addRef();
    return player;
}

void CSoundInMemoryStreamPlayer::destroySelf() {
    if (m_player != nullptr) {
        // Mask 0xF covers all four possible tracks, so their files are let go before the player
        // and its memory disappear.
        vxslTrackPlayerStop(m_player, 0xF, 0, 0);
        vxslTrackPlayerRelease(m_player);
    }
    IMemoryAllocator* allocator = m_allocator;
    this->~CSoundInMemoryStreamPlayer();
    allocator->free(this);
}

// The allocator is passed by reference so that the default chosen here reaches the callers, which
// need it to free the set if opening the file fails. The set comes back without a reference and
// with no file open.
CSoundStreamset* CSoundDevice::createStreamSetHead(IInputStream* head, IMemoryAllocator*& allocator) {
    if (head == nullptr)
        return nullptr;
    if (allocator == nullptr)
        allocator = m_allocator;
    if (allocator == nullptr || !allocator->isThreadSafe())
        return nullptr;
    uint8_t fixed[CSoundStreamset::kHeadFixedSize];
    // A short read is refused like a wrong signature, so the words read below come from a complete
    // fixed part.
    if (head->read(fixed, 0, sizeof(fixed)) != sizeof(fixed) || std::memcmp(fixed, "_L1G", 4) != 0 ||
        std::memcmp(fixed + 4, "0000", 4) != 0)
        return nullptr;
    // Only the head is kept: the streams are read from the file. The head must hold the offset
    // table of its stream count and lie inside the file.
    const uint32_t totalSize = readWord(fixed + 8);
    const uint32_t headSize = readWord(fixed + 12);
    // The 4ull makes this 64-bit arithmetic, so a huge stream count gives a huge table end instead
    // of wrapping to a small one. Three streams put the end 12 bytes past the fixed part.
    const uint64_t tableEnd = CSoundStreamset::kHeadFixedSize + 4ull * readWord(fixed + 20);
    // Because the table end is never below the fixed size, this also keeps the subtraction for the
    // remaining bytes from going negative.
    if (headSize < tableEnd || headSize > totalSize)
        return nullptr;
    const size_t objectSize = alignUp(sizeof(CSoundStreamset));
    uint8_t* block =
        static_cast<uint8_t*>(allocator->allocateAligned(objectSize + headSize, kAlignment, kSoundTag));
    if (block == nullptr)
        return nullptr;
    uint8_t* copy = block + objectSize;
    CSoundStreamset* set = new (block) CSoundStreamset(this, allocator, copy);
    std::memcpy(copy, fixed, sizeof(fixed));
    // The fixed part has already been read and copied, so only what follows it is requested. A
    // head with no streams may need no second read.
    const uint64_t rest = headSize - CSoundStreamset::kHeadFixedSize;
    if (rest > 0 && head->read(copy, CSoundStreamset::kHeadFixedSize, rest) != rest) {
        set->~CSoundStreamset();
        allocator->free(block);
        return nullptr;
    }
    return set;
}

CSoundStreamset* CSoundDevice::createStreamSetFromPath(IInputStream* head, const char* path,
                                                       uint32_t sizeHint, IMemoryAllocator* allocator) {
    if (path == nullptr)
        return nullptr;
    CSoundStreamset* set = createStreamSetHead(head, allocator);
    if (set == nullptr)
        return nullptr;
    // On failure the set is destroyed directly, since it has no reference yet. It lies at the
    // start of its block, so freeing it frees the head copy too.
    if (set->getFile()->openEnginePath(path) != 0) {
        set->~CSoundStreamset();
        allocator->free(set);
        return nullptr;
    }
    (void)sizeHint; // the file is opened by path; its size comes from the file itself
    set->addRef();
    return set;
}

CSoundStreamset* CSoundDevice::createStreamSetOverMemory(IInputStream* head, const void* memory, uint64_t size,
                                                         IMemoryAllocator* allocator) {
    if (memory == nullptr)
        return nullptr;
    CSoundStreamset* set = createStreamSetHead(head, allocator);
    if (set == nullptr)
        return nullptr;
    // The size is checked before it is narrowed to 32 bits; otherwise 0x100000000 would be passed
    // on as 0.
    if ((size > 0xFFFFFFFFu ? CVxslStrFile::kBadArgument : set->getFile()->openMemory(memory, uint32_t(size))) != 0) {
        set->~CSoundStreamset();
        allocator->free(set);
        return nullptr;
    }
    set->addRef();
    return set;
}

// The offset counts bytes from the start of the head, not words, and the caller must keep all four
// bytes within the head.
uint32_t CSoundStreamset::word(uint32_t offset) const {
    return readWord(m_head + offset);
}

// The file is closed while the set is still whole; the head copy goes with the block.
void CSoundStreamset::destroySelf() {
    m_file.close();
    IMemoryAllocator* allocator = m_allocator;
    this->~CSoundStreamset();
    allocator->free(this);
}

} // namespace vxgl
