// The text conversion's generator, line formatter, break corrections and block alignment.
#include "screenlayout/TextGenerator.h"

#include <algorithm>
#include <cstring>

#include "screenlayout/Fontset.h"

namespace vxgl::scl {

namespace {

using CFormatting = CFontRenderCmdGenarateWithFormatting::CFormatting;

constexpr char16_t kNoBreakSpace = 0x00A0;
// Longest tag argument in units; parseControl's buffer is one unit larger so the argument stays
// zero-terminated.
constexpr int32_t kMaxArgument = 255;
// Bounds two things: the passes addGlyph makes for one glyph, and how deeply breakHere may nest
// through replay.
constexpr int32_t kMaxCorrectionDepth = 64;

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Digits are deliberately outside these ranges. Callers test isDigit separately because numbers
// and words are kept together under different rules.
bool isWordChar(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= 0x00C0 && c <= 0x017E) ||
           (c >= 0x0400 && c <= 0x052F) || (c >= 0x2DE0 && c <= 0x2DFF) || (c >= 0xA640 && c <= 0xA69F);
}

// Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3, where a plain cast would
// truncate both towards zero.
int32_t nearest(float v) { return v >= 0.0f ? int32_t(v + 0.5f) : int32_t(v - 0.5f); }

// Accepts upper-case digits only; a lower-case letter gives -1, and parseControl then drops the
// whole sequence.
int32_t hexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// The index in the table is the block kind, so the order of the names matters: CENTER is 2, which
// convert() lowers to 1, the value emitAlignment centres on. The match is exact in case and
// length, and the name needs no terminator.
int32_t blockKindOf(const char16_t* name, uint32_t length) {
    static const char16_t* const kNames[] = {u"USER", u"LEFT", u"CENTER", u"RIGHT"};
    for (int32_t kind = 0; kind < 4; ++kind) {
        const std::u16string_view candidate(kNames[kind]);
        if (candidate == std::u16string_view(name, length))
            return kind;
    }
    return -1;
}

// Pairs a layout element with the command emitted for it. takeBack uses this to know when it has
// unwound the history far enough for the element just undone.
int32_t expectedCommand(int32_t elementKind) {
    switch (elementKind) {
    case CFormatting::kElementGlyph:
        return kFontCmdGlyph;
    case CFormatting::kElementAdvance:
        return kFontCmdAdvance;
    case CFormatting::kElementBreak:
        return kFontCmdLineFeed;
    case CFormatting::kElementObject:
        return kFontCmdObject;
    default:
        return -1;
    }
}

S_FONTSET_HOLDER holderOf(const CFontset* fontset) {
    return fontset != nullptr ? fontset->getHolder() : S_FONTSET_HOLDER{};
}

} // namespace

bool S_CHAR_LIST::contains(char16_t unit) const {
    for (uint32_t i = 0; i < count; ++i) {
        if (units[i] == unit)
            return true;
    }
    return false;
}

// ---- line formatter ----

CFormatting::CFormatting() {
    m_lines.reserve(100);
    m_elements.reserve(100);
    m_status.reserve(100);
    // This first entry belongs to no element and undoElement never removes it, so m_status.back()
    // is valid even when everything has been undone.
    m_status.push_back(STATUS_HISTORY{kWordNone, 12, 0});
}

// Must run before setCharLists, which looks glyphs up through the holder and format stored here.
void CFormatting::setup(const CFontset* fontset, const S_TEXT_FORMAT& format, int32_t boxWidth, int32_t boxHeight,
                        uint16_t baseLineHeight) {
    m_format = format;
    m_holder = holderOf(fontset);
    getReferenceGlyphSize(m_holder, format.fontIndex, format.scaleX, format.scaleY, &m_referenceWidth,
                          &m_referenceHeight);
    m_maxWidth = boxWidth;
    m_maxHeight = boxHeight;
    m_baseLineHeight = baseLineHeight;
    m_lineHeight = baseLineHeight;
}

// Finds the widest of the hanging characters, scaled and truncated. addChar keeps that much of the
// box free so such a character can still be placed at the end of a full line. Characters without a
// glyph record add nothing, and an empty list gives an allowance of 0.
void CFormatting::setCharLists(const S_TEXT_CHAR_LISTS& lists) {
    m_lists = lists;
    int32_t widest = 0;
    for (uint32_t i = 0; i < lists.hanging.count; ++i) {
        const uint8_t* glyph = findGlyphRecord(m_holder, m_format.fontIndex, char16_t(lists.hanging.units[i]));
        if (glyph != nullptr)
            widest = std::max(widest, int32_t(float(glyph[0]) * m_format.scaleX));
    }
    m_hangingAllowance = uint16_t(widest);
}

// Byte 4 of the record is a signed advance. Scaling truncates per glyph, so 7 at scale 1.5 counts
// as 10. undoElement calls this again with the same unit and font and so subtracts exactly what
// was added. A negative font or a missing glyph counts as 0.
int32_t CFormatting::advanceOf(char16_t unit, int32_t font) const {
    const uint8_t* glyph = font >= 0 ? findGlyphRecord(m_holder, uint32_t(font), unit) : nullptr;
    return glyph != nullptr ? int32_t(float(int8_t(glyph[4])) * m_format.scaleX) : 0;
}

// Spacing lies between glyphs, not after the last one: three glyphs with advances summing to 30,
// spacing 2 and a fixed width of 5 measure 39. The result depends on m_glyphCount, so the count
// must be updated before measuring.
int32_t CFormatting::measureLine() const {
    const int32_t width = m_fixedWidth + m_advanceSum;
    return m_glyphCount > 0 ? width + m_format.spacing * (m_glyphCount - 1) : width;
}

// Only a glyph whose record bytes 1 and 3 differ by more than the line spacing raises the line.
// With byte 1 at 20, byte 3 at 15, spacing 2 and scale 1, the difference is 5 and the height is 20
// + 5 + 2 = 27. Otherwise the base line height stands.
int32_t CFormatting::glyphHeight(char16_t unit) const {
    const uint8_t* glyph = findGlyphRecord(m_holder, m_format.fontIndex, unit);
    if (glyph == nullptr)
        return m_baseLineHeight;
    const int32_t h = glyph[1];
    const int32_t below = h - int8_t(glyph[3]);
    if (below - m_format.lineSpacing <= 0)
        return m_baseLineHeight;
    return nearest(float(h + uint8_t(below)) * m_format.scaleY + float(m_format.lineSpacing));
}

// Called once for each element, after its effects are applied. undoElement pops one entry per
// element, so the two lists must grow in step.
void CFormatting::pushStatus() { m_status.push_back(STATUS_HISTORY{m_wordState, m_lineHeight, m_extraHeight}); }

// Tries to place one character on the current line. Any result other than kAccepted leaves the
// line as it was and tells addGlyph which correction to make before trying the same character
// again.
int32_t CFormatting::addChar(char16_t unit, int32_t font) {
    const bool lineStart = atLineStart();
    // An unforced break leaves the word state standing. Digits still open at the start of a line
    // therefore mean that the break fell inside a number.
    if (rule(kTextRuleKeepDigits) && m_wordState == kWordDigits && lineStart && isDigit(unit))
        return kKeepTogether;
    if (rule(kTextRuleKeepWords) && m_wordState == kWordLetters && lineStart && isWordChar(unit))
        return kKeepTogether;
    // The first line is exempt because there is no earlier line to take characters from. The drop
    // list is consulted only for characters that may not start a line; being on that list alone
    // does not drop anything.
    if (lineStart && !m_lines.empty() &&
        (unit == kNoBreakSpace || (rule(kTextRuleNoLineStart) && m_lists.noLineStart.contains(unit))))
        return m_lists.dropAtLineStart.contains(unit) ? kDropAtLineStart : kNoLineStart;
    // The line's buffers end here; a longer line cannot be laid out.
    if (m_glyphCount >= kLineGlyphs)
        return kLineFull;
    // The character is stored before measuring because measureLine works from the count; the block
    // for a character that does not fit takes it out again.
    m_units[m_glyphCount] = unit;
    m_fonts[m_glyphCount] = font;
    ++m_glyphCount;
    m_units[m_glyphCount] = 0;
    const int32_t advance = advanceOf(unit, font);
    m_advanceSum += advance;
    const int32_t width = measureLine();
    const bool unbounded = m_format.wrapMode == 2;
    const int32_t hanging = rule(kTextRuleHanging) ? m_hangingAllowance : 0;
    // With a box of 200 and an allowance of 10, an ordinary character must end within 190, while a
    // hanging character is accepted at any width unless it is the first glyph on the line.
    bool fits = unbounded || width <= m_maxWidth - hanging ||
                (rule(kTextRuleHanging) && m_glyphCount > 1 && m_lists.hanging.contains(unit));
    if (!fits) {
        --m_glyphCount;
        m_units[m_glyphCount] = 0;
        m_advanceSum -= advance;
        // With no glyph left on the line, the caller gets kTooWide, which addGlyph treats as
        // failure instead of breaking again and again.
        return m_glyphCount == 0 ? kTooWide : kNoFit;
    }
    m_current.width = uint16_t(width);
    // The line height only grows while the line is filled; closeLine sets it back to the base
    // height.
    m_lineHeight = uint16_t(std::max<int32_t>(m_lineHeight, glyphHeight(unit)));
    // A letter turns a run of digits into a word, and digits inside a word stay part of it: "12a"
    // goes digits, digits, letters. Any other character ends the run.
    if (m_wordState == kWordDigits)
        m_wordState = isDigit(unit) ? kWordDigits : isWordChar(unit) ? kWordLetters : kWordNone;
    else if (m_wordState == kWordLetters)
        m_wordState = isDigit(unit) || isWordChar(unit) ? kWordLetters : kWordNone;
    else
        m_wordState = isDigit(unit) ? kWordDigits : isWordChar(unit) ? kWordLetters : kWordNone;
    // Unit and font are kept in the element because a closed line does not store its glyphs;
    // undoElement rebuilds the line from here when a break is undone.
    m_elements.push_back(DISP_ELEMENT{kElementGlyph, unit, uint32_t(font)});
    pushStatus();
    return kAccepted;
}

// Shared by advances and objects. A width that exactly fills the box still fits, and a refusal
// restores the old fixed width. The status entry is left to the callers, since addObject must
// first adjust the heights that the entry records.
bool CFormatting::addFixed(int32_t width, int32_t elementKind, uint32_t a, uint32_t b) {
    const int32_t before = m_fixedWidth;
    m_fixedWidth = int16_t(m_fixedWidth + width);
    const int32_t measured = measureLine();
    if (m_format.wrapMode != 2 && m_maxWidth < measured) {
        m_fixedWidth = before;
        return false;
    }
    m_current.width = uint16_t(measured);
    m_current.fixedWidth = uint16_t(m_current.fixedWidth + width);
    // Fixed content separates words, so characters on either side of it are not kept together.
    m_wordState = kWordNone;
    m_elements.push_back(DISP_ELEMENT{elementKind, a, b});
    return true;
}

bool CFormatting::addAdvance(int32_t width) {
    if (!addFixed(width, kElementAdvance, uint32_t(width), 0))
        return false;
    pushStatus();
    return true;
}

// The element packs the width into the low half of its first word and the height into the high
// half; undoElement reads the width back from there.
bool CFormatting::addObject(int32_t width, int32_t height, int32_t verticalAlignment) {
    if (!addFixed(width, kElementObject, uint32_t(width & 0xFFFF) | uint32_t(height & 0xFFFF) << 16,
                  uint32_t(verticalAlignment)))
        return false;
    const float over = float(height) - m_referenceHeight;
    // Only an object taller than the reference glyph changes the line. With height 40, reference
    // 24 and base line height 30 the excess is 16: alignment 0 gives a line height of 50,
    // alignment 1 gives 42 plus 12 extra above the line, and alignment 2 gives 20 extra and leaves
    // the line height alone.
    if (height != 0 && float(height) > m_referenceHeight) {
        int32_t extra = 0;
        int32_t line = 0;
        if (verticalAlignment == 2)
            extra = int32_t(over) + 4;
        else if (verticalAlignment == 1)
            extra = nearest(over * 0.5f) + 4;
        if (verticalAlignment == 0)
            line = int32_t(over + float(m_baseLineHeight)) + 4;
        else if (verticalAlignment == 1)
            line = nearest(over * 0.5f) + m_baseLineHeight + 4;
        m_extraHeight = uint16_t(std::max<int32_t>(m_extraHeight, extra));
        m_lineHeight = uint16_t(std::max<int32_t>(m_lineHeight, line));
    }
    pushStatus();
    return true;
}

// Looks at the last glyph even when an advance or object follows it. A no-break space refuses the
// end whatever rules are set, and a line without glyphs may always end.
bool CFormatting::lineMayEnd() const {
    if (m_glyphCount == 0)
        return true;
    const char16_t last = m_units[m_glyphCount - 1];
    return last != kNoBreakSpace && !(rule(kTextRuleNoLineEnd) && m_lists.noLineEnd.contains(last));
}

// Width and fixed width are already current in m_current, so only the count and heights are filled
// in here. The word state is left alone, since addChar needs it to see whether the break split a
// word.
void CFormatting::closeLine() {
    m_current.glyphCount = uint16_t(m_glyphCount);
    m_current.lineHeight = m_lineHeight;
    m_current.extraHeight = m_extraHeight;
    m_lines.push_back(m_current);
    m_current = S_LINE_FORMAT{};
    m_glyphCount = 0;
    m_fixedWidth = 0;
    m_advanceSum = 0;
    m_units[0] = 0;
    m_elements.push_back(DISP_ELEMENT{kElementBreak, 0, 0});
    pushStatus();
    m_extraHeight = 0;
    m_lineHeight = m_baseLineHeight;
}

int32_t CFormatting::breakLine(bool forced) {
    if (!lineMayEnd())
        return kBreakRefused;
    // A forced break ends the word, so the next line's first character is not taken for its
    // continuation and pulled together with it.
    if (forced)
        m_wordState = kWordNone;
    closeLine();
    return kAccepted;
}

// Skips the lineMayEnd test because no text follows that could be moved. An empty text thus still
// yields one line.
void CFormatting::closeLastLine() {
    m_wordState = kWordNone;
    closeLine();
}

// Reverses the newest element: first its effect on the widths or lines, then the word state and
// heights, which come from the status entry before it. Returns false when nothing is left to undo.
bool CFormatting::undoElement(DISP_ELEMENT* out) {
    if (m_elements.empty())
        return false;
    const DISP_ELEMENT element = m_elements.back();
    m_elements.pop_back();
    switch (element.kind) {
    case kElementGlyph:
        if (m_glyphCount > 0) {
            --m_glyphCount;
            // The count is lowered first, so it now indexes the glyph being removed; its unit must
            // be read before it is zeroed.
            m_advanceSum -= advanceOf(m_units[m_glyphCount], m_fonts[m_glyphCount]);
            m_units[m_glyphCount] = 0;
        }
        m_current.width = uint16_t(measureLine());
        break;
    case kElementAdvance:
    case kElementObject: {
        // An advance uses the whole word for its width, while an object shares the word with its
        // height, so the cast picks out the low 16 bits.
        const int32_t width = element.kind == kElementAdvance ? int32_t(element.a) : int32_t(int16_t(element.a));
        m_fixedWidth -= width;
        m_current.fixedWidth = uint16_t(m_current.fixedWidth - width);
        m_current.width = uint16_t(measureLine());
        break;
    }
    case kElementBreak: {
        // The closed line becomes the open one again, with its stored widths and count.
        m_current = m_lines.back();
        m_lines.pop_back();
        m_glyphCount = m_current.glyphCount;
        m_fixedWidth = m_current.fixedWidth;
        int32_t place = m_glyphCount;
        m_units[place] = 0;
        m_advanceSum = 0;
        // Refills the glyph buffers from the back. A line of five glyphs fills places 4 down to 0,
        // passing over advances and objects, and stops before reaching the glyphs of the line
        // above.
        for (auto it = m_elements.rbegin(); it != m_elements.rend() && place > 0; ++it) {
            if (it->kind == kElementGlyph) {
                --place;
                m_units[place] = char16_t(it->a);
                m_fonts[place] = int32_t(it->b);
                m_advanceSum += advanceOf(m_units[place], m_fonts[place]);
            }
        }
        break;
    }
    default:
        break;
    }
    if (m_status.size() > 1)
        m_status.pop_back();
    m_wordState = m_status.back().wordState;
    m_lineHeight = m_status.back().lineHeight;
    m_extraHeight = m_status.back().extraHeight;
    if (out != nullptr)
        *out = element;
    return true;
}

// Needs all lines closed, because vertical placement depends on the total height and line
// alignment on the widest line. Among lines of equal width the first counts as widest.
void CFormatting::computeLinePositions() {
    const int32_t boxW = m_maxWidth;
    const int32_t boxH = m_maxHeight;
    const int32_t spacing = m_format.lineSpacing;
    int32_t total = 0;
    size_t widest = 0;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        total += m_lines[i].lineHeight + m_lines[i].extraHeight;
        if (m_lines[i].width > m_lines[widest].width)
            widest = i;
    }
    // The high four bits place lines horizontally and the low four vertically: 0x21 means
    // right-aligned and vertically centred.
    const int32_t horizontal = m_format.alignment >> 4;
    const int32_t vertical = m_format.alignment & 0x0F;
    int32_t c = 0;
    for (S_LINE_FORMAT& line : m_lines) {
        // For a box height of 100, a total of 60, no spacing and no extra height, the first line
        // starts at 0 for mode 0, at 20 for mode 1 and at 39 for mode 2. Extra height pushes the
        // line down, leaving room above it for tall objects.
        if (vertical == 0)
            line.y = c + line.extraHeight;
        else if (vertical == 1)
            line.y = c + line.extraHeight - int32_t(-0.5f * float(spacing + boxH - total));
        else if (vertical == 2)
            line.y = c + line.extraHeight + boxH - 1 + spacing - total;
        else
            line.y = c;
        // In a box 200 wide, a line of 150 starts at 25 when centred and at 49 when right-aligned.
        if (horizontal == 1)
            line.x = int32_t(float(boxW - line.width) * 0.5f);
        else if (horizontal == 2)
            line.x = boxW - line.width - 1;
        else
            line.x = 0;
        c += line.lineHeight + line.extraHeight;
    }
    if (m_format.lineAlignment == 0 || m_lines.empty())
        return;
    // Lines are now placed against the widest one, replacing the x set above. If that line has x
    // 20 and width 160, a line of width 100 moves to 20, 50 or 80 for modes 1, 2 and 3.
    const S_LINE_FORMAT reference = m_lines[widest];
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (i == widest)
            continue;
        S_LINE_FORMAT& line = m_lines[i];
        if (m_format.lineAlignment == 1)
            line.x = reference.x;
        else if (m_format.lineAlignment == 2)
            line.x = int32_t(float(reference.width - line.width) * 0.5f + float(reference.x));
        else if (m_format.lineAlignment == 3)
            line.x = reference.width - line.width + reference.x;
    }
}

// ---- alignment blocks ----

CFontRenderCmdGenarateWithFormatting::CBlockTagConverter::CBlockTagConverter(
    std::vector<S_SCL_FONT_RENDER_CMD>* commands, const S_TEXT_FORMAT& format, const CFontset* fontset,
    int32_t boxWidth)
    : m_commands(commands), m_format(format), m_holder(holderOf(fontset)), m_boxWidth(boxWidth) {}

void CFontRenderCmdGenarateWithFormatting::CBlockTagConverter::emitAlignment(
    int32_t alignment, uint32_t openIndex, uint32_t closeIndex, const std::vector<uint32_t>& glyphs,
    std::vector<S_NEW_CMD_INFO>* insertions) const {
    // The run is measured as it stands, however many glyphs the block holds.
    int32_t width = 0;
    for (uint32_t index : glyphs) {
        const S_SCL_FONT_RENDER_CMD& glyph = (*m_commands)[index];
        const uint8_t* record = findGlyphRecord(m_holder, glyph.words[2], char16_t(glyph.words[1]));
        if (record != nullptr)
            width += int32_t(float(int8_t(record[4])) * m_format.scaleX);
    }
    // The guard matters: size() is unsigned, so subtracting 1 from an empty run would wrap round.
    if (!glyphs.empty())
        width += m_format.spacing * int32_t(glyphs.size() - 1);
    // A run of 120 in a box of 200 starts at 40 when centred and at 80 when right-aligned.
    const float x = alignment == 1 ? float(m_boxWidth - width) * 0.5f
                    : alignment == 2 ? float(m_boxWidth - width)
                                     : 0.0f;
    // The new x is bracketed by a push before the block and a pop at its close, so the alignment
    // does not carry on into the text after it.
    insertions->push_back({openIndex, command(kFontCmdPushPosition, 0, 0, 1u | 1u << 8)});
    insertions->push_back({openIndex, command(kFontCmdSetPosition, fontCmdFloatWord(x), 0, 1u)});
    insertions->push_back({closeIndex, command(kFontCmdPopPosition)});
}

// Matches block opens and closes with a stack that also holds the glyphs seen inside open blocks.
// A close without an open, or of another kind, returns false before anything is inserted, so the
// commands stay unchanged. Blocks left open at the end simply get no alignment.
bool CFontRenderCmdGenarateWithFormatting::CBlockTagConverter::convert() {
    std::vector<uint32_t> open;
    open.reserve(256);
    std::vector<uint32_t> queue;
    std::vector<S_NEW_CMD_INFO> insertions;
    std::vector<S_SCL_FONT_RENDER_CMD>& list = *m_commands;
    for (uint32_t i = 0; i < list.size(); ++i) {
        const uint32_t kind = list[i].words[0];
        if (kind == kFontCmdBlockOpen || (kind == kFontCmdGlyph && !open.empty())) {
            open.push_back(i);
            continue;
        }
        if (kind != kFontCmdBlockClose)
            continue;
        queue.clear();
        while (!open.empty() && list[open.back()].words[0] != kFontCmdBlockOpen) {
            queue.push_back(open.back());
            open.pop_back();
        }
        if (open.empty() || list[open.back()].words[1] != list[i].words[1])
            return false;
        const uint32_t block = list[i].words[1];
        // Other kinds, such as USER, are matched like the rest but add no positioning commands.
        if (block >= kBlockLeft && block <= kBlockRight)
            emitAlignment(int32_t(block) - 1, open.back(), i, queue, &insertions);
        open.pop_back();
        // Glyphs of an inner block also count towards the width of the block around it, so they go
        // back on the stack. Their order is reversed, which does not affect a sum.
        if (!open.empty())
            open.insert(open.end(), queue.begin(), queue.end());
    }
    // Going backwards inserts the set-position command first and then the push at the same index,
    // so the push ends up in front of it.
    for (auto it = insertions.rbegin(); it != insertions.rend(); ++it)
        list.insert(list.begin() + it->index, it->command);
    return true;
}

// ---- generator ----

CFontRenderCmdGenarateWithFormatting::CFontRenderCmdGenarateWithFormatting(const CFontset* fontset,
                                                                         const S_TEXT_FORMAT& format,
                                                                         int32_t boxWidth, int32_t boxHeight,
                                                                         const S_TEXT_CHAR_LISTS& lists)
    : m_fontset(fontset), m_format(format), m_boxWidth(boxWidth), m_currentFont(format.fontIndex) {
    m_commands.reserve(200);
    m_bytes.reserve(64);
    m_history.reserve(512);
    // Computed before setup(), which takes it as the starting height of each line.
    m_baseLineHeight = uint16_t(getLineHeight(holderOf(fontset), format.fontIndex, format.scaleY,
                                              float(format.lineSpacing)));
    m_formatting.setup(fontset, format, boxWidth, boxHeight, m_baseLineHeight);
    m_formatting.setCharLists(lists);
    // Wrap modes 0 and 1 take their rules from the low five option bits, and mode 1 also keeps
    // words whole. Other modes run without rules.
    uint32_t rules = 0;
    if (format.wrapMode == 0 || format.wrapMode == 1)
        rules = (format.options & 0x1Fu) | (format.wrapMode == 1 ? kTextRuleKeepWords : 0u);
    m_formatting.setRules(rules);
}

// Commands and history grow together; the 0 marks an entry that has a command in the list, which
// takeBack must remove along with it.
bool CFontRenderCmdGenarateWithFormatting::emit(const S_SCL_FONT_RENDER_CMD& cmd) {
    m_commands.push_back(cmd);
    m_history.push_back(S_CMD_GEN_HISTORY{cmd, 0});
    return true;
}

bool CFontRenderCmdGenarateWithFormatting::addGlyph(char16_t unit, int32_t font) {
    // The glyph is measured in the font it is drawn in: a tag's explicit font, or for a glyph replayed
    // by a correction the font it was first written in (the current font may have changed since).
    const int32_t emitted = font < 0 ? m_currentFont : font;
    // Each pass either places the glyph or corrects the lines before it; a text whose corrections
    // never settle fails.
    for (int32_t attempt = 0; attempt < kMaxCorrectionDepth; ++attempt) {
        switch (m_formatting.addChar(unit, emitted)) {
        case CFormatting::kAccepted:
            return emit(command(kFontCmdGlyph, unit, uint32_t(emitted)));
        case CFormatting::kNoFit:
            // After a successful break the next pass tries the same character on the new line. If
            // the line may not end where it stands, the break is moved back instead.
            if (m_formatting.breakLine() == CFormatting::kAccepted)
                emitLineFeed();
            else if (!correctNoLineEnd())
                return false;
            break;
        case CFormatting::kNoLineStart:
            if (!correctNoLineStart())
                return false;
            break;
        case CFormatting::kDropAtLineStart:
            // The dropped character is recorded in the history only. If a later correction moves
            // the break, replay offers it again and it may then be placed normally.
            m_history.push_back(S_CMD_GEN_HISTORY{command(kFontCmdGlyph, unit, uint32_t(emitted)), 1});
            m_formatting.setWordState(CFormatting::kWordNone);
            return true;
        case CFormatting::kKeepTogether:
            if (!correctKeepTogether())
                return false;
            break;
        default:
            return false;
        }
    }
    return false;
}

// Breaks at most once. Unlike addObject, it does not move the break back when the line may not end
// here but fails.
bool CFontRenderCmdGenarateWithFormatting::addAdvance(int32_t width) {
    if (!m_formatting.addAdvance(width)) {
        if (m_formatting.breakLine() != CFormatting::kAccepted)
            return false;
        emitLineFeed();
        if (!m_formatting.addAdvance(width))
            return false;
    }
    return emit(command(kFontCmdAdvance, uint32_t(width)));
}

// The 64-bit callback travels as two 32-bit words and the size as one packed word; replay puts
// them together again in the same layout.
bool CFontRenderCmdGenarateWithFormatting::addObject(uint64_t callback, uint16_t width, uint16_t height,
                                                     int32_t verticalAlignment) {
    if (!m_formatting.addObject(width, height, verticalAlignment)) {
        if (m_formatting.breakLine() == CFormatting::kAccepted)
            emitLineFeed();
        else if (!correctNoLineEnd())
            return false;
        if (!m_formatting.addObject(width, height, verticalAlignment))
            return false;
    }
    return emit(command(kFontCmdObject, uint32_t(callback), uint32_t(callback >> 32),
                        uint32_t(width) | uint32_t(height) << 16, uint32_t(verticalAlignment)));
}

// Returns false without emitting anything when the line may not end here. parseText lifts the
// no-line-end rule for its own breaks; this method does not.
bool CFontRenderCmdGenarateWithFormatting::newLine() {
    if (m_formatting.breakLine(true) != CFormatting::kAccepted)
        return false;
    return emitLineFeed();
}

// Later glyphs use the low eight bits as their font, while the command carries the full value.
bool CFontRenderCmdGenarateWithFormatting::setFont(int32_t font) {
    m_currentFont = font & 0xFF;
    return emit(command(kFontCmdFont, uint32_t(font)));
}

bool CFontRenderCmdGenarateWithFormatting::resetFont() {
    m_currentFont = m_format.fontIndex;
    return emit(command(kFontCmdResetFont));
}

// Floats are carried as words, with the flags in the two low bytes: both set gives 0x101. No
// layout element is added, so positioning does not change the measured line.
bool CFontRenderCmdGenarateWithFormatting::setPosition(float x, float y, uint8_t useX, uint8_t useY) {
    return emit(command(kFontCmdSetPosition, fontCmdFloatWord(x), fontCmdFloatWord(y), uint32_t(useX) | uint32_t(useY) << 8));
}

bool CFontRenderCmdGenarateWithFormatting::pushPosition(float x, float y, uint8_t keepX, uint8_t keepY) {
    return emit(command(kFontCmdPushPosition, fontCmdFloatWord(x), fontCmdFloatWord(y), uint32_t(keepX) | uint32_t(keepY) << 8));
}

// The command refers to the bytes by offset because m_bytes may move when it grows. With 10 bytes
// stored, adding 4 emits offset 10 and count 4. A command taken back leaves its bytes in place, so
// the offset still holds when it is replayed.
bool CFontRenderCmdGenarateWithFormatting::setUserData(const void* bytes, uint32_t count) {
    const uint32_t offset = uint32_t(m_bytes.size());
    const char* data = static_cast<const char*>(bytes);
    m_bytes.insert(m_bytes.end(), data, data + count);
    return emit(command(kFontCmdUserData, offset, count));
}

// Stores the value low byte first, two bytes per unit: "AB" becomes 41 00 42 00 with length 4. An
// empty value is marked by flag 0 and offset 0xFFFFFFFF.
bool CFontRenderCmdGenarateWithFormatting::openBlock(int32_t kind, const char16_t* value, uint32_t length) {
    const uint32_t offset = uint32_t(m_bytes.size());
    for (uint32_t i = 0; i < length; ++i) {
        m_bytes.push_back(char(value[i] & 0xFF));
        m_bytes.push_back(char(value[i] >> 8));
    }
    return emit(command(kFontCmdBlockOpen, uint32_t(kind), length > 0 ? 1u : 0u, length > 0 ? offset : 0xFFFFFFFFu,
                        length * 2));
}

// ---- corrections ----

bool CFontRenderCmdGenarateWithFormatting::takeBack(Recycle* recycle, CFormatting::DISP_ELEMENT* out) {
    CFormatting::DISP_ELEMENT element;
    // The layout is undone first; the element returned decides which command the loop below has to
    // reach.
    if (!m_formatting.undoElement(&element))
        return false;
    const int32_t expected = expectedCommand(element.kind);
    // Commands without an element, such as font changes, lie above the wanted one and are taken
    // back with it. Each goes onto the recycle stack, newest first, so replay, reading from the
    // back, restores the original order.
    while (!m_history.empty()) {
        const S_CMD_GEN_HISTORY entry = m_history.back();
        m_history.pop_back();
        if (recycle != nullptr)
            recycle->push_back(entry.command);
        // A dropped character never entered the command list, so popping there would remove
        // somebody else's command.
        if (entry.notEmitted != 0)
            continue;
        if (!m_commands.empty())
            m_commands.pop_back();
        if (expected >= 0 && int32_t(entry.command.words[0]) == expected) {
            *out = element;
            return true;
        }
    }
    return false;
}

bool CFontRenderCmdGenarateWithFormatting::replay(Recycle* recycle) {
    while (!recycle->empty()) {
        const S_SCL_FONT_RENDER_CMD cmd = recycle->back();
        bool ok = true;
        // Glyphs, line feeds, advances and objects pass through the layout again because they now
        // fall on a different line. Everything else is emitted unchanged.
        switch (cmd.words[0]) {
        case kFontCmdGlyph:
            ok = addGlyph(char16_t(cmd.words[1]), int32_t(cmd.words[2]));
            break;
        case kFontCmdLineFeed:
            ok = m_formatting.breakLine() == CFormatting::kAccepted && emitLineFeed();
            break;
        case kFontCmdAdvance:
            ok = addAdvance(int32_t(cmd.words[1]));
            break;
        case kFontCmdObject:
            ok = addObject(uint64_t(cmd.words[1]) | uint64_t(cmd.words[2]) << 32, uint16_t(cmd.words[3]),
                           uint16_t(cmd.words[3] >> 16), int32_t(cmd.words[4]));
            break;
        default:
            ok = emit(cmd);
            break;
        }
        if (!ok)
            return false;
        recycle->pop_back();
    }
    return true;
}

bool CFontRenderCmdGenarateWithFormatting::breakHere(Recycle* recycle) {
    if (m_formatting.breakLine() != CFormatting::kAccepted)
        return false;
    emitLineFeed();
    // Replayed glyphs can themselves need a correction, which leads back here. The counter limits
    // that nesting and is lowered on both ways out.
    if (++m_correctionDepth > kMaxCorrectionDepth) {
        --m_correctionDepth;
        return false;
    }
    const bool ok = replay(recycle);
    --m_correctionDepth;
    return ok;
}

// Moves the last break back so that something precedes the character that may not start a line.
// With "abc" broken before a comma, "c" is taken back and the break placed after "ab"; "c" is
// replayed and addGlyph then adds the comma behind it.
bool CFontRenderCmdGenarateWithFormatting::correctNoLineStart() {
    if (m_formatting.getLines().empty())
        return false;
    Recycle recycle;
    recycle.reserve(100);
    CFormatting::DISP_ELEMENT element;
    if (!takeBack(&recycle, &element))
        return false;
    recycle.pop_back(); // the line feed of the break taken back is gone for good
    // At least one glyph or object has to move down. Otherwise the refused character would again
    // stand first on the line. Advances do not count.
    int32_t count = 0;
    for (;;) {
        // Reaching the break before means that this line offers no place to break, and the text
        // fails.
        if (!takeBack(&recycle, &element) || element.kind == CFormatting::kElementBreak)
            return false;
        if (element.kind == CFormatting::kElementGlyph || element.kind == CFormatting::kElementObject)
            ++count;
        if (count >= 1 && m_formatting.lineMayEnd())
            return breakHere(&recycle);
    }
}

// The line is still open here, so there is no break to remove first. If "(" may not end a line,
// "ab(" loses its bracket, breaks after "ab" and gets the bracket back on the next line.
bool CFontRenderCmdGenarateWithFormatting::correctNoLineEnd() {
    Recycle recycle;
    recycle.reserve(100);
    CFormatting::DISP_ELEMENT element;
    for (;;) {
        if (!takeBack(&recycle, &element))
            return false;
        if (m_formatting.lineMayEnd())
            return breakHere(&recycle);
    }
}

// Moves a break that split a word or number to the front of it. For "see 12" broken before "3",
// the break, "2" and "1" are taken back, the line ends after the space, and "12" is replayed
// before addGlyph adds the "3".
bool CFontRenderCmdGenarateWithFormatting::correctKeepTogether() {
    Recycle recycle;
    recycle.reserve(100);
    CFormatting::DISP_ELEMENT element;
    if (!takeBack(&recycle, &element))
        return false;
    recycle.pop_back();
    for (;;) {
        if (!takeBack(&recycle, &element) || element.kind == CFormatting::kElementBreak)
            return false;
        // The restored word state is kWordNone only once the whole run has been taken back. The
        // line-start test rejects a run that fills the line from its beginning: breaking there
        // would split it again, so the loop goes on and fails.
        if (m_formatting.lineMayEnd() && m_formatting.getWordState() == CFormatting::kWordNone &&
            !m_formatting.atLineStart())
            return breakHere(&recycle);
    }
}

// ---- parsing ----

void CFontRenderCmdGenarateWithFormatting::parseControl(const char16_t** cursor, bool* ended,
                                                        TagCallback callback) {
    const char16_t* p = *cursor;
    // A sequence needs two units after the caret; if the text stops short of that, parsing ends
    // here.
    if (p[1] == 0 || p[2] == 0) {
        *ended = true;
        return;
    }
    const int32_t high = hexDigit(p[1]);
    const int32_t low = hexDigit(p[2]);
    *cursor = p + 3;
    // The cursor is already past the three units, so a malformed code disappears without showing
    // any of its characters.
    if (high < 0 || low < 0)
        return;
    // "^1F" gives 1 and 15, hence code 0x1F.
    const uint8_t code = uint8_t(high << 4 | low);
    // Zero-filled, so the callback receives a terminated string whatever the length, and an empty
    // one when there is no argument.
    char16_t argument[kMaxArgument + 1] = {};
    uint32_t length = 0;
    const char16_t* q = p + 3;
    if (*q == u'~') {
        ++q;
        while (q[length] != u'~') {
            if (q[length] == 0) {
                *ended = true;
                return;
            }
            if (length == kMaxArgument) {
                // Too long: the sequence is dropped and the text goes on inside the argument.
                *cursor = q + kMaxArgument + 1;
                return;
            }
            argument[length] = q[length];
            ++length;
        }
        *cursor = q + length + 1;
    }
    // These two codes open and close blocks and never reach the callback. In "^FE~CENTER=x~" the
    // name ends at 6, giving kind 2, and the value starts at 7. Without an equals sign the whole
    // argument is the name and the value is empty.
    if (code == 0xFE || code == 0xFF) {
        uint32_t nameLength = 0;
        while (nameLength < length && argument[nameLength] != u'=')
            ++nameLength;
        const int32_t kind = blockKindOf(argument, nameLength);
        if (kind < 0)
            return;
        if (code == 0xFF) {
            closeBlock(kind);
            return;
        }
        const uint32_t valueStart = nameLength < length ? nameLength + 1 : length;
        openBlock(kind, argument + valueStart, length - valueStart);
        return;
    }
    if (callback != nullptr)
        callback(this, code, argument);
}

bool CFontRenderCmdGenarateWithFormatting::parseText(const char16_t* text, TagCallback callback) {
    const char16_t* p = text;
    bool ended = false;
    // A null text is treated like an empty one and still reaches finish().
    while (p != nullptr && *p != 0 && !ended) {
        const char16_t c = *p;
        if (c == u'\n' || c == u'\r') {
            // A forced break ignores the no-line-end rule; one refused for a trailing no-break
            // space leaves the line as it is.
            const uint32_t rules = m_formatting.getRules();
            m_formatting.setRules(rules & ~kTextRuleNoLineEnd);
            if (m_formatting.breakLine(true) == CFormatting::kAccepted)
                emitLineFeed();
            m_formatting.setRules(rules);
            if (c == u'\r') {
                // A carriage return is consumed along with the unit after it. When it is the last
                // unit, stepping by two would jump over the terminator, so the loop ends here.
                if (p[1] == 0)
                    break;
                p += 2;
            } else {
                ++p;
            }
            continue;
        }
        if (c == u'^') {
            parseControl(&p, &ended, callback);
            continue;
        }
        // A font of -1 selects the current font. On failure the function returns without finish(),
        // so no line positions are computed.
        if (!addGlyph(c, -1))
            return false;
        ++p;
    }
    finish();
    return true;
}

// The last line has to be closed before positions are computed, or it would be missing from the
// total height. A block mismatch does not fail the text; it only leaves the blocks without
// alignment.
void CFontRenderCmdGenarateWithFormatting::finish() {
    m_formatting.closeLastLine();
    CBlockTagConverter(&m_commands, m_format, m_fontset, m_boxWidth).convert();
    m_formatting.computeLinePositions();
}

} // namespace vxgl::scl
