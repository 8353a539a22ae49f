// The cloth objects' limits: each new cloth object copies the defaults; the teleport test drops a
// step whose root moved farther (or turned more) than the teleport limits, the inertia limits
// soften larger moves, and the step-distance limit bounds a particle's displacement per step.
// The limits on moves are kept squared.
#pragma once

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

// The defaults the cloth objects read, copied from the constant record before start.
ClothLimits& clothDefaultLimits();

} // namespace vxgl
