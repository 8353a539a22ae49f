// Where the data-table singletons live: the framework's User heap with the object allocation
// category when the heaps exist, the runtime library otherwise (tools and tests that run without
// the framework). The holder remembers which, so a table is freed where it came from even when
// the heaps appear or go in between. Private to this library.
#pragma once

#include <new>

#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "vxgl/memory/AllocCategory.h"

template <class T>
class DataTableHolder {
public:
    // The table, created on the first call; null only when no memory is left.
    T* get() {
        if (m_object == nullptr) {
            m_heap = getHeapByKind(ambrix::HEAP_KIND_USER);
            if (m_heap != nullptr) {
                vxgl::S_ALLOC_TAG tag;
                tag.category = vxgl::ALLOC_CATEGORY_OBJECT;
                m_object = createObject<T>(m_heap, tag);
            } else {
                m_object = new (std::nothrow) T();
            }
        }
        return m_object;
    }
    T* peek() const { return m_object; }
    void release() {
        if (m_object == nullptr)
            return;
        if (m_heap != nullptr)
            destroyObject(m_object, m_heap);
        else
            delete m_object;
        m_object = nullptr;
        m_heap = nullptr;
    }

private:
    T* m_object = nullptr;
    vxgl::IMemoryAllocator* m_heap = nullptr;
};
