// Steps of the library content pages.
#include "LibraryPageSteps.h"

#include <cstdio>
#include <string>

#include "ambrix/input/Input.h"
#include "ambrix/layout/PaneText.h"
#include "data/sound/SeRequest.h"
#include "data/text/TextTable.h"

namespace library_page {

namespace {

// Sets the texts that the library pages share and handles their page turn. The text helpers all
// end in ambrix::setPaneText, and fixed strings are looked up by name in TextTable on each call.
constexpr int kSquareButton = 0;
constexpr int kNewlyPressed = 1;
constexpr int32_t kSePageTurn = 262;  // SE_PAGE01

int32_t textId(const char* name) { return TextTable::nameToId(name); }

} // namespace

void setEntryNumber(vxgl::scl::CPaneBase* pane, int32_t number) {
    char text[32];
    // Three digits is a minimum width: 7 gives "#007" and 1234 gives "#1234".
    std::snprintf(text, sizeof text, "#%03d", number);
    ambrix::setPaneText(pane, text, true);
}

void setText(vxgl::scl::CPaneBase* pane, const char* text) { ambrix::setPaneText(pane, text != nullptr ? text : "", true); }

void setLineText(vxgl::scl::CPaneBase* pane, const library::PageLine& line) {
    std::string text;
    // With -1 the name is left out, so a partly known line then shows the suffix alone.
    if (line.nameText != -1)
        TextTable::copyText(line.nameText, text);
    if (line.partlyKnown)
        text += TextTable::getText(textId("STR_LIBRARY_DEFINE_063"));
    ambrix::setPaneText(pane, text.c_str(), true);
}

void setNoneText(vxgl::scl::CPaneBase* pane) { setText(pane, TextTable::getText(textId("STR_LIBRARY_DEFINE_061"))); }

bool pageTurnPressed() {
    return ambrix::isButtonInput(kSquareButton, kNewlyPressed, TextTable::getText(textId("STR_MENU_DEFINE_001")));
}

void playPageTurnSound() { SoundUtil::playSe(kSePageTurn); }

} // namespace library_page
