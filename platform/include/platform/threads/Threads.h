// Threads, events, critical sections and sleeping, modelled on the operating-system calls the
// engine was designed around: threads start suspended and report a 32-bit exit code, events are
// auto- or manual-reset, critical sections are recursive, and Sleep(0) gives up the time slice.
// The engine and the game reach threads only through these calls.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

namespace platform {

// A waitable object: an event or a thread. Handles are owned by their creator and closed with
// CloseHandle.
class KernelObject;
using Handle = KernelObject*;

constexpr uint32_t kInfinite = 0xFFFFFFFFu;
constexpr uint32_t kWaitObject0 = 0x00000000u;
constexpr uint32_t kWaitTimeout = 0x00000102u;
constexpr uint32_t kWaitFailed = 0xFFFFFFFFu;
// Exit code a thread reports while it is still running.
constexpr uint32_t kStillActive = 259;

// Thread priorities (the values the engine's priority table maps its indices to).
constexpr int kThreadPriorityIdle = -15;
constexpr int kThreadPriorityLowest = -2;
constexpr int kThreadPriorityBelowNormal = -1;
constexpr int kThreadPriorityNormal = 0;
constexpr int kThreadPriorityAboveNormal = 1;
constexpr int kThreadPriorityHighest = 2;
constexpr int kThreadPriorityTimeCritical = 15;

// Code of the debugger exception that names a thread.
constexpr uint32_t kThreadNameException = 0x406D1388u;

// ---- events ----
Handle CreateEvent(bool manualReset, bool initiallySignalled);
bool SetEvent(Handle event);
bool ResetEvent(Handle event);

// ---- waiting and closing (events and threads) ----
// Answers kWaitObject0 when the object is signalled (an auto-reset event is reset by the wait),
// kWaitTimeout when the time ran out, kWaitFailed for a null handle.
uint32_t WaitForSingleObject(Handle object, uint32_t milliseconds);
// Waits until any of the objects is signalled and answers kWaitObject0 + its index (the lowest
// index when several are), kWaitTimeout, or kWaitFailed for a null or empty list. Waiting for all
// of them at once is not offered.
uint32_t WaitForMultipleObjects(uint32_t count, const Handle* objects, uint32_t milliseconds);
bool CloseHandle(Handle object);

// ---- semaphores ----
// A count between 0 and maximum; a wait takes one unit.
Handle CreateSemaphore(int32_t initialCount, int32_t maximumCount);
// Adds units; fails (count unchanged) when the maximum would be passed.
bool ReleaseSemaphore(Handle semaphore, int32_t releaseCount, int32_t* previousCount);

// ---- threads ----
using ThreadEntry = uint32_t (*)(void* argument);

// Starts a thread with the given stack size (0: the default). A suspended thread does not run
// its entry until ResumeThread. Answers null when the thread cannot be created.
Handle BeginThreadEx(uint32_t stackSize, ThreadEntry entry, void* argument, bool suspended,
                     uint32_t* threadId);
// Lets a suspended thread run; answers the previous suspend count (0xFFFFFFFF on failure).
uint32_t ResumeThread(Handle thread);
// Priorities are stored and reported back; the host scheduler is not asked to change them, since
// that needs privileges a game does not have here.
bool SetThreadPriority(Handle thread, int priority);
int GetThreadPriority(Handle thread);
// The exit code, or kStillActive while the thread runs.
bool GetExitCodeThread(Handle thread, uint32_t* exitCode);
uint32_t GetThreadId(Handle thread);
uint32_t GetCurrentThreadId();

// Gives a thread a name a debugger shows: the full name is kept for our own diagnostics; the
// host's thread name is cut to its 15-byte limit. threadId 0xFFFFFFFF names the calling thread.
void SetThreadName(uint32_t threadId, const char* name);
// The full name given to a thread, or "" when it has none. Only tests read names back (defined by
// the test-support library nerith_platform_controls).
std::string GetThreadName(uint32_t threadId);

// Sleeps the calling thread; 0 yields the rest of the time slice.
void Sleep(uint32_t milliseconds);

// ---- critical sections ----
// Recursive: the owning thread may enter again and must leave as often as it entered.
struct CRITICAL_SECTION {
    std::recursive_mutex mutex;
};
void InitializeCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
bool TryEnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);

// ---- condition variables ----
struct CONDITION_VARIABLE {
    std::condition_variable_any cv;
};
void InitializeConditionVariable(CONDITION_VARIABLE* variable);
// Leaves the section (entered once by the caller), waits to be woken or for the time, enters it
// again. False when the time ran out.
bool SleepConditionVariableCS(CONDITION_VARIABLE* variable, CRITICAL_SECTION* section, uint32_t milliseconds);
void WakeConditionVariable(CONDITION_VARIABLE* variable);
void WakeAllConditionVariable(CONDITION_VARIABLE* variable);

} // namespace platform
