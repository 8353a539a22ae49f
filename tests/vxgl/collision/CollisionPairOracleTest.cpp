// Every convex pair query against a brute-force oracle over seeded random shapes: pairs the oracle
// finds clearly apart must be reported apart with closest points at the sampled distance (each point
// on its own shape), pairs it finds clearly overlapping must overlap and give a unit contact normal,
// and each reversed form must give the same answer with the points exchanged and the normal negated.
// Pairs closer than the sampling can tell are left out.
#include "vxgl/collision/BoxPairQueries.h"
#include "vxgl/collision/CapsulePairQueries.h"
#include "vxgl/collision/CylinderBoxQueries.h"
#include "vxgl/collision/HullPairQueries.h"
#include "vxgl/collision/PortalPairQueries.h"
#include "vxgl/collision/SegmentBoxQueries.h"
#include "vxgl/collision/SpherePairQueries.h"
#include "vxgl/collision/TriangleBoxQueries.h"
#include "vxgl/collision/TrianglePairQueries.h"

#include "CollisionTestSupport.h"
#include "PairQueryTestSupport.h"

#include <cstring>
#include <string>
#include <type_traits>

namespace {

using namespace vxgl;
using namespace pairtest;

constexpr float kClearMargin = 0.06f;
constexpr int kCasesPerPair = 60;

enum OracleFlags : unsigned {
    kOracleDefault = 0,
    // The closest-points form writes its points also when it answers false (the segment-box family
    // hands its penetration points on to the capsule queries; the sphere forms write them whenever
    // the centre lies outside).
    kOracleWritesOnOverlap = 1,
    // Both shapes of one kind: the reversed call is the same function and is not compared.
    kOracleSameKind = 2,
    // Closest points from a few alternating projections (the portal refinement's and the box
    // pair's) and contact points from a one-step refinement (cylinder against box) approximate:
    // they may stop short of the true closest pair (up to about twice its distance in these
    // cases; more rounds converge), and the contact points may stand off their
    // shapes by a fraction of the depth.
    kOracleApproximate = 4,
    // Closest points after a single projection round (two triangles): only checked never to come
    // out closer than the shapes are.
    kOracleCoarse = 16,
    // A thin shape (segment, triangle) overlaps rarely: three times the cases.
    kOracleThin = 8,
};

bool sameBits(const CollVector& a, const CollVector& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool isNegated(const CollVector& n, const CollVector& m) {
    return n.x() == -m.x() && n.y() == -m.y() && n.z() == -m.z();
}

struct OracleTally {
    int apart = 0;
    int overlapping = 0;
};

template <class A, class B>
void checkPairCase(const A& a, const B& b, const Oracle& o, unsigned flags, OracleTally& tally, const std::string& where) {
    SCOPED_TRACE(where);
    const bool apart = o.distance > kClearMargin;
    const bool overlapping = o.depth > kClearMargin;
    if (!apart && !overlapping)
        return;
    tally.apart += apart;
    tally.overlapping += overlapping;
    const bool reversed = (flags & kOracleSameKind) == 0;
    const CollVector sentinel(7.0f, 7.0f, 7.0f, 7.0f);

    // Box pairs have their overlap tests among the separating-axis tests, under their own names.
    if constexpr (requires { testOverlap(a, b); }) {
        EXPECT_EQ(testOverlap(a, b), overlapping);
        if (reversed) {
            EXPECT_EQ(testOverlap(b, a), overlapping);
        }
    }

    if constexpr (requires(CollVector p) { getClosestPoints(p, p, a, b); }) {
        CollVector pa = sentinel, pb = sentinel;
        const bool separated = getClosestPoints(pa, pb, a, b);
        EXPECT_EQ(separated, apart);
        if (separated) {
            const float d = length3(sub3(pa, pb));
            const bool approximate = (flags & kOracleApproximate) != 0;
            if ((flags & kOracleCoarse) == 0) {
                EXPECT_LE(d, approximate ? o.distance * 2.5f + 0.05f : o.distance * 1.1f + 0.03f);
            }
            EXPECT_GE(d, o.distance - 0.08f);
            EXPECT_LT(distanceTo(a, pa), 0.01f) << "first point not on the first shape";
            EXPECT_LT(distanceTo(b, pb), 0.01f) << "second point not on the second shape";
            EXPECT_EQ(pa.w(), 1.0f);
            EXPECT_EQ(pb.w(), 1.0f);
        } else if ((flags & kOracleWritesOnOverlap) == 0) {
            EXPECT_TRUE(sameBits(pa, sentinel) && sameBits(pb, sentinel)) << "outputs written on false";
        }
        if (reversed) {
            CollVector qa = sentinel, qb = sentinel;
            EXPECT_EQ(getClosestPoints(qb, qa, b, a), separated);
            if (separated) {
                EXPECT_TRUE(sameBits(qa, pa) && sameBits(qb, pb)) << "reversed closest points differ";
            }
        }
    }

    if constexpr (requires(CollVector p) { getPenetration(p, p, a, b, &p); }) {
        CollVector pa = sentinel, pb = sentinel, n = sentinel;
        const bool touching = getPenetration(pa, pb, a, b, &n);
        EXPECT_EQ(touching, overlapping);
        if (touching) {
            EXPECT_NEAR(length3(n), 1.0f, 1e-4f);
            EXPECT_EQ(n.w(), 0.0f);
            EXPECT_EQ(pa.w(), 1.0f);
            EXPECT_EQ(pb.w(), 1.0f);
            const float reach = (flags & kOracleApproximate) ? 0.15f : 0.02f;
            EXPECT_LT(distanceTo(a, pa), reach) << "first contact point not on or in the first shape";
            EXPECT_LT(distanceTo(b, pb), reach) << "second contact point not on or in the second shape";
        } else {
            EXPECT_TRUE(sameBits(pa, sentinel) && sameBits(pb, sentinel) && sameBits(n, sentinel));
        }
        if (reversed) {
            CollVector qa = sentinel, qb = sentinel, m = sentinel;
            EXPECT_EQ(getPenetration(qb, qa, b, a, &m), touching);
            if (touching) {
                EXPECT_TRUE(sameBits(qa, pa) && sameBits(qb, pb)) << "reversed contact points differ";
                EXPECT_TRUE(isNegated(n, m)) << "reversed normal not negated";
            }
        }
    }
}

class CollisionPairOracle : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<uint8_t> image;
        std::vector<nerithcollision::HullPoint> corners = collisiontest::cubeCorners(0.7f);
        ASSERT_TRUE(nerithcollision::buildHullImage(corners, collisiontest::cubeFaces(), false, image));
        std::string error;
        m_data = createPolytopeFromImage(image.data(), image.size(), &m_heap, &error);
        ASSERT_NE(m_data, nullptr) << error;
    }
    void TearDown() override {
        if (m_data != nullptr)
            m_data->release();
        EXPECT_EQ(m_heap.blocks, 0);
    }

    template <class Shape> void make(std::mt19937& rng, Shape& s) {
        if constexpr (std::is_same_v<Shape, S_COLL_CONVEX_HULL>) {
            s = S_COLL_CONVEX_HULL{};
            s.scale = 1.0f;
            s.data = m_data;
            computeHullVertexBounds(*m_data, s.localBounds);
        }
        randomShape(rng, s);
    }

    // Both kinds of outcome must turn up, or the table entry tests nothing.
    template <class A, class B> void run(const char* name, unsigned flags = kOracleDefault, bool needOverlap = true) {
        std::mt19937 rng(20261214u);
        OracleTally tally;
        const int cases = (flags & kOracleThin) ? 3 * kCasesPerPair : kCasesPerPair;
        for (int i = 0; i < cases; ++i) {
            A a;
            B b;
            make(rng, a);
            make(rng, b);
            const Oracle o = measure(a, b, rng, 2000);
            checkPairCase(a, b, o, flags, tally, std::string(name) + " case " + std::to_string(i));
        }
        EXPECT_GE(tally.apart, 5) << name;
        if (needOverlap) {
            EXPECT_GE(tally.overlapping, 5) << name;
        }
    }

    collisiontest::CountingHeap m_heap;
    CPolytopeResource* m_data = nullptr;
};

TEST_F(CollisionPairOracle, SpherePairs) {
    run<S_COLL_SPHERE, S_COLL_SPHERE>("sphere-sphere", kOracleWritesOnOverlap | kOracleSameKind);
    run<S_COLL_OBB, S_COLL_SPHERE>("obb-sphere", kOracleWritesOnOverlap);
    run<S_COLL_CAPSULE, S_COLL_SPHERE>("capsule-sphere", kOracleWritesOnOverlap);
    run<S_COLL_CYLINDER, S_COLL_SPHERE>("cylinder-sphere", kOracleWritesOnOverlap);
    run<S_COLL_BOUNDS, S_COLL_SPHERE>("bounds-sphere", kOracleWritesOnOverlap);
    run<S_COLL_SEGMENT, S_COLL_SPHERE>("segment-sphere", kOracleWritesOnOverlap | kOracleThin);
    run<S_COLL_TRIANGLE, S_COLL_SPHERE>("triangle-sphere", kOracleWritesOnOverlap | kOracleThin);
    run<S_COLL_CONVEX_HULL, S_COLL_SPHERE>("hull-sphere", kOracleWritesOnOverlap);
}

TEST_F(CollisionPairOracle, CapsulePairs) {
    run<S_COLL_BOUNDS, S_COLL_CAPSULE>("bounds-capsule");
    run<S_COLL_OBB, S_COLL_CAPSULE>("obb-capsule");
    run<S_COLL_TRIANGLE, S_COLL_CAPSULE>("triangle-capsule", kOracleThin);
    run<S_COLL_CAPSULE, S_COLL_SEGMENT>("capsule-segment", kOracleThin);
    run<S_COLL_CAPSULE, S_COLL_CAPSULE>("capsule-capsule", kOracleSameKind);
}

TEST_F(CollisionPairOracle, SegmentBoxPairs) {
    run<S_COLL_BOUNDS, S_COLL_SEGMENT>("bounds-segment", kOracleWritesOnOverlap | kOracleThin);
    run<S_COLL_OBB, S_COLL_SEGMENT>("obb-segment", kOracleWritesOnOverlap | kOracleThin);
}

TEST_F(CollisionPairOracle, CylinderPairs) {
    run<S_COLL_CYLINDER, S_COLL_CYLINDER>("cylinder-cylinder", kOracleSameKind | kOracleApproximate);
    run<S_COLL_CYLINDER, S_COLL_CAPSULE>("cylinder-capsule", kOracleApproximate);
    run<S_COLL_CYLINDER, S_COLL_SEGMENT>("cylinder-segment", kOracleApproximate | kOracleThin);
    run<S_COLL_TRIANGLE, S_COLL_CYLINDER>("triangle-cylinder", kOracleApproximate | kOracleThin);
    run<S_COLL_OBB, S_COLL_CYLINDER>("obb-cylinder", kOracleApproximate);
    run<S_COLL_BOUNDS, S_COLL_CYLINDER>("bounds-cylinder", kOracleApproximate);
}

TEST_F(CollisionPairOracle, BoxPairs) {
    run<S_COLL_BOUNDS, S_COLL_BOUNDS>("bounds-bounds", kOracleSameKind);
    run<S_COLL_OBB, S_COLL_OBB>("obb-obb", kOracleSameKind | kOracleApproximate);
    run<S_COLL_OBB, S_COLL_BOUNDS>("obb-bounds", kOracleApproximate);
}

TEST_F(CollisionPairOracle, HullPairs) {
    run<S_COLL_OBB, S_COLL_CONVEX_HULL>("obb-hull", kOracleApproximate);
    run<S_COLL_BOUNDS, S_COLL_CONVEX_HULL>("bounds-hull", kOracleApproximate);
    run<S_COLL_CAPSULE, S_COLL_CONVEX_HULL>("capsule-hull", kOracleApproximate);
    run<S_COLL_CYLINDER, S_COLL_CONVEX_HULL>("cylinder-hull", kOracleApproximate);
    run<S_COLL_SEGMENT, S_COLL_CONVEX_HULL>("segment-hull", kOracleApproximate | kOracleThin);
    run<S_COLL_TRIANGLE, S_COLL_CONVEX_HULL>("triangle-hull", kOracleApproximate | kOracleThin);
    run<S_COLL_CONVEX_HULL, S_COLL_CONVEX_HULL>("hull-hull", kOracleSameKind | kOracleApproximate);
}

// Triangles have no inside, so two of them never count as clearly overlapping here: only their
// answers for pairs apart are compared.
TEST_F(CollisionPairOracle, TrianglePairs) {
    run<S_COLL_BOUNDS, S_COLL_TRIANGLE>("bounds-triangle", kOracleThin);
    run<S_COLL_OBB, S_COLL_TRIANGLE>("obb-triangle", kOracleThin);
    run<S_COLL_TRIANGLE, S_COLL_TRIANGLE>("triangle-triangle", kOracleSameKind | kOracleApproximate | kOracleCoarse, false);
}

} // namespace
