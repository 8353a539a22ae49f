// The glyph writer: glyph quads laid out against a glyph cache and recorded as textured quads.
#include "screenlayout/Fontset.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <new>

#include "vxgl/dx11/SynergisticGraphicsContext.h"

namespace vxgl {

namespace {

// Turns text into positioned glyph quads and later records those quads in a graphics context.
// begin attaches a glyph cache, the write functions pass each character through writeUnit, which
// moves the pen and stores a quad, and end detaches the cache and keeps it for drawing. draw and
// drawRaw then bind that cache's draw texture and hand the quads to recordQuad for clipping and
// fading. Quads point at slots inside the cache, so they have to be drawn before that cache starts
// another update.
constexpr int16_t kGlyphWriterAllocCategory = 14;

// Halves round away from zero.
int32_t nearest(float value) { return int32_t(value >= 0.0f ? value + 0.5f : value - 0.5f); }

// Cuts toward zero, the same rounding the text measuring functions use, so that measured widths
// agree with the pen's movement.
int32_t scaled(int32_t metric, float scale) { return int32_t(float(metric) * scale); }

void dropCache(CFontsetCacheMapper*& cache) {
    if (cache != nullptr)
        cache->release();
    cache = nullptr;
}

// The alpha factor of one corner coordinate against a fade band inside [low, high].
float fadeFactor(float value, float low, float high, float lowFade, float highFade) {
    // Each side rises in a straight line from 0 at the edge to 1 at the inner end of its band.
    // With low 100 and lowFade 20, a value of 105 gives 1 - 15 / 20 = 0.25. A band of 0 switches
    // its side off, and overlapping bands multiply.
    float factor = 1.0f;
    if (lowFade > 0.0f && value < low + lowFade)
        factor *= low < value ? 1.0f - (low + lowFade - value) / lowFade : 0.0f;
    if (highFade > 0.0f && high - highFade < value)
        factor *= value < high ? 1.0f - (value - (high - highFade)) / highFade : 0.0f;
    return factor;
}

} // namespace

CFontsetWriter* CFontsetWriter::create(uint32_t capacity, IMemoryAllocator* allocator) {
    allocator = fontsetAllocator(allocator);
    // The quads lie behind the object in the same block, from a multiple of 16 on. They are not
    // initialised; m_count limits which of them are read.
    const uint64_t quadOffset = (sizeof(CFontsetWriter) + 15) & ~uint64_t(15);
    void* block = allocator->allocateAligned(quadOffset + uint64_t(capacity) * sizeof(S_FONTSET_WRITER_QUAD), 16,
                                             S_ALLOC_TAG{kGlyphWriterAllocCategory, 0, nullptr});
    if (block == nullptr)
        return nullptr;
    auto* writer = new (block) CFontsetWriter();
    writer->m_allocator = allocator;
    writer->m_capacity = capacity;
    writer->m_quads = reinterpret_cast<S_FONTSET_WRITER_QUAD*>(static_cast<uint8_t*>(block) + quadOffset);
    writer->addRef();
    return writer;
}

// Works on the caller's quad buffer; without a buffer the capacity is 0, so no quad is ever
// stored.
CFontsetWriter::CFontsetWriter(S_FONTSET_WRITER_QUAD* quads, uint32_t capacity)
    : m_capacity(quads != nullptr ? capacity : 0), m_quads(quads) {}

CFontsetWriter::~CFontsetWriter() {
    // Closes an update left open, so the cache does not stay locked. end moves the attached cache
    // to m_drawing, whose reference is dropped next.
    end();
    dropCache(m_drawing);
}

void CFontsetWriter::destroySelf() {
    // A writer over a caller's buffer belongs to the caller, who destroys it.
    if (m_allocator == nullptr)
        return;
    IMemoryAllocator* allocator = m_allocator;
    this->~CFontsetWriter();
    allocator->free(this);
}

// Attaches one cache at a time and forgets all earlier quads. With lock, the cache starts a new
// update and glyphs are added as they are written; without it, only glyphs the cache already holds
// can be used.
bool CFontsetWriter::begin(CFontsetCacheMapper* cache, bool lock) {
    if (m_attached != nullptr || cache == nullptr)
        return false;
    if (lock && !cache->beginUpdate())
        return false;
    // Taken after the last point of failure, so a refused begin has nothing to undo.
    cache->addRef();
    m_attached = cache;
    m_lock = lock;
    // The cache may have been used with other selections, so the writer's own font and palette are
    // applied again.
    cache->selectFont(m_font);
    cache->selectPalette(m_palette);
    m_count = 0;
    m_penX = m_penY = 0;
    return true;
}

void CFontsetWriter::end() {
    if (m_attached == nullptr)
        return;
    // Ends the update and thereby turns the texture just written into the draw texture.
    if (m_lock)
        m_attached->endUpdate();
    m_lock = false;
    dropCache(m_drawing);
    // The reference moves along with the pointer. If both were the same cache, the attached
    // reference has kept it alive through the drop above.
    m_drawing = m_attached;
    m_attached = nullptr;
}

void CFontsetWriter::setColors(uint32_t topLeft, uint32_t topRight, uint32_t bottomLeft, uint32_t bottomRight) {
    // The order top left, top right, bottom left, bottom right is the corner order recordQuad
    // uses.
    m_colors[0] = topLeft;
    m_colors[1] = topRight;
    m_colors[2] = bottomLeft;
    m_colors[3] = bottomRight;
}

void CFontsetWriter::setFades(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom) {
    m_fades[0] = left;
    m_fades[1] = top;
    m_fades[2] = right;
    m_fades[3] = bottom;
}

// Direction 0 writes rows from left to right; other values write columns from top to bottom, each
// new one to the left of the last. The pen starts over, as its position is relative to the origin.
void CFontsetWriter::setLayout(uint32_t direction, int32_t originX, int32_t originY, int32_t baseline,
                               int32_t horizontalExtent, int32_t verticalExtent) {
    m_direction = direction;
    m_originX = originX;
    m_originY = originY;
    m_baseline = baseline;
    m_horizontalExtent = horizontalExtent;
    m_verticalExtent = verticalExtent;
    resetPen();
}

// Remembered even without a cache attached; the next begin then applies it.
void CFontsetWriter::setFont(uint32_t index) {
    m_font = index;
    if (m_attached != nullptr)
        m_attached->selectFont(index);
}

void CFontsetWriter::setPalette(uint32_t index) {
    m_palette = index;
    if (m_attached != nullptr)
        m_attached->selectPalette(index);
}

// Returns the distance the pen moved across the lines, always as the plain extent, although
// columns move it to the left.
int32_t CFontsetWriter::newLine() {
    if (m_direction == 0) {
        m_penX = 0;
        m_penY += m_verticalExtent;
        return m_verticalExtent;
    }
    m_penY = 0;
    m_penX -= m_horizontalExtent;
    return m_horizontalExtent;
}

const uint8_t* CFontsetWriter::currentFontTable() const {
    return m_attached != nullptr ? m_attached->getFontTable() : nullptr;
}

// Returns false only when the quad buffer is full, which tells the callers to stop. A unit without
// a font table, outside the clip rectangle or without a cache slot is skipped, and writing goes
// on.
bool CFontsetWriter::writeUnit(const uint8_t* fontTable, char16_t unit) {
    // Handled before the capacity test, since a line break needs no quad.
    if (unit == u'\n') {
        newLine();
        return true;
    }
    if (m_count >= m_capacity)
        return false;
    if (fontTable == nullptr || m_attached == nullptr)
        return true;
    const uint8_t* glyph = fontsetGlyph(fontTable, unit);
    const int32_t width = glyph[0], height = glyph[1];
    const auto metric = [glyph](int at) { return int32_t(int8_t(glyph[at])); };
    // Filled in place but counted only at the end; a unit that is dropped leaves the entry to be
    // overwritten by the next one.
    S_FONTSET_WRITER_QUAD& quad = m_quads[m_count];
    if (m_direction == 0) {
        const int32_t advance = scaled(metric(4), m_scaleX);
        // Wraps before the glyph is placed: with an extent of 100, a pen at 95 and an advance of
        // 10, the glyph starts the next line at 0.
        if (m_penX + advance > m_horizontalExtent) {
            m_penX = 0;
            m_penY += m_verticalExtent;
        }
        quad.x0 = scaled(metric(2), m_scaleX) + m_originX + m_penX;
        // This metric is the height of the glyph's top above the baseline, so it is subtracted
        // while y grows downward.
        quad.y0 = m_penY - scaled(metric(3), m_scaleY) + m_baseline + m_originY;
        m_penX += advance;
    } else {
        const int32_t advance = scaled(metric(7), m_scaleY);
        if (m_penY + advance > m_verticalExtent) {
            m_penY = 0;
            m_penX -= m_horizontalExtent;
        }
        quad.x0 = scaled(metric(5), m_scaleX) - m_baseline + m_penX + m_originX;
        quad.y0 = scaled(metric(6), m_scaleY) + m_originY + m_penY;
        m_penY += advance;
    }
    quad.x1 = quad.x0 + scaled(width, m_scaleX);
    quad.y1 = quad.y0 + scaled(height, m_scaleY);
    // The pen has already advanced, so the text behind a hidden glyph keeps its place. Hidden
    // glyphs return before the cache is asked and take up no texture space. This test applies
    // whether or not m_clipOn is set.
    if (!(quad.y0 < m_clip.y1 && quad.x0 < m_clip.x1 && quad.y1 >= m_clip.y0 && quad.x1 >= m_clip.x0))
        return true;
    quad.mode = m_mode;
    std::copy(m_colors, m_colors + 4, quad.colors);
    quad.slot = m_lock ? m_attached->mapGlyph(unit) : m_attached->findGlyph(unit);
    if (quad.slot != nullptr)
        ++m_count;
    return true;
}

bool CFontsetWriter::writeChar(const uint8_t* fontTable, char16_t unit) { return writeUnit(fontTable, unit); }

void CFontsetWriter::writeText(const char16_t* text, int32_t count) {
    // A negative count means up to the terminator; otherwise the text ends at whichever comes
    // first.
    for (int32_t i = 0; text != nullptr && (count < 0 || i < count) && text[i] != 0; ++i) {
        if (!writeUnit(currentFontTable(), text[i]))
            return;
    }
}

void CFontsetWriter::writeTextMB(const char* text, int32_t count) {
    for (int32_t i = 0; text != nullptr && (count < 0 || i < count) && *text != 0; ++i) {
        char16_t unit = 0;
        const int32_t length = decodeAnsiChar(text, &unit);
        if (length == 2 && text[1] == 0)
            return; // a lead byte cut off by the end of the string
        text += length;
        // A character that could not be decoded arrives as 0 and is passed over without a glyph,
        // though it still uses up one of count.
        if (unit != 0 && !writeUnit(currentFontTable(), unit))
            return;
    }
}

void CFontsetWriter::writeLine(const char16_t* text) {
    writeText(text, -1);
    newLine();
}

void CFontsetWriter::writeLineMB(const char* text) {
    writeTextMB(text, -1);
    newLine();
}

void CFontsetWriter::printf(const char* format, ...) {
    char buffer[kPrintfBytes];
    va_list arguments;
    va_start(arguments, format);
    // Longer output is cut to the buffer and still terminated, so the text is read up to its
    // terminator and the returned length serves only to rule out errors and empty output.
    const int written = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    if (written > 0)
        writeTextMB(buffer, -1);
}

void CFontsetWriter::recordQuad(CDX11SynergisticGraphicsContext* context, const S_FONTSET_WRITER_QUAD& quad,
                                int32_t x0, int32_t y0) const {
    // The size comes from the stored quad, so the scale given to draw moves quads apart or
    // together without resizing them. Negative writing scales swap the stored corners, which is
    // why the absolute value is taken.
    int32_t x1 = x0 + std::abs(quad.x1 - quad.x0);
    int32_t y1 = y0 + std::abs(quad.y1 - quad.y0);
    float u0 = quad.slot->uLeft, v0 = quad.slot->vTop, u1 = quad.slot->uRight, v1 = quad.slot->vBottom;
    if (m_clipOn) {
        if (m_clip.x0 >= x1 || x0 >= m_clip.x1 || m_clip.y0 >= y1 || y0 >= m_clip.y1)
            return;
        // Cuts move the texture coordinates in proportion to the span before clipping.
        const float width = float(x1 - x0), height = float(y1 - y0);
        const float uSpan = u1 - u0, vSpan = v1 - v0;
        // A quad from 90 to 110 against a left clip edge of 100 loses 10 of 20, so u0 moves half
        // way to u1. A quad of zero width that gets this far lies strictly inside the clip, so no
        // division by zero occurs.
        if (x0 < m_clip.x0) {
            u0 += float(m_clip.x0 - x0) / width * uSpan;
            x0 = m_clip.x0;
        }
        if (x1 > m_clip.x1) {
            u1 -= float(x1 - m_clip.x1) / width * uSpan;
            x1 = m_clip.x1;
        }
        if (y0 < m_clip.y0) {
            v0 += float(m_clip.y0 - y0) / height * vSpan;
            y0 = m_clip.y0;
        }
        if (y1 > m_clip.y1) {
            v1 -= float(y1 - m_clip.y1) / height * vSpan;
            y1 = m_clip.y1;
        }
    }
    const int32_t corners[8] = {x0, y0, x1, y0, x0, y1, x1, y1};
    const float uv[8] = {u0, v0, u1, v0, u0, v1, u1, v1};
    uint32_t colors[4] = {quad.colors[0], quad.colors[1], quad.colors[2], quad.colors[3]};
    // The fade bands are measured inward from the clip rectangle, after any cutting and even when
    // m_clipOn is off.
    if ((m_fades[0] | m_fades[1] | m_fades[2] | m_fades[3]) != 0) {
        for (int corner = 0; corner < 4; ++corner) {
            const float factor =
                fadeFactor(float(corners[2 * corner]), float(m_clip.x0), float(m_clip.x1), m_fades[0], m_fades[2]) *
                fadeFactor(float(corners[2 * corner + 1]), float(m_clip.y0), float(m_clip.y1), m_fades[1],
                           m_fades[3]);
            // Only the top byte, the alpha, is scaled: 128 with a factor of 0.25 becomes 32. The
            // colour bits below it stay the same.
            const uint32_t alpha = uint32_t(float(colors[corner] >> 24) * factor);
            colors[corner] = (colors[corner] & 0x00FFFFFFu) | alpha << 24;
        }
    }
    context->drawTexturedQuad(corners, uv, colors, uint32_t(quad.mode));
}

// Draws a range of quads with their positions scaled about the anchor of their common bounding
// box, then shifted by x and y. The texture is bound even if the range turns out empty.
void CFontsetWriter::draw(CDX11SynergisticGraphicsContext* context, uint32_t start, uint32_t count, int32_t x,
                          int32_t y, float scaleX, float scaleY, int32_t anchor) {
    if (context == nullptr)
        return;
    // end must have run at least once for a texture to be bound here, because m_drawing is set
    // there.
    if (m_drawing != nullptr && m_drawing->getDrawTexture() != nullptr)
        context->setPixelTexture(0, &m_drawing->getDrawTexture()->getData());
    // Cuts the range to the quads in use; a start past the end gives an empty range and avoids an
    // unsigned wrap.
    const uint32_t n = start < m_count ? std::min(count, m_count - start) : 0;
    if (n == 0)
        return;
    int32_t minX = m_quads[start].x0, minY = m_quads[start].y0, maxX = m_quads[start].x1, maxY = m_quads[start].y1;
    for (uint32_t i = start; i < start + n; ++i) {
        minX = std::min(minX, m_quads[i].x0);
        minY = std::min(minY, m_quads[i].y0);
        maxX = std::max(maxX, m_quads[i].x1);
        maxY = std::max(maxY, m_quads[i].y1);
    }
    const float w = std::fabs(float(maxX) - float(minX)), h = std::fabs(float(maxY) - float(minY));
    const float W = w * scaleX, H = h * scaleY;
    const float left = float(minX), top = float(minY), midX = left + w / 2, midY = top + h / 2;
    float bx = 0.0f, by = 0.0f;
    // Finds the top left corner of the scaled box so that the anchor point stays where it was. A
    // box from 10 to 110 at scale 0.5 is 50 wide and starts at 10 for left, 35 for centre and 60
    // for right. An unlisted anchor leaves the corner at 0, so the box starts at x and y
    // themselves.
    switch (anchor) {
    case kAnchorCentre: bx = midX - W / 2, by = midY - H / 2; break;
    case kAnchorLeft: bx = left, by = midY - H / 2; break;
    case kAnchorRight: bx = left + w - W, by = midY - H / 2; break;
    case kAnchorTop: bx = midX - W / 2, by = top; break;
    case kAnchorBottom: bx = midX - W / 2, by = top + h - H; break;
    case kAnchorTopLeft: bx = left, by = top; break;
    case kAnchorBottomLeft: bx = left, by = top + h - H; break;
    case kAnchorTopRight: bx = left + w - W, by = top; break;
    case kAnchorBottomRight: bx = left + w - W, by = top + h - H; break;
    default: break;
    }
    for (uint32_t i = start; i < start + n; ++i) {
        const S_FONTSET_WRITER_QUAD& quad = m_quads[i];
        // A box without extent on an axis places its quads unscaled on that axis.
        const float fx = (w != 0.0f ? (float(quad.x0) - left) / w * W : float(quad.x0) - left) + bx;
        const float fy = (h != 0.0f ? (float(quad.y0) - top) / h * H : float(quad.y0) - top) + by;
        recordQuad(context, quad, nearest(float(x) + fx), nearest(float(y) + fy));
    }
}

// Draws the quads exactly where they were laid out, without scale, anchor or shift; clipping and
// fading still apply.
void CFontsetWriter::drawRaw(CDX11SynergisticGraphicsContext* context, uint32_t start, uint32_t count) {
    if (context == nullptr)
        return;
    if (m_drawing != nullptr && m_drawing->getDrawTexture() != nullptr)
        context->setPixelTexture(0, &m_drawing->getDrawTexture()->getData());
    const uint32_t n = start < m_count ? std::min(count, m_count - start) : 0;
    for (uint32_t i = start; i < start + n; ++i)
        recordQuad(context, m_quads[i], m_quads[i].x0, m_quads[i].y0);
}

} // namespace vxgl
