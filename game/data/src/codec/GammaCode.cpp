// Gamma coding with a 64-bit bit cache in each direction.
#include "data/codec/GammaCode.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "GammaBitReader.h"
#include "WorkBuffer.h"
#include "data/codec/ByteOrder.h"

namespace {

// Codes bytes as Elias gamma codes behind a big-endian symbol count, and decodes them again. A
// byte is first mapped to a value v by the base, 0 or 1, which must be the same in both
// directions. The in-place forms work out the size, run the plain coder into a work buffer and
// copy the result back on success, so a failure leaves the caller's bytes as they were.
constexpr int kZeroCodeBits = 8; // v = 0 is eight zero bits

// The result wraps to eight bits: with base 0, byte 0 becomes 1 and byte 255 becomes 0; with base
// 1, v is the byte itself.
inline uint32_t codeValue(uint8_t x, int base) { return uint8_t(x - base + 1); }

// v = 5 has three significant bits and takes 2 * 3 - 1 = 5 bits, 00101.
inline int codeBits(uint32_t v) { return v == 0 ? kZeroCodeBits : 2 * std::bit_width(v) - 1; }

} // namespace

size_t gammaCodedSize(const uint8_t* symbols, size_t count, int base) {
    uint64_t bits = 0;
    for (size_t i = 0; i < count; ++i)
        bits += codeBits(codeValue(symbols[i], base));
    return kGammaCountBytes + size_t((bits + 7) / 8);
}

// A false answer for lack of room can leave part of the code in out.
bool gammaEncodeBytes(const uint8_t* symbols, uint32_t count, uint8_t* out, size_t outCapacity, int base,
                      size_t& codedLength) {
    if ((base != 0 && base != 1) || outCapacity < kGammaCountBytes)
        return false;
    writeBigEndian32(out, count);
    size_t pos = kGammaCountBytes;
    uint64_t cache = 0; // pending bits, right-aligned
    int pending = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t v = codeValue(symbols[i], base);
        // Leading zeros followed by v's own bits make up exactly codeBits(v) bits whose value is v.
        const int bits = codeBits(v);
        // At most 7 bits are pending here and a code adds up to 15, so the cache has ample room.
        // Bits already written drift upwards, and the cast to a byte drops them.
        cache = (cache << bits) | v;
        pending += bits;
        while (pending >= 8) {
            if (pos >= outCapacity)
                return false;
            pending -= 8;
            out[pos++] = uint8_t(cache >> pending);
        }
    }
    if (pending > 0) {
        if (pos >= outCapacity)
            return false;
        const int fill = 8 - pending;
        // The last byte is filled up with 1 bits: pending bits 101 become 10111111. The decoder
        // stops at the symbol count, so it does not take the filling for symbols.
        out[pos++] = uint8_t((cache << fill) | ((1u << fill) - 1));
    }
    codedLength = pos;
    return true;
}

bool gammaDecodeBytes(const uint8_t* coded, size_t codedLength, uint8_t* out, size_t outCapacity, int base,
                      uint32_t& count) {
    if ((base != 0 && base != 1) || codedLength < kGammaCountBytes)
        return false;
    const uint32_t n = readBigEndian32(coded);
    // Every symbol takes at least one bit.
    if (n > outCapacity || n > uint64_t(codedLength - kGammaCountBytes) * 8)
        return false;
    GammaBitReader reader(coded + kGammaCountBytes, codedLength - kGammaCountBytes, n);
    uint32_t i = 0;
    uint32_t v = 0;
    for (bool more = true; more;) {
        // One refill holds three codes of the longest kind.
        reader.refill();
        // Inverts codeValue: with base 0, v = 0 gives -1, which wraps to 255. The reader hands out
        // at most n symbols, and n was checked against outCapacity.
        for (int k = 0; k < 3 && (more = reader.next(v)); ++k)
            out[i++] = uint8_t(v + base - 1);
    }
    // The loop ends both after the last symbol and on a code cut short, and this tells them apart.
    if (reader.broken())
        return false;
    count = n;
    return true;
}

bool gammaEncodeBytesInPlace(uint8_t* buffer, uint32_t count, size_t capacity, int base, size_t& codedLength) {
    if (count > capacity)
        return false;
    const size_t size = gammaCodedSize(buffer, count, base);
    if (size > capacity)
        return false;
    WorkBuffer work;
    if (!work.allocate(size, vxgl::ALLOC_CATEGORY_RAW))
        return false;
    size_t length = 0;
    if (!gammaEncodeBytes(buffer, count, work.data(), size, base, length))
        return false;
    std::memcpy(buffer, work.data(), length);
    codedLength = length;
    return true;
}

bool gammaDecodeBytesInPlace(uint8_t* buffer, size_t codedLength, size_t capacity, int base, uint32_t& count) {
    if (codedLength > capacity || codedLength < kGammaCountBytes)
        return false;
    // The count is read ahead of decoding to size the work buffer; gammaDecodeBytes checks it
    // against the coded length.
    const size_t symbols = readBigEndian32(buffer);
    if (symbols > capacity)
        return false;
    WorkBuffer work;
    if (!work.allocate(symbols, vxgl::ALLOC_CATEGORY_RAW))
        return false;
    uint32_t n = 0;
    if (!gammaDecodeBytes(buffer, codedLength, work.data(), symbols, base, n))
        return false;
    std::memcpy(buffer, work.data(), n);
    // Clears coded bytes that reach past the decoded ones.
    if (codedLength > n)
        std::memset(buffer + n, 0, codedLength - n);
    count = n;
    return true;
}
