// The demo field maps' main scene containers: "RES:Field/<folder>/<folder>.ambrix.gz" for maps 0
// and 1, each holding one collision mesh, a flat floor at height 0 that reaches 50 m every way
// from the map's origin (the entry point), so the player, the NPCs and the enemies stand on
// ground wherever the camera's boundary lets them go.
#include <string>
#include <vector>

#include "CollisionImageWriter.h"
#include "ContainerWriter.h"
#include "DemoTables.h"
#include "GzBlockWriter.h"

namespace demodata {

namespace {

constexpr const char* kSceneMapFolders[] = {"S01_M_CENTER", "S02_L_HAP_MAIN"};
constexpr const char* kSceneArchive = "PACK00_01.PAK";
// Field units (metres x 100).
constexpr float kFloorHalfSize = 5000.0f;
constexpr float kFloorHeight = 0.0f;
// The main container's section of the first collision mesh; sections before it stay absent.
constexpr size_t kFloorMeshSection = 5;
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

} // namespace

void writeFieldScenes(DemoDataSet& set) {
    std::vector<nerithcontainer::Section> sections(kFloorMeshSection + 1);
    for (size_t i = 0; i < sections.size(); ++i)
        sections[i].name = "section" + std::to_string(i);
    sections[kFloorMeshSection].data = demoFloorCollisionFile();
    std::vector<uint8_t> image;
    std::string error;
    if (!nerithcontainer::buildContainer(sections, 1, image, &error)) {
        set.fail("the demo field scene could not be built: " + error);
        return;
    }
    std::vector<uint8_t> packed;
    // The field reads its scene container through the framework's in-memory unpacking.
    if (!gzblock::writeUnpackableContainer(packed, image.data(), image.size())) {
        set.fail("the demo field scene could not be compressed");
        return;
    }
    for (const char* folder : kSceneMapFolders)
        set.addFile(kSceneArchive, std::string("Data/x64/Field/") + folder + "/" + folder + ".ambrix.gz", packed);
}

} // namespace demodata
