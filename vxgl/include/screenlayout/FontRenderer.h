// The font renderer through which the layout renderer caches glyphs and draws text elements and
// text passes. The base does nothing and answers failure, so a renderer without a font renderer
// draws its sprites and no text; createFontRenderer makes the working one, which runs a text's
// font render commands through the glyph writer in up to three passes (shadow, edge, main).
#pragma once

#include <cstdint>

#include "screenlayout/ArrayEx.h"
#include "screenlayout/Fontset.h"
#include "screenlayout/QueueStack.h"
#include "screenlayout/TextConverter.h"
#include "screenlayout/TextFormat.h"
#include "vxgl/system/Resource.h"

namespace vxgl {
class CDX11GraphicsDevice;
class CDX11SynergisticGraphicsContext;
class CDX11Texture;
class IMemoryAllocator;
} // namespace vxgl

namespace vxgl::scl {

// The glyphs of one laid-out text.
struct S_GLYPH_RECORD {
    const S_SCL_FONT_RENDER_CMD* commands = nullptr;
    uint32_t commandCount = 0;
    const char* chars = nullptr;
    uint32_t charCount = 0;
};

namespace prvt {

// Kinds of text passes.
enum : int32_t { kTextPassShadow = 1, kTextPassOutline = 2, kTextPassMain = 4 };

class CFontRenderer : public CResource {
public:
    // False when not ready or already begun; holds a reference to the mapper until end.
    virtual bool begin(CFontsetCacheMapper* mapper) { return false; }
    // Caches one text element's glyphs; false when the glyph cache is full.
    virtual bool prepareGlyphs(const S_TEXT_STYLE& format, const S_SCL_FONT_RENDER_CMD* commands, uint32_t count) {
        return false;
    }
    virtual bool drawTextElement(CFontsetCacheMapper* mapper, const S_TEXT_STYLE& format,
                                 const S_GLYPH_RECORD& glyphs, int32_t boxWidth, int32_t boxHeight,
                                 const float translation[4], uint32_t blendDescription, float alpha) {
        return false;
    }
    // Draws one pass into target, cleared first (flags 15) when primary is 1.
    virtual bool drawTextPass(int32_t kind, CFontsetCacheMapper* mapper, CDX11Texture* target, uint8_t primary,
                              const S_TEXT_STYLE& format, const S_GLYPH_RECORD& glyphs) {
        return false;
    }
    virtual void end() {}
    virtual void setMapper(CFontsetCacheMapper* mapper) {}
};

// What a text pass reads of a text's style.
struct S_FONT_RENDER_STYLE {
    uint32_t mainColors[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    int16_t spacing = 0;
    int16_t lineSpacing = 0;
    uint8_t fontIndex = 0;
    uint8_t paletteIndex = 0;
    // High nibble horizontal (0 left, 1 centre, 2 right), low nibble vertical.
    uint8_t alignment = 0x11;
    bool shadow = false;
    float shadowOffsetX = 0.0f;
    float shadowOffsetY = 0.0f;
    uint32_t shadowColors[4] = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
    bool edge = false;
    // 0: the edge pass draws the eight-direction outline; others: it draws nothing.
    uint8_t edgeMode = 0;
    // Kept fractional: the eight offsets round the scaled width, not a truncated one.
    float edgeWidth = 0.0f;
    uint32_t edgeColor = 0xFF000000u;
    uint8_t fades[4] = {}; // left, top, right, bottom
};
// What the passes read of a converted text's style.
S_FONT_RENDER_STYLE fontRenderStyleOf(const S_TEXT_STYLE& text);

// What an inline object's drawer is told besides its position.
struct S_INLINE_OBJECT_PARAMS {
    uint8_t screen; // 1 drawn to the screen, 0 into a texture
    int32_t userValue;
    float opacity;
    uint8_t fades[4];
};
// The drawer an inline-object command names: the recording context, the object's data (commands
// 8 and 9), the pen position, the text rectangle and the parameters.
using FontInlineObjectDrawer = void (*)(CDX11SynergisticGraphicsContext* context, const void* data, float x, float y,
                                        const S_INT_CLIP_RECT& textRect, const S_INLINE_OBJECT_PARAMS& parameters);

// The working font renderer. A cache pre-pass (beginCache, cacheCommands for every text,
// endCache) packs the frame's glyphs; drawing then only looks them up. Each pass lays the text out
// again through the writer with its own colours and draws the writer's quads: the shadow once at
// the shadow offset, the edge eight times around the text, the main pass once.
class CGlyphFontRenderer final : public CFontRenderer {
public:
    static constexpr uint32_t kPositionStackDepth = 128;
    static constexpr char16_t kReferenceGlyph = 0x3042;

    CGlyphFontRenderer(IMemoryAllocator* allocator, CDX11SynergisticGraphicsContext* context, CFontsetWriter* writer);
    ~CGlyphFontRenderer() override;
    void destroySelf() override;

    bool hasWriter() const { return m_writer != nullptr; }
    // Opens a pre-pass: begins the cache's update. False without a writer, while a pre-pass is open
    // or when the update cannot begin (the pre-pass is then not open).
    bool beginCache(CFontsetCacheMapper* cache);
    // Adds every glyph of the commands in the style's font and palette; false at the first command
    // met with the cache full, or at a glyph that cannot be added.
    bool cacheCommands(const S_FONT_RENDER_STYLE& style, const S_SCL_FONT_RENDER_CMD* commands, uint32_t count);
    void endCache();
    // Makes the cache the writer's drawing cache.
    bool bindCache(CFontsetCacheMapper* cache);
    // Ends an open pre-pass, drops the cache and writer references and returns every field to its
    // initial value; the renderer then draws nothing until it is made anew.
    void reset();

    // Draws the passes asked for (bits: 1 shadow, 2 edge, 4 main) at (x, y) into the box of the
    // given size grown by the scales about the alignment's edge. False when a pass failed.
    bool drawText(uint32_t passes, CFontsetCacheMapper* cache, const S_FONT_RENDER_STYLE& style,
                  const S_SCL_FONT_RENDER_CMD* commands, uint32_t count, int32_t width, int32_t height, int32_t x,
                  int32_t y, float scaleX, float scaleY, int32_t userValue, float opacity);
    // Draws the passes into the target, each at the origin, cleared first when clear is set, with
    // the target and the render state pushed around them.
    bool drawTextToTexture(uint32_t passes, CFontsetCacheMapper* cache, CDX11Texture* target, bool clear,
                           const S_FONT_RENDER_STYLE& style, const S_SCL_FONT_RENDER_CMD* commands, uint32_t count);

    // The layout renderer's seam.
    bool begin(CFontsetCacheMapper* mapper) override { return beginCache(mapper); }
    bool prepareGlyphs(const S_TEXT_STYLE& format, const S_SCL_FONT_RENDER_CMD* commands,
                       uint32_t count) override {
        return cacheCommands(fontRenderStyleOf(format), commands, count);
    }
    bool drawTextElement(CFontsetCacheMapper* mapper, const S_TEXT_STYLE& format, const S_GLYPH_RECORD& glyphs,
                         int32_t boxWidth, int32_t boxHeight, const float translation[4], uint32_t blendDescription,
                         float alpha) override;
    bool drawTextPass(int32_t kind, CFontsetCacheMapper* mapper, CDX11Texture* target, uint8_t primary,
                      const S_TEXT_STYLE& format, const S_GLYPH_RECORD& glyphs) override;
    void end() override { endCache(); }
    // A new default mapper (installation or a font-system reset) becomes the writer's drawing cache.
    void setMapper(CFontsetCacheMapper* mapper) override {
        if (mapper != nullptr)
            (void)bindCache(mapper);
    }

private:
    struct S_PASS {
        int32_t kind = 0;
        const S_FONT_RENDER_STYLE* style = nullptr;
        const S_SCL_FONT_RENDER_CMD* commands = nullptr;
        uint32_t count = 0;
        const uint8_t* userData = nullptr;
        uint32_t objectColors[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
        S_INT_CLIP_RECT layoutClip{};
        S_INT_CLIP_RECT textRect{};
        float glyphWidth = 0.0f;
        float glyphHeight = 0.0f;
        int32_t x = 0;
        int32_t y = 0;
        float scaleX = 1.0f;
        float scaleY = 1.0f;
        bool screen = true;
        int32_t userValue = 0;
        float opacity = 1.0f;
    };

    bool startText(CFontsetCacheMapper* cache, const S_FONT_RENDER_STYLE& style, const S_SCL_FONT_RENDER_CMD* commands,
                   uint32_t count);
    void finishText(bool result);
    bool runPass(int32_t kind);
    // False when the writer could not begin: nothing was laid out.
    bool layOut(int32_t kind);
    void execute(const S_SCL_FONT_RENDER_CMD& command, int32_t kind, uint32_t colors[4], bool& shadowOn,
                 bool& edgeOn, uint64_t& objectData);
    void setPassColors(const uint32_t colors[4]);
    uint32_t withOpacity(uint32_t color) const;

    IMemoryAllocator* m_allocator;
    CDX11SynergisticGraphicsContext* m_context;
    CFontsetWriter* m_writer;
    CFontsetCacheMapper* m_cache = nullptr;
    bool m_caching = false;
    bool m_busy = false;
    S_PASS m_pass;
    // The user data of the text drawTextElement hands over (its chars).
    const uint8_t* m_userData = nullptr;
    float m_positions[kPositionStackDepth][2] = {};
    uint32_t m_positionCount = 0;
};

// One reference; null when the allocator fails. context may be null when the renderer only caches
// (text is then not drawn).
CGlyphFontRenderer* createFontRenderer(CDX11SynergisticGraphicsContext* context, CFontsetWriter* writer,
                                       IMemoryAllocator* allocator);

} // namespace prvt
} // namespace vxgl::scl
