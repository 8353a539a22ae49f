// The demo set's layout font set "default.g1n" in every language's layout folder: DejaVu Sans at
// 32 pixels (font 0) and DejaVu Sans Bold at 24 pixels (font 1), printable ASCII and Latin-1, a
// box glyph for every other character; palette 0 white, palette 1 black.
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
    const Face faces[] = {{"DejaVuSans.ttf", 32}, {"DejaVuSans-Bold.ttf", 24}};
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
