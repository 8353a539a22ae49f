// The shadow a 2D primitive's draw operation passes to its inner draw: the colour and the offset
// (pixels) at which the primitive is drawn once beneath itself.
#pragma once

#include "vxgl/math/Vector.h"

namespace ambrix {

struct AXPrimBase2D {
    static inline const Vector4 kShadowColour{0.0f, 0.0f, 0.0f, 0.5f};
    static inline const Vector3 kShadowOffset{3.0f, 3.0f, 0.0f};
};

} // namespace ambrix
