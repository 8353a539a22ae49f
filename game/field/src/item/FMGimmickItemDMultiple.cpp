// The gather point.
#include "field/item/FMGimmickItemDMultiple.h"

#include "field/data/FMDataCollect.h"
#include "field/states/FMStateCore.h"
#include "field/item/FMGimmickItemBox.h"
#include "vxgl/math/Random.h"

// Hands out items at a gather point or dungeon entity. A refresh request is only recorded; the
// next execute rolls the new contents and sends the list to the field state core.
FMGimmickItemDMultiple::FMGimmickItemDMultiple(int32_t index, int32_t state, FMGimmickProperty* record)
    : FMGimmickBase(index, state, record) {
    const int32_t* p = getParameters();
    m_itemCount = m_maxItemCount = p != nullptr ? p[3] : 0;
}

bool FMGimmickItemDMultiple::requestContentsRefresh(int32_t flags) {
    m_refreshPending = true;
    // Flags from several requests add up until the refill consumes them.
    m_refreshFlags |= uint8_t(flags);
    return false;
}

bool FMGimmickItemDMultiple::refillContents() {
    const uint8_t flags = m_refreshFlags;
    m_refreshPending = false;
    m_refreshFlags = 0;
    // With no flags set the old items stay, and the new rolls are merged into them.
    if (flags != 0)
        m_itemList.clear();
    const int32_t* p = getParameters();
    const FMDataCollect* collect = FMDataCollect::getInstance();
    if (p == nullptr || collect == nullptr)
        return false;
    std::vector<FMCollectRoll> rolls;
    bool rolled = false;
    // An id of -1 means there is nothing to roll, which counts as a failed refill.
    if (m_typeId == kTypeDungeonEntity)
        rolled = p[2] != -1 && collect->rollDropGroupCounted(p[2], rolls, 1);
    else
        rolled = p[0] != -1 && collect->rollPoint(p[0], rolls, false, 0);
    for (const FMCollectRoll& roll : rolls)
        mergeGimmickDraws(m_itemList, roll.item, roll.count);
    return rolled;
}

void FMGimmickItemDMultiple::execute() {
    const int32_t* p = getParameters();
    if (!isEnabled() || p == nullptr)
        return;
    // A failed refill switches the gimmick off before any reaction is requested.
    if (m_refreshPending && !refillContents()) {
        setActive(false, false);
        setEnabled(false);
        return;
    }
    if (m_itemList.empty())
        return;
    int32_t kind = -1;
    int32_t behavior = 0;
    takeExecRequest(kind, behavior);
    if (FMStateCore* states = FMStateCore::getInstance())
        states->requestGimmickReactWithItems(getIndex(), m_itemList, p[0], behavior);
    if (isEmpty())
        m_isAvailable = false;
}

// Gather points never run empty; other types go by m_itemCount, not by the item list.
bool FMGimmickItemDMultiple::isEmpty() const { return m_typeId == kTypeGather ? false : m_itemCount < 1; }

bool FMGimmickItemDMultiple::isAvailable() const {
    return m_typeId == kTypeGather ? m_isAvailable && m_isEnabled : m_isAvailable;
}

bool FMGimmickItemDMultiple::isRespawnDue(int32_t day) const {
    if (m_respawnDay < 0 || m_respawnDay > day || m_typeId != kTypeGather)
        return false;
    // Clearing the day makes a due point report only once, until a new day is set.
    const_cast<FMGimmickItemDMultiple*>(this)->setRespawnDay(-1);
    return true;
}

void FMGimmickItemDMultiple::createObject() {
    createObjectWith([] { return randRangeFloat(0.0f, kEffectStartMax); });
}
