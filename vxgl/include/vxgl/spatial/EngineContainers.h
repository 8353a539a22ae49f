// Small building blocks of the collision engine's data: the growable array whose storage comes
// from the collision engine's allocator, the float order by bit pattern used by its sorted
// structures, the links of a doubly linked list, a sorted set of 16-bit indices, and a
// fixed-element pool whose free elements are linked through their first 32-bit word.
#pragma once

#include <cassert>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "vxgl/memory/MemoryAllocator.h"

namespace vxgl {

// The published collision root's allocator, or null when there is no root.
IMemoryAllocator* collisionRootAllocator();

// A growable array of plain elements. Its storage comes from its own allocator when it has one,
// otherwise from the published collision root's (16-byte aligned, category 17), and goes back to
// the allocator it came from. Growth is explicit: reserve and resize grow to exactly the asked
// size and answer false, keeping the old storage, when the allocator refuses; append does not grow
// and must only be called with room left. Elements move by copying their bytes. Not thread-safe:
// the owner locks it.
template <typename T>
class CEngineVector {
    static_assert(std::is_trivially_copyable_v<T>, "elements move by their bytes");

public:
    static constexpr int16_t kAllocCategory = 17;

    CEngineVector() = default;
    explicit CEngineVector(IMemoryAllocator* allocator) : m_allocator(allocator) {}
    ~CEngineVector() { free(); }
    CEngineVector(const CEngineVector&) = delete;
    CEngineVector& operator=(const CEngineVector&) = delete;

    // The allocator later storage comes from (null: the collision root's).
    void setAllocator(IMemoryAllocator* allocator) { m_allocator = allocator; }
    IMemoryAllocator* getAllocator() const { return m_allocator; }

    bool reserve(uint64_t n) {
        if (n <= m_capacity)
            return true;
        // A view's room is its owner's to change.
        if (m_view)
            return false;
        if (n > UINT64_MAX / sizeof(T))
            return false;
        IMemoryAllocator* from = m_allocator != nullptr ? m_allocator : collisionRootAllocator();
        if (from == nullptr)
            return false;
        S_ALLOC_TAG tag;
        tag.category = kAllocCategory;
        void* memory = from->allocateAligned(n * sizeof(T), 16, tag);
        if (memory == nullptr)
            return false;
        if (m_count != 0)
            std::memcpy(memory, m_data, m_count * sizeof(T));
        if (m_data != nullptr)
            m_from->free(m_data);
        m_data = static_cast<T*>(memory);
        m_from = from;
        m_capacity = n;
        return true;
    }
    // New elements are left as the storage had them.
    bool resize(uint64_t n) {
        if (!reserve(n))
            return false;
        m_count = n;
        return true;
    }
    bool resize(uint64_t n, const T& fill) {
        if (!reserve(n))
            return false;
        for (uint64_t i = m_count; i < n; ++i)
            m_data[i] = fill;
        m_count = n;
        return true;
    }
    // Needs room: count below capacity.
    void append(const T& value) {
        assert(m_count < m_capacity);
        m_data[m_count++] = value;
    }
    // Later elements move down one place; an index at or past the end changes nothing. Answers
    // the index, or the end.
    uint64_t erase(uint64_t index) {
        if (index >= m_count)
            return m_count;
        std::memmove(m_data + index, m_data + index + 1, (m_count - index - 1) * sizeof(T));
        --m_count;
        return index;
    }
    // Erases the first element equal to value; whether there was one.
    bool removeValue(const T& value) {
        const int64_t at = find(value);
        if (at < 0)
            return false;
        erase(uint64_t(at));
        return true;
    }
    // Nothing when either index is -1 or out of range.
    void swapIndices(int64_t a, int64_t b) {
        if (a < 0 || b < 0 || uint64_t(a) >= m_count || uint64_t(b) >= m_count)
            return;
        std::swap(m_data[a], m_data[b]);
    }
    int64_t find(const T& value) const {
        for (uint64_t i = 0; i < m_count; ++i)
            if (std::memcmp(&m_data[i], &value, sizeof(T)) == 0)
                return int64_t(i);
        return -1;
    }
    // Gives the storage back (a view's stays with its owner); count and capacity become 0.
    void free() {
        if (m_data != nullptr && !m_view)
            m_from->free(m_data);
        m_data = nullptr;
        m_from = nullptr;
        m_count = 0;
        m_capacity = 0;
        m_view = false;
    }
    // Uses room for capacity elements of storage someone else owns; the vector never frees or
    // grows it. Count becomes 0; either missing gives an empty view.
    void attachView(T* storage, uint64_t capacity) {
        free();
        if (storage == nullptr || capacity == 0)
            return;
        m_data = storage;
        m_capacity = capacity;
        m_view = true;
    }
    // Sets the count within the room (a view's elements are the owner's storage as it stands).
    void setCount(uint64_t count) {
        assert(count <= m_capacity);
        m_count = count;
    }
    bool isView() const { return m_view; }
    // Exchanges contents, storage and allocators.
    void swap(CEngineVector& other) {
        std::swap(m_allocator, other.m_allocator);
        std::swap(m_from, other.m_from);
        std::swap(m_count, other.m_count);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_data, other.m_data);
        std::swap(m_view, other.m_view);
    }

    uint64_t size() const { return m_count; }
    uint64_t capacity() const { return m_capacity; }
    bool empty() const { return m_count == 0; }
    bool full() const { return m_count == m_capacity; }
    void clear() { m_count = 0; }
    void pop_back() {
        if (m_count != 0)
            --m_count;
    }
    T* data() { return m_data; }
    const T* data() const { return m_data; }
    T& operator[](uint64_t i) { return m_data[i]; }
    const T& operator[](uint64_t i) const { return m_data[i]; }
    T& back() { return m_data[m_count - 1]; }
    const T& back() const { return m_data[m_count - 1]; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_count; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_count; }

private:
    IMemoryAllocator* m_allocator = nullptr;
    // The allocator the current storage came from.
    IMemoryAllocator* m_from = nullptr;
    uint64_t m_count = 0;
    uint64_t m_capacity = 0;
    T* m_data = nullptr;
    bool m_view = false;
};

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

// The links of a node of a doubly linked list; T derives from CListItem<T>.
template <typename T>
struct CListItem {
    T* previous = nullptr;
    T* next = nullptr;

    // node goes right after this one (node must not be in a list).
    void insertAfter(T* node) {
        node->previous = self();
        node->next = next;
        if (next != nullptr)
            next->previous = node;
        next = node;
    }
    // node goes right before this one (node must not be in a list).
    void insertBefore(T* node) {
        node->next = self();
        node->previous = previous;
        if (previous != nullptr)
            previous->next = node;
        previous = node;
    }
    // Joins the neighbours and leaves this node with no links.
    void unlink() {
        if (previous != nullptr)
            previous->next = next;
        if (next != nullptr)
            next->previous = previous;
        previous = next = nullptr;
    }

private:
    T* self() { return static_cast<T*>(this); }
};

// Ascending 16-bit indices without duplicates. Kept in a standard vector rather than an engine
// vector: the hull builder fills these sets whether or not a collision root is published, and an
// engine vector without one has nowhere to grow.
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

// Elements of one size in caller memory (from its first 16-byte boundary); a free element's first
// word holds the index of the next free one. Not thread-safe: the owner locks it.
class CFixedElementPool {
public:
    // Bytes of memory a pool of count elements needs, alignment slack included.
    static uint64_t blockSize(uint64_t count, uint32_t elementSize) { return count * elementSize + 16; }
    // value rounded up to a multiple of alignment; unchanged for alignment 0.
    static uint64_t alignUp(uint64_t value, uint64_t alignment) {
        if (alignment == 0)
            return value;
        return (value + alignment - 1) / alignment * alignment;
    }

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
