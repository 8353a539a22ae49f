// The process-wide engine system: creation over a memory block or a caller's allocator, the
// timer set-up, teardown at the last release, and the factory of threads and critical sections.
#include "vxgl/system/System.h"

#include "vxgl/file/FileDevice.h"
#include "vxgl/system/Log.h"

#include "platform/system/Clock.h"
#include "platform/system/Cpu.h"

#include <atomic>
#include <cstring>
#include <new>

namespace vxgl {

namespace {

// CPUID leaf 1 EDX: the time-stamp counter is present.
constexpr uint32_t kCpuidTimeStampCounterBit = 1u << 4;
// Below this many bytes the embedded heap could not hold its free-list heads and one block
// (16 heads of 8 bytes, alignment slack, a block header and the smallest payload); such a heap
// is left without memory and every allocation from it fails.
constexpr uint64_t kMinimumHeapBytes = CDX11System::kHeapClassCount * 8 + 16 + 32 + 16;

std::atomic<CDX11System*> g_system{nullptr};

const S_ALLOC_TAG kSystemTag{CDX11System::kAllocCategory, 0, nullptr};

void addReferenceTo(CDX11System* system) {
    system->addRef();
}

} // namespace

CDX11System* getSystem() {
    // Adds no reference: the caller must hold one or otherwise know that the system stays alive.
    return g_system.load(std::memory_order_acquire);
}

// A null allocator makes the system use its embedded heap. That heap shares m_allocatorLock, which
// only initialise sets up, so nothing may be allocated from it earlier.
CDX11System::CDX11System(IMemoryAllocator* allocator)
    : m_allocator(allocator != nullptr ? allocator : &m_ownAllocator), m_ownAllocator(&m_allocatorLock) {}

void CDX11System::lock() {
    platform::EnterCriticalSection(&m_systemLock);
}

void CDX11System::unlock() {
    platform::LeaveCriticalSection(&m_systemLock);
}

// Puts the callback at the head of the chain and returns the old head; null only asks for the
// head. At teardown the latest one added is told first. A callback may be in the chain just once:
// adding the head again would link it to itself and the teardown loop would never end.
CSystemCallBack* CDX11System::addCallback(CSystemCallBack* callback) {
    CSystemCallBack* previous = m_callbackChain;
    if (callback != nullptr) {
        callback->m_next = previous;
        m_callbackChain = callback;
    }
    return previous;
}

CDX11System* CDX11System::initialise(void* memory, uint64_t size, const S_SYSTEM_DESC& desc) {
    // The locks come first because the heap was given the allocator lock and the log hook
    // installed below enters the log lock.
    platform::InitializeCriticalSection(&m_systemLock);
    platform::InitializeCriticalSection(&m_allocatorLock);
    platform::InitializeCriticalSection(&m_logLock);

    // Leaf 0 reports the highest leaf, so leaf 1 is asked for only when that is above 0.
    m_hasCpuid = platform::cpuid(0).eax > 0;
    m_hasTimeStampCounter = m_hasCpuid && (platform::cpuid(1).edx & kCpuidTimeStampCounterBit) != 0;
    int64_t frequency = 0;
    // Frequency and counter source are chosen together, as getTimerCount follows
    // m_usePerformanceCounter; a mix of the two would give wrong times.
    if (m_hasTimeStampCounter && platform::QueryPerformanceFrequency(&frequency) && frequency > 0) {
        m_timerFrequency = frequency;
        m_usePerformanceCounter = true;
    } else {
        m_timerFrequency = kClockTimerFrequency;
        m_usePerformanceCounter = false;
    }

    // Skipped when a caller's allocator is in use, since createSystemWithAllocator passes no
    // memory.
    if (memory != nullptr && size >= kMinimumHeapBytes)
        m_ownAllocator.init(memory, size, kHeapAlignmentExponent, kHeapGranularityExponent, kHeapClassCount);

    setLogLockHook(&logLockCallback);
    // The creator's reference. It has to exist before the failure path below, whose release brings
    // the count back to zero.
    addRef();

    // No flags means no file device was asked for, and the system is complete.
    if (desc.fileDevice.flags == 0)
        return this;
    // The block takes the slack as well: a block of requiredSize alone would always be refused.
    const uint64_t deviceSize = CFileDevice::requiredSize(desc.fileDevice) + CFileDevice::kBlockSlack;
    void* deviceMemory = m_allocator->allocate(deviceSize, kSystemTag);
    if (deviceMemory != nullptr) {
        m_fileDevice = CFileDevice::create(deviceMemory, deviceSize, desc.fileDevice);
        if (m_fileDevice != nullptr)
            return this;
        // m_fileDevice is still null here, so destroySelf would not find this block; it is freed
        // now, while the allocator is alive.
        m_allocator->free(deviceMemory);
    }
    // The last release tears everything down again and clears the process-wide system.
    release();
    // The object is already destroyed at this point, so no member may be touched.
    g_system.store(nullptr, std::memory_order_release);
    return nullptr;
}

CDX11System* createSystem(void* memory, uint64_t size, const S_SYSTEM_DESC* desc) {
    // A shared system takes precedence even over an existing one and becomes the process-wide
    // system. Memory and size are then ignored.
    if (desc != nullptr && desc->sharedSystem != nullptr) {
        g_system.store(desc->sharedSystem, std::memory_order_release);
        addReferenceTo(desc->sharedSystem);
        return desc->sharedSystem;
    }
    if (CDX11System* existing = getSystem()) {
        // Each successful creation call owes one release, also when it only returns the existing
        // system.
        addReferenceTo(existing);
        return existing;
    }
    if (memory == nullptr || size <= sizeof(CDX11System))
        return nullptr;
    const uintptr_t blockStart = reinterpret_cast<uintptr_t>(memory);
    // The object sits at the aligned end of the block and the heap gets everything before it. With
    // a block of 0x10000 bytes at 0x1000 and an object of, say, 0x300 bytes, the object starts at
    // 0x10D00 and the heap has 0xFD00 bytes.
    const uintptr_t objectStart =
        (blockStart + size - sizeof(CDX11System)) & ~uintptr_t(alignof(CDX11System) - 1);
    // Rounding down can fall before the block when it is barely larger than the object and its
    // start is not aligned.
    if (objectStart < blockStart)
        return nullptr;
    auto* system = new (reinterpret_cast<void*>(objectStart)) CDX11System(nullptr);
    // Published before initialise, so that code called from there finds the system through
    // getSystem(). If initialise fails, it clears the pointer again.
    g_system.store(system, std::memory_order_release);
    const S_SYSTEM_DESC defaults;
    return system->initialise(memory, objectStart - blockStart, desc != nullptr ? *desc : defaults);
}

CDX11System* createSystemWithAllocator(IMemoryAllocator* allocator, const S_SYSTEM_DESC* desc) {
    // The order differs from createSystem: here an existing system wins over a shared one.
    if (CDX11System* existing = getSystem()) {
        addReferenceTo(existing);
        return existing;
    }
    if (desc != nullptr && desc->sharedSystem != nullptr) {
        g_system.store(desc->sharedSystem, std::memory_order_release);
        addReferenceTo(desc->sharedSystem);
        return desc->sharedSystem;
    }
    // Threads and critical sections are allocated through this allocator without a lock taken
    // here, so it must do its own locking.
    if (allocator == nullptr || !allocator->isThreadSafe())
        return nullptr;
    void* memory = allocator->allocate(sizeof(CDX11System), kSystemTag);
    if (memory == nullptr)
        return nullptr;
    auto* system = new (memory) CDX11System(allocator);
    g_system.store(system, std::memory_order_release);
    const S_SYSTEM_DESC defaults;
    return system->initialise(nullptr, 0, desc != nullptr ? *desc : defaults);
}

// The order matters: callbacks run while everything still works, then the file device goes back to
// the allocator, then the embedded heap, the locks and the object itself are ended.
void CDX11System::destroySelf() {
    for (CSystemCallBack* callback = m_callbackChain; callback != nullptr;) {
        // Read the link first: a callback may delete itself when told.
        CSystemCallBack* next = callback->m_next;
        callback->onSystemDestroy();
        callback = next;
    }
    m_callbackChain = nullptr;

    if (m_fileDevice != nullptr) {
        // destroy() hands back the block that initialise allocated. It must be freed before the
        // embedded heap is shut down.
        m_allocator->free(m_fileDevice->destroy());
        m_fileDevice = nullptr;
    }
    if (ownsItsAllocator())
        m_ownAllocator.makeUninitialised();

    // Removed before the log lock is deleted, or the next log line would enter a deleted section.
    setLogLockHook(nullptr);
    platform::DeleteCriticalSection(&m_systemLock);
    platform::DeleteCriticalSection(&m_allocatorLock);
    platform::DeleteCriticalSection(&m_logLock);

    // Read before the destructor ends the members. With the embedded heap nothing is freed,
    // because the block belongs to the caller of createSystem.
    IMemoryAllocator* owner = ownsItsAllocator() ? nullptr : m_allocator;
    CDX11System* self = this;
    this->~CDX11System();
    if (owner != nullptr)
        owner->free(self);
    // Only this system stops being the process-wide one; an adopted replacement stays.
    g_system.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

// Runs the destructor without looking at the reference count, so nobody may use the system
// afterwards.
void destroySystem() {
    CDX11System* system = getSystem();
    if (system == nullptr)
        return;
    IMemoryAllocator* owner = system->ownsItsAllocator() ? nullptr : system->m_allocator;
    system->~CDX11System();
    if (owner != nullptr)
        owner->free(system);
    g_system.store(nullptr, std::memory_order_release);
}

void postInitialize() {}

// The unit depends on the clock chosen, so a difference of counts has meaning only together with
// getTimerFrequency: 25,000 ticks at 10,000,000 per second are 2.5 ms.
int64_t getTimerCount() {
    const CDX11System* system = getSystem();
    int64_t count = 0;
    if (system != nullptr) {
        if (!system->usePerformanceCounter())
            return platform::clock();
        platform::QueryPerformanceCounter(&count);
        return count;
    }
    // Without a system: the counter when the machine has one, as the system would choose.
    int64_t frequency = 0;
    if (platform::QueryPerformanceFrequency(&frequency) && frequency > 0 &&
        platform::QueryPerformanceCounter(&count))
        return count;
    return platform::clock();
}

int64_t getTimerFrequency() {
    // Has to choose the same source as getTimerCount, with and without a system.
    if (const CDX11System* system = getSystem())
        return system->getTimerFrequency();
    int64_t frequency = 0;
    if (platform::QueryPerformanceFrequency(&frequency) && frequency > 0)
        return frequency;
    return CDX11System::kClockTimerFrequency;
}

// False enters the log lock and true leaves it. Without a system both do nothing.
void logLockCallback(bool release) {
    CDX11System* system = getSystem();
    if (system == nullptr)
        return;
    if (release)
        platform::LeaveCriticalSection(system->getLogLock());
    else
        platform::EnterCriticalSection(system->getLogLock());
}

// The new thread does not reach its entry until wake() is called, as run waits at the gate first.
// On failure, null is returned after everything acquired so far has been undone.
CDX11SimpleThread* CDX11System::createThread(SimpleThreadEntry entry, void* argument, uint32_t stackSize,
                                             int32_t priorityIndex, const char* name) {
    // The name lives right behind the object in the same block: "worker" adds 7 bytes with its
    // terminator. An empty name adds 1 byte and still counts as a name.
    const uint64_t nameBytes = name != nullptr ? std::strlen(name) + 1 : 0;
    void* memory = m_allocator->allocateZero(sizeof(CDX11SimpleThread) + nameBytes, kSystemTag);
    if (memory == nullptr)
        return nullptr;
    auto* thread = new (memory) CDX11SimpleThread(this, entry, argument);

    platform::Handle wakeEvent = platform::CreateEvent(false, false);
    if (wakeEvent == nullptr) {
        thread->~CDX11SimpleThread();
        m_allocator->free(memory);
        return nullptr;
    }
    uint32_t threadId = 0;
    // Started suspended, because run reads the name and the wake event, which are filled in only
    // below.
    platform::Handle handle =
        platform::BeginThreadEx(stackSize, &CDX11SimpleThread::run, thread, true, &threadId);
    if (handle == nullptr) {
        platform::CloseHandle(wakeEvent);
        thread->~CDX11SimpleThread();
        m_allocator->free(memory);
        return nullptr;
    }
    // An index outside the table gives normal priority.
    const bool knownIndex = priorityIndex >= 0 && priorityIndex < kThreadPriorityIndexCount;
    platform::SetThreadPriority(handle, knownIndex ? kThreadPriorityTable[priorityIndex]
                                                   : platform::kThreadPriorityNormal);

    if (nameBytes != 0) {
        std::memcpy(reinterpret_cast<char*>(thread + 1), name, nameBytes);
        thread->m_flags |= CDX11SimpleThread::kFlagHasName;
    }
    thread->m_threadId = threadId;
    thread->m_threadHandle = handle;
    thread->m_wakeEvent = wakeEvent;
    // The creator's reference, and the running thread's own one taken here on its behalf: were
    // the thread to take it itself, a creator releasing right after wake could destroy the
    // object before the thread got to it.
    thread->m_refCount.store(2, std::memory_order_release);
    // Comes last: from here on the thread may read any field of the object.
    platform::ResumeThread(handle);
    return thread;
}

// Reached at the last release, which may be the one at the end of run, on the thread itself.
// Whoever calls join() or wake() must therefore still hold a reference, since both handles are
// closed here.
void CDX11System::destroyThread(CDX11SimpleThread* thread) {
    platform::CloseHandle(thread->m_wakeEvent);
    platform::CloseHandle(thread->m_threadHandle);
    thread->~CDX11SimpleThread();
    m_allocator->free(thread);
}

// Returns the section with one reference, or null. The system has to outlive it, because the last
// release goes back through that system to free the memory.
CDX11CriticalSection* createCriticalSection(CDX11System* system) {
    if (system == nullptr)
        return nullptr;
    void* memory = system->getAllocator()->allocate(sizeof(CDX11CriticalSection), kSystemTag);
    if (memory == nullptr)
        return nullptr;
    auto* section = new (memory) CDX11CriticalSection(system);
    platform::InitializeCriticalSection(&section->m_section);
    section->m_refCount.store(1, std::memory_order_release);
    return section;
}

void CDX11System::destroyCriticalSection(CDX11CriticalSection* section) {
    // No thread may be inside the section or waiting for it at this point.
    platform::DeleteCriticalSection(&section->m_section);
    section->~CDX11CriticalSection();
    m_allocator->free(section);
}

} // namespace vxgl
