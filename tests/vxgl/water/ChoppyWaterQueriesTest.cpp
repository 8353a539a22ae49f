// Height and normal queries of the choppy water tile: wrapping, flat answers, exact against coarse
// on an undisplaced surface, exact at displaced vertices, and failure on folded data.
#include "ChoppyWaterTestSupport.h"

#include <cmath>

namespace {

using watertest::TileRun;
using watertest::TileSpec;
using watertest::WaterTest;

using ChoppyWaterQueriesTest = WaterTest;

// The points include some outside the patch, since a flat surface must answer the same everywhere.
// Height and normal start with values that no flat answer has, so a query that leaves them
// untouched fails.
TEST_F(ChoppyWaterQueriesTest, FlatSurfaceAnswersZeroAndUp) {
    TileRun* run = make(TileSpec{});
    ASSERT_NE(run, nullptr);
    run->frameAt(1.0f);
    const vxgl::CDX11ChoppyWaterTile* tile = run->tile;
    for (auto [x, z] : {std::pair{0.0f, 0.0f}, std::pair{123.4f, -56.7f}, std::pair{-2500.0f, 999.9f}}) {
        Vector4 point(x, 77.0f, z, 1.0f);
        Vector4 normal(9, 9, 9, 9);
        EXPECT_EQ(tile->GetGridHeightAndNormal(point, normal), 0.0f);
        EXPECT_EQ(point.y(), 0.0f);
        EXPECT_TRUE(normal == Vector4(0.0f, 1.0f, 0.0f, 0.0f));
        // The coarse query has just written 0 into the point. Without this reset the exact query
        // could pass without writing anything.
        point.y() = 77.0f;
        ASSERT_TRUE(tile->GetSurfaceHeightAndNormal(point, normal)) << x << ", " << z;
        EXPECT_EQ(point.y(), 0.0f);
        EXPECT_FLOAT_EQ(normal.y(), 1.0f);
        EXPECT_EQ(normal.x(), 0.0f);
    }
}

// The patch is 800 by 400, so mixing up the two axes would show. Each case pairs a point with the
// same point moved by whole patches: -200 + 800 = 600, and 130 + 2 * 800 = 1730 beside -390 + 400
// = 10.
TEST_F(ChoppyWaterQueriesTest, CoordinatesWrapByThePatchSize) {
    TileSpec spec;
    spec.x = 16;
    spec.z = 8;
    spec.sizeX = 800.0f;
    spec.sizeZ = 400.0f;
    TileRun* run = make(spec);
    ASSERT_NE(run, nullptr);
    setWaves(run->tile, 0.6f);
    run->frameAt(2.0f);
    const vxgl::CDX11ChoppyWaterTile* tile = run->tile;
    struct Case {
        float x, z, wrappedX, wrappedZ;
    } cases[] = {
        {0.0f, 0.0f, 800.0f, 400.0f},
        {-200.0f, -100.0f, 600.0f, 300.0f},
        {-37.5f, 12.5f, 762.5f, 412.5f},
        {130.0f, -390.0f, 1730.0f, 10.0f},
    };
    for (const Case& c : cases) {
        Vector4 a(c.x, 0, c.z, 1), b(c.wrappedX, 0, c.wrappedZ, 1);
        Vector4 na, nb;
        const float ya = tile->GetGridHeightAndNormal(a, na);
        const float yb = tile->GetGridHeightAndNormal(b, nb);
        // A small tolerance is needed because coordinates of different size round differently in
        // float before and after wrapping.
        EXPECT_NEAR(ya, yb, 1e-3f) << c.x << ", " << c.z;
        EXPECT_NEAR(na.x(), nb.x(), 1e-4f);
        ASSERT_TRUE(tile->GetSurfaceHeight(a));
        ASSERT_TRUE(tile->GetSurfaceHeight(b));
        EXPECT_NEAR(a.y(), b.y(), 1e-3f) << c.x << ", " << c.z;
    }
    // The far edge answers exactly as the near one.
    Vector4 edge(800.0f, 0, 0, 1), origin(0, 0, 0, 1);
    // Exact equality is fair here: 800 is exactly one patch, so wrapping leaves no rounding error.
    EXPECT_EQ(tile->GetGridHeight(edge), tile->GetGridHeight(origin));
}

// With a choppy factor of 0 the vertices move only up and down. Each lattice point then still lies
// under its own vertex, and both queries must find that vertex's height.
TEST_F(ChoppyWaterQueriesTest, WithoutChoppinessExactAndCoarseAgreeAtLatticePoints) {
    TileSpec spec;
    spec.x = 16;
    spec.z = 16;
    spec.workers = 2;
    TileRun* run = make(spec);
    ASSERT_NE(run, nullptr);
    setWaves(run->tile, 0.0f);
    run->frameAt(1.5f);
    const vxgl::CDX11ChoppyWaterTile* tile = run->tile;
    int wavy = 0;
    for (uint32_t j = 0; j < 16; j += 3)
        for (uint32_t k = 0; k < 16; k += 2) {
            Vector4 coarse(float(k) * 62.5f, 0, float(j) * 62.5f, 1);
            Vector4 exact = coarse;
            tile->GetGridHeight(coarse);
            ASSERT_TRUE(tile->GetSurfaceHeight(exact)) << j << ", " << k;
            EXPECT_FLOAT_EQ(exact.y(), coarse.y()) << j << ", " << k;
            // Counts the samples that are not zero. Two queries that both answered 0 would agree
            // at all 48 points, so more than 10 must be wavy.
            wavy += coarse.y() != 0.0f;
        }
    EXPECT_GT(wavy, 10);
}

// Each sampled vertex is looked up at the place it was moved to, and the exact query must return
// that vertex's own height. The tile has to undo the sideways shift to do so.
TEST_F(ChoppyWaterQueriesTest, ExactQueriesFindDisplacedVerticesAndUnitNormals) {
    TileSpec spec;
    spec.workers = 4;
    TileRun* run = make(spec);
    ASSERT_NE(run, nullptr);
    setWaves(run->tile, 1.0f);
    const vxgl::ChoppyWaterVertex* grid = run->frameAt(0.75f);
    const vxgl::CDX11ChoppyWaterTile* tile = run->tile;
    const uint32_t width = tile->GetGridWidth();
    int moved = 0;
    for (uint32_t r = 2; r <= 15; r += 3)
        for (uint32_t c = 2; c <= 15; c += 3) {
            const vxgl::ChoppyWaterVertex& v = grid[r * width + c];
            // Where the vertex would be without displacement. Column 1 is the first data column,
            // so column 2 gives 62.5 - 500 = -437.5.
            const float latticeX = float(c - 1) * 62.5f - 500.0f;
            moved += std::fabs(v.x - latticeX) > 1.0f;
            // Tile space runs from 0: the grid's frame is shifted by half a patch.
            Vector4 point(v.x + 500.0f, 0, v.z + 500.0f, 1);
            Vector4 normal;
            ASSERT_TRUE(tile->GetSurfaceHeightAndNormal(point, normal)) << r << ", " << c;
            EXPECT_NEAR(point.y(), v.y, 1e-3f) << r << ", " << c;
            EXPECT_NEAR(normal.x() * normal.x() + normal.y() * normal.y() + normal.z() * normal.z(), 1.0f, 1e-5f);
            EXPECT_GT(normal.y(), 0.0f);
        }
    EXPECT_GT(moved, 5) << "the choppy factor must move the vertices for this test to mean anything";
}

// The grid is edited after frameAt, in the buffer opposite the current index, because that is the
// finished one the queries read.
TEST_F(ChoppyWaterQueriesTest, ExactQueriesFailOnFoldedDataAndLeaveThePointAlone) {
    TileSpec spec;
    spec.x = 16;
    spec.z = 8;
    TileRun* run = make(spec);
    ASSERT_NE(run, nullptr);
    setWaves(run->tile, 0.5f);
    run->frameAt(0.5f);
    vxgl::CDX11ChoppyWaterTile* tile = run->tile;
    // Mirror every vertex in x: each cell is turned inside out.
    vxgl::ChoppyWaterVertex* grid = tile->GetGrid(tile->GetBufferIndex() ^ 1);
    // A cell running from -500 to -437.5 now runs from 500 to 437.5, so its triangles wind the
    // other way.
    for (uint32_t i = 0; i < tile->GetGridVertexCount(); ++i)
        grid[i].x = -grid[i].x;
    for (auto [x, z] : {std::pair{100.0f, 100.0f}, std::pair{512.0f, 3.0f}, std::pair{-40.0f, 700.0f}}) {
        Vector4 point(x, 123.0f, z, 1);
        Vector4 normal(5, 5, 5, 5);
        EXPECT_FALSE(tile->GetSurfaceHeightAndNormal(point, normal)) << x << ", " << z;
        // A failed exact query must leave the height as it was, so a caller can keep its earlier
        // value.
        EXPECT_EQ(point.y(), 123.0f);
        // The coarse query reads the lattice and still answers.
        tile->GetGridHeight(point);
        EXPECT_NE(point.y(), 123.0f);
    }
}

} // namespace
