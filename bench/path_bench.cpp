// Path queries of the path engine against two peers over the same 20 x 20 grid of cells (rows are
// corridors, 380 links between them): a plain binary-heap A* over the same link graph with the same
// start and goal moves, and Detour (a dtNavMesh from the same polygons: nearest polygons, findPath,
// findStraightPath). Cell lookups through the floor grid against a scan of every cell.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <queue>
#include <random>
#include <vector>

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/path/PathEngineHandle.h"

#include "PathDataWriter.h"

namespace {

constexpr int32_t kSide = 20;
constexpr float kCell = 100.0f;

class MallocHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG&) override {
        return std::aligned_alloc(16, (size + 15) / 16 * 16);
    }
    void free(void* pointer) override { std::free(pointer); }
    uint64_t getLargestFreeSize() override { return uint64_t(1) << 32; }
    bool isThreadSafe() override { return true; }
};

struct World {
    World() {
        nerithpath::PathDataInput input;
        input.floors.push_back(nerithpath::gridFloor(kSide, kSide, kCell));
        floor = input.floors[0];
        image = nerithpath::buildPathData(input);
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(image.data(), 0, image.size());
        const vxgl::S_PATH_ENGINE_PARAM param{4, 0, -1};
        handle = vxgl::CPathEngineHandle::create(&stream, &param, &heap, nullptr);
        buildDetour();
    }
    ~World() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(navMesh);
        handle->release();
    }

    void buildDetour() {
        std::vector<unsigned short> verts;
        for (const auto& v : floor.vertices)
            verts.insert(verts.end(), {(unsigned short)(v[0]), 0, (unsigned short)(v[1])});
        const int nvp = 4;
        std::vector<unsigned short> polys;
        const vxgl::CPathMesh& mesh = handle->engine()->mesh();
        for (int32_t c = 0; c < mesh.cellCount(); ++c) {
            // Detour wants the other winding: corners and their edges' neighbours reversed.
            const auto& corners = floor.cells[size_t(c)].corners;
            for (int i = nvp - 1; i >= 0; --i)
                polys.push_back((unsigned short)corners[size_t(i)]);
            for (int i = nvp - 1; i >= 0; --i) {
                const int32_t edge = (i + nvp - 1) % nvp; // reversed edge i -> i - 1 is our edge i - 1
                const int32_t n = mesh.neighbour(c, edge);
                polys.push_back(n < 0 ? 0xffff : (unsigned short)n);
            }
        }
        std::vector<unsigned short> flags(size_t(mesh.cellCount()), 1);
        std::vector<unsigned char> areas(size_t(mesh.cellCount()), 0);
        dtNavMeshCreateParams params{};
        params.verts = verts.data();
        params.vertCount = int(floor.vertices.size());
        params.polys = polys.data();
        params.polyFlags = flags.data();
        params.polyAreas = areas.data();
        params.polyCount = mesh.cellCount();
        params.nvp = nvp;
        params.bmin[0] = params.bmin[1] = params.bmin[2] = 0.0f;
        params.bmax[0] = params.bmax[2] = float(kSide) * kCell;
        params.bmax[1] = 1.0f;
        params.walkableHeight = 2.0f;
        params.walkableRadius = 0.0f;
        params.walkableClimb = 1.0f;
        params.cs = 1.0f;
        params.ch = 1.0f;
        params.buildBvTree = true;
        unsigned char* data = nullptr;
        int size = 0;
        if (!dtCreateNavMeshData(&params, &data, &size))
            return;
        navMesh = dtAllocNavMesh();
        navMesh->init(data, size, DT_TILE_FREE_DATA);
        query = dtAllocNavMeshQuery();
        query->init(navMesh, 4096);
    }

    MallocHeap heap;
    nerithpath::PathFloorInput floor;
    std::vector<uint8_t> image;
    vxgl::CPathEngineHandle* handle = nullptr;
    dtNavMesh* navMesh = nullptr;
    dtNavMeshQuery* query = nullptr;
};

World& world() {
    static World w;
    return w;
}

const vxgl::S_POINT2 kStart{50.0f, 50.0f};
const vxgl::S_POINT2 kGoal{float(kSide) * kCell - 50.0f, float(kSide) * kCell - 50.0f};

float heapAStarLength(World& w);

void BM_EngineFindPath(benchmark::State& state) {
    World& w = world();
    vxgl::CPathTracker tracker;
    // Both searches must find a route of the same length before either is timed.
    if (!w.handle->findPath(&tracker, kStart, 0, kGoal, 0) ||
        std::fabs(tracker.pathLength() - heapAStarLength(w)) > 1e-3f * tracker.pathLength()) {
        state.SkipWithError("the engine's route differs in length from the peer's");
        return;
    }
    for (auto _ : state) {
        const bool found = w.handle->findPath(&tracker, kStart, 0, kGoal, 0);
        benchmark::DoNotOptimize(found);
    }
    state.counters["nodes"] = float(tracker.nodeCount());
    state.counters["length"] = benchmark::Counter(double(tracker.pathLength()));
}
BENCHMARK(BM_EngineFindPath);

// A* over the same graph: links plus a start and a goal node; moves between links from the link
// distance table, moves from the start and to the goal walked along their corridor's portals.
// Answers the route's length.
float heapAStarLength(World& w) {
    vxgl::CPathEngine* engine = w.handle->engine();
    const vxgl::CPathMesh& mesh = engine->mesh();
    const int32_t links = mesh.linkCount();
    const int32_t startCell = mesh.findCell(kStart, 0);
    const int32_t goalCell = mesh.findCell(kGoal, 0);
    const int32_t startNode = links, goalNode = links + 1;
    std::vector<float> cost(size_t(links + 2), FLT_MAX);
    std::vector<uint8_t> side(size_t(links + 2), 0);
    std::vector<uint8_t> done(size_t(links + 2), 0);
    using Entry = std::pair<float, int32_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    auto point = [&](int32_t node) {
        return node == startNode  ? kStart
               : node == goalNode ? kGoal
                                  : vxgl::S_POINT2{mesh.link(node).x, mesh.link(node).y};
    };
    auto push = [&](int32_t node, float c) {
        if (c < cost[size_t(node)]) {
            cost[size_t(node)] = c;
            open.push({c + vxgl::pathgeom::distance(point(node), kGoal), node});
        }
    };
    push(startNode, 0.0f);
    while (!open.empty()) {
        const int32_t a = open.top().second;
        open.pop();
        if (done[size_t(a)] != 0)
            continue;
        done[size_t(a)] = 1;
        if (a == goalNode)
            break;
        const int32_t entryCell =
            a == startNode ? startCell : (side[size_t(a)] == 0 ? mesh.link(a).cell1 : mesh.link(a).cell0);
        const int32_t corridor = mesh.cellCorridor(entryCell);
        if (corridor < 0)
            continue;
        if (corridor == mesh.cellCorridor(goalCell))
            push(goalNode, cost[size_t(a)] + engine->corridorCost(corridor, point(a), kGoal, entryCell,
                                                                  goalCell, 0.0f, false));
        const vxgl::S_PATH_CORRIDOR& co = mesh.corridor(corridor);
        for (int32_t r = 0; r < co.linkRefCount; ++r) {
            const vxgl::S_PATH_LINK_REF& ref = mesh.linkRef(co.firstLinkRef + r);
            const int32_t c = ref.link;
            if (c == a || done[size_t(c)] != 0)
                continue;
            float d = FLT_MAX;
            if (a == startNode) {
                d = engine->corridorCost(corridor, kStart, point(c), startCell,
                                         (ref.side & 1) == 0 ? mesh.link(c).cell0 : mesh.link(c).cell1, 0.0f,
                                         true);
            } else {
                const int32_t i = std::min(a, c), j = std::max(a, c);
                const int32_t end =
                    i + 1 < links ? mesh.link(i + 1).firstDistance : mesh.header().linkDistances;
                for (int32_t e = mesh.link(i).firstDistance; e < end; ++e)
                    if (mesh.linkDistance(e).other == j)
                        d = mesh.linkDistance(e).distance;
            }
            if (d == FLT_MAX)
                continue;
            if (cost[size_t(a)] + d < cost[size_t(c)])
                side[size_t(c)] = ref.side & 1;
            push(c, cost[size_t(a)] + d);
        }
    }
    return cost[size_t(goalNode)];
}

void BM_HeapAStarPeer(benchmark::State& state) {
    World& w = world();
    float length = 0.0f;
    for (auto _ : state) {
        length = heapAStarLength(w);
        benchmark::DoNotOptimize(static_cast<const float&>(length));
    }
    state.counters["length"] = benchmark::Counter(double(length));
}
BENCHMARK(BM_HeapAStarPeer);

void BM_DetourPeer(benchmark::State& state) {
    World& w = world();
    if (w.query == nullptr) {
        state.SkipWithError("the Detour mesh could not be built");
        return;
    }
    dtQueryFilter filter;
    const float extents[3] = {10.0f, 10.0f, 10.0f};
    const float start[3] = {kStart.x, 0.0f, kStart.y};
    const float goal[3] = {kGoal.x, 0.0f, kGoal.y};
    dtPolyRef polys[512];
    float straight[3 * 512];
    int straightCount = 0;
    for (auto _ : state) {
        dtPolyRef startRef = 0, goalRef = 0;
        float startPoint[3], goalPoint[3];
        w.query->findNearestPoly(start, extents, &filter, &startRef, startPoint);
        w.query->findNearestPoly(goal, extents, &filter, &goalRef, goalPoint);
        int count = 0;
        w.query->findPath(startRef, goalRef, startPoint, goalPoint, &filter, polys, &count, 512);
        w.query->findStraightPath(startPoint, goalPoint, polys, count, straight, nullptr, nullptr,
                                  &straightCount, 512);
        benchmark::DoNotOptimize(straightCount);
    }
    state.counters["nodes"] = float(straightCount);
}
BENCHMARK(BM_DetourPeer);

std::vector<vxgl::S_POINT2> samplePoints() {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(0.0f, float(kSide) * kCell);
    std::vector<vxgl::S_POINT2> points(1024);
    for (auto& p : points)
        p = {coordinate(random), coordinate(random)};
    return points;
}

void BM_FindCellGrid(benchmark::State& state) {
    const vxgl::CPathMesh& mesh = world().handle->engine()->mesh();
    const std::vector<vxgl::S_POINT2> points = samplePoints();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(mesh.findCell(points[i++ & 1023], 0));
    }
}
BENCHMARK(BM_FindCellGrid);

void BM_FindCellScanPeer(benchmark::State& state) {
    const vxgl::CPathMesh& mesh = world().handle->engine()->mesh();
    const std::vector<vxgl::S_POINT2> points = samplePoints();
    size_t i = 0;
    for (auto _ : state) {
        const vxgl::S_POINT2 p = points[i++ & 1023];
        int32_t found = -1;
        for (int32_t c = 0; c < mesh.cellCount() && found < 0; ++c)
            if (mesh.isInsideCell(c, p))
                found = c;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_FindCellScanPeer);

} // namespace

BENCHMARK_MAIN();
