// Word-wise operations of the bit array.
#include "vxgl/system/BitArray.h"

#include <bit>
#include <cstring>

namespace vxgl {
namespace {

constexpr uint32_t kAllOnes = 0xFFFFFFFFu;

// Ones from bit b upwards (b in 0..31).
inline uint32_t onesFrom(uint32_t b) { return kAllOnes << (b & 31); }

// Ones in bits 0 .. bitCount % 32 - 1 of the last word; all ones when the count fills it.
inline uint32_t lastWordMask(uint32_t bitCount) {
    uint32_t used = bitCount & 31;
    return used == 0 ? kAllOnes : ~onesFrom(used);
}

} // namespace

bool BitArray::attachAndFill(uint32_t n, bool fill, uint32_t* buffer) {
    // A null buffer changes nothing: counts without words would make the array look attached
    // and refuse the real buffer later.
    if (isAttached() || n == 0 || n > kMaxBits || buffer == nullptr)
        return false;
    m_bitCount = uint16_t(n);
    m_wordCount = uint16_t((n + 31) >> 5);
    m_words = buffer;
    std::memset(m_words, fill ? 0xFF : 0x00, size_t(m_wordCount) * 4);
    return true;
}

bool BitArray::attach(uint32_t n, uint32_t* buffer) {
    // A null buffer changes nothing: counts without words would make the array look attached
    // and refuse the real buffer later.
    if (isAttached() || n == 0 || n > kMaxBits || buffer == nullptr)
        return false;
    m_bitCount = uint16_t(n);
    m_wordCount = uint16_t((n + 31) >> 5);
    m_words = buffer;
    return true;
}

void BitArray::detach() {
    if (!isAttached())
        return;
    m_words = nullptr;
    m_bitCount = 0;
    m_wordCount = 0;
}

void BitArray::setRange(uint32_t start, uint32_t length, bool value) {
    uint32_t end = start + length;
    uint32_t first = start >> 5;
    uint32_t last = end >> 5;
    uint32_t head = onesFrom(start);
    uint32_t tail = onesFrom(end);
    auto apply = [this, value](uint32_t word, uint32_t mask) {
        if (value)
            m_words[word] |= mask;
        else
            m_words[word] &= ~mask;
    };
    for (uint32_t w = first + 1; w < last; ++w)
        m_words[w] = value ? kAllOnes : 0u;
    if (first == last) {
        apply(first, head & ~tail);
        return;
    }
    apply(first, head);
    // An end on a word boundary leaves the last word alone (it may lie past the buffer).
    if (tail != kAllOnes)
        apply(last, ~tail);
}

bool BitArray::isRangeAll(uint32_t start, uint32_t length, bool value) const {
    uint32_t end = start + length;
    uint32_t first = start >> 5;
    uint32_t last = end >> 5;
    uint32_t head = onesFrom(start);
    uint32_t tail = onesFrom(end);
    auto matches = [this, value](uint32_t word, uint32_t mask) {
        return (m_words[word] & mask) == (value ? mask : 0u);
    };
    for (uint32_t w = first + 1; w < last; ++w)
        if (m_words[w] != (value ? kAllOnes : 0u))
            return false;
    if (first == last)
        return matches(first, head & ~tail);
    if (!matches(first, head))
        return false;
    return tail == kAllOnes || matches(last, ~tail);
}

void BitArray::fill(bool value) {
    for (uint32_t w = 0; w < m_wordCount; ++w)
        m_words[w] = value ? kAllOnes : 0u;
}

void BitArray::invert() {
    for (uint32_t w = 0; w < m_wordCount; ++w)
        m_words[w] = ~m_words[w];
}

void BitArray::andWith(const BitArray& other) {
    for (uint32_t w = 0; w < m_wordCount; ++w)
        m_words[w] &= other.m_words[w];
}

void BitArray::orWith(const BitArray& other) {
    for (uint32_t w = 0; w < m_wordCount; ++w)
        m_words[w] |= other.m_words[w];
}

void BitArray::copyFrom(const BitArray& other) {
    for (uint32_t w = 0; w < m_wordCount; ++w)
        m_words[w] = other.m_words[w];
}

int BitArray::count(bool value) const {
    if (m_wordCount == 0)
        return 0;
    int ones = 0;
    for (uint32_t w = 0; w + 1 < m_wordCount; ++w)
        ones += std::popcount(m_words[w]);
    ones += std::popcount(m_words[m_wordCount - 1] & lastWordMask(m_bitCount));
    return value ? ones : int(m_bitCount) - ones;
}

bool BitArray::equals(const BitArray& other) const {
    if (m_bitCount != other.m_bitCount)
        return false;
    if (m_bitCount == 0)
        return true;
    uint32_t whole = m_wordCount - 1u;
    if (whole != 0 && std::memcmp(m_words, other.m_words, size_t(whole) * 4) != 0)
        return false;
    uint32_t mask = lastWordMask(m_bitCount);
    return (m_words[whole] & mask) == (other.m_words[whole] & mask);
}

} // namespace vxgl
