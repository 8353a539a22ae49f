// Rich text: tag expansion, the glyph walk that turns tags into colours and line breaks, line
// placement with alignment and automatic breaks, the quad primitive and its drawing.
#include "ui/text/JText.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cstdio>
#include <new>

#include <tinyxml2.h>

#include "ambrix/core/GraphicsSettings.h"
#include "ambrix/layout/AXPrimShapes2D.h"
#include "data/text/TextTable.h"
#include "ui/scene/UIDrawDevice.h"
#include "ui/text/JFontManager.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/system/Log.h"

namespace {

// Turns a string with tags into coloured, placed quads and draws them. Most setters only mark the
// text dirty; update, getWidth and getHeight then run layout, which expands tags, gets glyphs from
// JFontManager, walks them into records, builds the primitive and places its quads. Record i in
// m_glyphs always belongs to quad i. draw does no layout, so update must run before it, and a text
// found off screen gives up its primitive until the next update.
constexpr uint32_t kLastIconCode = 0xD0F3;
constexpr float kVirtualScreenHeight = 720.0f;

// Characters that never start a line (packed codes).
constexpr uint32_t kNoLineStart[] = {
    ' ',      '!',      '\'',     ')',      ',',      '.',      '?',      '}',
    0xE28099, 0xE2809D, 0xE38081, 0xE38082, 0xE38089, 0xE3808B, 0xE3808D, 0xE3808F,
    0xE38091, 0xE38095, 0xEFBC81, 0xEFBC89, 0xEFBC9F, 0xEFBCBD, 0xEFBD9D,
};

// Codes are compared in packed form, so the full stop E3 80 82 is listed as 0xE38082.
bool isNoLineStart(uint32_t code) {
    return std::find(std::begin(kNoLineStart), std::end(kNoLineStart), code) != std::end(kNoLineStart);
}

// Tag names in the order they are tried, with the letters between "<" and ">".
struct TagName {
    // name is only the fixed start of the tag, while length also counts its arguments: "CL" with
    // length 4 covers the two letters of a colour name.
    const char* name;
    size_t length;
};
constexpr TagName kTagNames[] = {{"CR", 2}, {"CL", 4}, {"#", 7}, {"CS", 2}, {"IM", 4}, {"RG", 2}};
// Same order as kTagNames, because tagType casts an index in that table to this type.
enum TagType { TAG_CR, TAG_CL, TAG_HEX, TAG_CS, TAG_IM, TAG_RG, TAG_NONE };

// A "<" opens a tag only if a known name follows and ">" stands exactly where the length puts it.
// For "<CLRE>" at 0, that is position 4 + 1 = 5. Other "<" characters are shown as text.
bool tagStartsAt(const std::string& text, size_t at) {
    for (const TagName& tag : kTagNames) {
        const size_t nameLength = std::char_traits<char>::length(tag.name);
        if (text.size() - at >= tag.length + 2 && text.compare(at + 1, nameLength, tag.name) == 0 &&
            text[at + tag.length + 1] == '>')
            return true;
    }
    return false;
}

bool isLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
uint32_t hexValue(uint32_t c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

bool bracketStartsAt(const std::string& text, size_t at) {
    const size_t close = text.find(']', at + 1);
    // The distance includes the opening bracket: 7 means six digits (RGB) and 9 means eight
    // (RGBA). In "[c80000]" the bracket closes at 7.
    if (close == std::string::npos || (close - at != 7 && close - at != 9))
        return false;
    for (size_t i = at + 1; i < close; ++i)
        if (!isLowerHex(text[i]))
            return false;
    return true;
}

// Matches only the start of the buffer. tagStartsAt has checked length and closing before the walk
// began to collect it.
TagType tagType(const std::vector<uint32_t>& buffer) {
    for (int32_t type = 0; type < TAG_NONE; ++type) {
        const char* name = kTagNames[type].name;
        size_t i = 0;
        while (name[i] != '\0' && i < buffer.size() && buffer[i] == uint32_t(uint8_t(name[i])))
            ++i;
        if (name[i] == '\0')
            return TagType(type);
    }
    return TAG_NONE;
}

// Red sits in the lowest byte: rgb(80, 80, 240) is 0xF05050. Alpha stays 0 for the caller to fill
// in.
uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }

// Red, green and blue of a named colour ("NR" and unknown names: the base colour's).
uint32_t namedColour(const std::vector<uint32_t>& buffer, uint32_t base) {
    struct Named {
        const char* name;
        uint32_t rgb;
    };
    static const Named kNames[] = {
        {"NR", 0},
        {"BK", rgb(0, 0, 0)},
        {"RE", rgb(200, 0, 0)},
        {"GR", rgb(0, 170, 0)},
        {"BL", rgb(80, 80, 240)},
        {"R1", rgb(255, 80, 80)},
        {"G1", rgb(10, 240, 0)},
        {"P1", rgb(240, 70, 130)},
        {"YL", rgb(255, 255, 0)},
        {"EG", rgb(30, 255, 30)},
        {"BR", rgb(247, 244, 203)},
    };
    for (size_t n = 0; n < std::size(kNames); ++n) {
        const char* name = kNames[n].name;
        bool match = true;
        // The name starts at index 2, after the "CL" that the buffer still holds.
        for (size_t i = 0; name[i] != '\0' && i < 7; ++i)
            if (2 + i >= buffer.size() || buffer[2 + i] != uint32_t(uint8_t(name[i]))) {
                match = false;
                break;
            }
        if (match)
            return n == 0 ? base & 0xFFFFFFu : kNames[n].rgb;
    }
    return base & 0xFFFFFFu;
}

// Each pair of digits fills one channel: "#c80000" gives red 0xC8 = 200 with green and blue 0.
// Characters that are not lower-case hex digits are skipped, and channels without digits stay 0.
uint32_t hexColour(const std::vector<uint32_t>& buffer) {
    uint32_t channels[3] = {0, 0, 0};
    uint32_t accumulator = 0;
    int32_t digits = 0;
    for (uint32_t code : buffer) {
        if (code == '#' || code > 0xFF || !isLowerHex(char(code)))
            continue;
        accumulator = accumulator << 4 | hexValue(code);
        if (++digits % 2 == 0 && digits <= 6) {
            channels[digits / 2 - 1] = accumulator & 0xFF;
            accumulator = 0;
        }
    }
    return rgb(channels[0], channels[1], channels[2]);
}

uint32_t bracketColour(const std::vector<uint32_t>& buffer) {
    // Six digits leave alpha at 255; eight set it, so "c8000080" is red at alpha 128. Unlike the
    // angle-bracket colours, this replaces the current alpha too.
    uint32_t channels[4] = {0, 0, 0, 255};
    const size_t pairs = std::min<size_t>(buffer.size() / 2, 4);
    for (size_t i = 0; i < pairs; ++i)
        channels[i] = hexValue(buffer[2 * i]) << 4 | hexValue(buffer[2 * i + 1]);
    return channels[0] | channels[1] << 8 | channels[2] << 16 | channels[3] << 24;
}

// The search resumes after the inserted text, so a replacement that contains the searched text
// cannot loop. from must not be empty.
void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Shared by all texts, so a mismatch is logged once per run instead of at each call.
std::atomic<bool> g_formatMismatchLogged{false};

} // namespace

JText::JText(int32_t fontIndex) : m_fontIndex(fontIndex) {
    m_text.reserve(32);
    m_glyphs.reserve(32);
    setFontSize(kBaseFontSize);
}

JText::~JText() { delete m_primitive; }

// ---- text ----

void JText::setText(std::string_view text) {
    // Callers can set the same text every frame without causing a new layout.
    if (m_text == text)
        return;
    m_text.assign(text);
    markDirty();
}

void JText::clearText() {
    if (m_text.empty())
        return;
    m_text.clear();
    markDirty();
}

void JText::setTextById(int32_t id) { setText(TextTable::getText(id)); }

void JText::setTextFormat(int32_t id, std::initializer_list<TextFormatArg> args) {
    // Ids in this range have no format to look up: the first argument is itself the finished text.
    // A missing, null or non-string argument shows as empty.
    if (id >= kReadyTextIdFirst && id <= kReadyTextIdLast) {
        const TextFormatArg* first = args.size() > 0 ? args.begin() : nullptr;
        setText(first != nullptr && first->kind == TextFormatArg::String && first->text != nullptr ? first->text : "");
        return;
    }
    const char* format = TextTable::getText(id);
    std::string formatted;
    if (formatTextChecked(format, std::span<const TextFormatArg>(args.begin(), args.size()), &formatted,
                          kFormatLimit)) {
        setText(formatted);
        return;
    }
    if (!g_formatMismatchLogged.exchange(true))
        debugPrintf("text: the format of text 0x%x does not match its arguments; shown unformatted\n",
                          unsigned(id));
    // The raw format is shown, cut to the same limit as a formatted text.
    setText(std::string_view(format).substr(0, kFormatLimit));
}

void JText::setNumber(int32_t value, bool withSign) {
    // Fits the longest value: "-2147483648" takes 11 characters and the terminator.
    char buffer[13];
    std::snprintf(buffer, sizeof(buffer), withSign ? "%+d" : "%d", value);
    setText(buffer);
}

void JText::setFloat(float value, bool withSign) {
    char buffer[41];
    std::snprintf(buffer, sizeof(buffer), withSign ? "%+f" : "%f", double(value));
    setText(buffer);
}

void JText::loadTextAttribute(const tinyxml2::XMLElement& element) {
    if (const char* text = element.Attribute("text"))
        setText(text);
}

// ---- settings ----

void JText::setScale(float scale) {
    if (scale != m_scale) {
        m_scale = scale;
        markDirty();
    }
}

void JText::setWordSpace(float space) {
    m_wordSpace = space;
    markDirty();
}

void JText::setLineSpace(float space) {
    if (space != m_lineSpace) {
        m_lineSpace = space;
        markDirty();
    }
}

void JText::setLineCharLength(int32_t length) {
    if (length != m_lineCharLength) {
        m_lineCharLength = length;
        markDirty();
    }
}

void JText::setLimitWidth(float width) {
    if (width != m_limitWidth) {
        m_limitWidth = width;
        markDirty();
    }
}

void JText::setTagsEnabled(bool on) {
    const uint8_t value = on ? 1 : 0;
    if (value != m_tagsEnabled) {
        m_tagsEnabled = value;
        markDirty();
    }
}

void JText::setAlign(int32_t align) {
    // 0 aligns left, 1 centres and 2 aligns right, relative to the text's origin. Other values are
    // ignored.
    if (align < 0 || align > 2 || align == m_align)
        return;
    m_align = align;
    markDirty();
}

void JText::setNumberFont(int32_t id) {
    if (id == -1)
        return;
    m_fontIndex = kNumberFontIndex;
    m_numberFontId = id;
}

void JText::copyFont(const JText& other) {
    if (other.m_fontIndex != m_fontIndex || other.m_numberFontId != m_numberFontId) {
        m_fontIndex = other.m_fontIndex;
        m_numberFontId = other.m_numberFontId;
        markDirty();
    }
}

// ---- layout ----

void JText::update() {
    if (!m_dirty)
        return;
    layout();
    if (m_primitive != nullptr)
        m_primitive->getBounds(&m_boundsPosition, &m_boundsSize);
}

float JText::getWidth() {
    if (m_dirty)
        layout();
    return m_width;
}

float JText::getHeight() {
    if (m_dirty)
        layout();
    return m_height;
}

void JText::layout() {
    m_dirty = false;
    // Expansion works on a copy, so m_text keeps its tags for the next layout and for the
    // comparison in setText.
    std::string prepared = m_text;
    replaceAll(prepared, "<RG>", "R");
    replaceAll(prepared, "^00", "<CR>");
    for (int32_t n = 0; n < kIconTagLimit && prepared.find("<IM") != std::string::npos; ++n) {
        char tag[8];
        std::snprintf(tag, sizeof(tag), "<IM%02d>", n);
        // "<IM05>" becomes the bytes D0 95, packed as 0xD095, and number 99 would reach
        // kLastIconCode. The second byte can pass 0xBF, which is no valid UTF-8, but getUtf8Length
        // reads only the lead byte and still takes two.
        const char icon[] = {char(0xD0), char(0x90 + n), '\0'};
        replaceAll(prepared, tag, icon);
    }
    m_glyphs.clear();
    m_glyphList.clear();
    std::vector<uint32_t> offsets;
    // The offsets refer to prepared, not to m_text, so walkGlyphs must get this same string.
    JFontManager::buildGlyphList(prepared, m_glyphList, m_fontIndex, m_numberFontId, &offsets);
    walkGlyphs(prepared, offsets);

    delete m_primitive;
    m_primitive = nullptr;
    if (!m_glyphs.empty()) {
        const size_t count = m_glyphs.size();
        // Leaves room beyond the glyphs: 10 glyphs get 20 quads and 11 get 21.
        const int32_t quads = count < 11 ? 20 : int32_t(count + 10);
        const JFontManager* fonts = JFontManager::getInstance();
        const JFont* font = fonts != nullptr ? fonts->getFont(m_fontIndex) : nullptr;
        m_primitive = new (std::nothrow) ambrix::AXPrimQuads2D(quads, nullptr);
        if (m_primitive != nullptr) {
            m_primitive->setTextureRecord(font != nullptr ? font->getTexture() : nullptr);
            for (size_t i = 0; i < count; ++i) {
                const JTextGlyph& record = m_glyphs[i];
                // The glyph list still contains tag characters and breaks, while the records do
                // not; glyphIndex links the two.
                JFontManager::setGlyphUV(*m_primitive, uint32_t(i), m_fontIndex, *m_glyphList[size_t(record.glyphIndex)]);
                uint32_t colour = record.color;
                // Icons are never tinted.
                if (record.code >= kFirstIconCode && record.code <= kLastIconCode)
                    colour |= 0x00FFFFFFu;
                m_primitive->setQuadColor(uint32_t(i), colour);
            }
        }
    }
    // placeGlyphs returns at once without a primitive or glyphs, so the extent is computed again
    // below to cover that case.
    placeGlyphs();
    computeExtent();
    if (m_primitive != nullptr)
        m_primitive->markDirty();
}

// Turns the glyph list into records of visible glyphs, each with its colour and tagged line.
// Automatic breaks are left to placeGlyphs; the count in onLine serves only to decide whether a
// <CR> needs a line of its own.
void JText::walkGlyphs(const std::string& prepared, const std::vector<uint32_t>& offsets) {
    uint16_t line = 0;
    int32_t onLine = 0;
    uint32_t colour = m_color;
    // Notes the base colour the quads will carry, so that draw recolours them only if m_color
    // changes after this layout.
    m_appliedColor = m_color;
    bool tagMode = false;
    std::vector<uint32_t> buffer;
    const bool tags = m_tagsEnabled != 0;
    for (size_t i = 0; i < m_glyphList.size(); ++i) {
        const JGlyph* glyph = m_glyphList[i];
        const uint32_t code = glyph->code;
        const size_t at = offsets[i];
        const bool isBreak = glyph->lineBreak != 0;
        const bool marked = !isBreak && (code == '<' || code == '>' || code == '[' || code == ']');
        if (tags && !isBreak) {
            if (code == '<' && tagStartsAt(prepared, at)) {
                tagMode = true;
                buffer.clear();
                continue;
            }
            if (code == '>' && tagMode) {
                switch (tagType(buffer)) {
                case TAG_CR:
                    // Without a character limit each <CR> adds a line. With a limit of 4,
                    // "ab<CR>e" adds one because 2 % 4 is not 0, but "abcd<CR>e" adds none:
                    // placeGlyphs already breaks before e, its count having reached 4.
                    if (m_lineCharLength <= 0) {
                        ++line;
                        onLine = 0;
                    } else if (onLine <= 0) {
                        onLine = 0;
                    } else if (onLine % m_lineCharLength != 0) {
                        ++line;
                        onLine = 0;
                    } else {
                        // An automatic break falls here already.
                        onLine = 0;
                    }
                    break;
                case TAG_CL:
                    // Only red, green and blue change; the alpha set so far stays.
                    colour = (colour & 0xFF000000u) | namedColour(buffer, m_color);
                    break;
                case TAG_HEX:
                    colour = (colour & 0xFF000000u) | hexColour(buffer);
                    break;
                default:
                    break;
                }
                tagMode = false;
                continue;
            }
            if (code == '[' && bracketStartsAt(prepared, at)) {
                tagMode = true;
                buffer.clear();
                continue;
            }
            if (code == ']' && tagMode) {
                colour = bracketColour(buffer);
                tagMode = false;
                continue;
            }
            if (!marked && !tagMode) {
                // Past the limit, a character that may not start a line hangs on the current one
                // and is not counted. "abcd." with a limit of 4 stays at 4, so a <CR> after it
                // still adds no line.
                if (onLine < m_lineCharLength || !isNoLineStart(code))
                    ++onLine;
            }
        }
        // Must come before the test for breaks: whatever lies inside a tag, even a line break, is
        // collected and not shown. Codes past the limit are dropped, but the tag still closes.
        if (tagMode) {
            if (buffer.size() < size_t(kMaxTagCodes))
                buffer.push_back(code);
            continue;
        }
        if (isBreak) {
            ++line;
            onLine = 0;
            continue;
        }
        JTextGlyph record{};
        record.code = code;
        // Index into the whole glyph list, tags included, not into the records.
        record.glyphIndex = int32_t(i);
        record.color = colour;
        record.left = float(glyph->bearingX);
        record.top = float(glyph->offsetY);
        record.right = float(glyph->bearingX + glyph->width);
        record.bottom = float(glyph->offsetY + glyph->height);
        record.advance = float(glyph->advance);
        record.line = line;
        // Kept apart from line, which placeGlyphs overwrites with the final line number.
        record.taggedLine = line;
        m_glyphs.push_back(record);
    }
}

void JText::placeGlyphs() {
    if (m_primitive == nullptr || m_glyphs.empty())
        return;
    const float s = m_scale * JFontManager::getWidthFactor(m_numberFontId);
    // The widths include the scale already, so line widths and alignment offsets need no further
    // scaling.
    const auto step = [&](const JTextGlyph& record) { return (m_wordSpace + record.advance) * s; };
    // Lines: the tagged line plus the automatic breaks before it. Placing again starts from the
    // tagged lines, so a second placement (a new alignment) breaks at the same places.
    m_lineWidths.clear();
    float x = 0.0f;
    int32_t offset = 0, current = 0, count = 0;
    // The cast drops the fraction, so any limit below 1 counts as no limit.
    const int32_t limit = int32_t(m_limitWidth);
    for (JTextGlyph& record : m_glyphs) {
        const float advance = step(record);
        // With a limit of 100 and advances of 40, the third glyph would end at 120 and moves to
        // the next line. offset is never reset, because an automatic break also pushes down the
        // tagged lines after it.
        if (limit > 0 && x + advance > m_limitWidth)
            ++offset;
        // A character that may not start a line stays at the end of the full one. The width limit
        // above makes no such exception.
        if (m_lineCharLength > 0 && !isNoLineStart(record.code) && count >= m_lineCharLength)
            ++offset;
        if (int32_t(record.taggedLine) + offset != current) {
            m_lineWidths[current] = x;
            current = int32_t(record.taggedLine) + offset;
            x = 0.0f;
            count = 0;
        }
        x += advance;
        ++count;
        record.line = uint16_t(current);
    }
    // The last line has no following glyph to store its width, so it is done here, before
    // alignment reads the widths.
    m_lineWidths[current] = x;
    m_lastLine = uint16_t(current);

    const auto alignOffset = [&](int32_t line) {
        const float w = getLineWidth(line);
        return m_align == 1 ? -w / 2.0f : m_align == 2 ? -w : 0.0f;
    };
    // Line space is given for a 720-line screen: at a height of 1080, a space of 4 becomes 6. The
    // base font size is added unscaled, and s is applied to the sum below.
    const float lineHeight = m_lineSpace * (float(ambrix::getScreenHeight()) / kVirtualScreenHeight) + kBaseFontSize;
    int32_t previous = 0;
    float x0 = alignOffset(0);
    for (size_t i = 0; i < m_glyphs.size(); ++i) {
        JTextGlyph& record = m_glyphs[i];
        if (record.line != previous) {
            previous = record.line;
            x0 = alignOffset(previous);
        }
        const float lineTop = float(record.line) * lineHeight * s;
        const float left = x0 + record.left * s, right = x0 + record.right * s;
        const float top = record.top * s + lineTop, bottom = record.bottom * s + lineTop;
        record.x = left;
        // Stored without kQuadRaise, which only the quad receives; computeExtent subtracts it
        // again to match the quads.
        record.y = top;
        m_primitive->setQuad(uint32_t(i), Vector3(left, top - kQuadRaise, m_depth),
                             Vector3(right - left, bottom - top, m_depth));
        // The pen moves by the advance, not the glyph's width, the same step that measured the
        // lines above.
        x0 += step(record);
    }
    computeExtent();
}

void JText::computeExtent() {
    // The largest values start at 0 and the smallest at the largest float: with no vertex (no
    // primitive, or no glyph) both extents are 0 minus the largest float, which callers take
    // through max() or a minimum size.
    if (m_primitive == nullptr || m_glyphs.empty()) {
        m_width = -FLT_MAX;
        m_height = -FLT_MAX;
        return;
    }
    const float s = m_scale * JFontManager::getWidthFactor(m_numberFontId);
    // Because the maxima start at 0, the extent reaches to the origin: right-aligned glyphs from
    // -60 to -2 give a width of 60, while left-aligned ones from 2 to 58 give 56.
    float maxX = 0.0f, maxY = 0.0f, minX = FLT_MAX, minY = FLT_MAX;
    for (const JTextGlyph& record : m_glyphs) {
        const float height = (record.bottom - record.top) * s;
        const float right = record.x + (record.right - record.left) * s;
        minX = std::min(minX, record.x);
        maxX = std::max(maxX, right);
        minY = std::min(minY, record.y - kQuadRaise);
        maxY = std::max(maxY, record.y - kQuadRaise + height);
    }
    m_width = maxX - minX;
    m_height = maxY - minY;
}

// The sum of the advances, word space included, as opposed to the glyph edges getWidth measures. A
// line with no glyphs, such as one between two breaks, has no entry and gives 0.
float JText::getLineWidth(int32_t line) const {
    const auto it = m_lineWidths.find(line);
    return it != m_lineWidths.end() ? it->second : 0.0f;
}

// ---- drawing ----

void JText::releasePrimitive() {
    delete m_primitive;
    m_primitive = nullptr;
    // Without this mark update would return early and the text would stay without quads.
    markDirty();
}

bool JText::isOnScreen(const Matrix4& camera) const {
    if (m_boundsSize.x() == 0.0f && m_boundsSize.y() == 0.0f)
        return false;
    Matrix4 toClip;
    Matrix4::multiply(&toClip, m_transform, camera);
    const Vector3& p = m_boundsPosition;
    const float w = m_boundsSize.x(), h = m_boundsSize.y();
    const Vector4 corners[] = {Vector4(p.getX(), p.getY(), 0.0f, 1.0f), Vector4(p.getX() + w, p.getY(), 0.0f, 1.0f),
                               Vector4(p.getX(), p.getY() + h, 0.0f, 1.0f),
                               Vector4(p.getX() + w, p.getY() + h, 0.0f, 1.0f)};
    // One corner inside the clip volume, with depth from 0 to 1, is enough to count as visible.
    for (const Vector4& corner : corners) {
        Vector4 clip;
        Matrix4::transformVector4(&clip, toClip, corner);
        // Skips corners that cannot be projected, since the next line divides by this value.
        if (clip[3] == 0.0f)
            continue;
        const float x = clip[0] / clip[3], y = clip[1] / clip[3], z = clip[2] / clip[3];
        if (x >= -1.0f && x <= 1.0f && y >= -1.0f && y <= 1.0f && z >= 0.0f && z <= 1.0f)
            return true;
    }
    return false;
}

void JText::draw(vxgl::CDX11SynergisticGraphicsContext* context) {
    if (m_screenClip) {
        vxgl::CShaderStateManager* states = getShaderStateManager(getUIDrawDevice());
        if (states == nullptr || !isOnScreen(states->getWorldToProjection())) {
            // Also marks the text dirty, so the next update builds the quads again and the text
            // can return once its bounds are on screen.
            releasePrimitive();
            return;
        }
    }
    if (m_primitive == nullptr)
        return;
    // These settings are handed over on each draw, so changing them needs no new layout.
    m_primitive->setDropShadow(m_dropShadow);
    m_primitive->setBoldSize(m_boldSize);
    m_primitive->setBoldColorRGBA8(m_boldColor);
    m_primitive->setMaterialColorRGBA8(m_materialColor);
    if (m_color != m_appliedColor) {
        // A new base colour replaces the tag colours and the icons' white until the next layout.
        m_appliedColor = m_color;
        for (uint32_t v = 0; v < m_primitive->getUsedVertexCount(); ++v)
            m_primitive->setVertexColor(v, m_color);
        m_primitive->markDirty();
    }
    m_primitive->setMatrix(m_transform);
    m_primitive->setBlendMode(m_blend);
    m_primitive->setCullMode(uint32_t(m_faceMode));
    // With no context the primitive still takes the new state but is not drawn.
    if (context != nullptr)
        m_primitive->draw(context);
}

// Lays out a temporary text in full, primitive included, because the extent comes from placed
// quads. The result is in the units of a new JText's own scale and spacing.
float JText::measureWidth(const char* text) {
    JText measure(kMainFontIndex);
    measure.setText(text != nullptr ? text : "");
    return measure.getWidth();
}
