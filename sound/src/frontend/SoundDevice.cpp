// The engine's sound device, its slot table, the present step, and the factories of its players
// and stream sets.
#include "vxgl/frontend/SoundDevice.h"

#include <atomic>
#include <cstring>
#include <new>
#include <vector>

#include "SoundResourceSupport.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/frontend/SoundStreamPlayer.h"
#include "vxgl/frontend/SoundStreamset.h"
#include "vxgl/system/System.h"
#include "vxsl/streams/CVxslStreamChannel.h"
#include "vxsl/streams/CVxslTrackPlayer.h"
#include "vxsl/calls/SoundCalls.h"

namespace vxgl {

namespace {

constexpr uint8_t kStreamSetMagic[4] = {'_', 'L', '1', 'G'};
constexpr uint8_t kStreamSetVersion[4] = {'0', '0', '0', '0'};

std::atomic<CSoundDevice*> g_devices[CSoundDevice::kSlotCount];

} // namespace

CSoundDevice* createSoundDevice(uint32_t index, const S_SOUND_DEVICE_DESC& desc, IMemoryAllocator* allocator) {
    if (index >= CSoundDevice::kSlotCount)
        return nullptr;
    SystemLockScope scope;
    if (desc.existingDevice != nullptr) {
        g_devices[index].store(desc.existingDevice, std::memory_order_release);
        desc.existingDevice->addRef();
        return desc.existingDevice;
    }
    if (CSoundDevice* existing = g_devices[index].load(std::memory_order_acquire)) {
        existing->addRef();
        return existing;
    }
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    if (allocator == nullptr || !allocator->isThreadSafe())
        return nullptr;

    S_DEVICE_CORE_DESC coreDesc;
    coreDesc.flags = desc.coreFlags;
    coreDesc.deviceIndex = desc.deviceIndex;
    coreDesc.channelCount = desc.channelCount;
    coreDesc.busCount = static_cast<uint8_t>(desc.busCount);
    const size_t coreSize = desc.existingCore == nullptr ? vxslDeviceGetMemorySize(&coreDesc) : 0;
    const size_t objectSize = soundAlign16(sizeof(CSoundDevice));
    void* block = allocator->allocateAligned(objectSize + coreSize, 16, kSoundResourceTag);
    if (block == nullptr)
        return nullptr;
    CSoundDevice* device = new (block) CSoundDevice(static_cast<uint8_t>(index), allocator);
    if (desc.existingCore == nullptr) {
        if (vxslDeviceCreate(&device->m_core, &coreDesc, static_cast<uint8_t*>(block) + objectSize, coreSize) != 0) {
            device->~CSoundDevice();
            allocator->free(block);
            return nullptr;
        }
        device->m_ownsCore = true;
    } else {
        device->m_core = desc.existingCore;
    }
    device->m_streamStart.workSize = CSoundDevice::kStreamWorkSize;
    device->m_streamStart.defaultBus = CSoundDevice::kDefaultOutputBus;
    device->m_trackDesc.defaultBus = CSoundDevice::kDefaultOutputBus;
    device->addRef();
    g_devices[index].store(device, std::memory_order_release);
    return device;
}

CSoundDevice* getSoundDevice(uint32_t index) {
    return index < CSoundDevice::kSlotCount ? g_devices[index].load(std::memory_order_acquire) : nullptr;
}

void presentFrame(CSoundDevice* sound, CDX11GraphicsDevice* graphics) {
    if (sound != nullptr)
        sound->step();
    if (graphics != nullptr && graphics->isDeviceCreated())
        graphics->present();
}

void CSoundDevice::destroySelf() {
    // Releasing the core stops its worker thread.
    if (m_ownsCore)
        vxslDeviceRelease(m_core);
    m_core = nullptr;
    CSoundDevice* self = this;
    g_devices[m_index].compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    IMemoryAllocator* allocator = m_allocator;
    this->~CSoundDevice();
    allocator->free(this);
}

int32_t CSoundDevice::step() {
    return vxslDeviceUpdate(m_core, 0);
}

int32_t CSoundDevice::runWorkerStep(uint32_t mask) {
    return vxslDeviceUpdate(m_core, mask);
}

// ---- players ----

CSoundStreamPlayer* CSoundDevice::createStreamPlayer(IMemoryAllocator* allocator) {
    if (allocator == nullptr)
        allocator = m_allocator;
    const size_t workSize = soundAlign16(m_streamStart.workSize);
    const size_t objectSize = soundAlign16(sizeof(CSoundStreamPlayer));
    const size_t channelSize = soundAlign16(vxslStreamChannelGetMemorySize(&m_streamStart));
    uint8_t* block = static_cast<uint8_t*>(
        allocator->allocateAligned(workSize + objectSize + channelSize, 16, kSoundResourceTag));
    if (block == nullptr)
        return nullptr;
    m_streamStart.workMemory = block;
    CSoundStreamPlayer* player = new (block + workSize) CSoundStreamPlayer(this, allocator, block);
    uint8_t* channelMemory = block + workSize + objectSize;
    std::memset(channelMemory, 0, channelSize);
    if (vxslStreamChannelCreate(&player->m_channel, m_core, &m_streamStart, channelMemory, channelSize) != 0) {
        player->~CSoundStreamPlayer();
        allocator->free(block);
        return nullptr;
    }
    player->addRef();
    return player;
}

void CSoundStreamPlayer::destroySelf() {
    if (m_channel != nullptr) {
        const S_STREAM_STOP stop;
        vxslStreamChannelStop(m_channel, &stop);
        vxslStreamChannelDestroy(m_channel);
    }
    IMemoryAllocator* allocator = m_allocator;
    void* block = m_block;
    this->~CSoundStreamPlayer();
    allocator->free(block);
}

CSoundInMemoryStreamPlayer* CSoundDevice::createInMemoryStreamPlayer(uint32_t trackCount,
                                                                     IMemoryAllocator* allocator) {
    if (allocator == nullptr)
        allocator = m_allocator;
    m_trackDesc.trackCount = trackCount;
    const size_t objectSize = soundAlign16(sizeof(CSoundInMemoryStreamPlayer));
    const size_t playerSize = vxslTrackPlayerGetMemorySize(&m_trackDesc);
    uint8_t* block = static_cast<uint8_t*>(allocator->allocateAligned(objectSize + playerSize, 16, kSoundResourceTag));
    if (block == nullptr)
        return nullptr;
    CSoundInMemoryStreamPlayer* player = new (block) CSoundInMemoryStreamPlayer(this, allocator);
    if (vxslTrackPlayerCreate(&player->m_player, m_core, &m_trackDesc, block + objectSize, playerSize) != 0) {
        player->~CSoundInMemoryStreamPlayer();
        allocator->free(block);
        return nullptr;
    }
    player->addRef();
    return player;
}

void CSoundInMemoryStreamPlayer::destroySelf() {
    if (m_player != nullptr) {
        vxslTrackPlayerStop(m_player, 0xF, 0, 0);
        vxslTrackPlayerDestroy(m_player);
    }
    IMemoryAllocator* allocator = m_allocator;
    this->~CSoundInMemoryStreamPlayer();
    allocator->free(this);
}

// ---- stream sets ----

CSoundStreamset* CSoundDevice::createStreamSet(IInputStream* head, const char* path, const void* memory,
                                               uint64_t memorySize, uint64_t sizeHint, uint64_t openFile,
                                               IMemoryAllocator* allocator) {
    if (head == nullptr)
        return nullptr;
    uint8_t fixed[CSoundStreamset::kHeadFixedSize];
    if (head->read(fixed, 0, sizeof(fixed)) != sizeof(fixed) || std::memcmp(fixed, kStreamSetMagic, 4) != 0 ||
        std::memcmp(fixed + 4, kStreamSetVersion, 4) != 0)
        return nullptr;
    if (allocator == nullptr)
        allocator = m_allocator;
    if (allocator == nullptr || !allocator->isThreadSafe())
        return nullptr;
    // The head must hold the offset table of its count and lie inside the file (64-bit sums).
    const uint64_t totalSize = soundReadWord(fixed + 8);
    const uint64_t headSize = soundReadWord(fixed + 12);
    if (headSize < CSoundStreamset::getStreamSetHeadSize(soundReadWord(fixed + 20)) || totalSize < headSize)
        return nullptr;
    const bool hasSource = path != nullptr || memory != nullptr || openFile != 0;
    const uint64_t kept = hasSource ? headSize : totalSize;
    // What the stream really holds decides the allocation, never the size field alone.
    std::vector<uint8_t> rest;
    if (!soundReadExactly(head, kept - CSoundStreamset::kHeadFixedSize, &rest))
        return nullptr;
    const size_t objectSize = soundAlign16(sizeof(CSoundStreamset));
    uint8_t* block = static_cast<uint8_t*>(allocator->allocateAligned(objectSize + kept, 16, kSoundResourceTag));
    if (block == nullptr)
        return nullptr;
    uint8_t* copy = block + objectSize;
    CSoundStreamset* set = new (block) CSoundStreamset(this, allocator, copy);
    set->m_kept = kept;
    std::memcpy(copy, fixed, sizeof(fixed));
    if (!rest.empty())
        std::memcpy(copy + sizeof(fixed), rest.data(), rest.size());
    CSoundStreamFile* file = set->getFile();
    int32_t opened;
    if (path != nullptr)
        opened = sizeHint != 0 ? file->openPath(path, CSoundStreamFile::kOpenFlagsWithSize,
                                                CSoundStreamFile::kPriorityClass, sizeHint)
                               : file->openFileA(path);
    else if (memory != nullptr)
        opened = memorySize > 0xFFFFFFFFu ? CVxslStrFile::kBadArgument
                                          : file->openMemory(memory, uint32_t(memorySize));
    else if (openFile != 0)
        opened = file->attach(openFile);
    else
        opened = file->openMemory(copy, uint32_t(totalSize));
    if (opened != 0) {
        file->forget();
        set->~CSoundStreamset();
        allocator->free(block);
        return nullptr;
    }
    set->addRef();
    return set;
}

CSoundStreamset* CSoundDevice::createStreamSetInMemory(IInputStream* head, IMemoryAllocator* allocator) {
    return createStreamSet(head, nullptr, nullptr, 0, 0, 0, allocator);
}

CSoundStreamset* CSoundDevice::createStreamSetFromPath(IInputStream* head, const char* path, uint64_t sizeHint,
                                                       IMemoryAllocator* allocator) {
    if (path == nullptr)
        return nullptr;
    return createStreamSet(head, path, nullptr, 0, sizeHint, 0, allocator);
}

CSoundStreamset* CSoundDevice::createStreamSetOverMemory(IInputStream* head, const void* memory, uint64_t size,
                                                         IMemoryAllocator* allocator) {
    if (memory == nullptr)
        return nullptr;
    return createStreamSet(head, nullptr, memory, size, 0, 0, allocator);
}

CSoundStreamset* CSoundDevice::createStreamSetOverFile(IInputStream* head, uint64_t openFile,
                                                       IMemoryAllocator* allocator) {
    if (openFile == 0)
        return nullptr;
    return createStreamSet(head, nullptr, nullptr, 0, 0, openFile, allocator);
}

uint32_t CSoundStreamset::word(uint32_t offset) const {
    return soundReadWord(m_head + offset);
}

void CSoundStreamset::CMySoundStreamFile::onFirstReference() {
    m_set->addRef();
}

void CSoundStreamset::CMySoundStreamFile::onLastRelease() {
    m_set->release();
}

void CSoundStreamset::destroySelf() {
    if (m_file.isAttached())
        m_file.forget();
    else
        m_file.close();
    IMemoryAllocator* allocator = m_allocator;
    this->~CSoundStreamset();
    allocator->free(this);
}

} // namespace vxgl
