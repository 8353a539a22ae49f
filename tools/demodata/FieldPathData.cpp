// The demo field maps' navigation meshes: "RES:Field/<folder>/<folder>.g1pf" for maps 0 and 1,
// each a floor of 30 x 30 squares of 2 m around the map's origin, wide enough for every place the
// demo maps use; its border becomes the map's invisible walls. Both maps lie on the same stream and
// brook, and each floor leaves out the squares whose middle lies in the water, so the banks are
// walls too and nobody walks on the water, but for a ford 4 m wide: on map 0 straight across from
// the entry point (along x), which leads over the stream to the dungeon's entrance standing in it;
// on map 1 straight ahead of the entry point (along z), the way to the two lanterns, over the
// stream some 10 m out and on over the brook beyond them.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "DemoTables.h"
#include "PathDataWriter.h"

namespace demodata {

namespace {

// The folder names of field maps 0 and 1.
constexpr const char* kDemoMapFolders[] = {"S01_M_CENTER", "S02_L_HAP_MAIN"};
// The archive that serves RES: files.
constexpr const char* kPathResourceArchive = "PACK00_01.PAK";

constexpr int32_t kColumns = 30;
constexpr int32_t kRows = 30;
constexpr float kCellSize = 200.0f;
// The floor's corner: the origin sits in its middle.
constexpr float kCornerX = -0.5f * kColumns * kCellSize;
constexpr float kCornerZ = -0.5f * kRows * kCellSize;
constexpr float kWallHeight = 400.0f;

// The ford's half width, either side of its line through the entry point.
constexpr float kFordHalfWidth = kDemoFordHalfWidth;

} // namespace

// A square of map 0 or 1 by its middle: dry, or on the map's ford, whose line through the entry
// point runs along x on map 0 (z = 0) and along z on map 1 (x = 0).
bool demoMapSquareIsWalkable(int32_t map, float x, float z) {
    const float across = map == 0 ? z : x;
    return std::fabs(across) <= kFordHalfWidth || demoWaterBankDistance(x, z) >= 0.0f;
}

// The stones stand in rows down the ford, evenly across it from one of its edges to the other,
// so the way of stones is as wide as the way the floor lets a walk cross (a single row down the
// middle showed a crossing a quarter of the ford's width). Down each row they stand evenly, at
// most a little more than their side apart, the first with its near edge on the water's first
// bank and the last with its far edge on the other, so the whole row stands in the water and reads
// as one way over from bank to bank.
std::vector<std::array<float, 2>> demoFordStonePlaces(int32_t map) {
    constexpr float kStep = 10.0f;
    constexpr float kStoneSpacing = kDemoFordStoneSide + 25.0f;
    constexpr float kReach = 0.5f * kColumns * kCellSize;
    // Evenly from one edge to the other, at most spacing apart: the stones' middles, the outer
    // ones half a side in.
    const auto evenly = [](float lowEdge, float highEdge, float spacing) {
        const float from = lowEdge + 0.5f * kDemoFordStoneSide;
        const float to = highEdge - 0.5f * kDemoFordStoneSide;
        const int32_t gaps = std::max(1, int32_t(std::ceil((to - from) / spacing)));
        std::vector<float> middles;
        for (int32_t i = 0; i <= gaps; ++i)
            middles.push_back(from + (to - from) * float(i) / float(gaps));
        return middles;
    };
    const auto place = [map](float along, float across) {
        return map == 0 ? std::array<float, 2>{along, across} : std::array<float, 2>{across, along};
    };
    // The wet stretches of a row, in order: for the side rows, where the water reaches across the
    // whole width of a stone there (the banks cross the ford at a slant, so one side of a stone may
    // reach the bank before its middle does).
    constexpr float kSideInset = 5.0f;
    const auto wetRuns = [&](float across) {
        std::vector<std::array<float, 2>> runs;
        bool inWater = false;
        for (float along = -kReach; along <= kReach; along += kStep) {
            bool wet = true;
            // The middle row, the way a walk straight over takes, keeps to its own line.
            const float reach = across == 0.0f ? 0.0f : 1.0f;
            for (const float side : {-reach, 0.0f, reach}) {
                const std::array<float, 2> at =
                    place(along, across + side * (0.5f * kDemoFordStoneSide - kSideInset));
                wet = wet && demoWaterBankDistance(at[0], at[1]) < 0.0f;
            }
            if (wet && !inWater)
                runs.push_back({along, along});
            if (wet)
                runs.back()[1] = along;
            inWater = wet;
        }
        return runs;
    };
    // The middle line's water, from its first wet point to its last; each row crosses the same
    // stream: its stretch that overlaps the middle's most.
    float first = kReach, last = -kReach;
    for (const std::array<float, 2>& run : wetRuns(0.0f)) {
        first = std::min(first, run[0]);
        last = std::max(last, run[1]);
    }
    std::vector<std::array<float, 2>> places;
    if (last - first < kDemoFordStoneSide)
        return places;
    // Across, the rows stand a little wider apart than down them: a walk goes along the rows.
    for (const float across : evenly(-kFordHalfWidth, kFordHalfWidth, kDemoFordStoneSide + 50.0f)) {
        std::array<float, 2> row{0.0f, -1.0f};
        float overlap = 0.0f;
        for (const std::array<float, 2>& run : wetRuns(across)) {
            const float shared = std::min(run[1], last) - std::max(run[0], first);
            if (shared > overlap) {
                overlap = shared;
                row = run;
            }
        }
        if (row[1] - row[0] < kDemoFordStoneSide)
            continue;
        for (const float along : evenly(row[0], row[1], kStoneSpacing))
            places.push_back(place(along, across));
    }
    return places;
}

namespace {

std::vector<uint8_t> demoMapPathData(int32_t map) {
    nerithpath::PathDataInput input;
    input.gridSize = kCellSize;
    nerithpath::PathFloorInput floor = nerithpath::gridFloor(kColumns, kRows, kCellSize);
    for (auto& vertex : floor.vertices) {
        vertex[0] += kCornerX;
        vertex[1] += kCornerZ;
    }
    // The grid's cells come row by row along x.
    std::vector<nerithpath::PathCellInput> cells;
    for (int32_t row = 0; row < kRows; ++row) {
        for (int32_t column = 0; column < kColumns; ++column) {
            nerithpath::PathCellInput cell = floor.cells[size_t(row * kColumns + column)];
            const float x = kCornerX + (float(column) + 0.5f) * kCellSize;
            const float z = kCornerZ + (float(row) + 0.5f) * kCellSize;
            if (!demoMapSquareIsWalkable(map, x, z))
                continue;
            cell.attribute = 0;
            cells.push_back(std::move(cell));
        }
    }
    floor.cells = std::move(cells);
    input.floors.push_back(floor);
    // One area: category 0, walkable, walls of 4 m along its border.
    uint32_t wallWord = 0;
    std::memcpy(&wallWord, &kWallHeight, sizeof wallWord);
    input.attributeRecordSize = 3;
    input.attributeWords = {0, 1, wallWord};
    return nerithpath::buildPathData(input);
}

} // namespace

void writeFieldPathData(DemoDataSet& set) {
    for (int32_t map = 0; map < 2; ++map) {
        const char* folder = kDemoMapFolders[map];
        const std::vector<uint8_t> image = demoMapPathData(map);
        if (image.empty()) {
            set.fail(std::string("the demo field path data of ") + folder + " could not be built");
            return;
        }
        set.addFile(kPathResourceArchive, std::string("Data/x64/Field/") + folder + "/" + folder + ".g1pf", image);
    }
}

} // namespace demodata
