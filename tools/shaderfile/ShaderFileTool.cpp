// nerith-shaderfile: prints the tables of shader files and BRDF atlas blocks, or writes a small
// example file of a given layout (one pass, a vertex and a pixel program, one texture-slot block).
//
//   nerith-shaderfile print FILE...
//   nerith-shaderfile example VERSION NAME OUTPUT
#include "ShaderFileWriter.h"
#include "ToolFiles.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kTool = "nerith-shaderfile";

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "print") == 0) {
        int status = 0;
        for (int i = 2; i < argc; ++i) {
            // The header records the file's size in 32 bits.
            std::vector<uint8_t> bytes;
            std::string text;
            if (!toolfiles::readInputFile(argv[i], UINT32_MAX, bytes, &text)) {
                status = toolfiles::fail(kTool, text);
                continue;
            }
            const bool atlas = bytes.size() >= 4 && std::memcmp(bytes.data(), "BCLS", 4) == 0;
            if (!(atlas ? shaderfile::describeBrdfAtlas(bytes, &text) : shaderfile::describeShaderFile(bytes, &text))) {
                status = toolfiles::fail(kTool, std::string(argv[i]) + ": " + text);
                continue;
            }
            std::printf("%s:\n%s", argv[i], text.c_str());
        }
        return status;
    }
    if (argc == 5 && std::strcmp(argv[1], "example") == 0) {
        shaderfile::ShaderFileDesc desc;
        desc.version = argv[2];
        if (shaderfile::headerSizeOf(desc.version) == 0) {
            std::fprintf(stderr, "nerith-shaderfile: unknown version %s\n", argv[2]);
            return 1;
        }
        desc.name = argv[3];
        // The plain toon programs: the position placed, the stage texture at slot 0 in the
        // material colour.
        desc.programs[0].push_back(shaderfile::compiledProgram("demo_toon_vertex"));
        desc.programs[1].push_back(shaderfile::compiledProgram("demo_toon_pixel"));
        desc.blocks.push_back({0, {{1, 0, 0, 0, "sStage0"}}});
        desc.techniques.push_back({0, 0, -1, -1, -1, -1, 0});
        std::string error;
        if (!toolfiles::writeOutputFile(argv[4], shaderfile::writeShaderFile(desc), &error))
            return toolfiles::fail(kTool, error);
        return 0;
    }
    std::fprintf(stderr, "usage: nerith-shaderfile print FILE... | example VERSION NAME OUTPUT\n");
    return 2;
}
