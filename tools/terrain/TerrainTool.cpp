// nerith-terrain: writes grid terrain files and prints a terrain file's head.
//   nerith-terrain write <out> [--cover] [--leaves N] [--version VVVV]
//   nerith-terrain info <file>
#include "TerrainFileWriter.h"
#include "ToolFiles.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

// Runs the command named in argv[1]: main hands the whole argument list to write or info, whose
// result is the exit code. write checks its options, has gridTerrain build a description and saves
// the bytes from writeTerrainFile; info loads a file, passes it through readTerrainInfo and prints
// the result. A malformed command line ends in usage with code 2 before a file is touched.
constexpr const char* kTool = "nerith-terrain";
// The error text of --leaves spells this number out, so the two change together.
constexpr uint32_t kMaxLeavesPerSide = 256;

int usage() {
    std::cerr << "usage: nerith-terrain write <out> [--cover] [--leaves N] [--version VVVV]\n"
                 "       nerith-terrain info <file>\n";
    return 2;
}

int write(int argc, char** argv) {
    if (argc < 3)
        return usage();
    const std::string out = argv[2];
    bool cover = false;
    uint32_t leaves = 16;
    std::string version;
    // An option that needs a value but stands last fails its i + 1 test and ends in usage.
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--cover") {
            cover = true;
        } else if (arg == "--leaves" && i + 1 < argc) {
            const long value = std::strtol(argv[++i], nullptr, 10);
            // Text without a number comes back from strtol as 0 and fails the first test. The last
            // test finds powers of two: 16 & 15 is 0, while 12 & 11 is 8.
            if (value < 1 || value > long(kMaxLeavesPerSide) || (value & (value - 1)) != 0)
                return toolfiles::fail(kTool, "--leaves takes a power of two from 1 to 256");
            leaves = uint32_t(value);
        } else if (arg == "--version" && i + 1 < argc) {
            version = argv[++i];
            if (version.size() != 4)
                return toolfiles::fail(kTool, "--version takes four characters");
        } else {
            return usage();
        }
    }
    terrainfile::TerrainDesc desc = terrainfile::gridTerrain(leaves, 64.0f, cover);
    // The version changes the head layout that writeTerrainFile picks, not the grid. Without the
    // option the one set by gridTerrain stays.
    if (!version.empty())
        desc.version = version;
    std::string error;
    if (!toolfiles::writeOutputFile(out, terrainfile::writeTerrainFile(desc), &error))
        return toolfiles::fail(kTool, error);
    return 0;
}

int info(int argc, char** argv) {
    if (argc != 3)
        return usage();
    std::vector<uint8_t> bytes;
    std::string error;
    if (!toolfiles::readInputFile(argv[2], UINT32_MAX, bytes, &error))
        return toolfiles::fail(kTool, error);
    terrainfile::TerrainInfo info;
    if (!terrainfile::readTerrainInfo(bytes, &info, &error))
        return toolfiles::fail(kTool, std::string(argv[2]) + ": " + error);
    // Two names are enough, as readTerrainInfo refuses other magics. The int casts make one-byte
    // fields print as numbers, not characters.
    std::cout << (info.magic == "CFXV" ? "cover terrain" : "blend-map terrain") << " version " << info.version
              << "\n  layers " << info.layers << ", materials " << info.materials << ", nodes " << info.nodes
              << ", leaves " << info.leaves << ", chunks " << info.chunks << ", batches " << info.batches
              << "\n  vertex bytes " << info.vertexBytes << ", index bytes " << info.indexBytes << " ("
              << int(info.indexSize) << "-byte indices), " << int(info.lodLevels) << " detail levels, shader kind "
              << (info.shaderFlags & 0x0F) << ", " << info.presentSections << " sections after the data\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return usage();
    if (std::strcmp(argv[1], "write") == 0)
        return write(argc, argv);
    if (std::strcmp(argv[1], "info") == 0)
        return info(argc, argv);
    return usage();
}
