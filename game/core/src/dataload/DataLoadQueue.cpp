// The "parse" worker and its job list.
#include "core/dataload/DataLoadQueue.h"

#include <atomic>
#include <deque>

#include "data/records/XmlLoaderParseArg.h"
#include "platform/threads/Threads.h"
#include "vxgl/system/SpinLock.h"

namespace {

constexpr uint32_t kIdleSleepMilliseconds = 1;

struct Queue {
    // Held for one push or pop of the list: it never sleeps.
    SpinLock lock{-1, 0};
    std::deque<XmlLoader::parseArg::base*> jobs;
    std::atomic<bool> finished{false};
    platform::Handle thread = nullptr;
};

// From the User heap while it runs: finish (the loading sequence's step, or the data-load
// table's release at shut-down) ends the worker and frees it before the heaps go.
Queue* g_queue = nullptr;
std::atomic<size_t> g_jobsRun{0};

void runJob(XmlLoader::parseArg::base* job) {
    job->parse();
    delete job;
    g_jobsRun.fetch_add(1);
}

uint32_t worker(void* argument) {
    Queue& queue = *static_cast<Queue*>(argument);
    platform::SetThreadName(0xFFFFFFFF, "parse");
    for (;;) {
        XmlLoader::parseArg::base* job = nullptr;
        // The flag is read before the list: a job pushed before finish is always seen.
        const bool finished = queue.finished.load(std::memory_order_acquire);
        queue.lock.lock();
        if (!queue.jobs.empty()) {
            job = queue.jobs.front();
            queue.jobs.pop_front();
        }
        queue.lock.unlock();
        if (job != nullptr) {
            runJob(job);
            continue;
        }
        if (finished)
            return 0;
        platform::Sleep(kIdleSleepMilliseconds);
    }
}

void pushToQueue(XmlLoader::parseArg::base* job) { DataLoadQueue::push(job); }

} // namespace

void DataLoadQueue::start() {
    if (g_queue)
        return;
    g_queue = new Queue();
    g_queue->thread = platform::BeginThreadEx(kStackBytes, &worker, g_queue, false, nullptr);
    if (g_queue->thread == nullptr) {
        delete g_queue; // without a worker, jobs run where they are handed over
        g_queue = nullptr;
        return;
    }
    platform::SetThreadPriority(g_queue->thread, kPriorityIndex);
    setDataLoadJobQueue(&pushToQueue);
}

void DataLoadQueue::push(XmlLoader::parseArg::base* job) {
    if (job == nullptr)
        return;
    if (!g_queue) {
        runJob(job);
        return;
    }
    g_queue->lock.lock();
    g_queue->jobs.push_back(job);
    g_queue->lock.unlock();
}

void DataLoadQueue::finish() {
    if (!g_queue)
        return;
    setDataLoadJobQueue(nullptr);
    g_queue->finished.store(true, std::memory_order_release);
    platform::WaitForSingleObject(g_queue->thread, platform::kInfinite);
    platform::CloseHandle(g_queue->thread);
    delete g_queue;
    g_queue = nullptr;
}

bool DataLoadQueue::isRunning() { return g_queue != nullptr; }
