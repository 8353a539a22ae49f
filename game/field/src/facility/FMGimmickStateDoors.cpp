// The facility gimmicks that ask for a field state.
#include "field/facility/FMGimmickStateDoors.h"

#include "field/mode/FMGlobal.h"
#include "field/notices/FMAdvertiseCore.h"
#include "field/states/FMStateCore.h"
#include "field/facility/FMFacilityRequests.h"

void FMGimmickSaveAndLoad::execute() {
    if (!isEnabled())
        return;
    // The access prompt goes before the save point's menu opens over the field: the menu's state
    // stands in front of the normal one, whose gimmick pass would otherwise never take it away
    // while the menu is up (a prompt a person near the player holds stays).
    if (FMAdvertiseCore* advertise = FMGlobal::getAdvertiseCore())
        advertise->hideAccessIcon(false);
    if (FMStateCore* states = FMStateCore::getInstance())
        states->requestSaveLoad();
}

void FMGimmickMakingSystem::execute() {
    if (!isEnabled())
        return;
    if (const auto request = facilityRequests().makeSystem)
        request();
    else
        dropFacilityRequest("crafting");
}

namespace {
// The access prompt goes before the question of the time part shows.
void requestTimePart(int32_t kind) {
    if (FMAdvertiseCore* advertise = FMGlobal::getAdvertiseCore())
        advertise->hideAccessIcon(false);
    if (FMStateCore* states = FMStateCore::getInstance())
        states->requestTransitionTimePart(kind);
}
} // namespace

void FMGimmickLeaveSchool::execute() {
    if (isEnabled())
        requestTimePart(kTransitionKind);
}

void FMGimmickBed::execute() {
    if (isEnabled())
        requestTimePart(kTransitionKind);
}

void FMGimmickMotionAndMessage::execute() {
    const int32_t* p = getParameters();
    if (!isEnabled() || p == nullptr || p[0] == -1)
        return;
    if (const auto request = facilityRequests().barrels)
        request(getIndex(), p[0]);
    else
        dropFacilityRequest("the barrels state");
}

void FMGimmickContainer::execute() {
    if (!isEnabled())
        return;
    if (const auto request = facilityRequests().container)
        request(getIndex());
    else
        dropFacilityRequest("the container state");
}
