// Alphabet coding in place.
#include "data/codec/AlphabetCode.h"

#include <algorithm>
#include <cstring>

#include "data/codec/ByteOrder.h"

namespace {
// Rewrites a buffer so that each byte becomes its position in a table of the byte values in use,
// and back. The coded form is a count byte, the table, a big-endian 32-bit length and the
// positions. Both directions work in place and make their checks before the first write, so a
// false answer leaves the buffer unchanged.
constexpr size_t kValueCount = 256;
}

bool compactAlphabet(uint8_t* buffer, size_t length, size_t capacity, size_t& codedLength) {
    if (length > UINT32_MAX)
        return false;
    size_t counts[kValueCount] = {};
    for (size_t i = 0; i < length; ++i)
        ++counts[buffer[i]];
    uint8_t values[kValueCount];
    size_t used = 0;
    for (size_t v = 0; v < kValueCount; ++v)
        if (counts[v] != 0)
            values[used++] = uint8_t(v);
    if (used == 0)
        values[used++] = 0; // a count byte of 0 would mean 256 values
    // The rarest value comes first, and equal counts keep ascending byte order. The bytes 5, 5, 9
    // give the table 9, 5 and are coded as 2, 9, 5, the length 3, then 1, 1, 0.
    std::stable_sort(values, values + used, [&](uint8_t a, uint8_t b) { return counts[a] < counts[b]; });
    const size_t header = 1 + used + kAlphabetCountBytes;
    if (header + length > capacity)
        return false;
    uint8_t positions[kValueCount] = {};
    for (size_t i = 0; i < used; ++i)
        positions[values[i]] = uint8_t(i);
    // The data must move before the header is written, since the header takes the place of its
    // first bytes.
    std::memmove(buffer + header, buffer, length);
    for (size_t i = header; i < header + length; ++i)
        buffer[i] = positions[buffer[i]];
    buffer[0] = uint8_t(used); // 256 wraps to 0
    std::memcpy(buffer + 1, values, used);
    writeBigEndian32(buffer + 1 + used, uint32_t(length));
    codedLength = header + length;
    return true;
}

bool expandAlphabet(uint8_t* buffer, size_t length, size_t& decodedLength) {
    if (length < 1)
        return false;
    const size_t used = buffer[0] == 0 ? kValueCount : buffer[0];
    const size_t header = 1 + used + kAlphabetCountBytes;
    if (header > length)
        return false;
    const size_t m = readBigEndian32(buffer + 1 + used);
    if (m > length - header)
        return false;
    const uint8_t* positions = buffer + header;
    for (size_t i = 0; i < m; ++i)
        if (positions[i] >= used)
            return false;
    // The table needs a copy because the output overwrites it from buffer[0] on.
    uint8_t values[kValueCount];
    std::memcpy(values, buffer + 1, used);
    // Each output byte lies before the position it comes from, so a forward pass is safe.
    for (size_t i = 0; i < m; ++i)
        buffer[i] = values[buffer[header + i]];
    std::memset(buffer + m, 0, header);
    decodedLength = m;
    return true;
}
