// The last battle's spoils.
#include "battle/flow/setup/BtlSpoils.h"

#include "data/items/ItemTagTable.h"
#include "save/party/PartyMember.h"
#include "save/sections/UserDataBonus.h"
#include "save/party/UserDataParty.h"

namespace {

// Works out what a battle brought in by comparing the save data's totals before and after it.
// begin notes the experience, the party's growth points and every item count, end stores the
// differences, and describe turns them into text. The state is static, so one battle is tracked at
// a time, and end does nothing without a begin before it.
int32_t partyGrowthPoints() {
    int32_t total = 0;
    for (int32_t slot = 0; slot < UserDataParty::kSlotCount; ++slot)
        if (const PartyMember* member = UserDataParty::getMember(slot))
            total += member->getGrowthPoints();
    return total;
}

std::string plural(int32_t count, const char* thing) {
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

} // namespace

void BtlSpoils::begin() {
    // Must come before s_begun is set, since reset clears that flag too.
    reset();
    s_begun = true;
    s_experienceBefore = UserDataBonus::getBattleExp();
    s_growthBefore = partyGrowthPoints();
    for (int32_t item = 0; item < UserDataItem::kItemCount; ++item)
        s_countsBefore[item] = UserDataItem::getCount(item);
}

void BtlSpoils::end() {
    if (!s_begun)
        return;
    // A second end before the next begin returns early and keeps the first result.
    s_begun = false;
    s_recorded = true;
    s_experience = UserDataBonus::getBattleExp() - s_experienceBefore;
    s_growthPoints = partyGrowthPoints() - s_growthBefore;
    for (int32_t item = 0; item < UserDataItem::kItemCount; ++item) {
        // This is the net change: using 2 of an item and winning 3 counts as 1, and an item that
        // ends level or lower is left out.
        const int32_t gained = UserDataItem::getCount(item) - s_countsBefore[item];
        if (gained <= 0)
            continue;
        s_itemTotal += gained;
        // Kinds beyond the table's room still count in s_itemTotal, so the listed amounts can add
        // up to less than the total.
        if (s_itemKindCount < kItemKinds) {
            s_items[s_itemKindCount] = item;
            s_itemCounts[s_itemKindCount] = gained;
            ++s_itemKindCount;
        }
    }
}

void BtlSpoils::reset() {
    s_begun = s_recorded = false;
    s_experienceBefore = s_growthBefore = 0;
    // With the kind count at 0 the old entries of s_items and s_itemCounts are never read, so they
    // need no clearing.
    s_experience = s_growthPoints = s_itemTotal = s_itemKindCount = 0;
}

// Zero parts are left out, so 120 experience, 1 growth point and 2 of one item named Herb give
// "120 experience, 1 growth point, 2 items (Herb x2)".
std::string BtlSpoils::describe() {
    std::string text;
    const auto add = [&text](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
    if (s_experience != 0)
        add(std::to_string(s_experience) + " experience");
    if (s_growthPoints != 0)
        add(plural(s_growthPoints, "growth point"));
    if (s_itemTotal > 0) {
        std::string items;
        for (int32_t kind = 0; kind < s_itemKindCount; ++kind) {
            const char* name = ItemTagTable::itemName(s_items[kind]);
            items += (kind == 0 ? "" : ", ") + (name != nullptr ? std::string(name) : "item " + std::to_string(s_items[kind])) +
                     " x" + std::to_string(s_itemCounts[kind]);
        }
        add(plural(s_itemTotal, "item") + " (" + items + ")");
    }
    return text.empty() ? "nothing" : text;
}
