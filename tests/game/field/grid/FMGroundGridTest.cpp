// The ground sample grid over a navigation map: what each cell samples (ground, holes, regions),
// rebuilding, and finding cells by full scan and by local search at and across cell edges.
#include "field/grid/FMGroundGrid.h"

#include <gtest/gtest.h>

#include "GroundGridPathMap.h"

namespace {

using Index = FMGroundCellIndex;

class FMGroundGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        grid.setup(4, 3, 250.0f);
        ASSERT_TRUE(grid.build(&map));
    }
    GroundGridPathMap map{4, 3};
    FMGroundGrid grid;
};

TEST_F(FMGroundGridTest, CellsSampleTheGroundAndTheRegionUnderTheirCentres) {
    GroundGridPathMap holed(4, 3);
    holed.holeX = 625.0f;
    holed.holeZ = 375.0f;
    holed.blockedFrom = 3;
    holed.regionlessAt = 1;
    ASSERT_TRUE(grid.build(&holed));
    struct Case {
        Index index;
        float x, y, z;
        bool open;
    };
    const Case cases[] = {
        {{0, 0}, 125.0f, 12.5f + 125.0f, 125.0f, true},
        {{1, 2}, 375.0f, 37.5f + 625.0f, 625.0f, true},  // a region without a record is open
        {{2, 1}, 625.0f, -1.0f, 375.0f, true},           // a hole: no ground, no region
        {{3, 0}, 875.0f, 87.5f + 125.0f, 125.0f, false}, // a region that cannot be walked
    };
    for (const Case& c : cases) {
        const FMGroundCell* cell = grid.getCell(c.index);
        ASSERT_NE(cell, nullptr);
        EXPECT_FLOAT_EQ(cell->position[0], c.x) << c.index.column << "," << c.index.row;
        EXPECT_FLOAT_EQ(cell->position[1], c.y) << c.index.column << "," << c.index.row;
        EXPECT_FLOAT_EQ(cell->position[2], c.z) << c.index.column << "," << c.index.row;
        EXPECT_EQ(cell->isOpen != 0, c.open) << c.index.column << "," << c.index.row;
    }
}

TEST_F(FMGroundGridTest, BuildRefusesEmptyGridsAndReplacesEarlierCells) {
    // A second map's build leaves only its cells.
    GroundGridPathMap second(4, 3);
    second.blockedFrom = 0;
    ASSERT_TRUE(grid.build(&second));
    EXPECT_EQ(grid.getCell({0, 0})->isOpen, 0);
    // Zero counts and negative sizes change nothing.
    struct Setup {
        int32_t columns, rows;
        float size;
    };
    for (const Setup& bad : {Setup{0, 3, 250.0f}, Setup{4, 0, 250.0f}, Setup{4, 3, -1.0f}}) {
        FMGroundGrid other;
        other.setup(bad.columns, bad.rows, bad.size);
        EXPECT_FALSE(other.build(&map));
        EXPECT_FALSE(other.isBuilt());
    }
    // Without navigation data every cell is open over a hole.
    ASSERT_TRUE(grid.build(nullptr));
    EXPECT_EQ(grid.getCell({3, 2})->position[1], -1.0f);
    EXPECT_EQ(grid.getCell({3, 2})->isOpen, 1);
}

TEST_F(FMGroundGridTest, ANewSetupDropsTheCellsBuiltForTheOldCounts) {
    // The same counts keep the cells; wider and narrower than the built grid drop them, so no
    // cell is read or freed by the new counts.
    grid.setup(4, 3, 250.0f);
    EXPECT_TRUE(grid.isBuilt());
    for (const int32_t columns : {8, 2}) {
        FMGroundGrid resized;
        resized.setup(4, 3, 250.0f);
        ASSERT_TRUE(resized.build(&map));
        resized.setup(columns, 3, 250.0f);
        EXPECT_FALSE(resized.isBuilt()) << columns;
        EXPECT_EQ(resized.getCell({1, 0}), nullptr) << columns;
        EXPECT_EQ(resized.getCell({6, 0}), nullptr) << columns;
        ASSERT_TRUE(resized.build(&map));
        EXPECT_NE(resized.getCell({columns - 1, 2}), nullptr) << columns;
    }
}

TEST_F(FMGroundGridTest, GetCellChecksItsIndex) {
    for (const Index& outside : {Index{-1, 0}, Index{0, -1}, Index{4, 0}, Index{0, 3}})
        EXPECT_EQ(grid.getCell(outside), nullptr) << outside.column << "," << outside.row;
    FMGroundGrid empty;
    EXPECT_EQ(empty.getCell({0, 0}), nullptr);
}

TEST_F(FMGroundGridTest, FindCellScansColumnsThenRows) {
    struct Case {
        float x, z;
        Index expected;
    };
    const Case cases[] = {
        {0.0f, 0.0f, {0, 0}},
        {250.0f, 10.0f, {1, 0}},    // the upper x edge belongs to the next cell
        {10.0f, 500.0f, {0, 2}},    // so does the upper z edge
        {999.0f, 749.0f, {3, 2}},
        {1000.0f, 100.0f, {0, 0}},  // beyond the grid: that part stays 0
        {-5.0f, 300.0f, {0, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid.findCell(c.x, c.z), c.expected) << c.x << "," << c.z;
}

TEST_F(FMGroundGridTest, LocateCellSearchesNeighboursAndFallsBackOnlyAtDepthFour) {
    struct Case {
        float x, z;
        Index start;
        int32_t depth;
        Index expected;
    };
    const Case cases[] = {
        {100.0f, 100.0f, {0, 0}, 4, {0, 0}},
        {100.0f, 250.0f, {0, 0}, 4, {0, 0}},   // the upper z edge is inside the start cell here
        {250.0f, 100.0f, {0, 0}, 4, {1, 0}},   // the upper x edge is not
        {900.0f, 700.0f, {0, 0}, 4, {3, 2}},   // five steps away: the full scan at depth 4
        {900.0f, 700.0f, {0, 0}, 3, {-1, -1}}, // a shallower search has no fall-back
        {600.0f, 100.0f, {0, 0}, 2, {2, 0}},
        {100.0f, 100.0f, {-1, -1}, 4, {-1, -1}}, // no start cell: no scan either
        {100.0f, 100.0f, {4, 0}, 4, {-1, -1}},
        {100.0f, 100.0f, {0, 0}, -1, {-1, -1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid.locateCell(c.x, c.z, c.start, c.depth), c.expected)
            << c.x << "," << c.z << " from " << c.start.column << "," << c.start.row << " depth " << c.depth;
}

} // namespace
