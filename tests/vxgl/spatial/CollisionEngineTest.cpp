// Tests of the collision engine root: one published root at a time, the user id counter, the pool's
// chunks, and broad phases listed by the root and torn down with it.
#include "vxgl/spatial/CollisionEngine.h"

#include <map>
#include "vxgl/spatial/CollisionBroadPhase.h"
#include "vxgl/collision/CollisionObject.h"
#include "vxgl/collision/CollisionRecords.h"
#include "vxgl/collision/CollisionMesh.h"
#include "vxgl/collision/HeightField.h"
#include "vxgl/collision/PolytopeResource.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/spatial/BvhResource.h"
#include "vxgl/spatial/HeightFieldBuilder.h"
#include "vxgl/system/System.h"

#include "collision/CollisionTestSupport.h"
#include "HeightFieldImageWriter.h"
#include "vxgl/VxglProbe.h"

namespace {

using namespace vxgl;

// Puts the whole allocator interface over one CountingHeap. Blocks from either allocate call land
// in the same inner count, so a test can release its last reference and compare inner.blocks with
// zero to find anything left behind.
class ThreadSafeCountingHeap final : public IMemoryAllocator {
public:
    void* allocateAligned(uint64_t size, uint64_t alignment, const S_ALLOC_TAG& tag) override {
        return inner.allocateAligned(size, alignment, tag);
    }
    // The engine system a root makes is allocated this way.
    void* allocate(uint64_t size, const S_ALLOC_TAG& tag) override { return inner.allocateAligned(size, 16, tag); }
    void free(void* pointer) override { inner.free(pointer); }
    // Answers from a field, so a test can offer the same heap as one that does not allow use from
    // several threads.
    bool isThreadSafe() override { return threadSafe; }
    uint64_t getUsedSizeOfCategory(int16_t category) override {
        // A category without an entry reports 0. find is used because operator[] would add an
        // entry to the map on a mere query.
        const auto found = usedByCategory.find(category);
        return found != usedByCategory.end() ? found->second : 0;
    }
    collisiontest::CountingHeap inner;
    bool threadSafe = true;
    // The usage figures the heap reports, by category.
    std::map<int16_t, uint64_t> usedByCategory;
};

// Settings whose engine system, when the root has to make one, opens no file device.
S_COLLISION_ENGINE_SETTINGS quietSettings() {
    S_COLLISION_ENGINE_SETTINGS settings;
    settings.systemFileDevice.flags = 0;
    return settings;
}

// The settings are a local, so the pointer handed on is valid only while createCollisionEngine
// runs.
CCollisionEngine* createQuietRoot(IMemoryAllocator* heap, bool multithread) {
    const S_COLLISION_ENGINE_SETTINGS settings = quietSettings();
    return createCollisionEngine(heap, 1, &settings, 64, multithread);
}

TEST(CollisionEngine, OneRootAtATimeAndItsBroadPhases) {
    ThreadSafeCountingHeap heap;
    ThreadSafeCountingHeap unsafe;
    unsafe.threadSafe = false;
    // The system is global to the process. One left by an earlier test would be shared by the
    // root, and the reference counts expected below would be one too high.
    ASSERT_EQ(getSystem(), nullptr);
    // A multithreaded root needs a heap that answers true to isThreadSafe. The refusal must leave
    // neither a root nor a system published.
    EXPECT_EQ(createQuietRoot(&unsafe, true), nullptr);
    EXPECT_FALSE(hasCollisionEngine());
    EXPECT_EQ(getSystem(), nullptr);

    // Without an engine system the root makes one over its heap and holds it to the end.
    CCollisionEngine* root = createQuietRoot(&heap, false);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(getBvhContext(), root);
    ASSERT_NE(getSystem(), nullptr);
    // The root is the system's sole owner, so releasing the root at the end takes the system with
    // it.
    EXPECT_EQ(getSystem()->getRefCount(), 1);
    EXPECT_EQ(createQuietRoot(&heap, true), nullptr);
    EXPECT_EQ(getBvhContext(), root);
    EXPECT_EQ(getSystem()->getRefCount(), 1) << "a refused second root keeps no system reference";
    // The refused second call asked for multithreading; the live root must keep the false it was
    // made with.
    EXPECT_FALSE(root->isMultithreaded());
    EXPECT_EQ(root->getObjectPool().getChunkCount(), 1u);

    // Twelve ids are available, 4 to 15, so ids[0] is 4 and ids[11] is 15. The thirteenth call
    // finds none left and answers kNoUserId.
    std::vector<uint32_t> ids;
    for (int i = 0; i < 13; ++i)
        ids.push_back(root->nextUserId());
    EXPECT_EQ(ids.front(), 4u);
    EXPECT_EQ(ids[11], 15u);
    EXPECT_EQ(ids[12], CCollisionEngine::kNoUserId);
    // Once exhausted, the counter stays there: it does not wrap round and hand out 4 a second
    // time.
    EXPECT_EQ(root->nextUserId(), CCollisionEngine::kNoUserId);

    // Two broad phases with objects in them; releasing the root tears both down.
    CCollisionBroadPhase* first = root->createBroadPhase(128, nullptr);
    CCollisionBroadPhase* second = root->createBroadPhase(16, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(VxglProbe::broadPhaseCount(*root), 2u);
    EXPECT_EQ(first->getSettings().objectCapacity, 128u);
    CCollisionObject* sphere = root->createShape1(S_COLL_SPHERE{CollVector(0, 0, 0, 0), 1});
    ASSERT_TRUE(first->addObject(sphere));
    // One reference belongs to the creator and one to the broad phase that took the sphere in.
    EXPECT_EQ(sphere->getRefCount(), 2);
    sphere->release(); // the broad phase's reference is the last one now
    // The test releases neither broad phase itself. The zero block count below therefore shows
    // that the root's release took down both of them, the sphere that first still held, and the
    // system.
    root->release();
    EXPECT_FALSE(hasCollisionEngine());
    EXPECT_EQ(getSystem(), nullptr);
    EXPECT_EQ(heap.inner.blocks, 0);
}

TEST(CollisionEngine, MemoryInUseSumsTheEngineAndImageCategoriesOfTheRootsHeap) {
    ThreadSafeCountingHeap heap;
    // Categories 16 and 29 carry far larger figures than the two that count, so including either
    // would be obvious: the expected sum is 4096 + 512 = 4608.
    heap.usedByCategory = {{CCollisionEngine::kAllocCategory, 4096},
                           {CCollisionEngine::kImageAllocCategory, 512},
                           {16, 100000},
                           {29, 70000}};
    // The heap already has figures to report, but the query reaches a heap through the published
    // root, so without a root the answer is 0.
    EXPECT_EQ(memoryInUse(), 0u) << "no root";
    CCollisionEngine* root = createQuietRoot(&heap, false);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(memoryInUse(), 4096u + 512u);
    // The heap is asked again on each call, so a changed figure shows at once and no earlier sum
    // is kept.
    heap.usedByCategory[CCollisionEngine::kImageAllocCategory] = 0;
    EXPECT_EQ(memoryInUse(), 4096u);
    root->release();
    EXPECT_EQ(memoryInUse(), 0u);
}

TEST(CollisionEngine, AnExistingSystemIsSharedAndOutlivesTheRoot) {
    ThreadSafeCountingHeap heap;
    const S_SYSTEM_DESC noDevice(S_FILE_DEVICE_CONFIG(0, 0, 0, 0, 0, 0), nullptr);
    CDX11System* system = createSystemWithAllocator(&heap, &noDevice);
    ASSERT_NE(system, nullptr);
    // Taken once the system exists, so that the root's own blocks can be told from the system's
    // when the root goes.
    const int64_t systemBlocks = heap.inner.blocks;

    // No allocator given: the root comes from the system's.
    CCollisionEngine* root = createCollisionEngine(nullptr, 1, nullptr, 64, false);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getAllocator(), system->getAllocator());
    // One reference is the test's and one is the root's. Releasing the root must drop only its
    // own, leaving the system published with a count of 1.
    EXPECT_EQ(system->getRefCount(), 2);
    root->release();
    EXPECT_EQ(getSystem(), system);
    EXPECT_EQ(system->getRefCount(), 1);
    EXPECT_EQ(heap.inner.blocks, systemBlocks);
    system->release();
    EXPECT_EQ(heap.inner.blocks, 0);
}

TEST(CollisionEngine, AnAdoptedRootIsPublishedWithOneMoreReference) {
    ThreadSafeCountingHeap heap;
    CCollisionEngine* root = createQuietRoot(&heap, false);
    ASSERT_NE(root, nullptr);
    // Borrowed from the root without a reference of its own, so this pointer is valid only until
    // the root's last release.
    CDX11System* system = getSystem();
    ASSERT_NE(system, nullptr);

    S_COLLISION_ENGINE_SETTINGS adopt = quietSettings();
    // A root named in the settings is taken over instead of a new one being made, which is why the
    // call below gets by with a null allocator and returns the same pointer.
    adopt.root = root;
    EXPECT_EQ(createCollisionEngine(nullptr, 4, &adopt, 64, true), root);
    EXPECT_EQ(root->getRefCount(), 2);
    EXPECT_EQ(getBvhContext(), root);
    EXPECT_TRUE(root->isMultithreaded()) << "the adopter's multithread setting holds";
    EXPECT_EQ(system->getRefCount(), 1) << "the adopted root keeps the one system reference it has";

    // Creation and adoption each gave one reference, so the first release takes the count from 2
    // to 1 and the root stays published. Only the second one withdraws it and frees the system.
    root->release();
    EXPECT_EQ(getBvhContext(), root);
    root->release();
    EXPECT_FALSE(hasCollisionEngine());
    EXPECT_EQ(getSystem(), nullptr);
    EXPECT_EQ(heap.inner.blocks, 0);
}

TEST(CollisionEngine, ARootThatCannotBeMadeGivesItsSystemBack) {
    ThreadSafeCountingHeap systemHeap;
    ThreadSafeCountingHeap rootHeap;
    // The two heaps separate the two allocations: the system can be had from systemHeap, while the
    // root itself fails on rootHeap. A system kept after that failure would show up as live blocks
    // in systemHeap.
    rootHeap.inner.refuse = true;
    S_COLLISION_ENGINE_SETTINGS settings = quietSettings();
    settings.systemAllocator = &systemHeap;
    EXPECT_EQ(createCollisionEngine(&rootHeap, 1, &settings, 64, false), nullptr);
    EXPECT_FALSE(hasCollisionEngine());
    EXPECT_EQ(getSystem(), nullptr);
    EXPECT_EQ(systemHeap.inner.blocks, 0);

    // With no allocator at all nothing can be made.
    EXPECT_EQ(createCollisionEngine(nullptr, 1, nullptr, 64, false), nullptr);
}

TEST(CollisionEngine, ReleasingABroadPhaseLeavesTheList) {
    ThreadSafeCountingHeap heap;
    CCollisionEngine* root = createQuietRoot(&heap, true);
    ASSERT_NE(root, nullptr);
    CCollisionBroadPhase* broadPhase = root->createBroadPhase(8, nullptr);
    ASSERT_NE(broadPhase, nullptr);
    broadPhase->release();
    // The phase must take itself off the list when it goes. If its entry stayed, the root's
    // release would tear down an object that no longer exists.
    EXPECT_EQ(VxglProbe::broadPhaseCount(*root), 0u);
    root->release();
    EXPECT_EQ(heap.inner.blocks, 0);
}

TEST(CollisionEngine, FullChunkMakesANewOneInFront) {
    collisiontest::CountingHeap heap;
    // With two elements to a chunk, a and b fill the first, c and d the second, and e needs a
    // third.
    CCollisionEngine engine(&heap, 2);
    const S_COLL_SPHERE record{CollVector(0, 0, 0, 0), 1};
    CCollisionObject* a = engine.createShape1(record);
    CCollisionObject* b = engine.createShape1(record);
    // A returned element is the next one handed out.
    void* address = b;
    // The address is saved beforehand because b must not be used as an object after this release.
    // The chunk then has one free element, so the next creation reuses it and the chunk count
    // stays at 1.
    b->release();
    b = engine.createShape1(record);
    EXPECT_EQ(static_cast<void*>(b), address);
    EXPECT_EQ(engine.getObjectPool().getChunkCount(), 1u);
    CCollisionObject* c = engine.createShape1(record);
    EXPECT_EQ(engine.getObjectPool().getChunkCount(), 2u);
    // The new chunk is in front: its second element comes before any other chunk's.
    CCollisionObject* d = engine.createShape1(record);
    // Neighbouring elements lie one object size apart, rounded up to a multiple of 16. An object
    // of 200 bytes, for example, would give (200 + 15) / 16 * 16 = 208.
    EXPECT_EQ(static_cast<uint8_t*>(static_cast<void*>(d)) - static_cast<uint8_t*>(static_cast<void*>(c)),
              int64_t((sizeof(CCollisionObject) + 15) / 16 * 16));
    // A pointer inside a live element, or outside every chunk, is not taken back: the element stays
    // in use and the next take does not hand it out again.
    CCollisionObjectPool& pool = engine.getObjectPool();
    // Elements are a multiple of 16 bytes apart, so an offset of 16 cannot be rejected by
    // alignment alone; the pool has to check that the pointer is the start of an element.
    pool.give(reinterpret_cast<uint8_t*>(static_cast<void*>(d)) + 16);
    int outside = 0;
    pool.give(&outside);
    // Still a, b, c and d: neither of the two stray pointers lowered the count.
    EXPECT_EQ(VxglProbe::blocksInUse(pool), 4u);
    CCollisionObject* e = engine.createShape1(record);
    ASSERT_NE(e, nullptr);
    // Had the pool accepted the inner pointer, e could share memory with d while d is still alive.
    for (CCollisionObject* live : {a, b, c, d})
        EXPECT_NE(static_cast<void*>(e), static_cast<void*>(live));
    for (CCollisionObject* o : {a, b, c, d, e})
        o->release();
    EXPECT_EQ(VxglProbe::blocksInUse(engine.getObjectPool()), 0u);
}

// The data resource of a hull object.
const CResource* hullData(const CCollisionObject& object) {
    // Valid only for objects of kind COLL_SHAPE_CONVEX_HULL, since the copied storage is read as a
    // hull record whatever the kind is. The pointer is borrowed: no reference is added, which the
    // exact counts checked by the callers depend on.
    S_COLL_SHAPE_STORAGE record;
    object.copyShape(record);
    return reinterpret_cast<const S_COLL_CONVEX_HULL*>(&record)->data;
}

TEST(CollisionEngine, PrismObjectsHoldTheOnlyReferenceOfTheirHull) {
    collisiontest::CountingHeap heap;
    {
        // The engine lives in an inner scope so that its pool chunks are returned before the heap
        // is compared with zero.
        CCollisionEngine engine(&heap);
        // Two sides enclose no volume, so the answer is null, and the final block count shows that
        // nothing was left allocated.
        EXPECT_EQ(engine.createPrismObject(2, 1.0f, 1.0f, nullptr, false), nullptr);
        CCollisionObject* prism = engine.createPrismObject(6, 2.0f, 1.5f, nullptr, true);
        ASSERT_NE(prism, nullptr);
        EXPECT_EQ(prism->getKind(), COLL_SHAPE_CONVEX_HULL);
        ASSERT_NE(hullData(*prism), nullptr);
        // The object took over the reference the hull was created with. A second one would keep
        // the hull alive after the object's release.
        EXPECT_EQ(hullData(*prism)->getRefCount(), 1);
        S_COLL_BOUNDS bounds;
        prism->getBounds(bounds);
        // The height argument is a half height: 1.5 gives y from -1.5 to 1.5. The radius 2 shows
        // in x, where one of the six corners lies on the axis.
        EXPECT_NEAR(bounds.max.y(), 1.5f, 0.01f); // bounds carry a small margin
        EXPECT_NEAR(bounds.min.y(), -1.5f, 0.01f);
        EXPECT_NEAR(bounds.max.x(), 2.0f, 0.01f);
        // This point is about 0.71 from the y axis, well within the hexagon's inner radius of
        // about 1.73, and 1.0 is below the half height. The next point lies on the axis and fails
        // on height alone, 2.0 against 1.5.
        EXPECT_TRUE(prism->containsPoint(CollVector(0.5f, 1.0f, 0.5f, 1.0f)));
        EXPECT_FALSE(prism->containsPoint(CollVector(0.0f, 2.0f, 0.0f, 1.0f)));
        prism->release();
    }
    EXPECT_EQ(heap.blocks, 0) << "hull and object both gone";
}

TEST(CollisionEngine, ClonesCopyGroupsMaskAndTurnAndShareTheirData) {
    collisiontest::CountingHeap heap;
    {
        CCollisionEngine engine(&heap);
        CCollisionObject* prism = engine.createPrismObject(5, 1.0f, 1.0f, nullptr, false);
        ASSERT_NE(prism, nullptr);
        // A turn of 45 degrees about the y axis: the components are the sine and cosine of 22.5
        // degrees.
        const Quaternion turn(0.0f, 0.38268343f, 0.0f, 0.9238795f);
        prism->setGroupBits(0x5);
        // Wider than eight bits, so a copy cut down to a byte would give 0x07 and be noticed.
        prism->setMaskBits(0x107);
        prism->setRotation(turn);
        prism->setPosition(CollVector(10.0f, 0.0f, 0.0f, 1.0f));

        CCollisionObject* clone = engine.cloneObject(*prism);
        ASSERT_NE(clone, nullptr);
        EXPECT_NE(clone, prism);
        EXPECT_EQ(clone->getKind(), COLL_SHAPE_CONVEX_HULL);
        EXPECT_EQ(clone->getGroupBits(), 0x5u);
        EXPECT_EQ(clone->getMaskBits(), 0x107u);
        const Quaternion q = clone->getRotation();
        EXPECT_NEAR(q.y(), turn.y(), 1e-6f);
        EXPECT_NEAR(q.w(), turn.w(), 1e-6f);
        // The clone points to the same hull and adds a reference, so the count is 2 and either
        // object may be released first.
        EXPECT_EQ(hullData(*clone), hullData(*prism));
        EXPECT_EQ(hullData(*clone)->getRefCount(), 2);
        CollVector p;
        clone->getPosition(p);
        EXPECT_FLOAT_EQ(p.x(), 10.0f);

        // The clone outlives its source.
        prism->release();
        EXPECT_EQ(hullData(*clone)->getRefCount(), 1);
        // The prism stands at x = 10, so this is the local point (0, 0.5, 0), inside the half
        // height of 1. It passes only if the clone has its own position and the hull survived the
        // source's release.
        EXPECT_TRUE(clone->containsPoint(CollVector(10.0f, 0.5f, 0.0f, 1.0f)));

        // A plain shape is copied whole.
        const S_COLL_OBB unitBox{CollVector(0, 0, 0, 0), CollVector(1, 0, 0, 0), CollVector(0, 1, 0, 0),
                                 CollVector(0, 0, 1, 0), CollVector(1, 1, 1, 0)};
        CCollisionObject* box = engine.createShape0(unitBox);
        ASSERT_NE(box, nullptr);
        // The half extents are changed from 1, 1, 1 before cloning, so the clone must carry the
        // current values and not those the box was created with.
        box->setScale(CollVector(3.0f, 2.0f, 1.0f, 0.0f));
        CCollisionObject* boxClone = engine.cloneObject(*box);
        ASSERT_NE(boxClone, nullptr);
        CollVector half;
        boxClone->getScale(half);
        EXPECT_FLOAT_EQ(half.x(), 3.0f);
        EXPECT_FLOAT_EQ(half.z(), 1.0f);
        for (CCollisionObject* o : {clone, box, boxClone})
            o->release();
    }
    EXPECT_EQ(heap.blocks, 0);
}

// Every shape image loads through the engine from a stream and from memory, into the engine's own
// allocator; a cut-short image gives null and leaves nothing behind in either form.
TEST(CollisionEngine, ShapeResourcesLoadThroughTheEngine) {
    std::vector<uint8_t> hull;
    ASSERT_TRUE(nerithcollision::buildHullImage(collisiontest::cubeCorners(1), collisiontest::cubeFaces(), true, hull));
    // The mesh image has this single node, so its box from -1 to 1 is also the root bounds that
    // the mesh object is compared with further down.
    const S_BVH_NODE root = nerithcollision::makeBvhNode({1, 1, 1}, {-1, -1, -1}, 0, 0, 12, 0);
    const std::vector<uint8_t> mesh =
        nerithcollision::buildBvhImage({root}, collisiontest::cubeFaces(), collisiontest::cubeCorners(1));
    nerithcollision::HeightFieldGrid grid;
    // Two cells along each side need three heights each way, hence the nine values.
    grid.cellsX = grid.cellsZ = 2;
    grid.heights = {0, 1, 2, 0, 1, 2, 0, 1, 2};
    const std::vector<uint8_t> field = nerithcollision::buildHeightFieldImage(grid);

    collisiontest::CountingHeap heap;
    CCollisionEngine engine(&heap);
    // Counted after the engine is made, so every later difference comes from resources or objects.
    const int64_t base = heap.blocks;
    using StreamLoad = CResource* (*)(CCollisionEngine&, IInputStream*);
    using ImageLoad = CResource* (*)(CCollisionEngine&, const std::vector<uint8_t>&, uint64_t);
    // One row per resource type. The lambdas capture nothing, so they convert to plain function
    // pointers, and each returns the common CResource base so that one loop can check all three.
    struct Case {
        const char* name;
        const std::vector<uint8_t>* image;
        StreamLoad fromStream;
        ImageLoad fromImage;
    };
    const Case cases[] = {
        {"mesh", &mesh, [](CCollisionEngine& e, IInputStream* s) -> CResource* { return e.loadBvhResource(s); },
         [](CCollisionEngine& e, const std::vector<uint8_t>& i, uint64_t n) -> CResource* {
             return e.loadBvhResource(i.data(), n);
         }},
        {"hull", &hull, [](CCollisionEngine& e, IInputStream* s) -> CResource* { return e.loadPolytopeResource(s); },
         [](CCollisionEngine& e, const std::vector<uint8_t>& i, uint64_t n) -> CResource* {
             return e.loadPolytopeResource(i.data(), n);
         }},
        {"height field", &field,
         [](CCollisionEngine& e, IInputStream* s) -> CResource* { return e.loadHeightFieldResource(s); },
         [](CCollisionEngine& e, const std::vector<uint8_t>& i, uint64_t n) -> CResource* {
             return e.loadHeightFieldResource(i.data(), n);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t>& image = *c.image;
        ASSERT_FALSE(image.empty());
        // Each image is tried whole and then with its last 8 bytes missing. Both forms of loading
        // must accept the first and refuse the second.
        for (const uint64_t size : {uint64_t(image.size()), uint64_t(image.size() - 8)}) {
            const bool whole = size == image.size();
            CByteArrayInputStream stream;
            ASSERT_TRUE(stream.setBuffer(image.data(), 0, size));
            CResource* streamed = c.fromStream(engine, &stream);
            CResource* copied = c.fromImage(engine, image, size);
            EXPECT_EQ(streamed != nullptr, whole);
            EXPECT_EQ(copied != nullptr, whole);
            // For a whole image two resources are alive, one from each form. For a short one the
            // count must equal base, so a loader that allocated before noticing the missing bytes
            // has to free its block.
            EXPECT_EQ(heap.blocks, base + (whole ? 2 : 0)) << "one block per resource, no leftovers";
            for (CResource* r : {streamed, copied})
                if (r != nullptr)
                    r->release();
            EXPECT_EQ(heap.blocks, base);
        }
    }

    // Planes follow the engine's setting from memory only.
    engine.setComputePlanes(true);
    CByteArrayInputStream stream;
    ASSERT_TRUE(stream.setBuffer(mesh.data(), 0, mesh.size()));
    CBvhResource* streamed = engine.loadBvhResource(&stream);
    CBvhResource* copied = engine.loadBvhResource(mesh.data(), mesh.size());
    ASSERT_NE(streamed, nullptr);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(streamed->planes(), nullptr);
    EXPECT_NE(copied->planes(), nullptr);
    // The computed planes are appended behind the image, so their offset equals the size of the
    // image that was loaded.
    EXPECT_EQ(copied->header().planeOffset, uint32_t(mesh.size()));
    streamed->release();
    copied->release();

    // The builders default to the engine's allocator too.
    CPolytopeResource* prism = engine.buildPrism(6, 1.0f, 1.0f, true);
    const std::vector<float> heights = {0, 0, 0, 1};
    CHeightField* built = engine.buildHeightFieldResource(S_HEIGHT_FIELD_DESCRIPTION{2, 2, 1.0f, heights.data(), 0});
    ASSERT_NE(prism, nullptr);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(heap.blocks, base + 2);
    prism->release();
    built->release();
    // A refused build must return its memory too, so the count stays at base.
    EXPECT_EQ(engine.buildPrism(2, 1.0f, 1.0f, false), nullptr);
    EXPECT_EQ(heap.blocks, base);

    // Objects around a resource: a mesh takes the bounds of its root node, a height field the
    // extent of its grid; each object holds the reference handed to it.
    copied = engine.loadBvhResource(mesh.data(), mesh.size());
    CHeightField* ground = engine.loadHeightFieldResource(field.data(), field.size());
    ASSERT_NE(copied, nullptr);
    ASSERT_NE(ground, nullptr);
    for (CResource* data : {static_cast<CResource*>(copied), static_cast<CResource*>(ground)}) {
        // Creating the object uses up one reference. This extra one goes to the object while the
        // test keeps its own, giving 2 during the object's life and 1 after its release, so the
        // resource can still be read here.
        data->addRef();
        CCollisionObject* object = data == copied ? engine.createMeshObject(copied) : engine.createHeightFieldObject(ground);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->getKind(), data == copied ? COLL_SHAPE_MESH : COLL_SHAPE_HEIGHT_FIELD);
        EXPECT_EQ(data->getRefCount(), 2);
        S_COLL_BOUNDS bounds;
        object->getBounds(bounds);
        S_COLL_BOUNDS expected;
        // The expected bounds are worked out from the resource itself, without the object: a mesh
        // reads its root node, a height field goes through a temporary shape record.
        if (data == copied) {
            expected = getMeshNodeBounds(getMeshRoot(*copied));
        } else {
            S_COLL_HEIGHT_FIELD record;
            initHeightFieldShape(record, ground);
            getHeightFieldBounds(record, expected);
        }
        EXPECT_NEAR(bounds.max.x(), expected.max.x(), 0.01f);
        EXPECT_NEAR(bounds.min.y(), expected.min.y(), 0.01f);
        EXPECT_GT(bounds.max.y(), bounds.min.y());
        object->release();
        EXPECT_EQ(data->getRefCount(), 1);
    }
    // Without a resource there is nothing to wrap, so both calls answer null instead of an object
    // with no data.
    EXPECT_EQ(engine.createMeshObject(static_cast<CBvhResource*>(nullptr)), nullptr);
    EXPECT_EQ(engine.createHeightFieldObject(static_cast<CHeightField*>(nullptr)), nullptr);
    ground->release();
    copied->release();
}

} // namespace
