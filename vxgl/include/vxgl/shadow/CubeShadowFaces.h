// The six faces of a cube shadow map around a point or spot light: which faces can receive shadows
// (the visible parts of the scene boxes around the light), the per-face caster tests with a
// conservative nearest depth, and the face view-projections with the distance normalisation that
// receiving shaders use.
//
// Faces in the cube target's order: 0 +x, 1 -x, 2 +y, 3 -y, 4 -z, 5 +z; face f's bit is 1 << f. A
// point lies in a face's 90-degree frustum when both lateral coordinates lie within its axis
// coordinate (faces 0, 1: z and y; 2, 3: x and z; 4, 5: x and y).
#pragma once

#include <cstdint>

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/shadow/ShadowGeometry.h"

namespace vxgl {

struct S_CUBE_BOUNDS {
    static constexpr uint32_t kFaces = 6;
    static constexpr uint32_t kAllFaces = 63;

    // Left to the owning mapper.
    S_AABB firstBox;
    // World box of the visible receiver points; after the fit, limits relative to the light
    // (negative reach in min, positive in max) clamped to the light's range.
    S_AABB receiverRange;
    // Nearest and farthest axis coordinate of the casters each face took.
    struct Range {
        float nearZ;
        float farZ;
    } faceRanges[kFaces];
    Vector4 lightPosition;
    // Lower limit of every face's near plane.
    float minNear = 1.0e-4f;
    // Farthest reach of the receivers, at most the light's range.
    float farLimit = 0.0f;
    // Faces whose half-space holds receivers.
    uint32_t collecting = 0;
    // Faces that took at least one caster.
    uint32_t faceContentMask = 0;
};

// Both boxes empty, every face range (largest float, smallest normal float), both masks 0.
void resetCubeBounds(S_CUBE_BOUNDS* b);

// The receivers seen by the camera around lightPosition, fitted to range.
void cubeGatherBounds(S_CUBE_BOUNDS* b, const S_CAMERA& camera, const Vector4& lightPosition, float range,
                      const Matrix4* casters, uint32_t casterCount);
void cubeFitFaceRanges(S_CUBE_BOUNDS* b, float range);
// One face's test of a caster's lateral and axis intervals; on acceptance the face range and
// content grow and *nearestDepth gets the caster's conservative nearest axis distance.
uint32_t cubeFaceTest(S_CUBE_BOUNDS* b, float aMin, float aMax, float bMin, float bMax, float axisMin, float axisMax,
                      uint32_t face, float* nearestDepth);
// The faces that took the caster; nearestDepths (may be null) gets each taking face's depth.
uint32_t cubeCollectCaster(S_CUBE_BOUNDS* b, const Matrix4& casterBox, float nearestDepths[6]);
// The faces the caster can touch, nothing collected.
uint32_t cubeTestCaster(const S_CUBE_BOUNDS& b, const Matrix4& casterBox);
// Face matrices of the faces with content (the others keep theirs), the distance matrix and the
// light vector (-light position, scale); *depthBias gets -scale x nearest near.
void cubeComputeFaceMatrices(S_CUBE_BOUNDS* b, Matrix4 faceViewProjections[6], Matrix4* distance, Vector4* lightVector,
                             float* depthBias);

// Direction and up of face f's view.
Vector4 cubeFaceDirection(uint32_t face);
Vector4 cubeFaceUp(uint32_t face);

} // namespace vxgl
