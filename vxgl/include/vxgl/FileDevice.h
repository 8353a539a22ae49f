// The engine's file device as far as the engine system needs it: sized from its configuration,
// placed in a block the system allocates, and handing that block back when destroyed. The mount
// table, the path operations, the request records and the drive workers come with the file
// device itself and will live here.
#pragma once

#include "vxgl/System.h"

#include <cstdint>

namespace vxgl {

class CFileDevice {
public:
    // The device record starts at the first boundary of this many bytes inside its block.
    static constexpr uint64_t kRecordAlignment = 64;

    // Bytes a block must have to hold a device for config.
    static uint64_t requiredSize(const S_FILE_DEVICE_CONFIG& config);
    // Constructs a device inside [memory, memory + size) and keeps a copy of config. Answers null
    // when the block is missing or too small, or when config has a negative count or size.
    static CFileDevice* create(void* memory, uint64_t size, const S_FILE_DEVICE_CONFIG& config);

    // Tears the device down; answers the block it was created in, for the caller to free.
    void* destroy();

    const S_FILE_DEVICE_CONFIG& getConfig() const { return m_config; }
    void* getMemory() const { return m_memory; }

private:
    CFileDevice(void* memory, const S_FILE_DEVICE_CONFIG& config) : m_config(config), m_memory(memory) {}
    ~CFileDevice() = default;
    CFileDevice(const CFileDevice&) = delete;
    CFileDevice& operator=(const CFileDevice&) = delete;

    S_FILE_DEVICE_CONFIG m_config;
    void* m_memory;
};

} // namespace vxgl
