// The file device's block cache: recently read or written 32 KB blocks of files kept in the
// device's memory block, so a file read again is served from memory. Entries are keyed by the
// native path ("/" separators after the mount root) and hold one contiguous range of one block.
#pragma once

#include "vxgl/file/FileDeviceTypes.h"

#include "platform/threads/Threads.h"

#include <cstdint>

namespace vxgl {

struct S_FILE_BLOCK {
    uint8_t* data = nullptr;
    int32_t length = 0;
    uint64_t start = 0;
    int32_t uses = 0;
    WChar path[kFilePathCapacity] = {};
    int32_t hash = 0;
    S_FILE_BLOCK* previous = nullptr;
    S_FILE_BLOCK* next = nullptr;
};

// The exclusive-or of the path's characters taken two at a time; 0 for an empty path.
int32_t filePathHash(const WChar* path);

struct S_FILE_BLOCK_CACHE {
    static constexpr int32_t kBlockSize = 0x8000;
    static constexpr int32_t kMaxEvictionScan = 128;

    uint8_t* memory = nullptr;
    int32_t blockSize = 0;
    int32_t evictionScan = 0;
    int32_t blockCount = 0;
    S_FILE_BLOCK* entries = nullptr;
    S_FILE_BLOCK* recentHead = nullptr;
    S_FILE_BLOCK* recentTail = nullptr;
    S_FILE_BLOCK* freeList = nullptr;
    platform::CRITICAL_SECTION lock;

    // Sets the cache up over [memory, memory + bytes); false when already set up or when not
    // even one block fits.
    bool setUp(void* memoryStart, uint64_t bytes, int32_t requestedBlockSize);
    bool isSetUp() const { return memory != nullptr; }
    // Copies [offset, offset + count) into buffer when every byte is cached and answers count;
    // answers 0 (copying nothing usable) otherwise.
    uint64_t lookup(const WChar* path, uint64_t offset, void* buffer, uint64_t count);
    void store(const WChar* path, uint64_t offset, const void* buffer, uint64_t count, bool afterWrite);
    void dropFile(const WChar* path);
    // Drops every entry whose path is root followed directly by "/".
    void dropRoot(const WChar* root);
    void purge();
    void reset();
    // Entries in use (for diagnostics and tests).
    int32_t usedCount();

private:
    S_FILE_BLOCK* findTouching(const WChar* path, int32_t hash, uint64_t block, uint64_t begin, uint64_t end,
                               const S_FILE_BLOCK* except);
    S_FILE_BLOCK* takeEntry();
    void unlink(S_FILE_BLOCK* entry);
    void pushFront(S_FILE_BLOCK* entry);
    void makeFree(S_FILE_BLOCK* entry);
    void storePiece(const WChar* path, int32_t hash, uint64_t offset, const uint8_t* bytes, uint64_t count,
                    bool afterWrite);
};

} // namespace vxgl
