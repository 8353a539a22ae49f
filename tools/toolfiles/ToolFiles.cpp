// The tools' input checks and whole-file reads and writes, through std::filesystem and stdio.
#include "ToolFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

namespace toolfiles {

namespace {

namespace fs = std::filesystem;

// Checks paths with std::filesystem before stdio opens them, and turns refusals into a false
// result with a reason. readInputFile and readInputHead both call checkInputFile first and then
// readBytes. The file can change between those two steps, so readBytes keeps the count it really
// got and its callers test for emptiness again. Reasons are built by refuse, which accepts a null
// error for callers that only want the verdict.
bool refuse(std::string* error, const std::string& path, const std::string& reason) {
    if (error != nullptr)
        *error = path + ": " + reason;
    return false;
}

// Call this straight after the failing call, as a later library call may overwrite errno.
std::string lastSystemError() { return std::strerror(errno); }

// Reads count bytes from the start of path into bytes (resized to what was read).
bool readBytes(const std::string& path, uint64_t count, std::vector<uint8_t>& bytes, std::string* error) {
    bytes.clear();
    try {
        // The size comes from the file, so an allocation that fails is turned into a reason and
        // does not end the tool.
        bytes.resize(size_t(count));
    } catch (const std::bad_alloc&) {
        return refuse(error, path, "not enough memory to read its " + std::to_string(count) + " bytes");
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return refuse(error, path, "cannot open it: " + lastSystemError());
    // An empty vector may have a null data pointer, so fread is not called for it.
    const size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file);
    const bool failed = std::ferror(file) != 0;
    // The reason is taken before fclose, which may change errno.
    const std::string reason = failed ? lastSystemError() : std::string();
    std::fclose(file);
    if (failed)
        return refuse(error, path, "cannot read it: " + reason);
    bytes.resize(got); // a file that shrank meanwhile gives what it still holds
    return true;
}

} // namespace

bool checkInputFile(const std::string& path, uint64_t maxBytes, uint64_t* size, std::string* error, Empty empty) {
    std::error_code failure;
    const fs::file_status status = fs::status(path, failure);
    // This comes before the test of failure because a missing path may set the error code as well,
    // and would then get the system's wording.
    if (status.type() == fs::file_type::not_found)
        return refuse(error, path, "no such file");
    if (failure)
        return refuse(error, path, failure.message());
    if (status.type() == fs::file_type::directory)
        return refuse(error, path, "it is a folder, not a file");
    // fs::status follows symbolic links, so a link to a regular file passes. Pipes and devices
    // stop here, before an open or read that could block or never end.
    if (status.type() != fs::file_type::regular)
        return refuse(error, path, "it is not a regular file");
    const uint64_t bytes = fs::file_size(path, failure);
    if (failure)
        return refuse(error, path, failure.message());
    if (bytes == 0 && empty == Empty::Refused)
        return refuse(error, path, "the file is empty");
    // A file of exactly maxBytes passes.
    if (bytes > maxBytes)
        return refuse(error, path,
                      "it holds " + std::to_string(bytes) + " bytes; at most " + std::to_string(maxBytes) +
                          " are taken");
    *size = bytes;
    return true;
}

bool readInputFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& bytes, std::string* error,
                   Empty empty) {
    uint64_t size = 0;
    if (!checkInputFile(path, maxBytes, &size, error, empty) || !readBytes(path, size, bytes, error))
        return false;
    // The check above saw a size, but the file may have been emptied before it was read.
    if (bytes.empty() && empty == Empty::Refused)
        return refuse(error, path, "the file is empty");
    return true;
}

bool readInputHead(const std::string& path, uint64_t headBytes, std::vector<uint8_t>& bytes, uint64_t* fileSize,
                   std::string* error) {
    // The check must run first, as it fills *fileSize for the min: a 10-byte file with headBytes
    // 64 is read as 10 bytes.
    if (!checkInputFile(path, UINT64_MAX, fileSize, error) ||
        !readBytes(path, std::min(*fileSize, headBytes), bytes, error))
        return false;
    if (bytes.empty())
        return refuse(error, path, "the file is empty");
    return true;
}

bool writeOutputFile(const std::string& path, const uint8_t* data, size_t size, std::string* error) {
    std::error_code failure;
    // An error of the query itself counts as no folder here; fopen then reports what is wrong with
    // the path.
    if (fs::is_directory(path, failure))
        return refuse(error, path, "it is a folder; cannot write a file there");
    // Opening with "wb" empties an existing file at once, so its old contents are gone even if the
    // write then fails.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return refuse(error, path, "cannot write it: " + lastSystemError());
    // With size 0 data is not touched and may be null; the result is an empty file.
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    std::string reason = written ? std::string() : lastSystemError();
    // fclose writes out what stdio still buffers, so a full disk may show only here. It runs after
    // a failed write too, so the handle is released either way.
    const bool closed = std::fclose(file) == 0;
    if (closed && written)
        return true;
    // The reason is still empty when the write went through and only the close failed; errno then
    // belongs to fclose.
    if (reason.empty())
        reason = lastSystemError();
    return refuse(error, path, "cannot write it: " + reason);
}

bool checkOutputFolder(const std::string& path, std::string* error) {
    std::error_code failure;
    const fs::file_status status = fs::status(path, failure);
    // A missing path is accepted before failure is looked at, since it may set the error code too.
    if (status.type() == fs::file_type::not_found || status.type() == fs::file_type::directory)
        return true;
    if (failure)
        return refuse(error, path, failure.message());
    return refuse(error, path, "it is not a folder");
}

int fail(const char* tool, const std::string& error) {
    std::fprintf(stderr, "%s: %s\n", tool, error.c_str());
    return 1;
}

} // namespace toolfiles
