// nerith-container: writes a framework container from files, one section per name=file argument
// (name= alone gives an absent section); -z writes it as a zlib block stream.
#include "ContainerWriter.h"
#include "GzBlockWriter.h"
#include "ToolFiles.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: nerith-container [-v 0|1] [-z] <output> <name>=<file> ...\n"
                 "Writes a container of version 1 (or 0) with one section per argument; <name>= with\n"
                 "no file gives an absent section. -z compresses it as a zlib block stream.\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    uint32_t version = 1;
    bool compress = false;
    int arg = 1;
    for (; arg < argc && argv[arg][0] == '-'; ++arg) {
        if (std::strcmp(argv[arg], "-z") == 0) {
            compress = true;
        } else if (std::strcmp(argv[arg], "-v") == 0 && arg + 1 < argc) {
            const std::string value = argv[++arg];
            if (value != "0" && value != "1")
                return usage();
            version = uint32_t(std::stoul(value));
        } else {
            return usage();
        }
    }
    if (argc - arg < 1)
        return usage();
    const char* outputPath = argv[arg++];
    std::vector<nerithcontainer::Section> sections;
    for (; arg < argc; ++arg) {
        const std::string spec = argv[arg];
        const size_t equals = spec.find('=');
        if (equals == std::string::npos)
            return usage();
        nerithcontainer::Section section;
        section.name = spec.substr(0, equals);
        const std::string file = spec.substr(equals + 1);
        // A section records its size in 32 bits; an empty file is refused, since <name>= alone
        // is how an absent section is asked for.
        std::string error;
        if (!file.empty() && !toolfiles::readInputFile(file, UINT32_MAX, section.data, &error))
            return toolfiles::fail("nerith-container", error);
        sections.push_back(std::move(section));
    }
    std::vector<uint8_t> image;
    std::string error;
    if (!nerithcontainer::buildContainer(sections, version, image, &error)) {
        std::fprintf(stderr, "nerith-container: %s\n", error.c_str());
        return 1;
    }
    if (compress) {
        std::vector<uint8_t> packed;
        if (!gzblock::writeBlockStream(packed, image.data(), image.size(), gzblock::kDefaultBlockSize)) {
            std::fprintf(stderr, "nerith-container: compression failed\n");
            return 1;
        }
        image = std::move(packed);
    }
    if (!toolfiles::writeOutputFile(outputPath, image, &error))
        return toolfiles::fail("nerith-container", error);
    return 0;
}
