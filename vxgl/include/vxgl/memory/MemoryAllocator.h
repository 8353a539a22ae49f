// The heap interface every allocation of the engine and the game goes through, the allocation
// tag carried by each block, the allocation-failure callback, and CMemoryAllocator: a
// boundary-tag heap over one caller-supplied block with segregated free lists.
//
// CMemoryAllocator takes no lock; the owners (framework heaps, the engine system's allocator)
// serialise calls, with per-thread caches of freed blocks in front (CHeapThreadCaches).
#pragma once

#include <cstddef>
#include <cstdint>

namespace vxgl {

// Copied into each block header: category and source line share one 64-bit word, the source
// file (null in nearly every call) fills the next.
struct S_ALLOC_TAG {
    int16_t category = 0;
    int16_t line = 0;
    const char* file = nullptr;
};
static_assert(sizeof(S_ALLOC_TAG) == 16);

class IMemoryAllocator;

// Told of every failed allocation; the defaults do nothing. The allocation answers null either way.
class ICMemoryAllocatorCallBack {
public:
    virtual ~ICMemoryAllocatorCallBack() = default;
    virtual void onAllocateFailed(uint64_t size, const S_ALLOC_TAG& tag, IMemoryAllocator* allocator) {}
    virtual void onAllocateAlignedFailed(uint64_t size, uint64_t alignment, const S_ALLOC_TAG& tag) {}
    virtual void onReallocateFailed(void* pointer, uint64_t size, const S_ALLOC_TAG& tag) {}
    virtual void onReallocateAlignedFailed(void* pointer, uint64_t size, uint64_t alignment,
                                           const S_ALLOC_TAG& tag) {}
};

// Installs the process-wide failure callback unless query is true; answers the installed one.
ICMemoryAllocatorCallBack* setAllocatorFailureCallback(ICMemoryAllocatorCallBack* callback, bool query);
ICMemoryAllocatorCallBack* getAllocatorFailureCallback();

// Sizes and alignments are byte counts; alignments are powers of two. The interface's own
// implementations answer 0 or null (allocateZero and allocateAlignedZero excepted).
class IMemoryAllocator {
public:
    virtual ~IMemoryAllocator() = default;
    virtual uint64_t getLargestFreeSize() { return 0; }
    virtual uint64_t getUsedSizeOfCategory(int16_t category) { return 0; }
    virtual uint64_t getUsedSize() { return 0; }
    virtual uint64_t getTotalSize() { return 0; }
    virtual void* allocate(uint64_t size, const S_ALLOC_TAG& tag) { return nullptr; }
    // allocate, then the requested bytes are zeroed.
    virtual void* allocateZero(uint64_t size, const S_ALLOC_TAG& tag);
    virtual void* allocateAligned(uint64_t size, uint64_t alignment, const S_ALLOC_TAG& tag) {
        return nullptr;
    }
    virtual void* allocateAlignedZero(uint64_t size, uint64_t alignment, const S_ALLOC_TAG& tag);
    virtual void* reallocate(void* pointer, uint64_t size, const S_ALLOC_TAG& tag) { return nullptr; }
    virtual void* reallocateAligned(void* pointer, uint64_t size, uint64_t alignment, const S_ALLOC_TAG& tag) {
        return nullptr;
    }
    virtual void free(void* pointer) {}
    // Blocks in use; -1 for an allocator that has no memory.
    virtual int64_t getUsedBlockCount() { return 0; }
    virtual int64_t getPeakUsedSize() { return 0; }
    // Sets the peak to the bytes in use now and answers it.
    virtual int64_t resetPeakUsedSize() { return 0; }
    virtual uint64_t getBlockSize(const void* pointer) { return 0; }
    virtual bool isThreadSafe() { return false; }
    virtual const S_ALLOC_TAG* getAllocTag(const void* pointer) { return nullptr; }
    // The allocator that does the work behind a locking wrapper.
    virtual IMemoryAllocator* getBaseAllocator() { return nullptr; }
};

// Boundary-tag heap. Layout over a block of S bytes at M with alignment A and N size classes: N
// free-list heads at M, the first block at M + 8N rounded up to A, blocks of a 32-byte header
// (preceding block, signed payload size: positive free, negated in use, then free-list links or
// the tag) followed by the payload. Free neighbours merge at once.
class CMemoryAllocator : public IMemoryAllocator {
public:
    CMemoryAllocator() = default;
    ~CMemoryAllocator() override = default;
    CMemoryAllocator(const CMemoryAllocator&) = delete;
    CMemoryAllocator& operator=(const CMemoryAllocator&) = delete;

    // alignment = 2^alignmentExponent; size classes are 2^max(alignment, granularity) bytes wide.
    // The allocator stays uninitialised when the arguments cannot describe a heap: null or not
    // 8-byte aligned memory, an alignment below 8 bytes (the header words need it) or above 2^30,
    // a granularity exponent outside 0..30, no size class, or a block too small for the list heads,
    // one header and one alignment unit of payload.
    void init(void* memory, uint64_t size, int alignmentExponent, int granularityExponent, int classCount);
    // Every block becomes free again: the whole area is one free block.
    void freeAll();
    // Forgets the memory block; every later call behaves as on an allocator that never had one.
    void makeUninitialised();
    bool isInitialised() const { return m_memory != nullptr; }
    // Checks the block chain against the free lists and the statistics; answers the number of
    // blocks in use when everything agrees, getUsedBlockCount() when it does not. The chain walk
    // stays inside the managed block even when headers are damaged.
    int64_t validate();
    // True when the last validate() found the heap consistent (false for an uninitialised one).
    bool lastValidationPassed() const { return m_lastValidationPassed; }

    uint64_t getLargestFreeSize() override;
    uint64_t getUsedSizeOfCategory(int16_t category) override;
    uint64_t getUsedSize() override;
    uint64_t getTotalSize() override;
    void* allocate(uint64_t size, const S_ALLOC_TAG& tag) override;
    void* allocateAligned(uint64_t size, uint64_t alignment, const S_ALLOC_TAG& tag) override;
    void* reallocate(void* pointer, uint64_t size, const S_ALLOC_TAG& tag) override;
    void* reallocateAligned(void* pointer, uint64_t size, uint64_t alignment, const S_ALLOC_TAG& tag) override;
    // Ignores null, pointers off the block area's payload grid and blocks already free.
    void free(void* pointer) override;
    int64_t getUsedBlockCount() override;
    int64_t getPeakUsedSize() override;
    int64_t resetPeakUsedSize() override;
    // 0 for null or a block that is not in use.
    uint64_t getBlockSize(const void* pointer) override;
    bool isThreadSafe() override { return false; }
    const S_ALLOC_TAG* getAllocTag(const void* pointer) override;
    IMemoryAllocator* getBaseAllocator() override { return this; }

    uint64_t headerSize() const { return m_headerSize; }
    uint64_t alignment() const { return m_alignment; }

    // The allocating operations without the failure callback: null where the operation of the
    // same name fails, nothing else changed. The report calls make exactly the callback calls
    // that operation makes on its failure, so tryX followed by reportXFailure on null behaves as
    // X. A locking owner uses them to retry a failed request after giving cached blocks back.
    void* tryAllocate(uint64_t size, const S_ALLOC_TAG& tag);
    // tryAllocate, but sparing large free blocks: the first fitting block of the searched list
    // below `large` bytes of payload is taken when one comes within the first `candidates`
    // fitting blocks of `large` or more; otherwise the first fitting block, as tryAllocate.
    void* tryAllocateSparing(uint64_t size, const S_ALLOC_TAG& tag, uint64_t large, int candidates);
    void* tryAllocateAligned(uint64_t size, uint64_t alignment, const S_ALLOC_TAG& tag);
    void* tryReallocate(void* pointer, uint64_t size, const S_ALLOC_TAG& tag);
    void* tryReallocateAligned(void* pointer, uint64_t size, uint64_t alignment, const S_ALLOC_TAG& tag);
    void reportAllocateFailure(uint64_t size, const S_ALLOC_TAG& tag);
    void reportAllocateAlignedFailure(uint64_t size, uint64_t alignment, const S_ALLOC_TAG& tag);
    void reportReallocateFailure(void* pointer, uint64_t size, const S_ALLOC_TAG& tag);
    void reportReallocateAlignedFailure(void* pointer, uint64_t size, uint64_t alignment, const S_ALLOC_TAG& tag);

private:
    // The thread caches read and retag the headers of blocks in use without the owner's lock.
    friend class CHeapThreadCaches;

    // Word 0 links the physical chain backwards; word 1 is the payload size, negated while in
    // use; words 2 and 3 are the free-list links of a free block or the tag of a block in use.
    struct BlockHeader {
        struct FreeLinks {
            BlockHeader* prev;
            BlockHeader* next;
        };

        BlockHeader* preceding;
        int64_t payload;
        union {
            FreeLinks links;
            S_ALLOC_TAG tag;
        };

        bool isFree() const { return payload >= 0; }
    };

    BlockHeader* headerOf(const void* pointer) const;
    BlockHeader* firstBlock() const;
    int classOf(int64_t payload) const;
    // The physically following block, or null when the block is the last one of the area.
    BlockHeader* nextBlock(BlockHeader* block) const;
    void unlinkFree(BlockHeader* block);
    void pushFree(BlockHeader* block);
    // Moves the hint down to the highest non-empty class; false when every list is empty.
    bool settleHint();
    // Turns a free block of at least `need` bytes of payload into a block in use of `rounded`
    // bytes, splitting off the rest as a new free block when there is more than `need`.
    void takeBlock(BlockHeader* block, int64_t rounded, int64_t need, bool inList);
    void* finishAllocation(BlockHeader* block, const S_ALLOC_TAG& tag);
    // Requested size rounded to the alignment (0 takes one alignment unit); -1 when too large.
    int64_t roundedSize(uint64_t size) const;
    bool checkConsistency(int64_t& usedBlocks);

    uint64_t m_alignment = 0;
    uint64_t m_managedSize = 0;
    uint64_t m_headerSize = 0;
    uint8_t* m_memory = nullptr;
    uint8_t* m_firstBlock = nullptr;
    uint8_t* m_areaEnd = nullptr;
    BlockHeader** m_freeLists = nullptr;
    int32_t m_shift = 0;
    int32_t m_classCount = 0;
    int32_t m_hint = 0;
    int64_t m_peakUsed = 0;
    int64_t m_used = 0;
    bool m_lastValidationPassed = false;
};

} // namespace vxgl
