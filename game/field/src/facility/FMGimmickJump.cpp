// The jump gimmick.
#include "field/facility/FMGimmickJump.h"

#include "field/facility/FMFacilityRequests.h"

// Turns the parameters into a jump request: 0 to 2 are the target, 3 the gravity and 4 the time in
// milliseconds, so 1500 becomes 1.5 seconds. execute() sends it only while enabled.
FMGimmickJump::Jump FMGimmickJump::jumpOf(const int32_t* p) {
    return Jump{Vector3(float(p[0]), float(p[1]), float(p[2])), float(p[3]), float(p[4]) * 0.001f};
}

void FMGimmickJump::execute() {
    const int32_t* parameters = getParameters();
    if (!isEnabled() || parameters == nullptr)
        return;
    const Jump jump = jumpOf(parameters);
    if (const auto request = facilityRequests().jump)
        request(jump.target, jump.gravity, jump.seconds);
    else
        dropFacilityRequest("a jump");
}
