// The file device's disc cache: whole files copied from a slow drive into a cache file on
// another drive while they are read, so later reads of them are served from the copy. Entries
// are keyed by the device path (mount name and relative path) and the request's base and size;
// the cache file is split into 32 KB units handed out as free regions.
#pragma once

#include "vxgl/file/FileDeviceTypes.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace vxgl {

struct S_FILE_DRIVE;
struct S_FILE_REQUEST;
class CFileDevice;

inline constexpr int32_t kDiscEntrySpare = 0;
inline constexpr int32_t kDiscEntryFree = 1;
inline constexpr int32_t kDiscEntryCached = 2;
inline constexpr int32_t kDiscEntryPending = 4;

struct S_FILE_DISC_ENTRY {
    int32_t state = kDiscEntrySpare;
    int32_t startUnit = 0;
    int32_t unitCount = 0;
    WChar path[kFilePathCapacity] = {};
    int32_t hash = 0;
    uint64_t base = 0;
    uint64_t size = 0;
    uint64_t cachedBytes = 0;
    bool isSubRange = false;
    // The pending copy: bytes of the source request's buffer, which stays valid because the
    // source read does not finish before its copy is done.
    const uint8_t* copyBuffer = nullptr;
    uint64_t copyCount = 0;
    uint64_t copyHandle = 0;
    uint64_t pendingOrder = 0;
    uint64_t lastUse = 0;
};

// The key of a request's entry.
struct S_FILE_DISC_KEY {
    WChar path[kFilePathCapacity];
    int32_t hash;
    uint64_t base;
    uint64_t size;
    bool isSubRange;
};

struct S_FILE_DISC_CACHE {
    static constexpr uint64_t kUnitBytes = 0x8000;

    bool enabled = false;
    bool copying = false;
    uint64_t cacheFile = 0;
    S_FILE_DRIVE* cacheDrive = nullptr;
    char cachePath[kFilePathCapacity] = {};
    int32_t units = 0;
    int32_t entryCount = 0;
    S_FILE_DISC_ENTRY* entries = nullptr;
    S_FILE_DISC_ENTRY* current = nullptr;
    uint64_t orderCounter = 0;
    uint64_t useCounter = 0;
    std::mutex mutex;
    std::condition_variable changed;

    void setUp(S_FILE_DISC_ENTRY* table, int32_t count);
    bool isReady();
    // True when a read of request can be served from the cache file.
    bool canServe(const S_FILE_DISC_KEY& key, uint64_t position, const S_FILE_DRIVE* requestDrive);
    // Where in the cache file the bytes at offset lie and how many are there; false when none.
    // A successful place marks a read from the cache file in progress until endServe.
    bool place(const S_FILE_DISC_KEY& key, uint64_t offset, uint64_t* fileOffset, uint64_t* count);
    void endServe();
    // Offers a chunk just read from or written to the source file on sourceDrive; answers the
    // cache drive to wake when a copy was queued, else null.
    S_FILE_DRIVE* tee(const S_FILE_DISC_KEY& key, const S_FILE_DRIVE* sourceDrive, uint64_t handle, uint64_t offset,
                      const uint8_t* buffer, uint64_t count, bool afterWrite);
    // Blocks until no pending copy carries handle.
    void waitForCopy(uint64_t handle);
    // Entries matching path (and any base) or every entry under a mount name become free.
    void dropFile(const WChar* path);
    void dropMount(const WChar* name);
    // Every entry becomes spare and the whole file one free region again.
    void purge();
    uint64_t cachedLength(const WChar* path, bool touch);

    // The cache drive's part after each step: finishes a copy whose write is done and starts
    // the next. Runs with no device lock held.
    void pump(CFileDevice* device, S_FILE_DRIVE* drive);

private:
    S_FILE_DISC_ENTRY* find(const S_FILE_DISC_KEY& key);
    S_FILE_DISC_ENTRY* spare();
    void giveBack(S_FILE_DISC_ENTRY* entry);
    S_FILE_DISC_ENTRY* allocate(int32_t unitCount);
};

} // namespace vxgl
