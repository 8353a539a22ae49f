// A text node of a UI scene (element "text"): the text it shows, as a text id with the words it
// stands for. Laying the words out in a font and drawing them is the rich-text renderer's work.
#pragma once

#include <cstdint>
#include <string>

#include "ui/UINode.h"

class UIText final : public UINode {
public:
    // The id of a text its holder carries itself (the words are given with it).
    static constexpr int32_t kInlineTextId = 0x7FFF0002;

    explicit UIText(UIDataBase* owner) : UINode(owner) {}

    int32_t getKind() const override { return UI_NODE_KIND_TEXT; }
    UIText* asText() override { return this; }
    void copyFrom(const UINode& source) override;

    // The id and its words; a null text takes the words from the text table.
    void setText(int32_t textId, const char* text);
    // Literal words (the inline id).
    void setString(const char* text) { setText(kInlineTextId, text != nullptr ? text : ""); }
    int32_t getTextId() const { return m_textId; }
    const std::string& getString() const { return m_text; }

private:
    int32_t m_textId = -1;
    std::string m_text;
};
