// The engine system and framework heaps a benchmark of framework code needs, made once per
// process (the first call's sizes win).
#pragma once

#include <cstdint>
#include <cstdlib>

#include "ambrix/memory/Heap.h"
#include "vxgl/system/System.h"

namespace benchsupport {

// A benchmark that reads files through the file device passes its configuration.
inline bool frameworkReady(uint64_t engineBytes, const ambrix::FrameworkHeapSizes& heaps,
                           const vxgl::S_FILE_DEVICE_CONFIG& fileDevice = vxgl::S_FILE_DEVICE_CONFIG(0, 0, 0, 0, 0, 0)) {
    static const bool ready = [&] {
        void* block = std::malloc(engineBytes);
        const vxgl::S_SYSTEM_DESC desc(fileDevice, nullptr);
        if (block == nullptr || vxgl::createSystem(block, engineBytes, &desc) == nullptr)
            return false;
        if (!ambrix::createFrameworkHeaps())
            return false;
        ambrix::allocateHeapMemory(heaps);
        return true;
    }();
    return ready;
}

} // namespace benchsupport
