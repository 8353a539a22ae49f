// The demo maps' water as the river's surface program lays it (the curve's strip of quads, from
// the same coefficients the game draws with) against the navigation floor that keeps the player
// out of it, the ford's stepping stones and the ending's trigger box.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "DemoTables.h"
#include "vxgl/water/RiverSpline.h"

namespace {

struct Corner {
    float x, z;
};

// Each river's drawn surface as a chain of quads between its left and right bank points, sampled
// finely along each segment's cubic.
class DrawnWater {
public:
    DrawnWater() {
        constexpr uint32_t kSamples = 96;
        for (const auto& river : demodata::demoRiverPoints()) {
            std::vector<vxgl::S_FLOAT_VECTOR4> points;
            for (const auto& p : river)
                points.emplace_back(p[0], p[1], p[2], p[3]);
            const uint32_t n = uint32_t(points.size());
            std::vector<float> k3(3 * n), k2(3 * n), k1(3 * n), k0(3 * n);
            vxgl::computeRiverSplineCoefficients(points.data(), n, k3.data(), k2.data(), k1.data(), k0.data());
            std::vector<std::array<Corner, 2>> banks;
            for (uint32_t s = 0; s + 1 < n; ++s) {
                for (uint32_t i = 0; i <= kSamples; ++i) {
                    const float t = float(i) / float(kSamples);
                    const auto at = [&](int a) {
                        return ((k3[3 * s + a] * t + k2[3 * s + a]) * t + k1[3 * s + a]) * t + k0[3 * s + a];
                    };
                    const auto slope = [&](int a) {
                        return (3.0f * k3[3 * s + a] * t + 2.0f * k2[3 * s + a]) * t + k1[3 * s + a];
                    };
                    const float tx = slope(0), tz = slope(2);
                    const float length = std::hypot(tx, tz);
                    const float half = 0.5f * (points[s].w() * (1.0f - t) + points[s + 1].w() * t);
                    const float sx = -tz / length * half, sz = tx / length * half;
                    banks.push_back({Corner{at(0) - sx, at(2) - sz}, Corner{at(0) + sx, at(2) + sz}});
                }
            }
            m_rivers.push_back(banks);
        }
    }

    bool covers(float x, float z) const {
        for (const auto& banks : m_rivers)
            for (size_t i = 0; i + 1 < banks.size(); ++i)
                if (inTriangle(banks[i][0], banks[i][1], banks[i + 1][1], x, z) ||
                    inTriangle(banks[i][0], banks[i + 1][1], banks[i + 1][0], x, z))
                    return true;
        return false;
    }

private:
    static bool inTriangle(Corner a, Corner b, Corner c, float x, float z) {
        const auto side = [&](Corner p, Corner q) { return (q.x - p.x) * (z - p.z) - (q.z - p.z) * (x - p.x); };
        const float d1 = side(a, b), d2 = side(b, c), d3 = side(c, a);
        return (d1 >= 0.0f && d2 >= 0.0f && d3 >= 0.0f) || (d1 <= 0.0f && d2 <= 0.0f && d3 <= 0.0f);
    }

    std::vector<std::vector<std::array<Corner, 2>>> m_rivers;
};

const DrawnWater& drawnWater() {
    static const DrawnWater water;
    return water;
}

// A point on a line of map 0's or map 1's ford (along x on map 0, along z on map 1), across from
// its middle line.
Corner onFord(int32_t map, float along, float across = 0.0f) {
    return map == 0 ? Corner{along, across} : Corner{across, along};
}

// The ford's stones as rows down the ford: the places along each row, by its place across.
std::map<float, std::vector<float>> fordRows(int32_t map) {
    std::map<float, std::vector<float>> rows;
    for (const auto& stone : demodata::demoFordStonePlaces(map))
        rows[map == 0 ? stone[1] : stone[0]].push_back(map == 0 ? stone[0] : stone[1]);
    for (auto& [across, along] : rows)
        std::sort(along.begin(), along.end());
    return rows;
}

} // namespace

// Each row of a ford's stones stands in the drawn water, edge to edge from one bank to the other:
// every stone is wet (a side row's to its corners), the bank is reached just beyond the row's two
// ends, and no gap between stones is wider than a step.
TEST(DemoFordWaterTest, TheStonesStandInTheDrawnWaterFromBankToBank) {
    const DrawnWater& water = drawnWater();
    constexpr float kHalf = 0.5f * demodata::kDemoFordStoneSide;
    constexpr float kInset = 5.0f, kBeyond = 40.0f, kWidestGap = 30.0f;
    for (int32_t map : {0, 1}) {
        for (const auto& [across, along] : fordRows(map)) {
            SCOPED_TRACE(testing::Message() << "map " << map << ", the row " << across << " across");
            ASSERT_GE(along.size(), 2u);
            for (size_t i = 0; i < along.size(); ++i) {
                // Its middle and its ends, and for the side rows its corners too (the banks cross
                // the ford at a slant; the middle row is the walk's way straight over).
                const float aside = across == 0.0f ? 0.0f : kHalf - kInset;
                for (float edge : {along[i] - kHalf + kInset, along[i], along[i] + kHalf - kInset})
                    for (float side : {-aside, 0.0f, aside}) {
                        const Corner p = onFord(map, edge, across + side);
                        EXPECT_TRUE(water.covers(p.x, p.z))
                            << "stone " << i << " is out of the water at " << edge << ", " << side << " aside";
                    }
                if (i > 0) {
                    EXPECT_LE(along[i] - along[i - 1] - 2.0f * kHalf, kWidestGap) << "after stone " << i - 1;
                }
            }
            // Just beyond each end of the row the bank is reached, across the stone's width at
            // least on one side (the bank crosses the row at a slant).
            const auto dryBeside = [&](float at) {
                for (float side : {-kHalf + kInset, 0.0f, kHalf - kInset}) {
                    const Corner p = onFord(map, at, across + side);
                    if (!water.covers(p.x, p.z))
                        return true;
                }
                return false;
            };
            EXPECT_TRUE(dryBeside(along.front() - kHalf - kBeyond)) << "water left before the first stone";
            EXPECT_TRUE(dryBeside(along.back() + kHalf + kBeyond)) << "water left after the last stone";
        }
    }
}

// The stones show the whole of the crossing the floor lets a walk take: in rows side by side, less
// than a stone's side apart, they reach from one of the ford's edges to the other, and none stands
// off it.
TEST(DemoFordWaterTest, TheStonesAreAsWideAsTheFord) {
    constexpr float kHalf = 0.5f * demodata::kDemoFordStoneSide;
    constexpr float kWidestGap = demodata::kDemoFordStoneSide, kEdge = 1.0f;
    for (int32_t map : {0, 1}) {
        SCOPED_TRACE(map);
        std::vector<float> across;
        for (const auto& [place, along] : fordRows(map))
            across.push_back(place);
        ASSERT_FALSE(across.empty());
        EXPECT_NEAR(across.front() - kHalf, -demodata::kDemoFordHalfWidth, kEdge) << "the stones end short of one edge";
        EXPECT_NEAR(across.back() + kHalf, demodata::kDemoFordHalfWidth, kEdge) << "the stones end short of the other";
        for (size_t i = 1; i < across.size(); ++i)
            EXPECT_LE(across[i] - across[i - 1] - 2.0f * kHalf, kWidestGap) << "between rows " << i - 1 << " and " << i;
        // The floor keeps the 2 m squares the outer rows stand on, and leaves out those beside them.
        for (const float side : {-1.0f, 1.0f}) {
            const Corner on = onFord(map, 0.0f, side * (demodata::kDemoFordHalfWidth - kHalf));
            EXPECT_TRUE(demodata::demoMapSquareIsWalkable(map, on.x, on.z));
        }
    }
}

// Off the ford, the navigation floor keeps exactly the 2 m squares whose middle is dry in the drawn
// water, so the banks the player meets are where the water is seen to begin.
TEST(DemoFordWaterTest, TheNavigationFloorLeavesOutTheSquaresTheDrawnWaterCovers) {
    const DrawnWater& water = drawnWater();
    constexpr float kCell = 200.0f, kFordHalfWidth = demodata::kDemoFordHalfWidth;
    for (int32_t map : {0, 1}) {
        SCOPED_TRACE(map);
        int32_t wet = 0;
        for (int32_t row = 0; row < 30; ++row) {
            for (int32_t column = 0; column < 30; ++column) {
                const float x = -15.0f * kCell + (float(column) + 0.5f) * kCell;
                const float z = -15.0f * kCell + (float(row) + 0.5f) * kCell;
                if (std::fabs(map == 0 ? z : x) <= kFordHalfWidth)
                    continue;
                const bool covered = water.covers(x, z);
                wet += covered ? 1 : 0;
                EXPECT_EQ(demodata::demoMapSquareIsWalkable(map, x, z), !covered) << "the square at " << x << ", " << z;
            }
        }
        EXPECT_GT(wet, 30) << "the streams cross the floor";
    }
}

// The ending's box meets the way ahead on map 1 on dry, walkable ground, short of the stream and
// its stones, and ahead of the entry point.
TEST(DemoFordWaterTest, TheEndingBoxMeetsTheWayAheadOnDryGround) {
    const DrawnWater& water = drawnWater();
    ASSERT_GT(demodata::kDemoEndingNear, 0);
    ASSERT_LT(demodata::kDemoEndingNear, demodata::kDemoEndingFar);
    for (int32_t z = demodata::kDemoEndingNear; z <= demodata::kDemoEndingFar; z += 10) {
        EXPECT_FALSE(water.covers(0.0f, float(z))) << "in the water at " << z;
        EXPECT_TRUE(demodata::demoMapSquareIsWalkable(1, 100.0f, float(z))) << z;
    }
    // The way ahead goes up the ford's middle row.
    const std::vector<float> middle = fordRows(1)[0.0f];
    ASSERT_FALSE(middle.empty());
    EXPECT_GT(middle.front() - 0.5f * demodata::kDemoFordStoneSide, float(demodata::kDemoEndingFar));
}
