// nerith-uifont: renders the UI bitmap fonts.
//   nerith-uifont <folder> [<glyph-table.cpp>]
//       writes <folder>/MainFontHD720_0.g1t and <folder>/SubFont_hd720.g1t and, when named, the
//       glyph-table source the game is built with (game/ui/src/tables/UiGlyphTables.cpp)
#include "ToolFiles.h"
#include "UiFontWriter.h"

#include <iostream>
#include <string>

namespace {

// Renders both UI fonts in memory, then writes the two textures and, when a second argument names
// it, the glyph-table source. All outputs come from one UiFonts value, so the cell positions in
// the tables match the textures of the same run; replacing just one of them can break that match.
constexpr const char* kTool = "nerith-uifont";

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: nerith-uifont <folder> [<glyph-table.cpp>]\n";
        return 2;
    }
    std::string error;
    const std::string folder = argv[1];
    // The folder is checked before the rendering, so a path held by another kind of file is
    // refused early.
    if (!toolfiles::checkOutputFolder(folder, &error))
        return toolfiles::fail(kTool, error);
    uifont::UiFonts fonts;
    if (!uifont::renderUiFonts(uifont::FontFaces{}, &fonts, &error))
        return toolfiles::fail(kTool, error);
    // The second file is written only if the first succeeded; a failure there leaves the first in
    // place.
    if (!toolfiles::writeOutputFile(folder + "/" + uifont::kMainFile, uifont::mainFontFile(fonts), &error) ||
        !toolfiles::writeOutputFile(folder + "/" + uifont::kNumberFile, uifont::numberFontFile(fonts), &error))
        return toolfiles::fail(kTool, error);
    if (argc == 3) {
        const std::string source = uifont::glyphTableSource(fonts);
        // size() leaves out the string's closing zero, so the source file ends with its text.
        if (!toolfiles::writeOutputFile(argv[2], reinterpret_cast<const uint8_t*>(source.data()), source.size(),
                                        &error))
            return toolfiles::fail(kTool, error);
    }
    std::cout << "main font: " << fonts.mainRows.size() << " glyphs; number font: " << fonts.numberSets.size()
              << " sets\n";
    return 0;
}
