// nerith-starfile: writes a seeded star file and prints a star file's head.
//   nerith-starfile write <out> [--count N] [--seed S]
//   nerith-starfile info <file>
#include "StarFileWriter.h"
#include "ToolFiles.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

// Command-line front end for star files: main picks a command by the first argument and hands over
// the whole argument list, so the commands find their file name in argv[2]. Writing builds a sky
// from a count and a seed and saves its bytes; info loads a file and prints a one-line summary.
// Malformed command lines end in the usage text and status 2, other failures in the result of
// toolfiles::fail.
constexpr const char* kTool = "nerith-starfile";
// Far more than a sky shows; keeps the file under 2 MB.
constexpr long kMaxStars = 100000;

int usage() {
    std::cerr << "usage: nerith-starfile write <out> [--count N] [--seed S]\n"
                 "       nerith-starfile info <file>\n";
    return 2;
}

int write(int argc, char** argv) {
    if (argc < 3)
        return usage();
    const std::string out = argv[2];
    uint32_t count = 500;
    uint32_t seed = 1;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given last without its value fails this test and ends in the usage text.
        // Options are read before the file is touched, so a refused one leaves no output.
        if (arg == "--count" && i + 1 < argc) {
            const long value = std::strtol(argv[++i], nullptr, 10);
            // Text without a leading number parses as 0 and is refused here.
            if (value < 1 || value > kMaxStars)
                return toolfiles::fail(kTool, "--count takes 1 to " + std::to_string(kMaxStars));
            count = uint32_t(value);
        } else if (arg == "--seed" && i + 1 < argc) {
            seed = uint32_t(std::strtoul(argv[++i], nullptr, 10));
        } else {
            return usage();
        }
    }
    starfile::StarFileDesc desc;
    desc.stars = starfile::makeSky(count, seed);
    std::string error;
    if (!toolfiles::writeOutputFile(out, starfile::writeStarFile(desc), &error))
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
    std::string line;
    if (!starfile::describeStarFile(bytes, &line))
        return toolfiles::fail(kTool, std::string(argv[2]) + ": " + line);
    std::cout << line << "\n";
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
