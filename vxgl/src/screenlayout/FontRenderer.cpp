// The font renderer: font render commands laid out and drawn through the glyph writer.
#include "screenlayout/FontRenderer.h"

#include <cstring>
#include <new>

#include "screenlayout/MemoryAllocatorRes.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/Texture.h"

namespace vxgl::scl::prvt {

namespace {

// Halves round away from zero.
int32_t nearest(float value) { return int32_t(value >= 0.0f ? value + 0.5f : value - 0.5f); }

// Copies the bits rather than converting the number: the word 0x3F800000 becomes 1.0f. Going
// through memcpy avoids the undefined behaviour of reading a uint32_t through a float pointer.
float wordAsFloat(uint32_t word) {
    float value;
    std::memcpy(&value, &word, sizeof(value));
    return value;
}

// Nothing is culled while a pass is laid out.
constexpr S_INT_CLIP_RECT kUnboundedClip{-1073741824, -1073741824, 1073741823, 1073741823};
constexpr int32_t kUnwrappedExtent = 0x7FFFF;
constexpr uint32_t kTextureProgramKind = 3;
constexpr uint32_t kClearAll = 15;

// The eight edge directions; the diagonals are pulled in by 0.7171.
struct S_EDGE_DIRECTION {
    // The factor multiplies the edge width on both axes, and x and y then only choose the sign or
    // drop the axis. A positive y ends up at a smaller y coordinate, because runPass subtracts it.
    float x, y, factor;
};
constexpr S_EDGE_DIRECTION kEdgeDirections[8] = {
    {-1, 0, 1.0f}, {1, 0, 1.0f}, {0, 1, 1.0f}, {0, -1, 1.0f},
    {-1, 1, 0.7171f}, {-1, -1, 0.7171f}, {1, 1, 0.7171f}, {1, -1, 0.7171f},
};

// The high nibble picks the column (0 left, 1 centre, 2 right) and the low nibble the row (0 top,
// 1 centre, 2 bottom), so 0x21 is the middle of the right side. drawText splits the same byte into
// the same nibbles for growSpan, so a change to the encoding has to be made in both places. An
// unlisted value falls back to the centre.
int32_t anchorOf(uint8_t alignment) {
    switch (alignment) {
    case 0x00: return CFontsetWriter::kAnchorTopLeft;
    case 0x01: return CFontsetWriter::kAnchorLeft;
    case 0x02: return CFontsetWriter::kAnchorBottomLeft;
    case 0x10: return CFontsetWriter::kAnchorTop;
    case 0x11: return CFontsetWriter::kAnchorCentre;
    case 0x12: return CFontsetWriter::kAnchorBottom;
    case 0x20: return CFontsetWriter::kAnchorTopRight;
    case 0x21: return CFontsetWriter::kAnchorRight;
    case 0x22: return CFontsetWriter::kAnchorBottomRight;
    default: return CFontsetWriter::kAnchorCentre;
    }
}

// One edge of the text box, grown by the scale about the edge or centre the alignment keeps.
void growSpan(int32_t start, int32_t size, float scale, uint32_t align, int32_t* low, int32_t* high) {
    const float scaled = float(size) * scale;
    float from = float(start);
    if (align == 1)
        from = float(start) + float(size) / 2.0f - scaled / 2.0f;
    else if (align == 2)
        from = float(start) + float(size) - scaled;
    *low = int32_t(from);
    *high = int32_t(from + scaled);
}

} // namespace

// Builds the renderer's own style by value. The array copies take their length from the
// destination, so the source arrays must be at least that long. The enable flags and the edge mode
// are folded to two states: an edge mode of 3 becomes 1.
S_FONT_RENDER_STYLE fontRenderStyleOf(const S_TEXT_STYLE& text) {
    S_FONT_RENDER_STYLE style;
    std::memcpy(style.mainColors, text.colours, sizeof(style.mainColors));
    style.scaleX = text.scaleX;
    style.scaleY = text.scaleY;
    style.spacing = text.charSpacing;
    style.lineSpacing = text.lineSpacing;
    style.fontIndex = text.fontIndex;
    style.paletteIndex = text.paletteIndex;
    style.alignment = text.alignment;
    style.shadow = text.shadowEnabled != 0;
    style.shadowOffsetX = text.shadowOffsetX;
    style.shadowOffsetY = text.shadowOffsetY;
    std::memcpy(style.shadowColors, text.shadowColours, sizeof(style.shadowColors));
    style.edge = text.edgeEnabled != 0;
    style.edgeMode = text.edgeMode != 0 ? 1 : 0;
    style.edgeWidth = text.edgeWidth;
    style.edgeColor = text.edgeColour;
    std::memcpy(style.fades, text.fadeWidths, sizeof(style.fades));
    return style;
}

// The writer is the one argument that gets a reference here; the allocator and context are kept as
// plain pointers and must outlive their use. A null writer is accepted, and the cache and text
// entry points then return false.
CGlyphFontRenderer::CGlyphFontRenderer(IMemoryAllocator* allocator, CDX11SynergisticGraphicsContext* context,
                                       CFontsetWriter* writer)
    : m_allocator(allocator), m_context(context), m_writer(writer) {
    if (m_writer != nullptr)
        m_writer->addRef();
}

CGlyphFontRenderer::~CGlyphFontRenderer() { reset(); }

// endCache comes first because it still needs m_cache to close an open update, and it clears the
// pointer, so the release below applies only to a cache held outside an update. With the writer
// gone the object stays valid but refuses further caching and drawing.
void CGlyphFontRenderer::reset() {
    endCache();
    if (m_cache != nullptr)
        m_cache->release();
    m_cache = nullptr;
    if (m_writer != nullptr)
        m_writer->release();
    m_writer = nullptr;
    m_context = nullptr;
    m_busy = false;
    m_pass = S_PASS{};
    m_userData = nullptr;
    m_positionCount = 0;
}

void CGlyphFontRenderer::destroySelf() {
    // The allocator is copied to a local because the member may not be read once the destructor
    // has run.
    IMemoryAllocator* allocator = m_allocator;
    this->~CGlyphFontRenderer();
    allocator->free(this);
}

// Opens the pre-pass that cacheCommands fills and endCache closes. Only one can be open at a time,
// and the reference is taken after beginUpdate succeeds, so a failed call holds nothing that needs
// releasing.
bool CGlyphFontRenderer::beginCache(CFontsetCacheMapper* cache) {
    if (m_writer == nullptr || m_caching || cache == nullptr)
        return false;
    // A pre-pass whose update did not begin is not left open: the next frame may try again.
    if (!cache->beginUpdate())
        return false;
    cache->addRef();
    m_cache = cache;
    m_caching = true;
    return true;
}

// Walks the commands ahead of drawing and maps each glyph under the font that will be current when
// it is drawn, which is why font changes are followed here as they are in execute. Other commands
// don't affect which glyphs are needed. A false return, from a full cache or a glyph that could
// not be mapped, leaves the update open, so endCache is still required.
bool CGlyphFontRenderer::cacheCommands(const S_FONT_RENDER_STYLE& style, const S_SCL_FONT_RENDER_CMD* commands,
                                       uint32_t count) {
    if (m_writer == nullptr || !m_caching || m_cache == nullptr)
        return false;
    // Each call starts again from the style's font and palette, so a font command in one command
    // list doesn't carry over to the next.
    m_cache->selectFont(style.fontIndex);
    m_cache->selectPalette(style.paletteIndex);
    for (uint32_t i = 0; i < count; ++i) {
        if (m_cache->isFull())
            return false;
        const uint32_t* words = commands[i].words;
        if (words[0] == kFontCmdGlyph) {
            if (m_cache->mapGlyph(char16_t(words[1])) == nullptr)
                return false;
        } else if (words[0] == kFontCmdFont) {
            m_cache->selectFont(words[1] & 0xFFu);
        } else if (words[0] == kFontCmdResetFont) {
            m_cache->selectFont(style.fontIndex);
        }
    }
    return true;
}

void CGlyphFontRenderer::endCache() {
    if (!m_caching)
        return;
    // The update is closed while the reference is still held; releasing first could destroy the
    // mapper before this call. Without an open update the method does nothing, so it can be called
    // repeatedly.
    m_cache->endUpdate();
    m_caching = false;
    m_cache->release();
    m_cache = nullptr;
}

// Begins and ends the writer on this cache with no glyphs in between. The result tells only
// whether there is a writer, not whether begin succeeded.
bool CGlyphFontRenderer::bindCache(CFontsetCacheMapper* cache) {
    if (m_writer == nullptr)
        return false;
    if (m_writer->begin(cache, false))
        m_writer->end();
    return true;
}

// Shared setup for both kinds of drawing. A true return must be matched by finishText, which drops
// the cache reference taken here; a false return has taken nothing. An open pre-pass is refused
// because it uses the same m_cache pointer, and overwriting that would lose its reference.
bool CGlyphFontRenderer::startText(CFontsetCacheMapper* cache, const S_FONT_RENDER_STYLE& style,
                                   const S_SCL_FONT_RENDER_CMD* commands, uint32_t count) {
    if (m_writer == nullptr || m_context == nullptr || cache == nullptr || m_caching)
        return false;
    m_pass = S_PASS{};
    m_busy = true;
    // The pass keeps the addresses of the style and commands, not copies, so the caller's objects
    // must live until the last pass has run.
    m_pass.style = &style;
    m_pass.commands = commands;
    m_pass.count = count;
    m_pass.userData = m_userData;
    cache->addRef();
    m_cache = cache;
    const CFontset* fontset = cache->getFontset();
    if (const uint8_t* table = fontset != nullptr ? fontset->getFontTable(style.fontIndex) : nullptr) {
        const uint8_t* glyph = fontsetGlyph(table, kReferenceGlyph);
        // The reference glyph's first two bytes are its width and height. The scaled height is
        // what inline objects are later aligned against.
        m_pass.glyphWidth = float(glyph[0]) * style.scaleX;
        m_pass.glyphHeight = float(glyph[1]) * style.scaleY;
    }
    m_pass.layoutClip = kUnboundedClip;
    return true;
}

// The cache reference is dropped whatever the result, but the busy flag is cleared only for a true
// one.
void CGlyphFontRenderer::finishText(bool result) {
    if (result)
        m_busy = false;
    if (m_cache != nullptr)
        m_cache->release();
    m_cache = nullptr;
}

bool CGlyphFontRenderer::drawText(uint32_t passes, CFontsetCacheMapper* cache, const S_FONT_RENDER_STYLE& style,
                                  const S_SCL_FONT_RENDER_CMD* commands, uint32_t count, int32_t width,
                                  int32_t height, int32_t x, int32_t y, float scaleX, float scaleY, int32_t userValue,
                                  float opacity) {
    if (!startText(cache, style, commands, count))
        return false;
    S_INT_CLIP_RECT& rect = m_pass.textRect;
    // Only the clip box is resized here. The position stays unscaled in the pass, and the writer
    // receives the scale together with the anchor at draw time, so box and glyphs grow about the
    // same side.
    growSpan(x, width, scaleX, style.alignment >> 4, &rect.x0, &rect.x1);
    growSpan(y, height, scaleY, style.alignment & 0x0F, &rect.y0, &rect.y1);
    m_pass.x = x;
    m_pass.y = y;
    m_pass.scaleX = scaleX;
    m_pass.scaleY = scaleY;
    m_pass.userValue = userValue;
    m_pass.opacity = opacity;
    m_pass.screen = true;
    bool result = true;
    // A pass runs only if the style enables it and the caller asks for its bit; the main pass
    // needs just the bit. The order matters for overlap: shadow first, outline over it, main text
    // last.
    if (style.shadow && (passes & kTextPassShadow) != 0)
        result = runPass(kTextPassShadow);
    if (result && style.edge && (passes & kTextPassOutline) != 0)
        result = runPass(kTextPassOutline);
    if (result && (passes & kTextPassMain) != 0)
        result = runPass(kTextPassMain);
    finishText(result);
    return result;
}

bool CGlyphFontRenderer::drawTextToTexture(uint32_t passes, CFontsetCacheMapper* cache, CDX11Texture* target,
                                           bool clear, const S_FONT_RENDER_STYLE& style,
                                           const S_SCL_FONT_RENDER_CMD* commands, uint32_t count) {
    // The surface is checked before startText, so a missing target returns without a cache
    // reference to give back. startText in turn rejects a null context before it is used below.
    CDX11Surface* surface = target != nullptr ? target->getSurface(0) : nullptr;
    if (surface == nullptr || !startText(cache, style, commands, count))
        return false;
    m_pass.screen = false;
    // On a texture the layout is clipped to the texture itself, replacing the unbounded clip from
    // startText. A 256 by 64 target gives 0, 0, 256, 64 for both the layout clip and the text box.
    m_pass.layoutClip = S_INT_CLIP_RECT{0, 0, int32_t(target->getWidth()), int32_t(target->getHeight())};
    m_pass.textRect = m_pass.layoutClip;
    bool result = false;
    // Any clear is requested once, with the push, so passes drawn in the same call add to one
    // another. If the push fails nothing is drawn and there is nothing to pop; otherwise state and
    // target are popped in the reverse order of their pushes.
    if (m_context->pushColorTargets(&surface, 1, true, clear ? kClearAll : 0, 0)) {
        m_context->pushRenderState();
        result = true;
        if (style.shadow && (passes & kTextPassShadow) != 0)
            result = runPass(kTextPassShadow);
        if (result && style.edge && (passes & kTextPassOutline) != 0)
            result = runPass(kTextPassOutline);
        if (result && (passes & kTextPassMain) != 0)
            result = runPass(kTextPassMain);
        m_context->popRenderState();
        m_context->popRenderTargets(1);
    }
    finishText(true);
    return result;
}

bool CGlyphFontRenderer::drawTextElement(CFontsetCacheMapper* mapper, const S_TEXT_STYLE& format,
                                         const S_GLYPH_RECORD& glyphs, int32_t boxWidth, int32_t boxHeight,
                                         const float translation[4], uint32_t, float alpha) {
    const S_FONT_RENDER_STYLE style = fontRenderStyleOf(format);
    // This has to be set before drawText, because startText copies it into the pass, where it
    // becomes the base for user-data offsets. It is cleared afterwards so that a later direct draw
    // doesn't pick up this element's characters.
    m_userData = reinterpret_cast<const uint8_t*>(glyphs.chars);
    // The translation is truncated to whole units, so 10.9 draws at 10, and only its first two
    // components are used.
    const bool drawn = drawText(kTextPassShadow | kTextPassOutline | kTextPassMain, mapper, style, glyphs.commands,
                                glyphs.commandCount, boxWidth, boxHeight, int32_t(translation[0]),
                                int32_t(translation[1]), 1.0f, 1.0f, 0, alpha);
    m_userData = nullptr;
    return drawn;
}

bool CGlyphFontRenderer::drawTextPass(int32_t kind, CFontsetCacheMapper* mapper, CDX11Texture* target,
                                      uint8_t primary, const S_TEXT_STYLE& format,
                                      const S_GLYPH_RECORD& glyphs) {
    const S_FONT_RENDER_STYLE style = fontRenderStyleOf(format);
    m_userData = reinterpret_cast<const uint8_t*>(glyphs.chars);
    // The kind serves directly as the pass mask, and the target is cleared only when primary is
    // exactly 1.
    const bool drawn = drawTextToTexture(uint32_t(kind), mapper, target, primary == 1, style, glyphs.commands,
                                         glyphs.commandCount);
    m_userData = nullptr;
    return drawn;
}

// Scales only the top byte and leaves the other three alone: 0x80FF0000 at opacity 0.5 has alpha
// 128, which becomes 64, giving 0x40FF0000. Fractions are cut off, so 255 at 0.5 gives 127. It
// relies on an opacity between 0 and 1, since the mask does not clamp.
uint32_t CGlyphFontRenderer::withOpacity(uint32_t color) const {
    const uint32_t alpha = uint32_t(float(color >> 24) * m_pass.opacity);
    return (color & 0x00FFFFFFu) | (alpha & 0xFFu) << 24;
}

void CGlyphFontRenderer::setPassColors(const uint32_t colors[4]) {
    m_writer->setColors(colors[0], colors[1], colors[2], colors[3]);
}

bool CGlyphFontRenderer::runPass(int32_t kind) {
    // Into a texture every pass draws with the plain texture program. Inline objects (pad-button
    // icons) are drawn while the commands are laid out, so their state is set before the layout
    // rather than inherited from whatever an earlier draw left behind: the texture program with
    // blending on, so an icon's edges blend into the cleared texture. The glyphs then replace.
    if (!m_pass.screen) {
        m_context->setShaderProgram(kTextureProgramKind, nullptr);
        m_context->setBlendEnable(0, true);
        m_context->setAlphaTestEnable(false);
    }
    // When the writer doesn't begin, the pass draws nothing but still counts as successful, so the
    // passes after it go ahead.
    if (!layOut(kind))
        return true;
    const S_FONT_RENDER_STYLE& style = *m_pass.style;
    // The text box becomes the clip only after layout. On screen the quads were laid out
    // unbounded, because their final place depends on the anchor, scale and offset that are
    // applied in draw.
    m_writer->setClip(m_pass.textRect, true);
    m_writer->setFades(style.fades[0], style.fades[1], style.fades[2], style.fades[3]);
    const int32_t anchor = anchorOf(style.alignment);
    // Read after layout, when the quads exist. Each draw covers the whole range from 0, so an
    // outline reuses one layout for all its copies.
    const uint32_t quads = m_writer->getQuadCount();
    const auto drawAt = [&](int32_t x, int32_t y) {
        m_writer->draw(m_context, 0, quads, x, y, m_pass.scaleX, m_pass.scaleY, anchor);
    };
    if (!m_pass.screen) {
        // Into a texture every pass lands unmoved; composition offsets them later.
        m_context->setBlendEnable(0, false);
        drawAt(m_pass.x, m_pass.y);
        return true;
    }
    if (kind == kTextPassShadow) {
        // The offset follows the text scale before rounding: an offset of 3 at scale 1.5 is 4.5
        // and moves the shadow by 5, while -3 moves it by -5.
        drawAt(m_pass.x + nearest(style.shadowOffsetX * style.scaleX),
               m_pass.y + nearest(style.shadowOffsetY * style.scaleY));
    } else if (kind == kTextPassOutline) {
        // On screen an edge mode other than 0 draws no copies here and still reports success. The
        // texture path has already returned by this point, so it draws its outline in either mode.
        if (style.edgeMode != 0)
            return true;
        for (const S_EDGE_DIRECTION& direction : kEdgeDirections) {
            // With an edge width of 2 and scale 1, the straight copies move by 2, and the diagonal
            // ones by 1.4342, which rounds to 1 on each axis.
            const float extent = direction.factor * style.edgeWidth;
            drawAt(m_pass.x + nearest(extent * style.scaleX * direction.x),
                   m_pass.y - nearest(extent * style.scaleY * direction.y));
        }
    } else {
        drawAt(m_pass.x, m_pass.y);
    }
    return true;
}

// Replays the command list for one kind of pass. Colours, enable flags, object data and the
// position stack all start afresh, so nothing left by one pass reaches the next, while the
// commands that move the pen give the same positions each time.
bool CGlyphFontRenderer::layOut(int32_t kind) {
    const S_FONT_RENDER_STYLE& style = *m_pass.style;
    float referenceHeight = 0.0f;
    if (const uint8_t* table = m_cache->getFontset()->getFontTable(style.fontIndex))
        referenceHeight = float(fontsetGlyph(table, kReferenceGlyph)[1]);
    // A reference height of 24 at scale 1.5 with line spacing 4 gives 40, and the layout below
    // then receives 36, the height without the spacing. The cast keeps the low 16 bits. The height
    // comes from the style's font and is not recomputed when a command changes fonts.
    const int32_t lineHeight = uint16_t(int32_t(referenceHeight * style.scaleY + float(style.lineSpacing)));
    m_positionCount = 0;
    m_writer->setScale(style.scaleX, style.scaleY);
    if (!m_writer->begin(m_cache, false))
        return false;
    m_writer->setClip(m_pass.layoutClip, false);
    m_writer->setFont(style.fontIndex);
    m_writer->setPalette(style.paletteIndex);
    uint32_t colors[4];
    for (int corner = 0; corner < 4; ++corner) {
        const uint32_t color = kind == kTextPassShadow    ? style.shadowColors[corner]
                               : kind == kTextPassOutline ? style.edgeColor
                                                          : style.mainColors[corner];
        colors[corner] = withOpacity(color);
    }
    setPassColors(colors);
    m_writer->setLayout(0, 0, 0, lineHeight - style.lineSpacing, kUnwrappedExtent, lineHeight);
    bool shadowOn = style.shadow, edgeOn = style.edge;
    uint64_t objectData = 0;
    for (uint32_t i = 0; i < m_pass.count; ++i)
        execute(m_pass.commands[i], kind, colors, shadowOn, edgeOn, objectData);
    m_writer->end();
    return true;
}

// Commands that move the pen or change the font act in every pass, so shadow, outline and main
// glyphs stay aligned. Colour and enable commands act only in the pass they belong to. The
// reference arguments and the colour array carry state from one command to the next within a
// layout.
void CGlyphFontRenderer::execute(const S_SCL_FONT_RENDER_CMD& command, int32_t kind, uint32_t colors[4],
                                 bool& shadowOn, bool& edgeOn, uint64_t& objectData) {
    const S_FONT_RENDER_STYLE& style = *m_pass.style;
    const uint32_t* words = command.words;
    const bool shadowPass = kind == kTextPassShadow, edgePass = kind == kTextPassOutline;
    const bool mainPass = kind == kTextPassMain;
    // Stores the colour in the shared array as well as in the writer, because the hidden-glyph and
    // inline-object cases restore from that array. Opacity is applied here, so stored colours
    // already include it.
    const auto setAll = [&](uint32_t color) {
        for (int corner = 0; corner < 4; ++corner)
            colors[corner] = withOpacity(color);
        setPassColors(colors);
    };
    const auto setFrom = [&](const uint32_t source[4]) {
        for (int corner = 0; corner < 4; ++corner)
            colors[corner] = withOpacity(source[corner]);
        setPassColors(colors);
    };
    switch (words[0]) {
    case kFontCmdGlyph: {
        const bool hidden = (shadowPass && !shadowOn) || (edgePass && !edgeOn);
        // A switched-off glyph is written fully transparent instead of being skipped, so the pen
        // still advances and the following glyphs keep their places.
        if (hidden)
            m_writer->setColors(0, 0, 0, 0);
        CFontsetCacheMapper* cache = m_writer->getAttachedCache();
        m_writer->writeChar(cache != nullptr ? cache->getFontTable() : nullptr, char16_t(words[1]));
        if (hidden)
            setPassColors(colors);
        m_writer->setPen(m_writer->getPenX() + style.spacing, m_writer->getPenY());
        break;
    }
    case kFontCmdAdvance:
        // The distance is an unsigned 16-bit value, so this command can only move the pen forward:
        // 0xFFFF means 65535, not -1.
        m_writer->setPen(m_writer->getPenX() + int32_t(words[1] & 0xFFFFu), m_writer->getPenY());
        break;
    case kFontCmdSetPosition:
        // The low byte of word 3 enables x and the next byte enables y; an axis that isn't enabled
        // keeps the current pen. Coordinates arrive as float bits and are truncated, so 12.9
        // becomes 12.
        m_writer->setPen((words[3] & 0xFFu) != 0 ? int32_t(wordAsFloat(words[1])) : m_writer->getPenX(),
                         (words[3] & 0xFF00u) != 0 ? int32_t(wordAsFloat(words[2])) : m_writer->getPenY());
        break;
    case kFontCmdPushPosition:
        // Beyond the stack's depth a push is dropped.
        if (m_positionCount < kPositionStackDepth) {
            float* entry = m_positions[m_positionCount++];
            // A non-zero flag byte saves the current pen coordinate and a zero one saves the value
            // in the command, whereas in the set-position command a non-zero flag selects the
            // command's value.
            entry[0] = (words[3] & 0xFFu) != 0 ? float(m_writer->getPenX()) : wordAsFloat(words[1]);
            entry[1] = (words[3] & 0xFF00u) != 0 ? float(m_writer->getPenY()) : wordAsFloat(words[2]);
        }
        break;
    case kFontCmdPopPosition:
        // Popping an empty stack keeps the pen where it is.
        if (m_positionCount > 0) {
            const float* entry = m_positions[--m_positionCount];
            m_writer->setPen(int32_t(entry[0]), int32_t(entry[1]));
        }
        break;
    case kFontCmdColor:
        if (mainPass)
            setAll(words[1]);
        break;
    case kFontCmdResetColor:
        if (mainPass)
            setFrom(style.mainColors);
        break;
    case kFontCmdUserPointer:
        // The 64-bit value is split with the low word first: words 0x10 and 0x1 give 0x100000010.
        // It stays in force for later objects until another user-data command replaces it.
        if (mainPass)
            objectData = uint64_t(words[1]) | uint64_t(words[2]) << 32;
        break;
    case kFontCmdUserData:
        // Here the word is a byte offset from the pass's user data, which for text elements is the
        // start of their characters.
        if (mainPass)
            objectData = reinterpret_cast<uint64_t>(m_pass.userData) + words[1];
        break;
    case kFontCmdObject: {
        const int32_t width = int32_t(words[3] & 0xFFFFu);
        if (mainPass) {
            const int32_t height = int32_t(words[3] >> 16);
            // Raises the object relative to the pen, since the shift is subtracted from y. With an
            // object height of 40 and a glyph height of 20, mode 1 gives 10 and mode 2 gives 20.
            // Other modes, or a height of 0, leave it at the pen.
            float shift = 0.0f;
            if (height != 0 && words[4] == 1)
                shift = (float(height) - m_pass.glyphHeight) / 2.0f;
            else if (height != 0 && words[4] == 2)
                shift = float(height) - m_pass.glyphHeight;
            const auto drawer = reinterpret_cast<FontInlineObjectDrawer>(uint64_t(words[1]) | uint64_t(words[2]) << 32);
            // A null drawer draws nothing, but the width is still added to the pen below.
            if (drawer != nullptr) {
                // The writer carries the object colours only while the drawer runs; the text
                // colours are put back right after the call, or the following glyphs would take
                // the object's colours.
                m_writer->setColors(m_pass.objectColors[0], m_pass.objectColors[1], m_pass.objectColors[2],
                                    m_pass.objectColors[3]);
                S_INLINE_OBJECT_PARAMS parameters{uint8_t(m_pass.screen ? 1 : 0), m_pass.userValue, m_pass.opacity,
                                                  {style.fades[0], style.fades[1], style.fades[2], style.fades[3]}};
                drawer(m_context, reinterpret_cast<const void*>(objectData), float(m_pass.x + m_writer->getPenX()),
                       float(m_pass.y + m_writer->getPenY()) - shift, m_pass.textRect, parameters);
                setPassColors(colors);
            }
        }
        // This is outside the main-pass check on purpose: shadow and outline passes draw no object
        // but must leave the same gap for it.
        m_writer->setPen(m_writer->getPenX() + width, m_writer->getPenY());
        break;
    }
    case kFontCmdEdgeColor:
        if (edgePass)
            setAll(words[1]);
        break;
    case kFontCmdShadowColor:
        if (shadowPass)
            setAll(words[1]);
        break;
    case kFontCmdResetShadowColor:
        if (shadowPass)
            setFrom(style.shadowColors);
        break;
    case kFontCmdResetEdgeColor:
        if (edgePass)
            setAll(style.edgeColor);
        break;
    case kFontCmdEdgeEnable:
        // The flag takes effect from the next glyph on, and hides glyphs without changing the
        // colour array.
        if (edgePass)
            edgeOn = (words[1] & 0xFFu) != 0;
        break;
    case kFontCmdShadowEnable:
        if (shadowPass)
            shadowOn = (words[1] & 0xFFu) != 0;
        break;
    case kFontCmdFont:
        m_writer->setFont(words[1] & 0xFFu);
        break;
    case kFontCmdResetFont:
        m_writer->setFont(style.fontIndex);
        break;
    default:
        break; // line feeds and block marks change nothing here
    }
}

// Returns null when there is no allocator or the allocation fails. The object is built in the
// allocator's memory, so it has to be destroyed through destroySelf, which returns that memory to
// the same allocator, and not with delete. A reference is added for the caller before the pointer
// is handed out.
CGlyphFontRenderer* createFontRenderer(CDX11SynergisticGraphicsContext* context, CFontsetWriter* writer,
                                       IMemoryAllocator* allocator) {
    if (allocator == nullptr)
        return nullptr;
    void* memory =
        allocator->allocateAlignedZero(sizeof(CGlyphFontRenderer), alignof(CGlyphFontRenderer), layoutAllocTag());
    if (memory == nullptr)
        return nullptr;
    auto* renderer = new (memory) CGlyphFontRenderer(allocator, context, writer);
    renderer->addRef();
    return renderer;
}

} // namespace vxgl::scl::prvt
