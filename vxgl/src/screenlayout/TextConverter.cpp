// The text converter: conversion runs, measuring and shrink-to-fit.
#include "screenlayout/TextConverter.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "screenlayout/Fontset.h"
#include "screenlayout/LayoutUtils.h"
#include "screenlayout/MemoryAllocatorRes.h"
#include "vxgl/system/System.h"

namespace vxgl::scl {

namespace {

// An empty list gives a null pointer and a count of 0, so at(0) is not called on it. The view
// points into the list and is good only while the list stays unchanged.
S_CHAR_LIST viewOf(const CTextConverter::CharList& list) {
    return S_CHAR_LIST{list.getCount() > 0 ? list.at(0) : nullptr, list.getCount()};
}

float positionOf(int32_t line, float offset) {
    const float sum = float(line) + offset;
    return sum < 0.0f ? sum - 0.5f : sum;
}

} // namespace

// The outcome of one conversion run: the assembled commands and bytes and the out values.
struct CTextConverter::S_RUN {
    std::vector<S_SCL_FONT_RENDER_CMD> commands;
    std::vector<char> bytes;
    int32_t lineCount = 0;
    // The width is that of the widest line and the height is the sum of the lines.
    S_TEXT_EXTENT size;
    // The widest part of a line that does not shrink with the text scale; convertTextToFit takes
    // it off before it works out its factor.
    int32_t fixedWidth = 0;
};

// Returns a converter that already holds one reference for the caller, or null without an
// allocator or memory. It cannot convert until initialize has succeeded.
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
    // Kept so that destroySelf can return the memory to where it came from.
    converter->m_ownerAllocator = allocator;
    converter->addRef();
    return converter;
}

CTextConverter::~CTextConverter() { finalize(); }

// Can run twice, as the destructor calls it again after an explicit call: the second time the
// pointers are already null. Afterwards run refuses to work until initialize succeeds again.
void CTextConverter::finalize() {
    // The lists give back their memory and forget the allocator before the resource behind it is
    // released below.
    for (CharList* list : {&m_noLineStartChars, &m_dropAtLineStartChars, &m_noLineEndChars, &m_hangingChars}) {
        list->release();
        list->setAllocator(nullptr);
    }
    setFontset(nullptr);
    if (m_resource != nullptr)
        prvt::sclReleaseRes(m_resource);
    m_resource = nullptr;
    m_tagCallback = nullptr;
    m_initialized = false;
}

void CTextConverter::destroySelf() {
    // Read before the destructor runs, because the member is gone afterwards. With no owner the
    // object is destroyed but not freed.
    IMemoryAllocator* owner = m_ownerAllocator;
    this->~CTextConverter();
    if (owner != nullptr)
        owner->free(this);
}

// The font set is taken even when the allocator is null. In that case, or if no resource can be
// made, the lists and the initialized state stay as they were.
void CTextConverter::initialize(IMemoryAllocator* allocator, CFontset* fontset) {
    setFontset(fontset);
    if (allocator == nullptr)
        return;
    prvt::CMemoryAllocatorRes* resource = prvt::sclCreateAllocatorRes(allocator, allocator);
    if (resource == nullptr)
        return;
    if (m_resource != nullptr)
        prvt::sclReleaseRes(m_resource);
    m_resource = resource;
    for (CharList* list : {&m_noLineStartChars, &m_dropAtLineStartChars, &m_noLineEndChars, &m_hangingChars}) {
        list->setAllocator(resource);
        list->reserve(10);
    }
    m_initialized = true;
}

void CTextConverter::setFontset(CFontset* fontset) {
    // The new reference is taken before the old one is given up, so setting the same font set
    // again cannot destroy it in between.
    if (fontset != nullptr)
        fontset->addRef();
    if (m_fontset != nullptr)
        m_fontset->release();
    m_fontset = fontset;
}

// The first callback stays unless replace is true. With replace, a null callback removes the
// present one.
void CTextConverter::setTagCallback(TagCallback callback, bool replace) {
    if (m_tagCallback == nullptr || replace)
        m_tagCallback = callback;
}

// Turns text into one flat command list with a position at the start of each line, and gathers the
// measurements. It appends and accumulates, so the caller must pass a fresh S_RUN.
bool CTextConverter::run(S_RUN* out, const char16_t* text, const S_TEXT_FORMAT& format, int32_t boxWidth,
                         int32_t boxHeight) {
    if (!m_initialized)
        return false;
    const S_TEXT_CHAR_LISTS lists{viewOf(m_noLineStartChars), viewOf(m_dropAtLineStartChars),
                                  viewOf(m_noLineEndChars), viewOf(m_hangingChars)};
    CFontRenderCmdGenarateWithFormatting generator(m_fontset, format, boxWidth, boxHeight, lists);
    if (!generator.parseText(text, m_tagCallback))
        return false;
    const std::vector<S_SCL_FONT_RENDER_CMD>& commands = generator.getCommands();
    const auto& lines = generator.getFormatting().getLines();
    // Enough for the commands plus one position per line; dropped line feeds only make the result
    // shorter.
    out->commands.reserve(commands.size() + lines.size());
    // Runs on through the whole command list, so each line takes up where the previous one
    // stopped.
    size_t next = 0;
    for (const auto& line : lines) {
        out->commands.push_back(CFontRenderCmdGenarateWithFormatting::command(
            kFontCmdSetPosition, fontCmdFloatWord(positionOf(line.x, format.offsetX)),
            fontCmdFloatWord(positionOf(line.y, format.offsetY)), 1u | 1u << 8));
        for (; next < commands.size(); ++next) {
            // The line feed is consumed but not passed on, because the next line brings its own
            // position. Commands A, B, feed, C over two lines become position, A, B, position, C.
            if (commands[next].words[0] == kFontCmdLineFeed) {
                ++next;
                break;
            }
            out->commands.push_back(commands[next]);
        }
        // Two lines of 80 by 20 and 120 by 20 with no extra height give 120 by 40.
        out->size.width = std::max<int32_t>(out->size.width, line.width);
        out->size.height += line.lineHeight + line.extraHeight;
        out->fixedWidth = std::max<int32_t>(out->fixedWidth, line.fixedWidth);
    }
    out->bytes = generator.getBytes();
    out->lineCount = int32_t(lines.size());
    out->size.lineCount = out->lineCount;
    return true;
}

// Output is added only after a successful run, so a failure leaves the caller's lists as they
// were. New entries go behind existing ones, and each output pointer may be null.
bool CTextConverter::generateCommands(const S_RENDER_CMD_OUTPUT& output, const char16_t* text,
                                      const S_TEXT_FORMAT& format, int32_t boxWidth, int32_t boxHeight,
                                      int32_t* lineCount, S_TEXT_EXTENT* size, int32_t* fixedWidth) {
    S_RUN result;
    if (!run(&result, text, format, boxWidth, boxHeight))
        return false;
    if (output.commands != nullptr) {
        for (const S_SCL_FONT_RENDER_CMD& cmd : result.commands)
            output.commands->add(cmd);
    }
    if (output.bytes != nullptr) {
        for (char byte : result.bytes)
            output.bytes->add(byte);
    }
    if (lineCount != nullptr)
        *lineCount = result.lineCount;
    if (size != nullptr)
        *size = result.size;
    if (fixedWidth != nullptr)
        *fixedWidth = result.fixedWidth;
    return true;
}

bool CTextConverter::convertText(const S_RENDER_CMD_OUTPUT& output, const char16_t* text,
                                 const S_TEXT_FORMAT& format, int32_t boxWidth, int32_t boxHeight) {
    // No text is a success with no output, not an error.
    if (text == nullptr)
        return true;
    return generateCommands(output, text, format, boxWidth, boxHeight, nullptr, nullptr, nullptr);
}

// The result is written only on success, so a caller's extent is unchanged after a failure.
bool CTextConverter::measureText(S_TEXT_EXTENT* out, const char16_t* text, const S_TEXT_FORMAT& format,
                                 int32_t boxWidth, int32_t boxHeight) {
    S_RUN result;
    if (out == nullptr || !run(&result, text, format, boxWidth, boxHeight))
        return false;
    *out = result.size;
    return true;
}

// Fits the text on one line: breaks are removed, the natural width is measured, and one factor
// shrinks scale and spacing if the line is too wide. It does not enlarge. The caller must apply
// the values in working, as the commands come from the run at the original scale.
bool CTextConverter::convertTextToFit(const S_RENDER_CMD_OUTPUT& output, S_TEXT_FORMAT* working,
                                      const char16_t* text, const S_TEXT_FORMAT& format, int32_t boxWidth,
                                      int32_t boxHeight, bool keepHeight) {
    if (text == nullptr)
        return true;
    if (working == nullptr)
        return false;
    *working = format;
    const size_t length = std::char_traits<char16_t>::length(text);
    std::vector<char16_t> copy(length + 1, 0);
    copyTextWithoutBreaks(copy.data(), text, copy.size() * sizeof(char16_t));
    S_RUN result;
    // The unbounded box keeps the width from wrapping the line. Anything but one line cannot be
    // fitted and fails.
    if (!run(&result, copy.data(), format, kUnboundedTextBox, kUnboundedTextBox) || result.lineCount != 1)
        return false;
    int32_t width = result.size.width;
    const int32_t fixed = result.fixedWidth;
    std::vector<char16_t> stripped(length + 1, 0);
    copyTextWithoutTags(stripped.data(), copy.data(), stripped.size() * sizeof(char16_t));
    if (width > boxWidth) {
        // If the fixed part alone fills the box, no factor can help. Past this test the fixed part
        // is smaller than the box and the box smaller than the width, so the divisor below is
        // above 0.
        if (fixed >= boxWidth)
            return false;
        // Width 220 with 20 fixed in a box of 120 gives 100 / 200 * 0.99 = 0.495. The scalable 200
        // becomes 99, and with the fixed 20 the line takes 119.
        const float g = (float(boxWidth - fixed) / float(width - fixed)) * 0.99f;
        working->scaleX *= g;
        if (!keepHeight)
            working->scaleY *= g;
        // The cast drops the fraction, so a spacing of 4 at factor 0.495 becomes 1 and not 1.98.
        // That is why the width is summed again below.
        working->spacing = int16_t(float(format.spacing) * g);
        // Re-measured (and the reference glyph below taken) in the format's own font, the one the
        // first measure and the drawing use: the default font would misplace a box of another font.
        const S_FONTSET_HOLDER holder = m_fontset != nullptr ? m_fontset->getHolder() : S_FONTSET_HOLDER{};
        const int32_t units = int32_t(std::char_traits<char16_t>::length(stripped.data()));
        // Spacing lies between units, so n units have n - 1 gaps. The text without tags is used
        // because tags take up no width.
        width = fixed + sumGlyphAdvances(holder, working->fontIndex, working->scaleX, stripped.data(), units) +
                (units > 0 ? working->spacing * (units - 1) : 0);
    }
    float referenceWidth = 0.0f;
    float referenceHeight = 0.0f;
    getReferenceGlyphSize(m_fontset != nullptr ? m_fontset->getHolder() : S_FONTSET_HOLDER{}, working->fontIndex,
                          working->scaleX, working->scaleY, &referenceWidth, &referenceHeight);
    const uint32_t horizontal = format.alignment >> 4;
    const uint32_t vertical = format.alignment & 0x0Fu;
    // The run was made without bounds, so alignment is worked out here. A width of 80 in a box of
    // 120 starts at 20 when centred and at 40 when aligned right.
    const float x = horizontal == 1 ? float(boxWidth - width) * 0.5f
                    : horizontal == 2 ? float(boxWidth - width)
                                      : 0.0f;
    const float y = vertical == 1 ? (float(boxHeight) - referenceHeight) * 0.5f
                    : vertical == 2 ? float(boxHeight) - referenceHeight
                                    : 0.0f;
    if (output.commands != nullptr) {
        output.commands->add(
            CFontRenderCmdGenarateWithFormatting::command(kFontCmdSetPosition, fontCmdFloatWord(x), fontCmdFloatWord(y), 1u | 1u << 8));
        // The run's own positions belong to the unbounded box; they are left out in favour of the
        // one just added.
        for (const S_SCL_FONT_RENDER_CMD& cmd : result.commands) {
            if (cmd.words[0] != kFontCmdSetPosition)
                output.commands->add(cmd);
        }
    }
    if (output.bytes != nullptr) {
        for (char byte : result.bytes)
            output.bytes->add(byte);
    }
    return true;
}

// Chooses between plain conversion and fitting. The style is copied to adjusted first, so without
// fitting, or after a failure, the caller finds the original values there.
bool convertDrawText(CTextConverter* converter, const S_RENDER_CMD_OUTPUT& output, S_TEXT_STYLE* adjusted,
                     const S_TEXT_STYLE& style, int32_t boxWidth, int32_t boxHeight) {
    *adjusted = style;
    // Tested before the converter, so a style without text succeeds even when there is no
    // converter.
    if (style.text == nullptr)
        return true;
    if (converter == nullptr)
        return false;
    const S_TEXT_FORMAT format = textFormatOf(style);
    if (style.fitMode != 1 && style.fitMode != 2)
        return converter->convertText(output, style.text, format, boxWidth, boxHeight);
    S_TEXT_FORMAT working;
    // Mode 2 keeps the height and narrows the text only in x; mode 1 shrinks both directions.
    if (!converter->convertTextToFit(output, &working, style.text, format, boxWidth, boxHeight, style.fitMode == 2))
        return false;
    // Only these three values can differ from the style after fitting.
    adjusted->scaleX = working.scaleX;
    adjusted->scaleY = working.scaleY;
    adjusted->charSpacing = working.spacing;
    return true;
}

} // namespace vxgl::scl
