// Inline text tag handling.
#include "ambrix/resource/TextTags.h"

#include <cmath>
#include <string>

#include "ambrix/layout/TextImage.h"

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

float iconWidth(const vxgl::CDX11Texture& icon, float scaleX) {
    return float(kFrameworkTextScale) * scaleX * float(icon.getWidth()) / float(icon.getHeight());
}

} // namespace

void formatTextTag(vxgl::TextFormatter& formatter, int32_t kind, const char16_t* text, uint32_t length) {
    switch (kind) {
    case kTextTagColorEnd:
        formatter.colourEnd();
        return;
    case kTextTagColor:
        for (const TextColorName& color : kTextColors) {
            if (length == 2 && text[0] == color.name[0] && text[1] == color.name[1]) {
                formatter.colour(0xFF000000u | uint32_t(color.blue) << 16 | uint32_t(color.green) << 8 | color.red);
                return;
            }
        }
        return;
    case kTextTagText:
        formatter.kind2Text(text, length);
        return;
    case kTextTagIcon: {
        std::string digits;
        for (uint32_t i = 0; i < length && text[i] >= u'0' && text[i] <= u'9' && digits.size() < 9; ++i)
            digits.push_back(char(text[i]));
        if (digits.empty())
            return;
        const vxgl::CDX11Texture* icon = TextImage::get().iconTexture(std::stoi(digits));
        if (icon == nullptr || icon->getHeight() == 0)
            return;
        const InlineIcon object{icon, formatter.scaleX, formatter.scaleY};
        formatter.inlineObject(&object);
        formatter.inlineDrawer(drawInlineIcon);
        formatter.penAdvance(int32_t(iconWidth(*icon, formatter.scaleX)));
        return;
    }
    default:
        return;
    }
}

void drawInlineIcon(void* context, const void* object, float penX, float penY, float alpha) {
    auto* graphics = static_cast<vxgl::CDX11PassContext*>(context);
    const auto* icon = static_cast<const InlineIcon*>(object);
    if (graphics == nullptr || icon == nullptr || icon->texture == nullptr)
        return;
    graphics->setPixelTexture(0, icon->texture);
    const float destination[4] = {penX, penY + kIconTop * icon->scaleY, penX + iconWidth(*icon->texture, icon->scaleX),
                                  penY + kIconBottom * icon->scaleY};
    static constexpr float kSource[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const uint32_t alphaByte = uint32_t(std::lround(std::fmin(std::fmax(alpha, 0.0f), 1.0f) * 255.0f));
    graphics->fillRect(destination, kSource, alphaByte << 24 | 0x00FFFFFFu, 0);
}

} // namespace ambrix
