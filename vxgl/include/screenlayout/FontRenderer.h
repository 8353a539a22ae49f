// The font renderer through which the layout renderer caches glyphs and draws text elements and
// text passes. The base does nothing and answers failure, so a renderer without a font renderer
// draws its sprites and no text; createFontRenderer makes the working one.
#pragma once

#include <cstdint>

#include "screenlayout/ArrayEx.h"
#include "screenlayout/QueueStack.h"
#include "screenlayout/TextConverter.h"
#include "screenlayout/TextFormat.h"
#include "vxgl/system/Resource.h"

namespace vxgl {
class CDX11GraphicsDevice;
class CDX11Texture;
class CFontsetWriter;
class IMemoryAllocator;
class CFontsetCacheMapper;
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

// The font renderer over a glyph writer: it keeps the glyphs of the texts it is given in the
// mapper's cache cells, refusing a text when they are full. Glyphs are not rasterised into the
// cache or the targets yet: element and pass draws answer success while it is begun and draw
// nothing. One reference; null when the allocator fails.
CFontRenderer* createFontRenderer(CDX11GraphicsDevice* device, CFontsetWriter* writer, IMemoryAllocator* allocator);

} // namespace prvt
} // namespace vxgl::scl
