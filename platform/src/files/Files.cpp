// The Windows file calls over POSIX: drive letters to host folders, separators, case-insensitive
// fall-back lookup, positional transfers, errno to Windows error codes, file times and directory
// enumeration; plus the fault-injection hook tests install under the transfers.
//
// The calls that opening, reading and closing a file passes through are marked hot, like the file
// device's path above them, so that the linker keeps them in the same stretch of code.
#include "platform/files/FileFaults.h"
#include "platform/files/Files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "FileRefusals.h"
#include "HostPaths.h"

// One allocation per open file: the host path is stored right after the object (see
// newFileObject), since opening and closing small files is the loading path's common case.
struct platform::FileObject {
    int fd = -1;
    const char* hostPath = "";
};

struct platform::FindObject {
    std::string folder;
    std::vector<std::string> names;
    size_t next = 0;
};

namespace platform {

namespace {

thread_local uint32_t t_lastError = 0;
std::atomic<IFileFaultHook*> g_faultHook{nullptr};

// Seconds between 1601-01-01 and 1970-01-01.
constexpr int64_t kEpochDifferenceSeconds = 11644473600LL;
constexpr int64_t kFileTimeUnitsPerSecond = 10'000'000;
constexpr int kDriveCount = 26;

struct DriveMapping {
    std::string folder;
    uint32_t type = kDriveNoRootDir;
    bool mapped = false;
};

std::mutex g_driveMutex;
DriveMapping g_drives[kDriveCount];
bool g_drivesReady = false;

void ensureDrives() {
    if (!g_drivesReady) {
        DriveMapping& root = g_drives[kHostRootDrive - u'A'];
        root.folder = "";
        root.type = kDriveFixed;
        root.mapped = true;
        g_drivesReady = true;
    }
}

int driveIndex(char16_t letter) {
    if (letter >= u'a' && letter <= u'z')
        letter = char16_t(letter - u'a' + u'A');
    if (letter < u'A' || letter > u'Z')
        return -1;
    return letter - u'A';
}

bool fail(uint32_t error) {
    t_lastError = error;
    return false;
}

bool failErrno() {
    return fail(errorFromErrno(errno));
}

// ---- UTF-8 / UTF-16 ----

// Hands put the UTF-8 bytes of text (n units, or up to the terminator for -1); false on a lone
// surrogate.
template <typename Put>
bool encodeUtf8(const WCHAR* text, int n, Put&& put) {
    for (int i = 0; n < 0 ? text[i] != 0 : i < n; ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            const uint32_t low = (n < 0 || i + 1 < n) ? text[i + 1] : 0;
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
        if (c < 0x80) {
            put(char(c));
        } else if (c < 0x800) {
            put(char(0xC0 | (c >> 6)));
            put(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            put(char(0xE0 | (c >> 12)));
            put(char(0x80 | ((c >> 6) & 0x3F)));
            put(char(0x80 | (c & 0x3F)));
        } else {
            put(char(0xF0 | (c >> 18)));
            put(char(0x80 | ((c >> 12) & 0x3F)));
            put(char(0x80 | ((c >> 6) & 0x3F)));
            put(char(0x80 | (c & 0x3F)));
        }
    }
    return true;
}

// Appends the UTF-8 form of text (n units, or up to the terminator for -1); false on a lone
// surrogate.
bool appendUtf8(std::string& out, const WCHAR* text, int n) {
    return encodeUtf8(text, n, [&out](char c) { out.push_back(c); });
}

// Decodes one UTF-8 sequence at text[*i] (bounded by n); false on an invalid one.
bool decodeUtf8(const unsigned char* text, int n, int* i, uint32_t* code) {
    const unsigned char b = text[*i];
    int extra = 0;
    uint32_t c = 0;
    if (b < 0x80) {
        c = b;
    } else if ((b & 0xE0) == 0xC0) {
        extra = 1;
        c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2;
        c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3;
        c = b & 0x07;
    } else {
        return false;
    }
    if (*i + extra >= n)
        return false;
    for (int k = 1; k <= extra; ++k) {
        const unsigned char t = text[*i + k];
        if ((t & 0xC0) != 0x80)
            return false;
        c = (c << 6) | (t & 0x3F);
    }
    static constexpr uint32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
    if (c < kMinimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return false;
    *i += extra + 1;
    *code = c;
    return true;
}

bool toWide(const std::string& text, std::u16string& out) {
    out.clear();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const int n = int(text.size());
    for (int i = 0; i < n;) {
        uint32_t c = 0;
        if (!decodeUtf8(bytes, n, &i, &c))
            return false;
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(char16_t(0xD800 + (c >> 10)));
            out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(char16_t(c));
        }
    }
    return true;
}

bool isSeparator(char16_t c) {
    return c == u'\\' || c == u'/';
}

// ---- drive paths to host paths ----

// The host path of a drive path ("X:\a\b" or "X:" alone); relative paths stay relative to the
// host's current directory.
bool toHostPath(const WCHAR* path, std::string& out) {
    out.clear();
    if (path == nullptr || path[0] == 0)
        return fail(kErrorPathNotFound);
    if (isSeparator(path[0]) && isSeparator(path[1]))
        return fail(kErrorBadNetPath); // network names have no host folder here
    const WCHAR* rest = path;
    if (path[1] == u':') {
        const int index = driveIndex(path[0]);
        if (index < 0)
            return fail(kErrorInvalidName);
        {
            std::lock_guard lock(g_driveMutex);
            ensureDrives();
            if (!g_drives[index].mapped)
                return fail(kErrorPathNotFound);
            out = g_drives[index].folder;
        }
        rest = path + 2;
        if (rest[0] == 0) {
            if (out.empty())
                out = "/";
            return true;
        }
        if (!isSeparator(rest[0]))
            out.push_back('/');
    }
    std::string tail;
    if (!appendUtf8(tail, rest, -1))
        return fail(kErrorInvalidName);
    std::replace(tail.begin(), tail.end(), '\\', '/');
    out += tail;
    return true;
}

// toHostPath into a caller's buffer (with its terminator), for the opens of the loading path: no
// heap memory. Answers the length, or -1 with the error set as toHostPath sets it, or -2 when the
// path does not fit (the caller then takes toHostPath, which has no such limit).
[[gnu::hot]]
int toHostPathIn(const WCHAR* path, char* out, int capacity) {
    if (path == nullptr || path[0] == 0)
        return fail(kErrorPathNotFound), -1;
    if (isSeparator(path[0]) && isSeparator(path[1]))
        return fail(kErrorBadNetPath), -1;
    int length = 0;
    const WCHAR* rest = path;
    if (path[1] == u':') {
        const int index = driveIndex(path[0]);
        if (index < 0)
            return fail(kErrorInvalidName), -1;
        {
            std::lock_guard lock(g_driveMutex);
            ensureDrives();
            if (!g_drives[index].mapped)
                return fail(kErrorPathNotFound), -1;
            const std::string& folder = g_drives[index].folder;
            if (int(folder.size()) >= capacity)
                return -2;
            std::memcpy(out, folder.data(), folder.size());
            length = int(folder.size());
        }
        rest = path + 2;
        if (rest[0] == 0) {
            if (length == 0)
                out[length++] = '/';
            out[length] = 0;
            return length;
        }
        if (!isSeparator(rest[0])) {
            if (length + 1 >= capacity)
                return -2;
            out[length++] = '/';
        }
    }
    bool fits = true;
    const bool encoded = encodeUtf8(rest, -1, [&](char c) {
        if (length + 1 >= capacity) {
            fits = false;
            return;
        }
        out[length++] = c == '\\' ? '/' : c;
    });
    if (!encoded)
        return fail(kErrorInvalidName), -1;
    if (!fits)
        return -2;
    out[length] = 0;
    return length;
}

char foldAscii(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

bool equalsIgnoringCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != 0; ++i)
        if (foldAscii(a[i]) != foldAscii(b[i]))
            return false;
    return i == a.size() && b[i] == 0;
}

bool exists(const std::string& hostPath) {
    struct stat info;
    return ::lstat(hostPath.c_str(), &info) == 0;
}

// Rewrites the components of hostPath that miss exactly to the first entry of their folder that
// matches ignoring case (ASCII letters fold; other characters compare exactly). Components after
// the first that matches nothing are kept as given. True when the whole path now exists.
bool fixCase(std::string& hostPath) {
    if (hostPath.empty())
        return false;
    if (exists(hostPath))
        return true;
    const bool absolute = hostPath[0] == '/';
    const bool trailing = hostPath.back() == '/';
    std::vector<std::string> parts;
    for (size_t pos = 0; pos < hostPath.size();) {
        size_t end = hostPath.find('/', pos);
        if (end == std::string::npos)
            end = hostPath.size();
        if (end > pos)
            parts.push_back(hostPath.substr(pos, end - pos));
        pos = end + 1;
    }
    std::string built = absolute ? "" : ".";
    bool whole = true;
    for (std::string& part : parts) {
        if (whole && !exists(built + "/" + part)) {
            whole = false;
            if (DIR* dir = ::opendir(built.empty() ? "/" : built.c_str())) {
                while (dirent* entry = ::readdir(dir)) {
                    if (equalsIgnoringCase(part, entry->d_name)) {
                        part = entry->d_name;
                        whole = true;
                        break;
                    }
                }
                ::closedir(dir);
            }
        }
        built += "/" + part;
    }
    if (built.empty())
        built = "/";
    if (trailing && built.back() != '/')
        built.push_back('/');
    hostPath = built;
    return whole;
}

// ---- times ----

FILETIME fileTimeFromUnits(int64_t units) {
    FILETIME t;
    t.dwLowDateTime = uint32_t(uint64_t(units) & 0xFFFFFFFFu);
    t.dwHighDateTime = uint32_t(uint64_t(units) >> 32);
    return t;
}

int64_t unitsOf(const FILETIME& t) {
    return int64_t((uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}

FILETIME fileTimeFromTimespec(const timespec& ts) {
    return fileTimeFromUnits((int64_t(ts.tv_sec) + kEpochDifferenceSeconds) * kFileTimeUnitsPerSecond +
                             ts.tv_nsec / 100);
}

timespec timespecFromFileTime(const FILETIME& t) {
    const int64_t units = unitsOf(t);
    timespec ts;
    ts.tv_sec = time_t(units / kFileTimeUnitsPerSecond - kEpochDifferenceSeconds);
    ts.tv_nsec = long((units % kFileTimeUnitsPerSecond) * 100);
    return ts;
}

[[gnu::hot]]
void fillTimes(const struct stat& info, FILETIME* created, FILETIME* accessed, FILETIME* written) {
    // The host keeps no creation time in stat; the earlier of change and modification time is
    // the closest it has.
    const timespec& change = info.st_ctim;
    const timespec& modify = info.st_mtim;
    const bool changeFirst =
        change.tv_sec < modify.tv_sec || (change.tv_sec == modify.tv_sec && change.tv_nsec < modify.tv_nsec);
    if (created != nullptr)
        *created = fileTimeFromTimespec(changeFirst ? change : modify);
    if (accessed != nullptr)
        *accessed = fileTimeFromTimespec(info.st_atim);
    if (written != nullptr)
        *written = fileTimeFromTimespec(modify);
}

// ---- wildcard of the find calls ----

char16_t upper(char16_t c) {
    return (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c;
}

bool globMatch(const char16_t* pattern, const char16_t* name) {
    if (*pattern == 0)
        return *name == 0;
    if (*pattern == u'*') {
        for (const char16_t* rest = name;; ++rest) {
            if (globMatch(pattern + 1, rest))
                return true;
            if (*rest == 0)
                return false;
        }
    }
    if (*name == 0)
        return false;
    if (*pattern == u'?' || upper(*pattern) == upper(*name))
        return globMatch(pattern + 1, name + 1);
    return false;
}

bool fillFindData(const std::string& folder, const std::string& name, WIN32_FIND_DATAW* data) {
    std::u16string wide;
    if (!toWide(name, wide) || wide.size() >= size_t(kMaxPath))
        return false;
    struct stat info;
    const std::string full = folder == "/" ? "/" + name : folder + "/" + name;
    if (::stat(full.c_str(), &info) != 0)
        return false;
    *data = WIN32_FIND_DATAW();
    data->dwFileAttributes = S_ISDIR(info.st_mode) ? kFileAttributeDirectory : kFileAttributeNormal;
    if ((info.st_mode & S_IWUSR) == 0)
        data->dwFileAttributes |= kFileAttributeReadOnly;
    fillTimes(info, &data->ftCreationTime, &data->ftLastAccessTime, &data->ftLastWriteTime);
    data->fileSize = S_ISDIR(info.st_mode) ? 0 : uint64_t(info.st_size);
    std::copy(wide.begin(), wide.end(), data->cFileName);
    data->cFileName[wide.size()] = 0;
    return true;
}

bool nextFound(FindObject* find, WIN32_FIND_DATAW* data) {
    while (find->next < find->names.size()) {
        const std::string& name = find->names[find->next++];
        if (fillFindData(find->folder, name, data))
            return true;
    }
    return fail(kErrorNoMoreFiles);
}

} // namespace

bool hostPathOfDrivePath(const std::string& path, std::string& out) {
    out.clear();
    std::u16string wide;
    if (path.size() < 2 || path[1] != ':' || !toWide(path, wide) || !toHostPath(wide.c_str(), out)) {
        out.clear();
        return false;
    }
    fixCase(out);
    return true;
}

// ---- errors ----

uint32_t GetLastError() {
    return t_lastError;
}

void SetLastError(uint32_t error) {
    t_lastError = error;
}

uint32_t errorFromErrno(int hostError) {
    switch (hostError) {
    case 0:
        return kErrorSuccess;
    case ENOENT:
        return kErrorFileNotFound;
    case ENOTDIR:
        return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return kErrorAccessDenied;
    case EEXIST:
        return kErrorAlreadyExists;
    case EBADF:
        return kErrorInvalidHandle;
    case EMFILE:
    case ENFILE:
        return kErrorTooManyOpenFiles;
    case ENOMEM:
        return kErrorNotEnoughMemory;
    case ENOSPC:
    case EDQUOT:
        return kErrorDiskFull;
    case EINVAL:
        return kErrorInvalidParameter;
    case ENAMETOOLONG:
        return kErrorFilenameTooLong;
    case ENOTEMPTY:
        return kErrorDirNotEmpty;
    case EBUSY:
    case ETXTBSY:
        return kErrorSharingViolation;
    default:
        return kErrorGenFailure;
    }
}

// ---- code pages ----

int MultiByteToWideChar(uint32_t codePage, const char* source, int sourceLength, WCHAR* destination,
                        int destinationCapacity) {
    if ((codePage != kCodePageAnsi && codePage != kCodePageUtf8) || source == nullptr)
        return fail(kErrorInvalidParameter), 0;
    const bool withTerminator = sourceLength < 0;
    const int n = withTerminator ? int(std::strlen(source)) + 1 : sourceLength;
    const auto* bytes = reinterpret_cast<const unsigned char*>(source);
    int written = 0;
    for (int i = 0; i < n;) {
        // Paths are mostly ASCII: one unit per byte, without the sequence checks.
        if (bytes[i] < 0x80) {
            if (destinationCapacity > 0) {
                if (written + 1 > destinationCapacity)
                    return fail(kErrorInsufficientBuffer), 0;
                destination[written] = char16_t(bytes[i]);
            }
            ++written;
            ++i;
            continue;
        }
        uint32_t c = 0;
        if (!decodeUtf8(bytes, n, &i, &c))
            return fail(kErrorNoUnicodeTranslation), 0;
        const int units = c >= 0x10000 ? 2 : 1;
        if (destinationCapacity > 0) {
            if (written + units > destinationCapacity)
                return fail(kErrorInsufficientBuffer), 0;
            if (units == 2) {
                destination[written] = char16_t(0xD800 + ((c - 0x10000) >> 10));
                destination[written + 1] = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                destination[written] = char16_t(c);
            }
        }
        written += units;
    }
    return written;
}

int WideCharToMultiByte(uint32_t codePage, const WCHAR* source, int sourceLength, char* destination,
                        int destinationCapacity) {
    if ((codePage != kCodePageAnsi && codePage != kCodePageUtf8) || source == nullptr)
        return fail(kErrorInvalidParameter), 0;
    int n = sourceLength;
    if (n < 0) {
        n = 0;
        while (source[n] != 0)
            ++n;
        ++n;
    }
    std::string out;
    if (!appendUtf8(out, source, n))
        return fail(kErrorNoUnicodeTranslation), 0;
    if (destinationCapacity > 0) {
        if (int(out.size()) > destinationCapacity)
            return fail(kErrorInsufficientBuffer), 0;
        std::memcpy(destination, out.data(), out.size());
    }
    return int(out.size());
}

const char* CharNextA(const char* text) {
    if (text == nullptr || *text == 0)
        return text;
    const unsigned char b = static_cast<unsigned char>(*text);
    int step = 1;
    if ((b & 0xE0) == 0xC0)
        step = 2;
    else if ((b & 0xF0) == 0xE0)
        step = 3;
    else if ((b & 0xF8) == 0xF0)
        step = 4;
    for (int k = 1; k < step; ++k)
        if (text[k] == 0)
            return text + k;
    return text + step;
}

// ---- times ----

bool FileTimeToLocalFileTime(const FILETIME* universal, FILETIME* local) {
    if (universal == nullptr || local == nullptr)
        return fail(kErrorInvalidParameter);
    const time_t seconds = time_t(unitsOf(*universal) / kFileTimeUnitsPerSecond - kEpochDifferenceSeconds);
    tm parts{};
    if (::localtime_r(&seconds, &parts) == nullptr)
        return fail(kErrorInvalidParameter);
    *local = fileTimeFromUnits(unitsOf(*universal) + int64_t(parts.tm_gmtoff) * kFileTimeUnitsPerSecond);
    return true;
}

bool LocalFileTimeToFileTime(const FILETIME* local, FILETIME* universal) {
    if (universal == nullptr || local == nullptr)
        return fail(kErrorInvalidParameter);
    const int64_t units = unitsOf(*local);
    const time_t asIfUniversal = time_t(units / kFileTimeUnitsPerSecond - kEpochDifferenceSeconds);
    tm parts{};
    if (::gmtime_r(&asIfUniversal, &parts) == nullptr)
        return fail(kErrorInvalidParameter);
    parts.tm_isdst = -1;
    const time_t seconds = ::mktime(&parts);
    *universal = fileTimeFromUnits((int64_t(seconds) + kEpochDifferenceSeconds) * kFileTimeUnitsPerSecond +
                                   units % kFileTimeUnitsPerSecond);
    return true;
}

bool FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime) {
    if (fileTime == nullptr || systemTime == nullptr || unitsOf(*fileTime) < 0)
        return fail(kErrorInvalidParameter);
    const int64_t units = unitsOf(*fileTime);
    const time_t seconds = time_t(units / kFileTimeUnitsPerSecond - kEpochDifferenceSeconds);
    tm parts{};
    if (::gmtime_r(&seconds, &parts) == nullptr)
        return fail(kErrorInvalidParameter);
    systemTime->wYear = uint16_t(parts.tm_year + 1900);
    systemTime->wMonth = uint16_t(parts.tm_mon + 1);
    systemTime->wDayOfWeek = uint16_t(parts.tm_wday);
    systemTime->wDay = uint16_t(parts.tm_mday);
    systemTime->wHour = uint16_t(parts.tm_hour);
    systemTime->wMinute = uint16_t(parts.tm_min);
    systemTime->wSecond = uint16_t(parts.tm_sec);
    systemTime->wMilliseconds = uint16_t((units % kFileTimeUnitsPerSecond) / 10000);
    return true;
}

bool SystemTimeToFileTime(const SYSTEMTIME* systemTime, FILETIME* fileTime) {
    if (systemTime == nullptr || fileTime == nullptr)
        return fail(kErrorInvalidParameter);
    const SYSTEMTIME& s = *systemTime;
    if (s.wYear < 1601 || s.wYear > 30827 || s.wMonth < 1 || s.wMonth > 12 || s.wDay < 1 || s.wDay > 31 ||
        s.wHour > 23 || s.wMinute > 59 || s.wSecond > 59 || s.wMilliseconds > 999)
        return fail(kErrorInvalidParameter);
    tm parts{};
    parts.tm_year = s.wYear - 1900;
    parts.tm_mon = s.wMonth - 1;
    parts.tm_mday = s.wDay;
    parts.tm_hour = s.wHour;
    parts.tm_min = s.wMinute;
    parts.tm_sec = s.wSecond;
    const time_t seconds = ::timegm(&parts);
    if (parts.tm_mday != s.wDay) // a day past the month's end rolled over
        return fail(kErrorInvalidParameter);
    *fileTime = fileTimeFromUnits((int64_t(seconds) + kEpochDifferenceSeconds) * kFileTimeUnitsPerSecond +
                                  int64_t(s.wMilliseconds) * 10000);
    return true;
}

// ---- drives and the current directory ----

uint32_t GetDriveTypeW(const WCHAR* rootPath) {
    if (rootPath == nullptr || rootPath[0] == 0 || rootPath[1] != u':')
        return kDriveNoRootDir;
    const int index = driveIndex(rootPath[0]);
    if (index < 0)
        return kDriveNoRootDir;
    std::lock_guard lock(g_driveMutex);
    ensureDrives();
    return g_drives[index].mapped ? g_drives[index].type : kDriveNoRootDir;
}

bool mapDriveLetter(char16_t letter, const char* hostFolder, uint32_t driveType) {
    const int index = driveIndex(letter);
    if (index < 0 || index == kHostRootDrive - u'A')
        return false;
    std::lock_guard lock(g_driveMutex);
    ensureDrives();
    DriveMapping& drive = g_drives[index];
    if (hostFolder == nullptr) {
        drive = DriveMapping();
        return true;
    }
    drive.folder = hostFolder;
    while (drive.folder.size() > 1 && drive.folder.back() == '/')
        drive.folder.pop_back();
    drive.type = driveType;
    drive.mapped = true;
    return true;
}

uint32_t GetCurrentDirectoryW(uint32_t bufferLength, WCHAR* buffer) {
    char host[4096];
    if (::getcwd(host, sizeof host) == nullptr)
        return failErrno(), 0;
    std::u16string wide;
    if (!toWide(host, wide))
        return fail(kErrorNoUnicodeTranslation), 0;
    std::u16string path = u"Z:";
    path += wide == u"/" ? u"\\" : wide;
    std::replace(path.begin(), path.end(), u'/', u'\\');
    if (buffer == nullptr || path.size() + 1 > bufferLength)
        return uint32_t(path.size() + 1);
    std::copy(path.begin(), path.end(), buffer);
    buffer[path.size()] = 0;
    return uint32_t(path.size());
}

WCHAR* _wfullpath(WCHAR* absolute, const WCHAR* path, int size) {
    if (absolute == nullptr || path == nullptr || size <= 0)
        return nullptr;
    std::u16string combined;
    WCHAR current[4096];
    if (path[0] != 0 && path[1] == u':') {
        combined.assign(path, path + 2);
        combined += u'\\';
        combined += path + 2;
    } else {
        if (GetCurrentDirectoryW(4096, current) == 0)
            return nullptr;
        if (isSeparator(path[0])) {
            combined.assign(current, current + 2);
            combined += path;
        } else {
            combined = current;
            combined += u'\\';
            combined += path;
        }
    }
    // Keep the drive, then rebuild the segments without "." and "..".
    std::u16string result = combined.substr(0, 2);
    std::vector<std::u16string> segments;
    size_t pos = 2;
    while (pos < combined.size()) {
        while (pos < combined.size() && isSeparator(combined[pos]))
            ++pos;
        size_t end = pos;
        while (end < combined.size() && !isSeparator(combined[end]))
            ++end;
        std::u16string segment = combined.substr(pos, end - pos);
        if (segment == u"..") {
            if (!segments.empty())
                segments.pop_back();
        } else if (!segment.empty() && segment != u".") {
            segments.push_back(segment);
        }
        pos = end;
    }
    for (const std::u16string& segment : segments)
        result += u"\\" + segment;
    if (segments.empty() || (!combined.empty() && isSeparator(combined.back()) && result.size() > 2))
        result += u"\\";
    if (int(result.size()) + 1 > size)
        return nullptr;
    std::copy(result.begin(), result.end(), absolute);
    absolute[result.size()] = 0;
    return absolute;
}

// ---- files ----

namespace {

// Room for a host path built on the stack; longer ones take a string.
constexpr int kHostPathBytes = 1024;

[[gnu::hot]]
FileObject* newFileObject(int fd, const char* hostPath, size_t length) {
    void* memory = ::operator new(sizeof(FileObject) + length + 1);
    auto* file = new (memory) FileObject;
    char* path = reinterpret_cast<char*>(file + 1);
    std::memcpy(path, hostPath, length + 1);
    file->fd = fd;
    file->hostPath = path;
    return file;
}

[[gnu::hot]]
void deleteFileObject(FileObject* file) {
    file->~FileObject();
    ::operator delete(file);
}

// A file is a regular file; only a write may go to a character device (such as /dev/null). A
// named pipe, a socket or a device read (such as /dev/zero) would be waited on or read without
// end, and the positional transfers cannot go to a pipe or a socket at all, so they are refused
// as a folder is.
bool refusedKind(mode_t mode, bool read) {
    return !S_ISREG(mode) && !S_ISDIR(mode) && (read || !S_ISCHR(mode));
}

const char* notRegularReason(mode_t mode) {
    if (S_ISFIFO(mode))
        return "it is a named pipe, not a regular file";
    if (S_ISSOCK(mode))
        return "it is a socket, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "it is a device, not a regular file";
    return "it is not a regular file";
}

} // namespace

// One line on standard error for each path refused, even when the debug output is off: the
// player put something there that the game cannot read. Later refusals of the same path stay
// quiet (the game may ask for a file more than once). The paths said are remembered by a hash in
// a fixed table: a block of the heap would outlive the framework heap that served it.
void reportNotRegularFile(const char* hostPath, mode_t mode) {
    constexpr size_t kRememberedPaths = 64;
    static std::mutex mutex;
    static uint64_t reported[kRememberedPaths];
    static size_t reportedCount = 0;
    uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (const char* c = hostPath; *c != '\0'; ++c)
        hash = (hash ^ uint8_t(*c)) * 1099511628211ull;
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (std::find(reported, reported + reportedCount, hash) != reported + reportedCount)
            return;
        if (reportedCount < kRememberedPaths)
            reported[reportedCount++] = hash;
    }
    std::fprintf(stderr, "nerith: the file %s is not opened (%s)\n", hostPath, notRegularReason(mode));
}

FileHandle CreateFileW(const WCHAR* path, uint32_t access, uint32_t shareMode, uint32_t creation,
                       uint32_t attributes) {
    return CreateFileW(path, access, shareMode, creation, attributes, nullptr);
}

[[gnu::hot]]
FileHandle CreateFileW(const WCHAR* path, uint32_t access, uint32_t shareMode, uint32_t creation,
                       uint32_t attributes, BY_HANDLE_FILE_INFORMATION* opened) {
    // The common open needs no heap memory for its path: it is built on the stack, and only a
    // path too long for that, or a miss that needs the case fixed, goes through a string.
    char direct[kHostPathBytes];
    std::string host;
    const char* hostPath = direct;
    size_t hostLength = 0;
    if (const int length = toHostPathIn(path, direct, kHostPathBytes); length == -1) {
        return kInvalidFileHandle;
    } else if (length < 0) {
        if (!toHostPath(path, host))
            return kInvalidFileHandle;
        hostPath = host.c_str();
        hostLength = host.size();
    } else {
        hostLength = size_t(length);
    }
    int flags = O_CLOEXEC;
    const bool read = (access & kGenericRead) != 0;
    const bool write = (access & kGenericWrite) != 0;
    if (read && write)
        flags |= O_RDWR;
    else if (write)
        flags |= O_WRONLY;
    else if (read)
        flags |= O_RDONLY;
    else
        return fail(kErrorInvalidParameter), kInvalidFileHandle;
    switch (creation) {
    case kCreateNew:
        flags |= O_CREAT | O_EXCL;
        break;
    case kCreateAlways:
        flags |= O_CREAT | O_TRUNC;
        break;
    case kOpenExisting:
        break;
    case kOpenAlways:
        flags |= O_CREAT;
        break;
    default:
        return fail(kErrorInvalidParameter), kInvalidFileHandle;
    }
    // Creating calls resolve the case first so an existing file of another case is reused as
    // Windows would; opening tries the exact name first since that is the common case.
    auto fixedCase = [&]() {
        if (hostPath == direct) {
            host = direct;
            hostPath = host.c_str();
        }
        const bool whole = fixCase(host);
        hostPath = host.c_str();
        hostLength = host.size();
        return whole;
    };
    if ((flags & O_CREAT) != 0)
        fixedCase();
    const mode_t mode = (attributes & kFileAttributeReadOnly) != 0 ? 0444 : 0666;
    // Opened without waiting: the open of a named pipe waits for its other end, for ever when
    // there is none (a pipe opened for writing with no reader fails at once instead).
    int fd = ::open(hostPath, flags | O_NONBLOCK, mode);
    if (fd < 0 && errno == ENOENT && (flags & O_CREAT) == 0 && fixedCase())
        fd = ::open(hostPath, flags | O_NONBLOCK, mode);
    if (fd < 0 && errno == ENXIO) {
        // A pipe with no reader, or a socket: refused below as when it opens.
        const int error = errno;
        struct stat info;
        if (::stat(hostPath, &info) == 0 && refusedKind(info.st_mode, read)) {
            reportNotRegularFile(hostPath, info.st_mode);
            return fail(kErrorAccessDenied), kInvalidFileHandle;
        }
        errno = error;
    }
    if (fd < 0)
        return failErrno(), kInvalidFileHandle;
    struct stat info;
    const bool known = ::fstat(fd, &info) == 0;
    if (known && S_ISDIR(info.st_mode)) {
        ::close(fd);
        return fail(kErrorAccessDenied), kInvalidFileHandle;
    }
    if (known && refusedKind(info.st_mode, read)) {
        reportNotRegularFile(hostPath, info.st_mode);
        ::close(fd);
        return fail(kErrorAccessDenied), kInvalidFileHandle;
    }
    // The transfers wait as usual.
    if (::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        failErrno();
        ::close(fd);
        return kInvalidFileHandle;
    }
    if (opened != nullptr) {
        if (!known) {
            failErrno();
            ::close(fd);
            return kInvalidFileHandle;
        }
        fillTimes(info, &opened->ftCreationTime, &opened->ftLastAccessTime, &opened->ftLastWriteTime);
        opened->fileSize = uint64_t(info.st_size);
    }
    FileObject* file = newFileObject(fd, hostPath, hostLength);
    t_lastError = kErrorSuccess;
    return file;
}

[[gnu::hot]]
bool CloseFileHandle(FileHandle file) {
    if (file == nullptr || file == kInvalidFileHandle)
        return fail(kErrorInvalidHandle);
    const int result = ::close(file->fd);
    deleteFileObject(file);
    return result == 0 ? true : failErrno();
}

[[gnu::hot]]
bool ReadFile(FileHandle file, void* buffer, uint32_t count, uint32_t* transferred, OVERLAPPED* overlapped) {
    if (transferred != nullptr)
        *transferred = 0;
    if (file == nullptr || file == kInvalidFileHandle)
        return fail(kErrorInvalidHandle);
    const uint64_t offset = overlapped != nullptr ? overlapped->offset : 0;
    if (IFileFaultHook* hook = g_faultHook.load(std::memory_order_acquire)) {
        if (const uint32_t error = hook->beforeTransfer(false, file->hostPath, offset, &count))
            return fail(error);
    }
    auto* bytes = static_cast<unsigned char*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(file->fd, bytes + done, count - done, off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failErrno();
        }
        if (n == 0)
            break;
        done += uint32_t(n);
    }
    if (transferred != nullptr)
        *transferred = done;
    return true;
}

bool WriteFile(FileHandle file, const void* buffer, uint32_t count, uint32_t* transferred,
               OVERLAPPED* overlapped) {
    if (transferred != nullptr)
        *transferred = 0;
    if (file == nullptr || file == kInvalidFileHandle)
        return fail(kErrorInvalidHandle);
    const uint64_t offset = overlapped != nullptr ? overlapped->offset : 0;
    if (IFileFaultHook* hook = g_faultHook.load(std::memory_order_acquire)) {
        if (const uint32_t error = hook->beforeTransfer(true, file->hostPath, offset, &count))
            return fail(error);
    }
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        const ssize_t n = ::pwrite(file->fd, bytes + done, count - done, off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failErrno();
        }
        done += uint32_t(n);
    }
    if (transferred != nullptr)
        *transferred = done;
    return true;
}

bool GetFileSizeEx(FileHandle file, int64_t* size) {
    if (file == nullptr || file == kInvalidFileHandle || size == nullptr)
        return fail(kErrorInvalidHandle);
    struct stat info;
    if (::fstat(file->fd, &info) != 0)
        return failErrno();
    *size = int64_t(info.st_size);
    return true;
}

bool GetFileTime(FileHandle file, FILETIME* created, FILETIME* accessed, FILETIME* written) {
    if (file == nullptr || file == kInvalidFileHandle)
        return fail(kErrorInvalidHandle);
    struct stat info;
    if (::fstat(file->fd, &info) != 0)
        return failErrno();
    fillTimes(info, created, accessed, written);
    return true;
}

bool SetFileTime(FileHandle file, const FILETIME* created, const FILETIME* accessed, const FILETIME* written) {
    if (file == nullptr || file == kInvalidFileHandle)
        return fail(kErrorInvalidHandle);
    timespec times[2];
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_nsec = UTIME_OMIT;
    times[0].tv_sec = times[1].tv_sec = 0;
    if (accessed != nullptr)
        times[0] = timespecFromFileTime(*accessed);
    if (written != nullptr)
        times[1] = timespecFromFileTime(*written);
    if (::futimens(file->fd, times) != 0)
        return failErrno();
    return true;
}

bool FlushFileBuffers(FileHandle file) {
    if (file == nullptr || file == kInvalidFileHandle)
        return fail(kErrorInvalidHandle);
    if (IFileFaultHook* hook = g_faultHook.load(std::memory_order_acquire)) {
        if (const uint32_t error = hook->beforeOperation(FileOperation::Flush, file->hostPath))
            return fail(error);
    }
    return ::fsync(file->fd) == 0 ? true : failErrno();
}

uint32_t GetFileAttributesW(const WCHAR* path) {
    std::string host;
    if (!toHostPath(path, host))
        return kInvalidFileAttributes;
    struct stat info;
    if (::stat(host.c_str(), &info) != 0) {
        if (errno != ENOENT || !fixCase(host) || ::stat(host.c_str(), &info) != 0)
            return failErrno(), kInvalidFileAttributes;
    }
    uint32_t attributes = S_ISDIR(info.st_mode)   ? kFileAttributeDirectory
                          : S_ISREG(info.st_mode) ? kFileAttributeNormal
                                                  : kFileAttributeDevice;
    // Whoever asks is about to treat it as a file: the player hears once what is in the way.
    if (attributes == kFileAttributeDevice)
        reportNotRegularFile(host.c_str(), info.st_mode);
    if ((info.st_mode & S_IWUSR) == 0)
        attributes |= kFileAttributeReadOnly;
    return attributes;
}

bool CreateDirectoryW(const WCHAR* path) {
    std::string host;
    if (!toHostPath(path, host))
        return false;
    fixCase(host);
    return ::mkdir(host.c_str(), 0777) == 0 ? true : failErrno();
}

bool RemoveDirectoryW(const WCHAR* path) {
    std::string host;
    if (!toHostPath(path, host))
        return false;
    if (::rmdir(host.c_str()) == 0)
        return true;
    if (errno == ENOENT && fixCase(host) && ::rmdir(host.c_str()) == 0)
        return true;
    return failErrno();
}

bool DeleteFileW(const WCHAR* path) {
    std::string host;
    if (!toHostPath(path, host))
        return false;
    struct stat info;
    if (::lstat(host.c_str(), &info) != 0 && (errno != ENOENT || !fixCase(host)))
        return failErrno();
    if (::lstat(host.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return fail(kErrorAccessDenied);
    return ::unlink(host.c_str()) == 0 ? true : failErrno();
}

namespace {

// Flushes the folder that holds hostPath, so a rename or creation in it is on the disk.
bool flushParentFolder(const std::string& hostPath) {
    const size_t slash = hostPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : hostPath.substr(0, slash));
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return failErrno();
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL; // some file systems cannot flush folders
    const int savedErrno = errno;
    ::close(fd);
    if (!ok) {
        errno = savedErrno;
        return failErrno();
    }
    return true;
}

bool moveFile(const WCHAR* from, const WCHAR* to, uint32_t flags) {
    const bool replace = (flags & kMoveFileReplaceExisting) != 0;
    std::string source;
    std::string target;
    if (!toHostPath(from, source) || !toHostPath(to, target))
        return false;
    if (!fixCase(source))
        return fail(kErrorFileNotFound);
    // An existing target of another case is the one found (and, when allowed, replaced).
    if (fixCase(target) && !replace)
        return fail(kErrorAlreadyExists);
    struct stat info;
    if (replace && ((::stat(source.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) ||
                    (::stat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode))))
        return fail(kErrorAccessDenied);
    if (IFileFaultHook* hook = g_faultHook.load(std::memory_order_acquire)) {
        if (const uint32_t error = hook->beforeOperation(FileOperation::Move, target.c_str()))
            return fail(error);
    }
    // Without replacing, a target made meanwhile is refused too.
    const int moved = replace ? ::rename(source.c_str(), target.c_str())
                              : ::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
    if (moved != 0)
        return failErrno();
    return (flags & kMoveFileWriteThrough) == 0 || flushParentFolder(target);
}

} // namespace

bool MoveFileW(const WCHAR* from, const WCHAR* to) { return moveFile(from, to, 0); }

bool MoveFileExW(const WCHAR* from, const WCHAR* to, uint32_t flags) { return moveFile(from, to, flags); }

uint32_t SHCreateDirectoryExW(const WCHAR* path) {
    std::string host;
    if (!toHostPath(path, host))
        return t_lastError;
    while (host.size() > 1 && host.back() == '/')
        host.pop_back();
    struct stat info;
    if (::stat(host.c_str(), &info) == 0 || (fixCase(host) && ::stat(host.c_str(), &info) == 0))
        return S_ISDIR(info.st_mode) ? kErrorAlreadyExists : kErrorFileExists;
    // Create each missing component in turn, reusing existing ones of another case.
    size_t position = 0;
    while (position != std::string::npos) {
        position = host.find('/', position + 1);
        std::string part = host.substr(0, position);
        if (::stat(part.c_str(), &info) == 0 || (fixCase(part) && ::stat(part.c_str(), &info) == 0)) {
            if (!S_ISDIR(info.st_mode))
                return kErrorPathNotFound;
            if (position != std::string::npos)
                host.replace(0, position, part); // keep the case found on the disk
            continue;
        }
        if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return errorFromErrno(errno);
    }
    return kErrorSuccess;
}

// ---- directory enumeration ----

FindHandle FindFirstFileW(const WCHAR* pattern, WIN32_FIND_DATAW* data) {
    if (pattern == nullptr || data == nullptr)
        return fail(kErrorInvalidParameter), kInvalidFindHandle;
    std::u16string text(pattern);
    size_t split = text.find_last_of(u"\\/");
    std::u16string namePattern;
    std::u16string folderPart;
    if (split == std::u16string::npos) {
        if (text.size() >= 2 && text[1] == u':') {
            folderPart = text.substr(0, 2);
            namePattern = text.substr(2);
        } else {
            folderPart = u".";
            namePattern = text;
        }
    } else {
        folderPart = text.substr(0, split + 1);
        namePattern = text.substr(split + 1);
    }
    if (namePattern.empty())
        return fail(kErrorFileNotFound), kInvalidFindHandle;
    if (namePattern == u"*.*")
        namePattern = u"*";
    std::string folder;
    if (!toHostPath(folderPart.c_str(), folder))
        return kInvalidFindHandle;
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr && errno == ENOENT && fixCase(folder))
        dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return fail(errno == ENOENT ? kErrorPathNotFound : errorFromErrno(errno)), kInvalidFindHandle;
    auto* find = new FindObject;
    find->folder = folder;
    std::u16string wide;
    while (dirent* entry = ::readdir(dir)) {
        if (toWide(entry->d_name, wide) && globMatch(namePattern.c_str(), wide.c_str()))
            find->names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    std::sort(find->names.begin(), find->names.end());
    if (!nextFound(find, data)) {
        delete find;
        return fail(kErrorFileNotFound), kInvalidFindHandle;
    }
    t_lastError = kErrorSuccess;
    return find;
}

bool FindNextFileW(FindHandle find, WIN32_FIND_DATAW* data) {
    if (find == nullptr || find == kInvalidFindHandle || data == nullptr)
        return fail(kErrorInvalidHandle);
    return nextFound(find, data);
}

bool FindClose(FindHandle find) {
    if (find == nullptr || find == kInvalidFindHandle)
        return fail(kErrorInvalidHandle);
    delete find;
    return true;
}

// ---- fault injection ----

void setFileFaultHook(IFileFaultHook* hook) {
    g_faultHook.store(hook, std::memory_order_release);
}

} // namespace platform
