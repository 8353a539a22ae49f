// The fragment allocator's chunks and fragments, and the planar primitives' tolerance rules.
#include "vxgl/path/FragmentAllocator.h"
#include "vxgl/path/PathGeometry.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vxgl;

namespace {

struct Range {
    explicit Range(size_t bytes) : memory(bytes / 8 + 1) {}
    void* data() { return memory.data(); }
    std::vector<uint64_t> memory;
};

TEST(FragmentAllocatorTest, FragmentsFillChunksOfOneSize) {
    Range range(4096);
    CFragmentAllocator fragments;
    ASSERT_TRUE(fragments.initialize(range.data(), 4096, 256, 32));
    std::vector<void*> taken;
    for (int i = 0; i < 8; ++i)
        taken.push_back(fragments.allocate(32));
    EXPECT_EQ(fragments.chunksInUse(), 1);
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(static_cast<char*>(taken[i]) - static_cast<char*>(taken[i - 1]), 32);
    void* ninth = fragments.allocate(32);
    ASSERT_NE(ninth, nullptr);
    EXPECT_EQ(fragments.chunksInUse(), 2);
    EXPECT_EQ(fragments.bytesInUse(), 9u * 32u);

    // Freeing every fragment of the first chunk returns it; a 64-byte record may take it again.
    for (void* p : taken)
        fragments.free(p);
    EXPECT_EQ(fragments.chunksInUse(), 1);
    void* wide = fragments.allocate(64);
    EXPECT_EQ(wide, taken[0]);
    EXPECT_EQ(fragments.chunksInUse(), 2);
}

TEST(FragmentAllocatorTest, SizeLimitsAndBadInput) {
    Range range(4096);
    CFragmentAllocator fragments;
    ASSERT_TRUE(fragments.initialize(range.data(), 4096, 256, 32));
    EXPECT_EQ(fragments.allocate(257), nullptr);
    EXPECT_EQ(fragments.allocate(0), nullptr);
    void* whole = fragments.allocate(256);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(fragments.chunksInUse(), 1);
    EXPECT_NE(fragments.allocate(256), whole);
    EXPECT_EQ(fragments.chunksInUse(), 2);

    int local = 0;
    fragments.free(&local); // outside every chunk: ignored
    EXPECT_EQ(fragments.chunksInUse(), 2);
    fragments.free(whole);
    fragments.free(whole); // a second free changes nothing
    EXPECT_EQ(fragments.chunksInUse(), 1);

    // Fill the pool: every chunk taken, then null.
    while (fragments.allocate(256) != nullptr) {
    }
    EXPECT_EQ(fragments.chunksInUse(), fragments.chunkCount());
    fragments.releaseAll();
    EXPECT_EQ(fragments.chunksInUse(), 0);

    CFragmentAllocator tooSmall;
    EXPECT_FALSE(tooSmall.initialize(range.data(), 200, 256, 32));
    EXPECT_FALSE(tooSmall.initialize(nullptr, 4096, 256, 32));
}

TEST(FragmentAllocatorTest, SizingRules) {
    EXPECT_EQ(CFragmentAllocator::chunksFor(9, 32), 2);
    EXPECT_EQ(CFragmentAllocator::chunksFor(16, 16), 1);
    EXPECT_EQ(CFragmentAllocator::chunksFor(40, 8), 2); // at most 32 a chunk
    EXPECT_EQ(CFragmentAllocator::chunksFor(5, 300), 0);
    EXPECT_EQ(S_FRAGMENT_BITMAP::bytesFor(32), 32u);
    EXPECT_EQ(S_FRAGMENT_BITMAP::bytesFor(33), 36u);
}

TEST(PathGeometryTest, TolerantComparison) {
    using pathgeom::compareApprox;
    EXPECT_EQ(compareApprox(1.0f, 1.00001f), 0);
    EXPECT_EQ(compareApprox(1.0f, 1.0001f), -1);
    EXPECT_EQ(compareApprox(1.0001f, 1.0f), 1);
    // Against zero only an exact zero is "on".
    EXPECT_EQ(compareApprox(1e-30f, 0.0f), 1);
    EXPECT_EQ(compareApprox(-1e-30f, 0.0f), -1);
    EXPECT_EQ(compareApprox(0.0f, 0.0f), 0);
}

TEST(PathGeometryTest, SegmentClassification) {
    using pathgeom::classifySegments;
    struct Case {
        S_SEGMENT2 p, q;
        int expected;
    };
    const Case cases[] = {
        {{{0, 0}, {2, 2}}, {{0, 2}, {2, 0}}, 1},  // proper crossing
        {{{0, 0}, {1, 0}}, {{1, 0}, {2, 1}}, 0},  // shared end, not collinear
        {{{0, 0}, {2, 0}}, {{1, 0}, {1, 1}}, 0},  // T
        {{{0, 0}, {1, 0}}, {{0, 1}, {1, 1}}, -1}, // apart, parallel
        {{{0, 0}, {1, 0}}, {{2, 0}, {3, 0}}, -1}, // collinear, apart
        {{{0, 0}, {2, 0}}, {{1, 0}, {3, 0}}, 0},  // collinear, overlapping
        {{{0, 0}, {1, 1}}, {{3, 0}, {2, 1}}, -1}, // apart
    };
    for (const Case& c : cases)
        EXPECT_EQ(classifySegments(c.p, c.q), c.expected) << c.p.a.x << "," << c.q.a.x;

    S_POINT2 x{};
    EXPECT_TRUE(pathgeom::segmentIntersection({{0, 0}, {2, 2}}, {{0, 2}, {2, 0}}, x));
    EXPECT_NEAR(x.x, 1.0f, 1e-5f);
    EXPECT_NEAR(x.y, 1.0f, 1e-5f);
    EXPECT_FALSE(pathgeom::segmentIntersection({{0, 0}, {2, 0}}, {{1, 0}, {3, 0}}, x)); // parallel
}

TEST(PathGeometryTest, MovesAndBoxes) {
    S_POINT2 p{0, 0};
    EXPECT_FALSE(pathgeom::moveToward(p, {10, 0}, 4));
    EXPECT_FLOAT_EQ(p.x, 4.0f);
    EXPECT_TRUE(pathgeom::moveToward(p, {10, 0}, 6)); // exactly the remaining length lands
    EXPECT_FLOAT_EQ(p.x, 10.0f);
    EXPECT_TRUE(pathgeom::isWithinBox({100000, 0}, {100000.5f, 1}, {0, 2}));
    EXPECT_FALSE(pathgeom::isWithinBox({0, 0}, {3, 1}, {2, 2}));
    EXPECT_FLOAT_EQ(pathgeom::pointSegmentDistance({{0, 0}, {10, 0}}, {5, 3}), 3.0f);
    EXPECT_FLOAT_EQ(pathgeom::pointSegmentDistance({{0, 0}, {10, 0}}, {13, 4}), 5.0f);
}

} // namespace
