// The have-item behaviour: fires while its held flag is set and the select-alternative state is
// not in front. Nothing in the field sets the flag; the kind exists for the type table.
#pragma once

#include "field/gimmick/FMIGimmickBehaviorComponent.h"

class FMGimmickBehaviorReactHaveItem final : public FMGimmickBehaviorBase {
public:
    static constexpr int32_t kExecKind = 2;
    static constexpr int32_t kSelectAlternativeStateId = 33;

    explicit FMGimmickBehaviorReactHaveItem(FMIGimmick* gimmick) : FMGimmickBehaviorBase(gimmick) {}

    bool canUse() const override;
    bool check(int32_t& kind, int32_t frontStateId) override;

    void setHeld(bool held) { m_held = held; }

private:
    bool m_held = false;
};
