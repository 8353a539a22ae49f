// One playing effect instance treated as one effect: an engine effect object is a group of effect
// containers, each with its own clock (enabled and started bits, start delay, time), effects,
// world matrix and attachment. Each operation here applies one action to every container of the
// group, or to every effect of every container. They run on the thread that steps the effect;
// only the group's frame-time history (the time steps its graphics-processor elements take in the
// display lists' passes) is kept under the group's own spin lock. A null group does nothing and
// answers false.
#pragma once

#include <cstdint>

#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"

namespace vxgl {
class CEffectObject;
class IModelAttachment;
} // namespace vxgl

namespace ambrix {

// The message that hands every effect node of the group a target.
inline constexpr uint32_t kEffectGroupTargetMessage = 0xFFFF950Au;

// Sets or clears the enabled bit of every container and of each of its effects.
void setEffectGroupEnabled(vxgl::CEffectObject* group, bool on);
// Every container follows the attachment's element index (null: none, index 0).
void attachEffectGroup(vxgl::CEffectObject* group, vxgl::IModelAttachment* node, int32_t index);
void detachEffectGroup(vxgl::CEffectObject* group);
// Every container's world matrix becomes the matrix.
void setEffectGroupTransform(vxgl::CEffectObject* group, const Matrix4& matrix);
// Every effect starts its fade-out.
void stopEffectGroup(vxgl::CEffectObject* group);
// Every effect runs its warm-up steps.
void warmUpEffectGroup(vxgl::CEffectObject* group);
// Every enabled container's time goes on by dt; once its start delay is reached it is started,
// and a started one steps its effects by dt. A disabled container keeps its time and effects as
// they are. A group whose elements run on the graphics processor then records dt in its
// frame-time history.
void advanceEffectGroup(vxgl::CEffectObject* group, float dt);
// Every effect receives the parameter message (0xFFFF9106) with {parameter id of the index, float,
// value}: indices 0 to 11 name the ids 4, 3, 5, 6, ..., 14; others reach nobody.
void setEffectGroupParameter(vxgl::CEffectObject* group, uint32_t index, float value);
// Every effect receives the target message with the pointer itself as its value.
void setEffectGroupTarget(vxgl::CEffectObject* group, void* pointer);
// True when the group has containers and its first container is enabled.
bool isEffectGroupActive(const vxgl::CEffectObject* group);
// Whether the group keeps a frame-time history (its elements run on the graphics processor).
bool wantsFrameTimeHistory(const vxgl::CEffectObject* group);

// (a x b) . c: the determinant of the 3 x 3 matrix of rows a, b and c.
float effectTripleProduct(const Vector3& a, const Vector3& b, const Vector3& c);

} // namespace ambrix
