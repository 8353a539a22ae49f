// Durable writes and exact reads of save files over the platform file calls.
#include "save/saveload/SaveFileIo.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/files/Files.h"
#include "vxgl/system/Log.h"

namespace {

// Writes a save under a temporary name, forces it to disk and only then moves it onto the real
// name, so an interrupted save leaves the earlier file in place. Reads fill a buffer the caller
// owns and tolerate files shorter or longer than asked. Both run through one transfer loop, and
// their failures go through one reporter that logs them and keeps a short text for later notices.
// Stamps capture a file's size, time and a hash, so that a later stamp can show whether it
// changed.
constexpr const char* kSaveFileIoLogTag = "save";

// A UTF-16 unit needs at most three UTF-8 bytes, so 5 units get 16 bytes with the terminator. The
// length of -1 makes the conversion count that terminator, which the final resize drops; a failed
// conversion gives an empty string.
std::string narrow(const std::u16string& text) {
    std::string out(text.size() * 3 + 1, '\0');
    const int n = platform::WideCharToMultiByte(platform::kCodePageUtf8, text.c_str(), -1, out.data(), int(out.size()));
    out.resize(n > 0 ? size_t(n - 1) : 0);
    return out;
}

// The last failure's text, in place: a string kept until the process ends would hold a block of
// whichever heap served it.
char g_lastProblem[256] = {};

// Call this directly after the failing platform call: the error code is read first, before
// conversion or logging can replace it. The log line names the path, while the kept text leaves it
// out.
void reportFailure(const char* what, const std::u16string& path) {
    const uint32_t error = platform::GetLastError();
    const std::string reason = platform::describeError(error);
    vxgl::logPrint(vxgl::kLogLevelWarn1F, false, __FILE__, __LINE__, kSaveFileIoLogTag, "%s failed for %s: %s\n", what,
                   narrow(path).c_str(), reason.c_str());
    std::snprintf(g_lastProblem, sizeof g_lastProblem, "%s failed: %s", what, reason.c_str());
}

// Moves all size bytes; a transfer that moves nothing or fails stops it.
template <class Transfer>
bool transferAll(platform::FileHandle file, uint32_t size, Transfer transfer) {
    // The structure carries the file position, so partial transfers continue where they ended:
    // with size 10 and 4 bytes moved, the next call asks for 6 at offset 4. Size 0 makes no call
    // and succeeds.
    platform::OVERLAPPED at;
    while (at.offset < size) {
        uint32_t moved = 0;
        const uint32_t rest = size - uint32_t(at.offset);
        // A count above the request also fails, so success means exactly size bytes were moved.
        if (!transfer(file, uint32_t(at.offset), rest, &moved, &at) || moved == 0 || moved > rest)
            return false;
        at.offset += moved;
    }
    return true;
}

} // namespace

bool createSaveFolder(const std::u16string& folder) {
    const uint32_t result = platform::SHCreateDirectoryExW(folder.c_str());
    if (result == platform::kErrorSuccess || result == platform::kErrorAlreadyExists)
        return true;
    // The folder call returns its error instead of setting it, so it is stored where reportFailure
    // looks.
    platform::SetLastError(result);
    reportFailure("creating the save folder", folder);
    return false;
}

// Returns true only once the new content stands under path. With replace false, a file already
// there is left alone and reported through existed alone, without a log line or a new problem
// text.
bool writeFileDurably(const std::u16string& path, const uint8_t* data, uint32_t size, bool replace, bool* existed) {
    if (existed != nullptr)
        *existed = false;
    const std::u16string temporary = path + kSaveTemporarySuffix;
    platform::DeleteFileW(temporary.c_str()); // a stale one from an interrupted save
    // Share mode 0 keeps other processes from opening the half-written temporary.
    platform::FileHandle file = platform::CreateFileW(temporary.c_str(), platform::kGenericWrite, 0,
                                                      platform::kCreateAlways, platform::kFileAttributeNormal);
    if (file == platform::kInvalidFileHandle) {
        reportFailure("creating", temporary);
        return false;
    }
    const bool written = transferAll(file, size, [data](platform::FileHandle handle, uint32_t offset, uint32_t count,
                                                        uint32_t* moved, platform::OVERLAPPED* at) {
        return platform::WriteFile(handle, data + offset, count, moved, at);
    });
    if (!written)
        reportFailure("writing", temporary);
    // The flush must come before the move; otherwise a power loss could leave the real name on
    // content that never reached the disk.
    const bool flushed = written && platform::FlushFileBuffers(file);
    if (written && !flushed)
        reportFailure("flushing", temporary);
    // Closed on failure too, and before the move or delete below, since the unshared handle would
    // block both.
    const bool closed = platform::CloseFileHandle(file);
    bool moved = false;
    if (flushed && closed) {
        moved = platform::MoveFileExW(temporary.c_str(), path.c_str(),
                                      (replace ? platform::kMoveFileReplaceExisting : 0) | platform::kMoveFileWriteThrough);
        // The error has to be read right after the move, before another platform call can change
        // it.
        if (!moved && !replace && platform::GetLastError() == platform::kErrorAlreadyExists) {
            if (existed != nullptr)
                *existed = true;
        } else if (!moved) {
            reportFailure("replacing", path);
        }
    }
    if (!moved)
        platform::DeleteFileW(temporary.c_str());
    return moved;
}

// Fills at most size bytes and leaves the rest of dest untouched, so callers zero it first. With
// size 100, a 60-byte file gives stored 60 and a 150-byte file gives 100; both return true. On
// failure stored stays 0, though dest may hold part of the file.
bool readFileUpTo(const std::u16string& path, uint8_t* dest, uint32_t size, uint32_t* stored) {
    if (stored != nullptr)
        *stored = 0;
    platform::FileHandle file = platform::CreateFileW(path.c_str(), platform::kGenericRead, platform::kFileShareRead,
                                                      platform::kOpenExisting, platform::kFileAttributeNormal);
    if (file == platform::kInvalidFileHandle) {
        reportFailure("opening", path);
        return false;
    }
    int64_t fileSize = -1;
    bool ok = platform::GetFileSizeEx(file, &fileSize) && fileSize >= 0;
    if (!ok) {
        reportFailure("asking the size", path);
    } else {
        if (fileSize != int64_t(size))
            vxgl::logPrint(vxgl::kLogLevelWarn1F, false, __FILE__, __LINE__, kSaveFileIoLogTag,
                           fileSize < int64_t(size) ? "%s holds %lld bytes, fewer than %u; the rest stays zero\n"
                                                    : "%s holds %lld bytes; its first %u are read, the rest is ignored\n",
                           narrow(path).c_str(), (long long)fileSize, size);
        // The comparison is made in 64 bits before narrowing, so a file of 4 GB or more cannot
        // wrap to a small count.
        const uint32_t count = fileSize < int64_t(size) ? uint32_t(fileSize) : size;
        ok = transferAll(file, count, [dest](platform::FileHandle handle, uint32_t offset, uint32_t wanted,
                                             uint32_t* moved, platform::OVERLAPPED* at) {
            return platform::ReadFile(handle, dest + offset, wanted, moved, at);
        });
        if (!ok)
            reportFailure("reading", path);
        else if (stored != nullptr)
            *stored = count;
    }
    platform::CloseFileHandle(file);
    return ok;
}

// The pointer refers to the one shared buffer, so the next failure changes the text behind it;
// copy it to keep it.
const char* lastSaveFileProblem() { return g_lastProblem; }

void setSaveFileProblem(const char* problem) { std::snprintf(g_lastProblem, sizeof g_lastProblem, "%s", problem); }

SaveFileStamp stampSaveFile(const std::u16string& path) {
    SaveFileStamp stamp;
    platform::WIN32_FIND_DATAW found;
    platform::FindHandle find = platform::FindFirstFileW(path.c_str(), &found);
    if (find == platform::kInvalidFindHandle)
        return stamp;
    platform::FindClose(find);
    stamp.exists = true;
    stamp.size = found.fileSize;
    // Joins the two 32-bit halves of the file time: high 1 and low 2 give 4294967298.
    stamp.written = uint64_t(found.ftLastWriteTime.dwHighDateTime) << 32 | found.ftLastWriteTime.dwLowDateTime;
    // FNV-1a over the bytes that can be read (a file that cannot be opened keeps the empty hash).
    stamp.hash = 0xCBF29CE484222325ull;
    platform::FileHandle file = platform::CreateFileW(path.c_str(), platform::kGenericRead, platform::kFileShareRead,
                                                      platform::kOpenExisting, platform::kFileAttributeNormal);
    if (file == platform::kInvalidFileHandle)
        return stamp;
    // Only the leading part of a large file is hashed; a change further on shows through size or
    // time alone.
    std::vector<uint8_t> bytes(size_t(std::min<uint64_t>(stamp.size, kSaveStampHashBytes)));
    uint32_t got = 0;
    platform::OVERLAPPED at;
    // A read that fails or ends early is no error here: the hash then covers just the bytes that
    // arrived.
    while (got < bytes.size()) {
        uint32_t moved = 0;
        at.offset = got;
        if (!platform::ReadFile(file, bytes.data() + got, uint32_t(bytes.size()) - got, &moved, &at) || moved == 0)
            break;
        got += moved;
    }
    platform::CloseFileHandle(file);
    for (uint32_t i = 0; i < got; ++i)
        stamp.hash = (stamp.hash ^ bytes[i]) * 0x100000001B3ull;
    return stamp;
}

bool saveFileExists(const std::u16string& path) {
    const uint32_t attributes = platform::GetFileAttributesW(path.c_str());
    // A folder or a named pipe of a save's name is no save: the title offers no Continue for it.
    return attributes != platform::kInvalidFileAttributes &&
           (attributes & (platform::kFileAttributeDirectory | platform::kFileAttributeDevice)) == 0;
}
