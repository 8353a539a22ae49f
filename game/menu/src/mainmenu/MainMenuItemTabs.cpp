// The item screen's tabs.
#include "menu/mainmenu/MainMenuItemTabs.h"

#include "data/items/ItemStatusData.h"
#include "save/sections/UserDataItem.h"

namespace itemmenu {

namespace {

// Turns an item tab into the list of held items it shows, by gathering candidate ids for the tab
// and keeping those with a count above zero. The same held test also serves a count over all ids.
constexpr int32_t kTabKindMaterial = 0;
constexpr int32_t kTabKindHeal = 1;
constexpr int32_t kTabKindField = 2;
constexpr int32_t kTabKindAccessory = 3;
constexpr int32_t kTabKindImportant = 4;

} // namespace

// The output is cleared first, so an unknown tab gives an empty list. The all tab lists ids in
// ascending order, while the other tab follows the order of its three kinds.
void collectTabItems(int32_t tab, std::vector<int32_t>& out) {
    out.clear();
    std::vector<int32_t> candidates;
    switch (tab) {
    case kTabAll:
        for (int32_t id = 0; id < kItemIdCount; ++id)
            candidates.push_back(id);
        break;
    case kTabUse:
        collectItemsOfKind(kTabKindHeal, candidates);
        break;
    case kTabMaterials:
        collectItemsOfKind(kTabKindMaterial, candidates);
        break;
    case kTabOther:
        for (int32_t kind : {kTabKindField, kTabKindAccessory, kTabKindImportant})
            collectItemsOfKind(kind, candidates);
        break;
    default:
        return;
    }
    for (int32_t id : candidates)
        if (UserDataItem::getCount(id) > 0)
            out.push_back(id);
}

// Counts different items, not units: 99 of one item and 1 of another give 2.
int32_t countHeldItems() {
    int32_t held = 0;
    for (int32_t id = 0; id < kItemIdCount; ++id)
        held += UserDataItem::getCount(id) > 0 ? 1 : 0;
    return held;
}

} // namespace itemmenu
