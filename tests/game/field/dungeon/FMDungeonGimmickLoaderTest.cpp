// A dungeon run's gimmicks from its floors' placement records: the joints turned into doors
// between the floors, the start place, the dealt gathering items and the data that is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "data/story/DungeonData.h"
#include "field/states/FMIState.h"
#include "field/dungeon/FMDungeonGimmickLoader.h"
#include "field/dungeon/FMDungeonSetup.h"

namespace {

using namespace dungeongimmick;
using FloorRecords = std::map<int32_t, std::vector<FMGimmickProperty>>;

// Builds a record on the struct's defaults and sets just the type, the leading values and the
// position. Tests can therefore expect untouched fields, such as a form tag of -1, to keep their
// default.
FMGimmickProperty placed(int32_t type, std::initializer_list<int32_t> values, Vector3 position = Vector3(0.0f)) {
    FMGimmickProperty record;
    record.gimmickTypeTag = type;
    size_t i = 0;
    // Values fill from index 0 with no bounds check, so the list must be no longer than the
    // record's value array.
    for (const int32_t v : values)
        record.values[i++] = v;
    record.position = position;
    return record;
}
// A joint of side s arriving at (x, y, z) field units turned by rotation degrees.
FMGimmickProperty joint(int32_t side, int32_t rotation, int32_t x, int32_t y, int32_t z) {
    // The side sits in value 0 here. Once buildRecords has turned the joint into a door, value 0
    // holds the target map and values 1 to 4 hold the arrival's rotation and position.
    return placed(kTypeJoint, {side, rotation, x, y, z});
}

// Target t0 is the map behind side 0 and s0 is the side of that map where one arrives; t1 and s1
// say the same for side 1.
FMDungeonFloor floorOf(int32_t map, int32_t t0, int32_t s0, int32_t t1, int32_t s1) {
    FMDungeonFloor floor;
    floor.map = map;
    floor.target[0] = t0;
    floor.side[0] = s0;
    floor.target[1] = t1;
    floor.side[1] = s1;
    return floor;
}

TEST(FMDungeonGimmickLoaderTest, TwoFloorsAreJoinedSideToSideWithTheArrivalOfTheOtherJoint) {
    FMDungeonSetup setup;
    // Side 0 of map 40 meets side 1 of map 41; side 1 of 40 meets side 0 of 41.
    setup.floors = {floorOf(40, 41, 1, 41, 0), floorOf(41, 40, 1, 40, 0)};
    FloorRecords floors;
    // The record of type 12 is neither joint, location nor start place. It stands first so that
    // the test sees the doors keep the joints' places behind it.
    floors[40] = {placed(12, {}), joint(0, 90, 100, 0, 200), joint(1, 180, 300, 0, 400)};
    floors[41] = {joint(0, 270, 500, 10, 600), joint(1, 45, 700, 20, 800)};
    // Both the start entry and the error string may be null.
    ASSERT_TRUE(buildRecords(setup, floors, nullptr, nullptr));
    ASSERT_EQ(floors[40].size(), 3u) << "the file's other gimmick stays first";
    EXPECT_EQ(floors[40][0].gimmickTypeTag, 12);
    // Map 40's side 0 leads to 41 and arrives at 41's side-1 joint.
    const FMGimmickProperty& a0 = floors[40][1];
    EXPECT_EQ(a0.gimmickTypeTag, kTypeFieldMapChangeEx);
    // Floor 40's side 0 names map 41 and arrival side 1, so the door takes 45, 700, 20, 800 from
    // that joint and not the 90, 100, 0, 200 of its own.
    EXPECT_EQ(std::vector<int32_t>(a0.values.begin(), a0.values.begin() + 5), (std::vector<int32_t>{41, 45, 700, 20, 800}));
    const FMGimmickProperty& a1 = floors[40][2];
    EXPECT_EQ(std::vector<int32_t>(a1.values.begin(), a1.values.begin() + 5), (std::vector<int32_t>{41, 270, 500, 10, 600}));
    const FMGimmickProperty& b1 = floors[41][1];
    // Index 1 on map 41 is its side-1 joint. It leads to side 0 of map 40, hence 90, 100, 0, 200.
    EXPECT_EQ(std::vector<int32_t>(b1.values.begin(), b1.values.begin() + 5), (std::vector<int32_t>{40, 90, 100, 0, 200}));
}

TEST(FMDungeonGimmickLoaderTest, OneFloorRingsToItselfAndAMissingJointIsAddedAtTheEnd) {
    FMDungeonSetup setup;
    // Both sides name map 50 itself, crosswise: side 0 arrives at side 1 and side 1 at side 0.
    setup.floors = {floorOf(50, 50, 1, 50, 0)};
    FloorRecords floors;
    floors[50] = {joint(1, 30, 10, 0, 20), placed(12, {})};
    ASSERT_TRUE(buildRecords(setup, floors, nullptr, nullptr));
    ASSERT_EQ(floors[50].size(), 3u);
    // The references are taken after the build, because adding a record to the vector may move its
    // elements.
    const FMGimmickProperty& fileJoint = floors[50][0];
    const FMGimmickProperty& added = floors[50][2];
    EXPECT_EQ(added.gimmickTypeTag, kTypeFieldMapChangeEx) << "the added side-0 joint comes last";
    // Side 0 (added, arriving at zero) leads to side 1's arrival and side 1 back to zero.
    EXPECT_EQ(std::vector<int32_t>(added.values.begin(), added.values.begin() + 5), (std::vector<int32_t>{50, 30, 10, 0, 20}));
    // The added side-0 joint has no placement of its own, so the side-1 door that leads to it
    // carries zero rotation and position.
    EXPECT_EQ(std::vector<int32_t>(fileJoint.values.begin(), fileJoint.values.begin() + 5), (std::vector<int32_t>{50, 0, 0, 0, 0}));
    EXPECT_EQ(added.formTag, -1) << "built on the record defaults";
}

// The number of gathering points is the smaller of items and locations, counted over both floors:
// 5 locations with 3 items give 3, while 2 locations with 5 items give 2.
TEST(FMDungeonGimmickLoaderTest, ItemsAreDealtOverTheLocationsOfTheWholeDungeon) {
    struct Case {
        const char* name;
        int32_t locationsA, locationsB;
        int32_t chgMin, chgMax;
        int32_t expectedPoints;
    };
    for (const Case c : {Case{"5 locations, 3 items", 3, 2, 3, 3, 3}, Case{"more items than locations", 1, 1, 5, 5, 2},
                         Case{"none to deal", 2, 2, 0, 0, 0}}) {
        // Dealing is random, so each case is repeated to show that the count does not depend on
        // the draw.
        for (int32_t round = 0; round < 20; ++round) {
            FMDungeonSetup setup;
            setup.floors = {floorOf(60, 61, 1, 61, 0), floorOf(61, 60, 1, 60, 0)};
            // The 2 is the level, which must match the locations' group. The 77 comes back in
            // value 2 of the dealt point. Equal bounds fix the number of items.
            CollectPtnRecord pattern{0, 77, 2, c.chgMin, c.chgMax};
            CollectPtnRecord otherLevel{0, 88, 3, 1, 1};
            // The setup holds plain pointers, so both patterns must live until buildRecords has
            // returned.
            setup.collects = {&pattern, &otherLevel};
            FloorRecords floors;
            for (int32_t i = 0; i < c.locationsA; ++i)
                floors[60].push_back(placed(kTypeItemLocation, {2}, Vector3(float(i), 0.0f, 0.0f)));
            for (int32_t i = 0; i < c.locationsB; ++i)
                floors[61].push_back(placed(kTypeItemLocation, {2}, Vector3(float(10 + i), 0.0f, 0.0f)));
            ASSERT_TRUE(buildRecords(setup, floors, nullptr, nullptr)) << c.name;
            // One total serves both floors, since how the items split between them is left to
            // chance.
            int32_t points = 0;
            for (const auto& [map, records] : floors)
                for (const FMGimmickProperty& record : records) {
                    EXPECT_NE(record.gimmickTypeTag, kTypeItemLocation) << "locations never become gimmicks";
                    if (record.gimmickTypeTag != kTypeItemEntity)
                        continue;
                    // Records of other types, such as the doors added for the missing joints, are
                    // passed over above and do not count.
                    ++points;
                    EXPECT_EQ(record.values[2], 77) << "level 3 has no locations: its item is dropped";
                    EXPECT_EQ(record.values[0], -1);
                    EXPECT_EQ(record.effect, kCollectEffect);
                }
            EXPECT_EQ(points, c.expectedPoints) << c.name;
        }
    }
}

TEST(FMDungeonGimmickLoaderTest, TheStartPlaceIsTheLastOfTheStartFloorInMetres) {
    FMDungeonSetup setup;
    setup.floors = {floorOf(70, 71, 1, 71, 0), floorOf(71, 70, 1, 70, 0)};
    FloorRecords floors;
    // The two start places on map 71 differ in position, which shows that the later one wins.
    FMGimmickProperty first = placed(kTypeStartPlace, {}, Vector3(1.0f, 2.0f, 3.0f));
    FMGimmickProperty second = placed(kTypeStartPlace, {}, Vector3(4.5f, 0.0f, 6.5f));
    second.rotationY = 90.0f;
    // A start place on another floor must not be picked, although its map comes first in the run.
    floors[70] = {placed(kTypeStartPlace, {}, Vector3(9.0f, 9.0f, 9.0f))};
    floors[71] = {first, second};
    FMMapEntry start;
    // The map number is an input: it selects the floor whose start place fills in the rest of the
    // entry.
    start.mapNo = 71;
    ASSERT_TRUE(buildRecords(setup, floors, &start, nullptr));
    // The position is taken over unscaled, 4.5 staying 4.5.
    EXPECT_FLOAT_EQ(start.x, 4.5f);
    EXPECT_FLOAT_EQ(start.z, 6.5f);
    EXPECT_FLOAT_EQ(start.angle, 90.0f);
    EXPECT_EQ(start.mapNo, 71);
    // Both start places are taken out and a door is added for each of the two missing joints: 2 -
    // 2 + 2 = 2.
    EXPECT_EQ(floors[71].size(), 2u) << "only the two doors";
}

TEST(FMDungeonGimmickLoaderTest, BadDataRefusesTheRunAndLeavesTheRecordsAlone) {
    struct Case {
        const char* name;
        FMGimmickProperty record;
        int32_t level;
        int32_t target;
    };
    // Each case carries one fault and keeps the rest valid, with level 1 and target 81 as the good
    // values, so a refusal can be traced to that fault.
    const Case cases[] = {
        {"a joint of side 2", joint(2, 0, 0, 0, 0), 1, 81},
        {"a location of group 0", placed(kTypeItemLocation, {0}), 1, 81},
        {"a location of group 4", placed(kTypeItemLocation, {4}), 1, 81},
        {"a gathering level of 5", placed(12, {}), 5, 81},
        {"a side that leads off the run", placed(12, {}), 1, 99},
    };
    for (const Case& c : cases) {
        FMDungeonSetup setup;
        // With target 99, side 0 of floor 80 leads to a map that is not among the run's floors 80
        // and 81.
        setup.floors = {floorOf(80, c.target, 1, 81, 0), floorOf(81, 80, 1, 80, 0)};
        CollectPtnRecord pattern{0, 5, uint8_t(c.level), 1, 1};
        setup.collects = {&pattern};
        FloorRecords floors;
        floors[80] = {c.record};
        // A full copy is kept because buildRecords works on the map in place.
        const FloorRecords before = floors;
        std::string error;
        EXPECT_FALSE(buildRecords(setup, floors, nullptr, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        // Map 81 has no entry in the input, so the size also shows that the refused build did not
        // create one.
        ASSERT_EQ(floors.size(), before.size()) << c.name;
        EXPECT_EQ(floors[80].size(), 1u) << c.name;
        EXPECT_EQ(floors[80][0].gimmickTypeTag, before.at(80)[0].gimmickTypeTag) << c.name;
    }
}

} // namespace
