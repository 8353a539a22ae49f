// nerith-effect: effect files from particle effect records, and their listing.
//   nerith-effect pack <out.xfg> [--flags <n>] <record>... [--next <record>...]...
//     Each record is a particle record (nerith-particle asm) or its text form (a .txt file);
//     --next starts the next container.
//   nerith-effect info <file>
#include "EffectFileWriter.h"
#include "ParticleWriter.h"
#include "ToolFiles.h"

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char* kTool = "nerith-effect";
constexpr uint64_t kMaxInputBytes = 64u << 20;

int usage() {
    std::cerr << "usage: nerith-effect pack <out> [--flags <n>] <record>... [--next <record>...]...\n"
                 "       nerith-effect info <file>\n";
    return 2;
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool loadRecord(const std::string& path, std::vector<uint8_t>* record, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!toolfiles::readInputFile(path, kMaxInputBytes, bytes, error))
        return false;
    if (!endsWith(path, ".txt")) {
        *record = std::move(bytes);
        return true;
    }
    particlefile::ParticleBlock block;
    if (!particlefile::assembleParticleBlock(std::string(bytes.begin(), bytes.end()), &block, error)) {
        *error = path + ": " + *error;
        return false;
    }
    *record = particlefile::buildParticleRecord(block);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return usage();
    const std::string command = argv[1];
    std::string error;
    if (command == "info") {
        if (argc != 3)
            return usage();
        std::vector<uint8_t> bytes;
        if (!toolfiles::readInputFile(argv[2], kMaxInputBytes, bytes, &error))
            return toolfiles::fail(kTool, error);
        std::cout << effectfile::describeEffectFile(bytes) << std::flush;
        uint32_t effects = 0;
        return vxgl::verifyEffectFile(bytes.data(), bytes.size(), &effects, &error) ? 0 : 1;
    }
    if (command != "pack")
        return usage();
    effectfile::EffectFile file;
    file.containers.emplace_back();
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--next") {
            file.containers.emplace_back();
        } else if (arg == "--flags") {
            if (++i >= argc)
                return usage();
            file.flags = uint16_t(std::strtoul(argv[i], nullptr, 0));
        } else {
            std::vector<uint8_t> record;
            if (!loadRecord(arg, &record, &error))
                return toolfiles::fail(kTool, error);
            file.containers.back().records.push_back(std::move(record));
        }
    }
    const std::vector<uint8_t> image = effectfile::buildEffectFile(file);
    uint32_t effects = 0;
    if (!vxgl::verifyEffectFile(image.data(), image.size(), &effects, &error))
        return toolfiles::fail(kTool, "the file would be refused: " + error);
    if (!toolfiles::writeOutputFile(argv[2], image, &error))
        return toolfiles::fail(kTool, error);
    return 0;
}
