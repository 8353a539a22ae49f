// A sign or object that shows one message (text P0) in a balloon when used; P0 -1 shows nothing.
#pragma once

#include "field/gimmick/FMGimmickBase.h"

class FMGimmickMessage final : public FMGimmickBase {
public:
    using FMGimmickBase::FMGimmickBase;
    void execute() override;
    int32_t getInfoKind(bool second) const override { return second ? -1 : 0; }
};
