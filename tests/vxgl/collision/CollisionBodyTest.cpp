// Tests of the kinematic capsule body: standing on a floor, stopping at and sliding along walls,
// the crease of two walls, climbing a low step, push-out depths, the group and mask filter, and a
// walk through a walled room that never ends inside an obstacle.
#include "vxgl/collision/CollisionBody.h"
#include "vxgl/VxglProbe.h"
#include "vxgl/collision/ObjectPairQueries.h"
#include "vxgl/spatial/CollisionBroadPhase.h"
#include "vxgl/spatial/CollisionEngine.h"

#include "CollisionTestSupport.h"

#include <bit>
#include <cmath>
#include <vector>

namespace {

using namespace vxgl;
using collisiontest::CountingHeap;
using collisiontest::expectNear;

constexpr float kBodyRadius = 0.3f;
// Half the length of the capsule's core, round ends left out. The body is therefore 2 * (0.5 +
// 0.3) = 1.6 tall.
constexpr float kBodyHalfHeight = 0.5f;
// Floor top at y = 0: a standing body's centre.
constexpr float kStandingY = kBodyHalfHeight + kBodyRadius;

// Holds one engine, one broad phase and the objects a test puts in them. The add helpers record
// what they create, so a test never frees anything itself, and TearDown takes it all apart and
// checks that the object pool is empty. Obstacles and bodies are kept in separate lists because a
// body and its collision object are released separately.
class CollisionBodyScene : public ::testing::Test {
protected:
    void TearDown() override {
        for (CCollisionBody* body : m_bodies) {
            // Also runs for a body that was never attached (the new-body test) or is already
            // detached (the push-out test), so detach has to accept both.
            body->detach(&m_broadPhase);
            // The object is fetched while the body is still held. After body->release() the body
            // may be gone, yet its object still has a reference to give back.
            CCollisionObject* object = body->getObject();
            body->release();
            object->release();
        }
        for (CCollisionObject* o : m_obstacles) {
            m_broadPhase.removeObject(o);
            o->release();
        }
        // Counts the blocks still in the engine's object pool, so a reference leaked by any test
        // of this fixture fails here.
        EXPECT_EQ(VxglProbe::blocksInUse(m_context.getObjectPool()), 0u);
    }

    CCollisionObject* addBox(const CollVector& centre, const CollVector& half) {
        S_COLL_OBB o;
        initObb(o, centre, CollVector(1, 0, 0, 0), CollVector(0, 1, 0, 0), CollVector(0, 0, 1, 0), half);
        CCollisionObject* object = m_context.createShape0(o);
        // EXPECT and not ASSERT: the ASSERT macros return without a value, which a helper that
        // returns a pointer cannot do.
        EXPECT_NE(object, nullptr);
        EXPECT_TRUE(m_broadPhase.addObject(object));
        m_obstacles.push_back(object);
        return object;
    }
    // Centre y -1 plus half height 1 puts the top at y = 0; the floor reaches 20 units each way in
    // x and z.
    void addFloor() { addBox(CollVector(0, -1, 0, 1), CollVector(20, 1, 20, 0)); }

    CCollisionBody* addBody(const CollVector& centre, float radius = kBodyRadius) {
        S_COLL_CAPSULE c;
        initCylinder(c, centre, CollVector(0, 1, 0, 0), kBodyHalfHeight, radius);
        CCollisionBody* body = m_context.createBody(c);
        EXPECT_NE(body, nullptr);
        EXPECT_EQ(body->getRefCount(), 1);
        EXPECT_TRUE(body->attach(&m_broadPhase));
        m_bodies.push_back(body);
        return body;
    }

    // Velocity is the distance asked for in one step: 20 steps of 0.05 cover 1.0 when nothing is
    // in the way. It is set again before each step, so the walk does not depend on what step()
    // leaves in it.
    static void walk(CCollisionBody* body, const CollVector& velocity, int steps) {
        for (int i = 0; i < steps; ++i) {
            body->setVelocity(velocity);
            body->step(false);
        }
    }

    // The deepest penetration of the body's capsule into any obstacle (0 when clear).
    float deepestPenetration(const CCollisionBody& body) const {
        // Depth is the distance between the two contact points of a pair. Obstacles that do not
        // overlap the body add nothing.
        float deepest = 0.0f;
        for (const CCollisionObject* o : m_obstacles) {
            CollVector a, b;
            if (getObjectPenetration(a, b, *body.getObject(), *o, nullptr))
                deepest = std::fmax(deepest, length3(sub3(b, a)));
        }
        return deepest;
    }

    // Declared first because the engine and the broad phase are given its address. Members are
    // destroyed in reverse order, so the heap outlives both.
    CountingHeap m_heap;
    CCollisionEngine m_context{&m_heap};
    CCollisionBroadPhase m_broadPhase{&m_heap};
    std::vector<CCollisionObject*> m_obstacles;
    std::vector<CCollisionBody*> m_bodies;
};

TEST_F(CollisionBodyScene, ANewBodyStartsWithItsTableOfValuesAndTheObjectsPosition) {
    S_COLL_CAPSULE c;
    initCylinder(c, CollVector(1, 2, 3, 0), CollVector(0, 1, 0, 0), kBodyHalfHeight, kBodyRadius);
    CCollisionBody* body = m_context.createBody(c);
    ASSERT_NE(body, nullptr);
    // Recorded by hand, since addBody would also attach the body and the null broad phase below
    // could not be checked.
    m_bodies.push_back(body);
    EXPECT_EQ(body->getRefCount(), 1);
    EXPECT_EQ(body->iterationLimit, 5u);
    // Compared by bits, so even a neighbouring float value fails.
    EXPECT_EQ(std::bit_cast<uint32_t>(body->contactTolerance), 0x3A9C4000u);
    EXPECT_EQ(std::bit_cast<uint32_t>(body->skinDepth), 0x3BA3D70Au);
    EXPECT_EQ(body->slopeAngle, 90.0f);
    EXPECT_EQ(body->groundAngle, 90.0f);
    expectNear(body->getVelocity(), CollVector(0, 0, 0, 0), 0.0f);
    expectNear(body->getPosition(), CollVector(1, 2, 3, 1), 0.0f);
    CollVector objectPosition;
    body->getObject()->getPosition(objectPosition);
    EXPECT_EQ(objectPosition.w(), 1.0f) << "the position with w 1 is written back to the object";
    EXPECT_FALSE(body->isOnGround());
    EXPECT_EQ(body->getContactCount(), 0u);
    EXPECT_EQ(body->getContacts(), nullptr);
    EXPECT_EQ(body->getBroadPhase(), nullptr);
}

TEST_F(CollisionBodyScene, StillBodyWithoutContactsStays) {
    CCollisionBody* body = addBody(CollVector(0, 5, 0, 1));
    // Nothing pulls the body down by itself: with zero velocity and no floor it hangs at y = 5.
    walk(body, CollVector(0, 0, 0, 0), 3);
    expectNear(body->getPosition(), CollVector(0, 5, 0, 1));
    EXPECT_FALSE(body->isOnGround());
    EXPECT_EQ(body->getContactCount(), 0u);
}

TEST_F(CollisionBodyScene, StandsOnTheFloorAndKeepsItsRadius) {
    addFloor();
    CCollisionBody* body = addBody(CollVector(0, kStandingY, 0, 1));
    // Unstopped, these steps would sink the body by 20 * 0.05 = 1.0.
    walk(body, CollVector(0, -0.05f, 0, 0), 20);
    EXPECT_TRUE(body->isOnGround());
    ASSERT_GE(body->getContactCount(), 1u);
    expectNear(planeNormal(body->getContacts()[0].plane), CollVector(0, 1, 0, 0), 1e-4f);
    EXPECT_NEAR(body->getPosition().y(), kStandingY, 2e-3f);
    S_COLL_SHAPE_STORAGE shape;
    // Gathering contacts works with an inflated radius, so the stored shape is read back to prove
    // that the original radius was restored.
    body->getObject()->copyShape(shape);
    EXPECT_FLOAT_EQ(reinterpret_cast<const S_COLL_CAPSULE*>(shape.bytes)->radius, kBodyRadius);
    // Walking on the floor is free.
    walk(body, CollVector(0.05f, 0, 0, 0), 20);
    EXPECT_NEAR(body->getPosition().x(), 1.0f, 1e-3f);
    EXPECT_NEAR(body->getPosition().y(), kStandingY, 2e-3f);
}

TEST_F(CollisionBodyScene, StopsShortOfAWallAndSlidesAlongIt) {
    addFloor();
    addBox(CollVector(3, 1, 0, 1), CollVector(1, 1, 20, 0)); // face at x = 2
    CCollisionBody* body = addBody(CollVector(0, kStandingY, 0, 1));
    // Asks for 60 * 0.08 = 4.8, while the wall stops the centre at 2 - 0.3 = 1.7.
    walk(body, CollVector(0.08f, 0, 0, 0), 60);
    // The step that would reach the wall ends short of it, and the plane it hit then holds the
    // body: the gap left is below one step's length.
    EXPECT_LE(body->getPosition().x(), 2.0f - kBodyRadius + 1e-3f);
    EXPECT_GE(body->getPosition().x(), 2.0f - kBodyRadius - 0.08f);
    EXPECT_NEAR(body->getPosition().z(), 0.0f, 1e-3f);
    // Into the wall at an angle: the motion along the wall remains.
    walk(body, CollVector(0.05f, 0, 0.05f, 0), 40);
    EXPECT_LE(body->getPosition().x(), 2.0f - kBodyRadius + 1e-3f);
    EXPECT_NEAR(body->getPosition().z(), 2.0f, 0.05f);
    EXPECT_LT(deepestPenetration(*body), 0.01f);
}

TEST_F(CollisionBodyScene, CornerCreaseHoldsTheBody) {
    addFloor();
    addBox(CollVector(3, 1, 0, 1), CollVector(1, 1, 20, 0)); // face x = 2
    addBox(CollVector(0, 1, 3, 1), CollVector(20, 1, 1, 0)); // face z = 2
    CCollisionBody* body = addBody(CollVector(0, kStandingY, 0, 1));
    // Asks for 7.2 in x and 6.0 in z. The x wall is met first, after about 28 steps, and the body
    // slides along it until the z wall closes the corner.
    walk(body, CollVector(0.06f, 0, 0.05f, 0), 120);
    EXPECT_NEAR(body->getPosition().x(), 2.0f - kBodyRadius, 0.01f);
    EXPECT_NEAR(body->getPosition().z(), 2.0f - kBodyRadius, 0.01f);
    EXPECT_NEAR(body->getPosition().y(), kStandingY, 0.01f);
    EXPECT_LT(deepestPenetration(*body), 0.01f);
}

TEST_F(CollisionBodyScene, ClimbsALowStep) {
    addFloor();
    addBox(CollVector(4, 0.05f, 0, 1), CollVector(2, 0.05f, 2, 0)); // top at y = 0.1, front at x = 2
    CCollisionBody* body = addBody(CollVector(0, kStandingY, 0, 1));
    // Unhindered, the walk would cover 4.0; the check on x asks for only 2.5, which leaves room
    // for distance lost while climbing but still puts the centre over the box.
    walk(body, CollVector(0.05f, 0, 0, 0), 80);
    EXPECT_GT(body->getPosition().x(), 2.5f);
    EXPECT_GE(body->getPosition().y(), kStandingY + 0.1f - 0.01f);
    EXPECT_LT(deepestPenetration(*body), 0.01f);
}

TEST_F(CollisionBodyScene, PushOutLeavesPartOfTheSkinInside) {
    // Radius 0.2 inflates by 0.001 while contacts are gathered: sinking s gives depth -(s + 0.001).
    struct Case {
        float sink;
        float push;
    };
    // At depth 0.01, 0.8 of it would be only 0.008; leaving 0.001 inside gives the larger push of
    // 0.009.
    const Case cases[] = {
        {0.002f, 0.0024f}, // depth -0.003: 0.8 of it
        {0.009f, 0.009f},  // depth -0.01: all but 0.2 of the skin
        {0.0f, 0.0f},      // depth -0.001: inside the tolerance
    };
    addFloor();
    for (const Case& c : cases) {
        const float startY = kBodyHalfHeight + 0.2f - c.sink;
        CCollisionBody* body = addBody(CollVector(0, startY, 0, 1), 0.2f);
        // With no motion asked for, any change in y is the push-out alone.
        body->setVelocity(CollVector(0, 0, 0, 0));
        body->step(false);
        EXPECT_NEAR(body->getPosition().y() - startY, c.push, 2e-4f) << c.sink;
        EXPECT_TRUE(std::isfinite(body->getPosition().y()));
        // The next body starts almost at the same place, so this one leaves the broad phase first.
        // TearDown still releases it.
        body->detach(&m_broadPhase);
    }
}

TEST_F(CollisionBodyScene, MaskedObstaclesAreIgnored) {
    addFloor();
    CCollisionObject* wall = addBox(CollVector(3, 1, 0, 1), CollVector(1, 1, 20, 0));
    wall->setGroupBits(4);
    CCollisionBody* body = addBody(CollVector(0, kStandingY, 0, 1));
    // A bit shared by the body's mask and the obstacle's group means ignore, not collide.
    body->setMaskBits(4);
    body->setVelocity(CollVector(0.5f, 0, 0, 0));
    EXPECT_FLOAT_EQ(body->sweepAgainst(*wall, false), 1.0f);
    walk(body, CollVector(0.1f, 0, 0, 0), 50);
    // 50 * 0.1 = 5.0 carries the body right through the wall, which spans x = 2 to 4.
    EXPECT_NEAR(body->getPosition().x(), 5.0f, 1e-3f);
}

TEST_F(CollisionBodyScene, TimeOfImpactScalesTheStep) {
    addBox(CollVector(3, 0, 0, 1), CollVector(1, 5, 5, 0)); // face x = 2
    CCollisionBody* body = addBody(CollVector(1.0f, 0, 0, 1));
    body->setVelocity(CollVector(1.4f, 0, 0, 0)); // gap 0.7: half the step
    // A body's own object never blocks it: the result is exactly 1, the whole step.
    EXPECT_NEAR(body->sweepAgainst(*body->getObject(), false), 1.0f, 0.0f);
    EXPECT_NEAR(body->sweepAgainst(*m_obstacles[0], false), 0.5f, 1e-3f);
    // The sweep puts the object back where it started.
    CollVector p;
    body->getObject()->getPosition(p);
    expectNear(p, CollVector(1.0f, 0, 0, 1));
}

TEST_F(CollisionBodyScene, WalkThroughAWalledRoomNeverEndsInsideAnObstacle) {
    // The walls' inner faces lie at 5 on each side, and their ends overlap, which closes the
    // corners.
    addFloor();
    addBox(CollVector(6, 1, 0, 1), CollVector(1, 1, 6, 0));
    addBox(CollVector(-6, 1, 0, 1), CollVector(1, 1, 6, 0));
    addBox(CollVector(0, 1, 6, 1), CollVector(6, 1, 1, 0));
    addBox(CollVector(0, 1, -6, 1), CollVector(6, 1, 1, 0));
    addBox(CollVector(2, 0.05f, 2, 1), CollVector(1, 0.05f, 1, 0)); // a step
    addBox(CollVector(-2, 1, -1, 1), CollVector(0.5f, 1, 0.5f, 0)); // a pillar
    CCollisionBody* body = addBody(CollVector(0, kStandingY, 0, 1));
    const CollVector directions[] = {CollVector(1, 0, 0.3f, 0), CollVector(-0.2f, 0, 1, 0), CollVector(-1, 0, -0.7f, 0),
                                     CollVector(0.5f, 0, -1, 0)};
    for (int leg = 0; leg < 12; ++leg) {
        // Normalising gives each direction the same step of 0.12. A leg of 60 steps asks for 7.2,
        // and the four directions are each used three times.
        const CollVector v = scale3(normalize3(directions[leg % 4]), 0.12f);
        for (int i = 0; i < 60; ++i) {
            body->setVelocity(v);
            body->step(false);
            ASSERT_LT(deepestPenetration(*body), 0.01f) << leg << " " << i;
            // The depth check alone would miss a body that had passed through a wall, since it is
            // clear again on the far side. The centre must stay within 5 - 0.3 + 0.01 = 4.71.
            ASSERT_LT(std::fabs(body->getPosition().x()), 5.0f - kBodyRadius + 0.01f);
            ASSERT_LT(std::fabs(body->getPosition().z()), 5.0f - kBodyRadius + 0.01f);
        }
    }
}

} // namespace
