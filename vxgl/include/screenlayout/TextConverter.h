// The text converter of the layout library: turns a UTF-16 layout text into font render
// commands laid out in a box (wrapped by width under the line-break rules, aligned, measured), or
// shrinks a one-line text until it fits. One converter serves a layout system; every conversion
// builds its own generator, so conversions do not change the converter.
#pragma once

#include <cstdint>

#include "screenlayout/ArrayEx.h"
#include "screenlayout/ContainerInterfaces.h"
#include "screenlayout/TextFormat.h"
#include "screenlayout/TextGenerator.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"

namespace vxgl {
class CFontset;
}

namespace vxgl::scl {

namespace prvt {
class CMemoryAllocatorRes;
}

// Where a conversion appends its commands and the bytes its commands refer to.
struct S_RENDER_CMD_OUTPUT {
    IContainer<S_SCL_FONT_RENDER_CMD>* commands = nullptr;
    IVector<char>* bytes = nullptr;
};

// A laid-out text's widest line, total height and number of lines.
struct S_TEXT_EXTENT {
    int32_t width = 0;
    int32_t height = 0;
    int32_t lineCount = 0;
};

// The box of an unbounded layout.
inline constexpr int32_t kUnboundedTextBox = 0x7FFF;

class CTextConverter : public CResource {
public:
    using CharList = prvt::S_SCL_ARRAY_EX<uint16_t>;

    // A converter from the allocator (null: the engine's default), one reference; null on failure.
    // It converts nothing until initialised.
    static CTextConverter* create(IMemoryAllocator* allocator);

    CTextConverter() = default;
    ~CTextConverter() override;
    void destroySelf() override;

    // Keeps a reference to the font set and gives the character lists an allocator resource over
    // the allocator.
    void initialize(IMemoryAllocator* allocator, CFontset* fontset);
    // Releases the held font set and keeps a reference to this one.
    void setFontset(CFontset* fontset);
    CFontset* getFontset() const { return m_fontset; }
    // Installs the handler of control codes other than the block marks, unless one is installed
    // and replace is false.
    void setTagCallback(TagCallback callback, bool replace);
    TagCallback getTagCallback() const { return m_tagCallback; }

    CharList& getNoLineStartChars() { return m_noLineStartChars; }
    CharList& getDropAtLineStartChars() { return m_dropAtLineStartChars; }
    CharList& getNoLineEndChars() { return m_noLineEndChars; }
    CharList& getHangingChars() { return m_hangingChars; }

    // Lays the text out and appends one set-position command per line followed by that line's
    // commands (line feeds left out), then the bytes. Out values may be null: the line count, the
    // widest line and summed height, the largest width of a line taken by advances and objects.
    // False (nothing appended) when not initialised or when a character cannot be placed.
    bool generateCommands(const S_RENDER_CMD_OUTPUT& output, const char16_t* text, const S_TEXT_FORMAT& format,
                          int32_t boxWidth, int32_t boxHeight, int32_t* lineCount, S_TEXT_EXTENT* size,
                          int32_t* fixedWidth);
    // A null text succeeds with nothing appended.
    virtual bool convertText(const S_RENDER_CMD_OUTPUT& output, const char16_t* text, const S_TEXT_FORMAT& format,
                     int32_t boxWidth, int32_t boxHeight);
    // The text's widest line, height and line count.
    bool measureText(S_TEXT_EXTENT* out, const char16_t* text, const S_TEXT_FORMAT& format, int32_t boxWidth,
                     int32_t boxHeight);
    // One line, scaled down (the height kept when asked) until it fits the box width and placed by
    // the alignment code; working receives the format with the reduced scales and spacing. False
    // for more than one line, or when advances and objects alone fill the box.
    virtual bool convertTextToFit(const S_RENDER_CMD_OUTPUT& output, S_TEXT_FORMAT* working, const char16_t* text,
                                  const S_TEXT_FORMAT& format, int32_t boxWidth, int32_t boxHeight, bool keepHeight);

private:
    struct S_RUN;
    bool run(S_RUN* out, const char16_t* text, const S_TEXT_FORMAT& format, int32_t boxWidth, int32_t boxHeight);
    void finalize();

    CharList m_noLineStartChars;
    CharList m_dropAtLineStartChars;
    CharList m_noLineEndChars;
    CharList m_hangingChars;
    IMemoryAllocator* m_ownerAllocator = nullptr;
    prvt::CMemoryAllocatorRes* m_resource = nullptr;
    CFontset* m_fontset = nullptr;
    TagCallback m_tagCallback = nullptr;
    bool m_initialized = false;
};

// Converts drawn text as a text box does: shrunk to fit for fit modes 1 and 2 (2 keeping the
// height), laid out plainly otherwise. adjusted receives the style with the scales and spacing the
// commands were made with. A null text succeeds with nothing appended.
bool convertDrawText(CTextConverter* converter, const S_RENDER_CMD_OUTPUT& output, S_TEXT_STYLE* adjusted,
                     const S_TEXT_STYLE& style, int32_t boxWidth, int32_t boxHeight);

} // namespace vxgl::scl
