// Emitter shapes (sampling, measures, containment, re-entry, the texture source), cell animation,
// cubic splines and volume affectors.
#include "vxgl/effect/CellAnimation.h"
#include "vxgl/effect/CubicSpline.h"
#include "vxgl/effect/EffectNoise.h"
#include "vxgl/effect/EmitterShape.h"
#include "vxgl/effect/VolumeAffector.h"
#include "vxgl/math/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

using namespace vxgl;
constexpr float kShapeTestPi = std::numbers::pi_v<float>;

// Allocates a block of exactly the size its kind needs and fills it with that kind's defaults. The
// size is fixed here, so writing another kind into the block later does not give it that kind's
// room. The tests change single fields by byte offset afterwards.
std::vector<uint8_t> emitterShapeOf(int32_t kind) {
    std::vector<uint8_t> s(emitterShapeBytes(kind));
    initEmitterShape(s.data(), kind);
    return s;
}

// Writes four raw bytes at a byte offset, with no bounds check and no alignment need. It does not
// refresh values derived from the field, so after changing radii or angles the tests call
// updateDerived before they use the shape.
void setShapeFloat(std::vector<uint8_t>& s, uint32_t at, float v) { std::memcpy(s.data() + at, &v, 4); }

float shapePointLength(const float* p) { return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]); }

TEST(EmitterShapeTest, DefaultSphereSectorIsUniformInVolumeAndMeasuresItsBall) {
    std::vector<uint8_t> s = emitterShapeOf(SHAPE_SPHERE_SECTOR);
    const S_EMITTER_SHAPE_OPS& ops = emitterShapeOps(SHAPE_SPHERE_SECTOR);
    // The default ball has radius 100, so its volume is 4/3 * pi * 100^3, about 4188790. The
    // tolerance of 20 is about five parts in a million and leaves room for float rounding only.
    EXPECT_NEAR(ops.getMeasure(s.data()), 4.0f / 3.0f * kShapeTestPi * 1e6f, 20.0f);
    // A fixed seed makes the draws below repeat from run to run, so the statistical bounds at the
    // end cannot fail by chance.
    setNoiseSeed(12345);
    constexpr int kPoints = 4000;
    // Each point takes four floats, x, y, z and w, and w must come out as 1.
    std::vector<float> points(4 * kPoints);
    ops.generatePoints(s.data(), kPoints, points.data());
    int innerHalf = 0, upper = 0;
    for (int i = 0; i < kPoints; ++i) {
        const float* p = &points[4 * size_t(i)];
        ASSERT_LE(shapePointLength(p), 100.001f);
        EXPECT_EQ(p[3], 1.0f);
        // This count tells volume sampling from radius sampling. Half the radius holds 0.5^3 =
        // 0.125 of the volume, about 500 of 4000 points, while a radius drawn evenly would put
        // about 2000 there. The tolerance of 0.02 admits 420 to 580.
        innerHalf += shapePointLength(p) < 50.0f ? 1 : 0;
        upper += p[1] > 0.0f ? 1 : 0;
    }
    // Uniform in volume: an eighth of the points lie within half the radius, half above the equator.
    EXPECT_NEAR(innerHalf / double(kPoints), 0.125, 0.02);
    EXPECT_NEAR(upper / double(kPoints), 0.5, 0.03);
}

TEST(EmitterShapeTest, ThinShellsAndPlacedShapes) {
    std::vector<uint8_t> shell = emitterShapeOf(SHAPE_SPHERE_SECTOR);
    // Equal values at 80 and 84 leave a shell without thickness, so each sampled point must lie at
    // distance 50. A sampler that divided by the difference of the two limits would fail here.
    setShapeFloat(shell, 80, 50.0f);
    setShapeFloat(shell, 84, 50.0f);
    emitterShapeOps(0).updateDerived(shell.data());
    float p[4];
    for (int i = 0; i < 50; ++i) {
        emitterShapeOps(0).generatePoint(shell.data(), p);
        EXPECT_NEAR(shapePointLength(p), 50.0f, 1e-3f);
    }
    // A box scaled by 2 along x and moved to (10, 0, 0): points inside x in [-90, 110], volume 2e6.
    std::vector<uint8_t> box = emitterShapeOf(SHAPE_BOX);
    // The matrix starts with the x scale, and its translation begins 48 bytes in. The default box
    // reaches from -50 to 50, so x covers 2 * -50 + 10 = -90 to 2 * 50 + 10 = 110, and the volume
    // is 200 * 100 * 100. updateDerived is not called, so the measure and the points must follow
    // the matrix as it stands.
    setShapeFloat(box, kShapeMatrix, 2.0f);
    setShapeFloat(box, kShapeMatrix + 48, 10.0f);
    EXPECT_FLOAT_EQ(emitterShapeOps(SHAPE_BOX).getMeasure(box.data()), 2e6f);
    for (int i = 0; i < 50; ++i) {
        emitterShapeOps(SHAPE_BOX).generatePoint(box.data(), p);
        EXPECT_GE(p[0], -90.0f);
        EXPECT_LE(p[0], 110.0f);
    }
}

TEST(EmitterShapeTest, PointKindsAnswerTheTranslationWithoutDrawing) {
    for (int32_t kind : {SHAPE_POINT, SHAPE_TEXTURE_SOURCE}) {
        std::vector<uint8_t> s = emitterShapeOf(kind);
        // The translation's x is at +48 and its z at +56. Its y, between them, keeps the default
        // 0, which the expected points show.
        setShapeFloat(s, kShapeMatrix + 48, 3.0f);
        setShapeFloat(s, kShapeMatrix + 56, -4.0f);
        // The seed has to be set right before generatePoints. If the call drew even one number,
        // the shared generator would be a step ahead, and the nextRandom below would differ from
        // the first value of a fresh generator with the same seed.
        setNoiseSeed(7);
        float p[8] = {};
        emitterShapeOps(kind).generatePoints(s.data(), 2, p);
        EXPECT_EQ(nextRandom(), LcgRandom(7).next()) << "kind " << kind << " drew a random number";
        EXPECT_EQ(std::vector<float>(p, p + 8), (std::vector<float>{3, 0, -4, 1, 3, 0, -4, 1}));
        EXPECT_EQ(emitterShapeOps(kind).getMeasure(s.data()), 1.0f);
    }
    // A count of 0 must leave the output alone, even for a kind that does sample. The 9 is a
    // marker that any write to the first component would replace.
    float untouched[4] = {9, 9, 9, 9};
    std::vector<uint8_t> box = emitterShapeOf(SHAPE_BOX);
    emitterShapeOps(SHAPE_BOX).generatePoints(box.data(), 0, untouched);
    EXPECT_EQ(untouched[0], 9.0f);
}

TEST(EmitterShapeTest, Containment) {
    std::vector<uint8_t> sphere = emitterShapeOf(SHAPE_SPHERE_SECTOR);
    std::vector<uint8_t> quarter = emitterShapeOf(SHAPE_DISC_SECTOR);
    // The angles are at 88 and 92. Azimuth runs from +z towards +x, so (30, 0, 30) is at 45
    // degrees, inside the quarter from 0 to 90, while (-30, 0, 30) is at -45 degrees, before it.
    setShapeFloat(quarter, 88, 0.0f);
    setShapeFloat(quarter, 92, kShapeTestPi / 2);
    emitterShapeOps(SHAPE_DISC_SECTOR).updateDerived(quarter.data());
    std::vector<uint8_t> wide = emitterShapeOf(SHAPE_DISC_SECTOR);
    // Limits of -45 and 180 degrees span 225 degrees. A sector wider than half a turn is the union
    // of the two half planes its limits bound, so passing one test is enough. (30, 0, -30), at 135
    // degrees, is inside, and (-30, 0, 0), at -90 degrees, fails both.
    setShapeFloat(wide, 88, -kShapeTestPi / 4);
    setShapeFloat(wide, 92, kShapeTestPi);
    emitterShapeOps(SHAPE_DISC_SECTOR).updateDerived(wide.data());
    std::vector<uint8_t> box = emitterShapeOf(SHAPE_BOX);
    std::vector<uint8_t> line = emitterShapeOf(SHAPE_LINE);
    std::vector<uint8_t> surface = emitterShapeOf(SHAPE_SPHERE_SURFACE);
    // Each case points at one of the blocks declared above, so these have to outlive the table.
    struct Case {
        const char* what;
        const std::vector<uint8_t>* shape;
        float p[4];
        bool inside;
    };
    // Each row isolates one rule. The box compares strictly with its half extent of 50, so 49.9 is
    // inside and 50 is not. The line looks only at y, so x and z of 80 do not matter. A surface
    // has no inside, and even its centre is refused.
    const Case cases[] = {
        {"full sphere: no polar test near the pole", &sphere, {0, -99, 0, 1}, true},
        {"full sphere: no azimuth test behind", &sphere, {-1, 0, -50, 1}, true},
        {"full sphere: outside the radius", &sphere, {0, 101, 0, 1}, false},
        {"quarter disc: inside the quarter", &quarter, {30, 0, 30, 1}, true},
        {"quarter disc: before the quarter", &quarter, {-30, 0, 30, 1}, false},
        {"quarter disc: y is not tested", &quarter, {30, 500, 30, 1}, true},
        {"sector over half a turn: either limit", &wide, {30, 0, -30, 1}, true},
        {"sector over half a turn: neither limit", &wide, {-30, 0, 0, 1}, false},
        {"box: strictly inside", &box, {49.9f, 0, 0, 1}, true},
        {"box: on a face is outside", &box, {50, 0, 0, 1}, false},
        {"line: within half its length", &line, {80, 49, 80, 1}, true},
        {"sphere surface contains nothing", &surface, {0, 0, 0, 1}, false},
    };
    // The table row is chosen by the kind stored in the block, so a case cannot pair a block with
    // another kind's functions.
    for (const Case& c : cases)
        EXPECT_EQ(emitterShapeOps(shapeKind(c.shape->data())).contains(c.shape->data(), c.p), c.inside) << c.what;
}

TEST(EmitterShapeTest, WrapPointBringsLeavingPointsInOnTheOtherSide) {
    struct Case {
        const char* what;
        int32_t kind;
        float in[4];
        float out[4];
    };
    // A coordinate past a flat limit moves by the full extent: 60 - 100 = -40. A radial distance
    // is reflected at the radius and lands on the opposite side: 2 * 100 - 110 = 90 for the sphere
    // and 200 - 120 = 80 for the cylinder. The arc leaves even a distant point as it is.
    const Case cases[] = {
        {"box: x 60 to -40, inside axes kept", SHAPE_BOX, {60, 10, -20, 1}, {-40, 10, -20, 1}},
        {"rectangle: x 60 to -40, inside z mirrored", SHAPE_RECTANGLE, {60, 7, 10, 1}, {-40, 7, -10, 1}},
        {"sphere: distance 110 to 90 opposite", SHAPE_SPHERE_SECTOR, {110, 0, 0, 1}, {-90, 0, 0, 1}},
        {"cylinder: height and radius", SHAPE_CYLINDER_SECTOR, {0, 60, 120, 1}, {0, -40, -80, 1}},
        {"arc: unchanged", SHAPE_ARC, {500, 1, 2, 1}, {500, 1, 2, 1}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> s = emitterShapeOf(c.kind);
        float out[4];
        // The output comes before the input in the argument list. All four components are
        // compared, so w has to be carried over as well.
        emitterShapeOps(c.kind).wrapPoint(s.data(), out, c.in);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(out[i], c.out[i], 1e-4f) << c.what << " component " << i;
    }
}

TEST(EmitterShapeTest, TextureSourceSetUpAndWeights) {
    std::vector<uint8_t> s = emitterShapeOf(SHAPE_TEXTURE_SOURCE);
    S_TEXTURE_SOURCE_SETUP setup;
    setup.decodeMode = 1;
    setup.flag0 = 1;
    setTextureSource(s.data(), setup);
    int32_t words[4];
    // The texel rectangle is four 32-bit integers: left, top, width and height. Without textures
    // or a rectangle it falls back to a single texel.
    std::memcpy(words, s.data() + kShapeTexelRect, 16);
    EXPECT_EQ(std::vector<int32_t>(words, words + 4), (std::vector<int32_t>{0, 0, 1, 1})) << "1 x 1 without textures";
    std::memcpy(words, s.data() + kShapeCellGrid, 8);
    EXPECT_EQ(words[0], 1);
    EXPECT_EQ(words[1], 1);
    // The array starts at 1 so that the zeros expected below can only come from the call.
    float uv[4] = {1, 1, 1, 1};
    getTextureUvTransform(s.data(), uv);
    EXPECT_EQ(std::vector<float>(uv, uv + 4), std::vector<float>(4, 0.0f));
    // A range of [0, 0.5] with normalisation doubles every weight.
    setShapeFloat(s, kShapeRangeMax, 0.5f);
    float w[4];
    getChannelDecodeWeights(s.data(), w);
    // These weights join three 8-bit channels into one fraction. The third uses 256 rather than
    // 255 so that full channels sum to exactly 1: 255/256 + 255/65536 + 256/16777216 = 1. With the
    // range of 0.5 that becomes 2.
    EXPECT_FLOAT_EQ(w[0], 2.0f * 255.0f / 256.0f);
    EXPECT_FLOAT_EQ(w[1], 2.0f * 255.0f / 65536.0f);
    EXPECT_FLOAT_EQ(w[2], 2.0f * 256.0f / 16777216.0f);
    EXPECT_EQ(w[3], 0.0f);
    const int32_t rect[4] = {4, 8, 20, 40};
    // The setup holds only a pointer to the rectangle, so the array must live until
    // setTextureSource returns. It gives corners, which are stored as an origin and a size: 20 - 4
    // = 16 wide and 40 - 8 = 32 high.
    setup.rect = rect;
    setup.decodeMode = 4;
    setup.flag0 = 0;
    setTextureSource(s.data(), setup);
    std::memcpy(words, s.data() + kShapeTexelRect, 16);
    EXPECT_EQ(std::vector<int32_t>(words, words + 4), (std::vector<int32_t>{4, 8, 16, 32}));
    // Decode mode 4 reads the value from the fourth channel alone, at weight 1.
    getChannelDecodeWeights(s.data(), w);
    EXPECT_EQ(std::vector<float>(w, w + 4), (std::vector<float>{0, 0, 0, 1}));
}

TEST(EmitterShapeTest, VerifierRefusesKindsAndSizesOutsideTheTable) {
    std::vector<uint8_t> block = emitterShapeOf(SHAPE_BOX);
    std::string error;
    EXPECT_TRUE(verifyEmitterShape(block.data(), uint32_t(block.size()), 0, &error)) << error;
    // The kind is the word at +4. 12 has no row in the table, so the verifier has to refuse it
    // rather than look up its size.
    int32_t kind = 12;
    std::memcpy(block.data() + 4, &kind, 4);
    EXPECT_FALSE(verifyEmitterShape(block.data(), uint32_t(block.size()), 0, &error));
    // This kind is valid in itself, but the block still has the size of a box. The refusal
    // therefore comes from comparing the block's size with the one its kind needs.
    kind = SHAPE_SPHERE_SECTOR;
    std::memcpy(block.data() + 4, &kind, 4);
    EXPECT_FALSE(verifyEmitterShape(block.data(), uint32_t(block.size()), 0, &error)) << "96 bytes for a 128-byte kind";
}

// --- cell animation and splines ---

std::vector<uint8_t> cellTableOf(int32_t mode, float rate, uint32_t n) {
    std::vector<uint8_t> a(cellAnimationBytes(n), 0);
    std::memcpy(a.data() + kCellMode, &mode, 4);
    std::memcpy(a.data() + kCellRate, &rate, 4);
    std::memcpy(a.data() + kCellCount, &n, 4);
    // Cell i gets the rectangle from i to i + 1 in x, so the first float read back from
    // getCellRect is the index of the chosen cell. With n = 0 the table ends after its header.
    for (uint32_t i = 0; i < n; ++i) {
        const float rect[4] = {float(i), 0.0f, float(i) + 1.0f, 1.0f};
        std::memcpy(a.data() + kCellRects + 16 * i, rect, 16);
    }
    return a;
}

TEST(CellAnimationTest, ModesByTimeSteppedAndScrolling) {
    std::vector<uint8_t> byTime = cellTableOf(1, 10.0f, 4);
    const S_CELL_ANIMATION_OPS& timed = cellAnimationOps(1);
    S_CELL_STATE state{0, 0.0f, 1.0f, 0.25f};
    // In mode 1 the position is worked out from the time and not added up: 0.25 * 10 = 2.5. The
    // cast below cuts this to cell 2. At time 0.4 the product is 4, which wraps over four cells to
    // 0, whatever the position was before.
    timed.advanceCell(byTime.data(), &state);
    EXPECT_FLOAT_EQ(state.current, 2.5f);
    float rect[4];
    timed.getCellRect(byTime.data(), rect, uint32_t(state.current), state.time);
    EXPECT_EQ(rect[0], 2.0f);
    state.time = 0.4f;
    timed.advanceCell(byTime.data(), &state);
    EXPECT_NEAR(state.current, 0.0f, 1e-5f);

    std::vector<uint8_t> stepped = cellTableOf(3, 3.0f, 2);
    const S_CELL_ANIMATION_OPS& step = cellAnimationOps(3);
    S_CELL_STATE counter{};
    // The counter has to be set to a cell before the first advance. In mode 3 the rate is the
    // number of calls each cell lasts, so a rate of 3 over two cells shows 0, 0, 0, 1, 1, 1 and
    // starts again.
    step.setCell(stepped.data(), &counter, 0);
    std::vector<float> shown;
    for (int i = 0; i < 7; ++i) {
        step.getCellRect(stepped.data(), rect, uint32_t(counter.current), 0.0f);
        shown.push_back(rect[0]);
        step.advanceCell(stepped.data(), &counter);
    }
    EXPECT_EQ(shown, (std::vector<float>{0, 0, 0, 1, 1, 1, 0}));

    std::vector<uint8_t> scroll = cellTableOf(4, 0.0f, 1);
    // Mode 4 reads the four rate bytes as two 16-bit speeds, where 1024 is one whole texture per
    // second. 512 moves the rectangle by 0.5 after one second, and after two the offset of 1 wraps
    // to 0.
    const int16_t speeds[2] = {512, 0};
    std::memcpy(scroll.data() + kCellRate, speeds, 4);
    cellAnimationOps(4).getCellRect(scroll.data(), rect, 0, 1.0f);
    EXPECT_FLOAT_EQ(rect[0], 0.5f);
    cellAnimationOps(4).getCellRect(scroll.data(), rect, 0, 2.0f);
    EXPECT_FLOAT_EQ(rect[0], 0.0f);
}

TEST(CellAnimationTest, NoCellsActAsTheWholeTexture) {
    std::vector<uint8_t> none = cellTableOf(1, 10.0f, 0);
    ASSERT_TRUE(verifyCellAnimation(none.data(), uint32_t(none.size())));
    S_CELL_STATE state{0, 0.0f, 1.0f, 0.37f};
    cellAnimationOps(1).advanceCell(none.data(), &state);
    // Wrapping by a cell count of 0 would give NaN, and casting that to an unsigned index just
    // below is undefined, so the position must stay finite.
    EXPECT_TRUE(std::isfinite(state.current));
    float rect[4];
    cellAnimationOps(1).getCellRect(none.data(), rect, uint32_t(state.current), 0.0f);
    EXPECT_EQ(std::vector<float>(rect, rect + 4), (std::vector<float>{0, 0, 1, 1}));
    EXPECT_EQ(cellAnimationOps(2).cellToFrame(none.data(), 5), 0.0f);
    std::vector<uint8_t> bad = cellTableOf(5, 1.0f, 1);
    EXPECT_FALSE(verifyCellAnimation(bad.data(), uint32_t(bad.size())));
    // The block is stated 16 bytes short, which is one rectangle. The count of 3 then reaches past
    // the end, and the verifier has to notice it.
    std::vector<uint8_t> shortTable = cellTableOf(0, 1.0f, 3);
    EXPECT_FALSE(verifyCellAnimation(shortTable.data(), uint32_t(shortTable.size()) - 16));
}

TEST(CubicSplineTest, PassesThroughItsPointsAndExtrapolatesTheLastSegment) {
    // The caller owns the memory, and initSpline lays the spline and its scratch entries out
    // inside it. The check below makes sure that the last scratch entry used for three points
    // still ends within the computed size.
    std::vector<uint8_t> memory(getSplineSize(3));
    S_CUBIC_SPLINE* spline = initSpline(memory.data(), 3);
    ASSERT_LE(reinterpret_cast<uint8_t*>(spline->scratch + 2), memory.data() + memory.size());
    setSplinePoint(spline, 0, Vector4(0, 0, 0, 0));
    setSplinePoint(spline, 1, Vector4(1, 1, 1, 1));
    setSplinePoint(spline, 2, Vector4(2, 0, 2, 0));
    // Solving comes after all points are set and before any evaluation, since the curve between
    // the points depends on all of them.
    solveSpline(spline);
    struct Case {
        float x;
        Vector4 expected;
    };
    for (const Case& c : {Case{0.0f, Vector4(0, 0, 0, 0)}, Case{1.0f, Vector4(1, 1, 1, 1)}, Case{2.0f, Vector4(2, 0, 2, 0)}}) {
        Vector4 out;
        evaluateSpline(spline, &out, c.x);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(out[i], c.expected[i], 1e-5f) << "x " << c.x;
    }
    // A negative x extrapolates the last segment, as past the end does.
    Vector4 negative, viaSegment;
    evaluateSpline(spline, &negative, -0.5f);
    // Segment 1 starts at x = 1, so -0.5 lies at -1.5 measured from its start.
    evaluateSplineSegment(spline, &viaSegment, 1, -1.5f);
    EXPECT_NEAR(negative[1], viaSegment[1], 1e-5f);

    // A single point has no segment to solve or evaluate, so any x has to return the point itself.
    std::vector<uint8_t> small(getSplineSize(1));
    S_CUBIC_SPLINE* single = initSpline(small.data(), 1);
    setSplinePoint(single, 0, Vector4(5, 6, 7, 8));
    solveSpline(single);
    Vector4 out;
    evaluateSpline(single, &out, 3.0f);
    EXPECT_EQ(out[1], 6.0f);
}

// --- volume affectors ---

struct AffectorFixture {
    std::vector<uint8_t> affector;
    // Builds an affector header followed directly by a default box reaching from -50 to 50 on each
    // axis. The first word is the total size, and fields not written here stay 0. The identity
    // placement makes particle positions count directly as box coordinates.
    explicit AffectorFixture(int32_t reaction, uint32_t mask = 0) : affector(kAffectorShape + emitterShapeBytes(SHAPE_BOX)) {
        const uint32_t bytes = uint32_t(affector.size());
        std::memcpy(affector.data(), &bytes, 4);
        std::memcpy(affector.data() + kAffectorReaction, &reaction, 4);
        std::memcpy(affector.data() + kAffectorMask, &mask, 4);
        const Matrix4& id = Matrix4::identity();
        std::memcpy(affector.data() + kAffectorPlacement, id.raw(), 64);
        initEmitterShape(affector.data() + kAffectorShape, SHAPE_BOX);
        initAffectorUnattached(affector.data());
    }
};

// Particle records: first word, flag word at +6, a counter at +12, the position at +16.
struct AffectorParticle {
    uint8_t bytes[32] = {};
    AffectorParticle(float x) {
        const float p[4] = {x, 0, 0, 1};
        std::memcpy(bytes + 16, p, 16);
    }
    float x() const {
        float v;
        std::memcpy(&v, bytes + 16, 4);
        return v;
    }
    uint16_t flags() const {
        uint16_t f;
        std::memcpy(&f, bytes + 6, 2);
        return f;
    }
};

// The element rows hold plain function pointers, so the lambdas below cannot capture locals and
// count through these globals.
int g_affectorEnters = 0, g_affectorLeaves = 0;

TEST(VolumeAffectorTest, MasksFlagsWrapsAndEvents) {
    // The node tells the affector where a particle record keeps its position and its call counter.
    // They must match the layout of AffectorParticle.
    S_AFFECTOR_NODE node;
    node.positionOffset = 16;
    node.counterOffset = 12;
    // Masks 0, 1 and 3 test every, every second and every fourth call.
    for (auto [mask, tested] : {std::pair{0u, 8}, std::pair{1u, 4}, std::pair{3u, 2}}) {
        AffectorFixture f(1, mask);
        AffectorParticle particle(0.0f);
        int tests = 0;
        for (int call = 0; call < 8; ++call) {
            // The flag byte is cleared before each call, so only a call that really tests the
            // particle can set the bit again. The counter at +12 is left alone, because it decides
            // which calls test: a mask of 3 gives 2 tests in 8 calls.
            particle.bytes[6] = 0;
            applyVolumeAffector(f.affector.data(), node, particle.bytes);
            tests += particle.flags() & kParticleInsideA;
        }
        EXPECT_EQ(tests, tested) << "mask " << mask;
    }
    AffectorFixture flags(2);
    AffectorParticle onFace(50.0f);
    // The particle starts marked as inside, so the check proves that the flag is cleared and not
    // merely left unset.
    onFace.bytes[6] = 2;
    applyVolumeAffector(flags.affector.data(), node, onFace.bytes);
    EXPECT_EQ(onFace.flags() & kParticleInsideB, 0) << "a point on a face is outside";

    AffectorFixture wrap(4);
    AffectorParticle leaving(51.0f);
    applyVolumeAffector(wrap.affector.data(), node, leaving.bytes);
    EXPECT_NEAR(leaving.x(), -49.0f, 1e-4f);

    // Leave events fire once per exit (the element runtime's rows 7 and 8 are the events).
    uint8_t element[kKindElementHeaderBytes] = {};
    const int32_t kind = 12;
    std::memcpy(element + kElementKind, &kind, 4);
    S_EFFECT_ELEMENT_OPS row = sharedElementOps();
    row.requestActions = [](uint8_t*, uint8_t*) { return ++g_affectorEnters > 0; };
    row.runActions = [](uint8_t*, uint8_t*) { ++g_affectorLeaves; };
    setEffectElementOps(kind, &row);
    node.node = element;
    g_affectorEnters = 0;
    g_affectorLeaves = 0;
    AffectorFixture events(3);
    AffectorParticle walker(0.0f);
    // The inside state is kept in the particle between calls, so one particle makes the whole
    // walk. 0 and 10 are entries, 80 and 70 are exits, and 90 follows a point already outside and
    // fires nothing.
    for (float x : {0.0f, 80.0f, 90.0f, 10.0f, 70.0f}) {
        std::memcpy(walker.bytes + 16, &x, 4);
        applyVolumeAffector(events.affector.data(), node, walker.bytes);
    }
    // The row is a local of this test, so the kind's entry is removed before it goes out of scope.
    setEffectElementOps(kind, nullptr);
    EXPECT_EQ(g_affectorEnters, 2);
    EXPECT_EQ(g_affectorLeaves, 2);
}

TEST(VolumeAffectorTest, ParticleFlagOperationsTouchOnlyTheirBits) {
    // A particle record whose bytes around the flag word at +6 and whose first word are all set.
    alignas(8) uint8_t storage[16];
    uint8_t* particle = storage;
    std::memset(storage, 0xA5, sizeof storage);
    const uint32_t first = 0xFFFFFFFFu;
    std::memcpy(particle, &first, 4);
    // Bits at both ends of the word, outside the two inside flags, start set. Each step must keep
    // them: 0x8004 becomes 0x8007 with both flags on and returns to 0x8004.
    const uint16_t start = 0x8004;
    std::memcpy(particle + kParticleFlagWord, &start, 2);

    setParticleInsideA(particle, true);
    setParticleInsideB(particle, true);
    EXPECT_EQ(particleFlags(particle), 0x8007);
    setParticleInsideA(particle, false);
    EXPECT_EQ(particleFlags(particle), 0x8006);
    setParticleInsideB(particle, false);
    EXPECT_EQ(particleFlags(particle), 0x8004);
    EXPECT_EQ(particle[5], 0xA5);
    EXPECT_EQ(particle[8], 0xA5) << "the bytes around the flag word stay";

    clearParticleEnteredMark(particle);
    uint32_t word;
    std::memcpy(&word, particle, 4);
    EXPECT_EQ(word, 0xFFFFFFFEu);

    struct Case {
        uint16_t word, bits;
        bool any;
        uint16_t set, cleared;
    };
    // Setting gives word | bits and clearing gives word & ~bits. For 0x0102 and 0x0003 that is
    // 0x0103 and 0x0100. An empty bit set is never present, not even in a full word, and changes
    // nothing either way.
    const Case cases[] = {
        {0x0000, 0x0003, false, 0x0003, 0x0000},
        {0x0102, 0x0003, true, 0x0103, 0x0100},
        {0xFFFF, 0x0000, false, 0xFFFF, 0xFFFF},
        {0x8000, 0x8001, true, 0x8001, 0x0000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hasAnyFlagBits(c.word, c.bits), c.any) << c.word;
        // The word at an odd address.
        uint8_t at[3] = {0x11, 0, 0};
        std::memcpy(at + 1, &c.word, 2);
        setFlagBits(at + 1, c.bits, true);
        uint16_t out;
        std::memcpy(&out, at + 1, 2);
        EXPECT_EQ(out, c.set) << c.word;
        // The first operation changed the stored word, so it is put back before the clearing is
        // tried.
        std::memcpy(at + 1, &c.word, 2);
        setFlagBits(at + 1, c.bits, false);
        std::memcpy(&out, at + 1, 2);
        EXPECT_EQ(out, c.cleared) << c.word;
        EXPECT_EQ(at[0], 0x11);
    }
}

TEST(VolumeAffectorTest, VerifierRefusesReactionsOutsideTheTable) {
    AffectorFixture f(4);
    std::string error;
    EXPECT_TRUE(verifyVolumeAffector(f.affector.data(), uint32_t(f.affector.size()), 0, &error)) << error;
    // Reaction 4 passed above, and nothing else in the block changes, so the refusal of 5 can only
    // come from the range check.
    const int32_t reaction = 5;
    std::memcpy(f.affector.data() + kAffectorReaction, &reaction, 4);
    EXPECT_FALSE(verifyVolumeAffector(f.affector.data(), uint32_t(f.affector.size()), 0, &error));
}

} // namespace
