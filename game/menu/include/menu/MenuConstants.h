// Constants of the menus: the main menu's status and growth windows, the costume screen with its
// character viewer, and the extras gallery. Angles are in radians; derived values are computed
// from the constant defined just before them.
#pragma once

#include "vxgl/math/ScalarMath.h"
#include "vxgl/math/Vector.h"

namespace menu_constants {

// Main-menu status window: the evaluation ramps from 0.25 to 1 over a count of 30.
inline constexpr float kStatusRampBase = 0.25f;
inline constexpr float kStatusRampFactor = 1.0f - kStatusRampBase;
inline constexpr float kStatusRampCount = 30.0f;
inline float statusEvaluationRamp(float count) { return kStatusRampBase + kStatusRampFactor * count / kStatusRampCount; }

// Main-menu growth window.
inline constexpr float kGrowthRampFactor = 1.0f - 0.25f;

// Costume menu: the two vectors of the saved field-player state.
inline const Vector3 kSavedPlayerVectorA(0.0f, 0.0f, 0.0f);
inline const Vector3 kSavedPlayerVectorB(0.0f, 0.0f, 0.0f);

// The costume screen's character viewer: its height value stays within 100 +- 50; its two
// reference points stand at height 100 + 80.
inline constexpr float kViewerBaseHeight = 100.0f;
inline constexpr float kViewerHeightMax = kViewerBaseHeight + 50.0f;
inline constexpr float kViewerHeightMin = kViewerBaseHeight - 50.0f;
inline constexpr float kViewerPointHeight = kViewerBaseHeight + 80.0f;
inline const Vector3 kViewerPointNear(0.0f, kViewerPointHeight, 0.0f);
inline const Vector3 kViewerPointFar(0.0f, kViewerPointHeight, 400.0f);
inline const float kViewerAngleStep = degToRad(1.0f);
inline const float kViewerAngleWide = degToRad(35.0f);
inline const float kViewerAngleNarrow = degToRad(16.0f);
inline const float kViewerAngleNarrowWidened = kViewerAngleNarrow * 1.1f;
inline const float kViewerAngleWideNarrowed = kViewerAngleWide * 0.9f;
inline float clampViewerHeight(float height) {
    return height > kViewerHeightMax ? kViewerHeightMax : height < kViewerHeightMin ? kViewerHeightMin : height;
}

// Extras gallery (`ExtraCore`).
inline const Vector3 kExtraPosition(520.0f, 60.0f, 0.0f);
inline const float kExtraAngleStepA = degToRad(1.0f);
inline const float kExtraAngleStepB = degToRad(1.0f);

} // namespace menu_constants
