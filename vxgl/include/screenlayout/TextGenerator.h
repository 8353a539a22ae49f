// One text conversion: the command generator walks a UTF-16 layout text, asks its line formatter
// where each glyph, advance and inline object goes, corrects earlier wraps when a break rule
// forbids them (taking elements and their commands back and replaying them), and at the end
// aligns the marked blocks and places the lines in the box.
#pragma once

#include <cstdint>
#include <vector>

#include "screenlayout/LayoutUtils.h"
#include "screenlayout/TextFormat.h"

namespace vxgl {
class CFontset;
}

namespace vxgl::scl {

class CFontRenderCmdGenarateWithFormatting;

// Called for a control sequence other than the block marks: the generator, the code byte and the
// whole argument text (NUL-terminated). The answer is not used.
using TagCallback = bool (*)(CFontRenderCmdGenarateWithFormatting* generator, uint8_t code, const char16_t* argument);

// A list of UTF-16 units a break rule looks characters up in; empty disables the rule.
struct S_CHAR_LIST {
    const uint16_t* units = nullptr;
    uint32_t count = 0;
    bool contains(char16_t unit) const;
};

struct S_TEXT_CHAR_LISTS {
    S_CHAR_LIST noLineStart;
    S_CHAR_LIST dropAtLineStart;
    S_CHAR_LIST noLineEnd;
    S_CHAR_LIST hanging;
};

class CFontRenderCmdGenarateWithFormatting {
public:
    // The line formatter: the glyphs of the line being built, the fit and break-rule tests, the
    // closed lines, and two stacks (elements and status) that let elements be taken back.
    class CFormatting {
    public:
        static constexpr int32_t kLineGlyphs = 1024;
        enum Result : int32_t {
            kAccepted = 0,
            kNoFit = 1,
            kTooWide = 2,
            kNoLineStart = 3,
            kDropAtLineStart = 4,
            kBreakRefused = 5,
            kKeepTogether = 6,
            kLineFull = 7,
        };
        enum ElementKind : int32_t { kElementGlyph = 0, kElementAdvance = 1, kElementBreak = 2, kElementObject = 3 };
        enum WordState : int32_t { kWordNone = 0, kWordDigits = 1, kWordLetters = 2 };

        struct S_LINE_FORMAT {
            uint16_t glyphCount = 0;
            uint16_t width = 0;
            uint16_t fixedWidth = 0;
            uint16_t lineHeight = 0;
            uint16_t extraHeight = 0;
            int32_t x = 0;
            int32_t y = 0;
        };
        // Glyph {unit, font}; advance {width}; object {width | height << 16, vertical alignment}.
        struct DISP_ELEMENT {
            int32_t kind = 0;
            uint32_t a = 0;
            uint32_t b = 0;
        };
        struct STATUS_HISTORY {
            int32_t wordState = 0;
            uint16_t lineHeight = 0;
            uint16_t extraHeight = 0;
        };

        CFormatting();
        // Parameters, font set and box; the line heights start at the base line height.
        void setup(const CFontset* fontset, const S_TEXT_FORMAT& format, int32_t boxWidth, int32_t boxHeight,
                   uint16_t baseLineHeight);
        // Keeps the lists; the hanging allowance is the widest scaled hanging character.
        void setCharLists(const S_TEXT_CHAR_LISTS& lists);
        void setRules(uint32_t rules) { m_rules = rules; }
        uint32_t getRules() const { return m_rules; }

        int32_t addChar(char16_t unit, int32_t font);
        bool addAdvance(int32_t width);
        bool addObject(int32_t width, int32_t height, int32_t verticalAlignment);
        // kAccepted when the line was closed, kBreakRefused when its last glyph may not end it. A
        // forced break clears the word state; a wrap keeps it.
        int32_t breakLine(bool forced = false);
        void closeLastLine();
        bool undoElement(DISP_ELEMENT* out);
        int32_t measureLine() const;
        void computeLinePositions();

        // Whether the current line may end after its last glyph.
        bool lineMayEnd() const;
        bool atLineStart() const { return m_elements.empty() || m_elements.back().kind == kElementBreak; }
        bool elementsEmpty() const { return m_elements.empty(); }
        int32_t getWordState() const { return m_wordState; }
        void setWordState(int32_t state) { m_wordState = state; }
        int32_t getGlyphCount() const { return m_glyphCount; }
        const char16_t* getLineUnits() const { return m_units; }
        const S_LINE_FORMAT& getCurrentLine() const { return m_current; }
        const std::vector<S_LINE_FORMAT>& getLines() const { return m_lines; }
        uint16_t getHangingAllowance() const { return m_hangingAllowance; }

    private:
        bool rule(uint32_t bit) const { return (m_rules & bit) != 0; }
        int32_t glyphHeight(char16_t unit) const;
        int32_t advanceOf(char16_t unit, int32_t font) const;
        bool addFixed(int32_t width, int32_t elementKind, uint32_t a, uint32_t b);
        void closeLine();
        void pushStatus();

        std::vector<S_LINE_FORMAT> m_lines;
        S_LINE_FORMAT m_current;
        int32_t m_glyphCount = 0;
        int32_t m_fixedWidth = 0;
        // The scaled advances of the line's glyphs, kept as glyphs come and go.
        int32_t m_advanceSum = 0;
        char16_t m_units[kLineGlyphs + 1] = {};
        int32_t m_fonts[kLineGlyphs] = {};
        S_TEXT_FORMAT m_format;
        S_FONTSET_HOLDER m_holder;
        int32_t m_maxWidth = 0;
        int32_t m_maxHeight = 0;
        S_TEXT_CHAR_LISTS m_lists;
        std::vector<DISP_ELEMENT> m_elements;
        std::vector<STATUS_HISTORY> m_status;
        int32_t m_wordState = kWordNone;
        uint32_t m_rules = 0;
        uint16_t m_lineHeight = 0;
        uint16_t m_extraHeight = 0;
        uint16_t m_baseLineHeight = 0;
        float m_referenceWidth = 0.0f;
        float m_referenceHeight = 0.0f;
        uint16_t m_hangingAllowance = 0;
    };

    // After the whole text: inserts pen pushes, moves and pops around every closed LEFT, CENTER
    // and RIGHT block so that its glyphs are aligned in the box.
    class CBlockTagConverter {
    public:
        CBlockTagConverter(std::vector<S_SCL_FONT_RENDER_CMD>* commands, const S_TEXT_FORMAT& format,
                           const CFontset* fontset, int32_t boxWidth);
        // False (nothing inserted) for a close without an open or of another kind.
        bool convert();

    private:
        struct S_NEW_CMD_INFO {
            uint32_t index;
            S_SCL_FONT_RENDER_CMD command;
        };
        void emitAlignment(int32_t alignment, uint32_t openIndex, uint32_t closeIndex,
                           const std::vector<uint32_t>& glyphs, std::vector<S_NEW_CMD_INFO>* insertions) const;

        std::vector<S_SCL_FONT_RENDER_CMD>* m_commands;
        const S_TEXT_FORMAT& m_format;
        S_FONTSET_HOLDER m_holder;
        int32_t m_boxWidth;
    };

    enum BlockKind : int32_t { kBlockUser = 0, kBlockLeft = 1, kBlockCenter = 2, kBlockRight = 3 };

    struct S_CMD_GEN_HISTORY {
        S_SCL_FONT_RENDER_CMD command;
        uint8_t notEmitted;
    };

    CFontRenderCmdGenarateWithFormatting(const CFontset* fontset, const S_TEXT_FORMAT& format, int32_t boxWidth,
                                         int32_t boxHeight, const S_TEXT_CHAR_LISTS& lists);

    // Lays the whole text out; false when a character cannot be placed.
    bool parseText(const char16_t* text, TagCallback callback);

    // The operations a tag callback uses; each emits its command and records it.
    bool addGlyph(char16_t unit, int32_t font = -1);
    bool addAdvance(int32_t width);
    bool addObject(uint64_t callback, uint16_t width, uint16_t height, int32_t verticalAlignment);
    bool addObjectCallback(uint64_t callback, int32_t width) { return addObject(callback, uint16_t(width), 0, 0); }
    bool newLine();
    bool setColor(uint32_t rgba) { return emit(command(kFontCmdColor, rgba)); }
    bool resetColor() { return emit(command(kFontCmdResetColor)); }
    bool setEdgeColor(uint32_t rgba) { return emit(command(kFontCmdEdgeColor, rgba)); }
    bool resetEdgeColor() { return emit(command(kFontCmdResetEdgeColor)); }
    bool setShadowColor(uint32_t rgba) { return emit(command(kFontCmdShadowColor, rgba)); }
    bool resetShadowColor() { return emit(command(kFontCmdResetShadowColor)); }
    bool setEdgeEnable(uint8_t on) { return emit(command(kFontCmdEdgeEnable, on)); }
    bool setShadowEnable(uint8_t on) { return emit(command(kFontCmdShadowEnable, on)); }
    bool setFont(int32_t font);
    bool resetFont();
    bool setPosition(float x, float y, uint8_t useX, uint8_t useY);
    bool pushPosition(float x, float y, uint8_t keepX, uint8_t keepY);
    bool popPosition() { return emit(command(kFontCmdPopPosition)); }
    bool setUserPointer(uint64_t value) { return emit(command(kFontCmdUserPointer, uint32_t(value), uint32_t(value >> 32))); }
    bool setUserData(const void* bytes, uint32_t count);
    bool openBlock(int32_t kind, const char16_t* value, uint32_t length);
    bool closeBlock(int32_t kind) { return emit(command(kFontCmdBlockClose, uint32_t(kind))); }
    bool pushCommand(const S_SCL_FONT_RENDER_CMD& cmd) { return emit(cmd); }

    const S_TEXT_FORMAT& getFormat() const { return m_format; }
    int32_t getCurrentFont() const { return m_currentFont; }
    CFormatting& getFormatting() { return m_formatting; }
    const std::vector<S_SCL_FONT_RENDER_CMD>& getCommands() const { return m_commands; }
    const std::vector<char>& getBytes() const { return m_bytes; }
    uint16_t getBaseLineHeight() const { return m_baseLineHeight; }

    static S_SCL_FONT_RENDER_CMD command(uint32_t kind, uint32_t w1 = 0, uint32_t w2 = 0, uint32_t w3 = 0,
                                         uint32_t w4 = 0) {
        return S_SCL_FONT_RENDER_CMD{{kind, w1, w2, w3, w4}};
    }

private:
    using Recycle = std::vector<S_SCL_FONT_RENDER_CMD>;

    bool emit(const S_SCL_FONT_RENDER_CMD& cmd);
    bool emitLineFeed() { return emit(command(kFontCmdLineFeed)); }
    void parseControl(const char16_t** cursor, bool* ended, TagCallback callback);
    bool takeBack(Recycle* recycle, CFormatting::DISP_ELEMENT* out);
    bool replay(Recycle* recycle);
    bool breakHere(Recycle* recycle);
    bool correctNoLineStart();
    bool correctNoLineEnd();
    bool correctKeepTogether();
    void finish();

    const CFontset* m_fontset;
    S_TEXT_FORMAT m_format;
    int32_t m_boxWidth;
    CFormatting m_formatting;
    std::vector<S_SCL_FONT_RENDER_CMD> m_commands;
    std::vector<char> m_bytes;
    std::vector<S_CMD_GEN_HISTORY> m_history;
    int32_t m_currentFont = 0;
    uint16_t m_baseLineHeight = 0;
    // Corrections replay text that may run corrections again; a text that keeps doing so fails.
    int32_t m_correctionDepth = 0;
};

} // namespace vxgl::scl
