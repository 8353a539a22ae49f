// The link-graph search and the turning of its node chain into a path.
#include "vxgl/path/DijkstraProcessor.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "vxgl/path/PathEngine.h"
#include "vxgl/path/PathTracker.h"

namespace vxgl {

using namespace pathgeom;

// Hides a value's origin from the optimiser, which then neither computes what is derived from it
// ahead of this point nor merges its computation with a neighbour's. Costs no instruction.
template <typename T> __attribute__((always_inline)) inline void keepApart(T& value) {
#if defined(__x86_64__)
    if constexpr (std::is_floating_point_v<T>)
        asm("" : "+x"(value));
    else
        asm("" : "+r"(value));
#else
    if constexpr (!std::is_floating_point_v<T>)
        asm("" : "+r"(value));
#endif
}

// The fast move loop writes a node's previous, side and done in one 32-bit store.
static_assert(std::endian::native == std::endian::little && offsetof(S_PATH_SEARCH_NODE, previous) == 8 &&
              offsetof(S_PATH_SEARCH_NODE, side) == 10 && offsetof(S_PATH_SEARCH_NODE, done) == 11);

void CDijkstraProcessor::attach(CPathEngine* engine, S_PATH_SEARCH_NODE* nodes, int32_t nodeCount,
                                int32_t* scratch) {
    m_engine = engine;
    m_nodes = nodes;
    m_nodeCount = nodeCount;
    m_heap = reinterpret_cast<S_OPEN_ENTRY*>(scratch);
    m_heapIndex = scratch + 2 * nodeCount;
    m_key = reinterpret_cast<float*>(scratch + 3 * nodeCount);
    m_heapSize = 0;
    m_task = nullptr;
    // Outside a search every node's place is -1 but those of the entries left in the heap, which
    // begin clears one by one.
    std::fill_n(m_heapIndex, size_t(std::max(nodeCount, 0)), -1);
}

inline void CDijkstraProcessor::lowerCost(int32_t node, float cost) {
    m_nodes[node].cost = cost;
    if (m_nodes[node].done == 0)
        lowerOpen(node, cost);
}

inline void CDijkstraProcessor::lowerOpen(int32_t node, float cost) {
    m_key[node] = cost;
    liftEntry(m_heap, m_heapIndex, m_heapSize, node, cost);
}

// Always inlined: left to itself the compiler calls it from the move loop, which then keeps the
// heap's size in memory, about a tenth more time on a search.
__attribute__((always_inline)) inline void CDijkstraProcessor::liftEntry(S_OPEN_ENTRY* heap, int32_t* heapIndex,
                                                                         int32_t& size, int32_t node, float cost) {
    int32_t at = heapIndex[node];
    if (at < 0)
        at = size++;
    const S_OPEN_ENTRY entry = openEntry(cost, node);
    while (at > 0) {
        const int32_t parent = (at - 1) / kHeapArity;
        const S_OPEN_ENTRY above = heap[parent];
        if (!before(entry, above))
            break;
        heap[at] = above;
        heapIndex[above.node()] = at;
        at = parent;
    }
    heap[at] = entry;
    heapIndex[node] = at;
}

__attribute__((always_inline)) inline int32_t CDijkstraProcessor::takeLeast(S_OPEN_ENTRY* heap, int32_t* heapIndex,
                                                                             int32_t& heapSize) {
    if (heapSize == 0)
        return -1;
    const int32_t least = heap[0].node();
    heapIndex[least] = -1;
    const S_OPEN_ENTRY last = heap[--heapSize];
    if (heapSize == 0)
        return least;
    static_assert(kHeapArity == 4);
    const int32_t size = heapSize;
    const auto place = [heap, heapIndex](int32_t at, S_OPEN_ENTRY entry) {
        heap[at] = entry;
        heapIndex[entry.node()] = at;
    };
    // The least child of the entry at `at`, -1 for a leaf. A full set of children is compared
    // without branches: which of them is least is as good as random.
    const auto leastChild = [heap, size](int32_t at) {
        const int32_t first = kHeapArity * at + 1;
        if (first + kHeapArity <= size) {
            const S_OPEN_ENTRY* c = heap + first;
            const bool right01 = before(c[1], c[0]);
            const uint64_t least01 = right01 ? c[1].key : c[0].key;
            const bool right23 = before(c[3], c[2]);
            const uint64_t least23 = right23 ? c[3].key : c[2].key;
            return first + (least23 < least01 ? 2 + int32_t(right23) : int32_t(right01));
        }
        if (first >= size)
            return -1;
        int32_t child = first;
        for (int32_t c = first + 1; c < size; ++c)
            if (before(heap[c], heap[child]))
                child = c;
        return child;
    };
    int32_t at = 0;
    if (size <= kTopDownHeap) {
        // A shallow heap: the last entry sinks from the top and stops where it belongs, often
        // above the bottom row; the compare against it a level costs less than the levels saved.
        for (int32_t child = leastChild(at); child >= 0 && before(heap[child], last); child = leastChild(at)) {
            place(at, heap[child]);
            at = child;
        }
        place(at, last);
        return least;
    }
    // A deep heap: the hole left at the top goes down to a leaf, each level taking the least of
    // its children without a compare against the last entry; the last entry then fills the hole
    // and climbs from there. The last entry comes from the bottom row, so it rarely climbs far,
    // and the walk down keeps one predictable branch a level.
    for (int32_t child = leastChild(at); child >= 0; child = leastChild(at)) {
        place(at, heap[child]);
        at = child;
    }
    while (at > 0) {
        const int32_t parent = (at - 1) / kHeapArity;
        if (!before(last, heap[parent]))
            break;
        place(at, heap[parent]);
        at = parent;
    }
    place(at, last);
    return least;
}

int32_t CDijkstraProcessor::popLeast() {
    return takeLeast(m_heap, m_heapIndex, m_heapSize);
}

int32_t CDijkstraProcessor::linkCell(int32_t link, int32_t side) const {
    const CPathMesh& mesh = m_engine->mesh();
    if (!mesh.isLink(link) || side < 0 || side > 1)
        return -1;
    return side == 0 ? mesh.link(link).cell0 : mesh.link(link).cell1;
}

// Writes value into count slots, Group at a time through one copy of a local block: the compiler
// turns each copy into whole vector stores (a 12-byte node a slot at a time takes five narrow
// stores, and a plain fill of floats stays one float a store at this optimisation level).
template <size_t Group, typename T> static void fillGroups(T* out, size_t count, const T& value) {
    T group[Group];
    std::fill_n(group, Group, value);
    auto* bytes = reinterpret_cast<unsigned char*>(out);
    size_t i = 0;
    for (; i + Group <= count; i += Group, bytes += sizeof(group))
        std::memcpy(bytes, group, sizeof(group));
    for (; i < count; ++i)
        out[i] = value;
}

bool CDijkstraProcessor::prepare(S_PATH_FIND_TASK& task, CPathTracker* holder, S_POINT2 start,
                                 int32_t startFloor, S_POINT2 goal, int32_t goalFloor) const {
    const CPathMesh& mesh = m_engine->mesh();
    task.holder = holder;
    task.startX = start.x;
    task.startY = start.y;
    task.goalX = goal.x;
    task.goalY = goal.y;
    task.startFloor = uint8_t(startFloor);
    task.goalFloor = uint8_t(goalFloor);
    task.startNode = int16_t(m_nodeCount - 2);
    task.goalNode = int16_t(m_nodeCount - 1);
    task.startCell = int16_t(mesh.isFloor(startFloor) ? mesh.findCell(start, startFloor) : -1);
    task.goalCell = int16_t(mesh.isFloor(goalFloor) ? mesh.findCell(goal, goalFloor) : -1);
    if (task.startCell < 0 || task.goalCell < 0)
        return false;
    task.state = PATH_TASK_SEARCHING;
    return true;
}

void CDijkstraProcessor::begin(S_PATH_FIND_TASK* task) {
    m_task = task;
    // Every node reached by nothing yet: distance 0, cost FLT_MAX, no previous node, no side, open.
    const size_t count = size_t(std::max(m_nodeCount, 0));
    fillGroups<4>(m_nodes, count, S_PATH_SEARCH_NODE{0.0f, FLT_MAX, -1, kNoSide, 0});
    fillGroups<8>(m_key, count, FLT_MAX);
    // Only the entries still in the heap have a place: the others left it when they were taken.
    const S_OPEN_ENTRY* const heap = m_heap;
    int32_t* const heapIndex = m_heapIndex;
    for (int32_t i = 0, left = m_heapSize; i < left; ++i)
        heapIndex[heap[i].node()] = -1;
    m_heapSize = 0;
    m_goalCorridor = -1;
    if (task != nullptr) {
        m_goalCorridor = m_engine->mesh().cellCorridor(task->goalCell);
        lowerCost(task->startNode, 0.0f);
    }
}

void CDijkstraProcessor::step() {
    if (m_task == nullptr)
        return;
    if (m_task->state == PATH_TASK_SEARCHING) {
        if (expandUpTo(kExpansionsPerStep))
            m_task->state = m_nodes[m_task->goalNode].done != 0 ? PATH_TASK_GOAL_REACHED : PATH_TASK_FINISHED;
    } else if (m_task->state == PATH_TASK_GOAL_REACHED) {
        buildPath();
        m_task->state = PATH_TASK_FINISHED;
    }
}

bool CDijkstraProcessor::runToEnd() {
    if (m_task == nullptr || m_task->state == PATH_TASK_FINISHED)
        return false;
    bool reached = false;
    while (m_task->state != PATH_TASK_FINISHED) {
        if (m_task->state == PATH_TASK_GOAL_REACHED)
            reached = true;
        // The searching steps one after another, nothing running between them: the same
        // expansions in the same order as steps of ten, without leaving the expansion loop
        // after every ten.
        if (m_task->state == PATH_TASK_SEARCHING) {
            if (expandUpTo(INT32_MAX))
                m_task->state = m_nodes[m_task->goalNode].done != 0 ? PATH_TASK_GOAL_REACHED : PATH_TASK_FINISHED;
            continue;
        }
        step();
    }
    return reached;
}

bool CDijkstraProcessor::expand() {
    // 1. The open node of least cost, the lowest index on ties. Only nodes given a cost below
    // FLT_MAX enter the heap.
    const int32_t a = popLeast();
    if (a < 0)
        return true;
    m_nodes[a].done = 1;
    m_key[a] = -INFINITY;
    if (a == m_task->goalNode)
        return true;
    expandFrom(a);
    return false;
}

bool CDijkstraProcessor::expandUpTo(int32_t count) {
    // Without a cost callback and with every link open both ways, most expansions are a link's
    // moves that all fit the holder: those run here, with the tables in locals (the goal offered
    // first when their corridor holds it), and the rest through expandFrom. The nodes are taken
    // in the same order as expand() takes them, one at a time.
    if (m_engine->costCallback() != nullptr || m_engine->restrictedLinkCount() != 0) {
        for (int32_t i = 0; i < count; ++i)
            if (expand())
                return true;
        return false;
    }
    const CPathEngine::S_MOVE_TABLES tables = m_engine->moveTables();
    const int32_t startNode = m_task->startNode;
    const int32_t goalNode = m_task->goalNode;
    const int32_t goalCorridor = m_goalCorridor;
    const float radius = m_task->holder->getRadius();
    const bool wide = m_engine->wideClearance();
    S_PATH_SEARCH_NODE* const nodes = m_nodes;
    S_OPEN_ENTRY* const heap = m_heap;
    int32_t* const heapIndex = m_heapIndex;
    float* const keys = m_key;
    int32_t size = m_heapSize;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t a = takeLeast(heap, heapIndex, size);
        if (a < 0) {
            m_heapSize = size;
            return true;
        }
        nodes[a].done = 1;
        keys[a] = -INFINITY;
        if (a == goalNode) {
            m_heapSize = size;
            return true;
        }
        // The start node's side is kNoSide, so its list is never read here.
        const uint32_t cellSide = 1u - uint32_t(nodes[a].side);
        const size_t list = 2 * size_t(a) + cellSide;
        if (a == startNode || cellSide > 1 || tables.listCorridors[list] < 0 ||
            !(wide ? tables.listClearances[list] - radius > 0.0f : radius <= tables.listClearances[list])) {
            m_heapSize = size;
            expandFrom(a);
            size = m_heapSize;
            continue;
        }
        // The goal first, as expandFrom offers it, then the moves.
        if (tables.listCorridors[list] == goalCorridor) {
            m_heapSize = size;
            offerGoal(a, goalCorridor, int32_t(cellSide));
            size = m_heapSize;
        }
        // Every move fits and no link is closed or one-way: a move is the sum relax forms, its
        // extra cost 0 (the lists hold no move of distance FLT_MAX). A settled node's key is
        // -infinity, below every sum, so one compare stands for "open and cheaper". (relax adds
        // the extra 0 as well, which only turns a -0 into +0; no sum here is -0, as every cost
        // grows from the start's +0.) The moves are read as runs of links numbered one after
        // another, whose keys lie side by side: four sums are compared with four keys at once,
        // and only the lanes that improve are taken one by one. Which of a list's moves is
        // taken first changes nothing: each improves a link of its own (moves to one link sit
        // in runs of their own, in their list order), and the heap takes the least (cost,
        // index) whatever the order the entries came in.
        const float fromCost = nodes[a].cost;
        const float fromDistance = nodes[a].distance;
        const float* distances = tables.runDistances + tables.moveStart[list];
        const uint8_t* sides = tables.runSides + tables.moveStart[list];
        const auto take = [&](int32_t to, float distance, uint8_t side) {
            // The sum a value of its own: paired with the distance's sum in one vector register,
            // its bits for the heap entry would be taken out through the stack.
            float total = fromCost + distance;
            keepApart(total);
            S_PATH_SEARCH_NODE& node = nodes[to];
            node.cost = total;
            node.distance = fromDistance + distance;
            // previous, side and done (0: the node is open) in one little-endian store.
            const uint32_t route = uint32_t(uint16_t(a)) | uint32_t(side) << 16;
            std::memcpy(reinterpret_cast<char*>(&node) + offsetof(S_PATH_SEARCH_NODE, previous), &route, 4);
            keys[to] = total;
            liftEntry(heap, heapIndex, size, to, total);
        };
#if defined(__SSE__)
        const __m128 from4 = _mm_set1_ps(fromCost);
#endif
        const S_MOVE_RUN* const runEnd = tables.runs + tables.runStart[list + 1];
        for (const S_MOVE_RUN* run = tables.runs + tables.runStart[list]; run != runEnd; ++run) {
            const int32_t firstTo = run->firstTo;
            const int32_t count = run->count;
            int32_t i = 0;
#if defined(__SSE__)
            if (count >= 4) {
                // The last four of a run overlap the four before them when the count is not a
                // multiple of four: a lane taken already holds its key equal to its sum now, so
                // it is not taken again.
                for (;; i += 4) {
                    if (i + 4 > count)
                        i = count - 4;
                    const __m128 totals = _mm_add_ps(from4, _mm_loadu_ps(distances + i));
                    uint32_t lanes = uint32_t(_mm_movemask_ps(_mm_cmplt_ps(totals, _mm_loadu_ps(keys + firstTo + i))));
                    while (lanes != 0) {
                        const int32_t lane = std::countr_zero(lanes);
                        lanes &= lanes - 1;
                        take(firstTo + i + lane, distances[i + lane], sides[i + lane]);
                    }
                    if (i + 4 >= count)
                        break;
                }
                i = count;
            }
#endif
            for (; i < count; ++i)
                if (fromCost + distances[i] < keys[firstTo + i])
                    take(firstTo + i, distances[i], sides[i]);
            distances += count;
            sides += count;
        }
    }
    m_heapSize = size;
    return false;
}

void CDijkstraProcessor::expandFrom(int32_t a) {
    const CPathMesh& mesh = m_engine->mesh();
    const int32_t startNode = m_task->startNode;
    // 3. The corridor to cross: a link's from its move lists, which name the corridor of each of
    // its cells.
    const int32_t cellSide = 1 - int32_t(m_nodes[a].side);
    int32_t corridor = -1;
    if (a == startNode)
        corridor = mesh.cellCorridor(m_task->startCell);
    else if (cellSide == 0 || cellSide == 1)
        corridor = m_engine->listCorridor(a, cellSide);
    if (corridor < 0) {
        // A warp: only a link has a partner to cross to.
        const int32_t partner = a != startNode ? mesh.link(a).partner : -1;
        if (mesh.isLink(partner)) {
            const int32_t pair = m_engine->pairEntry(a, partner);
            if (pair >= 0) {
                const S_PATH_LINK_DISTANCE& d = mesh.linkDistance(pair);
                relax(-1, a, partner, 1, pairCost(d.distance, d.clearance));
            }
        }
        return;
    }
    // 4. The goal, when it lies in this corridor.
    if (corridor == m_goalCorridor)
        offerGoal(a, corridor, cellSide);
    // 5. Every other open, passable link of the corridor. From a link these are its prepared moves
    // into the corridor (a link without a distance from the expanded one is never reached from
    // it); from the start each one is walked along the corridor's portals.
    if (a != startNode) {
        relaxMoves(corridor, a, cellSide);
        return;
    }
    const S_POINT2 entry{m_task->startX, m_task->startY};
    const S_PATH_CORRIDOR& co = mesh.corridor(corridor);
    const float radius = m_task->holder->getRadius();
    for (int32_t r = 0; r < co.linkRefCount; ++r) {
        const S_PATH_LINK_REF& ref = mesh.linkRef(co.firstLinkRef + r);
        const uint8_t side = ref.side & 1;
        if (m_engine->isLinkOpen(ref.link) && m_engine->isLinkPassable(ref.link, side)) {
            const int32_t to = ref.link;
            relax(corridor, a, to, side,
                  m_engine->corridorCost(corridor, entry, {mesh.link(to).x, mesh.link(to).y},
                                         m_task->startCell, linkCell(to, side), radius, true));
        }
    }
}

void CDijkstraProcessor::offerGoal(int32_t a, int32_t corridor, int32_t cellSide) {
    const CPathMesh& mesh = m_engine->mesh();
    const int32_t startNode = m_task->startNode;
    const int32_t goalNode = m_task->goalNode;
    const int32_t entryCell = a == startNode ? int32_t(m_task->startCell) : linkCell(a, cellSide);
    const S_POINT2 entry =
        a == startNode ? S_POINT2{m_task->startX, m_task->startY} : S_POINT2{mesh.link(a).x, mesh.link(a).y};
    const float base = m_engine->corridorCost(corridor, entry, {m_task->goalX, m_task->goalY}, entryCell,
                                              m_task->goalCell, m_task->holder->getRadius(), false);
    if (base != FLT_MAX && m_nodes[a].cost + base < m_nodes[goalNode].cost) {
        lowerCost(goalNode, m_nodes[a].cost + base);
        m_nodes[goalNode].previous = int16_t(a);
        m_nodes[goalNode].side = kNoSide;
        m_nodes[goalNode].distance = m_nodes[a].distance + base;
    }
}

void CDijkstraProcessor::relaxMoves(int32_t corridor, int32_t from, int32_t cellSide) {
    const S_LINK_MOVE* end = nullptr;
    const S_LINK_MOVE* move = m_engine->linkMoves(from, cellSide, end);
    // With a cost callback every move goes through relax, which asks it.
    if (m_engine->costCallback() != nullptr) {
        for (; move != end; ++move) {
            const uint8_t side = m_engine->moveSide(move);
            if (m_nodes[move->to].done == 0 && m_engine->isLinkPassable(move->to, side))
                relax(corridor, from, move->to, side, pairCost(move->distance, m_engine->moveClearance(move)));
        }
        return;
    }
    // Otherwise a move is the same sum relax forms, its extra cost 0 (the lists hold no move of
    // distance FLT_MAX, which relax would refuse). A settled node's key is -infinity, below every
    // sum, so one compare stands for "open and cheaper".
    const float* keys = m_key;
    const float radius = m_task->holder->getRadius();
    const bool wide = m_engine->wideClearance();
    const float fromCost = m_nodes[from].cost;
    const float fromDistance = m_nodes[from].distance;
    const S_LINK_STATE* states = m_engine->linkStates();
    for (; move != end; ++move) {
        const int32_t to = move->to;
        const float total = fromCost + move->distance;
        if (!(total < keys[to]))
            continue;
        const uint8_t side = m_engine->moveSide(move);
        const S_LINK_STATE state = states[to];
        if (state.closed != 0 || (state.oneWay != 0 && state.allowedSide != side))
            continue;
        const float clearance = m_engine->moveClearance(move);
        if (!(wide ? clearance - radius > 0.0f : radius <= clearance))
            continue;
        improve(to, from, side, total + 0.0f, fromDistance + move->distance);
    }
}

inline void CDijkstraProcessor::improve(int32_t to, int32_t from, uint8_t side, float cost, float distance) {
    S_PATH_SEARCH_NODE& node = m_nodes[to];
    node.cost = cost;
    node.previous = int16_t(from);
    node.side = side;
    node.distance = distance;
    lowerOpen(to, cost);
}

float CDijkstraProcessor::pairCost(float distance, float clearance) const {
    const float radius = m_task->holder->getRadius();
    if (m_engine->wideClearance())
        return clearance - radius > 0.0f ? distance : FLT_MAX;
    return radius <= clearance ? distance : FLT_MAX;
}

void CDijkstraProcessor::relax(int32_t corridor, int32_t from, int32_t to, uint8_t side, float d) {
    // A move of no distance (no entry, or too narrow for the agent) is refused before the cost
    // callback is asked: the callback's cost may go down to -base, so asking it here would let a
    // callback open a move the mesh or the clearance closes. A callback that counts its calls sees
    // only the moves that can be taken.
    if (d == FLT_MAX)
        return;
    float extra = 0.0f;
    if ((corridor != -1 || m_engine->costOnWarps()) && m_engine->costCallback() != nullptr)
        extra = callbackCost(from, to, side, d);
    const float total = m_nodes[from].cost + d + extra;
    if (total < m_nodes[to].cost) {
        lowerCost(to, total);
        m_nodes[to].previous = int16_t(from);
        m_nodes[to].side = side;
        m_nodes[to].distance = m_nodes[from].distance + d;
    }
}

float CDijkstraProcessor::callbackCost(int32_t from, int32_t to, uint8_t toSide, float base) const {
    const PathCostCallback callback = m_engine->costCallback();
    if (callback == nullptr)
        return 0.0f;
    const CPathMesh& mesh = m_engine->mesh();
    S_PATH_COST_INFO info{};
    if (from == m_task->startNode) {
        info.fromX = m_task->startX;
        info.fromY = m_task->startY;
        info.fromFloor = m_task->startFloor;
        info.fromAttribute = -1;
    } else {
        info.fromX = mesh.link(from).x;
        info.fromY = mesh.link(from).y;
        info.fromFloor = mesh.floorOfLink(from);
        info.fromAttribute = mesh.cellAttribute(linkCell(from, m_nodes[from].side));
    }
    info.toX = mesh.link(to).x;
    info.toY = mesh.link(to).y;
    info.toAttribute = mesh.cellAttribute(linkCell(to, toSide));
    info.toFarAttribute = mesh.cellAttribute(linkCell(to, 1 - toSide));
    info.fromRecord = mesh.attributeRecord(info.fromAttribute);
    info.toRecord = mesh.attributeRecord(info.toAttribute);
    info.toFarRecord = mesh.attributeRecord(info.toFarAttribute);
    info.baseCost = base;
    info.costSoFar = m_nodes[from].cost;
    info.distanceSoFar = m_nodes[from].distance;
    const float r = callback(&info, m_task->holder->getUserData());
    return r <= -base ? -base : r;
}

bool CDijkstraProcessor::addCorridorPoints(S_PATH* path, int32_t corridor, int32_t c, int32_t f) {
    const CPathMesh& mesh = m_engine->mesh();
    const int32_t floor = mesh.floorOfCorridor(corridor);
    const int32_t first = mesh.corridor(corridor).firstCell;
    if (c < f) {
        for (int32_t i = c; i < f; ++i)
            if (!m_engine->prependNode(path, mesh.portalPoint(corridor, int8_t(i - first)), floor, i, -1))
                return false;
    } else if (c > f) {
        for (int32_t i = c; i > f; --i)
            if (!m_engine->prependNode(path, mesh.portalPoint(corridor, int8_t(i - first - 1)), floor, i, -1))
                return false;
    }
    return true;
}

void CDijkstraProcessor::buildPath() {
    const CPathMesh& mesh = m_engine->mesh();
    CPathTracker* holder = m_task->holder;
    S_PATH* path = m_engine->createPath();
    if (path == nullptr)
        return;
    const S_POINT2 goal{m_task->goalX, m_task->goalY};
    bool ok = m_engine->prependNode(path, goal, m_task->goalFloor, -1, -1);
    int32_t x = m_task->goalNode;
    while (ok && m_nodes[x].previous != -1) {
        const int32_t y = m_nodes[x].previous;
        const int32_t c = x == m_task->goalNode ? m_task->goalCell : linkCell(x, m_nodes[x].side);
        const int32_t k = mesh.cellCorridor(c);
        S_POINT2 point{};
        int32_t floor = 0;
        int32_t f = -1;
        int32_t link = -1;
        if (y == m_task->startNode) {
            point = {m_task->startX, m_task->startY};
            floor = m_task->startFloor;
            f = m_task->startCell;
        } else {
            point = {mesh.link(y).x, mesh.link(y).y};
            floor = mesh.floorOfLink(y);
            if (floor < 0)
                floor = 255;
            f = linkCell(y, 1 - m_nodes[y].side);
            link = y;
        }
        if (k != -1 && mesh.isCell(f))
            ok = addCorridorPoints(path, k, c, f);
        ok = ok && m_engine->prependNode(path, point, floor, f, link);
        x = y;
    }
    if (!ok || x != m_task->startNode) {
        m_engine->releasePath(path);
        if (!ok)
            holder->clearPath();
        return;
    }
    path->length = m_nodes[m_task->goalNode].distance;
    path->cost = m_nodes[m_task->goalNode].cost;
    path->graph = 1;
    m_engine->attachPath(holder, path);
}

} // namespace vxgl
