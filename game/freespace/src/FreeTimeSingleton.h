// Where the free-time tables live: the framework's User heap with the object allocation category
// when the heaps exist, the runtime library otherwise (tools and tests without the framework). The
// holder remembers which, so a table is freed where it came from. Private to this library.
#pragma once

#include <new>

#include "core/gamemode/GameObjectHeap.h"

template <class T>
class FreeTimeSingleton {
public:
    T* get() {
        if (m_object == nullptr) {
            m_heap = getGameObjectHeap();
            m_object = m_heap != nullptr ? createObject<T>(m_heap, gameObjectTag()) : new (std::nothrow) T();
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
