// Steps the library's content pages share: entry numbers, list rows with their "not yet fully
// known" suffix, and the SQUARE page turn.
#pragma once

#include <cstdint>

#include "menu/library/LibraryPageContents.h"

namespace vxgl::scl {
class CPaneBase;
}

namespace library_page {

// "#%03d" of a display number on a text pane.
void setEntryNumber(vxgl::scl::CPaneBase* pane, int32_t number);
// A text that may be null (shown empty).
void setText(vxgl::scl::CPaneBase* pane, const char* text);
// A list row: the name's text, followed by the suffix text when the line is only partly known.
void setLineText(vxgl::scl::CPaneBase* pane, const library::PageLine& line);
// The text of a row that says there is nothing to list.
void setNoneText(vxgl::scl::CPaneBase* pane);
// SQUARE newly pressed in this frame (with its button-help caption).
bool pageTurnPressed();
// The page-turn sound.
void playPageTurnSound();

} // namespace library_page
