// The file worker's queue: eight job slots under the queue lock, one job handed to the "mainNR"
// thread at a time, and the ranged read the streaming sound runs through it.
#include "ambrix/file/FileWorker.h"

#include "FileWorkerRecords.h"

#include "ambrix/file/FileWorkerThread.h"
#include "vxgl/system/CriticalSection.h"
#include "vxgl/file/FileDevice.h"
#include "vxgl/system/System.h"

#include <atomic>
#include <cstring>

namespace ambrix {

namespace fileworkerrecords {

// Runs file jobs one at a time on a worker thread. A queued job waits in a slot until a pump
// stores it as the current job and wakes the thread, which runs it and stores its result. The next
// pump that finds the thread idle moves that result into the slot and posts the oldest waiting
// job. Nothing advances without pumping, and the queue lock must allow re-entry, since a state
// query pumps while holding it.
FileWorkerState& worker() {
    static FileWorkerState state;
    return state;
}

} // namespace fileworkerrecords

namespace {

using namespace fileworkerrecords;

void clearSlots() {
    for (FileWorkSlot& slot : worker().slots)
        slot = FileWorkSlot{};
}

// Index of the first slot holding job; -1 when none does.
int32_t findSlot(FileWorkJob job) {
    // Empty slots hold a null job, so a null search would otherwise match the first of them.
    if (job == nullptr)
        return -1;
    for (int32_t i = 0; i < kFileWorkSlotCount; ++i)
        if (worker().slots[i].job == job)
            return i;
    return -1;
}

bool post(FileWorkJob job) {
    FileWorkerState& state = worker();
    if (state.busy.load() || job == nullptr || !state.thread.isRunning())
        return false;
    state.busy.store(true);
    state.abort.store(false);
    state.hold.store(false);
    // Everything the job may read or write is set before the wake. Resetting the result later
    // could wipe out the one a quick job has already stored.
    state.lastResult.store(kFileWorkNoResult);
    state.current.store(job, std::memory_order_release);
    state.thread.wake();
    return true;
}

// The collected job's slots become finished; the queued slots keep their order at the front,
// slots in no live state become empty, the finished ones go last (newest first).
void collect(FileWorkJob job) {
    FileWorkerState& state = worker();
    const int32_t result = state.lastResult.load();
    for (FileWorkSlot& slot : state.slots) {
        if (slot.job == job) {
            slot.state = kFileWorkFinished;
            slot.result = result;
        }
    }
    // Queued, emptied and finished slots add up to the full eight, so next never passes the end.
    // With A just finished in slot 0, B and C queued behind it and five empty slots, the result is
    // B, C, five empty, then A in slot 7.
    FileWorkSlot rebuilt[kFileWorkSlotCount];
    int32_t next = 0;
    int32_t emptied = 0;
    for (const FileWorkSlot& slot : state.slots) {
        if (slot.state == kFileWorkQueued)
            rebuilt[next++] = slot;
        else if (slot.state != kFileWorkFinished)
            ++emptied;
    }
    next += emptied;
    for (int32_t i = kFileWorkSlotCount - 1; i >= 0; --i)
        if (state.slots[i].state == kFileWorkFinished)
            rebuilt[next++] = state.slots[i];
    for (int32_t i = 0; i < kFileWorkSlotCount; ++i)
        state.slots[i] = rebuilt[i];
}

} // namespace

bool startFileWorker() {
    FileWorkerState& state = worker();
    vxgl::CDX11System* system = vxgl::getSystem();
    if (system == nullptr || state.thread.isRunning())
        return false;
    state.queueLock = vxgl::createCriticalSection(system);
    if (state.queueLock == nullptr)
        return false;
    clearSlots();
    state.busy.store(false);
    state.abort.store(false);
    state.hold.store(false);
    // The thread's start runs the entry once before it returns; a null job makes that first run do
    // nothing.
    state.current.store(nullptr);
    if (!state.thread.start(&fileWorkerEntry, kFileWorkerName, kFileWorkerPriorityIndex, kFileWorkerStackSize)) {
        // QueueGuard takes a null lock to mean there is no worker, so a failed start must not
        // leave one behind.
        state.queueLock->release();
        state.queueLock = nullptr;
        return false;
    }
    return true;
}

void stopFileWorker() {
    FileWorkerState& state = worker();
    // The thread waits for a running job and joins first; only then can the slots and the lock go
    // without the worker still using them.
    state.thread.stop();
    state.busy.store(false);
    state.current.store(nullptr);
    clearSlots();
    if (state.queueLock != nullptr) {
        state.queueLock->release();
        state.queueLock = nullptr;
    }
}

void fileWorkerEntry() {
    FileWorkerState& state = worker();
    // Runs on the worker thread. The thread reports idle only after this returns, so whoever sees
    // it idle also sees the result.
    if (FileWorkJob job = state.current.load(std::memory_order_acquire))
        state.lastResult.store(job());
}

void postFileWork(FileWorkJob job) {
    // Takes no slot, so the result is not kept for the caller; a job that post refuses, for
    // instance while another is busy, is not run.
    post(job);
}

bool pollFileWork(bool wait) {
    FileWorkerState& state = worker();
    // True means that no job is outstanding. The current job is left set, because pumpFileWork
    // still has to collect its result.
    if (!state.busy.load())
        return true;
    if (wait)
        state.thread.waitIdle();
    else if (!state.thread.isIdle())
        return false;
    state.busy.store(false);
    state.abort.store(false);
    return true;
}

bool queueFileWork(FileWorkJob job) {
    bool held = false;
    {
        QueueGuard guard;
        if (!guard.locked() || job == nullptr)
            return false;
        FileWorkerState& state = worker();
        // Queueing lifts the hold that stopFileWork set, so the pump below may post again.
        state.abort.store(false);
        state.hold.store(false);
        int32_t empty = -1;
        for (int32_t i = 0; i < kFileWorkSlotCount; ++i) {
            // The scan goes on past the first empty slot because the same job may sit further
            // back. A finished job still counts as held: it is not run again until cancelFileWork
            // has removed it.
            if (state.slots[i].job == job) {
                held = true;
                break;
            }
            if (empty < 0 && state.slots[i].state == kFileWorkEmpty && state.slots[i].job == nullptr)
                empty = i;
        }
        if (!held && empty >= 0) {
            state.slots[empty] = FileWorkSlot{kFileWorkQueued, job, kFileWorkNoResult};
            held = true;
        }
    }
    pumpFileWork();
    return held;
}

void cancelFileWork(FileWorkJob job) {
    QueueGuard guard;
    const int32_t index = findSlot(job);
    if (index < 0)
        return;
    FileWorkSlot* slots = worker().slots;
    // A running job keeps its slot, since its result is still to be collected there.
    if (slots[index].state == kFileWorkRunning)
        return;
    // Closing the gap keeps the queue order: removing slot 2 moves slots 3 to 7 down to 2 to 6 and
    // empties slot 7.
    for (int32_t i = index; i + 1 < kFileWorkSlotCount; ++i)
        slots[i] = slots[i + 1];
    slots[kFileWorkSlotCount - 1] = FileWorkSlot{};
}

void pumpFileWork() {
    QueueGuard guard;
    FileWorkerState& state = worker();
    if (!guard.locked() || !pollFileWork(false) || state.hold.load())
        return;
    // Clearing the current job after collecting keeps the same result from being collected twice.
    if (FileWorkJob job = state.current.load()) {
        collect(job);
        state.current.store(nullptr);
    }
    // The first queued slot is the oldest. It is normally slot 0; it sits further back only when
    // finished slots fill the front, and waiting there for their owners would stall the queue.
    for (FileWorkSlot& slot : state.slots) {
        if (slot.state == kFileWorkQueued) {
            // One job at most is posted per pump; if post refuses it, the slot stays queued for
            // the next pump.
            if (post(slot.job))
                slot.state = kFileWorkRunning;
            break;
        }
    }
}

bool isFileWorkQueued(FileWorkJob job) {
    QueueGuard guard;
    return findSlot(job) >= 0;
}

int32_t fileWorkState(FileWorkJob job) {
    QueueGuard guard;
    const int32_t index = findSlot(job);
    return index < 0 ? kFileWorkEmpty : worker().slots[index].state;
}

bool isFileWorkInState(FileWorkJob job, int32_t state) {
    QueueGuard guard;
    // Pumping here lets a caller that only polls for the finished state move the queue along.
    pumpFileWork();
    const int32_t index = findSlot(job);
    return index >= 0 && worker().slots[index].state == state;
}

int32_t countFileWork() {
    QueueGuard guard;
    int32_t count = 0;
    for (const FileWorkSlot& slot : worker().slots)
        if (slot.job != nullptr)
            ++count;
    return count;
}

bool isFileWorkBusy() {
    // Stays true after the job has returned, until a poll notices the idle thread.
    return worker().busy.load();
}

bool isFileWorkAborted() {
    return worker().abort.load();
}

void stopFileWork() {
    QueueGuard guard;
    FileWorkerState& state = worker();
    // A running job is not interrupted: it has to ask isFileWorkAborted itself. The hold keeps the
    // pump from posting until work is queued again, and with the current job cleared its result is
    // never collected.
    if (state.busy.load()) {
        state.abort.store(true);
        state.hold.store(true);
    }
    state.current.store(nullptr);
    clearSlots();
}

int32_t readFileRange(uint64_t* handle, void* destination, uint64_t offset, uint64_t count, const char* name) {
    if (handle == nullptr || (destination == nullptr && count != 0))
        return vxgl::kFileErrInvalid;
    uint64_t arrived = 0;
    int32_t result = vxgl::kFileOk;
    vxgl::CFileDevice* device = vxgl::getSystem() != nullptr ? vxgl::getSystem()->getFileDevice() : nullptr;
    if (device == nullptr) {
        // The handle is opened on the first call and stays open in *handle for later ones; only
        // the sub-range is opened and closed each time.
        result = vxgl::kFileErrNoDevice;
    } else if (*handle == 0 &&
               (result = device->open(name, vxgl::kOpenRead, kFileRangePriority, handle, 0, false)) != vxgl::kFileOk) {
        *handle = 0;
    } else {
        uint64_t range = 0;
        result = device->openSubRange(*handle, offset, count, vxgl::kOpenRead, kFileRangePriority, &range);
        if (result == vxgl::kFileOk) {
            result = device->read(range, destination, count, &arrived, false);
            device->close(&range, false);
            if (result != vxgl::kFileOk)
                arrived = 0;
            else if (arrived < count)
                result = vxgl::kFileErrShort;
        }
    }
    // The destination is filled in every case past the argument check. If 1000 of 4096 bytes
    // arrive, the result is kFileErrShort and bytes 1000 to 4095 become zero; after a failed read
    // all 4096 do.
    if (arrived < count)
        std::memset(static_cast<uint8_t*>(destination) + arrived, 0, count - arrived);
    return result;
}

} // namespace ambrix
