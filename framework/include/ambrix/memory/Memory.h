// The allocation calls every other part of the program uses: allocate from a named framework
// heap with a tag, create and destroy objects in a heap, heap check points, the default heap of
// the global operator new, and the framework's allocation-failure callback.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "ambrix/memory/Heap.h"
#include "vxgl/memory/AllocCategory.h"
#include "vxgl/memory/MemoryAllocator.h"

// ---- heaps by kind ----

// The heap of a kind 0 to 6 (kind 0: the engine system's allocator); null for other kinds or
// before the heaps exist.
vxgl::IMemoryAllocator* getHeapByKind(int kind);
// Blocks in use in the heap of a kind; -1 when there is no such heap.
int64_t getHeapAllocationCount(int kind);

void* allocateMemory(uint64_t size, vxgl::IMemoryAllocator* heap, const vxgl::S_ALLOC_TAG& tag);
void* allocateMemoryAligned(uint64_t size, uint64_t alignment, vxgl::IMemoryAllocator* heap,
                            const vxgl::S_ALLOC_TAG& tag);
void freeMemory(void* pointer, vxgl::IMemoryAllocator* heap);

// Allocates from heap and constructs a T there; null when the heap has no room (nothing is
// constructed then). If construction throws, the block is freed and null answered.
template <class T, class... Args>
T* createObject(vxgl::IMemoryAllocator* heap, const vxgl::S_ALLOC_TAG& tag, Args&&... args) {
    void* memory = sizeof(T) > 0 && alignof(T) > 16 ? allocateMemoryAligned(sizeof(T), alignof(T), heap, tag)
                                                    : allocateMemory(sizeof(T), heap, tag);
    if (memory == nullptr)
        return nullptr;
    try {
        return new (memory) T(std::forward<Args>(args)...);
    } catch (...) {
        freeMemory(memory, heap);
        return nullptr;
    }
}

// Runs the destructor and frees into the heap the object came from.
template <class T>
void destroyObject(T* object, vxgl::IMemoryAllocator* heap) {
    if (object == nullptr)
        return;
    object->~T();
    freeMemory(object, heap);
}

// ---- the default heap of the global operator new ----

// Makes heap (with its memory range) the heap of operator new; null clears the record.
void setDefaultHeap(vxgl::IMemoryAllocator* heap, void* memory, uint64_t size);
vxgl::IMemoryAllocator* getDefaultHeap();
// The default heap is being destroyed: operator new goes back to the system allocator, and a
// delete of a block inside the old heap's range does nothing (the memory went with the heap).
void retireDefaultHeap();
// True when pointer lies inside the default heap's memory.
bool isInDefaultHeap(const void* pointer);
// Whether operator new is the framework's replacement, which serves from the default heap. The
// replacement says so as the program starts; programs without it keep the host's allocator.
void setOperatorNewUsesDefaultHeap(bool uses);
bool operatorNewUsesDefaultHeap();
// True when operator new can serve a block of size bytes now: it does not serve from a default
// heap (the host's allocator does), or that heap's largest free block is larger. A failed new
// ends the process, so readers that copy outside data into operator new's heap ask before.
bool defaultHeapCanTake(uint64_t size);
// As defaultHeapCanTake, for more than bytes free in all: room for many smaller blocks.
bool defaultHeapHasFree(uint64_t bytes);

// The heap container storage allocates from.
void setContainerHeap(vxgl::IMemoryAllocator* heap);
vxgl::IMemoryAllocator* getContainerHeap();

// Tag given to the two-argument operator new below: always heap kind 3, category 46. Only for
// use while the heaps exist.
struct UserHeapPlacement {};
inline constexpr UserHeapPlacement kUserHeap{};

// ---- raw blocks held by an owner ----

// A block of raw bytes (category 46) from the heap of a kind, given back when the holder goes or
// takes another. Without framework heaps the block comes from operator new, and only when its
// heap can take it, since a failed new ends the process.
class HeapBytes {
public:
    explicit HeapBytes(int heapKind) : m_kind(heapKind) {}
    ~HeapBytes() { release(); }
    HeapBytes(const HeapBytes&) = delete;
    HeapBytes& operator=(const HeapBytes&) = delete;

    // Size bytes (not cleared); false, with none held, when the heap has no room.
    bool take(uint64_t size) {
        release();
        if (size == 0)
            return false;
        m_heap = getHeapByKind(m_kind);
        if (m_heap != nullptr)
            m_data = static_cast<uint8_t*>(allocateMemory(size, m_heap, vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_RAW}));
        else if (defaultHeapCanTake(size))
            m_data = new (std::nothrow) uint8_t[size_t(size)];
        m_size = m_data != nullptr ? size : 0;
        return m_data != nullptr;
    }
    void release() {
        if (m_data != nullptr && m_heap != nullptr)
            freeMemory(m_data, m_heap);
        else
            delete[] m_data;
        m_data = nullptr;
        m_heap = nullptr;
        m_size = 0;
    }
    uint8_t* data() const { return m_data; }
    uint64_t size() const { return m_size; }
    bool empty() const { return m_data == nullptr; }
    // The heap the block came from; null when it came from operator new or none is held.
    vxgl::IMemoryAllocator* heap() const { return m_heap; }

private:
    int m_kind;
    vxgl::IMemoryAllocator* m_heap = nullptr;
    uint8_t* m_data = nullptr;
    uint64_t m_size = 0;
};

// ---- heap check points ----

inline constexpr int kHeapCheckPointDepth = 8;
// Remembers the bytes in use of a heap kind. Answers false (and records nothing) when eight
// check points are already open or the kind names no heap.
bool pushHeapCheckPoint(int kind);
// Closes the newest check point: the heap's bytes in use now minus those at the push (0 when
// none is open).
int32_t popHeapCheckPoint();

// ---- allocation failures ----

// Stores (a << 2) | (b << 1) | c unless query is true; answers the stored word.
uint32_t setMemoryDiagnosticsFlags(bool a, bool b, bool c, bool query);

// The framework's failure callback: records the last failure. Failures of screen-layout readers
// (category 40) and failures while recording is switched off are ignored; failures of aligned
// allocations also break into the debugger.
class MemoryAllocatorCallBack final : public vxgl::ICMemoryAllocatorCallBack {
public:
    struct Failure {
        uint64_t size = 0;
        uint64_t alignment = 0;
        vxgl::S_ALLOC_TAG tag;
        void* pointer = nullptr;
    };

    void onAllocateFailed(uint64_t size, const vxgl::S_ALLOC_TAG& tag, vxgl::IMemoryAllocator* allocator) override;
    void onAllocateAlignedFailed(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG& tag) override;
    void onReallocateFailed(void* pointer, uint64_t size, const vxgl::S_ALLOC_TAG& tag) override;
    void onReallocateAlignedFailed(void* pointer, uint64_t size, uint64_t alignment,
                                   const vxgl::S_ALLOC_TAG& tag) override;

    const Failure& lastFailure() const { return m_last; }
    // The game switches recording off while it probes how much memory is left.
    static void setRecording(bool enabled);
    static bool isRecording();

    static MemoryAllocatorCallBack& instance();

private:
    bool accepts(const vxgl::S_ALLOC_TAG& tag) const;
    Failure m_last;
};

// No effect: they mark the start and end of a group of allocations (a model load).
inline int beginAllocationScope(int scope) { return scope; }
inline void endAllocationScope() {}

// Allocates from heap kind 3 with category 46. Defined with the replacement of the global
// operator new (which frees such blocks back into their heap), so only programs that link the
// replacement can use it.
void* operator new(std::size_t size, UserHeapPlacement);
void operator delete(void* pointer, UserHeapPlacement) noexcept;
