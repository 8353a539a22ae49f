// The field's path-tracker set (slots, release after the request finished, clearing, binding) and
// the NPC walker stepping a character along a path; the NPC brain asks for routes only from the
// path map's ground.
#include "field/FieldProbe.h"
#include "PackArchiveTestSupport.h"
#include "ambrix/resource/ResourceLoader.h"
#include "../FieldCollisionSupport.h"

#include "ambrix/field/FieldPathMap.h"
#include "ambrix/file/PackArchive.h"
#include "event/chara/Chara.h"
#include "field/brain/FMBrainBase.h"
#include "field/brain/FMBrainNpc.h"
#include "field/data/FMDataInformation.h"
#include "field/data/FMDataNpcTables.h"
#include "field/character/FMICharacter.h"
#include "field/movement/FMPathTrackerSet.h"
#include "field/movement/TrackingNormal.h"
#include "field/world/FMWorld.h"
#include "platform/system/Clock.h"
#include "vxgl/model/ModelData.h"
#include "vxgl/path/PathEngineHandle.h"

#include "DemoDataSet.h"
#include "DemoTables.h"
#include "PathDataWriter.h"

#include <cmath>

namespace {

// A height query that finds nothing and leaves its output unwritten. The maps load with it all the
// same, so no collision scene is needed to bind them.
bool noGround(float, float, int32_t, float*) {
    return false;
}

// A fixed speed keeps the expected positions simple: 100 units a second over the 0.1 s frames used
// below is 10 units a frame.
class WalkingBrain final : public FMBrainBase {
public:
    float getMoveSpeed() const override { return 100.0f; }
};

class FMPathTrackerSetTest : public packtest::FileSystemTest {
protected:
    void SetUp() override {
        packtest::FileSystemTest::SetUp();
        // The walker's model is loaded from a resource made in memory.
        ASSERT_TRUE(ambrix::initResourceLoader(vxgl::getSystem()->getAllocator(), 5, 64));
        platform::setClockSource(&clock); // frozen: an update with a budget runs the whole queue
        nerithpath::PathDataInput input;
        // Six by two cells of 100 units, reaching x 600 and z 200. The start (50, 50) therefore
        // lies in the first cell and the goal (550, 150) in the last, while x 900 or 5000 is off
        // the map.
        input.floors.push_back(nerithpath::gridFloor(6, 2, 100.0f));
        writeFile("Data/x64/Field/f20/f20.g1pf", nerithpath::buildPathData(input));
        ASSERT_TRUE(map.load("RES:Field/f20/f20.g1pf", noGround));
        ASSERT_NE(map.getPathEngine(), nullptr);
    }
    void TearDown() override {
        // The order matters: clearing steps the map's engine until pending requests are done, so
        // the map must still be loaded. The clock source is taken back afterwards because it
        // points at a member of this fixture.
        set.clear();
        map.release();
        platform::setClockSource(nullptr);
        ambrix::terminateResourceLoader();
        packtest::FileSystemTest::TearDown();
    }

    platform::ManualClock clock;
    ambrix::FieldPathMap map;
    FMPathTrackerSet set;
};

} // namespace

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

    // Removing only marks a tracker; the slot is emptied by the next update. Slot 70 is marked
    // before slot 5, yet 5 is handed out first afterwards, so reuse goes by the lowest index and
    // not by the order of removal.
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
    // The stranger carries the index of a slot in use. A set that went by the index alone would
    // delete the tracker in slot 3, so the tracker itself has to match too.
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
    // True means only that the request was accepted. It sits in the engine's queue until a set
    // update with a time budget runs it, so the tracker is not finished yet.
    ASSERT_TRUE(path.findPath(Vector3(50, 0, 50), 0, Vector3(550, 0, 150), 0, false));
    ASSERT_FALSE(path.isFinished());
    set.remove(&path);
    set.update(0.0f); // no engine time: the request stays queued
    EXPECT_EQ(set.getSlot(0), tracker);
    set.update(0.01f);
    EXPECT_EQ(set.getSlot(0), nullptr);

    // Clearing waits for pending requests by stepping the engine.
    TrackingBase* waiting = set.add(0, nullptr, true);
    ASSERT_TRUE(waiting->getPathTracker().findPath(Vector3(50, 0, 50), 0, Vector3(550, 0, 150), 0, false));
    // No update follows here, so clearing itself has to finish the request before deleting its
    // tracker; the queue count of 0 shows that nothing stays behind in the engine for a deleted
    // tracker.
    set.clear();
    EXPECT_EQ(set.getSlot(0), nullptr);
    EXPECT_EQ(map.getPathEngine()->engine()->queuedCount(), 0);
}

TEST_F(FMPathTrackerSetTest, TheWalkerStepsItsCharacterAlongThePath) {
    set.bind(&map);
    WalkingBrain brain;
    // A box 30 wide and 40 deep, scaled up: the route is planned for half its extent's length,
    // in the model's own units, whatever the scale and the culling box's margin.
    vxgl::S_MODEL_DATA_DESC desc;
    desc.nodes = {vxgl::S_MODEL_NODE{}};
    vxgl::S_MODEL_GROUP group;
    group.nodeCount = 1;
    group.paletteEntryCount = 1;
    group.meshes = {{0, {0}}};
    desc.groups = {group};
    desc.paletteSets = {{0}};
    // Only x and z count for the radius: half of 30 by 40 is 15 by 20, whose length is sqrt(225 +
    // 400) = 25. The scale of 2 set below would make it 50 if it were applied.
    desc.boxMin = Vector4(-15.0f, 0.0f, -20.0f, 0.0f);
    desc.boxMax = Vector4(15.0f, 0.0f, 20.0f, 0.0f);
    Chara model;
    model.m_request.model[0] = ambrix::registerResource("walker.g1m", vxgl::CModelData::create(desc), 0);
    ASSERT_TRUE(model.load(nullptr));
    model.setScale(Vector3(2.0f, 2.0f, 2.0f));
    FMICharacter npc(1, 1);
    FieldProbe::setBrain(npc, &brain);
    npc.setModel(&model);
    npc.setPosition(Vector3(50, 0, 50));
    TrackingBase* walker = set.add(0, &npc, true);
    ASSERT_NE(walker, nullptr);

    // Queued: not started yet, so a frame walks straight ahead along the facing (yaw 0: +z).
    EXPECT_FALSE(walker->setDestination(Vector3(550, 0, 150)));
    Vector3 position;
    bool ended = false;
    // False says that no tracking step ran, but the position is still written: z 50 + 100 x 0.1 =
    // 60.
    EXPECT_FALSE(walker->update(0.1f, position, ended));
    EXPECT_FLOAT_EQ(position.getZ(), 60.0f);
    EXPECT_FLOAT_EQ(position.getX(), 50.0f);

    set.update(0.01f);
    ASSERT_TRUE(walker->isReady());
    EXPECT_FALSE(walker->isTracking()) << "found, not started yet";
    // Planning and walking are separate steps: the set's update finds the path, and the walker
    // follows it only after this call.
    ASSERT_TRUE(walker->restart());
    EXPECT_TRUE(walker->isTracking());
    int frames = 0;
    bool walking = true;
    // The walker only reports the new position, so the caller has to move the character by it each
    // frame. The straight line is about 510 units, some 51 frames at 10 units each, so the limit
    // of 200 only stops a walk that never arrives.
    while (walking && frames < 200) {
        walking = walker->update(0.1f, position, ended);
        npc.setPosition(position);
        ++frames;
    }
    // The status is 1 while moving and 2 on arrival, and stays -1 as long as no tracking step has
    // run. Arrival shows in this status and in the false answer, not in the ended flag, which
    // stays false.
    EXPECT_EQ(walker->getStatus(), 2);
    EXPECT_FALSE(ended) << "arrived";
    EXPECT_NEAR(position.getX(), 550.0f, 1e-3f);
    EXPECT_NEAR(position.getZ(), 150.0f, 1e-3f);
    EXPECT_FLOAT_EQ(walker->getPathTracker().getRadius(), 25.0f);
    // A new request stops the walk until its path is started.
    ASSERT_TRUE(walker->getPathTracker().findPath(position, 0, Vector3(50, 0, 50), 0, false));
    EXPECT_FALSE(walker->isTracking());
    EXPECT_TRUE(brain.isRotating()) << "turned toward where it went";
    set.remove(&walker->getPathTracker());
    set.update(0.01f);
    EXPECT_EQ(set.getSlot(0), nullptr);

    // Without a character there is nothing to walk, and the outputs are left as they were.
    TrackingNormal lonely(&map, nullptr, false);
    // Marker values: any write to the outputs would change them, so finding 7, 9 and true again
    // shows that the walker returned before touching either.
    position = Vector3(7, 8, 9);
    ended = true;
    EXPECT_FALSE(lonely.update(0.1f, position, ended));
    EXPECT_FLOAT_EQ(position.getX(), 7.0f);
    EXPECT_FLOAT_EQ(position.getZ(), 9.0f);
    EXPECT_TRUE(ended);
}

TEST_F(FMPathTrackerSetTest, WithoutAPathTheWalkerStepsStraightAlongItsFacing) {
    set.bind(&map);
    WalkingBrain brain;
    FMICharacter npc(1, 1);
    FieldProbe::setBrain(npc, &brain);
    npc.setPosition(Vector3(50, 5, 50));
    TrackingBase* walker = set.add(0, &npc, true);
    ASSERT_NE(walker, nullptr);
    const struct {
        float yawDegrees;
        float dx, dz;
    } cases[] = {{0.0f, 0.0f, 10.0f}, {90.0f, 10.0f, 0.0f}, {180.0f, 0.0f, -10.0f}, {-90.0f, -10.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yawDegrees);
        npc.setRotation(Vector3(0.0f, c.yawDegrees * 3.14159265f / 180.0f, 0.0f));
        Vector3 position;
        bool ended = true;
        EXPECT_FALSE(walker->update(0.1f, position, ended)) << "speed 100 for 0.1 s";
        EXPECT_NEAR(position.getX(), 50.0f + c.dx, 1e-3f);
        EXPECT_FLOAT_EQ(position.getY(), 5.0f);
        EXPECT_NEAR(position.getZ(), 50.0f + c.dz, 1e-3f);
        EXPECT_TRUE(ended) << "not written";
    }

    // A destination off the map: no path, and the walker keeps stepping straight ahead.
    npc.setRotation(Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(walker->setDestination(Vector3(5000, 0, 5000)));
    set.update(0.01f);
    // The engine has run by now, so a false answer means that there is no path to follow, unlike a
    // request that is merely still queued.
    EXPECT_FALSE(walker->restart());
    Vector3 position;
    bool ended = false;
    EXPECT_FALSE(walker->update(0.1f, position, ended));
    EXPECT_NEAR(position.getZ(), 60.0f, 1e-3f);
    EXPECT_EQ(walker->getStatus(), -1) << "no tracking step ran";
}

// With no model there is no box to measure, so the radius set by hand has to survive the tracking
// step that would otherwise replace it, as the 25 in the walking test shows.
TEST_F(FMPathTrackerSetTest, AWalkerWithoutAModelKeepsItsAgentRadius) {
    set.bind(&map);
    WalkingBrain brain;
    FMICharacter npc(1, 1);
    FieldProbe::setBrain(npc, &brain);
    npc.setPosition(Vector3(50, 0, 50));
    TrackingBase* walker = set.add(0, &npc, true);
    walker->getPathTracker().setRadius(30.0f);
    walker->setDestination(Vector3(550, 0, 150));
    set.update(0.01f);
    ASSERT_TRUE(walker->restart());
    Vector3 position;
    bool ended = false;
    EXPECT_TRUE(walker->update(0.1f, position, ended));
    EXPECT_EQ(walker->getStatus(), 1) << "moving";
    EXPECT_FLOAT_EQ(walker->getPathTracker().getRadius(), 30.0f);
    EXPECT_GT(position.getX(), 50.0f);
}

// A map's navigation prices its links by the cost factors of the regions on either side, for the
// trackers whose value is 0; the price answered is the extra over the base length.
TEST_F(FMPathTrackerSetTest, TheWorldsNavigationPricesLinksByTheirRegionsCostFactors) {
    FMDataInformation information;
    information.initialize(0);
    // The row ties map 3 to the name f20, which leads the world's loading to the path file that
    // the fixture wrote under that folder.
    ASSERT_TRUE(information.parse("<?xml version=\"1.0\"?>\n<root>\n<row map=\"3\" name=\"f20\"/>\n</root>\n"));
    FMWorld world;
    world.loadNavigation(3);
    ASSERT_NE(world.getPathFinding()->getPathEngine(), nullptr);
    EXPECT_EQ(world.getPathFinding()->getPathEngine()->getCostCallback(), &FMWorld::linkCost);

    // Region records hold unsigned words, but the factor is read as signed. With 3 and -2 the sum
    // is 1, so the price is 10 x 1 and the extra 10 - 10 = 0; taken as an unsigned number, the
    // second factor would be over four billion.
    const uint32_t cheap[] = {1}, dear[] = {3}, negative[] = {uint32_t(-2)};
    int32_t asking = 0, other = 1;
    const struct {
        const char* what;
        const uint32_t* near;
        const uint32_t* far;
        int32_t* value;
        float extra;
    } cases[] = {
        {"two regions: 10 x (1 + 3), 30 more", cheap, dear, &asking, 30.0f},
        {"1 + 1 is twice the length", cheap, cheap, &asking, 10.0f},
        {"a factor below 0 counts with its sign", dear, negative, &asking, 0.0f},
        {"a tracker whose value is not 0", cheap, dear, &other, 0.0f},
        {"no tracker value", cheap, dear, nullptr, 0.0f},
        {"no region on the far side", cheap, nullptr, &asking, 0.0f},
        {"no region on the near side", nullptr, dear, &asking, 0.0f},
    };
    for (const auto& c : cases) {
        vxgl::S_PATH_COST_INFO move{};
        // The answer leaves this base out: factors 1 and 3 price the link at 10 x 4 = 40, so the
        // callback returns 30. With a region missing on either side, or a tracker value that is
        // absent or not 0, it returns 0.
        move.baseCost = 10.0f;
        move.toRecord = c.near;
        move.toFarRecord = c.far;
        EXPECT_FLOAT_EQ(FMWorld::linkCost(&move, c.value), c.extra) << c.what;
    }
}

TEST_F(FMPathTrackerSetTest, TheDemoMapsBindWithWalls) {
    demodata::DemoDataSet demo;
    demodata::writeFieldPathData(demo);
    std::string error;
    ASSERT_TRUE(demo.write(m_folder.string(), &error)) << error;
    // The demo data goes through a real archive: it is written to the test's folder, mounted, and
    // then read back through resource names, so packing and lookup are covered along with the path
    // data.
    ASSERT_TRUE(ambrix::mountArchive(0, "ROOT:/Data/PACK00_01.PAK"));
    for (const char* folder : {"S01_M_CENTER", "S02_L_HAP_MAIN"}) {
        ambrix::FieldPathMap demoMap;
        const std::string name = std::string("RES:Field/") + folder + "/" + folder + ".g1pf";
        ASSERT_TRUE(demoMap.load(name.c_str(), noGround));
        ASSERT_NE(demoMap.getPathEngine(), nullptr) << folder;
        EXPECT_NE(demoMap.getWallMesh(0), nullptr);
        ambrix::AXPathTracker walker(&demoMap);
        EXPECT_TRUE(walker.findPath(Vector3(100, 0, 100), 0, Vector3(1500, 0, 1100), 0, true));
        demoMap.release();
    }
}

TEST_F(FMPathTrackerSetTest, AnNpcRoutesOnlyFromThePathMapsGround) {
    const struct {
        const char* where;
        Vector3 start;
        bool asks;
    } cases[] = {{"on the ground", Vector3(50, 0, 50), true}, {"beside the map", Vector3(900, 0, 50), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        FMWorld world;
        world.loadNavigation(-1);
        // The world's own set is bound by hand to the fixture's map. This has to come before the
        // brain is bound, since an unbound set hands out no tracker and the brain would have none
        // to ask with.
        world.getPathTrackers()->bind(&map);
        FMDataNpcOutput output;
        output.cMessageData = -1; // no notice balloon
        FMDataNpcPeople people;
        people.script = "walker";
        people.alwaysMove = true;
        FMICharacter npc(5, 300);
        npc.setNpcEntry(output);
        npc.setNpcPeople(&people);
        FMBrainNpc brain(npc);
        FieldProbe::setBrain(npc, &brain);
        npc.setPosition(c.start);
        brain.bind(c.start, Vector3(0.0f), Vector3(1.0f), 0);
        ASSERT_NE(brain.getPathTracker(), nullptr);
        brain.setObjectivePointInPath(Vector3(550, 0, 150));
        brain.update(0.1f);
        // The brain's update only queues the request; this update plans it, so whether a path
        // exists can be checked only after it.
        world.getPathTrackers()->update(0.01f);
        EXPECT_EQ(brain.getTimer() > 0.0f, c.asks) << "a route asked for waits before the next try";
        EXPECT_EQ(brain.getPathTracker()->isReady() && brain.getPathTracker()->getPathTracker().hasPath(), c.asks)
            << "the request went through the set";
        if (!c.asks) {
            EXPECT_FLOAT_EQ(brain.getPosition().getX(), c.start.getX()) << "stays where it is";
        }
        brain.release();
        // The brain is declared after the character and so is destroyed first; unhooking it keeps
        // the character from pointing at a brain that is gone.
        FieldProbe::setBrain(npc, nullptr);
    }
}

// A route asked for from one cell to another is queued: the frame that asks only walks ahead,
// and the route is started in a later frame, once the engine's update has planned it.
TEST_F(FMPathTrackerSetTest, AnNpcStartsItsQueuedRouteOncePlannedAndWalksItToTheGoal) {
    fieldtest::FieldCollisionWorld collision;
    ASSERT_TRUE(collision.ready());
    FMWorld world;
    world.loadNavigation(-1);
    world.getPathTrackers()->bind(&map);
    FMDataNpcOutput output;
    output.cMessageData = -1; // no notice balloon
    FMDataNpcPeople people;
    people.script = "walker";
    FMDataNpcMarker marker;
    marker.moveSpeed = 1.0f; // 100 units a second
    FMICharacter npc(5, 300);
    npc.setNpcEntry(output);
    npc.setNpcPeople(&people);
    npc.setNpcMarker(&marker);
    FMBrainNpc brain(npc);
    FieldProbe::setBrain(npc, &brain);
    const Vector3 start(50, 0, 50);
    npc.setPosition(start);
    brain.bind(start, Vector3(0.0f), Vector3(1.0f), 0);
    ASSERT_NE(brain.getPathTracker(), nullptr);
    npc.createCollisionBodyWith(30.0f, 180.0f, 45.0f, kCharacterBodyGroup);
    ambrix::AXCollisionBody* body = npc.getCollisionBody();
    ASSERT_NE(body, nullptr);
    // Switched off on purpose, so that finding it enabled after the first frame proves that the
    // brain's own update turned it on.
    body->disable();
    brain.setObjectivePointInPath(Vector3(550, 0, 150));

    // The order sets the delay the test is about: the brain asks first and the set plans last, so
    // a route asked for in one frame is ready at its end and can be started only in the next.
    auto frame = [&] {
        brain.update(0.1f);
        npc.setPosition(brain.getPosition());
        world.getPathTrackers()->update(0.01f); // the world's path-finder job
    };
    frame();
    EXPECT_TRUE(body->isEnabled()) << "a walking NPC collides";
    EXPECT_FALSE(brain.isRouteActive()) << "the request is still queued";
    EXPECT_GT(brain.getTimer(), 0.0f);
    EXPECT_FLOAT_EQ(brain.getPosition().getX(), 50.0f) << "straight ahead along the facing (+z)";
    EXPECT_FLOAT_EQ(brain.getPosition().getZ(), 60.0f);

    frame();
    EXPECT_TRUE(brain.isRouteActive()) << "the planned route was started";
    // Counts the two frames already run. About 510 units at 10 a frame take some 51 frames, so
    // reaching 100 means that the walk got stuck.
    int frames = 2;
    float lastX = brain.getPosition().getX();
    while (brain.isNeedMove() && frames < 100) {
        frame();
        ++frames;
        // The goal lies at a greater x than the start, so x may stand still but must not fall;
        // starting the route again from its first point would pull the walker back.
        EXPECT_GE(brain.getPosition().getX(), lastX) << "a started route is not started over, frame " << frames;
        lastX = brain.getPosition().getX();
    }
    EXPECT_TRUE(brain.isArrivedDestination());
    EXPECT_FALSE(brain.isRouteActive());
    EXPECT_NEAR(brain.getPosition().getX(), 550.0f, 1e-3f);
    EXPECT_NEAR(brain.getPosition().getZ(), 150.0f, 1e-3f);
    EXPECT_LT(frames, 100);
    brain.release();
    FieldProbe::setBrain(npc, nullptr);
}
