// The cloth objects' default limits.
#include "vxgl/cloth/ClothSettings.h"

namespace vxgl {

namespace {
ClothLimits g_defaults = kClothDefaultLimits;
} // namespace

ClothLimits& clothDefaultLimits() { return g_defaults; }

} // namespace vxgl
