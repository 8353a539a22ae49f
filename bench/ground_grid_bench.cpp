// Building the field's ground sample grid (100 x 100 cells of 2.5 m, one region and one height
// query of the navigation data per cell) over a path engine map of 60 x 60 cells, against a
// plain scan that only asks the same map for the same 10,000 heights. The ratio is what the grid's
// cells, region lookups and allocation cost beyond the height queries themselves.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "PathDataWriter.h"
#include "field/grid/FMGroundGrid.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/spatial/PathMap.h"

#include "BenchFrameworkSupport.h"

namespace {

constexpr uint64_t kGridEngineBlockBytes = 512ull << 20;
constexpr int32_t kGridNavigationSide = 60;
constexpr ambrix::FrameworkHeapSizes kGridHeapSizes = {1 << 20, 1 << 20, 16 << 20, 1 << 16, 1 << 16, 1 << 16};

struct GridBenchMap {
    GridBenchMap() {
        nerithpath::PathDataInput input;
        // 60 x 60 navigation cells over the grid's 250 m square (the path data holds at most
        // 32,765 links, fewer than a 100 x 100 mesh has).
        input.floors.push_back(nerithpath::gridFloor(kGridNavigationSide, kGridNavigationSide,
                                                     FMGroundGrid::kWorldCellSize * FMGroundGrid::kWorldColumns /
                                                         float(kGridNavigationSide)));
        image = nerithpath::buildPathData(input);
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(image.data(), 0, image.size());
        const vxgl::S_PATH_MAP_CREATE create{1, 0, uint32_t(image.size()) * 8 + (64u << 20)};
        map = vxgl::createPathMap(&stream, create);
    }
    ~GridBenchMap() { vxgl::destroyPathMap(map); }
    std::vector<uint8_t> image;
    vxgl::PathMap* map = nullptr;
};

GridBenchMap* gridBenchMap(benchmark::State& state) {
    if (!benchsupport::frameworkReady(kGridEngineBlockBytes, kGridHeapSizes)) {
        state.SkipWithError("no framework heaps");
        return nullptr;
    }
    static GridBenchMap map;
    if (map.map == nullptr) {
        state.SkipWithError("no path map");
        return nullptr;
    }
    return &map;
}

void BM_GroundGridBuild(benchmark::State& state) {
    GridBenchMap* map = gridBenchMap(state);
    if (map == nullptr)
        return;
    FMGroundGrid grid;
    grid.setup(FMGroundGrid::kWorldColumns, FMGroundGrid::kWorldRows, FMGroundGrid::kWorldCellSize);
    for (auto _ : state) {
        grid.build(map->map);
        benchmark::DoNotOptimize(grid.getCell({50, 50}));
    }
    state.counters["cores"] = double(std::thread::hardware_concurrency());
}
BENCHMARK(BM_GroundGridBuild)->Unit(benchmark::kMicrosecond);

void BM_PlainHeightScan(benchmark::State& state) {
    GridBenchMap* map = gridBenchMap(state);
    if (map == nullptr)
        return;
    std::vector<float> heights(size_t(FMGroundGrid::kWorldColumns * FMGroundGrid::kWorldRows));
    const float half = FMGroundGrid::kWorldCellSize * 0.5f;
    for (auto _ : state) {
        size_t k = 0;
        for (int32_t i = 0; i < FMGroundGrid::kWorldColumns; ++i)
            for (int32_t j = 0; j < FMGroundGrid::kWorldRows; ++j) {
                float height = -1.0f;
                map->map->heightAt(float(i) * FMGroundGrid::kWorldCellSize + half,
                                   float(j) * FMGroundGrid::kWorldCellSize + half, 0, &height);
                heights[k++] = height;
            }
        benchmark::DoNotOptimize(heights.data());
    }
    state.counters["cores"] = double(std::thread::hardware_concurrency());
}
BENCHMARK(BM_PlainHeightScan)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
