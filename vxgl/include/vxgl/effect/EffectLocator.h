// Locators: the transform of an element of a particle system (an emitter, a volume affector, a
// node). An attach-point locator follows one or two attach points of the effect's attach list and
// builds a frame from them by selectable rotation, scale and position rules; a matrix locator holds
// a plain matrix. Each recomputation also keeps the inverse and the transform velocity, the change
// per second since the previous frame, which places births along the path travelled in a frame.
//
// Record (240 bytes, inside the particle system block): u16 kind at +4 (0 attach points, 1 matrix),
// u16 mode word at +6 (bits 0-3 scale, 4-7 rotation, 8-11 position), a word set to 1 on reset and
// resolution at +8, the attach distance at +12, current transform +16, its inverse +80, velocity
// +144, attach point A (or the matrix pointer) +208, B +216, attach index and bone of A +224/+228,
// of B +232/+236.
#pragma once

#include <cstdint>

#include "vxgl/effect/Effect.h"
#include "vxgl/math/Matrix4.h"

namespace vxgl {

inline constexpr uint32_t kLocatorKind = 4;
inline constexpr uint32_t kLocatorModes = 6;
inline constexpr uint32_t kLocatorMark = 8;
inline constexpr uint32_t kLocatorDistance = 12;
inline constexpr uint32_t kLocatorTransform = 16;
inline constexpr uint32_t kLocatorInverse = 80;
inline constexpr uint32_t kLocatorVelocity = 144;
inline constexpr uint32_t kLocatorPointA = 208;
inline constexpr uint32_t kLocatorPointB = 216;
inline constexpr uint32_t kLocatorIndexA = 224;
inline constexpr uint32_t kLocatorBoneA = 228;
inline constexpr uint32_t kLocatorIndexB = 232;
inline constexpr uint32_t kLocatorBoneB = 236;
inline constexpr uint32_t kLocatorBytes = 240;
inline constexpr int32_t kLocatorKinds = 2;
inline constexpr int32_t kLocatorAttachPoints = 0;
inline constexpr int32_t kLocatorMatrix = 1;

int32_t getLocatorKind(const uint8_t* locator);
int32_t getScaleMode(const uint8_t* locator);
int32_t getRotationMode(const uint8_t* locator);
int32_t getPositionMode(const uint8_t* locator);

Matrix4 locatorTransform(const uint8_t* locator);
Matrix4 locatorInverse(const uint8_t* locator);
Matrix4 locatorVelocity(const uint8_t* locator);
IModelAttachment* locatorPointA(const uint8_t* locator);
IModelAttachment* locatorPointB(const uint8_t* locator);

// The kind's transform: the attach-point frame, or the matrix the pointer at +208 names (the
// current transform while it is null).
void computeTransform(const uint8_t* locator, Matrix4* out);
// Looks A and B up by their attach indices; true when either changed, and then the transform is
// recomputed at once with no velocity.
bool resolveAttachPoints(uint8_t* locator, const S_EFFECT_ATTACH_LIST* list);
void setAttachPoint(uint8_t* locator, IModelAttachment* point);
// New transform, its inverse (a singular transform keeps the stored one) and the velocity
// (I - P x T^-1) / dt, zero for dt <= 0.
void recompute(uint8_t* locator, float dt);
// For locators driven by an explicit matrix.
void setTransform(uint8_t* locator, const Matrix4* m, float dt);
void resetAttachPoints(uint8_t* locator);
void markAndResolve(uint8_t* locator, const S_EFFECT_ATTACH_LIST* list);
// The per-frame step of an owner: resolve, and recompute with dt when nothing changed.
void updateLocator(uint8_t* locator, const S_EFFECT_ATTACH_LIST* list, float dt);

} // namespace vxgl
