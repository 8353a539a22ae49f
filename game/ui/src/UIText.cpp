// UI text nodes: the text id and the words shown.
#include "ui/UIText.h"

#include "data/TextTable.h"

void UIText::copyFrom(const UINode& source) {
    UINode::copyFrom(source);
    if (const UIText* text = const_cast<UINode&>(source).asText()) {
        m_textId = text->m_textId;
        m_text = text->m_text;
    }
}

void UIText::setText(int32_t textId, const char* text) {
    m_textId = textId;
    m_text = text != nullptr ? text : TextTable::getText(textId);
}
