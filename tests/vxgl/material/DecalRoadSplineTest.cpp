// The decal road spline against a reference natural spline, its pieces and its query ranges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "vxgl/material/DecalRoadSpline.h"
#include "vxgl/memory/MemoryAllocator.h"

using vxgl::CDecalRoadSpline;
using vxgl::S_DECAL_ROAD_PIECE;
using vxgl::S_DECAL_ROAD_POINT;

namespace decal_road_spline_test {

// Heap memory that counts live blocks and can refuse one numbered request.
class SplineHeap final : public vxgl::IMemoryAllocator {
public:
    // The call counter goes up before the comparison, so requests are numbered from 1 and a
    // refused request still uses up its number. A refused request does not touch the live count,
    // because no block was handed out.
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        if (++m_calls == m_refusedCall)
            return nullptr;
        ++m_live;
        // std::aligned_alloc wants a size that is a multiple of the alignment, so the size is
        // rounded up: 20 bytes at alignment 16 become (20 + 15) / 16 * 16 = 32.
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    }
    // Blocks from std::aligned_alloc go back through std::free. The count is taken down here, so
    // live() reads 0 once each block handed out has come back.
    void free(void* pointer) override {
        --m_live;
        std::free(pointer);
    }
    // Refuses the request that comes `later` requests from now (1: the next one).
    void refuseCall(uint64_t later) { m_refusedCall = m_calls + later; }
    // Signed, so one free too many shows up as -1 in a comparison instead of wrapping to a huge
    // number.
    int64_t live() const { return m_live; }

private:
    uint64_t m_calls = 0;
    // 0 refuses nothing, since the counter is at least 1 by the time it is compared.
    uint64_t m_refusedCall = 0;
    int64_t m_live = 0;
};

// Holds the one reference that create() returns and gives it back at the end of the scope. A
// failing ASSERT leaves the test function early, and the destructor still runs then. Declare it
// after its heap, so that the spline is released while the heap still exists.
struct SplineRef {
    CDecalRoadSpline* spline;
    // create() returns null when the heap refuses the object's own block, which is why the
    // destructor tests the pointer before it releases.
    explicit SplineRef(vxgl::IMemoryAllocator* heap) : spline(CDecalRoadSpline::create(heap)) {}
    ~SplineRef() {
        if (spline != nullptr)
            spline->release();
    }
    CDecalRoadSpline* operator->() const { return spline; }
};

// The argument order differs from the field order: w comes last here, because few tests set it,
// but fourth in the struct, ahead of width and height.
S_DECAL_ROAD_POINT point(float x, float y, float z, float width = 10.0f, float height = 20.0f, float w = 1.0f) {
    return {x, y, z, w, width, height};
}

// Natural cubic spline with unit spacing in double precision, solved as the textbook system of
// second derivatives M: M[i-1] + 4 M[i] + M[i+1] = 6 (p[i-1] - 2 p[i] + p[i+1]), M at the ends 0.
double referenceSpline(const std::vector<double>& p, uint32_t span, double x) {
    // Needs at least two points and a span of at most n - 2: with fewer points the unsigned n - 2
    // below would wrap. With exactly two points neither solving loop runs, all of M stays 0 and
    // the result is the straight line.
    const size_t n = p.size();
    std::vector<double> m(n, 0.0), rhs(n, 0.0), diag(n, 4.0);
    for (size_t i = 1; i + 1 < n; ++i)
        rhs[i] = 6.0 * (p[i - 1] - 2.0 * p[i] + p[i + 1]);
    // Forward elimination. The off-diagonal entries are 1, so each row loses 1 / diag of the row
    // before it: the diagonal runs 4, then 4 - 1/4 = 3.75, then 4 - 1/3.75 = 3.733.
    for (size_t i = 2; i + 1 < n; ++i) {
        const double f = 1.0 / diag[i - 1];
        diag[i] -= f;
        rhs[i] -= f * rhs[i - 1];
    }
    // Back substitution from the last inner point down to point 1. Points 0 and n - 1 are left out
    // and keep the M = 0 that makes the spline natural.
    for (size_t i = n - 2; i >= 1; --i)
        m[i] = (rhs[i] - (i + 2 < n ? m[i + 1] : 0.0)) / diag[i];
    const double a = p[span], b = p[span + 1], ma = m[span], mb = m[span + 1];
    // At x = 0 only a is left. At x = 1 the terms in ma and mb cancel and b is left, so
    // neighbouring spans meet in their shared point.
    return a + (b - a - (2.0 * ma + mb) / 6.0) * x + ma / 2.0 * x * x + (mb - ma) / 6.0 * x * x * x;
}

// Length in the ground plane: component 1, the height, is left out, so a piece's slope does not
// change the widths measured with it.
float horizontal(const float a[4], const float b[4]) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[2] - b[2]) * (a[2] - b[2]));
}

TEST(DecalRoadSpline, FollowsTheNaturalSplineThroughItsPoints) {
    SplineHeap heap;
    SplineRef spline(&heap);
    // w differs from point to point, so that the fourth coordinate is checked as a curve of its
    // own and not as a constant.
    const S_DECAL_ROAD_POINT points[] = {point(0, 0, 0, 10, 20, 1), point(700, 40, 300, 12, 20, 3),
                                         point(1200, -20, 900, 8, 20, -2), point(2100, 10, 1000, 10, 20, 5),
                                         point(2500, 60, 1800, 10, 20, 0)};
    ASSERT_TRUE(spline->setPoints(points, 5, 500.0f, 500.0f));
    std::vector<double> coords[4];
    for (const auto& p : points) {
        coords[0].push_back(p.x);
        coords[1].push_back(p.y);
        coords[2].push_back(p.z);
        coords[3].push_back(p.w);
    }
    // Five points make four spans, numbered from 0. Both ends of each span are sampled, so each
    // inner point is checked from either side.
    for (uint32_t span = 0; span < 4; ++span)
        for (float x : {0.0f, 0.125f, 0.5f, 0.8f, 1.0f}) {
            Vector4 p;
            ASSERT_TRUE(spline->getPosition(span, x, &p));
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(p[c], referenceSpline(coords[c], span, x), 0.05) << span << " " << x << " " << c;
        }
    // Each piece starts and ends one unit beyond the curve at its ends, half way between its corners.
    for (uint32_t k = 0; k < spline->getPieceCount(); ++k) {
        S_DECAL_ROAD_PIECE piece;
        ASSERT_TRUE(spline->getPiece(k, &piece));
        // The narrowest point is 8 wide; the bound of 7 leaves room for the small width changes
        // that pieces make at their ends.
        EXPECT_GT(horizontal(piece.corners[0], piece.corners[1]), 7.0f);
        EXPECT_EQ(piece.unitW[3], 1.0f);
    }
}

TEST(DecalRoadSpline, CutsSpansIntoPiecesOfAboutTheSegmentLength) {
    // The expected count is the sum over the spans of length / segment, cut to a whole number,
    // with at least one piece for each span. The third case has spans of 1000 and 600 at segment
    // 250: 4 + trunc(2.4) = 6.
    const struct {
        std::vector<S_DECAL_ROAD_POINT> points;
        float segment;
        uint32_t pieces;
    } cases[] = {
        {{point(0, 0, 0), point(1000, 0, 0)}, 500.0f, 2},
        // trunc(0.8) still makes one piece.
        {{point(0, 0, 0), point(400, 0, 0)}, 500.0f, 1},
        {{point(0, 0, 0), point(0, 0, 1000), point(0, 0, 1600)}, 250.0f, 6},
        // Repeated points make a span without length: one piece all the same.
        {{point(5, 0, 5), point(5, 0, 5)}, 500.0f, 1},
    };
    // A new heap and spline for each case, so no count can be left over from the case before.
    for (const auto& c : cases) {
        SplineHeap heap;
        SplineRef spline(&heap);
        ASSERT_TRUE(spline->setPoints(c.points.data(), uint32_t(c.points.size()), c.segment, 500.0f));
        EXPECT_EQ(spline->getPieceCount(), c.pieces) << c.points.size() << " points, segment " << c.segment;
    }

    // Two points on the ground: the straight spline and its two pieces, each extended a unit.
    SplineHeap heap;
    SplineRef spline(&heap);
    // Width and height both change along the line, so a piece that took a value from the wrong end
    // would be noticed.
    const S_DECAL_ROAD_POINT line[] = {point(0, 0, 0, 10, 20), point(1000, 0, 0, 30, 40)};
    ASSERT_TRUE(spline->setPoints(line, 2, 500.0f, 250.0f));
    S_DECAL_ROAD_PIECE first, second;
    ASSERT_TRUE(spline->getPiece(0, &first));
    ASSERT_TRUE(spline->getPiece(1, &second));
    // Along x, the side is (0, 0, -1): corner 0 on -z, corner 1 on +z; widths 10 -> 20 -> 30.
    EXPECT_FLOAT_EQ(first.corners[0][0], -1.0f);
    // Half of the start width 10 to either side of the centre line. Corners 0 and 1 are the start
    // of the piece, 2 and 3 its end.
    EXPECT_FLOAT_EQ(first.corners[0][2], -5.0f);
    EXPECT_FLOAT_EQ(first.corners[1][2], 5.0f);
    // The first piece covers x from 0 to 500, and the extension adds one unit at each end: -1 to
    // 501.
    EXPECT_FLOAT_EQ(first.corners[2][0], 501.0f);
    EXPECT_FLOAT_EQ(first.corners[3][2], 10.0f);
    EXPECT_FLOAT_EQ(second.corners[3][0], 1001.0f);
    EXPECT_FLOAT_EQ(second.corners[3][2], 15.0f);
    // The band is the start point's height; the box's y runs from min y - h / 2 over the band.
    EXPECT_FLOAT_EQ(first.corners[0][1], -10.0f);
    // The height has grown to 30 by the middle of the line, yet the band stays at the 20 of the
    // start point.
    EXPECT_FLOAT_EQ(first.band, 20.0f);
    EXPECT_FLOAT_EQ(first.boxCentre[1], 0.0f);
    EXPECT_FLOAT_EQ(first.boxHalfExtent[1], 10.0f);
    EXPECT_FLOAT_EQ(first.boxCentre[0], 250.0f);
    // From -1 to 501 is 502 long: centre 250, half extent 251. Across the road the wider end
    // decides, 20 / 2 = 10.
    EXPECT_FLOAT_EQ(first.boxHalfExtent[0], 251.0f);
    EXPECT_FLOAT_EQ(first.boxHalfExtent[2], 10.0f);
    // The step covers the extended length, 502, over the texture length 250. The second piece
    // starts its texture where this one stops, so its offset equals this step.
    EXPECT_FLOAT_EQ(first.negatedTexStep, -502.0f / 250.0f);
    EXPECT_FLOAT_EQ(second.negatedTexOffset, -502.0f / 250.0f);
}

TEST(DecalRoadSpline, RisingPiecesWidenTheirBand) {
    SplineHeap heap;
    SplineRef spline(&heap);
    const S_DECAL_ROAD_POINT ramp[] = {point(0, 0, 0, 10, 20), point(1000, 100, 0, 10, 20)};
    // The segment is longer than the ramp, so the whole climb falls into a single piece.
    ASSERT_TRUE(spline->setPoints(ramp, 2, 2000.0f, 500.0f));
    S_DECAL_ROAD_PIECE piece;
    ASSERT_TRUE(spline->getPiece(0, &piece));
    // The rise of 100 is added to the height of 20. The box then runs from y = -10 to y = 110,
    // which gives centre 50 and half extent 60.
    EXPECT_FLOAT_EQ(piece.band, 120.0f);
    // The far corners also lie at the lowest y minus half the height, 0 - 10, and not at the
    // height of the ramp's end.
    EXPECT_FLOAT_EQ(piece.corners[2][1], -10.0f);
    EXPECT_FLOAT_EQ(piece.boxCentre[1], 50.0f);
    EXPECT_FLOAT_EQ(piece.boxHalfExtent[1], 60.0f);
}

TEST(DecalRoadSpline, EqualWidthsAlternateByHalfAUnit) {
    SplineHeap heap;
    SplineRef spline(&heap);
    const S_DECAL_ROAD_POINT line[] = {point(0, 0, 0, 10, 20), point(1000, 0, 0, 10, 20)};
    ASSERT_TRUE(spline->setPoints(line, 2, 250.0f, 500.0f));
    ASSERT_EQ(spline->getPieceCount(), 4u);
    for (uint32_t k = 0; k < 4; ++k) {
        S_DECAL_ROAD_PIECE piece;
        ASSERT_TRUE(spline->getPiece(k, &piece));
        const float start = horizontal(piece.corners[0], piece.corners[1]);
        const float end = horizontal(piece.corners[2], piece.corners[3]);
        // The end of one piece and the start of the next agree on the width of their common edge:
        // the edges run 9.5, 10.5, 9.5, 10.5, 9.5.
        EXPECT_FLOAT_EQ(start, k % 2 == 0 ? 9.5f : 10.5f) << k;
        EXPECT_FLOAT_EQ(end, k % 2 == 0 ? 10.5f : 9.5f) << k;
    }
}

TEST(DecalRoadSpline, TextureOffsetRunsOnAcrossSpans) {
    SplineHeap heap;
    SplineRef spline(&heap);
    const S_DECAL_ROAD_POINT bend[] = {point(0, 0, 0), point(800, 30, 200), point(900, 0, 1100), point(1500, 50, 1300)};
    ASSERT_TRUE(spline->setPoints(bend, 4, 300.0f, 400.0f));
    // Measured straight, the three spans are about 825, 906 and 634 long: 2 + 3 + 2 = 7 pieces at
    // 300, and a curve is no shorter than its chord.
    ASSERT_GT(spline->getPieceCount(), 6u);
    float offset = 0.0f;
    for (uint32_t k = 0; k < spline->getPieceCount(); ++k) {
        S_DECAL_ROAD_PIECE piece;
        ASSERT_TRUE(spline->getPiece(k, &piece));
        // The tolerance grows with the offset, because the rounding errors of all earlier steps
        // add up in it.
        EXPECT_NEAR(piece.negatedTexOffset, -offset, 1e-4f * (1.0f + offset)) << k;
        // The step is the horizontal run between the extended ends, over the texture length.
        const float startX = (piece.corners[0][0] + piece.corners[1][0]) * 0.5f;
        const float startZ = (piece.corners[0][2] + piece.corners[1][2]) * 0.5f;
        const float endX = (piece.corners[2][0] + piece.corners[3][0]) * 0.5f;
        const float endZ = (piece.corners[2][2] + piece.corners[3][2]) * 0.5f;
        const float run = std::sqrt((endX - startX) * (endX - startX) + (endZ - startZ) * (endZ - startZ));
        EXPECT_NEAR(-piece.negatedTexStep, run / 400.0f, 1e-4f) << k;
        // The step is stored negated, so subtracting it makes the running offset grow.
        offset -= piece.negatedTexStep;
    }
}

TEST(DecalRoadSpline, QueriesKeepToTheirRanges) {
    SplineHeap heap;
    SplineRef spline(&heap);
    // Marker values: a refused query has to leave the caller's output as it was.
    Vector4 out(7.0f, 7.0f, 7.0f, 7.0f);
    float width = 7.0f;
    EXPECT_FALSE(spline->getPosition(0, 0.0f, &out)) << "an empty curve answers nothing";
    EXPECT_FALSE(spline->getTangent(0, 0.0f, &out));
    EXPECT_FALSE(spline->getWidth(0, 0.0f, &width));
    EXPECT_EQ(out[0], 7.0f);

    // Straight up: the side falls back to the X axis.
    const S_DECAL_ROAD_POINT climb[] = {point(0, 0, 0), point(0, 1000, 0)};
    ASSERT_TRUE(spline->setPoints(climb, 2, 500.0f, 500.0f));
    Vector4 side;
    ASSERT_TRUE(spline->getSide(0, 0.3f, &side));
    EXPECT_EQ(side[0], 1.0f);
    EXPECT_EQ(side[2], 0.0f);

    // A climb that bends into a level run.
    const S_DECAL_ROAD_POINT points[] = {point(0, 0, 0, 4, 20), point(0, 1000, 0, 8, 20), point(0, 1000, 1000, 12, 20)};
    // Replaces the vertical curve on the same object; the queries below see three points and two
    // spans.
    ASSERT_TRUE(spline->setPoints(points, 3, 500.0f, 500.0f));
    // getPosition refuses a parameter even slightly outside 0 to 1, while getTangent further down
    // clamps it.
    EXPECT_FALSE(spline->getPosition(0, 1.0001f, &out));
    EXPECT_FALSE(spline->getPosition(0, -0.0001f, &out));
    EXPECT_FALSE(spline->getPosition(2, 0.0f, &out)) << "span 2 is past the last span";
    Vector4 clamped, end;
    ASSERT_TRUE(spline->getTangent(1, 1.5f, &clamped));
    ASSERT_TRUE(spline->getTangent(2, 0.0f, &end)) << "the last point means the end of the last span";
    ASSERT_TRUE(spline->getTangent(1, 1.0f, &out));
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(clamped[c], out[c]);
        EXPECT_EQ(end[c], out[c]);
    }
    // With three points index 2 is the last one that getTangent takes; 3 names neither a span nor
    // a point.
    EXPECT_FALSE(spline->getTangent(3, 0.0f, &out));
    // Along the bend the side stays horizontal and of unit length.
    ASSERT_TRUE(spline->getSide(1, 0.5f, &side));
    EXPECT_EQ(side[1], 0.0f);
    EXPECT_NEAR(side[0] * side[0] + side[2] * side[2], 1.0f, 1e-5f);

    // Widths run linearly between points: 4 + 0.25 * (8 - 4) = 5.
    ASSERT_TRUE(spline->getWidth(0, 0.25f, &width));
    EXPECT_FLOAT_EQ(width, 5.0f);
    // Index 2 is the last point, with no span after it, so the answer is its own width of 12 and
    // the parameter 0.5 has no effect.
    ASSERT_TRUE(spline->getWidth(2, 0.5f, &width));
    EXPECT_FLOAT_EQ(width, 12.0f);
    EXPECT_FALSE(spline->getWidth(3, 0.0f, &width));
    ASSERT_TRUE(spline->getWidth(1, 0.5f, &width));
    EXPECT_FLOAT_EQ(width, 10.0f);
    // The last span ends on the last point; a parameter that is not a number fails.
    ASSERT_TRUE(spline->getPosition(1, 1.0f, &out));
    EXPECT_NEAR(out[2], 1000.0f, 1e-3f);
    // NaN fails every ordered comparison, so a test of the form x < 0 || x > 1 would let it
    // through; the range check has to accept good values instead of rejecting bad ones.
    EXPECT_FALSE(spline->getPosition(1, NAN, &out));
}

TEST(DecalRoadSpline, RefusedInputKeepsTheCurve) {
    SplineHeap heap;
    SplineRef spline(&heap);
    const S_DECAL_ROAD_POINT good[] = {point(0, 0, 0), point(1000, 0, 0)};
    ASSERT_TRUE(spline->setPoints(good, 2, 500.0f, 500.0f));
    // One NaN coordinate and, in the next array, one infinite width, each in the second point, so
    // checking the first point alone is not enough.
    const S_DECAL_ROAD_POINT bad[] = {point(0, 0, 0), point(NAN, 0, 0)};
    const S_DECAL_ROAD_POINT infinite[] = {point(0, 0, 0), point(100, 0, 0, INFINITY)};
    const struct {
        const S_DECAL_ROAD_POINT* points;
        uint32_t count;
        float segment, uv;
    } refused[] = {
        {nullptr, 2, 500.0f, 500.0f}, {good, 1, 500.0f, 500.0f}, {good, 2, 0.0f, 500.0f},
        {good, 2, 500.0f, -1.0f},     {good, 2, NAN, 500.0f},    {bad, 2, 500.0f, 500.0f},
        {infinite, 2, 500.0f, 500.0f},
    };
    // All refusals hit the same object, one after the other, so a change made by any of them would
    // show in the checks that follow.
    for (const auto& r : refused) {
        EXPECT_FALSE(spline->setPoints(r.points, r.count, r.segment, r.uv));
        EXPECT_TRUE(spline->isValid());
        EXPECT_EQ(spline->getPieceCount(), 2u);
        EXPECT_EQ(spline->getSegmentLength(), 500.0f);
    }
}

TEST(DecalRoadSpline, FailedGenerationLeavesNoPiecesAndNoLeaks) {
    SplineHeap heap;
    {
        SplineRef spline(&heap);
        // More than 65,536 pieces are refused; the spline itself stays.
        const S_DECAL_ROAD_POINT far[] = {point(0, 0, 0), point(1.0e7f, 0, 0)};
        // 10,000,000 / 100 asks for 100,000 pieces.
        EXPECT_FALSE(spline->setPoints(far, 2, 100.0f, 500.0f));
        EXPECT_FALSE(spline->isValid());
        EXPECT_EQ(spline->getPieceCount(), 0u);
        S_DECAL_ROAD_PIECE piece;
        EXPECT_FALSE(spline->getPiece(0, &piece));
        // 65,536.5 segments are cut to exactly 65,536 pieces. The half segment keeps rounding in
        // the measured length from tipping the count to either side.
        const S_DECAL_ROAD_POINT limit[] = {point(0, 0, 0), point(65536.0f * 100.0f + 50.0f, 0, 0)};
        EXPECT_TRUE(spline->setPoints(limit, 2, 100.0f, 500.0f));
        EXPECT_EQ(spline->getPieceCount(), CDecalRoadSpline::kMaxPieces);

        // Each of the nine requests refused in turn: a refused spline array empties the object,
        // refused pieces (the ninth) keep the eight spline arrays.
        const S_DECAL_ROAD_POINT good[] = {point(0, 0, 0), point(1000, 0, 0)};
        for (uint64_t refused = 1; refused <= 9; ++refused) {
            // Counted from now, so round k refuses the k-th request of this one setPoints call.
            // Unlike bad input, which keeps the old curve, refused memory gives up what the round
            // before had built.
            heap.refuseCall(refused);
            EXPECT_FALSE(spline->setPoints(good, 2, 500.0f, 500.0f)) << refused;
            EXPECT_FALSE(spline->isValid()) << refused;
            // One block is the spline object itself; after the ninth refusal the eight arrays come
            // on top of it.
            EXPECT_EQ(heap.live(), refused == 9 ? 9 : 1) << "blocks left after refusing request " << refused;
        }
        // 0 names the request that was made last, which is already past, so nothing more is
        // refused.
        heap.refuseCall(0);
        EXPECT_TRUE(spline->setPoints(good, 2, 500.0f, 500.0f));
        EXPECT_EQ(spline->getPieceCount(), 2u);
    }
    // Checked outside the inner scope, after the last reference is gone, so the object's own block
    // has to be back as well.
    EXPECT_EQ(heap.live(), 0);

    // The object itself is the first request that create() makes.
    heap.refuseCall(1);
    EXPECT_EQ(CDecalRoadSpline::create(&heap), nullptr);
}

} // namespace decal_road_spline_test
