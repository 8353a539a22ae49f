// Pane and animator steps of the craft windows.
#include "CraftPanes.h"

#include "data/screens/LayoutList.h"

namespace craft_panes {

// Forms a digit's texture name and looks up an item's icon path, so that callers get false or null
// when there is nothing to show.
bool setDigitTexture(const ambrix::AXLayout* layout, vxgl::scl::CPaneBase* pane, int32_t digit) {
    if (digit < 0 || digit > 9)
        return false;
    return setPaneTexture(layout, pane, Name("mkg_num_%d", digit));
}

const char* itemIconName(int32_t imageNumber) {
    const LayoutList* lists = LayoutList::getInstance();
    return lists != nullptr ? lists->findPath("item_icon", imageNumber) : nullptr;
}

} // namespace craft_panes
