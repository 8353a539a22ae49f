// The array container of the screen-layout library: elements in one buffer that either grows
// through an allocator reference (allocated mode) or belongs to the owner (attached mode), in
// which case it never grows and a full array drops additions.
#pragma once

#include <cstring>
#include <limits>
#include <type_traits>

#include "screenlayout/ContainerInterfaces.h"
#include "screenlayout/MemoryAllocatorRes.h"

namespace vxgl::scl::prvt {

inline constexpr uint64_t kContainerGrowStep = 10;
inline constexpr uint64_t kContainerRetryRounding = 64;

// Buffer growth shared by arrays, queues and stacks: the capacity becomes exactly newCapacity.
template <typename T>
bool sclGrowBuffer(S_SCL_ALLOCATOR_REF& ref, T*& data, uint64_t& capacity, uint64_t newCapacity) {
    if (newCapacity <= capacity)
        return true;
    if (newCapacity > std::numeric_limits<uint64_t>::max() / sizeof(T))
        return false;
    void* grown = sclReallocate(&ref, data, newCapacity * sizeof(T));
    if (grown == nullptr)
        return false;
    data = static_cast<T*>(grown);
    capacity = newCapacity;
    return true;
}

// Makes room for one more element: a step of 10, then once more by the shortfall rounded to 64.
template <typename T>
bool sclMakeRoomForOne(S_SCL_ALLOCATOR_REF& ref, T*& data, uint64_t count, uint64_t& capacity) {
    if (count < capacity)
        return true;
    if (capacity <= std::numeric_limits<uint64_t>::max() - kContainerGrowStep)
        sclGrowBuffer(ref, data, capacity, capacity + kContainerGrowStep);
    if (count < capacity)
        return true;
    const uint64_t shortfall = count + 1 - capacity;
    const uint64_t rounded = (shortfall + kContainerRetryRounding - 1) / kContainerRetryRounding * kContainerRetryRounding;
    if (capacity > std::numeric_limits<uint64_t>::max() - rounded)
        return false;
    sclGrowBuffer(ref, data, capacity, capacity + rounded);
    return count < capacity;
}

template <typename T>
class S_SCL_ARRAY_EX : public IVector<T> {
    static_assert(std::is_trivially_copyable_v<T>, "layout containers copy their elements bytewise");

public:
    enum : int32_t { kModeUnset = -1, kModeAllocated = 0, kModeAttached = 1 };

    S_SCL_ARRAY_EX() = default;
    S_SCL_ARRAY_EX(const S_SCL_ARRAY_EX& other) { copyFrom(other); }
    S_SCL_ARRAY_EX& operator=(const S_SCL_ARRAY_EX& other) {
        if (this != &other) {
            freeOwnBuffer();
            sclReleaseAllocatorRef(&m_allocatorRef);
            sclInitAllocatorRef(&m_allocatorRef);
            copyFrom(other);
        }
        return *this;
    }
    ~S_SCL_ARRAY_EX() override {
        // Attached storage is the owner's: it releases the array before giving its block back.
        if (m_mode != kModeAttached)
            freeOwnBuffer();
        sclReleaseAllocatorRef(&m_allocatorRef);
    }

    const T* at(uint32_t index) const override { return m_data + index; }
    T* at(uint32_t index) override { return m_data + index; }
    uint32_t getCount() const override { return uint32_t(m_count); }
    uint64_t getCapacity() const override { return m_capacity; }
    uint32_t getStorageType() const override { return kStorageArray; }
    bool isEmpty() const override { return m_count == 0; }
    uint64_t getCapacityBytes() const override { return m_capacity * sizeof(T); }

    void clear() override { m_count = 0; }
    void release() override {
        if (m_data != nullptr && m_mode == kModeAllocated)
            sclFree(&m_allocatorRef, m_data);
        m_data = nullptr;
        m_count = 0;
        m_capacity = 0;
        m_mode = kModeUnset;
    }
    void add(const T& value) override {
        if (m_mode == kModeUnset)
            return;
        if (m_mode == kModeAllocated) {
            if (!sclMakeRoomForOne(m_allocatorRef, m_data, m_count, m_capacity))
                return;
        } else if (m_count >= m_capacity) {
            return;
        }
        std::memcpy(static_cast<void*>(m_data + m_count), &value, sizeof(T));
        ++m_count;
    }
    void swap(uint32_t i, uint32_t j) override {
        if (i == 0xFFFFFFFFu || j == 0xFFFFFFFFu || i >= m_count || j >= m_count || i == j)
            return;
        T held = m_data[i];
        m_data[i] = m_data[j];
        m_data[j] = held;
    }
    bool expand(uint64_t n) override {
        if (m_mode == kModeAttached)
            return false;
        m_mode = kModeAllocated;
        if (n == 0 || m_capacity > std::numeric_limits<uint64_t>::max() - n)
            return false;
        return sclGrowBuffer(m_allocatorRef, m_data, m_capacity, m_capacity + n);
    }
    bool reserve(uint64_t n) override {
        if (m_mode == kModeAttached)
            return false;
        m_mode = kModeAllocated;
        return sclGrowBuffer(m_allocatorRef, m_data, m_capacity, n);
    }
    T popBack() override {
        if (m_count == 0)
            return T{};
        --m_count;
        return m_data[m_count];
    }
    void setCount(uint64_t n) override { m_count = n; }

    // Uses the owner's memory as a fixed buffer; refused (1) while allocated. Answers the
    // previous mode plus one.
    int32_t attachBuffer(void* memory, uint64_t bytes) {
        const int32_t previous = m_mode;
        if (m_mode == kModeAllocated)
            return previous + 1;
        m_data = static_cast<T*>(memory);
        m_capacity = memory != nullptr ? bytes / sizeof(T) : 0;
        m_mode = kModeAttached;
        return previous + 1;
    }
    void setAllocator(CMemoryAllocatorRes* resource) {
        if (m_mode == kModeAttached)
            return;
        sclSetAllocatorRef(&m_allocatorRef, resource);
    }
    // Attached arrays name the resource their owner's block came from without changing mode.
    void setAllocatorRefOnly(CMemoryAllocatorRes* resource) { sclSetAllocatorRef(&m_allocatorRef, resource); }
    CMemoryAllocatorRes* getPreferredRes() const { return m_allocatorRef.preferred; }
    CMemoryAllocatorRes* getCurrentRes() const { return m_allocatorRef.current; }
    int32_t getMode() const { return m_mode; }
    T* data() { return m_data; }
    const T* data() const { return m_data; }
    T& operator[](uint64_t index) { return m_data[index]; }
    const T& operator[](uint64_t index) const { return m_data[index]; }
    bool isFull() const { return m_count >= m_capacity; }
    T* last() { return m_count != 0 ? m_data + m_count - 1 : nullptr; }

private:
    void freeOwnBuffer() {
        if (m_data != nullptr && m_mode != kModeAttached)
            sclFree(&m_allocatorRef, m_data);
        m_data = nullptr;
        m_count = 0;
        m_capacity = 0;
    }
    void copyFrom(const S_SCL_ARRAY_EX& other) {
        sclCopyAllocatorRef(&m_allocatorRef, &other.m_allocatorRef);
        // The copy's buffer is always its own, found through the preferred resource.
        m_allocatorRef.current = m_allocatorRef.preferred;
        m_data = nullptr;
        m_count = 0;
        m_capacity = 0;
        m_mode = other.m_mode == kModeAttached ? kModeAllocated : other.m_mode;
        if (other.m_count != 0 && sclGrowBuffer(m_allocatorRef, m_data, m_capacity, other.m_count)) {
            std::memcpy(static_cast<void*>(m_data), other.m_data, other.m_count * sizeof(T));
            m_count = other.m_count;
            m_mode = kModeAllocated;
        }
    }

    S_SCL_ALLOCATOR_REF m_allocatorRef;
    uint64_t m_count = 0;
    uint64_t m_capacity = 0;
    T* m_data = nullptr;
    int32_t m_mode = kModeUnset;
};

} // namespace vxgl::scl::prvt
