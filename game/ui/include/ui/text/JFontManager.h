// The UI's bitmap fonts: JFont holds one font's texture, JFontManager owns the main font (index 0)
// and the number font (index 1), finds glyphs by packed character code and turns UTF-8 text into
// the list of glyphs the rich text (JText) lays out. The application creates the manager and its
// fonts at start-up and loads their textures on the loading thread; look-ups read only constant
// tables, so text lays out (untextured) even when a texture file is missing.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "ambrix/core/AXSingleton.h"
#include "ui/text/JGlyph.h"

namespace ambrix {
class AXPrimQuads2D;
}
namespace vxgl {
class CDX11TexContext;
struct S_TEXTURE_DATA;
} // namespace vxgl

class JFont {
public:
    static constexpr const char* kFontFolder = "RES:Font/";

    explicit JFont(int32_t index) : m_index(index) {}
    virtual ~JFont();
    JFont(const JFont&) = delete;
    JFont& operator=(const JFont&) = delete;

    // Reads "RES:Font/" + the font's texture file (archives first, then the disk) and makes the
    // texture; false, with the texture left null, when the file does not open or is no texture.
    bool load();
    int32_t getIndex() const { return m_index; }
    // The texture record the quads are drawn with; null until loaded.
    vxgl::S_TEXTURE_DATA* getTexture() const;

private:
    int32_t m_index;
    vxgl::CDX11TexContext* m_texture = nullptr;
};

class JFontManager final : public ambrix::AXSingleton<JFontManager> {
public:
    // U+2212 MINUS SIGN is drawn with U+FF0D FULLWIDTH HYPHEN-MINUS.
    static constexpr uint32_t kMinusSignCode = 0xE28892;
    static constexpr uint32_t kFullwidthHyphenCode = 0xEFBC8D;

    JFontManager() = default;
    ~JFontManager() override;

    // Makes fonts 0 and 1 (stops early when the framework is quitting).
    void createFonts();
    // Loads both textures; false when either did not load.
    bool loadFonts();
    // Font 0 or 1; null for any other index or before createFonts.
    JFont* getFont(int32_t index) const;

    static const JFontInfo* getFontInfo(int32_t index) { return builtInFontInfo(index); }
    // The width factor of a number-font id; 1.0 for a negative or unknown id.
    static float getWidthFactor(int32_t numberFontId);
    // Bytes of a UTF-8 character from its lead byte: 0 for NUL, 1 below 0xC0 (stray continuation
    // bytes included), 2 to 6 by the lead byte's high bits.
    static int32_t getUtf8Length(uint8_t lead);
    // The glyph of a packed code: font 0 by bisection of the main table; font 1 by a scan of the
    // number set numberFontId (none for -1); null otherwise.
    static const JGlyph* findGlyph(uint32_t code, int32_t fontIndex, int32_t numberFontId);
    // Appends one glyph per drawn character and the line-break pseudo-glyph for a line feed and
    // for "\" + "n". A character the main font lacks becomes U+25A0; with a number set it is left
    // out. A backslash before another character is not drawn and keeps the escape armed until an
    // "n" comes. With offsets, the byte offset of the character behind each entry is appended too.
    static void buildGlyphList(std::string_view text, std::vector<const JGlyph*>& list, int32_t fontIndex,
                               int32_t numberFontId, std::vector<uint32_t>* offsets = nullptr);
    // Quad q's texture rectangle becomes the glyph's cell in font fontIndex's texture.
    static void setGlyphUV(ambrix::AXPrimQuads2D& quads, uint32_t q, int32_t fontIndex, const JGlyph& glyph);
    // The number-font id of a set name (exact, case-sensitive); -1 when none has it.
    static int32_t findFontName(const char* name);

    // Tests swap in small tables; null returns to the built-in ones.
    static void useGlyphTables(const JGlyphTables* tables);
    static const JGlyphTables& glyphTables();

private:
    JFont* m_fonts[2] = {nullptr, nullptr};
};
