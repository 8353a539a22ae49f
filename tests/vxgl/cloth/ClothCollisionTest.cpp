// Swept collision shapes: building and advancing them, the shape tests of the friction pass, the
// pass itself and the reset push-out.
#include "vxgl/cloth/ClothCollision.h"

#include <gtest/gtest.h>

#include <cmath>

#include "cloth/ClothModelBuilder.h"

namespace cloth_collision_test {

using namespace vxgl;
using clothtest::rotationY;
using clothtest::scaled;
using clothtest::translation;

constexpr float kPi = 3.14159265358979f;

void expectNear(const Vector4& actual, const Vector4& expected, float tolerance = 1e-5f) {
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

// A shape swept from start to end over one step of 1 s in subSteps sub-steps (the object frame is
// the model's).
struct Swept {
    S_CLOTH_COLLIDER_DESC desc{};
    S_CLOTH_COLLIDER_STATE state{};
    S_CLOTH_COLLIDER collider{};

    Swept(uint32_t type, const Matrix4& start, const Matrix4& end, uint32_t subSteps = 1, float radius = 0.0f,
          float halfLength = 0.0f, bool enabled = true) {
        desc = clothtest::ClothModelBuilder::shape(type, 0, Matrix4::identity(), radius, halfLength);
        state.shape = &desc;
        state.enabled = enabled ? 1 : 0;
        state.stored = start;
        buildSkinnedCollider(&state, subSteps, 1.0f / float(subSteps), float(subSteps), Matrix4::identity(),
                             end, &collider, int32_t(type));
        collider.params[0] = radius;
        collider.params[1] = halfLength;
    }
};

S_CLOTH_CONTACT freshContact() {
    S_CLOTH_CONTACT c{};
    return c;
}

TEST(ClothColliderSweep, AdvancingLandsExactlyOnTheTarget) {
    const Matrix4 start = translation(0, 0, 0);
    const Matrix4 end = rotationY(kPi / 2, Vector3(3.0f, 0.0f, 0.0f));
    Swept three(kClothShapeEllipsoid, start, end, 3);
    EXPECT_TRUE(Matrix4::isEqual(three.state.stored, end))
        << "the state remembers the target for the next step";
    advanceCollider(&three.collider);
    const Matrix4& first = three.collider.placement[three.collider.slot];
    EXPECT_NEAR(first.at(3, 0), 1.0f, 1e-5f);
    EXPECT_NEAR(std::atan2(-first.at(0, 2), first.at(0, 0)), kPi / 6, 1e-4f) << "a third of the turn";
    advanceCollider(&three.collider);
    advanceCollider(&three.collider);
    EXPECT_EQ(three.collider.subStepsLeft, 0);
    EXPECT_TRUE(Matrix4::isEqual(three.collider.placement[three.collider.slot], end))
        << "exactly, not accumulated";

    Swept two(kClothShapeEllipsoid, start, end, 2);
    advanceCollider(&two.collider);
    const Matrix4& half = two.collider.placement[two.collider.slot];
    EXPECT_NEAR(std::atan2(-half.at(0, 2), half.at(0, 0)), kPi / 4, 1e-5f);

    // A placement that cannot be inverted takes the collider out of the step.
    Swept flat(kClothShapeEllipsoid, start, scaled(0, 1, 1));
    advanceCollider(&flat.collider);
    EXPECT_LT(flat.collider.rate, 0.0f);
}

TEST(ClothEllipsoid, AParticleInsideAMovingShapeIsProjectedFromWhereItWas) {
    Swept s(kClothShapeEllipsoid, scaled(2, 2, 2), scaled(2, 2, 2, Vector3(0.0f, 1.0f, 0.0f)));
    advanceCollider(&s.collider);
    S_CLOTH_CONTACT contact = freshContact();
    ASSERT_TRUE(collideEllipsoid(&contact, Vector4(1, 0, 0, 1), Vector4(1.5f, 1.5f, 0, 1), 0.5f, s.collider));
    // Radially out from the previous local point (0.5, 0, 0), fraction 0; the shape moved 1 up and
    // the tangential half of the relative motion (0.5, 0.5) survives at slide 0.5.
    expectNear(contact.normal, Vector4(1, 0, 0, 0));
    expectNear(contact.displacement, Vector4(0, 1.25f, 0, 0));
    expectNear(contact.resolved, Vector4(2, 2.25f, 0, 1));
}

TEST(ClothEllipsoid, ACrossingPathStopsAtTheEntryAndSlidesByTheApproachAngle) {
    Swept s(kClothShapeEllipsoid, Matrix4::identity(), Matrix4::identity());
    advanceCollider(&s.collider);
    S_CLOTH_CONTACT headOn = freshContact();
    ASSERT_TRUE(collideEllipsoid(&headOn, Vector4(-2, 0, 0, 1), Vector4(0, 0, 0, 1), 1.0f, s.collider));
    expectNear(headOn.resolved, Vector4(-1, 0, 0, 1));
    expectNear(headOn.normal, Vector4(-1, 0, 0, 0.5f));

    S_CLOTH_CONTACT grazing = freshContact();
    const Vector4 from(-2, 0.9f, 0, 1), to(0, 0.9f, 0, 1);
    ASSERT_TRUE(collideEllipsoid(&grazing, from, to, 1.0f, s.collider));
    const Vector4 n = grazing.normal;
    EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-5f);
    const float v = n[3];
    EXPECT_NEAR(-2.0f + 2.0f * v, n[0], 1e-5f) << "the entry point is where the path meets the sphere";
    // Tangential part of the motion (2, 0, 0) scaled by 1 - cos^2 of the approach angle.
    const float along = 2.0f * n[0];
    const float cos2 = (along * along) / 4.0f;
    const Vector4 tangent(2.0f - along * n[0], -along * n[1], 0, 0);
    expectNear(grazing.displacement, Vector4(tangent[0] * (1 - cos2), tangent[1] * (1 - cos2), 0, 0));
    expectNear(grazing.resolved, Vector4(n[0] + grazing.displacement[0] * (1 - v),
                                         n[1] + grazing.displacement[1] * (1 - v), 0, 1));
}

TEST(ClothEllipsoid, OverlappingShapesRespectTheFirstContact) {
    Swept a(kClothShapeEllipsoid, Matrix4::identity(), Matrix4::identity());
    Swept below(kClothShapeEllipsoid, translation(0, -0.8f, 0), translation(0, -0.8f, 0));
    Swept right(kClothShapeEllipsoid, translation(1.5f, 0, 0), translation(1.5f, 0, 0));
    for (Swept* s : {&a, &below, &right})
        advanceCollider(&s->collider);

    // Entering the lower sphere later along the path than the upper one: rejected.
    S_CLOTH_CONTACT down = freshContact();
    ASSERT_TRUE(collideEllipsoid(&down, Vector4(0, 2, 0, 1), Vector4(0, 0, 0, 1), 1.0f, a.collider));
    const S_CLOTH_CONTACT afterFirst = down;
    EXPECT_FALSE(collideEllipsoid(&down, Vector4(0, 2, 0, 1), Vector4(0, 0, 0, 1), 1.0f, below.collider));
    EXPECT_EQ(down.resolved, afterFirst.resolved);

    // Sliding off the first sphere into the second: tested from the deeper resolved position, and
    // never carried back through the first contact's surface.
    S_CLOTH_CONTACT slide = freshContact();
    const Vector4 from(0.75f, 2, 0, 1), to(0.75f, 0, 0, 1);
    ASSERT_TRUE(collideEllipsoid(&slide, from, to, 1.0f, a.collider));
    const Vector4 n0 = slide.normal, x0 = slide.resolved;
    ASSERT_TRUE(collideEllipsoid(&slide, from, to, 1.0f, right.collider));
    EXPECT_NE(slide.normal[0], n0[0]) << "the second shape made the last contact";
    const float before = n0[0] * x0[0] + n0[1] * x0[1] + n0[2] * x0[2];
    const float after = n0[0] * slide.resolved[0] + n0[1] * slide.resolved[1] + n0[2] * slide.resolved[2];
    EXPECT_GE(after, before - 1e-5f);
}

TEST(ClothCylinder, EnteringThroughTheCap) {
    Swept s(kClothShapeCylinder, Matrix4::identity(), Matrix4::identity());
    advanceCollider(&s.collider);
    S_CLOTH_CONTACT contact = freshContact();
    ASSERT_TRUE(
        collideCylinder(&contact, Vector4(2, 0.5f, 0, 1), Vector4(0.5f, 0.2f, 0, 1), 1.0f, s.collider));
    expectNear(contact.normal, Vector4(1, 0, 0, 2.0f / 3.0f));
    EXPECT_NEAR(contact.resolved[0], 1.0f, 1e-5f);
    // A point outside both the side and the caps is no contact.
    S_CLOTH_CONTACT outside = freshContact();
    EXPECT_FALSE(collideCylinder(&outside, Vector4(0, 2, 0, 1), Vector4(0.5f, 1.2f, 0, 1), 1.0f, s.collider));
}

TEST(ClothPlane, APathAlongThePlaneIsProjectedOntoIt) {
    Swept s(kClothShapePlane, Matrix4::identity(), Matrix4::identity());
    advanceCollider(&s.collider);
    S_CLOTH_CONTACT contact = freshContact();
    ASSERT_TRUE(collidePlane(&contact, Vector4(0, 0, -0.5f, 1), Vector4(1, 0, -0.5f, 1), 1.0f, s.collider));
    expectNear(contact.normal, Vector4(0, 0, 1, 0));
    expectNear(contact.resolved, Vector4(1, 0, 0, 1));
    // Crossing from above stops where the path meets it.
    S_CLOTH_CONTACT crossing = freshContact();
    ASSERT_TRUE(collidePlane(&crossing, Vector4(0, 0, 1, 1), Vector4(0, 0, -3, 1), 0.0f, s.collider));
    EXPECT_NEAR(crossing.normal[3], 0.25f, 1e-6f);
    expectNear(crossing.resolved, Vector4(0, 0, 0, 1));
}

TEST(ClothCapsule, InsideEscapeAndMotionWeight) {
    Swept s(kClothShapeCapsule, Matrix4::identity(), Matrix4::identity(), 1, 0.5f, 1.0f);
    advanceCollider(&s.collider);
    // Both positions inside: exactly on the surface, fraction 0.01.
    S_CLOTH_CONTACT inside = freshContact();
    ASSERT_TRUE(
        collideCapsule(&inside, Vector4(0.3f, 0, 0, 1), Vector4(0.2f, 0, 0, 1), 1.0f, s.collider, 0.0f));
    expectNear(inside.resolved, Vector4(0.5f, 0, 0, 1));
    EXPECT_EQ(inside.normal[3], 0.01f);

    // Arriving next to the axis: pushed out along its motion in eighths of the radius.
    S_CLOTH_CONTACT axis = freshContact();
    ASSERT_TRUE(collideCapsule(&axis, Vector4(1, 0, 0, 1), Vector4(0.02f, 0, 0, 1), 1.0f, s.collider, 0.0f));
    expectNear(axis.resolved, Vector4(0.02f - 0.5f - 0.0625f, 0, 0, 1));
    expectNear(axis.normal, Vector4(-1, 0, 0, 0.5102041f));

    // At rest next to the centre: straight up the axis until outside the end sphere.
    S_CLOTH_CONTACT centre = freshContact();
    ASSERT_TRUE(
        collideCapsule(&centre, Vector4(0.01f, 0, 0, 1), Vector4(0.01f, 0, 0, 1), 1.0f, s.collider, 0.0f));
    expectNear(centre.resolved, Vector4(0.01f, 1.5f, 0, 1));

    // A moving capsule: with motion weight 0 the particle's own motion does not enter.
    Swept moving(kClothShapeCapsule, Matrix4::identity(), translation(0.2f, 0, 0), 1, 0.5f, 1.0f);
    advanceCollider(&moving.collider);
    S_CLOTH_CONTACT weightless = freshContact();
    ASSERT_TRUE(collideCapsule(&weightless, Vector4(0.6f, 0, 0, 1), Vector4(0.5f, 0.3f, 0, 1), 1.0f,
                               moving.collider, 0.0f));
    expectNear(weightless.displacement, Vector4(0.2f, 0, 0, 0));
    S_CLOTH_CONTACT weighted = freshContact();
    ASSERT_TRUE(collideCapsule(&weighted, Vector4(0.6f, 0, 0, 1), Vector4(0.5f, 0.3f, 0, 1), 1.0f,
                               moving.collider, 1.0f));
    // With weight 1 its sliding motion survives (halved: it approaches at 45 degrees).
    EXPECT_NEAR(weighted.displacement[1], 0.15f, 1e-5f);
}

TEST(ClothCollisionPass, WritesBackSkipsDisabledShapesAndCanKeepThePrevious) {
    Swept sphere(kClothShapeEllipsoid, Matrix4::identity(), Matrix4::identity());
    Swept off(kClothShapePlane, Matrix4::identity(), Matrix4::identity(), 1, 0, 0, false);
    EXPECT_EQ(off.collider.rate, -1.0f);
    S_CLOTH_COLLIDER colliders[] = {off.collider, sphere.collider};
    Vector4 previous[] = {{-2, 0, 0, 1}, {5, 5, 5, 1}};
    Vector4 current[] = {{0, 0, 0, 1}, {5, 4, 5, 1}};
    S_CLOTH_CONTACT contacts[2];
    collideParticles(0, 2, previous, current, 2, colliders, 1.0f, contacts, true, false, 0.0f);
    EXPECT_EQ(colliders[0].subStepsLeft, 1) << "a disabled shape is not advanced";
    expectNear(current[0], Vector4(-1, 0, 0, 1));
    expectNear(previous[0], Vector4(-1, 0, 0, 1)); // resolved minus the (zero) displacement
    EXPECT_EQ(current[1], Vector4(5, 4, 5, 1));
    EXPECT_EQ(contacts[1].resolved[3], 0.0f);

    S_CLOTH_COLLIDER again[] = {
        Swept(kClothShapeEllipsoid, Matrix4::identity(), Matrix4::identity()).collider};
    Vector4 kept[] = {{-2, 0, 0, 1}};
    Vector4 moved[] = {{0, 0, 0, 1}};
    collideParticles(0, 1, kept, moved, 1, again, 1.0f, contacts, true, true, 0.0f);
    EXPECT_EQ(kept[0], Vector4(-2, 0, 0, 1));
    expectNear(moved[0], Vector4(-1, 0, 0, 1));
}

TEST(ClothPushOut, EachShapeMovesThePointAlongItsDirection) {
    struct Case {
        uint32_t type;
        Vector4 point, direction, expected;
    } cases[] = {
        {kClothShapeEllipsoid, {0, 0.5f, 0, 1}, {0, 1, 0, 0}, {0, 1, 0, 1}},
        {kClothShapeCylinder, {0.5f, 0.5f, 0, 1}, {0, 1, 0, 0}, {0.5f, 1, 0, 1}},
        {kClothShapePlane, {0, 0, -1, 1}, {0, 0, -1, 0}, {0, 0, 0, 1}},
        {kClothShapeInvertedEllipsoid, {0, 2, 0, 1}, {0, 1, 0, 0}, {0, 1, 0, 1}},
        {kClothShapeCapsule, {0, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 0, 1}}, // only advanced
    };
    for (const Case& c : cases) {
        Swept s(c.type, Matrix4::identity(), Matrix4::identity(), 1, 0.5f, 1.0f);
        Vector4 p = c.point;
        pushParticlesOut(0, 1, &p, &c.direction, 1, &s.collider);
        expectNear(p, c.expected);
        EXPECT_EQ(s.collider.subStepsLeft, 0) << c.type;
    }
    // A shallow direction into a plane is turned to 45 degrees.
    Swept plane(kClothShapePlane, Matrix4::identity(), Matrix4::identity());
    Vector4 p(0, 0, -1, 1);
    const Vector4 flat(1, 0, 0, 0);
    pushParticlesOut(0, 1, &p, &flat, 1, &plane.collider);
    EXPECT_NEAR(p[2], 0.0f, 1e-6f);
    EXPECT_NEAR(p[0], 1.0f, 1e-3f);
}

} // namespace cloth_collision_test
