// Contacts with feature ids: the simple pairs, boxes on boxes (face, corner and crossed edges, and
// two faces met along an edge axis), shapes on triangles and on convex hulls in both orders, and the
// pair dispatch's contacts and feature geometry on collision objects.
#include "vxgl/collision/BoxContact.h"
#include "vxgl/collision/CollisionObject.h"
#include "vxgl/collision/ContactBuilders.h"
#include "vxgl/collision/ContactFeatures.h"
#include "vxgl/collision/ObjectPairQueries.h"
#include "vxgl/collision/PolytopeResource.h"
#include "vxgl/collision/SupportCallback.h"
#include "vxgl/spatial/CollisionEngine.h"

#include "CollisionTestSupport.h"

namespace {

using namespace vxgl;
using collisiontest::CountingHeap;
using collisiontest::expectNear;

// Takes the half extents before the axes, unlike initObb, so that the axes can default to the
// world axes. Centres are passed with w = 1, half extents and axes with w = 0. The three axes are
// expected to be orthonormal.
S_COLL_OBB contactTestBox(const CollVector& centre, const CollVector& half, const CollVector& x = CollVector(1, 0, 0, 0),
                          const CollVector& y = CollVector(0, 1, 0, 0), const CollVector& z = CollVector(0, 0, 1, 0)) {
    S_COLL_OBB o;
    initObb(o, centre, x, y, z, half);
    return o;
}

// Fills every field with a recognisable value: a builder that reports no contact must leave them
// as they are, and one that reports a contact must replace them. The zero normal cannot pass for a
// unit normal, and the two points and the two ids differ, so a swap would show as well.
S_COLL_CONTACT sentinelContact() {
    S_COLL_CONTACT c;
    c.pointA = CollVector(9, 9, 9, 9);
    c.pointB = CollVector(8, 8, 8, 8);
    c.normal = CollVector(0, 0, 0, 0);
    c.featureA = 0x1111;
    c.featureB = 0x2222;
    return c;
}

// The centres are 3 apart and the radii add up to 2, which leaves a gap of 1. A return of 0
// promises that the output is untouched, so a caller may keep earlier data in it.
TEST(ContactBuilders, SpheresApartWriteNothing) {
    S_COLL_CONTACT c = sentinelContact();
    const S_COLL_SPHERE a{CollVector(0, 0, 0, 1), 1.0f};
    const S_COLL_SPHERE b{CollVector(3, 0, 0, 1), 1.0f};
    EXPECT_EQ(buildContact(c, a, b), 0u);
    EXPECT_TRUE(equals(c.pointA, CollVector(9, 9, 9, 9)));
    EXPECT_TRUE(equals(c.pointB, CollVector(8, 8, 8, 8)));
    EXPECT_EQ(c.featureA, 0x1111u);
    EXPECT_EQ(c.featureB, 0x2222u);
}

// The capsule's axis runs parallel to y through x = 1.9 with radius 1, so its surface reaches back
// to x = 0.9 while the sphere reaches 1.0. The overlap is 0.1. Because the shapes overlap, pointA
// lies further along the normal than pointB; the normal still runs from A to B and must not be
// taken from pointB - pointA as it stands.
TEST(ContactBuilders, SphereFirstPairsPointFromTheSphere) {
    const S_COLL_SPHERE sphere{CollVector(0, 0, 0, 1), 1.0f};
    S_COLL_CAPSULE capsule;
    initCylinder(capsule, CollVector(1.9f, 0, 0, 1), CollVector(0, 1, 0, 0), 1.0f, 1.0f);
    S_COLL_CONTACT c = sentinelContact();
    ASSERT_EQ(buildContact(c, sphere, capsule), 1u);
    expectNear(c.normal, CollVector(1, 0, 0, 0), 1e-5f, false);
    EXPECT_NEAR(c.pointA.x(), 1.0f, 1e-5f);
    EXPECT_NEAR(c.pointB.x(), 0.9f, 1e-5f);
    EXPECT_EQ(c.pointA.w(), 1.0f);
    EXPECT_EQ(c.pointB.w(), 1.0f);
    // The whole id is compared, so the index bits left over from the sentinel's 0x1111 have to be
    // gone too.
    EXPECT_EQ(c.featureA, uint64_t(COLL_FEATURE_VERTEX));
    // Touching the capsule's side: its side line.
    EXPECT_EQ(getFeatureKind(c.featureB), uint32_t(COLL_FEATURE_EDGE));
}

// The sphere's lowest point is at y = 0.9, 0.1 below the box's top at y = 1, and lies at x = 0.2,
// z = 0.1, well inside that face. The box therefore answers with its +y face, flag 16, rather than
// an edge or a corner.
TEST(ContactBuilders, VertexIdsKeepOnlyTheirIndex) {
    const S_COLL_OBB box = contactTestBox(CollVector(0, 0, 0, 1), CollVector(1, 1, 1, 0));
    const S_COLL_SPHERE sphere{CollVector(0.2f, 1.5f, 0.1f, 1), 0.6f};
    S_COLL_CONTACT c = sentinelContact();
    // Both ids go in with bits already set, because the builders update an id in place: what comes
    // out depends on what was there before. A caller that compares whole ids must start from the
    // same upper bits each time.
    const uint64_t high = uint64_t(0xF0) << 56;
    c.featureA = high;
    c.featureB = ~uint64_t(0);
    ASSERT_EQ(buildContact(c, box, sphere), 1u);
    // The box's face id keeps its high bits; the sphere's vertex id is cut to 22 bits.
    EXPECT_EQ(c.featureA, high | (uint64_t(16) << 8));
    EXPECT_EQ(c.featureB, uint64_t(COLL_FEATURE_VERTEX));
    expectNear(c.normal, CollVector(0, 1, 0, 0), 1e-5f, false);
}

// The sphere's centre is 0.5 above the triangle's plane with radius 0.6, and its projection, the
// origin, falls inside the triangle, so the triangle's feature is its face. The vertices are given
// with w = 0, yet both contact points must come out with w = 1.
TEST(ContactBuilders, SphereOnATriangle) {
    S_COLL_TRIANGLE t;
    initTriangle(t, CollVector(-2, 0, -2, 0), CollVector(0, 0, 2, 0), CollVector(2, 0, -2, 0));
    const S_COLL_SPHERE sphere{CollVector(0, 0.5f, 0, 1), 0.6f};
    S_COLL_CONTACT_SET set{};
    // Stale bits in the slot must not leak into the kind, which is read back below through
    // getFeatureKind.
    set.contacts[0].featureB = ~uint64_t(0);
    ASSERT_EQ(buildContact(set, sphere, t), 1u);
    const S_COLL_CONTACT& c = set.contacts[0];
    EXPECT_EQ(getFeatureKind(c.featureA), uint32_t(COLL_FEATURE_VERTEX));
    EXPECT_EQ(getFeatureKind(c.featureB), uint32_t(COLL_FEATURE_FACE));
    EXPECT_EQ(c.pointA.w(), 1.0f);
    EXPECT_EQ(c.pointB.w(), 1.0f);
    EXPECT_NEAR(c.pointB.y(), 0.0f, 1e-5f);
}

// The upper box's bottom is at 1.95 - 1 = 0.95 and the lower box's top at 1, so they overlap by
// 0.05 in y and by far more in x and z. The vertical axis has the least overlap and decides the
// contact.
TEST(BoxContact, BoxRestingOnABoxMeetsFaceToFace) {
    const S_COLL_OBB lower = contactTestBox(CollVector(0, 0, 0, 1), CollVector(1, 1, 1, 0));
    const S_COLL_OBB upper = contactTestBox(CollVector(0.2f, 1.95f, 0.1f, 1), CollVector(1, 1, 1, 0));
    S_COLL_CONTACT c = sentinelContact();
    ASSERT_EQ(buildContact(c, lower, upper), 1u);
    // A face id holds one direction flag from bit 8 up: 1, 2 and 4 are minus x, y and z, and 8, 16
    // and 32 are plus x, y and z. Here 16 is the lower box's top and 2 the upper box's bottom. The
    // mask leaves out the bits above 40.
    EXPECT_EQ(c.featureA & 0xFFFFFFFFFFull, uint64_t(16) << 8);
    EXPECT_EQ(c.featureB & 0xFFFFFFFFFFull, uint64_t(2) << 8);
    expectNear(c.normal, CollVector(0, 1, 0, 0), 1e-5f, false);
    EXPECT_NEAR(c.pointA.y(), 1.0f, 1e-5f);
    EXPECT_NEAR(c.pointB.y(), 0.95f, 1e-5f);
    EXPECT_EQ(c.pointA.w(), 1.0f);

    // The other order flips everything.
    S_COLL_CONTACT r = sentinelContact();
    ASSERT_EQ(buildContact(r, upper, lower), 1u);
    expectNear(r.normal, CollVector(0, -1, 0, 0), 1e-5f, false);
    EXPECT_NEAR(r.pointB.y(), 1.0f, 1e-5f);
}

TEST(BoxContact, TouchingFacesTakeTheNormalFromTheCentres) {
    // The two points coincide, so only the centres can orient the normal from A towards B.
    const S_COLL_OBB lower = contactTestBox(CollVector(0, 0, 0, 1), CollVector(1, 1, 1, 0));
    const S_COLL_OBB upper = contactTestBox(CollVector(0.2f, 2.0f, 0.1f, 1), CollVector(1, 1, 1, 0));
    S_COLL_CONTACT c = sentinelContact();
    // The upper box's bottom is at 2 - 1 = 1, exactly on the lower box's top. An overlap of zero
    // still counts as a contact.
    ASSERT_EQ(buildContact(c, lower, upper), 1u);
    EXPECT_NEAR(c.pointA.y(), 1.0f, 1e-6f);
    EXPECT_NEAR(c.pointB.y(), 1.0f, 1e-6f);
    expectNear(c.normal, CollVector(0, 1, 0, 0), 1e-6f, false);
    S_COLL_CONTACT r = sentinelContact();
    ASSERT_EQ(buildContact(r, upper, lower), 1u);
    expectNear(r.normal, CollVector(0, -1, 0, 0), 1e-6f, false);
}

TEST(BoxContact, AnEdgeAcrossAFaceWithBothEndsOutsideMeetsAFaceEdge) {
    // A long bar turned 45 degrees about x lies with its lowest edge along x, 0.01 into the top of
    // the lower box, both of its ends beyond that box: the contact is edge on edge at a face edge
    // that crosses the bar (x = -1 or 1), the direction between the points along the face normal.
    const float s = std::sqrt(0.5f);
    const S_COLL_OBB lower = contactTestBox(CollVector(0, 0, 0, 1), CollVector(1, 1, 1, 0));
    // Half the diagonal of the bar's 1 by 1 section is 0.5 * sqrt(2) = 0.7071, so a centre at
    // 1.6971 puts the lowest edge at y = 0.99. The bar reaches from x = -3 to 3, past the box's -1
    // to 1, so neither end of that edge lies over the face.
    const S_COLL_OBB bar = contactTestBox(CollVector(0, 1.0f + 0.5f * std::sqrt(2.0f) - 0.01f, 0, 1),
                                          CollVector(3, 0.5f, 0.5f, 0), CollVector(1, 0, 0, 0), CollVector(0, s, s, 0),
                                          CollVector(0, -s, s, 0));
    S_COLL_CONTACT c = sentinelContact();
    ASSERT_EQ(buildContact(c, lower, bar), 1u);
    EXPECT_EQ(getFeatureKind(c.featureA), uint32_t(COLL_FEATURE_EDGE));
    EXPECT_EQ(getFeatureKind(c.featureB), uint32_t(COLL_FEATURE_EDGE));
    // The setup is symmetric in x, so the crossing at -1 and the one at 1 are equally good; the
    // test accepts either, as long as both points agree on it.
    EXPECT_NEAR(std::fabs(c.pointA.x()), 1.0f, 1e-4f);
    EXPECT_NEAR(c.pointA.x(), c.pointB.x(), 1e-4f);
    EXPECT_NEAR(c.pointA.y(), 1.0f, 1e-4f);
    EXPECT_NEAR(c.pointB.y(), 0.99f, 1e-4f);
    EXPECT_NEAR(c.pointA.z(), 0.0f, 1e-4f);
    expectNear(c.normal, CollVector(0, 1, 0, 0), 1e-4f, false);
}

TEST(BoxContact, CornerOnAFace) {
    // The upper box stands on its (minus, minus, minus) corner 0.01 deep in the lower box's top.
    const float a = 1.0f / std::sqrt(2.0f), b = 1.0f / std::sqrt(3.0f), c6 = 1.0f / std::sqrt(6.0f);
    const float half = 0.5f;
    // The y components of the three axes are all 1/sqrt(3) and their x and z components cancel in
    // the sum, so the all-minus corner is straight below the centre, at a distance of 0.5 *
    // sqrt(3). That puts it at (0.1, 0.99, 0.2).
    const float centreY = 1.0f + std::sqrt(3.0f) * half - 0.01f;
    const S_COLL_OBB lower = contactTestBox(CollVector(0, 0, 0, 1), CollVector(1, 1, 1, 0));
    const S_COLL_OBB upper = contactTestBox(CollVector(0.1f, centreY, 0.2f, 1), CollVector(half, half, half, 0),
                                            CollVector(a, b, c6, 0), CollVector(-a, b, c6, 0),
                                            CollVector(0, b, -2 * c6, 0));
    S_COLL_CONTACT c = sentinelContact();
    ASSERT_EQ(buildContact(c, lower, upper), 1u);
    EXPECT_EQ(getFeatureKind(c.featureA), uint32_t(COLL_FEATURE_FACE));
    EXPECT_EQ(getFeatureFaceIndex(c.featureA), 16u);
    EXPECT_EQ(getFeatureKind(c.featureB), uint32_t(COLL_FEATURE_VERTEX));
    // A corner code joins one flag per axis: 1 | 2 | 4 = 7 is the corner on the minus side of all
    // three.
    EXPECT_EQ(getFeatureIndex0(c.featureB), 7u);
    expectNear(c.pointB, CollVector(0.1f, 0.99f, 0.2f, 1), 1e-4f);
    expectNear(c.pointA, CollVector(0.1f, 1.0f, 0.2f, 1), 1e-4f);
    expectNear(c.normal, CollVector(0, 1, 0, 0), 1e-4f, false);
}

// With half extents of 1, each turned box has an edge sqrt(2) from its centre. A's top edge is at
// y = sqrt(2) and B's bottom edge at 2 * sqrt(2) - sqrt(2) - 0.01, so the edges cross above the
// origin, 0.01 deep.
TEST(BoxContact, CrossedEdgesGiveAscendingEdgeIds) {
    const float s = std::sqrt(0.5f);
    // A turned 45 degrees about x (top edge along x), B about z (bottom edge along z).
    const S_COLL_OBB a = contactTestBox(CollVector(0, 0, 0, 1), CollVector(1, 1, 1, 0), CollVector(1, 0, 0, 0),
                                        CollVector(0, s, s, 0), CollVector(0, -s, s, 0));
    const S_COLL_OBB b = contactTestBox(CollVector(0, 2 * std::sqrt(2.0f) - 0.01f, 0, 1), CollVector(1, 1, 1, 0),
                                        CollVector(s, s, 0, 0), CollVector(-s, s, 0, 0), CollVector(0, 0, 1, 0));
    S_COLL_CONTACT c = sentinelContact();
    ASSERT_EQ(buildContact(c, a, b), 1u);
    // A's top edge is on its plus y and minus z sides, 16 | 4 = 20. Its ends add minus x (1) or
    // plus x (8), giving 21 and 28. B's bottom edge is on minus x and minus y, 1 | 2 = 3, and its
    // ends add 4 or 32, giving 7 and 35. The smaller code comes first, so one edge has one id
    // whichever way it was found.
    EXPECT_EQ(c.featureA & 0x1FFFFFFFFFull, uint64_t(COLL_FEATURE_EDGE) | (21u << 8) | (28u << 22));
    EXPECT_EQ(c.featureB & 0x1FFFFFFFFFull, uint64_t(COLL_FEATURE_EDGE) | (7u << 8) | (35u << 22));
    expectNear(c.pointA, CollVector(0, std::sqrt(2.0f), 0, 1), 1e-4f);
    expectNear(c.pointB, CollVector(0, std::sqrt(2.0f) - 0.01f, 0, 1), 1e-4f);
    expectNear(c.normal, CollVector(0, 1, 0, 0), 1e-4f, false);
}

TEST(BoxContact, TwoFacesAlongAnEdgeAxisUseTheFaceFound) {
    // B sits on A turned 30 degrees about y; the axis A.x x B.z is vertical, so both boxes present
    // faces along it. The contact must lie on A's top face and B's bottom face, which the edge axis
    // (lying in A's top face) would not give.
    const float c30 = std::cos(0.5235988f), s30 = std::sin(0.5235988f);
    const S_COLL_OBB a = contactTestBox(CollVector(0, 0, 0, 1), CollVector(1, 1, 1, 0));
    const S_COLL_OBB b = contactTestBox(CollVector(0.3f, 1.9f, 0.2f, 1), CollVector(1, 1, 1, 0),
                                        CollVector(c30, 0, -s30, 0), CollVector(0, 1, 0, 0), CollVector(s30, 0, c30, 0));
    // The separating axis run has to come first and must find no gap, since the edge builder is
    // handed this same sat object along with the centre difference t, which points from A to B.
    S_COLL_OBB_SAT sat(a, b);
    const CollVector t = sub4(b.centre, a.centre);
    ASSERT_TRUE(runObbSeparatingAxes(sat, t));
    S_COLL_CONTACT c = sentinelContact();
    S_COLL_OBB_CONTACT work;
    work.sat = &sat;
    work.contact = &c;
    // Calls the edge builder directly with A's axis 0 and B's axis 2, so the test does not depend
    // on which axis buildContact would choose. Their cross product is (0, -cos 30, 0), parallel to
    // the face normals. The work object holds plain pointers, so sat and c have to outlive the
    // call.
    work.buildObbEdgeContact(0, 2, t);
    EXPECT_NEAR(c.pointA.y(), 1.0f, 1e-5f);
    EXPECT_NEAR(c.pointB.y(), 0.9f, 1e-5f);
    // A's top face spans -1 to 1 in x and z; a point outside that range would not be on the box at
    // all.
    EXPECT_LE(std::fabs(c.pointA.x()), 1.0f + 1e-5f);
    EXPECT_LE(std::fabs(c.pointA.z()), 1.0f + 1e-5f);
    EXPECT_EQ(getFeatureFaceIndex(c.featureA), 16u);
    EXPECT_EQ(getFeatureFaceIndex(c.featureB), 2u);
}

// B's bottom is at 1.5 and A's top at 1, a gap of 0.5, so the sentinel point must survive.
TEST(BoxContact, BoxesApartAndMaxIndex) {
    const S_COLL_OBB a = contactTestBox(CollVector(0, 0, 0, 1), CollVector(1, 1, 1, 0));
    const S_COLL_OBB b = contactTestBox(CollVector(0, 2.5f, 0, 1), CollVector(1, 1, 1, 0));
    S_COLL_CONTACT c = sentinelContact();
    EXPECT_EQ(buildContact(c, a, b), 0u);
    EXPECT_TRUE(equals(c.pointA, CollVector(9, 9, 9, 9)));
    // Ties: the first two keep the lower index, the last two take the later one.
    EXPECT_EQ(maxIndex4(1, 1, 0, 0), 0);
    // Here the equal values are at indices 1 and 2, one in each half, and the later half wins. In
    // the next call the tie is between 0 and 3, and 3 wins for the same reason.
    EXPECT_EQ(maxIndex4(1, 2, 2, 0), 2);
    EXPECT_EQ(maxIndex4(3, 2, 2, 3), 3);
    EXPECT_EQ(maxIndex4(3, 2, 1, 0), 0);
}

// Gives each test a cube hull with corners at -1 and 1. In a vertex index, bit 0 stands for plus
// x, bit 1 for plus y and bit 2 for plus z, so vertex 7 is (1, 1, 1). After the release the
// counting heap must be empty, which turns a lost reference into a failure.
class HullContacts : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_cube.build(false)); }
    void TearDown() override {
        m_cube.release();
        EXPECT_EQ(m_cube.heap.blocks, 0);
    }
    collisiontest::CubeHull m_cube;
    // Bound to the member inside m_cube, so it sees whatever build() puts there in SetUp.
    S_COLL_CONVEX_HULL& m_hull = m_cube.hull;
};

// The sphere's lowest point is at 1.4 - 0.5 = 0.9 and the cube's top at 1. The sphere is A and
// sits above, so the normal points down; the reversed call makes the hull A and turns it up.
TEST_F(HullContacts, SphereOnTheHullAndTheReversedForm) {
    const S_COLL_SPHERE sphere{CollVector(0.1f, 1.4f, 0.2f, 1), 0.5f};
    S_COLL_CONTACT_SET set{};
    // A stale count of 3 has to become 1, while slot 1 must keep its marker: the builder writes
    // the first slot and leaves the second alone.
    set.contactCount = 3;
    set.contacts[1].featureA = 0x77;
    ASSERT_EQ(buildContact(set, sphere, m_hull), 1u);
    EXPECT_EQ(set.contactCount, 1u);
    EXPECT_EQ(set.contacts[1].featureA, 0x77u);
    const S_COLL_CONTACT forward = set.contacts[0];
    EXPECT_EQ(forward.featureA, uint64_t(COLL_FEATURE_VERTEX));
    EXPECT_NEAR(forward.pointA.y(), 0.9f, 1e-3f);
    EXPECT_NEAR(forward.pointB.y(), 1.0f, 1e-3f);
    expectNear(forward.normal, CollVector(0, -1, 0, 0), 1e-3f, false);
    // The hull's feature lies on its top: every vertex named has y = +1 (bit 1 of the cube index).
    const uint32_t kind = getFeatureKind(forward.featureB);
    // The contact point may be attributed to a triangle, an edge or a vertex of the top, so the
    // test accepts all three kinds and checks that the first vertex belongs to the top.
    ASSERT_TRUE(kind == COLL_FEATURE_TRIANGLE || kind == COLL_FEATURE_EDGE || kind == COLL_FEATURE_VERTEX);
    EXPECT_NE(getFeatureIndex0(forward.featureB) & 2u, 0u);

    S_COLL_CONTACT_SET reversed{};
    ASSERT_EQ(buildContact(reversed, m_hull, sphere), 1u);
    const S_COLL_CONTACT& r = reversed.contacts[0];
    // Compared exactly, without a tolerance: exchanging the arguments must exchange the points and
    // ids and not compute a slightly different contact.
    EXPECT_TRUE(equals(r.pointA, forward.pointB));
    EXPECT_TRUE(equals(r.pointB, forward.pointA));
    EXPECT_EQ(r.featureA, forward.featureB);
    EXPECT_EQ(r.featureB, forward.featureA);
    expectNear(r.normal, CollVector(0, 1, 0, 0), 1e-3f, false);
}

TEST_F(HullContacts, BoxCornerOnAHullVertexAndApart) {
    // A box standing on its lowest corner straight above the hull's corner 7, 0.005 deep: only that
    // hull vertex is touched.
    const float a = 1.0f / std::sqrt(2.0f), b = 1.0f / std::sqrt(3.0f), c6 = 1.0f / std::sqrt(6.0f);
    // As in CornerOnAFace, the box's lowest corner is 0.5 * sqrt(3) straight below its centre,
    // here at (1, 0.995, 1), against the hull vertex (1, 1, 1).
    S_COLL_OBB box = contactTestBox(CollVector(1, 1 + 0.5f * std::sqrt(3.0f) - 0.005f, 1, 1),
                                    CollVector(0.5f, 0.5f, 0.5f, 0), CollVector(a, b, c6, 0), CollVector(-a, b, c6, 0),
                                    CollVector(0, b, -2 * c6, 0));
    S_COLL_CONTACT_SET set{};
    ASSERT_EQ(buildContact(set, box, m_hull), 1u);
    EXPECT_EQ(set.contacts[0].featureB & 0xFFFFFF, uint64_t(COLL_FEATURE_VERTEX) | (7u << 8));

    box.centre = CollVector(5, 5, 5, 1);
    S_COLL_CONTACT_SET apart{};
    apart.contactCount = 2;
    EXPECT_EQ(buildContact(apart, box, m_hull), 0u);
    // With no contact the count is not reset to 0; it keeps the 2 put there beforehand. Whether
    // anything was found has to be read from the return value.
    EXPECT_EQ(apart.contactCount, 2u);
}

// The box's bottom is at y = 0.95 and spans x from -0.4 to 0.6 and z from -0.45 to 0.55, inside
// the cube's top face, so the overlap is 0.05 along y.
TEST_F(HullContacts, BoxFaceOnAHullFaceNamesATriangle) {
    const S_COLL_OBB box = contactTestBox(CollVector(0.1f, 1.45f, 0.05f, 1), CollVector(0.5f, 0.5f, 0.5f, 0));
    S_COLL_CONTACT_SET set{};
    ASSERT_EQ(buildContact(set, box, m_hull), 1u);
    const uint64_t id = set.contacts[0].featureB;
    ASSERT_EQ(getFeatureKind(id), uint32_t(COLL_FEATURE_TRIANGLE));
    // A triangle id packs three 16-bit vertex indices at bits 8, 24 and 40, unlike an edge id,
    // whose second index starts at bit 22. The smallest index comes first and the other two keep
    // their cyclic order, so nothing may be assumed about v1 against v2.
    const uint32_t v0 = uint32_t((id >> 8) & 0xFFFF), v1 = uint32_t((id >> 24) & 0xFFFF),
                   v2 = uint32_t((id >> 40) & 0xFFFF);
    EXPECT_LT(v0, v1);
    EXPECT_LT(v0, v2);
    // All three on the hull's top face (y = +1).
    EXPECT_NE(v0 & 2u, 0u);
    EXPECT_NE(v1 & 2u, 0u);
    EXPECT_NE(v2 & 2u, 0u);
}

// Creates collision objects through an engine and releases them in TearDown. The heap is declared
// before the engine that holds its address, so it is destroyed after it.
class ContactDispatch : public ::testing::Test {
protected:
    void TearDown() override {
        for (CCollisionObject* o : m_objects)
            o->release();
    }
    // Records the reference returned by a create call, so that a test that stops early at an
    // ASSERT still gives its objects back.
    CCollisionObject* keep(CCollisionObject* o) {
        EXPECT_NE(o, nullptr);
        m_objects.push_back(o);
        return o;
    }
    CountingHeap m_heap;
    CCollisionEngine m_context{&m_heap};
    std::vector<CCollisionObject*> m_objects;
};

// The sphere's lowest point is at 0.9 and the box's top at 1. In the exchanged call the sphere is
// A, so pointA is the point at 0.9 and the normal points down to the box.
TEST_F(ContactDispatch, ContactsStayWithTheirObjectsInBothOrders) {
    CCollisionObject* s = keep(m_context.createShape1(S_COLL_SPHERE{CollVector(0, 1.4f, 0, 1), 0.5f}));
    CCollisionObject* b = keep(m_context.createShape0(contactTestBox(CollVector(0, 0, 0, 1), CollVector(1, 1, 1, 0))));
    S_COLL_CONTACT_SET forward{};
    ASSERT_EQ(buildObjectContacts(forward, *b, *s), 1u);
    S_COLL_CONTACT_SET exchanged{};
    ASSERT_EQ(buildObjectContacts(exchanged, *s, *b), 1u);
    EXPECT_EQ(exchanged.touching, 1);
    EXPECT_EQ(exchanged.meshContact, 0);
    EXPECT_TRUE(equals(exchanged.contacts[0].pointA, forward.contacts[0].pointB));
    EXPECT_EQ(exchanged.contacts[0].featureA, forward.contacts[0].featureB);
    EXPECT_EQ(exchanged.contacts[0].featureB, forward.contacts[0].featureA);
    expectNear(exchanged.contacts[0].normal, CollVector(0, -1, 0, 0), 1e-5f, false);
    EXPECT_NEAR(exchanged.contacts[0].pointA.y(), 0.9f, 1e-5f);

    // Box-box and capsule-triangle reach their builders too.
    CCollisionObject* b2 = keep(m_context.createShape0(contactTestBox(CollVector(0, 1.9f, 0, 1), CollVector(1, 1, 1, 0))));
    S_COLL_CONTACT_SET boxes{};
    EXPECT_EQ(buildObjectContacts(boxes, *b, *b2), 1u);
}

TEST_F(ContactDispatch, FeaturePointsPerKind) {
    CCollisionObject* s = keep(m_context.createShape1(S_COLL_SPHERE{CollVector(1, 2, 3, 1), 0.5f}));
    CCollisionObject* b = keep(m_context.createShape0(contactTestBox(CollVector(0, 0, 0, 1), CollVector(1, 2, 3, 0))));
    S_COLL_FEATURE_POINTS_QUERY query{};
    query.object = s;
    // Set to a wrong value before each call, so the query has to write the radius even when the
    // answer is 0, as it is for the box.
    query.radius = 9.0f;
    getObjectFeaturePoints(query);
    EXPECT_EQ(query.count, 1u);
    EXPECT_EQ(query.radius, 0.5f);
    expectNear(query.points[0], CollVector(1, 2, 3, 1));

    query.object = b;
    query.radius = 9.0f;
    // Flag 16 is the plus y face; with a half extent of 2 in y, all four corners must have y = 2.
    query.featureId = uint64_t(COLL_FEATURE_FACE) | (uint64_t(16) << 8);
    getObjectFeaturePoints(query);
    EXPECT_EQ(query.count, 4u);
    EXPECT_EQ(query.radius, 0.0f);
    expectNear(query.normal, CollVector(0, 1, 0, 0));
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(query.points[k].y(), 2.0f);
}

// Every pair of convex kinds, overlapping near the origin: each reaches a contact builder, and in the
// exchanged order the contact comes back flipped so that it stays with its objects.
TEST_F(ContactDispatch, EveryConvexPairInBothOrders) {
    std::vector<uint8_t> image;
    ASSERT_TRUE(nerithcollision::buildHullImage(collisiontest::cubeCorners(0.5f), collisiontest::cubeFaces(), false, image));
    CPolytopeResource* data = createPolytopeFromImage(image.data(), image.size(), &m_heap);
    ASSERT_NE(data, nullptr);

    // The first index is the copy, the second the kind in the order box, sphere, cylinder,
    // capsule, triangle, hull. The second copy is moved by a small offset, so a pair of one kind
    // does not coincide exactly.
    CCollisionObject* objects[2][6];
    for (int copy = 0; copy < 2; ++copy) {
        const CollVector d = copy == 0 ? CollVector(0, 0, 0, 0) : CollVector(0.05f, 0.02f, -0.03f, 0);
        const CollVector up(0, 1, 0, 0);
        objects[copy][0] = keep(m_context.createShape0(contactTestBox(add4(CollVector(0, 0, 0, 1), d), CollVector(0.5f, 0.5f, 0.5f, 0))));
        objects[copy][1] = keep(m_context.createShape1(S_COLL_SPHERE{add4(CollVector(0.2f, 0.3f, 0.1f, 1), d), 0.5f}));
        S_COLL_CYLINDER cylinder;
        initCylinder(cylinder, add4(CollVector(0.1f, -0.2f, 0, 1), d), up, 0.5f, 0.4f);
        objects[copy][2] = keep(m_context.createShape2(cylinder));
        S_COLL_CAPSULE capsule;
        initCylinder(capsule, add4(CollVector(-0.1f, 0.1f, 0.2f, 1), d), up, 0.5f, 0.3f);
        objects[copy][3] = keep(m_context.createShape3(capsule));
        S_COLL_TRIANGLE triangle;
        // The triangles do not use the offset. The first lies flat at y = 0.05; the second stands
        // nearly upright near z = 0 from y = -1 to 1.5, so the two cross each other.
        if (copy == 0)
            initTriangle(triangle, CollVector(-2, 0.05f, -2, 0), CollVector(0, 0.05f, 2, 0), CollVector(2, 0.05f, -2, 0));
        else
            initTriangle(triangle, CollVector(-2, -1, 0.1f, 0), CollVector(2, -1, 0.2f, 0), CollVector(0, 1.5f, -0.1f, 0));
        objects[copy][4] = keep(m_context.createShape4(triangle));
        S_COLL_CONVEX_HULL hull;
        initConvexHullFromData(hull, *data);
        // Row 3 of the transform holds the translation.
        hull.transform.at(3, 0) = 0.15f + d.x();
        hull.transform.at(3, 1) = -0.1f + d.y();
        hull.transform.at(3, 2) = 0.05f + d.z();
        // The object adopts a reference to the data: each copy is given its own.
        data->addRef();
        objects[copy][5] = keep(m_context.createPolytopeObject(hull));
    }
    for (int ka = 0; ka < 6; ++ka) {
        // Starting kb at ka visits each pair of kinds once: 21 pairs, of which the 15 with
        // different kinds are also run in the exchanged order.
        for (int kb = ka; kb < 6; ++kb) {
            const CCollisionObject& a = *objects[0][ka];
            const CCollisionObject& b = *objects[1][kb];
            S_COLL_CONTACT_SET forward{};
            ASSERT_EQ(buildObjectContacts(forward, a, b), 1u) << ka << "-" << kb;
            EXPECT_EQ(forward.touching, 1);
            const S_COLL_CONTACT& f = forward.contacts[0];
            EXPECT_TRUE(collisiontest::isFinite3(f.pointA) && collisiontest::isFinite3(f.normal)) << ka << "-" << kb;
            EXPECT_NEAR(length3(f.normal), 1.0f, 1e-4f) << ka << "-" << kb;
            if (ka == kb)
                continue;
            S_COLL_CONTACT_SET exchanged{};
            ASSERT_EQ(buildObjectContacts(exchanged, b, a), 1u) << ka << "-" << kb;
            const S_COLL_CONTACT& e = exchanged.contacts[0];
            EXPECT_TRUE(equals(e.pointA, f.pointB) && equals(e.pointB, f.pointA)) << ka << "-" << kb;
            EXPECT_EQ(e.featureA, f.featureB) << ka << "-" << kb;
            EXPECT_EQ(e.featureB, f.featureA) << ka << "-" << kb;
            // The tolerance is 0: the exchanged normal has to be the exact negative of the forward
            // one.
            expectNear(e.normal, CollVector(-f.normal.x(), -f.normal.y(), -f.normal.z(), 0), 0.0f, false);
        }
    }
    // The objects are released here so that the hulls' references are gone before the test's own
    // reference to the data. Clearing the list afterwards keeps TearDown from releasing them a
    // second time.
    for (CCollisionObject* o : m_objects)
        o->release();
    m_objects.clear();
    data->release();
}

} // namespace
