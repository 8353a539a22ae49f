// The item screen's tabs and its run record.
#include "menu/mainmenu/MainMenuItemTabs.h"

#include "data/ItemStatusData.h"
#include "save/UserDataItem.h"

namespace itemmenu {

namespace {

constexpr int32_t kKindMaterial = 0;
constexpr int32_t kKindHeal = 1;
constexpr int32_t kKindField = 2;
constexpr int32_t kKindAccessory = 3;
constexpr int32_t kKindImportant = 4;

RunRecord g_record;

} // namespace

void collectTabItems(int32_t tab, std::vector<int32_t>& out) {
    out.clear();
    std::vector<int32_t> candidates;
    switch (tab) {
    case kTabAll:
        for (int32_t id = 0; id < kItemIdCount; ++id)
            candidates.push_back(id);
        break;
    case kTabUse:
        collectItemsOfKind(kKindHeal, candidates);
        break;
    case kTabMaterials:
        collectItemsOfKind(kKindMaterial, candidates);
        break;
    case kTabOther:
        for (int32_t kind : {kKindField, kKindAccessory, kKindImportant})
            collectItemsOfKind(kind, candidates);
        break;
    default:
        return;
    }
    for (int32_t id : candidates)
        if (UserDataItem::getCount(id) > 0)
            out.push_back(id);
}

int32_t countHeldItems() {
    int32_t held = 0;
    for (int32_t id = 0; id < kItemIdCount; ++id)
        held += UserDataItem::getCount(id) > 0 ? 1 : 0;
    return held;
}

void noteOpened() {
    if (g_record.openings++ == 0)
        g_record.heldAtFirstOpening = countHeldItems();
}

void noteClosed() {
    ++g_record.closings;
}

const RunRecord& runRecord() {
    return g_record;
}

void resetRunRecord() {
    g_record = RunRecord{};
}

} // namespace itemmenu
