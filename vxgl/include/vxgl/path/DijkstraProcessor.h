// The link-graph search: Dijkstra's algorithm over the mesh's links plus a start and a goal node,
// run in steps of at most ten expansions so one search can spread over frames, then turned into a
// path of points (portal points of each corridor crossed, link points, the goal). The open nodes
// sit in a heap of four children an entry, of (cost, node) entries ordered by cost and then by
// index, so each expansion takes the same node a scan for the least cost (lowest index on ties)
// would. An expansion reads the expanded link's moves into its corridor from one contiguous list.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "vxgl/path/PathGeometry.h"
#include "vxgl/path/PathTypes.h"

namespace vxgl {

template <typename Task> class CTaskProcessor {
public:
    virtual ~CTaskProcessor() = default;
    virtual void begin(Task*) {}
    virtual void step() {}
};

class CDijkstraProcessor final : public CTaskProcessor<S_PATH_FIND_TASK> {
public:
    static constexpr int32_t kExpansionsPerStep = 10;
    static constexpr uint8_t kNoSide = 255;
    // Scratch entries per search node: the heap (two each), each node's place in it and its key
    // (its cost while open, FLT_MAX before it is reached, -infinity once settled).
    static constexpr size_t kScratchPerNode = 4;
    // Children of each heap entry: a search lowers open nodes far more often than it takes one,
    // and a wider heap makes the lowering's climb shorter.
    static constexpr int32_t kHeapArity = 4;
    // Heaps of at most this many entries sink a take's last entry from the top; deeper ones send
    // the hole to the bottom row first, as the last entry then rarely climbs far.
    static constexpr int32_t kTopDownHeap = 256;

    // scratch holds kScratchPerNode * nodeCount entries.
    void attach(CPathEngine* engine, S_PATH_SEARCH_NODE* nodes, int32_t nodeCount, int32_t* scratch);
    void reset() { m_task = nullptr; }

    // Fills the request; false when the start or the goal lies in no cell of its floor.
    bool prepare(S_PATH_FIND_TASK& task, CPathTracker* holder, S_POINT2 start, int32_t startFloor,
                 S_POINT2 goal, int32_t goalFloor) const;
    void begin(S_PATH_FIND_TASK* task) override;
    void step() override;
    // Steps until the request is finished; true when the goal was reached.
    bool runToEnd();
    S_PATH_FIND_TASK* task() const { return m_task; }
    const S_PATH_SEARCH_NODE* nodes() const { return m_nodes; }

private:
    // One open node as one integer: its cost's bits, mapped so that integer order is float order,
    // above its index. One compare then orders by cost and then by index. Costs here are never
    // NaN (a NaN sum improves nothing) and never -0 (sums from the start's +0 cannot give it).
    struct S_OPEN_ENTRY {
        uint64_t key;
        int32_t node() const { return int32_t(uint32_t(key)); }
    };
    static S_OPEN_ENTRY openEntry(float cost, int32_t node) {
        uint32_t bits = std::bit_cast<uint32_t>(cost);
        bits ^= (bits >> 31) != 0 ? 0xFFFFFFFFu : 0x80000000u;
        return {(uint64_t(bits) << 32) | uint32_t(node)};
    }

    // One expansion; true when the search has ended.
    bool expand();
    // Up to count expansions, the same ones count calls of expand() would make; true when the
    // search has ended.
    bool expandUpTo(int32_t count);
    // Steps 3 to 5 of an expansion for a node just settled that is not the goal: the corridor it
    // crosses, the goal when it lies there, and the moves into it.
    void expandFrom(int32_t a);
    // Step 4 of an expansion of node a, whose corridor holds the goal: offers the goal the cost of
    // crossing to it (cellSide: the side of a's link the corridor lies on, for a link).
    void offerGoal(int32_t a, int32_t corridor, int32_t cellSide);
    // The moves of an expanded link across the corridor of its cell on cellSide.
    void relaxMoves(int32_t corridor, int32_t from, int32_t cellSide);
    // Offers `to` the cost of `from` plus the base cost d of the move (FLT_MAX: blocked).
    void relax(int32_t corridor, int32_t from, int32_t to, uint8_t side, float d);
    // The base cost of a move between two links from their distance-table entry: FLT_MAX when the
    // holder does not fit the pair's clearance.
    float pairCost(float distance, float clearance) const;
    float callbackCost(int32_t from, int32_t to, uint8_t toSide, float base) const;
    void buildPath();
    bool addCorridorPoints(S_PATH* path, int32_t corridor, int32_t fromCell, int32_t toCell);
    // The cell of a link on a side (0 or 1), -1 for none.
    int32_t linkCell(int32_t link, int32_t side) const;
    // Lowers a node's cost; an open node enters the heap or moves up in it. A closed node keeps
    // its place outside, as the search never takes it again.
    void lowerCost(int32_t node, float cost);
    // The same for a node known to be open: its key and its place in the heap.
    void lowerOpen(int32_t node, float cost);
    // Enters a node into the heap of size entries, or moves it up, for its lowered cost; the
    // tables are given, so a loop lowering many nodes can hold them in locals.
    static void liftEntry(S_OPEN_ENTRY* heap, int32_t* heapIndex, int32_t& size, int32_t node, float cost);
    // Gives an open node a cheaper route: from `from`, entered through `side`.
    void improve(int32_t to, int32_t from, uint8_t side, float cost, float distance);
    static bool before(const S_OPEN_ENTRY& a, const S_OPEN_ENTRY& b) { return a.key < b.key; }
    // Takes the open node that comes first, or -1 when none is left.
    int32_t popLeast();
    // The same over given tables, for a loop that holds them in locals.
    static int32_t takeLeast(S_OPEN_ENTRY* heap, int32_t* heapIndex, int32_t& heapSize);

    S_PATH_FIND_TASK* m_task = nullptr;
    CPathEngine* m_engine = nullptr;
    S_PATH_SEARCH_NODE* m_nodes = nullptr;
    int32_t m_nodeCount = 0;
    S_OPEN_ENTRY* m_heap = nullptr;
    // Each node's place in m_heap, -1 when it is not there. The keys are a table of their own:
    // the move loop reads one for every move, and a dense table of them keeps more in the cache.
    int32_t* m_heapIndex = nullptr;
    float* m_key = nullptr;
    // The corridor of the request's goal cell, -1 for none.
    int32_t m_goalCorridor = -1;
    int32_t m_heapSize = 0;
};

} // namespace vxgl
