// What a camera shake adds to the view for one frame: offsets to the eye and the look-at target
// (field units) and a roll (radians). The shake fills it, the controller adds it to its view.
#pragma once

#include "vxgl/math/Vector.h"

struct CameraShakeBlock {
    Vector3 eyeOffset{0.0f, 0.0f, 0.0f};
    Vector3 targetOffset{0.0f, 0.0f, 0.0f};
    float rollOffset = 0.0f;

    void clear() {
        eyeOffset.zero();
        targetOffset.zero();
        rollOffset = 0.0f;
    }
};
