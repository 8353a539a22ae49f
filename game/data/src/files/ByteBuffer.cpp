// Storage of ByteBuffer: heap choice, growth, appending and release.
#include "data/files/ByteBuffer.h"

#include <cstdlib>
#include <cstring>

#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "vxgl/memory/AllocCategory.h"

namespace {

// Keeps a growable byte block together with the heap it came from, so that it can be handed back
// to the same place. Growth runs from append through resize to allocateStorage, which tries these
// kinds in order, beginning at m_firstHeapIndex. A null m_heap beside a non-null m_data marks a
// block from malloc, and freeStorage chooses the release call by that. Changing the order changes
// which heap fills first.
constexpr int kCandidateHeapKinds[ByteBuffer::kCandidateHeapCount] = {
    ambrix::HEAP_KIND_VXGL_SYSTEM,
    ambrix::HEAP_KIND_SYSTEM,
    ambrix::HEAP_KIND_USER,
};

} // namespace

ByteBuffer::~ByteBuffer() { release(); }

// The assignment begins with release(), so the members need their empty values before this body
// runs.
ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept { *this = static_cast<ByteBuffer&&>(other); }

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
    // Without this test a self-move would free the block and then take over the freed pointer.
    if (this != &other) {
        release();
        m_data = other.m_data;
        m_capacity = other.m_capacity;
        m_size = other.m_size;
        m_firstHeapIndex = other.m_firstHeapIndex;
        m_heap = other.m_heap;
        // Clearing the source leaves one owner, so its destructor frees nothing; it keeps its heap
        // index and can be filled again.
        other.m_data = nullptr;
        other.m_heap = nullptr;
        other.m_capacity = 0;
        other.m_size = 0;
    }
    return *this;
}

void ByteBuffer::setFirstHeapIndex(int index) {
    m_firstHeapIndex = index < 0 ? 0 : (index >= kCandidateHeapCount ? kCandidateHeapCount - 1 : index);
}

bool ByteBuffer::allocateStorage(uint32_t capacity, Storage& out) const {
    const vxgl::S_ALLOC_TAG tag{vxgl::ALLOC_CATEGORY_RAW, 0, nullptr};
    bool anyHeap = false;
    for (int i = m_firstHeapIndex; i < kCandidateHeapCount; ++i) {
        vxgl::IMemoryAllocator* heap = getHeapByKind(kCandidateHeapKinds[i]);
        if (heap == nullptr)
            continue;
        anyHeap = true;
        // The comparison is strict: a heap whose largest free block is exactly the requested size
        // is passed over for the next kind.
        if (heap->getLargestFreeSize() <= capacity)
            continue;
        void* memory = allocateMemory(capacity, heap, tag);
        // A heap that reported enough room but still fails ends the search; later kinds are not
        // tried.
        if (memory == nullptr)
            return false;
        out = {static_cast<uint8_t*>(memory), heap};
        return true;
    }
    if (anyHeap)
        return false;
    // No framework heaps yet (start-up, tools, tests): the runtime library's allocator.
    void* memory = std::malloc(capacity != 0 ? capacity : 1);
    if (memory == nullptr)
        return false;
    out = {static_cast<uint8_t*>(memory), nullptr};
    return true;
}

void ByteBuffer::freeStorage(const Storage& storage) {
    if (storage.data == nullptr)
        return;
    if (storage.heap != nullptr)
        freeMemory(storage.data, storage.heap);
    else
        std::free(storage.data);
}

// Drops the old contents before allocating, so a failure leaves the buffer empty. Success sets
// only the capacity; the size stays 0 until resize.
bool ByteBuffer::reserve(uint32_t capacity) {
    release();
    Storage storage;
    if (!allocateStorage(capacity, storage))
        return false;
    m_data = storage.data;
    m_heap = storage.heap;
    m_capacity = capacity;
    return true;
}

bool ByteBuffer::resize(uint32_t size, uint8_t fill) {
    if (m_data == nullptr) {
        if (!reserve(size))
            return false;
    } else if (size > m_capacity) {
        Storage grown;
        // The old block is still in place here, so a failed growth loses neither contents nor
        // size.
        if (!allocateStorage(size, grown))
            return false;
        std::memcpy(grown.data, m_data, m_size);
        freeStorage({m_data, m_heap});
        m_data = grown.data;
        m_heap = grown.heap;
        m_capacity = size;
    }
    // With size 10 grown to 15, bytes 10 to 14 receive the fill value. Shrinking skips this and
    // keeps the block and its capacity.
    if (size > m_size)
        std::memset(m_data + m_size, fill, size - m_size);
    m_size = size;
    return true;
}

bool ByteBuffer::append(const ByteBuffer& other) {
    if (other.m_size == 0)
        return true;
    const uint32_t start = m_size;
    // The sum is taken in 64 bits because a 32-bit one could wrap to a small size; it also keeps
    // start * 2 below in range.
    if (uint64_t(start) + other.m_size > UINT32_MAX)
        return false;
    // Copy first when other is this buffer: growing would free the source.
    if (&other == this) {
        if (!resize(start * 2))
            return false;
        // resize has already moved the first start bytes into the current block, so m_data is read
        // again here as the source.
        std::memcpy(m_data + start, m_data, start);
        return true;
    }
    if (!resize(start + other.m_size))
        return false;
    std::memcpy(m_data + start, other.m_data, other.m_size);
    return true;
}

void ByteBuffer::release() {
    freeStorage({m_data, m_heap});
    m_data = nullptr;
    m_heap = nullptr;
    m_capacity = 0;
    m_size = 0;
}
