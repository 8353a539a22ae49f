// Storage, growth and the three ways of running a collision command list.
#include "vxgl/spatial/CollisionCommandList.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "vxgl/system/StandardTask.h"

#if defined(VXGL_HAS_OPENMP)
#include <omp.h>
#endif

namespace vxgl {

// Stores commands as fixed-size records beside a table of function pointers, and runs them in
// order, through a task queue or with OpenMP. push appends under the spin lock and calls grow when
// the slots run out. A run calls each non-null function with the address of its record, then
// raises m_executed to m_count; takeNext hands out records only once that level is reached, so the
// order is push, run, read. A ChunkTask covers one contiguous range for runTasks and points into
// the list's block without owning it, so the block must not move while tasks run.
class CCollisionCommandList::ChunkTask final : public IStandardTask {
public:
    ChunkTask(uint64_t count, uint8_t* first, uint64_t recordSize, CollisionCommandFunction* functions)
        : m_count(count), m_first(first), m_recordSize(recordSize), m_functions(functions) {}
    void execute() override {
        for (uint64_t i = 0; i < m_count; ++i)
            if (m_functions[i] != nullptr)
                m_functions[i](m_first + i * m_recordSize);
    }

private:
    uint64_t m_count;
    uint8_t* m_first;
    uint64_t m_recordSize;
    CollisionCommandFunction* m_functions;
};

// A recordSize of 0 keeps the size already set. The size must not change while records are stored,
// since every record address is computed from it.
bool CCollisionCommandList::init(IMemoryAllocator* allocator, uint64_t recordSize) {
    m_allocator = allocator;
    if (recordSize != 0)
        m_recordSize = recordSize;
#if defined(VXGL_HAS_OPENMP)
    m_threadCount = uint32_t(std::max(1, omp_get_num_procs()));
#endif
    return true;
}

// Moves the list to a larger block with room for at least one more command. The request only sets
// the first capacity; later calls add whole steps. With request 100 and step 50 the first capacity
// is 100, and the 101st push raises it to 150. If the allocation fails, the old block and its
// contents stay as they were.
bool CCollisionCommandList::grow(uint64_t request, uint64_t step) {
    if (m_allocator == nullptr || m_recordSize == 0)
        return false;
    // A step of 0 would never reach the count; it counts as 1.
    if (step == 0)
        step = 1;
    uint64_t capacity = m_capacity != 0 ? m_capacity : std::max(request, step);
    while (capacity < m_count + 1)
        capacity += step;
    S_ALLOC_TAG tag;
    tag.category = kAllocCategory;
    auto* block = static_cast<uint8_t*>(
        m_allocator->allocateAligned(capacity * (m_recordSize + sizeof(CollisionCommandFunction)), 16, tag));
    if (block == nullptr)
        return false;
    // One allocation holds the records followed by the function table, so the table's start
    // depends on the capacity, and freeing m_records releases both.
    auto* functions = reinterpret_cast<CollisionCommandFunction*>(block + capacity * m_recordSize);
    std::fill(functions, functions + capacity, nullptr);
    if (m_records != nullptr) {
        std::memcpy(block, m_records, m_capacity * m_recordSize);
        std::memcpy(functions, m_functions, m_capacity * sizeof(CollisionCommandFunction));
        m_allocator->free(m_records);
    }
    m_records = block;
    m_functions = functions;
    m_capacity = capacity;
    return true;
}

bool CCollisionCommandList::push(const S_COLLISION_COMMAND& request, float factor) {
    SpinLockGuard guard(&m_lock);
    if (m_count >= m_capacity) {
        const float scaled = float(request.growthRequest) * factor;
        // A negative or NaN product becomes 0 before the conversion to unsigned; grow then starts
        // from the step alone.
        const uint64_t wanted = scaled > 0.0f ? uint64_t(scaled) : 0;
        if (!grow(wanted, request.growthStep))
            return false;
    }
    // A null function leaves the slot's entry alone: null in a slot fresh from grow, or the
    // earlier command's function in a slot reused after resetCount.
    if (request.function != nullptr)
        m_functions[m_count] = request.function;
    if (request.payload != nullptr)
        std::memcpy(m_records + m_count * m_recordSize, request.payload, m_recordSize);
    ++m_count;
    return true;
}

// Records come out in push order. The pointer leads into the list's own block, so a push that
// grows the list, or clear, invalidates it.
void* CCollisionCommandList::takeNext() {
    SpinLockGuard guard(&m_lock);
    if (executed() < m_count || m_readCursor >= m_count)
        return nullptr;
    return m_records + m_readCursor++ * m_recordSize;
}

void CCollisionCommandList::rewind() {
    SpinLockGuard guard(&m_lock);
    m_readCursor = 0;
}

void CCollisionCommandList::runSerial() {
    // Dropping to 0 first makes takeNext return null until the whole run is done.
    m_executed.store(0, std::memory_order_release);
    if (m_functions == nullptr)
        return;
    for (uint64_t i = 0; i < m_count; ++i)
        if (m_functions[i] != nullptr)
            m_functions[i](m_records + i * m_recordSize);
    m_executed.store(m_count, std::memory_order_release);
}

bool CCollisionCommandList::runTasks(IStandardTaskQueue* queue) {
    SpinLockGuard guard(&m_lock);
    m_executed.store(0, std::memory_order_release);
    if (m_functions == nullptr)
        return true;
    const uint64_t chunkCount = std::min(m_count, kMaxChunks);
    if (chunkCount == 0) {
        m_executed.store(m_count, std::memory_order_release);
        return true;
    }
    if (m_allocator == nullptr)
        return false;
    S_ALLOC_TAG tag;
    tag.category = kAllocCategory;
    auto* tasks = static_cast<ChunkTask*>(m_allocator->allocateAligned(chunkCount * sizeof(ChunkTask), 16, tag));
    if (tasks == nullptr)
        return false;
    const uint64_t per = chunkSize(m_count);
    // Every chunk is pushed, even one without commands, so the pushes match the number announced
    // here.
    queue->begin(chunkCount);
    for (uint64_t c = 0; c < chunkCount; ++c) {
        // Both ends are clamped to m_count. With 10 commands and a chunk size of 4, chunk 2 covers
        // commands 8 and 9, and chunk 3 would be empty.
        const uint64_t first = std::min(m_count, c * per);
        const uint64_t end = std::min(m_count, first + per);
        auto* task = new (&tasks[c]) ChunkTask(end - first, m_records + first * m_recordSize, m_recordSize,
                                                m_functions + first);
        queue->push(task);
    }
    // The queue was given raw pointers into the tasks array, so the tasks may be destroyed and
    // freed only after this wait.
    queue->wait();
    for (uint64_t c = 0; c < chunkCount; ++c)
        tasks[c].~ChunkTask();
    m_allocator->free(tasks);
    m_executed.store(m_count, std::memory_order_release);
    return true;
}

void CCollisionCommandList::runParallel() {
    SpinLockGuard guard(&m_lock);
    m_executed.store(0, std::memory_order_release);
    if (m_functions == nullptr)
        return;
    // Signed, because older OpenMP implementations accept only signed loop variables.
    const int64_t count = int64_t(m_count);
#if defined(VXGL_HAS_OPENMP)
#pragma omp parallel for schedule(dynamic, 1) num_threads(m_threadCount)
#endif
    for (int64_t i = 0; i < count; ++i)
        if (m_functions[i] != nullptr)
            m_functions[i](m_records + uint64_t(i) * m_recordSize);
    m_executed.store(m_count, std::memory_order_release);
}

// Opens or closes the stored records to takeNext without running anything.
void CCollisionCommandList::markExecuted(bool flag) { m_executed.store(flag ? m_count : 0, std::memory_order_release); }

// Keeps the block and its capacity, so later pushes fill the same slots without allocating.
void CCollisionCommandList::resetCount() {
    SpinLockGuard guard(&m_lock);
    m_count = 0;
    m_readCursor = 0;
}

void CCollisionCommandList::clear() {
    if (m_records != nullptr && m_allocator != nullptr)
        m_allocator->free(m_records);
    m_records = nullptr;
    m_functions = nullptr;
    m_count = 0;
    m_executed.store(0, std::memory_order_release);
    m_readCursor = 0;
    m_capacity = 0;
}

} // namespace vxgl
