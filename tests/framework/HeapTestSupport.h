// A small engine system and small framework heaps for tests.
#pragma once

#include <cstdlib>
#include <vector>

#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "vxgl/system/System.h"

namespace testsupport {

// VXGL-System holds a render manager's frame stacks (about 10 MiB for the three).
inline constexpr ambrix::FrameworkHeapSizes kSmallHeapSizes = {
    16 << 20, // VXGL-System
    1 << 20, // System
    1 << 20, // User
    1 << 19, // ScreenLayout
    1 << 19, // Movie
    1 << 19, // Sound
};

// Releases singletons a test program's code makes on first use in the heaps; a program registers
// one per singleton (a static HeapTeardownHook) so that what one test made never outlives the heaps
// it lives in, whatever order the tests run in.
using HeapTeardownFunction = void (*)();
inline std::vector<HeapTeardownFunction>& heapTeardownFunctions() {
    static std::vector<HeapTeardownFunction> functions;
    return functions;
}
struct HeapTeardownHook {
    explicit HeapTeardownHook(HeapTeardownFunction function) { heapTeardownFunctions().push_back(function); }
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
            for (HeapTeardownFunction function : heapTeardownFunctions())
                function();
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
