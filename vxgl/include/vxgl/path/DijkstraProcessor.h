// The link-graph search: Dijkstra's algorithm over the mesh's links plus a start and a goal node,
// run in steps of at most ten expansions so one search can spread over frames, then turned into a
// path of points (portal points of each corridor crossed, link points, the goal). The open nodes
// sit in a binary heap ordered by cost and then by index, so each expansion takes the same node a
// scan for the least cost (lowest index on ties) would.
#pragma once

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
    // Scratch entries per search node: the heap, each node's place in it, and the distance-table
    // entry from the node being expanded.
    static constexpr size_t kScratchPerNode = 3;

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
    // True when the search has ended.
    bool expand();
    void relax(int32_t corridor, int32_t from, int32_t to, uint8_t side);
    float callbackCost(int32_t from, int32_t to, uint8_t toSide, float base) const;
    void buildPath();
    bool addCorridorPoints(S_PATH* path, int32_t corridor, int32_t fromCell, int32_t toCell);
    // The cell of a link on a side (0 or 1), -1 for none.
    int32_t linkCell(int32_t link, int32_t side) const;
    // Lowers a node's cost; an open node enters the heap or moves up in it. A closed node keeps
    // its place outside, as the search never takes it again.
    void lowerCost(int32_t node, float cost);
    bool before(int32_t a, int32_t b) const {
        return m_nodes[a].cost < m_nodes[b].cost || (m_nodes[a].cost == m_nodes[b].cost && a < b);
    }
    void place(int32_t at, int32_t node) {
        m_heap[at] = node;
        m_heapIndex[node] = at;
    }
    // Marks (and afterwards clears) the pair entries of a link's partners for relax.
    void gatherPairs(int32_t link);
    void releasePairs(int32_t link);
    // Takes the open node that comes first, or -1 when none is left.
    int32_t popLeast();

    S_PATH_FIND_TASK* m_task = nullptr;
    CPathEngine* m_engine = nullptr;
    S_PATH_SEARCH_NODE* m_nodes = nullptr;
    int32_t m_nodeCount = 0;
    int32_t* m_heap = nullptr;
    // Each node's place in m_heap, -1 when it is not there.
    int32_t* m_heapIndex = nullptr;
    int32_t m_heapSize = 0;
    // While a node is expanded: for each of its partners the distance-table entry of the pair,
    // else -1.
    int32_t* m_pairEntry = nullptr;
};

} // namespace vxgl
