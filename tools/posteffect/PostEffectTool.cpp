// nerith-vps: prints post-effect packages, or writes one of the demo set's packages in a given
// version.
//
//   nerith-vps print FILE...
//   nerith-vps example base|color|lens 4100|3100 OUTPUT
#include "PostEffectWriter.h"
#include "ToolFiles.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kTool = "nerith-vps";

} // namespace

// Exit status 2 marks a bad command line, including an unknown package or version; other failures
// return what toolfiles::fail answers.
int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "print") == 0) {
        // A file that cannot be read or parsed does not stop the loop. The status of the latest
        // failure is kept, and later successes do not clear it.
        int status = 0;
        for (int i = 2; i < argc; ++i) {
            std::vector<uint8_t> bytes;
            std::string text;
            // text holds either the error or the description, so the same string serves both
            // outcomes. Reading is limited to 64 MiB.
            if (!toolfiles::readInputFile(argv[i], 64u << 20, bytes, &text) ||
                !posteffectfile::describePackage(bytes, &text)) {
                status = toolfiles::fail(kTool, std::string(argv[i]) + ": " + text);
                continue;
            }
            std::printf("%s:\n%s", argv[i], text.c_str());
        }
        return status;
    }
    if (argc == 5 && std::strcmp(argv[1], "example") == 0) {
        const std::string which = argv[2];
        // Names are checked first, so the last branch of the choice below can only mean lens.
        if ((which != "base" && which != "color" && which != "lens") ||
            (std::strcmp(argv[3], "4100") != 0 && std::strcmp(argv[3], "3100") != 0)) {
            std::fprintf(stderr, "%s: unknown package or version\n", kTool);
            return 2;
        }
        posteffectfile::PackageDesc desc = which == "base"    ? posteffectfile::basePackage()
                                           : which == "color" ? posteffectfile::colorCorrectionPackage()
                                                              : posteffectfile::lensPackage();
        // writePackage takes its record layout from this string as well as the version stored in
        // the header.
        desc.version = argv[3];
        std::string error;
        if (!toolfiles::writeOutputFile(argv[4], posteffectfile::writePackage(desc), &error))
            return toolfiles::fail(kTool, error);
        return 0;
    }
    std::fprintf(stderr, "usage: nerith-vps print FILE... | example base|color|lens 4100|3100 OUTPUT\n");
    return 2;
}
