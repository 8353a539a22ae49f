// Choppy water test aids: an engine system over a block large enough for 256 × 256 tiles, a tile
// maker that supplies the index storage and a fixed seed, and a frame runner that keeps track of
// whether the tile has a frame in flight.
#pragma once

#include "EngineSystemSupport.h"

#include "vxgl/water/ChoppyWaterLod.h"
#include "vxgl/water/ChoppyWaterTile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace watertest {

struct TileRun {
    vxgl::CDX11ChoppyWaterTile* tile = nullptr;
    std::vector<uint32_t> indices;
    bool inFlight = false;

    // Waits for any frame in flight, then computes the frame at time t and collects it; no frame
    // is in flight afterwards, so the caller may read every array.
    const vxgl::ChoppyWaterVertex* frameAt(float t) {
        if (inFlight)
            tile->AcquireFinishedGrid();
        tile->BeginFrame(t);
        inFlight = false;
        return tile->AcquireFinishedGrid();
    }
    std::vector<vxgl::ChoppyWaterVertex> copyAt(float t) {
        const vxgl::ChoppyWaterVertex* grid = frameAt(t);
        return std::vector<vxgl::ChoppyWaterVertex>(grid, grid + tile->GetGridVertexCount());
    }
};

struct TileSpec {
    uint32_t x = 16;
    uint32_t z = 16;
    uint32_t workers = 1;
    uint32_t lods = 1;
    uint32_t maxDifference = 0;
    float sizeX = 1000.0f;
    float sizeZ = 1000.0f;
    float cycleTime = 10.0f;
    uint32_t seed = 12345;
    // No fixed seed: the tile seeds its noise itself (from the clock, or the run's locked seed).
    bool ownSeed = false;
    bool gpu = false;
};

class WaterTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        m_block.resize(24u << 20);
        m_system = createOverBlock();
        ASSERT_NE(m_system, nullptr);
    }
    void TearDown() override {
        for (auto& run : m_runs)
            if (run->tile != nullptr)
                run->tile->release();
        m_runs.clear();
        EngineTest::TearDown();
    }

    // A tile with no frame in flight, or null when creation refuses.
    TileRun* make(const TileSpec& spec, vxgl::IMemoryAllocator* allocator = nullptr) {
        auto run = std::make_unique<TileRun>();
        const uint64_t count =
            vxgl::CountAllLodStripIndices(spec.x, spec.z, spec.lods, spec.maxDifference, false);
        run->indices.resize(size_t(count) + 1);
        vxgl::S_PD_OCEAN_INIT_PARAMS params;
        params.workerCount = spec.workers;
        params.useGpu = spec.gpu;
        params.fixedSeed = !spec.ownSeed;
        params.seed = spec.seed;
        run->tile = vxgl::CreateChoppyWaterTile(allocator, run->indices.data(), spec.x, spec.z, spec.sizeX, spec.sizeZ,
                                                spec.cycleTime, spec.lods, spec.maxDifference, uint32_t(count), params);
        if (run->tile == nullptr)
            return nullptr;
        // Collect the frame creation kicked, so the caller may set parameters at once.
        if (!spec.gpu)
            run->tile->AcquireFinishedGrid();
        m_runs.push_back(std::move(run));
        return m_runs.back().get();
    }

    static void setWaves(vxgl::CDX11ChoppyWaterTile* tile, float choppy = 0.8f) {
        tile->SetWind(Vector4(300.0f, 0.0f, 200.0f, 0.0f));
        tile->SetWaveAmplitude(40.0f);
        tile->SetSmallWavesSupressLength(2.0f);
        tile->SetChoppyFactor(choppy);
    }

    vxgl::CDX11System* m_system = nullptr;
    std::vector<std::unique_ptr<TileRun>> m_runs;
};

} // namespace watertest
