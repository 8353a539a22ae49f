// The queue and stack containers of the screen-layout library: an array buffer that always grows
// through its allocator reference. Taking from an empty one answers a default value and changes
// nothing.
#pragma once

#include <cstring>

#include "screenlayout/ArrayEx.h"

namespace vxgl::scl::prvt {

// Keeps elements in one contiguous array and layers queue and stack order over it. Both kinds add
// at the end through append, which makes room first; the queue then takes from index 0 and closes
// the gap, while the stack takes from the end through popBack. Elements are copied in as raw bytes
// and dropped by lowering the count, so a queue of pointers leaves what they point at to its user.
// No lock is taken here.
class CGpInstanceAllocatorSL;

// Storage shared by queues and stacks; Interface is IQueue<T> or IStack<T>.
template <typename T, typename Interface>
class S_SCL_BUFFER_CONTAINER : public Interface {
public:
    S_SCL_BUFFER_CONTAINER() = default;
    S_SCL_BUFFER_CONTAINER(const S_SCL_BUFFER_CONTAINER&) = delete;
    S_SCL_BUFFER_CONTAINER& operator=(const S_SCL_BUFFER_CONTAINER&) = delete;
    ~S_SCL_BUFFER_CONTAINER() override {
        // The buffer goes back through the allocator reference, so it must be freed before that
        // reference is released.
        sclFree(&m_allocatorRef, m_data);
        sclReleaseAllocatorRef(&m_allocatorRef);
    }

    const T* at(uint32_t index) const override { return m_data + index; }
    T* at(uint32_t index) override { return m_data + index; }
    uint32_t getCount() const override { return uint32_t(m_count); }
    uint64_t getCapacity() const override { return m_capacity; }
    uint32_t getStorageType() const override { return kStorageQueueOrStack; }
    bool isEmpty() const override { return m_count == 0; }
    uint64_t getCapacityBytes() const override { return m_capacity * sizeof(T); }

    // Keeps the buffer and capacity for reuse, unlike release.
    void clear() override { m_count = 0; }
    void release() override {
        sclFree(&m_allocatorRef, m_data);
        m_data = nullptr;
        m_count = 0;
        m_capacity = 0;
    }
    void swap(uint32_t i, uint32_t j) override {
        if (i == 0xFFFFFFFFu || j == 0xFFFFFFFFu || i >= m_count || j >= m_count || i == j)
            return;
        T held = m_data[i];
        m_data[i] = m_data[j];
        m_data[j] = held;
    }
    // Grows by n more elements, where reserve takes a total: at capacity 8, expand(8) asks for 16
    // and reserve(8) for 8. A sum that would wrap is refused.
    bool expand(uint64_t n) override {
        if (n == 0 || m_capacity > std::numeric_limits<uint64_t>::max() - n)
            return false;
        return sclGrowBuffer(m_allocatorRef, m_data, m_capacity, m_capacity + n);
    }
    bool reserve(uint64_t n) override { return sclGrowBuffer(m_allocatorRef, m_data, m_capacity, n); }
    T popBack() override {
        if (m_count == 0)
            return T{};
        --m_count;
        return m_data[m_count];
    }

    void setAllocator(CMemoryAllocatorRes* resource) { sclSetAllocatorRef(&m_allocatorRef, resource); }

protected:
    T append(const T& value) {
        // On failure the count is unchanged and the default value comes back, which for pointers
        // is null.
        if (!sclMakeRoomForOne(m_allocatorRef, m_data, m_count, m_capacity))
            return T{};
        std::memcpy(static_cast<void*>(m_data + m_count), &value, sizeof(T));
        ++m_count;
        return m_data[m_count - 1];
    }

    S_SCL_ALLOCATOR_REF m_allocatorRef;
    uint64_t m_count = 0;
    uint64_t m_capacity = 0;
    T* m_data = nullptr;
};

template <typename T, typename Policy = CGpInstanceAllocatorSL>
class S_SCL_QUEUE : public S_SCL_BUFFER_CONTAINER<T, IQueue<T>> {
public:
    void add(const T& value) override { enqueue(value); }
    T enqueue(const T& value) override { return this->append(value); }
    T dequeue() override {
        if (this->m_count == 0)
            return T{};
        T first = this->m_data[0];
        --this->m_count;
        // The count is already lowered, so it equals the elements left to shift: from A, B, C, two
        // move down to give B, C. The ranges overlap, hence memmove; the cost grows with the
        // queue's length.
        std::memmove(static_cast<void*>(this->m_data), this->m_data + 1, this->m_count * sizeof(T));
        return first;
    }
    T* front() override { return this->m_count != 0 ? this->m_data : nullptr; }
};

template <typename T>
class S_SCL_STACK : public S_SCL_BUFFER_CONTAINER<T, IStack<T>> {
public:
    void add(const T& value) override { push(value); }
    T push(const T& value) override { return this->append(value); }
    T pop() override { return this->popBack(); }
    T* top() override { return this->m_count != 0 ? this->m_data + this->m_count - 1 : nullptr; }
};

} // namespace vxgl::scl::prvt
