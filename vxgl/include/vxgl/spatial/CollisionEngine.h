// The collision engine root: the allocator every collision structure uses, the pool the collision
// objects live in, the creators of the shape kinds and of broad phases, and the list of live broad
// phases. One root is published process-wide (getBvhContext); an engine made directly over an
// allocator serves a caller of its own (tests, tools) and is not published. The pool hands out
// blocks of one size from chunks; the free blocks of a chunk form a list through the first 32-bit
// word of each block (the index of the next free block). A chunk with a free block is moved to the
// front of the chunk list when a block is taken from it, so the next take finds it first.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "vxgl/collision/CollisionObject.h"
#include "vxgl/collision/CollisionRecords.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/spatial/EngineContainers.h"
#include "vxgl/system/Resource.h"
#include "vxgl/system/SpinLock.h"
#include "vxgl/system/System.h"

struct VxglProbe;

namespace vxgl {

class CBvhResource;
class CCollisionBody;
class CCollisionObjectList;
class CHeightField;
class CPolytopeResource;
class IInputStream;
struct S_HEIGHT_FIELD_DESCRIPTION;

class CCollisionObjectPool {
public:
    static constexpr int16_t kAllocCategory = 17;
    static constexpr uint32_t kBlocksPerChunk = 64;

    CCollisionObjectPool(IMemoryAllocator* allocator, uint64_t blockSize, uint64_t blocksPerChunk = kBlocksPerChunk);
    // Frees every chunk: every object from the pool must be gone by then.
    ~CCollisionObjectPool();
    CCollisionObjectPool(const CCollisionObjectPool&) = delete;
    CCollisionObjectPool& operator=(const CCollisionObjectPool&) = delete;

    // A free block, or null when no chunk can be added.
    void* take();
    // Puts a block from this pool back at the head of its chunk's free list. A pointer that is not
    // the start of one of the pool's blocks is ignored.
    void give(void* block);

    // Makes the first chunk ahead of the first take; false when it cannot be had.
    bool reserveFirstChunk();
    uint64_t getChunkCount() const;

private:
    // The tests' reader of the private state (tests/support/vxgl).
    friend struct ::VxglProbe;
    struct Chunk;

    Chunk* addChunk();

    IMemoryAllocator* m_allocator;
    uint64_t m_blockSize;
    uint64_t m_blocksPerChunk;
    Chunk* m_chunks = nullptr;
    uint64_t m_blocksInUse = 0;
    mutable std::mutex m_mutex;
};

class CCollisionBroadPhase;
class CCollisionEngine;
struct S_COLLISION_BP_SETTINGS;

// How createCollisionEngine comes by the engine system and the root. Without an engine system the
// root makes one over systemAllocator (null: the root's allocator) with the file-device words
// given here; an existing system or root named here is adopted instead of making a new one.
struct S_COLLISION_ENGINE_SETTINGS {
    IMemoryAllocator* systemAllocator = nullptr;
    S_FILE_DEVICE_CONFIG systemFileDevice;
    CDX11System* system = nullptr;
    CCollisionEngine* root = nullptr;
};

class CCollisionEngine final : public CResource {
public:
    static constexpr int16_t kAllocCategory = 17;
    static constexpr int16_t kImageAllocCategory = 28;
    // nextUserId hands out 4..15, then this.
    static constexpr uint32_t kNoUserId = 0xFFFF;

    explicit CCollisionEngine(IMemoryAllocator* allocator,
                              uint64_t elementsPerBlock = CCollisionObjectPool::kBlocksPerChunk);
    // Destroys every broad phase still listed.
    ~CCollisionEngine() override;

    // The published root's last release.
    void destroySelf() override;

    IMemoryAllocator* getAllocator() const { return m_allocator; }
    CCollisionObjectPool& getObjectPool() { return m_pool; }
    bool isMultithreaded() const { return m_multithreaded; }
    void setMultithreaded(bool flag) { m_multithreaded = flag; }
    bool getComputePlanes() const { return m_computePlanes; }
    void setComputePlanes(bool flag) { m_computePlanes = flag; }
    uint32_t nextUserId();

    // A broad phase over this engine's allocator, listed until it is destroyed; null when storage
    // cannot be had. It starts with one reference, the caller's.
    CCollisionBroadPhase* createBroadPhase(uint64_t capacity, const S_COLLISION_BP_SETTINGS* settings);
    void unregisterBroadPhase(CCollisionBroadPhase* broadPhase);
    // Room for capacity broad phases in the list; false when the allocator refuses.
    bool reserveBroadPhaseList(uint64_t capacity);

    // Each answers a new object (reference count 1) over a copy of the record, or null when the pool
    // yields no block. The creators of hulls, meshes and height fields take over one reference of the
    // data resource, which the caller adds before the call; on null it stays the caller's.
    CCollisionObject* createShape0(const S_COLL_OBB& record);
    CCollisionObject* createShape1(const S_COLL_SPHERE& record);
    CCollisionObject* createShape2(const S_COLL_CYLINDER& record);
    CCollisionObject* createShape3(const S_COLL_CAPSULE& record);
    CCollisionObject* createShape4(const S_COLL_TRIANGLE& record);
    CCollisionObject* createPolytopeObject(const S_COLL_CONVEX_HULL& record);
    CCollisionObject* createMeshObject(const S_COLL_MESH& record);
    CCollisionObject* createHeightFieldObject(const S_COLL_HEIGHT_FIELD& record);
    // A hull object around a polytope resource: identity transform, scale 1, the bounds of its
    // vertices. Takes over one reference of the resource as the record form does.
    CCollisionObject* createPolytopeObject(CPolytopeResource* resource);
    // A mesh object around a hierarchy resource (identity transform, scale 1, the bounds of its root
    // node) and a height-field object around a height-field resource (its record filled from the
    // resource's header); each takes over one reference of the resource as the record forms do.
    CCollisionObject* createMeshObject(CBvhResource* resource);
    CCollisionObject* createHeightFieldObject(CHeightField* resource);
    // An upright prism (see buildPrism) as a hull object; the builder's reference on the resource
    // is dropped, so the object holds the only one. Null when the prism or the object cannot be had.
    CCollisionObject* createPrismObject(uint32_t sides, float radius, float halfHeight, IMemoryAllocator* allocator,
                                        bool withLists);
    // A new object of the source's kind over a copy of its record, with its group and mask words and
    // its orientation; hulls, meshes and height fields share the source's data resource (one more
    // reference). Null when the pool yields no block.
    CCollisionObject* cloneObject(const CCollisionObject& source);
    // A body over a new capsule object (reference count 1); null when either cannot be had.
    CCollisionBody* createBody(const S_COLL_CAPSULE& record);

    // Shape data. Each answers a resource with one reference (the caller's), or null when the data
    // is refused or storage cannot be had; nothing is left allocated then. A null allocator takes
    // this engine's. A hierarchy from memory gets a plane table when computePlanes is set; one read
    // from a stream never has one.
    CBvhResource* loadBvhResource(IInputStream* stream, IMemoryAllocator* allocator = nullptr);
    CBvhResource* loadBvhResource(const void* image, uint64_t size, IMemoryAllocator* allocator = nullptr);
    CPolytopeResource* loadPolytopeResource(IInputStream* stream, IMemoryAllocator* allocator = nullptr);
    CPolytopeResource* loadPolytopeResource(const void* image, uint64_t size, IMemoryAllocator* allocator = nullptr);
    CPolytopeResource* buildPrism(uint32_t sides, float radius, float halfHeight, bool withLists,
                                  IMemoryAllocator* allocator = nullptr);
    CHeightField* loadHeightFieldResource(IInputStream* stream, IMemoryAllocator* allocator = nullptr);
    CHeightField* loadHeightFieldResource(const void* image, uint64_t size, IMemoryAllocator* allocator = nullptr);
    CHeightField* buildHeightFieldResource(const S_HEIGHT_FIELD_DESCRIPTION& description,
                                           IMemoryAllocator* allocator = nullptr);
    // A collision file made into the list of objects it describes (primitive shapes, one mesh or one
    // convex hull), reference count 1; null when the file is refused (error says why) or storage
    // cannot be had. Meshes follow the computePlanes setting. The stream form reads the file from
    // its header; the memory form checks size bytes at image and does not keep them.
    CCollisionObjectList* loadCollisionFile(IInputStream* stream, std::string* error = nullptr);
    CCollisionObjectList* parseCollisionFile(const void* image, uint64_t size, std::string* error = nullptr);

private:
    // The tests' reader of the private state (tests/support/vxgl).
    friend struct ::VxglProbe;
    friend CCollisionEngine* createCollisionEngine(IMemoryAllocator*, uint64_t, const S_COLLISION_ENGINE_SETTINGS*,
                                                   uint64_t, bool);

    CCollisionObject* create(CollShapeKind kind, const void* record);

    IMemoryAllocator* m_allocator;
    CCollisionObjectPool m_pool;
    mutable SpinLock m_spinLock{-1, 0};
    CEngineVector<CCollisionBroadPhase*> m_broadPhases;
    uint32_t m_idCounter = 3;
    bool m_multithreaded = true;
    bool m_computePlanes = false;
    // The engine system reference a published root holds (null for a root made directly).
    CDX11System* m_system = nullptr;
};

// Publishes a new root (reference count 1) over allocator (null: the engine system's), which must be
// thread-safe: broad phases, command lists and grids allocate from it on worker threads. The root
// holds a reference on the engine system, made first when there is none, until it is destroyed.
// A root named in the settings is adopted: it is published with one more reference, whatever root
// was published before. Null when a root exists already and none is adopted, when the engine system
// cannot be had, the allocator is missing or not thread-safe, or storage fails. listCapacity is the
// room reserved for broad phases.
CCollisionEngine* createCollisionEngine(IMemoryAllocator* allocator, uint64_t listCapacity,
                                        const S_COLLISION_ENGINE_SETTINGS* settings, uint64_t elementsPerBlock,
                                        bool multithread);
// The published root, or null.
CCollisionEngine* getBvhContext();
bool hasCollisionEngine();
// What the published root's allocator reports in use by the engine's objects and containers
// (category 17) and its shape images (category 28); 0 without a root.
uint64_t memoryInUse();

} // namespace vxgl
