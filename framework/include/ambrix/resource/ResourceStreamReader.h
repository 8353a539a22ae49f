// Sequential little-endian reading for the framework's resource readers. The first short read
// marks the reader failed and every later read fails too, so a reader can read a whole record and
// test once. Lengths and counts taken from a file are never used to size an allocation up front:
// texts and blocks are read in pieces, so damaged data costs no more memory than it holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vxgl/file/Stream.h"

namespace ambrix {

class ResourceStreamReader {
public:
    // Bytes read per piece of a text or block whose length comes from the file.
    static constexpr uint64_t kPieceBytes = 64 * 1024;

    explicit ResourceStreamReader(vxgl::IInputStream* stream) : m_stream(stream), m_ok(stream != nullptr) {}

    bool ok() const { return m_ok; }
    uint64_t bytesRead() const { return m_read; }

    bool bytes(void* out, uint64_t count);
    bool u8(uint8_t& value) { return bytes(&value, 1); }
    bool u32(uint32_t& value);
    bool f32(float& value);
    bool floats(float* out, uint64_t count);
    bool u32s(uint32_t* out, uint64_t count);
    // Exactly length bytes as a string (read in pieces).
    bool text(std::string& out, uint64_t length);
    // Exactly length bytes appended to out (read in pieces).
    bool block(std::vector<uint8_t>& out, uint64_t length);
    // Skips exactly count bytes.
    bool skip(uint64_t count);

private:
    vxgl::IInputStream* m_stream;
    bool m_ok;
    uint64_t m_read = 0;
};

} // namespace ambrix
