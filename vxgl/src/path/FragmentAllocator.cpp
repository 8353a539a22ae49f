// The path engine's fragment allocator.
#include "vxgl/path/FragmentAllocator.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vxgl {

namespace {

// Structures inside the range hold pointers: keep the chunk area on 8-byte boundaries.
constexpr uint64_t kAlign = 8;

uint64_t alignUp(uint64_t n) {
    return (n + kAlign - 1) & ~(kAlign - 1);
}

void makeBitmap(S_FRAGMENT_BITMAP* bitmap, uint64_t slotSize, int32_t capacity) {
    bitmap->next = nullptr;
    bitmap->slotSize = slotSize;
    bitmap->capacity = std::max(capacity, 0);
    bitmap->used = 0;
    const int32_t words = std::max((bitmap->capacity + 31) / 32, 1);
    std::memset(bitmap->words, 0, size_t(words) * 4);
    // Bits past the capacity are marked taken so they are never handed out.
    for (int32_t i = bitmap->capacity; i < words * 32; ++i)
        bitmap->words[i / 32] |= 1u << (i % 32);
}

} // namespace

int32_t S_FRAGMENT_BITMAP::take() {
    if (used >= capacity)
        return -1;
    const int32_t words = (capacity + 31) / 32;
    for (int32_t w = 0; w < words; ++w) {
        if (this->words[w] != 0xFFFFFFFFu) {
            const int32_t bit = std::countr_one(this->words[w]);
            this->words[w] |= 1u << bit;
            ++used;
            return w * 32 + bit;
        }
    }
    return -1;
}

void S_FRAGMENT_BITMAP::clear(int32_t slot) {
    words[slot / 32] &= ~(1u << (slot % 32));
    --used;
}

bool CFragmentAllocator::initialize(void* range, uint64_t length, uint64_t payload, uint32_t most) {
    if (range == nullptr || payload == 0 || most == 0)
        return false;
    m_payload = payload;
    m_most = most;
    m_chunks = nullptr;
    m_headerSize = alignUp(S_FRAGMENT_BITMAP::bytesFor(int32_t(most)));
    const uint64_t chunkStride = stride();
    int64_t chunks = int64_t(length / chunkStride);
    if (chunks <= 0)
        return false;
    uint64_t bitmapBytes = alignUp(S_FRAGMENT_BITMAP::bytesFor(int32_t(chunks)));
    if (length < bitmapBytes)
        return false;
    const uint64_t need = uint64_t(chunks) * chunkStride + bitmapBytes;
    if (need > length)
        chunks -= int64_t((need - length + chunkStride - 1) / chunkStride);
    if (chunks <= 0)
        return false;
    m_bitmap = static_cast<S_FRAGMENT_BITMAP*>(range);
    makeBitmap(m_bitmap, chunkStride, int32_t(chunks));
    m_chunkArea = static_cast<uint8_t*>(range) + bitmapBytes;
    return true;
}

void* CFragmentAllocator::takeChunk() {
    if (m_bitmap == nullptr)
        return nullptr;
    const int32_t slot = m_bitmap->take();
    return slot < 0 ? nullptr : m_chunkArea + uint64_t(slot) * stride();
}

void CFragmentAllocator::giveChunk(void* chunk) {
    if (m_bitmap == nullptr || chunk < static_cast<void*>(m_chunkArea))
        return;
    const uint64_t offset = uint64_t(static_cast<uint8_t*>(chunk) - m_chunkArea);
    if (offset % stride() != 0 || offset / stride() >= uint64_t(m_bitmap->capacity))
        return;
    m_bitmap->clear(int32_t(offset / stride()));
}

void* CFragmentAllocator::allocate(uint64_t size) {
    if (size == 0 || size > m_payload || m_bitmap == nullptr)
        return nullptr;
    S_FRAGMENT_BITMAP* chunk = m_chunks;
    S_FRAGMENT_BITMAP* last = nullptr;
    for (; chunk != nullptr; last = chunk, chunk = chunk->next) {
        if (chunk->slotSize == size && chunk->used != chunk->capacity)
            break;
    }
    if (chunk == nullptr) {
        chunk = static_cast<S_FRAGMENT_BITMAP*>(takeChunk());
        if (chunk == nullptr)
            return nullptr;
        makeBitmap(chunk, size, int32_t(std::min<uint64_t>(m_payload / size, m_most)));
        if (last != nullptr)
            last->next = chunk;
        else
            m_chunks = chunk;
    }
    const int32_t slot = chunk->take();
    if (slot < 0)
        return nullptr;
    return reinterpret_cast<uint8_t*>(chunk) + m_headerSize + size * uint64_t(slot);
}

void CFragmentAllocator::free(void* pointer) {
    auto* p = static_cast<uint8_t*>(pointer);
    S_FRAGMENT_BITMAP* previous = nullptr;
    for (S_FRAGMENT_BITMAP* chunk = m_chunks; chunk != nullptr; previous = chunk, chunk = chunk->next) {
        uint8_t* payload = reinterpret_cast<uint8_t*>(chunk) + m_headerSize;
        if (p < payload || p >= payload + m_payload)
            continue;
        const uint64_t slot = uint64_t(p - payload) / chunk->slotSize;
        if (slot >= uint64_t(chunk->capacity) || (chunk->words[slot / 32] & (1u << (slot % 32))) == 0)
            return;
        chunk->clear(int32_t(slot));
        if (chunk->used == 0) {
            if (previous != nullptr)
                previous->next = chunk->next;
            else
                m_chunks = chunk->next;
            giveChunk(chunk);
        }
        return;
    }
}

void CFragmentAllocator::releaseAll() {
    for (S_FRAGMENT_BITMAP* chunk = m_chunks; chunk != nullptr;) {
        S_FRAGMENT_BITMAP* next = chunk->next;
        chunk->used = 0;
        giveChunk(chunk);
        chunk = next;
    }
    m_chunks = nullptr;
}

uint64_t CFragmentAllocator::bytesInUse() const {
    uint64_t bytes = 0;
    for (const S_FRAGMENT_BITMAP* chunk = m_chunks; chunk != nullptr; chunk = chunk->next)
        bytes += uint64_t(chunk->used) * chunk->slotSize;
    return bytes;
}

int32_t CFragmentAllocator::chunksInUse() const {
    return m_bitmap != nullptr ? m_bitmap->used : 0;
}

int64_t CFragmentAllocator::chunksFor(int64_t n, int64_t size, int64_t payload, int64_t most) {
    if (size <= 0 || size > payload || n <= 0)
        return 0;
    const int64_t perChunk = std::min(payload / size, most);
    return (n + perChunk - 1) / perChunk;
}

} // namespace vxgl
