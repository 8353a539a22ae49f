// Whole-file reads and writes of the codec tools, through the C++ streams.
#include "ToolFiles.h"

#include <cstdint>
#include <fstream>
#include <iostream>

// Both functions report the cause on standard error and return false on failure, leaving callers
// only the result to test. The read takes the size from the end of the file and fills the buffer
// in one go.
bool readWholeFile(const std::string& path, ByteBuffer& buffer) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        std::cerr << "cannot open " << path << "\n";
        return false;
    }
    const std::streamoff size = in.tellg();
    if (size < 0 || uint64_t(size) > UINT32_MAX) {
        std::cerr << path << ": file too large\n";
        return false;
    }
    in.seekg(0);
    // The cast is exact because sizes above 32 bits were turned away above.
    if (!buffer.reserve(uint32_t(size)) || !buffer.resize(uint32_t(size))) {
        std::cerr << path << ": out of memory\n";
        return false;
    }
    if (size > 0 && !in.read(reinterpret_cast<char*>(buffer.data()), size)) {
        std::cerr << "cannot read " << path << "\n";
        return false;
    }
    return true;
}

bool writeWholeFile(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // Flushing here brings out write errors that buffering would otherwise hide until the stream
    // closes.
    if (!out || !out.write(reinterpret_cast<const char*>(data), std::streamsize(size)) || !out.flush()) {
        std::cerr << "cannot write " << path << "\n";
        return false;
    }
    return true;
}
