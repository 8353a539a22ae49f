// Tests of the portal refinement and its support callbacks: the query counts of the closest-point
// walk, outputs left alone on false, the interior-point nudge for shapes sharing a centre, the origin
// on the segment p0-p1, contact depth and normal against two spheres, restarts that creep against a
// sampled least depth, the restarted passes against the record's own steps, seeded pairs held near
// it, damaged input that must end, and the callback classes' own answers.
#include "vxgl/collision/PortalPairQueries.h"
#include "vxgl/collision/PortalRefinement.h"

#include "CollisionTestSupport.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

using namespace vxgl;
using collisiontest::expectNear;

// A sphere seen through a callback that counts what it is asked.
class CountingSphereSupport final : public CCollisionSupport {
public:
    explicit CountingSphereSupport(const S_COLL_SPHERE& s) : m_inner(s) {}
    void getCenter(CollVector& out) const override { m_inner.getCenter(out); }
    void getSupport(CollVector& out, const CollVector& d, uint32_t& feature) const override {
        ++supports;
        m_inner.getSupport(out, d, feature);
    }
    void getClosestPoint(CollVector& out, const CollVector& p) const override {
        ++closests;
        m_inner.getClosestPoint(out, p);
    }
    mutable int supports = 0;
    mutable int closests = 0;

private:
    CCollisionSupportSphere m_inner;
};

S_COLL_SPHERE sphereAt(float x, float y, float z, float r) {
    return S_COLL_SPHERE{CollVector(x, y, z, 0.0f), r};
}

TEST(CollisionPortalRefinement, SeparatedShapesGiveFalseAndTheClosestWalkMakesItsQueries) {
    const S_COLL_SPHERE a = sphereAt(0, 0, 0, 1), b = sphereAt(3, 0.5f, 0, 1);
    const CollVector untouched(9, 9, 9, 9);

    CountingSphereSupport sa(a), sb(b);
    S_COLL_MPR_STATE intersect(sa, sb);
    intersect.pointA = intersect.pointB = untouched;
    EXPECT_FALSE(mprIntersect(intersect));
    const int supportsOfIntersect = sb.supports;
    EXPECT_EQ(sa.closests + sb.closests, 0);

    S_COLL_MPR_STATE penetration(sa, sb);
    penetration.pointA = penetration.pointB = untouched;
    CollVector normal = untouched;
    EXPECT_FALSE(mprPenetration(penetration, &normal));
    EXPECT_TRUE(equals(penetration.pointA, untouched) && equals(penetration.pointB, untouched));
    EXPECT_TRUE(equals(normal, untouched));

    CountingSphereSupport ca(a), cb(b);
    S_COLL_MPR_STATE closest(ca, cb);
    ASSERT_TRUE(mprClosestPoints(closest));
    EXPECT_EQ(cb.supports, supportsOfIntersect + 1);
    EXPECT_EQ(ca.closests + cb.closests, 7);
    EXPECT_EQ(ca.closests, 4);
    // Spheres converge at once: the points are the surface points facing each other.
    const CollVector dir = normalize3(CollVector(3, 0.5f, 0, 0));
    expectNear(closest.pointA, scale3(dir, 1.0f), 1e-4f, false);
    expectNear(closest.pointB, sub3(CollVector(3, 0.5f, 0, 0), dir), 1e-4f, false);
}

TEST(CollisionPortalRefinement, OverlappingShapesLeaveTheClosestPointsAlone) {
    const S_COLL_SPHERE a = sphereAt(0, 0, 0, 1), b = sphereAt(1.2f, 0.3f, 0.1f, 1);
    const CCollisionSupportSphere sa(a), sb(b);
    S_COLL_MPR_STATE state(sa, sb);
    const CollVector untouched(9, 9, 9, 9);
    state.pointA = state.pointB = untouched;
    EXPECT_FALSE(mprClosestPoints(state));
    EXPECT_TRUE(equals(state.pointA, untouched) && equals(state.pointB, untouched));
}

TEST(CollisionPortalRefinement, SharedCentresNudgeTheInteriorPoint) {
    const S_COLL_SPHERE a = sphereAt(1, 2, 3, 1), b = sphereAt(1, 2, 3, 0.5f);
    const CCollisionSupportSphere sa(a), sb(b);
    S_COLL_MPR_STATE state(sa, sb);
    EXPECT_TRUE(equals(state.diff[0], CollVector(1e-5f, 0, 0, 0)));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(state.featureA[i], 0xFFFFFFFFu);
    EXPECT_TRUE(mprIntersect(state));
    S_COLL_MPR_STATE contact(sa, sb);
    CollVector normal;
    EXPECT_TRUE(mprPenetration(contact, &normal));
    EXPECT_NEAR(length3(normal), 1.0f, 1e-5f);
}

TEST(CollisionPortalRefinement, OriginOnTheFirstSegmentAnswersFromTheFirstSupportPoints) {
    // Centres on the x axis: the first support points already straddle the origin.
    const S_COLL_SPHERE a = sphereAt(0, 0, 0, 1), b = sphereAt(1, 0, 0, 1);
    const CCollisionSupportSphere sa(a), sb(b);
    S_COLL_MPR_STATE state(sa, sb);
    CollVector normal;
    ASSERT_TRUE(mprPenetration(state, &normal));
    EXPECT_TRUE(state.hit);
    expectNear(state.pointA, CollVector(1, 0, 0, 0));
    expectNear(state.pointB, CollVector(0, 0, 0, 0));
    expectNear(normal, CollVector(1, 0, 0, 0));

    // Support points within COLL_EPSILON of each other give the up vector.
    const S_COLL_SPHERE grazing = sphereAt(2.0f - 1e-4f, 0, 0, 1);
    const CCollisionSupportSphere sg(grazing);
    S_COLL_MPR_STATE touching(sa, sg);
    ASSERT_TRUE(mprPenetration(touching, &normal));
    expectNear(normal, CollVector(0, 1, 0, 0));
}

TEST(CollisionPortalRefinement, ContactDepthAndNormalOfTwoSpheres) {
    const S_COLL_SPHERE a = sphereAt(0, 0, 0, 1), b = sphereAt(1.2f, 0.5f, 0.3f, 0.8f);
    const CCollisionSupportSphere sa(a), sb(b);
    S_COLL_MPR_STATE state(sa, sb);
    CollVector normal(5, 5, 5, 5);
    ASSERT_TRUE(mprPenetration(state, &normal));
    const CollVector centres = CollVector(1.2f, 0.5f, 0.3f, 0);
    const float depth = 1.8f - length3(centres);
    EXPECT_EQ(normal.w(), 0.0f);
    EXPECT_NEAR(length3(normal), 1.0f, 1e-5f);
    expectNear(normal, normalize3(centres), 2e-3f, false);
    EXPECT_NEAR(length3(sub3(state.pointA, state.pointB)), depth, 2e-3f);
}

// A sphere sunk into a capsule's rounded end: the shallowest way out is along the line from the
// end point of the capsule's core through the sphere's centre, which the line between the centres
// misses, so only the restarted passes along the portal normals reach it. Depth: the two radii less
// that distance.
TEST(CollisionPortalRefinement, RestartsReachTheShallowestDirection) {
    S_COLL_CAPSULE capsule;
    initCylinder(capsule, CollVector(0, 0, 0, 0), CollVector(0, 1, 0, 0), 1.0f, 1.0f);
    const CCollisionSupportCapsule capsuleSupport(capsule);
    const CollVector centres[] = {CollVector(0.3f, 1.4f, 0, 0), CollVector(-0.5f, -1.2f, 0.4f, 0),
                                  CollVector(0.2f, 1.1f, -0.6f, 0), CollVector(0.05f, -1.6f, 0.1f, 0)};
    for (const CollVector& centre : centres) {
        SCOPED_TRACE(testing::Message() << centre.x() << " " << centre.y() << " " << centre.z());
        const S_COLL_SPHERE sphere{centre, 0.25f};
        const CCollisionSupportSphere sphereSupport(sphere);
        const CollVector out = sub3(centre, CollVector(0, centre.y() > 0 ? 1.0f : -1.0f, 0, 0));
        CollVector onCapsule, onSphere, normal;
        ASSERT_TRUE(getPenetrationBySupport(onCapsule, onSphere, capsuleSupport, sphereSupport, &normal));
        EXPECT_NEAR(length3(sub3(onSphere, onCapsule)), 1.25f - length3(out), 2e-3f);
        EXPECT_GT(std::fabs(dot3(normal, normalize3(out))), 0.999f);
    }
}

// The least over unit directions d of the support depth d . (B's support along d - A's along -d),
// and its direction: the least over a spiral of directions, narrowed around the best by ever smaller
// random turns. The depth of the shallowest way out, within the sampling's reach.
struct LeastDepth {
    float depth;
    CollVector direction;
};
template <class SupportDepth> LeastDepth findLeastDepth(SupportDepth supportDepth, int directions) {
    LeastDepth least{std::numeric_limits<float>::max(), CollVector()};
    auto consider = [&](const CollVector& d) {
        const float depth = supportDepth(d);
        if (depth < least.depth)
            least = LeastDepth{depth, d};
    };
    for (int k = 0; k < directions; ++k) {
        const float z = 1.0f - 2.0f * (float(k) + 0.5f) / float(directions);
        const float r = std::sqrt(1.0f - z * z), turn = float(k) * 2.3999632f;
        consider(CollVector(r * std::cos(turn), r * std::sin(turn), z, 0.0f));
    }
    std::mt19937 rng(5u);
    std::uniform_real_distribution<float> jitter(-1.0f, 1.0f);
    for (float reach = 0.05f; reach > 1e-5f; reach *= 0.7f)
        for (int k = 0; k < 60; ++k)
            consider(normalize3(add3(least.direction, CollVector(jitter(rng) * reach, jitter(rng) * reach,
                                                                 jitter(rng) * reach, 0.0f))));
    return least;
}

S_COLL_CYLINDER makeCylinder(float cx, float cy, float cz, float ax, float ay, float az, float h, float r) {
    S_COLL_CYLINDER c;
    initCylinder(c, CollVector(cx, cy, cz, 0), CollVector(ax, ay, az, 0), h, r);
    return c;
}

float cylinderSupportDepth(const S_COLL_CYLINDER& a, const S_COLL_CYLINDER& b, const CollVector& d) {
    CollVector onA, onB;
    getCylinderSupport(a, onA, CollVector(-d.x(), -d.y(), -d.z(), 0.0f));
    getCylinderSupport(b, onB, d);
    return dot3(d, sub3(onB, onA));
}

struct CylinderPair {
    S_COLL_CYLINDER a, b;
};

// Cylinder pairs whose restarted passes creep along a gently curved part of the difference set for
// many passes (the line between the centres first meets it 0.3 to 0.5 deeper than the answer).
const std::vector<CylinderPair>& creepingPairs() {
    static const std::vector<CylinderPair> pairs = {
        {makeCylinder(0x1.286d14p-3f, -0x1.b5a644p-3f, -0x1.7044fap-2f, -0x1.c29938p-1f, 0x1.dae7cap-3f,
                      0x1.a84e7ap-2f, 0x1.1378eap-1f, 0x1.a9c93ap-2f),
         makeCylinder(-0x1.688058p-4f, -0x1.008588p-3f, 0x1.41abp-8f, -0x1.2dae98p-2f, -0x1.38ae2ep-1f,
                      0x1.7853bp-1f, 0x1.e17198p-1f, 0x1.65a304p-1f)},
        {makeCylinder(-0x1.de3c06p-3f, 0x1.7c6012p-2f, 0x1.346484p-3f, 0x1.cc1b1p-4f, 0x1.9adf84p-1f,
                      0x1.2c0858p-1f, 0x1.da8acp-1f, 0x1.8ec9ecp-2f),
         makeCylinder(-0x1.fc6a58p-3f, -0x1.c33648p-4f, 0x1.255892p-2f, 0x1.a0a382p-4f, -0x1.e0367p-1f,
                      0x1.5392ccp-2f, 0x1.db81dp-1f, 0x1.c2e108p-2f)},
        {makeCylinder(0x1.81feaep-2f, -0x1.6762p-2f, 0x1.cc653p-5f, 0x1.e9218p-4f, -0x1.b22c9ep-2f,
                      -0x1.cba69ep-1f, 0x1.43a212p-1f, 0x1.04da44p-1f),
         makeCylinder(0x1.389842p-2f, 0x1.142a68p-4f, -0x1.4c0432p-2f, -0x1.41406cp-2f, -0x1.37dadcp-2f,
                      0x1.cc7796p-1f, 0x1.79e52cp-1f, 0x1.d99c34p-2f)},
    };
    return pairs;
}

// The restarts must end at the least support depth and its direction.
TEST(CollisionPortalRefinement, CreepingRestartsEndAtTheLeastDepth) {
    for (const CylinderPair& pair : creepingPairs()) {
        const LeastDepth least = findLeastDepth(
            [&pair](const CollVector& d) { return cylinderSupportDepth(pair.a, pair.b, d); }, 20000);
        CollVector a, b, normal;
        ASSERT_TRUE(getPenetration(a, b, pair.a, pair.b, &normal));
        const float depth = length3(sub3(b, a));
        SCOPED_TRACE(testing::Message() << "least " << least.depth << " depth " << depth);
        EXPECT_NEAR(depth, least.depth, 1e-3f);
        EXPECT_GT(std::fabs(dot3(normal, least.direction)), 0.999f);
    }
}

// The contact query written out as its passes, from the record's own steps: each pass searches a
// portal from p0, refines it until refinePortal stops, and either answers from it or, when the
// origin misses the refined portal, moves p0 onto the normal's line and searches afresh.
struct PassByPass {
    bool touches = false;
    int passes = 0;
};
PassByPass penetrationPassByPass(S_COLL_MPR_STATE& s, CollVector* normalOut) {
    PassByPass run;
    for (run.passes = 1; run.passes <= kMprStepLimit; ++run.passes) {
        s.resetHit();
        if (!s.findPortal())
            return run;
        if (s.hit) {
            run.touches = true;
            return run;
        }
        bool restart = false;
        for (int step = 0; step < kMprStepLimit && !restart; ++step) {
            if (!s.computePortalNormal()) {
                restart = true;
            } else if (s.refinePortal()) {
                if (!s.hit)
                    return run;
                if (s.originInPortal()) {
                    s.computeContact(normalOut);
                    run.touches = s.hit;
                    return run;
                }
                restart = true;
            } else {
                s.expandPortal();
            }
        }
        if (!restart) {
            s.computeContact(normalOut);
            run.touches = s.hit;
            return run;
        }
    }
    s.normal = normalize3(s.normal);
    s.computeContact(normalOut);
    run.touches = s.hit;
    return run;
}

// Curved pairs whose answer takes several restarts (the creeping cylinders, a sphere in a
// capsule's rounded end): the query ends on the portal the passes above end on, each refined to the
// designed tolerance before the origin is tested against it.
TEST(CollisionPortalRefinement, RestartedPassesFollowTheirPortals) {
    S_COLL_CAPSULE capsule;
    initCylinder(capsule, CollVector(0, 0, 0, 0), CollVector(0, 1, 0, 0), 1.0f, 1.0f);
    const S_COLL_SPHERE sphere = sphereAt(0.3f, 1.4f, 0, 0.25f);
    const CCollisionSupportCapsule capsuleSupport(capsule);
    const CCollisionSupportSphere sphereSupport(sphere);
    // The passes each query took.
    auto passesOf = [](const CCollisionSupport& a, const CCollisionSupport& b) {
        S_COLL_MPR_STATE expected(a, b), actual(a, b);
        CollVector expectedNormal, actualNormal;
        const PassByPass run = penetrationPassByPass(expected, &expectedNormal);
        EXPECT_TRUE(run.touches);
        EXPECT_TRUE(mprPenetration(actual, &actualNormal));
        expectNear(actual.pointA, expected.pointA, 1e-5f, false);
        expectNear(actual.pointB, expected.pointB, 1e-5f, false);
        expectNear(actualNormal, expectedNormal, 1e-5f);
        expectNear(actual.diff[0], expected.diff[0], 1e-5f, false);
        return run.passes;
    };
    EXPECT_GT(passesOf(capsuleSupport, sphereSupport), 2);
    for (const CylinderPair& pair : creepingPairs()) {
        SCOPED_TRACE(testing::Message() << "cylinders at " << pair.a.centre.x());
        const CCollisionSupportCylinder a(pair.a), b(pair.b);
        EXPECT_GT(passesOf(a, b), 2);
    }
}

// Seeded overlapping pairs, cylinder against cylinder (supports inlined, asked along unnormalised
// normals) and box against cylinder (through the callbacks' virtual table): every pair's verdict is
// the sampled least depth's, every depth is the support depth along the answer's normal, and the
// depths stay as close to the least (or below the sampled one) as the restarted passes bring them.
// The restarts end when the origin falls inside a refined portal, which on curved parts of the
// difference set can be short of the least. The bounds come from running this seeded set through the
// passes RestartedPassesFollowTheirPortals pins (every portal refined until refinePortal stops, a
// restarted pass searching afresh from p0 on the last normal's line): mean excess 0.0211 and 0.0464,
// 61 of 294 and 85 of 298 touching pairs beyond 1e-3 (21% and 29%); each bound sits about a tenth
// above its figure.
TEST(CollisionPortalRefinement, SeededPairsEndNearTheLeastDepth) {
    std::mt19937 rng(2024u);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f), size(0.3f, 1.0f);
    auto direction = [&] {
        for (;;) {
            const CollVector v(unit(rng), unit(rng), unit(rng), 0.0f);
            const float l = length3(v);
            if (l > 0.1f && l <= 1.0f)
                return scale3(v, 1.0f / l);
        }
    };
    auto centre = [&] { return CollVector(0.4f * unit(rng), 0.4f * unit(rng), 0.4f * unit(rng), 0.0f); };
    auto cylinder = [&] {
        S_COLL_CYLINDER c;
        initCylinder(c, centre(), direction(), size(rng), 0.7f * size(rng));
        return c;
    };
    auto box = [&] {
        S_COLL_OBB o;
        const CollVector axis = direction();
        const float half = 0.75f * unit(rng);
        initObbFromQuaternion(o, centre(),
                              Quaternion(axis.x() * std::sin(half), axis.y() * std::sin(half),
                                         axis.z() * std::sin(half), std::cos(half)),
                              CollVector(size(rng), size(rng), size(rng), 0.0f));
        return o;
    };
    struct Kind {
        const char* name;
        float meanExcess;
        float beyondShare;
    };
    for (const Kind kind : {Kind{"cylinder-cylinder", 0.023f, 0.23f}, Kind{"box-cylinder", 0.051f, 0.32f}}) {
        SCOPED_TRACE(kind.name);
        const bool boxes = kind.name[0] == 'b';
        constexpr int kPairs = 300;
        double excess = 0.0;
        int touching = 0, beyond = 0;
        for (int i = 0; i < kPairs; ++i) {
            const S_COLL_OBB o = box();
            const S_COLL_CYLINDER ca = cylinder(), cb = cylinder();
            const CCollisionSupportObb boxSupport(o);
            const CCollisionSupportCylinder supportA(ca), supportB(cb);
            const CCollisionSupport& a = boxes ? static_cast<const CCollisionSupport&>(boxSupport) : supportA;
            auto supportDepth = [&](const CollVector& d) {
                CollVector onA, onB;
                uint32_t feature = 0;
                if (boxes)
                    getObbSupport(o, onA, CollVector(-d.x(), -d.y(), -d.z(), 0.0f));
                else
                    getCylinderSupport(ca, onA, CollVector(-d.x(), -d.y(), -d.z(), 0.0f));
                supportB.getSupport(onB, d, feature);
                return dot3(d, sub3(onB, onA));
            };
            const LeastDepth least = findLeastDepth(supportDepth, 4000);
            CollVector pa, pb, normal;
            const bool touches = boxes ? getPenetrationBySupport(pa, pb, a, supportB, &normal)
                                       : getPenetration(pa, pb, ca, cb, &normal);
            SCOPED_TRACE(i);
            if (std::fabs(least.depth) > 1e-3f) {
                EXPECT_EQ(touches, least.depth > 0.0f);
            }
            if (!touches)
                continue;
            ++touching;
            const float depth = length3(sub3(pb, pa));
            EXPECT_NEAR(depth, supportDepth(scale3(normal, -1.0f)), 1e-4f);
            // The sampling can miss a basin the refinement finds: the answer is then the least.
            const float over = std::fmax(depth - least.depth, 0.0f);
            excess += over;
            beyond += over > 1e-3f;
        }
        ASSERT_GT(touching, kPairs * 9 / 10);
        EXPECT_LT(excess / touching, kind.meanExcess);
        EXPECT_LT(float(beyond) / float(touching), kind.beyondShare);
        std::printf("%s: mean excess %.4f, %d of %d beyond 1e-3\n", kind.name, excess / touching, beyond,
                    touching);
    }
}

TEST(CollisionPortalRefinement, DamagedInputEndsWithoutAnAnswer) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const S_COLL_SPHERE a = sphereAt(nan, 0, 0, 1), b = sphereAt(0.5f, 0, 0, 1);
    CountingSphereSupport sa(a), sb(b);
    S_COLL_MPR_STATE s1(sa, sb), s2(sa, sb), s3(sa, sb);
    CollVector normal(5, 5, 5, 5);
    EXPECT_FALSE(mprIntersect(s1));
    EXPECT_FALSE(mprPenetration(s2, &normal));
    EXPECT_TRUE(equals(normal, CollVector(5, 5, 5, 5)));
    mprClosestPoints(s3);
    // Every stage is bounded; a damaged shape is given up on at the first support step.
    EXPECT_LE(sb.supports, 4);

    // Two flat shapes in one plane make degenerate portals over and over: the restarts are bounded.
    S_COLL_TRIANGLE t1, t2;
    initTriangle(t1, CollVector(0, 0, 0, 0), CollVector(1, 0, 0, 0), CollVector(0, 0, 1, 0));
    initTriangle(t2, CollVector(0.2f, 0, 0.2f, 0), CollVector(1.2f, 0, 0.2f, 0),
                 CollVector(0.2f, 0, 1.2f, 0));
    const CCollisionSupportTriangle c1(t1), c2(t2);
    S_COLL_MPR_STATE flat(c1, c2);
    const bool overlap = mprIntersect(flat);
    CollVector p, q;
    EXPECT_EQ(getPenetrationBySupport(p, q, c1, c2, &normal), overlap);
}

TEST(CollisionPortalRefinement, AFalseAnswerAfterTheLastPortalLeavesTheNormalAlone) {
    // A segment and a triangle sharing one end point: the refinement ends on a portal without the
    // origin, and the contact it computes there must not reach the caller's normal.
    const S_COLL_SEGMENT segment{CollVector(-0.5f, -1, 0, 0), CollVector(0, 1, 0.5f, 0)};
    S_COLL_TRIANGLE triangle;
    initTriangle(triangle, CollVector(0, 0.5f, 0, 0), CollVector(-0.5f, -1, 0, 0),
                 CollVector(0.5f, 1, -1, 0));
    const CCollisionSupportSegment a(segment);
    const CCollisionSupportTriangle b(triangle);
    S_COLL_MPR_STATE state(a, b);
    CollVector normal(5, 5, 5, 5);
    EXPECT_FALSE(mprPenetration(state, &normal));
    EXPECT_TRUE(equals(normal, CollVector(5, 5, 5, 5)));
}

TEST(CollisionPortalRefinement, CallbackAnswers) {
    const S_COLL_SPHERE s{CollVector(1, 2, 3, 0.5f), 2.0f};
    const CCollisionSupportSphere sphere(s);
    CollVector out;
    uint32_t feature = 77;
    sphere.getSupport(out, CollVector(0, 1, 0, 0), feature);
    EXPECT_TRUE(equals(out, CollVector(1, 4, 3, 0.5f)));
    EXPECT_EQ(feature, 77u);

    S_COLL_SEGMENT seg{CollVector(0, 0, 0, 0), CollVector(2, 4, 6, 2)};
    CCollisionSupportSegment segment(seg);
    segment.getCenter(out);
    EXPECT_TRUE(equals(out, CollVector(1, 2, 3, 1)));

    // A triangle of one point is that point for every question.
    S_COLL_TRIANGLE point;
    initTriangle(point, CollVector(1, 1, 1, 0), CollVector(1, 1, 1, 0), CollVector(1, 1, 1, 0));
    const CCollisionSupportTriangle triangle(point);
    triangle.getCenter(out);
    expectNear(out, CollVector(1, 1, 1, 0));
    triangle.getSupport(out, CollVector(0, 0, 1, 0), feature);
    expectNear(out, CollVector(1, 1, 1, 0));

    // The base class answers nothing.
    const CCollisionSupport base;
    out = CollVector(3, 3, 3, 3);
    base.getCenter(out);
    base.getSupport(out, CollVector(1, 0, 0, 0), feature);
    base.getClosestPoint(out, CollVector(0, 0, 0, 0));
    EXPECT_TRUE(equals(out, CollVector(3, 3, 3, 3)));
}

TEST(CollisionPortalRefinement, PointTriangleAgainstACylinder) {
    S_COLL_CYLINDER cylinder;
    initCylinder(cylinder, CollVector(0, 0, 0, 0), CollVector(0, 1, 0, 0), 1.0f, 0.5f);
    S_COLL_TRIANGLE inside, outside;
    initTriangle(inside, CollVector(0.2f, 0.3f, 0, 0), CollVector(0.2f, 0.3f, 0, 0),
                 CollVector(0.2f, 0.3f, 0, 0));
    initTriangle(outside, CollVector(2, 0.3f, 0, 0), CollVector(2, 0.3f, 0, 0), CollVector(2, 0.3f, 0, 0));
    EXPECT_TRUE(testOverlap(inside, cylinder));
    EXPECT_FALSE(testOverlap(outside, cylinder));
    CollVector onTriangle, onCylinder;
    ASSERT_TRUE(getClosestPoints(onTriangle, onCylinder, outside, cylinder));
    expectNear(onTriangle, CollVector(2, 0.3f, 0, 1), 1e-4f);
    expectNear(onCylinder, CollVector(0.5f, 0.3f, 0, 1), 1e-3f);
}

TEST(CollisionPortalRefinement, CylinderEndOnAgainstASide) {
    S_COLL_CYLINDER lying, standing;
    initCylinder(lying, CollVector(0, 0, 0, 0), CollVector(1, 0, 0, 0), 2.0f, 0.5f);
    // Its bottom cap 0.1 into the lying cylinder's side.
    initCylinder(standing, CollVector(0.3f, 1.4f, 0, 0), CollVector(0, 1, 0, 0), 1.0f, 0.3f);
    CollVector a, b, n, ra, rb, rn;
    ASSERT_TRUE(getPenetration(a, b, lying, standing, &n));
    EXPECT_GT(n.y(), 0.9f);
    EXPECT_NEAR(length3(sub3(a, b)), 0.1f, 0.02f);
    // Both are cylinders, so the exchanged call runs the refinement the other way round: the same
    // contact up to the support mapping's tie-breaks.
    ASSERT_TRUE(getPenetration(rb, ra, standing, lying, &rn));
    expectNear(ra, a, 5e-3f);
    expectNear(rb, b, 5e-3f);
    expectNear(rn, CollVector(-n.x(), -n.y(), -n.z(), n.w()), 5e-3f);
}

} // namespace
