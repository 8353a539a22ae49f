// The resource loader: one cache of entries keyed by base file name, and three loader channels,
// each a thread that takes its requests in queue order, opens the file whole (inflating a ".gz"
// zlib block stream, reading a ".ambrix" container's table) and runs the request's creation
// function on it. The first request for a name creates the entry; later ones share it. The loader
// lock guards the map, the queues and every entry's reference count.
#pragma once

#include <cstdint>

#include "ambrix/resource/AXResourceHandle.h"
#include "vxgl/system/CriticalSection.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/SimpleThread.h"

namespace ambrix {

inline constexpr int32_t kLoadChannelCount = 3;
// The request path field: "RES:" + the caller's path + a terminator must fit.
inline constexpr uint32_t kRequestPathCapacity = 128;
// Section names enter the cache with at most this many characters.
inline constexpr uint32_t kRegisteredNameLength = 48;
inline constexpr const char* kLoadChannelThreadName = "S_IO_RSC_LOAD_CHANNEL::pThread";
inline constexpr uint32_t kLoadChannelStackSize = 0x40000;
// Tries of a stop, one millisecond apart, before queued requests are abandoned.
inline constexpr uint32_t kStopChannelTries = 3000;
// Ids wrap from here back to kIdRestart + 1.
inline constexpr uint32_t kIdLimit = 0xFFFFFFFEu;
inline constexpr uint32_t kIdRestart = 10000;
inline constexpr const char* kRequestPrefix = "RES:";

// Builds the loader: channels get priority indices topPriority - 2 + i and queueLimit - 1
// pending requests at most. Answers false only when a channel cannot be started.
bool initResourceLoader(vxgl::IMemoryAllocator* allocator, int32_t topPriority, uint32_t queueLimit);
// Stops the channels (waiting up to 3 s each for their queues), releases every engine resource
// whatever its count and frees everything.
void terminateResourceLoader();
bool isResourceLoaderRunning();

// The entry for path's base name with one reference for the caller: the cached one, or a new one
// queued on channel. Null when shutting down, when the channel's queue is full, when the channel
// number is out of range or when "RES:" + path does not fit the request's path field (a cut path
// could name another file). params (paramsLength bytes) is copied.
AXResourceHandle* requestResource(const char* path, int32_t channel, ResourceCreateFunc createFunc,
                                  const void* params, uint32_t paramsLength);
// Enters a built resource under the first 48 characters of name (state 4, one reference for the
// caller). When the name is taken the given resource is released and the existing entry answered
// with one more reference. Null while shutting down (resource untouched).
AXResourceHandle* registerResource(const char* name, vxgl::CResource* resource, int32_t channel);
// Exact-name lookup (no path stripping); adds a reference to what it answers.
AXResourceHandle* findResource(const char* name);

bool isLoadChannelIdle(int32_t channel);
// Wakes the first channel with pending work and answers false; true when all are idle.
bool kickLoadChannels();
void waitLoadChannel(int32_t channel);
void waitAllLoadChannels();
// Requests queued or being loaded on a channel (waking its thread when there are some).
uint32_t getLoadChannelPending(int32_t channel);

// The loader lock, which is also the global resource lock; null before init.
vxgl::CDX11CriticalSection* getResourceLock();
// The path of the latest request whose file could not be opened.
const char* getLastFailedResourcePath();
// Entries in the cache (diagnostics and tests).
uint32_t getResourceEntryCount();
// The thread of a channel (diagnostics and tests); null when not running.
vxgl::CDX11SimpleThread* getLoadChannelThread(int32_t channel);
// Sets the id counter (tests of the wrap-around).
void setResourceIdCounter(uint32_t value);

// Erases the entry by id, destroying it (takes the lock).
void eraseResourceEntry(AXResourceHandle* entry);

// Takes the global resource lock for a scope (does nothing before init).
class ResourceLockGuard {
public:
    ResourceLockGuard();
    ~ResourceLockGuard();
    ResourceLockGuard(const ResourceLockGuard&) = delete;
    ResourceLockGuard& operator=(const ResourceLockGuard&) = delete;

private:
    vxgl::CDX11CriticalSection* m_lock;
};

} // namespace ambrix
