// The demo set's layout font set "default.g1n" in every language's layout folder: DejaVu Sans at
// 32 pixels (font 0), DejaVu Sans Bold at 24 pixels (font 1) and DejaVu Sans Mono at 80 pixels
// (font 2), printable ASCII and Latin-1, a box glyph for every other character; palette 0 white,
// palette 1 black. Font 2 is the message windows' fixed pitch: a window sized to its text counts
// every character as one cell 48 units across at text scale 1, and this face advances 48 pixels
// a character, so at any text scale its lines fill the cells the window makes for them.
#include <string>
#include <vector>

#include "DemoTables.h"
#include "FontsetFileWriter.h"

namespace demodata {

namespace {

// Layout files resolve under RES:, the game folder's Data/x64/.
constexpr const char* kFontsetArchive = "PACK00_01.PAK";
constexpr const char* kLayoutLanguageFolders[kLanguageCount] = {"Res_EN/", "Res_CH/", "Res_JP/"};
constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";

} // namespace

void writeDemoFontsets(DemoDataSet& set) {
    struct Face {
        const char* file;
        uint32_t pixelHeight;
    };
    const Face faces[] = {{"DejaVuSans.ttf", 32}, {"DejaVuSans-Bold.ttf", 24}, {"DejaVuSansMono.ttf", kCellFontPixels}};
    fontsetfile::File file;
    file.palettes = {fontsetfile::whiteRamp(), fontsetfile::blackRamp()};
    const std::vector<char16_t> units = fontsetfile::latinUnits();
    for (const Face& face : faces) {
        fontsetfile::Font font;
        std::string error;
        if (!fontsetfile::rasteriseFont(std::string(kFontFolder) + face.file, face.pixelHeight, units, &font, &error)) {
            set.fail("layout font set: " + error);
            return;
        }
        file.fonts.push_back(std::move(font));
    }
    std::string error;
    const std::vector<uint8_t> bytes = fontsetfile::writeFontset(file, &error);
    if (bytes.empty()) {
        set.fail("layout font set: " + error);
        return;
    }
    for (const char* language : kLayoutLanguageFolders)
        set.addFile(kFontsetArchive, std::string("Data/x64/") + language + "Layout/default.g1n", bytes);
}

} // namespace demodata
