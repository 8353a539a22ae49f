// The collision engine root: its object pool, the creation of collision objects and broad phases,
// and the published root's lifetime.
#include "vxgl/spatial/CollisionEngine.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>

#include "vxgl/collision/BvhImage.h"
#include "vxgl/collision/CollisionBody.h"
#include "vxgl/collision/CollisionDataFile.h"
#include "vxgl/collision/CollisionMesh.h"
#include "vxgl/collision/ConvexHull.h"
#include "vxgl/collision/HeightField.h"
#include "vxgl/collision/PolytopeResource.h"
#include "vxgl/spatial/BvhResource.h"
#include "vxgl/spatial/CollisionBroadPhase.h"
#include "vxgl/spatial/EngineContainers.h"
#include "vxgl/spatial/HeightFieldBuilder.h"
#include "vxgl/spatial/PrismBuilder.h"
#include "vxgl/system/System.h"

namespace vxgl {

// A chunk is a fixed-element pool behind its list link; its elements start at the first 16-byte
// boundary after this header.
struct CCollisionObjectPool::Chunk {
    // Chunks form a singly linked list from m_chunks. take() keeps the chunk it last served from
    // at the front, so the order changes over time and nothing may rely on it.
    Chunk* next;
    CFixedElementPool elements;
};

// Rounding the block size up to 16 keeps each element on a 16-byte boundary: 100 becomes 115 / 16
// * 16 = 112. A chunk holds at least one block, and the upper clamp lets the count survive the
// cast to 32 bits in addChunk(). No chunk is allocated yet.
CCollisionObjectPool::CCollisionObjectPool(IMemoryAllocator* allocator, uint64_t blockSize, uint64_t blocksPerChunk)
    : m_allocator(allocator), m_blockSize((blockSize + 15) / 16 * 16),
      m_blocksPerChunk(std::clamp<uint64_t>(blocksPerChunk, 1, 0xFFFFFFFEu)) {}

// Chunks are freed whole, whether or not their blocks were given back, so every object living in
// the pool must be gone first.
CCollisionObjectPool::~CCollisionObjectPool() {
    while (m_chunks != nullptr) {
        // The link lies inside the memory about to be freed, so it is read first.
        Chunk* next = m_chunks->next;
        m_chunks->~Chunk();
        m_allocator->free(m_chunks);
        m_chunks = next;
    }
}

// The caller must hold m_mutex, as take() and reserveFirstChunk() do; std::mutex is not recursive,
// so locking again here would be an error. On failure the list is left as it was.
CCollisionObjectPool::Chunk* CCollisionObjectPool::addChunk() {
    static_assert(sizeof(Chunk) % 16 == 0, "elements would not start on a 16-byte boundary");
    if (m_allocator == nullptr)
        return nullptr;
    S_ALLOC_TAG tag;
    tag.category = kAllocCategory;
    // One allocation carries the header and the elements behind it. The count and block size used
    // here must match those passed to the pool below, or the elements would overrun the memory.
    const uint64_t bytes = sizeof(Chunk) + CFixedElementPool::blockSize(m_blocksPerChunk, uint32_t(m_blockSize));
    void* memory = m_allocator->allocateAligned(bytes, 16, tag);
    if (memory == nullptr)
        return nullptr;
    // The old head becomes the new chunk's next before m_chunks is replaced, so the new chunk goes
    // to the front.
    auto* chunk = new (memory) Chunk{m_chunks, CFixedElementPool(uint32_t(m_blockSize))};
    chunk->elements.init(static_cast<uint8_t*>(memory) + sizeof(Chunk), uint32_t(m_blocksPerChunk));
    m_chunks = chunk;
    return chunk;
}

// Serves from the first chunk with a free element and allocates a new chunk only when all are
// full. Null means that allocation failed, and then the count of used blocks is unchanged.
void* CCollisionObjectPool::take() {
    std::lock_guard<std::mutex> guard(m_mutex);
    Chunk* previous = nullptr;
    Chunk* chunk = m_chunks;
    while (chunk != nullptr && chunk->elements.freeCount() == 0) {
        previous = chunk;
        chunk = chunk->next;
    }
    if (chunk == nullptr) {
        chunk = addChunk();
        if (chunk == nullptr)
            return nullptr;
    } else if (previous != nullptr) {
        // Moving the chunk to the front spares later calls the walk over full ones. With A and B
        // full and C free, A-B-C becomes C-A-B: B takes over C's next, then C points at A.
        previous->next = chunk->next;
        chunk->next = m_chunks;
        m_chunks = chunk;
    }
    ++m_blocksInUse;
    return chunk->elements.take();
}

// The owner is found by asking each chunk in turn. A block that no chunk recognises is ignored and
// the count stays as it is. A chunk that becomes empty is kept for reuse until the pool is
// destroyed.
void CCollisionObjectPool::give(void* block) {
    std::lock_guard<std::mutex> guard(m_mutex);
    for (Chunk* chunk = m_chunks; chunk != nullptr; chunk = chunk->next) {
        // Only the start of one of the chunk's elements counts: a pointer into the middle of a
        // live element must not mark it free.
        if (!chunk->elements.contains(block).second)
            continue;
        chunk->elements.give(block);
        --m_blocksInUse;
        return;
    }
}

// Lets createCollisionEngine() find out about a lack of memory while it can still refuse the root.
// If a chunk exists already, nothing is allocated.
bool CCollisionObjectPool::reserveFirstChunk() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_chunks != nullptr || addChunk() != nullptr;
}

uint64_t CCollisionObjectPool::getChunkCount() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    uint64_t count = 0;
    for (Chunk* chunk = m_chunks; chunk != nullptr; chunk = chunk->next)
        ++count;
    return count;
}

CCollisionEngine::CCollisionEngine(IMemoryAllocator* allocator, uint64_t elementsPerBlock)
    : m_allocator(allocator), m_pool(allocator, sizeof(CCollisionObject), elementsPerBlock),
      m_broadPhases(allocator) {}

// Calls destroySelf() directly instead of dropping a reference, so the broad phases go with the
// engine whatever references callers still hold.
CCollisionEngine::~CCollisionEngine() {
    // Each destruction unregisters itself, so the walk always takes the last one still listed.
    for (;;) {
        CCollisionBroadPhase* last;
        {
            // The lock covers only the look at the list. It must be free again before
            // destroySelf(), because unregisterBroadPhase() takes the same lock.
            SpinLockGuard guard(&m_spinLock);
            if (m_broadPhases.empty())
                break;
            last = m_broadPhases.back();
        }
        last->destroySelf();
        SpinLockGuard guard(&m_spinLock);
        // Drops the entry if it is still listed; otherwise the next round would destroy the same
        // broad phase again. Only the address is compared, since the object is already gone.
        if (!m_broadPhases.empty() && m_broadPhases.back() == last)
            m_broadPhases.pop_back();
    }
    m_broadPhases.free();
}

bool CCollisionEngine::reserveBroadPhaseList(uint64_t capacity) {
    SpinLockGuard guard(&m_spinLock);
    return m_broadPhases.reserve(capacity);
}

// The counter stops at 15 and ids are not taken back: at 14 the call returns 15, and each call
// after that returns kNoUserId.
uint32_t CCollisionEngine::nextUserId() {
    SpinLockGuard guard(&m_spinLock);
    if (m_idCounter < 15)
        return ++m_idCounter;
    return kNoUserId;
}

// The broad phase is built, checked and listed before it is attached to the engine. Until then a
// failure is undone by hand, with a destructor call and a free. On success the caller owns the one
// reference.
CCollisionBroadPhase* CCollisionEngine::createBroadPhase(uint64_t capacity, const S_COLLISION_BP_SETTINGS* settings) {
    if (m_allocator == nullptr)
        return nullptr;
    S_ALLOC_TAG tag;
    tag.category = kAllocCategory;
    void* block = m_allocator->allocateAligned(sizeof(CCollisionBroadPhase), 128, tag);
    if (block == nullptr)
        return nullptr;
    auto* broadPhase = new (block) CCollisionBroadPhase(m_allocator, settings, capacity);
    // One reference serves the caller and the list together: the caller's last release destroys
    // the broad phase, whose destructor takes it off the list (a second, list-held reference would
    // keep every released broad phase alive until the root goes).
    broadPhase->addRef();
    broadPhase->setMultithreaded(m_multithreaded);
    if (!broadPhase->isInitialised()) {
        broadPhase->~CCollisionBroadPhase();
        m_allocator->free(block);
        return nullptr;
    }
    bool listed;
    {
        // A full list doubles.
        SpinLockGuard guard(&m_spinLock);
        // reserve() runs only when the list is full. A capacity of 4 grows to 8; a capacity of 0
        // would stay 0 when doubled, so the maximum makes it 1.
        listed = !m_broadPhases.full() ||
                 m_broadPhases.reserve(std::max<uint64_t>(m_broadPhases.capacity() * 2, 1));
        if (listed)
            m_broadPhases.append(broadPhase);
    }
    if (!listed) {
        broadPhase->~CCollisionBroadPhase();
        m_allocator->free(block);
        return nullptr;
    }
    broadPhase->attachToEngine(this, m_allocator);
    return broadPhase;
}

// Removes the entry only. No reference is dropped, because the list holds none of its own.
void CCollisionEngine::unregisterBroadPhase(CCollisionBroadPhase* broadPhase) {
    SpinLockGuard guard(&m_spinLock);
    m_broadPhases.removeValue(broadPhase);
}

// The record is untyped, so its real type must match the kind. For hulls, meshes and height fields
// the new object takes over the caller's reference on the resource; when null comes back, the
// caller still holds it and must release it.
CCollisionObject* CCollisionEngine::create(CollShapeKind kind, const void* record) {
    void* block = m_pool.take();
    if (block == nullptr)
        return nullptr;
    return CCollisionObject::construct(block, kind, record, &m_pool);
}

// This and the wrappers below tie each record type to its kind, a match that create() cannot
// check.
CCollisionObject* CCollisionEngine::createShape0(const S_COLL_OBB& record) {
    return create(COLL_SHAPE_OBB, &record);
}
CCollisionObject* CCollisionEngine::createShape1(const S_COLL_SPHERE& record) {
    return create(COLL_SHAPE_SPHERE, &record);
}
CCollisionObject* CCollisionEngine::createShape2(const S_COLL_CYLINDER& record) {
    return create(COLL_SHAPE_CYLINDER, &record);
}
CCollisionObject* CCollisionEngine::createShape3(const S_COLL_CAPSULE& record) {
    return create(COLL_SHAPE_CAPSULE, &record);
}
CCollisionObject* CCollisionEngine::createShape4(const S_COLL_TRIANGLE& record) {
    return create(COLL_SHAPE_TRIANGLE, &record);
}
CCollisionObject* CCollisionEngine::createPolytopeObject(const S_COLL_CONVEX_HULL& record) {
    return create(COLL_SHAPE_CONVEX_HULL, &record);
}
CCollisionObject* CCollisionEngine::createMeshObject(const S_COLL_MESH& record) {
    return create(COLL_SHAPE_MESH, &record);
}
CCollisionObject* CCollisionEngine::createHeightFieldObject(const S_COLL_HEIGHT_FIELD& record) {
    return create(COLL_SHAPE_HEIGHT_FIELD, &record);
}

// Places the hull untransformed at scale 1, with bounds computed from its vertices. No reference
// is added: the object takes the caller's on success, and on null it stays with the caller.
CCollisionObject* CCollisionEngine::createPolytopeObject(CPolytopeResource* resource) {
    if (resource == nullptr)
        return nullptr;
    S_COLL_CONVEX_HULL hull{};
    hull.transform = Matrix4::identity();
    hull.scale = 1.0f;
    hull.data = resource;
    computeHullVertexBounds(*resource, hull.localBounds);
    return createPolytopeObject(hull);
}

CCollisionObject* CCollisionEngine::createMeshObject(CBvhResource* resource) {
    if (resource == nullptr)
        return nullptr;
    S_COLL_MESH mesh{};
    mesh.transform = Matrix4::identity();
    mesh.scale = 1.0f;
    mesh.flip = 0;
    mesh.data = resource;
    // The root node's bounds already enclose the whole mesh, so no triangles are walked. The
    // reference passes to the object as it does for a hull.
    mesh.localBounds = getMeshNodeBounds(getMeshRoot(*resource));
    return createMeshObject(mesh);
}

CCollisionObject* CCollisionEngine::createHeightFieldObject(CHeightField* resource) {
    if (resource == nullptr)
        return nullptr;
    S_COLL_HEIGHT_FIELD field;
    initHeightFieldShape(field, resource);
    return createHeightFieldObject(field);
}

CCollisionObject* CCollisionEngine::createPrismObject(uint32_t sides, float radius, float halfHeight,
                                                      IMemoryAllocator* allocator, bool withLists) {
    CPolytopeResource* prism = buildPrism(sides, radius, halfHeight, withLists, allocator);
    if (prism == nullptr)
        return nullptr;
    // The object takes its own reference; the builder's goes either way.
    prism->addRef();
    CCollisionObject* object = createPolytopeObject(prism);
    if (object == nullptr)
        prism->release();
    prism->release();
    return object;
}

CBvhResource* CCollisionEngine::loadBvhResource(IInputStream* stream, IMemoryAllocator* allocator) {
    // A null allocator stands for the engine's own, here and in the loaders below. The choice is
    // made once, so the temporary image is freed by the allocator that supplied it.
    allocator = allocator != nullptr ? allocator : m_allocator;
    if (stream == nullptr || allocator == nullptr)
        return nullptr;
    // The stream loader checks the image once; the resource is made from the checked copy.
    void* image = loadBvhImage(stream, allocator, 0);
    if (image == nullptr)
        return nullptr;
    CBvhResource* resource =
        createBvhResourceFromImage(image, static_cast<const S_BVH_HEADER*>(image)->totalSize, allocator, false);
    // The image is only a stepping stone and is freed whether or not the resource could be made.
    allocator->free(image);
    return resource;
}

// The image stays the caller's and is not freed here. Null comes back if neither the caller nor
// the engine has an allocator.
CBvhResource* CCollisionEngine::loadBvhResource(const void* image, uint64_t size, IMemoryAllocator* allocator) {
    allocator = allocator != nullptr ? allocator : m_allocator;
    if (image == nullptr || allocator == nullptr)
        return nullptr;
    return createBvhResourceFromImage(image, size, allocator, m_computePlanes);
}

CPolytopeResource* CCollisionEngine::loadPolytopeResource(IInputStream* stream, IMemoryAllocator* allocator) {
    allocator = allocator != nullptr ? allocator : m_allocator;
    if (stream == nullptr || allocator == nullptr)
        return nullptr;
    void* image = loadHullImage(stream, allocator, 0);
    if (image == nullptr)
        return nullptr;
    // The size comes from the header of the image just loaded, as the stream itself supplies no
    // size here.
    CPolytopeResource* resource = createPolytopeFromImage(
        image, static_cast<const S_POLYTOPE_HEADER*>(image)->imageSize, allocator);
    allocator->free(image);
    return resource;
}

CPolytopeResource* CCollisionEngine::loadPolytopeResource(const void* image, uint64_t size,
                                                          IMemoryAllocator* allocator) {
    allocator = allocator != nullptr ? allocator : m_allocator;
    if (image == nullptr || allocator == nullptr)
        return nullptr;
    return createPolytopeFromImage(image, size, allocator);
}

CPolytopeResource* CCollisionEngine::buildPrism(uint32_t sides, float radius, float halfHeight, bool withLists,
                                                IMemoryAllocator* allocator) {
    // The qualifier is needed because the member function hides the free one of the same name. The
    // last two arguments also change places.
    return vxgl::buildPrism(sides, radius, halfHeight, allocator != nullptr ? allocator : m_allocator, withLists);
}

CHeightField* CCollisionEngine::loadHeightFieldResource(IInputStream* stream, IMemoryAllocator* allocator) {
    allocator = allocator != nullptr ? allocator : m_allocator;
    if (stream == nullptr || allocator == nullptr)
        return nullptr;
    return CHeightField::create(*stream, allocator);
}

CHeightField* CCollisionEngine::loadHeightFieldResource(const void* image, uint64_t size,
                                                        IMemoryAllocator* allocator) {
    allocator = allocator != nullptr ? allocator : m_allocator;
    if (image == nullptr || allocator == nullptr)
        return nullptr;
    return CHeightField::createFromImage(image, size, allocator);
}

CHeightField* CCollisionEngine::buildHeightFieldResource(const S_HEIGHT_FIELD_DESCRIPTION& description,
                                                         IMemoryAllocator* allocator) {
    allocator = allocator != nullptr ? allocator : m_allocator;
    // buildHeightField() would turn to the system's allocator on null, so a null is stopped here
    // instead.
    return allocator != nullptr ? buildHeightField(description, allocator) : nullptr;
}

// Copies the shape record, but shares the hull, mesh or height field it points to. Group bits,
// mask bits and rotation are carried over separately once the clone exists.
CCollisionObject* CCollisionEngine::cloneObject(const CCollisionObject& source) {
    S_COLL_SHAPE_STORAGE record;
    source.copyShape(record);
    CResource* shared = nullptr;
    switch (source.getKind()) {
    case COLL_SHAPE_CONVEX_HULL:
        // The record holds a pointer to const, while counting references changes the resource,
        // hence the casts here and below.
        shared = const_cast<CPolytopeResource*>(reinterpret_cast<const S_COLL_CONVEX_HULL*>(&record)->data);
        break;
    case COLL_SHAPE_MESH:
        shared = const_cast<CBvhResource*>(reinterpret_cast<const S_COLL_MESH*>(&record)->data);
        break;
    case COLL_SHAPE_HEIGHT_FIELD:
        shared = const_cast<CHeightField*>(reinterpret_cast<const S_COLL_HEIGHT_FIELD*>(&record)->data);
        break;
    default:
        break;
    }
    // The copied record brings the pointer without a reference. The clone needs its own, or
    // releasing source and clone would drop the same one twice; it is given back if no clone can
    // be made.
    if (shared != nullptr)
        shared->addRef();
    CCollisionObject* clone = create(source.getKind(), &record);
    if (clone == nullptr) {
        if (shared != nullptr)
            shared->release();
        return nullptr;
    }
    clone->setGroupBits(source.getGroupBits());
    clone->setMaskBits(source.getMaskBits());
    clone->setRotation(source.getRotation());
    return clone;
}

// The body's memory is obtained before the capsule, so a failed capsule leaves just one block to
// free. The body is returned with one reference, the caller's.
CCollisionBody* CCollisionEngine::createBody(const S_COLL_CAPSULE& record) {
    if (m_allocator == nullptr)
        return nullptr;
    S_ALLOC_TAG tag;
    tag.category = CCollisionBody::kAllocCategory;
    void* block = m_allocator->allocateAligned(sizeof(CCollisionBody), 128, tag);
    if (block == nullptr)
        return nullptr;
    CCollisionObject* capsule = createShape3(record);
    if (capsule == nullptr) {
        m_allocator->free(block);
        return nullptr;
    }
    auto* body = new (block) CCollisionBody(capsule, m_allocator);
    body->addRef();
    return body;
}

namespace {

// The mutex orders creation, adoption and withdrawal of the root. Readers go through the atomic
// pointer without taking it.
std::mutex g_collisionRootMutex;
std::atomic<CCollisionEngine*> g_collisionRoot{nullptr};

} // namespace

void CCollisionEngine::destroySelf() {
    // Both pointers are copied out because the members are gone once the destructor has run.
    IMemoryAllocator* allocator = m_allocator;
    CDX11System* system = m_system;
    {
        std::lock_guard<std::mutex> guard(g_collisionRootMutex);
        CCollisionEngine* expected = this;
        // Clears the published pointer only if it still names this engine. Adopting another root
        // may have replaced it, and that one must stay published.
        g_collisionRoot.compare_exchange_strong(expected, nullptr);
    }
    this->~CCollisionEngine();
    if (allocator != nullptr)
        allocator->free(this);
    // Last: the system may go with this reference, and the allocator may be its heap.
    if (system != nullptr)
        system->release();
}

namespace {

// A reference on the engine system for a new root: the existing system's, the adopted one's, or a
// new system's over the settings' allocator. Null when none can be had.
CDX11System* referenceEngineSystem(IMemoryAllocator* allocator, const S_COLLISION_ENGINE_SETTINGS* settings) {
    S_SYSTEM_DESC desc;
    IMemoryAllocator* systemAllocator = allocator;
    if (settings != nullptr) {
        desc.fileDevice = settings->systemFileDevice;
        desc.sharedSystem = settings->system;
        if (settings->systemAllocator != nullptr)
            systemAllocator = settings->systemAllocator;
    }
    return createSystemWithAllocator(systemAllocator, &desc);
}

} // namespace

// Either adopts the root given in the settings or makes a new one, and publishes it. A new root is
// refused while another is published, so two successful calls without an adopted root need the
// first to be destroyed in between.
CCollisionEngine* createCollisionEngine(IMemoryAllocator* allocator, uint64_t listCapacity,
                                        const S_COLLISION_ENGINE_SETTINGS* settings, uint64_t elementsPerBlock,
                                        bool multithread) {
    CCollisionEngine* adopted = settings != nullptr ? settings->root : nullptr;
    CDX11System* system = nullptr;
    if (adopted == nullptr) {
        // Only a new root needs a system reference. It is taken before the mutex, and from here on
        // each failure has to release it.
        system = referenceEngineSystem(allocator, settings);
        if (system == nullptr)
            return nullptr;
    }
    std::unique_lock<std::mutex> guard(g_collisionRootMutex);
    if (adopted != nullptr) {
        // The adopted root keeps the system reference it was made with.
        adopted->addRef();
        // On refusal the list keeps its room and grows when a broad phase needs it.
        adopted->reserveBroadPhaseList(std::max<uint64_t>(listCapacity, 1));
        adopted->setMultithreaded(multithread);
        g_collisionRoot.store(adopted);
        return adopted;
    }
    CCollisionEngine* root = nullptr;
    if (g_collisionRoot.load() == nullptr) {
        if (allocator == nullptr)
            allocator = system->getAllocator();
        // A root is only built on an allocator that reports itself thread-safe; otherwise root
        // stays null and the call fails below.
        if (allocator != nullptr && allocator->isThreadSafe()) {
            S_ALLOC_TAG tag;
            tag.category = CCollisionEngine::kAllocCategory;
            if (void* block = allocator->allocateAligned(sizeof(CCollisionEngine), 16, tag)) {
                root = new (block) CCollisionEngine(allocator, elementsPerBlock);
                root->addRef();
                // The first pool chunk and room for at least one broad phase are secured before
                // publishing; a listCapacity of 0 counts as 1.
                const bool ok = root->getObjectPool().reserveFirstChunk() &&
                                root->reserveBroadPhaseList(std::max<uint64_t>(listCapacity, 1));
                if (!ok) {
                    // The destructor frees whatever chunk was reserved. m_system is not set yet,
                    // so the system reference is still this function's to release.
                    root->~CCollisionEngine();
                    allocator->free(block);
                    root = nullptr;
                }
            }
        }
    }
    if (root == nullptr) {
        // The release may be the system's last, so its teardown is kept outside the mutex.
        guard.unlock();
        system->release();
        return nullptr;
    }
    root->setMultithreaded(multithread);
    root->m_system = system;
    // Publishing comes last, since getBvhContext() reads without the mutex and must find the
    // threading mode and system already set.
    g_collisionRoot.store(root);
    return root;
}

// The pointer is borrowed: no reference is added, so the caller must make sure the root outlives
// its use.
CCollisionEngine* getBvhContext() { return g_collisionRoot.load(std::memory_order_acquire); }

IMemoryAllocator* collisionRootAllocator() {
    CCollisionEngine* root = getBvhContext();
    return root != nullptr ? root->getAllocator() : nullptr;
}

bool hasCollisionEngine() { return getBvhContext() != nullptr; }

// Adds up what the root's allocator reports for two categories, so it covers everything allocated
// there under them. Without a published root the result is 0.
uint64_t memoryInUse() {
    IMemoryAllocator* allocator = collisionRootAllocator();
    if (allocator == nullptr)
        return 0;
    return allocator->getUsedSizeOfCategory(CCollisionEngine::kAllocCategory) +
           allocator->getUsedSizeOfCategory(CCollisionEngine::kImageAllocCategory);
}

} // namespace vxgl
