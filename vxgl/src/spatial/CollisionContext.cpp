// The collision context's object pool and the creation of collision objects.
#include "vxgl/spatial/CollisionContext.h"

#include <new>

#include "vxgl/collision/CollisionBody.h"
#include "vxgl/system/System.h"

namespace vxgl {

// Creates collision objects in pooled blocks, and collision bodies straight from the allocator.
// The pool allocates chunks of equal blocks, and each chunk threads its free list through the
// blocks themselves: the first four bytes of a free block hold the index of the next one. take and
// give change these lists under one mutex, and chunks return to the allocator only when the pool
// is destroyed. The context's shape methods all go through create, which takes a block and
// constructs the object in it; createBody builds a body around a capsule made that way.
struct CCollisionObjectPool::Chunk {
    // Marks the end of a free list. take checks freeCount before using freeHead, so this value is
    // not used as a block index.
    static constexpr uint32_t kEnd = 0xFFFFFFFFu;
    // Blocks start this far into the chunk's allocation, aligned for the objects.
    static constexpr uint64_t kHeaderSize = 32;

    Chunk* next;
    uint32_t freeHead;
    uint32_t freeCount;

    uint8_t* blocks() { return reinterpret_cast<uint8_t*>(this) + kHeaderSize; }
};
// The pointer and the two 32-bit fields must fit in front of the first block; with 64-bit pointers
// they need 16 bytes.
static_assert(sizeof(void*) + 8 <= 32);

// Rounds the block size up to a multiple of 16, so that each block keeps the alignment of the
// first: 40 becomes 48, and 48 stays 48.
CCollisionObjectPool::CCollisionObjectPool(IMemoryAllocator* allocator, uint64_t blockSize)
    : m_allocator(allocator), m_blockSize((blockSize + 15) / 16 * 16) {}

// Releases the memory without running destructors of objects still in the blocks, so the pool must
// outlive them.
CCollisionObjectPool::~CCollisionObjectPool() {
    while (m_chunks != nullptr) {
        Chunk* next = m_chunks->next;
        m_allocator->free(m_chunks);
        m_chunks = next;
    }
}

// Runs with the mutex already held by take, and must not lock it again, since std::mutex is not
// recursive.
CCollisionObjectPool::Chunk* CCollisionObjectPool::addChunk() {
    if (m_allocator == nullptr)
        return nullptr;
    S_ALLOC_TAG tag;
    tag.category = kAllocCategory;
    void* memory = m_allocator->allocateAligned(Chunk::kHeaderSize + m_blockSize * kBlocksPerChunk, 16, tag);
    if (memory == nullptr)
        return nullptr;
    // The new chunk points to the old list head, its free list starts at block 0, and all its
    // blocks count as free.
    auto* chunk = new (memory) Chunk{m_chunks, 0, kBlocksPerChunk};
    for (uint32_t i = 0; i < kBlocksPerChunk; ++i) {
        const uint32_t next = i + 1 < kBlocksPerChunk ? i + 1 : Chunk::kEnd;
        *reinterpret_cast<uint32_t*>(chunk->blocks() + i * m_blockSize) = next;
    }
    m_chunks = chunk;
    return chunk;
}

void* CCollisionObjectPool::take() {
    std::lock_guard<std::mutex> guard(m_mutex);
    Chunk* previous = nullptr;
    Chunk* chunk = m_chunks;
    while (chunk != nullptr && chunk->freeCount == 0) {
        previous = chunk;
        chunk = chunk->next;
    }
    if (chunk == nullptr) {
        chunk = addChunk();
        if (chunk == nullptr)
            return nullptr;
    } else if (previous != nullptr) {
        // Moves the chunk to the front, so the full chunks before it are not walked again on the
        // next call. With A full and B free, the list A, B becomes B, A.
        previous->next = chunk->next;
        chunk->next = m_chunks;
        m_chunks = chunk;
    }
    uint8_t* block = chunk->blocks() + uint64_t(chunk->freeHead) * m_blockSize;
    // The next index must be read before the block is handed out, because the new object will
    // overwrite these bytes.
    chunk->freeHead = *reinterpret_cast<uint32_t*>(block);
    --chunk->freeCount;
    ++m_blocksInUse;
    return block;
}

// Finds the owning chunk by address range; a pointer outside all chunks changes nothing. The
// object must already be destroyed, since its first bytes become the free-list link. The block
// goes to the head of the list and is the first to be reused from that chunk.
void CCollisionObjectPool::give(void* block) {
    std::lock_guard<std::mutex> guard(m_mutex);
    auto* address = static_cast<uint8_t*>(block);
    for (Chunk* chunk = m_chunks; chunk != nullptr; chunk = chunk->next) {
        uint8_t* first = chunk->blocks();
        if (address < first || address >= first + m_blockSize * kBlocksPerChunk)
            continue;
        *reinterpret_cast<uint32_t*>(address) = chunk->freeHead;
        // Turns the byte offset into a block index: offset 96 with blocks of 48 bytes gives 2.
        chunk->freeHead = uint32_t((address - first) / m_blockSize);
        ++chunk->freeCount;
        --m_blocksInUse;
        return;
    }
}

// Locks even for reading, since take may relink the chunks at the same time.
uint64_t CCollisionObjectPool::getChunkCount() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    uint64_t count = 0;
    for (Chunk* chunk = m_chunks; chunk != nullptr; chunk = chunk->next)
        ++count;
    return count;
}

uint64_t CCollisionObjectPool::getBlocksInUse() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_blocksInUse;
}

CCollisionContext::CCollisionContext(IMemoryAllocator* allocator)
    : m_allocator(allocator), m_pool(allocator, sizeof(CCollisionObject)) {}

// The kind tells construct what type lies behind the untyped record pointer, so the two must
// match. Returns null when the pool can't supply a block.
CCollisionObject* CCollisionContext::create(CollShapeKind kind, const void* record) {
    void* block = m_pool.take();
    if (block == nullptr)
        return nullptr;
    return CCollisionObject::construct(block, kind, record, &m_pool);
}

CCollisionObject* CCollisionContext::createObb(const S_COLL_OBB& record) {
    return create(COLL_SHAPE_OBB, &record);
}
CCollisionObject* CCollisionContext::createSphere(const S_COLL_SPHERE& record) {
    return create(COLL_SHAPE_SPHERE, &record);
}
CCollisionObject* CCollisionContext::createCylinder(const S_COLL_CYLINDER& record) {
    return create(COLL_SHAPE_CYLINDER, &record);
}
CCollisionObject* CCollisionContext::createCapsule(const S_COLL_CAPSULE& record) {
    return create(COLL_SHAPE_CAPSULE, &record);
}
CCollisionObject* CCollisionContext::createTriangle(const S_COLL_TRIANGLE& record) {
    return create(COLL_SHAPE_TRIANGLE, &record);
}
CCollisionObject* CCollisionContext::createConvexHull(const S_COLL_CONVEX_HULL& record) {
    return create(COLL_SHAPE_CONVEX_HULL, &record);
}
CCollisionObject* CCollisionContext::createMesh(const S_COLL_MESH& record) {
    return create(COLL_SHAPE_MESH, &record);
}
CCollisionObject* CCollisionContext::createHeightField(const S_COLL_HEIGHT_FIELD& record) {
    return create(COLL_SHAPE_HEIGHT_FIELD, &record);
}

CCollisionBody* CCollisionContext::createBody(const S_COLL_CAPSULE& record) {
    if (m_allocator == nullptr)
        return nullptr;
    S_ALLOC_TAG tag;
    tag.category = CCollisionBody::kAllocCategory;
    void* block = m_allocator->allocateAligned(sizeof(CCollisionBody), 128, tag);
    if (block == nullptr)
        return nullptr;
    CCollisionObject* capsule = createCapsule(record);
    // The body's block was allocated first, so a failed capsule leaves only that raw memory to
    // give back.
    if (capsule == nullptr) {
        m_allocator->free(block);
        return nullptr;
    }
    auto* body = new (block) CCollisionBody(capsule, m_allocator);
    // Adds a reference before the body is handed to the caller.
    body->addRef();
    return body;
}

// The first call fixes the allocator for good. If there is no system at that moment, the context
// keeps a null allocator and its create methods return null from then on, so the system must exist
// first.
CCollisionContext* getBvhContext() {
    // Built once, over the engine allocator that exists at the first call; it lives as long as the
    // process, since objects anywhere may still hold blocks of its pool.
    static CCollisionContext* context = [] {
        CDX11System* system = getSystem();
        static CCollisionContext instance(system != nullptr ? system->getAllocator() : nullptr);
        return &instance;
    }();
    return context;
}

} // namespace vxgl
