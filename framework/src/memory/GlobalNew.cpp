// Replacement of the global operator new and delete. Until the framework binds its default heap
// (heap kind 3), new and delete use the system allocator; afterwards new allocates from that heap
// with category 46, and delete gives a block back to the heap when it lies in the heap's memory
// and to the system allocator otherwise, so objects made before the heaps existed stay valid.
//
// Only the nothrow forms answer null. The throwing forms cannot answer null without breaking
// every new-expression and container, so on failure they report (the heap has already told the
// failure callback) and end the process with a clear message.
#include <cstdio>
#include <cstdlib>
#include <new>

#include "ambrix/memory/Memory.h"
#include "platform/system/Debug.h"
#include "platform/system/SystemAllocations.h"

namespace {

constexpr std::size_t kHeapAlignment = 16;

void* allocateForNew(std::size_t size, std::size_t alignment, vxgl::IMemoryAllocator* heap) {
    // What a system library allocates while it works for the platform layer (the Vulkan driver
    // and validation layer) is the library's: it comes from the system allocator, and delete
    // finds it outside the heap.
    if (heap != nullptr && platform::systemAllocationsOnThisThread())
        heap = nullptr;
    if (heap == nullptr) {
        if (alignment > kHeapAlignment)
            return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
        return std::malloc(size != 0 ? size : 1);
    }
    const vxgl::S_ALLOC_TAG tag{vxgl::ALLOC_CATEGORY_RAW};
    return alignment > kHeapAlignment ? heap->allocateAligned(size, alignment, tag) : heap->allocate(size, tag);
}

[[noreturn]] void outOfMemory(std::size_t size, vxgl::IMemoryAllocator* heap) {
    if (heap == nullptr)
        if (auto* callback = vxgl::getAllocatorFailureCallback())
            callback->onAllocateFailed(size, vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_RAW}, nullptr);
    char message[128];
    std::snprintf(message, sizeof message, "operator new: out of memory (%zu bytes requested); ending the process\n",
                  size);
    platform::OutputDebugStringA(message);
    std::fputs(message, stderr);
    std::abort();
}

// Readers that copy outside data into operator new's heap ask it for room first (a failed new
// ends the process); this tells them the heap is the default one.
[[maybe_unused]] const bool g_announced = [] {
    setOperatorNewUsesDefaultHeap(true);
    return true;
}();

void* newOrDie(std::size_t size, std::size_t alignment, vxgl::IMemoryAllocator* heap) {
    void* pointer = allocateForNew(size, alignment, heap);
    if (pointer == nullptr)
        outOfMemory(size, heap);
    return pointer;
}

void deleteBlock(void* pointer) {
    if (pointer == nullptr)
        return;
    if (!isInDefaultHeap(pointer)) {
        std::free(pointer);
        return;
    }
    // A block of the default heap; once the heap is retired its memory is gone with it.
    if (vxgl::IMemoryAllocator* heap = getDefaultHeap())
        heap->free(pointer);
}

} // namespace

void* operator new(std::size_t size) { return newOrDie(size, 0, getDefaultHeap()); }
void* operator new[](std::size_t size) { return newOrDie(size, 0, getDefaultHeap()); }
void* operator new(std::size_t size, std::align_val_t alignment) {
    return newOrDie(size, std::size_t(alignment), getDefaultHeap());
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return newOrDie(size, std::size_t(alignment), getDefaultHeap());
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocateForNew(size, 0, getDefaultHeap()); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocateForNew(size, 0, getDefaultHeap());
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocateForNew(size, std::size_t(alignment), getDefaultHeap());
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocateForNew(size, std::size_t(alignment), getDefaultHeap());
}

void* operator new(std::size_t size, UserHeapPlacement) {
    // With system-served heaps the User heap is not operator new's default heap, so plain delete
    // would not find the block in it: take it from the system allocator like every other new.
    if (ambrix::usesSystemHeaps())
        return newOrDie(size, 0, nullptr);
    return newOrDie(size, 0, getHeapByKind(ambrix::HEAP_KIND_USER));
}

void operator delete(void* pointer) noexcept { deleteBlock(pointer); }
void operator delete[](void* pointer) noexcept { deleteBlock(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { deleteBlock(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { deleteBlock(pointer); }
void operator delete(void* pointer, std::align_val_t) noexcept { deleteBlock(pointer); }
void operator delete[](void* pointer, std::align_val_t) noexcept { deleteBlock(pointer); }
void operator delete(void* pointer, std::size_t, std::align_val_t) noexcept { deleteBlock(pointer); }
void operator delete[](void* pointer, std::size_t, std::align_val_t) noexcept { deleteBlock(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { deleteBlock(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { deleteBlock(pointer); }
void operator delete(void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { deleteBlock(pointer); }
void operator delete[](void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { deleteBlock(pointer); }

void operator delete(void* pointer, UserHeapPlacement) noexcept { deleteBlock(pointer); }
