// A text node of a UI scene (element "text"): it owns the rich text (JText) that lays its words out
// in the UI fonts and draws them, maps the node's text attributes onto it and carries the node's
// cull mode, tint and world matrix into each draw.
#pragma once

#include <cstdint>
#include <string>

#include "ui/nodes/UINode.h"

class JText;

class UIText final : public UINode {
public:
    // The id of a text its holder carries itself (the words are given with it).
    static constexpr int32_t kInlineTextId = 0x7FFF0002;
    // Shown for a "string_id" that names no text.
    static constexpr const char* kInvalidStringId = "INVALID STRING-ID";

    explicit UIText(UINodeScene* owner);
    ~UIText() override;

    int32_t getKind() const override { return UI_NODE_KIND_TEXT; }
    UIText* asText() override { return this; }
    void copyFrom(const UINode& source) override;
    void update(float dt) override;
    void updateDirtyPrim() override;
    void draw(UIRendererBase& renderer) override;
    void freeRenderMemory() override;
    void loadXml(UINodeScene& scene, const tinyxml2::XMLElement& element) override;
    int32_t getBlendKind() const override;

    // The words of a text-table id; an id without text clears them.
    void setTextById(int32_t id);
    // The words; unchanged words leave the layout clean.
    void setText(const char* text);
    // The id and its words: the words when given, else the text table's words of the id.
    void setText(int32_t textId, const char* text);
    // Literal words (the inline id).
    void setString(const char* text) { setText(kInlineTextId, text != nullptr ? text : ""); }
    void clearText();
    // "%+d" / "%d" and "%+f" / "%f".
    void setNumber(int32_t value, bool withSign);
    void setFloat(float value, bool withSign);
    // Applied when drawn; the layout stays clean.
    void setFontColor(const ColorRGBA8& colour);
    void setFontSize(float size);

    int32_t getTextId() const { return m_textId; }
    const std::string& getString() const;
    // Null only when its allocation failed.
    JText* getJText() const { return m_text; }
    bool isMenuItemColorCancel() const { return m_menuItemColorCancel; }
    void setMenuItemColorCancel(bool on) { m_menuItemColorCancel = on; }

private:
    JText* m_text;
    bool m_menuItemColorCancel = false;
    int32_t m_textId = -1;
};
