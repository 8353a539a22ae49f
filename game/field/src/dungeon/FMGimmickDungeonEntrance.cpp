// The dungeon entrance gimmick.
#include "field/dungeon/FMGimmickDungeonEntrance.h"

#include "field/states/FMStateCore.h"

// Asks the state core to enter a dungeon with the gimmick's first parameter and index, if enabled
// and supplied with parameters.
void FMGimmickDungeonEntrance::execute() {
    const int32_t* p = getParameters();
    FMStateCore* states = FMStateCore::getInstance();
    if (!isEnabled() || p == nullptr || states == nullptr)
        return;
    states->requestEnterDungeon(-1, p[0], getIndex());
}
