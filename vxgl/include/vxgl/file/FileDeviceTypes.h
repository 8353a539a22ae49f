// The values and records callers of the engine file device see: result codes, configuration and
// open flags, request states, file information, date-times and the callback-file descriptor.
#pragma once

#include "platform/files/Files.h"

#include <cstdint>

namespace vxgl {

// The device's wide text: UTF-16 code units, 1,024 of them in every path buffer.
using WChar = platform::WCHAR;

// The count includes the terminator, so the longest path is 1,023 code units, and a surrogate pair
// uses two of them.
inline constexpr int32_t kFilePathCapacity = 1024;
inline constexpr int32_t kFileMountNameCapacity = 256;
inline constexpr int32_t kFileRenameCapacity = 260;
inline constexpr int32_t kFileStartDirectoryCapacity = 260;

// ---- results ----
inline constexpr int32_t kFileOk = 0;
// Some calls answer a length or count on success (getCurrentDirectory, getAliasCount), so test
// their answer for below 0, not for being different from kFileOk.
inline constexpr int32_t kFileErrInvalid = -1;
inline constexpr int32_t kFileErrDeviceExists = -2;
inline constexpr int32_t kFileErrAlreadyStarted = -3;
inline constexpr int32_t kFileErrNoMountEntry = -4;
inline constexpr int32_t kFileErrNoSlot = -5;
inline constexpr int32_t kFileErrBadPath = -6;
inline constexpr int32_t kFileErrMountExists = -7;
inline constexpr int32_t kFileErrBusy = -8;
inline constexpr int32_t kFileErrNothingToCancel = -9;
inline constexpr int32_t kFileErrDriveDisabled = -10;
inline constexpr int32_t kFileErrAlreadyOpen = -11;
// Also the answer of setDiscCacheFile when no disc cache is configured, so it does not always mean
// that the device itself is absent.
inline constexpr int32_t kFileErrNoDevice = -12;
inline constexpr int32_t kFileErrNoCurrentMount = -13;
inline constexpr int32_t kFileErrInternal = -14;
inline constexpr int32_t kFileErrText = -15;
inline constexpr int32_t kFileErrBadHandle = -16;
inline constexpr int32_t kFileErrNoThread = -17;
inline constexpr int32_t kFileErrWrongKind = -18;
inline constexpr int32_t kFileErrNotOpen = -19;
inline constexpr int32_t kFileErrCancelled = -20;
inline constexpr int32_t kFileErrShort = -21;
inline constexpr int32_t kFileErrNoReadAccess = -22;
inline constexpr int32_t kFileErrNoWriteAccess = -23;
inline constexpr int32_t kFileErrNoMoreEntries = -24;
// The numbering has gaps here: -25, -27 and -29 to -33 have no name in this list.
inline constexpr int32_t kFileErrNotFound = -26;
inline constexpr int32_t kFileErrSystem = -28;
inline constexpr int32_t kFileErrAlreadyExists = -34;

// ---- configuration flags ----
inline constexpr uint32_t kFileDeviceCdrom = 0x1;
inline constexpr uint32_t kFileDeviceFixedDisk = 0x2;
inline constexpr uint32_t kFileDeviceNetwork = 0x4;
inline constexpr uint32_t kFileDeviceSlashMode = 0x10000;
inline constexpr uint32_t kFileDeviceMountCurrentDrive = 0x20000;
inline constexpr uint32_t kFileDeviceNativeFallback = 0x40000;
inline constexpr uint32_t kFileDeviceBlockCache = 0x80000;
inline constexpr uint32_t kFileDeviceDiscCache = 0x100000;
inline constexpr uint32_t kFileDeviceUtf8 = 0x200000;
inline constexpr int32_t kFileDeviceMinPriority = -2;
inline constexpr int32_t kFileDeviceMaxPriority = 2;

// ---- drives ----
inline constexpr int32_t kDriveCdrom = 0;
inline constexpr int32_t kDriveFixedDisk = 1;
inline constexpr int32_t kDriveNetwork = 2;
inline constexpr int32_t kDriveKindCount = 3;
// Media values are a different numbering from the drive indices: 2 is the fixed disk here but the
// network as an index. S_FILE_CALLBACKS::mediaKind differs again, with 3 for the network where
// this list has 0. Convert between them, never assign directly.
inline constexpr uint32_t kMediaCdrom = 4;
inline constexpr uint32_t kMediaFixedDisk = 2;
inline constexpr uint32_t kMediaNetwork = 0;
inline constexpr int32_t kDriveQueueCount = 8;

// ---- open flags ----
inline constexpr uint32_t kOpenRead = 0x1;
inline constexpr uint32_t kOpenWrite = 0x2;
// Isolates the access bits: 0x1003 & 0x3 is 3, read and write on a native path. A result of 0
// means that the open named no access.
inline constexpr uint32_t kOpenAccessMask = 0x3;
inline constexpr uint32_t kOpenCreate = 0x4;
inline constexpr uint32_t kOpenKeep = 0x8;
inline constexpr uint32_t kOpenBlockCache = 0x40;
inline constexpr uint32_t kOpenDiscCache = 0x80;
inline constexpr uint32_t kOpenNativePath = 0x1000;
inline constexpr uint32_t kOpenNoNativeFallback = 0x2000;

// ---- request states ----
inline constexpr int32_t kRequestUnusable = -1;
// Passed as prepareRequest's pending state, this means that the request is filled in but not yet
// marked submitted.
inline constexpr int32_t kRequestIdle = 0;
inline constexpr int32_t kRequestDone = 1;
inline constexpr int32_t kRequestOpenPending = 2;
inline constexpr int32_t kRequestClosePending = 3;
inline constexpr int32_t kRequestReadPending = 4;
inline constexpr int32_t kRequestWritePending = 5;
inline constexpr int32_t kRequestFlushPending = 6;
inline constexpr int32_t kRequestCancelRequested = 7;
inline constexpr int32_t kRequestError = 8;

// ---- request kinds ----
inline constexpr int32_t kRequestKindFree = -1;
inline constexpr int32_t kRequestKindFile = 0;
inline constexpr int32_t kRequestKindFinder = 1;
inline constexpr int32_t kRequestKindCallback = 2;

// ---- seek origins ----
inline constexpr int32_t kSeekStart = 0;
inline constexpr int32_t kSeekCurrent = 1;
inline constexpr int32_t kSeekEnd = 2;

// ---- file information kinds ----
inline constexpr uint32_t kFileKindNone = 0;
inline constexpr uint32_t kFileKindFile = 1;
inline constexpr uint32_t kFileKindDirectory = 2;

// A local date and time to the second.
struct S_FILE_DATE_TIME {
    uint16_t year = 0;
    uint8_t month = 0;
    uint8_t day = 0;
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    // Occupies the byte that alignment would otherwise leave as padding, so all 8 bytes of the
    // record have a defined value.
    uint8_t zero = 0;
};

struct S_FILE_INFO {
    // Check this before the other fields: a default record has media 0, which is also the value of
    // kMediaNetwork.
    uint32_t kind = kFileKindNone;
    uint32_t media = 0;
    uint64_t size = 0;
    S_FILE_DATE_TIME created;
    S_FILE_DATE_TIME written;
    S_FILE_DATE_TIME accessed;
    // The device path in the device code page.
    char path[kFilePathCapacity] = {};
};

// A file served by the caller's own routines instead of the file system. Each routine answers 0
// or a device result code.
struct S_FILE_CALLBACKS {
    int32_t mediaKind = 0;          // 0..2 fixed disk, 3 network, 4 CD-ROM
    uint64_t readFirst = 0;         // 0: the drive's chunk sizes
    uint64_t readNext = 0;
    uint64_t writeFirst = 0;
    uint64_t writeNext = 0;
    int32_t readSlices = 0;         // below 1: the drive's slice counts
    int32_t writeSlices = 0;
    // The handle stored here is the caller's own value, which the other routines take as their
    // first argument; it is not the handle that openWithCallbacks issues.
    int32_t (*open)(const char* path, uint32_t flags, uint64_t* handle, uint64_t userData) = nullptr;
    int32_t (*close)(uint64_t handle, uint64_t userData) = nullptr;
    // The return value carries only success or an error, so the bytes actually moved have to be
    // reported through countRead.
    int32_t (*read)(uint64_t handle, void* buffer, uint64_t count, uint64_t* countRead, uint64_t userData) = nullptr;
    int32_t (*write)(uint64_t handle, const void* buffer, uint64_t count, uint64_t* countWritten,
                     uint64_t userData) = nullptr;
    // The offset is unsigned, unlike the one of CFileDevice::seek, so it cannot express a backward
    // distance as a negative number.
    int32_t (*seek)(uint64_t handle, uint64_t offset, int32_t origin, uint64_t* position, uint64_t userData) = nullptr;
    int32_t (*getSize)(uint64_t handle, uint64_t* size, uint64_t userData) = nullptr;
    // The times are local, as everywhere in S_FILE_DATE_TIME; a source that keeps UTC has to
    // convert them first.
    int32_t (*getTimes)(uint64_t handle, S_FILE_DATE_TIME* created, S_FILE_DATE_TIME* written,
                        S_FILE_DATE_TIME* accessed, uint64_t userData) = nullptr;
    int32_t (*flush)(uint64_t handle, uint64_t userData) = nullptr;
};

} // namespace vxgl
