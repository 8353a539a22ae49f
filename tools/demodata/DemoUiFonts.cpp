// The UI bitmap fonts' textures, "Font/MainFontHD720_0.g1t" and "Font/SubFont_hd720.g1t", rendered
// by the same code that generated the game's glyph tables, so cells and tables agree.
#include <string>

#include "DemoTables.h"
#include "UiFontWriter.h"

namespace demodata {

namespace {

constexpr const char* kUiFontArchive = "PACK00_01.PAK";

} // namespace

void writeDemoUiFonts(DemoDataSet& set) {
    uifont::UiFonts fonts;
    std::string error;
    if (!uifont::renderUiFonts(uifont::FontFaces{}, &fonts, &error)) {
        set.fail("UI fonts: " + error);
        return;
    }
    set.addFile(kUiFontArchive, std::string("Data/x64/Font/") + uifont::kMainFile, uifont::mainFontFile(fonts));
    set.addFile(kUiFontArchive, std::string("Data/x64/Font/") + uifont::kNumberFile, uifont::numberFontFile(fonts));
}

} // namespace demodata
