// A pane that shows a text. The text arrives as 16-bit units (the framework's text setters
// convert the game's UTF-8 texts and their inline tags); the pane keeps it until the next text.
#pragma once

#include <string>

#include "screenlayout/PaneBase.h"

namespace vxgl::scl {

class CTextBoxPane final : public CPaneBase {
public:
    explicit CTextBoxPane(const char* name) : CPaneBase(name, KIND_TEXT_BOX) {}

    void setText(const char16_t* text, uint32_t count) override {
        m_text.clear();
        if (text == nullptr)
            return;
        for (uint32_t i = 0; i < count && text[i] != 0; ++i)
            m_text.push_back(text[i]);
    }
    const char16_t* getText() const override { return m_text.c_str(); }

private:
    std::u16string m_text;
};

} // namespace vxgl::scl
