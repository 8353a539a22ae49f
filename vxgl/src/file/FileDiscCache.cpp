// The disc cache's entry table: lookups, copies offered chunk by chunk, free regions that merge
// when given back, eviction of the least recently used copies, and the cache drive's pump.
//
// Functions marked hot are on the path of opening, reading and closing one file (see
// FileRequest.cpp).
#include "FileDiscCache.h"

#include "FileBlockCache.h"
#include "FileDeviceRecords.h"
#include "vxgl/file/FileDevice.h"
#include "vxgl/file/FileDeviceText.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace vxgl {

namespace {

// The path is compared last, so the integers turn down most entries before any text is read. Base
// and size count too, so one path can own several entries.
bool sameKey(const S_FILE_DISC_ENTRY& entry, const S_FILE_DISC_KEY& key) {
    return entry.hash == key.hash && entry.base == key.base && entry.size == key.size &&
           entry.isSubRange == key.isSubRange && filetext::equals(entry.path, key.path);
}

// A pending entry still holds a file: its earlier bytes are valid while the next chunk is being
// appended.
bool holdsFile(const S_FILE_DISC_ENTRY& entry) {
    return entry.state == kDiscEntryCached || entry.state == kDiscEntryPending;
}

} // namespace

// Constructs the entries in place in storage the caller provides. All start spare, and isReady
// stays false until setDiscCacheFile supplies a cache file and turns entry 0 into the first free
// region.
void S_FILE_DISC_CACHE::setUp(S_FILE_DISC_ENTRY* table, int32_t count) {
    entries = table;
    entryCount = count;
    for (int32_t i = 0; i < count; ++i)
        new (&entries[i]) S_FILE_DISC_ENTRY;
    enabled = true;
}

bool S_FILE_DISC_CACHE::isReady() {
    return enabled && entries != nullptr && cacheFile != 0;
}

S_FILE_DISC_ENTRY* S_FILE_DISC_CACHE::find(const S_FILE_DISC_KEY& key) {
    for (int32_t i = 0; i < entryCount; ++i)
        if (holdsFile(entries[i]) && sameKey(entries[i], key))
            return &entries[i];
    return nullptr;
}

// Spare slots describe no part of the cache file. They are what allocate needs to record the
// remainder when it splits a region.
S_FILE_DISC_ENTRY* S_FILE_DISC_CACHE::spare() {
    for (int32_t i = 0; i < entryCount; ++i)
        if (entries[i].state == kDiscEntrySpare)
            return &entries[i];
    return nullptr;
}

// The caller holds the mutex. The entry itself survives as the merged region, while the neighbours
// it swallows turn spare. Hash, base and size may stay stale, because find skips entries that hold
// no file.
void S_FILE_DISC_CACHE::giveBack(S_FILE_DISC_ENTRY* entry) {
    // Free regions touching this one merge into it, so neighbours never stay split.
    entry->state = kDiscEntryFree;
    entry->path[0] = 0;
    entry->cachedBytes = 0;
    entry->copyBuffer = nullptr;
    entry->copyCount = 0;
    entry->copyHandle = 0;
    // Giving back units 10 to 13 next to free units 4 to 9 yields start 4, count 10; a free region
    // at 14 with 2 units then makes it 12. Passes repeat until one merges nothing, because a grown
    // region can touch one already passed over.
    for (bool merged = true; merged;) {
        merged = false;
        for (int32_t i = 0; i < entryCount; ++i) {
            S_FILE_DISC_ENTRY& other = entries[i];
            if (&other == entry || other.state != kDiscEntryFree)
                continue;
            if (other.startUnit + other.unitCount == entry->startUnit) {
                entry->startUnit = other.startUnit;
                entry->unitCount += other.unitCount;
            } else if (entry->startUnit + entry->unitCount == other.startUnit) {
                entry->unitCount += other.unitCount;
            } else {
                continue;
            }
            other = S_FILE_DISC_ENTRY();
            merged = true;
        }
    }
    // Waiters in tee, waitForCopy and dropFile look at entry states, so a copy that ends by being
    // given up must wake them as well.
    changed.notify_all();
}

// First fit by lowest start unit. The region returned is still marked free, so the caller must
// claim it before releasing the mutex. Null means no slot for a remainder, or nothing left to
// evict; pending entries are never evicted.
S_FILE_DISC_ENTRY* S_FILE_DISC_CACHE::allocate(int32_t unitCount) {
    for (;;) {
        S_FILE_DISC_ENTRY* region = nullptr;
        for (int32_t i = 0; i < entryCount; ++i) {
            S_FILE_DISC_ENTRY& e = entries[i];
            if (e.state == kDiscEntryFree && e.unitCount >= unitCount &&
                (region == nullptr || e.startUnit < region->startUnit))
                region = &e;
        }
        if (region != nullptr) {
            // Asking for 3 units of a region with start 8 and count 10 returns units 8 to 10 and
            // leaves a free region with start 11 and count 7. The spare slot is fetched first, so
            // failure leaves the region unchanged.
            if (region->unitCount > unitCount) {
                S_FILE_DISC_ENTRY* rest = spare();
                if (rest == nullptr)
                    return nullptr;
                rest->state = kDiscEntryFree;
                rest->startUnit = region->startUnit + unitCount;
                rest->unitCount = region->unitCount - unitCount;
                region->unitCount = unitCount;
            }
            return region;
        }
        // Give up the least recently used copy and try again.
        S_FILE_DISC_ENTRY* oldest = nullptr;
        for (int32_t i = 0; i < entryCount; ++i) {
            S_FILE_DISC_ENTRY& e = entries[i];
            if (e.state == kDiscEntryCached && (oldest == nullptr || e.lastUse < oldest->lastUse))
                oldest = &e;
        }
        if (oldest == nullptr)
            return nullptr;
        // Each round turns one cached entry free, so the loop ends even when the freed regions
        // never join into one large enough.
        giveBack(oldest);
    }
}

bool S_FILE_DISC_CACHE::canServe(const S_FILE_DISC_KEY& key, uint64_t position, const S_FILE_DRIVE* requestDrive) {
    std::lock_guard lock(mutex);
    if (!isReady() || requestDrive == cacheDrive)
        return false;
    // An entry with a copy pending is refused although its earlier bytes are valid; such reads go
    // to the source drive.
    S_FILE_DISC_ENTRY* entry = find(key);
    return entry != nullptr && entry->state == kDiscEntryCached && position < entry->cachedBytes;
}

// Looks the entry up again instead of relying on an earlier canServe, since the entry may have
// been evicted or cut short in between.
bool S_FILE_DISC_CACHE::place(const S_FILE_DISC_KEY& key, uint64_t offset, uint64_t* fileOffset, uint64_t* count) {
    std::lock_guard lock(mutex);
    S_FILE_DISC_ENTRY* entry = isReady() ? find(key) : nullptr;
    if (entry == nullptr || entry->state != kDiscEntryCached || offset >= entry->cachedBytes)
        return false;
    *fileOffset = uint64_t(entry->startUnit) * kUnitBytes + offset;
    *count = entry->cachedBytes - offset;
    // The counter is a logical clock: a higher lastUse means a more recent use, and allocate
    // evicts the lowest.
    entry->lastUse = ++useCounter;
    copying = true;
    return true;
}

// Pairs with a successful place. purge waits for this flag to clear, so a missing call would leave
// it blocked.
void S_FILE_DISC_CACHE::endServe() {
    std::lock_guard lock(mutex);
    copying = false;
    changed.notify_all();
}

// Queues at most one copy per entry and only borrows the buffer; step calls waitForCopy before it
// finishes the source request. A null answer means nothing was queued, which is no error for the
// transfer.
S_FILE_DRIVE* S_FILE_DISC_CACHE::tee(const S_FILE_DISC_KEY& key, const S_FILE_DRIVE* sourceDrive, uint64_t handle,
                                     uint64_t offset, const uint8_t* buffer, uint64_t count, bool afterWrite) {
    std::unique_lock lock(mutex);
    // Files on the cache drive are turned away. Their step would wait for a copy that only the
    // same drive's later pump could start.
    if (!isReady() || count == 0 || sourceDrive == cacheDrive)
        return nullptr;
    S_FILE_DISC_ENTRY* entry = find(key);
    if (entry != nullptr && entry->state == kDiscEntryPending) {
        // An entry has room for a single pending copy, so the next chunk waits for the previous
        // one. The wait releases the mutex, so the entry must be looked up again; it is gone if
        // the copy failed or was purged.
        changed.wait(lock, [&] { return find(key) == nullptr || find(key)->state != kDiscEntryPending; });
        entry = find(key);
        if (entry == nullptr)
            return nullptr;
    }
    if (entry != nullptr) {
        if (offset > entry->cachedBytes)
            return nullptr; // the copy must stay contiguous
        // A write makes the cached bytes from its offset on stale. With 0x100000 bytes cached and
        // a write at 0x40000, the valid length drops to 0x40000 and grows again by the chunk
        // queued below.
        if (afterWrite) {
            entry->cachedBytes = std::min(entry->cachedBytes, offset);
        } else {
            if (offset + count <= entry->cachedBytes)
                return nullptr;
            // Only the part beyond the cached length is copied. With 0x80000 bytes cached, a chunk
            // of 0x40000 at 0x60000 skips 0x20000 and queues the remaining 0x20000 at 0x80000.
            const uint64_t skip = entry->cachedBytes - offset;
            buffer += skip;
            offset += skip;
            count -= skip;
        }
    } else {
        // A new copy can start only at the beginning of the file, because cachedBytes describes
        // one unbroken run from offset 0.
        if (offset != 0 || key.size == 0)
            return nullptr;
        // Rounded up to whole units for the full file, not just this chunk: 100000 bytes take 4
        // units.
        const uint64_t needed = (key.size + kUnitBytes - 1) / kUnitBytes;
        // Tested before allocate, which would otherwise evict every cached copy for a file that
        // cannot fit. It also keeps the cast to int32_t in range.
        if (needed > uint64_t(units))
            return nullptr;
        entry = allocate(int32_t(needed));
        if (entry == nullptr)
            return nullptr;
        filetext::copy(entry->path, kFilePathCapacity, key.path);
        entry->hash = key.hash;
        entry->base = key.base;
        entry->size = key.size;
        entry->isSubRange = key.isSubRange;
        entry->cachedBytes = 0;
        entry->state = kDiscEntryCached;
    }
    entry->lastUse = ++useCounter;
    entry->state = kDiscEntryPending;
    entry->copyBuffer = buffer;
    // Capped at the file size so a copy stays inside the region reserved for it. For a size of
    // 100000 and an offset of 65536, at most 34464 bytes are queued.
    entry->copyCount = std::min(count, entry->size - offset);
    entry->copyHandle = handle;
    // pump starts copies in this order across all entries, so chunks are written first come, first
    // served.
    entry->pendingOrder = ++orderCounter;
    return cacheDrive;
}

// Called by step on the source drive before the request is signalled done, since its caller may
// then reuse the buffer. Returns at once when no copy carries the handle.
void S_FILE_DISC_CACHE::waitForCopy(uint64_t handle) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] {
        for (int32_t i = 0; i < entryCount; ++i)
            if (entries[i].state == kDiscEntryPending && entries[i].copyHandle == handle)
                return false;
        return true;
    });
}

void S_FILE_DISC_CACHE::dropFile(const WChar* path) {
    std::unique_lock lock(mutex);
    const int32_t hash = filePathHash(path);
    // The scan covers the whole table because entries of one path can differ in base and size.
    for (int32_t i = 0; i < entryCount; ++i) {
        S_FILE_DISC_ENTRY& e = entries[i];
        if (!holdsFile(e) || e.hash != hash || !filetext::equals(e.path, path))
            continue;
        // Waiting releases the mutex, but the reference stays usable as the table never moves. The
        // state is tested again because a failed copy has already been given back.
        changed.wait(lock, [&] { return e.state != kDiscEntryPending; });
        if (e.state == kDiscEntryCached)
            giveBack(&e);
    }
}

void S_FILE_DISC_CACHE::dropMount(const WChar* name) {
    std::unique_lock lock(mutex);
    const int32_t nameLength = filetext::length(name);
    for (int32_t i = 0; i < entryCount; ++i) {
        S_FILE_DISC_ENTRY& e = entries[i];
        bool under = holdsFile(e);
        // Keys begin with the mount name, so a prefix comparison finds them. A shorter path stops
        // the loop at its terminating zero.
        for (int32_t k = 0; under && k < nameLength; ++k)
            under = e.path[k] == name[k];
        if (!under)
            continue;
        changed.wait(lock, [&] { return e.state != kDiscEntryPending; });
        if (e.state == kDiscEntryCached)
            giveBack(&e);
    }
}

// Waits for progress made elsewhere: pump clears current and endServe clears copying. It must
// therefore not run on the thread that drives the cache drive's steps.
void S_FILE_DISC_CACHE::purge() {
    std::unique_lock lock(mutex);
    // Copies not yet started are dropped; one in progress is waited for.
    for (int32_t i = 0; i < entryCount; ++i) {
        S_FILE_DISC_ENTRY& e = entries[i];
        if (e.state == kDiscEntryPending && &e != current)
            e = S_FILE_DISC_ENTRY();
    }
    // Source requests whose queued copies were just dropped may be blocked in waitForCopy and can
    // go on now.
    changed.notify_all();
    changed.wait(lock, [&] { return current == nullptr && !copying; });
    for (int32_t i = 0; i < entryCount; ++i)
        entries[i] = S_FILE_DISC_ENTRY();
    // The cache file remains set, so new copies can be queued as soon as the single free region
    // exists.
    if (units > 0 && entryCount > 0) {
        entries[0].state = kDiscEntryFree;
        entries[0].startUnit = 0;
        entries[0].unitCount = units;
    }
    changed.notify_all();
}

// Reports the first entry with this path, whatever its base and size. A pending entry counts only
// bytes already written. Without touch, the query leaves the eviction order alone.
uint64_t S_FILE_DISC_CACHE::cachedLength(const WChar* path, bool touch) {
    std::lock_guard lock(mutex);
    if (!isReady())
        return 0;
    const int32_t hash = filePathHash(path);
    for (int32_t i = 0; i < entryCount; ++i) {
        S_FILE_DISC_ENTRY& e = entries[i];
        if (holdsFile(e) && e.hash == hash && filetext::equals(e.path, path)) {
            if (touch)
                e.lastUse = ++useCounter;
            return e.cachedBytes;
        }
    }
    return 0;
}

// Moves the copies on by one stage per call: settle the write in progress, then start the oldest
// pending one. Only one copy is in flight at a time, and steps of other drives return early.
void S_FILE_DISC_CACHE::pump(CFileDevice* device, S_FILE_DRIVE* drive) {
    uint64_t file = 0;
    {
        std::lock_guard lock(mutex);
        if (!isReady() || drive != cacheDrive)
            return;
        file = cacheFile;
    }
    // The state of the cache file's request is read without the cache's lock: the device takes
    // its own lock first.
    int32_t error = 0;
    const int32_t state = device->getState(file, &error);
    S_FILE_DISC_ENTRY* next = nullptr;
    uint64_t target = 0;
    {
        std::lock_guard lock(mutex);
        if (current != nullptr) {
            // The length grows only after the write is done, so place never hands out bytes that
            // are not yet in the cache file.
            if (state == kRequestDone) {
                current->cachedBytes += current->copyCount;
                current->state = kDiscEntryCached;
                current->copyBuffer = nullptr;
                current->copyHandle = 0;
                current = nullptr;
                changed.notify_all();
            } else if (state == kRequestError) {
                // A copy that failed gives its entry up; its waiters go on without it.
                S_FILE_DISC_ENTRY* failed = current;
                current = nullptr;
                giveBack(failed);
            } else {
                return;
            }
        }
        for (int32_t i = 0; i < entryCount; ++i) {
            S_FILE_DISC_ENTRY& e = entries[i];
            if (e.state == kDiscEntryPending && (next == nullptr || e.pendingOrder < next->pendingOrder))
                next = &e;
        }
        if (next == nullptr)
            return;
        // Set under the lock, before the write starts, so that purge waits for this entry instead
        // of resetting it while its buffer is in use.
        current = next;
        // The copy is appended right after the bytes already there: start unit 3 with 0x80000
        // bytes cached gives 0x18000 + 0x80000 = 0x98000.
        target = uint64_t(next->startUnit) * kUnitBytes + next->cachedBytes;
    }
    // The error belongs to the copy given up above; it is cleared from the shared cache file
    // request before the next write.
    if (state == kRequestError)
        device->clearError(file);
    // The copy runs at the priority of the pending list it came from.
    device->setPriority(file, kDriveQueueCount - 1);
    uint64_t written = 0;
    // The outcome of an accepted write is collected by a later pump. If the write is refused here,
    // the entry keeps its earlier bytes and returns to cached, and the waiters are released.
    if (device->writeAt(file, target, next->copyBuffer, next->copyCount, &written, true, true) != kFileOk) {
        std::lock_guard lock(mutex);
        next->state = kDiscEntryCached;
        next->copyBuffer = nullptr;
        next->copyHandle = 0;
        current = nullptr;
        changed.notify_all();
    }
}

} // namespace vxgl

namespace vxgl {

// ---- the device's disc-cache operations ----

void CFileDevice::discKeyOf(const S_FILE_REQUEST* request, S_FILE_DISC_KEY* key) {
    // The mount name followed by the relative path forms the key text; getCachedLength builds the
    // same text, and dropMount relies on the name coming first. Callers hold the request's lock
    // while these fields are read.
    const S_FILE_COMMAND* command = request->command;
    filetext::copy(key->path, kFilePathCapacity, command->mount != nullptr ? command->mount->name : u"");
    filetext::append(key->path, kFilePathCapacity, command->path);
    key->hash = filePathHash(key->path);
    key->base = request->base;
    key->size = request->size;
    key->isSubRange = request->isSubRange;
}

int32_t CFileDevice::setDiscCacheFile(const char* path, uint64_t bytes) {
    {
        CFileLockGuard guard(m_lock);
        if (m_initialised == 0 || m_discCache == nullptr)
            return kFileErrNoDevice;
    }
    {
        std::lock_guard lock(m_discCache->mutex);
        if (m_discCache->cacheFile != 0)
            return kFileErrAlreadyOpen;
    }
    // Less than one unit would leave the cache without any region to hand out.
    if (bytes < S_FILE_DISC_CACHE::kUnitBytes || path == nullptr)
        return kFileErrInvalid;
    uint64_t handle = 0;
    // Neither lock is held during the open, as steps of the drive take the cache's mutex in pump.
    if (const int32_t result = open(path, kOpenRead | kOpenWrite | kOpenCreate, 2, &handle, 0, false); result != kFileOk)
        return result;
    S_FILE_COMMAND* command = nullptr;
    S_FILE_DRIVE* drive = nullptr;
    {
        CFileLockGuard guard(m_lock);
        S_FILE_REQUEST* request = requestOf(handle);
        // The command gives serveFromDiscCache the native handle to read from directly; the drive
        // is how pump and tee recognise the cache's own drive.
        command = request->command;
        drive = request->drive;
    }
    std::lock_guard lock(m_discCache->mutex);
    S_FILE_DISC_CACHE& cache = *m_discCache;
    cache.cacheFile = handle;
    cache.cacheDrive = drive;
    m_discCacheCommand = command;
    std::snprintf(cache.cachePath, sizeof cache.cachePath, "%s", path);
    // Rounded down to whole units, so 100000 bytes give 3 units and the rest goes unused. The
    // clamp keeps the count within int32_t.
    cache.units = int32_t(std::min<uint64_t>(bytes / S_FILE_DISC_CACHE::kUnitBytes, INT32_MAX));
    for (int32_t i = 0; i < cache.entryCount; ++i)
        cache.entries[i] = S_FILE_DISC_ENTRY();
    if (cache.entryCount > 0) {
        cache.entries[0].state = kDiscEntryFree;
        cache.entries[0].unitCount = cache.units;
    }
    return kFileOk;
}

int32_t CFileDevice::closeDiscCacheFile() {
    {
        CFileLockGuard guard(m_lock);
        if (m_initialised == 0 || m_discCache == nullptr)
            return kFileErrNoDevice;
    }
    {
        std::lock_guard lock(m_discCache->mutex);
        if (m_discCache->cacheFile == 0)
            return kFileErrNotOpen;
    }
    // Must come before cacheFile is cleared: pump does nothing once isReady is false, so a copy in
    // progress would never be settled. purge takes the mutex itself, so it is not held here.
    m_discCache->purge();
    uint64_t file = 0;
    char path[kFilePathCapacity];
    {
        std::lock_guard lock(m_discCache->mutex);
        file = m_discCache->cacheFile;
        // From here on isReady is false, and canServe, place and tee decline new work while the
        // file is being closed.
        m_discCache->cacheFile = 0;
        m_discCache->cacheDrive = nullptr;
        m_discCacheCommand = nullptr;
        for (int32_t i = 0; i < m_discCache->entryCount; ++i)
            m_discCache->entries[i] = S_FILE_DISC_ENTRY();
        // Copied out under the mutex because the file is deleted after the mutex is released.
        std::snprintf(path, sizeof path, "%s", m_discCache->cachePath);
    }
    abortAndClose(file);
    deleteFile(path);
    return kFileOk;
}

int32_t CFileDevice::getCachedLength(const char* path, uint64_t* bytes, bool touch) {
    WChar wide[kFilePathCapacity];
    WChar relative[kFilePathCapacity];
    WChar key[kFilePathCapacity];
    if (bytes == nullptr || path == nullptr)
        return kFileErrInvalid;
    *bytes = 0;
    S_FILE_DRIVE* drive = nullptr;
    {
        CFileLockGuard guard(m_lock);
        if (m_initialised == 0 || m_discCache == nullptr)
            return kFileErrNoDevice;
        if (deviceText(path, wide) != kFileOk)
            return kFileErrText;
        S_FILE_MOUNT* mount = nullptr;
        if (const int32_t result = resolve(wide, &mount, relative, u'/'); result != kFileOk)
            return result;
        if (mount == nullptr)
            return kFileErrBadPath;
        filetext::copy(key, kFilePathCapacity, mount->name);
        filetext::append(key, kFilePathCapacity, relative);
        drive = mount->drive;
    }
    {
        std::lock_guard lock(m_discCache->mutex);
        // Files on the cache drive are never copied, so the answer is success with a length of 0.
        if (drive == m_discCache->cacheDrive)
            return kFileOk;
    }
    *bytes = m_discCache->cachedLength(key, touch);
    return kFileOk;
}

int32_t CFileDevice::getCachedLengthOfHandle(uint64_t handle, uint64_t* bytes, bool touch) {
    if (bytes == nullptr)
        return kFileErrInvalid;
    *bytes = 0;
    S_FILE_DISC_KEY key;
    S_FILE_DRIVE* drive = nullptr;
    {
        CFileLockGuard guard(m_lock);
        if (m_initialised == 0 || m_discCache == nullptr)
            return kFileErrNoDevice;
        S_FILE_REQUEST* request = requestOf(handle);
        if (request == nullptr)
            return kFileErrBadHandle;
        // Taken inside the device lock, so the order is device first, then request. Both are
        // released before the cache's mutex is taken.
        CFileLockGuard requestGuard(request->lock);
        if (request->command == nullptr || request->kind == kRequestKindFinder)
            return kFileErrWrongKind;
        discKeyOf(request, &key);
        drive = request->drive;
    }
    {
        std::lock_guard lock(m_discCache->mutex);
        if (drive == m_discCache->cacheDrive)
            return kFileOk;
    }
    *bytes = m_discCache->cachedLength(key.path, touch);
    return kFileOk;
}

// Makes one attempt from the cache file. After any result that is not an error, step sends a
// request with bytes left back to its own drive, so a miss needs no error code.
int32_t CFileDevice::serveFromDiscCache(S_FILE_REQUEST* request, uint64_t chunk) {
    S_FILE_DISC_KEY key;
    uint8_t* buffer = nullptr;
    uint64_t offset = 0;
    uint64_t remaining = 0;
    {
        CFileLockGuard guard(request->lock);
        if (request->state == kRequestCancelRequested)
            return kFileErrCancelled;
        discKeyOf(request, &key);
        buffer = static_cast<uint8_t*>(request->buffer);
        offset = request->transferOffset;
        remaining = request->remaining;
    }
    uint64_t place = 0;
    uint64_t available = 0;
    if (m_discCacheCommand == nullptr || !m_discCache->place(key, offset, &place, &available))
        return kFileOk;
    // The smallest limit wins: a chunk of 0x80000 with 0x30000 remaining and 0x20000 available
    // reads 0x20000.
    const uint64_t count = std::min({chunk, remaining, available});
    platform::FileHandle file = platform::kInvalidFileHandle;
    {
        CFileLockGuard guard(m_discCacheCommand->lock);
        file = m_discCacheCommand->nativeHandle;
    }
    platform::OVERLAPPED at;
    at.offset = place;
    uint32_t moved = 0;
    // Reads through the native handle at an explicit offset, bypassing the cache file's own
    // request, which may be busy with a copy.
    const bool ok = file != platform::kInvalidFileHandle && platform::ReadFile(file, buffer, uint32_t(count), &moved, &at);
    // Called before any return below, so a failed read also ends the serve that place began.
    m_discCache->endServe();
    // Whatever the cache file cannot give is read from the file's own drive.
    if (!ok || moved < count)
        return kFileOk;
    CFileLockGuard guard(request->lock);
    request->position += count;
    request->transferOffset += count;
    request->buffer = buffer + count;
    request->remaining -= count;
    // Tested before the cancel, so a cancel that arrives during the last chunk does not undo a
    // completed read.
    if (request->remaining == 0)
        return kFileOk;
    if (request->state == kRequestCancelRequested)
        return kFileErrCancelled;
    // Clamped so that a large remainder stays positive: with 3 GB left the result is INT32_MAX,
    // where a plain cast would turn negative and look like an error.
    return int32_t(std::min<uint64_t>(request->remaining, INT32_MAX));
}

// Runs after each step with no device lock held, as pump asks the device for a request's state.
// workerMain and waitOrStep call it within the step turn, so their pumps of one drive do not
// overlap.
[[gnu::hot]]
void CFileDevice::afterStep(S_FILE_DRIVE* drive) {
    if (m_discCache != nullptr)
        m_discCache->pump(this, drive);
}

} // namespace vxgl
