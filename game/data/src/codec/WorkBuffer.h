// Scratch memory of the codec: from the framework's User heap when the heaps exist, otherwise
// from the runtime library, freed on destruction. Private to this library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "vxgl/memory/AllocCategory.h"

class WorkBuffer {
public:
    WorkBuffer() = default;
    ~WorkBuffer() { release(); }
    WorkBuffer(const WorkBuffer&) = delete;
    WorkBuffer& operator=(const WorkBuffer&) = delete;

    // category: vxgl::ALLOC_CATEGORY_OBJECT for the token coder, ALLOC_CATEGORY_RAW for the rest.
    bool allocate(size_t size, int16_t category) {
        release();
        if (size == 0)
            size = 1;
        m_heap = getHeapByKind(ambrix::HEAP_KIND_USER);
        void* memory = m_heap != nullptr ? allocateMemory(size, m_heap, vxgl::S_ALLOC_TAG{category, 0, nullptr})
                                         : std::malloc(size);
        m_data = static_cast<uint8_t*>(memory);
        return m_data != nullptr;
    }

    void release() {
        if (m_data != nullptr) {
            if (m_heap != nullptr)
                freeMemory(m_data, m_heap);
            else
                std::free(m_data);
        }
        m_data = nullptr;
        m_heap = nullptr;
    }

    uint8_t* data() { return m_data; }
    template <class T>
    T* as() {
        return reinterpret_cast<T*>(m_data);
    }

private:
    uint8_t* m_data = nullptr;
    vxgl::IMemoryAllocator* m_heap = nullptr;
};
