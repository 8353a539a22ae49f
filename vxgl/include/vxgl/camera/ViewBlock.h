// The view block (336 bytes): what a camera holds of one view and what scenes, shadow mappers and
// the shader state manager copy and read. Matrices are valid only after the owning camera's
// updateMatrices.
#pragma once

#include <cstdint>

#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"

namespace vxgl {

struct S_CAMERA {
    // Flag bits.
    static constexpr uint32_t kOrthographic = 1u;
    // Near and far are exchanged in the projection: depth 1 at the near plane, 0 at the far one.
    static constexpr uint32_t kReversedDepth = 2u;

    Vector4 eye;
    Vector4 target;
    Vector4 up;
    // The look-at matrix before roll, and with it.
    Matrix4 baseView;
    Matrix4 view;
    Matrix4 projection;
    // view x projection.
    Matrix4 viewProjection;
    float nearPlane;
    float farPlane;
    // Full vertical angle, radians.
    float fov;
    float aspect;
    // Radians about the viewing axis.
    float roll;
    // Orthographic scale: the projected size is multiplied by it.
    float zoom;
    uint32_t flags;
    // Carried for the view's users; the camera does not read it.
    float userValue;
};
static_assert(sizeof(S_CAMERA) == 336);

} // namespace vxgl
