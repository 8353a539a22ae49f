// The camera library's objects (controllers, shakes, channels, envelopes) live in the framework's
// User heap with the object allocation category.
#pragma once

#include <type_traits>
#include <utility>

#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "vxgl/memory/AllocCategory.h"

// Null when the heap does not exist or has no room (the framework's failure callback has run).
template <class T, class... Args> T* createCameraObject(Args&&... args) {
    vxgl::IMemoryAllocator* heap = getHeapByKind(ambrix::HEAP_KIND_USER);
    if (heap == nullptr)
        return nullptr;
    vxgl::S_ALLOC_TAG tag;
    tag.category = vxgl::ALLOC_CATEGORY_OBJECT;
    return createObject<T>(heap, tag, std::forward<Args>(args)...);
}

// Destroys through any base with a virtual destructor; the block is found from the most derived
// object.
template <class T> void destroyCameraObject(T* object) {
    if (object == nullptr)
        return;
    void* block = object;
    if constexpr (std::is_polymorphic_v<T>)
        block = dynamic_cast<void*>(object);
    object->~T();
    freeMemory(block, getHeapByKind(ambrix::HEAP_KIND_USER));
}
