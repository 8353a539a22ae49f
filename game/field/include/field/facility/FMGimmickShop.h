// A shop counter bound to its shopkeeper (P0). It is there while the shopkeeper is; using it does
// nothing of its own: the shop opens from the conversation with the shopkeeper.
#pragma once

#include "field/facility/FMGimmickCall.h"

class FMGimmickShop final : public FMGimmickCall {
public:
    using FMGimmickCall::FMGimmickCall;
    void execute() override {}
};
