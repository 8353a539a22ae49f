// Tests of collision objects: creation of every kind with its defaults and derived rotation, the
// operation table's rows per kind (scale rules, positions, rays), group and mask bits, the object
// pool, the reference each object holds on its data, and the moved notices a broad phase receives:
// one per update however many changes, and none lost while other threads keep moving objects.
#include "vxgl/collision/CollisionObject.h"
#include "vxgl/VxglProbe.h"
#include "vxgl/collision/CollisionBounds.h"
#include "vxgl/collision/CollisionOps.h"
#include "vxgl/collision/HeightField.h"
#include "vxgl/collision/HeightFieldRayCast.h"
#include "vxgl/spatial/CollisionBroadPhase.h"
#include "vxgl/spatial/CollisionEngine.h"

#include "CollisionTestSupport.h"
#include "HeightFieldImageWriter.h"

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

using namespace vxgl;
using collisiontest::CountingHeap;
using collisiontest::expectNear;

class CollisionObject : public ::testing::Test {
protected:
    void TearDown() override {
        for (CCollisionObject* o : m_objects)
            o->release();
        m_objects.clear();
        EXPECT_EQ(VxglProbe::blocksInUse(m_context.getObjectPool()), 0u);
    }

    CCollisionObject* keep(CCollisionObject* object) {
        EXPECT_NE(object, nullptr);
        m_objects.push_back(object);
        return object;
    }
    CCollisionObject* sphere(const CollVector& centre, float radius) {
        return keep(m_context.createShape1(S_COLL_SPHERE{centre, radius}));
    }
    CCollisionObject* cylinder(bool capsule) {
        S_COLL_CAPSULE record;
        initCylinder(record, CollVector(1, 2, 3, 0), normalize3(CollVector(1, 1, 0, 0)), 1.0f, 0.5f);
        return keep(capsule ? m_context.createShape3(record) : m_context.createShape2(record));
    }
    CCollisionObject* triangle() {
        S_COLL_TRIANGLE t;
        initTriangle(t, CollVector(0, 0, 0, 0), CollVector(0, 0, 3, 0), CollVector(3, 0, 0, 0));
        return keep(m_context.createShape4(t));
    }
    CCollisionObject* box() {
        S_COLL_OBB o;
        initObb(o, CollVector(0, 0, 0, 0), CollVector(0, 1, 0, 0), CollVector(-1, 0, 0, 0), CollVector(0, 0, 1, 0),
                CollVector(1, 2, 3, 0));
        return keep(m_context.createShape0(o));
    }

    CountingHeap m_heap;
    CCollisionEngine m_context{&m_heap};
    std::vector<CCollisionObject*> m_objects;
};

TEST_F(CollisionObject, NewObjectsOfEveryPrimitiveKind) {
    const std::vector<CCollisionObject*> objects = {box(), sphere(CollVector(1, 1, 1, 0), 2), cylinder(false),
                                                    cylinder(true), triangle()};
    for (CCollisionObject* o : objects) {
        EXPECT_EQ(o->getRefCount(), 1);
        EXPECT_EQ(o->getGroupBits(), 0u);
        EXPECT_EQ(o->getMaskBits(), 0u);
        EXPECT_EQ(o->getFlagBits(), 1u);
        EXPECT_TRUE(o->isUpdatePending());
        EXPECT_EQ(o->getBroadPhase(), nullptr);
        EXPECT_EQ(o->getBroadPhaseIndex(), -1);
        EXPECT_EQ(o->getGroupIndex(), -1);
        CollVector p;
        o->getPosition(p);
        EXPECT_EQ(p.w(), 1.0f);
    }
    EXPECT_EQ(m_heap.lastCategory, 17);
    // The stored rotation is the one the record had: a box whose x axis is +Y is a quarter turn about z.
    const Quaternion q = objects[0]->getRotation();
    EXPECT_NEAR(std::fabs(q.z()), std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(std::fabs(q.w()), std::sqrt(0.5f), 1e-5f);
    const S_COLL_OBB& o = *static_cast<const S_COLL_OBB*>(objects[0]->getShape());
    expectNear(o.axisX, CollVector(0, 1, 0, 0), 1e-5f);
    // The capsule's axis survives the round trip through its derived rotation.
    const S_COLL_CAPSULE& c = *static_cast<const S_COLL_CAPSULE*>(objects[3]->getShape());
    expectNear(c.axis, normalize3(CollVector(1, 1, 0, 0)), 1e-5f);
    // A sphere has the identity.
    const Quaternion identity = objects[1]->getRotation();
    EXPECT_EQ(identity.w(), 1.0f);
    CollVector p;
    objects[4]->getPosition(p);
    expectNear(p, CollVector(1, 0, 1, 1), 1e-6f);
    objects[0]->setPosition(CollVector(5, 6, 7, 1));
    EXPECT_EQ(o.centre.w(), 0.0f);
}

TEST_F(CollisionObject, ScaleRules) {
    struct Case {
        CollVector scale;
        float radius;
    };
    for (const Case& c : {Case{{2, 1, 1, 0}, 2}, Case{{1, 3, 1, 0}, 3}, Case{{1, 1, 1, 0}, 1.5f},
                          Case{{NAN, 1, 4, 0}, 4}}) {
        CCollisionObject* s = sphere(CollVector(0, 0, 0, 0), 1.5f);
        s->setScale(c.scale);
        CollVector out;
        s->getScale(out);
        expectNear(out, CollVector(c.radius, c.radius, c.radius, 0));
    }
    for (bool capsule : {false, true}) {
        CCollisionObject* o = cylinder(capsule);
        o->setScale(CollVector(1, 5, 4, 0));
        CollVector out;
        o->getScale(out);
        expectNear(out, CollVector(4, 5, 4, 0));
        o->multiplyScale(0.5f);
        o->getScale(out);
        expectNear(out, CollVector(2, 2.5f, 2, 0));
    }
    CCollisionObject* t = triangle();
    t->multiplyScale(3.0f);
    CollVector out;
    t->getScale(out);
    expectNear(out, CollVector(1, 1, 1, 0));
    S_COLL_BOUNDS bounds;
    t->getBounds(bounds);
    EXPECT_NEAR(bounds.max.x() - bounds.min.x(), 9.0f, 1e-5f);
    // A triangle contains points within COLL_EPSILON of its plane.
    EXPECT_TRUE(t->containsPoint(CollVector(1, 0.001f, 1, 1)));
    EXPECT_FALSE(t->containsPoint(CollVector(1, 0.002f, 1, 1)));
}

TEST_F(CollisionObject, GroupAndMaskBits) {
    CCollisionObject* a = sphere(CollVector(0, 0, 0, 0), 1);
    CCollisionObject* b = sphere(CollVector(0, 0, 0, 0), 1);
    a->setGroupIndex(31);
    EXPECT_EQ(a->getGroupBits(), 0xFFFFFFFF80000000ull);
    EXPECT_EQ(a->getGroupIndex(), 31);
    a->setGroupIndex(35); // 35 mod 32
    EXPECT_EQ(a->getGroupBits(), 8u);
    EXPECT_EQ(a->getGroupIndex(), 3);
    a->setGroupBits(uint64_t(1) << 40);
    EXPECT_EQ(a->getGroupIndex(), 31); // bit 40 meets the widened bit 31
    a->setGroupBits(0);
    EXPECT_EQ(a->getGroupIndex(), -1);

    a->setGroupIndex(2);
    b->setGroupIndex(5);
    EXPECT_FALSE(a->ignores(*b));
    b->addMaskIndex(2);
    b->addMaskIndex(7);
    EXPECT_EQ(b->getMaskBits(), (1u << 2) | (1u << 7));
    EXPECT_TRUE(a->ignores(*b));
    EXPECT_TRUE(b->ignores(*a));
}

TEST_F(CollisionObject, RaysAndPointsThroughTheTable) {
    CCollisionObject* s = sphere(CollVector(0, 0, 0, 0), 1);
    CCollisionObject* b = box();
    CollVector point, normal;
    const S_COLL_RAY ray{CollVector(-5, 0, 0, 0), CollVector(1, 0, 0, 0)};
    ASSERT_TRUE(s->castRay(point, normal, ray, nullptr));
    expectNear(point, CollVector(-1, 0, 0, 1));
    ASSERT_TRUE(b->castRay(point, normal, ray, nullptr));
    expectNear(point, CollVector(-2, 0, 0, 1), 1e-5f); // the box's y half extent lies along x
    EXPECT_TRUE(b->containsPoint(CollVector(1.9f, 0.9f, 2.9f, 1)));
    EXPECT_FALSE(b->containsPoint(CollVector(0.9f, 1.9f, 0, 1)));
    S_COLL_BOUNDS bounds;
    b->getBounds(bounds);
    expectNear(bounds.max, CollVector(2, 1, 3, 0), 1e-5f, false);
    Matrix4 transform;
    s->setPosition(CollVector(1, 2, 3, 1));
    s->getTransform(transform);
    EXPECT_FLOAT_EQ(transform.at(3, 1), 2.0f);
}

TEST_F(CollisionObject, HeightFieldObjectsHoldTheirGrid) {
    nerithcollision::HeightFieldGrid grid;
    grid.cellsX = 2;
    grid.cellsZ = 2;
    grid.heights = {0, 0, 0, 0, 1, 0, 0, 0, 0};
    const std::vector<uint8_t> image = nerithcollision::buildHeightFieldImage(grid);
    CHeightField* field = CHeightField::createFromImage(image.data(), image.size(), &m_heap);
    ASSERT_NE(field, nullptr);
    S_COLL_HEIGHT_FIELD record;
    initHeightFieldShape(record, field);
    field->addRef(); // the object's reference
    CCollisionObject* o = m_context.createHeightFieldObject(record);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(field->getRefCount(), 2);
    o->setPosition(CollVector(10, 0, 10, 1));
    CollVector p;
    o->getPosition(p);
    expectNear(p, CollVector(10, 0, 10, 1));
    EXPECT_TRUE(o->containsPoint(CollVector(10, -0.4f, 10, 1)));
    CollVector point, normal;
    const S_COLL_RAY down{CollVector(10, 5, 10, 0), CollVector(0, -1, 0, 0)};
    ASSERT_TRUE(o->castRay(point, normal, down, nullptr));
    EXPECT_NEAR(point.y(), 0.5f, 1e-5f);
    const S_COLL_HF_RAY_OPTIONS limit{0, 2.0f};
    EXPECT_FALSE(o->castRay(point, normal, down, &limit));
    o->release();
    EXPECT_EQ(field->getRefCount(), 1);
    field->release();
    EXPECT_EQ(m_heap.blocks, 1); // the pool's chunk
}

TEST_F(CollisionObject, PoolReusesBlocksAndRefusesWithoutMemory) {
    std::vector<CCollisionObject*> many;
    for (uint32_t i = 0; i < 2 * CCollisionObjectPool::kBlocksPerChunk; ++i)
        many.push_back(m_context.createShape1(S_COLL_SPHERE{CollVector(0, 0, 0, 0), 1}));
    EXPECT_EQ(m_context.getObjectPool().getChunkCount(), 2u);
    CCollisionObject* first = many[3];
    first->release();
    CCollisionObject* again = m_context.createShape1(S_COLL_SPHERE{CollVector(0, 0, 0, 0), 1});
    EXPECT_EQ(again, first); // both chunks are full but for the freed block
    CCollisionObject* third = m_context.createShape1(S_COLL_SPHERE{CollVector(0, 0, 0, 0), 1});
    EXPECT_EQ(m_context.getObjectPool().getChunkCount(), 3u);
    many.push_back(third);
    many[3] = again;
    for (CCollisionObject* o : many)
        o->release();
    EXPECT_EQ(VxglProbe::blocksInUse(m_context.getObjectPool()), 0u);

    CountingHeap empty;
    empty.refuse = true;
    CCollisionEngine starved(&empty);
    EXPECT_EQ(starved.createShape1(S_COLL_SPHERE{CollVector(0, 0, 0, 0), 1}), nullptr);
}

TEST_F(CollisionObject, OneMovedNoticePerUpdate) {
    CCollisionBroadPhase broadPhase(&m_heap);
    CCollisionObject* a = sphere(CollVector(0, 0, 0, 0), 1);
    CCollisionObject* b = box();
    // Outside a broad phase a move sends nothing.
    a->setPosition(CollVector(1, 0, 0, 1));
    ASSERT_TRUE(broadPhase.addObject(a));
    ASSERT_TRUE(broadPhase.addObject(b));
    EXPECT_FALSE(broadPhase.addObject(a));
    EXPECT_FALSE(broadPhase.addObject(nullptr));
    EXPECT_EQ(a->getRefCount(), 2);
    EXPECT_EQ(b->getBroadPhaseIndex(), 1);
    EXPECT_TRUE(broadPhase.isChanged());
    // Added objects are listed as moved once; further moves before the update add nothing.
    a->setPosition(CollVector(2, 0, 0, 1));
    EXPECT_EQ(VxglProbe::movedCount(broadPhase), 2u);
    broadPhase.setUpdatePendingAll(false);
    EXPECT_FALSE(a->isUpdatePending());

    // Several changes, one notice; a sphere's rotation and scale changes nothing but still count.
    a->setPosition(CollVector(3, 0, 0, 1));
    a->setRotation(Quaternion(0, 1, 0, 0));
    a->setScale(CollVector(1, 1, 1, 0));
    b->multiplyScale(2.0f);
    a->setGroupBits(4); // not a move
    EXPECT_EQ(VxglProbe::movedCount(broadPhase), 2u);
    // The update takes the moved list and clears each listed object's flag.
    ASSERT_TRUE(broadPhase.update(false, false, false, true, nullptr));
    EXPECT_FALSE(a->isUpdatePending());
    EXPECT_FALSE(b->isUpdatePending());
    EXPECT_EQ(VxglProbe::movedCount(broadPhase), 0u);
    a->setPosition(CollVector(4, 0, 0, 1));
    EXPECT_EQ(VxglProbe::movedCount(broadPhase), 1u);

    // Removal moves the last object into the freed slot and drops its entry from the moved list.
    broadPhase.removeObject(a);
    EXPECT_EQ(VxglProbe::movedCount(broadPhase), 0u);
    EXPECT_EQ(a->getBroadPhase(), nullptr);
    EXPECT_EQ(a->getBroadPhaseIndex(), -1);
    EXPECT_EQ(a->getRefCount(), 1);
    EXPECT_EQ(b->getBroadPhaseIndex(), 0);
    EXPECT_EQ(broadPhase.getObject(0), b);
    b->setPosition(CollVector(0, 1, 0, 1));
    EXPECT_EQ(VxglProbe::movedCount(broadPhase), 1u);
    broadPhase.removeObject(a); // no longer in it: nothing
    EXPECT_EQ(broadPhase.getObjectCount(), 1u);
}

// Several threads move their objects while the broad phase updates. No move may be lost: after the
// movers stop and a last update, every object's box in the grid is at its last position and no
// flag is left set. (A move during the pair tests would be a race of its own: they read the shapes
// without the objects' locks.)
TEST_F(CollisionObject, MovesFromManyThreadsDuringUpdatesAllReachTheGrid) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 8;
    constexpr int kMoves = 3000;
    CCollisionBroadPhase broadPhase(&m_heap);
    std::vector<CCollisionObject*> objects;
    for (int i = 0; i < kThreads * kPerThread; ++i) {
        objects.push_back(sphere(CollVector(0, 0, 0, 0), 1));
        broadPhase.addObject(objects.back());
    }
    ASSERT_TRUE(broadPhase.update(false, false, false, true, nullptr));

    std::atomic<int> running{kThreads};
    std::vector<std::thread> movers;
    for (int t = 0; t < kThreads; ++t)
        movers.emplace_back([&, t] {
            for (int m = 1; m <= kMoves; ++m)
                for (int k = 0; k < kPerThread; ++k) {
                    // Apart on y, so that no two boxes overlap and the update tests no pair.
                    const int index = t * kPerThread + k;
                    CCollisionObject* o = objects[size_t(index)];
                    o->setPosition(CollVector(float(m), 3.0f * float(index), 0, 1));
                    if (m % 64 == 0)
                        o->multiplyScale(1.0f);
                }
            running.fetch_sub(1);
        });
    while (running.load() > 0)
        broadPhase.update(false, false, false, true, nullptr);
    for (std::thread& t : movers)
        t.join();
    ASSERT_TRUE(broadPhase.update(false, false, false, true, nullptr));

    EXPECT_EQ(VxglProbe::movedCount(broadPhase), 0u);
    for (size_t i = 0; i < objects.size(); ++i) {
        const S_BP_BOX& box = broadPhase.getGrid().box(uint64_t(objects[i]->getBroadPhaseIndex()));
        EXPECT_EQ(box.min[0], float(kMoves) - 1.0f) << i;
        EXPECT_EQ(box.max[0], float(kMoves) + 1.0f) << i;
        EXPECT_FALSE(objects[i]->isUpdatePending());
    }
    for (CCollisionObject* o : objects)
        broadPhase.removeObject(o);
}

} // namespace
