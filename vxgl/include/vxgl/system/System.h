// The process-wide engine system: the engine heap, the global locks, the timer settings, the file
// device and the destruction callbacks. It is the factory of the engine's threads and critical
// sections, and the last engine object to go: it lives until its last reference is released.
#pragma once

#include "vxgl/system/CriticalSection.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"
#include "vxgl/memory/SafeMemoryAllocator.h"
#include "vxgl/system/SimpleThread.h"

#include "platform/threads/Threads.h"

#include <cstdint>

namespace vxgl {

class CFileDevice;
class CDX11System;

// Creation parameters of the file device (read while it is created). A flags value of 0 means the
// system creates no file device.
struct S_FILE_DEVICE_CONFIG {
    // The engine's built-in configuration: all three drive kinds, the current drive mounted.
    static constexpr int32_t kDefaultFlags = 0x20007;
    static constexpr int32_t kDefaultRequestSlots = 5;
    static constexpr int32_t kDefaultThreadPriority = 1;

    int32_t flags = kDefaultFlags;
    int32_t requestSlots = kDefaultRequestSlots;
    int32_t mountSlots = 0;
    int32_t threadPriority = kDefaultThreadPriority;
    int32_t blockCacheBytes = 0;
    int32_t discCacheEntries = 0;

    constexpr S_FILE_DEVICE_CONFIG() = default;
    constexpr S_FILE_DEVICE_CONFIG(int32_t flags_, int32_t requestSlots_, int32_t mountSlots_,
                                   int32_t threadPriority_, int32_t blockCacheBytes_,
                                   int32_t discCacheEntries_)
        : flags(flags_), requestSlots(requestSlots_), mountSlots(mountSlots_),
          threadPriority(threadPriority_), blockCacheBytes(blockCacheBytes_),
          discCacheEntries(discCacheEntries_) {}
};

// Copied by value at creation. A shared system is adopted as the process-wide one instead of
// creating a new system.
struct S_SYSTEM_DESC {
    S_FILE_DEVICE_CONFIG fileDevice;
    CDX11System* sharedSystem = nullptr;

    constexpr S_SYSTEM_DESC() = default;
    constexpr S_SYSTEM_DESC(const S_FILE_DEVICE_CONFIG& fileDevice_, CDX11System* sharedSystem_)
        : fileDevice(fileDevice_), sharedSystem(sharedSystem_) {}
};

// Told when the system is destroyed, newest registration first. The base does nothing.
class CSystemCallBack {
public:
    virtual ~CSystemCallBack() = default;
    virtual void onSystemDestroy() {}

    CSystemCallBack* getNext() const { return m_next; }

private:
    friend class CDX11System;
    CSystemCallBack* m_next = nullptr;
};

// Platform thread priorities of the seven priority indices createThread accepts.
inline constexpr int kThreadPriorityIndexCount = 7;
inline constexpr int kThreadPriorityTable[kThreadPriorityIndexCount] = {
    platform::kThreadPriorityIdle,         platform::kThreadPriorityLowest,
    platform::kThreadPriorityBelowNormal,  platform::kThreadPriorityNormal,
    platform::kThreadPriorityAboveNormal,  platform::kThreadPriorityHighest,
    platform::kThreadPriorityTimeCritical,
};

class CDX11System final : public CSafeResource {
public:
    // Ticks per second of the timer when it falls back to the process clock.
    static constexpr int64_t kClockTimerFrequency = 1000;
    // Allocation tag category of the engine's own objects.
    static constexpr int16_t kAllocCategory = 2;
    // Set-up of the embedded heap: 16-byte alignment, 16-byte size classes, 16 free lists.
    static constexpr int kHeapAlignmentExponent = 4;
    static constexpr int kHeapGranularityExponent = 4;
    static constexpr int kHeapClassCount = 16;

    void lock();
    void unlock();

    IMemoryAllocator* getAllocator() const { return m_allocator; }
    CSafeMemoryAllocator& getOwnAllocator() { return m_ownAllocator; }

    // Puts callback at the head of the chain without locking; answers the previous head.
    CSystemCallBack* addCallback(CSystemCallBack* callback);
    CSystemCallBack* getCallbackChain() const { return m_callbackChain; }

    // A started thread with the creator's reference. It does not run entry until first woken.
    // stackSize 0 takes the default; priorityIndex 0..6 selects from kThreadPriorityTable (other
    // values give normal priority); name may be null. Answers null when memory, the wake event
    // or the thread cannot be had; nothing is left behind then.
    CDX11SimpleThread* createThread(SimpleThreadEntry entry, void* argument, uint32_t stackSize,
                                    int32_t priorityIndex, const char* name);
    void destroyThread(CDX11SimpleThread* thread);
    void destroyCriticalSection(CDX11CriticalSection* section);

    // Runs after the last release: notifies the callbacks, destroys the file device, resets the
    // embedded heap, deletes the locks and gives the object's memory back.
    void destroySelf() override;

    bool hasCpuid() const { return m_hasCpuid; }
    bool hasTimeStampCounter() const { return m_hasTimeStampCounter; }
    bool usePerformanceCounter() const { return m_usePerformanceCounter; }
    int64_t getTimerFrequency() const { return m_timerFrequency; }
    CFileDevice* getFileDevice() const { return m_fileDevice; }
    platform::CRITICAL_SECTION* getAllocatorLock() { return &m_allocatorLock; }
    platform::CRITICAL_SECTION* getLogLock() { return &m_logLock; }

private:
    friend CDX11System* createSystem(void* memory, uint64_t size, const S_SYSTEM_DESC* desc);
    friend CDX11System* createSystemWithAllocator(IMemoryAllocator* allocator, const S_SYSTEM_DESC* desc);
    friend void destroySystem();

    explicit CDX11System(IMemoryAllocator* allocator);
    ~CDX11System() override = default;

    CDX11System* initialise(void* memory, uint64_t size, const S_SYSTEM_DESC& desc);
    bool ownsItsAllocator() const { return m_allocator == &m_ownAllocator; }

    bool m_hasCpuid = false;
    bool m_hasTimeStampCounter = false;
    bool m_usePerformanceCounter = false;
    int64_t m_timerFrequency = kClockTimerFrequency;
    IMemoryAllocator* m_allocator;
    CSafeMemoryAllocator m_ownAllocator;
    platform::CRITICAL_SECTION m_systemLock;
    platform::CRITICAL_SECTION m_allocatorLock;
    platform::CRITICAL_SECTION m_logLock;
    CFileDevice* m_fileDevice = nullptr;
    CSystemCallBack* m_callbackChain = nullptr;
};

// The process-wide system, or null before creation and after the last release.
CDX11System* getSystem();

// Holds the process-wide system lock, when there is a system, for the scope's lifetime.
class SystemLockScope {
public:
    SystemLockScope() : m_system(getSystem()) {
        if (m_system != nullptr)
            m_system->lock();
    }
    ~SystemLockScope() {
        if (m_system != nullptr)
            m_system->unlock();
    }
    SystemLockScope(const SystemLockScope&) = delete;
    SystemLockScope& operator=(const SystemLockScope&) = delete;

private:
    CDX11System* m_system;
};

// Creates the system at the end of [memory, memory + size) with a heap over the rest of the block,
// or adds a reference to the existing (or shared) system. desc null takes the default descriptor.
// Answers null when the block is not larger than the system object or the file device fails.
CDX11System* createSystem(void* memory, uint64_t size, const S_SYSTEM_DESC* desc);
// Creates the system in memory from allocator, which then serves the engine; it must be
// thread-safe. Answers the existing or shared system with one more reference when there is one.
CDX11System* createSystemWithAllocator(IMemoryAllocator* allocator, const S_SYSTEM_DESC* desc);
// Ends the system at once whatever its count: runs its destructor only (no callbacks, no file
// device or lock teardown), gives its memory back to a caller's allocator, clears getSystem.
void destroySystem();

// Called by the framework once its device and locks exist; there is nothing left to do here.
void postInitialize();

// The timer in getTimerFrequency units: the performance counter, or the process clock in
// milliseconds on a machine without a usable counter.
int64_t getTimerCount();
int64_t getTimerFrequency();

// The debug-output lock hook the system installs while it exists: false enters the system's log
// lock, true leaves it.
void logLockCallback(bool release);

// A critical section with one reference, allocated from system's heap; null when that fails.
CDX11CriticalSection* createCriticalSection(CDX11System* system);

} // namespace vxgl
