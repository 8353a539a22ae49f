// The demo field map 0's occluder: "RES:Field/<folder>/<folder>_le.voq", two building faces at the
// north end of the square (a long front and a corner wall) that hide what stands behind them.
#include "DemoTables.h"
#include "OccluderFileWriter.h"

namespace demodata {

namespace {

constexpr const char* kMap0Folder = "S01_M_CENTER";
// The archive that serves RES: files.
constexpr const char* kOccluderArchive = "PACK00_01.PAK";

} // namespace

void writeFieldOccluders(DemoDataSet& set) {
    modelfile::OccluderFile file;
    // Centimetres: a front 16 m wide and 6 m high, 20 m north of the origin.
    file.quads.push_back(modelfile::makeWallQuad(-800.0f, 800.0f, 0.0f, 600.0f, 2000.0f));
    // A wall running north-south along its east end.
    file.quads.push_back(modelfile::OccluderQuad{{{800.0f, 0.0f, 2000.0f, 1.0f},
                                                  {800.0f, 0.0f, 2800.0f, 1.0f},
                                                  {800.0f, 600.0f, 2800.0f, 1.0f},
                                                  {800.0f, 600.0f, 2000.0f, 1.0f}}});
    set.addFile(kOccluderArchive, std::string("Data/x64/Field/") + kMap0Folder + "/" + kMap0Folder + "_le.voq",
                modelfile::writeOccluderFile(file));
}

} // namespace demodata
