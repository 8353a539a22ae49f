// The records the file device carves from its memory block: mount entries, command blocks
// (one open file shared by its sub-ranges), request records and drives. Private to the device's
// own sources.
#pragma once

#include "vxgl/file/FileDevice.h"
#include "vxgl/file/FileDeviceTypes.h"
#include "vxgl/file/FileLock.h"

#include "platform/files/Files.h"
#include "platform/threads/Threads.h"

#include <atomic>
#include <cstdint>
#include <type_traits>

namespace vxgl {

// The texts come last, after the fields every open touches, and each text's used start lies
// near the others': a resolution reads the start of each.
struct alignas(64) S_FILE_MOUNT {
    uint32_t index = 0;
    S_FILE_DRIVE* drive = nullptr;
    S_FILE_REQUEST* requests = nullptr;   // head of the requests opened through this entry
    S_FILE_REQUEST* requestsTail = nullptr;
    uint8_t flag = 0;
    S_FILE_MOUNT* previous = nullptr;
    S_FILE_MOUNT* next = nullptr;
    WChar name[kFileMountNameCapacity] = {};
    WChar nativeRoot[kFilePathCapacity] = {};
    WChar currentDirectory[kFilePathCapacity] = {};
};

// Command block kinds.
inline constexpr int32_t kCommandFree = 0;
inline constexpr int32_t kCommandNative = 1;
inline constexpr int32_t kCommandFinder = 2;
inline constexpr int32_t kCommandCallback = 3;

struct alignas(64) S_FILE_COMMAND {
    CFileLock lock;
    int32_t kind = kCommandFree;
    uint32_t flags = 0;
    platform::FileHandle nativeHandle = platform::kInvalidFileHandle;
    platform::FindHandle findHandle = platform::kInvalidFindHandle;
    S_FILE_DATE_TIME created;
    S_FILE_DATE_TIME written;
    S_FILE_DATE_TIME accessed;
    // A native file keeps the host's times as read at open instead, and they are turned into
    // local dates only when asked for: the conversion costs more than the rest of a small open.
    bool hostTimes = false;
    platform::FILETIME hostCreated;
    platform::FILETIME hostWritten;
    platform::FILETIME hostAccessed;
    uint64_t fileSize = 0;
    uint64_t callbackPosition = 0;
    uint32_t media = 0;
    S_FILE_CALLBACKS callbacks;
    bool callbackOpen = false;
    uint64_t userData = 0;
    uint64_t callbackHandle = 0;
    S_FILE_MOUNT* mount = nullptr;
    int32_t users = 0;
    // Last, so that the fields an open, a read and a close touch share the path's first lines.
    WChar path[kFilePathCapacity] = {};
};

struct alignas(64) S_FILE_REQUEST {
    uint32_t index = 0;
    uint64_t handle = 0;
    int32_t kind = kRequestKindFree;
    int32_t state = kRequestIdle;
    S_FILE_MOUNT* mount = nullptr;
    S_FILE_DRIVE* drive = nullptr;        // the drive that serves it
    int32_t priority = 2;
    uint32_t openFlags = 0;
    S_FILE_COMMAND* command = nullptr;
    uint64_t base = 0;
    uint64_t size = 0;
    uint64_t position = 0;
    bool isSubRange = false;
    void* buffer = nullptr;
    uint64_t remaining = 0;
    uint64_t transferOffset = 0;
    int32_t error = 0;
    // The transfer is served from the disc cache's file first.
    bool fromDiscCache = false;
    // Queue links; queuedOn is the drive whose queue holds it, queueIndex the queue.
    S_FILE_REQUEST* queuePrevious = nullptr;
    S_FILE_REQUEST* queueNext = nullptr;
    S_FILE_DRIVE* queuedOn = nullptr;
    int32_t queueIndex = -1;
    // Links in the mount entry's request list.
    S_FILE_REQUEST* mountPrevious = nullptr;
    S_FILE_REQUEST* mountNext = nullptr;
    bool onMountList = false;
    CFileLock lock;
    platform::Handle doneEvent = nullptr;
    // Mirrors doneEvent so a waiter can poll it without a system call. On a line of its own so
    // polling it does not slow the worker's work on the record.
    alignas(64) std::atomic<bool> doneFlag{true};
    // Waiters asleep on doneEvent. While there are none, signalling only sets doneFlag, so a
    // caller that polls costs the worker no event call.
    std::atomic<int32_t> doneSleepers{0};
    // Whether doneEvent may be set; it starts signalled. Changed with the request's lock held.
    bool doneEventSet = true;
    // Times the record was released (its lock held). A waiter for a close compares it rather than
    // the handle: the record may be reused by the time the waiter looks, and with only a few bits
    // of sequence its new handle can equal the closed one.
    uint64_t releases = 0;
    // For a finder over the mount list: the entry returned last and the name pattern.
    S_FILE_MOUNT* cursor = nullptr;
};

struct alignas(64) S_FILE_DRIVE {
    CFileDevice* device = nullptr;
    uint32_t driveIndex = 0;
    S_FILE_MOUNT privateMount;
    // Read by callers and the worker without the drive's lock; written under it.
    std::atomic<bool> running{false};
    bool hasWorker = false;
    uint64_t readFirst = 0;
    uint64_t readNext = 0;
    uint64_t writeFirst = 0;
    uint64_t writeNext = 0;
    int32_t readSlices = 0;
    int32_t writeSlices = 0;
    uint32_t media = 0;
    uint64_t lastHandle = 0;
    int32_t streak = 0;
    uint64_t lastPosition = 0;
    bool hasLastPosition = false;
    platform::Handle thread = nullptr;
    platform::Handle wakeEvent = nullptr;
    // Set with wakeEvent so the worker can poll for work without a system call; on a line of
    // its own, away from the queues callers append to.
    alignas(64) std::atomic<bool> wakeFlag{false};
    // The worker is asleep on wakeEvent (or about to be): only then does a wake need the event.
    std::atomic<bool> workerSleeping{false};
    // Requests in the queues, kept with them under the drive's lock, so the worker can see
    // whether more work waits without taking the lock.
    std::atomic<int32_t> queuedCount{0};
    // A request's priority changed since the queues were last re-sorted.
    std::atomic<bool> prioritiesChanged{false};
    // Held by the thread running one of the drive's steps: its worker, or a caller that waits for
    // one of the drive's requests and runs the steps itself meanwhile. Steps of a drive never
    // overlap, so they follow the queues' order whichever thread runs them.
    std::atomic<bool> stepping{false};
    alignas(64) S_FILE_REQUEST* queueHead[kDriveQueueCount] = {};
    S_FILE_REQUEST* queueTail[kDriveQueueCount] = {};
    CFileLock lock;
};

// Holds a device lock, or a critical section, for a scope.
template <typename Lock>
class CFileLockGuard {
public:
    explicit CFileLockGuard(Lock& lock) : m_lock(lock) {
        if constexpr (std::is_same_v<Lock, platform::CRITICAL_SECTION>)
            platform::EnterCriticalSection(&m_lock);
        else
            m_lock.lock();
    }
    ~CFileLockGuard() {
        if constexpr (std::is_same_v<Lock, platform::CRITICAL_SECTION>)
            platform::LeaveCriticalSection(&m_lock);
        else
            m_lock.unlock();
    }
    CFileLockGuard(const CFileLockGuard&) = delete;
    CFileLockGuard& operator=(const CFileLockGuard&) = delete;

private:
    Lock& m_lock;
};

// The done event of a request and its mirror flag (the request's lock held). The event is only
// touched when a waiter sleeps on it.
void signalDone(S_FILE_REQUEST* request);
void resetDone(S_FILE_REQUEST* request);
// Waits without a time limit until the request is done. A request handed to a worker usually
// completes within microseconds, far less than a thread's sleep and wake-up costs, so the wait
// polls the mirror flag for a short while before it sleeps on the event.
void waitForDone(S_FILE_REQUEST* request);
// Tells the drive's worker there is work.
void wakeDrive(S_FILE_DRIVE* drive);

// Queue operations (the drive's lock held).
void queueAppend(S_FILE_DRIVE* drive, S_FILE_REQUEST* request, int32_t queue);
// Puts a request at the head of a queue: where a request served outside the queues stands.
void queuePrepend(S_FILE_DRIVE* drive, S_FILE_REQUEST* request, int32_t queue);
void queueRemove(S_FILE_REQUEST* request);

// Fills a device date-time from a file time (zero when absent).
S_FILE_DATE_TIME toDateTime(const platform::FILETIME& time);
// Converts wide device text to the device code page into buffer; -15 when it does not fit.
int32_t toDeviceText(const WChar* text, char* buffer, int32_t size);
uint32_t deviceCodePage();

} // namespace vxgl
