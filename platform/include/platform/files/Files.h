// The file calls the engine's file device was written against, served from the host file system
// the way a Windows compatibility layer does it: drive letters name host folders (Z: is the host
// root), "\" and "/" both separate, a name that misses exactly is looked up again ignoring case
// (data trees copied from Windows are mixed case while the game asks in lower case), reads and
// writes carry their file offset, and host errors come back as Windows error codes through
// GetLastError.
//
// Wide text is UTF-16 (char16_t): the device's buffers are counted in 16-bit units and its text
// routines step over surrogate pairs, so keeping that unit keeps every length limit and character
// rule exactly as the device defines them. Host names are UTF-8 and converted at this layer only.
#pragma once

#include <cstdint>

#include "platform/files/ErrorCodes.h"

namespace platform {

using WCHAR = char16_t;

// Path buffers of the host's classic limit.
constexpr int kMaxPath = 260;

// Windows error codes: platform/files/ErrorCodes.h.

uint32_t GetLastError();
void SetLastError(uint32_t error);
// The Windows error code of a host errno value.
uint32_t errorFromErrno(int hostError);

// ---- code pages ----
constexpr uint32_t kCodePageAnsi = 0;
constexpr uint32_t kCodePageUtf8 = 65001;

// Strict conversions (invalid input fails with kErrorNoUnicodeTranslation, a full destination
// with kErrorInsufficientBuffer). sourceLength -1 converts through the terminator, which is
// counted in the result. A destination capacity of 0 asks for the length only. Answer 0 on
// failure.
int MultiByteToWideChar(uint32_t codePage, const char* source, int sourceLength, WCHAR* destination,
                        int destinationCapacity);
int WideCharToMultiByte(uint32_t codePage, const WCHAR* source, int sourceLength, char* destination,
                        int destinationCapacity);
// The next character of a narrow text in the ANSI page (UTF-8 here): past one whole sequence;
// at the terminator the text itself.
const char* CharNextA(const char* text);

// ---- times ----
// 100-nanosecond intervals since 1601-01-01.
struct FILETIME {
    uint32_t dwLowDateTime = 0;
    uint32_t dwHighDateTime = 0;
};
struct SYSTEMTIME {
    uint16_t wYear = 0;
    uint16_t wMonth = 0;
    uint16_t wDayOfWeek = 0;
    uint16_t wDay = 0;
    uint16_t wHour = 0;
    uint16_t wMinute = 0;
    uint16_t wSecond = 0;
    uint16_t wMilliseconds = 0;
};
bool FileTimeToLocalFileTime(const FILETIME* universal, FILETIME* local);
bool LocalFileTimeToFileTime(const FILETIME* local, FILETIME* universal);
bool FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime);
bool SystemTimeToFileTime(const SYSTEMTIME* systemTime, FILETIME* fileTime);

// ---- drives ----
constexpr uint32_t kDriveUnknown = 0;
constexpr uint32_t kDriveNoRootDir = 1;
constexpr uint32_t kDriveRemovable = 2;
constexpr uint32_t kDriveFixed = 3;
constexpr uint32_t kDriveRemote = 4;
constexpr uint32_t kDriveCdrom = 5;
constexpr uint32_t kDriveRamdisk = 6;
// The drive letter that stands for the host root.
constexpr char16_t kHostRootDrive = u'Z';

// The type of the drive a root such as "C:\" names; kDriveNoRootDir for a letter with no folder.
uint32_t GetDriveTypeW(const WCHAR* rootPath);
// Lets a drive letter stand for a host folder with a given type (tests use this for optical and
// network drives). A null folder removes the letter; Z: cannot be changed. False for a bad letter.
bool mapDriveLetter(char16_t letter, const char* hostFolder, uint32_t driveType);

// The process's current directory as a drive path (Z:\...); answers its length, or the size
// needed with the terminator when the buffer is too small, 0 on failure.
uint32_t GetCurrentDirectoryW(uint32_t bufferLength, WCHAR* buffer);
// Makes path absolute against the current directory and removes "." and ".." segments; null
// when it does not fit size characters.
WCHAR* _wfullpath(WCHAR* absolute, const WCHAR* path, int size);

// ---- files ----
struct FileObject;
using FileHandle = FileObject*;
inline FileHandle const kInvalidFileHandle = reinterpret_cast<FileHandle>(~uintptr_t(0));

constexpr uint32_t kGenericRead = 0x80000000u;
constexpr uint32_t kGenericWrite = 0x40000000u;
constexpr uint32_t kFileShareRead = 1;
constexpr uint32_t kFileShareWrite = 2;
constexpr uint32_t kCreateNew = 1;
constexpr uint32_t kCreateAlways = 2;
constexpr uint32_t kOpenExisting = 3;
constexpr uint32_t kOpenAlways = 4;
constexpr uint32_t kFileAttributeReadOnly = 0x01;
constexpr uint32_t kFileAttributeDirectory = 0x10;
// Neither a file nor a folder (a named pipe, a socket, a device): nothing a file call can read.
constexpr uint32_t kFileAttributeDevice = 0x40;
constexpr uint32_t kFileAttributeNormal = 0x80;
constexpr uint32_t kInvalidFileAttributes = 0xFFFFFFFFu;

// The file offset of a positional transfer.
struct OVERLAPPED {
    uint64_t offset = 0;
};

// kInvalidFileHandle on failure. Sharing is not enforced by the host; it is accepted and ignored.
// The open never waits: what is not a regular file is refused with kErrorAccessDenied, as a folder
// is (a named pipe, a socket, a device; only a write may go to a character device such as
// /dev/null), and one line on standard error names it the first time.
FileHandle CreateFileW(const WCHAR* path, uint32_t access, uint32_t shareMode, uint32_t creation,
                       uint32_t attributes);
bool CloseFileHandle(FileHandle file);
// Transfers at overlapped->offset (or at the start without one); no file pointer is used, so
// several threads may share one handle. A read past the end moves fewer bytes and succeeds.
bool ReadFile(FileHandle file, void* buffer, uint32_t count, uint32_t* transferred, OVERLAPPED* overlapped);
bool WriteFile(FileHandle file, const void* buffer, uint32_t count, uint32_t* transferred,
               OVERLAPPED* overlapped);
bool GetFileSizeEx(FileHandle file, int64_t* size);
bool GetFileTime(FileHandle file, FILETIME* created, FILETIME* accessed, FILETIME* written);
// Size and times of an open file from one query of the host.
struct BY_HANDLE_FILE_INFORMATION {
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    uint64_t fileSize = 0;
};
// CreateFileW that also answers the opened file's size and times, from the same host query that
// refuses folders: one query where opening and asking would make two.
FileHandle CreateFileW(const WCHAR* path, uint32_t access, uint32_t shareMode, uint32_t creation,
                       uint32_t attributes, BY_HANDLE_FILE_INFORMATION* opened);
// Last access and last write are set; the host keeps no settable creation time, so a given
// creation time is accepted and not stored.
bool SetFileTime(FileHandle file, const FILETIME* created, const FILETIME* accessed, const FILETIME* written);
bool FlushFileBuffers(FileHandle file);

uint32_t GetFileAttributesW(const WCHAR* path);
bool CreateDirectoryW(const WCHAR* path);
bool RemoveDirectoryW(const WCHAR* path);
bool DeleteFileW(const WCHAR* path);
// Fails with kErrorAlreadyExists when the target exists.
bool MoveFileW(const WCHAR* from, const WCHAR* to);
// MoveFileExW flags: replace an existing target (atomically: readers see the old or the new
// file), and return only once the move is on the disk (the folder is flushed).
constexpr uint32_t kMoveFileReplaceExisting = 0x1;
constexpr uint32_t kMoveFileWriteThrough = 0x8;
// Without kMoveFileReplaceExisting it behaves as MoveFileW. A folder cannot be moved over a file.
bool MoveFileExW(const WCHAR* from, const WCHAR* to, uint32_t flags);
// The shell's folder creation: makes the folder and its missing parents. Answers kErrorSuccess,
// kErrorAlreadyExists when the folder was there already, or the error that stopped it.
uint32_t SHCreateDirectoryExW(const WCHAR* path);

// ---- directory enumeration ----
struct WIN32_FIND_DATAW {
    uint32_t dwFileAttributes = 0;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    uint64_t fileSize = 0;
    WCHAR cFileName[kMaxPath] = {};
};
struct FindObject;
using FindHandle = FindObject*;
inline FindHandle const kInvalidFindHandle = reinterpret_cast<FindHandle>(~uintptr_t(0));

// Lists the folder of pattern whose names match its last component ("*" any run, "?" any one
// character, case ignored; "*.*" is "*"), "." and ".." included, in name order.
// kErrorFileNotFound when nothing matches; FindNextFileW reports kErrorNoMoreFiles at the end.
FindHandle FindFirstFileW(const WCHAR* pattern, WIN32_FIND_DATAW* data);
bool FindNextFileW(FindHandle find, WIN32_FIND_DATAW* data);
bool FindClose(FindHandle find);

} // namespace platform
