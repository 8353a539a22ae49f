// Hands out small fixed-size records (paths, path nodes, requests, obstacles, list entries) from
// one byte range that the path engine carves out of its memory block. The range is cut into equal
// chunks; a chunk in use holds fragments of one size only, and returns to the pool as soon as its
// last fragment is freed. Never touches a system allocator and takes no lock.
#pragma once

#include <cstdint>

namespace vxgl {

// A slot bitmap: the pool's chunk map, and the header of every chunk in use.
struct S_FRAGMENT_BITMAP {
    S_FRAGMENT_BITMAP* next;
    uint64_t slotSize;
    int32_t capacity;
    int32_t used;
    uint32_t words[1]; // ceil(capacity / 32) words follow

    // Header bytes for a capacity of n slots.
    static uint64_t bytesFor(int32_t n) { return uint64_t((n + 31) / 32 - 1) * 4 + 32; }
    // Lowest free slot taken, or -1.
    int32_t take();
    void clear(int32_t slot);
};

class CFragmentAllocator {
public:
    static constexpr uint32_t kEnginePayload = 256;
    static constexpr uint32_t kEngineMostPerChunk = 32;

    CFragmentAllocator() = default;
    virtual ~CFragmentAllocator() = default;

    bool initialize(void* range, uint64_t length, uint64_t payload, uint32_t mostPerChunk);
    void* allocate(uint64_t size);
    void free(void* pointer);
    void releaseAll();
    uint64_t bytesInUse() const;
    // Whole chunks taken from and given back to the pool.
    void* takeChunk();
    void giveChunk(void* chunk);

    int32_t chunkCount() const { return m_bitmap != nullptr ? m_bitmap->capacity : 0; }
    int32_t chunksInUse() const;

    // Chunks needed for n items of size s; 0 when s exceeds the payload.
    static int64_t chunksFor(int64_t n, int64_t size, int64_t payload = kEnginePayload,
                             int64_t most = kEngineMostPerChunk);

private:
    // Where allocate starts looking for a chunk of one fragment size: every chunk of that size
    // before `chunk` in list order is full (chunk null: start from the head). Without it each
    // allocation walks past every full chunk, so building a path of n nodes costs n * n / 8
    // steps.
    struct S_SIZE_HINT {
        uint64_t size;
        S_FRAGMENT_BITMAP* chunk;
    };
    static constexpr int32_t kHints = 8;

    uint64_t stride() const { return m_headerSize + m_payload; }
    S_SIZE_HINT& hintFor(uint64_t size) { return m_hints[(size >> 4) & (kHints - 1)]; }
    void forgetHints(const S_FRAGMENT_BITMAP* chunk);
    // A chunk's slot in the chunk bitmap taken or given back, for the chunk list's own use.
    S_FRAGMENT_BITMAP* takeListChunk();
    void returnChunk(void* chunk);
    // The chunk in use whose payload holds a pointer, or null.
    S_FRAGMENT_BITMAP* chunkHolding(const uint8_t* p);

    S_FRAGMENT_BITMAP* m_bitmap = nullptr;
    uint8_t* m_chunkArea = nullptr;
    S_FRAGMENT_BITMAP* m_chunks = nullptr;
    uint64_t m_headerSize = 0;
    uint64_t m_payload = 0;
    uint32_t m_most = 0;
    // The list's last chunk, where a new chunk is appended.
    S_FRAGMENT_BITMAP* m_tail = nullptr;
    // Whole chunks handed out by takeChunk and not given back: while there are none, every taken
    // slot of the chunk bitmap is a chunk of the list, and free finds a pointer's chunk from its
    // address.
    int32_t m_rawChunks = 0;
    S_SIZE_HINT m_hints[kHints] = {};
};

} // namespace vxgl
