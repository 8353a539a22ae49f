// The field states the facility gimmicks ask for: crafting, jumps, barrels, containers, simple
// events and message balloons. The field's state queue installs a function for each while it
// lives; a request without one is dropped with a line in the log naming what was asked.
#pragma once

#include <cstdint>

#include "vxgl/math/Vector.h"

struct FMFacilityRequests {
    void (*makeSystem)() = nullptr;
    // Target in field units, gravity, duration in seconds.
    void (*jump)(const Vector3& target, float gravity, float seconds) = nullptr;
    void (*barrels)(int32_t gimmickIndex, int32_t systemMessage) = nullptr;
    void (*container)(int32_t gimmickIndex) = nullptr;
    void (*simpleEvent)(int32_t simpleEventId, int32_t a, int32_t b) = nullptr;
    // One message of a text id in a balloon.
    void (*message)(int32_t textId) = nullptr;
};

void setFacilityRequests(const FMFacilityRequests& requests);
const FMFacilityRequests& facilityRequests();
// Logs a request that has nowhere to go.
void dropFacilityRequest(const char* what);
