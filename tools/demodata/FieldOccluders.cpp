// The demo field map 0's occluder: "RES:Field/<folder>/<folder>_le.voq", two faces crossing inside
// the shaft of the watch tower 30 m south of the origin (a face across it and one along it), which
// hide what stands behind the tower. An occluder hides what it stands in front of whether or not
// anything is drawn there, so its faces keep within the tower's stone: faces that stood on open
// ground once made the player vanish walking past them.
#include "DemoTables.h"
#include "OccluderFileWriter.h"

namespace demodata {

namespace {

constexpr const char* kMap0Folder = "S01_M_CENTER";
// The archive that serves RES: files.
constexpr const char* kOccluderArchive = "PACK00_01.PAK";
// Where map 0's tower stands (FieldScenes.cpp).
constexpr float kTowerZ = -3000.0f;

} // namespace

void writeFieldOccluders(DemoDataSet& set) {
    modelfile::OccluderFile file;
    // Centimetres: the tower's shaft stands 2 m square from 60 to 1000 over its foot at z = -3000
    // (DemoFieldModels.cpp); the faces keep 10 cm inside it.
    file.quads.push_back(modelfile::makeWallQuad(-90.0f, 90.0f, 60.0f, 1000.0f, kTowerZ));
    file.quads.push_back(modelfile::OccluderQuad{{{0.0f, 60.0f, kTowerZ - 90.0f, 1.0f},
                                                  {0.0f, 60.0f, kTowerZ + 90.0f, 1.0f},
                                                  {0.0f, 1000.0f, kTowerZ + 90.0f, 1.0f},
                                                  {0.0f, 1000.0f, kTowerZ - 90.0f, 1.0f}}});
    set.addFile(kOccluderArchive, std::string("Data/x64/Field/") + kMap0Folder + "/" + kMap0Folder + "_le.voq",
                modelfile::writeOccluderFile(file));
}

} // namespace demodata
