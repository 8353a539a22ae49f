// Tuning constants of the field map read by its characters, emotion icons, looping HUD panes and
// states. Derived values are computed from the constant defined just before them.
#pragma once

#include "vxgl/math/ScalarMath.h"
#include "vxgl/math/Vector.h"

namespace fm_constants {

// Field characters (`FMICharacter`): an offset added to a character position, and the
// acceleration (1.5 g) multiplied by the frame time, with its half.
inline const Vector3 kCharacterPositionOffset(0.0f, 5000.0f, 0.0f);
inline constexpr float kStandardGravity = 9.80665f;
inline const Vector3 kCharacterAcceleration(0.0f, 1.5f * kStandardGravity, 0.0f);
inline const Vector3 kCharacterHalfAcceleration = kCharacterAcceleration * 0.5f;

// Emotion icons above characters (`FMIconEmotion`).
inline constexpr int kEmotionIconOffsetCount = 3;
inline const Vector3 kEmotionIconOffsets[kEmotionIconOffsetCount] = {
    Vector3(0.0f, -60.0f, 0.0f), Vector3(0.0f, -60.0f, 0.0f), Vector3(0.0f, 75.0f, 0.0f)};

// HUD panes with in, loop and out phases (`FMLoopHudElementBase`): a rate per step and the same
// per frame at 60 frames a second over 1.5.
inline constexpr float kLoopHudRate = 1.0f / 100.0f;
inline constexpr float kLoopHudFrameRate = kLoopHudRate / 60.0f / 1.5f;

// Field-map states: two angles (radians). The wide one is the talk state's limit of an NPC's
// head turn.
inline const float kStateAngleWide = degToRad(55.0f);
inline const float kStateAngleNarrow = degToRad(35.0f);

} // namespace fm_constants
