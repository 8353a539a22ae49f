// The file device's creation inside its block, start and teardown, the mount table, path
// resolution and the path operations that need no worker.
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

#include <atomic>
#include <cwctype>
#include <new>

namespace vxgl {

namespace {

// The device code page is one value for the process, set when a device starts.
std::atomic<uint32_t> g_codePage{platform::kCodePageAnsi};

constexpr uint32_t kDriveBits = kFileDeviceCdrom | kFileDeviceFixedDisk | kFileDeviceNetwork;
// Indexed by drive kind: start walks the kinds and uses the same index here and in m_drives, so
// the order of the flags has to follow the kDrive constants.
constexpr uint32_t kDriveFlags[kDriveKindCount] = {kFileDeviceCdrom, kFileDeviceFixedDisk, kFileDeviceNetwork};

// Rounds up to the next multiple of the record alignment by adding one less than it and clearing
// the low bits, which needs the alignment to be a power of two. With an alignment of 64, 65
// becomes 128 and 64 stays 64. Both requiredSize and start use it, so their sums agree.
uint64_t align64(uint64_t value) {
    return (value + CFileDevice::kRecordAlignment - 1) & ~(CFileDevice::kRecordAlignment - 1);
}

bool isSeparator(WChar c) {
    return c == u'/' || c == u'\\';
}

// The mount of the current drive gets an entry of its own, so it does not use up one of the
// caller's slots. A configuration with no mount slots is therefore still valid when that flag is
// set.
int32_t mountEntryCount(const S_FILE_DEVICE_CONFIG& config) {
    return config.mountSlots + ((uint32_t(config.flags) & kFileDeviceMountCurrentDrive) != 0 ? 1 : 0);
}

// Counts the drive records start will place, one for each drive flag that is set. requiredSize
// depends on the two agreeing.
int32_t driveCount(const S_FILE_DEVICE_CONFIG& config) {
    int32_t n = 0;
    for (uint32_t bit : kDriveFlags)
        n += (uint32_t(config.flags) & bit) != 0 ? 1 : 0;
    return n;
}

// Zero bytes or zero entries are accepted for the caches, but there must be at least one request
// slot, one mount entry and one kind of drive. create relies on this check running before the size
// check, because requiredSize answers 0 for a bad configuration.
bool configIsValid(const S_FILE_DEVICE_CONFIG& config) {
    const uint32_t flags = uint32_t(config.flags);
    return config.requestSlots >= 1 && config.mountSlots >= 0 && mountEntryCount(config) >= 1 &&
           (flags & kDriveBits) != 0 && config.threadPriority >= kFileDeviceMinPriority &&
           config.threadPriority <= kFileDeviceMaxPriority && config.blockCacheBytes >= 0 &&
           config.discCacheEntries >= 0;
}

// Joins path to base with separator, removing "." and ".." segments. A leading separator of
// path is expected to come with an empty base. See the rules in resolve.
[[gnu::hot]]
int32_t joinNormalised(WChar* out, const WChar* base, const WChar* path, WChar separator) {
    // The result is the base followed by one separator and name per segment, so base "/a/b" with
    // path "../c" first shrinks to "/a" and then grows to "/a/c". The answer is the length, or a
    // negative error, in which case out may hold a partial path.
    int32_t length = filetext::copyWithSeparator(out, kFilePathCapacity, base, separator);
    if (length < 0)
        return length;
    const WChar* p = path;
    // One leading separator is skipped because the loop writes a separator before each name
    // itself. A path that is just a separator has no names, so its separator is added here unless
    // the base already ends in one. A second leading separator reaches the loop as an empty
    // segment and is refused.
    if (isSeparator(*p)) {
        ++p;
        if (*p == 0) {
            if (length == 0 || out[length - 1] != separator) {
                if (length + 1 >= kFilePathCapacity)
                    return kFileErrText;
                out[length++] = separator;
                out[length] = 0;
            }
            return length;
        }
    }
    while (*p != 0) {
        const WChar* segment = p;
        while (*p != 0 && !isSeparator(*p)) {
            // Control characters are refused anywhere in a name.
            if (*p < 0x20)
                return kFileErrBadPath;
            p += filetext::charLength(p);
        }
        const int32_t segmentLength = int32_t(p - segment);
        // An empty segment means two separators in a row, as in "a//b". A separator at the very
        // end does not get here, because the loop has already ended.
        if (segmentLength == 0)
            return kFileErrBadPath;
        if (segmentLength == 1 && segment[0] == u'.') {
            // stays where it is
        } else if (segmentLength == 2 && segment[0] == u'.' && segment[1] == u'.') {
            // Nothing is left to remove, so the path would climb above its root. "/a/../.." fails
            // here: the first ".." empties the result and the second finds a length of 0.
            if (length == 0)
                return kFileErrBadPath;
            // Cuts back to the last separator and drops that separator too. "/a/b" has its last
            // separator at index 2, so the length becomes 2 and "/a" remains; "/a" becomes the
            // empty string.
            int32_t k = length - 1;
            while (k > 0 && out[k] != separator)
                --k;
            length = k;
            out[length] = 0;
        } else {
            // Counts the separator and the name, and the ">=" keeps one place for the terminating
            // zero.
            if (length + 1 + segmentLength >= kFilePathCapacity)
                return kFileErrText;
            out[length++] = separator;
            for (int32_t i = 0; i < segmentLength; ++i)
                out[length++] = segment[i];
            out[length] = 0;
        }
        // A separator between two names is just skipped, since the next name writes its own. One
        // at the end of the path is kept, so "a/" gives "/a/"; changeDirectoryW strips it again
        // before storing a directory.
        if (isSeparator(*p)) {
            ++p;
            if (*p == 0) {
                if (length + 1 >= kFilePathCapacity)
                    return kFileErrText;
                out[length++] = separator;
                out[length] = 0;
            }
        }
    }
    return length;
}

// The range test comes first so that iswalnum, whose answer depends on the locale, is asked about
// ASCII characters alone.
bool isNameCharacter(WChar c) {
    return c == u'_' || (c < 0x80 && std::iswalnum(wint_t(c)));
}

} // namespace

uint32_t deviceCodePage() {
    // Relaxed order is enough because the value stands by itself: no other data is published
    // through it.
    return g_codePage.load(std::memory_order_relaxed);
}

int32_t toDeviceText(const WChar* text, char* buffer, int32_t size) {
    if (buffer == nullptr || size <= 0)
        return kFileErrText;
    // With a length of -1 the conversion includes the terminating zero in its count, so "ab" gives
    // 3 and the answer is 2. A count of 0 means failure, which includes a buffer that is too
    // small; an empty text still counts 1 and answers 0.
    const int n = platform::WideCharToMultiByte(deviceCodePage(), text, -1, buffer, size);
    return n == 0 ? kFileErrText : n - 1;
}

S_FILE_DATE_TIME toDateTime(const platform::FILETIME& time) {
    return filetext::dateTimeFromFileTime(time);
}

// ---- creation ----

CFileDevice::CFileDevice(void* memory, const S_FILE_DEVICE_CONFIG& config) : m_config(config), m_memory(memory) {}

// Adds up the records in the order in which start lays them out. A record added or resized in one
// place has to change in the other too, or start will run past the memory that create checked. An
// invalid configuration gives 0.
uint64_t CFileDevice::requiredSize(const S_FILE_DEVICE_CONFIG& config) {
    if (!configIsValid(config))
        return 0;
    uint64_t total = align64(sizeof(CFileDevice));
    if ((uint32_t(config.flags) & kFileDeviceBlockCache) != 0)
        total += align64(sizeof(S_FILE_BLOCK_CACHE)) + align64(uint64_t(config.blockCacheBytes));
    if ((uint32_t(config.flags) & kFileDeviceDiscCache) != 0)
        total += align64(sizeof(S_FILE_DISC_CACHE)) +
                 align64(uint64_t(config.discCacheEntries) * sizeof(S_FILE_DISC_ENTRY));
    total += uint64_t(config.requestSlots) * (align64(sizeof(S_FILE_COMMAND)) + align64(sizeof(S_FILE_REQUEST)));
    total += uint64_t(mountEntryCount(config)) * align64(sizeof(S_FILE_MOUNT));
    total += uint64_t(driveCount(config)) * align64(sizeof(S_FILE_DRIVE));
    return total;
}

int32_t CFileDevice::create(CFileDevice** device, const S_FILE_DEVICE_CONFIG& config, void* memory, uint64_t size,
                            bool startWorkers) {
    if (device != nullptr)
        *device = nullptr;
    if (device == nullptr || memory == nullptr || !configIsValid(config))
        return kFileErrInvalid;
    // The slack comes on top of the records because the start of the block is rounded up to the
    // record alignment below, which can cost some bytes.
    if (size < requiredSize(config) + kBlockSlack)
        return kFileErrInvalid;
    const uintptr_t start = reinterpret_cast<uintptr_t>(memory);
    // The caller's memory need not be aligned: the device object goes at the first aligned address
    // and the records follow it. The original pointer is passed to the constructor so that destroy
    // can hand it back.
    const uintptr_t record = align64(start);
    auto* created = new (reinterpret_cast<void*>(record)) CFileDevice(memory, config);
    auto* records = reinterpret_cast<uint8_t*>(record) + align64(sizeof(CFileDevice));
    // The byte count runs from the first record to the end of the caller's block, so what the
    // rounding and the device object took is already left out.
    const int32_t result = created->start(records, start + size - reinterpret_cast<uintptr_t>(records), startWorkers);
    if (result != kFileOk) {
        // A start that failed part way is undone by the normal teardown, which goes by counts and
        // non-null pointers. The memory itself stays with the caller, and *device is still null.
        created->destroy();
        return result;
    }
    *device = created;
    return kFileOk;
}

// Starts the workers and folds every error into a null result; the other overload tells the caller
// which error it was.
CFileDevice* CFileDevice::create(void* memory, uint64_t size, const S_FILE_DEVICE_CONFIG& config) {
    CFileDevice* device = nullptr;
    return create(&device, config, memory, size, true) == kFileOk ? device : nullptr;
}

int32_t CFileDevice::start(uint8_t* records, uint64_t bytes, bool startWorkers) {
    {
        // The lock covers the checks and the building of the records. It is released before the
        // current drive is mounted, because registerAliasW and changeDirectoryW take it
        // themselves.
        CFileLockGuard guard(m_lock);
        // The system may hold one file device at a time; finding this same device there is not an
        // error.
        if (CDX11System* system = getSystem(); system != nullptr && system->getFileDevice() != nullptr &&
                                               system->getFileDevice() != this)
            return kFileErrDeviceExists;
        if (m_initialised != 0)
            return kFileErrAlreadyStarted;
        const uint32_t flags = uint32_t(m_config.flags);
        // Set before any mount is registered, since names given as char text are converted with
        // it. It applies to the whole process, not just to this device.
        g_codePage.store((flags & kFileDeviceUtf8) != 0 ? platform::kCodePageUtf8 : platform::kCodePageAnsi);

        // From here p walks the block, and each record moves it on by its aligned size. It has to
        // pass the same sizes that requiredSize added up.
        uint8_t* p = records;
        uint8_t* const end = records + bytes;
        if ((flags & kFileDeviceBlockCache) != 0) {
            m_blockCache = new (p) S_FILE_BLOCK_CACHE;
            platform::InitializeCriticalSection(&m_blockCache->lock);
            p += align64(sizeof(S_FILE_BLOCK_CACHE));
            // Too little memory for one block leaves the cache unset: every lookup answers 0.
            m_blockCache->setUp(p, uint64_t(m_config.blockCacheBytes), S_FILE_BLOCK_CACHE::kBlockSize);
            // Moves past the cache's memory whether or not the set-up succeeded, so the layout
            // does not depend on the result.
            p += align64(uint64_t(m_config.blockCacheBytes));
        }
        if ((flags & kFileDeviceDiscCache) != 0) {
            m_discCache = new (p) S_FILE_DISC_CACHE;
            p += align64(sizeof(S_FILE_DISC_CACHE));
            m_discCache->setUp(reinterpret_cast<S_FILE_DISC_ENTRY*>(p), m_config.discCacheEntries);
            p += align64(uint64_t(m_config.discCacheEntries) * sizeof(S_FILE_DISC_ENTRY));
        }
        m_requestCount = m_config.requestSlots;
        m_commands = reinterpret_cast<S_FILE_COMMAND*>(p);
        for (int32_t i = 0; i < m_requestCount; ++i) {
            new (p) S_FILE_COMMAND;
            p += align64(sizeof(S_FILE_COMMAND));
        }
        // Records are addressed by index, so their stride is the aligned size.
        m_requests = reinterpret_cast<S_FILE_REQUEST*>(p);
        for (int32_t i = 0; i < m_requestCount; ++i) {
            auto* request = new (p) S_FILE_REQUEST;
            request->index = uint32_t(i);
            // Created as manual-reset and already signalled, so a wait on a request that has no
            // work pending returns at once.
            request->doneEvent = platform::CreateEvent(true, true);
            p += align64(sizeof(S_FILE_REQUEST));
        }
        m_mountCount = mountEntryCount(m_config);
        m_mounts = reinterpret_cast<S_FILE_MOUNT*>(p);
        for (int32_t i = 0; i < m_mountCount; ++i) {
            auto* mount = new (p) S_FILE_MOUNT;
            mount->index = uint32_t(i);
            // Each new entry goes to the front of the free list, so three entries are handed out
            // in the order 2, 1, 0. The previous links are kept here as well, in the same way as
            // in the list of mounts in use.
            mount->next = m_freeList;
            if (m_freeList != nullptr)
                m_freeList->previous = mount;
            m_freeList = mount;
            p += align64(sizeof(S_FILE_MOUNT));
        }
        for (int32_t kind = 0; kind < kDriveKindCount; ++kind) {
            // A kind that is not enabled keeps a null entry in m_drives, which registerAliasW
            // later reports as kFileErrDriveDisabled.
            if ((flags & kDriveFlags[kind]) == 0)
                continue;
            auto* drive = new (p) S_FILE_DRIVE;
            drive->wakeEvent = platform::CreateEvent(false, false);
            p += align64(sizeof(S_FILE_DRIVE));
            // Stored before the drive is started, so that when startDrive fails, teardown still
            // finds the record, stops the drive and closes its event.
            m_drives[kind] = drive;
            if (const int32_t result = startDrive(drive, kind, startWorkers); result != kFileOk)
                return result;
        }
        if (p > end)
            return kFileErrInvalid;
        m_slashMode = (flags & kFileDeviceSlashMode) != 0;
        m_nativeAllowed = (flags & kFileDeviceNativeFallback) != 0;
        // Set once all records are in place. The public calls test it under the lock, and so do
        // the two calls below that mount the current drive.
        m_initialised = 1;
    }
    if ((uint32_t(m_config.flags) & kFileDeviceMountCurrentDrive) != 0) {
        WChar current[kFileStartDirectoryCapacity];
        const uint32_t n = platform::GetCurrentDirectoryW(kFileStartDirectoryCapacity, current);
        // GetCurrentDirectoryW gives 0 on failure and the needed size when the buffer is too
        // small, and both fail this test. A network directory such as "\\server\share" has no
        // colon in second place and is skipped too. In these cases the device starts without the
        // extra mount.
        if (n >= 2 && n < uint32_t(kFileStartDirectoryCapacity) && current[1] == u':') {
            const WChar root[3] = {current[0], u':', 0};
            // For the current directory "C:\work" the root is "C:". Slash mode mounts it as "/C"
            // and changes to "/C\work", which resolve turns into "/C/work". Otherwise the alias is
            // "C:" and the native path can be used as it is. The results are not checked, so a
            // failure here does not fail the start.
            if (m_slashMode) {
                const WChar name[3] = {u'/', current[0], 0};
                registerAliasW(root, name, 0);
                WChar path[kFilePathCapacity] = {u'/', current[0], 0};
                filetext::append(path, kFilePathCapacity, current + 2);
                changeDirectoryW(path);
            } else {
                registerAliasW(root, root, 0);
                changeDirectoryW(current);
            }
        }
    }
    return kFileOk;
}

// The memory pointer is copied out before the destructor runs, because the object lives inside
// that memory. The caller gets back the pointer it gave to create, not the aligned address of the
// device.
void* CFileDevice::destroy() {
    teardown();
    void* memory = m_memory;
    this->~CFileDevice();
    return memory;
}

// A drive refuses to stop while its queues hold requests: they are served first, by the worker
// or, on a drive without one, here. A drive that serves nothing while requests stay queued (a
// step that finds nothing, or a worker that moves nothing for kDrainPatienceMs) is stopped with
// them, and teardown releases them below.
void CFileDevice::drainAndStopDrive(S_FILE_DRIVE* drive) {
    // Counted in passes of the loop below, each with a sleep of 1 ms, so the real wait can be
    // longer.
    constexpr int32_t kDrainPatienceMs = 10000;
    int32_t lastQueued = -1;
    int32_t idleMs = 0;
    while (stopDrive(drive) == kFileErrBusy) {
        bool moved = true;
        if (drive->hasWorker) {
            // Waking the worker on every pass keeps it from sleeping on while its queues still
            // hold requests. The queue length is the sign of progress: readings of 3, 3, 3 raise
            // the idle count to 2, and a reading of 2 puts it back to 0.
            wakeDrive(drive);
            platform::Sleep(1);
            const int32_t queued = drive->queuedCount.load(std::memory_order_acquire);
            idleMs = queued == lastQueued ? idleMs + 1 : 0;
            lastQueued = queued;
            moved = idleMs < kDrainPatienceMs;
        } else if (step(drive, nullptr)) {
            afterStep(drive);
        } else {
            moved = false;
        }
        if (!moved) {
            VXGL_FILE_LOG(kLogLevelWarn1F, u"drive %d stopped with requests it did not serve\n", int(drive->driveIndex));
            // The second argument forces the stop, so a drive that is still busy cannot keep
            // teardown waiting for ever.
            stopDrive(drive, true);
            return;
        }
    }
}

void CFileDevice::teardown() {
    {
        // Cleared first and under the lock, so that calls arriving while the drives drain get
        // kFileErrNoDevice instead of adding work.
        CFileLockGuard guard(m_lock);
        m_initialised = 0;
    }
    // Workers are stopped without the device lock: a worker finishing a close takes it. Each
    // worker ends after the step it is in, so none outlives the records it uses.
    // A worker may be waiting for the disc cache's drive to finish a copy, so that drive stops
    // last.
    S_FILE_DRIVE* cacheDrive = nullptr;
    if (m_discCache != nullptr) {
        std::lock_guard lock(m_discCache->mutex);
        cacheDrive = m_discCache->cacheDrive;
    }
    for (S_FILE_DRIVE* drive : m_drives)
        if (drive != nullptr && drive != cacheDrive)
            drainAndStopDrive(drive);
    if (cacheDrive != nullptr)
        drainAndStopDrive(cacheDrive);
    // Taken again once the drives have stopped, for the rest of the teardown.
    CFileLockGuard guard(m_lock);
    for (int32_t i = 0; i < m_requestCount; ++i) {
        S_FILE_REQUEST* request = &m_requests[i];
        if (request->handle != 0 || request->command != nullptr) {
            // Every file should be closed before the device goes; one left open is a leak in
            // the caller worth reporting.
            if (request->command != nullptr)
                VXGL_FILE_LOG(kLogLevelWarn1F, u"request %u still open at teardown: %s%s\n", unsigned(request->index),
                              request->mount != nullptr ? request->mount->name : u"",
                              request->command->path);
            // Must come before the request's event is closed and before the commands are destroyed
            // below, since the request still points at its command.
            releaseRequest(request);
        }
        platform::CloseHandle(request->doneEvent);
        request->~S_FILE_REQUEST();
    }
    for (int32_t i = 0; i < m_requestCount; ++i)
        m_commands[i].~S_FILE_COMMAND();
    // Counts, lists and pointers are cleared as their records go, so a second teardown finds
    // nothing left to release.
    m_requestCount = 0;
    for (int32_t i = 0; i < m_mountCount; ++i)
        m_mounts[i].~S_FILE_MOUNT();
    m_mountCount = 0;
    m_freeList = m_mountedList = nullptr;
    m_currentMount = nullptr;
    for (S_FILE_DRIVE*& drive : m_drives) {
        if (drive == nullptr)
            continue;
        // The event can be closed now because the drive was stopped above and no worker waits on
        // it any more.
        platform::CloseHandle(drive->wakeEvent);
        drive->~S_FILE_DRIVE();
        drive = nullptr;
    }
    if (m_discCache != nullptr) {
        for (int32_t i = 0; i < m_discCache->entryCount; ++i)
            m_discCache->entries[i].~S_FILE_DISC_ENTRY();
        m_discCache->~S_FILE_DISC_CACHE();
        m_discCache = nullptr;
        m_discCacheCommand = nullptr;
    }
    if (m_blockCache != nullptr) {
        // start initialised this lock by hand, so it is deleted by hand here, before the cache
        // object that holds it is destroyed.
        m_blockCache->reset();
        platform::DeleteCriticalSection(&m_blockCache->lock);
        m_blockCache->~S_FILE_BLOCK_CACHE();
        m_blockCache = nullptr;
    }
}

// ---- text ----

[[gnu::hot]]
int32_t CFileDevice::deviceText(const char* text, WChar* wide) {
    // wide must have room for kFilePathCapacity characters. The length of -1 makes the conversion
    // copy the terminating zero as well, and a text that does not fit counts as a failure.
    if (text == nullptr)
        return kFileErrInvalid;
    return platform::MultiByteToWideChar(deviceCodePage(), text, -1, wide, kFilePathCapacity) == 0 ? kFileErrText
                                                                                                   : kFileOk;
}

uint32_t CFileDevice::getCodePage() const {
    return deviceCodePage();
}

bool CFileDevice::isSlashMode() {
    CFileLockGuard guard(m_lock);
    return m_slashMode;
}

// ---- mount table ----

S_FILE_MOUNT* CFileDevice::findMount(const WChar* name) {
    // The caller holds the device lock. Names are compared whole, including a final colon. In
    // slash mode the case of letters counts; otherwise "DATA:" finds a mount registered as
    // "data:".
    for (S_FILE_MOUNT* mount = m_mountedList; mount != nullptr; mount = mount->next) {
        if (m_slashMode ? filetext::equals(mount->name, name) : filetext::equalsIgnoringCase(mount->name, name))
            return mount;
    }
    return nullptr;
}

S_FILE_DRIVE* CFileDevice::driveForType(uint32_t driveType) {
    // Removable disks and RAM disks share the fixed disk's queues. The result is null for an
    // unknown type and also for a kind that was not enabled at creation.
    switch (driveType) {
    case platform::kDriveCdrom:
        return m_drives[kDriveCdrom];
    case platform::kDriveFixed:
    case platform::kDriveRemovable:
    case platform::kDriveRamdisk:
        return m_drives[kDriveFixedDisk];
    case platform::kDriveRemote:
        return m_drives[kDriveNetwork];
    default:
        return nullptr;
    }
}

int32_t CFileDevice::registerAlias(const char* nativeRoot, const char* name, uint8_t flag) {
    WChar root[kFilePathCapacity];
    WChar wideName[kFilePathCapacity];
    if (nativeRoot == nullptr || name == nullptr)
        return kFileErrInvalid;
    {
        // Tested before the conversion so that a missing device is reported ahead of a text error.
        // The lock is let go again, and registerAliasW repeats the test under its own.
        CFileLockGuard guard(m_lock);
        if (m_initialised == 0)
            return kFileErrNoDevice;
    }
    if (deviceText(nativeRoot, root) != kFileOk || deviceText(name, wideName) != kFileOk)
        return kFileErrText;
    return registerAliasW(root, wideName, flag);
}

int32_t CFileDevice::registerAliasW(const WChar* nativeRoot, const WChar* name, uint8_t flag) {
    if (nativeRoot == nullptr || name == nullptr)
        return kFileErrInvalid;
    CFileLockGuard guard(m_lock);
    if (m_initialised == 0)
        return kFileErrNoDevice;
    if (nativeRoot[0] == 0 || nativeRoot[1] != u':')
        return kFileErrBadPath;
    const int32_t nameLength = filetext::length(name);
    if (nameLength < 2)
        return kFileErrInvalid;
    // Without slash mode a name consists of ASCII letters, digits and underscores, with a colon
    // allowed in last place, as in "data:" or "C:".
    if (!m_slashMode) {
        for (int32_t i = 0; i < nameLength; ++i) {
            const bool ok = isNameCharacter(name[i]) || (name[i] == u':' && i == nameLength - 1);
            if (!ok)
                return kFileErrInvalid;
        }
    } else {
        // In slash mode a name is a path of its own: "/data" and "/data/maps" pass, while "/data/"
        // and "/data//maps" are refused. resolve relies on the missing final separator when it
        // compares prefixes.
        if (name[0] != u'/' || name[nameLength - 1] == u'/')
            return kFileErrInvalid;
        for (int32_t i = 1; i < nameLength; ++i) {
            if (name[i] == u'/') {
                if (name[i - 1] == u'/')
                    return kFileErrInvalid;
            } else if (!isNameCharacter(name[i])) {
                return kFileErrInvalid;
            }
        }
    }
    // Checked before anything is copied, so both texts are known to fit the entry along with their
    // terminating zeros.
    if (nameLength >= kFileMountNameCapacity || filetext::length(nativeRoot) >= kFilePathCapacity)
        return kFileErrText;
    if (findMount(name) != nullptr)
        return kFileErrMountExists;
    // GetDriveTypeW wants the root of the drive with its backslash, so for a native root of
    // "C:\game" it is asked about "C:\".
    const WChar driveRoot[4] = {nativeRoot[0], u':', u'\\', 0};
    const uint32_t driveType = platform::GetDriveTypeW(driveRoot);
    const bool knownType = driveType == platform::kDriveCdrom || driveType == platform::kDriveFixed ||
                           driveType == platform::kDriveRemovable || driveType == platform::kDriveRamdisk ||
                           driveType == platform::kDriveRemote;
    if (!knownType)
        return kFileErrBadPath;
    S_FILE_DRIVE* drive = driveForType(driveType);
    if (drive == nullptr)
        return kFileErrDriveDisabled;
    S_FILE_MOUNT* mount = m_freeList;
    if (mount == nullptr)
        return kFileErrNoMountEntry;
    // A free entry has no drive, because unregisterAlias clears it; one that still has a drive is
    // not reused.
    if (mount->drive != nullptr)
        return kFileErrAlreadyStarted;
    filetext::copy(mount->name, kFileMountNameCapacity, name);
    filetext::copy(mount->nativeRoot, kFilePathCapacity, nativeRoot);
    mount->currentDirectory[0] = 0;
    mount->drive = drive;
    mount->flag = flag;
    // Moves the entry from the head of the free list to the head of the mounted list. All checks
    // are behind us, so a refused registration leaves both lists as they were. The newest mount
    // comes first, which sets the order for resolve and for the alias indices.
    m_freeList = mount->next;
    if (m_freeList != nullptr)
        m_freeList->previous = nullptr;
    mount->previous = nullptr;
    mount->next = m_mountedList;
    if (m_mountedList != nullptr)
        m_mountedList->previous = mount;
    m_mountedList = mount;
    // Without slash mode the first mount becomes current, so that paths without a colon have
    // somewhere to go. In slash mode no current mount is a normal state and stands for "/".
    if (!m_slashMode && m_currentMount == nullptr)
        m_currentMount = mount;
    return kFileOk;
}

int32_t CFileDevice::unregisterAlias(const char* name) {
    WChar wideName[kFilePathCapacity];
    WChar removed[kFileMountNameCapacity] = {};
    if (name == nullptr)
        return kFileErrInvalid;
    {
        CFileLockGuard guard(m_lock);
        if (m_initialised == 0)
            return kFileErrNoDevice;
        if (deviceText(name, wideName) != kFileOk)
            return kFileErrText;
        S_FILE_MOUNT* mount = findMount(wideName);
        // Removing an alias that is not registered counts as success.
        if (mount == nullptr)
            return kFileOk;
        // The cached blocks go even when the call then ends with kFileErrBusy; the cost is that
        // later reads go to the drive again.
        if (m_blockCache != nullptr)
            m_blockCache->dropRoot(mount->nativeRoot);
        // Requests still linked to the mount use its root and its drive, so the entry must stay
        // until they are gone.
        if (mount->requests != nullptr)
            return kFileErrBusy;
        if (m_currentMount == mount)
            m_currentMount = nullptr;
        // The name is kept aside because the entry is blanked below, while the disc cache needs
        // the name after the lock is released.
        filetext::copy(removed, kFileMountNameCapacity, mount->name);
        if (mount->previous != nullptr)
            mount->previous->next = mount->next;
        else
            m_mountedList = mount->next;
        if (mount->next != nullptr)
            mount->next->previous = mount->previous;
        // An entry returned to the free list must look unused, above all its drive, which
        // registerAliasW tests before it hands the entry out again.
        mount->name[0] = 0;
        mount->nativeRoot[0] = 0;
        mount->currentDirectory[0] = 0;
        mount->drive = nullptr;
        mount->flag = 0;
        mount->previous = nullptr;
        mount->next = m_freeList;
        if (m_freeList != nullptr)
            m_freeList->previous = mount;
        m_freeList = mount;
    }
    // Copies in progress are waited for, so this runs without the device lock.
    if (m_discCache != nullptr && removed[0] != 0)
        m_discCache->dropMount(removed);
    return kFileOk;
}

int32_t CFileDevice::getAliasCount() {
    CFileLockGuard guard(m_lock);
    if (m_initialised == 0)
        return kFileErrNoDevice;
    int32_t count = 0;
    for (S_FILE_MOUNT* mount = m_mountedList; mount != nullptr; mount = mount->next)
        ++count;
    return count;
}

int32_t CFileDevice::getAliasNameW(int32_t index, WChar* buffer, int32_t size) {
    CFileLockGuard guard(m_lock);
    if (m_initialised == 0)
        return kFileErrNoDevice;
    if (buffer == nullptr || index < 0)
        return kFileErrInvalid;
    // Index 0 is the alias registered last. Registering or removing one shifts the others, so an
    // index is good for as long as the table does not change.
    S_FILE_MOUNT* mount = m_mountedList;
    for (int32_t i = 0; mount != nullptr && i < index; ++i)
        mount = mount->next;
    if (mount == nullptr)
        return kFileErrInvalid;
    return filetext::copy(buffer, size, mount->name) < 0 ? kFileErrText : kFileOk;
}

int32_t CFileDevice::getAliasName(int32_t index, char* buffer, int32_t size) {
    WChar name[kFileMountNameCapacity];
    const int32_t result = getAliasNameW(index, name, kFileMountNameCapacity);
    if (result != kFileOk)
        return result;
    return toDeviceText(name, buffer, size) < 0 ? kFileErrText : kFileOk;
}

// ---- paths ----

[[gnu::hot]]
int32_t CFileDevice::resolve(const WChar* path, S_FILE_MOUNT** mountOut, WChar* relative, WChar separator) {
    *mountOut = nullptr;
    relative[0] = 0;
    // Network paths such as "\\server\share" are not device paths; everything has to go through a
    // mount.
    if (path[0] == u'\\' && path[1] == u'\\')
        return kFileErrBadPath;
    if (!m_slashMode) {
        const WChar* colon = filetext::findFirst(path, u':');
        S_FILE_MOUNT* mount = nullptr;
        const WChar* rest = path;
        if (colon != nullptr) {
            // The count includes the colon because mounts are stored with it: in "data:x" the
            // colon is at index 4, so the name is the 5 characters "data:". The ">=" leaves room
            // for the terminating zero.
            const int32_t nameLength = int32_t(colon - path) + 1;
            if (nameLength >= kFileMountNameCapacity)
                return kFileErrBadPath;
            WChar name[kFileMountNameCapacity];
            for (int32_t i = 0; i < nameLength; ++i)
                name[i] = path[i];
            name[nameLength] = 0;
            mount = findMount(name);
            rest = colon + 1;
        } else {
            mount = m_currentMount;
        }
        if (mount == nullptr)
            return kFileErrBadPath;
        // A separator after the colon starts at the root of the mount, otherwise its current
        // directory is put in front. With the current directory "/maps", "data:x" gives "/maps/x"
        // and "data:/x" gives "/x".
        const WChar* base = isSeparator(rest[0]) ? u"" : mount->currentDirectory;
        const int32_t result = joinNormalised(relative, base, rest, separator);
        if (result < 0)
            return result;
        *mountOut = mount;
        return kFileOk;
    }
    WChar full[kFilePathCapacity];
    int32_t result = 0;
    if (path[0] == u'/') {
        result = joinNormalised(full, u"", path, u'/');
    } else {
        // The base is the mount name plus its current directory, so ".." can climb out of a mount
        // into another one: from "/data", the path "../other/f" becomes "/other/f". Without a
        // current mount the base is empty and stands for "/".
        WChar base[kFilePathCapacity] = {};
        if (m_currentMount != nullptr) {
            filetext::copy(base, kFilePathCapacity, m_currentMount->name);
            if (filetext::append(base, kFilePathCapacity, m_currentMount->currentDirectory) < 0)
                return kFileErrText;
        }
        result = joinNormalised(full, base, path, u'/');
    }
    if (result < 0)
        return result;
    // The root "/" belongs to no mount. It succeeds with a null mount, which callers have to
    // handle: changeDirectoryW then clears the current mount, and nativePathOf refuses the path.
    if (full[0] == 0 || (full[0] == u'/' && full[1] == 0)) {
        if (full[0] == u'/') {
            relative[0] = separator;
            relative[1] = 0;
        }
        return kFileOk;
    }
    // The first match in list order wins, so when "/data" and "/data/maps" are both mounted, a
    // file below "/data/maps" goes to whichever was registered later.
    for (S_FILE_MOUNT* mount = m_mountedList; mount != nullptr; mount = mount->next) {
        const int32_t nameLength = filetext::length(mount->name);
        bool prefix = true;
        for (int32_t i = 0; prefix && i < nameLength; ++i)
            prefix = full[i] == mount->name[i];
        // The name must end at a segment boundary. "/data" matches the first five characters of
        // "/database/x", but the next one is "b", so that mount is passed over.
        if (!prefix || (full[nameLength] != 0 && !isSeparator(full[nameLength])))
            continue;
        if (filetext::copyWithSeparator(relative, kFilePathCapacity, full + nameLength, separator) < 0)
            return kFileErrText;
        *mountOut = mount;
        return kFileOk;
    }
    return kFileErrBadPath;
}

int32_t CFileDevice::changeDirectory(const char* path) {
    WChar wide[kFilePathCapacity];
    {
        CFileLockGuard guard(m_lock);
        if (m_initialised == 0)
            return kFileErrNoDevice;
    }
    // deviceText answers kFileErrInvalid for null, and the path is tested again here to tell that
    // case from a failed conversion.
    if (deviceText(path, wide) != kFileOk)
        return path == nullptr ? kFileErrInvalid : kFileErrText;
    return changeDirectoryW(wide);
}

int32_t CFileDevice::changeDirectoryW(const WChar* path) {
    CFileLockGuard guard(m_lock);
    if (m_initialised == 0)
        return kFileErrNoDevice;
    S_FILE_MOUNT* mount = nullptr;
    WChar relative[kFilePathCapacity];
    // The directory is stored with "/" whatever separator was typed. The path is resolved against
    // the mount table alone; the file system is not asked whether the directory exists.
    const int32_t result = resolve(path, &mount, relative, u'/');
    if (result != kFileOk)
        return result;
    if (mount == nullptr) {
        m_currentMount = nullptr;
        return kFileOk;
    }
    // Stored without a final separator because joinNormalised puts one before each name it adds.
    // "/maps/" is kept as "/maps", and the root "/" as an empty string.
    const int32_t length = filetext::length(relative);
    if (length > 0 && relative[length - 1] == u'/')
        relative[length - 1] = 0;
    filetext::copy(mount->currentDirectory, kFilePathCapacity, relative);
    m_currentMount = mount;
    return kFileOk;
}

int32_t CFileDevice::getCurrentDirectory(char* buffer, int32_t size) {
    // Holds a mount name and a directory one after the other, which together can be longer than a
    // single path.
    WChar text[kFilePathCapacity * 2];
    {
        CFileLockGuard guard(m_lock);
        if (m_initialised == 0)
            return kFileErrNoDevice;
        if (buffer == nullptr)
            return kFileErrInvalid;
        if (m_currentMount == nullptr) {
            if (!m_slashMode)
                return kFileErrNoCurrentMount;
            text[0] = u'/';
            text[1] = 0;
        } else {
            filetext::copy(text, kFilePathCapacity * 2, m_currentMount->name);
            filetext::append(text, kFilePathCapacity * 2, m_currentMount->currentDirectory);
            // An empty directory means the root of the mount, so "data:" is shown as "data:/". In
            // slash mode the name "/data" is a full path already.
            if (m_currentMount->currentDirectory[0] == 0 && !m_slashMode)
                filetext::append(text, kFilePathCapacity * 2, u"/");
        }
    }
    // On success the answer is the length of the text, not kFileOk.
    return toDeviceText(text, buffer, size);
}

// The caller holds the device lock, because both the lookup and the mount returned depend on the
// table staying as it is. relative must have room for kFilePathCapacity characters and keeps the
// path below the mount, with backslashes, for callers that build cache keys from it.
int32_t CFileDevice::nativePathOf(const char* path, WChar* native, S_FILE_MOUNT** mountOut, WChar* relative) {
    WChar wide[kFilePathCapacity];
    if (path == nullptr)
        return kFileErrInvalid;
    if (deviceText(path, wide) != kFileOk)
        return kFileErrText;
    S_FILE_MOUNT* mount = nullptr;
    const int32_t result = resolve(wide, &mount, relative, u'\\');
    if (result != kFileOk)
        return result;
    if (mount == nullptr)
        return kFileErrBadPath;
    const int32_t rootLength = filetext::length(mount->nativeRoot);
    // relative is either empty or starts with a separator, so the two parts simply follow each
    // other: "C:\game" and "\maps\a.bin" give "C:\game\maps\a.bin". Their joint length is checked
    // before either is copied.
    if (rootLength + filetext::length(relative) >= kFilePathCapacity)
        return kFileErrText;
    filetext::copy(native, kFilePathCapacity, mount->nativeRoot);
    filetext::append(native, kFilePathCapacity, relative);
    if (mountOut != nullptr)
        *mountOut = mount;
    return kFileOk;
}

int32_t CFileDevice::getNativePathW(const char* path, WChar* buffer, int32_t size) {
    WChar native[kFilePathCapacity];
    WChar relative[kFilePathCapacity];
    {
        CFileLockGuard guard(m_lock);
        if (m_initialised == 0)
            return kFileErrNoDevice;
        if (buffer == nullptr)
            return kFileErrInvalid;
        // The path is built in a local buffer under the lock and copied to the caller after the
        // lock is released.
        if (const int32_t result = nativePathOf(path, native, nullptr, relative); result != kFileOk)
            return result;
    }
    return filetext::copy(buffer, size, native) < 0 ? kFileErrText : kFileOk;
}

int32_t CFileDevice::getNativePath(const char* path, char* buffer, int32_t size) {
    WChar native[kFilePathCapacity];
    const int32_t result = getNativePathW(path, native, kFilePathCapacity);
    if (result != kFileOk)
        return result;
    return toDeviceText(native, buffer, size) < 0 ? kFileErrText : kFileOk;
}

// ---- path operations ----

namespace {

// The form the block cache keys files by: the root, then the relative path with "/".
void cacheKeyOf(const S_FILE_MOUNT* mount, const WChar* relative, WChar* key) {
    // The root is copied unchanged and the backslashes of the relative part become "/", so root
    // "C:\game" and "\maps\a.bin" give "C:\game/maps/a.bin". dropFile needs exactly this form to
    // find the file's entries.
    filetext::copy(key, kFilePathCapacity, mount->nativeRoot);
    const int32_t rootLength = filetext::length(key);
    filetext::copyWithSeparator(key + rootLength, kFilePathCapacity - rootLength, relative, u'/');
}

// The form the disc cache keys files by: the mount name, then the relative path with "/".
void discPathOf(const S_FILE_MOUNT* mount, const WChar* relative, WChar* path) {
    // For a mount named "data:" and the relative path "\maps\a.bin" this gives "data:/maps/a.bin".
    filetext::copy(path, kFilePathCapacity, mount->name);
    const int32_t nameLength = filetext::length(path);
    filetext::copyWithSeparator(path + nameLength, kFilePathCapacity - nameLength, relative, u'/');
}

// Makes a directory that is missing; one that exists is fine, a file in its place is not.
int32_t ensureDirectory(const WChar* native) {
    const uint32_t attributes = platform::GetFileAttributesW(native);
    if (attributes == platform::kInvalidFileAttributes) {
        if (!platform::CreateDirectoryW(native))
            return filetext::resultFromError(platform::GetLastError());
        return kFileOk;
    }
    return (attributes & platform::kFileAttributeDirectory) != 0 ? kFileOk : kFileErrBadPath;
}

} // namespace

// Does the part of a path operation that needs the mount table, so that the slower file system
// call can follow without the device lock. key and devicePath may be null when the operation does
// not touch the caches.
int32_t CFileDevice::lockedNativePath(const char* path, WChar* native, WChar* key, WChar* devicePath) {
    WChar relative[kFilePathCapacity];
    CFileLockGuard guard(m_lock);
    if (m_initialised == 0)
        return kFileErrNoDevice;
    S_FILE_MOUNT* mount = nullptr;
    if (const int32_t result = nativePathOf(path, native, &mount, relative); result != kFileOk)
        return result;
    if (key != nullptr)
        cacheKeyOf(mount, relative, key);
    if (devicePath != nullptr)
        discPathOf(mount, relative, devicePath);
    return kFileOk;
}

// The two caches name files differently, so both forms are needed. Either cache may be absent, and
// deleteFile and renameFile call this after letting go of the device lock.
void CFileDevice::dropFromCaches(const WChar* devicePath, const WChar* key) {
    if (m_discCache != nullptr)
        m_discCache->dropFile(devicePath);
    if (m_blockCache != nullptr)
        m_blockCache->dropFile(key);
}

int32_t CFileDevice::getStatus(const char* path, S_FILE_INFO* info) {
    WChar native[kFilePathCapacity];
    WChar relative[kFilePathCapacity];
    WChar devicePath[kFilePathCapacity];
    uint32_t media = 0;
    {
        CFileLockGuard guard(m_lock);
        if (m_initialised == 0)
            return kFileErrNoDevice;
        if (info == nullptr)
            return kFileErrInvalid;
        S_FILE_MOUNT* mount = nullptr;
        if (const int32_t result = nativePathOf(path, native, &mount, relative); result != kFileOk)
            return result;
        // Builds the same form as discPathOf, but with the length checked, because this text is
        // returned to the caller.
        filetext::copy(devicePath, kFilePathCapacity, mount->name);
        const int32_t nameLength = filetext::length(devicePath);
        if (filetext::copyWithSeparator(devicePath + nameLength, kFilePathCapacity - nameLength, relative, u'/') < 0)
            return kFileErrText;
        // Read while the lock is held, since unregisterAlias may clear the mount's drive as soon
        // as it is released.
        media = mount->drive->media;
    }
    platform::WIN32_FIND_DATAW data;
    // The search gives the attributes, size and times in one call without opening the file. Its
    // handle is closed as soon as the data has been copied out.
    platform::FindHandle find = platform::FindFirstFileW(native, &data);
    if (find == platform::kInvalidFindHandle)
        return filetext::resultFromError(platform::GetLastError());
    platform::FindClose(find);
    info->kind = (data.dwFileAttributes & platform::kFileAttributeDirectory) != 0 ? kFileKindDirectory : kFileKindFile;
    info->size = data.fileSize;
    info->created = toDateTime(data.ftCreationTime);
    info->written = toDateTime(data.ftLastWriteTime);
    info->accessed = toDateTime(data.ftLastAccessTime);
    info->media = media;
    if (toDeviceText(devicePath, info->path, kFilePathCapacity) < 0)
        return kFileErrText;
    return kFileOk;
}

int32_t CFileDevice::makeDirectory(const char* path) {
    WChar native[kFilePathCapacity];
    if (const int32_t result = lockedNativePath(path, native, nullptr, nullptr); result != kFileOk)
        return result;
    return ensureDirectory(native);
}

int32_t CFileDevice::makeParentDirectories(const char* path) {
    WChar native[kFilePathCapacity];
    if (const int32_t result = lockedNativePath(path, native, nullptr, nullptr); result != kFileOk)
        return result;
    // Finds the separator after the drive, which is index 2 in "C:\game\a\f.bin"; the first
    // component then starts at 3, and "C:" itself is not created.
    const WChar* firstSeparator = native[0] != 0 ? filetext::findFirst(native + 1, u'\\') : nullptr;
    if (firstSeparator == nullptr)
        return kFileErrBadPath;
    int32_t componentStart = int32_t(firstSeparator - native) + 1;
    // Each later separator ends a component, and the path up to it is made if missing.
    // "C:\game\a\f.bin" gives "C:\game" and then "C:\game\a"; the last part has no separator after
    // it and is left alone. With a final separator the last directory is made too.
    for (int32_t i = componentStart; native[i] != 0; i += filetext::charLength(native + i)) {
        if (native[i] != u'\\')
            continue;
        if (i == componentStart)
            return kFileErrBadPath;
        WChar prefix[kFilePathCapacity];
        filetext::copyCount(prefix, native, i);
        // Stops at the first directory that cannot be made; those made before it stay.
        if (const int32_t made = ensureDirectory(prefix); made != kFileOk)
            return made;
        componentStart = i + 1;
    }
    return kFileOk;
}

int32_t CFileDevice::removeDirectory(const char* path) {
    WChar native[kFilePathCapacity];
    if (const int32_t result = lockedNativePath(path, native, nullptr, nullptr); result != kFileOk)
        return result;
    // Windows removes a directory this way just when it is empty; otherwise its error is passed
    // on.
    if (!platform::RemoveDirectoryW(native))
        return filetext::resultFromError(platform::GetLastError());
    return kFileOk;
}

int32_t CFileDevice::deleteFile(const char* path) {
    WChar native[kFilePathCapacity];
    WChar key[kFilePathCapacity];
    WChar devicePath[kFilePathCapacity];
    if (const int32_t result = lockedNativePath(path, native, key, devicePath); result != kFileOk)
        return result;
    // The cached data goes before the file does, and it stays gone if the delete fails, which
    // costs no more than reading it again.
    dropFromCaches(devicePath, key);
    if (!platform::DeleteFileW(native))
        return filetext::resultFromError(platform::GetLastError());
    return kFileOk;
}

int32_t CFileDevice::renameFile(const char* path, const char* newName) {
    WChar native[kFilePathCapacity];
    WChar relative[kFilePathCapacity];
    WChar key[kFilePathCapacity];
    WChar name[kFilePathCapacity];
    WChar target[kFileRenameCapacity];
    WChar devicePath[kFilePathCapacity];
    {
        CFileLockGuard guard(m_lock);
        if (m_initialised == 0)
            return kFileErrNoDevice;
        if (newName == nullptr)
            return kFileErrInvalid;
        S_FILE_MOUNT* mount = nullptr;
        if (const int32_t result = nativePathOf(path, native, &mount, relative); result != kFileOk)
            return result;
        // The new name is converted but not resolved: it is no device path, and it is put directly
        // behind the directory of the old file.
        if (deviceText(newName, name) != kFileOk)
            return kFileErrText;
        cacheKeyOf(mount, relative, key);
        discPathOf(mount, relative, devicePath);
    }
    const WChar* last = filetext::fileNamePart(native);
    if (last == nullptr)
        return kFileErrBadPath;
    // The directory part includes its separator: for "C:\game\a.bin" it is 8 characters long, and
    // the new name "b.bin" makes "C:\game\b.bin".
    const int32_t directoryLength = int32_t(last - native);
    if (directoryLength + filetext::length(name) >= kFileRenameCapacity)
        return kFileErrText;
    filetext::copyCount(target, native, directoryLength);
    filetext::append(target, kFileRenameCapacity, name);
    dropFromCaches(devicePath, key);
    if (!platform::MoveFileW(native, target))
        return filetext::resultFromError(platform::GetLastError());
    return kFileOk;
}

int32_t CFileDevice::setFileTimes(const char* path, const S_FILE_DATE_TIME* created, const S_FILE_DATE_TIME* written,
                                  const S_FILE_DATE_TIME* accessed) {
    WChar native[kFilePathCapacity];
    if (const int32_t result = lockedNativePath(path, native, nullptr, nullptr); result != kFileOk)
        return result;
    platform::FILETIME times[3];
    // The order is that of the SetFileTime arguments (created, accessed, written), which differs
    // from the order of this method's parameters.
    const S_FILE_DATE_TIME* given[3] = {created, accessed, written};
    // All dates are converted before the file is opened, so one that cannot be converted leaves
    // the file untouched. A null date is skipped, and its null pointer tells SetFileTime to leave
    // that time as it is.
    for (int i = 0; i < 3; ++i)
        if (given[i] != nullptr && !filetext::fileTimeFromDateTime(*given[i], &times[i]))
            return kFileErrInvalid;
    // Opened without sharing, so the call fails while the file is open elsewhere.
    platform::FileHandle file =
        platform::CreateFileW(native, platform::kGenericWrite, 0, platform::kOpenExisting, platform::kFileAttributeNormal);
    if (file == platform::kInvalidFileHandle)
        return filetext::resultFromError(platform::GetLastError());
    const bool ok = platform::SetFileTime(file, created != nullptr ? &times[0] : nullptr,
                                          accessed != nullptr ? &times[1] : nullptr,
                                          written != nullptr ? &times[2] : nullptr);
    // The error is fetched before the handle is closed, because closing may replace it.
    const uint32_t error = ok ? 0 : platform::GetLastError();
    platform::CloseFileHandle(file);
    return ok ? kFileOk : filetext::resultFromError(error);
}

} // namespace vxgl
