// Inline text tags of the framework's layouts: colour names, pass-through text, and pad-button
// icons drawn inside the text at its scale.
#pragma once

#include <cstdint>

#include "screenlayout/TextFormatter.h"
#include "vxgl/graphics/PassContext.h"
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

enum TextTagKind : int32_t {
    kTextTagColorEnd = 0,
    kTextTagColor = 1,
    kTextTagText = 2,
    kTextTagIcon = 0xB1,
};

// The inline object of an icon: its texture and the text scale it was laid out at.
struct InlineIcon {
    const vxgl::CDX11Texture* texture;
    float scaleX;
    float scaleY;
};
static_assert(sizeof(InlineIcon) == vxgl::TextFormatter::kInlineObjectBytes);

// Handles one inline tag of the given kind; an unknown colour name or icon number changes nothing.
void formatTextTag(vxgl::TextFormatter& formatter, int32_t kind, const char16_t* text, uint32_t length);
// Draws an inline icon (context: the recording graphics context) at the pen with the text's alpha.
void drawInlineIcon(void* context, const void* object, float penX, float penY, float alpha);

} // namespace ambrix
