// The file device's request operations: taking slots, preparing and queueing request records,
// waiting for them, and the state rules of open, sub-range, find, read, write, seek, flush,
// close, cancel and abort.
//
// The functions that opening, reading and closing one file passes through are marked hot: the
// linker keeps every hot function in one stretch of code, so that the code pages touched again
// after each system call are few. Each costs an address translation on hosts whose system calls
// drop them, and the small files of the loading path make one call after another.
#include "vxgl/file/FileDevice.h"

#include "FileBlockCache.h"
#include "FileDeviceRecords.h"
#include "FileDiscCache.h"
#include "vxgl/file/FileDeviceText.h"

#include <algorithm>
#include <atomic>

namespace vxgl {

namespace {

// Handles are the record's index (offset by 2, so no handle is below 64) over a 5-bit sequence
// number that changes with every handle issued.
constexpr int kHandleSequenceBits = 5;
constexpr uint64_t kHandleSequenceMask = (1u << kHandleSequenceBits) - 1;
constexpr uint64_t kHandleIndexBias = 2;
constexpr uint64_t kSmallestHandle = 64;
std::atomic<uint32_t> g_handleSequence{0};

bool isPending(int32_t state) {
    return state >= kRequestOpenPending && state <= kRequestCancelRequested;
}

// The common state gate of read, write, find-next: done passes; otherwise the code to answer.
int32_t doneStateResult(const S_FILE_REQUEST* request) {
    if (request->state == kRequestDone)
        return kFileOk;
    if (request->state == kRequestIdle)
        return kFileErrNotOpen;
    if (request->state == kRequestError)
        return request->error;
    if (isPending(request->state))
        return kFileErrBusy;
    return kFileErrInternal;
}

bool canWrite(const S_FILE_DRIVE* drive) {
    return drive != nullptr && drive->writeFirst != 0;
}

// Whether a drive can take an open with these flags.
int32_t openAccessResult(uint32_t flags, const S_FILE_DRIVE* drive) {
    if ((flags & kOpenAccessMask) == 0)
        return kFileErrInvalid;
    if ((flags & kOpenWrite) != 0 && !canWrite(drive))
        return kFileErrNoWriteAccess;
    return kFileOk;
}

[[gnu::hot]]
void attachToMount(S_FILE_REQUEST* request, S_FILE_MOUNT* mount) {
    request->mount = mount;
    if (mount == nullptr)
        return;
    request->mountPrevious = mount->requestsTail;
    request->mountNext = nullptr;
    if (mount->requestsTail != nullptr)
        mount->requestsTail->mountNext = request;
    else
        mount->requests = request;
    mount->requestsTail = request;
    request->onMountList = true;
}

[[gnu::hot]]
void detachFromMount(S_FILE_REQUEST* request) {
    S_FILE_MOUNT* mount = request->mount;
    if (mount != nullptr && request->onMountList) {
        if (request->mountPrevious != nullptr)
            request->mountPrevious->mountNext = request->mountNext;
        else
            mount->requests = request->mountNext;
        if (request->mountNext != nullptr)
            request->mountNext->mountPrevious = request->mountPrevious;
        else
            mount->requestsTail = request->mountPrevious;
    }
    request->mountPrevious = request->mountNext = nullptr;
    request->onMountList = false;
    request->mount = nullptr;
}

// Fills the fields every kind of command block shares for its first user (the command's lock
// held, or the block still free under the device lock).
[[gnu::hot]]
void bindCommand(S_FILE_COMMAND* command, int32_t kind, uint32_t flags, const WChar* path, S_FILE_MOUNT* mount,
                 uint32_t media) {
    command->kind = kind;
    command->flags = flags;
    filetext::copy(command->path, kFilePathCapacity, path);
    command->mount = mount;
    command->users = 1;
    command->media = media;
}

[[gnu::hot]]
uint64_t newHandle(const S_FILE_REQUEST* request) {
    const uint64_t sequence = g_handleSequence.fetch_add(1, std::memory_order_relaxed) & kHandleSequenceMask;
    return ((uint64_t(request->index) + kHandleIndexBias) << kHandleSequenceBits) | sequence;
}

} // namespace

// ---- slots and records ----

[[gnu::hot]]
S_FILE_REQUEST* CFileDevice::recordOf(uint64_t handle) {
    if (handle < kSmallestHandle || m_requests == nullptr)
        return nullptr;
    const uint64_t index = (handle >> kHandleSequenceBits) - kHandleIndexBias;
    if (index >= uint64_t(m_requestCount))
        return nullptr;
    return &m_requests[index];
}

S_FILE_REQUEST* CFileDevice::requestOf(uint64_t handle) {
    S_FILE_REQUEST* request = recordOf(handle);
    return request != nullptr && request->handle == handle ? request : nullptr;
}

[[gnu::hot]]
int32_t CFileDevice::takeSlots(S_FILE_COMMAND** command, S_FILE_REQUEST** request) {
    *request = nullptr;
    if (command != nullptr) {
        *command = nullptr;
        for (int32_t i = 0; i < m_requestCount && *command == nullptr; ++i)
            if (m_commands[i].users == 0)
                *command = &m_commands[i];
        if (*command == nullptr)
            return kFileErrNoSlot;
    }
    for (int32_t i = 0; i < m_requestCount && *request == nullptr; ++i)
        if (m_requests[i].handle == 0 && m_requests[i].command == nullptr)
            *request = &m_requests[i];
    return *request == nullptr ? kFileErrNoSlot : kFileOk;
}

[[gnu::hot]]
int32_t CFileDevice::prepareRequest(S_FILE_REQUEST* request, S_FILE_MOUNT* mount, S_FILE_COMMAND* command,
                                    uint32_t flags, int32_t priority, int32_t kind, S_FILE_DRIVE* drive,
                                    int32_t pending) {
    CFileLockGuard guard(request->lock);
    attachToMount(request, mount);
    request->openFlags = flags;
    request->command = command;
    request->priority = priority;
    request->base = 0;
    request->size = 0;
    request->position = 0;
    request->isSubRange = false;
    request->kind = kind;
    request->state = kRequestIdle;
    request->error = 0;
    request->drive = drive;
    request->cursor = nullptr;
    request->handle = newHandle(request);
    if (pending == kRequestIdle)
        signalDone(request);
    else if (const int32_t marked = markSubmitted(request, pending, drive); marked != kFileOk)
        return marked;
    return kFileOk;
}

[[gnu::hot]]
S_FILE_DRIVE* CFileDevice::callerSteps(S_FILE_DRIVE* drive, bool noWait) const {
    return !noWait && drive != nullptr && drive->hasWorker && m_discCache == nullptr ? drive : nullptr;
}

[[gnu::hot]]
int32_t CFileDevice::markSubmitted(S_FILE_REQUEST* request, int32_t state, S_FILE_DRIVE* drive) {
    const int32_t priority = request->priority;
    if (drive == nullptr || !drive->running || priority < 0 || priority >= kDriveQueueCount) {
        request->state = kRequestError;
        request->error = kFileErrInternal;
        signalDone(request);
        return kFileErrInternal;
    }
    request->state = state;
    request->error = 0;
    resetDone(request);
    return kFileOk;
}

[[gnu::hot]]
void CFileDevice::queueSubmitted(S_FILE_REQUEST* request, int32_t priority, S_FILE_DRIVE* drive, bool toWorker) {
    if (!toWorker)
        return;
    {
        CFileLockGuard guard(drive->lock);
        queueAppend(drive, request, priority);
    }
    if (drive->hasWorker)
        wakeDrive(drive);
}

int32_t CFileDevice::submit(S_FILE_REQUEST* request, int32_t state, S_FILE_DRIVE* drive, bool toWorker) {
    int32_t priority = 0;
    {
        CFileLockGuard guard(request->lock);
        priority = request->priority;
        if (const int32_t marked = markSubmitted(request, state, drive); marked != kFileOk)
            return marked;
    }
    queueSubmitted(request, priority, drive, toWorker);
    return kFileOk;
}

[[gnu::hot]]
int32_t CFileDevice::waitFor(S_FILE_REQUEST* request, uint64_t handle, S_FILE_DRIVE* drive) {
    if (int32_t result = kFileOk; waitOrStep(request, drive, &result))
        return result;
    CFileLockGuard guard(request->lock);
    if (request->handle != handle)
        return kFileErrInternal;
    if (request->state == kRequestDone)
        return kFileOk;
    if (request->state == kRequestError)
        return request->error;
    return kFileErrInternal;
}

[[gnu::hot]]
int32_t CFileDevice::liveRecord(uint64_t handle, S_FILE_REQUEST** request) {
    *request = nullptr;
    if (m_initialised == 0)
        return kFileErrNoDevice;
    *request = recordOf(handle);
    return *request == nullptr ? kFileErrBadHandle : kFileOk;
}

int32_t CFileDevice::liveRequest(uint64_t handle, S_FILE_REQUEST** request) {
    *request = nullptr;
    if (m_initialised == 0)
        return kFileErrNoDevice;
    *request = requestOf(handle);
    return *request == nullptr ? kFileErrBadHandle : kFileOk;
}

[[gnu::hot]]
int32_t CFileDevice::resolveForOpen(const WChar* path, uint32_t flags, S_FILE_MOUNT** mount, WChar* relative,
                                    int32_t* resolved) {
    *mount = nullptr;
    *resolved = kFileErrBadPath;
    if ((flags & kOpenNativePath) != 0)
        return kFileOk;
    *resolved = resolve(path, mount, relative, u'/');
    return *resolved != kFileOk && (flags & kOpenNoNativeFallback) != 0 ? *resolved : kFileOk;
}

int32_t CFileDevice::nativeMountOf(const WChar* path, WChar* relative, S_FILE_MOUNT** mount) {
    if (platform::_wfullpath(relative, path, kFilePathCapacity) == nullptr)
        return kFileErrBadPath;
    const WChar root[4] = {relative[0], u':', u'\\', 0};
    S_FILE_DRIVE* drive = driveForType(platform::GetDriveTypeW(root));
    if (drive == nullptr)
        return kFileErrBadPath;
    filetext::replaceAll(relative, u'\\', u'/');
    *mount = &drive->privateMount;
    return kFileOk;
}

[[gnu::hot]]
int32_t CFileDevice::submitOpen(S_FILE_REQUEST* request, uint32_t flags, S_FILE_DRIVE* drive, bool toWorker,
                                const int32_t* marked) {
    int32_t result = openAccessResult(flags, drive);
    if (result == kFileOk && marked != nullptr) {
        result = *marked;
        if (result == kFileOk)
            queueSubmitted(request, request->priority, drive, toWorker);
    } else if (result == kFileOk) {
        result = submit(request, kRequestOpenPending, drive, toWorker);
    }
    if (result != kFileOk)
        releaseRequest(request);
    return result;
}

[[gnu::hot]]
int32_t CFileDevice::awaitOpened(S_FILE_REQUEST* request, uint64_t issued, uint64_t* handle, S_FILE_DRIVE* drive) {
    const int32_t result = waitFor(request, issued, drive);
    if (result != kFileOk) {
        CFileLockGuard guard(m_lock);
        if (request->handle == issued)
            releaseRequest(request);
        return result;
    }
    *handle = issued;
    return kFileOk;
}

[[gnu::hot]]
int32_t CFileDevice::awaitClosed(S_FILE_REQUEST* request, uint64_t releases, uint64_t* handle, S_FILE_DRIVE* drive) {
    if (int32_t result = kFileOk; waitOrStep(request, drive, &result)) {
        // A close that succeeded released the record.
        if (result == kFileOk)
            *handle = 0;
        return result;
    }
    CFileLockGuard requestGuard(request->lock);
    if (request->releases != releases) {
        *handle = 0;
        return kFileOk;
    }
    return request->state == kRequestError ? request->error : kFileErrInternal;
}

[[gnu::hot]]
void CFileDevice::releaseRequest(S_FILE_REQUEST* request) {
    CFileLockGuard deviceGuard(m_lock);
    if (S_FILE_DRIVE* drive = request->queuedOn) {
        CFileLockGuard driveGuard(drive->lock);
        queueRemove(request);
    }
    CFileLockGuard guard(request->lock);
    detachFromMount(request);
    if (S_FILE_COMMAND* command = request->command) {
        CFileLockGuard commandGuard(command->lock);
        if (--command->users <= 0) {
            closeFileOf(command);
            command->users = 0;
            command->kind = kCommandFree;
            command->flags = 0;
            command->mount = nullptr;
            command->path[0] = 0;
            command->fileSize = 0;
            command->callbackPosition = 0;
        }
    }
    request->command = nullptr;
    request->handle = 0;
    request->kind = kRequestKindFree;
    request->error = 0;
    request->state = kRequestIdle;
    request->priority = 2;
    request->openFlags = 0;
    request->base = request->size = request->position = 0;
    request->isSubRange = false;
    request->buffer = nullptr;
    request->remaining = request->transferOffset = 0;
    request->drive = nullptr;
    request->cursor = nullptr;
    ++request->releases;
    signalDone(request);
}

// ---- opening ----

[[gnu::hot]]
int32_t CFileDevice::submitNativeOpen(const char* path, uint32_t flags, int32_t priority, bool noWait,
                                      S_FILE_REQUEST** request, uint64_t* issued, S_FILE_DRIVE** stepDrive) {
    WChar wide[kFilePathCapacity];
    WChar relative[kFilePathCapacity];
    CFileLockGuard guard(m_lock);
    if (m_initialised == 0)
        return kFileErrNoDevice;
    if (deviceText(path, wide) != kFileOk)
        return kFileErrText;
    S_FILE_MOUNT* mount = nullptr;
    int32_t resolved = kFileErrBadPath;
    if (const int32_t failed = resolveForOpen(wide, flags, &mount, relative, &resolved); failed != kFileOk)
        return failed;
    if (mount == nullptr) {
        if ((flags & kOpenNativePath) == 0 && !m_nativeAllowed)
            return kFileErrBadPath;
        if (wide[0] == u'\\' && wide[1] == u'\\') {
            S_FILE_DRIVE* drive = m_drives[kDriveNetwork];
            if (drive == nullptr)
                return kFileErrBadPath;
            filetext::copyWithSeparator(relative, kFilePathCapacity, wide, u'/');
            mount = &drive->privateMount;
        } else if (const int32_t native = nativeMountOf(wide, relative, &mount); native != kFileOk) {
            return native;
        }
    }
    S_FILE_COMMAND* command = nullptr;
    if (const int32_t taken = takeSlots(&command, request); taken != kFileOk)
        return taken;
    S_FILE_DRIVE* drive = mount->drive;
    // A free command block is reached by no request, and slots are only taken under the device
    // lock: it is filled without its own lock. The drive's queue (or this thread, serving it)
    // hands it on.
    bindCommand(command, kCommandNative, flags, relative, mount, drive->media);
    command->nativeHandle = platform::kInvalidFileHandle;
    // An open the drive can take is prepared pending, in the same section of the request's lock.
    const bool allowed = openAccessResult(flags, drive) == kFileOk;
    const int32_t marked = prepareRequest(*request, mount, command, flags, priority, kRequestKindFile, drive,
                                          allowed ? kRequestOpenPending : kRequestIdle);
    *stepDrive = callerSteps(drive, noWait);
    if (const int32_t result = submitOpen(*request, flags, drive, *stepDrive == nullptr, allowed ? &marked : nullptr);
        result != kFileOk)
        return result;
    *issued = (*request)->handle;
    return kFileOk;
}

[[gnu::hot]]
int32_t CFileDevice::open(const char* path, uint32_t flags, int32_t priority, uint64_t* handle, uint32_t, bool noWait) {
    if (handle == nullptr || path == nullptr)
        return kFileErrInvalid;
    uint64_t issued = 0;
    S_FILE_REQUEST* request = nullptr;
    S_FILE_DRIVE* stepDrive = nullptr;
    // The path buffers live in the submitting call's frame, which is gone before the open is
    // served here: the serving calls reuse its stack instead of reaching pages further down, and
    // after every system call each page touched again costs a translation.
    if (const int32_t submitted = submitNativeOpen(path, flags, priority, noWait, &request, &issued, &stepDrive);
        submitted != kFileOk)
        return submitted;
    if (noWait) {
        *handle = issued;
        return kFileOk;
    }
    return awaitOpened(request, issued, handle, stepDrive);
}

int32_t CFileDevice::openWithCallbacks(const char* path, uint32_t flags, int32_t priority,
                                       const S_FILE_CALLBACKS* callbacks, uint64_t userData, uint64_t* handle,
                                       bool noWait) {
    WChar wide[kFilePathCapacity];
    if (handle == nullptr || path == nullptr || callbacks == nullptr)
        return kFileErrInvalid;
    uint64_t issued = 0;
    S_FILE_REQUEST* request = nullptr;
    {
        CFileLockGuard guard(m_lock);
        if (m_initialised == 0)
            return kFileErrNoDevice;
        if (deviceText(path, wide) != kFileOk)
            return kFileErrText;
        S_FILE_DRIVE* drive = nullptr;
        if (callbacks->mediaKind >= 0 && callbacks->mediaKind <= 2)
            drive = m_drives[kDriveFixedDisk];
        else if (callbacks->mediaKind == 3)
            drive = m_drives[kDriveNetwork];
        else if (callbacks->mediaKind == 4)
            drive = m_drives[kDriveCdrom];
        if (drive == nullptr || callbacks->open == nullptr || callbacks->close == nullptr)
            return kFileErrInvalid;
        S_FILE_COMMAND* command = nullptr;
        if (const int32_t taken = takeSlots(&command, &request); taken != kFileOk)
            return taken;
        {
            CFileLockGuard commandGuard(command->lock);
            bindCommand(command, kCommandCallback, flags, wide, &drive->privateMount, drive->media);
            command->callbacks = *callbacks;
            command->callbackOpen = false;
            command->userData = userData;
            command->callbackPosition = 0;
        }
        prepareRequest(request, &drive->privateMount, command, flags, priority, kRequestKindCallback, drive);
        if (const int32_t result = submitOpen(request, flags, drive); result != kFileOk)
            return result;
        issued = request->handle;
        if (noWait)
            *handle = issued;
    }
    return noWait ? kFileOk : awaitOpened(request, issued, handle);
}

int32_t CFileDevice::openSubRange(uint64_t source, uint64_t offset, uint64_t length, uint32_t flags, int32_t priority,
                                  uint64_t* handle) {
    if (handle == nullptr)
        return kFileErrInvalid;
    CFileLockGuard guard(m_lock);
    if (m_initialised == 0)
        return kFileErrNoDevice;
    S_FILE_REQUEST* from = requestOf(source);
    if (from == nullptr)
        return kFileErrBadHandle;
    S_FILE_COMMAND* command = nullptr;
    uint64_t base = offset;
    {
        CFileLockGuard sourceGuard(from->lock);
        command = from->command;
        if (command == nullptr)
            return kFileErrInvalid;
        CFileLockGuard commandGuard(command->lock);
        const bool open = (from->kind == kRequestKindFile && command->kind == kCommandNative &&
                           command->nativeHandle != platform::kInvalidFileHandle) ||
                          (from->kind == kRequestKindCallback && command->callbackOpen);
        if (!open)
            return kFileErrInvalid;
        if (from->isSubRange) {
            if (offset > from->size || length > from->size - offset)
                return kFileErrInvalid;
            base = offset + from->base;
        }
        if (base >= command->fileSize || length > command->fileSize - base)
            return kFileErrInvalid;
        if ((flags & kOpenAccessMask) == 0)
            return kFileErrInvalid;
        if ((flags & kOpenWrite) != 0)
            return kFileErrNoWriteAccess;
        if ((command->flags & kOpenAccessMask) != kOpenRead)
            return kFileErrNoReadAccess;
    }
    S_FILE_REQUEST* request = nullptr;
    if (const int32_t taken = takeSlots(nullptr, &request); taken != kFileOk)
        return taken;
    {
        CFileLockGuard commandGuard(command->lock);
        ++command->users;
    }
    prepareRequest(request, from->mount, command, flags & ~uint32_t(kOpenWrite | kOpenCreate | kOpenKeep), priority,
                   from->kind, from->drive);
    CFileLockGuard requestGuard(request->lock);
    request->base = base;
    request->size = length;
    request->position = 0;
    request->isSubRange = true;
    request->state = kRequestDone;
    *handle = request->handle;
    return kFileOk;
}

// ---- listings ----

int32_t CFileDevice::listMounts(S_FILE_REQUEST* request, S_FILE_MOUNT* after, const WChar* pattern, S_FILE_INFO* info) {
    S_FILE_MOUNT* mount = after != nullptr ? after->next : m_mountedList;
    for (; mount != nullptr; mount = mount->next) {
        const WChar* name = mount->name[0] == u'/' ? mount->name + 1 : mount->name;
        if (!filetext::wildcardMatch(name, pattern))
            continue;
        if (info != nullptr) {
            *info = S_FILE_INFO();
            info->kind = kFileKindDirectory;
            if (toDeviceText(mount->name, info->path, kFilePathCapacity) < 0)
                return kFileErrText;
        }
        CFileLockGuard guard(request->lock);
        request->cursor = mount;
        request->state = kRequestDone;
        return kFileOk;
    }
    return kFileErrNoMoreEntries;
}

int32_t CFileDevice::findFirst(const char* pattern, uint32_t flags, int32_t priority, S_FILE_INFO* info,
                               uint64_t* handle, bool noWait) {
    WChar wide[kFilePathCapacity];
    WChar directory[kFilePathCapacity];
    WChar relative[kFilePathCapacity];
    if (handle == nullptr || pattern == nullptr || info == nullptr)
        return kFileErrInvalid;
    uint64_t issued = 0;
    S_FILE_REQUEST* request = nullptr;
    {
        CFileLockGuard guard(m_lock);
        if (m_initialised == 0)
            return kFileErrNoDevice;
        if (deviceText(pattern, wide) != kFileOk)
            return kFileErrText;
        const WChar* name = filetext::fileNamePart(wide);
        if (name == nullptr)
            return kFileErrBadPath;
        filetext::copyCount(directory, wide, int32_t(name - wide));
        S_FILE_MOUNT* mount = nullptr;
        int32_t resolved = kFileErrBadPath;
        if (const int32_t failed = resolveForOpen(directory, flags, &mount, relative, &resolved); failed != kFileOk)
            return failed;
        const bool mountList = resolved == kFileOk && mount == nullptr;
        if (mount != nullptr) {
            const int32_t length = filetext::length(relative);
            if (length == 0 || relative[length - 1] != u'/') {
                if (filetext::append(relative, kFilePathCapacity, u"/") < 0)
                    return kFileErrText;
            }
            if (filetext::append(relative, kFilePathCapacity, name) < 0)
                return kFileErrText;
        } else if (mountList) {
            filetext::copy(relative, kFilePathCapacity, name);
        } else {
            if ((flags & kOpenNativePath) == 0 && !m_nativeAllowed)
                return kFileErrBadPath;
            if (const int32_t native = nativeMountOf(wide, relative, &mount); native != kFileOk)
                return native;
        }
        S_FILE_COMMAND* command = nullptr;
        if (const int32_t taken = takeSlots(&command, &request); taken != kFileOk)
            return taken;
        S_FILE_DRIVE* drive = mount != nullptr ? mount->drive : nullptr;
        {
            CFileLockGuard commandGuard(command->lock);
            bindCommand(command, kCommandFinder, flags, relative, mount, drive != nullptr ? drive->media : 0);
            command->findHandle = platform::kInvalidFindHandle;
        }
        prepareRequest(request, mount, command, flags, priority, kRequestKindFinder, drive);
        if (mountList) {
            const int32_t result = listMounts(request, nullptr, command->path, info);
            if (result != kFileOk) {
                releaseRequest(request);
                return result;
            }
            *handle = request->handle;
            return kFileOk;
        }
        {
            CFileLockGuard requestGuard(request->lock);
            request->buffer = info;
        }
        if (const int32_t result = submit(request, kRequestOpenPending, drive); result != kFileOk) {
            releaseRequest(request);
            return result;
        }
        issued = request->handle;
        if (noWait)
            *handle = issued;
    }
    return noWait ? kFileOk : awaitOpened(request, issued, handle);
}

int32_t CFileDevice::findNext(uint64_t handle, S_FILE_INFO* info, bool noWait) {
    S_FILE_REQUEST* request = nullptr;
    {
        CFileLockGuard guard(m_lock);
        if (const int32_t live = liveRequest(handle, &request); live != kFileOk)
            return live;
        S_FILE_DRIVE* drive = nullptr;
        {
            CFileLockGuard requestGuard(request->lock);
            if (const int32_t gate = doneStateResult(request); gate != kFileOk)
                return gate;
            if (request->kind != kRequestKindFinder)
                return kFileErrWrongKind;
            if (info == nullptr)
                return kFileErrInvalid;
            drive = request->drive;
            if (request->mount != nullptr)
                request->buffer = info;
        }
        if (request->mount == nullptr)
            return listMounts(request, request->cursor, request->command->path, info);
        if (const int32_t result = submit(request, kRequestReadPending, drive); result != kFileOk)
            return result;
    }
    return noWait ? kFileOk : waitFor(request, handle);
}

int32_t CFileDevice::closeOnCaller(S_FILE_REQUEST* request) {
    {
        CFileLockGuard requestGuard(request->lock);
        request->state = kRequestClosePending;
    }
    releaseRequest(request);
    return kFileOk;
}

int32_t CFileDevice::findClose(uint64_t* handle, bool noWait) {
    if (handle == nullptr)
        return kFileErrInvalid;
    const uint64_t issued = *handle;
    uint64_t releases = 0;
    S_FILE_REQUEST* request = nullptr;
    {
        CFileLockGuard guard(m_lock);
        if (const int32_t live = liveRequest(issued, &request); live != kFileOk)
            return live;
        S_FILE_DRIVE* drive = nullptr;
        {
            CFileLockGuard requestGuard(request->lock);
            if (request->state == kRequestIdle) {
                *handle = 0;
                return kFileOk;
            }
            if (isPending(request->state))
                return kFileErrBusy;
            if (request->kind != kRequestKindFinder)
                return kFileErrWrongKind;
            drive = request->drive;
        }
        if (request->mount == nullptr || !canWrite(drive)) {
            closeOnCaller(request);
            *handle = 0;
            return kFileOk;
        }
        if (const int32_t result = submit(request, kRequestClosePending, drive); result != kFileOk)
            return result;
        // The device lock keeps the record from being released before this is read.
        releases = request->releases;
    }
    return noWait ? kFileOk : awaitClosed(request, releases, handle);
}

// ---- transfers ----

[[gnu::hot]]
int32_t CFileDevice::readOrWrite(uint64_t handle, bool write, bool atOffset, uint64_t offset, void* buffer,
                                 uint64_t count, uint64_t* counted, bool noClamp, bool noWait) {
    S_FILE_REQUEST* request = nullptr;
    S_FILE_DRIVE* stepDrive = nullptr;
    {
        // Handles are issued and released under the request's lock as well as the device's, so the
        // request's lock alone keeps the handle live here.
        if (const int32_t live = liveRecord(handle, &request); live != kFileOk)
            return live;
        S_FILE_DRIVE* drive = nullptr;
        int32_t priority = 0;
        {
            CFileLockGuard requestGuard(request->lock);
            if (request->handle != handle)
                return kFileErrBadHandle;
            if (const int32_t gate = doneStateResult(request); gate != kFileOk)
                return gate;
            if (request->kind != kRequestKindFile && request->kind != kRequestKindCallback)
                return kFileErrWrongKind;
            if (!write && (request->openFlags & kOpenRead) == 0)
                return kFileErrNoReadAccess;
            if (write && (request->openFlags & kOpenWrite) == 0)
                return kFileErrNoWriteAccess;
            if (buffer == nullptr && count != 0)
                return kFileErrInvalid;
            uint64_t start = atOffset ? offset : request->position;
            if (!write) {
                // An offset past the end reads nothing rather than wrapping into a huge count.
                count = start >= request->size ? 0 : std::min(count, request->size - start);
            } else if (atOffset && !noClamp) {
                start = std::min(start, request->size);
            }
            if (counted != nullptr)
                *counted = count;
            request->position = start;
            request->transferOffset = start;
            request->remaining = count;
            request->buffer = buffer;
            drive = request->drive;
            request->fromDiscCache = false;
            // A read of bytes the disc cache already holds goes to the cache file's drive first.
            if (!write && m_discCache != nullptr && request->kind == kRequestKindFile && count != 0) {
                S_FILE_DISC_KEY key;
                discKeyOf(request, &key);
                if (m_discCache->canServe(key, start, drive)) {
                    std::lock_guard cacheLock(m_discCache->mutex);
                    drive = m_discCache->cacheDrive;
                    request->fromDiscCache = true;
                }
            }
            priority = request->priority;
            if (const int32_t marked = markSubmitted(request, write ? kRequestWritePending : kRequestReadPending, drive);
                marked != kFileOk)
                return marked;
        }
        stepDrive = callerSteps(drive, noWait);
        queueSubmitted(request, priority, drive, stepDrive == nullptr);
    }
    return noWait ? kFileOk : waitFor(request, handle, stepDrive);
}

[[gnu::hot]]
int32_t CFileDevice::read(uint64_t handle, void* buffer, uint64_t count, uint64_t* countRead, bool noWait) {
    return readOrWrite(handle, false, false, 0, buffer, count, countRead, false, noWait);
}

int32_t CFileDevice::readAt(uint64_t handle, uint64_t offset, void* buffer, uint64_t count, uint64_t* countRead,
                            bool noWait) {
    return readOrWrite(handle, false, true, offset, buffer, count, countRead, false, noWait);
}

int32_t CFileDevice::write(uint64_t handle, const void* buffer, uint64_t count, uint64_t* countWritten, bool noWait) {
    return readOrWrite(handle, true, false, 0, const_cast<void*>(buffer), count, countWritten, false, noWait);
}

int32_t CFileDevice::writeAt(uint64_t handle, uint64_t offset, const void* buffer, uint64_t count,
                             uint64_t* countWritten, bool noClamp, bool noWait) {
    return readOrWrite(handle, true, true, offset, const_cast<void*>(buffer), count, countWritten, noClamp, noWait);
}

int32_t CFileDevice::seek(uint64_t handle, int64_t offset, int32_t origin, uint64_t* position, bool noClamp) {
    CFileLockGuard guard(m_lock);
    S_FILE_REQUEST* request = nullptr;
    if (const int32_t live = liveRequest(handle, &request); live != kFileOk)
        return live;
    CFileLockGuard requestGuard(request->lock);
    if (request->state == kRequestIdle)
        return kFileErrNotOpen;
    if (request->state == kRequestError)
        return request->error;
    if (request->state != kRequestDone && request->state != kRequestFlushPending)
        return kFileErrBusy;
    if (request->kind != kRequestKindFile && request->kind != kRequestKindCallback)
        return kFileErrWrongKind;
    __int128 target = offset;
    if (origin == kSeekCurrent)
        target += request->position;
    else if (origin == kSeekEnd)
        target += request->size;
    else if (origin != kSeekStart)
        return kFileErrInvalid;
    if (target < 0)
        target = 0;
    if (!noClamp && target > __int128(request->size))
        target = request->size;
    if (target > __int128(INT64_MAX))
        target = INT64_MAX;
    request->position = uint64_t(target);
    if (position != nullptr)
        *position = request->position;
    return kFileOk;
}

int32_t CFileDevice::flush(uint64_t handle, bool noWait) {
    S_FILE_REQUEST* request = nullptr;
    {
        CFileLockGuard guard(m_lock);
        if (const int32_t live = liveRequest(handle, &request); live != kFileOk)
            return live;
        S_FILE_DRIVE* drive = nullptr;
        {
            CFileLockGuard requestGuard(request->lock);
            if (request->state == kRequestFlushPending)
                return kFileOk;
            if (const int32_t gate = doneStateResult(request); gate != kFileOk)
                return gate;
            if (request->kind != kRequestKindFile && request->kind != kRequestKindCallback)
                return kFileErrWrongKind;
            if ((request->openFlags & kOpenWrite) == 0)
                return kFileErrNoWriteAccess;
            drive = request->drive;
        }
        if (const int32_t result = submit(request, kRequestFlushPending, drive); result != kFileOk)
            return result;
    }
    return noWait ? kFileOk : waitFor(request, handle);
}

[[gnu::hot]]
int32_t CFileDevice::close(uint64_t* handle, bool noWait) {
    if (handle == nullptr)
        return kFileErrInvalid;
    const uint64_t issued = *handle;
    uint64_t releases = 0;
    S_FILE_REQUEST* request = nullptr;
    S_FILE_DRIVE* stepDrive = nullptr;
    {
        // The request's lock keeps the handle live (see readOrWrite).
        if (const int32_t live = liveRecord(issued, &request); live != kFileOk)
            return live;
        S_FILE_DRIVE* drive = nullptr;
        int32_t priority = 0;
        bool onCaller = false;
        {
            CFileLockGuard requestGuard(request->lock);
            if (request->handle != issued)
                return kFileErrBadHandle;
            if (request->state == kRequestIdle) {
                *handle = 0;
                return kFileOk;
            }
            if (isPending(request->state))
                return kFileErrBusy;
            if (request->kind == kRequestKindFinder)
                return kFileErrWrongKind;
            drive = request->drive;
            int32_t users = 0;
            {
                CFileLockGuard commandGuard(request->command->lock);
                users = request->command->users;
            }
            onCaller = users >= 2 || !canWrite(drive);
            priority = request->priority;
            // Read before the close can release the record.
            releases = request->releases;
            if (!onCaller) {
                if (const int32_t marked = markSubmitted(request, kRequestClosePending, drive); marked != kFileOk)
                    return marked;
            }
        }
        if (onCaller) {
            // Released under the device lock, like every record; another close of the handle may
            // have come first.
            CFileLockGuard guard(m_lock);
            {
                CFileLockGuard requestGuard(request->lock);
                if (request->handle != issued)
                    return kFileErrBadHandle;
                if (isPending(request->state))
                    return kFileErrBusy;
            }
            closeOnCaller(request);
            *handle = 0;
            return kFileOk;
        }
        stepDrive = callerSteps(drive, noWait);
        queueSubmitted(request, priority, drive, stepDrive == nullptr);
    }
    return noWait ? kFileOk : awaitClosed(request, releases, handle, stepDrive);
}

int32_t CFileDevice::cancel(uint64_t handle, bool noWait) {
    S_FILE_REQUEST* request = nullptr;
    {
        CFileLockGuard guard(m_lock);
        if (const int32_t live = liveRequest(handle, &request); live != kFileOk)
            return live;
        CFileLockGuard requestGuard(request->lock);
        if (!isPending(request->state))
            return kFileErrNothingToCancel;
        request->state = kRequestCancelRequested;
    }
    if (!noWait)
        waitForDone(request);
    return kFileOk;
}

int32_t CFileDevice::abortRequest(uint64_t handle, bool finder) {
    for (;;) {
        S_FILE_REQUEST* request = nullptr;
        {
            CFileLockGuard guard(m_lock);
            if (const int32_t live = liveRequest(handle, &request); live != kFileOk)
                return live;
        }
        if (cancel(handle, true) != kFileErrNothingToCancel)
            waitForDone(request);
        uint64_t closing = handle;
        const int32_t result = finder ? findClose(&closing, false) : close(&closing, false);
        if (result == kFileErrBusy)
            continue;
        if (result != kFileOk) {
            CFileLockGuard guard(m_lock);
            if (request->handle == handle)
                releaseRequest(request);
        }
        return kFileOk;
    }
}

int32_t CFileDevice::abortAndClose(uint64_t handle) {
    return abortRequest(handle, false);
}

int32_t CFileDevice::abortFind(uint64_t handle) {
    return abortRequest(handle, true);
}

// ---- queries ----

int32_t CFileDevice::clearError(uint64_t handle) {
    CFileLockGuard guard(m_lock);
    S_FILE_REQUEST* request = nullptr;
    if (const int32_t live = liveRequest(handle, &request); live != kFileOk)
        return live;
    CFileLockGuard requestGuard(request->lock);
    if (request->state == kRequestError) {
        request->state = kRequestDone;
        request->error = 0;
    }
    return kFileOk;
}

int32_t CFileDevice::wait(uint64_t handle, int32_t* state) {
    S_FILE_REQUEST* request = nullptr;
    {
        CFileLockGuard guard(m_lock);
        if (const int32_t live = liveRequest(handle, &request); live != kFileOk)
            return live;
    }
    waitForDone(request);
    CFileLockGuard requestGuard(request->lock);
    if (state != nullptr)
        *state = request->handle == handle ? request->state : kRequestIdle;
    return kFileOk;
}

int32_t CFileDevice::getState(uint64_t handle, int32_t* error) {
    CFileLockGuard guard(m_lock);
    if (m_initialised == 0)
        return kFileErrInvalid;
    S_FILE_REQUEST* request = requestOf(handle);
    if (request == nullptr)
        return kRequestIdle;
    CFileLockGuard requestGuard(request->lock);
    if (error != nullptr)
        *error = request->state == kRequestError ? request->error : 0;
    return request->state;
}

uint64_t CFileDevice::getSize(uint64_t handle) {
    CFileLockGuard guard(m_lock);
    S_FILE_REQUEST* request = m_initialised != 0 ? requestOf(handle) : nullptr;
    if (request == nullptr)
        return 0;
    CFileLockGuard requestGuard(request->lock);
    if (request->kind == kRequestKindFinder)
        return 0;
    if (request->state == kRequestWritePending)
        return std::max(request->size, request->position + request->remaining);
    return request->size;
}

uint64_t CFileDevice::getPosition(uint64_t handle) {
    CFileLockGuard guard(m_lock);
    S_FILE_REQUEST* request = m_initialised != 0 ? requestOf(handle) : nullptr;
    if (request == nullptr)
        return 0;
    CFileLockGuard requestGuard(request->lock);
    if (request->state == kRequestReadPending || request->state == kRequestWritePending)
        return request->position + request->remaining;
    return request->position;
}

int32_t CFileDevice::getPriority(uint64_t handle) {
    CFileLockGuard guard(m_lock);
    S_FILE_REQUEST* request = m_initialised != 0 ? requestOf(handle) : nullptr;
    if (request == nullptr)
        return 2;
    CFileLockGuard requestGuard(request->lock);
    return request->priority;
}

int32_t CFileDevice::setPriority(uint64_t handle, int32_t priority) {
    CFileLockGuard guard(m_lock);
    S_FILE_REQUEST* request = nullptr;
    if (const int32_t live = liveRequest(handle, &request); live != kFileOk)
        return live;
    // A priority outside the queues could never be served; it is refused here rather than
    // failing the next submission.
    if (priority < 0 || priority >= kDriveQueueCount)
        return kFileErrInvalid;
    CFileLockGuard requestGuard(request->lock);
    if (request->state == kRequestIdle)
        return kFileErrNotOpen;
    request->priority = priority;
    // The request may sit in a queue of any drive; each re-sorts its queues at its next step.
    for (S_FILE_DRIVE* drive : m_drives)
        if (drive != nullptr)
            drive->prioritiesChanged.store(true, std::memory_order_release);
    return kFileOk;
}

int32_t CFileDevice::getHandleInfo(uint64_t handle, S_FILE_INFO* info) {
    if (info == nullptr)
        return kFileErrInvalid;
    WChar path[kFilePathCapacity] = {};
    {
        CFileLockGuard guard(m_lock);
        S_FILE_REQUEST* request = nullptr;
        if (const int32_t live = liveRequest(handle, &request); live != kFileOk)
            return live;
        CFileLockGuard requestGuard(request->lock);
        if (request->kind == kRequestKindFinder)
            return kFileErrWrongKind;
        S_FILE_COMMAND* command = request->command;
        if (command == nullptr)
            return kFileErrNotOpen;
        CFileLockGuard commandGuard(command->lock);
        *info = S_FILE_INFO();
        info->kind = kFileKindFile;
        info->media = command->media;
        info->size = request->state == kRequestWritePending
                         ? std::max(request->size, request->position + request->remaining)
                         : request->size;
        info->created = command->hostTimes ? toDateTime(command->hostCreated) : command->created;
        info->written = command->hostTimes ? toDateTime(command->hostWritten) : command->written;
        info->accessed = command->hostTimes ? toDateTime(command->hostAccessed) : command->accessed;
        if (command->kind == kCommandCallback) {
            filetext::copy(path, kFilePathCapacity, command->path);
        } else if (!request->isSubRange && command->mount != nullptr) {
            filetext::copy(path, kFilePathCapacity, command->mount->name);
            if (filetext::append(path, kFilePathCapacity, command->path) < 0)
                return kFileErrText;
        }
    }
    return toDeviceText(path, info->path, kFilePathCapacity) < 0 ? kFileErrText : kFileOk;
}

uint32_t CFileDevice::getOpenFlags(uint64_t handle) {
    CFileLockGuard guard(m_lock);
    S_FILE_REQUEST* request = m_initialised != 0 ? requestOf(handle) : nullptr;
    if (request == nullptr)
        return 0;
    CFileLockGuard requestGuard(request->lock);
    return request->openFlags;
}

int32_t CFileDevice::syncRequest(uint64_t handle) {
    CFileLockGuard guard(m_lock);
    S_FILE_REQUEST* request = m_initialised != 0 ? requestOf(handle) : nullptr;
    if (request != nullptr) {
        CFileLockGuard requestGuard(request->lock);
    }
    return kFileOk;
}

} // namespace vxgl
