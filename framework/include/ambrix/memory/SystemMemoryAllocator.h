// A heap that serves every block from the system allocator while keeping a framework heap's
// bookkeeping (bytes in use with payloads rounded to 16, block count, peak, tags, a size
// budget). Builds with sanitizers or under valgrind use it behind the framework heaps, so each
// block is visible to the tools; heap statistics stay comparable with the engine allocator's.
#pragma once

#include <cstdint>

#include "vxgl/memory/MemoryAllocator.h"

namespace ambrix {

class SystemMemoryAllocator final : public vxgl::IMemoryAllocator {
public:
    SystemMemoryAllocator() = default;
    ~SystemMemoryAllocator() override;
    SystemMemoryAllocator(const SystemMemoryAllocator&) = delete;
    SystemMemoryAllocator& operator=(const SystemMemoryAllocator&) = delete;

    // The block itself is not used: only its size, the budget the heap may hand out.
    void init(void* memory, uint64_t size, int alignmentExponent, int granularityExponent, int classCount);
    void freeAll();
    void makeUninitialised();
    bool isInitialised() const { return m_budget != 0; }

    uint64_t getLargestFreeSize() override;
    uint64_t getUsedSizeOfCategory(int16_t category) override;
    uint64_t getUsedSize() override { return uint64_t(m_used); }
    uint64_t getTotalSize() override { return m_budget; }
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override;
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG& tag) override;
    void* reallocate(void* pointer, uint64_t size, const vxgl::S_ALLOC_TAG& tag) override;
    void* reallocateAligned(void* pointer, uint64_t size, uint64_t alignment,
                            const vxgl::S_ALLOC_TAG& tag) override;
    void free(void* pointer) override;
    int64_t getUsedBlockCount() override { return isInitialised() ? m_blockCount : -1; }
    int64_t getPeakUsedSize() override { return m_peak; }
    int64_t resetPeakUsedSize() override { return m_peak = m_used; }
    uint64_t getBlockSize(const void* pointer) override;
    bool isThreadSafe() override { return false; }
    const vxgl::S_ALLOC_TAG* getAllocTag(const void* pointer) override;
    vxgl::IMemoryAllocator* getBaseAllocator() override { return this; }

private:
    struct Block;
    static Block* blockOf(const void* pointer);
    void* take(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG& tag);
    void release(Block* block);

    uint64_t m_alignment = 16;
    uint64_t m_budget = 0;
    int64_t m_used = 0;
    int64_t m_peak = 0;
    int64_t m_blockCount = 0;
    Block* m_blocks = nullptr; // every live block, newest first
};

} // namespace ambrix
