// The engine resources of a wave bank: the header file (".wh2", "_HBW") and the data file (".wb2",
// "_DBW"), each read whole into memory behind its resource object, and the sound-effect manager
// resource that loads them into its group slots. A bank's resources live while a caller or a
// manager slot holds them.
#pragma once

#include <cstdint>

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"
#include "vxsl/soundeffects/SeTypes.h"

class CVxslSeManager;

namespace vxgl {

class CSoundDevice;

// What the two bank files share: the payload behind the object and its size.
class CSoundBankPayload : public CResource {
public:
    CSoundBankPayload(CSoundDevice* device, IMemoryAllocator* allocator) : m_device(device), m_allocator(allocator) {}

    const uint8_t* getPayload() const { return m_payload; }
    uint64_t getPayloadSize() const { return m_payloadSize; }
    CSoundDevice* getDevice() const { return m_device; }
    // Set once by the loader that read the file into the allocation behind the object.
    void attachPayload(uint8_t* payload, uint64_t size) {
        m_payload = payload;
        m_payloadSize = size;
    }
    void destroySelf() override;

protected:
    CSoundDevice* m_device;
    IMemoryAllocator* m_allocator;
    uint8_t* m_payload = nullptr;
    uint64_t m_payloadSize = 0;
};

class CSoundBankHeaderData final : public CSoundBankPayload {
public:
    using CSoundBankPayload::CSoundBankPayload;
};

class CSoundBankData final : public CSoundBankPayload {
public:
    using CSoundBankPayload::CSoundBankPayload;
};

class CSoundEffectManager final : public CResource {
public:
    CSoundEffectManager(CSoundDevice* device, IMemoryAllocator* allocator) : m_device(device), m_allocator(allocator) {}

    CVxslSeManager* getManager() const { return m_manager; }
    const vxsl::impl::se::S_SE_MANAGER_DESC& getDesc() const { return m_desc; }
    // Takes a reference on both resources and loads the bank into the slot (stopping what the slot
    // played first); the resources of the bank it replaces are released afterwards. False (and the
    // new references given back) when the manager refuses the bank.
    bool loadBank(uint32_t group, uint32_t slot, CSoundBankHeaderData* header, CSoundBankData* data);
    // The library's answer (0 on success); a slot it refuses keeps its bank and references.
    int32_t unloadBank(uint32_t group, uint32_t slot);
    void unloadAllBanks();
    // Unloads every bank, releases the manager and frees the allocation.
    void destroySelf() override;

private:
    friend class CSoundDevice;
    // The resources that hold a slot's payloads, found from the payload pointers.
    void slotResources(uint32_t group, uint32_t slot, CSoundBankHeaderData** header, CSoundBankData** data);

    CSoundDevice* m_device;
    IMemoryAllocator* m_allocator;
    CVxslSeManager* m_manager = nullptr;
    vxsl::impl::se::S_SE_MANAGER_DESC m_desc;
};

} // namespace vxgl
