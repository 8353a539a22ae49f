// The free caption caches over the framework's input queries.
#include "data/text/PadCaptions.h"

#include "ambrix/input/Input.h"
#include "data/text/TextTable.h"

namespace {

constexpr int kButtonCount = ambrix::kQueryableButtonCount;

struct CaptionCache {
    int32_t id = 0;  // 0: never set (no text has id 0)
    const char* caption = nullptr;
    // The framework's caption of the button was blanked when the texts went away; the next
    // refresh shows the cached id's text there again.
    bool blanked = false;

    // Takes textId and its text when the id changed; answers the caption.
    const char* take(int32_t textId) {
        if (textId != id) {
            id = textId;
            caption = TextTable::getText(textId);
        }
        return caption;
    }
};

CaptionCache g_buttons[kButtonCount];
CaptionCache g_sticks[ambrix::kStickCaptionCount];

bool validButton(int32_t button) { return button >= 0 && button < kButtonCount; }

} // namespace

bool checkPadButton(int32_t button, int32_t mode, int32_t textId) {
    if (!validButton(button))
        return false;
    return ambrix::isButtonInput(button, mode, g_buttons[button].take(textId));
}

bool checkPadDirection(int32_t direction, int32_t mode, int32_t textId) {
    return ambrix::isDirectionInput(direction, mode, TextTable::getText(textId));
}

void readLeftStick(float& x, float& y, int32_t textId, float deadZone) {
    ambrix::getLeftStick(&x, &y, g_sticks[0].take(textId), deadZone);
}

void readRightStick(float& x, float& y, int32_t textId, float deadZone) {
    ambrix::getRightStick(&x, &y, g_sticks[1].take(textId), deadZone);
}

namespace {

// A full deflection as the input layer reports it: the pad's 127 and a held key, over 128.
constexpr float kFullStickValue = float(ambrix::kKeyStickValue) / ambrix::kKeyStickScale;

float moveStickAxis(float value) {
    if (!(value == value))
        return 0.0f;
    if (value >= kFullStickValue)
        return 1.0f;
    if (value <= -kFullStickValue)
        return -1.0f;
    return value;
}

} // namespace

void readPadMoveStick(float& x, float& y, int32_t textId, float deadZone) {
    readLeftStick(x, y, textId, deadZone);
    x = moveStickAxis(x);
    y = moveStickAxis(y);
}

void setPadCaption(int32_t button, int32_t textId) {
    if (!validButton(button))
        return;
    CaptionCache& cache = g_buttons[button];
    if (textId == cache.id && cache.caption != nullptr)
        return;
    cache.id = textId;
    cache.caption = TextTable::getText(textId);
    ambrix::setButtonCaption(button, cache.caption);
}

namespace {

template <size_t N>
void refresh(CaptionCache (&caches)[N]) {
    for (CaptionCache& cache : caches) {
        if (cache.id == 0)
            cache.id = -1;
        cache.caption = TextTable::getText(cache.id);
    }
}

template <size_t N>
void forget(CaptionCache (&caches)[N]) {
    for (CaptionCache& cache : caches) {
        if (cache.caption != nullptr)
            cache.caption = "";
    }
}

} // namespace

void refreshPadCaptions() {
    refresh(g_buttons);
    refresh(g_sticks);
    for (int button = 0; button < kButtonCount; ++button) {
        CaptionCache& cache = g_buttons[button];
        if (cache.blanked)
            ambrix::setButtonCaption(button, cache.caption);
        cache.blanked = false;
    }
}

void forgetPadCaptionTexts() {
    forget(g_buttons);
    forget(g_sticks);
    for (int button = 0; button < kButtonCount; ++button) {
        if (g_buttons[button].caption != nullptr) {
            ambrix::setButtonCaption(button, "");
            g_buttons[button].blanked = true;
        }
    }
}

int32_t getPadCaptionId(int32_t button) { return validButton(button) ? g_buttons[button].id : -1; }
