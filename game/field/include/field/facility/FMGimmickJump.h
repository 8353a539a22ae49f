// A jump point: using it asks for the jump state to carry the player to the target the parameters
// give (P0..P2 field units, P3 gravity, P4 milliseconds).
#pragma once

#include "field/gimmick/FMGimmickBase.h"

class FMGimmickJump final : public FMGimmickBase {
public:
    static constexpr int32_t kActionTextId = 0x400023;
    struct Jump {
        Vector3 target{0.0f};
        float gravity = 0.0f;
        float seconds = 0.0f;
    };
    static Jump jumpOf(const int32_t* parameters);

    using FMGimmickBase::FMGimmickBase;
    void execute() override;
    int32_t getActionTextId(int32_t) const override { return kActionTextId; }
};
