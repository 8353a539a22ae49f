// The thread behind the file worker: an engine thread that runs one callback per wake and reports,
// through its idle byte, when that callback has returned. The byte and the wake event are the
// whole handshake between the game thread and the worker.
#pragma once

#include "vxgl/system/SimpleThread.h"

#include "platform/threads/Threads.h"

#include <atomic>
#include <cstdint>

namespace ambrix {

class FileWorkerThread {
public:
    using Callback = void (*)();

    FileWorkerThread();
    ~FileWorkerThread();
    FileWorkerThread(const FileWorkerThread&) = delete;
    FileWorkerThread& operator=(const FileWorkerThread&) = delete;

    // Creates the thread through the engine system's thread factory. The callback runs once as
    // soon as the thread starts; start returns after that first run, with the thread idle, so a
    // wake that follows is always answered by exactly one further run. False (nothing left
    // behind) without an engine system, when a thread already runs, or when creation fails.
    bool start(Callback callback, const char* name, int32_t priorityIndex, uint32_t stackSize);
    // Marks the thread busy, then lets it run the callback once more.
    void wake();
    bool isIdle();
    // Polls isIdle, sleeping 1 ms between polls, until it holds.
    bool waitIdle();
    // Lets the current run finish, ends the thread and joins it. Does nothing without a thread.
    void stop();

    bool isRunning() const { return m_thread != nullptr; }
    vxgl::CDX11SimpleThread* getThread() const { return m_thread; }

    // Milliseconds between two polls of waitIdle.
    static constexpr uint32_t kIdlePollMs = 1;

private:
    static uint32_t threadMain(vxgl::CDX11SimpleThread* thread, void* self);
    static bool probeIdle(void* self);
    void setIdle(uint8_t idle);

    vxgl::CDX11SimpleThread* m_thread = nullptr;
    platform::CRITICAL_SECTION m_lock;
    Callback m_callback = nullptr;
    uint8_t m_idle = 1;
    // Read by the worker after each wake; written by the owner only while the worker is idle.
    std::atomic<uint8_t> m_stop{0};
};

} // namespace ambrix
