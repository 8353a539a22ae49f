// Small concurrency helpers of the framework: interlocked word operations, sleeping, and running a
// function on one engine thread per item.
#pragma once

#include "vxgl/system/SimpleThread.h"

#include <atomic>
#include <cstdint>
#include <span>

// Sets *word to newValue when it equals expected; answers the previous value either way.
int32_t atomicCompareExchange32(std::atomic<int32_t>* word, int32_t newValue, int32_t expected);
// Answers the incremented value.
int32_t atomicIncrement(std::atomic<int32_t>* word);
// 0 gives up the rest of the time slice.
void sleepMs(uint32_t milliseconds);

// Settings of the threads runThreadsAndJoin starts.
inline constexpr uint32_t kRunThreadStackSize = 1u << 20;
inline constexpr int32_t kRunThreadPriorityIndex = 2;
inline constexpr const char* kRunThreadName = "AXThRun";
// Pause between starting the threads and joining them.
inline constexpr uint32_t kRunThreadSettleMilliseconds = 10;

// Runs entry(thread, item) on one engine thread per item, then joins and releases them in order.
// Answers 0 when every item got its thread, otherwise the number of items that could not be run
// (no engine system, or a thread could not be created).
int32_t runThreadsAndJoin(vxgl::SimpleThreadEntry entry, std::span<void* const> items);
