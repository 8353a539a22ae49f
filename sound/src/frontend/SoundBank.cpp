// The engine's wave bank resources and the sound-effect manager resource over the sound library's
// manager.
#include "vxgl/frontend/SoundBank.h"

#include <cstring>
#include <new>
#include <vector>

#include "SoundResourceSupport.h"
#include "vxgl/frontend/SoundDevice.h"
#include "vxsl/calls/SoundCalls.h"

namespace vxgl {

namespace {

constexpr uint32_t kBankFixedHead = 12;
constexpr uint8_t kBankHeaderMagic[4] = {'_', 'H', 'B', 'W'};
constexpr uint8_t kBankDataMagic[4] = {'_', 'D', 'B', 'W'};
constexpr uint8_t kBankVersion[4] = {'0', '0', '0', '0'};

// Both bank resources keep their payload at this distance from their start, so a payload
// pointer leads back to its resource.
constexpr size_t kBankPayloadOffset = soundAlign16(sizeof(CSoundBankData));
static_assert(sizeof(CSoundBankData) == sizeof(CSoundBankHeaderData));

template <class Resource>
Resource* loadBankFile(CSoundDevice* device, IInputStream* stream, IMemoryAllocator* allocator,
                       const uint8_t (&magic)[4], uint64_t roundTo) {
    if (stream == nullptr || allocator == nullptr)
        return nullptr;
    uint8_t head[kBankFixedHead];
    if (stream->read(head, 0, sizeof head) != sizeof head || std::memcmp(head, magic, 4) != 0 ||
        std::memcmp(head + 4, kBankVersion, 4) != 0)
        return nullptr;
    const uint32_t total = soundReadWord(head + 8);
    if (total < kBankFixedHead)
        return nullptr;
    const uint64_t payloadSize = total - kBankFixedHead;
    std::vector<uint8_t> payload;
    if (!soundReadExactly(stream, payloadSize, &payload))
        return nullptr;
    const uint64_t room = (payloadSize + roundTo - 1) / roundTo * roundTo;
    uint8_t* block =
        static_cast<uint8_t*>(allocator->allocateAligned(kBankPayloadOffset + room, 16, kSoundResourceTag));
    if (block == nullptr)
        return nullptr;
    Resource* resource = new (block) Resource(device, allocator);
    uint8_t* at = block + kBankPayloadOffset;
    resource->attachPayload(at, payloadSize);
    if (payloadSize > 0)
        std::memcpy(at, payload.data(), size_t(payloadSize));
    std::memset(at + payloadSize, 0, size_t(room - payloadSize));
    resource->addRef();
    return resource;
}

CSoundBankPayload* resourceOfPayload(const void* payload) {
    if (payload == nullptr)
        return nullptr;
    return reinterpret_cast<CSoundBankPayload*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(payload)) -
                                                kBankPayloadOffset);
}

} // namespace

void CSoundBankPayload::destroySelf() {
    IMemoryAllocator* allocator = m_allocator;
    this->~CSoundBankPayload();
    allocator->free(this);
}

CSoundBankHeaderData* CSoundDevice::loadBankHeader(IInputStream* stream, IMemoryAllocator* allocator) {
    return loadBankFile<CSoundBankHeaderData>(this, stream, allocator != nullptr ? allocator : m_allocator,
                                              kBankHeaderMagic, 1);
}

CSoundBankData* CSoundDevice::loadBankData(IInputStream* stream, IMemoryAllocator* allocator) {
    return loadBankFile<CSoundBankData>(this, stream, allocator != nullptr ? allocator : m_allocator,
                                        kBankDataMagic, 8);
}

CSoundEffectManager* CSoundDevice::createSoundEffectManager(const vxsl::impl::se::S_SE_MANAGER_DESC& desc,
                                                            IMemoryAllocator* allocator) {
    if (allocator == nullptr)
        allocator = m_allocator;
    const size_t objectSize = soundAlign16(sizeof(CSoundEffectManager));
    const size_t managerSize = vxslSeManagerGetMemorySize(&desc);
    uint8_t* block = static_cast<uint8_t*>(allocator->allocateAligned(objectSize + managerSize, 16, kSoundResourceTag));
    if (block == nullptr)
        return nullptr;
    CSoundEffectManager* resource = new (block) CSoundEffectManager(this, allocator);
    if (vxslSeManagerCreate(&resource->m_manager, m_core, &desc, block + objectSize, managerSize) != 0) {
        resource->~CSoundEffectManager();
        allocator->free(block);
        return nullptr;
    }
    resource->m_desc = desc;
    resource->addRef();
    return resource;
}

void CSoundEffectManager::slotResources(uint32_t group, uint32_t slot, CSoundBankHeaderData** header,
                                        CSoundBankData** data) {
    const void* headerPayload = nullptr;
    const void* dataPayload = nullptr;
    if (vxslSeManagerGetBankPointers(m_manager, group, slot, &headerPayload, &dataPayload) != 0)
        headerPayload = dataPayload = nullptr;
    *header = static_cast<CSoundBankHeaderData*>(resourceOfPayload(headerPayload));
    *data = static_cast<CSoundBankData*>(resourceOfPayload(dataPayload));
}

bool CSoundEffectManager::loadBank(uint32_t group, uint32_t slot, CSoundBankHeaderData* header,
                                   CSoundBankData* data) {
    if (header == nullptr || data == nullptr)
        return false;
    CSoundBankHeaderData* oldHeader = nullptr;
    CSoundBankData* oldData = nullptr;
    slotResources(group, slot, &oldHeader, &oldData);
    header->addRef();
    data->addRef();
    // The manager unloads the slot first and waits until no voice reads it, so the old payloads
    // are free to go once this returns.
    const int32_t result = vxslSeManagerLoadBank(m_manager, group, slot, header->getPayload(),
                                                 size_t(header->getPayloadSize()), data->getPayload(),
                                                 size_t(data->getPayloadSize()));
    CSoundBankHeaderData* nowHeader = nullptr;
    CSoundBankData* nowData = nullptr;
    slotResources(group, slot, &nowHeader, &nowData);
    if (oldHeader != nullptr && oldHeader != nowHeader)
        oldHeader->release();
    if (oldData != nullptr && oldData != nowData)
        oldData->release();
    if (result != 0) {
        header->release();
        data->release();
        return false;
    }
    return true;
}

int32_t CSoundEffectManager::unloadBank(uint32_t group, uint32_t slot) {
    CSoundBankHeaderData* header = nullptr;
    CSoundBankData* data = nullptr;
    slotResources(group, slot, &header, &data);
    const int32_t answer = vxslSeManagerUnloadBank(m_manager, group, slot);
    // A slot the library keeps (its voices did not let go in time) keeps its payloads.
    if (answer != 0)
        return answer;
    if (header != nullptr)
        header->release();
    if (data != nullptr)
        data->release();
    return 0;
}

void CSoundEffectManager::unloadAllBanks() {
    for (uint32_t group = 0; group < m_desc.groupCount; ++group)
        for (uint32_t slot = 0; slot < m_desc.slotsPerGroup; ++slot)
            unloadBank(group, slot);
}

void CSoundEffectManager::destroySelf() {
    unloadAllBanks();
    vxslSeManagerRelease(m_manager);
    m_manager = nullptr;
    IMemoryAllocator* allocator = m_allocator;
    this->~CSoundEffectManager();
    allocator->free(this);
}

} // namespace vxgl
