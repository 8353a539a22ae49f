// nerith-layout: writes screen layout files (".vscl") from XML descriptions and lists them.
//
//   nerith-layout build DESCRIPTION.xml OUTPUT.vscl [--version DIGITS] [--sheet SHEET.vslt]
//   nerith-layout info FILE...
//
// --version writes the file in that version's form ("4200" to "9200", "0300" to "8300");
// --sheet adds the framework section holding the sprite sheet's bytes after section 5.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "LayoutFileWriter.h"
#include "ToolFiles.h"

namespace {

// Turns one XML description into a layout file, or prints listings of existing layout files,
// depending on the first argument. A build runs as a chain: the XML is read and parsed into a
// Layout, the command line options are laid over it, and the result is serialised and written. The
// first step that fails ends the build with its error, so the output is reached only once
// serialising has succeeded.
constexpr const char* kTool = "nerith-layout";
constexpr uint64_t kMaxInputBytes = 64u << 20;

int usage() {
    std::fprintf(stderr, "usage: %s build DESCRIPTION.xml OUTPUT.vscl [--version DIGITS] [--sheet SHEET.vslt]\n"
                         "       %s info FILE...\n",
                 kTool, kTool);
    return 2;
}

int build(int argc, char** argv) {
    if (argc < 4)
        return usage();
    std::string version, sheet;
    for (int i = 4; i < argc; ++i) {
        // An option given last, with no value behind it, fails the i + 1 test and ends in the
        // usage text.
        if (std::strcmp(argv[i], "--version") == 0 && i + 1 < argc)
            version = argv[++i];
        else if (std::strcmp(argv[i], "--sheet") == 0 && i + 1 < argc)
            sheet = argv[++i];
        else
            return usage();
    }
    std::vector<uint8_t> xml;
    std::string error;
    if (!toolfiles::readInputFile(argv[2], kMaxInputBytes, xml, &error))
        return toolfiles::fail(kTool, error);
    layoutfile::Layout layout;
    if (!layoutfile::parseLayoutXml(std::string(xml.begin(), xml.end()), &layout, &error))
        return toolfiles::fail(kTool, std::string(argv[2]) + ": " + error);
    // Both options are applied after parsing because parseLayoutXml replaces the whole Layout; set
    // earlier, they would be lost.
    if (!version.empty())
        layout.version = version;
    if (!sheet.empty()) {
        if (!toolfiles::readInputFile(sheet, kMaxInputBytes, layout.spriteSheet, &error))
            return toolfiles::fail(kTool, error);
        layout.framework = layoutfile::FrameworkSection::AfterLayout;
    }
    const std::vector<uint8_t> bytes = layoutfile::writeLayout(layout, &error);
    // An empty result is how writeLayout reports failure, with the reason in error.
    if (bytes.empty())
        return toolfiles::fail(kTool, std::string(argv[2]) + ": " + error);
    if (!toolfiles::writeOutputFile(argv[3], bytes, &error))
        return toolfiles::fail(kTool, error);
    return 0;
}

int info(int argc, char** argv) {
    int status = 0;
    for (int i = 2; i < argc; ++i) {
        std::vector<uint8_t> bytes;
        std::string text;
        if (!toolfiles::readInputFile(argv[i], kMaxInputBytes, bytes, &text)) {
            // The failure stays in status while the remaining files are still listed; a later
            // success does not reset it.
            status = toolfiles::fail(kTool, text);
            continue;
        }
        if (!layoutfile::describeLayout(bytes, &text)) {
            status = toolfiles::fail(kTool, std::string(argv[i]) + ": " + text);
            continue;
        }
        std::printf("%s: %s", argv[i], text.c_str());
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "build") == 0)
        return build(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], "info") == 0)
        return info(argc, argv);
    return usage();
}
