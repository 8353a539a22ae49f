// Obstacles (shapes, registration, queries), the obstacle-aware step and the tracker's steps,
// smoothing and result codes.
#include "PathTestSupport.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

using namespace vxgl;
using namespace pathtest;

namespace {

// 8 x 3 cells of 100: rows are corridors; a walker uses the middle row (y 100..200).
nerithpath::PathDataInput fieldInput() {
    nerithpath::PathDataInput input;
    input.floors.push_back(nerithpath::gridFloor(8, 3, 100.0f));
    return input;
}

class PathTrackerTest : public PathTest {};

TEST_F(PathTrackerTest, ObstacleShapesAndRegistration) {
    CPathEngineHandle* handle = create(fieldInput());
    ASSERT_NE(handle, nullptr);
    CPathEngine* engine = handle->engine();
    S_BASE_OBSTACLE* circle = handle->createCircleObstacle(30.0f);
    ASSERT_NE(circle, nullptr);
    // Made on no floor: blocks nothing and is listed nowhere.
    EXPECT_FALSE(handle->isPointBlocked({0.0f, 0.0f}, 0, 0.0f, nullptr));
    EXPECT_EQ(circle->floor, kObstacleNoFloor);
    handle->moveObstacle(circle, {350.0f, 150.0f}, 0, 0.0f);
    EXPECT_EQ(engine->cellObstacles(11)->count, 1);
    EXPECT_EQ(engine->cellObstacles(12)->count, 0);
    // On the grown circle counts as inside; a segment exactly at the grown radius does not hit.
    EXPECT_TRUE(circle->containsPoint({390.0f, 150.0f}, 10.0f));
    EXPECT_FALSE(circle->containsPoint({390.5f, 150.0f}, 10.0f));
    EXPECT_FALSE(circle->hitsSegment({{300.0f, 190.0f}, {400.0f, 190.0f}}, 10.0f));
    EXPECT_TRUE(circle->hitsSegment({{300.0f, 189.0f}, {400.0f, 189.0f}}, 10.0f));
    S_POINT2 out{};
    EXPECT_TRUE(circle->exitPoint(out, {350.0f, 150.0f}, {450.0f, 150.0f}, 0.0f, 0.0f));
    EXPECT_NEAR(out.x, 380.0f, 1e-3f);
    EXPECT_FALSE(circle->exitPoint(out, {350.0f, 150.0f}, {370.0f, 150.0f}, 0.0f, 0.0f)); // beyond the target
    circle->enabled = 0;
    EXPECT_FALSE(handle->isPointBlocked({350.0f, 150.0f}, 0, 0.0f, nullptr));
    circle->enabled = 1;
    EXPECT_TRUE(handle->isPointBlocked({350.0f, 150.0f}, 0, 0.0f, nullptr));

    // A square, clockwise (its outside on the left), turned a quarter: the same cells.
    const S_POINT2 square[4] = {{-20, -20}, {-20, 20}, {20, 20}, {20, -20}};
    S_BASE_OBSTACLE* box = handle->createPolygonObstacle(square, 4);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(handle->createPolygonObstacle(square, 0), nullptr);
    handle->moveObstacle(box, {590.0f, 150.0f}, 0, 0.0f);
    const int32_t cells5 = engine->cellObstacles(13)->count, cells6 = engine->cellObstacles(14)->count;
    handle->moveObstacle(box, {590.0f, 150.0f}, 0, 1.5707964f);
    EXPECT_EQ(engine->cellObstacles(13)->count, cells5);
    EXPECT_EQ(engine->cellObstacles(14)->count, cells6);
    EXPECT_EQ(cells6, 1);
    // Strictly inside only: the grown edge itself is outside.
    EXPECT_TRUE(box->containsPoint({590.0f, 150.0f}, 0.0f));
    EXPECT_FALSE(box->containsPoint({610.0f, 150.0f}, 0.0f));
    EXPECT_TRUE(box->containsPoint({610.0f, 150.0f}, 1.0f));
    float radius = 0.0f;
    int32_t corners = 0;
    EXPECT_EQ(handle->getObstacleShape(box, &radius, &corners, nullptr), OBSTACLE_POLYGON);
    EXPECT_EQ(corners, 4);
    int32_t edges = 0;
    handle->forEachObstacleEdge(
        circle, [](S_POINT2, S_POINT2, void* user) { ++*static_cast<int32_t*>(user); }, &edges);
    EXPECT_EQ(edges, 8);

    // A box reaching past the grid registers nowhere.
    handle->moveObstacle(circle, {350.0f, 290.0f}, 0, 0.0f);
    EXPECT_EQ(engine->cellObstacles(19)->count, 0);
    handle->destroyObstacle(circle);
    handle->destroyObstacle(box);
    handle->destroyObstacle(nullptr);
    EXPECT_EQ(handle->getBytesInUse(), 0u);
}

TEST_F(PathTrackerTest, StepEndingInTwoObstaclesIsBlocked) {
    CPathEngineHandle* handle = create(fieldInput());
    ASSERT_NE(handle, nullptr);
    CPathTracker tracker;
    ASSERT_TRUE(handle->makeStraightPath(&tracker, {50.0f, 150.0f}, {750.0f, 150.0f}, 0));
    // The first obstacle covers the whole portal, so the aim cannot be shifted; the slide off it
    // ends in the second.
    handle->moveObstacle(handle->createCircleObstacle(80.0f), {100.0f, 150.0f}, 0, 0.0f);
    handle->moveObstacle(handle->createCircleObstacle(10.0f), {150.0f, 150.0f}, 0, 0.0f);
    S_POINT2 position{50.0f, 150.0f};
    int32_t floor = 0;
    const S_PATH_NODE* before = tracker.getCurrentNode();
    EXPECT_EQ(tracker.stepAvoiding(position, floor, 100.0f, false), PATH_STEP_BLOCKED_OBSTACLE);
    EXPECT_FLOAT_EQ(position.x, 50.0f);
    EXPECT_EQ(tracker.getCurrentNode(), before);
    // Distance 0: no step.
    EXPECT_EQ(tracker.stepAvoiding(position, floor, 0.0f, true), PATH_STEP_MOVING);
    EXPECT_FLOAT_EQ(position.x, 50.0f);
}

TEST_F(PathTrackerTest, DetourWalksAroundAnObstacle) {
    CPathEngineHandle* handle = create(fieldInput());
    ASSERT_NE(handle, nullptr);
    CPathTracker tracker;
    ASSERT_TRUE(handle->findPath(&tracker, {50.0f, 150.0f}, 0, {750.0f, 150.0f}, 0));
    handle->moveObstacle(handle->createCircleObstacle(30.0f), {400.0f, 150.0f}, 0, 0.0f);
    S_POINT2 position{50.0f, 150.0f};
    int32_t floor = 0;
    int32_t result = PATH_STEP_MOVING;
    float nearest = 1e9f;
    for (int i = 0; i < 200 && result == PATH_STEP_MOVING; ++i) {
        result = tracker.stepAvoiding(position, floor, 20.0f, true);
        nearest = std::min(nearest, std::hypot(position.x - 400.0f, position.y - 150.0f));
    }
    EXPECT_EQ(result, PATH_STEP_ARRIVED);
    EXPECT_FLOAT_EQ(position.x, 750.0f);
    EXPECT_GE(nearest, 29.9f);

    // Without obstacles a step moves straight at the next node.
    CPathTracker plain;
    ASSERT_TRUE(handle->findPath(&plain, {50.0f, 50.0f}, 0, {750.0f, 50.0f}, 0));
    position = {50.0f, 50.0f};
    EXPECT_EQ(plain.stepAvoiding(position, floor, 20.0f, true), PATH_STEP_MOVING);
    EXPECT_FLOAT_EQ(position.x, 70.0f);
    EXPECT_FLOAT_EQ(position.y, 50.0f);
}

TEST_F(PathTrackerTest, StepResultsAndQueries) {
    CPathEngineHandle* handle = create(roomsInput());
    ASSERT_NE(handle, nullptr);
    CPathTracker tracker;
    S_POINT2 position{50.0f, 50.0f};
    int32_t floor = 0;
    EXPECT_EQ(tracker.step(position, floor, 10.0f), PATH_STEP_INVALID); // no path
    EXPECT_EQ(tracker.remainingLength(position, 0), FLT_MAX);
    ASSERT_TRUE(handle->findPath(&tracker, {50.0f, 50.0f}, 0, {550.0f, 150.0f}, 0));
    int32_t wrongFloor = 1;
    EXPECT_EQ(tracker.step(position, wrongFloor, 10.0f), PATH_STEP_INVALID);
    S_POINT2 peek{};
    int32_t peekFloor = 0;
    EXPECT_EQ(tracker.peekNode(peek, peekFloor, -1), -1);
    EXPECT_EQ(tracker.peekNode(peek, peekFloor, 0), 1);
    EXPECT_NEAR(tracker.remainingLength(position, 0), tracker.pathLength(), 1e-3f);
    // A step longer than the segment stops on the node.
    EXPECT_EQ(tracker.step(position, floor, 500.0f), PATH_STEP_MOVING);
    EXPECT_FLOAT_EQ(position.x, 100.0f);
    EXPECT_FLOAT_EQ(position.y, 50.0f);
    int32_t result = PATH_STEP_MOVING;
    for (int i = 0; i < 20 && result == PATH_STEP_MOVING; ++i)
        result = tracker.step(position, floor, 500.0f);
    EXPECT_EQ(result, PATH_STEP_ARRIVED);
    EXPECT_EQ(tracker.step(position, floor, 500.0f), PATH_STEP_ARRIVED);
    EXPECT_EQ(tracker.remainingLength(position, 0), 0.0f);
    EXPECT_EQ(tracker.peekNode(peek, peekFloor, 0), 2);

    // Listing the route node by node.
    tracker.restart();
    position = {50.0f, 50.0f};
    int32_t steps = 0;
    int32_t cell = 0;
    while (tracker.advanceNode(position, floor, &cell) == PATH_STEP_MOVING)
        ++steps;
    EXPECT_EQ(steps, tracker.nodeCount() - 2);
    std::vector<S_POINT4> points(size_t(tracker.nodeCount()));
    EXPECT_EQ(tracker.nodesAsPoints(points.data(), nullptr, int32_t(points.size())), tracker.nodeCount());
    EXPECT_EQ(points[0].w, 1.0f);

    // Re-anchoring a walker knocked off its path.
    tracker.restart();
    S_POINT2 lost{300.0f, 20.0f};
    EXPECT_TRUE(tracker.reanchor(lost, 0));
}

TEST_F(PathTrackerTest, NodeCellQueriesAndEndPoints) {
    // A ramp of four cells whose height rises by 1 per unit of x; cells 2 and 3 carry attribute 1.
    nerithpath::PathDataInput input;
    input.floors.push_back(nerithpath::gridFloor(4, 1, 100.0f));
    for (auto& v : input.floors[0].vertices)
        v[2] = v[0];
    input.floors[0].cells[2].attribute = 1;
    input.floors[0].cells[3].attribute = 1;
    input.attributeRecordSize = 2;
    input.attributeWords = {10, 11, 20, 21};
    CPathEngineHandle* handle = create(input);
    ASSERT_NE(handle, nullptr);

    CPathTracker tracker;
    S_POINT4 point{};
    S_POINT2 corners[4]{};
    EXPECT_FALSE(tracker.firstNodePoint(point));
    EXPECT_FALSE(tracker.lastNodePoint(point));
    EXPECT_EQ(tracker.nodeCornerCount(0), 0);
    EXPECT_EQ(tracker.nodeCorners(0, corners, 4), 0);
    EXPECT_EQ(tracker.nodeAttributeRecord(0), nullptr);
    EXPECT_FALSE(tracker.nodeCellIsAt(0, {50.0f, 50.0f}, 0));
    S_POINT2 flat{};
    int32_t floor = 7;
    int32_t edge = -1;
    EXPECT_EQ(tracker.firstNodeFloor(), -1);
    EXPECT_FALSE(tracker.lastNode(flat, floor));
    EXPECT_EQ(tracker.nodesFrom(0, 4, &flat, &floor, nullptr), 0);
    EXPECT_EQ(tracker.nodeAttribute(0), -1);
    EXPECT_EQ(tracker.nodeNearestEdge(0, edge), -1);
    EXPECT_EQ(tracker.nodeNearestEdgeCentred(0, false, edge), -1);

    ASSERT_TRUE(handle->findPath(&tracker, {50.0f, 50.0f}, 0, {350.0f, 40.0f}, 0));
    const int32_t count = tracker.nodeCount();
    ASSERT_GE(count, 3);
    EXPECT_EQ(tracker.firstNodeFloor(), 0);
    ASSERT_TRUE(tracker.lastNode(flat, floor));
    EXPECT_FLOAT_EQ(flat.x, 350.0f);
    EXPECT_FLOAT_EQ(flat.y, 40.0f);
    EXPECT_EQ(floor, 0);
    // Listing from an index: as many as asked, or as many as are left.
    std::vector<S_POINT2> listed(size_t(count) + 2);
    std::vector<int32_t> floors(listed.size(), -9), cells(listed.size(), -9);
    EXPECT_EQ(tracker.nodesFrom(1, 1, listed.data(), floors.data(), cells.data()), 1);
    EXPECT_EQ(cells[0], tracker.getPath()->first->next->cell);
    EXPECT_EQ(tracker.nodesFrom(1, count + 2, listed.data(), floors.data(), cells.data()), count - 1);
    EXPECT_FLOAT_EQ(listed[size_t(count) - 2].x, 350.0f);
    EXPECT_EQ(cells[size_t(count) - 2], -1) << "the goal has no cell";
    EXPECT_EQ(tracker.nodesFrom(count, 1, listed.data(), nullptr, nullptr), 0);
    EXPECT_EQ(tracker.nodesFrom(-1, 1, listed.data(), nullptr, nullptr), 0);
    EXPECT_EQ(tracker.allNodes(listed.data(), floors.data(), int32_t(listed.size())), count);
    EXPECT_FLOAT_EQ(listed[0].x, 50.0f);
    EXPECT_EQ(tracker.allNodes(listed.data(), floors.data(), 2), 2);
    std::vector<int32_t> pointFloors(static_cast<size_t>(count), -9);
    std::vector<S_POINT4> points(static_cast<size_t>(count));
    ASSERT_EQ(tracker.nodesAsPoints(points.data(), pointFloors.data(), count), count);
    EXPECT_NEAR(points.back().y, 350.0f, 1e-3f) << "heights follow the ramp";
    EXPECT_EQ(pointFloors.back(), 0);
    ASSERT_TRUE(tracker.firstNodePoint(point));
    EXPECT_FLOAT_EQ(point.x, 50.0f);
    EXPECT_NEAR(point.y, 50.0f, 1e-3f);
    EXPECT_FLOAT_EQ(point.z, 50.0f);
    EXPECT_EQ(point.w, 1.0f);
    ASSERT_TRUE(tracker.lastNodePoint(point)); // the goal has no cell: measured on the cell before
    EXPECT_FLOAT_EQ(point.x, 350.0f);
    EXPECT_NEAR(point.y, 350.0f, 1e-3f);
    EXPECT_FLOAT_EQ(point.z, 40.0f);

    // The first node stands in cell 0: its square, found again at its own position.
    EXPECT_EQ(tracker.nodeCornerCount(0), 4);
    ASSERT_EQ(tracker.nodeCorners(0, corners, 4), 4);
    EXPECT_FLOAT_EQ(corners[1].x, 100.0f);
    EXPECT_FLOAT_EQ(corners[2].y, 100.0f);
    EXPECT_EQ(tracker.nodeCorners(0, corners, 2), 2);
    EXPECT_TRUE(tracker.nodeCellIsAt(0, {60.0f, 60.0f}, 0));
    EXPECT_FALSE(tracker.nodeCellIsAt(0, {160.0f, 60.0f}, 0));
    EXPECT_EQ(tracker.nodeAttributeRecord(0), nullptr); // attribute -1
    EXPECT_EQ(tracker.nodeAttribute(0), -1);
    // The start stands in the middle of its 100 x 100 square, every edge as near as the others:
    // the first, the bottom one, wins. Only the right edge is a portal.
    EXPECT_EQ(tracker.nodeNearestEdge(0, edge), 1);
    EXPECT_EQ(edge, 0);
    EXPECT_EQ(tracker.nodeNearestEdgeCentred(0, false, edge), 1);
    EXPECT_EQ(edge, 0);
    EXPECT_EQ(tracker.nodeNearestEdgeCentred(0, true, edge), 1);
    EXPECT_EQ(edge, 1);
    EXPECT_EQ(tracker.nodeNearestEdge(count - 1, edge), -1) << "the goal has no cell";
    EXPECT_EQ(tracker.nodeNearestEdgeCentred(count, false, edge), -1);
    // The node before the goal lies in cell 3, whose corridor has attribute 1.
    const int32_t beforeLast = tracker.nodeCount() - 2;
    const uint32_t* record = tracker.nodeAttributeRecord(beforeLast);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record[0], 20u);
    EXPECT_EQ(record[1], 21u);
    EXPECT_EQ(tracker.nodeAttribute(beforeLast), 1);
    // An obstacle is listed in the cells it covers: the start's cell, not the last one's.
    S_BASE_OBSTACLE* post = handle->createCircleObstacle(10.0f);
    ASSERT_NE(post, nullptr);
    EXPECT_FALSE(tracker.nodeCellHasObstacle(0, post));
    handle->moveObstacle(post, {40.0f, 60.0f}, 0, 0.0f);
    EXPECT_TRUE(tracker.nodeCellHasObstacle(0, post));
    EXPECT_FALSE(tracker.nodeCellHasObstacle(beforeLast, post));
    EXPECT_FALSE(tracker.nodeCellHasObstacle(0, nullptr));
    handle->destroyObstacle(post);
    EXPECT_EQ(tracker.nodeCornerCount(tracker.nodeCount() - 1), 0); // the goal: no cell
}

TEST_F(PathTrackerTest, SmoothingPullsCornersToTheLine) {
    CPathEngineHandle* handle = create(roomsInput());
    ASSERT_NE(handle, nullptr);
    CPathTracker tracker;
    ASSERT_TRUE(handle->findPath(&tracker, {50.0f, 50.0f}, 0, {550.0f, 150.0f}, 0));
    tracker.smoothPath(1);
    // The portal between cells 0 and 1 moves to where the line from the start (looked at 0.1
    // ahead) to the link leaves cell 0.
    const std::vector<NodeRow> nodes = nodesOf(tracker);
    EXPECT_FLOAT_EQ(nodes[1].x, 100.0f);
    EXPECT_NEAR(nodes[1].y, 75.0f, 0.1f);
    EXPECT_EQ(tracker.getCurrentNode(), tracker.getPath()->first);
}

} // namespace
