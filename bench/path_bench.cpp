// Path queries of the path engine against three peers on square grids of 20, 64 and 120 cells a
// side, from the middle of the first cell to the middle of the last; a grid of 2 x 2 shows the
// fixed cost of a search (the request, the tables' reset, the path object) against the plain
// Dijkstra's. Each row of cells is cut into corridors of at most 40 cells (a corridor holds at
// most 127 link references, so a whole row of 64 cells, with its 128 links up and down, is not
// one), and 120 is about the largest square the path data holds: its 16-bit link-reference
// offsets reach 32,767, two references a link.
//
// The peers search the same link graph the engine does (a node a link, reached through one of its
// sides and left across the corridor on the other; the start's moves and the goal's walked along
// the corridors' portals through the engine's own corridor cost, as the engine does at search
// time) and answer the same route as a list of points:
// - a plain Dijkstra over the graph's moves prepared once outside the timing, as the engine
//   prepares its own at load, with a binary heap of (cost, node) that lets stale entries lie, or
//   an indexed heap of two or four children lowered in place (and the four-child one with the
//   engine's own way of popping);
// - an A* over the same prepared moves, the straight line to the goal as its heuristic;
// - Detour on a navigation mesh of the same polygons (nearest polygons, findPath,
//   findStraightPath), its node pool as large as the mesh.
// Before any timing the engine's route must equal the Dijkstra's point for point and both the A*'s
// length. The engine settles nodes in a plain Dijkstra's order (least cost first, the lower index
// on ties, every node below the goal's cost), which its routes and its steps of ten expansions
// keep, so it takes no heuristic: the A*'s ratio is what that order costs, the Dijkstra's what each
// expansion costs. Cell lookups through the floor grid against a scan of every cell.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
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

constexpr float kCell = 100.0f;
constexpr int32_t kCorridorCells = 40;

class MallocHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG&) override {
        return std::aligned_alloc(16, (size + 15) / 16 * 16);
    }
    void free(void* pointer) override { std::free(pointer); }
    uint64_t getLargestFreeSize() override { return uint64_t(1) << 34; }
    bool isThreadSafe() override { return true; }
};

// The one heap of every grid's engine. The engines share one engine system, made with the heap the
// first engine was given and released with the last engine, so the heap must outlive every grid:
// made before main, it is destroyed after the grids. (A heap of each grid's own, destroyed with
// its grid, left the system's last release at exit to a heap already destroyed unless the first
// grid made was the last one destroyed; run with its benchmarks interleaved, the program crashed
// on the way out.)
MallocHeap g_heap;

// A side x side grid of square cells numbered block by block: the columns are cut into blocks of
// at most kCorridorCells, and each block's cells follow row by row, so every row of a block is a
// corridor of its own.
nerithpath::PathFloorInput blockGrid(int32_t side) {
    nerithpath::PathFloorInput floor;
    for (int32_t z = 0; z <= side; ++z)
        for (int32_t x = 0; x <= side; ++x)
            floor.vertices.push_back({float(x) * kCell, float(z) * kCell, 0.0f});
    for (int32_t x0 = 0; x0 < side; x0 += kCorridorCells)
        for (int32_t z = 0; z < side; ++z)
            for (int32_t x = x0; x < std::min(side, x0 + kCorridorCells); ++x) {
                const int32_t v = z * (side + 1) + x;
                floor.cells.push_back({{v, v + 1, v + side + 2, v + side + 1}, 1000.0f, -1});
            }
    return floor;
}

// One move of the prepared graph: the link reached, times two, plus the side of it lying in the
// corridor crossed, and the walked length from the corridor's distance table.
struct PeerMove {
    uint32_t target;
    float distance;
};

struct World {
    explicit World(int32_t sideCells) : side(sideCells) {
        nerithpath::PathDataInput input;
        input.floors.push_back(blockGrid(side));
        floor = input.floors[0];
        image = nerithpath::buildPathData(input);
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(image.data(), 0, image.size());
        const vxgl::S_PATH_ENGINE_PARAM param{4, 0, -1};
        handle = vxgl::CPathEngineHandle::create(&stream, &param, &g_heap, nullptr);
        if (handle == nullptr)
            return;
        start = {kCell / 2, kCell / 2};
        goal = {float(side) * kCell - kCell / 2, float(side) * kCell - kCell / 2};
        prepareMoves();
        buildDetour();
    }
    ~World() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(navMesh);
        if (handle != nullptr)
            handle->release();
    }

    // The peers' moves: list 2 l + s holds the moves from link l across the corridor of its cell
    // on side s, each other link of that corridor with a finite distance from l.
    void prepareMoves() {
        const vxgl::CPathMesh& m = handle->engine()->mesh();
        const int32_t links = m.linkCount();
        std::vector<std::map<int32_t, float>> pairs{size_t(links)};
        for (int32_t i = 0; i < links; ++i) {
            const int32_t end = i + 1 < links ? m.link(i + 1).firstDistance : m.header().linkDistances;
            for (int32_t e = m.link(i).firstDistance; e < end; ++e) {
                const vxgl::S_PATH_LINK_DISTANCE& d = m.linkDistance(e);
                pairs[size_t(i)].emplace(d.other, d.distance);
                pairs[size_t(d.other)].emplace(i, d.distance);
            }
        }
        moveStart.assign(2 * size_t(links) + 1, 0);
        for (int32_t l = 0; l < links; ++l)
            for (int32_t s = 0; s < 2; ++s) {
                moveStart[2 * size_t(l) + size_t(s)] = uint32_t(moves.size());
                const int32_t k = m.cellCorridor(s == 0 ? m.link(l).cell0 : m.link(l).cell1);
                if (k < 0)
                    continue;
                const vxgl::S_PATH_CORRIDOR& co = m.corridor(k);
                for (int32_t r = 0; r < co.linkRefCount; ++r) {
                    const vxgl::S_PATH_LINK_REF& ref = m.linkRef(co.firstLinkRef + r);
                    const auto found = pairs[size_t(l)].find(ref.link);
                    if (ref.link != l && found != pairs[size_t(l)].end() && found->second != FLT_MAX)
                        moves.push_back({uint32_t(ref.link) * 2 + (ref.side & 1u), found->second});
                }
            }
        moveStart[2 * size_t(links)] = uint32_t(moves.size());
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
        params.bmax[0] = params.bmax[2] = float(side) * kCell;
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
        query->init(navMesh, std::max(4096, mesh.cellCount() + 2));
    }

    int32_t side;
    nerithpath::PathFloorInput floor;
    std::vector<uint8_t> image;
    vxgl::CPathEngineHandle* handle = nullptr;
    vxgl::S_POINT2 start{}, goal{};
    std::vector<uint32_t> moveStart;
    std::vector<PeerMove> moves;
    dtNavMesh* navMesh = nullptr;
    dtNavMeshQuery* query = nullptr;
};

World& world(int32_t side) {
    static std::map<int32_t, std::unique_ptr<World>> worlds;
    std::unique_ptr<World>& w = worlds[side];
    if (w == nullptr)
        w = std::make_unique<World>(side);
    return *w;
}


// One open entry as one integer: the key's bits, mapped so that integer order is float order,
// above the node's index, so one compare orders by key and then by the lower index.
uint64_t openKey(float key, int32_t node) {
    uint32_t bits = 0;
    std::memcpy(&bits, &key, 4);
    bits ^= (bits >> 31) != 0 ? 0xFFFFFFFFu : 0x80000000u;
    return (uint64_t(bits) << 32) | uint32_t(node);
}

// A binary heap that takes an entry at every improvement and lets the stale ones lie until
// they come up (the caller skips a node already settled).
class LazyHeap {
public:
    void reset(size_t nodes) {
        m_heap.clear();
        m_heap.reserve(nodes * 8);
    }
    void push(uint64_t key) {
        m_heap.push_back(key);
        std::push_heap(m_heap.begin(), m_heap.end(), std::greater<>{});
    }
    int32_t pop() {
        if (m_heap.empty())
            return -1;
        std::pop_heap(m_heap.begin(), m_heap.end(), std::greater<>{});
        const int32_t node = int32_t(uint32_t(m_heap.back()));
        m_heap.pop_back();
        return node;
    }

private:
    std::vector<uint64_t> m_heap;
};

// A heap of Arity children a node holding each open node once, lowered in place. With kBottomUp
// a pop walks the hole down to a leaf through the least children and lets the last entry climb
// from there (with four children chosen without branches), as the engine's heap pops.
template <int Arity, bool kBottomUp = false> class IndexedHeap {
public:
    void reset(size_t nodes) {
        m_heap.resize(nodes);
        m_at.assign(nodes, -1);
        m_size = 0;
    }
    void push(uint64_t key) {
        const int32_t node = int32_t(uint32_t(key));
        int32_t at = m_at[size_t(node)];
        if (at < 0)
            at = m_size++;
        while (at > 0) {
            const int32_t parent = (at - 1) / Arity;
            if (m_heap[size_t(parent)] <= key)
                break;
            place(at, m_heap[size_t(parent)]);
            at = parent;
        }
        place(at, key);
    }
    int32_t pop() {
        if (m_size == 0)
            return -1;
        const int32_t least = int32_t(uint32_t(m_heap[0]));
        m_at[size_t(least)] = -1;
        const uint64_t last = m_heap[size_t(--m_size)];
        if (m_size == 0)
            return least;
        int32_t at = 0;
        if constexpr (kBottomUp) {
            for (;;) {
                const int32_t first = Arity * at + 1;
                int32_t best = first;
                if (Arity == 4 && first + 4 <= m_size) {
                    const uint64_t* c = m_heap.data() + first;
                    const bool right01 = c[1] < c[0];
                    const uint64_t least01 = right01 ? c[1] : c[0];
                    const bool right23 = c[3] < c[2];
                    const uint64_t least23 = right23 ? c[3] : c[2];
                    best += least23 < least01 ? 2 + int32_t(right23) : int32_t(right01);
                } else {
                    if (first >= m_size)
                        break;
                    for (int32_t c = first + 1; c < std::min(first + Arity, m_size); ++c)
                        if (m_heap[size_t(c)] < m_heap[size_t(best)])
                            best = c;
                }
                place(at, m_heap[size_t(best)]);
                at = best;
            }
            while (at > 0) {
                const int32_t parent = (at - 1) / Arity;
                if (m_heap[size_t(parent)] <= last)
                    break;
                place(at, m_heap[size_t(parent)]);
                at = parent;
            }
            place(at, last);
            return least;
        }
        for (;;) {
            const int32_t first = Arity * at + 1;
            if (first >= m_size)
                break;
            int32_t best = first;
            for (int32_t c = first + 1; c < std::min(first + Arity, m_size); ++c)
                if (m_heap[size_t(c)] < m_heap[size_t(best)])
                    best = c;
            if (m_heap[size_t(best)] >= last)
                break;
            place(at, m_heap[size_t(best)]);
            at = best;
        }
        place(at, last);
        return least;
    }

private:
    void place(int32_t at, uint64_t key) {
        m_heap[size_t(at)] = key;
        m_at[size_t(uint32_t(key))] = at;
    }
    std::vector<uint64_t> m_heap;
    std::vector<int32_t> m_at;
    int32_t m_size = 0;
};

// The peers' search: Dijkstra, or A* with the straight line to the goal added to each key. Its
// storage is made once and reused, as the engine's node table is; a run resets it and leaves the
// route's points, start first, in route.
template <bool kAStar, typename Queue> class PeerSearch {
public:
    explicit PeerSearch(World& w)
        : m_w(w), m_mesh(w.handle->engine()->mesh()), m_links(m_mesh.linkCount()),
          m_cost(size_t(m_links) + 2), m_previous(size_t(m_links) + 2), m_side(size_t(m_links) + 2),
          m_done(size_t(m_links) + 2) {
        route.reserve(1024);
    }

    // The route's length, FLT_MAX when the goal is not reached.
    float run() {
        const vxgl::CPathEngine& engine = *m_w.handle->engine();
        const int32_t startNode = m_links, goalNode = m_links + 1;
        std::fill(m_cost.begin(), m_cost.end(), FLT_MAX);
        std::fill(m_previous.begin(), m_previous.end(), -1);
        std::fill(m_side.begin(), m_side.end(), uint8_t(255));
        std::fill(m_done.begin(), m_done.end(), uint8_t(0));
        m_open.reset(size_t(m_links) + 2);
        route.clear();
        m_startCell = m_mesh.findCell(m_w.start, 0);
        m_goalCell = m_mesh.findCell(m_w.goal, 0);
        if (m_startCell < 0 || m_goalCell < 0)
            return FLT_MAX;
        const int32_t goalCorridor = m_mesh.cellCorridor(m_goalCell);
        offer(startNode, 0.0f, -1, 255);
        for (;;) {
            const int32_t a = m_open.pop();
            if (a < 0)
                break;
            ++pops;
            if (m_done[size_t(a)] != 0)
                continue;
            m_done[size_t(a)] = 1;
            if (a == goalNode)
                break;
            const int32_t entryCell = a == startNode ? m_startCell : cellOf(a, 1 - m_side[size_t(a)]);
            const int32_t corridor = m_mesh.cellCorridor(entryCell);
            if (corridor < 0)
                continue;
            const float cost = m_cost[size_t(a)];
            const vxgl::S_POINT2 entry = point(a);
            if (corridor == goalCorridor) {
                const float d =
                    engine.corridorCost(corridor, entry, m_w.goal, entryCell, m_goalCell, 0.0f, false);
                if (d != FLT_MAX && cost + d < m_cost[size_t(goalNode)])
                    offer(goalNode, cost + d, a, 255);
            }
            if (a == startNode) {
                const vxgl::S_PATH_CORRIDOR& co = m_mesh.corridor(corridor);
                for (int32_t r = 0; r < co.linkRefCount; ++r) {
                    const vxgl::S_PATH_LINK_REF& ref = m_mesh.linkRef(co.firstLinkRef + r);
                    const int32_t c = ref.link, s = ref.side & 1;
                    const float d = engine.corridorCost(corridor, m_w.start, point(c), m_startCell,
                                                        cellOf(c, s), 0.0f, true);
                    if (d != FLT_MAX && cost + d < m_cost[size_t(c)])
                        offer(c, cost + d, a, uint8_t(s));
                }
                continue;
            }
            const size_t list = 2 * size_t(a) + size_t(1 - m_side[size_t(a)]);
            const PeerMove* move = m_w.moves.data() + m_w.moveStart[list];
            const PeerMove* end = m_w.moves.data() + m_w.moveStart[list + 1];
            for (; move != end; ++move) {
                const uint32_t c = move->target >> 1;
                const float total = cost + move->distance;
                if (total < m_cost[c])
                    offer(int32_t(c), total, a, uint8_t(move->target & 1));
            }
        }
        if (m_done[size_t(goalNode)] == 0)
            return FLT_MAX;
        writeRoute();
        return m_cost[size_t(goalNode)];
    }

    std::vector<vxgl::S_POINT2> route;
    int64_t pushes = 0, pops = 0;

private:
    int32_t cellOf(int32_t link, int32_t s) const {
        return s == 0 ? m_mesh.link(link).cell0 : m_mesh.link(link).cell1;
    }
    vxgl::S_POINT2 point(int32_t node) const {
        return node == m_links       ? m_w.start
               : node == m_links + 1 ? m_w.goal
                                     : vxgl::S_POINT2{m_mesh.link(node).x, m_mesh.link(node).y};
    }
    void offer(int32_t node, float cost, int32_t from, uint8_t side) {
        m_cost[size_t(node)] = cost;
        m_previous[size_t(node)] = from;
        m_side[size_t(node)] = side;
        float key = cost;
        if constexpr (kAStar)
            key += vxgl::pathgeom::distance(point(node), m_w.goal);
        ++pushes;
        m_open.push(openKey(key, node));
    }
    // From the goal back to the start: each node's point after the portal points of the
    // corridor crossed to reach the next one, then turned to run from the start.
    void writeRoute() {
        route.push_back(m_w.goal);
        for (int32_t x = m_links + 1; m_previous[size_t(x)] != -1;) {
            const int32_t y = m_previous[size_t(x)];
            const int32_t c = x == m_links + 1 ? m_goalCell : cellOf(x, m_side[size_t(x)]);
            const int32_t f = y == m_links ? m_startCell : cellOf(y, 1 - m_side[size_t(y)]);
            const int32_t k = m_mesh.cellCorridor(c);
            const int32_t first = m_mesh.corridor(k).firstCell;
            for (int32_t i = c; i < f; ++i)
                route.push_back(m_mesh.portalPoint(k, i - first));
            for (int32_t i = c; i > f; --i)
                route.push_back(m_mesh.portalPoint(k, i - first - 1));
            route.push_back(point(y));
            x = y;
        }
        std::reverse(route.begin(), route.end());
    }

    World& m_w;
    const vxgl::CPathMesh& m_mesh;
    int32_t m_links;
    int32_t m_startCell = -1, m_goalCell = -1;
    std::vector<float> m_cost;
    std::vector<int32_t> m_previous;
    std::vector<uint8_t> m_side, m_done;
    Queue m_open;
};

std::vector<vxgl::S_POINT2> routeOf(const vxgl::CPathTracker& tracker) {
    std::vector<vxgl::S_POINT2> points;
    if (tracker.getPath() != nullptr)
        for (const vxgl::S_PATH_NODE* n = tracker.getPath()->first; n != nullptr; n = n->next)
            points.push_back({n->x, n->y});
    return points;
}

bool samePoints(const std::vector<vxgl::S_POINT2>& a, const std::vector<vxgl::S_POINT2>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y)
            return false;
    return true;
}

World* readyWorld(benchmark::State& state) {
    World& w = world(int32_t(state.range(0)));
    if (w.handle == nullptr) {
        state.SkipWithError("the path data could not be loaded");
        return nullptr;
    }
    return &w;
}

void BM_EngineFindPath(benchmark::State& state) {
    World* w = readyWorld(state);
    if (w == nullptr)
        return;
    vxgl::CPathTracker tracker;
    PeerSearch<false, IndexedHeap<2>> dijkstra(*w);
    // The engine's route must be the plain Dijkstra's, point for point, before either is timed.
    if (!w->handle->findPath(&tracker, w->start, 0, w->goal, 0) ||
        std::fabs(tracker.pathLength() - dijkstra.run()) > 1e-3f * tracker.pathLength() ||
        !samePoints(routeOf(tracker), dijkstra.route)) {
        state.SkipWithError("the engine's route differs from the plain Dijkstra's");
        return;
    }
    for (auto _ : state) {
        const bool found = w->handle->findPath(&tracker, w->start, 0, w->goal, 0);
        benchmark::DoNotOptimize(found);
    }
    state.counters["nodes"] = float(tracker.nodeCount());
    state.counters["length"] = benchmark::Counter(double(tracker.pathLength()));
}
BENCHMARK(BM_EngineFindPath)->Arg(2)->Arg(20)->Arg(64)->Arg(120);

template <bool kAStar, typename Queue> void peerBench(benchmark::State& state) {
    World* w = readyWorld(state);
    if (w == nullptr)
        return;
    PeerSearch<kAStar, Queue> search(*w);
    vxgl::CPathTracker tracker;
    if (!w->handle->findPath(&tracker, w->start, 0, w->goal, 0) ||
        std::fabs(tracker.pathLength() - search.run()) > 1e-3f * tracker.pathLength()) {
        state.SkipWithError("the peer's route differs in length from the engine's");
        return;
    }
    search.pushes = search.pops = 0;
    float length = 0.0f;
    for (auto _ : state) {
        length = search.run();
        benchmark::DoNotOptimize(static_cast<const float&>(length));
        benchmark::DoNotOptimize(search.route.data());
    }
    state.counters["nodes"] = float(search.route.size());
    state.counters["pushes"] = benchmark::Counter(double(search.pushes), benchmark::Counter::kAvgIterations);
    state.counters["pops"] = benchmark::Counter(double(search.pops), benchmark::Counter::kAvgIterations);
    state.counters["length"] = benchmark::Counter(double(length));
}

void BM_DijkstraLazyPeer(benchmark::State& state) { peerBench<false, LazyHeap>(state); }
BENCHMARK(BM_DijkstraLazyPeer)->Arg(20)->Arg(64)->Arg(120);
void BM_Dijkstra2Peer(benchmark::State& state) { peerBench<false, IndexedHeap<2>>(state); }
BENCHMARK(BM_Dijkstra2Peer)->Arg(20)->Arg(64)->Arg(120);
void BM_Dijkstra4Peer(benchmark::State& state) { peerBench<false, IndexedHeap<4>>(state); }
BENCHMARK(BM_Dijkstra4Peer)->Arg(2)->Arg(20)->Arg(64)->Arg(120);
void BM_Dijkstra4BottomUpPeer(benchmark::State& state) { peerBench<false, IndexedHeap<4, true>>(state); }
BENCHMARK(BM_Dijkstra4BottomUpPeer)->Arg(20)->Arg(64)->Arg(120);
void BM_AStarLazyPeer(benchmark::State& state) { peerBench<true, LazyHeap>(state); }
BENCHMARK(BM_AStarLazyPeer)->Arg(20)->Arg(64)->Arg(120);
void BM_AStar2Peer(benchmark::State& state) { peerBench<true, IndexedHeap<2>>(state); }
BENCHMARK(BM_AStar2Peer)->Arg(20)->Arg(64)->Arg(120);

void BM_DetourPeer(benchmark::State& state) {
    World* w = readyWorld(state);
    if (w == nullptr)
        return;
    if (w->query == nullptr) {
        state.SkipWithError("the Detour mesh could not be built");
        return;
    }
    dtQueryFilter filter;
    const float extents[3] = {10.0f, 10.0f, 10.0f};
    const float start[3] = {w->start.x, 0.0f, w->start.y};
    const float goal[3] = {w->goal.x, 0.0f, w->goal.y};
    std::vector<dtPolyRef> polys(4096);
    std::vector<float> straight(3 * 4096);
    int straightCount = 0;
    auto query = [&] {
        dtPolyRef startRef = 0, goalRef = 0;
        float startPoint[3], goalPoint[3];
        w->query->findNearestPoly(start, extents, &filter, &startRef, startPoint);
        w->query->findNearestPoly(goal, extents, &filter, &goalRef, goalPoint);
        int count = 0;
        const dtStatus found =
            w->query->findPath(startRef, goalRef, startPoint, goalPoint, &filter, polys.data(), &count, 4096);
        const dtStatus pulled = w->query->findStraightPath(startPoint, goalPoint, polys.data(), count, straight.data(),
                                                           nullptr, nullptr, &straightCount, 4096);
        return dtStatusSucceed(found) && dtStatusSucceed(pulled) && count > 0 && polys[size_t(count - 1)] == goalRef;
    };
    // Its route must reach the goal's polygon and end at the goal before it is timed.
    if (!query() || straightCount < 2 || std::fabs(straight[size_t(3 * straightCount - 3)] - goal[0]) > 1e-3f ||
        std::fabs(straight[size_t(3 * straightCount - 1)] - goal[2]) > 1e-3f) {
        state.SkipWithError("Detour's route does not reach the goal");
        return;
    }
    for (auto _ : state) {
        const bool reached = query();
        benchmark::DoNotOptimize(reached);
        benchmark::DoNotOptimize(straightCount);
    }
    state.counters["nodes"] = float(straightCount);
}
BENCHMARK(BM_DetourPeer)->Arg(20)->Arg(64)->Arg(120);

std::vector<vxgl::S_POINT2> samplePoints() {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(0.0f, 20.0f * kCell);
    std::vector<vxgl::S_POINT2> points(1024);
    for (auto& p : points)
        p = {coordinate(random), coordinate(random)};
    return points;
}

void BM_FindCellGrid(benchmark::State& state) {
    const vxgl::CPathMesh& mesh = world(20).handle->engine()->mesh();
    const std::vector<vxgl::S_POINT2> points = samplePoints();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(mesh.findCell(points[i++ & 1023], 0));
    }
}
BENCHMARK(BM_FindCellGrid);

void BM_FindCellScanPeer(benchmark::State& state) {
    const vxgl::CPathMesh& mesh = world(20).handle->engine()->mesh();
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
