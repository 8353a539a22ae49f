// The file device's block cache: lookups that serve a whole range or nothing, stores that grow
// and merge the ranges of one block, and eviction of the least used of the oldest entries.
#include "FileBlockCache.h"

#include "FileDeviceRecords.h"
#include "vxgl/file/FileDeviceText.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vxgl {

namespace {

// Caches byte ranges of files in equal blocks carved out of one buffer that the caller supplies.
// Entries holding data sit on the recent list, newest first, and the rest on the free list, which
// is linked through next alone. A store is cut at block boundaries, and each piece either joins a
// range it touches or takes a free or evicted entry. A lookup walks the recent list and succeeds
// only when every requested byte is present. The public operations take the lock, and the list
// helpers rely on their caller holding it.
constexpr uint64_t kDataAlignment = 64;

// The alignment must be a power of two for the mask to work: 100 aligned to 64 gives 163 & ~63 =
// 128.
uint64_t alignUp(uint64_t value, uint64_t alignment) {
    return (value + alignment - 1) & ~(alignment - 1);
}

// The hash rules out most entries cheaply, but different paths can share one, so the text decides.
bool samePath(const S_FILE_BLOCK& entry, const WChar* path, int32_t hash) {
    return entry.hash == hash && filetext::equals(entry.path, path);
}

} // namespace

// XORs the path two characters at a time. For "abc" that is 0x00620061 ^ 0x63 = 0x00620002. An odd
// last character must end the loop, or the step of two would jump over the terminator.
int32_t filePathHash(const WChar* path) {
    uint32_t hash = 0;
    for (int32_t i = 0; path[i] != 0; i += 2) {
        uint32_t word = path[i];
        if (path[i + 1] != 0)
            word |= uint32_t(path[i + 1]) << 16;
        else {
            hash ^= word;
            break;
        }
        hash ^= word;
    }
    return int32_t(hash);
}

bool S_FILE_BLOCK_CACHE::setUp(void* memoryStart, uint64_t bytes, int32_t requestedBlockSize) {
    if (memory != nullptr || memoryStart == nullptr)
        return false;
    const uint64_t size = alignUp(uint64_t(requestedBlockSize), kDataAlignment);
    const uintptr_t start = reinterpret_cast<uintptr_t>(memoryStart);
    // The first estimate ignores the padding between the entry records and the aligned data, so
    // the loop lowers the count until everything fits.
    int64_t count = int64_t(bytes / (size + sizeof(S_FILE_BLOCK)));
    for (; count >= 1; --count) {
        const uintptr_t data = alignUp(start + uint64_t(count) * sizeof(S_FILE_BLOCK), kDataAlignment);
        if (data + uint64_t(count) * size <= start + bytes)
            break;
    }
    if (count < 1)
        return false;
    blockSize = int32_t(size);
    blockCount = int32_t(count);
    // Eviction looks at a fifth of the blocks, but at least one and at most kMaxEvictionScan.
    evictionScan = std::clamp(blockCount / 5, 1, kMaxEvictionScan);
    entries = static_cast<S_FILE_BLOCK*>(memoryStart);
    uint8_t* data = reinterpret_cast<uint8_t*>(alignUp(start + uint64_t(count) * sizeof(S_FILE_BLOCK), kDataAlignment));
    freeList = nullptr;
    recentHead = recentTail = nullptr;
    // Runs backwards so that the free list hands out block 0 first.
    for (int32_t i = blockCount - 1; i >= 0; --i) {
        S_FILE_BLOCK* entry = new (&entries[i]) S_FILE_BLOCK;
        entry->data = data + uint64_t(i) * size;
        entry->next = freeList;
        freeList = entry;
    }
    // Set last, since a non-null memory is what tells the other methods that the cache is ready.
    memory = static_cast<uint8_t*>(memoryStart);
    return true;
}

// The entry must be on the recent list. A missing neighbour is taken to mean an end of the list,
// so unlinking a loose entry would clear head and tail.
void S_FILE_BLOCK_CACHE::unlink(S_FILE_BLOCK* entry) {
    if (entry->previous != nullptr)
        entry->previous->next = entry->next;
    else
        recentHead = entry->next;
    if (entry->next != nullptr)
        entry->next->previous = entry->previous;
    else
        recentTail = entry->previous;
    entry->previous = entry->next = nullptr;
}

void S_FILE_BLOCK_CACHE::pushFront(S_FILE_BLOCK* entry) {
    entry->previous = nullptr;
    entry->next = recentHead;
    if (recentHead != nullptr)
        recentHead->previous = entry;
    else
        recentTail = entry;
    recentHead = entry;
}

// Overwrites next with the free-list link, so a caller walking the recent list has to save the
// next entry beforehand. The data pointer stays with the entry for reuse.
void S_FILE_BLOCK_CACHE::makeFree(S_FILE_BLOCK* entry) {
    unlink(entry);
    entry->length = 0;
    entry->uses = 0;
    entry->path[0] = 0;
    entry->hash = 0;
    entry->next = freeList;
    freeList = entry;
}

// Adjacent ranges count as touching: one ending at 100 matches a request that begins at 100. The
// block test keeps neighbours in different blocks apart, because an entry has room for one block
// only.
S_FILE_BLOCK* S_FILE_BLOCK_CACHE::findTouching(const WChar* path, int32_t hash, uint64_t block, uint64_t begin,
                                               uint64_t end, const S_FILE_BLOCK* except) {
    for (S_FILE_BLOCK* entry = recentHead; entry != nullptr; entry = entry->next) {
        if (entry == except || !samePath(*entry, path, hash) || entry->start / uint64_t(blockSize) != block)
            continue;
        if (entry->start <= end && begin <= entry->start + uint64_t(entry->length))
            return entry;
    }
    return nullptr;
}

uint64_t S_FILE_BLOCK_CACHE::lookup(const WChar* path, uint64_t offset, void* buffer, uint64_t count) {
    if (memory == nullptr || count == 0)
        return 0;
    CFileLockGuard guard(lock);
    const int32_t hash = filePathHash(path);
    auto* out = static_cast<uint8_t*>(buffer);
    const uint64_t end = offset + count;
    // The first pass copies and the second updates order and use counts, so a miss leaves the
    // cache's ranking unchanged. The buffer may be partly written by then, and its content counts
    // only when the result is non-zero.
    for (int pass = 0; pass < 2; ++pass) {
        for (uint64_t at = offset; at < end;) {
            S_FILE_BLOCK* found = nullptr;
            for (S_FILE_BLOCK* entry = recentHead; entry != nullptr; entry = entry->next) {
                if (samePath(*entry, path, hash) && entry->start <= at &&
                    at < entry->start + uint64_t(entry->length)) {
                    found = entry;
                    break;
                }
            }
            if (found == nullptr)
                return 0;
            const uint64_t stop = std::min(end, found->start + uint64_t(found->length));
            if (pass == 0) {
                // Bytes sit in the entry at their offset within the file block: with blocks of
                // 4096, file offset 5000 is at 904.
                std::memcpy(out + (at - offset), found->data + at % uint64_t(blockSize), stop - at);
            } else {
                unlink(found);
                pushFront(found);
                ++found->uses;
            }
            at = stop;
        }
    }
    return count;
}

S_FILE_BLOCK* S_FILE_BLOCK_CACHE::takeEntry() {
    if (freeList != nullptr) {
        S_FILE_BLOCK* entry = freeList;
        freeList = entry->next;
        entry->next = nullptr;
        return entry;
    }
    S_FILE_BLOCK* chosen = nullptr;
    int32_t examined = 0;
    for (S_FILE_BLOCK* entry = recentTail; entry != nullptr && examined < evictionScan;
         entry = entry->previous, ++examined) {
        // Each scan ages the entries it examines, so old popularity fades. Use counts 3, 1, 1 from
        // the tail become 2, 0, 0, and the second is chosen: the strict comparison leaves ties to
        // the older entry.
        --entry->uses;
        if (chosen == nullptr || entry->uses < chosen->uses)
            chosen = entry;
    }
    if (chosen != nullptr)
        unlink(chosen);
    return chosen;
}

// The piece must lie within one block. Ranges of the same file and block are kept from touching
// each other, so at most one entry covers a given byte.
void S_FILE_BLOCK_CACHE::storePiece(const WChar* path, int32_t hash, uint64_t offset, const uint8_t* bytes,
                                    uint64_t count, bool afterWrite) {
    const uint64_t size = uint64_t(blockSize);
    const uint64_t block = offset / size;
    const uint64_t end = offset + count;
    S_FILE_BLOCK* entry = findTouching(path, hash, block, offset, end, nullptr);
    if (entry == nullptr) {
        entry = takeEntry();
        if (entry == nullptr)
            return;
        filetext::copy(entry->path, kFilePathCapacity, path);
        entry->hash = hash;
        entry->start = offset;
        entry->length = int32_t(count);
        entry->uses = 1;
        std::memcpy(entry->data + offset % size, bytes, count);
        pushFront(entry);
        return;
    }
    uint64_t begin = entry->start;
    uint64_t stop = entry->start + uint64_t(entry->length);
    // The test drops empty and reversed spans, whose unsigned length would otherwise wrap to a
    // huge value.
    auto copyIn = [&](uint64_t from, uint64_t to) {
        if (from < to)
            std::memcpy(entry->data + from % size, bytes + (from - offset), to - from);
    };
    // After a write the new bytes replace cached ones; otherwise cached bytes win and only the
    // gaps are filled. For a cached 100 to 200 and a piece 150 to 250, the first copies 150 to
    // 250, the second 200 to 250.
    if (afterWrite) {
        copyIn(offset, end);
    } else {
        copyIn(offset, std::min(end, begin));
        copyIn(std::max(offset, stop), end);
    }
    const bool grew = offset < begin || end > stop;
    begin = std::min(begin, offset);
    stop = std::max(stop, end);
    if (grew) {
        // A grown range may now touch others, and each merge may reach a further one, hence the
        // loop. Cached 0 to 100 and 200 to 300 plus a piece 100 to 200 become one range. Only
        // bytes outside the current range are taken from the other entry, so data just written is
        // not overwritten by older copies.
        while (S_FILE_BLOCK* other = findTouching(path, hash, block, begin, stop, entry)) {
            const uint64_t otherBegin = other->start;
            const uint64_t otherEnd = other->start + uint64_t(other->length);
            if (otherBegin < begin)
                std::memcpy(entry->data + otherBegin % size, other->data + otherBegin % size, begin - otherBegin);
            if (otherEnd > stop)
                std::memcpy(entry->data + stop % size, other->data + stop % size, otherEnd - stop);
            begin = std::min(begin, otherBegin);
            stop = std::max(stop, otherEnd);
            entry->uses = std::max(entry->uses, other->uses);
            makeFree(other);
        }
    }
    entry->start = begin;
    entry->length = int32_t(stop - begin);
    unlink(entry);
    pushFront(entry);
    ++entry->uses;
}

void S_FILE_BLOCK_CACHE::store(const WChar* path, uint64_t offset, const void* buffer, uint64_t count,
                               bool afterWrite) {
    if (memory == nullptr || count == 0)
        return;
    CFileLockGuard guard(lock);
    const int32_t hash = filePathHash(path);
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    const uint64_t size = uint64_t(blockSize);
    for (uint64_t at = offset; at < offset + count;) {
        // With blocks of 4096, 200 bytes at offset 4000 are stored as 96 and then 104.
        const uint64_t blockEnd = (at / size + 1) * size;
        const uint64_t stop = std::min(offset + count, blockEnd);
        storePiece(path, hash, at, bytes + (at - offset), stop - at, afterWrite);
        at = stop;
    }
}

void S_FILE_BLOCK_CACHE::dropFile(const WChar* path) {
    if (memory == nullptr)
        return;
    CFileLockGuard guard(lock);
    const int32_t hash = filePathHash(path);
    for (S_FILE_BLOCK* entry = recentHead; entry != nullptr;) {
        S_FILE_BLOCK* next = entry->next;
        if (samePath(*entry, path, hash))
            makeFree(entry);
        entry = next;
    }
}

void S_FILE_BLOCK_CACHE::dropRoot(const WChar* root) {
    if (memory == nullptr)
        return;
    CFileLockGuard guard(lock);
    const int32_t rootLength = filetext::length(root);
    for (S_FILE_BLOCK* entry = recentHead; entry != nullptr;) {
        S_FILE_BLOCK* next = entry->next;
        // Requiring the slash right after the root keeps "data" from also dropping "database/x".
        bool under = entry->path[rootLength] == u'/';
        for (int32_t i = 0; under && i < rootLength; ++i)
            under = entry->path[i] == root[i];
        if (under)
            makeFree(entry);
        entry = next;
    }
}

void S_FILE_BLOCK_CACHE::purge() {
    if (memory == nullptr)
        return;
    CFileLockGuard guard(lock);
    while (recentHead != nullptr)
        makeFree(recentHead);
}

void S_FILE_BLOCK_CACHE::reset() {
    if (memory == nullptr)
        return;
    // Must come before memory is cleared, since purge returns at once without it. The buffer
    // itself is not freed, and setUp may be called again afterwards.
    purge();
    memory = nullptr;
    entries = nullptr;
    freeList = nullptr;
    blockCount = 0;
}

int32_t S_FILE_BLOCK_CACHE::usedCount() {
    CFileLockGuard guard(lock);
    int32_t n = 0;
    for (S_FILE_BLOCK* entry = recentHead; entry != nullptr; entry = entry->next)
        ++n;
    return n;
}

} // namespace vxgl
