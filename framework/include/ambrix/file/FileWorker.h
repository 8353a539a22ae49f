// The file worker "mainNR": one background thread with a queue of eight job slots. Jobs run one at
// a time in the order they were queued; the owner of a job sees its completion as state 3 of its
// slot, reads the job's result there, and then removes the slot with cancelFileWork. The streaming
// sound player runs its chunk reads (readFileRange) through it, off the game thread.
#pragma once

#include <cstdint>

namespace ambrix {

// A job: one piece of file work run on the worker thread. Its result (0 success, a negative file
// device code on failure) is kept in the job's slot for the owner to collect.
using FileWorkJob = int32_t (*)();

inline constexpr int32_t kFileWorkSlotCount = 8;

// Slot states.
inline constexpr int32_t kFileWorkEmpty = 0;
inline constexpr int32_t kFileWorkQueued = 1;
inline constexpr int32_t kFileWorkRunning = 2;
inline constexpr int32_t kFileWorkFinished = 3;

// The worker thread's parameters: priority index of the engine thread factory and stack bytes.
inline constexpr const char* kFileWorkerName = "mainNR";
inline constexpr int32_t kFileWorkerPriorityIndex = 2;
inline constexpr uint32_t kFileWorkerStackSize = 0x10000;

// Device request priority of the opens of readFileRange.
inline constexpr int32_t kFileRangePriority = 2;

// Result held by a slot whose job has not finished.
inline constexpr int32_t kFileWorkNoResult = 1;

struct FileWorkSlot {
    int32_t state = kFileWorkEmpty;
    FileWorkJob job = nullptr;
    int32_t result = kFileWorkNoResult;
};

// Creates the queue lock, clears the slots and starts the worker thread. False when the lock or
// the thread cannot be had (nothing is left behind then) or the worker already runs.
bool startFileWorker();
// Stops the worker thread (after the job it runs, if any), empties the slots and releases the
// queue lock.
void stopFileWorker();
bool isFileWorkerRunning();

// The worker thread's callback: runs the current job, when one is set, and keeps its result.
void fileWorkerEntry();

// Hands a job straight to the thread unless one is in flight. Nothing happens without a worker.
void postFileWork(FileWorkJob job);
// True when no job is in flight. With wait, blocks until the thread is idle. A job found finished
// is collected: busy and abort are cleared.
bool pollFileWork(bool wait);

// Queues the job in the first empty slot unless a slot already holds it. True when a slot holds
// the job afterwards; false when eight other jobs occupy the slots (or no worker runs). Then pumps.
bool queueFileWork(FileWorkJob job);
// Removes the first slot holding the job, unless that job is running; later slots move forward.
void cancelFileWork(FileWorkJob job);
// Collects a finished job (its slots become state 3, moved behind the queued ones) and starts the
// first queued job, even when finished slots not yet removed by their owners lie before it. Does
// nothing while a job is in flight or while held by stopFileWork.
void pumpFileWork();

bool isFileWorkQueued(FileWorkJob job);
// State of the first slot holding the job; 0 when none.
int32_t fileWorkState(FileWorkJob job);
// Pumps, then compares the state of the first slot holding the job; false when none holds it.
bool isFileWorkInState(FileWorkJob job, int32_t state);
// Slots holding a job.
int32_t countFileWork();
// A copy of slot index (0..7); an empty slot for other indices.
FileWorkSlot fileWorkSlot(int32_t index);
bool isFileWorkBusy();
bool isFileWorkAborted();
// Abandons all work: when a job is in flight marks abort and holds the pump; clears the current
// job and every slot. A running job still runs to its end.
void stopFileWork();

// Reads count bytes at offset of the named file into destination. *handle 0 opens the file first
// and keeps it open in *handle for later calls (the caller closes it). Answers 0 when all count
// bytes arrived; otherwise the device's failure code, or kFileErrShort for a short read, and the
// bytes that did not arrive are cleared, so a failed read never leaves old data looking new.
int32_t readFileRange(uint64_t* handle, void* destination, uint64_t offset, uint64_t count, const char* name);

} // namespace ambrix
