// The item box: a box opened once with a button. Its items are rolled from a collect group when
// it opens and handed out by the reaction stream; the opened box stays empty (and says so in its
// saved state) until its respawn day, when one is set.
#pragma once

#include "field/gimmick/FMGimmickBase.h"

class FMGimmickItemBox final : public FMGimmickBase {
public:
    static constexpr int32_t kKind = 19;

    FMGimmickItemBox(int32_t index, int32_t state, FMGimmickProperty* record) : FMGimmickBase(index, state, record) {}

    void onPlaced() override {}
    void execute() override;
    bool isRespawnDue(int32_t day) const override;
    int32_t getActionTextId(int32_t) const override { return kActionText; }

    static constexpr int32_t kActionText = 0x400033;
};

// Appends the draws to a list, a repeated item raising its entry's count.
void mergeGimmickDraws(FMGimmickItemList& list, int32_t item, int32_t count);
