// The file device's placement in its block and its configuration copy.
#include "vxgl/FileDevice.h"

#include <new>

namespace vxgl {

namespace {

bool hasNegativeCount(const S_FILE_DEVICE_CONFIG& config) {
    return config.requestSlots < 0 || config.mountSlots < 0 || config.blockCacheBytes < 0 ||
           config.discCacheEntries < 0;
}

} // namespace

uint64_t CFileDevice::requiredSize(const S_FILE_DEVICE_CONFIG&) {
    // Room to move the record up to its alignment boundary, then the record.
    return kRecordAlignment - 1 + sizeof(CFileDevice);
}

CFileDevice* CFileDevice::create(void* memory, uint64_t size, const S_FILE_DEVICE_CONFIG& config) {
    if (memory == nullptr || hasNegativeCount(config) || size < requiredSize(config))
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(memory);
    const uintptr_t record = (start + kRecordAlignment - 1) & ~uintptr_t(kRecordAlignment - 1);
    return new (reinterpret_cast<void*>(record)) CFileDevice(memory, config);
}

void* CFileDevice::destroy() {
    void* memory = m_memory;
    this->~CFileDevice();
    return memory;
}

} // namespace vxgl
