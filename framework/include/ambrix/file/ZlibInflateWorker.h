// The inflate workers of the zlib block stream: one record per worker (its two buffers inside the
// stream's work memory, its thread, its whole-buffer inflater and its hand-off state), the thread
// body that inflates one block per request, and the block inflaters. Workers inflate with
// libdeflate, which decodes a whole block held in memory about twice as fast as zlib's streaming
// inflate; its decompressor is allocated once when the stream is created. The zlib form, which
// serves zlib's allocations from a small fixed arena, stays for callers that bring only scratch
// memory. Neither touches a heap after the stream is created.
#pragma once

#include "vxgl/system/SimpleThread.h"
#include "vxgl/file/Stream.h"

#include <atomic>
#include <cstdint>

namespace vxgl {

// Hand-off states. The consumer writes idle, inflate and quit; the worker writes inflated and
// exited. A requested block is taken (inflate to taken, by compare-exchange) by its worker or by
// a consumer that waits for it while the worker has not started; whoever took it inflates it and
// writes inflated.
inline constexpr int32_t kZlibWorkerIdle = 0;
inline constexpr int32_t kZlibWorkerInflate = 10;
inline constexpr int32_t kZlibWorkerTaken = 15;
inline constexpr int32_t kZlibWorkerInflated = 20;
inline constexpr int32_t kZlibWorkerQuit = 30;
inline constexpr int32_t kZlibWorkerExited = 40;

// zlib's own memory for one block: its inflate state fits; its window is never needed, because a
// block is inflated in one call into a buffer that holds all of it.
inline constexpr uint32_t kZlibArenaBytes = 10240;

struct S_ZLIB_INFLATE_WORKER {
    uint8_t* output = nullptr;
    uint8_t* input = nullptr;   // directly after the output buffer
    CDX11SimpleThread* thread = nullptr;
    IInputStream* source = nullptr;
    uint64_t cursor = 0;        // output bytes already consumed
    uint64_t end = 0;           // output bytes inflated
    int32_t inputCapacity = 0;
    uint32_t compressedLength = 0;
    uint32_t outputCapacity = 0;
    // Whole-buffer inflater of this worker; null makes the worker inflate with zlib.
    void* inflater = nullptr;
    std::atomic<int32_t> state{kZlibWorkerIdle};

    bool usedUp() const { return cursor >= end; }
};

// Inflates the single zlib stream of length bytes at input into output, which must take all of it.
// zlib allocates only from [scratch, scratch + scratchBytes). Answers the bytes inflated, or -1 when
// the data is not one complete zlib stream, does not fit capacity, or needs more scratch memory.
int64_t inflateZlibBlock(const uint8_t* input, uint32_t length, uint8_t* output, uint32_t capacity, void* scratch,
                         uint32_t scratchBytes);

// A whole-buffer inflater for inflateZlibBlockWith, or null when no memory can be had; released
// with releaseZlibBlockInflater (null is ignored).
void* createZlibBlockInflater();
void releaseZlibBlockInflater(void* inflater);
// The same answer as inflateZlibBlock, from the inflater instead of zlib and an arena.
int64_t inflateZlibBlockWith(void* inflater, const uint8_t* input, uint32_t length, uint8_t* output,
                             uint32_t capacity);

// Thread body of one worker; argument is its record. Inflates the record's input whenever woken in
// the inflate state, and ends when woken in the quit state.
uint32_t inflateBlockWorker(CDX11SimpleThread* thread, void* argument);

// True when the worker's output may be used now (an inflated result is taken: its state goes back
// to idle); false while its block waits or inflates, or while it is being asked to quit.
bool pollZlibWorker(S_ZLIB_INFLATE_WORKER& worker);
// Takes a block requested of the worker that its thread has not started, and inflates it on the
// calling thread; false when there is none or the worker has no whole-buffer inflater.
bool inflateRequestedBlock(S_ZLIB_INFLATE_WORKER& worker);
// Waits until pollZlibWorker holds. A block its worker has not taken yet is taken and inflated
// on the waiting thread, when the worker has a whole-buffer inflater: on busy processors a woken
// worker may wait long for the scheduler, and the consumer would only wait with it. While the
// worker inflates the block itself, the waiting thread inflates blocks requested of the others
// (others[0..otherCount), starting at index next) that their threads have not started, so that
// a reader on two processors works instead of waiting. Otherwise the wait wakes the thread while
// a request or quit is unseen, and yields: a wake can reach a thread before it first waits, so it
// is repeated until the worker answers. Blocking on an event instead was measured slower on two
// loaded processors: a sleeping consumer or worker waits for the scheduler, a yielding one does not.
void waitZlibWorker(S_ZLIB_INFLATE_WORKER& worker, S_ZLIB_INFLATE_WORKER* others, uint32_t otherCount,
                    uint32_t next);
void waitZlibWorker(S_ZLIB_INFLATE_WORKER& worker);

} // namespace vxgl
