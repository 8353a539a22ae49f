// The choppy water workers and the transform: any worker count gives the same grid, frames without
// an h0 flag skip the spectrum phase, destruction joins the workers, and each transform pass agrees
// with FFTW (which uses the same sign, e^(−2πi·k·m/n), and no scaling).
#include "ChoppyWaterTestSupport.h"

#include "vxgl/water/ChoppyWaterFft.h"

#include <fftw3.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <random>

namespace {

using watertest::TileRun;
using watertest::TileSpec;
using watertest::WaterTest;

using ChoppyWaterWorkersTest = WaterTest;

TEST_F(ChoppyWaterWorkersTest, AnyWorkerCountGivesTheSameGridBitForBit) {
    std::vector<vxgl::ChoppyWaterVertex> reference;
    vxgl::ChoppyWaterBounds referenceBounds{};
    for (uint32_t workers : {1u, 2u, 4u, 8u}) {
        TileSpec spec;
        spec.x = 32;
        spec.z = 16;
        spec.workers = workers;
        TileRun* run = make(spec);
        ASSERT_NE(run, nullptr) << workers;
        setWaves(run->tile, 1.2f);
        run->copyAt(0.5f);
        const auto grid = run->copyAt(4.75f);
        const vxgl::ChoppyWaterBounds bounds = run->tile->GetFinishedBounds();
        if (reference.empty()) {
            reference = grid;
            referenceBounds = bounds;
            continue;
        }
        ASSERT_EQ(grid.size(), reference.size());
        EXPECT_EQ(std::memcmp(grid.data(), reference.data(), grid.size() * sizeof(grid[0])), 0)
            << workers << " workers";
        EXPECT_TRUE(bounds.max == referenceBounds.max && bounds.min == referenceBounds.min) << workers << " workers";
        run->tile->release();
        run->tile = nullptr;
    }
}

TEST_F(ChoppyWaterWorkersTest, PhaseCountersShowWhichBarriersAFramePassed) {
    for (uint32_t workers : {1u, 4u}) {
        TileSpec spec;
        spec.workers = workers;
        TileRun* run = make(spec);
        ASSERT_NE(run, nullptr);
        vxgl::CDX11ChoppyWaterTile* tile = run->tile;
        const int32_t all = int32_t(workers);
        // Creation's frame wrote buffer 0 with its h0 flag set; the next writes buffer 1, also set.
        run->frameAt(0.0f);
        EXPECT_EQ(tile->GetPhaseCounter(0), all) << "h0 recomputed, barrier 1 passed";
        // Both flags are clear now: the spectrum phase and its barrier are skipped everywhere.
        run->frameAt(0.0f);
        EXPECT_EQ(tile->GetPhaseCounter(0), 0);
        EXPECT_EQ(tile->GetPhaseCounter(1), all);
        EXPECT_EQ(tile->GetPhaseCounter(2), all);
        EXPECT_EQ(tile->GetPhaseCounter(3), all) << "every worker reported done";
        // A setter marks the buffer just finished: the next frame writes the other one and keeps
        // the spectrum; the frame after that recomputes it.
        tile->SetGravity(950.0f);
        run->frameAt(0.0f);
        EXPECT_EQ(tile->GetPhaseCounter(0), 0);
        run->frameAt(0.0f);
        EXPECT_EQ(tile->GetPhaseCounter(0), all) << "the marked buffer recomputes h0";
        run->frameAt(0.0f);
        EXPECT_EQ(tile->GetPhaseCounter(0), 0);
        run->tile->release();
        run->tile = nullptr;
    }
}

TEST_F(ChoppyWaterWorkersTest, ASkippedSpectrumPhaseKeepsTheSpectrumItHad) {
    TileSpec spec;
    spec.workers = 2;
    TileRun* a = make(spec);
    TileRun* b = make(spec);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    setWaves(a->tile);
    setWaves(b->tile);
    // a reaches time 3 after two frames that recomputed h0 and one that did not; b in one frame.
    a->copyAt(1.0f);
    a->copyAt(2.0f);
    const auto late = a->copyAt(3.0f);
    const auto direct = b->copyAt(3.0f);
    EXPECT_EQ(std::memcmp(late.data(), direct.data(), late.size() * sizeof(late[0])), 0);
}

// The workers read the parameters copied when their frame was kicked: a setter called while the
// frame runs changes the next frame, not this one.
TEST_F(ChoppyWaterWorkersTest, ASetterCalledWhileAFrameRunsTakesEffectWithTheNextFrame) {
    TileSpec spec;
    spec.workers = 2;
    TileRun* a = make(spec);
    TileRun* b = make(spec);
    TileRun* choppier = make(spec);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(choppier, nullptr);
    setWaves(a->tile, 0.8f);
    setWaves(b->tile, 0.8f);
    setWaves(choppier->tile, 1.6f);
    a->copyAt(1.0f);
    b->copyAt(1.0f);
    choppier->copyAt(1.0f);
    a->tile->BeginFrame(2.0f);
    a->tile->SetChoppyFactor(1.6f);
    const vxgl::ChoppyWaterVertex* grid = a->tile->AcquireFinishedGrid();
    ASSERT_NE(grid, nullptr);
    const std::vector<vxgl::ChoppyWaterVertex> during(grid, grid + a->tile->GetGridVertexCount());
    const auto before = b->copyAt(2.0f);
    ASSERT_NE(std::memcmp(choppier->copyAt(2.0f).data(), before.data(), before.size() * sizeof(before[0])), 0)
        << "the factor moves the grid";
    EXPECT_EQ(std::memcmp(during.data(), before.data(), before.size() * sizeof(before[0])), 0);
    b->tile->SetChoppyFactor(1.6f);
    const auto next = a->copyAt(3.0f);
    EXPECT_EQ(std::memcmp(next.data(), b->copyAt(3.0f).data(), next.size() * sizeof(next[0])), 0);
}

TEST_F(ChoppyWaterWorkersTest, DestroyingJoinsTheWorkersAndReturnsTheBlock) {
    enginetest::TestHeap heap(true, 4u << 20);
    for (bool acquired : {true, false}) {
        TileSpec spec;
        spec.workers = 4;
        TileRun* run = make(spec, &heap);
        ASSERT_NE(run, nullptr);
        setWaves(run->tile);
        run->tile->BeginFrame(1.0f);
        if (acquired)
            run->tile->AcquireFinishedGrid();
        // Without the acquire a frame is still in flight; destruction lets it finish first.
        const vxgl::CDX11SimpleThread* thread = run->tile->GetWorker(3)->thread;
        ASSERT_NE(thread, nullptr);
        run->tile->release();
        run->tile = nullptr;
        EXPECT_EQ(heap.getUsedBlockCount(), 0) << (acquired ? "acquired" : "in flight");
    }
}

TEST(ChoppyWaterFftTest, OneDimensionalTransformMatchesFftw) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (uint32_t n = 1; n <= 256; n *= 2) {
        std::vector<float> cosTable(std::max(n / 2, 1u));
        std::vector<float> msinTable(std::max(n / 2, 1u));
        vxgl::buildChoppyTwiddles(cosTable.data(), msinTable.data(), n);
        // Interleaved by a stride of 3 to check the strided access.
        const uint32_t stride = 3;
        std::vector<float> re(n * stride), im(n * stride);
        fftwf_complex* in = fftwf_alloc_complex(n);
        fftwf_complex* out = fftwf_alloc_complex(n);
        for (uint32_t k = 0; k < n; ++k) {
            re[k * stride] = in[k][0] = value(random);
            im[k * stride] = in[k][1] = value(random);
        }
        fftwf_plan plan = fftwf_plan_dft_1d(int(n), in, out, FFTW_FORWARD, FFTW_ESTIMATE);
        fftwf_execute(plan);
        vxgl::choppyFft(re.data(), im.data(), n, stride, cosTable.data(), msinTable.data());
        const float tolerance = 2e-6f * float(n) + 1e-6f;
        for (uint32_t k = 0; k < n; ++k) {
            EXPECT_NEAR(re[k * stride], out[k][0], tolerance) << "n " << n << " k " << k;
            EXPECT_NEAR(im[k * stride], out[k][1], tolerance) << "n " << n << " k " << k;
        }
        fftwf_destroy_plan(plan);
        fftwf_free(in);
        fftwf_free(out);
    }
}

TEST(ChoppyWaterFftTest, ColumnsSideBySideGiveEachColumnsTransform) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    const uint32_t n = 32;
    const uint32_t width = 12;
    std::vector<float> cosTable(n / 2), msinTable(n / 2);
    vxgl::buildChoppyTwiddles(cosTable.data(), msinTable.data(), n);
    std::vector<float> re(n * width), im(n * width);
    for (size_t i = 0; i < re.size(); ++i) {
        re[i] = value(random);
        im[i] = value(random);
    }
    std::vector<float> oneRe = re, oneIm = im;
    // Columns 3 to 8 together; the others stay untouched.
    vxgl::choppyFftColumns(re.data(), im.data(), n, width, 3, 6, cosTable.data(), msinTable.data());
    for (uint32_t c = 3; c < 9; ++c)
        vxgl::choppyFft(oneRe.data() + c, oneIm.data() + c, n, width, cosTable.data(), msinTable.data());
    for (size_t i = 0; i < re.size(); ++i) {
        ASSERT_NEAR(re[i], oneRe[i], 1e-5f) << i;
        ASSERT_NEAR(im[i], oneIm[i], 1e-5f) << i;
        if (i % width < 3 || i % width >= 9) {
            ASSERT_EQ(re[i], oneRe[i]) << "column " << i % width << " is not one of the six";
        }
    }
}

// FFTW's 2D forward transform of one field of the tile (rows of X along z), in place.
void fftw2d(float* re, float* im, uint32_t X, uint32_t Z) {
    fftwf_complex* data = fftwf_alloc_complex(size_t(X) * Z);
    for (size_t i = 0; i < size_t(X) * Z; ++i) {
        data[i][0] = re[i];
        data[i][1] = im[i];
    }
    fftwf_plan plan = fftwf_plan_dft_2d(int(Z), int(X), data, data, FFTW_FORWARD, FFTW_ESTIMATE);
    fftwf_execute(plan);
    fftwf_destroy_plan(plan);
    for (size_t i = 0; i < size_t(X) * Z; ++i) {
        re[i] = data[i][0];
        im[i] = data[i][1];
    }
    fftwf_free(data);
}

TEST_F(ChoppyWaterWorkersTest, RowAndColumnPassesMatchFftwAndTheFrameIsFftwPlusTheFinalise) {
    for (auto [x, z] : {std::pair{16u, 16u}, std::pair{32u, 8u}, std::pair{8u, 64u}}) {
        TileSpec spec;
        spec.x = x;
        spec.z = z;
        spec.workers = 2;
        TileRun* run = make(spec);
        ASSERT_NE(run, nullptr);
        vxgl::CDX11ChoppyWaterTile* tile = run->tile;
        setWaves(tile, 0.9f);
        const auto grid = run->copyAt(2.5f);
        // The frame's spectra again, on this thread (no frame is in flight).
        tile->ComputeTimeStepRows(0, z);
        std::vector<std::vector<float>> fields(10);
        for (uint32_t f = 0; f < 10; ++f)
            fields[f].assign(tile->GetFieldArray(f), tile->GetFieldArray(f) + size_t(x) * z);
        tile->TransformRows(0, z);
        tile->TransformColumns(0, x);
        float peak = 0.0f;
        for (uint32_t f = 0; f < 5; ++f) {
            fftw2d(fields[2 * f].data(), fields[2 * f + 1].data(), x, z);
            for (size_t i = 0; i < size_t(x) * z; ++i)
                peak = std::max({peak, std::fabs(fields[2 * f][i]), std::fabs(fields[2 * f + 1][i])});
        }
        ASSERT_GT(peak, 0.0f);
        for (uint32_t f = 0; f < 10; ++f)
            for (size_t i = 0; i < size_t(x) * z; ++i)
                ASSERT_NEAR(tile->GetFieldArray(f)[i], fields[f][i], 1e-5f * peak) << x << " x " << z << " array " << f;
        // FFTW's fields through the tile's own finalise give the grid the workers wrote.
        for (uint32_t f = 0; f < 10; ++f)
            std::copy(fields[f].begin(), fields[f].end(), tile->GetFieldArray(f));
        std::vector<vxgl::ChoppyWaterVertex> expected(grid.size());
        float bounds[7] = {-1e30f, -1e30f, -1e30f, 0.0f, 1e30f, 1e30f, 1e30f};
        tile->FinaliseRows(0, z, expected.data(), bounds);
        tile->WriteBorderRows(expected.data(), bounds);
        const float positionTolerance = 2e-5f * peak + 1e-3f;
        for (size_t i = 0; i < grid.size(); ++i) {
            ASSERT_NEAR(grid[i].x, expected[i].x, positionTolerance) << i;
            ASSERT_NEAR(grid[i].y, expected[i].y, 1e-5f * peak) << i;
            ASSERT_NEAR(grid[i].z, expected[i].z, positionTolerance) << i;
            const float slope = vxgl::HalfToFloat(expected[i].slopeX);
            ASSERT_NEAR(vxgl::HalfToFloat(grid[i].slopeX), slope, 2e-3f * std::max(1.0f, std::fabs(slope))) << i;
        }
        EXPECT_NEAR(tile->GetFinishedBounds().max.y(), bounds[1], 1e-5f * peak);
        EXPECT_NEAR(tile->GetFinishedBounds().min.y(), bounds[5], 1e-5f * peak);
    }
}

} // namespace
