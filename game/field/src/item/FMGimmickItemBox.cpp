// The item box.
#include "field/item/FMGimmickItemBox.h"

#include <algorithm>

#include "field/data/FMDataCollect.h"
#include "field/states/FMStateCore.h"
#include "save/sections/UserDataDate.h"

// Rolls an item box's contents, merges equal items into one entry and passes the list to the field
// state core. Drawing item 7 with counts 1 and 2 gives one entry of 3. Using the box makes it
// unavailable and may set the day of its refill.
void mergeGimmickDraws(FMGimmickItemList& list, int32_t item, int32_t count) {
    const auto found =
        std::find_if(list.begin(), list.end(), [item](const FMItemLogRecord& entry) { return entry.itemId == item; });
    if (found != list.end())
        found->count += count;
    else
        list.push_back(FMItemLogRecord{item, count});
}

void FMGimmickItemBox::execute() {
    const int32_t* p = getParameters();
    if (!isEnabled() || p == nullptr)
        return;
    // A parameter of 0 or less still gives one draw.
    const int32_t draws = std::max(p[2], 1);
    FMGimmickItemList items;
    if (const FMDataCollect* collect = FMDataCollect::getInstance()) {
        std::vector<FMCollectRoll> rolls;
        if (collect->rollDropGroupCounted(p[1], rolls, draws))
            for (const FMCollectRoll& roll : rolls)
                mergeGimmickDraws(items, roll.item, roll.count);
    }
    int32_t kind = -1;
    int32_t behavior = 0;
    takeExecRequest(kind, behavior);
    if (FMStateCore* states = FMStateCore::getInstance())
        states->requestGimmickReactWithItems(getIndex(), items, -1, behavior);
    // A negative value sets no refill day. Opened on day 10 with a value of 3, the box is due from
    // day 13.
    if (p[3] >= 0)
        setRespawnDay(UserDataDate::getDate().getDay() + p[3]);
    m_isAvailable = false;
}

bool FMGimmickItemBox::isRespawnDue(int32_t day) const {
    if (m_respawnDay < 0 || m_respawnDay > day)
        return false;
    // The manager asks only gimmicks that can come back, which an item box never is; when asked
    // anyway the box is refilled as its day says.
    auto* self = const_cast<FMGimmickItemBox*>(this);
    self->setState(0);
    self->setRespawnDay(-1);
    return true;
}
