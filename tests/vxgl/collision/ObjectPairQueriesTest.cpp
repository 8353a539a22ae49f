// Tests of the pair queries on collision objects: the pair index of every kind pair in both orders,
// outputs that stay with their objects when the routine takes the objects exchanged, pairs without
// a routine, and the per-kind plane queries.
#include "vxgl/collision/ObjectPairQueries.h"
#include "vxgl/collision/CollisionObject.h"
#include "vxgl/spatial/CollisionEngine.h"

#include "CollisionTestSupport.h"

#include <vector>

namespace {

using namespace vxgl;
using collisiontest::CountingHeap;
using collisiontest::expectNear;

// Fixture that builds collision objects through one engine and releases them after each test. The
// creators return plain pointers for use within the test; TearDown gives up the references.
class ObjectPairQueries : public ::testing::Test {
protected:
    void TearDown() override {
        for (CCollisionObject* o : m_objects)
            o->release();
    }
    // Records the object for release. EXPECT is used because the ASSERT macros work only in
    // functions that return void.
    CCollisionObject* keep(CCollisionObject* o) {
        EXPECT_NE(o, nullptr);
        m_objects.push_back(o);
        return o;
    }
    CCollisionObject* sphere(const CollVector& centre, float radius) {
        return keep(m_context.createShape1(S_COLL_SPHERE{centre, radius}));
    }
    CCollisionObject* box(const CollVector& centre, const CollVector& half) {
        S_COLL_OBB o;
        initObb(o, centre, CollVector(1, 0, 0, 0), CollVector(0, 1, 0, 0), CollVector(0, 0, 1, 0), half);
        return keep(m_context.createShape0(o));
    }
    CCollisionObject* capsule(const CollVector& centre, float halfHeight, float radius) {
        S_COLL_CAPSULE c;
        initCylinder(c, centre, CollVector(0, 1, 0, 0), halfHeight, radius);
        return keep(m_context.createShape3(c));
    }

    // Declared before the engine that is given its address, so it is constructed first and
    // destroyed last.
    CountingHeap m_heap;
    CCollisionEngine m_context{&m_heap};
    std::vector<CCollisionObject*> m_objects;
};

TEST(ObjectPairIndex, EveryKindPairInBothOrders) {
    struct Case {
        int a, b, index;
    };
    // Indices run along the lower kind: with kinds 0 to 7, row 0 takes 0 to 7, row 1 starts at 8,
    // row 2 at 15 and row 3 at 21. Kinds 3 and 1 give 8 + (3 - 1) = 10 in either order. 6-6 and
    // 7-7 have no routine and answer -1, so 6-7 comes right after 5-7, 33 after 32.
    const Case cases[] = {
        {0, 0, 0},   {0, 1, 1},   {1, 0, 1},   {0, 7, 7},   {1, 1, 8},   {3, 1, 10},  {2, 2, 15},
        {3, 2, 16},  {3, 3, 21},  {4, 3, 22},  {5, 3, 23},  {6, 3, 24},  {3, 7, 25},  {4, 4, 26},
        {5, 4, 27},  {7, 4, 29},  {5, 5, 30},  {6, 5, 31},  {5, 7, 32},  {7, 6, 33},  {6, 6, -1},
        {7, 7, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getKindPairIndex(CollShapeKind(c.a), CollShapeKind(c.b)), c.index) << c.a << "-" << c.b;
    }
    // Every index appears exactly once over the unordered pairs, and its key names the pair.
    std::vector<int> seen(kCollPairCount, 0);
    for (int a = 0; a < kCollShapeKindCount; ++a) {
        // Starting b at a visits each unordered pair once; the exchanged order is compared inside.
        for (int b = a; b < kCollShapeKindCount; ++b) {
            const int32_t index = getKindPairIndex(CollShapeKind(a), CollShapeKind(b));
            EXPECT_EQ(index, getKindPairIndex(CollShapeKind(b), CollShapeKind(a)));
            // This has to come before seen is indexed, since -1 is no slot.
            if (index < 0)
                continue;
            ++seen[index];
            // The higher kind sits in the upper 16 bits and the lower kind below it: pair 1-3
            // gives (3 << 16) | 1 = 196609.
            EXPECT_EQ(kCollPairKeys[index], (uint32_t(b) << 16) | uint32_t(a));
        }
    }
    // A count of 0 would be an index that no pair reaches, 2 an index shared by two pairs.
    for (int i = 0; i < kCollPairCount; ++i)
        EXPECT_EQ(seen[i], 1) << i;
}

TEST_F(ObjectPairQueries, ExchangedFlagFollowsTheKinds) {
    CCollisionObject* s = sphere(CollVector(0, 0, 0, 1), 1.0f);
    CCollisionObject* b = box(CollVector(3, 0, 0, 1), CollVector(1, 1, 1, 0));
    bool exchanged = false;
    // The box has kind 0 and the sphere kind 1, and the routine takes the box first, so sphere-box
    // needs the exchange. The box-sphere call that follows shows that the flag is also written
    // back to false.
    EXPECT_EQ(getShapePairIndex(exchanged, *s, *b), 1);
    EXPECT_TRUE(exchanged);
    EXPECT_EQ(getShapePairIndex(exchanged, *b, *s), 1);
    EXPECT_FALSE(exchanged);
    EXPECT_EQ(getShapePairIndex(exchanged, *s, *s), 8);
    EXPECT_FALSE(exchanged);
}

TEST_F(ObjectPairQueries, PenetrationOfSphereAndBoxKeepsOutputsWithTheirObjects) {
    // Sphere at x = 0 of radius 1, box face at x = 0.8: overlap 0.2 along +x.
    CCollisionObject* s = sphere(CollVector(0, 0, 0, 1), 1.0f);
    CCollisionObject* b = box(CollVector(1.8f, 0, 0, 1), CollVector(1, 1, 1, 0));
    // The first call below is the exchanged order: the routine works on box and sphere, so points
    // and normal have to be turned back for the caller.
    CollVector onS, onB, normal;
    ASSERT_TRUE(getObjectPenetration(onS, onB, *s, *b, &normal));
    expectNear(normal, CollVector(1, 0, 0, 0), 1e-5f, false);
    EXPECT_NEAR(onS.x(), 1.0f, 1e-5f);
    EXPECT_NEAR(onB.x(), 0.8f, 1e-5f);
    // The other order turns the normal and the points with it.
    ASSERT_TRUE(getObjectPenetration(onB, onS, *b, *s, &normal));
    expectNear(normal, CollVector(-1, 0, 0, 0), 1e-5f, false);
    EXPECT_NEAR(onS.x(), 1.0f, 1e-5f);
    EXPECT_NEAR(onB.x(), 0.8f, 1e-5f);
    EXPECT_TRUE(testObjectOverlap(*s, *b));
    EXPECT_TRUE(testObjectOverlap(*b, *s));
}

TEST_F(ObjectPairQueries, ClosestPointsOfCapsuleAndBoxInEitherOrder) {
    CCollisionObject* c = capsule(CollVector(0, 0, 0, 1), 1.0f, 0.5f);
    CCollisionObject* b = box(CollVector(3, 0, 0, 1), CollVector(1, 1, 1, 0));
    // The capsule's side is at x = 0.5 and the box face at 3 - 1 = 2. Both run parallel to y, so
    // many pairs are equally near; only x is settled, and only x is checked.
    CollVector first, second;
    ASSERT_TRUE(getObjectClosestPoints(first, second, *c, *b));
    EXPECT_NEAR(first.x(), 0.5f, 1e-5f);
    EXPECT_NEAR(second.x(), 2.0f, 1e-5f);
    ASSERT_TRUE(getObjectClosestPoints(first, second, *b, *c));
    EXPECT_NEAR(first.x(), 2.0f, 1e-5f);
    EXPECT_NEAR(second.x(), 0.5f, 1e-5f);
    EXPECT_FALSE(testObjectOverlap(*c, *b));
}

TEST(ObjectPairShapes, PairsWithoutARoutineAnswerNothing) {
    // Neither record is read: null records show that no routine runs.
    CollVector p(7, 7, 7, 7), q(7, 7, 7, 7), n(1, 2, 3, 0);
    for (CollShapeKind kind : {COLL_SHAPE_MESH, COLL_SHAPE_HEIGHT_FIELD}) {
        EXPECT_FALSE(getShapeClosestPoints(p, q, kind, nullptr, kind, nullptr));
        EXPECT_FALSE(getShapePenetration(p, q, kind, nullptr, kind, nullptr, &n));
    }
    expectNear(p, CollVector(7, 7, 7, 7));
    expectNear(n, CollVector(1, 2, 3, 0));
}

TEST_F(ObjectPairQueries, PlaneQueriesPerKind) {
    // The plane y = 0, facing up. The low sphere reaches down to 0.5 - 1 = -0.5, the high one to 3
    // - 1 = 2.
    const S_COLL_PLANE floor{0, 1, 0, 0};
    CCollisionObject* low = sphere(CollVector(0, 0.5f, 0, 1), 1.0f);
    CCollisionObject* high = sphere(CollVector(0, 3, 0, 1), 1.0f);
    EXPECT_TRUE(testObjectPlane(*low, floor));
    EXPECT_FALSE(testObjectPlane(*high, floor));
    CollVector onShape, onPlane;
    ASSERT_TRUE(getObjectPlaneContact(onShape, onPlane, *low, floor, nullptr));
    EXPECT_NEAR(onShape.y(), -0.5f, 1e-5f);
    EXPECT_NEAR(onPlane.y(), 0.0f, 1e-5f);
    ASSERT_TRUE(getObjectPlaneClosestPoints(onShape, onPlane, *high, floor));
    EXPECT_NEAR(onShape.y(), 2.0f, 1e-5f);
}

TEST_F(ObjectPairQueries, ContactsOfASeparatedPairAreNotTouching) {
    CCollisionObject* a = sphere(CollVector(0, 0, 0, 1), 1.0f);
    CCollisionObject* b = sphere(CollVector(5, 0, 0, 1), 1.0f);
    S_COLL_CONTACT_SET set{};
    // Stale values, to show that the build clears both fields even when it finds no contact. The
    // surfaces are 5 - 1 - 1 = 3 apart.
    set.touching = 7;
    set.meshContact = 7;
    EXPECT_EQ(buildObjectContacts(set, *a, *b), 0u);
    EXPECT_EQ(set.contactCount, 0u);
    EXPECT_EQ(set.touching, 0);
    EXPECT_EQ(set.meshContact, 0);
}

} // namespace
