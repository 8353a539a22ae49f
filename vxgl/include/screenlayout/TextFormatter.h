// The text formatter's commands that inline tag handlers call: end of colour, colour, kind-2
// text, inline objects with their drawer, pen advance. The formatter itself belongs to the layout
// library's text subsystem; here it keeps what it was told so callers can be checked.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vxgl {

class TextFormatter;
// Draws an inline object at the pen position with the text's alpha.
using InlineDrawer = void (*)(void* context, const void* object, float penX, float penY, float alpha);

class TextFormatter {
public:
    static constexpr size_t kInlineObjectBytes = 16;

    void colourEnd() { commands.push_back("colourEnd"); }
    // 0xAABBGGRR.
    void colour(uint32_t abgr) {
        commands.push_back("colour");
        colours.push_back(abgr);
    }
    void kind2Text(const char16_t* text, uint32_t length) {
        commands.push_back("kind2");
        texts.emplace_back(text, length);
    }
    void inlineObject(const void* data) {
        commands.push_back("inline");
        std::memcpy(lastInline, data, kInlineObjectBytes);
    }
    void inlineDrawer(InlineDrawer drawer) {
        commands.push_back("drawer");
        lastDrawer = drawer;
    }
    void penAdvance(int32_t advance) {
        commands.push_back("advance");
        advances.push_back(advance);
    }

    // The current text scale.
    float scaleX = 1.0f;
    float scaleY = 1.0f;

    std::vector<std::string> commands;
    std::vector<uint32_t> colours;
    std::vector<std::u16string> texts;
    std::vector<int32_t> advances;
    uint8_t lastInline[kInlineObjectBytes] = {};
    InlineDrawer lastDrawer = nullptr;
};

} // namespace vxgl
