// The choppy water tile's worker threads. Each frame every worker takes an equal share of the rows
// (spectrum, time step, row transforms, finalise) and of the columns (column transforms); three
// counting barriers separate the phases. The owner thread only kicks a frame and collects it.
// Workers block on their engine thread's auto-reset wake event, which keeps a signal that arrives
// before the wait, so no wake-up is lost.
#include "vxgl/water/ChoppyWaterTile.h"

#include "vxgl/system/CriticalSection.h"
#include "vxgl/system/SimpleThread.h"
#include "vxgl/system/System.h"

#include "platform/threads/Threads.h"

#include <cfloat>
#include <new>

namespace vxgl {

namespace {

// The workers' stack: their frames are shallow, but the platform has a minimum far above the 2 KB
// the tile once asked for.
constexpr uint32_t kWorkerStackSize = 64 * 1024;

void resetWorkerBounds(float bounds[7]) {
    bounds[0] = bounds[1] = bounds[2] = -FLT_MAX;
    bounds[3] = 0.0f;
    bounds[4] = bounds[5] = bounds[6] = FLT_MAX;
}

} // namespace

bool CDX11ChoppyWaterTile::StartWorkers(const S_PD_OCEAN_INIT_PARAMS& params) {
    CDX11System* system = getSystem();
    if (system == nullptr)
        return false;
    for (uint32_t w = 0; w < m_workerCount; ++w) {
        auto* worker = new (&m_workers[w]) ChoppyWaterWorker{this, nullptr, w, {0}, {0}, {}};
        resetWorkerBounds(worker->bounds);
        worker->thread = system->createThread(&CDX11ChoppyWaterTile::WorkerEntry, worker, kWorkerStackSize,
                                              int32_t(params.priority), nullptr);
        if (worker->thread == nullptr)
            return false;
        ++m_workersStarted;
        // The engine thread holds its entry until the first wake; the entry then parks itself.
        worker->thread->wake();
    }
    KickWorkers();
    return true;
}

void CDX11ChoppyWaterTile::KickWorkers() {
    for (auto& counter : m_phaseCounters)
        counter.store(0, std::memory_order_relaxed);
    if (m_useGpu)
        return;
    for (uint32_t w = 0; w < m_workerCount; ++w) {
        while (m_workers[w].waiting.load(std::memory_order_acquire) == 0) {
            if (m_quitting.load(std::memory_order_acquire))
                return;
            platform::Sleep(0);
        }
    }
    // Every worker is parked: the frame's copy of the parameters can be taken.
    m_frameParameters = currentParameters();
    for (uint32_t w = 0; w < m_workerCount; ++w) {
        ChoppyWaterWorker& worker = m_workers[w];
        worker.waiting.store(0, std::memory_order_relaxed);
        worker.thread->wake();
    }
}

void CDX11ChoppyWaterTile::StopWorkers() {
    m_quitting.store(true, std::memory_order_release);
    for (uint32_t w = 0; w < m_workersStarted; ++w) {
        ChoppyWaterWorker& worker = m_workers[w];
        // A frame still in flight is let finish: a wake sent now would be taken by a barrier.
        while (worker.waiting.load(std::memory_order_acquire) == 0)
            platform::Sleep(0);
        worker.quit.store(1, std::memory_order_release);
        worker.thread->wake();
        worker.thread->join();
        worker.thread->release();
        worker.thread = nullptr;
        worker.~ChoppyWaterWorker();
    }
    m_workersStarted = 0;
}

void CDX11ChoppyWaterTile::ArriveAtBarrier(uint32_t counter, ChoppyWaterWorker& self) {
    m_lock->enter();
    const int32_t arrived = m_phaseCounters[counter].fetch_add(1, std::memory_order_acq_rel) + 1;
    if (arrived == int32_t(m_workerCount))
        for (uint32_t w = 0; w < m_workerCount; ++w)
            m_workers[w].thread->wake();
    m_lock->leave();
    self.thread->waitHandle();
}

void CDX11ChoppyWaterTile::ArriveDone() {
    CriticalSectionGuard guard(m_lock);
    m_phaseCounters[3].fetch_add(1, std::memory_order_acq_rel);
}

void CDX11ChoppyWaterTile::RunWorkerFrame(ChoppyWaterWorker& self) {
    const uint32_t rows = m_resolutionZ / m_workerCount;
    const uint32_t columns = m_resolutionX / m_workerCount;
    const uint32_t firstRow = self.index * rows;
    const uint32_t firstColumn = self.index * columns;
    const uint32_t buffer = m_bufferIndex;
    if (m_updateH0[buffer].load(std::memory_order_acquire) != 0) {
        ComputeH0Rows(firstRow, firstRow + rows, m_frameParameters);
        ArriveAtBarrier(0, self);
        ComputeMirroredRows(firstRow, firstRow + rows);
    }
    ComputeTimeStepRows(firstRow, firstRow + rows, m_frameParameters);
    TransformRows(firstRow, firstRow + rows);
    ArriveAtBarrier(1, self);
    TransformColumns(firstColumn, firstColumn + columns);
    ArriveAtBarrier(2, self);
    resetWorkerBounds(self.bounds);
    FinaliseRows(firstRow, firstRow + rows, m_grids[buffer], self.bounds, m_frameParameters);
    if (self.index == 0)
        WriteBorderRows(m_grids[buffer], self.bounds);
    MergeBounds(buffer, self.bounds);
    ArriveDone();
}

uint32_t CDX11ChoppyWaterTile::WorkerEntry(CDX11SimpleThread* thread, void* argument) {
    auto& self = *static_cast<ChoppyWaterWorker*>(argument);
    CDX11ChoppyWaterTile* tile = self.tile;
    self.waiting.store(1, std::memory_order_release);
    thread->waitHandle();
    while (self.quit.load(std::memory_order_acquire) == 0) {
        tile->RunWorkerFrame(self);
        self.waiting.store(1, std::memory_order_release);
        thread->waitHandle();
    }
    return 0;
}

} // namespace vxgl
