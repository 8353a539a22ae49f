// Reads gamma-coded bytes straight from a coded block's bits, most significant bit first, with a
// 64-bit cache refilled eight bytes at a time. Private to this library: the gamma decoder and the
// token decoder read their symbols through it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

class GammaBitReader {
public:
    // The longest code: seven zero bits and the eight bits of a value from 128 to 255.
    static constexpr int kMaxCodeBits = 15;
    // Bits a refill leaves in the cache while at least eight bytes remain: room for three codes.
    static constexpr int kBitsAfterRefill = 56;

    // bits: the coded bytes after the count word; count: the symbols they hold.
    GammaBitReader(const uint8_t* bits, size_t length, uint32_t count)
        : m_next(bits), m_end(bits + length), m_remaining(count) {}

    // Tops the cache up to at least 56 valid bits, or to every bit left near the block's end.
    inline void refill() {
        if (m_end - m_next >= 8) {
            uint64_t word;
            std::memcpy(&word, m_next, 8);
            if constexpr (std::endian::native == std::endian::little)
                word = __builtin_bswap64(word);
            // Bits beyond m_valid come from the bytes at m_next and are the same again on the next
            // refill, so or-ing them twice does no harm.
            m_cache |= word >> m_valid;
            m_next += (63 - m_valid) >> 3;
            m_valid |= kBitsAfterRefill;
            return;
        }
        while (m_valid <= kBitsAfterRefill && m_next < m_end) {
            m_cache |= uint64_t(*m_next++) << (kBitsAfterRefill - m_valid);
            m_valid += 8;
        }
    }

    // True when three codes can be read without checks: three symbols remain, and a refill finds
    // eight bytes, so the cache then holds the bits of three codes of the longest kind.
    inline bool fastReady() const { return m_remaining >= 3 && m_end - m_next >= 8; }

    // The next code value v (0 to 255; x = v + base - 1). False when every symbol was read, or
    // when the code runs past the block (broken() then answers true). Needs a refill at least every
    // three codes. Unchecked, it may only be used for the three codes after fastReady and a refill.
    template <bool Checked = true>
    inline bool next(uint32_t& value) {
        if (Checked && m_remaining == 0)
            return false;
        // The forced bit caps the count at eight: eight zeros code v = 0 in eight bits, and then
        // the top eight bits, which are v's, are all zero. It also makes the word non-zero, so
        // the count needs no zero test.
        const int zeros = __builtin_clzll(m_cache | (uint64_t(1) << 55));
        const int bits = zeros == 8 ? 8 : 2 * zeros + 1;
        if (Checked && bits > m_valid) {
            m_broken = true;
            m_remaining = 0;
            return false;
        }
        value = uint32_t(m_cache >> (64 - bits));
        m_cache <<= bits;
        m_valid -= bits;
        --m_remaining;
        return true;
    }

    // Takes up to limit (below 64) codes of the value 1 (each the single bit 1) that follow in the cache and
    // answers how many it took.
    inline uint32_t takeOnes(uint32_t limit) {
        // A forced 0 after limit bits caps the count, and makes the word non-zero.
        uint32_t ones = uint32_t(__builtin_clzll(~m_cache | (uint64_t(1) << (63 - limit))));
        if (ones > uint32_t(m_valid))
            ones = uint32_t(m_valid);
        if (ones > m_remaining)
            ones = m_remaining;
        // A shift by 64 is undefined; limit keeps ones below it.
        m_cache <<= ones;
        m_valid -= int(ones);
        m_remaining -= ones;
        return ones;
    }

    bool broken() const { return m_broken; }
    uint32_t remaining() const { return m_remaining; }

private:
    const uint8_t* m_next;
    const uint8_t* m_end;
    uint64_t m_cache = 0; // valid bits left-aligned
    int m_valid = 0;
    uint32_t m_remaining;
    bool m_broken = false;
};
