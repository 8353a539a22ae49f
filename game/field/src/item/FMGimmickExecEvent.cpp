// The event gimmick.
#include "field/item/FMGimmickExecEvent.h"

#include "event/EventCheck.h"
#include "field/states/FMStateCore.h"

// Requests the event in parameter 0, ignoring ids below 0 or from kEventCheckEventCount upwards.
void FMGimmickExecEvent::execute() {
    const int32_t* p = getParameters();
    if (p == nullptr || p[0] < 0 || p[0] >= kEventCheckEventCount)
        return;
    if (FMStateCore* states = FMStateCore::getInstance())
        states->requestEvent(p[0], true, 0, true);
}
