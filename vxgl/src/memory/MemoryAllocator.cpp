// The engine heap: a boundary-tag allocator over one caller-supplied block, with size-class free
// lists, immediate merging on free and usage statistics; plus the interface's zero-filling
// helpers and the process-wide allocation-failure callback.
#include "vxgl/memory/MemoryAllocator.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace vxgl {

namespace {

// Installed by the framework during start-up and read on every failed allocation from any heap.
std::atomic<ICMemoryAllocatorCallBack*> g_failureCallback{nullptr};

// The header words (pointers, sizes) need at least this alignment.
constexpr int kMinAlignmentExponent = 3;
// An exponent of 30 means 1 GiB, so the shifts by these exponents in init stay well inside 64
// bits.
constexpr int kMaxAlignmentExponent = 30;
constexpr int kMaxGranularityExponent = 30;
// Bytes of the four header words every block carries, whatever the alignment.
constexpr uint64_t kHeaderWordBytes = 32;

// The mask works only for a power of two: 20 rounded to 16 gives 35 with the low four bits
// cleared, which is 32. A value within alignment - 1 of the 64-bit limit would wrap, so
// roundedSize bounds the request before it calls this.
uint64_t alignAllocation(uint64_t value, uint64_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

// Bytes from address to the next multiple of alignment (a power of two); never overflows.
uint64_t gapToAlignment(uint64_t address, uint64_t alignment) {
    // The outer mask turns a full step into zero for an address that is already aligned. Address
    // 40 with alignment 32 gives 32 - 8 = 24, while address 64 gives 32 & 31 = 0.
    return (alignment - (address & (alignment - 1))) & (alignment - 1);
}

bool isPowerOfTwo(uint64_t value) { return value != 0 && (value & (value - 1)) == 0; }

// A block's payload word carries its state in the sign: negative while in use, not negative while
// free. The negation is done in unsigned arithmetic so that even the most negative value of a
// damaged word is well defined.
uint64_t magnitude(int64_t payload) {
    return payload < 0 ? uint64_t{0} - static_cast<uint64_t>(payload) : static_cast<uint64_t>(payload);
}

// The acquire load pairs with the release store in setAllocatorFailureCallback, so a thread that
// sees the pointer also sees what the installing thread wrote to the object before.
ICMemoryAllocatorCallBack* failureCallback() { return g_failureCallback.load(std::memory_order_acquire); }

} // namespace

// With query set, the first argument is ignored and nothing changes. Otherwise the callback is
// replaced, null removes it, and the return value is the one now installed rather than the
// previous one.
ICMemoryAllocatorCallBack* setAllocatorFailureCallback(ICMemoryAllocatorCallBack* callback, bool query) {
    if (!query) {
        g_failureCallback.store(callback, std::memory_order_release);
    }
    return failureCallback();
}

ICMemoryAllocatorCallBack* getAllocatorFailureCallback() { return failureCallback(); }

// Clears the requested size only; the bytes added by rounding up keep their old content. Failure
// reporting is left to allocate.
void* IMemoryAllocator::allocateZero(uint64_t size, const S_ALLOC_TAG& tag) {
    void* pointer = allocate(size, tag);
    if (pointer) {
        std::memset(pointer, 0, size);
    }
    return pointer;
}

void* IMemoryAllocator::allocateAlignedZero(uint64_t size, uint64_t alignment, const S_ALLOC_TAG& tag) {
    void* pointer = allocateAligned(size, alignment, tag);
    if (pointer) {
        std::memset(pointer, 0, size);
    }
    return pointer;
}

// Lays out the block as the array of list heads, padding up to the alignment, then the managed
// area. A rejected argument leaves m_memory null, so the heap counts as uninitialised. For 4096
// bytes at address 4104 with 10 classes and alignment 16, the heads take 80 bytes, the first block
// starts at offset 88 and the managed size is 4008 cut down to 4000.
void CMemoryAllocator::init(void* memory, uint64_t size, int alignmentExponent, int granularityExponent,
                            int classCount) {
    m_memory = nullptr;
    m_lastValidationPassed = false;
    if (!memory || alignmentExponent < kMinAlignmentExponent || alignmentExponent > kMaxAlignmentExponent ||
        granularityExponent < 0 || granularityExponent > kMaxGranularityExponent || classCount < 1) {
        return;
    }
    const uint64_t base = reinterpret_cast<uintptr_t>(memory);
    // The head array sits at the very start of the memory, so the start must suit a pointer.
    if (base % alignof(BlockHeader*) != 0) {
        return;
    }
    const uint64_t alignment = uint64_t{1} << alignmentExponent;
    // Rounding the header to a multiple of the alignment keeps each payload aligned whenever its
    // header is: 32 bytes for alignments 8 to 32, 64 bytes for alignment 64.
    const uint64_t headerSize = (alignment + kHeaderWordBytes - 1) & ~(alignment - 1);
    const uint64_t headsBytes = sizeof(BlockHeader*) * static_cast<uint64_t>(classCount);
    if (headsBytes > size) {
        return;
    }
    // The address is aligned, not the offset, because the caller's block may itself start off the
    // requested alignment.
    const uint64_t firstOffset = alignAllocation(base + headsBytes, alignment) - base;
    if (firstOffset > size) {
        return;
    }
    const uint64_t managedSize = (size - firstOffset) & ~(alignment - 1);
    // The smallest usable area holds one header and one alignment unit of payload.
    if (managedSize < headerSize + alignment) {
        return;
    }

    m_alignment = alignment;
    m_headerSize = headerSize;
    // Payloads are multiples of the alignment, so classes narrower than that would leave some
    // lists permanently empty.
    m_shift = std::max(alignmentExponent, granularityExponent);
    m_classCount = classCount;
    m_used = 0;
    m_peakUsed = 0;
    m_freeLists = static_cast<BlockHeader**>(memory);
    m_firstBlock = static_cast<uint8_t*>(memory) + firstOffset;
    m_managedSize = managedSize;
    m_areaEnd = m_firstBlock + managedSize;
    // Set before freeAll, which does nothing on an uninitialised heap.
    m_memory = static_cast<uint8_t*>(memory);
    freeAll();
}

// Drops all allocations at once by writing one free block over the whole area; payload pointers
// handed out earlier become invalid. A managed size of 4000 with 32-byte headers yields a single
// payload of 3968.
void CMemoryAllocator::freeAll() {
    if (!isInitialised()) {
        return;
    }
    m_used = 0;
    m_peakUsed = 0;
    BlockHeader* block = firstBlock();
    block->preceding = nullptr;
    block->payload = static_cast<int64_t>(m_managedSize - m_headerSize);
    // The old lists are discarded without walking them, since their nodes lie in memory that now
    // belongs to the one block. This has to come before pushFree.
    std::fill(m_freeLists, m_freeLists + m_classCount, nullptr);
    pushFree(block);
    m_hint = classOf(block->payload);
}

// The caller's memory is neither touched nor released.
void CMemoryAllocator::makeUninitialised() { m_memory = nullptr; }

// Plain arithmetic with no check, so the pointer must be a payload start of this heap.
CMemoryAllocator::BlockHeader* CMemoryAllocator::headerOf(const void* pointer) const {
    return reinterpret_cast<BlockHeader*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(pointer)) - m_headerSize);
}

CMemoryAllocator::BlockHeader* CMemoryAllocator::firstBlock() const {
    return reinterpret_cast<BlockHeader*>(m_firstBlock);
}

// Clamps payload >> m_shift to the valid classes. With a shift of 8 and 4 classes, 600 goes to
// class 2 and 5000, which would be class 19, goes to the last class, 3. Only the last class has no
// upper limit, so a block in a higher class is larger than any block in a lower one.
int CMemoryAllocator::classOf(int64_t payload) const {
    const int64_t cls = std::min<int64_t>(std::max<int64_t>((payload >> m_shift) + 1, 1), m_classCount);
    return static_cast<int>(cls - 1);
}

// Steps to the physical neighbour using the size in either state, and answers null after the last
// block. Callers that change a block's payload must fetch the neighbour first.
CMemoryAllocator::BlockHeader* CMemoryAllocator::nextBlock(BlockHeader* block) const {
    // Measured as distances so that a damaged size word can neither overflow the address nor
    // lead a chain walk outside the area.
    const uint64_t remaining = static_cast<uint64_t>(m_areaEnd - reinterpret_cast<uint8_t*>(block));
    const uint64_t size = magnitude(block->payload);
    if (remaining < m_headerSize || size > remaining - m_headerSize) {
        return nullptr;
    }
    const uint64_t step = m_headerSize + size;
    if (remaining - step < m_headerSize) {
        return nullptr;
    }
    return reinterpret_cast<BlockHeader*>(reinterpret_cast<uint8_t*>(block) + step);
}

void CMemoryAllocator::unlinkFree(BlockHeader* block) {
    BlockHeader* prev = block->links.prev;
    BlockHeader* next = block->links.next;
    if (prev) {
        prev->links.next = next;
    } else {
        // The class comes from the current payload, so a block must be unlinked before its size
        // changes; otherwise the head of the wrong list would be overwritten.
        m_freeLists[classOf(block->payload)] = next;
    }
    if (next) {
        next->links.prev = prev;
    }
}

// The payload must be final and not negative here, because it selects the list. The newest block
// goes in front and is the first one a search meets.
void CMemoryAllocator::pushFree(BlockHeader* block) {
    BlockHeader*& head = m_freeLists[classOf(block->payload)];
    block->links.prev = nullptr;
    block->links.next = head;
    if (head) {
        head->links.prev = block;
    }
    head = block;
}

// m_hint is an upper bound for the highest non-empty class, not its exact value. Allocation lowers
// it here lazily, and free raises it again. With every list empty it rests at 0, which keeps it a
// valid index.
bool CMemoryAllocator::settleHint() {
    while (m_hint >= 0 && !m_freeLists[m_hint]) {
        --m_hint;
    }
    if (m_hint < 0) {
        m_hint = 0;
        return false;
    }
    return true;
}

// Splits off the tail only when more than a header would remain. With 32-byte headers, a payload
// of 512 serving 208 bytes has need 240 and leaves a free block with payload 272. A payload of
// exactly 240 is handed out whole, because the rest would be a header with no payload.
void CMemoryAllocator::takeBlock(BlockHeader* block, int64_t rounded, int64_t need, bool inList) {
    if (inList) {
        unlinkFree(block);
    }
    if (block->payload > need) {
        // Fetched while the block still has its old size; afterwards nextBlock would answer the
        // new tail piece.
        BlockHeader* after = nextBlock(block);
        auto* rest = reinterpret_cast<BlockHeader*>(reinterpret_cast<uint8_t*>(block) + need);
        rest->preceding = block;
        rest->payload = block->payload - need;
        block->payload = -rounded;
        if (after) {
            after->preceding = rest;
        }
        // The rest is smaller than the block it came from, so its class cannot lie above m_hint
        // and the hint needs no update.
        pushFree(rest);
    } else {
        block->payload = -block->payload;
    }
}

void* CMemoryAllocator::finishAllocation(BlockHeader* block, const S_ALLOC_TAG& tag) {
    // Counts the payload really taken, including rounding and any unsplit remainder but not the
    // header, so that free can subtract the same amount.
    m_used += -block->payload;
    m_peakUsed = std::max(m_peakUsed, m_used);
    block->tag = S_ALLOC_TAG{tag.category, tag.line, tag.file};
    return reinterpret_cast<uint8_t*>(block) + m_headerSize;
}

// Answers -1 for a request that cannot fit. A request of zero bytes becomes one alignment unit, so
// it still gets a distinct block.
int64_t CMemoryAllocator::roundedSize(uint64_t size) const {
    // Nothing larger than the managed area can be served; refusing early also keeps the rounding
    // below from wrapping a huge request round to a tiny block.
    if (size > m_managedSize) {
        return -1;
    }
    return static_cast<int64_t>(size == 0 ? m_alignment : alignAllocation(size, m_alignment));
}

void* CMemoryAllocator::allocate(uint64_t size, const S_ALLOC_TAG& tag) {
    void* pointer = tryAllocate(size, tag);
    if (!pointer) {
        reportAllocateFailure(size, tag);
    }
    return pointer;
}

// Same as allocate but silent on failure. Looking at one class is enough: every block in a lower
// class is smaller than the blocks searched, so if none of these fits, none of those does.
void* CMemoryAllocator::tryAllocate(uint64_t size, const S_ALLOC_TAG& tag) {
    if (!isInitialised()) {
        return nullptr;
    }
    const int64_t rounded = roundedSize(size);
    BlockHeader* found = nullptr;
    if (rounded > 0 && settleHint()) {
        // Only the highest non-empty class is searched: first fit in its list.
        for (BlockHeader* block = m_freeLists[m_hint]; block; block = block->links.next) {
            if (block->payload >= rounded) {
                found = block;
                break;
            }
        }
    }
    if (!found) {
        return nullptr;
    }
    takeBlock(found, rounded, static_cast<int64_t>(m_headerSize) + rounded, true);
    return finishAllocation(found, tag);
}

// Like tryAllocate, but prefers a fitting block below large and passes over at most candidates
// bigger ones. Take a request of 208, large 4096 and listed payloads 8192, 128, 16384, 1024: with
// three candidates the 1024 block is taken, with two the search stops at 16384 and falls back to
// 8192. Blocks that are too small do not count.
void* CMemoryAllocator::tryAllocateSparing(uint64_t size, const S_ALLOC_TAG& tag, uint64_t large, int candidates) {
    if (!isInitialised()) {
        return nullptr;
    }
    const int64_t rounded = roundedSize(size);
    BlockHeader* found = nullptr;
    if (rounded > 0 && settleHint()) {
        BlockHeader* firstFit = nullptr;
        int seen = 0;
        for (BlockHeader* block = m_freeLists[m_hint]; block; block = block->links.next) {
            if (block->payload < rounded) {
                continue;
            }
            if (uint64_t(block->payload) < large) {
                found = block;
                break;
            }
            if (!firstFit) {
                firstFit = block;
            }
            if (++seen >= candidates) {
                break;
            }
        }
        if (!found) {
            found = firstFit;
        }
    }
    if (!found) {
        return nullptr;
    }
    takeBlock(found, rounded, static_cast<int64_t>(m_headerSize) + rounded, true);
    return finishAllocation(found, tag);
}

void CMemoryAllocator::reportAllocateFailure(uint64_t size, const S_ALLOC_TAG& tag) {
    if (ICMemoryAllocatorCallBack* callback = failureCallback()) {
        callback->onAllocateFailed(size, tag, this);
    }
}

void* CMemoryAllocator::allocateAligned(uint64_t size, uint64_t alignment, const S_ALLOC_TAG& tag) {
    void* pointer = tryAllocateAligned(size, alignment, tag);
    if (!pointer) {
        reportAllocateAlignedFailure(size, alignment, tag);
    }
    return pointer;
}

void* CMemoryAllocator::tryAllocateAligned(uint64_t size, uint64_t alignment, const S_ALLOC_TAG& tag) {
    if (!isInitialised()) {
        return nullptr;
    }
    // The heap's own alignment already satisfies the request; an alignment of zero also ends up
    // here.
    if (m_alignment >= alignment) {
        return tryAllocate(size, tag);
    }
    // Rounding to anything but a power of two would answer misaligned memory.
    if (!isPowerOfTwo(alignment)) {
        return nullptr;
    }
    const int64_t rounded = roundedSize(size);
    if (rounded <= 0 || !settleHint()) {
        return nullptr;
    }
    // Unlike tryAllocate, the search demands room for one more header, so a block that would fit
    // exactly is passed over.
    const uint64_t need = m_headerSize + static_cast<uint64_t>(rounded);
    BlockHeader* found = nullptr;
    uint64_t gap = 0;
    for (BlockHeader* block = m_freeLists[m_hint]; block; block = block->links.next) {
        const uint64_t payload = static_cast<uint64_t>(block->payload);
        if (payload < need) {
            continue;
        }
        const uint64_t start = reinterpret_cast<uintptr_t>(block) + m_headerSize;
        uint64_t candidateGap = gapToAlignment(start, alignment);
        // Take 32-byte headers, alignment 64 and a payload start of 1008. The gap of 16 cannot
        // hold a header, so the next boundary past 1040 is used: 32 + 48 = 80. The payload then
        // starts at 1088, and the front piece keeps 80 - 32 = 48 bytes.
        if (candidateGap > 0 && candidateGap < m_headerSize) {
            // The front piece must hold a header of its own.
            candidateGap = m_headerSize + gapToAlignment(start + m_headerSize, alignment);
        }
        // Written as a subtraction, which cannot wrap because payload is at least need; adding a
        // huge gap to need could.
        if (payload - need >= candidateGap) {
            found = block;
            gap = candidateGap;
            break;
        }
    }
    if (!found) {
        return nullptr;
    }
    bool inList = true;
    if (gap > 0) {
        // Cut the block in front: the front piece stays free, the rest moves up to the aligned
        // payload and is taken as if it had been found.
        unlinkFree(found);
        // Must be read before the payload of the front piece is cut, since the neighbour is found
        // through that size.
        BlockHeader* after = nextBlock(found);
        auto* aligned = reinterpret_cast<BlockHeader*>(reinterpret_cast<uint8_t*>(found) + gap);
        aligned->preceding = found;
        aligned->payload = found->payload - static_cast<int64_t>(gap);
        found->payload = static_cast<int64_t>(gap - m_headerSize);
        pushFree(found);
        if (after) {
            after->preceding = aligned;
        }
        found = aligned;
        // The moved header was never in a list, so takeBlock must not unlink it.
        inList = false;
    }
    takeBlock(found, rounded, static_cast<int64_t>(need), inList);
    return finishAllocation(found, tag);
}

void CMemoryAllocator::reportAllocateAlignedFailure(uint64_t size, uint64_t alignment, const S_ALLOC_TAG& tag) {
    ICMemoryAllocatorCallBack* callback = failureCallback();
    if (!callback) {
        return;
    }
    // A request the heap's own alignment covers failed as a plain allocation first.
    if (isInitialised() && m_alignment >= alignment) {
        callback->onAllocateFailed(size, tag, this);
    }
    callback->onAllocateAlignedFailed(size, alignment, tag);
}

void* CMemoryAllocator::reallocate(void* pointer, uint64_t size, const S_ALLOC_TAG& tag) {
    void* moved = tryReallocate(pointer, size, tag);
    if (!moved) {
        reportReallocateFailure(pointer, size, tag);
    }
    return moved;
}

// Growth allocates first and frees afterwards, so both blocks exist for a moment and a failure
// leaves the old one intact. A size of zero with a valid pointer keeps the block; it does not free
// it.
void* CMemoryAllocator::tryReallocate(void* pointer, uint64_t size, const S_ALLOC_TAG& tag) {
    if (!isInitialised()) {
        return nullptr;
    }
    if (!pointer) {
        return tryAllocate(size, tag);
    }
    BlockHeader* block = headerOf(pointer);
    const uint64_t current = magnitude(block->payload);
    if (current < size) {
        void* fresh = tryAllocate(size, tag);
        if (!fresh) {
            return nullptr;
        }
        // The whole old payload is copied, which fits because the new block holds at least size
        // bytes and size is greater than current.
        std::memcpy(fresh, pointer, current);
        free(pointer);
        return fresh;
    }
    // Blocks never shrink: a smaller request keeps the block and only takes the new tag.
    block->tag = S_ALLOC_TAG{tag.category, tag.line, tag.file};
    return pointer;
}

void CMemoryAllocator::reportReallocateFailure(void* pointer, uint64_t size, const S_ALLOC_TAG& tag) {
    ICMemoryAllocatorCallBack* callback = failureCallback();
    if (!callback) {
        return;
    }
    // An initialised heap failed to allocate the new block first.
    if (isInitialised()) {
        callback->onAllocateFailed(size, tag, this);
    }
    callback->onReallocateFailed(pointer, size, tag);
}

void* CMemoryAllocator::reallocateAligned(void* pointer, uint64_t size, uint64_t alignment, const S_ALLOC_TAG& tag) {
    void* moved = tryReallocateAligned(pointer, size, alignment, tag);
    if (!moved) {
        reportReallocateAlignedFailure(pointer, size, alignment, tag);
    }
    return moved;
}

// Moves the block when it is too small or its address misses the alignment; an alignment of zero
// asks for nothing. On failure the old block stays valid.
void* CMemoryAllocator::tryReallocateAligned(void* pointer, uint64_t size, uint64_t alignment,
                                             const S_ALLOC_TAG& tag) {
    if (!isInitialised()) {
        return nullptr;
    }
    if (!pointer) {
        return tryAllocateAligned(size, alignment, tag);
    }
    BlockHeader* block = headerOf(pointer);
    const uint64_t current = magnitude(block->payload);
    const bool misaligned = alignment != 0 && reinterpret_cast<uintptr_t>(pointer) % alignment != 0;
    if (current < size || misaligned) {
        void* fresh = tryAllocateAligned(size, alignment, tag);
        if (!fresh) {
            return nullptr;
        }
        // A block moved only for its alignment may land in a smaller one: copy what fits.
        std::memcpy(fresh, pointer, std::min(current, getBlockSize(fresh)));
        free(pointer);
        return fresh;
    }
    block->tag = S_ALLOC_TAG{tag.category, tag.line, tag.file};
    return pointer;
}

void CMemoryAllocator::reportReallocateAlignedFailure(void* pointer, uint64_t size, uint64_t alignment,
                                                      const S_ALLOC_TAG& tag) {
    ICMemoryAllocatorCallBack* callback = failureCallback();
    if (!callback) {
        return;
    }
    if (isInitialised()) {
        // Reports the failed inner allocation first, which may itself make two calls, and then the
        // reallocation, so one failure can reach the callback three times.
        reportAllocateAlignedFailure(size, alignment, tag);
    }
    callback->onReallocateAlignedFailed(pointer, size, alignment, tag);
}

// Merges with both physical neighbours at once, so no two free blocks need to stay side by side.
// With 32-byte headers, freeing 128 between free payloads of 64 and 256 gives 64 + 32 + 128 = 224,
// then 224 + 32 + 256 = 512.
void CMemoryAllocator::free(void* pointer) {
    if (!pointer || !isInitialised()) {
        return;
    }
    // Pointers that cannot be a payload of this heap, and blocks already free, are ignored: a
    // double free would otherwise link one block into the lists twice.
    const auto* address = static_cast<const uint8_t*>(pointer);
    if (address < m_firstBlock + m_headerSize || address >= m_areaEnd ||
        static_cast<uint64_t>(address - m_firstBlock) % m_alignment != 0) {
        return;
    }
    BlockHeader* block = headerOf(pointer);
    if (block->isFree()) {
        return;
    }
    const int64_t size = -block->payload;
    m_used -= size;
    const int64_t headerSize = static_cast<int64_t>(m_headerSize);
    // Marked free even when a neighbour absorbs it, so that a second free of the same pointer
    // finds a free header and is ignored.
    block->payload = size;

    BlockHeader* current = block;
    // Looked up before any merge, while the block's own size still leads to the following header.
    BlockHeader* after = nextBlock(block);
    BlockHeader* preceding = block->preceding;
    if (preceding && preceding->isFree()) {
        // Unlinked at its old size, then enlarged; the new size may belong to another class.
        unlinkFree(preceding);
        preceding->payload += headerSize + size;
        if (after) {
            after->preceding = preceding;
        }
        current = preceding;
    }

    if (after && after->isFree()) {
        BlockHeader* beyond = nextBlock(after);
        unlinkFree(after);
        current->payload += after->payload + headerSize;
        if (beyond) {
            // The block beyond must link back to the merged block, because the header it pointed
            // to is now inside a payload.
            beyond->preceding = current;
        }
    }

    pushFree(current);
    // A merge can produce a block of a higher class than any listed so far; without raising the
    // hint, searches would not see it.
    m_hint = std::max(m_hint, classOf(current->payload));
}

// The first non-empty list from the top holds the largest block, but it is unsorted and has to be
// walked in full. The hint itself is left unchanged.
uint64_t CMemoryAllocator::getLargestFreeSize() {
    if (!isInitialised()) {
        return 0;
    }
    for (int cls = m_hint; cls >= 0; --cls) {
        if (!m_freeLists[cls]) {
            continue;
        }
        int64_t largest = 0;
        for (BlockHeader* block = m_freeLists[cls]; block; block = block->links.next) {
            largest = std::max(largest, block->payload);
        }
        return static_cast<uint64_t>(largest);
    }
    return 0;
}

// Sums payloads, without headers, over a walk of the whole area, so the cost grows with the number
// of blocks.
uint64_t CMemoryAllocator::getUsedSizeOfCategory(int16_t category) {
    if (!isInitialised()) {
        return 0;
    }
    uint64_t total = 0;
    for (BlockHeader* block = firstBlock(); block; block = nextBlock(block)) {
        // Atomic: a thread cache in front of the heap retags blocks in use without the lock.
        if (!block->isFree() &&
            std::atomic_ref<int16_t>(block->tag.category).load(std::memory_order_relaxed) == category) {
            total += magnitude(block->payload);
        }
    }
    return total;
}

uint64_t CMemoryAllocator::getUsedSize() { return isInitialised() ? static_cast<uint64_t>(m_used) : 0; }

// Includes the block headers, unlike getUsedSize, so the two never meet even in a full heap.
uint64_t CMemoryAllocator::getTotalSize() { return isInitialised() ? m_managedSize : 0; }

// Answers -1 for an uninitialised heap, which sets it apart from an empty one with 0. Each call
// walks the chain.
int64_t CMemoryAllocator::getUsedBlockCount() {
    if (!isInitialised()) {
        return -1;
    }
    int64_t count = 0;
    for (BlockHeader* block = firstBlock(); block; block = nextBlock(block)) {
        if (!block->isFree()) {
            ++count;
        }
    }
    return count;
}

int64_t CMemoryAllocator::getPeakUsedSize() { return m_peakUsed; }

// Starts a new measuring period: the peak falls to the current use, not to zero.
int64_t CMemoryAllocator::resetPeakUsedSize() {
    m_peakUsed = m_used;
    return m_peakUsed;
}

// The answer is the usable payload, which may exceed the size requested.
uint64_t CMemoryAllocator::getBlockSize(const void* pointer) {
    if (!pointer || !isInitialised()) {
        return 0;
    }
    const BlockHeader* block = headerOf(pointer);
    return block->isFree() ? 0 : magnitude(block->payload);
}

// The result points into the block's header, so a reallocation that keeps the block in place
// changes what it shows.
const S_ALLOC_TAG* CMemoryAllocator::getAllocTag(const void* pointer) {
    if (!pointer || !isInitialised()) {
        return nullptr;
    }
    return &headerOf(pointer)->tag;
}

// The verdict goes to m_lastValidationPassed, not the return value. A damaged heap still answers a
// count, from the bounded chain walk, and an uninitialised one answers -1.
int64_t CMemoryAllocator::validate() {
    int64_t usedBlocks = 0;
    m_lastValidationPassed = isInitialised() && checkConsistency(usedBlocks);
    return m_lastValidationPassed ? usedBlocks : getUsedBlockCount();
}

bool CMemoryAllocator::checkConsistency(int64_t& usedBlocks) {
    BlockHeader* first = firstBlock();
    if (first->preceding) {
        return false;
    }

    // The physical chain: every block links back to its predecessor, sizes keep the alignment
    // and the blocks tile the area exactly.
    uint64_t covered = 0;
    uint64_t freeInChain = 0;
    uint64_t usedInChain = 0;
    int64_t freeBlocks = 0;
    usedBlocks = 0;
    BlockHeader* previous = nullptr;
    while (covered < m_managedSize) {
        if (m_managedSize - covered < m_headerSize) {
            return false;
        }
        auto* block = reinterpret_cast<BlockHeader*>(m_firstBlock + covered);
        if (block->preceding != previous) {
            return false;
        }
        const uint64_t size = magnitude(block->payload);
        // The subtraction cannot wrap, because the check above made sure that a header fits in
        // what is left.
        if (size % m_alignment != 0 || size > m_managedSize - covered - m_headerSize) {
            return false;
        }
        if (block->isFree()) {
            freeInChain += size;
            ++freeBlocks;
        } else {
            usedInChain += size;
            ++usedBlocks;
        }
        covered += m_headerSize + size;
        previous = block;
    }
    if (covered != m_managedSize) {
        return false;
    }

    // The lists: each holds free blocks of its own class, doubly linked from a head without a
    // previous link, and together they hold every free block of the chain. Nodes are checked to
    // lie on block boundaries inside the area before they are read, and the count of nodes is
    // bounded by the free blocks of the chain so that a cycle ends the walk.
    const uint64_t firstAddress = reinterpret_cast<uintptr_t>(m_firstBlock);
    uint64_t freeInLists = 0;
    int64_t listedBlocks = 0;
    for (int cls = 0; cls < m_classCount; ++cls) {
        // Searches start at m_hint and go down, so a block listed above it could never be found.
        if (m_freeLists[cls] && cls > m_hint) {
            return false;
        }
        // With a shift of 8, class 2 covers payloads 512 to 767. The last class is exempt from the
        // upper bound because classOf puts everything larger there.
        const int64_t lower = static_cast<int64_t>(cls) << m_shift;
        const int64_t upper = static_cast<int64_t>(cls + 1) << m_shift;
        BlockHeader* prevNode = nullptr;
        for (BlockHeader* node = m_freeLists[cls]; node; node = node->links.next) {
            if (++listedBlocks > freeBlocks) {
                return false;
            }
            const uint64_t address = reinterpret_cast<uintptr_t>(node);
            if (address < firstAddress || address - firstAddress > m_managedSize - m_headerSize ||
                (address - firstAddress) % m_alignment != 0) {
                return false;
            }
            if (node->links.prev != prevNode || !node->isFree() || node->payload < lower ||
                (cls != m_classCount - 1 && node->payload >= upper)) {
                return false;
            }
            freeInLists += static_cast<uint64_t>(node->payload);
            prevNode = node;
        }
    }
    // Equal counts and equal byte totals tie the lists to the chain without marking any block.
    if (listedBlocks != freeBlocks || freeInLists != freeInChain) {
        return false;
    }
    // The running statistics must agree with the walk, and the peak can never lie below the
    // current use.
    return usedInChain == static_cast<uint64_t>(m_used) && m_used <= m_peakUsed;
}

} // namespace vxgl
