// The message gimmick.
#include "field/facility/FMGimmickMessage.h"

#include "field/facility/FMFacilityRequests.h"

// Passes the message id in parameter 0 to the message callback, unless the gimmick is disabled or
// the id is -1.
void FMGimmickMessage::execute() {
    const int32_t* p = getParameters();
    if (!isEnabled() || p == nullptr || p[0] == -1)
        return;
    if (const auto request = facilityRequests().message)
        request(p[0]);
    else
        dropFacilityRequest("a message balloon");
}
