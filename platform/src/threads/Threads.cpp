// Threads, events and critical sections over POSIX threads.
#include "platform/threads/Threads.h"

#include "platform/system/SystemAllocations.h"
#include "ThreadRecords.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include <limits.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

// A WaitForMultipleObjects call in progress. It registers with each object it waits on, and a
// signal of one of them wakes just the calls registered there (not every waiting thread).
struct AnyWaiter {
    std::mutex mutex;
    std::condition_variable woken;
    bool signalled = false;
};

class KernelObject {
public:
    virtual ~KernelObject() = default;
    // Kernel objects live in the C heap, not wherever operator new serves from: a finishing
    // thread drops its last reference after its waiter has gone on, possibly after the heaps
    // the program replaced operator new with are gone.
    static void* operator new(std::size_t size) {
        if (void* block = std::malloc(size))
            return block;
        throw std::bad_alloc();
    }
    static void operator delete(void* block) noexcept { std::free(block); }
    // Takes the signal when it is there (as a wait would), without blocking.
    virtual bool tryAcquire() { return wait(0); }
    // Blocks until the object is signalled (true) or the time runs out (false).
    virtual bool wait(uint32_t milliseconds) = 0;
    // Drops the handle's reference; the object may live on while a thread still runs.
    virtual void close() { delete this; }

    void addAnyWaiter(AnyWaiter* waiter) {
        std::lock_guard lock(m_anyWaitersMutex);
        m_anyWaiters.push_back(waiter);
    }
    void removeAnyWaiter(AnyWaiter* waiter) {
        std::lock_guard lock(m_anyWaitersMutex);
        const auto found = std::find(m_anyWaiters.begin(), m_anyWaiters.end(), waiter);
        if (found != m_anyWaiters.end())
            m_anyWaiters.erase(found);
    }

protected:
    // Called after the object's state changed. A waiter cannot leave (it must remove itself
    // under the list's lock) while it is being woken here.
    void notifyAnyWaiters() {
        std::lock_guard lock(m_anyWaitersMutex);
        for (AnyWaiter* waiter : m_anyWaiters) {
            std::lock_guard woken(waiter->mutex);
            waiter->signalled = true;
            waiter->woken.notify_one();
        }
    }

private:
    std::mutex m_anyWaitersMutex;
    std::vector<AnyWaiter*> m_anyWaiters;
};

namespace {

template <class Predicate>
bool waitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, uint32_t milliseconds,
             Predicate ready) {
    if (milliseconds == kInfinite) {
        cv.wait(lock, ready);
        return true;
    }
    return cv.wait_for(lock, std::chrono::milliseconds(milliseconds), ready);
}

class EventObject final : public KernelObject {
public:
    EventObject(bool manualReset, bool signalled) : m_manualReset(manualReset), m_signalled(signalled) {}

    bool wait(uint32_t milliseconds) override {
        std::unique_lock lock(m_mutex);
        if (!waitFor(m_changed, lock, milliseconds, [this] { return m_signalled; }))
            return false;
        if (!m_manualReset)
            m_signalled = false;
        return true;
    }
    void set() {
        {
            std::lock_guard lock(m_mutex);
            m_signalled = true;
            if (m_manualReset)
                m_changed.notify_all();
            else
                m_changed.notify_one();
        }
        notifyAnyWaiters();
    }
    void reset() {
        std::lock_guard lock(m_mutex);
        m_signalled = false;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    const bool m_manualReset;
    bool m_signalled;
};

class SemaphoreObject final : public KernelObject {
public:
    SemaphoreObject(int32_t count, int32_t maximum) : m_count(count), m_maximum(maximum) {}

    bool wait(uint32_t milliseconds) override {
        std::unique_lock lock(m_mutex);
        if (!waitFor(m_changed, lock, milliseconds, [this] { return m_count > 0; }))
            return false;
        --m_count;
        return true;
    }
    bool release(int32_t units, int32_t* previous) {
        {
            std::lock_guard lock(m_mutex);
            if (units <= 0 || units > m_maximum - m_count)
                return false;
            if (previous != nullptr)
                *previous = m_count;
            m_count += units;
            m_changed.notify_all();
        }
        notifyAnyWaiters();
        return true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int32_t m_count;
    const int32_t m_maximum;
};

} // namespace

std::mutex g_namesMutex;
std::map<uint32_t, std::string>& threadNames() {
    static std::map<uint32_t, std::string> names;
    return names;
}

namespace {

class ThreadObject final : public KernelObject {
public:
    ThreadObject(ThreadEntry entry, void* argument, bool suspended)
        : m_entry(entry), m_argument(argument), m_suspended(suspended) {}

    bool wait(uint32_t milliseconds) override {
        std::unique_lock lock(m_mutex);
        return waitFor(m_changed, lock, milliseconds, [this] { return m_finished; });
    }
    void close() override { dropReference(); }

    // Runs on the new thread: publish the id, wait for the resume gate, run, publish the result.
    static void* trampoline(void* self) {
        markProgramThread();
        auto* thread = static_cast<ThreadObject*>(self);
        const uint32_t id = GetCurrentThreadId();
        {
            std::unique_lock lock(thread->m_mutex);
            thread->m_threadId = id;
            thread->m_changed.notify_all();
            thread->m_changed.wait(lock, [thread] { return !thread->m_suspended; });
        }
        const uint32_t exitCode = thread->m_entry(thread->m_argument);
        {
            std::lock_guard names(g_namesMutex);
            threadNames().erase(id);
        }
        {
            std::lock_guard lock(thread->m_mutex);
            thread->m_exitCode = exitCode;
            thread->m_finished = true;
            thread->m_changed.notify_all();
        }
        thread->notifyAnyWaiters();
        thread->dropReference();
        return nullptr;
    }

    bool start(uint32_t stackSize) {
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        if (stackSize != 0)
            pthread_attr_setstacksize(&attributes, hostStackSize(stackSize));
        pthread_t handle;
        const bool started = pthread_create(&handle, &attributes, &trampoline, this) == 0;
        pthread_attr_destroy(&attributes);
        if (!started)
            return false;
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_threadId != 0; });
        return true;
    }

    uint32_t resume() {
        std::lock_guard lock(m_mutex);
        const uint32_t previous = m_suspended ? 1 : 0;
        m_suspended = false;
        m_changed.notify_all();
        return previous;
    }

    uint32_t threadId() {
        std::lock_guard lock(m_mutex);
        return m_threadId;
    }
    uint32_t exitCode() {
        std::lock_guard lock(m_mutex);
        return m_exitCode;
    }

    std::atomic<int> m_priority{kThreadPriorityNormal};

private:
    // The running thread and the handle each hold a reference.
    void dropReference() {
        if (m_references.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    static size_t hostStackSize(uint32_t requested) {
        size_t size = requested;
#if defined(NERITH_SANITIZE)
        // Instrumented code needs several times the stack the engine's sizes were chosen for.
        size = std::max<size_t>(size * 4, 1 << 20);
#endif
        size = std::max<size_t>(size, PTHREAD_STACK_MIN);
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        return (size + page - 1) / page * page;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::atomic<int> m_references{2};
    ThreadEntry m_entry;
    void* m_argument;
    bool m_suspended;
    bool m_finished = false;
    uint32_t m_threadId = 0;
    uint32_t m_exitCode = kStillActive;
};

} // namespace

Handle CreateEvent(bool manualReset, bool initiallySignalled) {
    return new EventObject(manualReset, initiallySignalled);
}

bool SetEvent(Handle event) {
    auto* object = dynamic_cast<EventObject*>(event);
    if (object == nullptr)
        return false;
    object->set();
    return true;
}

bool ResetEvent(Handle event) {
    auto* object = dynamic_cast<EventObject*>(event);
    if (object == nullptr)
        return false;
    object->reset();
    return true;
}

uint32_t WaitForSingleObject(Handle object, uint32_t milliseconds) {
    if (object == nullptr)
        return kWaitFailed;
    return object->wait(milliseconds) ? kWaitObject0 : kWaitTimeout;
}

uint32_t WaitForMultipleObjects(uint32_t count, const Handle* objects, uint32_t milliseconds) {
    if (count == 0 || objects == nullptr)
        return kWaitFailed;
    for (uint32_t i = 0; i < count; ++i)
        if (objects[i] == nullptr)
            return kWaitFailed;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    AnyWaiter waiter;
    for (uint32_t i = 0; i < count; ++i)
        objects[i]->addAnyWaiter(&waiter);
    const auto leave = [&](uint32_t result) {
        for (uint32_t i = 0; i < count; ++i)
            objects[i]->removeAnyWaiter(&waiter);
        return result;
    };
    const auto firstSignalled = [&]() -> int64_t {
        for (uint32_t i = 0; i < count; ++i)
            if (objects[i]->tryAcquire())
                return i;
        return -1;
    };
    for (;;) {
        // A signal after this check sets the waiter's flag, so the wait below cannot miss it.
        if (const int64_t index = firstSignalled(); index >= 0)
            return leave(kWaitObject0 + uint32_t(index));
        std::unique_lock lock(waiter.mutex);
        const auto woken = [&waiter] { return waiter.signalled; };
        if (milliseconds == kInfinite) {
            waiter.woken.wait(lock, woken);
        } else if (!waiter.woken.wait_until(lock, deadline, woken)) {
            lock.unlock();
            const int64_t index = firstSignalled();
            return leave(index >= 0 ? kWaitObject0 + uint32_t(index) : kWaitTimeout);
        }
        waiter.signalled = false;
    }
}

Handle CreateSemaphore(int32_t initialCount, int32_t maximumCount) {
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount)
        return nullptr;
    return new SemaphoreObject(initialCount, maximumCount);
}

bool ReleaseSemaphore(Handle semaphore, int32_t releaseCount, int32_t* previousCount) {
    auto* object = dynamic_cast<SemaphoreObject*>(semaphore);
    return object != nullptr && object->release(releaseCount, previousCount);
}

bool CloseHandle(Handle object) {
    if (object == nullptr)
        return false;
    object->close();
    return true;
}

Handle BeginThreadEx(uint32_t stackSize, ThreadEntry entry, void* argument, bool suspended,
                     uint32_t* threadId) {
    if (entry == nullptr)
        return nullptr;
    auto* thread = new ThreadObject(entry, argument, suspended);
    if (!thread->start(stackSize)) {
        delete thread;
        return nullptr;
    }
    if (threadId != nullptr)
        *threadId = thread->threadId();
    return thread;
}

uint32_t ResumeThread(Handle thread) {
    auto* object = dynamic_cast<ThreadObject*>(thread);
    return object != nullptr ? object->resume() : 0xFFFFFFFFu;
}

bool SetThreadPriority(Handle thread, int priority) {
    auto* object = dynamic_cast<ThreadObject*>(thread);
    if (object == nullptr)
        return false;
    object->m_priority.store(priority);
    return true;
}

int GetThreadPriority(Handle thread) {
    auto* object = dynamic_cast<ThreadObject*>(thread);
    return object != nullptr ? object->m_priority.load() : kThreadPriorityNormal;
}

bool GetExitCodeThread(Handle thread, uint32_t* exitCode) {
    auto* object = dynamic_cast<ThreadObject*>(thread);
    if (object == nullptr || exitCode == nullptr)
        return false;
    *exitCode = object->exitCode();
    return true;
}

uint32_t GetThreadId(Handle thread) {
    auto* object = dynamic_cast<ThreadObject*>(thread);
    return object != nullptr ? object->threadId() : 0;
}

uint32_t GetCurrentThreadId() {
    thread_local const uint32_t id = static_cast<uint32_t>(syscall(SYS_gettid));
    return id;
}

void SetThreadName(uint32_t threadId, const char* name) {
    if (name == nullptr)
        return;
    const uint32_t self = GetCurrentThreadId();
    if (threadId == 0xFFFFFFFFu)
        threadId = self;
    {
        std::lock_guard lock(g_namesMutex);
        threadNames()[threadId] = name;
    }
    if (threadId == self) {
        char shortName[16] = {};
        std::string(name).copy(shortName, sizeof shortName - 1);
        pthread_setname_np(pthread_self(), shortName);
    }
}

void Sleep(uint32_t milliseconds) {
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// About 10 microseconds of pauses on current processors (one pause is up to 140 cycles): longer
// than the short work a section usually guards. A section held for longer (the job manager's
// workers hold theirs while they run a job) is waited for in the kernel rather than by spinning,
// which on a machine with fewer cores than busy threads takes the time from the holder itself.
constexpr int kCriticalSectionSpinCount = 256;

void InitializeCriticalSection(CRITICAL_SECTION*) {}
void DeleteCriticalSection(CRITICAL_SECTION*) {}
void EnterCriticalSection(CRITICAL_SECTION* section) {
    // Sections guard short work (heap calls, reference counts): spin briefly before sleeping in
    // the kernel, which costs microseconds per hand-over.
    for (int spin = 0; spin < kCriticalSectionSpinCount; ++spin) {
        if (section->mutex.try_lock())
            return;
        __builtin_ia32_pause();
    }
    section->mutex.lock();
}
bool TryEnterCriticalSection(CRITICAL_SECTION* section) { return section->mutex.try_lock(); }
void LeaveCriticalSection(CRITICAL_SECTION* section) { section->mutex.unlock(); }

void InitializeConditionVariable(CONDITION_VARIABLE*) {}
bool SleepConditionVariableCS(CONDITION_VARIABLE* variable, CRITICAL_SECTION* section, uint32_t milliseconds) {
    if (milliseconds == kInfinite) {
        variable->cv.wait(section->mutex);
        return true;
    }
    return variable->cv.wait_for(section->mutex, std::chrono::milliseconds(milliseconds)) ==
           std::cv_status::no_timeout;
}
void WakeConditionVariable(CONDITION_VARIABLE* variable) { variable->cv.notify_one(); }
void WakeAllConditionVariable(CONDITION_VARIABLE* variable) { variable->cv.notify_all(); }

} // namespace platform
