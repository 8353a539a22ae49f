// The command-line tools' file access. Inputs are regular files, checked before anything is
// read, so a folder, a device such as /dev/zero, a pipe, an empty file or one larger than its
// format can hold is refused with a one-line reason instead of exhausting memory or throwing.
// Every reason starts with the path and reads as "<path>: <what is wrong>".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace toolfiles {

// Whether an input may be an empty file (a file stored inside an archive may; a file that must
// hold a format's header may not).
enum class Empty { Refused, Allowed };

// Checks that path names a regular file of at most maxBytes bytes (any size when maxBytes is
// UINT64_MAX) and answers its size in *size. False with the reason in *error.
bool checkInputFile(const std::string& path, uint64_t maxBytes, uint64_t* size, std::string* error,
                    Empty empty = Empty::Refused);

// Reads the whole of such a file into bytes.
bool readInputFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& bytes, std::string* error,
                   Empty empty = Empty::Refused);

// Reads at most the first headBytes bytes of a regular, non-empty file of any size; *fileSize is
// its whole size.
bool readInputHead(const std::string& path, uint64_t headBytes, std::vector<uint8_t>& bytes, uint64_t* fileSize,
                   std::string* error);

// Writes size bytes to path, replacing the file there. False with the reason in *error for a
// folder in its place, or a file that cannot be created or written whole.
bool writeOutputFile(const std::string& path, const uint8_t* data, size_t size, std::string* error);
inline bool writeOutputFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
    return writeOutputFile(path, bytes.data(), bytes.size(), error);
}

// Checks that path can serve as an output folder: an existing folder or nothing yet (created by
// the writer). False with the reason when something other than a folder stands there.
bool checkOutputFolder(const std::string& path, std::string* error);

// Prints "<tool>: <error>" as one line on standard error and answers 1, the tools' failure status.
int fail(const char* tool, const std::string& error);

} // namespace toolfiles
