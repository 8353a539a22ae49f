// The framework path tracker over a field path map: no-engine answers, snapping the start onto the
// mesh, queued and immediate searches, smoothing at start, stepping with and without the mesh
// height, and the route export.
#include "HeapTestSupport.h"
#include "PackArchiveTestSupport.h"

#include "ambrix/field/AXPathTracker.h"
#include "ambrix/field/FieldPathMap.h"
#include "vxgl/path/PathEngineHandle.h"

#include "PathDataWriter.h"

using namespace ambrix;

namespace {

// Writes nothing through its pointer and answers false at each point, so no ground height reaches
// the map from this callback; the heights checked below are those of the ramp itself.
bool noGround(float, float, int32_t, float*) {
    return false;
}

// Two rows of 6 cells of 100 (x 0..600, z 0..200); the ground rises 1 for every 10 in x.
std::vector<uint8_t> rampRooms() {
    nerithpath::PathDataInput input;
    input.floors.push_back(nerithpath::gridFloor(6, 2, 100.0f));
    // v[2] holds the height in the path data: x = 500 gives 50 and x = 600 gives 60, so a goal at
    // x = 550 lies at 55.
    for (auto& v : input.floors[0].vertices)
        v[2] = v[0] / 10.0f;
    return nerithpath::buildPathData(input);
}

class AXPathTrackerTest : public packtest::FileSystemTest {
protected:
    void SetUp() override {
        packtest::FileSystemTest::SetUp();
        // The file has to exist before the load below, which names it by the RES: prefix instead
        // of the Data/x64 folder.
        writeFile("Data/x64/Field/f10/f10.g1pf", rampRooms());
        ASSERT_TRUE(map.load("RES:Field/f10/f10.g1pf", noGround));
        ASSERT_NE(map.getPathEngine(), nullptr);
    }
    void TearDown() override {
        // The map lets go of its data before the base fixture takes the file system down.
        map.release();
        packtest::FileSystemTest::TearDown();
    }

    FieldPathMap map;
};

} // namespace

TEST_F(AXPathTrackerTest, WithoutAnEngineEverythingIsNeutral) {
    // Never loaded, so the tracker gets a map that has no engine. Each call has to answer in its
    // neutral way instead of reaching through a missing tracker.
    FieldPathMap empty;
    AXPathTracker tracker(&empty);
    EXPECT_FALSE(tracker.hasTracker());
    EXPECT_TRUE(tracker.isFinished());
    EXPECT_FALSE(tracker.hasPath());
    EXPECT_FALSE(tracker.findPath(Vector3(50, 0, 50), 0, Vector3(550, 0, 150), 0, true));
    EXPECT_FALSE(tracker.start(false, false));
    EXPECT_FALSE(tracker.isOnMesh(Vector3(50, 0, 50), 0));
    EXPECT_EQ(tracker.getRadius(), 0.0f);
    Vector3 position(1, 2, 3);
    // A result of 0 means no movement: the position keeps its value even though a distance of 10
    // was asked for.
    EXPECT_EQ(tracker.step(position, 10.0f), 0);
    EXPECT_FLOAT_EQ(position.x(), 1.0f);
}

TEST_F(AXPathTrackerTest, SnapsTheStartAndFollowsTheHeight) {
    AXPathTracker tracker(&map);
    ASSERT_TRUE(tracker.hasTracker());
    // The ramp is 5 high at x = 50 while the query passes y = 0, so the answer does not need y to
    // match the surface.
    EXPECT_TRUE(tracker.isOnMesh(Vector3(50, 0, 50), 0));
    // A start just off the mesh moves onto it toward the goal.
    ASSERT_TRUE(tracker.findPath(Vector3(-5, 0, 50), 0, Vector3(550, 0, 150), 0, true));
    ASSERT_TRUE(tracker.start(false, true));
    const vxgl::S_PATH_NODE* first = tracker.getTracker()->getPath()->first;
    EXPECT_NEAR(first->x, 0.0f, 0.01f);
    // The snapped point may lie a little inside the edge at x = 0 but never outside it.
    EXPECT_GE(first->x, 0.0f);

    // The absurd y of 999 shows that the step replaces the height with the one of the mesh instead
    // of keeping or adjusting it.
    Vector3 position(0, 999, 50);
    int32_t result = tracker.step(position, 30.0f);
    EXPECT_EQ(result, 1);
    EXPECT_NEAR(position.y(), position.x() / 10.0f, 1e-3f);
    // The straight way from (0, 50) to (550, 150) is about 559 long, or 19 steps of 30. The limit
    // of 100 only stops the loop if the tracker never arrives.
    for (int i = 0; i < 100 && result == 1; ++i)
        result = tracker.step(position, 30.0f);
    // 1 means still under way and 2 means arrived. The last step is cut short to land on the goal:
    // 18 full steps cover 540 of the 559.
    EXPECT_EQ(result, 2);
    EXPECT_FLOAT_EQ(position.x(), 550.0f);
    EXPECT_FLOAT_EQ(position.z(), 150.0f);
    EXPECT_NEAR(position.y(), 55.0f, 1e-3f);

    // Without height following y stays.
    ASSERT_TRUE(tracker.findPath(Vector3(50, 0, 50), 0, Vector3(550, 0, 150), 0, true));
    ASSERT_TRUE(tracker.start(false, false));
    position = Vector3(50, 999, 50);
    EXPECT_EQ(tracker.step(position, 30.0f), 1);
    EXPECT_EQ(position.y(), 999.0f);

    std::vector<Vector4> route;
    // The export still begins at x = 50 (height 5) after a step was taken, and its heights come
    // from the mesh although this walk was started without height following.
    tracker.getRoute(route);
    ASSERT_EQ(int32_t(route.size()), tracker.getTracker()->nodeCount());
    EXPECT_NEAR(route.front().y(), 5.0f, 1e-3f);
    EXPECT_NEAR(route.back().y(), 55.0f, 1e-3f);
    EXPECT_EQ(route.back().w(), 1.0f);
}

TEST_F(AXPathTrackerTest, QueuedRequestsAndSmoothing) {
    AXPathTracker tracker(&map);
    tracker.setSmoothing(2);
    // With false as the last argument the search is only queued: true here means the request was
    // accepted, and the path exists after the map's update.
    ASSERT_TRUE(tracker.findPath(Vector3(50, 0, 50), 0, Vector3(550, 0, 150), 0, false));
    EXPECT_FALSE(tracker.isFinished());
    EXPECT_FALSE(tracker.start(false, false)) << "a request is pending";
    EXPECT_FALSE(tracker.requestPath(Vector3(50, 0, 50), 0, Vector3(350, 0, 150), 0, 2)) << "still waiting";
    map.update(0.01f);
    ASSERT_TRUE(tracker.isFinished());
    ASSERT_TRUE(tracker.hasPath());
    // Finishing the search does not smooth the path; that happens in start, when its first
    // argument is true.
    EXPECT_FALSE(tracker.isSmoothed());
    ASSERT_TRUE(tracker.start(true, false));
    EXPECT_TRUE(tracker.isSmoothed());
    // The node's y is the z of the world, so the start's value is 50; smoothing pulls the next
    // node off that line toward the goal.
    const float smoothedY = tracker.getTracker()->getPath()->first->next->y;
    EXPECT_NE(smoothedY, 50.0f) << "the first portal moved toward the line";
    ASSERT_TRUE(tracker.start(true, false)); // no second smoothing
    EXPECT_EQ(tracker.getTracker()->getPath()->first->next->y, smoothedY);
    ASSERT_TRUE(tracker.findPathByPosition(Vector3(50, 10, 50), Vector3(550, 100, 150)));
    EXPECT_FALSE(tracker.isSmoothed()) << "a new request clears it";
    // The ramp is 5 high at x = 50, so y = -10 finds no floor beneath it, while y = 10 in the
    // request above does.
    EXPECT_FALSE(tracker.findPathByPosition(Vector3(50, -10, 50), Vector3(550, 100, 150)))
        << "below every floor";

    AXPathTracker plain(&map);
    ASSERT_TRUE(plain.findPath(Vector3(50, 0, 50), 0, Vector3(550, 0, 150), 0, true));
    ASSERT_TRUE(plain.start(false, false));
    EXPECT_FALSE(plain.isSmoothed()) << "no passes, no smoothing";
    map.update(0.01f);
}
