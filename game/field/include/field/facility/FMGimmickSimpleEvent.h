// A spot that plays one of up to five short simple events (P2..P6, ids 1 to 70) at random, handing
// P0 and P1 (cut to 16 bits) to the simple-event state.
#pragma once

#include <vector>

#include "field/gimmick/FMGimmickBase.h"

class FMGimmickSimpleEvent final : public FMGimmickBase {
public:
    // The simple-event ids among P2..P6, in order: values from 1 to 70.
    static std::vector<int32_t> candidatesOf(const int32_t* parameters);

    using FMGimmickBase::FMGimmickBase;
    void execute() override;
};
