// Rich text of the UI: one UTF-8 string with the game's inline tags, laid out in the bitmap fonts
// (JFontManager) into one quad per visible glyph and drawn as one quad-list primitive. Tags:
// "<CR>" (line break; "^00" means the same), "<CLxx>" named colours, "<#rrggbb>", "[rrggbb]" and
// "[rrggbbaa]" colours, "<IMnn>" icon glyphs, "<RG>" (drawn as "R"), "<CS>"; a "\n" or line feed
// breaks the line. Lines also break at a character count or a pixel width, never before a
// character that may not start a line. Layout is lazy: setters that change the result mark the
// text dirty and the next update (or size query) lays it out again.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ui/text/JGlyph.h"
#include "ui/text/TextFormat.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"

namespace ambrix {
class AXPrimQuads2D;
}
namespace tinyxml2 {
class XMLElement;
}
namespace vxgl {
class CDX11SynergisticGraphicsContext;
}

// One laid-out glyph: the cell's edges relative to the pen in font pixels, its final top-left
// position in pixels, the line it was placed on and the line the tags and "<CR>" gave it.
struct JTextGlyph {
    uint32_t code;
    int32_t glyphIndex;
    uint32_t color;
    float left, top, right, bottom;
    float advance;
    float x, y;
    uint16_t line;
    uint16_t taggedLine;
};

class JText {
public:
    // Ids whose first argument is the ready text (setTextFormat).
    static constexpr int32_t kReadyTextIdFirst = 0x7FFF0000;
    static constexpr int32_t kReadyTextIdLast = 0x7FFF0002;
    static constexpr float kBaseFontSize = 24.0f;
    static constexpr size_t kFormatLimit = 255;
    static constexpr uint32_t kDefaultBlend = 0x554400;
    static constexpr int32_t kMaxTagCodes = 9;
    static constexpr int32_t kIconTagLimit = 100;
    // Quads are drawn 4 pixels above the cell's top.
    static constexpr float kQuadRaise = 4.0f;

    explicit JText(int32_t fontIndex = kMainFontIndex);
    virtual ~JText();
    JText(const JText&) = delete;
    JText& operator=(const JText&) = delete;

    // ---- text ----
    void setText(std::string_view text);
    void clearText();
    void copyText(const JText& other) { setText(other.m_text); }
    // The text table's string (the empty text for an id the table does not hold).
    void setTextById(int32_t id);
    // Ready-text ids take their first argument unchanged; any other id formats its text-table
    // string with the arguments. A format that does not match its arguments is shown unformatted
    // (and logged once).
    void setTextFormat(int32_t id, std::initializer_list<TextFormatArg> args);
    void setNumber(int32_t value, bool withSign);
    void setFloat(float value, bool withSign);
    // The element's "text" attribute; the current text when it has none.
    void loadTextAttribute(const tinyxml2::XMLElement& element);
    const std::string& getText() const { return m_text; }

    // ---- settings ----
    void setFontSize(float pixels) { setScale(pixels / kBaseFontSize); }
    float getFontSize() const { return m_scale * kBaseFontSize; }
    void setScale(float scale);
    float getScale() const { return m_scale; }
    // Marks dirty on every call.
    void setWordSpace(float space);
    float getWordSpace() const { return m_wordSpace; }
    void setLineSpace(float space);
    float getLineSpace() const { return m_lineSpace; }
    void setLineCharLength(int32_t length);
    int32_t getLineCharLength() const { return m_lineCharLength; }
    void setLimitWidth(float width);
    float getLimitWidth() const { return m_limitWidth; }
    void setTagsEnabled(bool on);
    bool areTagsEnabled() const { return m_tagsEnabled != 0; }
    // 0 left, 1 centre, 2 right; other values are ignored.
    void setAlign(int32_t align);
    int32_t getAlign() const { return m_align; }
    // An id other than -1 selects that number set of the number font; -1 is ignored.
    void setNumberFont(int32_t id);
    int32_t getNumberFont() const { return m_numberFontId; }
    int32_t getFontIndex() const { return m_fontIndex; }
    // Font index and number set as another text has them.
    void copyFont(const JText& other);
    // The base colour (0xAABBGGRR); applied at the next draw without a new layout.
    void setColor(uint32_t rgba) { m_color = rgba; }
    uint32_t getColor() const { return m_color; }
    void setMaterialColor(uint32_t rgba) { m_materialColor = rgba; }
    uint32_t getMaterialColor() const { return m_materialColor; }
    void setDropShadow(bool on) { m_dropShadow = on; }
    bool hasDropShadow() const { return m_dropShadow; }
    void setBoldSize(float size) { m_boldSize = size; }
    float getBoldSize() const { return m_boldSize; }
    void setBoldColor(uint32_t rgba) { m_boldColor = rgba; }
    uint32_t getBoldColor() const { return m_boldColor; }
    void setBlend(uint32_t word) { m_blend = word; }
    uint32_t getBlend() const { return m_blend; }
    // Handed to the primitive as its cull mode (1 off, 2 clockwise, 3 counter-clockwise).
    void setFaceMode(int32_t mode) { m_faceMode = mode; }
    int32_t getFaceMode() const { return m_faceMode; }
    void setScreenClip(bool on) { m_screenClip = on; }
    bool isScreenClip() const { return m_screenClip; }
    void setTransform(const Matrix4& transform) { m_transform = transform; }
    const Matrix4& getTransform() const { return m_transform; }
    void setDepth(float depth) { m_depth = depth; }

    // ---- layout and drawing ----
    bool isDirty() const { return m_dirty; }
    // Lays the text out when dirty.
    void update();
    // Extent of the laid-out quads (laid out first when dirty); 0 for a text without glyphs.
    float getWidth();
    float getHeight();
    // Places the laid-out glyphs again with the current alignment.
    void placeGlyphs();
    // Draws the last layout; with screen clip on, a text off the screen frees its primitive instead.
    void draw(vxgl::CDX11SynergisticGraphicsContext* context);
    // Frees the primitive; the next update lays the text out again.
    void releasePrimitive();
    // Whether the bounds of the last update, moved by the transform and then the camera matrix,
    // reach clip space; false before the text has a size.
    bool isOnScreen(const Matrix4& camera) const;

    const std::vector<JTextGlyph>& getGlyphs() const { return m_glyphs; }
    const ambrix::AXPrimQuads2D* getPrimitive() const { return m_primitive; }
    uint16_t getLastLine() const { return m_lastLine; }
    float getLineWidth(int32_t line) const;
    const Vector3& getBoundsPosition() const { return m_boundsPosition; }
    const Vector2& getBoundsSize() const { return m_boundsSize; }

    // The width of a text in the main font at 24 pixels (the simple menus size their rows by it).
    static float measureWidth(const char* text);

private:
    void markDirty() { m_dirty = true; }
    void layout();
    void walkGlyphs(const std::string& prepared, const std::vector<uint32_t>& offsets);
    void computeExtent();

    std::string m_text;
    uint32_t m_color = 0xFFFFFFFFu;
    uint32_t m_appliedColor = 0;
    uint32_t m_materialColor = 0xFFFFFFFFu;
    Matrix4 m_transform = Matrix4::identity();
    int32_t m_fontIndex;
    int32_t m_numberFontId = -1;
    std::vector<JTextGlyph> m_glyphs;
    ambrix::AXPrimQuads2D* m_primitive = nullptr;
    bool m_dirty = true;
    float m_scale = 1.0f;
    float m_wordSpace = 0.0f;
    float m_lineSpace = 0.0f;
    int32_t m_lineCharLength = -1;
    float m_depth = 0.0f;
    uint16_t m_lastLine = 0;
    float m_width = 0.0f;
    float m_height = 0.0f;
    int32_t m_align = 0;
    uint8_t m_tagsEnabled = 1;
    float m_limitWidth = 0.0f;
    bool m_dropShadow = false;
    float m_boldSize = 0.0f;
    uint32_t m_boldColor = 0xFF000000u;
    uint32_t m_blend = kDefaultBlend;
    int32_t m_faceMode = 1;
    bool m_screenClip = false;
    std::vector<const JGlyph*> m_glyphList;
    std::map<int32_t, float> m_lineWidths;
    Vector3 m_boundsPosition{0.0f, 0.0f, 0.0f};
    Vector2 m_boundsSize{0.0f, 0.0f};
};
