// A gather point (types 0 and 36): its contents are rolled at the first execution after each
// placement, from a collect point's table (type 0) or one draw of a collect group (type 36), and
// handed out by the reaction stream. A point whose table cannot give anything hides for good.
#pragma once

#include "field/gimmick/FMGimmickBase.h"

class FMGimmickItemDMultiple final : public FMGimmickBase {
public:
    static constexpr int32_t kKind = 12;
    static constexpr int32_t kTypeGather = 0;
    static constexpr int32_t kTypeDungeonEntity = 36;

    FMGimmickItemDMultiple(int32_t index, int32_t state, FMGimmickProperty* record);

    void execute() override;
    bool isExecutionComplete() const override { return false; }
    bool isRespawnDue(int32_t day) const override;
    bool isAvailable() const override;
    bool requestContentsRefresh(int32_t flags) override;
    bool reservedQuery() const override { return false; }
    bool isRespawnable() const override { return false; }
    bool isEmpty() const override;
    void setItemCount(int32_t count) override { m_itemCount = count; }
    int32_t getItemCount() const override { return m_itemCount; }
    int32_t getMaxItemCount() const override { return m_maxItemCount; }
    int32_t getSpareCount() const override { return m_spareCount; }

    // As the base's, but an effect object starts at a random value in [0, 5], so that the map's
    // gather points do not sparkle in step.
    void createObject() override;

    bool isRefreshPending() const { return m_refreshPending; }

    static constexpr float kEffectStartMax = 5.0f;

private:
    // Rolls the contents into the item list; false when the table or group gives nothing.
    bool refillContents();

    int32_t m_itemCount = 0;
    int32_t m_maxItemCount = 0;
    int32_t m_spareCount = -1;
    bool m_refreshPending = false;
    uint8_t m_refreshFlags = 0;
};
