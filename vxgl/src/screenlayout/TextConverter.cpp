// Text layout over a font set's glyph metrics: measuring, generating and fitting.
#include "screenlayout/TextConverter.h"

#include <cstring>
#include <new>
#include <vector>

#include "screenlayout/Fontset.h"
#include "screenlayout/LayoutUtils.h"
#include "screenlayout/MemoryAllocatorRes.h"
#include "vxgl/system/System.h"

namespace vxgl::scl {

namespace {

// One drawn unit of a laid-out line.
struct S_PLACED_UNIT {
    char16_t unit;
    int32_t advance;
};

struct S_TEXT_LINES {
    std::vector<std::vector<S_PLACED_UNIT>> lines;
    std::vector<int32_t> widths;
    int32_t lineHeight = 0;
};

// Splits the text into lines of drawn units (tags take no room) with their advances.
bool splitTextLines(const char16_t* text, const S_FONTSET_HOLDER& holder, const S_TEXT_GENERATOR_FORMAT& format,
                    S_TEXT_LINES* out) {
    out->lines.assign(1, {});
    const char16_t* cursor = text;
    while (cursor != nullptr && *cursor != 0) {
        if (*cursor == u'^') {
            if (skipTextTag(&cursor))
                continue;
        }
        if (*cursor == u'\n' || *cursor == u'\r') {
            const bool crlf = cursor[0] == u'\r' && cursor[1] == u'\n';
            cursor += crlf ? 2 : 1;
            out->lines.emplace_back();
            continue;
        }
        const uint8_t* glyph = findGlyphRecord(holder, format.fontIndex, *cursor);
        const int32_t advance = glyph != nullptr ? int32_t(float(int8_t(glyph[4])) * format.scaleX) : 0;
        out->lines.back().push_back(S_PLACED_UNIT{*cursor, advance});
        ++cursor;
    }
    for (const std::vector<S_PLACED_UNIT>& line : out->lines) {
        int32_t width = 0;
        for (const S_PLACED_UNIT& unit : line)
            width += unit.advance;
        if (line.size() > 1)
            width += int32_t(format.spacing) * int32_t(line.size() - 1);
        out->widths.push_back(width);
    }
    out->lineHeight = getLineHeight(holder, format.fontIndex, format.scaleY, 0.0f);
    return true;
}

int32_t textBlockHeight(const S_TEXT_LINES& lines, const S_TEXT_GENERATOR_FORMAT& format) {
    const int32_t count = int32_t(lines.lines.size());
    return count * lines.lineHeight + (count > 1 ? (count - 1) * int32_t(format.lineSpacing) : 0);
}

float alignedStart(uint32_t nibble, int32_t box, int32_t size) {
    if (nibble == 1)
        return float(box - size) * 0.5f;
    if (nibble == 2)
        return float(box - size);
    return 0.0f;
}

void appendUtf8(prvt::S_SCL_ARRAY_EX<char>* chars, char16_t unit) {
    if (unit < 0x80) {
        chars->add(char(unit));
    } else if (unit < 0x800) {
        chars->add(char(0xC0 | (unit >> 6)));
        chars->add(char(0x80 | (unit & 0x3F)));
    } else {
        chars->add(char(0xE0 | (unit >> 12)));
        chars->add(char(0x80 | ((unit >> 6) & 0x3F)));
        chars->add(char(0x80 | (unit & 0x3F)));
    }
}

uint32_t floatWord(float value) {
    uint32_t word;
    std::memcpy(&word, &value, sizeof(word));
    return word;
}

} // namespace

CTextConverter* CTextConverter::create(IMemoryAllocator* allocator) {
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    if (allocator == nullptr)
        return nullptr;
    void* memory = allocator->allocateAlignedZero(sizeof(CTextConverter), alignof(CTextConverter),
                                                  prvt::layoutAllocTag());
    if (memory == nullptr)
        return nullptr;
    auto* converter = new (memory) CTextConverter();
    converter->m_ownerAllocator = allocator;
    converter->addRef();
    return converter;
}

CTextConverter::~CTextConverter() {
    setFontset(nullptr);
    if (m_fontResource != nullptr)
        prvt::sclReleaseRes(m_fontResource);
    m_fontResource = nullptr;
}

void CTextConverter::destroySelf() {
    IMemoryAllocator* owner = m_ownerAllocator;
    this->~CTextConverter();
    if (owner != nullptr)
        owner->free(this);
}

void CTextConverter::setFontAllocator(IMemoryAllocator* allocator, CFontset* fontset) {
    setFontset(fontset);
    if (allocator == nullptr)
        return;
    prvt::CMemoryAllocatorRes* resource = prvt::sclCreateAllocatorRes(allocator, allocator);
    if (resource == nullptr)
        return;
    if (m_fontResource != nullptr)
        prvt::sclReleaseRes(m_fontResource);
    m_fontResource = resource;
}

void CTextConverter::setFontset(CFontset* fontset) {
    if (fontset != nullptr)
        fontset->addRef();
    if (m_fontset != nullptr)
        m_fontset->release();
    m_fontset = fontset;
}

bool CTextConverter::measure(S_TEXT_EXTENT* out, const char16_t* text, const S_TEXT_GENERATOR_FORMAT& format,
                             int32_t, int32_t) {
    if (out == nullptr || m_fontset == nullptr || format.fontIndex >= m_fontset->getFontCount())
        return false;
    S_TEXT_LINES lines;
    if (!splitTextLines(text, m_fontset->getHolder(), format, &lines))
        return false;
    S_TEXT_EXTENT extent;
    for (int32_t width : lines.widths)
        extent.width = width > extent.width ? width : extent.width;
    extent.height = textBlockHeight(lines, format);
    extent.lineCount = int32_t(lines.lines.size());
    *out = extent;
    return true;
}

bool CTextConverter::generate(CommandList* commands, CharList* chars, const char16_t* text,
                              const S_TEXT_GENERATOR_FORMAT& format, int32_t boxWidth, int32_t boxHeight,
                              float offsetX, float offsetY) {
    if (text == nullptr)
        return true;
    if (commands == nullptr || chars == nullptr || m_fontset == nullptr ||
        format.fontIndex >= m_fontset->getFontCount())
        return false;
    S_TEXT_LINES lines;
    if (!splitTextLines(text, m_fontset->getHolder(), format, &lines))
        return false;
    const float top = alignedStart(format.alignment & 0x0Fu, boxHeight, textBlockHeight(lines, format));
    for (size_t line = 0; line < lines.lines.size(); ++line) {
        float x = alignedStart(format.alignment >> 4, boxWidth, lines.widths[line]) + offsetX;
        const float y = top + float(line) * float(lines.lineHeight + format.lineSpacing) + offsetY;
        for (const S_PLACED_UNIT& unit : lines.lines[line]) {
            const uint32_t before = commands->getCount();
            commands->enqueue(S_SCL_FONT_RENDER_CMD{
                {kFontRenderCmdGlyph, floatWord(x), floatWord(y), uint32_t(unit.unit), uint32_t(format.fontIndex)}});
            if (commands->getCount() == before)
                return false;
            appendUtf8(chars, unit.unit);
            x += float(unit.advance + format.spacing);
        }
    }
    return true;
}

bool CTextConverter::generateFitted(CommandList* commands, CharList* chars, S_TEXT_GENERATOR_FORMAT* adjusted,
                                    const char16_t* text, const S_TEXT_GENERATOR_FORMAT& format, int32_t boxWidth,
                                    int32_t boxHeight, bool keepVerticalScale, float offsetX, float offsetY) {
    if (adjusted == nullptr)
        return false;
    *adjusted = format;
    if (m_fontset == nullptr || format.fontIndex >= m_fontset->getFontCount())
        return false;
    S_TEXT_LINES lines;
    if (!splitTextLines(text, m_fontset->getHolder(), format, &lines) || lines.lines.size() != 1)
        return false;
    const int32_t lineWidth = lines.widths[0];
    if (lineWidth > boxWidth) {
        const int32_t units = int32_t(lines.lines[0].size());
        const int32_t fixed = units > 1 ? int32_t(format.spacing) * (units - 1) : 0;
        if (fixed >= boxWidth)
            return false;
        const float g = 0.99f * float(boxWidth - fixed) / float(lineWidth - fixed);
        adjusted->scaleX *= g;
        if (!keepVerticalScale)
            adjusted->scaleY *= g;
        adjusted->spacing = int16_t(float(adjusted->spacing) * g);
    }
    return generate(commands, chars, text, *adjusted, boxWidth, boxHeight, offsetX, offsetY);
}

bool CTextConverter::generateRenderCommands(CommandList* commands, CharList* chars, S_TEXT_FORMAT* adjusted,
                                            const S_TEXT_FORMAT& format, int32_t boxWidth, int32_t boxHeight) {
    if (adjusted != nullptr)
        *adjusted = format;
    if (format.text == nullptr)
        return true;
    if (format.fitMode == 1 || format.fitMode == 2) {
        S_TEXT_GENERATOR_FORMAT fitted;
        if (!generateFitted(commands, chars, &fitted, format.text, format.format, boxWidth, boxHeight,
                            format.fitMode == 2, format.offsetX, format.offsetY))
            return false;
        if (adjusted != nullptr)
            adjusted->format = fitted;
        return true;
    }
    return generate(commands, chars, format.text, format.format, boxWidth, boxHeight, format.offsetX,
                    format.offsetY);
}

} // namespace vxgl::scl
