// The path engine: finds walking routes over a navigation mesh read from a path data file. It owns
// everything inside one memory block: the mesh views, the per-cell obstacle lists, the per-link
// states, two search processors (synchronous and queued), a request queue and a fragment allocator
// for paths, requests and obstacles. Callers hold it through a CPathEngineHandle; path trackers
// are the holders of requests and paths.
//
// Calls into one engine are serialised by the engine's own lock, so field jobs on several workers
// may request, step and update without a lock of their own.
#pragma once

#include <cstdint>
#include <mutex>

#include "vxgl/file/Stream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/path/DijkstraProcessor.h"
#include "vxgl/path/FragmentAllocator.h"
#include "vxgl/path/PathMesh.h"
#include "vxgl/path/PathObstacle.h"
#include "vxgl/path/PathTypes.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class CPathEngineHandle;

struct S_PATH_ENGINE_PARAM {
    int32_t maxPaths = 1;
    int32_t maxObstacles = 0;
    // Below 1: the default work-area rule.
    int32_t memorySize = -1;
};

// Four lists, one per priority; list 3 runs newest first, the others oldest first.
class CPathTaskQueue {
public:
    void clear();
    void enqueue(S_PATH_FIND_TASK* task, uint8_t priority);
    S_PATH_FIND_TASK* nextTask() const;
    void setPriority(S_PATH_FIND_TASK* task, uint8_t priority);
    void remove(S_PATH_FIND_TASK* task);
    S_PATH_FIND_TASK* findByHolder(const CPathTracker* holder) const;
    int32_t count() const { return m_count; }
    S_PATH_FIND_TASK*& current() { return m_current; }

private:
    S_PATH_FIND_TASK* m_heads[4] = {};
    S_PATH_FIND_TASK* m_tails[4] = {};
    int32_t m_count = 0;
    S_PATH_FIND_TASK* m_current = nullptr;
};

// One entry of a link's partner list: another link of a shared corridor and the distance-table
// entry of the pair, the first stored under the lower link of the two.
struct S_LINK_PARTNER {
    int32_t link;
    int32_t entry;
};

// One move of the search from a link across the corridor of one of its cells: the link reached
// and the pair's distance. A link's moves into one corridor sit together in the corridor's
// link-reference order, so an expansion reads them in a single pass. The side of each reached link
// lying in that corridor, and the pairs' clearances, lie in lists of their own beside the moves:
// the side is read only when a move improves its link, the clearance only when the holder is
// wider than the narrowest of the list.
struct S_LINK_MOVE {
    int32_t to;
    float distance;
};
static_assert(sizeof(S_LINK_MOVE) == 8);

// The same moves of one list again, ordered by the link reached (moves to one link keep their
// order) and cut into runs of links numbered one after another: a run's keys then lie side by
// side in the search's key table, and the moves that improve nothing are found four at a time.
// The run's distances and sides follow each other in tables of their own, list by list.
struct S_MOVE_RUN {
    int32_t firstTo;
    int32_t count;
};
static_assert(sizeof(S_MOVE_RUN) == 8);

struct S_LINK_STATE {
    uint8_t closed;
    uint8_t oneWay;
    uint8_t allowedSide;
    uint8_t unused;
};

// One obstacle-aware step. Results: 1 no step, 2 at the end, 3 warp, 4 free move, 5 move with
// obstacles, -2 blocked.
struct S_PATH_STEP {
    int32_t result;
    S_POINT2 out;
    S_PATH_NODE* outNode;
    const S_POINT2* position;
    S_PATH_NODE* node;
    float distance;
    float radius;
    uint8_t detour;
    uint8_t graph;
};

struct S_DETOUR_POINT {
    int32_t previous;
    int32_t next;
    float x;
    float y;
};

class CPathEngine final : public CResource {
public:
    static constexpr uint64_t kHeaderBytes = 2000;
    static constexpr int16_t kAllocCategory = 23;
    static constexpr int32_t kDetourPoints = 32;

    // The handle, or null: short read, bad data, a failed allocation, a grant too small or a block
    // larger than the allocator's largest free block. A null allocator takes the engine system's.
    static CPathEngineHandle* create(IInputStream* stream, const S_PATH_ENGINE_PARAM* param,
                                     IMemoryAllocator* allocator);
    void destroySelf() override;

    std::recursive_mutex& lock() { return m_lock; }
    const CPathMesh& mesh() const { return m_mesh; }
    CFragmentAllocator& fragments() { return m_fragments; }
    uint32_t workSize() const { return m_workSize; }

    // Advances queued searches for up to budgetSeconds; answers the seconds spent.
    float update(float budgetSeconds);
    int32_t findCell(S_POINT2 p, int32_t floor, float* height);

    // ---- requests and paths ----
    bool requestPath(CPathTracker* holder, S_POINT2 start, int32_t startFloor, S_POINT2 goal,
                     int32_t goalFloor, int32_t priority);
    bool findPath(CPathTracker* holder, S_POINT2 start, int32_t startFloor, S_POINT2 goal, int32_t goalFloor);
    bool makeStraightPath(CPathTracker* holder, S_POINT2 start, S_POINT2 goal, int32_t floor);
    bool retargetPath(CPathTracker* holder, S_POINT2 goal, int32_t floor);
    // Drops a queued request of the holder without completing it (the holder becomes ready).
    void cancelRequests(CPathTracker* holder);
    int32_t queuedCount() const { return m_queue.count(); }
    // Called with the engine's lock held (by its own calls); releasePath takes the lock itself.
    S_PATH* createPath();
    void releasePath(S_PATH* path);
    bool prependNode(S_PATH* path, S_POINT2 p, int32_t floor, int32_t cell, int32_t link);
    bool appendNode(S_PATH* path, S_POINT2 p, int32_t floor, int32_t cell, int32_t link);
    // Gives the holder a new path, releasing its old one.
    void attachPath(CPathTracker* holder, S_PATH* path);

    // ---- link states ----
    bool isLinkOpen(int32_t link) const;
    bool setLinkOpen(int32_t link, bool open);
    uint8_t getLinkOneWay(int32_t link, uint8_t* side) const;
    bool setLinkOneWay(int32_t link, bool oneWay, uint8_t side);
    bool isLinkPassable(int32_t link, int32_t side) const;
    bool isLinkPassableFromCell(int32_t link, int32_t cell) const;
    S_CELL_OBSTACLES* cellObstacles(int32_t cell) const;

    // ---- settings ----
    bool setRestrictionCircle(S_POINT2 centre, float radius);
    void clearRestrictionCircle();
    bool hasRestrictionCircle() const { return m_restrictionRadius > 0.0f; }
    const float* restrictionCentre() const { return m_restrictionCentre; }
    float restrictionRadius() const { return m_restrictionRadius; }
    void setCostCallback(PathCostCallback callback) { m_costCallback = callback; }
    PathCostCallback costCallback() const { return m_costCallback; }
    void setCostOnWarps(bool flag) { m_costOnWarps = flag ? 1 : 0; }
    bool costOnWarps() const { return m_costOnWarps != 0; }
    void setWideClearance(bool flag) { m_wideClearance = flag ? 1 : 0; }
    bool wideClearance() const { return m_wideClearance != 0; }

    // ---- mesh forwards ----
    bool clipSegment(S_POINT2& out, S_POINT2 p, S_POINT2 q, int32_t floor, float radius);
    // The mesh's segment and nearest-point queries; the nearest-point ones snap onto a cell.
    bool isSegmentConnected(S_POINT2 p, S_POINT2 q, int32_t floor) const {
        return m_mesh.isSegmentConnected(p, q, floor);
    }
    bool walkSegment(S_POINT2 p, S_POINT2 q, int32_t floor, float radius) const {
        return m_mesh.walkSegment(p, q, floor, radius, nullptr);
    }
    bool walkSegmentCached(S_POINT2 p, S_POINT2 q, int32_t floor, float radius, int32_t* startCell,
                           int32_t* endCell) const {
        return m_mesh.walkSegmentCached(p, q, floor, radius, startCell, endCell, nullptr);
    }
    int32_t findNearestReachablePoint(S_POINT2& out, S_POINT2 p, S_POINT2 q, int32_t floor) const {
        return m_mesh.nearestReachablePoint(out, p, q, floor, true);
    }
    int32_t ringSearch(S_POINT2& out, S_POINT2 centre, int32_t floor, float angle) const {
        return m_mesh.ringSearch(out, centre, floor, angle, true);
    }
    // Length of the corridor crossing from entry to exit, or FLT_MAX when blocked.
    float corridorCost(int32_t corridor, S_POINT2 entry, S_POINT2 exit, int32_t entryCell, int32_t exitCell,
                       float radius, bool finalPortal) const;

    // ---- obstacles ----
    S_BASE_OBSTACLE* createCircleObstacle(float radius);
    S_BASE_OBSTACLE* createPolygonObstacle(const S_POINT2* corners, int32_t count);
    void destroyObstacle(S_BASE_OBSTACLE* obstacle);
    void detachAllObstacles();
    void moveObstacle(S_BASE_OBSTACLE* obstacle, S_POINT2 position, int32_t floor, float angle);
    void moveObstacleByDirection(S_BASE_OBSTACLE* obstacle, S_POINT2 position, int32_t floor,
                                 S_POINT2 direction);
    int32_t getObstacleShape(const S_BASE_OBSTACLE* obstacle, float* radius, int32_t* count,
                             S_POINT2* corners) const;
    bool getObstacleTransform(const S_BASE_OBSTACLE* obstacle, S_POINT2* position, int32_t* floor,
                              S_POINT2* rotation) const;
    bool isPointBlocked(S_POINT2 p, int32_t floor, float r, const S_BASE_OBSTACLE* obstacle);
    bool isSegmentBlocked(S_POINT2 p, S_POINT2 q, int32_t floor, float r, const S_BASE_OBSTACLE* obstacle);
    int32_t obstaclesAtPoint(S_POINT2 p, float r, const S_CELL_OBSTACLES* list, S_BASE_OBSTACLE** out) const;
    int32_t obstaclesOnSegment(const S_SEGMENT2& s, float r, const S_CELL_OBSTACLES* list,
                               S_BASE_OBSTACLE** out) const;
    void forEachObstacleEdge(const S_BASE_OBSTACLE* obstacle, void (*callback)(S_POINT2, S_POINT2, void*),
                             void* user) const;
    S_BASE_OBSTACLE* firstObstacle() const { return m_obstacles; }

    // ---- obstacle-aware step ----
    static void stepAvoiding(CPathEngine* engine, S_PATH_STEP& step);
    bool pushOutOfObstacles(S_POINT2& point, S_POINT2 direction, int32_t floor, float r,
                            const S_CELL_OBSTACLES* list, S_BASE_OBSTACLE** scratch) const;

    IMemoryAllocator* allocator() const { return m_allocator; }
    // The partners of a link in the distance table (each other link once), and their count.
    const S_LINK_PARTNER* linkPartners(int32_t link, int32_t& count) const {
        count = m_partnerStart[link + 1] - m_partnerStart[link];
        return m_partners + m_partnerStart[link];
    }
    // The distance-table entry of a link and one of its partners, -1 for none.
    int32_t pairEntry(int32_t link, int32_t other) const;
    // The moves from a link across the corridor of its cell on cellSide (0 or 1): links of that
    // corridor other than this one and with a distance below FLT_MAX from it. Empty when that
    // cell lies in no corridor.
    const S_LINK_MOVE* linkMoves(int32_t link, int32_t cellSide, const S_LINK_MOVE*& end) const {
        const int32_t list = 2 * link + cellSide;
        end = m_moves + m_moveStart[list + 1];
        return m_moves + m_moveStart[list];
    }
    // The corridor the moves of a list cross (that of the link's cell on cellSide), -1 for none.
    int32_t listCorridor(int32_t link, int32_t cellSide) const { return m_listCorridors[2 * link + cellSide]; }
    // The side of its link a move enters through; the clearance of a move's pair, and the least
    // clearance of the moves of one list.
    uint8_t moveSide(const S_LINK_MOVE* move) const { return m_moveSides[move - m_moves]; }
    float moveClearance(const S_LINK_MOVE* move) const { return m_moveClearances[move - m_moves]; }
    float listClearance(int32_t link, int32_t cellSide) const { return m_listClearances[2 * link + cellSide]; }
    // The move lists' tables at once, for a loop that reads them on every expansion.
    struct S_MOVE_TABLES {
        const int32_t* moveStart;
        const int32_t* listCorridors;
        const float* listClearances;
        const S_LINK_MOVE* moves;
        const uint8_t* moveSides;
        // The lists again as runs (runStart: two lists per link, then the end); each list's
        // run distances and sides start at its moveStart.
        const int32_t* runStart;
        const S_MOVE_RUN* runs;
        const float* runDistances;
        const uint8_t* runSides;
    };
    S_MOVE_TABLES moveTables() const {
        return {m_moveStart, m_listCorridors, m_listClearances, m_moves,
                m_moveSides, m_runStart,      m_runs,           m_runDistances, m_runSides};
    }
    const S_LINK_STATE* linkStates() const { return m_linkStates; }
    // One link's state record; null for an index that names no link.
    const S_LINK_STATE* linkState(int32_t link) const { return m_mesh.isLink(link) ? &m_linkStates[link] : nullptr; }
    // How many links are closed or one-way at this moment; while none is, no move is refused for
    // its link's state.
    int32_t restrictedLinkCount() const { return m_restrictedLinks; }

private:
    CPathEngine() = default;
    ~CPathEngine() override;
    bool initialise(uint8_t* block, uint64_t blockSize);
    // Build the link partner lists with the search scratch, and the move lists, in pieces of the
    // engine's block.
    bool buildSearchBlock(uint8_t* block);
    bool buildMoveLists(uint8_t* block, uint64_t blockBytes);
    void linkObstacle(S_BASE_OBSTACLE* obstacle);
    void registerObstacle(S_BASE_OBSTACLE* obstacle);
    void unregisterObstacle(S_BASE_OBSTACLE* obstacle);
    void stepAvoidingLocked(S_PATH_STEP& step);
    bool buildDetour(int32_t side, S_PATH_STEP& step, S_POINT2 target, const S_CELL_OBSTACLES* list,
                     S_BASE_OBSTACLE** scratch, float& lineLength);

    // The field's character jobs step their trackers on several workers at once, so calls into
    // one engine do overlap here and the engine serialises them itself. Recursive: the public
    // calls nest (a retarget searches, a straight path clears the tracker's old path).
    std::recursive_mutex m_lock;
    IMemoryAllocator* m_allocator = nullptr;
    void* m_data = nullptr;
    // Built at creation in the engine's work area: the link partner lists (start offsets, then
    // entries) and the two processors' search scratch (open list and partner entries).
    const int32_t* m_partnerStart = nullptr;
    const S_LINK_PARTNER* m_partners = nullptr;
    int32_t* m_searchScratch = nullptr;
    // The move lists, after them: starts (two lists per link, then the end), the lists' corridors
    // and least clearances, the moves, then the moves' clearances and sides.
    const int32_t* m_moveStart = nullptr;
    const int32_t* m_listCorridors = nullptr;
    const float* m_listClearances = nullptr;
    const S_LINK_MOVE* m_moves = nullptr;
    const float* m_moveClearances = nullptr;
    const uint8_t* m_moveSides = nullptr;
    // Then the lists as runs: their starts, the runs, the distances and the sides in run order.
    const int32_t* m_runStart = nullptr;
    const S_MOVE_RUN* m_runs = nullptr;
    const float* m_runDistances = nullptr;
    const uint8_t* m_runSides = nullptr;
    CPathMesh m_mesh;
    CPathTaskQueue m_queue;
    CFragmentAllocator m_fragments;
    CDijkstraProcessor m_syncProcessor;
    CDijkstraProcessor m_asyncProcessor;
    S_DETOUR_POINT m_detour[2][kDetourPoints] = {};
    int32_t m_detourCount[2] = {};
    S_BASE_OBSTACLE* m_obstacles = nullptr;
    S_CELL_OBSTACLES* m_cellObstacles = nullptr;
    S_LINK_STATE* m_linkStates = nullptr;
    int32_t m_restrictedLinks = 0;
    float m_restrictionCentre[2] = {};
    float m_restrictionRadius = 0.0f;
    PathCostCallback m_costCallback = nullptr;
    uint8_t m_costOnWarps = 0;
    uint32_t m_workSize = 0;
    uint32_t m_wideClearance = 0;
};

} // namespace vxgl
