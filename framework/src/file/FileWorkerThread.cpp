// The file worker's thread: one callback run per wake, idle reported under the thread's own lock.
#include "ambrix/file/FileWorkerThread.h"

#include "ambrix/core/BackgroundRest.h"
#include "vxgl/system/System.h"

namespace ambrix {

FileWorkerThread::FileWorkerThread() {
    platform::InitializeCriticalSection(&m_lock);
}

FileWorkerThread::~FileWorkerThread() {
    stop();
    platform::DeleteCriticalSection(&m_lock);
}

void FileWorkerThread::setIdle(uint8_t idle) {
    platform::EnterCriticalSection(&m_lock);
    m_idle = idle;
    platform::LeaveCriticalSection(&m_lock);
}

bool FileWorkerThread::start(Callback callback, const char* name, int32_t priorityIndex, uint32_t stackSize) {
    vxgl::CDX11System* system = vxgl::getSystem();
    if (system == nullptr || m_thread != nullptr || callback == nullptr)
        return false;
    m_stop.store(0, std::memory_order_release);
    m_callback = callback;
    // Busy until the first run of the callback has returned: a wake sent before that run could
    // otherwise be answered by a second run of the same job.
    setIdle(0);
    m_thread = system->createThread(&FileWorkerThread::threadMain, this, stackSize, priorityIndex, name);
    if (m_thread == nullptr) {
        setIdle(1);
        m_callback = nullptr;
        return false;
    }
    // Engine threads wait for a first wake before entering their body.
    m_thread->wake();
    waitIdle();
    addBackgroundProbe(&FileWorkerThread::probeIdle, this);
    return true;
}

bool FileWorkerThread::probeIdle(void* self) { return static_cast<FileWorkerThread*>(self)->isIdle(); }

void FileWorkerThread::wake() {
    noteBackgroundWork();
    setIdle(0);
    if (m_thread != nullptr)
        m_thread->wake();
}

bool FileWorkerThread::isIdle() {
    platform::EnterCriticalSection(&m_lock);
    const bool idle = m_idle != 0;
    platform::LeaveCriticalSection(&m_lock);
    return idle;
}

bool FileWorkerThread::waitIdle() {
    while (!isIdle())
        platform::Sleep(kIdlePollMs);
    return true;
}

void FileWorkerThread::stop() {
    if (m_thread == nullptr)
        return;
    removeBackgroundProbe(&FileWorkerThread::probeIdle, this);
    waitIdle();
    m_stop.store(1, std::memory_order_release);
    wake();
    m_thread->join();
    m_thread->release();
    m_thread = nullptr;
    m_callback = nullptr;
    setIdle(1);
}

uint32_t FileWorkerThread::threadMain(vxgl::CDX11SimpleThread* thread, void* self) {
    auto* worker = static_cast<FileWorkerThread*>(self);
    while (worker->m_stop.load(std::memory_order_acquire) == 0) {
        worker->m_callback();
        worker->setIdle(1);
        thread->waitHandle();
    }
    worker->setIdle(1);
    return 0;
}

} // namespace ambrix
