// Tests of the collision engine root: one published root at a time, the user id counter, the pool's
// chunks, and broad phases listed by the root and torn down with it.
#include "vxgl/spatial/CollisionEngine.h"
#include "vxgl/spatial/CollisionBroadPhase.h"
#include "vxgl/collision/CollisionObject.h"

#include "collision/CollisionTestSupport.h"

namespace {

using namespace vxgl;

class ThreadSafeCountingHeap final : public IMemoryAllocator {
public:
    void* allocateAligned(uint64_t size, uint64_t alignment, const S_ALLOC_TAG& tag) override {
        return inner.allocateAligned(size, alignment, tag);
    }
    void free(void* pointer) override { inner.free(pointer); }
    bool isThreadSafe() override { return threadSafe; }
    collisiontest::CountingHeap inner;
    bool threadSafe = true;
};

TEST(CollisionEngine, OneRootAtATimeAndItsBroadPhases) {
    ThreadSafeCountingHeap heap;
    ThreadSafeCountingHeap unsafe;
    unsafe.threadSafe = false;
    EXPECT_EQ(createCollisionEngine(&unsafe, 1, 64, true), nullptr);
    EXPECT_FALSE(hasCollisionEngine());

    CCollisionEngine* root = createCollisionEngine(&heap, 1, 64, false);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(getBvhContext(), root);
    EXPECT_EQ(createCollisionEngine(&heap, 1, 64, true), nullptr);
    EXPECT_EQ(getBvhContext(), root);
    EXPECT_FALSE(root->isMultithreaded());
    EXPECT_EQ(root->getObjectPool().getChunkCount(), 1u);

    std::vector<uint32_t> ids;
    for (int i = 0; i < 13; ++i)
        ids.push_back(root->nextUserId());
    EXPECT_EQ(ids.front(), 4u);
    EXPECT_EQ(ids[11], 15u);
    EXPECT_EQ(ids[12], CCollisionEngine::kNoUserId);
    EXPECT_EQ(root->nextUserId(), CCollisionEngine::kNoUserId);

    // Two broad phases with objects in them; releasing the root tears both down.
    CCollisionBroadPhase* first = root->createBroadPhase(128, nullptr);
    CCollisionBroadPhase* second = root->createBroadPhase(16, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(root->getBroadPhaseCount(), 2u);
    EXPECT_EQ(first->getSettings().objectCapacity, 128u);
    CCollisionObject* sphere = root->createShape1(S_COLL_SPHERE{CollVector(0, 0, 0, 0), 1});
    ASSERT_TRUE(first->addObject(sphere));
    EXPECT_EQ(sphere->getRefCount(), 2);
    sphere->release(); // the broad phase's reference is the last one now
    root->release();
    EXPECT_FALSE(hasCollisionEngine());
    EXPECT_EQ(heap.inner.blocks, 0);
}

TEST(CollisionEngine, ReleasingABroadPhaseLeavesTheList) {
    ThreadSafeCountingHeap heap;
    CCollisionEngine* root = createCollisionEngine(&heap, 1, 64, true);
    ASSERT_NE(root, nullptr);
    CCollisionBroadPhase* broadPhase = root->createBroadPhase(8, nullptr);
    ASSERT_NE(broadPhase, nullptr);
    broadPhase->release();
    EXPECT_EQ(root->getBroadPhaseCount(), 0u);
    root->release();
    EXPECT_EQ(heap.inner.blocks, 0);
}

TEST(CollisionEngine, FullChunkMakesANewOneInFront) {
    collisiontest::CountingHeap heap;
    CCollisionEngine engine(&heap, 2);
    const S_COLL_SPHERE record{CollVector(0, 0, 0, 0), 1};
    CCollisionObject* a = engine.createShape1(record);
    CCollisionObject* b = engine.createShape1(record);
    // A returned element is the next one handed out.
    void* address = b;
    b->release();
    b = engine.createShape1(record);
    EXPECT_EQ(static_cast<void*>(b), address);
    EXPECT_EQ(engine.getObjectPool().getChunkCount(), 1u);
    CCollisionObject* c = engine.createShape1(record);
    EXPECT_EQ(engine.getObjectPool().getChunkCount(), 2u);
    // The new chunk is in front: its second element comes before any other chunk's.
    CCollisionObject* d = engine.createShape1(record);
    EXPECT_EQ(static_cast<uint8_t*>(static_cast<void*>(d)) - static_cast<uint8_t*>(static_cast<void*>(c)),
              int64_t((sizeof(CCollisionObject) + 15) / 16 * 16));
    for (CCollisionObject* o : {a, b, c, d})
        o->release();
    EXPECT_EQ(engine.getObjectPool().getBlocksInUse(), 0u);
}

} // namespace
