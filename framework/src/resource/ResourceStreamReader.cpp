// Sequential reading with one failure flag.
#include "ambrix/resource/ResourceStreamReader.h"

#include <algorithm>
#include <cstring>

namespace ambrix {

// Every read here ends in bytes, where the first short read clears m_ok; after that bytes refuses
// without touching the stream, so callers can chain reads and test once at the end. m_read counts
// what was delivered, a short read's bytes included.
bool ResourceStreamReader::bytes(void* out, uint64_t count) {
    if (!m_ok)
        return false;
    if (count == 0)
        return true;
    const uint64_t got = m_stream->read(out, 0, count);
    m_read += got;
    m_ok = got == count;
    return m_ok;
}

bool ResourceStreamReader::u32(uint32_t& value) {
    uint8_t b[4];
    if (!bytes(b, 4))
        return false;
    // Least significant byte first whatever the host's order: 10 02 00 00 gives 0x210. On failure
    // value keeps what it had.
    value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

bool ResourceStreamReader::f32(float& value) {
    uint32_t bits = 0;
    if (!u32(bits))
        return false;
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

bool ResourceStreamReader::floats(float* out, uint64_t count) {
    for (uint64_t i = 0; i < count; ++i) {
        if (!f32(out[i]))
            return false;
    }
    return true;
}

bool ResourceStreamReader::u32s(uint32_t* out, uint64_t count) {
    for (uint64_t i = 0; i < count; ++i) {
        if (!u32(out[i]))
            return false;
    }
    return true;
}

bool ResourceStreamReader::text(std::string& out, uint64_t length) {
    std::vector<uint8_t> data;
    if (!block(data, length))
        return false;
    out.assign(data.begin(), data.end());
    return true;
}

bool ResourceStreamReader::block(std::vector<uint8_t>& out, uint64_t length) {
    while (m_ok && length != 0) {
        // Growing by at most kPieceBytes per read lets a false length from a damaged file run into
        // the end of the stream before the whole size is requested.
        const uint64_t piece = std::min(length, kPieceBytes);
        const size_t at = out.size();
        out.resize(at + piece);
        if (!bytes(out.data() + at, piece)) {
            // Only the failed piece is dropped; pieces read before it stay appended to out.
            out.resize(at);
            return false;
        }
        length -= piece;
    }
    return m_ok;
}

bool ResourceStreamReader::skip(uint64_t count) {
    uint8_t scratch[256];
    while (m_ok && count != 0) {
        const uint64_t piece = std::min<uint64_t>(count, sizeof scratch);
        if (!bytes(scratch, piece))
            return false;
        count -= piece;
    }
    return m_ok;
}

} // namespace ambrix
