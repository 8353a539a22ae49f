// The field's wind as the framework characters' swing bones and cloth read it: a direction and a
// strength. A map without wind hands no source (null) at all.
#pragma once

#include "vxgl/math/Vector.h"

namespace ambrix {

struct FieldWindSource {
    Vector4 direction{0.0f, 0.0f, 0.0f, 0.0f};
    float strength = 0.0f;
};

} // namespace ambrix
