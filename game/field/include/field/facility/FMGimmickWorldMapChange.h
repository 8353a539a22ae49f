// A way out to the world map: using it asks for the world-map change from the current map with
// link key P0 (the low bytes of P1 and P2 ride along unused).
#pragma once

#include "field/gimmick/FMGimmickBase.h"

class FMGimmickWorldMapChange final : public FMGimmickBase {
public:
    using FMGimmickBase::FMGimmickBase;
    void execute() override;
};
