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
    const int32_t full = bitmap->capacity / 32;
    if (full < words)
        bitmap->words[full] = ~0u << (bitmap->capacity % 32);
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
    // A payload past 32 bits is refused: offsets inside a chunk are 32-bit values.
    if (range == nullptr || payload == 0 || payload > UINT32_MAX || most == 0)
        return false;
    m_payload = payload;
    m_most = most;
    m_chunks = nullptr;
    m_tail = nullptr;
    m_rawChunks = 0;
    for (S_SIZE_HINT& hint : m_hints)
        hint = {};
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

S_FRAGMENT_BITMAP* CFragmentAllocator::takeListChunk() {
    if (m_bitmap == nullptr)
        return nullptr;
    const int32_t slot = m_bitmap->take();
    return slot < 0 ? nullptr : reinterpret_cast<S_FRAGMENT_BITMAP*>(m_chunkArea + uint64_t(slot) * stride());
}

void CFragmentAllocator::returnChunk(void* chunk) {
    if (m_bitmap == nullptr || chunk < static_cast<void*>(m_chunkArea))
        return;
    const uint64_t offset = uint64_t(static_cast<uint8_t*>(chunk) - m_chunkArea);
    if (offset % stride() != 0 || offset / stride() >= uint64_t(m_bitmap->capacity))
        return;
    // A chunk not taken is left alone: clearing it again would lower the count of chunks in use
    // below the bits set, and the pool would refuse chunks it has.
    const uint64_t slot = offset / stride();
    if ((m_bitmap->words[slot / 32] & (1u << (slot % 32))) != 0)
        m_bitmap->clear(int32_t(slot));
}

void* CFragmentAllocator::takeChunk() {
    S_FRAGMENT_BITMAP* chunk = takeListChunk();
    if (chunk != nullptr)
        ++m_rawChunks;
    return chunk;
}

void CFragmentAllocator::giveChunk(void* chunk) {
    const int32_t before = chunksInUse();
    returnChunk(chunk);
    if (chunksInUse() < before && m_rawChunks > 0)
        --m_rawChunks;
}

void CFragmentAllocator::forgetHints(const S_FRAGMENT_BITMAP* chunk) {
    for (S_SIZE_HINT& hint : m_hints)
        if (hint.chunk == chunk)
            hint = {};
}

void* CFragmentAllocator::allocate(uint64_t size) {
    if (size == 0 || size > m_payload || m_bitmap == nullptr)
        return nullptr;
    // The first chunk of this size in list order that is not full, as a walk from the head finds
    // it; the hint only skips the full ones before it.
    S_SIZE_HINT& hint = hintFor(size);
    S_FRAGMENT_BITMAP* chunk = hint.size == size && hint.chunk != nullptr ? hint.chunk : m_chunks;
    for (; chunk != nullptr; chunk = chunk->next) {
        if (chunk->slotSize == size && chunk->used != chunk->capacity)
            break;
    }
    if (chunk == nullptr) {
        chunk = takeListChunk();
        if (chunk == nullptr)
            return nullptr;
        makeBitmap(chunk, size, int32_t(std::min<uint64_t>(m_payload / size, m_most)));
        if (m_tail != nullptr)
            m_tail->next = chunk;
        else
            m_chunks = chunk;
        m_tail = chunk;
    }
    hint = {size, chunk};
    const int32_t slot = chunk->take();
    if (slot < 0)
        return nullptr;
    return reinterpret_cast<uint8_t*>(chunk) + m_headerSize + size * uint64_t(slot);
}

S_FRAGMENT_BITMAP* CFragmentAllocator::chunkHolding(const uint8_t* p) {
    if (m_rawChunks == 0 && m_bitmap != nullptr) {
        // Every taken chunk is in the list: the pointer's chunk follows from its address.
        if (p < m_chunkArea)
            return nullptr;
        const uint64_t offset = uint64_t(p - m_chunkArea);
        // A 32-bit division where the offset allows: it takes a fraction of a 64-bit one's time.
        const uint64_t index = offset <= UINT32_MAX && stride() <= UINT32_MAX
                                   ? uint64_t(uint32_t(offset) / uint32_t(stride()))
                                   : offset / stride();
        if (index >= uint64_t(m_bitmap->capacity) ||
            (m_bitmap->words[index / 32] & (1u << (index % 32))) == 0)
            return nullptr;
        auto* chunk = reinterpret_cast<S_FRAGMENT_BITMAP*>(m_chunkArea + index * stride());
        return p >= reinterpret_cast<uint8_t*>(chunk) + m_headerSize ? chunk : nullptr;
    }
    for (S_FRAGMENT_BITMAP* chunk = m_chunks; chunk != nullptr; chunk = chunk->next) {
        const uint8_t* payload = reinterpret_cast<uint8_t*>(chunk) + m_headerSize;
        if (p >= payload && p < payload + m_payload)
            return chunk;
    }
    return nullptr;
}

void CFragmentAllocator::free(void* pointer) {
    auto* p = static_cast<uint8_t*>(pointer);
    S_FRAGMENT_BITMAP* chunk = chunkHolding(p);
    if (chunk == nullptr)
        return;
    // Within a chunk the offset and the fragment size are below the payload, 32-bit values.
    const uint64_t slot =
        uint64_t(uint32_t(p - reinterpret_cast<uint8_t*>(chunk) - m_headerSize) / uint32_t(chunk->slotSize));
    if (slot >= uint64_t(chunk->capacity) || (chunk->words[slot / 32] & (1u << (slot % 32))) == 0)
        return;
    chunk->clear(int32_t(slot));
    // The chunk has room again: a hint of its size past it would skip it.
    S_SIZE_HINT& hint = hintFor(chunk->slotSize);
    if (hint.size == chunk->slotSize && hint.chunk != chunk)
        hint.chunk = nullptr;
    if (chunk->used != 0)
        return;
    S_FRAGMENT_BITMAP* previous = nullptr;
    for (S_FRAGMENT_BITMAP* c = m_chunks; c != chunk; c = c->next)
        previous = c;
    if (previous != nullptr)
        previous->next = chunk->next;
    else
        m_chunks = chunk->next;
    if (m_tail == chunk)
        m_tail = previous;
    forgetHints(chunk);
    returnChunk(chunk);
}

void CFragmentAllocator::releaseAll() {
    for (S_FRAGMENT_BITMAP* chunk = m_chunks; chunk != nullptr;) {
        S_FRAGMENT_BITMAP* next = chunk->next;
        chunk->used = 0;
        returnChunk(chunk);
        chunk = next;
    }
    m_chunks = nullptr;
    m_tail = nullptr;
    for (S_SIZE_HINT& hint : m_hints)
        hint = {};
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
