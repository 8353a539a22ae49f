// What a full world asks of the field above it: the host its conversation camera calls and the
// host its event executor calls. Both reach the running field (states, characters, notices, the
// mode), so the field mode makes them and hands them in; the world knows only their interfaces.
#pragma once

#include <memory>

#include "field/camera/FMCameraHelper.h"
#include "field/world/FMWorldEventHost.h"

class FMWorld;

struct FMWorldHosts {
    std::unique_ptr<FMCameraHelperHost> cameraHelper;
    std::unique_ptr<FMWorldEventHost> worldEvent;
};

// Called once as a full world is built, with that world (its members not all made yet: a host
// keeps the reference and asks nothing of it until the world runs). A host left null leaves the
// world without the part that calls it: no conversation camera, or no event executor of its own.
using FMWorldHostMaker = FMWorldHosts (*)(FMWorld& world);
