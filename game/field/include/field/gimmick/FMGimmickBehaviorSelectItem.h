// The item-use behaviour: fires when the item chosen on the select-item screen has been handed to
// it; the gimmick's execute then compares the item with what it needs.
#pragma once

#include <vector>

#include "field/gimmick/FMIGimmickBehaviorComponent.h"

class FMGimmickBehaviorSelectItem final : public FMGimmickBehaviorBase {
public:
    // The select-item state's id: nothing fires while it is in front.
    static constexpr int32_t kSelectItemStateId = 11;

    FMGimmickBehaviorSelectItem(FMIGimmick* gimmick, int32_t execKind, bool flag)
        : FMGimmickBehaviorBase(gimmick), m_execKind(execKind), m_flag(flag) {}

    bool canUse() const override;
    bool check(int32_t& kind, int32_t frontStateId) override;

    // The select-item screen writes the chosen item ids here.
    std::vector<int32_t>& getResults() { return m_results; }
    bool getFlag() const { return m_flag; }

private:
    int32_t m_execKind;
    std::vector<int32_t> m_results;
    bool m_flag;
};
