// Inline text tags of the framework's layouts: line breaks, colour names and their reset, and
// pad-button icons drawn inside the text at its scale. The handler runs inside a text conversion.
#pragma once

#include <cstdint>

#include "screenlayout/FontRenderer.h"
#include "screenlayout/TextGenerator.h"
#include "vxgl/dx11/Texture.h"

namespace ambrix {

struct TextColorName {
    char16_t name[3];
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};
inline constexpr int kTextColorCount = 12;
extern const TextColorName kTextColors[kTextColorCount];

enum TextTagKind : uint8_t {
    kTextTagLineBreak = 0,
    kTextTagColor = 1,
    kTextTagColorReset = 2,
    kTextTagIcon = 0xB1,
};

// The inline object of an icon: its texture and the text scale it was laid out at.
struct InlineIcon {
    const vxgl::CDX11Texture* texture;
    float scaleX;
    float scaleY;
};
// The drawer of an inline object in a text, as the font renderer calls it.
using InlineDrawer = vxgl::scl::prvt::FontInlineObjectDrawer;

// The text converter's tag callback: handles one inline tag with its argument; an unknown code,
// colour name or icon number changes nothing. An icon is its object bytes, a zero-size object
// with its drawer, and an advance of the icon's width.
bool handleTextTag(vxgl::scl::CFontRenderCmdGenarateWithFormatting* generator, uint8_t code, const char16_t* argument);
// Records an inline icon at the pen with the text's opacity.
void drawInlineIcon(vxgl::CDX11SynergisticGraphicsContext* context, const void* object, float penX, float penY,
                    const vxgl::S_INT_CLIP_RECT& textRect, const vxgl::scl::prvt::S_INLINE_OBJECT_PARAMS& parameters);

} // namespace ambrix
