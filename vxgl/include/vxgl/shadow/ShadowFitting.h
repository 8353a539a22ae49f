// Fitting a shadow map's light view and projection for the three light kinds: directional
// (orthographic, fit mode 1), point (perspective from the light toward the lit receivers, mode 2)
// and spot (perspective along the spot axis, mode 3). Each frame a mapper gathers the receivers'
// bounds (the parts of the caster boxes inside the camera frustum) and builds the light view, its
// caster collector adds every accepted caster to the casters' bounds, and the fit turns both into
// the light's view-projection.
//
// depthToLightZ is two rows A, B with which a shader turns a stored depth d back into light-space
// depth: -(A.z d + A.w) / (B.z d + B.w).
#pragma once

#include <cstdint>

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/shadow/ShadowGeometry.h"

namespace vxgl {

// The light of a frame as the fits read it.
struct S_SHADOW_LIGHT {
    // Direction of travel (mode 1), w 0.
    Vector4 direction;
    // The light's second vector: the spot axis in mode 3.
    Vector4 second;
    // Position of a point or spot light (w 1).
    Vector4 position;
    float rangeSquared;
    // Full cone angle of a spot light, radians.
    float coneAngle;
};

struct S_DIRECTIONAL_BOUNDS {
    // Light-view-space bounds of the visible receiver parts, and of the accepted casters.
    S_AABB receiverBounds;
    S_AABB casterBounds;
    int32_t hasReceivers;
    int32_t hasCasters;
    // 1: the stable fit (size quantised in powers of two, view snapped to whole texels).
    int32_t stabilize;
    // Shadow-map size in texels for the snapping.
    int32_t snapTexelsX;
    int32_t snapTexelsY;
    float nearestCasterDepth;
    // The rigid inverse of the light view.
    Matrix4 lightFrame;
    // farZ - nearZ of the last fitted projection.
    float depthRange;
};

struct S_POINT_BOUNDS {
    S_PERSPECTIVE_EXTENT receiverExtent;
    S_PERSPECTIVE_EXTENT casterExtent;
    Vector4 lightPosition;
    float minNear;
    int32_t hasReceivers;
    int32_t hasCasters;
    float depthRange;
};

struct S_SPOT_BOUNDS {
    S_PERSPECTIVE_EXTENT receiverExtent;
    S_PERSPECTIVE_EXTENT casterExtent;
    float minNear;
    // Cone slope the caster collector tests against (receiverExtent.farZ its length).
    float coneTan;
    int32_t hasReceivers;
    int32_t hasCasters;
    float depthRange;
};

// The lower limit of the perspective near planes.
constexpr float kShadowMinNear = 1.0e-5f;

// The records as a mapper resets them: empty boxes or extents, flags 0.
void resetDirectionalBounds(S_DIRECTIONAL_BOUNDS* b);
void resetPointBounds(S_POINT_BOUNDS* b);
void resetSpotBounds(S_SPOT_BOUNDS* b);

// The view-projection that lands every point on the light-space origin: zeros, [3][3] = 1.
Matrix4 shadowSentinelMatrix();

// The camera's view frustum between nearZ and farZ, closed.
void cameraFrustumHexahedron(S_HEXAHEDRON* out, const S_CAMERA& camera, float nearZ, float farZ);

// Mode 1. The light space is centred on the camera eye; camera's near and far bound the frustum.
// False (lightView untouched) without casters and without the stable fit, or for a zero light
// direction; otherwise whether any receiver point was found.
bool gatherDirectionalBounds(S_DIRECTIONAL_BOUNDS* b, Matrix4* lightView, const S_CAMERA& camera,
                             const Vector4& lightDirection, const Matrix4* casters, uint32_t casterCount);
// camera may be null (then a frame without casters gets the sentinel matrix).
void fitDirectionalProjection(S_DIRECTIONAL_BOUNDS* b, Matrix4* viewProjection, Matrix4* lightView,
                              Vector4 depthToLightZ[2], const S_CAMERA* camera);

// Mode 2.
void gatherPointLightBounds(S_POINT_BOUNDS* b, Matrix4* lightView, const S_CAMERA& camera, const S_SHADOW_LIGHT& light,
                            const Matrix4* casters, uint32_t casterCount);
void fitPointLightProjection(S_POINT_BOUNDS* b, Matrix4* viewProjection, const Matrix4& lightView,
                             Vector4 depthToLightZ[2]);

// Mode 3.
void gatherSpotLightBounds(S_SPOT_BOUNDS* b, Matrix4* lightView, const S_SHADOW_LIGHT& light, const Matrix4* casters,
                           uint32_t casterCount);
void fitSpotLightProjection(S_SPOT_BOUNDS* b, Matrix4* viewProjection, const Matrix4& lightView,
                            Vector4 depthToLightZ[2]);

// The per-caster tests of the collectors. Mode 1: the box carried into light space; rejected when
// its nearest depth is at or beyond the receivers' far side or its x, y range does not overlap
// theirs. On acceptance *box and *nearest hold its light-space box and nearest depth.
bool directionalCasterAccepted(const S_DIRECTIONAL_BOUNDS& b, const Matrix4& lightView, const Matrix4& casterBox,
                               S_AABB* box);
// Mode 1 collector: merges an accepted caster; answers 1 or 0.
uint32_t collectDirectionalCaster(S_DIRECTIONAL_BOUNDS* b, const Matrix4& lightView, const Matrix4& casterBox,
                                  float* lastCasterDepth);
uint32_t collectPointCaster(S_POINT_BOUNDS* b, const Matrix4& lightView, const Matrix4& casterBox, bool merge,
                            float* lastCasterDepth);
uint32_t collectSpotCaster(S_SPOT_BOUNDS* b, const Matrix4& lightView, const Matrix4& casterBox, bool merge,
                           float* lastCasterDepth);

} // namespace vxgl
