// The falloff between nested rectangles and its weight fill, the numbered-name list parser and the
// run finder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "debug/draw/GeometryHelpers.h"

namespace {

BoxFalloff makeFalloff(float innerLo, float innerHi, float outerLo, float outerHi) {
    BoxFalloff f;
    f.outerMin[0] = f.outerMin[1] = outerLo;
    f.outerMax[0] = f.outerMax[1] = outerHi;
    f.innerMin[0] = f.innerMin[1] = innerLo;
    f.innerMax[0] = f.innerMax[1] = innerHi;
    f.outerValue = 0.0f;
    f.innerValue = 1.0f;
    return f;
}

TEST(BoxFalloff, InsideOutsideBandsAndCorners) {
    const BoxFalloff f = makeFalloff(0.25f, 0.75f, 0.0f, 1.0f);
    struct Case {
        float a, b, expected;
        const char* where;
    };
    const Case cases[] = {
        {0.5f, 0.5f, 1.0f, "inside"},
        {0.25f, 0.25f, 1.0f, "the inner corner point itself"},
        {1.0f, 0.5f, 0.0f, "the outer max edge is outside"},
        {0.5f, 1.0f, 0.0f, "the outer max edge is outside"},
        {-0.1f, 0.5f, 0.0f, "outside"},
        {0.125f, 0.5f, 0.5f, "half way across the left band"},
        {0.875f, 0.5f, 0.5f, "half way across the right band"},
        {0.5f, 0.0f, 0.0f, "the outer edge of the lower band"},
        {0.5f, 0.8125f, 0.75f, "a quarter into the upper band"},
        {0.0f, 0.0f, 0.0f, "the outer corner, on the ellipse's far side"},
        {0.2f, 0.2f, 1.0f - std::sqrt(0.005f) / (0.25f / 1.0f), "on the corner's diagonal"},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(f.evaluate(c.a, c.b), c.expected, 1e-4f) << c.where << " (" << c.a << ", " << c.b << ")";
}

// Rectangles that share edges leave bands and corners without width: every point still answers
// a value between the two, never a division by zero.
TEST(BoxFalloff, RectanglesSharingEdgesStayBetweenTheValues) {
    BoxFalloff shapes[3] = {makeFalloff(0.0f, 1.0f, 0.0f, 1.0f), makeFalloff(0.25f, 0.75f, 0.0f, 1.0f),
                            makeFalloff(0.25f, 0.75f, 0.0f, 1.0f)};
    shapes[1].outerMin[0] = 0.25f; // no left band and no left corners
    shapes[2].innerMin[1] = 0.0f;  // no lower band and no lower corners
    shapes[2].innerMax[0] = 1.0f;
    for (const BoxFalloff& f : shapes) {
        for (float a = -0.125f; a <= 1.125f; a += 0.0625f) {
            for (float b = -0.125f; b <= 1.125f; b += 0.0625f) {
                const float value = f.evaluate(a, b);
                EXPECT_TRUE(value >= 0.0f && value <= 1.0f) << a << ", " << b << ": " << value;
            }
        }
    }
    // A wide left band ramps linearly across its whole width.
    BoxFalloff f = makeFalloff(0.0f, 1.0f, 0.0f, 1.0f);
    f.outerMin[0] = -1.0f;
    EXPECT_NEAR(f.evaluate(-0.5f, 0.5f), 0.5f, 1e-6f);
    EXPECT_NEAR(f.evaluate(-1.0f, 0.5f), 0.0f, 1e-6f);
}

TEST(NumberedNames, ParsesRecordsSkippingCommentsEmptyLinesAndLinesWithoutAComma) {
    const std::string text = "; header\r\n12,first\r\n\r\nno comma here\n-3,second,with comma\n"
                             "7,a name longer than thirty-one characters in all\n";
    NumberedName records[8];
    int32_t count = -1;
    ASSERT_TRUE(parseNumberedNames(text.data(), text.size(), records, 8, count));
    ASSERT_EQ(count, 3);
    EXPECT_EQ(records[0].number, 12);
    EXPECT_STREQ(records[0].name, "first");
    EXPECT_EQ(records[1].number, -3);
    EXPECT_STREQ(records[1].name, "second,with comma");
    EXPECT_EQ(std::strlen(records[2].name), 31u);

    // Capacity n holds n - 1 records; capacity 1 fails on the first record line.
    NumberedName one[1];
    EXPECT_FALSE(parseNumberedNames(text.data(), text.size(), one, 1, count));
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(parseNumberedNames(text.data(), text.size(), records, 3, count));
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(parseNumberedNames(text.data(), text.size(), records, 4, count));
    const std::string comments = ";only\n\n";
    EXPECT_TRUE(parseNumberedNames(comments.data(), comments.size(), one, 1, count));
    EXPECT_EQ(count, 0);
}

TEST(NumberedNames, AFileThatDoesNotOpenFails) {
    NumberedName records[4];
    int32_t count = -1;
    EXPECT_FALSE(loadNumberedNames("ROOT:/no/such/list.txt", records, 4, count));
    EXPECT_EQ(count, 0);
}

// A 3 x 3 grid of unit cells with a weight chunk (after a chunk of another tag) in its data.
struct WeightGrid {
    float widths[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    float heights[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    uint8_t table[32] = {};
    alignas(float) uint8_t data[64] = {};
    FalloffGridMesh mesh;

    explicit WeightGrid(uint32_t weightOffset) {
        const uint32_t other[2] = {0x12345678u, 0}, weights[2] = {kFalloffWeightChunk, weightOffset};
        std::memcpy(table, other, 8);
        std::memcpy(table + 16, weights, 8);
        std::memset(data, 0xEE, sizeof data);
        mesh = {9, 3, widths, heights, 2, table, data, sizeof data};
    }
    float weight(uint32_t i) const {
        float w;
        std::memcpy(&w, data + 16 + 4 * i, 4);
        return w;
    }
};

TEST(BoxFalloff, FillsTheWeightChunkRowByRow) {
    const BoxFalloff f = makeFalloff(0.25f, 0.75f, 0.0f, 1.0f);
    WeightGrid grid(16);
    ASSERT_TRUE(fillFalloffWeights(grid.mesh, f));
    // The first row is 1; below it u and v are the shares before the vertex: column 0 lies in the
    // band left of the inner rectangle (0), columns 1 and 2 inside it (1).
    const float expected[9] = {1, 1, 1, 0, 1, 1, 0, 1, 1};
    for (uint32_t i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(grid.weight(i), expected[i]) << i;
    EXPECT_EQ(grid.data[0], 0xEE) << "the other chunk's bytes are untouched";

    // A row of no width weighs 1.
    grid.widths[3] = grid.widths[4] = grid.widths[5] = 0.0f;
    ASSERT_TRUE(fillFalloffWeights(grid.mesh, f));
    EXPECT_FLOAT_EQ(grid.weight(3), 1.0f);
    EXPECT_FLOAT_EQ(grid.weight(6), 0.0f);

    // No weight chunk, or one that does not fit its data: nothing is written.
    for (const uint32_t offset : {60u, 0xFFFFFFF0u}) {
        WeightGrid bad(offset);
        EXPECT_FALSE(fillFalloffWeights(bad.mesh, f)) << offset;
        EXPECT_EQ(bad.data[16], 0xEE);
    }
    WeightGrid none(16);
    none.mesh.chunkCount = 1;
    EXPECT_FALSE(fillFalloffWeights(none.mesh, f));
    EXPECT_EQ(none.data[16], 0xEE);
}

TEST(FindRuns, CountsMaximalRunsOfUnflaggedItems) {
    struct Case {
        const char* pattern; // 'x' flagged, '.' clear
        std::vector<IndexRange> runs;
    };
    const Case cases[] = {
        {"xxxx", {}},
        {"....", {{0, 3}}},
        {".x..x", {{0, 0}, {2, 3}}},
        {"x..x.", {{1, 2}, {4, 4}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::vector<FlaggedItem> items;
        for (const char* p = c.pattern; *p != '\0'; ++p)
            items.push_back(FlaggedItem{*p == 'x' ? 3u : 2u}); // only bit 0 marks
        IndexRange ranges[8];
        const int32_t runs = findRuns(ranges, items.data(), int32_t(items.size()));
        ASSERT_EQ(runs, int32_t(c.runs.size())) << c.pattern;
        for (size_t r = 0; r < c.runs.size(); ++r) {
            EXPECT_EQ(ranges[r].first, c.runs[r].first) << c.pattern;
            EXPECT_EQ(ranges[r].last, c.runs[r].last) << c.pattern;
        }
        EXPECT_EQ(findRuns(nullptr, items.data(), int32_t(items.size())), runs);
    }
}

} // namespace
