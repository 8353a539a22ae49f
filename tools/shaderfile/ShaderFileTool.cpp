// nerith-shaderfile: prints the tables of shader files, or writes a small example file of a given
// layout (one pass, a vertex and a pixel program, one texture-slot block).
//
//   nerith-shaderfile print FILE...
//   nerith-shaderfile example VERSION NAME OUTPUT
#include "ShaderFileWriter.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "print") == 0) {
        int status = 0;
        for (int i = 2; i < argc; ++i) {
            std::ifstream in(argv[i], std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "nerith-shaderfile: cannot read %s\n", argv[i]);
                status = 1;
                continue;
            }
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                             std::istreambuf_iterator<char>());
            std::printf("%s:\n%s", argv[i], shaderfile::describeShaderFile(bytes).c_str());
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
        desc.programs[0].push_back(shaderfile::programContainer(0, {"vColor"}));
        desc.programs[1].push_back(shaderfile::programContainer(1, {"vColor"}));
        desc.blocks.push_back({0, {{1, 0, 0, 0, "sStage0"}}});
        desc.techniques.push_back({0, 0, -1, -1, -1, -1, 0});
        const std::vector<uint8_t> bytes = shaderfile::writeShaderFile(desc);
        std::ofstream out(argv[4], std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return out ? 0 : 1;
    }
    std::fprintf(stderr, "usage: nerith-shaderfile print FILE... | example VERSION NAME OUTPUT\n");
    return 2;
}
