// Rendering the UI bitmap fonts: glyph pictures from FreeType packed into the two textures with a
// skyline packer, and the glyph tables written as source.
#include "UiFontWriter.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "TextureFileWriter.h"

namespace uifont {

namespace {

// Main font metrics: Latin at 22 pixels and CJK at 24 on a 24-pixel line whose baseline is 20
// pixels down; every cell has a one-texel clear margin so neighbours never bleed in.
constexpr uint32_t kLatinPixels = 22;
constexpr uint32_t kCjkPixels = 24;
constexpr int32_t kBaseline = 20;
constexpr int32_t kMargin = 1;
// Control codes and blank characters: a narrow empty cell below the line.
constexpr uint16_t kNarrowCell = 3;
constexpr int32_t kNarrowBearing = -1;
constexpr int32_t kNarrowOffsetY = 28;
constexpr uint16_t kNarrowAdvance = 8;
// Icon pictures: an 18 x 22 badge with the icon number cut out, advancing a full em.
constexpr uint16_t kIconWidth = 18;
constexpr uint16_t kIconHeight = 22;
constexpr int32_t kIconBearing = 3;
constexpr int32_t kIconOffsetY = 4;
constexpr uint16_t kIconAdvance = 24;
constexpr uint32_t kIconCodePoint = 0x410; // D0 90
constexpr int32_t kIconCount = 27;
// The main font's last code is U+FF5E; ideographs fill the texture from U+4E00 on.
constexpr uint32_t kFirstIdeograph = 0x4E00;
constexpr uint32_t kLastIdeograph = 0x9FFF;

struct LibraryCloser {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceCloser {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using Library = std::unique_ptr<FT_LibraryRec_, LibraryCloser>;
using Face = std::unique_ptr<FT_FaceRec_, FaceCloser>;

struct Bitmap {
    int32_t width = 0, height = 0, left = 0, top = 0, advance = 0;
    std::vector<uint8_t> coverage;
};

bool openFace(FT_Library library, const std::string& path, uint32_t pixels, Face* face, std::string* error) {
    FT_Face raw = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &raw) != 0) {
        *error = path + ": not a font FreeType reads";
        return false;
    }
    face->reset(raw);
    if (FT_Set_Pixel_Sizes(raw, 0, pixels) != 0) {
        *error = path + ": the face cannot be sized to " + std::to_string(pixels) + " pixels";
        return false;
    }
    return true;
}

bool hasChar(FT_Face face, uint32_t codePoint) { return FT_Get_Char_Index(face, codePoint) != 0; }

bool renderChar(FT_Face face, uint32_t codePoint, Bitmap* out) {
    if (FT_Load_Char(face, codePoint, FT_LOAD_RENDER) != 0)
        return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.rows > 0)
        return false;
    out->width = int32_t(bitmap.width);
    out->height = int32_t(bitmap.rows);
    out->left = slot->bitmap_left;
    out->top = slot->bitmap_top;
    out->advance = int32_t((slot->advance.x + 32) >> 6);
    out->coverage.assign(size_t(out->width) * size_t(out->height), 0);
    for (int32_t y = 0; y < out->height; ++y)
        for (int32_t x = 0; x < out->width; ++x)
            out->coverage[size_t(y) * size_t(out->width) + size_t(x)] = bitmap.buffer[long(y) * bitmap.pitch + x];
    return true;
}

// Bottom-left skyline packing: each rectangle goes where its top is lowest, leftmost on ties.
class Skyline {
public:
    Skyline(uint32_t width, uint32_t height) : m_height(int32_t(height)), m_tops(width, 0) {}

    bool place(int32_t w, int32_t h, int32_t* x, int32_t* y) {
        const int32_t width = int32_t(m_tops.size());
        int32_t bestX = -1, bestY = m_height;
        for (int32_t cx = 0; cx + w <= width; ++cx) {
            const int32_t cy = *std::max_element(m_tops.begin() + cx, m_tops.begin() + cx + w);
            if (cy + h <= m_height && cy < bestY) {
                bestX = cx;
                bestY = cy;
            }
        }
        if (bestX < 0)
            return false;
        raise(bestX, bestY + h, w);
        *x = bestX;
        *y = bestY;
        return true;
    }
    // A rectangle at a fixed x: it sits on the skyline there.
    int32_t placeAt(int32_t x, int32_t w, int32_t h) {
        const int32_t y = *std::max_element(m_tops.begin() + x, m_tops.begin() + x + w);
        raise(x, y + h, w);
        return y;
    }
    void raise(int32_t x, int32_t top, int32_t w) {
        for (int32_t i = x; i < x + w; ++i)
            m_tops[size_t(i)] = std::max(m_tops[size_t(i)], top);
    }

private:
    int32_t m_height;
    std::vector<int32_t> m_tops;
};

struct Canvas {
    uint32_t width, height;
    std::vector<uint8_t> rgba;

    Canvas(uint32_t w, uint32_t h) : width(w), height(h), rgba(size_t(w) * h * 4, 0) {
        for (size_t i = 0; i < rgba.size(); i += 4)
            rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
    }
    // Coverage into alpha (white texels), clipped to the clip rectangle and the canvas.
    void blit(const Bitmap& bitmap, int32_t x, int32_t y, int32_t clipX, int32_t clipY, int32_t clipW, int32_t clipH) {
        for (int32_t by = 0; by < bitmap.height; ++by)
            for (int32_t bx = 0; bx < bitmap.width; ++bx) {
                const int32_t tx = x + bx, ty = y + by;
                if (tx < clipX || ty < clipY || tx >= clipX + clipW || ty >= clipY + clipH || tx < 0 || ty < 0 ||
                    tx >= int32_t(width) || ty >= int32_t(height))
                    continue;
                uint8_t& alpha = rgba[(size_t(ty) * width + size_t(tx)) * 4 + 3];
                alpha = std::max(alpha, bitmap.coverage[size_t(by) * size_t(bitmap.width) + size_t(bx)]);
            }
    }
    uint8_t& alphaAt(int32_t x, int32_t y) { return rgba[(size_t(y) * width + size_t(x)) * 4 + 3]; }
};

std::vector<uint32_t> baseCodePoints() {
    std::vector<uint32_t> points;
    const auto range = [&](uint32_t first, uint32_t last) {
        for (uint32_t c = first; c <= last; ++c)
            points.push_back(c);
    };
    range(0x21, 0x7E);
    range(0xA1, 0xFF);
    range(0x2010, 0x2027);
    range(0x2030, 0x203B);
    range(0x2190, 0x2193);
    range(0x2460, 0x2473);
    range(0x25A0, 0x25A1);
    range(0x25B2, 0x25B3);
    range(0x25BC, 0x25BD);
    range(0x25C6, 0x25C7);
    range(0x25CB, 0x25CF);
    range(0x2605, 0x2606);
    range(0x266A, 0x266A);
    range(0x3001, 0x303F);
    range(0x3041, 0x3096);
    range(0x3099, 0x30FF);
    range(0xFF01, 0xFF5E);
    return points;
}

// Zero-size pictures (blanks) get the narrow empty cell; the rest a cell with its margin.
GlyphRow rowFor(uint32_t codePoint, const Bitmap& bitmap) {
    GlyphRow row;
    row.code = packedCode(codePoint);
    row.advance = uint16_t(std::max(bitmap.advance, 0));
    if (bitmap.width == 0 || bitmap.height == 0) {
        row.width = row.height = kNarrowCell;
        row.bearingX = kNarrowBearing;
        row.offsetY = kNarrowOffsetY;
        return row;
    }
    row.width = uint16_t(bitmap.width + 2 * kMargin);
    row.height = uint16_t(bitmap.height + 2 * kMargin);
    row.bearingX = bitmap.left - kMargin;
    row.offsetY = kBaseline - bitmap.top - kMargin;
    return row;
}

bool renderMain(FT_Library library, const FontFaces& faces, UiFonts* fonts, std::string* error) {
    Face latin, cjk, bold;
    if (!openFace(library, faces.latin, kLatinPixels, &latin, error) ||
        !openFace(library, faces.cjk, kCjkPixels, &cjk, error) ||
        !openFace(library, faces.latinBold, 11, &bold, error))
        return false;
    Canvas canvas(kMainWidth, kMainHeight);
    Skyline sky(kMainWidth, kMainHeight);
    std::vector<GlyphRow> rows;

    for (uint32_t c = 0; c <= 0x20; ++c) {
        GlyphRow row;
        row.code = c;
        row.width = row.height = kNarrowCell;
        row.bearingX = kNarrowBearing;
        row.offsetY = kNarrowOffsetY;
        row.advance = kNarrowAdvance;
        rows.push_back(row);
    }
    // Pictures are placed as they come; a blank's cell is one shared clear spot.
    int32_t blankX = 0, blankY = 0;
    if (!sky.place(kNarrowCell, kNarrowCell, &blankX, &blankY)) {
        *error = "main font: no room";
        return false;
    }
    const auto add = [&](uint32_t codePoint, FT_Face face) -> int32_t {
        Bitmap bitmap;
        if (!renderChar(face, codePoint, &bitmap))
            return -1;
        GlyphRow row = rowFor(codePoint, bitmap);
        if (bitmap.width == 0 || bitmap.height == 0) {
            row.x = uint16_t(blankX);
            row.y = uint16_t(blankY);
        } else {
            int32_t x = 0, y = 0;
            if (!sky.place(row.width, row.height, &x, &y))
                return 0;
            row.x = uint16_t(x);
            row.y = uint16_t(y);
            canvas.blit(bitmap, x + kMargin, y + kMargin, x, y, row.width, row.height);
        }
        rows.push_back(row);
        return 1;
    };
    for (GlyphRow& row : rows) {
        row.x = uint16_t(blankX);
        row.y = uint16_t(blankY);
    }
    for (uint32_t c : baseCodePoints()) {
        FT_Face face = c < 0x3000 && hasChar(latin.get(), c) ? latin.get() : hasChar(cjk.get(), c) ? cjk.get() : nullptr;
        if (face == nullptr && hasChar(latin.get(), c))
            face = latin.get();
        if (face == nullptr)
            continue;
        if (add(c, face) == 0) {
            *error = "main font: the base characters do not fit the texture";
            return false;
        }
    }
    // Icons: a round badge with its number cut out.
    for (int32_t icon = 0; icon < kIconCount; ++icon) {
        int32_t x = 0, y = 0;
        if (!sky.place(kIconWidth, kIconHeight, &x, &y)) {
            *error = "main font: no room for the icons";
            return false;
        }
        const float cx = float(kIconWidth) / 2.0f, cy = float(kIconHeight) / 2.0f, r = float(kIconWidth) / 2.0f - 1.0f;
        for (int32_t py = 0; py < kIconHeight; ++py)
            for (int32_t px = 0; px < kIconWidth; ++px) {
                const float d = std::hypot(float(px) + 0.5f - cx, float(py) + 0.5f - cy);
                const float cover = std::clamp(r - d + 0.5f, 0.0f, 1.0f);
                canvas.alphaAt(x + px, y + py) = uint8_t(std::lround(cover * 255.0f));
            }
        const std::string digits = std::to_string(icon);
        int32_t pen = 0;
        std::vector<Bitmap> glyphs;
        for (char d : digits) {
            Bitmap bitmap;
            if (!renderChar(bold.get(), uint32_t(uint8_t(d)), &bitmap))
                continue;
            pen += bitmap.advance;
            glyphs.push_back(std::move(bitmap));
        }
        int32_t gx = x + (kIconWidth - pen) / 2;
        for (const Bitmap& bitmap : glyphs) {
            const int32_t top = y + kIconHeight / 2 + 4 - bitmap.top;
            for (int32_t by = 0; by < bitmap.height; ++by)
                for (int32_t bx = 0; bx < bitmap.width; ++bx) {
                    const int32_t tx = gx + bitmap.left + bx, ty = top + by;
                    if (tx < x || ty < y || tx >= x + kIconWidth || ty >= y + kIconHeight)
                        continue;
                    uint8_t& alpha = canvas.alphaAt(tx, ty);
                    alpha = uint8_t(alpha * (255 - bitmap.coverage[size_t(by) * size_t(bitmap.width) + size_t(bx)]) / 255);
                }
            gx += bitmap.advance;
        }
        GlyphRow row;
        row.code = packedCode(kIconCodePoint + uint32_t(icon));
        row.x = uint16_t(x);
        row.y = uint16_t(y);
        row.width = kIconWidth;
        row.height = kIconHeight;
        row.bearingX = kIconBearing;
        row.offsetY = kIconOffsetY;
        row.advance = kIconAdvance;
        rows.push_back(row);
    }
    // Ideographs until the texture is full.
    for (uint32_t c = kFirstIdeograph; c <= kLastIdeograph; ++c) {
        if (!hasChar(cjk.get(), c))
            continue;
        if (add(c, cjk.get()) <= 0)
            break;
    }
    std::sort(rows.begin(), rows.end(), [](const GlyphRow& a, const GlyphRow& b) { return a.code < b.code; });
    fonts->mainRows = std::move(rows);
    fonts->mainRgba = std::move(canvas.rgba);
    return true;
}

struct NumberSetSpec {
    const char* name;
    const char* characters;
    float widthFactor;
    int32_t width, height;
};

constexpr const char* kFull = "0123456789+-/*:%";
constexpr const char* kDigits = "0123456789";
constexpr const char* kSlash = "0123456789+-/%";
constexpr const char* kSigns = "0123456789+-";
constexpr const char* kStar = "0123456789+-*%";

constexpr NumberSetSpec kNumberSets[] = {
    {"Q27_NUMBER01_48PX", kFull, 1.0f, 37, 40},     {"Q27_NUMBER01_46PX", kFull, 0.933f, 37, 40},
    {"Q27_NUMBER01_42PX", kFull, 1.0f, 34, 37},     {"Q27_NUMBER01_40PX", kFull, 0.923f, 34, 37},
    {"Q27_NUMBER01_36PX", kFull, 1.0f, 32, 35},     {"Q27_NUMBER01_34PX", kFull, 0.909f, 32, 35},
    {"Q27_MONEY01", kFull, 1.0f, 32, 35},           {"Q27_MONEY02", kFull, 0.909f, 32, 35},
    {"Q27_ITEM01", kDigits, 1.0f, 32, 35},          {"Q27_NUMBER01_30PX", kFull, 1.0f, 32, 35},
    {"Q27_COUNT", kFull, 1.0f, 34, 37},             {"Q27_BATTLE_ST_HP", kSlash, 1.0f, 20, 24},
    {"Q27_BATTLE_ST_MP", kSlash, 1.0f, 20, 24},     {"Q27_BATTLE_HP", kSigns, 1.0f, 37, 40},
    {"Q27_BATTLE_MP", kSigns, 1.0f, 37, 40},        {"Q27_BURST01", kFull, 1.0f, 32, 35},
    {"Q27_CHAIN_MAXDAMAGE", kFull, 1.0f, 37, 40},   {"Q27_LV01", kDigits, 1.0f, 32, 35},
    {"Q27_BATTLE_MONSTER_LV", kSlash, 1.0f, 20, 24}, {"Q27_WEEK_COUNT", kDigits, 1.0f, 34, 37},
    {"Q27_LOADING", kDigits, 1.0f, 37, 40},         {"STATUS_RECOVERY", kSlash, 1.0f, 18, 26},
    {"FIELD_EVENTGAUGE", kSlash, 1.0f, 28, 38},     {"REQUEST_TAKE", kStar, 1.0f, 16, 20},
    {"REQUEST_OK", kStar, 1.0f, 16, 20},            {"STATUS_GROW", kSlash, 1.0f, 20, 24},
    {"MIX_COSTLV", kSlash, 1.0f, 24, 32},           {"MIX_CHAIN", kStar, 1.0f, 128, 128},
};
// Sets from this one on draw one picture, at x 43, for every character.
constexpr size_t kFirstBadgeSet = 21;
constexpr int32_t kBadgeX = 43;
// Set 0's fixed rows: the digits and signs at y 0, ":" and "%" below.
constexpr int32_t kSetZeroRows = 80;
constexpr int32_t kSetZeroSecondRow = 40;
constexpr int32_t kPercentWidth = 43;

// One character drawn centred in a cell of the canvas in a bold face sized to the cell.
void drawCharacter(FT_Face face, char c, Canvas& canvas, int32_t x, int32_t y, int32_t w, int32_t h) {
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(std::max(4, h * 9 / 10)));
    Bitmap bitmap;
    if (!renderChar(face, uint32_t(uint8_t(c)), &bitmap))
        return;
    const int32_t baseline = y + h * 17 / 20;
    canvas.blit(bitmap, x + (w - bitmap.width) / 2, baseline - bitmap.top, x, y, w, h);
}

void drawBadge(Canvas& canvas, int32_t x, int32_t y, int32_t w, int32_t h) {
    const float cx = float(w) / 2.0f, cy = float(h) / 2.0f, r = float(std::min(w, h)) / 2.0f - 1.0f;
    for (int32_t py = 0; py < h; ++py)
        for (int32_t px = 0; px < w; ++px) {
            const float d = std::hypot(float(px) + 0.5f - cx, float(py) + 0.5f - cy);
            canvas.alphaAt(x + px, y + py) = uint8_t(std::lround(std::clamp(r - d + 0.5f, 0.0f, 1.0f) * 255.0f));
        }
}

bool renderNumbers(FT_Library library, const FontFaces& faces, UiFonts* fonts, std::string* error) {
    Face bold;
    if (!openFace(library, faces.latinBold, 24, &bold, error))
        return false;
    Canvas canvas(kNumberWidth, kNumberHeight);
    Skyline sky(kNumberWidth, kNumberHeight);
    sky.raise(0, kSetZeroRows, int32_t(kNumberWidth));
    // The badge column first, below set 0, so the digit cells pack around it.
    int32_t badgeY[std::size(kNumberSets)] = {};
    for (size_t id = kFirstBadgeSet; id < std::size(kNumberSets); ++id) {
        const NumberSetSpec& spec = kNumberSets[id];
        badgeY[id] = sky.placeAt(kBadgeX, spec.width, spec.height);
        if (badgeY[id] + spec.height > int32_t(kNumberHeight)) {
            *error = std::string("number font: no room for ") + spec.name;
            return false;
        }
        drawBadge(canvas, kBadgeX, badgeY[id], spec.width, spec.height);
    }
    std::vector<NumberSet> sets;
    for (size_t id = 0; id < std::size(kNumberSets); ++id) {
        const NumberSetSpec& spec = kNumberSets[id];
        NumberSet set;
        set.name = spec.name;
        set.widthFactor = spec.widthFactor;
        for (size_t i = 0; spec.characters[i] != '\0'; ++i) {
            const char c = spec.characters[i];
            GlyphRow row;
            row.code = uint8_t(c);
            row.width = uint16_t(spec.width);
            row.height = uint16_t(spec.height);
            int32_t x = 0, y = 0;
            if (id == 0) {
                if (c == ':' || c == '%') {
                    x = c == ':' ? 0 : spec.width;
                    y = kSetZeroSecondRow;
                    if (c == '%')
                        row.width = kPercentWidth;
                } else {
                    x = int32_t(std::lround(double(i) * 110.0 / 3.0));
                    row.width = uint16_t(std::min<int32_t>(spec.width, int32_t(kNumberWidth) - x));
                }
            } else if (id >= kFirstBadgeSet) {
                x = kBadgeX;
                y = badgeY[id];
            } else if (!sky.place(spec.width, spec.height, &x, &y)) {
                *error = std::string("number font: no room for ") + spec.name;
                return false;
            }
            row.x = uint16_t(x);
            row.y = uint16_t(y);
            row.advance = row.width;
            if (id < kFirstBadgeSet)
                drawCharacter(bold.get(), c, canvas, x, y, row.width, row.height);
            set.glyphs.push_back(row);
        }
        sets.push_back(std::move(set));
    }
    fonts->numberSets = std::move(sets);
    fonts->numberRgba = std::move(canvas.rgba);
    return true;
}

std::string hex(uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "0x%X", value);
    return buffer;
}

std::string rowSource(const GlyphRow& row) {
    char buffer[128];
    std::snprintf(buffer, sizeof(buffer), "    {%s, %u, %u, %u, %u, %d, %d, %u, 0, 0, 0},\n", hex(row.code).c_str(),
                  unsigned(row.x), unsigned(row.y), unsigned(row.width), unsigned(row.height), int(row.bearingX),
                  int(row.offsetY), unsigned(row.advance));
    return buffer;
}

} // namespace

uint32_t packedCode(uint32_t c) {
    if (c < 0x80)
        return c;
    if (c < 0x800)
        return (0xC0 | c >> 6) << 8 | (0x80 | (c & 0x3F));
    if (c < 0x10000)
        return (0xE0 | c >> 12) << 16 | (0x80 | (c >> 6 & 0x3F)) << 8 | (0x80 | (c & 0x3F));
    return (0xF0 | c >> 18) << 24 | (0x80 | (c >> 12 & 0x3F)) << 16 | (0x80 | (c >> 6 & 0x3F)) << 8 |
           (0x80 | (c & 0x3F));
}

bool renderUiFonts(const FontFaces& faces, UiFonts* fonts, std::string* error) {
    FT_Library raw = nullptr;
    if (FT_Init_FreeType(&raw) != 0) {
        *error = "FreeType does not start";
        return false;
    }
    Library library(raw);
    return renderMain(library.get(), faces, fonts, error) && renderNumbers(library.get(), faces, fonts, error);
}

std::vector<uint8_t> mainFontFile(const UiFonts& fonts) {
    texfile::File file;
    file.textures.push_back(texfile::makeRgbaTexture(fonts.mainRgba, kMainWidth, kMainHeight, false));
    return texfile::writeTextureFile(file);
}

std::vector<uint8_t> numberFontFile(const UiFonts& fonts) {
    texfile::File file;
    file.textures.push_back(texfile::makeRgbaTexture(fonts.numberRgba, kNumberWidth, kNumberHeight, false));
    return texfile::writeTextureFile(file);
}

std::string glyphTableSource(const UiFonts& fonts) {
    std::string s;
    s += "// The UI fonts' glyph tables, generated by nerith-uifont (tools/uifont) with the textures\n"
         "// \"MainFontHD720_0.g1t\" and \"SubFont_hd720.g1t\" they describe; regenerate, do not edit.\n"
         "#include \"ui/text/JGlyph.h\"\n\nnamespace {\n\n";
    s += "// clang-format off\nconstexpr JGlyph kMainGlyphs[] = {\n";
    for (const GlyphRow& row : fonts.mainRows)
        s += rowSource(row);
    s += "};\n\n";
    for (size_t id = 0; id < fonts.numberSets.size(); ++id) {
        s += "constexpr JGlyph kNumberSet" + std::to_string(id) + "[] = {\n";
        for (const GlyphRow& row : fonts.numberSets[id].glyphs)
            s += rowSource(row);
        s += "};\n";
    }
    s += "\nconstexpr JNumberFontSet kNumberSets[] = {\n";
    for (size_t id = 0; id < fonts.numberSets.size(); ++id) {
        char factor[32];
        std::snprintf(factor, sizeof(factor), "%.3ff", double(fonts.numberSets[id].widthFactor));
        s += "    {\"" + fonts.numberSets[id].name + "\", " + factor + ", kNumberSet" + std::to_string(id) + "},\n";
    }
    s += "};\n// clang-format on\n\n";
    s += "constexpr JGlyphTables kTables{kMainGlyphs, kNumberSets};\n";
    s += "constexpr JFontInfo kFontInfo[] = {\n";
    s += "    {" + std::to_string(kMainWidth) + ", " + std::to_string(kMainHeight) + ", \"" + kMainFile + "\", " +
         std::to_string(fonts.mainRows.size()) + "},\n";
    s += "    {" + std::to_string(kNumberWidth) + ", " + std::to_string(kNumberHeight) + ", \"" + kNumberFile +
         "\", 0},\n};\n\n} // namespace\n\n";
    s += "const JGlyphTables& builtInGlyphTables() { return kTables; }\n\n";
    s += "const JFontInfo* builtInFontInfo(int32_t index) {\n"
         "    return index == 0 || index == 1 ? &kFontInfo[index] : nullptr;\n}\n";
    return s;
}

} // namespace uifont
