// An engine system, framework heaps and (when asked) a running resource loader for fuzz targets
// of the framework's readers, made once per process.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "ambrix/resource/ResourceLoader.h"
#include "vxgl/system/System.h"

namespace fuzzsupport {

inline constexpr uint64_t kEngineBytes = 16u << 20;
inline constexpr ambrix::FrameworkHeapSizes kHeapSizes = {
    32u << 20, 4u << 20, 32u << 20, 1u << 20, 1u << 20, 1u << 20,
};

inline void setUpFramework(bool withLoader) {
    static const bool ready = [withLoader] {
        const vxgl::S_SYSTEM_DESC desc{vxgl::S_FILE_DEVICE_CONFIG(0, 0, 0, 0, 0, 0), nullptr};
        if (vxgl::createSystem(std::malloc(kEngineBytes), kEngineBytes, &desc) == nullptr ||
            !ambrix::createFrameworkHeaps())
            return false;
        ambrix::allocateHeapMemory(kHeapSizes);
        setDefaultHeap(nullptr, nullptr, 0);
        return !withLoader || ambrix::initResourceLoader(vxgl::getSystem()->getAllocator(), 5, 64);
    }();
    if (!ready)
        std::abort();
}

} // namespace fuzzsupport
