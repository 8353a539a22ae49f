// A text file that debug dumps write line by line: formatted text gathers in memory and goes to
// the file in large pieces, when the gathered text passes kFlushThreshold characters, on flush and
// on close. Files are opened under the "ROOT:" mount.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

#include "vxgl/file/SimpleFileStream.h"

namespace vxgl {

class CTextDumpFile {
public:
    // One print keeps at most this many characters; longer text is cut.
    static constexpr size_t kPrintLimit = 4096;
    // Gathered text beyond this many characters is written at once.
    static constexpr size_t kFlushThreshold = 131072;
    static constexpr size_t kReserve = 262144;

    CTextDumpFile();
    ~CTextDumpFile();
    CTextDumpFile(const CTextDumpFile&) = delete;
    CTextDumpFile& operator=(const CTextDumpFile&) = delete;

    // Closes a file already open, then creates (or empties) "ROOT:<name>"; false when it cannot.
    bool open(const char* name);
    bool isOpen() const { return m_file.getHandle() != 0; }
    // Appends the formatted text (nothing while no file is open).
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void printv(const char* format, va_list arguments);
    // Writes what is gathered; false when the file took less than all of it (the rest is dropped).
    bool flush();
    void close();
    size_t getBuffered() const { return m_buffer.size(); }

private:
    CSimpleFileOutputStream m_file;
    std::string m_buffer;
};

} // namespace vxgl
