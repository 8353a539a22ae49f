// The path engine's creation, request queue and budgeted update, and the link-graph search:
// portal points, warps, closed and one-way links, clearance, the restriction circle and the cost
// callback, over small meshes whose routes are checked by hand.
#include "PathTestSupport.h"

#include <algorithm>
#include <cfloat>
#include <atomic>
#include <cmath>
#include <thread>
#include <utility>
#include <vector>

using namespace vxgl;
using namespace pathtest;

namespace {

constexpr float kDiagonal = 70.710678f; // from a cell centre to the middle of a side of 100

class PathSearchTest : public PathTest {};

TEST_F(PathSearchTest, RouteThroughLinksAndPortals) {
    CPathEngineHandle* handle = create(roomsInput());
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(handle->getLinkCount(), 6);
    CPathTracker tracker;
    ASSERT_TRUE(handle->findPath(&tracker, {50.0f, 50.0f}, 0, {550.0f, 150.0f}, 0));
    // Links 1 to 4 give equal costs (541.42); the lowest settles first and keeps the goal.
    const std::vector<NodeRow> nodes = nodesOf(tracker);
    ASSERT_EQ(nodes.size(), 8u);
    EXPECT_EQ(nodes[0].cell, 0);
    EXPECT_FLOAT_EQ(nodes[1].x, 100.0f);
    EXPECT_FLOAT_EQ(nodes[1].y, 50.0f);
    EXPECT_EQ(nodes[1].cell, 1);
    EXPECT_EQ(nodes[2].link, 1);
    EXPECT_EQ(nodes[2].cell, 7);
    EXPECT_FLOAT_EQ(nodes[2].x, 150.0f);
    EXPECT_FLOAT_EQ(nodes[2].y, 100.0f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(nodes[size_t(3 + i)].x, 200.0f + 100.0f * float(i));
        EXPECT_FLOAT_EQ(nodes[size_t(3 + i)].y, 150.0f);
        EXPECT_EQ(nodes[size_t(3 + i)].cell, 8 + i);
    }
    EXPECT_EQ(nodes[7].cell, -1);
    EXPECT_NEAR(tracker.pathLength(), 400.0f + 2 * kDiagonal, 1e-3f);
    EXPECT_NEAR(tracker.pathCost(), tracker.pathLength(), 1e-3f);
    EXPECT_EQ(tracker.getPath()->graph, 1);

    // The reverse route passes the same portals in reverse order.
    CPathTracker back;
    ASSERT_TRUE(handle->findPath(&back, {550.0f, 150.0f}, 0, {50.0f, 50.0f}, 0));
    const std::vector<NodeRow> reverse = nodesOf(back);
    ASSERT_GE(reverse.size(), 3u);
    for (size_t i = 1; i + 1 < reverse.size(); ++i)
        EXPECT_LE(reverse[i].x, reverse[i - 1].x);
}

// The search as a plain loop: each expansion scans every node for the least cost (strictly
// smaller replaces, so the lowest index wins ties) and looks each pair distance up in the lower
// link's range of the distance table. No warps or callbacks. Answers the route's link nodes as
// (link, cell continued in) from the start, and the goal's cost and walked length.
struct ReferenceRoute {
    bool reached = false;
    std::vector<std::pair<int32_t, int32_t>> links;
    float cost = 0.0f;
    float length = 0.0f;
};

ReferenceRoute referenceSearch(const CPathEngine& engine, S_POINT2 start, S_POINT2 goal) {
    const CPathMesh& mesh = engine.mesh();
    const int32_t links = mesh.linkCount();
    const int32_t startNode = links, goalNode = links + 1, count = links + 2;
    std::vector<float> cost(size_t(count), FLT_MAX), walked(size_t(count), 0.0f);
    std::vector<int32_t> previous(size_t(count), -1), side(size_t(count), 255);
    std::vector<bool> done(size_t(count), false);
    const int32_t startCell = mesh.findCell(start, 0), goalCell = mesh.findCell(goal, 0);
    auto cellOf = [&](int32_t l, int32_t s) { return s == 0 ? mesh.link(l).cell0 : mesh.link(l).cell1; };
    auto pointOf = [&](int32_t l) { return S_POINT2{mesh.link(l).x, mesh.link(l).y}; };
    auto pairDistance = [&](int32_t a, int32_t c) {
        const int32_t i = std::min(a, c), j = std::max(a, c);
        const int32_t end = i + 1 < links ? mesh.link(i + 1).firstDistance : mesh.header().linkDistances;
        for (int32_t e = mesh.link(i).firstDistance; e < end; ++e)
            if (mesh.linkDistance(e).other == j)
                return mesh.linkDistance(e).clearance >= 0.0f ? mesh.linkDistance(e).distance : FLT_MAX;
        return FLT_MAX;
    };
    auto offer = [&](int32_t from, int32_t to, int32_t toSide, float d) {
        if (d != FLT_MAX && cost[size_t(from)] + d + 0.0f < cost[size_t(to)]) {
            cost[size_t(to)] = cost[size_t(from)] + d + 0.0f;
            previous[size_t(to)] = from;
            side[size_t(to)] = toSide;
            walked[size_t(to)] = walked[size_t(from)] + d;
        }
    };
    cost[size_t(startNode)] = 0.0f;
    for (;;) {
        int32_t a = -1;
        for (int32_t i = 0; i < count; ++i)
            if (!done[size_t(i)] && cost[size_t(i)] != FLT_MAX &&
                (a < 0 || cost[size_t(i)] < cost[size_t(a)]))
                a = i;
        if (a < 0 || a == goalNode) {
            if (a == goalNode)
                done[size_t(a)] = true;
            break;
        }
        done[size_t(a)] = true;
        const int32_t entryCell = a == startNode ? startCell : cellOf(a, 1 - side[size_t(a)]);
        const S_POINT2 entry = a == startNode ? start : pointOf(a);
        const int32_t corridor = mesh.cellCorridor(entryCell);
        if (corridor < 0)
            continue;
        if (corridor == mesh.cellCorridor(goalCell))
            offer(a, goalNode, 255,
                  engine.corridorCost(corridor, entry, goal, entryCell, goalCell, 0.0f, false));
        const S_PATH_CORRIDOR& co = mesh.corridor(corridor);
        for (int32_t r = 0; r < co.linkRefCount; ++r) {
            const S_PATH_LINK_REF& ref = mesh.linkRef(co.firstLinkRef + r);
            const int32_t c = ref.link, s = ref.side & 1;
            if (c == a || !engine.isLinkPassable(c, s))
                continue;
            offer(a, c, s,
                  a == startNode
                      ? engine.corridorCost(corridor, start, pointOf(c), startCell, cellOf(c, s), 0.0f, true)
                      : pairDistance(a, c));
        }
    }
    ReferenceRoute route;
    route.reached = done[size_t(goalNode)];
    if (!route.reached)
        return route;
    for (int32_t x = previous[size_t(goalNode)]; x != startNode; x = previous[size_t(x)])
        route.links.insert(route.links.begin(), {x, cellOf(x, 1 - side[size_t(x)])});
    route.cost = cost[size_t(goalNode)];
    route.length = walked[size_t(goalNode)];
    return route;
}

// A 9 x 7 grid of equal cells has many routes of equal cost between most pairs of points; the
// route taken must be the one of the plain scan, link for link, with the same cost and length
// to the bit, also with links closed so routes bend around them.
TEST_F(PathSearchTest, RoutesMatchAPlainScanOnAGridOfEqualCostAlternatives) {
    // The small grid keeps the open set to a few levels of the heap; the large one, with many
    // hundred links of equal-cost alternatives open at once, reaches its deeper levels.
    // With bands, the cells of a row take attributes 0 and 1 in turn across bands of those
    // widths, so each row breaks into corridors of those lengths: a link's moves then reach links
    // numbered apart, in pieces of one to several links, and across corridors of one cell.
    struct Grid {
        int32_t width, depth;
        std::vector<int32_t> closed;
        std::vector<std::pair<S_POINT2, S_POINT2>> queries;
        std::vector<int32_t> bands;
    };
    const std::vector<Grid> grids = {
        {9, 7, {4, 13, 22, 30, 40, 49},
         {{{50.0f, 50.0f}, {850.0f, 650.0f}}, {{850.0f, 650.0f}, {50.0f, 50.0f}},
          {{450.0f, 50.0f}, {450.0f, 650.0f}}, {{30.0f, 620.0f}, {870.0f, 10.0f}},
          {{250.0f, 350.0f}, {650.0f, 350.0f}}, {{150.0f, 150.0f}, {160.0f, 640.0f}}},
         {}},
        {30, 24, {17, 95, 300, 301, 302, 550},
         {{{50.0f, 50.0f}, {2950.0f, 2350.0f}}, {{2950.0f, 50.0f}, {50.0f, 2350.0f}},
          {{1550.0f, 1250.0f}, {30.0f, 2380.0f}}},
         {}},
        {23, 17, {3, 10, 25, 61},
         {{{50.0f, 50.0f}, {2250.0f, 1650.0f}}, {{2250.0f, 50.0f}, {50.0f, 1650.0f}},
          {{1150.0f, 850.0f}, {30.0f, 1680.0f}}},
         {1, 6, 3, 5, 2, 9, 4, 7}},
    };
    int compared = 0;
    for (const Grid& grid : grids) {
        nerithpath::PathDataInput input;
        input.floors.push_back(nerithpath::gridFloor(grid.width, grid.depth, 100.0f));
        for (size_t c = 0, band = 0, left = 0; !grid.bands.empty() && c < input.floors[0].cells.size(); ++c) {
            if (c % size_t(grid.width) == 0 || left == 0) {
                band = c % size_t(grid.width) == 0 ? (c / size_t(grid.width)) % grid.bands.size() : band + 1;
                left = size_t(grid.bands[band % grid.bands.size()]);
            }
            input.floors[0].cells[c].attribute = int32_t(band % 2);
            --left;
        }
        CPathEngineHandle* handle = create(input);
        ASSERT_NE(handle, nullptr);
        const CPathEngine& engine = *handle->engine();
        for (const std::vector<int32_t>& closed : {std::vector<int32_t>{}, grid.closed}) {
            for (int32_t l : closed)
                ASSERT_TRUE(handle->setLinkOpen(l, false));
            for (const auto& [start, goal] : grid.queries) {
                const ReferenceRoute expected = referenceSearch(engine, start, goal);
                CPathTracker tracker;
                ASSERT_EQ(handle->findPath(&tracker, start, 0, goal, 0), expected.reached);
                std::vector<std::pair<int32_t, int32_t>> taken;
                for (const NodeRow& row : nodesOf(tracker))
                    if (row.link >= 0)
                        taken.push_back({row.link, row.cell});
                EXPECT_EQ(taken, expected.links)
                    << start.x << "," << start.y << " -> " << goal.x << "," << goal.y;
                EXPECT_EQ(tracker.pathCost(), expected.cost);
                EXPECT_EQ(tracker.pathLength(), expected.length);
                compared += expected.reached ? 1 : 0;
            }
            for (int32_t l : closed)
                ASSERT_TRUE(handle->setLinkOpen(l, true));
        }
    }
    EXPECT_EQ(compared, 24);
}

TEST_F(PathSearchTest, SameCorridorAndSameCell) {
    CPathEngineHandle* handle = create(stripInput());
    ASSERT_NE(handle, nullptr);
    CPathTracker tracker;
    ASSERT_TRUE(handle->findPath(&tracker, {50.0f, 50.0f}, 0, {550.0f, 50.0f}, 0));
    const std::vector<NodeRow> nodes = nodesOf(tracker);
    ASSERT_EQ(nodes.size(), 7u); // start, 5 portal points, goal
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(nodes[size_t(1 + i)].x, 100.0f * float(i + 1));

    // Same cell: answered inside the request, two nodes, cost 0, the tracker stays ready.
    ASSERT_TRUE(handle->requestPath(&tracker, {10.0f, 10.0f}, 0, {60.0f, 90.0f}, 0, 1));
    EXPECT_TRUE(tracker.isReady());
    EXPECT_EQ(tracker.nodeCount(), 2);
    EXPECT_EQ(tracker.pathCost(), 0.0f);
    EXPECT_EQ(tracker.getPath()->graph, 0);
    // Outside the mesh or on a missing floor: refused.
    EXPECT_FALSE(handle->requestPath(&tracker, {-10.0f, 10.0f}, 0, {60.0f, 90.0f}, 0, 1));
    EXPECT_FALSE(handle->requestPath(&tracker, {10.0f, 10.0f}, 3, {60.0f, 90.0f}, 0, 1));
}

TEST_F(PathSearchTest, WarpLinksJoinFloors) {
    CPathEngineHandle* handle = create(warpInput());
    ASSERT_NE(handle, nullptr);
    CPathTracker tracker;
    ASSERT_TRUE(handle->findPath(&tracker, {50.0f, 50.0f}, 0, {250.0f, 50.0f}, 1));
    const std::vector<NodeRow> nodes = nodesOf(tracker);
    ASSERT_EQ(nodes.size(), 8u);
    EXPECT_EQ(nodes[3].cell, -1); // the warp entry
    EXPECT_FLOAT_EQ(nodes[3].x, 250.0f);
    EXPECT_EQ(nodes[4].cell, 3);
    EXPECT_FLOAT_EQ(nodes[4].x, 50.0f);
    EXPECT_EQ(tracker.getPath()->first->next->next->next->next->floor, 1);
    EXPECT_FALSE(handle->setLinkOpen(nodes[3].link, false)); // warp links cannot be closed

    // Stepping: portal, portal, link, then the warp jump.
    tracker.restart();
    S_POINT2 position{50.0f, 50.0f};
    int32_t floor = 0;
    int32_t result = 0;
    for (int i = 0; i < 3; ++i)
        result = tracker.step(position, floor, 1000.0f);
    EXPECT_EQ(result, PATH_STEP_MOVING);
    EXPECT_EQ(tracker.step(position, floor, 1000.0f), PATH_STEP_WARPED);
    EXPECT_EQ(floor, 1);
    EXPECT_FLOAT_EQ(position.x, 50.0f);
}

TEST_F(PathSearchTest, ClosedAndOneWayLinks) {
    CPathEngineHandle* handle = create(roomsInput());
    ASSERT_NE(handle, nullptr);
    CPathTracker tracker;
    ASSERT_TRUE(handle->setLinkOpen(1, false));
    EXPECT_FALSE(handle->isLinkOpen(1));
    ASSERT_TRUE(handle->findPath(&tracker, {50.0f, 50.0f}, 0, {550.0f, 150.0f}, 0));
    EXPECT_EQ(nodesOf(tracker)[3].link, 2); // start, two portals, link 2
    ASSERT_TRUE(handle->setLinkOpen(1, true));

    // One-way needs different attributes on the two sides.
    EXPECT_FALSE(handle->setLinkOneWay(2, true, 1));
    nerithpath::PathDataInput input = roomsInput();
    for (int c = 6; c < 12; ++c)
        input.floors[0].cells[size_t(c)].attribute = 1;
    CPathEngineHandle* split = create(input);
    ASSERT_NE(split, nullptr);
    for (int32_t link = 0; link < 6; ++link)
        ASSERT_TRUE(split->setLinkOneWay(link, true, 1)); // only from side 1 (row 1)
    uint8_t side = 0;
    EXPECT_TRUE(split->getLinkOneWay(3, &side));
    EXPECT_EQ(side, 1);
    const S_LINK_STATE* state = split->engine()->linkState(3);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->oneWay, 1);
    EXPECT_EQ(state->allowedSide, 1);
    EXPECT_EQ(split->engine()->linkState(-1), nullptr);
    EXPECT_EQ(split->engine()->linkState(split->engine()->mesh().linkCount()), nullptr);
    CPathTracker up;
    EXPECT_FALSE(split->findPath(&up, {50.0f, 50.0f}, 0, {550.0f, 150.0f}, 0));
    EXPECT_FALSE(up.hasPath());
    EXPECT_TRUE(split->findPath(&up, {550.0f, 150.0f}, 0, {50.0f, 50.0f}, 0));

    // A link closed after the search stops the walker on it until it opens again.
    CPathTracker walker;
    ASSERT_TRUE(handle->findPath(&walker, {50.0f, 50.0f}, 0, {550.0f, 150.0f}, 0));
    ASSERT_TRUE(handle->setLinkOpen(1, false));
    S_POINT2 position{50.0f, 50.0f};
    int32_t floor = 0;
    EXPECT_EQ(walker.step(position, floor, 1000.0f), PATH_STEP_MOVING); // the portal before the link
    EXPECT_EQ(walker.step(position, floor, 1000.0f), PATH_STEP_BLOCKED_LINK);
    EXPECT_FLOAT_EQ(position.y, 50.0f);
    ASSERT_TRUE(handle->setLinkOpen(1, true));
    EXPECT_EQ(walker.step(position, floor, 1000.0f), PATH_STEP_MOVING);
    EXPECT_FLOAT_EQ(position.y, 100.0f);
}

TEST_F(PathSearchTest, ClearanceRules) {
    nerithpath::PathDataInput input = roomsInput();
    input.floors[0].cells[1].clearance = 20.0f;
    CPathEngineHandle* handle = create(input);
    ASSERT_NE(handle, nullptr);
    CPathTracker tracker;
    tracker.setRadius(20.0f); // equal to the clearance: passes
    ASSERT_TRUE(handle->findPath(&tracker, {50.0f, 50.0f}, 0, {250.0f, 50.0f}, 0));
    tracker.setRadius(21.0f);
    EXPECT_TRUE(handle->findPath(&tracker, {50.0f, 50.0f}, 0, {250.0f, 50.0f}, 0)); // around through row 1
    bool throughRow1 = false;
    for (const NodeRow& n : nodesOf(tracker))
        throughRow1 = throughRow1 || n.y > 100.0f;
    EXPECT_TRUE(throughRow1);

    // Wide clearance: portals must be 2 r long; a link entry whose clearance equals r blocks.
    handle->setWideClearance(true);
    tracker.setRadius(50.0f); // portals of exactly 100 pass
    EXPECT_TRUE(handle->findPath(&tracker, {50.0f, 50.0f}, 0, {550.0f, 50.0f}, 0));
    tracker.setRadius(50.5f);
    EXPECT_FALSE(handle->findPath(&tracker, {50.0f, 50.0f}, 0, {550.0f, 50.0f}, 0));
}

TEST_F(PathSearchTest, RestrictionCircle) {
    CPathEngineHandle* handle = create(stripInput());
    ASSERT_NE(handle, nullptr);
    CPathTracker tracker;
    ASSERT_TRUE(handle->setRestrictionCircle({300.0f, 50.0f}, 300.0f));
    EXPECT_FALSE(handle->setRestrictionCircle({0.0f, 0.0f}, 10.0f)); // one at a time
    EXPECT_EQ(handle->getRestrictionRadius(), 300.0f);
    EXPECT_TRUE(handle->findPath(&tracker, {50.0f, 50.0f}, 0, {550.0f, 50.0f}, 0));
    // The portal at x = 600 lies exactly on the circle: blocked.
    EXPECT_FALSE(handle->findPath(&tracker, {50.0f, 50.0f}, 0, {650.0f, 50.0f}, 0));
    handle->clearRestrictionCircle();
    EXPECT_FALSE(handle->hasRestrictionCircle());
    EXPECT_TRUE(handle->findPath(&tracker, {50.0f, 50.0f}, 0, {650.0f, 50.0f}, 0));
}

float veryNegative(const S_PATH_COST_INFO*, void*) {
    return -1.0e9f;
}

struct Seen {
    std::vector<const void*> order;
};
Seen* g_seen = nullptr;

float recordUser(const S_PATH_COST_INFO*, void* user) {
    if (g_seen != nullptr && (g_seen->order.empty() || g_seen->order.back() != user))
        g_seen->order.push_back(user);
    return 0.0f;
}

TEST_F(PathSearchTest, CostCallbackNeverMakesAMoveNegative) {
    CPathEngineHandle* handle = create(roomsInput());
    ASSERT_NE(handle, nullptr);
    handle->setCostCallback(veryNegative);
    CPathTracker tracker;
    ASSERT_TRUE(handle->findPath(&tracker, {50.0f, 50.0f}, 0, {550.0f, 150.0f}, 0));
    // Every link now costs 0 from the start; the goal is offered for its walked length only, so
    // the link nearest the goal wins.
    EXPECT_FLOAT_EQ(tracker.pathCost(), 50.0f);
    bool viaLast = false;
    for (const NodeRow& n : nodesOf(tracker))
        viaLast = viaLast || n.link == 5;
    EXPECT_TRUE(viaLast);
}

struct Move {
    float fromX, fromY, toX, toY;
};
std::vector<Move>* g_moves = nullptr;

float recordMove(const S_PATH_COST_INFO* info, void*) {
    g_moves->push_back({info->fromX, info->fromY, info->toX, info->toY});
    return 0.0f;
}

TEST_F(PathSearchTest, SettledLinksAreNeverOfferedAgain) {
    CPathEngineHandle* handle = create(roomsInput());
    ASSERT_NE(handle, nullptr);
    std::vector<Move> moves;
    g_moves = &moves;
    handle->setCostCallback(recordMove);
    CPathTracker tracker;
    ASSERT_TRUE(handle->findPath(&tracker, {50.0f, 50.0f}, 0, {550.0f, 150.0f}, 0));
    g_moves = nullptr;
    // Link 0 at (50, 100) is the cheapest node and settles first. Later links expanded into row 1
    // have it in their corridor, but the callback is never asked about a move into it.
    size_t fromLinks = 0;
    for (const Move& m : moves) {
        if (m.fromY != 100.0f)
            continue;
        ++fromLinks;
        EXPECT_FALSE(m.toX == 50.0f && m.toY == 100.0f) << "from (" << m.fromX << ", " << m.fromY << ")";
    }
    EXPECT_GT(fromLinks, 0u);
}

TEST_F(PathSearchTest, QueueOrderBudgetAndReadiness) {
    platform::ManualClock clock; // frozen: one update runs the whole queue
    platform::setClockSource(&clock);
    CPathEngineHandle* handle = create(roomsInput(), {4, 0, -1});
    ASSERT_NE(handle, nullptr);
    Seen seen;
    g_seen = &seen;
    handle->setCostCallback(recordUser);
    CPathTracker a, b, c;
    int tagA = 0, tagB = 0, tagC = 0;
    a.setUserData(&tagA);
    b.setUserData(&tagB);
    c.setUserData(&tagC);
    const S_POINT2 from{50.0f, 50.0f};
    const S_POINT2 to{550.0f, 150.0f};
    ASSERT_TRUE(handle->requestPath(&a, from, 0, to, 0, 0));
    ASSERT_TRUE(handle->requestPath(&b, from, 0, to, 0, 3));
    ASSERT_TRUE(handle->requestPath(&c, from, 0, to, 0, 3));
    EXPECT_FALSE(handle->requestPath(&a, from, 0, to, 0, 2)); // already waiting
    EXPECT_EQ(handle->engine()->queuedCount(), 3);
    EXPECT_FALSE(a.isReady());

    EXPECT_EQ(handle->update(0.0f), 0.0f); // no budget: nothing happens
    EXPECT_EQ(handle->engine()->queuedCount(), 3);
    EXPECT_TRUE(seen.order.empty());

    handle->update(0.01f);
    EXPECT_EQ(handle->engine()->queuedCount(), 0);
    ASSERT_EQ(seen.order.size(), 3u);
    EXPECT_EQ(seen.order[0], &tagC);
    EXPECT_EQ(seen.order[1], &tagB);
    EXPECT_EQ(seen.order[2], &tagA);
    for (CPathTracker* t : {&a, &b, &c}) {
        EXPECT_TRUE(t->isReady());
        EXPECT_EQ(t->nodeCount(), 8);
    }
    g_seen = nullptr;
}

TEST_F(PathSearchTest, UpdatesSpreadASearchOverSteps) {
    SteppingClock clock; // one tick per reading: a budget of 2 ticks runs exactly one step
    platform::setClockSource(&clock);
    nerithpath::PathDataInput input;
    input.floors.push_back(nerithpath::gridFloor(2, 14, 100.0f)); // 26 links between 14 rows
    CPathEngineHandle* handle = create(input);
    ASSERT_NE(handle, nullptr);
    CPathTracker tracker;
    ASSERT_TRUE(handle->requestPath(&tracker, {50.0f, 50.0f}, 0, {150.0f, 1350.0f}, 0, 1));
    const float twoTicks = 2.0f / 10'000'000.0f;
    int updates = 0;
    while (!tracker.isReady() && updates < 100) {
        handle->update(twoTicks);
        ++updates;
    }
    ASSERT_TRUE(tracker.isReady());
    // 28 nodes settle at most 10 to a step, and building the path takes one more step.
    EXPECT_GE(updates, 3);
    EXPECT_TRUE(tracker.hasPath());
}

TEST_F(PathSearchTest, CancelledRequestsAreNeverWrittenBack) {
    CPathEngineHandle* handle = create(roomsInput());
    ASSERT_NE(handle, nullptr);
    {
        CPathTracker doomed;
        ASSERT_TRUE(handle->requestPath(&doomed, {50.0f, 50.0f}, 0, {550.0f, 150.0f}, 0, 1));
        EXPECT_EQ(handle->engine()->queuedCount(), 1);
    } // destroyed while queued: its request goes with it
    EXPECT_EQ(handle->engine()->queuedCount(), 0);
    handle->update(0.01f);
    EXPECT_EQ(handle->getBytesInUse(), 0u);
}

TEST_F(PathSearchTest, StraightPathsAndRetargeting) {
    CPathEngineHandle* handle = create(roomsInput());
    ASSERT_NE(handle, nullptr);
    CPathTracker tracker;
    ASSERT_TRUE(handle->makeStraightPath(&tracker, {50.0f, 50.0f}, {550.0f, 50.0f}, 0));
    // One node per cell entered, then the goal.
    EXPECT_EQ(tracker.nodeCount(), 7);
    EXPECT_EQ(tracker.getPath()->graph, 0);

    ASSERT_TRUE(handle->findPath(&tracker, {50.0f, 50.0f}, 0, {550.0f, 150.0f}, 0));
    // A goal in a cell on the path shortens it without a search.
    ASSERT_TRUE(handle->retargetPath(&tracker, {350.0f, 160.0f}, 0));
    std::vector<NodeRow> nodes = nodesOf(tracker);
    EXPECT_FLOAT_EQ(nodes.back().x, 350.0f);
    EXPECT_FLOAT_EQ(nodes.back().y, 160.0f);
    EXPECT_EQ(tracker.nodeCount(), int32_t(nodes.size()));
    // A goal elsewhere extends it with a search from its end.
    ASSERT_TRUE(handle->retargetPath(&tracker, {550.0f, 50.0f}, 0));
    nodes = nodesOf(tracker);
    EXPECT_FLOAT_EQ(nodes.back().x, 550.0f);
    EXPECT_FLOAT_EQ(nodes.back().y, 50.0f);
    EXPECT_EQ(tracker.nodeCount(), int32_t(nodes.size()));
    EXPECT_FALSE(handle->retargetPath(&tracker, {950.0f, 50.0f}, 0));
}

// The field's character jobs step their trackers on several workers at once: searches, requests,
// straight paths and released paths from four threads, while a fifth runs the updates, all share
// the engine's fragments and queue.
TEST_F(PathSearchTest, CallsFromSeveralWorkersAtOnceLeaveTheEngineWhole) {
    CPathEngineHandle* handle = create(roomsInput());
    ASSERT_NE(handle, nullptr);
    const uint64_t idleBytes = handle->engine()->fragments().bytesInUse();
    constexpr int kWorkers = 4;
    constexpr int kRounds = 2000;
    std::atomic<int32_t> wrong{0};
    std::atomic<int32_t> waiting{kWorkers + 1};
    std::atomic<bool> stop{false};
    // Every thread starts at once, so the calls overlap from the first round.
    auto startTogether = [&waiting] {
        waiting.fetch_sub(1);
        while (waiting.load() > 0)
            std::this_thread::yield();
    };
    std::thread updater([&] {
        startTogether();
        while (!stop.load())
            handle->update(0.001f);
    });
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&] {
            CPathTracker searched, requested, straight;
            startTogether();
            for (int round = 0; round < kRounds; ++round) {
                if (!handle->findPath(&searched, {50.0f, 50.0f}, 0, {550.0f, 150.0f}, 0) ||
                    searched.nodeCount() != 8)
                    wrong.fetch_add(1);
                if (!handle->makeStraightPath(&straight, {50.0f, 50.0f}, {550.0f, 50.0f}, 0) ||
                    straight.nodeCount() != 7)
                    wrong.fetch_add(1);
                handle->requestPath(&requested, {50.0f, 150.0f}, 0, {550.0f, 50.0f}, 0, 1);
                if (round % 2 == 1)
                    handle->engine()->cancelRequests(&requested);
                searched.clearPath();
                straight.clearPath();
            }
            handle->engine()->cancelRequests(&requested);
            requested.clearPath();
        });
    for (std::thread& t : workers)
        t.join();
    stop.store(true);
    updater.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(handle->engine()->queuedCount(), 0);
    EXPECT_EQ(handle->engine()->fragments().bytesInUse(), idleBytes) << "every path and request given back";
}

// A path whose fragments run out while it is built is given back whole, and the holder's path with
// it; with none left for the path object the holder keeps its path. The route found afterwards is
// the first one again.
TEST_F(PathSearchTest, APathBuildThatRunsOutOfFragmentsGivesEveryFragmentBack) {
    CPathEngineHandle* handle = create(roomsInput());
    ASSERT_NE(handle, nullptr);
    CFragmentAllocator& fragments = handle->engine()->fragments();
    const auto sameRoute = [](const std::vector<NodeRow>& a, const std::vector<NodeRow>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const NodeRow& p, const NodeRow& q) {
                   return p.x == q.x && p.y == q.y && p.cell == q.cell && p.link == q.link;
               });
    };
    CPathTracker tracker;
    ASSERT_TRUE(handle->findPath(&tracker, {50.0f, 50.0f}, 0, {550.0f, 150.0f}, 0));
    const std::vector<NodeRow> first = nodesOf(tracker);
    ASSERT_EQ(first.size(), 8u);
    ASSERT_EQ(fragments.bytesInUse(), 9u * 32u); // the path object and its nodes, 8 to a chunk

    // Every free chunk taken: the new path finds 7 free fragments beside the old path's 9.
    std::vector<void*> raw;
    for (void* chunk = fragments.takeChunk(); chunk != nullptr; chunk = fragments.takeChunk())
        raw.push_back(chunk);
    ASSERT_FALSE(raw.empty());
    handle->findPath(&tracker, {50.0f, 50.0f}, 0, {550.0f, 150.0f}, 0);
    EXPECT_EQ(tracker.getPath(), nullptr);
    EXPECT_EQ(fragments.bytesInUse(), 0u);
    EXPECT_EQ(fragments.chunksInUse(), int32_t(raw.size()));

    // The two chunks given back hold a path again; the 7 fragments left are then taken, so the
    // next search has none for its path object and leaves the holder's path alone.
    ASSERT_TRUE(handle->findPath(&tracker, {50.0f, 50.0f}, 0, {550.0f, 150.0f}, 0));
    EXPECT_TRUE(sameRoute(nodesOf(tracker), first));
    std::vector<void*> fillers;
    for (void* p = fragments.allocate(32); p != nullptr; p = fragments.allocate(32))
        fillers.push_back(p);
    EXPECT_EQ(fillers.size(), 7u);
    const S_PATH* kept = tracker.getPath();
    handle->findPath(&tracker, {50.0f, 50.0f}, 0, {550.0f, 150.0f}, 0);
    EXPECT_EQ(tracker.getPath(), kept);
    EXPECT_TRUE(sameRoute(nodesOf(tracker), first));

    for (void* p : fillers)
        fragments.free(p);
    for (void* chunk : raw)
        fragments.giveChunk(chunk);
    ASSERT_TRUE(handle->findPath(&tracker, {50.0f, 50.0f}, 0, {550.0f, 150.0f}, 0));
    EXPECT_TRUE(sameRoute(nodesOf(tracker), first));
    EXPECT_EQ(fragments.bytesInUse(), 9u * 32u);
}

TEST_F(PathSearchTest, WorkAreaGrantAndLifetime) {
    const std::vector<uint8_t> image = nerithpath::buildPathData(roomsInput());
    const auto* header = reinterpret_cast<const S_PATH_DATA_HEADER*>(image.data());
    const int32_t fixed = 16 * header->cells + 4 * header->links + 24 * (header->links + 2);
    const int32_t exact = int32_t(header->totalSize) + fixed + 2000;
    EXPECT_EQ(create(image, {1, 0, exact}), nullptr);
    EXPECT_EQ(create(image, {1, 0, exact + 1}), nullptr); // a work area of 1 byte holds nothing
    EXPECT_EQ(vxgl::getSystem(), nullptr);
    heap.largest = 1000;
    EXPECT_EQ(create(image), nullptr); // larger than the largest free block
    heap.largest = uint64_t(1) << 30;
    EXPECT_EQ(heap.blocks, 0);

    // Inside the grant the engine keeps everything of its own in one block: beside the data and
    // the mesh's own descriptors it takes nothing else from the heap (checked once the handle's
    // engine system is gone).
    int64_t meshBlocks = 0;
    {
        CPathMesh mesh;
        ASSERT_TRUE(mesh.bind(image.data(), image.size(), &heap));
        meshBlocks = heap.blocks;
        mesh.unbind();
    }
    ASSERT_EQ(heap.blocks, 0);
    CPathEngineHandle* handle = create(image, {1, 0, exact + 8192});
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->getWorkSize(), 8192u);
    ASSERT_NE(vxgl::getSystem(), nullptr);
    auto tracker = std::make_unique<CPathTracker>();
    ASSERT_TRUE(handle->findPath(tracker.get(), {50.0f, 50.0f}, 0, {550.0f, 150.0f}, 0));
    // The path keeps the engine after its handle is gone; the engine system goes with the handle.
    releaseEarly(handle);
    EXPECT_EQ(vxgl::getSystem(), nullptr);
    EXPECT_EQ(heap.blocks, 1 + meshBlocks + 1) << "the data, the mesh's descriptors and the engine block";
    S_POINT2 position{50.0f, 50.0f};
    int32_t floor = 0;
    EXPECT_EQ(tracker->step(position, floor, 10.0f), PATH_STEP_MOVING);
    tracker.reset();
    EXPECT_EQ(heap.blocks, 0);
}

} // namespace
