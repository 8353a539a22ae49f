// The seams through which the layout library's drawing reaches its text subsystem: the text
// converter that lays a text out into glyph commands, and the font renderer that caches glyphs
// and draws text elements and text passes. The display lists, jobs and renderer call these
// operations; the text subsystem derives the working classes from them. The bases do nothing and
// answer failure, so a layout system without a text subsystem draws its sprites and no text.
#pragma once

#include <cstdint>

#include "screenlayout/ArrayEx.h"
#include "screenlayout/QueueStack.h"
#include "screenlayout/TextFormat.h"
#include "vxgl/system/Resource.h"

namespace vxgl {
class CDX11Texture;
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

class CTextConverter : public CResource {
public:
    // Appends the text's glyph commands and chars for a box, writing the format actually used
    // (fitted texts scale it). A null text answers true and generates nothing.
    virtual bool generateRenderCommands(prvt::S_SCL_QUEUE<S_SCL_FONT_RENDER_CMD>* commands,
                                        prvt::S_SCL_ARRAY_EX<char>* chars, S_TEXT_FORMAT* adjusted,
                                        const S_TEXT_FORMAT& format, int32_t boxWidth, int32_t boxHeight) {
        if (adjusted != nullptr)
            *adjusted = format;
        return format.text == nullptr;
    }
};

namespace prvt {

// Kinds of text passes.
enum : int32_t { kTextPassShadow = 1, kTextPassOutline = 2, kTextPassMain = 4 };

class CFontRenderer : public CResource {
public:
    // False when not ready or already begun; holds a reference to the mapper until end.
    virtual bool begin(CFontsetCacheMapper* mapper) { return false; }
    // Caches one text element's glyphs; false when the glyph cache is full.
    virtual bool prepareGlyphs(const S_TEXT_FORMAT& format, const S_SCL_FONT_RENDER_CMD* commands, uint32_t count) {
        return false;
    }
    virtual bool drawTextElement(CFontsetCacheMapper* mapper, const S_TEXT_FORMAT& format,
                                 const S_GLYPH_RECORD& glyphs, int32_t boxWidth, int32_t boxHeight,
                                 const float translation[4], uint32_t blendDescription, float alpha) {
        return false;
    }
    // Draws one pass into target, cleared first (flags 15) when primary is 1.
    virtual bool drawTextPass(int32_t kind, CFontsetCacheMapper* mapper, CDX11Texture* target, uint8_t primary,
                              const S_TEXT_FORMAT& format, const S_GLYPH_RECORD& glyphs) {
        return false;
    }
    virtual void end() {}
    virtual void setMapper(CFontsetCacheMapper* mapper) {}
};

} // namespace prvt
} // namespace vxgl::scl
