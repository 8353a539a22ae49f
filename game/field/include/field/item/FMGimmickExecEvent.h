// An event gimmick (types 7 and 8): starts the event its first parameter names, through the event
// state, which starts it itself and shows the player.
#pragma once

#include "field/gimmick/FMGimmickBase.h"

class FMGimmickExecEvent final : public FMGimmickBase {
public:
    static constexpr int32_t kKind = 11;

    FMGimmickExecEvent(int32_t index, int32_t state, FMGimmickProperty* record) : FMGimmickBase(index, state, record) {}

    // An event number outside the event table starts nothing.
    void execute() override;
    int32_t getInfoKind(bool second) const override { return second ? -1 : 1; }
};
