// What every game camera carries besides its controller: the shake manager and the field-of-view
// curve. The curve goes first at destruction, then the shake.
#pragma once

#include "camera/CameraFov.h"
#include "camera/CameraQuakeManager.h"

struct CameraEffects {
    CameraQuakeManager quake;
    CameraFov fov;
};
