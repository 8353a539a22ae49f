// The cloth objects' limits: each new cloth object copies the defaults; the teleport test turns a
// step whose root moved farther (or turned more) than the teleport limits into a reset, the
// inertia limits soften larger accelerations, and the step-distance limit bounds a particle's
// displacement per step. The limits on moves are kept squared.
//
// Beside the defaults the settings hold global limits and switches that every object obeys while
// a switch is on; they start off (and the global wind at zero), and nothing in the game turns
// them on.
#pragma once

#include "vxgl/math/Vector.h"

namespace vxgl {

struct ClothLimits {
    float teleportLinearSq;
    float teleportAngularSq;
    float inertiaLinearSq;
    float inertiaAngularSq;
    float stepDistance;
};

// The cloth code's constant record: teleport 360000² and (1800π)², inertia 7200² and (40π)², step
// limit 3.5530581.
inline constexpr ClothLimits kClothDefaultLimits{1.296e11f, 31977518.0f, 51840000.0f, 15791.368f, 3.5530581f};

struct ClothSettings {
    ClothLimits defaults = kClothDefaultLimits;
    // Whether new objects use their own teleport and inertia limits.
    bool ownTeleportLimitsByDefault = true;
    bool ownInertiaLimitsByDefault = true;
    Vector4 globalWind{0.0f, 0.0f, 0.0f, 0.0f};
    ClothLimits global = kClothDefaultLimits;
    bool globalTeleportTest = false;
    bool globalInertiaSoftening = false;
    bool globalStepDistanceLimit = false;
};

// The process-wide settings. The application sets the defaults while loading, before any model.
ClothSettings& clothSettings();
// The defaults the cloth objects read.
inline ClothLimits& clothDefaultLimits() {
    return clothSettings().defaults;
}

// Store the squares of linear and angular as the default teleport (inertia) limits and the switch
// as the default of an object's own-limits flag; objects built afterwards copy them.
void setDefaultTeleportLimits(bool on, float linear, float angular);
void setDefaultInertiaLimits(bool on, float linear, float angular);

} // namespace vxgl
