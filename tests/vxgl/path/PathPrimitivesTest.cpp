// The fragment allocator's chunks and fragments, and the planar primitives' tolerance rules.
#include "vxgl/path/FragmentAllocator.h"
#include "vxgl/path/PathGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <vector>

using namespace vxgl;

namespace {

struct PathRange {
    explicit PathRange(size_t bytes) : memory(bytes / 8 + 1) {}
    void* data() { return memory.data(); }
    std::vector<uint64_t> memory;
};

TEST(FragmentAllocatorTest, FragmentsFillChunksOfOneSize) {
    PathRange range(4096);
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
    PathRange range(4096);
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

// The allocator against a plain model of its rules: a new fragment goes to the first chunk of its
// size in list order with room (its lowest free slot), else to a new chunk in the lowest free
// chunk slot, appended to the list; a chunk leaves the list when its last fragment goes. Mixed
// sizes and frees in every order must give the model's chunk and slot every time.
TEST(FragmentAllocatorTest, PlacesEveryFragmentWhereAWalkOfTheChunkListWould) {
    struct ModelChunk {
        int32_t index;
        uint64_t size;
        int32_t capacity;
        uint32_t bits;
    };
    constexpr uint64_t kStride = 288; // a 32-byte header and 256 bytes of payload
    constexpr int32_t kChunks = 24;
    PathRange range(kStride * kChunks + 64);
    CFragmentAllocator fragments;
    ASSERT_TRUE(fragments.initialize(range.data(), kStride * kChunks + 64, 256, 32));
    const int32_t chunks = fragments.chunkCount();
    std::vector<ModelChunk> list;
    std::vector<bool> chunkTaken(size_t(chunks), false);
    auto modelAllocate = [&](uint64_t size) -> std::pair<int32_t, int32_t> {
        ModelChunk* chunk = nullptr;
        for (ModelChunk& c : list)
            if (c.size == size && std::popcount(c.bits) < c.capacity) {
                chunk = &c;
                break;
            }
        if (chunk == nullptr) {
            int32_t index = 0;
            while (index < chunks && chunkTaken[size_t(index)])
                ++index;
            if (index == chunks)
                return {-1, -1};
            chunkTaken[size_t(index)] = true;
            list.push_back({index, size, int32_t(std::min<uint64_t>(256 / size, 32)), 0});
            chunk = &list.back();
        }
        const int32_t slot = std::countr_one(chunk->bits);
        chunk->bits |= 1u << slot;
        return {chunk->index, slot};
    };
    auto modelFree = [&](int32_t index, int32_t slot) {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].index == index) {
                list[i].bits &= ~(1u << slot);
                if (list[i].bits == 0) {
                    chunkTaken[size_t(index)] = false;
                    list.erase(list.begin() + std::ptrdiff_t(i));
                }
                return;
            }
    };
    // The first fragment lies in chunk 0, slot 0: every other one is placed from it.
    char* base = static_cast<char*>(fragments.allocate(32)) - 32;
    modelAllocate(32);
    std::vector<std::pair<void*, uint64_t>> live = {{base + 32, 32}};
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    const uint64_t sizes[] = {32, 32, 32, 64, 16, 128, 48};
    int32_t placed = 0;
    bool poolFull = false;
    for (int32_t round = 0; round < 4000; ++round) {
        // Runs of allocations and of frees, as paths are built and released.
        const bool allocateNow = (round / 50) % 3 != 2 ? next() % 4 != 0 : next() % 4 == 0;
        if (allocateNow || live.empty()) {
            const uint64_t size = sizes[next() % 7];
            void* p = fragments.allocate(size);
            const auto [index, slot] = modelAllocate(size);
            if (index < 0) {
                ASSERT_EQ(p, nullptr) << "round " << round;
                poolFull = true;
                continue;
            }
            ASSERT_NE(p, nullptr) << "round " << round;
            const uint64_t offset = uint64_t(static_cast<char*>(p) - base);
            ASSERT_EQ(int64_t(offset / kStride), index) << "round " << round;
            ASSERT_EQ(int64_t((offset % kStride - 32) / size), slot) << "round " << round;
            live.push_back({p, size});
            ++placed;
        } else {
            const size_t at = next() % live.size();
            const uint64_t offset = uint64_t(static_cast<char*>(live[at].first) - base);
            fragments.free(live[at].first);
            modelFree(int32_t(offset / kStride), int32_t((offset % kStride - 32) / live[at].second));
            live.erase(live.begin() + std::ptrdiff_t(at));
        }
        ASSERT_EQ(fragments.chunksInUse(), int32_t(list.size())) << "round " << round;
    }
    // The runs reached a full pool and placed many fragments.
    EXPECT_TRUE(poolFull);
    EXPECT_GT(placed, 1000);
}

// Whole chunks taken raw are no fragment chunks: a free inside one does nothing, and giving a
// chunk back twice returns it once.
TEST(FragmentAllocatorTest, RawChunksAreNotFragmentChunks) {
    PathRange range(4096);
    CFragmentAllocator fragments;
    ASSERT_TRUE(fragments.initialize(range.data(), 4096, 256, 32));
    void* fragment = fragments.allocate(32);
    auto* raw = static_cast<char*>(fragments.takeChunk());
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(fragments.chunksInUse(), 2);
    fragments.free(raw + 64);
    EXPECT_EQ(fragments.chunksInUse(), 2);
    fragments.giveChunk(raw);
    fragments.giveChunk(raw);
    EXPECT_EQ(fragments.chunksInUse(), 1);
    // With no raw chunk out, a free inside a chunk not in use still does nothing.
    fragments.free(raw + 64);
    EXPECT_EQ(fragments.chunksInUse(), 1);
    fragments.free(fragment);
    EXPECT_EQ(fragments.chunksInUse(), 0);
    EXPECT_EQ(fragments.bytesInUse(), 0u);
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

TEST(PathGeometryTest, LineDistancesAndVectorHelpers) {
    // The line through (0,0) and (4,0) has normal (0, 4): points above it are on the positive side.
    const S_LINE2 line = pathgeom::lineThrough({0, 0}, {4, 0}, false);
    EXPECT_FLOAT_EQ(pathgeom::signedLineDistance(line, {7, 3}), 3.0f);
    EXPECT_FLOAT_EQ(pathgeom::signedLineDistance(line, {7, -2}), -2.0f);
    EXPECT_FLOAT_EQ(pathgeom::lineDistance(line, {7, -2}), 2.0f);
    EXPECT_FLOAT_EQ(pathgeom::lineDistance({0, 0, 5}, {1, 1}), 0.0f) << "a line without a normal";

    S_POINT2 v{3, 4};
    EXPECT_FLOAT_EQ(pathgeom::normalise(v), 5.0f);
    EXPECT_FLOAT_EQ(pathgeom::length(v), 1.0f);
    S_POINT2 zero{0, 0};
    EXPECT_FLOAT_EQ(pathgeom::normalise(zero), 0.0f);
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_FLOAT_EQ(pathgeom::divide({6, 3}, 3).y, 1.0f);
    EXPECT_FLOAT_EQ(pathgeom::divide({6, 3}, 0).x, 6.0f);
    EXPECT_FLOAT_EQ(pathgeom::squaredLength({3, 4}), 25.0f);

    const S_POINT2 r = pathgeom::rotate({1, 0}, 0.0f, 1.0f); // a quarter turn
    EXPECT_NEAR(r.x, 0.0f, 1e-6f);
    EXPECT_NEAR(r.y, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(pathgeom::twiceSignedArea({0, 0}, {2, 0}, {0, 3}), 6.0f);
    EXPECT_FLOAT_EQ(pathgeom::twiceSignedArea({0, 0}, {0, 3}, {2, 0}), -6.0f);

    float d = -1.0f;
    EXPECT_TRUE(pathgeom::isWithinDistance({0, 0}, {3, 4}, 5.5f, &d));
    EXPECT_FLOAT_EQ(d, 5.0f);
    EXPECT_FALSE(pathgeom::isWithinDistance({0, 0}, {3, 4}, 5.0f)) << "exactly at the distance is not within";
}

TEST(PathGeometryTest, RotationPairsTurnLocalPointsCounterClockwise) {
    const float quarter = 1.5707963f;
    S_TRANSFORM2 byAngle;
    pathgeom::rotationFromAngle(byAngle, quarter);
    const S_POINT2 turned = pathgeom::transform(byAngle, {1, 0});
    EXPECT_NEAR(turned.x, 0.0f, 1e-6f);
    EXPECT_NEAR(turned.y, 1.0f, 1e-6f);

    // A direction gives the pair of its angle, whatever its length.
    struct Case {
        S_POINT2 direction;
        float angle;
    };
    for (const Case& c : {Case{{0, 5}, quarter}, Case{{-2, 0}, 2 * quarter}, Case{{1, -1}, -quarter / 2}}) {
        S_TRANSFORM2 byDirection, expected;
        pathgeom::rotationFromDirection(byDirection, c.direction);
        pathgeom::rotationFromAngle(expected, c.angle);
        EXPECT_NEAR(byDirection.sine, expected.sine, 1e-6f) << c.angle;
        EXPECT_NEAR(byDirection.cosine, expected.cosine, 1e-6f) << c.angle;
    }
    S_TRANSFORM2 none{1, 2, 0.5f, 0.5f};
    pathgeom::rotationFromDirection(none, {0, 0});
    EXPECT_EQ(none.sine, 0.0f);
    EXPECT_EQ(none.cosine, 1.0f);
}

TEST(PathGeometryTest, IndexWrapAndValueGuard) {
    struct Case {
        int32_t a, b, wrapped;
    };
    for (const Case& c : {Case{7, 5, 2}, Case{-1, 5, 4}, Case{-10, 5, 0}, Case{3, 0, 0}, Case{4, -3, 0}})
        EXPECT_EQ(pathgeom::wrapIndex(c.a, c.b), c.wrapped) << c.a << " mod " << c.b;

    int16_t first = 3, second = -7, cleared = 9;
    {
        pathgeom::CValueGuard16 guard(&first, &second, &cleared);
        first = 100;
        second = 200;
        cleared = 5;
    }
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, -7);
    EXPECT_EQ(cleared, -1);
    {
        pathgeom::CValueGuard16 guard(&first, nullptr);
        first = 1;
    }
    EXPECT_EQ(first, 3);
}

} // namespace
