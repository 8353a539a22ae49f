// The zlib block stream reader: work memory and workers, attach, the read-ahead ring of workers,
// reading, skipping (whole blocks in the source) and the two ways of ending.
#include "ambrix/file/ZlibDecompressInputStream.h"

#include "vxgl/memory/AllocCategory.h"
#include "vxgl/system/System.h"

#include "platform/threads/Threads.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vxgl {

namespace {

// Reads a stream of zlib blocks, inflating several ahead on worker threads. In the data a
// four-byte length precedes each block, and a length of 0 ends it. After create has set up memory
// and threads, attach hands one block to each worker in order, and m_pending holds the length of
// the block that comes next. Reading drains the worker at m_current, refills it with the pending
// block and moves to the next worker, so the ring keeps the data's order. close detaches the
// source but keeps the workers for another attach; release ends the threads and frees the memory.
constexpr uint64_t kBufferAlignment = 16;

// Works for any non-zero unit, not just powers of two: 100 with unit 16 gives 115 / 16 * 16 = 112.
uint64_t roundUp(uint64_t value, uint64_t unit) {
    return (value + unit - 1) / unit * unit;
}

// The length is stored lowest byte first and assembled by shifts, so the host's byte order does
// not matter: 10 27 00 00 in hex gives 10000.
uint32_t decodeLength(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// False when fewer than four bytes arrive.
bool readLength(IInputStream* source, uint32_t* length) {
    uint8_t bytes[CZlibDecompressInputStream::kLengthBytes];
    if (source->read(bytes, 0, sizeof(bytes)) != sizeof(bytes))
        return false;
    *length = decodeLength(bytes);
    return true;
}

} // namespace

CZlibDecompressInputStream::~CZlibDecompressInputStream() {
    close();
    release();
}

uint32_t CZlibDecompressInputStream::outputBufferBytes(uint32_t maxBlockSize) {
    return uint32_t(roundUp(maxBlockSize, kBufferAlignment));
}

// Leaves a fifth more room than the output, as data that does not compress can grow. For 65536
// bytes this gives 78643, rounded up to 78656. The product is formed in 64 bits so that it cannot
// overflow before the division.
uint32_t CZlibDecompressInputStream::inputBufferBytes(uint32_t maxBlockSize) {
    return uint32_t(roundUp(uint64_t(outputBufferBytes(maxBlockSize)) * 12 / 10, kBufferAlignment));
}

uint64_t CZlibDecompressInputStream::bufferBytes(uint32_t maxBlockSize, uint32_t workerCount) {
    return uint64_t(workerCount) * (uint64_t(outputBufferBytes(maxBlockSize)) + inputBufferBytes(maxBlockSize));
}

// Must match the layout in create: all the buffers first, then the worker records. Both buffer
// sizes are multiples of 16, so the records start at a multiple of 16 from the base.
uint64_t CZlibDecompressInputStream::workMemorySize(uint32_t maxBlockSize, uint32_t workerCount) {
    return bufferBytes(maxBlockSize, workerCount) + uint64_t(workerCount) * sizeof(S_ZLIB_INFLATE_WORKER) +
           kWorkMemorySlack;
}

// Computes n * 12 / 10 in two parts, so that a large n does not overflow in the multiplication: 25
// gives 24 + 6 = 30, before the fixed allowance is added.
uint64_t CZlibDecompressInputStream::compressedBound(uint64_t n) {
    return n / 10 * 12 + n % 10 * 12 / 10 + kZlibArenaBytes;
}

// Inflates one block on the calling thread with the caller's buffers, without the workers. It
// returns the inflated size, 0 at the end mark and -1 on failure, and reads no length word beyond
// its own block.
int64_t CZlibDecompressInputStream::inflateBlock(IInputStream* source, void* output, uint32_t capacity, void* input,
                                                 uint32_t inputCapacity, void* scratch, uint32_t scratchBytes) {
    uint32_t length = 0;
    if (source == nullptr || input == nullptr || !readLength(source, &length))
        return -1;
    if (length == 0)
        return 0;
    if (length > inputCapacity || source->read(input, 0, length) != length)
        return -1;
    return inflateZlibBlock(static_cast<const uint8_t*>(input), length, static_cast<uint8_t*>(output), capacity,
                            scratch, scratchBytes);
}

bool CZlibDecompressInputStream::create(uint32_t maxBlockSize, uint32_t workerCount, IMemoryAllocator* allocator,
                                        const S_ZLIB_THREAD_PARAMS* params) {
    // Any earlier setup is torn down first, even if the arguments then turn out to be unusable.
    close();
    release();
    if (maxBlockSize == 0 || maxBlockSize > kMaxBlockSizeLimit || workerCount == 0 || workerCount > kMaxWorkerCount)
        return false;
    CDX11System* system = getSystem();
    if (allocator == nullptr)
        allocator = system != nullptr ? system->getAllocator() : nullptr;
    if (allocator == nullptr || system == nullptr)
        return false;
    const S_ZLIB_THREAD_PARAMS defaults;
    if (params == nullptr)
        params = &defaults;

    S_ALLOC_TAG tag;
    tag.category = ALLOC_CATEGORY_WORK;
    void* memory = allocator->allocateAligned(workMemorySize(maxBlockSize, workerCount), kWorkMemoryAlignment, tag);
    if (memory == nullptr)
        return false;
    const uint32_t outputBytes = outputBufferBytes(maxBlockSize);
    const uint32_t inputBytes = inputBufferBytes(maxBlockSize);
    m_allocator = allocator;
    m_workMemory = static_cast<uint8_t*>(memory);
    m_slotBytes = outputBytes + inputBytes;
    m_maxBlockSize = maxBlockSize;
    m_workers = reinterpret_cast<S_ZLIB_INFLATE_WORKER*>(m_workMemory + bufferBytes(maxBlockSize, workerCount));
    // release walks m_workerCount records and runs their destructors, so every record is
    // constructed and the count set before a step below can fail and call it.
    for (uint32_t i = 0; i < workerCount; ++i)
        new (&m_workers[i]) S_ZLIB_INFLATE_WORKER();
    m_workerCount = workerCount;

    for (uint32_t i = 0; i < workerCount; ++i) {
        S_ZLIB_INFLATE_WORKER& worker = m_workers[i];
        // Each slot is an output buffer followed by its input buffer. With blocks of 65536 bytes a
        // slot is 144192 bytes, so worker 2 has its output at 288384 and its input at 353920.
        worker.output = m_workMemory + uint64_t(i) * m_slotBytes;
        worker.input = worker.output + outputBytes;
        worker.inputCapacity = int32_t(inputBytes);
        worker.state.store(kZlibWorkerIdle);
        // The inflater is host memory taken here once, never while reading.
        worker.inflater = createZlibBlockInflater();
        if (worker.inflater == nullptr) {
            release();
            return false;
        }
        worker.thread = system->createThread(&inflateBlockWorker, &worker, params->stackSize, params->priorityIndex,
                                             nullptr);
        if (worker.thread == nullptr) {
            release();
            return false;
        }
        // Lets the thread past the engine thread's start gate into its own wait.
        worker.thread->wake();
    }
    return true;
}

bool CZlibDecompressInputStream::attach(IInputStream* source, uint32_t blockSize) {
    // Tested before close, so a call with bad arguments leaves the stream that is already attached
    // untouched.
    if (!isCreated() || source == nullptr || blockSize == 0 || blockSize > m_maxBlockSize)
        return false;
    close();
    uint32_t length = 0;
    if (!readLength(source, &length))
        return false;
    m_source = source;
    m_blockSize = blockSize;
    m_current = 0;
    // Five blocks on three workers: workers 0 to 2 get blocks 0 to 2, and the length of block 3
    // stays in m_pending. If the data ends sooner, length becomes 0 and the remaining workers stay
    // empty.
    for (uint32_t i = 0; i < m_workerCount; ++i) {
        S_ZLIB_INFLATE_WORKER& worker = m_workers[i];
        worker.source = source;
        worker.state.store(kZlibWorkerIdle);
        worker.outputCapacity = blockSize;
        worker.cursor = 0;
        worker.end = 0;
        length = startBlock(worker, length);
    }
    m_pending = length;
    return true;
}

// Returns the length of the block that follows, which the caller must keep as the new pending
// length. A worker that still holds unread bytes is not refilled, and the length comes back
// unchanged.
uint32_t CZlibDecompressInputStream::startBlock(S_ZLIB_INFLATE_WORKER& worker, uint32_t length) {
    if (length == 0 || !worker.usedUp())
        return length;
    worker.compressedLength = 0;
    worker.cursor = 0;
    worker.end = 0;
    // The length comes from the data: the block and the next length word must fit the input buffer.
    const uint64_t bytes = uint64_t(length) + kLengthBytes;
    // The next length word is read along with the block: a 100-byte block takes 104 bytes, with
    // the word at offset 100. The last block therefore needs a length word after it too. A failure
    // returns 0, the same as the end mark.
    if (bytes > uint64_t(worker.inputCapacity) || m_source->read(worker.input, 0, bytes) != bytes)
        return 0;
    worker.compressedLength = length;
    // Publishes the request: the input bytes and compressedLength must be written before this,
    // since whichever thread takes the block reads them from then on.
    worker.state.exchange(kZlibWorkerInflate, std::memory_order_acq_rel);
    worker.thread->wake();
    return decodeLength(worker.input + length);
}

// Returns once the current worker has no request outstanding, so its cursor and end may be used.
// The index passed on is the block needed next, where helping starts while this one is being
// inflated.
S_ZLIB_INFLATE_WORKER& CZlibDecompressInputStream::waitCurrent() {
    S_ZLIB_INFLATE_WORKER& worker = m_workers[m_current];
    waitZlibWorker(worker, m_workers, m_workerCount, m_current + 1 < m_workerCount ? m_current + 1 : 0);
    return worker;
}

// Call only when the current worker is waited for and used up. The refill happens before the index
// moves, which places the pending block last in the ring's order.
void CZlibDecompressInputStream::advance() {
    m_pending = startBlock(m_workers[m_current], m_pending);
    m_current = m_current + 1 < m_workerCount ? m_current + 1 : 0;
}

uint64_t CZlibDecompressInputStream::read(void* buffer, uint64_t offset, uint64_t count) {
    if (m_source == nullptr || buffer == nullptr)
        return 0;
    auto* bytes = static_cast<uint8_t*>(buffer) + offset;
    uint64_t copied = 0;
    while (copied < count) {
        S_ZLIB_INFLATE_WORKER& worker = waitCurrent();
        const uint64_t take = std::min(worker.usedUp() ? 0 : worker.end - worker.cursor, count - copied);
        if (take != 0)
            std::memcpy(bytes + copied, worker.output + worker.cursor, take);
        worker.cursor += take;
        copied += take;
        // Refilled as soon as it is empty, even if the request is now complete, so that it
        // inflates while the other workers are being read.
        if (worker.usedUp())
            advance();
        // A worker that is empty after the wait has nothing to give, so the call ends with the
        // bytes copied so far.
        if (take == 0)
            break;
    }
    return copied;
}

int32_t CZlibDecompressInputStream::readByte(uint8_t* byte) {
    return read(byte, 0, 1) == 1 ? 1 : 0;
}

bool CZlibDecompressInputStream::skipInSource(uint64_t count, uint64_t& skipped) {
    // While a block is pending, every other worker holds a full block (only the last block may be
    // short, and it is never pending); those come first in the data.
    const uint64_t ahead = uint64_t(m_workerCount) * m_blockSize;
    // For full blocks: with 3 workers of 100 bytes, the two others hold 200 bytes and the pending
    // block the next 100. A remainder of 300 passes over the pending block whole, while 299 still
    // stops inside it, so it has to be inflated.
    while (m_pending != 0 && count - skipped >= ahead) {
        uint32_t next = 0;
        if (m_source->skip(m_pending) != m_pending || !readLength(m_source, &next)) {
            m_pending = 0;
            return false;
        }
        m_pending = next;
        skipped += m_blockSize;
    }
    return true;
}

uint64_t CZlibDecompressInputStream::skip(uint64_t count) {
    if (m_source == nullptr)
        return 0;
    uint64_t skipped = 0;
    bool sourceEnded = false;
    while (skipped < count) {
        const uint64_t before = skipped;
        S_ZLIB_INFLATE_WORKER& worker = waitCurrent();
        const uint64_t take = std::min(worker.usedUp() ? 0 : worker.end - worker.cursor, count - skipped);
        worker.cursor += take;
        skipped += take;
        if (worker.usedUp()) {
            if (!skipInSource(count, skipped))
                sourceEnded = true;
            advance();
        }
        if (skipped == before)
            break;
    }
    // The workers' blocks were consumed before the stream is given up.
    if (sourceEnded)
        close();
    return skipped;
}

void CZlibDecompressInputStream::close() {
    if (m_source == nullptr)
        return;
    for (uint32_t i = 0; i < m_workerCount; ++i) {
        S_ZLIB_INFLATE_WORKER& worker = m_workers[i];
        // Blocks already requested are finished, not cancelled, because a thread may still be
        // using the buffers and fields that are reset next.
        waitZlibWorker(worker);
        worker.cursor = 0;
        worker.end = 0;
        worker.compressedLength = 0;
        worker.outputCapacity = 0;
        worker.source = nullptr;
    }
    IInputStream* source = m_source;
    // The members are cleared before the source is closed, so a further close call returns at
    // once.
    m_source = nullptr;
    m_blockSize = 0;
    m_current = 0;
    m_pending = 0;
    source->close();
}

void CZlibDecompressInputStream::release() {
    // A source still attached would be left reading through freed workers.
    close();
    for (uint32_t i = 0; i < m_workerCount; ++i) {
        S_ZLIB_INFLATE_WORKER& worker = m_workers[i];
        if (worker.thread != nullptr) {
            waitZlibWorker(worker);
            for (;;) {
                // The exchange succeeds only if the state is still the one loaded here. A thread
                // that reports its exit in between is thus not overwritten with another quit
                // request, which nobody would answer.
                int32_t state = worker.state.load(std::memory_order_acquire);
                if (state == kZlibWorkerExited)
                    break;
                worker.state.compare_exchange_strong(state, kZlibWorkerQuit, std::memory_order_acq_rel);
                worker.thread->wake();
                platform::Sleep(0);
            }
            // The inflater, the record and the buffers may go only after the thread has ended.
            worker.thread->join();
            worker.thread->release();
            worker.thread = nullptr;
        }
        releaseZlibBlockInflater(worker.inflater);
        worker.inflater = nullptr;
        worker.output = nullptr;
        worker.input = nullptr;
        // The record was built by placement new inside the work memory, so its destructor is
        // called by hand and the memory is freed once, after the loop.
        worker.~S_ZLIB_INFLATE_WORKER();
    }
    if (m_workMemory != nullptr)
        m_allocator->free(m_workMemory);
    m_allocator = nullptr;
    m_workMemory = nullptr;
    m_workers = nullptr;
    m_slotBytes = 0;
    m_maxBlockSize = 0;
    m_workerCount = 0;
}

} // namespace vxgl
