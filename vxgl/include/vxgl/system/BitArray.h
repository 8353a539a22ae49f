// A fixed-size set of flags over 32-bit words the caller provides. The array is a view: it is
// attached once to a buffer and never allocates or frees. Bit i lives in word i / 32 at bit
// i % 32. Bits of the last word beyond the bit count are storage only: whole-word operations
// change them, comparisons and counts ignore them. Indices and the other array's size are not
// checked; callers pass arrays of the same bit count and indices below it.
#pragma once

#include <cstdint>

namespace vxgl {

class BitArray {
public:
    // The most bits an array can hold (its count is 16 bits wide).
    static constexpr uint32_t kMaxBits = 0xFFFF;

    BitArray() = default;

    // Bytes of buffer n bits need: whole words.
    static constexpr uint32_t bytesFor(uint32_t n) { return ((n + 31) >> 5) * 4; }

    // Only when detached, 0 < n <= kMaxBits and the buffer is not null: attaches the buffer, sets
    // every byte of its words to 0xFF (fill) or 0x00 and answers true. Otherwise answers false and
    // changes nothing.
    bool attachAndFill(uint32_t n, bool fill, uint32_t* buffer);
    // attachAndFill without filling.
    bool attach(uint32_t n, uint32_t* buffer);
    void detach();
    bool isAttached() const { return m_bitCount != 0; }
    uint32_t bitCount() const { return m_bitCount; }
    uint32_t wordCount() const { return m_wordCount; }
    const uint32_t* words() const { return m_words; }

    bool test(uint32_t i) const { return (m_words[i >> 5] >> (i & 31)) & 1u; }
    void set(uint32_t i, bool value) {
        uint32_t mask = 1u << (i & 31);
        if (value)
            m_words[i >> 5] |= mask;
        else
            m_words[i >> 5] &= ~mask;
    }
    // Bits start .. start + length - 1.
    void setRange(uint32_t start, uint32_t length, bool value);
    bool isRangeAll(uint32_t start, uint32_t length, bool value) const;

    void fill(bool value);
    void invert();
    void andWith(const BitArray& other);
    void orWith(const BitArray& other);
    void copyFrom(const BitArray& other);

    // How many of the first bit-count bits equal value.
    int count(bool value) const;
    bool equals(const BitArray& other) const;
    bool notEquals(const BitArray& other) const { return !equals(other); }

private:
    uint32_t* m_words = nullptr;
    uint16_t m_bitCount = 0;
    uint16_t m_wordCount = 0;
};

} // namespace vxgl
