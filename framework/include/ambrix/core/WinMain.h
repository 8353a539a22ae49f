// The process from entry to exit: the single-instance lock, the start-up and shut-down hooks, the
// main thread's message pump and the game thread. The executable's main only hands over to WinMain.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/system/InstanceLock.h"
#include "platform/window/Window.h"

namespace ambrix {

inline constexpr const char* kInstanceLockName = "LarkinSteam";
inline constexpr uint32_t kGameThreadStackSize = 0x10000;
// Pause of the message pump between two passes over the queue.
inline constexpr uint32_t kMessagePumpSleepMilliseconds = 10;
inline constexpr const char* kRootPrefix = "ROOT:";
inline constexpr size_t kRootPathBufferSize = 512;

// Runs the application object (the process's AXFramework) from start to end on the calling
// thread, which becomes the main thread. The command line is not read. Answers 0 after a normal
// run or when another instance holds the lock, 1 when the framework could not be initialised
// (or there is no application object, or the game thread cannot be started).
int WinMain(platform::InstanceHandle instance, platform::InstanceHandle previous, const char* commandLine,
            int32_t showMode);

// The name WinMain locks (tests use names of their own); the pointer is kept, not copied.
void setInstanceLockName(const char* name);
// The lock of that name, or null when another process (or another holder in this one) has it.
// A lock that cannot be made for any other reason is reported and the run goes on without one.
platform::InstanceLock* createSingleInstanceMutex(const char* name, bool* alreadyExists);

// Start-up hooks: the root path prefix, the seed of the random generator, an empty hook.
void runStartupHooks();
// Shut-down hooks: three empty ones.
void runShutdownHooks();
// A name with a colon is answered unchanged; any other is answered as "ROOT:" + name in a buffer
// of kRootPathBufferSize bytes (cut to fit) that stays valid until the next call.
const char* makeRootPath(const char* name);

// The game thread: start-up, then frames until the quit flag is set, then the finished flag.
bool startGameThread();
uint32_t gameThreadMain(void* argument);
void waitGameThread();
bool isGameThreadFinished();

} // namespace ambrix
