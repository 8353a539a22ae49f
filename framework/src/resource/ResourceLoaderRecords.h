// The resource cache's state that ResourceLoader.cpp keeps: the entries by name, the three load
// channels with their threads and queues, the id counter and the cache's lock. Private to the
// framework: the loader works on it, and the tests' readers and controls (tests/support/framework)
// look at it.
#pragma once

#include <atomic>
#include <list>
#include <map>
#include <string>

#include "ResourceLoaderInternal.h"
#include "vxgl/system/CriticalSection.h"

namespace ambrix::loaderrecords {

// Pending count of a channel that has been stopped: it accepts nothing more.
constexpr uint32_t kChannelStopped = 0xFFFFFFFFu;

enum ChannelThreadState : uint32_t {
    kThreadNotStarted = 0,
    kThreadStarted = 1,
    kThreadDraining = 2,
    kThreadEnded = 3,
};

struct S_IO_RSC_LOAD_CHANNEL {
    AXResourceInputStream stream;
    vxgl::CDX11SimpleThread* thread = nullptr;
    uint32_t queueLimit = 0;
    std::atomic<uint32_t> threadState{kThreadNotStarted};
    std::atomic<uint32_t> pending{0};
    // A list, not a deque: an empty list holds no memory. The channels live in a process-wide
    // record destroyed at exit, after the heaps; a deque would keep one of its blocks, taken from
    // the User heap once requests had passed through it.
    std::list<S_IO_RSC_LOAD_REQUEST*> queue;
};

// Ordered by name; the transparent comparison finds a name without building a string.
using EntryMap = std::map<std::string, AXResourceHandle, std::less<>>;

struct LoaderState {
    vxgl::IMemoryAllocator* allocator = nullptr;
    EntryMap* entries = nullptr;
    vxgl::CDX11CriticalSection* lock = nullptr;
    S_IO_RSC_LOAD_CHANNEL channels[kLoadChannelCount];
    std::atomic<bool> shuttingDown{false};
    uint32_t idCounter = 0;
    char lastFailedPath[kRequestPathCapacity] = {};
};

extern LoaderState g_loaderState;

// Take and give back the cache's lock (nothing without one).
void lockLoader();
void unlockLoader();

class LoaderLock {
public:
    LoaderLock() { lockLoader(); }
    ~LoaderLock() { unlockLoader(); }
    LoaderLock(const LoaderLock&) = delete;
    LoaderLock& operator=(const LoaderLock&) = delete;
};

inline bool validChannel(int32_t channel) { return channel >= 0 && channel < kLoadChannelCount; }

} // namespace ambrix::loaderrecords
