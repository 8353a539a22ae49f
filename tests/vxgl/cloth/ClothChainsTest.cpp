// Row and column chains: building (with bounded walks), the exact position projection, closed
// rows, the velocity projection, the stretch cut-back and the tridiagonal solve.
#include "vxgl/cloth/ClothChains.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace cloth_chains_test {

using namespace vxgl;

// A column of n points (each one's down is the next), rest length 1.
std::vector<S_CLOTH_NEIGHBOR> column(uint32_t n) {
    // The four -1 links mean no neighbour. The last point keeps down at -1 and restDown at 0,
    // which is what ends a walk down the column.
    std::vector<S_CLOTH_NEIGHBOR> nb(n, S_CLOTH_NEIGHBOR{-1, -1, -1, -1, 0.0f, 0.0f});
    // Written as i + 1 < n rather than i < n - 1, because n is unsigned: with n = 0 the
    // subtraction would wrap, whereas here the loop makes no pass.
    for (uint32_t i = 0; i + 1 < n; ++i) {
        nb[i].down = int32_t(i + 1);
        nb[i + 1].up = int32_t(i);
        nb[i].restDown = 1.0f;
    }
    return nb;
}

// Workspace for one test. Chains vary in length and lie one after another in the raw bytes, each
// reached from the one before by next(), so a byte buffer is used instead of a vector of chains.
// The rows are scratch space that the projections pass to the tridiagonal solver. Both sizes are
// far above what the five points of the longest test need.
struct Chains {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(4096);
    std::vector<S_CLOTH_SOLVER_ROW> rows = std::vector<S_CLOTH_SOLVER_ROW>(64);
    S_CLOTH_CHAIN* first() { return reinterpret_cast<S_CLOTH_CHAIN*>(bytes.data()); }
};

// Length between points a and b from x, y and z; w takes no part.
float segment(const std::vector<Vector4>& p, uint32_t a, uint32_t b) {
    const float dx = p[b][0] - p[a][0], dy = p[b][1] - p[a][1], dz = p[b][2] - p[a][2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

TEST(ClothChains, PositionProjectionRestoresEveryLengthAtOnce) {
    struct Case {
        const char* name;
        uint32_t pinned;
        std::vector<Vector4> points;
    };
    const Case cases[] = {
        {"straight, 10 % stretched", 0, {{0, 0, 0, 1}, {0, -1.1f, 0, 1}, {0, -2.2f, 0, 1}}},
        {"pinned start", 1, {{0, 0, 0, 1}, {0, -1.1f, 0, 1}, {0, -2.2f, 0, 1}}},
        {"two points, pinned start", 1, {{0, 0, 0, 1}, {0, -1.3f, 0, 1}}},
        {"two free points", 0, {{0, 0, 0, 1}, {0, -1.3f, 0, 1}}},
    };
    for (const Case& c : cases) {
        const uint32_t n = uint32_t(c.points.size());
        const std::vector<S_CLOTH_NEIGHBOR> nb = column(n);
        Chains chains;
        const int32_t start = 0;
        S_CLOTH_CHAIN* end = buildColumnChains(chains.first(), 1, c.pinned, nb.data(), n, &start);
        // One start makes one chain, so the returned end is the place right behind it.
        ASSERT_EQ(end, chains.first()->next());
        std::vector<Vector4> p = c.points;
        // Measuring comes first because it stores each segment's state in the chain's links, and
        // the projection works on that chain.
        measureChain(chains.first(), p.data());
        projectChainPositions(chains.first(), p.data(), chains.rows.data(), 1.0f);
        for (uint32_t k = 0; k + 1 < n; ++k)
            EXPECT_NEAR(segment(p, k, k + 1), 1.0f, 1e-5f) << c.name << " segment " << k;
        if (c.pinned != 0) {
            // A pinned start is compared exactly, since it may not move even by rounding. For a
            // free chain the first point's move must be the opposite of the last one's: 1.3 apart,
            // two points move by -0.15 and +0.15.
            EXPECT_EQ(p[0], c.points[0]) << c.name;
        } else {
            EXPECT_NEAR(p[0][1], c.points[0][1] - (p[n - 1][1] - c.points[n - 1][1]), 1e-5f)
                << c.name << ": both ends move alike";
        }
    }
}

TEST(ClothChains, ClosedRowsMoveEachEndByHalfTheRelaxedStretch) {
    // A square loop with its top and bottom stretched by 0.2: each end of those moves by
    // relaxation x 0.1 towards the other.
    for (const float relaxation : {1.0f, 0.5f}) {
        std::vector<S_CLOTH_NEIGHBOR> nb(4, S_CLOTH_NEIGHBOR{-1, -1, -1, -1, 1.0f, 0.0f});
        // The modulo leads point 3 back to point 0, and this return to the start is what makes the
        // chain closed. Only the right links are set, as a row is walked to the right.
        for (int32_t i = 0; i < 4; ++i)
            nb[i].right = (i + 1) % 4;
        // The sides 0-1 and 2-3 are 1.2 long and the other two are 1, so at rest length 1 just the
        // x coordinates have a reason to change.
        std::vector<Vector4> p = {{0, 0, 0, 1}, {1.2f, 0, 0, 1}, {1.2f, 1, 0, 1}, {0, 1, 0, 1}};
        Chains chains;
        const int32_t start = 0;
        buildRowChains(chains.first(), 1, 1, nb.data(), 4, &start);
        ASSERT_TRUE(chains.first()->closed);
        ASSERT_TRUE(chains.first()->firstPinned);
        measureChain(chains.first(), p.data());
        projectChainPositions(chains.first(), p.data(), chains.rows.data(), relaxation);
        // The stretch of 0.2 is split between two ends. At relaxation 1 point 0 goes to x = 0.1
        // and point 1 to 1.1, which restores the length; at 0.5 they go to 0.05 and 1.15, leaving
        // 1.1.
        const float m = 0.1f * relaxation;
        EXPECT_NEAR(p[0][0], m, 1e-6f) << "even a pinned point moves in a loop";
        EXPECT_NEAR(p[1][0], 1.2f - m, 1e-6f);
        EXPECT_NEAR(p[2][0], 1.2f - m, 1e-6f);
        EXPECT_NEAR(p[3][0], m, 1e-6f);
    }
}

TEST(ClothChains, VelocityProjectionRemovesStretchingMotion) {
    {
        // Two free points moving apart at 1 per second end with equal velocities.
        const std::vector<S_CLOTH_NEIGHBOR> nb = column(2);
        std::vector<Vector4> p = {{0, 0, 0, 1}, {0, -1, 0, 1}};
        std::vector<Vector4> v = {{0, 0.5f, 0, 0}, {0, -0.5f, 0, 0}};
        Chains chains;
        const int32_t start = 0;
        buildColumnChains(chains.first(), 1, 0, nb.data(), 2, &start);
        // The velocity projection is handed no positions, so the segment directions have to be in
        // the links before it runs.
        measureChain(chains.first(), p.data());
        projectChainVelocities(chains.first(), v.data(), chains.rows.data());
        EXPECT_NEAR(v[0][1], v[1][1], 1e-6f);
        EXPECT_NEAR(v[0][1], 0.0f, 1e-6f);
    }
    // A bent chain of four with a pinned start: afterwards no segment lengthens at first order and
    // the start keeps its velocity.
    const std::vector<S_CLOTH_NEIGHBOR> nb = column(4);
    // Each segment is already 1 long, with directions (0, -1), (0.6, -0.8) and (1, 0), so the
    // velocities alone decide the outcome.
    std::vector<Vector4> p = {{0, 0, 0, 1}, {0, -1, 0, 1}, {0.6f, -1.8f, 0, 1}, {1.6f, -1.8f, 0, 1}};
    std::vector<Vector4> v = {{0, 0, 0, 0}, {0.3f, -2, 0, 0}, {-1, 0.5f, 2, 0}, {4, 0, -1, 0}};
    Chains chains;
    const int32_t start = 0;
    buildColumnChains(chains.first(), 1, 1, nb.data(), 4, &start);
    measureChain(chains.first(), p.data());
    projectChainVelocities(chains.first(), v.data(), chains.rows.data());
    EXPECT_EQ(v[0], Vector4(0, 0, 0, 0));
    // The rate is the relative velocity along the segment. It starts at 2, -2.78 and 5 for the
    // three segments and must end at zero for each, so shortening is taken out as well as
    // lengthening.
    for (uint32_t k = 0; k < 3; ++k) {
        const Vector4& d = chains.first()->links()[k].direction;
        float rate = 0.0f;
        for (int c = 0; c < 3; ++c)
            rate += (v[k + 1][c] - v[k][c]) * d[c];
        EXPECT_NEAR(rate, 0.0f, 1e-5f) << "segment " << k;
    }
}

TEST(ClothChains, CutBackRebuildsFromTheFirstOverstretchedSegment) {
    // Segments 1, 1, 1.5, 1.1 with limit 1.2: the third is cut, and the fourth is laid out again
    // at rest along its measured direction.
    const std::vector<S_CLOTH_NEIGHBOR> nb = column(5);
    std::vector<Vector4> p = {{0, 0, 0, 1}, {0, -1, 0, 1}, {0, -2, 0, 1}, {0, -3.5f, 0, 1}, {1.1f, -3.5f, 0, 1}};
    const std::vector<Vector4> before = p;
    Chains chains;
    const int32_t start = 0;
    buildColumnChains(chains.first(), 1, 1, nb.data(), 5, &start);
    measureChain(chains.first(), p.data());
    // At 1.1 the fourth segment is within the limit, but its start moves from y = -3.5 to -3 when
    // the third is cut, so it is rebuilt from there and ends at (1, -3).
    EXPECT_TRUE(cutBackChain(chains.first(), p.data(), 0.2f));
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(p[i], before[i]) << i;
    EXPECT_NEAR(p[3][1], -3.0f, 1e-6f);
    EXPECT_NEAR(p[4][0], 1.0f, 1e-6f) << "along the fourth segment's direction, at rest length";
    EXPECT_NEAR(p[4][1], -3.0f, 1e-6f);
    EXPECT_EQ(chains.first()->links()[2].stretch, 0.0f);

    // Measured again because the links still describe the chain before the cut; now no segment is
    // above 1.2.
    measureChain(chains.first(), p.data());
    EXPECT_FALSE(cutBackChain(chains.first(), p.data(), 0.2f)) << "nothing left to cut";
}

TEST(ClothChains, TridiagonalSolve) {
    // A row holds the coefficient before the diagonal, the diagonal, the one after it and the
    // right side, which the solution overwrites. A single row has no next unknown, so the 7 must
    // not count: 2 / 4 = 0.5.
    S_CLOTH_SOLVER_ROW one{0.0f, 4.0f, 7.0f, 2.0f};
    ASSERT_TRUE(solveTridiagonal(&one, 1));
    EXPECT_EQ(one.rhs, 0.5f);
    // [2 -1 0; -1 2 -1; 0 -1 2] x = [1 0 1] has x = [1 1 1].
    S_CLOTH_SOLVER_ROW rows[3] = {{0, 2, -1, 1}, {-1, 2, -1, 0}, {-1, 2, 0, 1}};
    ASSERT_TRUE(solveTridiagonal(rows, 3));
    for (const S_CLOTH_SOLVER_ROW& r : rows)
        EXPECT_NEAR(r.rhs, 1.0f, 1e-6f);
    // [1 -1 0; -1 2 -1; 0 -1 1] has dependent rows (they sum to zero): no solution is made up.
    S_CLOTH_SOLVER_ROW dependent[3] = {{0, 1, -1, 1}, {-1, 2, -1, 0}, {-1, 1, 0, 1}};
    EXPECT_FALSE(solveTridiagonal(dependent, 3));
    S_CLOTH_SOLVER_ROW zero{0.0f, 0.0f, 0.0f, 1.0f};
    EXPECT_FALSE(solveTridiagonal(&zero, 1));
}

TEST(ClothChains, WalksStopAtThePointCount) {
    // 0 -> 1 -> 2 -> 1 -> ... never returns to 0: a walk that trusted the data would not end.
    std::vector<S_CLOTH_NEIGHBOR> nb = column(3);
    nb[2].down = 1;
    uint32_t longest = 0;
    const int32_t starts[] = {0, -1};
    // Each start costs a chain header, even the negative one, while links are counted for the walk
    // from point 0 alone, which is cut at the point count of 3.
    EXPECT_EQ(chainWorkspaceSize(2, starts, nb.data(), 3, false, &longest),
              2 * sizeof(S_CLOTH_CHAIN) + 3 * sizeof(S_CLOTH_CHAIN_LINK));
    EXPECT_EQ(longest, 3u);
    Chains chains;
    S_CLOTH_CHAIN* end = buildColumnChains(chains.first(), 2, 1, nb.data(), 3, starts);
    EXPECT_EQ(chains.first()->linkCount, 3u);
    // Reaching the limit is not the same as closing: a chain is closed when its walk comes back to
    // its own start.
    EXPECT_FALSE(chains.first()->closed);
    const S_CLOTH_CHAIN* empty = chains.first()->next();
    EXPECT_EQ(empty->linkCount, 0u) << "a negative start makes an empty chain";
    EXPECT_FALSE(empty->firstPinned) << "and is never pinned";
    EXPECT_EQ(end, empty->next());
}

} // namespace cloth_chains_test
