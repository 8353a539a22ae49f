// nerith-fontset: writes font set files and prints them.
//   nerith-fontset font <out.g1n> <font-file> <pixel-height> [<font-file> <pixel-height> ...]
//       one font per pair, each holding printable ASCII and Latin-1 (0x20-0x7E, 0xA0-0xFF) and a box
//       glyph for everything else; palette 0 white, palette 1 black
//   nerith-fontset print <file.g1n> [<hex unit> ...]
//       the header, the fonts and, per unit given, its glyph with its pixels
#include "FontsetFileWriter.h"
#include "ToolFiles.h"

#include <cstdlib>
#include <iostream>
#include <string>

namespace {

constexpr const char* kTool = "nerith-fontset";

int usage() {
    std::cerr << "usage: nerith-fontset font <out.g1n> <font-file> <pixel-height> [<font-file> <pixel-height> ...]\n"
                 "       nerith-fontset print <file.g1n> [<hex unit> ...]\n";
    return 2;
}

bool parseNumber(const char* text, int base, unsigned long limit, unsigned long* value) {
    char* end = nullptr;
    *value = std::strtoul(text, &end, base);
    return end != text && *end == 0 && *value <= limit;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return usage();
    const std::string command = argv[1];
    if (command == "print") {
        std::vector<char16_t> units;
        for (int i = 3; i < argc; ++i) {
            unsigned long unit = 0;
            if (!parseNumber(argv[i], 16, 0xFFFF, &unit))
                return toolfiles::fail(kTool, std::string(argv[i]) + ": not a UTF-16 unit in hexadecimal");
            units.push_back(char16_t(unit));
        }
        // The header records the file's size in 32 bits.
        std::vector<uint8_t> bytes;
        std::string text, problem;
        if (!toolfiles::readInputFile(argv[2], UINT32_MAX, bytes, &problem))
            return toolfiles::fail(kTool, problem);
        const bool described = fontsetfile::describeFontset(bytes.data(), bytes.size(), units, &text, &problem);
        std::cout << text << std::flush;
        if (!described)
            return toolfiles::fail(kTool, std::string(argv[2]) + ": " + problem);
        return 0;
    }
    if (command != "font" || argc < 5 || (argc - 3) % 2 != 0)
        return usage();
    const std::vector<char16_t> units = fontsetfile::latinUnits();
    fontsetfile::File file;
    file.palettes = {fontsetfile::whiteRamp(), fontsetfile::blackRamp()};
    for (int i = 3; i + 1 < argc; i += 2) {
        unsigned long height = 0;
        if (!parseNumber(argv[i + 1], 10, 96, &height))
            return toolfiles::fail(kTool, std::string(argv[i + 1]) + ": not a pixel height");
        std::string error;
        uint64_t size = 0;
        if (!toolfiles::checkInputFile(argv[i], UINT32_MAX, &size, &error))
            return toolfiles::fail(kTool, error);
        fontsetfile::Font font;
        if (!fontsetfile::rasteriseFont(argv[i], uint32_t(height), units, &font, &error))
            return toolfiles::fail(kTool, error);
        file.fonts.push_back(std::move(font));
    }
    std::string error;
    const std::vector<uint8_t> bytes = fontsetfile::writeFontset(file, &error);
    if (bytes.empty())
        return toolfiles::fail(kTool, error);
    if (!toolfiles::writeOutputFile(argv[2], bytes, &error))
        return toolfiles::fail(kTool, error);
    return 0;
}
