// A small engine system and small framework heaps for tests.
#pragma once

#include <cstdlib>

#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "vxgl/system/System.h"

namespace testsupport {

inline constexpr ambrix::FrameworkHeapSizes kSmallHeapSizes = {
    1 << 20, // VXGL-System
    1 << 20, // System
    1 << 20, // User
    1 << 19, // ScreenLayout
    1 << 19, // Movie
    1 << 19, // Sound
};

// Creates the engine system over a small engine block, the six heaps and their memory; undoes it
// all on destruction. Operator new is not routed to the User heap (these programs keep the host's
// allocator), so the default heap record is cleared again.
class SmallFrameworkHeaps {
public:
    // With a file device configuration the engine system can read files (through "ROOT:" and
    // the other aliases the test registers).
    explicit SmallFrameworkHeaps(const ambrix::FrameworkHeapSizes& sizes = kSmallHeapSizes,
                                 const vxgl::S_FILE_DEVICE_CONFIG* fileDevice = nullptr) {
        m_engineBlock = std::malloc(kEngineBlockBytes);
        if (fileDevice != nullptr) {
            const vxgl::S_SYSTEM_DESC desc(*fileDevice, nullptr);
            m_system = vxgl::createSystem(m_engineBlock, kEngineBlockBytes, &desc);
        } else {
            m_system = vxgl::createSystem(m_engineBlock, kEngineBlockBytes, nullptr);
        }
        m_created = m_system != nullptr && ambrix::createFrameworkHeaps();
        if (m_created)
            ambrix::allocateHeapMemory(sizes);
    }
    ~SmallFrameworkHeaps() {
        if (m_created) {
            ambrix::freeHeapMemory();
            setDefaultHeap(nullptr, nullptr, 0);
            ambrix::destroyFrameworkHeaps();
        }
        if (m_system != nullptr)
            m_system->release();
        std::free(m_engineBlock);
    }
    bool ok() const { return m_created; }

    static constexpr uint64_t kEngineBlockBytes = 4 << 20;

private:
    void* m_engineBlock = nullptr;
    vxgl::CDX11System* m_system = nullptr;
    bool m_created = false;
};

} // namespace testsupport
