// The light-space perspective warp of a directional light's shadow map: while the light is not
// nearly parallel to the view direction, the light's orthographic view is warped by a perspective
// along the view direction made perpendicular to the light, so texels crowd near the camera.
// Otherwise the map stays uniform (orthographic along the light).
//
// One frame of one state: the mapper resets it, gatherBounds decides the warp and runs the light
// view step and the preparation (receivers and the clip volume casters are tested against), every
// scene box goes through a collector, and computeMatrices runs lspComputeMatrix.
//
// Warped light space: +z the warp axis (view direction made perpendicular to the light), +y toward
// the light, +x completes the frame. Uniform light space: +z is the light's direction of travel.
// The swizzled warp space (warpProjection's output after division by w): x mirrored, y the warp
// depth in [-0.5, 0.5], z = 1 - light-space y (the stored depth).
#pragma once

#include <cstdint>

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/shadow/ShadowGeometry.h"

namespace vxgl {

// Settings shared by every state of a mapper, and the per-frame decision.
struct S_LSP_SETTINGS {
    // The warp is used while warpThreshold > |cos| of the angle between view and light direction.
    float warpThreshold = 0.99f;
    // Below it (in |cos|) the warp distance uses the square-root near formula.
    float secondThreshold = 0.99f;
    // 0, 1: simple warp and the weighted collector (1 also bounds the warp by the visible casters);
    // 2, 3: focused warp and the plain collector (3 focuses on the casters alone).
    uint8_t collectorKind = 0;
    uint8_t autoWarpDistance = 1;
    uint8_t warped = 0;
    uint8_t useSqrtNearFormula = 0;
    float sinGamma = 1.0f;
    // Rows right, up, forward, eye of the camera.
    Matrix4 cameraFrame = Matrix4::identity();
    // Uniform path: the whole view frustum receives and the nearest caster depth is the near plane.
    uint8_t stableFit = 0;
};

struct S_LSP_STATE {
    static constexpr uint32_t kPointsPerCaster = 48;

    // World to light space; translated during the frame.
    Matrix4 lightView;
    // The warp perspective times the axis swap.
    Matrix4 warpProjection;
    // Rigid inverse of lightView as the light-view step made it.
    Matrix4 lightFrame;
    // Receivers: swizzled warp space after the warped preparation, light space on the uniform path.
    S_AABB receiverBounds;
    // Receivers in light space (the masked gathering only).
    S_AABB lightSpaceReceiverBounds;
    // Accepted casters (swizzled warp space warped, light space uniform).
    S_AABB casterBounds;
    // The receivers' warp box carried back into light space, open toward the light.
    S_HEXAHEDRON warpClipVolume;
    S_PERSPECTIVE_EXTENT warpExtent;
    Vector4 focusPlane;
    S_CAMERA* viewBlock = nullptr;
    S_LSP_SETTINGS* settings = nullptr;
    // Clip points of the accepted casters in the frame's memory (light space at collection).
    Vector4* casterPoints = nullptr;
    uint32_t casterPointCount = 0;
    uint32_t casterPointCapacity = 0;
    float warpShift = 0.0f;
    float warpDistance = 0.0f;
    float minWarpDistance = 0.0f;
    // Sum x/z^2, sum y/z^2, 0, sum 1/z^2, sum 1/z^2 over the collected points.
    float casterWeightSums[5] = {};
    int32_t hasReceivers = 0;
    int32_t hasCasters = 0;
    float minCasterDepth;
};

// A clip-space point (x, y, z, w) of the warp perspective becomes (-x, z - 0.5 w, w - y, w).
const Matrix4& warpAxisSwap();

// Empty boxes and extent, open masks, the two pointers.
void initLspState(S_LSP_STATE* state, S_CAMERA* viewBlock, S_LSP_SETTINGS* settings);
// Empties the receivers and casters, clears the flags, points and sums. False (nothing changed)
// without the view-block or settings pointer.
bool resetLspState(S_LSP_STATE* state);

// normalise(target - eye).
Vector4 lspViewDirection(const S_CAMERA& camera);
// Sets warped, useSqrtNearFormula and (warped) sinGamma; answers the signed cosine.
float decideWarp(S_LSP_SETTINGS* settings, const Vector4& viewDirection, const Vector4& lightDirection);

// The light views: both also replace the view block's camera view by one whose +z is the view
// direction, and set the settings' cameraFrame.
void lspSetupWarpedView(S_LSP_STATE* state, const Vector4& viewDirection, float cosAngle,
                        const Vector4& lightDirection);
void lspSetupUniformView(S_LSP_STATE* state, const Vector4& viewDirection, const Vector4& lightDirection);

// The per-frame preparations; true when receivers (or, collector kind 1, visible casters) were
// found, which also sets hasReceivers.
bool lspPrepareWarped(S_LSP_STATE* state, const Matrix4* casters, uint32_t casterCount);
bool lspPrepareUniform(S_LSP_STATE* state, const Matrix4* casters, uint32_t casterCount);
// The warp distance and origin for a camera extent; shift in: the wanted x, y offset, out: the
// translation applied to lightView.
void lspComputeWarpDistance(S_LSP_STATE* state, Vector4* shift, const S_PERSPECTIVE_EXTENT& extent,
                            bool clampToCasters);
bool lspGatherReceiversClosed(S_LSP_STATE* state, const S_HEXAHEDRON& viewFrustum, const Matrix4& lightToWarp,
                              const Matrix4* casters, uint32_t casterCount);
bool lspGatherReceiversMasked(S_LSP_STATE* state, const S_HEXAHEDRON& viewFrustum, const Matrix4& lightToWarp,
                              const Matrix4* casters, uint32_t casterCount);
void lspBuildWarpClipVolume(S_LSP_STATE* state, const Matrix4& warpPerspective);

// ---- casters ----
// The caster clipped by the warp clip volume: its points (light space) and their swizzled warp box;
// false when nothing is left or it cannot shadow a receiver.
bool lspClipCasterBox(const S_LSP_STATE& state, S_CLIP_POINTS* points, S_AABB* box, const Matrix4& casterBox);
// Accepts a caster on the warped path: its points are kept (as many as the capacity holds) and its
// box merged; *nearestDepth gets its nearest stored depth.
bool lspCollectCaster(S_LSP_STATE* state, const Matrix4& casterBox, float* nearestDepth);
// The same, with the 1/z^2-weighted sums of the kept points (points at z = 0 carry no weight).
bool lspCollectCasterWeighted(S_LSP_STATE* state, const Matrix4& casterBox, float* nearestDepth);
// Uniform path: the caster's light-space box against the receivers.
bool lspTestCasterAabb(const S_LSP_STATE& state, S_AABB* box, const Matrix4& casterBox);

// ---- the final light matrix ----
void lspComputeMatrix(S_LSP_STATE* state, Matrix4* viewProjection);
// sizeRecord (may be null): its third and fourth integers are the map's width and height.
void lspComputeUniform(S_LSP_STATE* state, Matrix4* viewProjection, const int32_t* sizeRecord);
void lspComputeSimpleWarp(S_LSP_STATE* state, Matrix4* viewProjection);
void lspComputeFocusedWarp(S_LSP_STATE* state, Matrix4* viewProjection);
// M, centred on the box's x, y, with the orthographic projection of the box; out kept for a flat box.
void lspFinishOrtho(S_LSP_STATE* state, Matrix4* viewProjection, const S_AABB& box, const Matrix4& m);
// The squared light-space size of a swizzled warp box at its far side, for a warp perspective P.
float warpMeasure(const S_AABB& box, const Matrix4& perspective);
// shift = the negated 1/z^2-weighted centroid (x, y, 0) of the points; its w is left alone.
// Points at z = 0 carry no weight; without any weight x, y and z become 0.
void weightedCentroid(Vector4* shift, const Vector4* points, uint32_t count);

// ---- receivers gathered box by box ----
// A receiver box against the frustum's near plane and the state's focus plane: a box wholly
// inside both gives its 8 corners; one crossing the last plane tested gives its cut with the
// frustum; anything else adds nothing. Each point p extends boxB by p x m and boxA by p times the
// view block's camera view-projection (both divided by w unless w is zero).
void lspAddReceiverBox(const S_LSP_STATE& state, S_AABB* boxA, S_AABB* boxB, const Matrix4& boxMatrix,
                       const Matrix4& m, const S_HEXAHEDRON& frustum);
void lspAddReceiverPoint(const S_LSP_STATE& state, S_AABB* boxA, S_AABB* boxB, const Matrix4& m, const Vector4& point);

} // namespace vxgl
