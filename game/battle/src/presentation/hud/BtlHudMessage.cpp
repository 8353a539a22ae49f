// The action line.
#include "battle/presentation/hud/BtlHudMessage.h"

#include <cstring>

#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/PaneText.h"
#include "battle/model/BtlBuiltInSkills.h"
#include "battle/presentation/hud/BtlHudAnim.h"
#include "core/rules/SkillQueries.h"
#include "data/items/ItemStatusData.h"
#include "data/text/TextTable.h"
#include "screenlayout/PaneBase.h"

// Displays one line of text for a limited time. The show methods look up a text and hand it to
// showText, which plays the in-animation and starts a timer; update counts that down and plays the
// out-animation at its end. hideText ends the display at once.
BtlHudMessage::BtlHudMessage(ambrix::AXLayout* layout) : BtlHud(0) {
    if (layout == nullptr)
        return;
    m_rootPane = layout->findPane("Root_btl_actdisp");
    btlhud::setVisible(m_rootPane, false);
    m_textPane = layout->findPane("Txt_actdisp_00");
    m_dispIn = layout->createAnimator("Tag_btl_disp_in");
    m_dispOut = layout->createAnimator("Tag_btl_disp_out");
}

bool BtlHudMessage::update(float dt) {
    // Zero means that no countdown is running, so the out-animation starts once, at the update
    // where the time runs out. hideText sets zero and thereby skips it.
    if (m_timeLeft > 0.0f) {
        m_timeLeft -= dt;
        if (m_timeLeft <= 0.0f)
            btlhud::playOnce(m_dispOut);
    }
    return BtlHud::update(dt);
}

void BtlHudMessage::showText(const char* text) {
    ambrix::setPaneText(m_textPane, text != nullptr ? text : "", true);
    btlhud::playOnce(m_dispIn);
    btlhud::setVisible(m_rootPane, true);
    // A text that arrives while another is shown gets the full time again.
    m_timeLeft = kShowSeconds;
}

void BtlHudMessage::hideText() {
    m_timeLeft = 0.0f;
    btlhud::stop(m_dispIn);
    btlhud::stop(m_dispOut);
    btlhud::setVisible(m_rootPane, false);
}

// Puts the argument in place of the first %s and turns %% into a single percent sign; a later %s
// is copied as it stands. With "Potion", "Got %s, 50%%" becomes "Got Potion, 50%". Null strings
// count as empty, and the output is cut to size - 1 characters plus the terminator.
void BtlHudMessage::fillTextPlaceholder(const char* format, const char* argument, char* out, size_t size) {
    if (out == nullptr || size == 0)
        return;
    size_t n = 0;
    bool filled = false;
    auto put = [&](char c) {
        if (n + 1 < size)
            out[n++] = c;
    };
    for (const char* p = format != nullptr ? format : ""; *p != '\0'; ++p) {
        if (p[0] == '%' && p[1] == 's' && !filled) {
            for (const char* a = argument != nullptr ? argument : ""; *a != '\0'; ++a)
                put(*a);
            filled = true;
            ++p;
        } else if (p[0] == '%' && p[1] == '%') {
            put('%');
            ++p;
        } else {
            put(*p);
        }
    }
    out[n] = '\0';
}

void BtlHudMessage::showItemMessage(int32_t item) {
    char text[kTextBufferSize];
    fillTextPlaceholder(TextTable::getText(kItemMessageText),
                        TextTable::getText(getItemNameTextId(item)), text, sizeof(text));
    showText(text);
}

// A negative id or an empty text leaves the line already on display untouched.
void BtlHudMessage::showTextId(int32_t textId) {
    if (textId < 0)
        return;
    const char* text = TextTable::getText(textId);
    if (text == nullptr || *text == '\0')
        return;
    char buffer[kTextBufferSize];
    std::strncpy(buffer, text, sizeof(buffer) - 1);
    // strncpy writes no terminator when the text fills the space it is given, so the last byte is
    // set here.
    buffer[sizeof(buffer) - 1] = '\0';
    showText(buffer);
}

void BtlHudMessage::showItemName(int32_t item) {
    showTextId(getItemNameTextId(item));
}

void BtlHudMessage::showSkillName(int32_t skill) {
    showTextId(getSkillNameId(skill));
}

void BtlHudMessage::showCommandName(int32_t skill) {
    showTextId(getSkillCommentId(skill));
}

void BtlHudMessage::showFieldActionName(int32_t n) {
    const BtlBuiltInSkill* action = getBuiltInSkill(n);
    if (action != nullptr)
        showTextId(action->nameTextId);
}
