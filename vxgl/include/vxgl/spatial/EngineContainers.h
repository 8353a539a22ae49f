// Small building blocks of the collision engine's sorted and pooled data: the float order by bit
// pattern used by its sorted structures, a sorted set of 16-bit indices, and a fixed-element pool
// whose free elements are linked through their first 32-bit word.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace vxgl {

inline int32_t floatBits(float value) {
    int32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Orders finite floats as their values (and -0.0 before +0.0) by comparing their bit patterns: two
// negative patterns are compared with all bits flipped.
inline bool floatBitsLess(float a, float b) {
    const int32_t ia = floatBits(a);
    const int32_t ib = floatBits(b);
    const int32_t both = (ia >> 31) & (ib >> 31);
    return (ia ^ both) < (ib ^ both);
}
inline float floatBitsMin(float a, float b) { return floatBitsLess(b, a) ? b : a; }
inline float floatBitsMax(float a, float b) { return floatBitsLess(a, b) ? b : a; }
// False for the infinities and NaN.
inline bool isFiniteFloat(float value) { return (floatBits(value) & 0x7F800000) != 0x7F800000; }

// Ascending 16-bit indices without duplicates.
class CSortedIndexSet {
public:
    // The position of value and whether it was new.
    std::pair<uint64_t, bool> insert(uint16_t value) {
        uint64_t low = 0;
        uint64_t high = m_values.size();
        while (low < high) {
            const uint64_t middle = (low + high) / 2;
            if (m_values[middle] < value)
                low = middle + 1;
            else
                high = middle;
        }
        if (low < m_values.size() && m_values[low] == value)
            return {low, false};
        m_values.insert(m_values.begin() + int64_t(low), value);
        return {low, true};
    }
    const std::vector<uint16_t>& values() const { return m_values; }
    uint64_t size() const { return m_values.size(); }
    void clear() { m_values.clear(); }

private:
    std::vector<uint16_t> m_values;
};

inline uint64_t alignUp(uint64_t value, uint64_t alignment) {
    if (alignment == 0)
        return value;
    return (value + alignment - 1) / alignment * alignment;
}

// Elements of one size in caller memory (from its first 16-byte boundary); a free element's first
// word holds the index of the next free one. Not thread-safe: the owner locks it.
class CFixedElementPool {
public:
    // Bytes of memory a pool of count elements needs, alignment slack included.
    static uint64_t blockSize(uint64_t count, uint32_t elementSize) { return count * elementSize + 16; }

    CFixedElementPool() = default;
    explicit CFixedElementPool(uint32_t elementSize) : m_elementSize(elementSize < 4 ? 4 : elementSize) {}

    void init(void* memory, uint32_t count) {
        const auto address = reinterpret_cast<uintptr_t>(memory);
        m_storage = reinterpret_cast<uint8_t*>(alignUp(address, 16));
        m_count = count;
        relink(0);
    }
    // Elements from .. count - 1 become free again, in order.
    void relink(uint32_t from) {
        for (uint32_t i = from; i < m_count; ++i)
            *reinterpret_cast<uint32_t*>(elementAt(i)) = i + 1;
        m_freeIndex = from;
        m_freeCount = from < m_count ? m_count - from : 0;
    }
    void* take() {
        if (m_freeCount == 0)
            return nullptr;
        uint8_t* element = elementAt(m_freeIndex);
        m_freeIndex = *reinterpret_cast<uint32_t*>(element);
        --m_freeCount;
        return element;
    }
    // The element must come from this pool (contains).
    void give(void* element) {
        const auto found = contains(element);
        if (!found.second)
            return;
        *static_cast<uint32_t*>(element) = m_freeIndex;
        m_freeIndex = found.first;
        ++m_freeCount;
    }
    // The index of the element at address, found only at an element boundary inside the storage.
    std::pair<uint32_t, bool> contains(const void* address) const {
        const auto* p = static_cast<const uint8_t*>(address);
        if (m_storage == nullptr || p < m_storage || p >= m_storage + uint64_t(m_count) * m_elementSize)
            return {0, false};
        const uint64_t offset = uint64_t(p - m_storage);
        if (offset % m_elementSize != 0)
            return {0, false};
        return {uint32_t(offset / m_elementSize), true};
    }
    uint32_t freeCount() const { return m_freeCount; }
    uint8_t* elementAt(uint32_t index) const { return m_storage + uint64_t(index) * m_elementSize; }

private:
    uint32_t m_elementSize = 4;
    uint32_t m_count = 0;
    uint32_t m_freeIndex = 0;
    uint32_t m_freeCount = 0;
    uint8_t* m_storage = nullptr;
};

} // namespace vxgl
