// Button and stick queries whose button-help caption is a text id, with one cached text per
// logical button (0..15) and per stick (0 left, 1 right). The text table refreshes the caches
// whenever it finishes loading.
#pragma once

#include <cstdint>

// The framework's button test (mode 0 held, 1 newly pressed) with the caption of textId; the
// text is fetched only when the button's id changes. False for buttons outside 0..15.
bool checkPadButton(int32_t button, int32_t mode, int32_t textId);
// The framework's direction test (0 to 6) with the text of textId; nothing is cached.
bool checkPadDirection(int32_t direction, int32_t mode, int32_t textId);
// The framework's stick readings with the caption of textId (values inside +-deadZone read 0).
void readLeftStick(float& x, float& y, int32_t textId, float deadZone);
void readRightStick(float& x, float& y, int32_t textId, float deadZone);
// The movement stick (the left stick and the keys bound to it) with the caption of textId, each
// value clamped to -1..1 and 0 inside +-deadZone. The pad's largest deflection and a held movement
// key (both 127/128 of the axis) read as a full 1.
void readPadMoveStick(float& x, float& y, int32_t textId, float deadZone);
// Sets the framework's caption of a button to the text of textId, unless that id is already shown.
void setPadCaption(int32_t button, int32_t textId);
// Fetches every cached text again: an id of 0 (never set) becomes -1, and -1 reads as the
// empty text. Buttons whose caption the last forget blanked show their id's text again.
void refreshPadCaptions();
// Points every cached caption, and the framework's caption of every cached button, at the empty
// text: the texts they pointed into are going away.
void forgetPadCaptionTexts();

// The cached id of a button; for tests and diagnostics.
int32_t getPadCaptionId(int32_t button);
