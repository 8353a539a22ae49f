// The choppy water tile: creation and its refusals, the block layout, the surface a frame writes
// (flat, periodic, closed and skirted), the parameter flags, the Gaussian noise and the half floats.
#include "ChoppyWaterTestSupport.h"

#include "platform/system/Crt.h"

#include <Imath/half.h>

#include <bit>
#include <cmath>
#include <cstring>

namespace {

using watertest::TileRun;
using watertest::TileSpec;
using watertest::WaterTest;

using ChoppyWaterTileTest = WaterTest;

// The grid is stored row by row, three vertices wider and deeper than the tile: a closing column
// and row plus a skirt on every side. Row 0 and column 0 are skirt, so the surface starts at (1,
// 1). With 16 × 8 tiles the width is 19 and (1, 1) is element 20.
const vxgl::ChoppyWaterVertex& at(const vxgl::ChoppyWaterVertex* grid, const vxgl::CDX11ChoppyWaterTile* tile,
                                  uint32_t row, uint32_t column) {
    return grid[row * tile->GetGridWidth() + column];
}

// Compares bytes, so x, y, z and the packed slopes must all agree exactly. Unlike ==, this tells
// 0.0 from −0.0 and accepts two NaNs with the same bits.
bool sameVertex(const vxgl::ChoppyWaterVertex& a, const vxgl::ChoppyWaterVertex& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST_F(ChoppyWaterTileTest, BlockSizeFollowsTheFormulaAndComesFromTheGivenAllocator) {
    // The 11 × 7 factor is the padded grid of an 8 × 4 tile, (8 + 3) × (4 + 3), and 32 is its 8 ·
    // 4 lattice points. The terms add up to 5768 bytes.
    EXPECT_EQ(vxgl::CDX11ChoppyWaterTile::GetRequiredMemorySize(8, 4, 2, 2),
              1024u + 64u * 32 + 32u * 11 * 7 + 8u * 9 + 56u * 2 + 4u * 12);
    enginetest::TestHeap heap(true, 4u << 20);
    TileSpec spec;
    spec.x = 16;
    spec.z = 8;
    spec.workers = 2;
    spec.lods = 2;
    spec.maxDifference = 1;
    TileRun* run = make(spec, &heap);
    ASSERT_NE(run, nullptr);
    // The size takes the tile sides, the workers and the LOD count; the maximum LOD difference of
    // 1 set above is no argument of it.
    EXPECT_EQ(heap.lastSize(), vxgl::CDX11ChoppyWaterTile::GetRequiredMemorySize(16, 8, 2, 2));
    EXPECT_EQ(heap.lastCategory(), vxgl::kChoppyWaterAllocCategory);
    EXPECT_EQ(run->tile->getRefCount(), 1);
    EXPECT_EQ(heap.getUsedBlockCount(), 1);
    // The heap is local and is gone before TearDown runs, so the tile has to be released here.
    // Clearing the pointer keeps TearDown from releasing it a second time.
    run->tile->release();
    run->tile = nullptr;
    EXPECT_EQ(heap.getUsedBlockCount(), 0) << "the block goes back to its allocator";
}

TEST_F(ChoppyWaterTileTest, CreationRefusesSizesTheTransformAndWorkersCannotSplit) {
    // The rows hold one reason each: sides 12 and 24 are no powers of two, 3 workers do not split
    // 16 rows evenly, 0 workers leave nobody to compute, 16 workers exceed 8 rows, and a side of 1
    // is too short. A shorter side of 8 halves three times down to 1, so 4 LODs are accepted and 5
    // are not. With gpu set the worker count is not held to these rules, so 0 and 3 pass.
    struct Case {
        uint32_t x, z, workers, lods;
        bool gpu;
        bool made;
    } cases[] = {
        {16, 16, 4, 1, false, true},  {12, 16, 1, 1, false, false}, {16, 24, 2, 1, false, false},
        {16, 16, 3, 1, false, false}, {16, 16, 0, 1, false, false}, {8, 8, 16, 1, false, false},
        {1, 8, 1, 1, false, false},   {16, 8, 1, 4, false, true},   {16, 8, 1, 5, false, false},
        {16, 16, 0, 1, true, true},   {16, 16, 3, 1, true, true},   {16, 16, 1, 0, false, false},
    };
    enginetest::TestHeap heap(true, 4u << 20);
    for (const Case& c : cases) {
        TileSpec spec;
        spec.x = c.x;
        spec.z = c.z;
        spec.workers = c.workers;
        spec.lods = c.lods;
        spec.maxDifference = 3;
        spec.gpu = c.gpu;
        TileRun* run = make(spec, &heap);
        EXPECT_EQ(run != nullptr, c.made) << c.x << " x " << c.z << ", " << c.workers << " workers, " << c.lods
                                          << " LODs, gpu " << c.gpu;
        if (run != nullptr) {
            run->tile->release();
            run->tile = nullptr;
        }
        // Checked for refused rows too: a creation that fails must not leave a block behind in the
        // heap.
        EXPECT_EQ(heap.getUsedBlockCount(), 0);
    }

    // Too small an index storage would be overrun by the lists.
    std::vector<uint16_t> indices(16);
    vxgl::S_PD_OCEAN_INIT_PARAMS params;
    // The count of 16 matches the vector's real length, so the refusal has to come from comparing
    // the count with what a 16 × 16 tile needs.
    EXPECT_EQ(vxgl::CreateChoppyWaterTile(&heap, indices.data(), 16, 16, 100, 100, 10, 1, 0, 16, params), nullptr);
    // The count is ample here, which leaves the null storage as the reason to refuse.
    EXPECT_EQ(vxgl::CreateChoppyWaterTile(&heap, nullptr, 16, 16, 100, 100, 10, 1, 0, 100000, params), nullptr);
    EXPECT_EQ(heap.getUsedBlockCount(), 0);
}

// The vertex counts are the padded sides multiplied: 131 · 131 = 17161, 259 · 131 = 33929 and 259
// · 259 = 67081. Only the last exceeds the 65536 vertices a 16-bit index can address.
TEST_F(ChoppyWaterTileTest, IndexWidthFollowsTheGridVertexCount) {
    struct Case {
        uint32_t x, z, vertices;
        bool sixteen;
    } cases[] = {{128, 128, 17161, true}, {256, 128, 33929, true}, {256, 256, 67081, false}};
    for (const Case& c : cases) {
        TileSpec spec;
        spec.x = c.x;
        spec.z = c.z;
        TileRun* run = make(spec);
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(run->tile->GetGridVertexCount(), c.vertices);
        EXPECT_EQ(run->tile->Uses16BitIndices(), c.sixteen) << c.x << " x " << c.z;
        // The first list's indices arrive in the width chosen: the 16-bit ones fill half words.
        const uint32_t* table = run->tile->GetLodRangeTable();
        ASSERT_GT(table[1], 4u);
        const uint32_t width = run->tile->GetGridWidth();
        if (c.sixteen) {
            // The storage is declared as 32-bit words, so 16-bit indices lie two to a word and
            // must be read through a half-word pointer. For 128 × 128 the width is 131 and the
            // first two are 132 and 263.
            const auto* list = reinterpret_cast<const uint16_t*>(run->indices.data());
            EXPECT_EQ(list[0], width + 1) << "the first band starts at row 1, column 1";
            EXPECT_EQ(list[1], 2 * width + 1);
        } else {
            EXPECT_EQ(run->indices[0], width + 1);
            EXPECT_EQ(run->indices[1], 2 * width + 1);
        }
        run->tile->release();
        run->tile = nullptr;
    }
}

// Variant 0 sets an amplitude without wind, variant 1 wind and a choppy factor without amplitude.
// Either missing input alone must leave the spectrum at zero, so each variant needs a fresh tile
// whose other values are still the defaults.
TEST_F(ChoppyWaterTileTest, NoWindOrNoAmplitudeGivesAFlatLatticeWithSkirtsBelow) {
    for (int variant = 0; variant < 2; ++variant) {
        TileSpec spec;
        spec.x = 8;
        spec.z = 16;
        spec.workers = 2;
        TileRun* run = make(spec);
        ASSERT_NE(run, nullptr);
        vxgl::CDX11ChoppyWaterTile* tile = run->tile;
        if (variant == 1) {
            tile->SetWind(Vector4(500.0f, 0.0f, 0.0f, 0.0f));
            tile->SetChoppyFactor(1.0f);
        } else {
            tile->SetWaveAmplitude(50.0f);
        }
        const vxgl::ChoppyWaterVertex* grid = run->frameAt(3.0f);
        for (uint32_t r = 1; r <= 17; ++r)
            for (uint32_t c = 1; c <= 9; ++c) {
                const vxgl::ChoppyWaterVertex& v = at(grid, tile, r, c);
                ASSERT_EQ(v.y, 0.0f) << "row " << r << " column " << c;
                // Eight tiles over 1000 units give steps of 125, so columns 1 to 9 run from −500
                // to 500; sixteen rows give steps of 62.5 over the same range.
                EXPECT_FLOAT_EQ(v.x, float(c - 1) * 125.0f - 500.0f);
                EXPECT_FLOAT_EQ(v.z, float(r - 1) * 62.5f - 500.0f);
                EXPECT_EQ(at(grid, tile, r, 0).y, -10.0f);
                EXPECT_EQ(at(grid, tile, r, 10).y, -10.0f);
                EXPECT_EQ(at(grid, tile, 0, c).y, -10.0f);
                EXPECT_EQ(at(grid, tile, 18, c).y, -10.0f);
            }
        const vxgl::ChoppyWaterBounds& bounds = tile->GetFinishedBounds();
        EXPECT_EQ(bounds.max.y(), 0.0f);
        // The skirts sit at −10, so a minimum of 0 shows that they are left out of the bounds.
        EXPECT_EQ(bounds.min.y(), 0.0f);
        EXPECT_FLOAT_EQ(bounds.max.x(), 500.0f) << "the closing column reaches the far side";
        EXPECT_FLOAT_EQ(bounds.max.z(), 500.0f) << "the closing row reaches the far side";
        EXPECT_FLOAT_EQ(bounds.min.x(), -500.0f);
        EXPECT_EQ(bounds.max.w(), 0.0f);
    }
}

TEST_F(ChoppyWaterTileTest, SurfaceRepeatsAfterTheCycleTime) {
    TileSpec spec;
    spec.workers = 2;
    TileRun* run = make(spec);
    ASSERT_NE(run, nullptr);
    setWaves(run->tile);
    // Each frame is copied because the tile reuses its grid buffers; a pointer kept from the first
    // frame would not survive the two that follow. 11.25 is one cycle of 10 after 1.25, and 6.25
    // half a cycle.
    const auto first = run->copyAt(1.25f);
    const auto later = run->copyAt(11.25f);
    const auto half = run->copyAt(6.25f);
    float peak = 0.0f;
    float worst = 0.0f;
    float moved = 0.0f;
    for (size_t i = 0; i < first.size(); ++i) {
        peak = std::max(peak, std::fabs(first[i].y));
        // x and z count as well, since the choppy factor also moves vertices sideways and that
        // motion must repeat too.
        worst = std::max({worst, std::fabs(first[i].y - later[i].y), std::fabs(first[i].x - later[i].x),
                          std::fabs(first[i].z - later[i].z)});
        moved = std::max(moved, std::fabs(first[i].y - half[i].y));
    }
    ASSERT_GT(peak, 1.0f) << "the waves must be visible";
    // The quantised frequencies are whole turns per cycle; only the rounding of ω·t differs.
    EXPECT_LT(worst, 1e-3f * peak);
    // Half a cycle turns a wave of k turns per cycle by k half turns: even k are back where they
    // were and odd k are inverted. The difference therefore comes from the odd ones alone, and a
    // tenth of the peak is a modest demand.
    EXPECT_GT(moved, 0.1f * peak) << "half a cycle later the surface has moved";
}

TEST_F(ChoppyWaterTileTest, ClosingColumnAndRowRepeatTheFirstShiftedByOnePatch) {
    TileSpec spec;
    spec.x = 16;
    spec.z = 8;
    spec.workers = 4;
    spec.sizeX = 800.0f;
    spec.sizeZ = 400.0f;
    TileRun* run = make(spec);
    ASSERT_NE(run, nullptr);
    vxgl::CDX11ChoppyWaterTile* tile = run->tile;
    setWaves(tile, 1.5f);
    const vxgl::ChoppyWaterVertex* grid = run->frameAt(2.0f);
    const uint32_t X = 16;
    const uint32_t Z = 8;
    for (uint32_t r = 1; r <= Z + 1; ++r) {
        const vxgl::ChoppyWaterVertex& first = at(grid, tile, r, 1);
        const vxgl::ChoppyWaterVertex& closing = at(grid, tile, r, X + 1);
        // Exact equality holds because the closing vertex is the first one plus the patch size,
        // not a position computed separately. Adjacent patches thus meet without a gap.
        EXPECT_EQ(closing.x, first.x + 800.0f);
        EXPECT_EQ(closing.y, first.y);
        EXPECT_EQ(closing.z, first.z);
        EXPECT_EQ(closing.slopeX, first.slopeX);
        // A skirt vertex is its edge vertex lowered by 10 with everything else unchanged, sideways
        // displacement and slopes included, so it hangs straight below the edge.
        vxgl::ChoppyWaterVertex lowered = first;
        lowered.y -= 10.0f;
        EXPECT_TRUE(sameVertex(at(grid, tile, r, 0), lowered)) << "row " << r;
        vxgl::ChoppyWaterVertex far = closing;
        far.y -= 10.0f;
        EXPECT_TRUE(sameVertex(at(grid, tile, r, X + 2), far)) << "row " << r;
    }
    // Runs over the side skirts as well, because the closing row repeats row 1 across its whole
    // width.
    for (uint32_t c = 0; c <= X + 2; ++c) {
        const vxgl::ChoppyWaterVertex& first = at(grid, tile, 1, c);
        const vxgl::ChoppyWaterVertex& closing = at(grid, tile, Z + 1, c);
        EXPECT_EQ(closing.x, first.x);
        EXPECT_EQ(closing.z, first.z + 400.0f);
        EXPECT_EQ(closing.y, first.y);
        // The corners take their source from the surface, not from the side skirt. Column 0 of row
        // 1 is already 10 lower, so lowering it again would put the corner 20 below the surface
        // instead of 10.
        const uint32_t from = std::clamp(c, 1u, X + 1);
        vxgl::ChoppyWaterVertex top = at(grid, tile, 1, from);
        top.y -= 10.0f;
        EXPECT_TRUE(sameVertex(at(grid, tile, 0, c), top)) << "column " << c;
        vxgl::ChoppyWaterVertex bottom = at(grid, tile, Z + 1, from);
        bottom.y -= 10.0f;
        EXPECT_TRUE(sameVertex(at(grid, tile, Z + 2, c), bottom)) << "column " << c;
    }
    // The surface is not flat and the choppy factor moves vertices off the lattice.
    EXPECT_NE(at(grid, tile, 3, 5).y, 0.0f);
    // Without displacement, column 5 would lie at 4 · 50 − 400 = −200.
    EXPECT_NE(at(grid, tile, 3, 5).x, 4.0f * 50.0f - 400.0f);
}

TEST_F(ChoppyWaterTileTest, SpectrumSettersMarkTheOtherBufferAndTheChoppyFactorDoesNot) {
    TileRun* run = make(TileSpec{});
    ASSERT_NE(run, nullptr);
    vxgl::CDX11ChoppyWaterTile* tile = run->tile;
    // Frames alternate between two buffers and a frame clears the h0 flag of the one it writes, so
    // it takes two frames to clear both.
    run->frameAt(0.0f);
    run->frameAt(0.0f);
    ASSERT_FALSE(tile->GetUpdateH0(0));
    ASSERT_FALSE(tile->GetUpdateH0(1));
    struct Case {
        const char* name;
        // Lambdas without captures convert to plain function pointers, which lets the table hold
        // one setter call per row.
        void (*set)(vxgl::CDX11ChoppyWaterTile*);
        bool marks;
    } cases[] = {
        {"wind", [](vxgl::CDX11ChoppyWaterTile* t) { t->SetWind(Vector4(1, 0, 1, 0)); }, true},
        {"gravity", [](vxgl::CDX11ChoppyWaterTile* t) { t->SetGravity(900.0f); }, true},
        {"directional", [](vxgl::CDX11ChoppyWaterTile* t) { t->SetDirectionalDependence(4.0f); }, true},
        {"small waves", [](vxgl::CDX11ChoppyWaterTile* t) { t->SetSmallWavesSupressLength(3.0f); }, true},
        {"amplitude", [](vxgl::CDX11ChoppyWaterTile* t) { t->SetWaveAmplitude(3.0f); }, true},
        {"choppy", [](vxgl::CDX11ChoppyWaterTile* t) { t->SetChoppyFactor(2.0f); }, false},
        {"gravity only", [](vxgl::CDX11ChoppyWaterTile* t) { t->SetGravityOnly(800.0f); }, false},
        {"directional only", [](vxgl::CDX11ChoppyWaterTile* t) { t->SetDirectionalDependenceOnly(3.0f); }, false},
    };
    for (const Case& c : cases) {
        // Two frames again, to clear what the previous row marked; a flag left over would make a
        // row that expects no mark fail.
        run->frameAt(0.0f);
        run->frameAt(0.0f);
        const uint32_t current = tile->GetBufferIndex();
        c.set(tile);
        EXPECT_EQ(tile->GetUpdateH0(current ^ 1), c.marks) << c.name;
        EXPECT_FALSE(tile->GetUpdateH0(current)) << c.name;
    }
    // The value is from the "gravity only" row, which came after the 900 of the marking setter:
    // the variant stores its value even though it marks nothing.
    EXPECT_EQ(tile->GetGravity(), 800.0f);
    EXPECT_EQ(tile->GetChoppyFactor(), 2.0f);
}

TEST_F(ChoppyWaterTileTest, WaveAmplitudeDerivesThePhillipsConstant) {
    TileSpec spec;
    spec.sizeX = 300.0f;
    spec.sizeZ = 500.0f;
    TileRun* run = make(spec);
    ASSERT_NE(run, nullptr);
    run->tile->SetWaveAmplitude(32.0f);
    // The length used is the mean of the two sides, (300 + 500) / 2 = 400. The constant is then
    // (32 / 160000)² = 4e-8.
    const float d = 400.0f;
    EXPECT_FLOAT_EQ(run->tile->GetPhillipsConstant(), (32.0f / (d * d)) * (32.0f / (d * d)));
    TileSpec empty;
    empty.sizeX = 0.0f;
    empty.sizeZ = 0.0f;
    TileRun* zero = make(empty);
    ASSERT_NE(zero, nullptr);
    // A patch of zero size has a mean side of 0, which would divide by zero; the constant must
    // come out as 0, not as infinity or NaN.
    zero->tile->SetWaveAmplitude(32.0f);
    EXPECT_EQ(zero->tile->GetPhillipsConstant(), 0.0f);
}

// The polar method on the tile's LCG, computed here from the seed.
std::pair<float, float> polarPair(uint32_t& s) {
    // The state is taken by reference and left after the last draw, so successive calls continue
    // one sequence. A rejected pair uses up two steps of the generator as well.
    float u1, u2, r;
    do {
        s = s * 69069u + 1;
        // The upper 16 bits, 0 to 65535, map onto −1 to 1 with both ends included. No integer
        // lands on the middle: 32767 and 32768 give about ∓0.000015. So r is never 0 and the
        // logarithm below stays finite.
        u1 = float(s >> 16) / 65535.0f * 2.0f - 1.0f;
        s = s * 69069u + 1;
        u2 = float(s >> 16) / 65535.0f * 2.0f - 1.0f;
        r = u1 * u1 + u2 * u2;
    } while (r >= 1.0f);
    // The loop ends with r below 1, so log(r) is negative and the root is real.
    const float f = std::sqrt(-2.0f * std::log(r) / r);
    return {f * u1, f * u2};
}

TEST_F(ChoppyWaterTileTest, NoiseIsThePolarMethodOnTheSeededGeneratorWithAPerTileCache) {
    TileSpec spec;
    spec.x = 4;
    spec.z = 4;
    spec.seed = 987654321u;
    TileRun* a = make(spec);
    TileRun* b = make(spec);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    uint32_t s = spec.seed;
    for (uint32_t i = 0; i < 16; ++i) {
        // One pair fills one lattice point, first the real and then the imaginary part, so 4 × 4
        // tiles take 16 pairs.
        const auto [re, im] = polarPair(s);
        EXPECT_FLOAT_EQ(a->tile->GetNoiseReal()[i], re) << i;
        EXPECT_FLOAT_EQ(a->tile->GetNoiseImag()[i], im) << i;
    }
    // Equal states show that creation drew exactly as many numbers as the 16 pairs needed,
    // rejected ones included.
    EXPECT_EQ(a->tile->GetRandomState(), s);
    // A value left pending in one tile is not handed to another.
    const auto [next, cached] = polarPair(s);
    // The order of the three calls matters. The first leaves the second half of the pair pending
    // in a; b, whose state is the same, must start its own pair and return the first half; then a
    // hands out the pending one. A shared cache would give b the second half.
    EXPECT_FLOAT_EQ(a->tile->GaussianRandom(), next);
    EXPECT_FLOAT_EQ(b->tile->GaussianRandom(), next);
    EXPECT_FLOAT_EQ(a->tile->GaussianRandom(), cached);

    TileSpec other = spec;
    other.seed = 1;
    TileRun* c = make(other);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->tile->GetNoiseReal()[0], a->tile->GetNoiseReal()[0]);

    // Over many draws the numbers are standard normal.
    double sum = 0.0;
    double squares = 0.0;
    constexpr int kDraws = 40000;
    for (int i = 0; i < kDraws; ++i) {
        const double g = c->tile->GaussianRandom();
        sum += g;
        squares += g * g;
    }
    // The mean of 40000 standard normal draws has a standard error of 0.005 and their mean square
    // one of about 0.007, so the tolerances are six and seven times that. The seed is fixed, so
    // the outcome does not vary between runs.
    EXPECT_NEAR(sum / kDraws, 0.0, 0.03);
    EXPECT_NEAR(squares / kDraws, 1.0, 0.05);
}

TEST_F(ChoppyWaterTileTest, ATileWithoutASeedTakesTheRunsLockedSeedSoSeededRunsMakeTheSameWater) {
    TileSpec spec;
    spec.x = 4;
    spec.z = 4;
    spec.ownSeed = true;
    platform::lockSeed(4242);
    TileRun* a = make(spec);
    TileRun* b = make(spec);
    // Unlocked before the assertions: a failing ASSERT returns at once and would leave the seed
    // locked for later tests.
    platform::unlockSeed();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    uint32_t s = 4242;
    for (uint32_t i = 0; i < 16; ++i) {
        const auto [re, im] = polarPair(s);
        // Both tiles must start from 4242 itself, not one after the other in a common sequence.
        // The real parts are checked on one and the imaginary parts on the other.
        EXPECT_FLOAT_EQ(a->tile->GetNoiseReal()[i], re) << i;
        EXPECT_FLOAT_EQ(b->tile->GetNoiseImag()[i], im) << i;
    }
    // Without a locked seed the clock seeds it: another sequence than the one above.
    platform::srand(4242);
    TileRun* c = make(spec);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->tile->GetNoiseReal()[0], a->tile->GetNoiseReal()[0]);
}

TEST(ChoppyWaterHalfTest, FloatToHalfTruncatesAsStated) {
    // In the notes below, e is the float's biased exponent, and e − 112 the half's exponent field,
    // as the biases are 127 and 15. For 1.0, e = 127 gives field 15, or 0x3C00. For 2^−24, e = 103
    // gives −9, so the implicit bit 0x800000 is shifted right by 13 + 9 = 22 and leaves 2.
    struct Case {
        float value;
        uint16_t half;
    } cases[] = {
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {1.0f + 1.0f / 1024.0f + 1.0f / 4096.0f, 0x3C01}, // dropped bits are cut, not rounded
        {0.33325195f, 0x3555},
        {65504.0f, 0x7BFF},
        {65536.0f, 0x7C00},   // exponent field 31 from e − 112 = 31
        {131072.0f, 0x7C00},  // e − 112 = 32: infinity
        {std::ldexp(1.0f, -15), 0x0000}, // e − 112 = 0 keeps field 0 and drops the implicit bit
        {std::ldexp(1.0f, -16), 0x0200}, // subnormal: the implicit bit shifted by 13 − (e − 112)
        {std::ldexp(1.0f, -24), 0x0002},
        {std::ldexp(1.0f, -33), 0x0000}, // e − 112 = −18: the last subnormal step, shifted out
        {std::ldexp(1.0f, -40), 0x0000},
        {-std::ldexp(1.0f, -40), 0x8000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vxgl::FloatToHalf(c.value), c.half) << c.value;
}

TEST(ChoppyWaterHalfTest, HalfToFloatMatchesImathForNormalHalvesAndKeepsItsQuirksOtherwise) {
    // Goes through all 65536 bit patterns. Those with exponent field 0 or 31 are skipped, as the
    // conversion departs from Imath there; the checks after the loop cover them.
    for (uint32_t h = 0; h < 0x10000; ++h) {
        const uint32_t exponent = h >> 10 & 31;
        if (exponent == 0 || exponent == 31)
            continue;
        Imath::half reference;
        reference.setBits(uint16_t(h));
        // Exact comparison is right here, because a float represents every normal half without
        // rounding.
        ASSERT_EQ(vxgl::HalfToFloat(uint16_t(h)), float(reference)) << std::hex << h;
    }
    // Exponent field 0 is not re-biased: the bits land in a float subnormal.
    EXPECT_EQ(std::bit_cast<uint32_t>(vxgl::HalfToFloat(0x0001)), 0x2000u);
    // The sign moves on its own to bit 31, so negative zero stays negative zero.
    EXPECT_EQ(std::bit_cast<uint32_t>(vxgl::HalfToFloat(0x8000)), 0x80000000u);
    // Exponent field 31 reads as 2^16 and up, not infinity.
    EXPECT_EQ(vxgl::HalfToFloat(0x7C00), 65536.0f);
    // A half written from a normal float reads back as that float cut to 10 mantissa bits.
    EXPECT_EQ(vxgl::HalfToFloat(vxgl::FloatToHalf(0.7f)), std::bit_cast<float>(std::bit_cast<uint32_t>(0.7f) & ~0x1FFFu));
}

} // namespace
