// The file device's drives: the worker thread of each enabled drive kind, its priority queues,
// and the step that opens, closes or flushes a file or moves one chunk of a transfer before
// deciding which request goes next.
//
// Functions marked hot are on the path of opening, reading and closing one file (see
// FileRequest.cpp).
#include "vxgl/file/FileDevice.h"

#include "FileBlockCache.h"
#include "FileDeviceRecords.h"
#include "FileDiscCache.h"
#include "vxgl/file/FileDeviceLog.h"
#include "vxgl/file/FileDeviceText.h"
#include "vxgl/system/Log.h"

#include <algorithm>
#include <climits>

namespace vxgl {

namespace {

constexpr uint32_t kWorkerStackBytes = 128 * 1024;
// Polls of a flag before a wait sleeps: about a hundred microseconds, less than a sleep and
// wake-up of a thread costs here.
constexpr int kEventPolls = 3000;
// After this many plain polls, every kPollsPerYield-th poll gives up the time slice, so that
// on a busy machine the thread waited for can run on the same processor.
constexpr int kPlainPolls = 1000;
constexpr int kPollsPerYield = 16;

void pausePoll(int poll) {
    if (poll >= kPlainPolls && poll % kPollsPerYield == kPollsPerYield - 1)
        platform::Sleep(0);
    else
        __builtin_ia32_pause();
}

struct S_DRIVE_TRAITS {
    uint64_t readFirst;
    uint64_t readNext;
    int32_t readSlices;
    uint64_t writeFirst;
    uint64_t writeNext;
    int32_t writeSlices;
    uint32_t media;
};

// Chunk sizes and slices per drive kind: a streaming read keeps the drive for up to its slice
// count of chunks before a waiting request of the same priority gets a turn.
constexpr S_DRIVE_TRAITS kDriveTraits[kDriveKindCount] = {
    {0x20000, 0x40000, 30, 0, 0, 0, kMediaCdrom},
    {0x80000, 0x80000, 10, 0x80000, 0x80000, 10, kMediaFixedDisk},
    {0x80000, 0x80000, 10, 0x80000, 0x80000, 10, kMediaNetwork},
};

int32_t positiveRemaining(uint64_t remaining) {
    return int32_t(std::min<uint64_t>(remaining, INT32_MAX));
}

// The native path of a command: the mount root followed by its path with "\" separators.
[[gnu::hot]]
int32_t nativePathOfCommand(const S_FILE_COMMAND* command, WChar* native) {
    const WChar* root = command->mount != nullptr ? command->mount->nativeRoot : u"";
    if (filetext::copy(native, kFilePathCapacity, root) < 0)
        return kFileErrText;
    const int32_t rootLength = filetext::length(native);
    if (filetext::copyWithSeparator(native + rootLength, kFilePathCapacity - rootLength, command->path, u'\\') < 0)
        return kFileErrText;
    return kFileOk;
}

// The block cache's key of a command: the mount root followed by its path with "/".
void cacheKeyOfCommand(const S_FILE_COMMAND* command, WChar* key) {
    filetext::copy(key, kFilePathCapacity, command->mount != nullptr ? command->mount->nativeRoot : u"");
    filetext::append(key, kFilePathCapacity, command->path);
}

void closeNative(S_FILE_COMMAND* command) {
    CFileLockGuard guard(command->lock);
    if (command->nativeHandle != platform::kInvalidFileHandle) {
        platform::CloseFileHandle(command->nativeHandle);
        command->nativeHandle = platform::kInvalidFileHandle;
    }
}

void closeCallback(S_FILE_COMMAND* command) {
    CFileLockGuard guard(command->lock);
    if (command->callbackOpen) {
        command->callbacks.close(command->callbackHandle, command->userData);
        command->callbackOpen = false;
    }
}

int32_t fillFound(S_FILE_REQUEST* request, const S_FILE_COMMAND* command, const platform::WIN32_FIND_DATAW& data) {
    auto* info = static_cast<S_FILE_INFO*>(request->buffer);
    if (info == nullptr)
        return kFileOk;
    WChar path[kFilePathCapacity];
    filetext::copy(path, kFilePathCapacity, command->mount != nullptr ? command->mount->name : u"");
    if (filetext::append(path, kFilePathCapacity, command->path) < 0)
        return kFileErrText;
    const WChar* last = filetext::findLast(path, u'/');
    const int32_t keep = last != nullptr ? int32_t(last - path) + 1 : 0;
    path[keep] = 0;
    if (filetext::append(path, kFilePathCapacity, data.cFileName) < 0)
        return kFileErrText;
    info->kind = (data.dwFileAttributes & platform::kFileAttributeDirectory) != 0 ? kFileKindDirectory : kFileKindFile;
    info->media = command->media;
    info->size = data.fileSize;
    info->created = toDateTime(data.ftCreationTime);
    info->written = toDateTime(data.ftLastWriteTime);
    info->accessed = toDateTime(data.ftLastAccessTime);
    return toDeviceText(path, info->path, kFilePathCapacity) < 0 ? kFileErrText : kFileOk;
}

[[gnu::hot]]
void finish(S_FILE_REQUEST* request, int32_t result) {
    CFileLockGuard guard(request->lock);
    if (result == kFileOk) {
        request->state = kRequestDone;
        request->error = 0;
    } else {
        request->state = kRequestError;
        request->error = result;
    }
    signalDone(request);
}

// A read served from the disc cache with bytes left goes back to its own drive's queue without
// being signalled; true when it moved.
bool returnToOwnDrive(S_FILE_REQUEST* request, S_FILE_DRIVE* cacheDrive) {
    S_FILE_DRIVE* own = nullptr;
    int32_t priority = 0;
    {
        CFileLockGuard guard(request->lock);
        if (request->remaining == 0)
            return false;
        request->fromDiscCache = false;
        own = request->drive;
        priority = request->priority;
    }
    {
        CFileLockGuard guard(cacheDrive->lock);
        queueRemove(request);
    }
    {
        CFileLockGuard guard(own->lock);
        queueAppend(own, request, priority);
    }
    if (own->hasWorker)
        wakeDrive(own);
    return true;
}

bool cancelled(S_FILE_REQUEST* request) {
    CFileLockGuard guard(request->lock);
    return request->state == kRequestCancelRequested;
}

} // namespace

// The flag and sleeper counts pair up as in a two-sided handshake: each side publishes its own
// word before reading the other's (sequentially consistent), so either the signaller sees the
// sleeper and sets the event, or the sleeper sees the flag and never sleeps.
[[gnu::hot]]
void signalDone(S_FILE_REQUEST* request) {
    request->doneFlag.store(true, std::memory_order_seq_cst);
    if (request->doneSleepers.load(std::memory_order_seq_cst) > 0) {
        request->doneEventSet = true;
        platform::SetEvent(request->doneEvent);
    }
}

[[gnu::hot]]
void resetDone(S_FILE_REQUEST* request) {
    request->doneFlag.store(false, std::memory_order_seq_cst);
    if (request->doneEventSet) {
        request->doneEventSet = false;
        platform::ResetEvent(request->doneEvent);
    }
}

[[gnu::hot]]
void waitForDone(S_FILE_REQUEST* request) {
    for (int poll = 0; poll < kEventPolls; ++poll) {
        if (request->doneFlag.load(std::memory_order_acquire))
            return;
        pausePoll(poll);
    }
    request->doneSleepers.fetch_add(1, std::memory_order_seq_cst);
    if (!request->doneFlag.load(std::memory_order_seq_cst))
        platform::WaitForSingleObject(request->doneEvent, platform::kInfinite);
    request->doneSleepers.fetch_sub(1, std::memory_order_seq_cst);
}

void wakeDrive(S_FILE_DRIVE* drive) {
    drive->wakeFlag.store(true, std::memory_order_seq_cst);
    if (drive->workerSleeping.load(std::memory_order_seq_cst))
        platform::SetEvent(drive->wakeEvent);
}

namespace {

bool takeStepTurn(S_FILE_DRIVE* drive) {
    return !drive->stepping.load(std::memory_order_relaxed) &&
           !drive->stepping.exchange(true, std::memory_order_acquire);
}

void endStepTurn(S_FILE_DRIVE* drive) { drive->stepping.store(false, std::memory_order_seq_cst); }

} // namespace

// A caller waiting for its request runs the drive's steps itself while no other thread runs one:
// each hand-over to the worker and back costs a wake-up of the other thread, which on a busy
// processor takes far longer than opening or reading a small file. The request comes here
// submitted but not yet queued. With the turn taken and the queues empty, the caller serves it at
// once, as the worker would serve it from the head of the queues, without the queue's round trip.
// Otherwise it is queued now, and the caller runs the worker's own steps (the highest queue first,
// slices and all), one at a time, so the requests keep their order. Once the caller's request is
// done, or when another thread holds the turn, the caller goes back to waiting; the worker is
// woken for whatever is still queued, the caller's request included when it never got the turn.
// A callback file's routines may so run on a waiting caller's thread instead of the worker's; they
// see only their own handle and user value, and the step turn still runs them one at a time.
[[gnu::hot]]
bool CFileDevice::waitOrStep(S_FILE_REQUEST* request, S_FILE_DRIVE* drive, int32_t* result) {
    bool finished = false;
    if (drive != nullptr) {
        const bool turn = takeStepTurn(drive);
        if (turn && drive->running.load(std::memory_order_acquire) &&
            drive->queuedCount.load(std::memory_order_acquire) == 0) {
            S_FILE_DRIVE_STEP report;
            step(drive, &report, request);
            afterStep(drive);
            // A step that leaves bytes to move has queued the request again.
            finished = report.result <= 0;
            *result = report.result;
        } else {
            int32_t priority = 0;
            {
                CFileLockGuard guard(request->lock);
                priority = request->priority;
            }
            CFileLockGuard guard(drive->lock);
            queueAppend(drive, request, priority);
        }
        if (turn)
            endStepTurn(drive);
        while (!request->doneFlag.load(std::memory_order_acquire) && drive->running.load(std::memory_order_acquire) &&
               takeStepTurn(drive)) {
            const bool worked = step(drive, nullptr);
            afterStep(drive);
            endStepTurn(drive);
            if (!worked)
                break;
        }
        if (drive->queuedCount.load(std::memory_order_seq_cst) != 0)
            wakeDrive(drive);
    }
    waitForDone(request);
    return finished;
}

// ---- queues ----

void queueAppend(S_FILE_DRIVE* drive, S_FILE_REQUEST* request, int32_t queue) {
    request->queuePrevious = drive->queueTail[queue];
    request->queueNext = nullptr;
    if (drive->queueTail[queue] != nullptr)
        drive->queueTail[queue]->queueNext = request;
    else
        drive->queueHead[queue] = request;
    drive->queueTail[queue] = request;
    request->queuedOn = drive;
    request->queueIndex = queue;
    drive->queuedCount.fetch_add(1, std::memory_order_release);
}

void queuePrepend(S_FILE_DRIVE* drive, S_FILE_REQUEST* request, int32_t queue) {
    request->queuePrevious = nullptr;
    request->queueNext = drive->queueHead[queue];
    if (drive->queueHead[queue] != nullptr)
        drive->queueHead[queue]->queuePrevious = request;
    else
        drive->queueTail[queue] = request;
    drive->queueHead[queue] = request;
    request->queuedOn = drive;
    request->queueIndex = queue;
    drive->queuedCount.fetch_add(1, std::memory_order_release);
}

void queueRemove(S_FILE_REQUEST* request) {
    S_FILE_DRIVE* drive = request->queuedOn;
    if (drive == nullptr)
        return;
    const int32_t queue = request->queueIndex;
    if (request->queuePrevious != nullptr)
        request->queuePrevious->queueNext = request->queueNext;
    else
        drive->queueHead[queue] = request->queueNext;
    if (request->queueNext != nullptr)
        request->queueNext->queuePrevious = request->queuePrevious;
    else
        drive->queueTail[queue] = request->queuePrevious;
    request->queuePrevious = request->queueNext = nullptr;
    request->queuedOn = nullptr;
    request->queueIndex = -1;
    drive->queuedCount.fetch_sub(1, std::memory_order_release);
}

// ---- the lock ----

void CFileLock::lockContended() {
    // Sections are short unless the holder is in a system call: spin about as long as one takes.
    constexpr int kSpins = 2000;
    for (int spin = 0; spin < kSpins; ++spin) {
        uint32_t expected = kFree;
        if (m_state.load(std::memory_order_relaxed) == kFree &&
            m_state.compare_exchange_strong(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
            return;
        __builtin_ia32_pause();
    }
    // Marked as slept on, so the release wakes a sleeper; taken with that mark it stays marked,
    // which costs at most one needless wake.
    while (m_state.exchange(kHeldWithSleepers, std::memory_order_acquire) != kFree)
        m_state.wait(kHeldWithSleepers, std::memory_order_relaxed);
}

// ---- start and stop ----

int32_t CFileDevice::startDrive(S_FILE_DRIVE* drive, int32_t index, bool startWorker) {
    if (drive->running)
        return kFileErrAlreadyStarted;
    drive->device = this;
    drive->driveIndex = uint32_t(index);
    drive->privateMount.drive = drive;
    const S_DRIVE_TRAITS& traits = kDriveTraits[index];
    drive->readFirst = traits.readFirst;
    drive->readNext = traits.readNext;
    drive->readSlices = traits.readSlices;
    drive->writeFirst = traits.writeFirst;
    drive->writeNext = traits.writeNext;
    drive->writeSlices = traits.writeSlices;
    drive->media = traits.media;
    drive->lastHandle = 0;
    drive->streak = 0;
    drive->hasLastPosition = false;
    if (startWorker) {
        uint32_t threadId = 0;
        drive->thread = platform::BeginThreadEx(kWorkerStackBytes, &CFileDevice::workerMain, drive, true, &threadId);
        if (drive->thread == nullptr) {
            VXGL_FILE_LOG(kLogLevelError1F, u"drive %d: the worker thread cannot be created\n", int(index));
            return kFileErrNoThread;
        }
        platform::SetThreadPriority(drive->thread, m_config.threadPriority);
        drive->hasWorker = true;
        drive->running = true;
        platform::ResumeThread(drive->thread);
    } else {
        drive->running = true;
    }
    return kFileOk;
}

int32_t CFileDevice::stopDrive(S_FILE_DRIVE* drive, bool withRequests) {
    {
        CFileLockGuard guard(drive->lock);
        if (!withRequests && drive->queuedCount.load(std::memory_order_acquire) != 0)
            return kFileErrBusy;
        drive->running = false;
    }
    if (drive->hasWorker) {
        wakeDrive(drive);
        platform::WaitForSingleObject(drive->thread, platform::kInfinite);
        platform::CloseHandle(drive->thread);
        drive->thread = nullptr;
        drive->hasWorker = false;
    }
    return kFileOk;
}

namespace {

// Work usually follows work closely: the worker polls the wake flag a while before it sleeps.
// A wake taken from the flag may leave the event set, which costs one empty step at most.
void waitForWork(S_FILE_DRIVE* drive) {
    for (int poll = 0; poll < kEventPolls; ++poll) {
        // Read before writing, so the poll leaves the line shared until work arrives.
        if (drive->wakeFlag.load(std::memory_order_acquire) &&
            drive->wakeFlag.exchange(false, std::memory_order_acq_rel))
            return;
        pausePoll(poll);
    }
    drive->workerSleeping.store(true, std::memory_order_seq_cst);
    if (!drive->wakeFlag.exchange(false, std::memory_order_seq_cst)) {
        platform::WaitForSingleObject(drive->wakeEvent, platform::kInfinite);
        drive->wakeFlag.store(false, std::memory_order_release);
    }
    drive->workerSleeping.store(false, std::memory_order_release);
}

} // namespace

uint32_t CFileDevice::workerMain(void* argument) {
    auto* drive = static_cast<S_FILE_DRIVE*>(argument);
    bool more = false;
    for (;;) {
        // With requests still queued the next step follows at once, without a wake.
        if (!more)
            waitForWork(drive);
        if (!drive->running.load(std::memory_order_acquire))
            return 0;
        // A waiting caller runs the steps meanwhile; it wakes the drive for what it leaves.
        if (!takeStepTurn(drive)) {
            more = false;
            continue;
        }
        drive->device->step(drive, nullptr);
        drive->device->afterStep(drive);
        endStepTurn(drive);
        more = drive->queuedCount.load(std::memory_order_acquire) != 0;
    }
}

bool CFileDevice::hasDrive(int32_t driveIndex) {
    return driveIndex >= 0 && driveIndex < kDriveKindCount && m_drives[driveIndex] != nullptr;
}

bool CFileDevice::stepDrive(int32_t driveIndex, S_FILE_DRIVE_STEP* stepReport) {
    if (!hasDrive(driveIndex))
        return false;
    const bool stepped = step(m_drives[driveIndex], stepReport);
    afterStep(m_drives[driveIndex]);
    return stepped;
}

// ---- one step ----

[[gnu::hot]]
bool CFileDevice::step(S_FILE_DRIVE* drive, S_FILE_DRIVE_STEP* report, S_FILE_REQUEST* given) {
    S_FILE_REQUEST* request = nullptr;
    int32_t state = 0;
    uint64_t handle = 0;
    uint64_t chunk = 0;
    int32_t slices = 0;
    int32_t kind = 0;
    bool fromDiscCache = false;
    uint32_t openFlags = 0;
    int32_t priority = 0;
    // What the step does with the request: its state, and for a transfer the chunk it moves.
    auto readRequest = [&]() __attribute__((hot)) {
        CFileLockGuard requestGuard(request->lock);
        state = request->state;
        handle = request->handle;
        kind = request->kind;
        fromDiscCache = request->fromDiscCache;
        openFlags = request->openFlags;
        priority = request->priority;
        if ((state == kRequestReadPending || state == kRequestWritePending) && kind != kRequestKindFinder) {
            const bool write = state == kRequestWritePending;
            uint64_t first = write ? drive->writeFirst : drive->readFirst;
            uint64_t next = write ? drive->writeNext : drive->readNext;
            slices = write ? drive->writeSlices : drive->readSlices;
            if (kind == kRequestKindCallback) {
                const S_FILE_CALLBACKS& callbacks = request->command->callbacks;
                const uint64_t givenFirst = write ? callbacks.writeFirst : callbacks.readFirst;
                const uint64_t givenNext = write ? callbacks.writeNext : callbacks.readNext;
                const int32_t givenSlices = write ? callbacks.writeSlices : callbacks.readSlices;
                first = givenFirst != 0 ? givenFirst : first;
                next = givenNext != 0 ? givenNext : next;
                slices = givenSlices >= 1 ? givenSlices : slices;
            }
            if (handle == drive->lastHandle && drive->hasLastPosition && request->position == drive->lastPosition) {
                chunk = next;
                ++drive->streak;
            } else {
                chunk = first;
                drive->streak = 1;
                drive->lastHandle = handle;
            }
        }
    };
    if (given != nullptr) {
        request = given;
        readRequest();
    } else {
        CFileLockGuard guard(drive->lock);
        // Requests whose priority changed move to the tail of their new queue. Only a priority
        // change moves a request off its queue's level, so without one there is nothing to do.
        const bool resort = drive->prioritiesChanged.exchange(false, std::memory_order_acq_rel);
        for (int32_t queue = kDriveQueueCount - 1; resort && queue >= 0; --queue) {
            for (S_FILE_REQUEST* r = drive->queueHead[queue]; r != nullptr;) {
                S_FILE_REQUEST* next = r->queueNext;
                int32_t priority = 0;
                {
                    CFileLockGuard requestGuard(r->lock);
                    priority = r->priority;
                }
                if (priority != queue && priority >= 0 && priority < kDriveQueueCount) {
                    queueRemove(r);
                    queueAppend(drive, r, priority);
                }
                r = next;
            }
        }
        for (int32_t queue = kDriveQueueCount - 1; queue >= 0 && request == nullptr; --queue)
            request = drive->queueHead[queue];
        if (request == nullptr)
            return false;
        readRequest();
    }
    if (report != nullptr) {
        report->handle = handle;
        report->state = state;
        report->chunk = chunk;
    }
    // Takes the request off its queue with the step's bookkeeping. A request the caller handed in
    // directly is in no queue, and the step turn keeps the bookkeeping from other threads.
    auto unqueue = [&](auto&& bookkeeping) __attribute__((hot)) {
        if (given != nullptr) {
            bookkeeping();
            return;
        }
        CFileLockGuard guard(drive->lock);
        bookkeeping();
        queueRemove(request);
    };
    int32_t result = kFileOk;
    switch (state) {
    case kRequestOpenPending: {
        result = openOnWorker(request);
        unqueue([&] {
            drive->lastHandle = handle;
            drive->streak = 0;
            drive->hasLastPosition = false;
        });
        finish(request, result);
        break;
    }
    case kRequestClosePending: {
        S_FILE_COMMAND* command = request->command;
        {
            CFileLockGuard commandGuard(command->lock);
            if (command->users <= 1)
                result = closeFileOf(command);
        }
        unqueue([&] {
            drive->lastHandle = 0;
            drive->streak = 0;
            drive->hasLastPosition = false;
        });
        // A released record starts from zero; a failed close keeps its handle with nothing left.
        if (result == kFileOk) {
            releaseRequest(request);
        } else {
            {
                CFileLockGuard requestGuard(request->lock);
                request->base = request->size = request->position = 0;
            }
            finish(request, result);
        }
        break;
    }
    case kRequestReadPending:
    case kRequestWritePending: {
        if (kind == kRequestKindFinder) {
            result = state == kRequestReadPending ? findNextOnWorker(request) : kFileErrWrongKind;
            unqueue([] {});
            finish(request, result);
            break;
        }
        const uint32_t flags = openFlags;
        result = fromDiscCache ? serveFromDiscCache(request, chunk)
                               : moveChunk(request, chunk, state == kRequestWritePending);
        if (fromDiscCache && result >= 0 && returnToOwnDrive(request, drive))
            break;
        if (result > 0) {
            CFileLockGuard guard(drive->lock);
            {
                CFileLockGuard requestGuard(request->lock);
                drive->lastPosition = request->position;
            }
            drive->hasLastPosition = true;
            if (given != nullptr) {
                // Served directly, it was the head of its queue: it stays there while its slices
                // last, and goes behind the requests queued meanwhile once they are spent.
                if (drive->streak < slices) {
                    queuePrepend(drive, request, priority);
                } else if (drive->queueHead[priority] != nullptr) {
                    queueAppend(drive, request, priority);
                } else {
                    drive->streak = 0;
                    queuePrepend(drive, request, priority);
                }
            } else if (drive->streak < slices) {
                // keeps the head of its queue
            } else if (request->queueNext != nullptr) {
                const int32_t queue = request->queueIndex;
                queueRemove(request);
                queueAppend(drive, request, queue);
            } else {
                drive->streak = 0;
            }
        } else {
            unqueue([] {});
        }
        if (result <= 0) {
            // The caller's buffer must outlive the copies the disc cache makes of it.
            if ((flags & kOpenDiscCache) != 0 && m_discCache != nullptr)
                m_discCache->waitForCopy(handle);
            finish(request, result);
        }
        break;
    }
    case kRequestFlushPending: {
        S_FILE_COMMAND* command = request->command;
        if (command->kind == kCommandNative) {
            platform::FileHandle file = platform::kInvalidFileHandle;
            {
                CFileLockGuard commandGuard(command->lock);
                file = command->nativeHandle;
            }
            if (file == platform::kInvalidFileHandle)
                result = kFileErrSystem;
            else if (!platform::FlushFileBuffers(file))
                result = filetext::resultFromError(platform::GetLastError());
        } else if (command->kind == kCommandCallback) {
            if (command->callbacks.flush != nullptr)
                result = command->callbacks.flush(command->callbackHandle, command->userData);
        } else {
            result = kFileErrSystem;
        }
        unqueue([&] { drive->lastHandle = 0; });
        finish(request, result);
        break;
    }
    case kRequestCancelRequested:
        result = kFileErrCancelled;
        unqueue([] {});
        finish(request, result);
        break;
    default:
        result = kFileErrInternal;
        unqueue([] {});
        finish(request, result);
        break;
    }
    if (report != nullptr)
        report->result = result;
    return true;
}

// ---- work on the worker ----

[[gnu::hot]]
int32_t CFileDevice::closeFileOf(S_FILE_COMMAND* command) {
    CFileLockGuard guard(command->lock);
    if (command->kind != kCommandNative && command->kind != kCommandFinder && command->kind != kCommandCallback)
        return kFileErrWrongKind;
    int32_t result = kFileOk;
    if (command->nativeHandle != platform::kInvalidFileHandle) {
        if (!platform::CloseFileHandle(command->nativeHandle))
            result = filetext::resultFromError(platform::GetLastError());
        command->nativeHandle = platform::kInvalidFileHandle;
    }
    if (command->findHandle != platform::kInvalidFindHandle) {
        if (!platform::FindClose(command->findHandle))
            result = filetext::resultFromError(platform::GetLastError());
        command->findHandle = platform::kInvalidFindHandle;
    }
    if (command->kind == kCommandCallback && command->callbackOpen) {
        result = command->callbacks.close(command->callbackHandle, command->userData);
        command->callbackOpen = false;
    }
    return result;
}

[[gnu::hot]]
int32_t CFileDevice::openOnWorker(S_FILE_REQUEST* request) {
    S_FILE_COMMAND* command = request->command;
    WChar native[kFilePathCapacity];
    if (command->kind == kCommandNative) {
        if (const int32_t result = nativePathOfCommand(command, native); result != kFileOk)
            return result;
        const uint32_t flags = command->flags;
        uint32_t access = 0;
        uint32_t share = 0;
        switch (flags & kOpenAccessMask) {
        case kOpenRead:
            access = platform::kGenericRead;
            share = platform::kFileShareRead;
            break;
        case kOpenWrite:
            access = platform::kGenericWrite;
            break;
        case kOpenRead | kOpenWrite:
            access = platform::kGenericRead | platform::kGenericWrite;
            break;
        default:
            return kFileErrInvalid;
        }
        const bool write = (flags & kOpenWrite) != 0;
        const bool create = write && (flags & kOpenCreate) != 0;
        const uint32_t creation =
            create ? ((flags & kOpenKeep) != 0 ? platform::kOpenAlways : platform::kCreateAlways) : platform::kOpenExisting;
        // Size and times come with the open, from one host query.
        platform::BY_HANDLE_FILE_INFORMATION information;
        platform::FileHandle file =
            platform::CreateFileW(native, access, share, creation, platform::kFileAttributeNormal, &information);
        if (file == platform::kInvalidFileHandle)
            return filetext::resultFromError(platform::GetLastError());
        // A file created afresh is empty whatever the host says.
        const bool createdEmpty = create && (flags & kOpenKeep) == 0;
        const int64_t size = createdEmpty ? 0 : int64_t(information.fileSize);
        // One section for the cancel check and the results: the request's lock, then the command's.
        CFileLockGuard guard(request->lock);
        if (request->state == kRequestCancelRequested) {
            platform::CloseFileHandle(file);
            return kFileErrCancelled;
        }
        {
            CFileLockGuard commandGuard(command->lock);
            command->nativeHandle = file;
            command->hostTimes = true;
            command->hostCreated = information.ftCreationTime;
            command->hostAccessed = information.ftLastAccessTime;
            command->hostWritten = information.ftLastWriteTime;
            command->fileSize = uint64_t(size);
        }
        request->size = uint64_t(size);
        request->position = 0;
        return kFileOk;
    }
    if (command->kind == kCommandFinder) {
        if (const int32_t result = nativePathOfCommand(command, native); result != kFileOk)
            return result;
        platform::WIN32_FIND_DATAW data;
        platform::FindHandle find = platform::FindFirstFileW(native, &data);
        if (find == platform::kInvalidFindHandle)
            return filetext::resultFromError(platform::GetLastError());
        if (const int32_t result = fillFound(request, command, data); result != kFileOk) {
            platform::FindClose(find);
            return result;
        }
        if (cancelled(request)) {
            platform::FindClose(find);
            return kFileErrCancelled;
        }
        CFileLockGuard guard(command->lock);
        command->findHandle = find;
        return kFileOk;
    }
    if (command->kind == kCommandCallback) {
        char path[kFilePathCapacity];
        if (toDeviceText(command->path, path, kFilePathCapacity) < 0)
            return kFileErrText;
        const S_FILE_CALLBACKS& callbacks = command->callbacks;
        uint64_t file = 0;
        if (const int32_t result = callbacks.open(path, command->flags, &file, command->userData); result != kFileOk)
            return result;
        uint64_t size = 0;
        S_FILE_DATE_TIME times[3];
        int32_t result = callbacks.getSize != nullptr ? callbacks.getSize(file, &size, command->userData) : kFileOk;
        if (result == kFileOk && callbacks.getTimes != nullptr)
            result = callbacks.getTimes(file, &times[0], &times[1], &times[2], command->userData);
        if (result == kFileOk && cancelled(request))
            result = kFileErrCancelled;
        if (result != kFileOk) {
            callbacks.close(file, command->userData);
            return result;
        }
        {
            CFileLockGuard guard(command->lock);
            command->callbackHandle = file;
            command->callbackOpen = true;
            command->callbackPosition = 0;
            command->fileSize = size;
            command->hostTimes = false;
            command->created = times[0];
            command->written = times[1];
            command->accessed = times[2];
        }
        CFileLockGuard guard(request->lock);
        request->size = size;
        request->position = 0;
        return kFileOk;
    }
    return kFileErrWrongKind;
}

[[gnu::hot]]
int32_t CFileDevice::moveChunk(S_FILE_REQUEST* request, uint64_t chunk, bool write) {
    S_FILE_COMMAND* command = nullptr;
    uint8_t* buffer = nullptr;
    uint64_t offset = 0;
    uint64_t count = 0;
    uint64_t remaining = 0;
    uint64_t relative = 0;
    uint64_t handle = 0;
    uint32_t flags = 0;
    S_FILE_DISC_KEY key;
    {
        CFileLockGuard guard(request->lock);
        if (request->state == kRequestCancelRequested)
            return kFileErrCancelled;
        command = request->command;
        buffer = static_cast<uint8_t*>(request->buffer);
        offset = request->base + request->transferOffset;
        relative = request->transferOffset;
        remaining = request->remaining;
        count = std::min(chunk, remaining);
        flags = request->openFlags;
        handle = request->handle;
        if ((flags & kOpenDiscCache) != 0 && m_discCache != nullptr)
            discKeyOf(request, &key);
    }
    if (command->kind == kCommandNative) {
        platform::FileHandle file = platform::kInvalidFileHandle;
        {
            CFileLockGuard guard(command->lock);
            file = command->nativeHandle;
        }
        if (file == platform::kInvalidFileHandle)
            return kFileErrSystem;
        const bool useBlockCache = (flags & kOpenBlockCache) != 0 && m_blockCache != nullptr && m_blockCache->isSetUp();
        WChar blockKey[kFilePathCapacity];
        if (useBlockCache)
            cacheKeyOfCommand(command, blockKey);
        platform::OVERLAPPED place;
        place.offset = offset;
        uint32_t moved = 0;
        if (!write) {
            if (useBlockCache && remaining > 0 && m_blockCache->lookup(blockKey, offset, buffer, remaining) == remaining) {
                count = remaining;
            } else {
                if (!platform::ReadFile(file, buffer, uint32_t(count), &moved, &place)) {
                    const uint32_t error = platform::GetLastError();
                    closeNative(command);
                    return filetext::resultFromError(error);
                }
                if (moved < count) {
                    closeNative(command);
                    return kFileErrShort;
                }
                if (useBlockCache)
                    m_blockCache->store(blockKey, offset, buffer, count, false);
            }
        } else {
            if (!platform::WriteFile(file, buffer, uint32_t(count), &moved, &place)) {
                const uint32_t error = platform::GetLastError();
                closeNative(command);
                return filetext::resultFromError(error);
            }
            {
                CFileLockGuard guard(command->lock);
                command->fileSize = std::max(command->fileSize, offset + moved);
            }
            if (useBlockCache)
                m_blockCache->store(blockKey, offset, buffer, moved, true);
            if (moved < count)
                return kFileErrShort;
        }
        if ((flags & kOpenDiscCache) != 0 && m_discCache != nullptr) {
            if (S_FILE_DRIVE* cacheDrive =
                    m_discCache->tee(key, request->drive, handle, relative, buffer, count, write);
                cacheDrive != nullptr && cacheDrive->hasWorker)
                wakeDrive(cacheDrive);
        }
    } else if (command->kind == kCommandCallback) {
        const S_FILE_CALLBACKS& callbacks = command->callbacks;
        uint64_t handle = 0;
        {
            CFileLockGuard guard(command->lock);
            if (!command->callbackOpen)
                return kFileErrSystem;
            handle = command->callbackHandle;
        }
        if (command->callbackPosition != offset) {
            uint64_t landed = 0;
            int32_t result = callbacks.seek != nullptr ? callbacks.seek(handle, offset, kSeekStart, &landed, command->userData)
                                                       : kFileErrSystem;
            // A seek that lands elsewhere cannot continue the transfer.
            if (result == kFileOk && landed != offset)
                result = kFileErrSystem;
            if (result != kFileOk) {
                closeCallback(command);
                return result;
            }
            command->callbackPosition = landed;
        }
        uint64_t moved = 0;
        int32_t result = kFileOk;
        if (!write)
            result = callbacks.read != nullptr ? callbacks.read(handle, buffer, count, &moved, command->userData)
                                               : kFileErrSystem;
        else
            result = callbacks.write != nullptr ? callbacks.write(handle, buffer, count, &moved, command->userData)
                                                : kFileErrSystem;
        if (result != kFileOk) {
            closeCallback(command);
            return result;
        }
        if (moved < count) {
            closeCallback(command);
            return kFileErrShort;
        }
        command->callbackPosition += moved;
        if (write) {
            CFileLockGuard guard(command->lock);
            command->fileSize = std::max(command->fileSize, offset + moved);
        }
        if (callbacks.getTimes != nullptr) {
            S_FILE_DATE_TIME written;
            S_FILE_DATE_TIME accessed;
            if (callbacks.getTimes(handle, nullptr, write ? &written : nullptr, &accessed, command->userData) == kFileOk) {
                CFileLockGuard guard(command->lock);
                command->accessed = accessed;
                if (write)
                    command->written = written;
            }
        }
    } else {
        return kFileErrWrongKind;
    }
    CFileLockGuard guard(request->lock);
    request->position += count;
    request->transferOffset += count;
    request->buffer = buffer + count;
    request->remaining -= count;
    if (write)
        request->size = std::max(request->size, request->position);
    if (request->remaining == 0)
        return kFileOk;
    if (request->state == kRequestCancelRequested)
        return kFileErrCancelled;
    return positiveRemaining(request->remaining);
}

int32_t CFileDevice::findNextOnWorker(S_FILE_REQUEST* request) {
    S_FILE_COMMAND* command = request->command;
    platform::FindHandle find = platform::kInvalidFindHandle;
    {
        CFileLockGuard guard(command->lock);
        find = command->findHandle;
    }
    if (find == platform::kInvalidFindHandle)
        return kFileErrSystem;
    platform::WIN32_FIND_DATAW data;
    if (!platform::FindNextFileW(find, &data)) {
        const uint32_t error = platform::GetLastError();
        CFileLockGuard guard(command->lock);
        platform::FindClose(command->findHandle);
        command->findHandle = platform::kInvalidFindHandle;
        return filetext::resultFromError(error);
    }
    return fillFound(request, command, data);
}

} // namespace vxgl
