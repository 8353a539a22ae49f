// The text converter of the layout library: lays a UTF-16 layout text out in a box with a
// generator format over the glyph data of a font set, measuring it or turning it into font render
// commands (one placed glyph per drawn unit) and the chars they draw. Lines break at LF and CR (CR
// LF once), inline tags take no room, lines are aligned in the box by the format's alignment
// byte, and a one-line text can be fitted into a narrower box by scaling it down.
#pragma once

#include <cstdint>

#include "screenlayout/ArrayEx.h"
#include "screenlayout/QueueStack.h"
#include "screenlayout/TextFormat.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"

namespace vxgl {
class CFontset;
}

namespace vxgl::scl {

namespace prvt {
class CMemoryAllocatorRes;
}

// A laid-out text's width, height and number of lines.
struct S_TEXT_EXTENT {
    int32_t width = 0;
    int32_t height = 0;
    int32_t lineCount = 0;
};

// Font render command kinds; a placed glyph's words are {3, x, y (floats), unit, font index}.
inline constexpr uint32_t kFontRenderCmdGlyph = 3;
// The box of an unbounded layout.
inline constexpr int32_t kUnboundedTextBox = 0x7FFF;

class CTextConverter : public CResource {
public:
    using CommandList = prvt::S_SCL_QUEUE<S_SCL_FONT_RENDER_CMD>;
    using CharList = prvt::S_SCL_ARRAY_EX<char>;

    // A converter from the allocator (null: the engine's default), one reference; null on failure.
    static CTextConverter* create(IMemoryAllocator* allocator);

    CTextConverter() = default;
    ~CTextConverter() override;
    void destroySelf() override;

    // Keeps a reference to the font set and gives the converter's working arrays an allocator
    // resource over the allocator.
    void setFontAllocator(IMemoryAllocator* allocator, CFontset* fontset);
    // Releases the held font set and keeps a reference to this one.
    void setFontset(CFontset* fontset);
    CFontset* getFontset() const { return m_fontset; }

    // The text's laid-out width, height and line count; false (out untouched) without a font set
    // or with a font index beyond it.
    bool measure(S_TEXT_EXTENT* out, const char16_t* text, const S_TEXT_GENERATOR_FORMAT& format, int32_t boxWidth,
                 int32_t boxHeight);
    // Appends the text's placed glyphs and chars, each glyph moved by the offset. A null text
    // answers true and adds nothing.
    bool generate(CommandList* commands, CharList* chars, const char16_t* text, const S_TEXT_GENERATOR_FORMAT& format,
                  int32_t boxWidth, int32_t boxHeight, float offsetX = 0.0f, float offsetY = 0.0f);
    // One line only: scales the format down until the line fits the box (the vertical scale kept
    // when asked), writes the format used to adjusted and generates with it. False for another
    // line count or when the line's spacing alone is as wide as the box.
    bool generateFitted(CommandList* commands, CharList* chars, S_TEXT_GENERATOR_FORMAT* adjusted,
                        const char16_t* text, const S_TEXT_GENERATOR_FORMAT& format, int32_t boxWidth,
                        int32_t boxHeight, bool keepVerticalScale, float offsetX = 0.0f, float offsetY = 0.0f);

    // The render commands of a text format in a box: fitted for fit modes 1 and 2 (2 keeping the
    // vertical scale), plain otherwise; adjusted receives the format as used.
    virtual bool generateRenderCommands(CommandList* commands, CharList* chars, S_TEXT_FORMAT* adjusted,
                                        const S_TEXT_FORMAT& format, int32_t boxWidth, int32_t boxHeight);

private:
    struct S_LINE_LAYOUT;
    bool layoutLines(const char16_t* text, const S_TEXT_GENERATOR_FORMAT& format, S_TEXT_EXTENT* extent,
                     int32_t* firstLineUnits);

    IMemoryAllocator* m_ownerAllocator = nullptr;
    CFontset* m_fontset = nullptr;
    prvt::CMemoryAllocatorRes* m_fontResource = nullptr;
};

} // namespace vxgl::scl
