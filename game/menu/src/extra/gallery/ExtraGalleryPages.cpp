// The operations the galleries and the model viewer share on the extras pages.
#include "menu/extra/gallery/ExtraGalleryPages.h"

#include "data/text/PadCaptions.h"
#include "data/text/PadConStrID.h"
#include "data/sound/SeRequest.h"
#include "menu/extra/core/ExtraCore.h"
#include "menu/extra/menu/ExtraMenuPages.h"

namespace {

// Holds the steps the gallery states have in common: toggling the pages, filling the list, finding
// the state below and popping a finished state. They keep no data and work on the list page and
// state stack of the core.
constexpr int32_t kGalleryNewlyPressed = 1;

} // namespace

namespace extra_gallery {

bool pressToggle(ExtraCore& core, bool pagesVisible) {
    // pagesVisible is the state before the press: Triangle hides visible pages, and Cross brings
    // hidden ones back. The caller changes the visibility itself when this returns true.
    const int32_t button = pagesVisible ? kButtonTriangle : kButtonCross;
    if (!checkPadButton(button, kGalleryNewlyPressed, pagesVisible ? kHideCaption : kShowCaption))
        return false;
    SoundUtil::playSe(kToggleSe);
    if (ExtraMenuArtSelect* list = core.getListPage()) {
        list->setInputEnabled(!pagesVisible);
        // Drops any pending result, so it isn't acted on after the toggle.
        list->clearResult();
    }
    return true;
}

void fillListPage(ExtraCore& core, const std::vector<ExtraEntry>& entries) {
    ExtraMenuArtSelect* list = core.getListPage();
    if (list == nullptr)
        return;
    std::vector<int32_t> names;
    names.reserve(entries.size());
    for (const ExtraEntry& entry : entries)
        names.push_back(entry.textId);
    // Rows keep the order of the entries, so a row number or cursor also indexes the entry list.
    list->setEntries(names);
    PadConStrID* pad = list->getPadController();
    if (pad == nullptr)
        return;
    for (size_t row = 0; row < entries.size(); ++row)
        if (entries[row].locked != 0)
            pad->setCellUndecidable(0, int32_t(row));
}

ExtraStateBase& stateBelow(ExtraStateBase& state) {
    ExtraCore* core = state.getCore();
    ExtraStateBase* below = core != nullptr ? core->getStateStack().previous() : nullptr;
    // Falls back to the given state, so callers get a usable reference even with nothing beneath
    // it.
    return below != nullptr ? *below : state;
}

bool popIfInactive(ExtraStateBase& state, bool active) {
    if (active || state.getCore() == nullptr)
        return false;
    // This destroys the state. On true the caller must return at once without touching its
    // members.
    state.getCore()->getStateStack().pop();
    return true;
}

} // namespace extra_gallery
