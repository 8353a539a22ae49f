// The engine's file device: one per process, living inside a memory block the engine system gives
// it. It maps short mount names ("ROOT:", or "/x" names in slash mode) onto native folders, turns
// device paths into native paths, runs the path operations that need no worker, and serves every
// open file and directory listing as a request record worked by one drive worker per drive kind.
// Every operation answers a signed result: 0 success, a negative code from FileDeviceTypes.h.
#pragma once

#include "vxgl/file/FileDeviceTypes.h"
#include "vxgl/file/FileLock.h"
#include "vxgl/system/System.h"

#include "platform/threads/Threads.h"

#include <atomic>
#include <cstdint>

namespace vxgl {

struct S_FILE_MOUNT;
struct S_FILE_COMMAND;
struct S_FILE_REQUEST;
struct S_FILE_DRIVE;
struct S_FILE_BLOCK_CACHE;
struct S_FILE_DISC_CACHE;
struct S_FILE_DISC_KEY;

// What one synchronous drive step did (see CFileDevice::stepDrive).
struct S_FILE_DRIVE_STEP {
    uint64_t handle = 0;   // the request served, 0 when the queues were empty
    int32_t state = 0;     // its state when the step began
    uint64_t chunk = 0;    // bytes the step asked to move (reads and writes)
    int32_t result = 0;    // the step's outcome: bytes still to move, 0 done, or an error code
};

class CFileDevice {
public:
    // The device record starts at the first boundary of this many bytes inside its block.
    static constexpr uint64_t kRecordAlignment = 64;
    // Bytes of slack a block needs beyond the records, so the record can move to its boundary.
    static constexpr uint64_t kBlockSlack = 256;

    // Bytes of block a configuration's records need, without the slack: create takes a block of
    // at least requiredSize + kBlockSlack. 0 for a configuration that create would refuse.
    static uint64_t requiredSize(const S_FILE_DEVICE_CONFIG& config);
    // Builds and starts a device inside [memory, memory + size). startWorkers false leaves the
    // drives without threads: their queues are then worked only by stepDrive (for tests).
    static int32_t create(CFileDevice** device, const S_FILE_DEVICE_CONFIG& config, void* memory, uint64_t size,
                          bool startWorkers = true);
    // The engine system's form: the device, or null when creation failed.
    static CFileDevice* create(void* memory, uint64_t size, const S_FILE_DEVICE_CONFIG& config);
    // Tears the device down; answers the block it was created in, for the caller to free.
    void* destroy();

    const S_FILE_DEVICE_CONFIG& getConfig() const { return m_config; }
    void* getMemory() const { return m_memory; }

    // ---- mount table ----
    int32_t registerAlias(const char* nativeRoot, const char* name, uint8_t flag);
    int32_t registerAliasW(const WChar* nativeRoot, const WChar* name, uint8_t flag);
    int32_t unregisterAlias(const char* name);
    int32_t getAliasCount();
    // Names from the newest registration on; -1 for an index outside the list, -15 when the
    // name does not fit. The wide form counts its buffer in characters.
    int32_t getAliasName(int32_t index, char* buffer, int32_t size);
    int32_t getAliasNameW(int32_t index, WChar* buffer, int32_t size);
    int32_t changeDirectory(const char* path);
    // Answers the length written, -13 without a current mount in drive-letter mode, -15 when
    // the buffer is too small.
    int32_t getCurrentDirectory(char* buffer, int32_t size);
    int32_t getNativePath(const char* path, char* buffer, int32_t size);
    int32_t getNativePathW(const char* path, WChar* buffer, int32_t size);
    bool isSlashMode();
    uint32_t getCodePage() const;

    // ---- path operations ----
    int32_t getStatus(const char* path, S_FILE_INFO* info);
    int32_t makeDirectory(const char* path);
    int32_t makeParentDirectories(const char* path);
    int32_t removeDirectory(const char* path);
    int32_t deleteFile(const char* path);
    int32_t renameFile(const char* path, const char* newName);
    int32_t setFileTimes(const char* path, const S_FILE_DATE_TIME* created, const S_FILE_DATE_TIME* written,
                         const S_FILE_DATE_TIME* accessed);

    // ---- requests ----
    int32_t open(const char* path, uint32_t flags, int32_t priority, uint64_t* handle, uint32_t ignored,
                 bool noWait);
    int32_t openSubRange(uint64_t source, uint64_t offset, uint64_t length, uint32_t flags, int32_t priority,
                         uint64_t* handle);
    int32_t openWithCallbacks(const char* path, uint32_t flags, int32_t priority, const S_FILE_CALLBACKS* callbacks,
                              uint64_t userData, uint64_t* handle, bool noWait);
    int32_t findFirst(const char* pattern, uint32_t flags, int32_t priority, S_FILE_INFO* info, uint64_t* handle,
                      bool noWait);
    int32_t findNext(uint64_t handle, S_FILE_INFO* info, bool noWait);
    int32_t findClose(uint64_t* handle, bool noWait);
    int32_t abortFind(uint64_t handle);
    int32_t read(uint64_t handle, void* buffer, uint64_t count, uint64_t* countRead, bool noWait);
    int32_t readAt(uint64_t handle, uint64_t offset, void* buffer, uint64_t count, uint64_t* countRead, bool noWait);
    int32_t write(uint64_t handle, const void* buffer, uint64_t count, uint64_t* countWritten, bool noWait);
    int32_t writeAt(uint64_t handle, uint64_t offset, const void* buffer, uint64_t count, uint64_t* countWritten,
                    bool noClamp, bool noWait);
    int32_t seek(uint64_t handle, int64_t offset, int32_t origin, uint64_t* position, bool noClamp);
    int32_t flush(uint64_t handle, bool noWait);
    int32_t close(uint64_t* handle, bool noWait);
    int32_t abortAndClose(uint64_t handle);
    int32_t cancel(uint64_t handle, bool noWait);
    int32_t clearError(uint64_t handle);
    int32_t wait(uint64_t handle, int32_t* state);
    int32_t getState(uint64_t handle, int32_t* error);
    uint64_t getSize(uint64_t handle);
    uint64_t getPosition(uint64_t handle);
    int32_t getPriority(uint64_t handle);
    int32_t setPriority(uint64_t handle, int32_t priority);
    int32_t getHandleInfo(uint64_t handle, S_FILE_INFO* info);
    uint32_t getOpenFlags(uint64_t handle);
    int32_t syncRequest(uint64_t handle);

    // ---- disc cache ----
    // Opens (emptied) the cache file the disc cache copies files into; -12 without a configured
    // disc cache, -11 when one is set, -1 below one 32 KB unit.
    int32_t setDiscCacheFile(const char* path, uint64_t bytes);
    // Empties the cache, closes the cache file and deletes it; -19 when none is set.
    int32_t closeDiscCacheFile();
    // Bytes of the file already in the cache file (0 when it is not cached, lives on the cache
    // file's own drive, or the cache is not ready); -6 when the path resolves to no mount.
    int32_t getCachedLength(const char* path, uint64_t* bytes, bool touch);
    int32_t getCachedLengthOfHandle(uint64_t handle, uint64_t* bytes, bool touch);

    // ---- drives ----
    // Runs one worker step of a drive on the calling thread (kDriveCdrom..kDriveNetwork). For
    // devices created without workers; answers false when the drive is missing or its queues
    // are empty.
    bool stepDrive(int32_t driveIndex, S_FILE_DRIVE_STEP* step);
    // True when the drive kind is enabled.
    bool hasDrive(int32_t driveIndex);

    // ---- internal, shared by the device's own sources ----
    S_FILE_BLOCK_CACHE* blockCache() const { return m_blockCache; }
    static uint32_t workerMain(void* drive);
    void releaseRequest(S_FILE_REQUEST* request);

private:
    CFileDevice(void* memory, const S_FILE_DEVICE_CONFIG& config);
    ~CFileDevice() = default;
    CFileDevice(const CFileDevice&) = delete;
    CFileDevice& operator=(const CFileDevice&) = delete;

    int32_t start(uint8_t* records, uint64_t bytes, bool startWorkers);
    void teardown();

    // Mount table and paths (device lock held).
    S_FILE_MOUNT* findMount(const WChar* name);
    int32_t resolve(const WChar* path, S_FILE_MOUNT** mount, WChar* relative, WChar separator);
    int32_t nativePathOf(const char* path, WChar* native, S_FILE_MOUNT** mount, WChar* relative);
    // The native path of a device path, built under the device lock and usable after it is
    // released; key and devicePath, when given, receive the names the caches know the file by.
    int32_t lockedNativePath(const char* path, WChar* native, WChar* key, WChar* devicePath);
    // Forgets a file in both caches before it is deleted or renamed.
    void dropFromCaches(const WChar* devicePath, const WChar* key);
    int32_t changeDirectoryW(const WChar* path);
    int32_t deviceText(const char* text, WChar* wide);

    // Requests.
    S_FILE_REQUEST* requestOf(uint64_t handle);
    // The record a handle names, live or not; null for a handle naming none.
    S_FILE_REQUEST* recordOf(uint64_t handle);
    int32_t takeSlots(S_FILE_COMMAND** command, S_FILE_REQUEST** request);
    // Fills a taken request record and issues its handle. With a pending state other than idle it
    // is also marked submitted (see markSubmitted), whose answer it gives.
    int32_t prepareRequest(S_FILE_REQUEST* request, S_FILE_MOUNT* mount, S_FILE_COMMAND* command, uint32_t flags,
                           int32_t priority, int32_t kind, S_FILE_DRIVE* drive, int32_t pending = kRequestIdle);
    // Queues a request on its drive and wakes the worker, unless the caller runs the steps itself
    // (callerSteps): then the request is left for waitOrStep, which queues or serves it.
    int32_t submit(S_FILE_REQUEST* request, int32_t state, S_FILE_DRIVE* drive, bool toWorker = true);
    // submit's two halves: the request's new state (its lock held; a request its drive cannot take
    // ends in error), and the queueing.
    int32_t markSubmitted(S_FILE_REQUEST* request, int32_t state, S_FILE_DRIVE* drive);
    void queueSubmitted(S_FILE_REQUEST* request, int32_t priority, S_FILE_DRIVE* drive, bool toWorker);
    // The drive whose steps a caller that waits runs itself, or none: only drives with a worker
    // and no disc cache.
    S_FILE_DRIVE* callerSteps(S_FILE_DRIVE* drive, bool noWait) const;
    // Waits until a submitted request is done. With its drive given (the request was submitted for
    // the caller to run), the waiting thread runs the drive's steps itself (see waitOrStep).
    int32_t waitFor(S_FILE_REQUEST* request, uint64_t handle, S_FILE_DRIVE* drive = nullptr);
    // True when the caller's own step finished the request, whose outcome result then receives
    // (0 or an error code): the caller need not look at the record again.
    bool waitOrStep(S_FILE_REQUEST* request, S_FILE_DRIVE* drive, int32_t* result);
    // The request of a live handle (device lock held): -12 without a device, -16 for a stale
    // or unknown handle.
    int32_t liveRequest(uint64_t handle, S_FILE_REQUEST** request);
    // The record of a handle without the device lock: -12 without a device, -16 for a handle that
    // names no record. The caller checks the handle under the record's lock.
    int32_t liveRecord(uint64_t handle, S_FILE_REQUEST** request);
    // Resolves an open or find path unless the flags ask for a native path (device lock held);
    // resolved receives the resolver's answer. Fails only when a failed resolution may not fall
    // back to a native path.
    int32_t resolveForOpen(const WChar* path, uint32_t flags, S_FILE_MOUNT** mount, WChar* relative,
                           int32_t* resolved);
    // The private mount of the drive that serves a native path; relative receives the full path
    // with "/" separators.
    int32_t nativeMountOf(const WChar* path, WChar* relative, S_FILE_MOUNT** mount);
    // Resolves a path, takes the slots and submits the open of a native file (the device lock held
    // inside); request, issued and stepDrive receive the request, its handle and the drive a
    // waiting caller serves itself. Never inlined into open, so that its path buffers are gone
    // from the stack before the open is served.
    [[gnu::noinline]] int32_t submitNativeOpen(const char* path, uint32_t flags, int32_t priority, bool noWait,
                                               S_FILE_REQUEST** request, uint64_t* issued, S_FILE_DRIVE** stepDrive);
    // Checks the access an open asks for and queues it; a refused open gives its slots back. marked:
    // the answer of a prepareRequest that already marked it submitted.
    int32_t submitOpen(S_FILE_REQUEST* request, uint32_t flags, S_FILE_DRIVE* drive, bool toWorker = true,
                       const int32_t* marked = nullptr);
    // Waits for a queued open or find-first (device lock released); a failed one gives its
    // slots back, a successful one hands out its handle.
    int32_t awaitOpened(S_FILE_REQUEST* request, uint64_t issued, uint64_t* handle, S_FILE_DRIVE* drive = nullptr);
    // Waits for a queued close: success once the record was released (its release count moved
    // past releases, read before the close could finish).
    int32_t awaitClosed(S_FILE_REQUEST* request, uint64_t releases, uint64_t* handle, S_FILE_DRIVE* drive = nullptr);
    int32_t readOrWrite(uint64_t handle, bool write, bool atOffset, uint64_t offset, void* buffer, uint64_t count,
                        uint64_t* counted, bool noClamp, bool noWait);
    int32_t listMounts(S_FILE_REQUEST* request, S_FILE_MOUNT* after, const WChar* pattern, S_FILE_INFO* info);
    int32_t closeOnCaller(S_FILE_REQUEST* request);
    int32_t abortRequest(uint64_t handle, bool finder);

    // Drives.
    S_FILE_DRIVE* driveForType(uint32_t driveType);
    int32_t startDrive(S_FILE_DRIVE* drive, int32_t index, bool startWorker);
    // kFileErrBusy (nothing changes) while any of the drive's queues holds a request, unless
    // withRequests (the teardown's last resort) stops it all the same.
    int32_t stopDrive(S_FILE_DRIVE* drive, bool withRequests = false);
    void drainAndStopDrive(S_FILE_DRIVE* drive);
    // One worker step: the head of the drive's queues, or given, a submitted request in no queue
    // that the caller holding the step turn serves directly.
    bool step(S_FILE_DRIVE* drive, S_FILE_DRIVE_STEP* step, S_FILE_REQUEST* given = nullptr);
    int32_t openOnWorker(S_FILE_REQUEST* request);
    int32_t moveChunk(S_FILE_REQUEST* request, uint64_t chunk, bool write);
    int32_t findNextOnWorker(S_FILE_REQUEST* request);
    int32_t closeFileOf(S_FILE_COMMAND* command);
    void discKeyOf(const S_FILE_REQUEST* request, S_FILE_DISC_KEY* key);
    int32_t serveFromDiscCache(S_FILE_REQUEST* request, uint64_t chunk);
    void afterStep(S_FILE_DRIVE* drive);

    S_FILE_DEVICE_CONFIG m_config;
    void* m_memory;
    // Read without the device lock by the calls that only lock a request.
    std::atomic<int32_t> m_initialised{0};
    S_FILE_COMMAND* m_commands = nullptr;
    S_FILE_REQUEST* m_requests = nullptr;
    int32_t m_requestCount = 0;
    S_FILE_MOUNT* m_mounts = nullptr;
    int32_t m_mountCount = 0;
    S_FILE_MOUNT* m_freeList = nullptr;
    S_FILE_MOUNT* m_mountedList = nullptr;
    S_FILE_DRIVE* m_drives[kDriveKindCount] = {};
    bool m_slashMode = false;
    bool m_nativeAllowed = false;
    S_FILE_MOUNT* m_currentMount = nullptr;
    S_FILE_BLOCK_CACHE* m_blockCache = nullptr;
    S_FILE_DISC_CACHE* m_discCache = nullptr;
    S_FILE_COMMAND* m_discCacheCommand = nullptr;
    CFileLock m_lock;
};

} // namespace vxgl
