// Rasterising a font file through FreeType into font set glyphs.
#include "FontsetFileWriter.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <memory>

namespace fontsetfile {

namespace {

// Deleters for the unique_ptrs in rasteriseFont, so that its early returns release the FreeType
// handles too.
struct LibraryCloser {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceCloser {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};

// Takes a long so that the range is tested before the value is narrowed to a signed byte.
bool fitsInt8(long value) { return value >= -128 && value <= 127; }

// Vertical writing centres each bitmap in an em-wide column and stacks glyphs an em apart.
void setVertical(Glyph* glyph, long em, long ascender) {
    // With an em of 32 and a width of 10, vx is 11. A bitmap wider than the em gets a negative vx
    // and sticks out on both sides.
    glyph->vx = int8_t(std::clamp<long>((em - glyph->width) / 2, -128, 127));
    // The distance from the ascender line down to the bitmap's top: ascender 28 and top 20 give 8.
    glyph->vy = int8_t(std::clamp<long>(ascender - glyph->top, -128, 127));
    glyph->vadvance = int8_t(std::clamp<long>(em, -128, 127));
}

// A hollow box an em high and half an em wide from the ascender down, standing for the characters
// the face lacks; the text box takes its line height from such a glyph.
Glyph boxGlyph(long em, long ascender) {
    Glyph box;
    // Three columns are the least that leave a hollow middle; an em of 4 would otherwise give 2.
    box.width = uint8_t(std::max<long>(em / 2, 3));
    box.height = uint8_t(em);
    box.x = 1;
    box.top = int8_t(ascender);
    // Together with x = 1 this leaves one blank column on either side of the box.
    box.advance = int8_t(box.width + 2);
    box.pixels.assign(size_t(box.width) * box.height, 0);
    for (uint32_t y = 0; y < box.height; ++y)
        for (uint32_t x = 0; x < box.width; ++x)
            if (x == 0 || y == 0 || x + 1 == box.width || y + 1 == box.height)
                box.pixels[size_t(y) * box.width + x] = 15;
    // The encoding is chosen from the finished pixels, and setVertical reads width and top, so
    // both come after those are set.
    box.encoding = smallerEncoding(box);
    setVertical(&box, em, ascender);
    return box;
}

} // namespace

std::vector<char16_t> latinUnits() {
    std::vector<char16_t> units;
    for (char16_t unit = 0x20; unit <= 0x7E; ++unit)
        units.push_back(unit);
    // The gap from 0x7F to 0x9F holds control codes, which have no shape to draw. The result is 95
    // + 96 = 191 units.
    for (char16_t unit = 0xA0; unit <= 0xFF; ++unit)
        units.push_back(unit);
    return units;
}

bool rasteriseFont(const std::string& fontPath, uint32_t pixelHeight, const std::vector<char16_t>& units, Font* font,
                   std::string* error) {
    // Records hold sizes in bytes and offsets in signed bytes.
    if (pixelHeight < 4 || pixelHeight > 96) {
        *error = "pixel height " + std::to_string(pixelHeight) + " outside 4-96";
        return false;
    }
    FT_Library rawLibrary = nullptr;
    if (FT_Init_FreeType(&rawLibrary) != 0) {
        *error = "FreeType does not start";
        return false;
    }
    std::unique_ptr<FT_LibraryRec_, LibraryCloser> library(rawLibrary);
    FT_Face rawFace = nullptr;
    if (FT_New_Face(library.get(), fontPath.c_str(), 0, &rawFace) != 0) {
        *error = fontPath + ": not a font FreeType reads";
        return false;
    }
    // Declared after the library so that it is destroyed before it; closing the library first
    // would also free the face and leave this pointer dangling.
    std::unique_ptr<FT_FaceRec_, FaceCloser> face(rawFace);
    if (FT_Set_Pixel_Sizes(face.get(), 0, pixelHeight) != 0) {
        *error = fontPath + ": the face cannot be sized to " + std::to_string(pixelHeight) + " pixels";
        return false;
    }
    const long em = long(pixelHeight);
    // Face metrics are in 1/64 pixel, so 1856 becomes 29, and they are valid only once the size is
    // set. The cap keeps the ascender within the em.
    const long ascender = std::min<long>(face->size->metrics.ascender >> 6, em);

    Font out;
    // The box must go in first, because unmappedGlyph refers to it as index 0.
    out.glyphs.push_back(boxGlyph(em, ascender));
    out.unmappedGlyph = 0;
    for (char16_t unit : units) {
        // FreeType answers 0 for a character the face lacks. Such a unit gets no map entry and so
        // falls back to the box.
        const FT_UInt index = FT_Get_Char_Index(face.get(), unit);
        if (index == 0)
            continue;
        if (FT_Load_Glyph(face.get(), index, FT_LOAD_RENDER) != 0) {
            *error = fontPath + ": glyph of U+" + std::to_string(unsigned(unit)) + " does not render";
            return false;
        }
        // The slot belongs to the face and is overwritten by the next FT_Load_Glyph, so the pixels
        // are copied within this pass.
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        // Rounds 1/64 pixels to the nearest whole pixel: 600 gives 9 and 620 gives 10.
        const long advance = (slot->advance.x + 32) >> 6;
        if (bitmap.width > 255 || bitmap.rows > 255 || !fitsInt8(slot->bitmap_left) || !fitsInt8(slot->bitmap_top) ||
            !fitsInt8(advance) || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
            *error = fontPath + ": glyph of U+" + std::to_string(unsigned(unit)) + " does not fit a glyph record";
            return false;
        }
        Glyph glyph;
        glyph.width = uint8_t(bitmap.width);
        glyph.height = uint8_t(bitmap.rows);
        glyph.x = int8_t(slot->bitmap_left);
        glyph.top = int8_t(slot->bitmap_top);
        glyph.advance = int8_t(advance);
        glyph.pixels.resize(size_t(glyph.width) * glyph.height);
        // Source rows are pitch bytes apart, which can be more than the width. The shift reduces
        // 0-255 coverage to 0-15, for example 200 to 12.
        for (uint32_t y = 0; y < glyph.height; ++y)
            for (uint32_t x = 0; x < glyph.width; ++x)
                glyph.pixels[size_t(y) * glyph.width + x] = bitmap.buffer[long(y) * bitmap.pitch + long(x)] >> 4;
        glyph.encoding = smallerEncoding(glyph);
        setVertical(&glyph, em, ascender);
        // The size before the push is the new glyph's index, so the first unit found gets 1. A
        // unit requested twice gets two glyphs and two entries.
        out.map.emplace_back(unit, uint16_t(out.glyphs.size()));
        out.glyphs.push_back(std::move(glyph));
    }
    *font = std::move(out);
    return true;
}

} // namespace fontsetfile
