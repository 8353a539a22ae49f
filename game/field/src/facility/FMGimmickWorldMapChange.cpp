// The world-map door gimmick.
#include "field/facility/FMGimmickWorldMapChange.h"

#include "field/states/FMStateCore.h"
#include "field/world/FMWorldFacts.h"

// An enabled gimmick asks for a world-map change: p[0] goes in whole, p[1] and p[2] only as their
// low bytes.
void FMGimmickWorldMapChange::execute() {
    const int32_t* p = getParameters();
    FMStateCore* states = FMStateCore::getInstance();
    if (!isEnabled() || p == nullptr || states == nullptr)
        return;
    states->requestChangeWorldMap(getCurrentFieldMapId(), p[0], -1, p[1] & 0xFF, p[2] & 0xFF, true);
}
