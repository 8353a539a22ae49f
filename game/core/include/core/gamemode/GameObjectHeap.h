// Game objects live in the framework's User heap with the object allocation category; these
// helpers create and destroy them there.
#pragma once

#include <type_traits>
#include <utility>

#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "vxgl/memory/AllocCategory.h"

inline vxgl::IMemoryAllocator* getGameObjectHeap() { return getHeapByKind(ambrix::HEAP_KIND_USER); }

inline vxgl::S_ALLOC_TAG gameObjectTag() {
    vxgl::S_ALLOC_TAG tag;
    tag.category = vxgl::ALLOC_CATEGORY_OBJECT;
    return tag;
}

// Null when the heap does not exist yet or has no room.
template <class T, class... Args>
T* createGameObject(Args&&... args) {
    vxgl::IMemoryAllocator* heap = getGameObjectHeap();
    if (heap == nullptr)
        return nullptr;
    return createObject<T>(heap, gameObjectTag(), std::forward<Args>(args)...);
}

// Destroys an object made by createGameObject. A polymorphic object may be passed through any
// base with a virtual destructor: the block is found from the most derived object, which need not
// start where the base does.
template <class T>
void destroyGameObject(T* object) {
    if (object == nullptr)
        return;
    void* block = object;
    if constexpr (std::is_polymorphic_v<T>)
        block = dynamic_cast<void*>(object);
    object->~T();
    freeMemory(block, getGameObjectHeap());
}
