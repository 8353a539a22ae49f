// A growable block of bytes owned by one framework heap: the buffer that file readers fill and
// the save archive reads and writes. Storage comes from the first of the "VXGL-System", "System"
// and "User" heaps (from a chosen starting one) that has room; before the framework heaps exist
// it comes from the runtime library's allocator, so tools and tests can use it too.
#pragma once

#include <cstdint>

#include "vxgl/memory/MemoryAllocator.h"

class ByteBuffer {
public:
    // Heaps tried by reserve, in order, from the first candidate index on.
    static constexpr int kCandidateHeapCount = 3;

    ByteBuffer() = default;
    ~ByteBuffer();
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;
    // Moving hands the storage over; the source is left empty.
    ByteBuffer(ByteBuffer&& other) noexcept;
    ByteBuffer& operator=(ByteBuffer&& other) noexcept;

    // Frees any old storage, then takes capacity bytes (size becomes 0). False when no heap has
    // room; the buffer is then empty.
    bool reserve(uint32_t capacity);
    // Sets the size, writing fill into the bytes from the old size up to the new one. Storage is
    // reserved when there is none and grown (contents kept) when size exceeds the capacity.
    // False when storage cannot be had; the buffer is then unchanged.
    bool resize(uint32_t size, uint8_t fill = 0);
    // Frees the storage; size and capacity become 0.
    void release();

    // Size becomes 0; the storage stays.
    void clear() { m_size = 0; }
    // Appends other's bytes, growing the storage (contents kept) when they do not fit. False when
    // storage cannot be had; the buffer is then unchanged.
    bool append(const ByteBuffer& other);

    uint8_t* data() { return m_data; }
    const uint8_t* data() const { return m_data; }
    uint8_t& operator[](uint32_t index) { return m_data[index]; }
    const uint8_t& operator[](uint32_t index) const { return m_data[index]; }
    uint32_t size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    uint32_t capacity() const { return m_capacity; }

    // 0 "VXGL-System", 1 "System", 2 "User"; other values are clamped into that range.
    void setFirstHeapIndex(int index);
    int firstHeapIndex() const { return m_firstHeapIndex; }
    // The heap that holds the storage; null when there is none or it came from the runtime library.
    vxgl::IMemoryAllocator* heap() const { return m_heap; }

private:
    struct Storage {
        uint8_t* data = nullptr;
        vxgl::IMemoryAllocator* heap = nullptr;
    };
    bool allocateStorage(uint32_t capacity, Storage& out) const;
    static void freeStorage(const Storage& storage);

    uint8_t* m_data = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_size = 0;
    int m_firstHeapIndex = 0;
    vxgl::IMemoryAllocator* m_heap = nullptr;
};
