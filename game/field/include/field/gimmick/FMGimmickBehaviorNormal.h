// The button behaviour: fires when its button is newly pressed while its gimmick is the chosen
// one, or at once for gimmicks whose type is reached without a button.
#pragma once

#include <array>

#include "field/gimmick/FMIGimmickBehaviorComponent.h"

class FMGimmickBehaviorNormal final : public FMGimmickBehaviorBase {
public:
    // Logical pad buttons by behaviour index.
    static constexpr std::array<int32_t, 3> kButtons{1, 0, 2};
    // The shop counter's caption.
    static constexpr int32_t kShopCaptionTextId = 0x400035;
    static constexpr int32_t kShopTypeId = 10;

    FMGimmickBehaviorNormal(FMIGimmick* gimmick, int32_t execKind, int32_t behaviorIndex)
        : FMGimmickBehaviorBase(gimmick), m_execKind(execKind), m_behaviorIndex(behaviorIndex) {}

    // No player, or the player on the ground and idle; clears the gimmick's use-item id on true.
    bool canUse() const override;
    bool check(int32_t& kind, int32_t frontStateId) override;
    // The button help's caption while the gimmick is chosen: the gimmick's action text, or the
    // shop counter's.
    int32_t getCaption() const;

    int32_t getBehaviorIndex() const { return m_behaviorIndex; }

private:
    int32_t m_execKind;
    int32_t m_behaviorIndex;
};
