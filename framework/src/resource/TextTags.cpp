// Inline text tag handling.
#include "ambrix/resource/TextTags.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "ambrix/layout/TextImage.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"

namespace ambrix {

const TextColorName kTextColors[kTextColorCount] = {
    {u"WH", 255, 255, 255}, {u"BK", 0, 0, 0},     {u"RE", 200, 0, 0},     {u"GR", 0, 170, 0},
    {u"BL", 80, 80, 240},   {u"R1", 255, 80, 80}, {u"G1", 10, 240, 0},    {u"P1", 240, 70, 130},
    {u"YL", 255, 255, 0},   {u"EG", 30, 255, 30}, {u"BR", 247, 244, 203}, {u"GY", 127, 127, 127},
};

namespace {

// Icon rectangle: from 3 to 60 pixels below the pen at scale 1.
constexpr float kIconTop = 3.0f;
constexpr float kIconBottom = 60.0f;
// The 2D program that draws a texture modulated by the vertex colour.
constexpr uint32_t kIconProgramKind = 3;

float iconWidth(const vxgl::CDX11Texture& icon, float scaleX) {
    return float(kFrameworkTextScale) * scaleX * float(icon.getWidth()) / float(icon.getHeight());
}

} // namespace

bool handleTextTag(vxgl::scl::CFontRenderCmdGenarateWithFormatting* generator, uint8_t code, const char16_t* argument) {
    const std::u16string_view text(argument != nullptr ? argument : u"");
    switch (code) {
    case kTextTagLineBreak:
        return generator->newLine();
    case kTextTagColor:
        for (const TextColorName& color : kTextColors) {
            if (text == std::u16string_view(color.name, 2))
                return generator->setColor(0xFF000000u | uint32_t(color.blue) << 16 | uint32_t(color.green) << 8 |
                                           color.red);
        }
        return false;
    case kTextTagColorReset:
        return generator->resetColor();
    case kTextTagIcon: {
        std::string digits;
        for (size_t i = 0; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && digits.size() < 9; ++i)
            digits.push_back(char(text[i]));
        if (digits.empty())
            return false;
        const TextImage* image = getTextImage();
        const vxgl::CDX11Texture* icon = image != nullptr ? image->getIconTexture(std::stoi(digits)) : nullptr;
        if (icon == nullptr || icon->getHeight() == 0)
            return false;
        const float scaleX = generator->getFormat().scaleX;
        const InlineIcon object{icon, scaleX, generator->getFormat().scaleY};
        const InlineDrawer drawer = drawInlineIcon;
        return generator->setUserData(&object, sizeof(object)) &&
               generator->addObjectCallback(reinterpret_cast<uint64_t>(drawer), 0) &&
               generator->addAdvance(int32_t(iconWidth(*icon, scaleX)));
    }
    default:
        return false;
    }
}

void drawInlineIcon(vxgl::CDX11SynergisticGraphicsContext* graphics, const void* object, float penX, float penY,
                    const vxgl::S_INT_CLIP_RECT&, const vxgl::scl::prvt::S_INLINE_OBJECT_PARAMS& parameters) {
    const auto* icon = static_cast<const InlineIcon*>(object);
    if (graphics == nullptr || icon == nullptr || icon->texture == nullptr)
        return;
    // The icon is a picture, not glyph coverage: it draws with the plain texture program, blended
    // over what is under it (with the caller's blend mode, as the text around it) and without the
    // alpha test, whatever the text being laid out had set. The glyphs are drawn after the layout
    // with the caller's program, so what the icon changed goes back afterwards.
    const vxgl::CDX11SynergisticGraphicsContext::S_RECORD_CACHE& cache = graphics->getRecordCache();
    const uint32_t savedKind = cache.pixelKind2D;
    const uint64_t savedProgram = cache.pixelProgram2D;
    const bool savedBlend = cache.blendEnable[0];
    const bool savedAlphaTest = cache.alphaTest;
    graphics->setShaderProgram(kIconProgramKind, nullptr);
    graphics->setBlendEnable(0, true);
    graphics->setAlphaTestEnable(false);
    const float alpha = parameters.opacity;
    graphics->setPixelTexture(0, &icon->texture->getData());
    const float destination[4] = {penX, penY + kIconTop * icon->scaleY, penX + iconWidth(*icon->texture, icon->scaleX),
                                  penY + kIconBottom * icon->scaleY};
    static constexpr float kSource[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const uint32_t alphaByte = uint32_t(std::lround(std::fmin(std::fmax(alpha, 0.0f), 1.0f) * 255.0f));
    graphics->fillRect(destination, kSource, alphaByte << 24 | 0x00FFFFFFu, 0.0f);
    graphics->setShaderProgram(savedKind, reinterpret_cast<const void*>(static_cast<uintptr_t>(savedProgram)));
    graphics->setBlendEnable(0, savedBlend);
    graphics->setAlphaTestEnable(savedAlphaTest);
}

} // namespace ambrix
