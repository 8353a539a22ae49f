// What the galleries and the model viewer share while a picture or a model is shown above the
// entry list page: the pages' show-or-hide button, the list page filled with the entries, the
// state below the top that owns the pages, and the pop of a state no longer active.
#pragma once

#include <cstdint>
#include <vector>

#include "menu/extra/catalogue/ExtraCatalog.h"
#include "menu/extra/core/ExtraStateBase.h"

class ExtraCore;

// The pages' show-or-hide button while a picture or a model is shown: TRIANGLE hides the pages,
// CROSS shows them again. Shared by the galleries and the model viewer.
namespace extra_gallery {

inline constexpr int32_t kButtonSquare = 0;
inline constexpr int32_t kButtonCross = 2;
inline constexpr int32_t kButtonTriangle = 3;
inline constexpr int32_t kToggleSe = 260;
// "STR_EXTRA_DEFINE_033" (hide) and "_035" (show).
inline constexpr int32_t kHideCaption = extraDefineText(33);
inline constexpr int32_t kShowCaption = extraDefineText(35);

// True on the frame the button of the pages' current visibility is newly pressed; the effect
// plays and the list page's input follows the new visibility with its pending result cleared.
// The caller flips what the button shows or hides (pagesVisible is the value before).
bool pressToggle(ExtraCore& core, bool pagesVisible);

// Fills the list page with the entries' names and makes each locked row undecidable.
void fillListPage(ExtraCore& core, const std::vector<ExtraEntry>& entries);

// The list page operations act on the mode's pages only, so they run on the state below the top
// (the hub or the top menu), or on the state itself while it is alone on the stack.
ExtraStateBase& stateBelow(ExtraStateBase& state);

// Pops a state that is no longer active (the pop destroys it: the caller returns at once); true
// when it did.
bool popIfInactive(ExtraStateBase& state, bool active);

} // namespace extra_gallery
