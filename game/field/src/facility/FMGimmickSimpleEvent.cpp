// The simple-event gimmick.
#include "field/facility/FMGimmickSimpleEvent.h"

#include "field/facility/FMFacilityRequests.h"
#include "field/mode/FMGlobal.h"
#include "field/notices/FMAdvertiseCore.h"
#include "vxgl/math/Random.h"

// Picks one scene at random and requests it. Parameters 2 to 6 are the choices and only ids from 1
// to 70 count: 0, 12, 71, 12, 5 leaves 12, 12, 5, so a repeated id stays in twice. execute() hides
// the access prompt first and requests nothing if no choice is left.
std::vector<int32_t> FMGimmickSimpleEvent::candidatesOf(const int32_t* p) {
    std::vector<int32_t> candidates;
    for (int32_t i = 2; i <= 6; ++i)
        if (p[i] > 0 && p[i] < 71)
            candidates.push_back(p[i]);
    return candidates;
}

void FMGimmickSimpleEvent::execute() {
    const int32_t* p = getParameters();
    if (!isEnabled() || p == nullptr)
        return;
    // The access prompt goes, whether or not a scene is picked.
    if (FMAdvertiseCore* advertise = FMGlobal::getAdvertiseCore())
        advertise->hideAccessIcon(false);
    // Only the low 16 bits are passed on: 65537 becomes 1 and -1 becomes 65535.
    const int32_t a = int32_t(uint32_t(p[0]) & 0xFFFFu);
    const int32_t b = int32_t(uint32_t(p[1]) & 0xFFFFu);
    const std::vector<int32_t> candidates = candidatesOf(p);
    if (candidates.empty())
        return;
    const int32_t picked = candidates[size_t(randRange(0, int32_t(candidates.size()) - 1))];
    if (const auto request = facilityRequests().simpleEvent)
        request(picked, a, b);
    else
        dropFacilityRequest("a simple event");
}
