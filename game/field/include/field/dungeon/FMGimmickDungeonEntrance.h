// The entrance of a dungeon: using it asks for the dungeon entry of set P0 through this entrance.
#pragma once

#include "field/gimmick/FMGimmickBase.h"

class FMGimmickDungeonEntrance final : public FMGimmickBase {
public:
    using FMGimmickBase::FMGimmickBase;
    void execute() override;
};
