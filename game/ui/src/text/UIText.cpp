// UI text nodes: attributes, copies, updates and drawing of the node's rich text.
#include "ui/text/UIText.h"

#include <cfloat>
#include <cstring>
#include <new>

#include <tinyxml2.h>

#include "data/text/TextTable.h"
#include "ui/text/JFontManager.h"
#include "ui/text/JText.h"
#include "ui/nodes/UIRenderer.h"

namespace {

// getString returns a reference, so the case without a JText needs an empty string that outlives
// the call.
const std::string kNoText;

// "word_space" and "line_space" count as absent when they hold this value.
constexpr float kAbsent = -FLT_MAX;

// Matching is case-sensitive. An unknown or empty name gives -1, which lets loadXml tell a missing
// alignment from an explicit "left", which is 0.
int32_t alignFromName(const char* name) {
    if (std::strcmp(name, "center") == 0)
        return 1;
    if (std::strcmp(name, "right") == 0)
        return 2;
    if (std::strcmp(name, "left") == 0)
        return 0;
    return -1;
}

} // namespace

// The node owns its JText and deletes it in the destructor. With nothrow, a failed allocation
// leaves m_text null instead of throwing, which is why the methods here test it before use.
UIText::UIText(UINodeScene* owner) : UINode(owner), m_text(new (std::nothrow) JText(kMainFontIndex)) {}

UIText::~UIText() { delete m_text; }

const std::string& UIText::getString() const { return m_text != nullptr ? m_text->getText() : kNoText; }

void UIText::copyFrom(const UINode& source) {
    UINode::copyFrom(source);
    // The kind test is what makes the cast below valid; a source of another kind passes on its
    // UINode state and nothing more.
    if (source.getKind() != UI_NODE_KIND_TEXT)
        return;
    const auto& other = static_cast<const UIText&>(source);
    m_menuItemColorCancel = other.m_menuItemColorCancel;
    m_textId = other.m_textId;
    if (m_text == nullptr || other.m_text == nullptr)
        return;
    const JText& from = *other.m_text;
    m_text->setAlign(from.getAlign());
    m_text->setWordSpace(from.getWordSpace());
    m_text->placeGlyphs();
    // The string itself is taken over, not looked up again through m_textId, so a text that was
    // set directly or formatted is copied as well.
    m_text->setText(from.getText());
    m_text->setTagsEnabled(from.areTagsEnabled());
    m_text->setLimitWidth(from.getLimitWidth());
    m_text->setLineSpace(from.getLineSpace());
    m_text->setLineCharLength(from.getLineCharLength());
    m_text->setScale(from.getScale());
    m_text->setDropShadow(from.hasDropShadow());
    m_text->copyFont(from);
    m_text->setBlend(from.getBlend());
    m_text->setScreenClip(from.isScreenClip());
    m_text->setColor(from.getColor());
    m_text->setFaceMode(from.getFaceMode());
    m_text->setBoldSize(from.getBoldSize());
    m_text->setBoldColor(from.getBoldColor());
}

// The time step is not used; the JText refreshes from its own state.
void UIText::update(float) {
    if (m_text != nullptr)
        m_text->update();
}

void UIText::updateDirtyPrim() {
    if (m_text != nullptr)
        m_text->update();
}

void UIText::freeRenderMemory() {
    if (m_text != nullptr)
        m_text->releasePrimitive();
}

void UIText::draw(UIRendererBase& renderer) {
    if (m_text == nullptr)
        return;
    // The effective cull: 0 (none) and "off" draw both faces.
    const int32_t cull = getEffectiveCullMode();
    // The two one-sided modes pass through unchanged; whatever else comes, 0 included, becomes
    // UI_CULL_OFF.
    m_text->setFaceMode(cull == UI_CULL_CW || cull == UI_CULL_CCW ? cull : UI_CULL_OFF);
    // The blend is remembered here and put back after drawing, so a blend forced by the renderer
    // lasts for this one draw and does not become the node's own setting.
    const uint32_t blend = m_text->getBlend();
    if (renderer.getForcedBlend() != 0)
        m_text->setBlend(renderer.getForcedBlend());
    // Effective colour and world matrix are handed over afresh on each draw, so changes to them
    // need no separate notice to the JText.
    m_text->setMaterialColor(getEffectiveColor().toWord());
    m_text->setTransform(getWorldMatrix());
    m_text->draw(renderer.getContext());
    m_text->setBlend(blend);
}

// Without a JText the answer is UI_BLEND_AVE, so callers always get a usable kind.
int32_t UIText::getBlendKind() const {
    return m_text != nullptr ? uiBlendKindFromWord(m_text->getBlend()) : UI_BLEND_AVE;
}

// Most attributes use the current value as their default, so an absent one changes nothing.
// Alignment and the two spacings instead go back to 0 when absent, unless the node is a template
// copy, whose copied values have to survive.
void UIText::loadXml(UINodeScene& scene, const tinyxml2::XMLElement& element) {
    UINode::loadXml(scene, element);
    m_menuItemColorCancel = uiReadBool(element, "menu_item_color_cancel", m_menuItemColorCancel);
    if (m_text == nullptr)
        return;
    JText& text = *m_text;
    const bool copied = testFlags(kFlagTemplateCopy);
    if (const char* font = element.Attribute("font"))
        text.setNumberFont(JFontManager::findFontName(font));
    const char* alignName = element.Attribute("align");
    const int32_t align = alignFromName(alignName != nullptr ? alignName : "");
    // An unknown alignment name is treated like an absent one.
    if (align >= 0)
        text.setAlign(align);
    else if (!copied)
        text.setAlign(0);
    text.setFontSize(uiReadFloat(element, "font_size", text.getFontSize()));
    // With kAbsent as the default, an explicit 0 or a negative spacing still counts as given. The
    // exact comparison works because the default comes back unchanged.
    const float wordSpace = element.FloatAttribute("word_space", kAbsent);
    if (wordSpace != kAbsent)
        text.setWordSpace(wordSpace);
    else if (!copied)
        text.setWordSpace(0.0f);
    const float lineSpace = element.FloatAttribute("line_space", kAbsent);
    if (lineSpace != kAbsent)
        text.setLineSpace(lineSpace);
    else if (!copied)
        text.setLineSpace(0.0f);
    text.setTagsEnabled(uiReadBool(element, "event_disp_flag", text.areTagsEnabled()));
    text.setLimitWidth(uiReadFloat(element, "limit_width", text.getLimitWidth()));
    text.setLineCharLength(element.IntAttribute("line_char_length", text.getLineCharLength()));
    text.setDropShadow(uiReadBool(element, "drop_shadow", text.hasDropShadow()));
    text.setBoldSize(uiReadFloat(element, "bold_size", text.getBoldSize()));
    text.setBoldColor(uiReadColor(element, "bold_color", ColorRGBA8::fromWord(text.getBoldColor())).toWord());
    text.setColor(uiReadColor(element, "font_color", ColorRGBA8::fromWord(text.getColor())).toWord());
    if (const char* blend = element.Attribute("alpha_blend"))
        text.setBlend(uiBlendWord(uiBlendKindFromName(blend)));
    text.setScreenClip(uiReadBool(element, "screen_clip", text.isScreenClip()));
    text.placeGlyphs();
    text.loadTextAttribute(element);
    // string_id is handled after loadTextAttribute, so if both supply a text, this one stands.
    const char* stringId = element.Attribute("string_id");
    if (stringId != nullptr && stringId[0] != '\0') {
        const int32_t id = TextTable::nameToId(stringId);
        // A name without an id shows kInvalidStringId in the node and leaves m_textId as it was.
        if (id < 0)
            text.setText(kInvalidStringId);
        else
            setTextById(id);
    }
}

void UIText::setTextById(int32_t id) {
    // The id is recorded even when there is no JText to show it.
    m_textId = id;
    if (m_text != nullptr)
        m_text->setTextById(id);
}

// A null text is shown as an empty one. m_textId is left alone, so it may still hold the id of an
// earlier text.
void UIText::setText(const char* text) {
    if (m_text != nullptr)
        m_text->setText(text != nullptr ? text : "");
}

void UIText::setText(int32_t textId, const char* text) {
    m_textId = textId;
    if (m_text == nullptr)
        return;
    // A given text is shown as the single argument of the kInlineTextId format, while m_textId
    // keeps the caller's id. Null shows the text that belongs to the id.
    if (text != nullptr)
        m_text->setTextFormat(kInlineTextId, {text});
    else
        m_text->setTextById(textId);
}

void UIText::clearText() {
    if (m_text != nullptr)
        m_text->clearText();
}

void UIText::setNumber(int32_t value, bool withSign) {
    if (m_text != nullptr)
        m_text->setNumber(value, withSign);
}

void UIText::setFloat(float value, bool withSign) {
    if (m_text != nullptr)
        m_text->setFloat(value, withSign);
}

void UIText::setFontColor(const ColorRGBA8& colour) {
    if (m_text != nullptr)
        m_text->setColor(colour.toWord());
}

void UIText::setFontSize(float size) {
    if (m_text != nullptr)
        m_text->setFontSize(size);
}
