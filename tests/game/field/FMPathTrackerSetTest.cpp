// The field's path-tracker set (slots, release after the request finished, clearing, binding) and
// the NPC walker stepping a character along a path.
#include "PackArchiveTestSupport.h"

#include "ambrix/field/FieldPathMap.h"
#include "ambrix/file/PackArchive.h"
#include "event/chara/Chara.h"
#include "field/FMBrainBase.h"
#include "field/FMICharacter.h"
#include "field/FMPathTrackerSet.h"
#include "field/TrackingNormal.h"
#include "platform/Clock.h"
#include "vxgl/path/PathEngineHandle.h"

#include "DemoDataSet.h"
#include "DemoTables.h"
#include "PathDataWriter.h"

#include <cmath>

namespace {

// Reports no ground and leaves the output float unwritten, so a caller must look at the result
// before using the height.
bool noGround(float, float, int32_t, float*) {
    return false;
}

class WalkingBrain final : public FMBrainBase {
public:
    // At 100 units a second, the 0.1 s frames used below move a character by 10 units.
    float getMoveSpeed() const override { return 100.0f; }
};

class FMPathTrackerSetTest : public packtest::FileSystemTest {
protected:
    void SetUp() override {
        packtest::FileSystemTest::SetUp();
        platform::setClockSource(&clock); // frozen: an update with a budget runs the whole queue
        nerithpath::PathDataInput input;
        // Six by two cells of 100 units, so (50, 50) and (550, 150), used as start and goal below,
        // are the centres of opposite corner cells.
        input.floors.push_back(nerithpath::gridFloor(6, 2, 100.0f));
        writeFile("Data/x64/Field/f20/f20.g1pf", nerithpath::buildPathData(input));
        ASSERT_TRUE(map.load("RES:Field/f20/f20.g1pf", noGround));
        ASSERT_NE(map.getPathEngine(), nullptr);
    }
    // The order matters: clearing steps the path engine to finish pending requests, so the map
    // must still be loaded. The clock source goes after both, since it points to a member of this
    // fixture.
    void TearDown() override {
        set.clear();
        map.release();
        platform::setClockSource(nullptr);
        packtest::FileSystemTest::TearDown();
    }

    platform::ManualClock clock;
    ambrix::FieldPathMap map;
    FMPathTrackerSet set;
};

} // namespace

// Walks one slot through its states: taken by add, marked by remove, and free only after the next
// update.
TEST_F(FMPathTrackerSetTest, SlotsFillAndTheLowestFreeIsReused) {
    EXPECT_EQ(set.add(0, nullptr, true), nullptr) << "not bound";
    set.update(0.01f); // nothing before bind
    set.bind(&map);
    std::vector<TrackingBase*> trackers;
    for (int i = 0; i < FMPathTrackerSet::kSlotCount; ++i) {
        trackers.push_back(set.add(0, nullptr, true));
        ASSERT_NE(trackers.back(), nullptr);
        EXPECT_EQ(trackers.back()->getPathTracker().getSlotIndex(), i);
    }
    EXPECT_EQ(set.add(0, nullptr, true), nullptr) << "the 129th";
    EXPECT_EQ(set.add(1, nullptr, true), nullptr);

    // Slot 70 is given up before slot 5, yet 5 is handed out first below, so the lowest free slot
    // counts and not the order of removal.
    set.remove(&trackers[70]->getPathTracker());
    set.remove(&trackers[5]->getPathTracker());
    EXPECT_EQ(set.getSlot(5), trackers[5]) << "kept until an update";
    set.update(0.01f);
    EXPECT_EQ(set.getSlot(5), nullptr);
    EXPECT_EQ(set.getSlot(70), nullptr);
    TrackingBase* again = set.add(0, nullptr, true);
    EXPECT_EQ(again->getPathTracker().getSlotIndex(), 5);
    EXPECT_EQ(set.add(0, nullptr, true)->getPathTracker().getSlotIndex(), 70);
    set.remove(nullptr);

    // A path tracker from outside the set marks nothing.
    ambrix::AXPathTracker stranger(&map);
    // Slot 3 is in use by a tracker of the set, so remove must compare the tracker itself and not
    // rely on its index.
    stranger.setSlotIndex(3);
    set.remove(&stranger);
    set.update(0.01f);
    EXPECT_NE(set.getSlot(3), nullptr);

    // Binding again deletes every tracker first.
    set.bind(&map);
    for (int i = 0; i < FMPathTrackerSet::kSlotCount; ++i)
        EXPECT_EQ(set.getSlot(i), nullptr);
}

TEST_F(FMPathTrackerSetTest, ATrackerGoesOnlyAfterItsRequestFinished) {
    set.bind(&map);
    TrackingBase* tracker = set.add(0, nullptr, true);
    ambrix::AXPathTracker& path = tracker->getPathTracker();
    // The request is only queued here; true means that it was accepted, not that a path was found.
    ASSERT_TRUE(path.findPath(Vector3(50, 0, 50), 0, Vector3(550, 0, 150), 0, false));
    ASSERT_FALSE(path.isFinished());
    set.remove(&path);
    set.update(0.0f); // no engine time: the request stays queued
    EXPECT_EQ(set.getSlot(0), tracker);
    // This one update both finishes the request and frees the slot, so the engine runs before
    // finished trackers are released.
    set.update(0.01f);
    EXPECT_EQ(set.getSlot(0), nullptr);

    // Clearing waits for pending requests by stepping the engine.
    TrackingBase* waiting = set.add(0, nullptr, true);
    ASSERT_TRUE(waiting->getPathTracker().findPath(Vector3(50, 0, 50), 0, Vector3(550, 0, 150), 0, false));
    // No update comes between the request and this call, so clear itself has to empty the queue
    // before it deletes the tracker.
    set.clear();
    EXPECT_EQ(set.getSlot(0), nullptr);
    EXPECT_EQ(map.getPathEngine()->engine()->queuedCount(), 0);
}

TEST_F(FMPathTrackerSetTest, TheWalkerStepsItsCharacterAlongThePath) {
    set.bind(&map);
    WalkingBrain brain;
    Chara model;
    // The radius is the length of the horizontal half extents: 15 * 15 + 20 * 20 = 625, whose root
    // is 25.
    model.m_bounds.halfExtents = Vector4(15.0f, 0.0f, 20.0f, 0.0f); // radius 25
    FMICharacter npc(1, 1);
    npc.setBrain(&brain);
    npc.setModel(&model);
    npc.setPosition(Vector3(50, 0, 50));
    TrackingBase* walker = set.add(0, &npc, true);
    ASSERT_NE(walker, nullptr);

    // Queued: not started yet, so a frame walks straight ahead along the facing (yaw 0: +z).
    EXPECT_FALSE(walker->goTo(Vector3(550, 0, 150)));
    Vector3 position;
    bool ended = false;
    // The step is 100 * 0.1 = 10 units along z, from 50 to 60. The result is not given to the
    // character, which therefore still stands at the path's start when the walk begins.
    EXPECT_FALSE(walker->update(0.1f, position, ended));
    EXPECT_FLOAT_EQ(position.getZ(), 60.0f);
    EXPECT_FLOAT_EQ(position.getX(), 50.0f);

    set.update(0.01f);
    // The path is ready only once the set's update has run the engine, and start must follow
    // before the walker leaves its straight line.
    ASSERT_TRUE(walker->isReady());
    ASSERT_TRUE(walker->start());
    int frames = 0;
    bool walking = true;
    // The straight distance is about 510 units, or some 51 frames of 10 units, so the limit of 200
    // only stops a walk that never ends. The walker reports a position and the caller moves the
    // character, which is why it is set each frame.
    while (walking && frames < 200) {
        walking = walker->update(0.1f, position, ended);
        npc.setPosition(position);
        ++frames;
    }
    EXPECT_EQ(walker->getLastStep(), 2);
    // A false return alone does not prove arrival, as the queued frame above returned false too;
    // the position checks below settle it.
    EXPECT_FALSE(ended) << "arrived";
    EXPECT_NEAR(position.getX(), 550.0f, 1e-3f);
    EXPECT_NEAR(position.getZ(), 150.0f, 1e-3f);
    EXPECT_FLOAT_EQ(walker->getPathTracker().getRadius(), 25.0f);
    EXPECT_TRUE(brain.isRotating()) << "turned toward where it went";
    // The walker was given the address of npc, a local of this test, so it is released here and
    // not left for TearDown.
    set.remove(&walker->getPathTracker());
    set.update(0.01f);
    EXPECT_EQ(set.getSlot(0), nullptr);

    // Without a character there is nothing to walk.
    TrackingNormal lonely(&map, nullptr, false);
    EXPECT_FALSE(lonely.update(0.1f, position, ended));
}

TEST_F(FMPathTrackerSetTest, TheDemoMapsBindWithWalls) {
    demodata::DemoDataSet demo;
    demodata::writeFieldPathData(demo);
    std::string error;
    ASSERT_TRUE(demo.write(m_folder.string(), &error)) << error;
    ASSERT_TRUE(ambrix::mountArchive(0, "ROOT:/Data/PACK00_01.PAK"));
    for (const char* folder : {"S01_M_CENTER", "S02_L_HAP_MAIN"}) {
        // A new map for each folder, so nothing from the first can make the second pass.
        ambrix::FieldPathMap demoMap;
        const std::string name = std::string("RES:Field/") + folder + "/" + folder + ".g1pf";
        ASSERT_TRUE(demoMap.load(name.c_str(), noGround));
        ASSERT_NE(demoMap.getPathEngine(), nullptr) << folder;
        EXPECT_NE(demoMap.getWallMesh(0), nullptr);
        ambrix::AXPathTracker walker(&demoMap);
        // Checks only that the request is accepted between two points of the demo floor; the
        // engine is not stepped, so no path is followed.
        EXPECT_TRUE(walker.findPath(Vector3(100, 0, 100), 0, Vector3(1500, 0, 1100), 0, true));
        demoMap.release();
    }
}
