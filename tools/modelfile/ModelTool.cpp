// nerith-model: prints a model file's header and chunk frames.
//   nerith-model print <file.g1m>
#include "ModelFileWriter.h"
#include "ToolFiles.h"

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char* kTool = "nerith-model";

int usage() {
    std::cerr << "usage: nerith-model print <file.g1m>\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::string(argv[1]) != "print")
        return usage();
    // Chunk sizes are 32-bit words.
    std::vector<uint8_t> bytes;
    std::string problem;
    if (!toolfiles::readInputFile(argv[2], UINT32_MAX, bytes, &problem))
        return toolfiles::fail(kTool, problem);
    std::string text, error;
    const bool described = modelfile::describeModelFile(bytes, text, error);
    std::cout << text << std::flush;
    if (!described)
        return toolfiles::fail(kTool, std::string(argv[2]) + ": " + error);
    return 0;
}
