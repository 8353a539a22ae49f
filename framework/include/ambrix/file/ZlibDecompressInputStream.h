// An input stream that inflates a zlib block stream read from another input stream. The data is
// cut into blocks of a fixed uncompressed size, each its own zlib stream behind a 32-bit
// little-endian length; a length of 0 ends the stream. Several workers inflate blocks ahead on
// their own threads while the caller consumes the current one, and whole blocks that are skipped
// are skipped in the source without being inflated.
#pragma once

#include "ambrix/file/ZlibInflateWorker.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/file/Stream.h"

#include <cstdint>

namespace vxgl {

// Thread parameters of the workers.
struct S_ZLIB_THREAD_PARAMS {
    static constexpr int32_t kDefaultPriorityIndex = 3;
    static constexpr uint32_t kDefaultStackSize = 0x8000;

    int32_t priorityIndex = kDefaultPriorityIndex;
    uint32_t stackSize = kDefaultStackSize;
    // Processor numbers for the workers: one for all, or a table of one per worker. The host's
    // scheduler places the threads: the thread factory has no affinity call, so they are kept
    // only as the caller's wish.
    uint32_t processor = 0;
    const uint32_t* processors = nullptr;
};

class CZlibDecompressInputStream : public IInputStream {
public:
    // Bytes of the length word in front of every block.
    static constexpr uint32_t kLengthBytes = 4;
    // Limits create accepts: the input buffer must stay addressable by its 32-bit capacity.
    static constexpr uint32_t kMaxBlockSizeLimit = 1u << 26;
    static constexpr uint32_t kMaxWorkerCount = 64;
    // Work memory beyond the buffers and the records.
    static constexpr uint64_t kWorkMemorySlack = 128;
    static constexpr uint64_t kWorkMemoryAlignment = 16;

    CZlibDecompressInputStream() = default;
    ~CZlibDecompressInputStream() override;
    CZlibDecompressInputStream(const CZlibDecompressInputStream&) = delete;
    CZlibDecompressInputStream& operator=(const CZlibDecompressInputStream&) = delete;

    // Allocates the work memory (allocation tag category 3) and starts workerCount threads for
    // blocks of up to maxBlockSize bytes. A null allocator takes the engine system's; null params
    // the defaults. False, with everything released, when the sizes are out of range or memory or
    // a thread cannot be had.
    bool create(uint32_t maxBlockSize, uint32_t workerCount, IMemoryAllocator* allocator = nullptr,
                const S_ZLIB_THREAD_PARAMS* params = nullptr);
    // Starts reading source, whose blocks inflate to blockSize bytes (the last may be shorter).
    // False when not created, when blockSize is 0 or above the maximum (an earlier source then
    // stays attached), or when the first length cannot be read (nothing is attached then).
    bool attach(IInputStream* source, uint32_t blockSize);
    // Detaches, closing the source.
    void close() override;
    // Moves up to count inflated bytes on. Whole blocks that no worker holds are skipped in the
    // source. A block skipped that way counts as a full block, so a skip past the end of a stream
    // whose last block is short may answer more than that block held; the stream is at its end then.
    uint64_t skip(uint64_t count) override;
    int32_t readByte(uint8_t* byte) override;
    // Copies up to count inflated bytes. A short count means the end of the stream, or a block that
    // did not inflate: the next read goes on with the block after it.
    uint64_t read(void* buffer, uint64_t offset, uint64_t count) override;
    // Ends the workers and frees the work memory.
    void release();

    bool isCreated() const { return m_workMemory != nullptr; }
    bool isAttached() const { return m_source != nullptr; }
    uint32_t getBlockSize() const { return m_blockSize; }
    uint32_t getMaxBlockSize() const { return m_maxBlockSize; }
    uint32_t getWorkerCount() const { return m_workerCount; }
    uint32_t getSlotBytes() const { return m_slotBytes; }
    IMemoryAllocator* getAllocator() const { return m_allocator; }
    const S_ZLIB_INFLATE_WORKER* getWorker(uint32_t index) const {
        return index < m_workerCount ? &m_workers[index] : nullptr;
    }

    // Per-worker buffers for blocks of up to maxBlockSize bytes: the output rounded up to 16, the
    // input 1.2 times that, rounded up to 16. A block's compressed length plus 4 must fit the input.
    static uint32_t outputBufferBytes(uint32_t maxBlockSize);
    static uint32_t inputBufferBytes(uint32_t maxBlockSize);
    // The buffers of all workers, and the whole work memory (buffers, records, slack).
    static uint64_t bufferBytes(uint32_t maxBlockSize, uint32_t workerCount);
    static uint64_t workMemorySize(uint32_t maxBlockSize, uint32_t workerCount);
    // An upper bound for a whole compressed stream of n inflated bytes.
    static uint64_t compressedBound(uint64_t n);
    // Reads one length word and the block behind it into input (inputCapacity bytes) and inflates it
    // into output with zlib's memory taken from scratch. Answers the bytes inflated, 0 at the
    // terminator, -1 when the block is cut short, too large for input, or does not inflate.
    static int64_t inflateBlock(IInputStream* source, void* output, uint32_t capacity, void* input,
                                uint32_t inputCapacity, void* scratch, uint32_t scratchBytes);

private:
    // Loads the block of that length (with the length word after it) into an idle, used-up worker
    // and sets it inflating. Answers the next block's length, or 0 when the block cannot be loaded
    // (the stream ends there). A used-up worker is left as it is.
    uint32_t startBlock(S_ZLIB_INFLATE_WORKER& worker, uint32_t length);
    // Waits for the current worker, inflating blocks the other workers have not started meanwhile.
    S_ZLIB_INFLATE_WORKER& waitCurrent();
    // Refills the used-up current worker with the pending block and moves on to the next worker.
    void advance();
    // Skips, in the source, whole blocks that lie entirely inside the count - skipped bytes still
    // to skip once the blocks the other workers hold are consumed. False when the source ends.
    bool skipInSource(uint64_t count, uint64_t& skipped);

    IMemoryAllocator* m_allocator = nullptr;
    IInputStream* m_source = nullptr;
    uint8_t* m_workMemory = nullptr;
    S_ZLIB_INFLATE_WORKER* m_workers = nullptr;
    uint32_t m_blockSize = 0;
    uint32_t m_workerCount = 0;
    uint32_t m_current = 0;
    uint32_t m_pending = 0;
    uint32_t m_slotBytes = 0;
    uint32_t m_maxBlockSize = 0;
};

} // namespace vxgl
