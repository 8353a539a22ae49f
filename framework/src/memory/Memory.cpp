// Allocation from the framework heaps, the default heap record of operator new, heap check
// points and the framework's allocation-failure callback.
#include "ambrix/memory/Memory.h"

#include <atomic>

#include "platform/system/Debug.h"

void* allocateMemory(uint64_t size, vxgl::IMemoryAllocator* heap, const vxgl::S_ALLOC_TAG& tag) {
    return heap != nullptr ? heap->allocate(size, tag) : nullptr;
}

void* allocateMemoryAligned(uint64_t size, uint64_t alignment, vxgl::IMemoryAllocator* heap,
                            const vxgl::S_ALLOC_TAG& tag) {
    return heap != nullptr ? heap->allocateAligned(size, alignment, tag) : nullptr;
}

void freeMemory(void* pointer, vxgl::IMemoryAllocator* heap) {
    if (heap != nullptr)
        heap->free(pointer);
}

// A result of -1 means there is no heap of this kind, while 0 is a heap with no blocks in use.
int64_t getHeapAllocationCount(int kind) {
    vxgl::IMemoryAllocator* heap = getHeapByKind(kind);
    return heap != nullptr ? heap->getUsedBlockCount() : -1;
}

// ---- default heap and container heap ----

namespace {

// Constant-initialised, so operator new can read it before any constructor of the program runs.
struct DefaultHeapRecord {
    std::atomic<vxgl::IMemoryAllocator*> heap{nullptr};
    std::atomic<const uint8_t*> begin{nullptr};
    std::atomic<const uint8_t*> end{nullptr};
};
constinit DefaultHeapRecord g_defaultHeap;
constinit std::atomic<vxgl::IMemoryAllocator*> g_containerHeap{nullptr};
constinit std::atomic<bool> g_operatorNewUsesDefaultHeap{false};

} // namespace

// Publishes the range isInDefaultHeap tests and the heap getDefaultHeap answers. A null heap also
// empties the range; a null memory keeps the heap but leaves an empty range, so no pointer counts
// as inside. The end is exclusive: memory at 0x1000 with size 0x200 covers 0x1000 to 0x11FF.
void setDefaultHeap(vxgl::IMemoryAllocator* heap, void* memory, uint64_t size) {
    auto* begin = static_cast<const uint8_t*>(memory);
    g_defaultHeap.begin.store(heap != nullptr ? begin : nullptr);
    g_defaultHeap.end.store(heap != nullptr && begin != nullptr ? begin + size : nullptr);
    g_defaultHeap.heap.store(heap);
}

// Drops the heap pointer but leaves the range, so isInDefaultHeap still recognises blocks handed
// out earlier while getDefaultHeap already answers null.
void retireDefaultHeap() { g_defaultHeap.heap.store(nullptr); }

vxgl::IMemoryAllocator* getDefaultHeap() { return g_defaultHeap.heap.load(std::memory_order_relaxed); }

void setOperatorNewUsesDefaultHeap(bool uses) {
    g_operatorNewUsesDefaultHeap.store(uses);
}
bool operatorNewUsesDefaultHeap() {
    return g_operatorNewUsesDefaultHeap.load();
}

bool defaultHeapCanTake(uint64_t size) {
    vxgl::IMemoryAllocator* heap = getDefaultHeap();
    // True also when operator new does not use the default heap or none is set, because the heap
    // then sets no limit. The comparison is strict: with a largest free size of 256, a request of
    // 256 is refused and 255 passes.
    return !operatorNewUsesDefaultHeap() || heap == nullptr || heap->getLargestFreeSize() > size;
}

bool defaultHeapHasFree(uint64_t bytes) {
    vxgl::IMemoryAllocator* heap = getDefaultHeap();
    if (!operatorNewUsesDefaultHeap() || heap == nullptr)
        return true;
    const uint64_t total = heap->getTotalSize();
    const uint64_t used = heap->getUsedSize();
    // Testing used < total first keeps the unsigned subtraction from wrapping. With 100 in total
    // and 90 used, 9 bytes pass and 10 do not.
    return used < total && total - used > bytes;
}

bool isInDefaultHeap(const void* pointer) {
    auto* address = static_cast<const uint8_t*>(pointer);
    // With both bounds null the second comparison fails for every address, null included.
    return address >= g_defaultHeap.begin.load(std::memory_order_relaxed) &&
           address < g_defaultHeap.end.load(std::memory_order_relaxed);
}

void setContainerHeap(vxgl::IMemoryAllocator* heap) { g_containerHeap.store(heap); }
vxgl::IMemoryAllocator* getContainerHeap() { return g_containerHeap.load(); }

// ---- check points ----

namespace {

// Entries pack the bytes in use at the push (high 32 bits) and the heap kind (low 32 bits).
// Used from the game thread only.
uint64_t g_checkPoints[kHeapCheckPointDepth];
// Doubles as the index of the next entry to write, so the newest check point is at count - 1.
int16_t g_checkPointCount = 0;

} // namespace

bool pushHeapCheckPoint(int kind) {
    vxgl::IMemoryAllocator* heap = getHeapByKind(kind);
    // Nothing is pushed on false, so a caller must pop only after a push that answered true, or it
    // takes another caller's entry.
    if (heap == nullptr || g_checkPointCount >= kHeapCheckPointDepth)
        return false;
    // The cast to uint32_t stops a negative kind from sign-extending into the high half. With
    // 0x1000 bytes used and kind 2 the entry is 0x0000100000000002; usage bits above the low 32
    // are shifted out.
    g_checkPoints[g_checkPointCount++] = (heap->getUsedSize() << 32) | uint32_t(kind);
    return true;
}

// Answers how far the heap's usage has moved since the matching push, positive for growth. An
// empty stack and a heap that no longer exists both give 0, and in the latter case the entry is
// still consumed.
int32_t popHeapCheckPoint() {
    if (g_checkPointCount <= 0)
        return 0;
    const uint64_t entry = g_checkPoints[--g_checkPointCount];
    vxgl::IMemoryAllocator* heap = getHeapByKind(int(uint32_t(entry)));
    // Both sides are cut to 32 bits, so the difference survives a wrap as long as it fits int32_t:
    // 0x1000 at the push and 0x0F00 now gives -256.
    return heap != nullptr ? int32_t(uint32_t(heap->getUsedSize()) - uint32_t(entry >> 32)) : 0;
}

// ---- diagnostics flags and the failure callback ----

namespace {

std::atomic<uint32_t> g_diagnosticsFlags{0};
std::atomic<bool> g_recordFailures{true};

} // namespace

// With query set the three flags are ignored and the stored value is just read back. Otherwise a,
// b and c become bits 2, 1 and 0, so true, false, true stores and returns 5.
uint32_t setMemoryDiagnosticsFlags(bool a, bool b, bool c, bool query) {
    if (!query)
        g_diagnosticsFlags.store((uint32_t(a) << 2) | (uint32_t(b) << 1) | uint32_t(c));
    return g_diagnosticsFlags.load();
}

// Failures tagged for the layout reader are dropped even while recording is on.
bool MemoryAllocatorCallBack::accepts(const vxgl::S_ALLOC_TAG& tag) const {
    return tag.category != vxgl::ALLOC_CATEGORY_LAYOUT_READER && g_recordFailures.load();
}

void MemoryAllocatorCallBack::onAllocateFailed(uint64_t size, const vxgl::S_ALLOC_TAG& tag,
                                               vxgl::IMemoryAllocator*) {
    if (!accepts(tag))
        return;
    m_last.size = size;
    m_last.tag = tag;
}

void MemoryAllocatorCallBack::onAllocateAlignedFailed(uint64_t size, uint64_t alignment,
                                                      const vxgl::S_ALLOC_TAG& tag) {
    if (!accepts(tag))
        return;
    m_last.size = size;
    m_last.alignment = alignment;
    m_last.tag = tag;
    // Comes after the record is filled, so m_last can be inspected at the break. The two callbacks
    // without an alignment record and return without breaking.
    platform::DebugBreak();
}

void MemoryAllocatorCallBack::onReallocateFailed(void* pointer, uint64_t size, const vxgl::S_ALLOC_TAG& tag) {
    if (!accepts(tag))
        return;
    m_last.pointer = pointer;
    m_last.size = size;
    m_last.tag = tag;
}

void MemoryAllocatorCallBack::onReallocateAlignedFailed(void* pointer, uint64_t size, uint64_t alignment,
                                                        const vxgl::S_ALLOC_TAG& tag) {
    if (!accepts(tag))
        return;
    m_last.pointer = pointer;
    m_last.size = size;
    m_last.alignment = alignment;
    m_last.tag = tag;
    platform::DebugBreak();
}

void MemoryAllocatorCallBack::setRecording(bool enabled) { g_recordFailures.store(enabled); }
bool MemoryAllocatorCallBack::isRecording() { return g_recordFailures.load(); }

MemoryAllocatorCallBack& MemoryAllocatorCallBack::instance() {
    static MemoryAllocatorCallBack callback;
    return callback;
}
