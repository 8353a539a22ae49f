// Dungeon runs: the ring of floors built from a joint pattern, and the data that cannot make one.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "data/story/DungeonData.h"
#include "field/dungeon/FMDungeonSetup.h"
#include "platform/system/Crt.h"

namespace {

// A pattern of kDungeonCellCount cells with the given codes at the given slots.
JointPtnRecord dungeonPattern(std::initializer_list<std::pair<int32_t, int32_t>> cells) {
    JointPtnRecord pattern;
    pattern.jointPtnId = 0;
    // A slot's index is the map number. Slots that are not listed stay at the none code, which
    // keeps those maps out of the run.
    pattern.cells.assign(size_t(kDungeonCellCount), DUNGEON_CELL_NONE);
    for (const auto& [slot, code] : cells)
        pattern.cells[size_t(slot)] = code;
    return pattern;
}

// The 5 is the set id that a built run reports back. The two bounds give the smallest and largest
// number of floors.
DungeonSetRecord dungeonSet(int32_t mapMin, int32_t mapMax) { return DungeonSetRecord{5, 0, 0, mapMin, mapMax}; }

// Every side leads to a floor of the run and that floor's arrival side leads back.
void expectRing(const FMDungeonSetup& setup, const std::string& name) {
    // For example, if side 0 of map A leads to side 1 of map B, then side 1 of B must lead to side
    // 0 of A. A failed ASSERT here leaves this helper but not the test that called it.
    for (const FMDungeonFloor& floor : setup.floors)
        for (int32_t side = 0; side < 2; ++side) {
            const FMDungeonFloor* next = setup.findFloor(floor.target[side]);
            ASSERT_NE(next, nullptr) << name << ": map " << floor.map << " side " << side;
            const int32_t arrival = floor.side[side];
            // The arrival side indexes the two-element arrays below, so it is checked first.
            ASSERT_TRUE(arrival == 0 || arrival == 1) << name;
            EXPECT_EQ(next->target[arrival], floor.map) << name;
            EXPECT_EQ(next->side[arrival], side) << name;
        }
}

TEST(FMDungeonSetupTest, RunsAreRingsOfTheirSizeThatHoldTheRequiredMapsAndTheStart) {
    struct Case {
        const char* name;
        JointPtnRecord pattern;
        int32_t mapMin, mapMax;
        std::vector<int32_t> required;
        std::vector<int32_t> starts;
    };
    // Code 2 marks a start map, 1 an ordinary one and 3 a required one. Without a start map an
    // ordinary map is preferred over a required one, so the second case may start at 1 or 2 but
    // not at 7. When the required maps outnumber the floors, no particular one can be demanded and
    // the list stays empty.
    const Case cases[] = {
        {"start and required", dungeonPattern({{3, 2}, {4, 1}, {5, 1}, {6, 1}, {9, 3}}), 3, 5, {9}, {3}},
        {"no start maps: an ordinary map starts", dungeonPattern({{1, 1}, {2, 1}, {7, 3}}), 3, 3, {7}, {1, 2}},
        {"only required maps", dungeonPattern({{10, 3}, {11, 3}, {12, 3}}), 3, 3, {10, 11, 12}, {10, 11, 12}},
        {"more required maps than the run", dungeonPattern({{20, 3}, {21, 3}, {22, 3}, {23, 3}}), 2, 2, {}, {20, 21, 22, 23}},
        {"more required maps than the run, with a start", dungeonPattern({{19, 2}, {20, 3}, {21, 3}, {22, 3}}), 2, 2, {}, {19}},
    };
    for (const Case& c : cases) {
        // Size, start and order are drawn at random, so the rules are checked over many runs.
        for (int32_t round = 0; round < 40; ++round) {
            FMDungeonSetup setup;
            // The flag is raised before each build so that the check below can see a successful
            // run clear it.
            setDungeonStateFlag(1);
            std::string error;
            ASSERT_TRUE(buildDungeonRun(setup, 17, dungeonSet(c.mapMin, c.mapMax), c.pattern, {}, &error))
                << c.name << ": " << error;
            EXPECT_EQ(getDungeonStateFlag(), 0) << c.name;
            EXPECT_EQ(setup.setId, 5);
            EXPECT_EQ(setup.missionNo, 17);
            const int32_t n = int32_t(setup.floors.size());
            EXPECT_GE(n, std::min(c.mapMin, c.mapMax)) << c.name;
            EXPECT_LE(n, std::max(c.mapMin, c.mapMax)) << c.name;
            std::set<int32_t> maps;
            for (const FMDungeonFloor& floor : setup.floors) {
                maps.insert(floor.map);
                // The floor's map number is used as the slot index, which proves that the map came
                // from a filled cell.
                EXPECT_NE(c.pattern.cells[size_t(floor.map)], DUNGEON_CELL_NONE) << c.name;
            }
            // The set drops duplicates, so a map used twice would make it smaller than the floor
            // count.
            EXPECT_EQ(int32_t(maps.size()), n) << c.name << ": no map twice";
            for (const int32_t map : c.required)
                EXPECT_TRUE(maps.count(map)) << c.name << ": required map " << map;
            EXPECT_TRUE(std::count(c.starts.begin(), c.starts.end(), setup.startMap)) << c.name;
            EXPECT_TRUE(maps.count(setup.startMap)) << c.name << ": the start is a floor";
            expectRing(setup, c.name);
        }
    }
}

TEST(FMDungeonSetupTest, ARunOfOneFloorRingsToItselfAndTheLastFloorReturnsToTheFirst) {
    for (int32_t round = 0; round < 10; ++round) {
        // A record that held an earlier run is reset before the new one is stored.
        FMDungeonSetup single;
        // Start, floors and collects are filled with stale data that the build has to replace:
        // five floors must become one.
        single.startMap = 99;
        single.floors.resize(5);
        single.collects.push_back(nullptr);
        ASSERT_TRUE(buildDungeonRun(single, -1, dungeonSet(1, 1), dungeonPattern({{8, 2}}), {}));
        ASSERT_EQ(single.floors.size(), 1u);
        EXPECT_EQ(single.startMap, 8);
        EXPECT_TRUE(single.collects.empty());
        const FMDungeonFloor& floor = single.floors[0];
        // With one floor, next and previous are the floor itself, so both sides target map 8.
        EXPECT_EQ(floor.target[0], 8);
        EXPECT_EQ(floor.target[1], 8);
        EXPECT_EQ(floor.side[0], 1) << "each side arrives at the other";
        EXPECT_EQ(floor.side[1], 0);

        FMDungeonSetup ring;
        ASSERT_TRUE(buildDungeonRun(ring, -1, dungeonSet(4, 4), dungeonPattern({{1, 2}, {2, 1}, {3, 1}, {4, 1}}), {}));
        ASSERT_EQ(ring.floors.size(), 4u);
        // Leaving a floor by one side and arriving at the next by the other walks the ring once.
        const FMDungeonFloor* at = &ring.floors[0];
        // Which side of the first floor leads onward is drawn per run. In a ring of four, the
        // neighbours of floor 0 are the different floors 1 and 3, so this test is unambiguous.
        int32_t side = at->target[0] == ring.floors[1].map ? 0 : 1;
        std::vector<int32_t> walked;
        for (int32_t step = 0; step < 4; ++step) {
            walked.push_back(at->map);
            // The arrival side must be read before the pointer moves on, as it belongs to the
            // floor being left.
            const int32_t arrival = at->side[side];
            at = ring.findFloor(at->target[side]);
            ASSERT_NE(at, nullptr);
            // Arriving by side 1 means leaving by side 0 and the other way round; leaving by the
            // arrival side would walk straight back.
            side = 1 - arrival;
        }
        EXPECT_EQ(at, &ring.floors[0]) << "the last floor leads back to the first";
        std::vector<int32_t> order;
        for (const FMDungeonFloor& floor : ring.floors)
            order.push_back(floor.map);
        // Floors are stored in ring order, so the walk visits them just as the vector lists them.
        EXPECT_EQ(walked, order);
    }
}

// The run draws from the shared generator in a fixed order, so what follows it (the gathering
// counts, the gimmick shuffles) sees the same numbers under the same seed: one draw for the
// start, one per shuffle step, one for the first side and one per floor but the last.
TEST(FMDungeonSetupTest, ARunTakesOneDrawPerRingStepButTheLast) {
    // One floor takes 1 + 0 + 1 + 0 = 2 draws, three floors take 1 + 2 + 1 + 2 = 6. Equal size
    // bounds cost no draw.
    const struct {
        const char* name;
        JointPtnRecord pattern;
        int32_t floors;
        int32_t draws;
    } cases[] = {
        {"one floor: start, first side", dungeonPattern({{10, 3}}), 1, 2},
        {"three floors: start, two shuffle steps, first side, two sides", dungeonPattern({{10, 3}, {11, 3}, {12, 3}}), 3, 6},
    };
    for (const auto& c : cases) {
        // The generator is shared state, so the same seed is set before the run and again before
        // the comparison.
        platform::srand(1234);
        FMDungeonSetup setup;
        ASSERT_TRUE(buildDungeonRun(setup, 0, dungeonSet(c.floors, c.floors), c.pattern, {}, nullptr)) << c.name;
        const int after = platform::rand();
        platform::srand(1234);
        // Skipping the expected number of draws brings the generator to where the run left it. The
        // next number then matches the one taken after the run.
        for (int32_t i = 0; i < c.draws; ++i)
            platform::rand();
        EXPECT_EQ(after, platform::rand()) << c.name;
    }
}

TEST(FMDungeonSetupTest, DataThatCannotMakeTheRunIsRefusedWithTheSetupClearedAndTheFlagKept) {
    struct Case {
        const char* name;
        DungeonSetRecord set;
        JointPtnRecord pattern;
    };
    // The upper bound counts in the first case: at most three maps are there for a range of 2 to
    // 4, so the run is refused although two floors could be filled.
    const Case cases[] = {
        {"more maps asked than usable", dungeonSet(2, 4), dungeonPattern({{1, 2}, {2, 1}, {3, 0}})},
        {"no usable map", dungeonSet(1, 1), dungeonPattern({})},
        {"runs of no map", dungeonSet(0, 0), dungeonPattern({{1, 2}})},
    };
    for (const Case& c : cases) {
        FMDungeonSetup setup;
        // Stale values show that a refusal clears the setup too: the id goes back to -1 and the
        // floors are emptied.
        setup.setId = 99;
        setup.floors.resize(3);
        setDungeonStateFlag(1);
        std::string error;
        EXPECT_FALSE(buildDungeonRun(setup, 3, c.set, c.pattern, {}, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_TRUE(setup.floors.empty()) << c.name;
        EXPECT_EQ(setup.setId, -1) << c.name;
        EXPECT_EQ(getDungeonStateFlag(), 1) << c.name << ": a run that was not built leaves the flag alone";
    }
    FMDungeonSetup setup;
    std::string error;
    // This overload takes a set id instead of records. The table's size is the first id past its
    // end.
    EXPECT_FALSE(buildDungeonRun(setup, -1, kDungeonSetCount, &error)) << "a set outside the table";
    EXPECT_FALSE(error.empty());
    // The flag outlives the test and the refused builds left it at 1, so it is put back for the
    // tests that follow.
    setDungeonStateFlag(0);
}

} // namespace
