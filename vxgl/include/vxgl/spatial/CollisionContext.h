// The collision context: the object pool the collision objects live in, the allocator behind it,
// and the creation operations of the eight shape kinds. The pool hands out blocks of one size from
// chunks; the free blocks of a chunk form a list through the first 32-bit word of each block (the
// index of the next free block). A chunk with a free block is moved to the front of the chunk list
// when a block is taken from it, so the next take finds it first.
#pragma once

#include <cstdint>
#include <mutex>

#include "vxgl/collision/CollisionObject.h"
#include "vxgl/collision/CollisionRecords.h"
#include "vxgl/memory/MemoryAllocator.h"

namespace vxgl {

class CCollisionBody;

class CCollisionObjectPool {
public:
    static constexpr int16_t kAllocCategory = 17;
    static constexpr uint32_t kBlocksPerChunk = 64;

    CCollisionObjectPool(IMemoryAllocator* allocator, uint64_t blockSize);
    // Frees every chunk: every object from the pool must be gone by then.
    ~CCollisionObjectPool();
    CCollisionObjectPool(const CCollisionObjectPool&) = delete;
    CCollisionObjectPool& operator=(const CCollisionObjectPool&) = delete;

    // A free block, or null when no chunk can be added.
    void* take();
    // Puts a block from this pool back at the head of its chunk's free list.
    void give(void* block);

    uint64_t getChunkCount() const;
    uint64_t getBlocksInUse() const;

private:
    struct Chunk;

    Chunk* addChunk();

    IMemoryAllocator* m_allocator;
    uint64_t m_blockSize;
    Chunk* m_chunks = nullptr;
    uint64_t m_blocksInUse = 0;
    mutable std::mutex m_mutex;
};

class CCollisionContext {
public:
    explicit CCollisionContext(IMemoryAllocator* allocator);

    IMemoryAllocator* getAllocator() const { return m_allocator; }
    CCollisionObjectPool& getObjectPool() { return m_pool; }

    // Each answers a new object (reference count 1) over a copy of the record, or null when the pool
    // yields no block. The creators of hulls, meshes and height fields take over one reference of the
    // data resource, which the caller adds before the call; on null it stays the caller's.
    CCollisionObject* createObb(const S_COLL_OBB& record);
    CCollisionObject* createSphere(const S_COLL_SPHERE& record);
    CCollisionObject* createCylinder(const S_COLL_CYLINDER& record);
    CCollisionObject* createCapsule(const S_COLL_CAPSULE& record);
    CCollisionObject* createTriangle(const S_COLL_TRIANGLE& record);
    CCollisionObject* createConvexHull(const S_COLL_CONVEX_HULL& record);
    CCollisionObject* createMesh(const S_COLL_MESH& record);
    CCollisionObject* createHeightField(const S_COLL_HEIGHT_FIELD& record);
    // A body over a new capsule object (reference count 1); null when either cannot be had.
    CCollisionBody* createBody(const S_COLL_CAPSULE& record);

private:
    CCollisionObject* create(CollShapeKind kind, const void* record);

    IMemoryAllocator* m_allocator;
    CCollisionObjectPool m_pool;
};

// The process-wide context, created on first use over the engine system's allocator.
CCollisionContext* getBvhContext();

} // namespace vxgl
