// The cloth settings and their default limits.
#include "vxgl/cloth/ClothSettings.h"

namespace vxgl {

// Holds one settings object, built on first use and shared by its callers, and writes default
// limits into it.
ClothSettings& clothSettings() {
    static ClothSettings settings;
    return settings;
}

// The limits arrive as plain lengths and are stored squared, to match squared lengths: 3 becomes
// 9.
void setDefaultTeleportLimits(bool on, float linear, float angular) {
    ClothSettings& settings = clothSettings();
    settings.defaults.teleportLinearSq = linear * linear;
    settings.defaults.teleportAngularSq = angular * angular;
    settings.ownTeleportLimitsByDefault = on;
}

void setDefaultInertiaLimits(bool on, float linear, float angular) {
    ClothSettings& settings = clothSettings();
    settings.defaults.inertiaLinearSq = linear * linear;
    settings.defaults.inertiaAngularSq = angular * angular;
    settings.ownInertiaLimitsByDefault = on;
}

} // namespace vxgl
