// The demo field maps' main scene containers: "RES:Field/<folder>/<folder>.ambrix.gz" for maps 0
// and 1, each holding one collision mesh, a flat floor at height 0 that reaches 50 m every way
// from the map's origin (the entry point), so the player, the NPCs and the enemies stand on
// ground wherever the camera's boundary lets them go; and a few placed objects without collision
// (two lanterns that the clustered lights of map 0's parameter file light, a distant tower) and
// placed lights, one always, one by day and one by night.
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "CollisionImageWriter.h"
#include "DemoTables.h"
#include "FieldSceneWriter.h"
#include "ShaderFileWriter.h"
#include "TerrainFileWriter.h"

namespace demodata {

namespace {

constexpr const char* kSceneMapFolders[] = {"S01_M_CENTER", "S02_L_HAP_MAIN"};
constexpr const char* kSceneArchive = "PACK00_01.PAK";
// Field units (metres x 100).
constexpr float kFloorHalfSize = 5000.0f;
constexpr float kFloorHeight = 0.0f;
// The main container's sections: placement, the first collision mesh and the lights; the others
// stay absent.
constexpr uint32_t kTerrainSection = 0;
constexpr uint32_t kTerrainShaderSection = 1;
constexpr uint32_t kPlacementSection = 3;
// The terrains: 16 x 16 leaves of 6.25 m, the floor's 100 m square.
constexpr uint32_t kTerrainLeavesPerSide = 16;
constexpr float kTerrainCell = 2.0f * kFloorHalfSize / float(kTerrainLeavesPerSide);
constexpr uint32_t kFloorMeshSection = 5;
constexpr uint32_t kLightSection = 8;
// Instance flags: distance categories 2 and 0, and the shrunken fade bounds of the camera fade.
constexpr uint32_t kCategory0 = 0x1;
constexpr uint32_t kCategory2 = 0x4;
constexpr uint32_t kShrunkenBounds = 0x80;
// Collision file content 1: an embedded hierarchy image.
constexpr uint8_t kCollisionFileMesh = 1;

std::vector<uint8_t> demoFloorCollisionFile() {
    const float h = kFloorHalfSize;
    const float y = kFloorHeight;
    const std::vector<vxgl::S_BVH_NODE> nodes = {
        nerithcollision::makeBvhNode({h, y, h}, {-h, y, -h}, 0, vxgl::S_BVH_NODE::kLeafDistance, 2, 0)};
    // Counter-clockwise seen from above, so the floor faces up.
    const std::vector<nerithcollision::HullPoint> vertices = {{-h, y, -h}, {-h, y, h}, {h, y, h}, {h, y, -h}};
    return nerithcollision::buildCollisionFileImage(
        kCollisionFileMesh, {}, nerithcollision::buildBvhImage(nodes, {0, 1, 2, 0, 2, 3}, vertices));
}

std::vector<nerithfieldscene::PlacedKind> demoPlacement() {
    nerithfieldscene::PlacedKind lanterns;
    lanterns.name = "xCS0_lantern";
    for (const float x : {-1500.0f, 1500.0f}) {
        nerithfieldscene::PlacedInstance lantern;
        lantern.translation = {x, 0.0f, 2500.0f};
        lantern.groupA = 1;
        lantern.groupB = 0;
        lantern.flags = kCategory2 | kShrunkenBounds;
        lanterns.instances.push_back(lantern);
    }
    nerithfieldscene::PlacedKind tower;
    tower.name = "tower";
    nerithfieldscene::PlacedInstance far;
    far.translation = {0.0f, 0.0f, 4800.0f};
    far.flags = kCategory0;
    tower.instances.push_back(far);
    return {lanterns, tower};
}

// A one-pass terrain shader file with the main and depth pre-pass states and the grid's batch keys.
std::vector<uint8_t> demoTerrainShaderFile() {
    shaderfile::ShaderFileDesc desc;
    desc.name = "terrain";
    desc.programs[0].push_back(shaderfile::programContainer(0));
    desc.programs[1].push_back(shaderfile::programContainer(1));
    desc.parameterSetSize = 16;
    for (uint32_t key : {0x10000000u, 0x30000000u, 0x1001u, 0x2001u}) {
        std::vector<uint8_t> set(16, 0);
        for (int i = 0; i < 4; ++i)
            set[size_t(i)] = uint8_t(key >> (8 * i));
        desc.parameterSets.push_back(set);
        desc.techniques.push_back({0, 0, -1, -1, -1, -1, -1});
    }
    return shaderfile::writeShaderFile(desc);
}

std::vector<nerithfieldscene::PlacedLight> demoLights() {
    std::vector<nerithfieldscene::PlacedLight> lights(3);
    lights[0].position = {0.0f, 300.0f, 0.0f};
    lights[0].range = 600.0f;
    lights[1].position = {-1500.0f, 200.0f, 2500.0f};
    lights[1].range = 400.0f;
    lights[1].color = {1.0f, 0.8f, 0.6f};
    lights[1].timeFilter = 1;
    lights[2].position = {1500.0f, 200.0f, 2500.0f};
    lights[2].range = 400.0f;
    lights[2].color = {0.6f, 0.7f, 1.0f};
    lights[2].timeFilter = 2;
    return lights;
}

} // namespace

void writeFieldScenes(DemoDataSet& set) {
    std::map<uint32_t, std::vector<uint8_t>> sections = {
        {kPlacementSection, nerithfieldscene::buildPlacementSection(demoPlacement())},
        {kFloorMeshSection, demoFloorCollisionFile()},
        {kLightSection, nerithfieldscene::buildLightSection(demoLights())}};
    for (size_t map = 0; map < std::size(kSceneMapFolders); ++map) {
        // Map 0 stands on a blend-map terrain with its terrain shader, map 1 on a cover terrain.
        const bool first = map == 0;
        sections[kTerrainSection] = terrainfile::writeTerrainFile(
            terrainfile::gridTerrain(kTerrainLeavesPerSide, kTerrainCell, !first));
        if (first)
            sections[kTerrainShaderSection] = demoTerrainShaderFile();
        else
            sections.erase(kTerrainShaderSection);
        std::vector<uint8_t> packed;
        // Fifteen sections: the newer layout, whose placement holds no effect list.
        if (!nerithfieldscene::buildSceneContainer(sections, 15, packed)) {
            set.fail("the demo field scene could not be built");
            return;
        }
        const char* folder = kSceneMapFolders[map];
        set.addFile(kSceneArchive, std::string("Data/x64/Field/") + folder + "/" + folder + ".ambrix.gz", packed);
    }
}

} // namespace demodata
