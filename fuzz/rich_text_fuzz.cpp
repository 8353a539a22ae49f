// libFuzzer target for the rich text: arbitrary bytes (UTF-8 with the inline tags, cut characters,
// stray continuation bytes) laid out in the main font and in a number set, with automatic breaks
// by count and by width and every alignment; the first byte picks the settings. Every record must
// point into the glyph list and every line into the placed lines; each extent is a size, or 0 minus
// the largest float where nothing was laid out.
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ui/text/JFontManager.h"
#include "ui/text/JText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t settings = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    JText main;
    main.setTagsEnabled((settings & 1) != 0);
    main.setLineCharLength((settings >> 1) & 7);
    main.setLimitWidth(float((settings >> 4) & 3) * 40.0f);
    main.setAlign(settings >> 6);
    main.setText(text);
    main.update();
    for (const JTextGlyph& glyph : main.getGlyphs())
        if (glyph.glyphIndex < 0 || glyph.line > main.getLastLine())
            std::abort();
    const auto isExtent = [](float extent) { return extent >= 0.0f || extent == -FLT_MAX; };
    if (!isExtent(main.getWidth()) || !isExtent(main.getHeight()))
        std::abort();
    main.setAlign((settings >> 6) ^ 1);
    main.placeGlyphs();
    main.draw(nullptr);

    JText numbers;
    numbers.setNumberFont(settings % kNumberFontSetCount);
    numbers.setText(text);
    numbers.update();
    return 0;
}
