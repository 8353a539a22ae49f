// The field mode's hosts for its world.
#include "field/mode/FMFieldWorldHosts.h"

#include "field/camera/FMCameraHelperBridge.h"
#include "field/world/FMWorldEventBridge.h"

// Builds both hosts and passes their ownership to the caller; the event bridge is constructed on
// the given world.
FMWorldHosts makeFieldWorldHosts(FMWorld& world) {
    FMWorldHosts hosts;
    hosts.cameraHelper = std::make_unique<FMCameraHelperBridge>();
    hosts.worldEvent = std::make_unique<FMWorldEventBridge>(world);
    return hosts;
}
