// Pushing an environment's block in force into the renderer: the scene fog, the ambient and the
// two directional lights of the render manager's light set (turned by the field's rotation), the
// albedo-retouch and indexed-ramp parameter objects, the indexed-ramp and illustration values of
// every material shader, the eye shader's twinkle and the effect tint; last the resource is
// handed to the render manager. Called whenever the block in force has changed.
#pragma once

namespace ambrix {

class AXResourceEnv;
class RenderManager;

// Nothing without a render manager. A null resource only hands the manager's block in force to
// its users again. A missing parameter object, eye shader or shader-list entry skips only its
// part.
void applyEnvironment(AXResourceEnv* resource, RenderManager* manager);

// The current field's rotation about the vertical axis (radians): the render manager's field's,
// 0 without one.
float getFieldRotation(const RenderManager* manager);

} // namespace ambrix
