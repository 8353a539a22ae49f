// One block per request: inflate into the worker's output buffer with the worker's whole-buffer
// inflater, or with zlib's memory taken from an arena on the worker's own stack.
#include "ambrix/file/ZlibInflateWorker.h"

#include "platform/threads/Threads.h"

#include <libdeflate.h>
#include <zlib.h>

#include <cstddef>
#include <cstring>

namespace vxgl {

namespace {

// Alignment of every arena piece: enough for any of zlib's structures.
constexpr size_t kArenaAlignment = 16;

// Hands out zeroed pieces in order; freeing does nothing. A request that does not fit gets null,
// which zlib reports as a memory error for the block.
struct ZlibArena {
    uint8_t* base;
    size_t size;
    size_t used;
};

voidpf arenaAllocate(voidpf opaque, uInt items, uInt size) {
    auto* arena = static_cast<ZlibArena*>(opaque);
    const uint64_t bytes = uint64_t(items) * uint64_t(size);
    const size_t start = (arena->used + kArenaAlignment - 1) & ~(kArenaAlignment - 1);
    if (start > arena->size || bytes > arena->size - start)
        return Z_NULL;
    arena->used = start + size_t(bytes);
    std::memset(arena->base + start, 0, size_t(bytes));
    return arena->base + start;
}

void arenaFree(voidpf, voidpf) {}

} // namespace

int64_t inflateZlibBlock(const uint8_t* input, uint32_t length, uint8_t* output, uint32_t capacity, void* scratch,
                         uint32_t scratchBytes) {
    if (input == nullptr || output == nullptr || scratch == nullptr || length == 0)
        return -1;
    ZlibArena arena{static_cast<uint8_t*>(scratch), scratchBytes, 0};
    z_stream stream;
    std::memset(&stream, 0, sizeof(stream));
    stream.next_in = const_cast<Bytef*>(input);
    stream.avail_in = length;
    stream.next_out = output;
    stream.avail_out = capacity;
    stream.zalloc = &arenaAllocate;
    stream.zfree = &arenaFree;
    stream.opaque = &arena;
    if (inflateInit(&stream) != Z_OK)
        return -1;
    const int result = inflate(&stream, Z_FINISH);
    const int64_t inflated = result == Z_STREAM_END ? int64_t(stream.total_out) : -1;
    inflateEnd(&stream);
    return inflated;
}

void* createZlibBlockInflater() {
    return libdeflate_alloc_decompressor();
}

void releaseZlibBlockInflater(void* inflater) {
    if (inflater != nullptr)
        libdeflate_free_decompressor(static_cast<libdeflate_decompressor*>(inflater));
}

int64_t inflateZlibBlockWith(void* inflater, const uint8_t* input, uint32_t length, uint8_t* output,
                             uint32_t capacity) {
    if (inflater == nullptr || input == nullptr || output == nullptr || length == 0)
        return -1;
    // Like zlib's inflate with Z_FINISH: the first zlib stream of the input, bytes after it
    // ignored; more output than the capacity, a bad header or check value are failures.
    size_t inflated = 0;
    const libdeflate_result result = libdeflate_zlib_decompress(static_cast<libdeflate_decompressor*>(inflater),
                                                                input, length, output, capacity, &inflated);
    return result == LIBDEFLATE_SUCCESS ? int64_t(inflated) : -1;
}

namespace {

// Takes a requested block for the calling thread: true when it was waiting and is now this
// thread's to inflate.
bool takeRequestedBlock(S_ZLIB_INFLATE_WORKER& worker) {
    int32_t expected = kZlibWorkerInflate;
    return worker.state.compare_exchange_strong(expected, kZlibWorkerTaken, std::memory_order_acq_rel);
}

void publishInflatedBlock(S_ZLIB_INFLATE_WORKER& worker, int64_t inflated) {
    worker.end = inflated > 0 ? uint64_t(inflated) : 0;
    worker.state.exchange(kZlibWorkerInflated, std::memory_order_acq_rel);
}

} // namespace

uint32_t inflateBlockWorker(CDX11SimpleThread* thread, void* argument) {
    auto* worker = static_cast<S_ZLIB_INFLATE_WORKER*>(argument);
    alignas(kArenaAlignment) uint8_t arena[kZlibArenaBytes];
    for (;;) {
        thread->waitHandle();
        const int32_t state = worker->state.load(std::memory_order_acquire);
        if (state == kZlibWorkerQuit) {
            // The record may be freed as soon as the consumer sees this.
            worker->state.exchange(kZlibWorkerExited, std::memory_order_acq_rel);
            return 0;
        }
        // The waiting consumer may have taken the block already.
        if (state != kZlibWorkerInflate || !takeRequestedBlock(*worker))
            continue;
        const int64_t inflated =
            worker->inflater != nullptr
                ? inflateZlibBlockWith(worker->inflater, worker->input, worker->compressedLength, worker->output,
                                       worker->outputCapacity)
                : inflateZlibBlock(worker->input, worker->compressedLength, worker->output, worker->outputCapacity,
                                   arena, kZlibArenaBytes);
        publishInflatedBlock(*worker, inflated);
    }
}

bool pollZlibWorker(S_ZLIB_INFLATE_WORKER& worker) {
    int32_t state = worker.state.load(std::memory_order_acquire);
    if (state == kZlibWorkerInflate || state == kZlibWorkerTaken || state == kZlibWorkerQuit)
        return false;
    if (state == kZlibWorkerInflated)
        worker.state.compare_exchange_strong(state, kZlibWorkerIdle, std::memory_order_acq_rel);
    return true;
}

bool inflateRequestedBlock(S_ZLIB_INFLATE_WORKER& worker) {
    // The inflater is used by one thread at a time: by whoever took the block.
    if (worker.inflater == nullptr || !takeRequestedBlock(worker))
        return false;
    publishInflatedBlock(worker, inflateZlibBlockWith(worker.inflater, worker.input, worker.compressedLength,
                                                      worker.output, worker.outputCapacity));
    return true;
}

void waitZlibWorker(S_ZLIB_INFLATE_WORKER& worker, S_ZLIB_INFLATE_WORKER* others, uint32_t otherCount,
                    uint32_t next) {
    // Without a thread nothing would ever change the state.
    while (!pollZlibWorker(worker) && worker.thread != nullptr) {
        if (inflateRequestedBlock(worker))
            continue;
        // While the worker inflates this block, a block requested further on that its own worker
        // has not started is inflated here, the soonest needed first.
        bool helped = false;
        for (uint32_t k = 0; k < otherCount && !helped; ++k) {
            const uint32_t index = next + k < otherCount ? next + k : next + k - otherCount;
            helped = &others[index] != &worker && inflateRequestedBlock(others[index]);
        }
        if (helped)
            continue;
        // A block being inflated needs no wake; a request or a quit that the thread has not seen
        // yet does.
        const int32_t state = worker.state.load(std::memory_order_acquire);
        if (state == kZlibWorkerInflate || state == kZlibWorkerQuit)
            worker.thread->wake();
        platform::Sleep(0);
    }
}

void waitZlibWorker(S_ZLIB_INFLATE_WORKER& worker) {
    waitZlibWorker(worker, nullptr, 0, 0);
}

} // namespace vxgl
