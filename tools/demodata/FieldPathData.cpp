// The demo field maps' navigation meshes: "RES:Field/<folder>/<folder>.g1pf" for maps 0 and 1,
// each a floor of 30 x 30 squares of 2 m around the map's origin, wide enough for every place the
// demo maps use; its border becomes the map's invisible walls.
#include <cstring>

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

std::vector<uint8_t> demoMapPathData() {
    nerithpath::PathDataInput input;
    input.gridSize = kCellSize;
    nerithpath::PathFloorInput floor = nerithpath::gridFloor(kColumns, kRows, kCellSize);
    for (auto& cell : floor.cells)
        cell.attribute = 0;
    for (auto& vertex : floor.vertices) {
        vertex[0] += kCornerX;
        vertex[1] += kCornerZ;
    }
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
    const std::vector<uint8_t> image = demoMapPathData();
    if (image.empty()) {
        set.fail("the demo field path data could not be built");
        return;
    }
    for (const char* folder : kDemoMapFolders)
        set.addFile(kPathResourceArchive, std::string("Data/x64/Field/") + folder + "/" + folder + ".g1pf", image);
}

} // namespace demodata
