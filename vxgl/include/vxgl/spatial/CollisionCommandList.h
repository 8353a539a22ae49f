// Deferred narrow-phase work: records of one fixed size, each with its own function, pushed during
// a broad-phase update and run later in one go (serially, in up to 12 chunks on a caller's task
// queue, or on OpenMP threads). The functions write their results into their own records, which
// are then read back one by one.
#pragma once

#include <atomic>
#include <cstdint>

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/SpinLock.h"

namespace vxgl {

class IStandardTaskQueue;

using CollisionCommandFunction = void (*)(void* record);

// What a caller hands to push; the shape kinds ride along for the caller's own use.
struct S_COLLISION_COMMAND {
    const void* payload = nullptr;
    CollisionCommandFunction function = nullptr;
    uint64_t growthRequest = 0;
    uint64_t growthStep = 0;
    uint8_t kindA = 0;
    uint8_t kindB = 0;
};

class CCollisionCommandList {
public:
    static constexpr uint64_t kMaxChunks = 12;
    static constexpr int16_t kAllocCategory = 17;

    explicit CCollisionCommandList(uint64_t recordSize = 0) : m_recordSize(recordSize) {}
    ~CCollisionCommandList() { clear(); }
    CCollisionCommandList(const CCollisionCommandList&) = delete;
    CCollisionCommandList& operator=(const CCollisionCommandList&) = delete;

    bool init(IMemoryAllocator* allocator, uint64_t recordSize);
    // Copies recordSize bytes of the payload behind the records held; grows first when full. False,
    // with nothing added, when the storage cannot grow.
    bool push(const S_COLLISION_COMMAND& request, float factor);
    // The next record once the last run covered every record; null before that or at the end.
    void* takeNext();
    void rewind();
    void runSerial();
    // False when the chunk tasks could not be allocated (nothing ran).
    bool runTasks(IStandardTaskQueue* queue);
    void runParallel();
    void markExecuted(bool flag);
    // Sets the count to 0 under the lock; the storage stays.
    void resetCount();
    // Frees the storage.
    void clear();

    uint64_t count() const { return m_count; }
    uint64_t executed() const { return m_executed.load(std::memory_order_acquire); }
    uint64_t capacity() const { return m_capacity; }
    uint64_t recordSize() const { return m_recordSize; }
    void* record(uint64_t index) const { return m_records + index * m_recordSize; }
    // Chunk sizes of the last task run, for callers that check the split.
    static uint64_t chunkSize(uint64_t count) { return (count + kMaxChunks - 1) / kMaxChunks; }

private:
    class ChunkTask;

    bool grow(uint64_t request, uint64_t step);

    uint64_t m_count = 0;
    std::atomic<uint64_t> m_executed{0};
    uint64_t m_readCursor = 0;
    uint64_t m_recordSize;
    uint64_t m_capacity = 0;
    uint32_t m_threadCount = 1;
    CollisionCommandFunction* m_functions = nullptr;
    uint8_t* m_records = nullptr;
    IMemoryAllocator* m_allocator = nullptr;
    SpinLock m_lock{-1, 0};
};

} // namespace vxgl
