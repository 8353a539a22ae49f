// The light-space perspective warp: the warp decision, the light views, the per-frame preparation
// of receivers and clip volume, the caster collectors and the final light view-projection.
#include "vxgl/shadow/LightSpaceWarp.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>

namespace vxgl {

namespace {

// Largest warp tangent across the light: tan(pi / 100).
const float kMaxWarpTanY = std::tan(0.03141593f);

// Scales x, y and z to unit length and passes w through. The length is not checked, so callers
// must pass a direction that is not zero.
Vector4 warpNormalise(const Vector4& v) {
    const float inv = 1.0f / std::sqrt(shadowDot3(v, v));
    return Vector4(v[0] * inv, v[1] * inv, v[2] * inv, v[3]);
}

S_HEXAHEDRON warpClosedBox(const Matrix4& box) {
    S_HEXAHEDRON h;
    hexahedronFromBoxMatrix(&h, box);
    closeHexahedron(&h);
    return h;
}

// The camera frustum of the frame, from the settings' camera frame and the view block's lens.
S_HEXAHEDRON warpViewFrustum(const S_LSP_STATE& state, S_PERSPECTIVE_EXTENT* extent) {
    const S_CAMERA& camera = *state.viewBlock;
    // The lens angle is the full vertical one, hence the half. An angle of 90 degrees gives tanY =
    // 1, and an aspect of 1.5 then gives tanX = 1.5.
    const float tanY = std::tan(camera.fov * 0.5f);
    *extent = {tanY * camera.aspect, tanY, camera.nearPlane, camera.farPlane};
    S_HEXAHEDRON f;
    hexahedronFromFrame(&f, state.settings->cameraFrame, camera.nearPlane, camera.farPlane, extent->tanX, tanY);
    closeHexahedron(&f);
    return f;
}

// Takes row 2 of the camera frame into light space and scales it by warpShift.
// lspComputeWarpDistance negates x and y of the result to slide the light view sideways; it sets z
// itself.
Vector4 warpShiftVector(const S_LSP_STATE& state) {
    Vector4 shift;
    Matrix4::transformVector4(&shift, state.lightView, state.settings->cameraFrame.row(2));
    return Vector4(shift[0] * state.warpShift, shift[1] * state.warpShift, shift[2] * state.warpShift, shift[3]);
}

Matrix4 warpTranslation(const Vector4& t) {
    Matrix4 m;
    Matrix4::makeTranslation(&m, Vector3(t[0], t[1], t[2]));
    return m;
}

void warpMergeBox(S_AABB* into, const S_AABB& box) {
    for (int i = 0; i < 4; ++i) {
        into->min[i] = std::min(into->min[i], box.min[i]);
        into->max[i] = std::max(into->max[i], box.max[i]);
    }
}

// Appends the clip points the capacity still holds; answers the first appended index.
uint32_t warpKeepPoints(S_LSP_STATE* state, const S_CLIP_POINTS& points, uint32_t* kept) {
    // With capacity 10 and 8 points stored, a caster of 5 clip points gets room for 2: the other 3
    // are dropped and the count stops at 10.
    const uint32_t first = state->casterPointCount;
    // The capacity is compared before subtracting, as the unsigned difference would otherwise wrap
    // to a huge room. A missing array also gives no room.
    uint32_t room = state->casterPoints != nullptr && state->casterPointCapacity > first
                        ? state->casterPointCapacity - first
                        : 0u;
    *kept = std::min(room, points.count);
    std::copy_n(points.points, *kept, state->casterPoints + (state->casterPoints != nullptr ? first : 0u));
    state->casterPointCount += *kept;
    return first;
}

bool warpCollect(S_LSP_STATE* state, const Matrix4& casterBox, float* nearestDepth, bool weighted) {
    S_CLIP_POINTS points;
    S_AABB box = emptyAabb();
    if (!lspClipCasterBox(*state, &points, &box, casterBox))
        return false;
    uint32_t kept = 0;
    const uint32_t first = warpKeepPoints(state, points, &kept);
    // The box was built from all clip points, so the bounds stay complete even when the array was
    // too full to keep every point.
    warpMergeBox(&state->casterBounds, box);
    if (nearestDepth != nullptr)
        *nearestDepth = box.min[2];
    state->hasCasters = 1;
    if (weighted) {
        for (uint32_t i = 0; i < kept; ++i) {
            // The stored points are in light space, not yet projected. Each is weighted by 1 / z²,
            // so points near the warp origin, which the perspective enlarges most, pull the centre
            // hardest.
            const Vector4& p = state->casterPoints[first + i];
            // A point on the warp origin's plane has no finite weight.
            if (p[2] == 0.0f)
                continue;
            const float w = 1.0f / (p[2] * p[2]);
            state->casterWeightSums[0] += p[0] * w;
            state->casterWeightSums[1] += p[1] * w;
            state->casterWeightSums[3] += w;
            state->casterWeightSums[4] += w;
        }
    }
    return true;
}

// Camera view with [3][3] = 2 x far: what a frame without casters renders with.
void warpNoCasterMatrix(const S_LSP_STATE& state, Matrix4* out) {
    *out = state.viewBlock->view;
    out->at(3, 3) = 2.0f * state.viewBlock->farPlane;
}

} // namespace

const Matrix4& warpAxisSwap() {
    // A row vector (x, y, z, 1) becomes (-x, z - 0.5, 1 - y, 1). Projected depth 0..1 turns into
    // height -0.5..0.5, and the height, which points toward the light, turns into depth: (0.25,
    // 0.5, 0.75) goes to (-0.25, 0.25, 0.5).
    static const Matrix4 swap(Vector4(-1.0f, 0.0f, 0.0f, 0.0f), Vector4(0.0f, 0.0f, -1.0f, 0.0f),
                              Vector4(0.0f, 1.0f, 0.0f, 0.0f), Vector4(0.0f, -0.5f, 1.0f, 1.0f));
    return swap;
}

// The view block and settings are borrowed and must outlive the state. After clearing everything,
// the fields whose neutral start is not zero are set one by one: empty boxes, identity matrices
// and a largest possible minimum depth.
void initLspState(S_LSP_STATE* state, S_CAMERA* viewBlock, S_LSP_SETTINGS* settings) {
    *state = S_LSP_STATE{};
    state->lightView = Matrix4::identity();
    state->warpProjection = Matrix4::identity();
    state->lightFrame = Matrix4::identity();
    state->receiverBounds = emptyAabb();
    state->lightSpaceReceiverBounds = emptyAabb();
    state->casterBounds = emptyAabb();
    state->warpClipVolume = S_HEXAHEDRON{};
    closeHexahedron(&state->warpClipVolume);
    state->warpExtent = emptyExtent();
    state->focusPlane = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    state->viewBlock = viewBlock;
    state->settings = settings;
    state->minCasterDepth = FLT_MAX;
}

// The preparation and the collectors only ever raise hasReceivers and hasCasters, so skipping this
// between frames would carry old answers, bounds and points over. The matrices and the clip volume
// are left as they are.
bool resetLspState(S_LSP_STATE* state) {
    if (state->viewBlock == nullptr || state->settings == nullptr)
        return false;
    state->receiverBounds = emptyAabb();
    state->casterBounds = emptyAabb();
    state->hasReceivers = 0;
    state->hasCasters = 0;
    state->casterPointCount = 0;
    std::fill(std::begin(state->casterWeightSums), std::end(state->casterWeightSums), 0.0f);
    state->minCasterDepth = FLT_MAX;
    return true;
}

// Subtracting w as well turns two points with equal w into a direction with w = 0.
Vector4 lspViewDirection(const S_CAMERA& camera) {
    return warpNormalise(Vector4(camera.target[0] - camera.eye[0], camera.target[1] - camera.eye[1],
                              camera.target[2] - camera.eye[2], camera.target[3] - camera.eye[3]));
}

// Both directions must have unit length, so that c is the cosine between them. The warp is used
// while |c| is below the threshold, that is, while the view runs well across the light; a view
// nearly along the light or against it gets the uniform fit.
float decideWarp(S_LSP_SETTINGS* settings, const Vector4& v, const Vector4& lightDirection) {
    const float c = shadowDot3(v, lightDirection);
    const float a = std::fabs(c);
    settings->warped = settings->warpThreshold > a ? 1 : 0;
    settings->useSqrtNearFormula = settings->secondThreshold > a ? 1 : 0;
    // This is the sine of the same angle: c = 0.6 or -0.6 gives 0.8. It is written only when
    // warping, the one case in which lspComputeWarpDistance divides or multiplies by it.
    if (settings->warped != 0)
        settings->sinGamma = std::sqrt(1.0f - c * c);
    return c;
}

// ---- light views ----

void lspSetupWarpedView(S_LSP_STATE* state, const Vector4& v, float c, const Vector4& L) {
    S_CAMERA& camera = *state->viewBlock;
    lightViewFromFrame(&state->settings->cameraFrame, &camera.view, v, camera.up, camera.eye);
    // Removing the part of v that lies along the light leaves the axis across it. With L = (0, -1,
    // 0), v = (0.8, -0.6, 0) and c = 0.6 the difference is (0.8, 0, 0), normalised to (1, 0, 0). A
    // view parallel to the light would leave nothing to normalise.
    const Vector4 axis = warpNormalise(Vector4(v[0] - c * L[0], v[1] - c * L[1], v[2] - c * L[2], 0.0f));
    const Vector4 towardLight(-L[0], -L[1], -L[2], 0.0f);
    // The light view looks along that axis with its up side toward the light. Distance from the
    // light is therefore height here, which is why warpAxisSwap later turns height into depth.
    viewFromDirection(&state->lightView, axis, towardLight, camera.eye);
    Matrix4::invertOrthonormal(&state->lightFrame, state->lightView);
    const Vector4& z = state->lightFrame.row(2);
    // The fourth component is chosen so that the origin of the light frame, the eye, lies exactly
    // on the plane.
    state->focusPlane = Vector4(z[0], z[1], z[2], -shadowDot3(z, state->lightFrame.row(3)));
}

void lspSetupUniformView(S_LSP_STATE* state, const Vector4& v, const Vector4& L) {
    S_CAMERA& camera = *state->viewBlock;
    frameFromDirection(&state->settings->cameraFrame, v, camera.up, camera.eye);
    viewFromDirection(&camera.view, v, camera.up, camera.eye);
    // The uniform view looks straight along the light, so depth is already distance from the light
    // and no axis swap is needed. The up hint depends on the light's own height.
    viewFromDirection(&state->lightView, L, lightUpHint(L[1]), camera.eye);
    Matrix4::invertOrthonormal(&state->lightFrame, state->lightView);
}

// ---- preparation ----

void lspComputeWarpDistance(S_LSP_STATE* state, Vector4* shift, const S_PERSPECTIVE_EXTENT& e, bool clampToCasters) {
    const S_LSP_SETTINGS& settings = *state->settings;
    Matrix4 m;
    // Carries the extent's corners from camera space straight into light space.
    Matrix4::multiply(&m, settings.cameraFrame, state->lightView);
    Vector4 corners[8];
    extentCorners(e, corners);
    float zMin = FLT_MAX;
    float zMax = -FLT_MAX;
    for (const Vector4& k : corners) {
        const float z = shadowAffine(k, m)[2];
        zMin = std::min(zMin, z);
        zMax = std::max(zMax, z);
    }
    if (clampToCasters && state->casterBounds.min[2] < zMin)
        zMin = state->casterBounds.min[2];
    // When the automatic distance is off, warpDistance keeps the value it had.
    if (settings.autoWarpDistance != 0) {
        // With near 1, far 100 and sinGamma 0.5 the first formula gives (1 + 10) / 0.5 = 22. The
        // second, over a light-space depth range of 40, gives 1 + 40 * 0.5 = 21.
        state->warpDistance = settings.useSqrtNearFormula != 0
                                  ? (e.nearZ + std::sqrt(e.nearZ * e.farZ)) / settings.sinGamma
                                  : e.nearZ + (zMax - zMin) * settings.sinGamma;
    }
    // Chosen so that the nearest corner ends up at the wanted distance from the warp origin: zMin
    // = -3 and a distance of 22 give d = 25, and -3 + 25 = 22. minWarpDistance is the lower limit.
    float d = std::max(state->minWarpDistance, state->warpDistance) - zMin;
    const Vector3 t(-(*shift)[0], -(*shift)[1], d);
    // The light view and m must take the same translation, or the extent measured through m below
    // would not fit the moved view. The caller gets this translation back through shift.
    Matrix4::translate(&state->lightView, state->lightView, t);
    Matrix4::translate(&m, m, t);
    *shift = Vector4(t[0], t[1], t[2], 0.0f);
    state->warpExtent = emptyExtent();
    extendExtentByTransformedPoints(&state->warpExtent, corners, 8, m);
    if (clampToCasters) {
        const float near = d + state->casterBounds.min[2];
        if (near < state->warpExtent.nearZ) {
            d += near - state->warpExtent.nearZ;
            state->warpExtent.nearZ = near;
        }
    }
    state->focusPlane[3] -= d;
}

bool lspGatherReceiversClosed(S_LSP_STATE* state, const S_HEXAHEDRON& f, const Matrix4& lightToWarp,
                              const Matrix4* casters, uint32_t casterCount) {
    bool found = false;
    S_CLIP_POINTS points;
    for (uint32_t i = 0; casters != nullptr && i < casterCount; ++i) {
        // The buffer is shared by the whole loop, so its count is cleared before each box.
        points.count = 0;
        intersectClosedHexahedra(&points, warpClosedBox(casters[i]), f);
        if (points.count == 0)
            continue;
        extendAabbByProjectedPoints(&state->receiverBounds, points.points, points.count, lightToWarp);
        found = true;
    }
    return found;
}

// Besides the projected bounds, this variant gathers the same points in light space, for
// lspComputeFocusedWarp to narrow its focus with. It relies on the light view having been moved by
// lspComputeWarpDistance already.
bool lspGatherReceiversMasked(S_LSP_STATE* state, const S_HEXAHEDRON& f, const Matrix4& lightToWarp,
                              const Matrix4* casters, uint32_t casterCount) {
    state->lightSpaceReceiverBounds = emptyAabb();
    bool found = false;
    S_CLIP_POINTS points;
    for (uint32_t i = 0; casters != nullptr && i < casterCount; ++i) {
        intersectHexahedra(&points, warpClosedBox(casters[i]), f);
        if (points.count == 0)
            continue;
        extendAabbByProjectedPoints(&state->receiverBounds, points.points, points.count, lightToWarp);
        extendAabbByTransformedPoints(&state->lightSpaceReceiverBounds, points.points, points.count, state->lightView);
        found = true;
    }
    return found;
}

void lspBuildWarpClipVolume(S_LSP_STATE* state, const Matrix4& p) {
    Matrix4 inverse = Matrix4::identity();
    Matrix4::inverse(&inverse, p);
    Matrix4 transposed;
    Matrix4::transpose(&transposed, p);
    // The volume has to be built before the bounds are swapped below: they are still in the space
    // of p, and the matrices passed here belong to p without the axis swap.
    hexahedronFromTransformedAabb(&state->warpClipVolume, state->receiverBounds.min, state->receiverBounds.max, inverse,
                                  transposed);
    // Open toward the light: every caster between the light and the receivers reaches the volume.
    setHexahedronPlaneMask(&state->warpClipVolume, 55);
    Matrix4 swizzled;
    // From here on the bounds are in the swapped space of warpProjection, the one in which
    // lspClipCasterBox compares casters with them.
    boxMatrixFromAabb(&swizzled, state->receiverBounds.min, state->receiverBounds.max, warpAxisSwap());
    boxMatrixToAabb(&state->receiverBounds, swizzled);
    // Width and height are cut to the visible range, while depth uses its own limits and so stays
    // as it is. A width of -1.4..0.6 becomes -1..0.6.
    const S_AABB limits = {Vector4(-1.0f, -0.5f, state->receiverBounds.min[2], 1.0f),
                           Vector4(1.0f, 0.5f, state->receiverBounds.max[2], 1.0f)};
    S_AABB clamped;
    intersectAabb(&clamped, state->receiverBounds, limits);
    state->receiverBounds = clamped;
}

// The order matters: the warp distance moves the light view, the projection is built from the
// extent measured after that move, and only then can the receivers be projected and the clip
// volume built from their bounds. A false result with hasReceivers still 0 makes
// getCasterCollector finish the frame without casters.
bool lspPrepareWarped(S_LSP_STATE* state, const Matrix4* casters, uint32_t casterCount) {
    const S_LSP_SETTINGS& settings = *state->settings;
    Vector4 shift = warpShiftVector(*state);
    S_PERSPECTIVE_EXTENT e;
    const S_HEXAHEDRON f = warpViewFrustum(*state, &e);
    bool casterPoints = false;
    // This kind fits the extent to the parts of the listed boxes inside the view, instead of to
    // the whole camera frustum, so the warp is spent on occupied space.
    if (settings.collectorKind == 1) {
        e = emptyExtent();
        S_CLIP_POINTS points;
        for (uint32_t i = 0; casters != nullptr && i < casterCount; ++i) {
            intersectHexahedra(&points, warpClosedBox(casters[i]), f);
            if (points.count == 0)
                continue;
            extendExtentByTransformedPoints(&e, points.points, points.count, state->viewBlock->view);
            casterPoints = true;
        }
        // No caster in view leaves an empty extent, whose near times far is negative: there is
        // nothing to warp for, so the frame has no receivers.
        if (!casterPoints)
            return false;
    }
    lspComputeWarpDistance(state, &shift, e, false);
    // The limit comes after the measuring and before the matrix, so the projection never opens
    // wider than this across the light.
    state->warpExtent.tanY = std::min(state->warpExtent.tanY, kMaxWarpTanY);
    Matrix4 p;
    perspectiveFromExtent(state->warpExtent, &p);
    Matrix4::multiply(&state->warpProjection, p, warpAxisSwap());
    Matrix4 lightToWarp;
    // Uses p without the axis swap, because lspBuildWarpClipVolume expects the bounds in that
    // space and swaps them itself.
    Matrix4::multiply(&lightToWarp, state->lightView, p);
    state->receiverBounds = emptyAabb();
    const bool receivers = settings.collectorKind < 2
                               ? lspGatherReceiversClosed(state, f, lightToWarp, casters, casterCount)
                               : lspGatherReceiversMasked(state, f, lightToWarp, casters, casterCount);
    const bool found = casterPoints || receivers;
    if (found)
        state->hasReceivers = 1;
    lspBuildWarpClipVolume(state, p);
    return found;
}

bool lspPrepareUniform(S_LSP_STATE* state, const Matrix4* casters, uint32_t casterCount) {
    S_PERSPECTIVE_EXTENT e;
    const S_HEXAHEDRON f = warpViewFrustum(*state, &e);
    state->receiverBounds = emptyAabb();
    bool found = false;
    // The stable fit takes the eight frustum corners and ignores the listed boxes, so the bounds
    // do not jump when objects come and go. It always finds receivers.
    if (state->settings->stableFit != 0) {
        extendAabbByTransformedPoints(&state->receiverBounds, f.corners, 8, state->lightView);
        found = true;
    } else {
        S_CLIP_POINTS points;
        for (uint32_t i = 0; casters != nullptr && i < casterCount; ++i) {
            points.count = 0;
            intersectClosedHexahedra(&points, warpClosedBox(casters[i]), f);
            if (points.count == 0)
                continue;
            extendAabbByTransformedPoints(&state->receiverBounds, points.points, points.count, state->lightView);
            found = true;
        }
    }
    if (found)
        state->hasReceivers = 1;
    return found;
}

// ---- casters ----

bool lspClipCasterBox(const S_LSP_STATE& state, S_CLIP_POINTS* points, S_AABB* box, const Matrix4& casterBox) {
    Matrix4 inLight;
    // The clip volume is kept in light space, so the box is taken there before it is cut.
    Matrix4::multiply(&inLight, casterBox, state.lightView);
    intersectHexahedra(points, warpClosedBox(inLight), state.warpClipVolume);
    if (points->count == 0)
        return false;
    // The box is only extended, so callers must pass it in empty. It and the points may be filled
    // even when the answer is false.
    extendAabbByProjectedPoints(box, points->points, points->count, state.warpProjection);
    const S_AABB& r = state.receiverBounds;
    // A caster that starts behind the farthest receiver cannot shadow one. There is no matching
    // test on the near side, since casters closer to the light than all receivers still count.
    if (box->min[2] >= r.max[2])
        return false;
    // Ranges that only touch do not overlap: a caster at 0.2..0.5 against receivers at 0.5..0.9
    // compares 0.5 >= 0.5 and is rejected.
    if (std::max(box->min[0], r.min[0]) >= std::min(box->max[0], r.max[0]))
        return false;
    return std::max(box->min[1], r.min[1]) < std::min(box->max[1], r.max[1]);
}

bool lspCollectCaster(S_LSP_STATE* state, const Matrix4& casterBox, float* nearestDepth) {
    return warpCollect(state, casterBox, nearestDepth, false);
}

bool lspCollectCasterWeighted(S_LSP_STATE* state, const Matrix4& casterBox, float* nearestDepth) {
    return warpCollect(state, casterBox, nearestDepth, true);
}

// Applies the depth and overlap rules of lspClipCasterBox to the whole light-space box, without
// cutting it. The box is filled even when the answer is false.
bool lspTestCasterAabb(const S_LSP_STATE& state, S_AABB* box, const Matrix4& casterBox) {
    transformBoxMatrixToAabb(box, casterBox, state.lightView, state.lightFrame);
    const S_AABB& r = state.receiverBounds;
    if (box->min[2] >= r.max[2])
        return false;
    return std::max(box->min[0], r.min[0]) < std::min(box->max[0], r.max[0]) &&
           std::max(box->min[1], r.min[1]) < std::min(box->max[1], r.max[1]);
}

// ---- final matrix ----

float warpMeasure(const S_AABB& box, const Matrix4& p) {
    // Undoes the depth projection at the box's far end: adding 0.5 reverses the axis swap, and
    // solving for the distance gives its inverse. With p.at(2, 2) = 2, p.at(3, 2) = -2 and p.at(2,
    // 3) = 1, a maximum of 0.5 gives -0.5 + 1 = 0.5, so a distance of 2.
    const float invZ = (box.max[1] + 0.5f) / p.at(3, 2) - p.at(2, 2) / (p.at(2, 3) * p.at(3, 2));
    const float sx = (box.min[0] - box.max[0]) / p.at(0, 0) / invZ;
    const float sz = (box.max[2] - box.min[2]) / p.at(1, 1) / invZ;
    // The squared diagonal of the box at that distance, in units before projection. It serves only
    // for comparing two fits, where smaller is tighter; squaring also removes the sign of sx.
    return sx * sx + sz * sz;
}

void lspFinishOrtho(S_LSP_STATE*, Matrix4* out, const S_AABB& box, const Matrix4& m) {
    // Moves the middle of the box onto the axis, as the projection below is symmetric: a width of
    // 2..6 is shifted by -4 and gets a half width of 2.
    Matrix4 centred;
    Matrix4::translate(&centred, m,
                       Vector3(-(box.max[0] * 0.5f + box.min[0] * 0.5f), -(box.max[1] * 0.5f + box.min[1] * 0.5f), 0.0f));
    const float halfWidth = (box.max[0] - box.min[0]) * 0.5f;
    const float halfHeight = (box.max[1] - box.min[1]) * 0.5f;
    // Written as a negated test so that NaN is refused too. A flat or inverted box leaves the
    // output matrix as the caller had it.
    if (!(halfWidth > 0.0f && halfHeight > 0.0f && box.min[2] < box.max[2]))
        return;
    Matrix4 ortho;
    orthoProjection(&ortho, halfWidth, halfHeight, box.min[2], box.max[2]);
    Matrix4::multiply(out, centred, ortho);
}

void lspComputeUniform(S_LSP_STATE* state, Matrix4* out, const int32_t* sizeRecord) {
    if (state->hasCasters == 0) {
        warpNoCasterMatrix(*state, out);
        return;
    }
    const bool stable = state->settings->stableFit != 0;
    S_AABB box;
    float nearZ;
    float farZ;
    // The stable fit keeps the full receiver box and takes only its near plane from the casters.
    // The other fit shrinks to the area that receivers and casters share, which gives finer texels
    // but a size that changes with the scene.
    if (stable) {
        box = state->receiverBounds;
        nearZ = state->minCasterDepth;
        farZ = state->receiverBounds.max[2];
    } else {
        intersectAabb(&box, state->receiverBounds, state->casterBounds);
        nearZ = state->casterBounds.min[2];
        farZ = box.max[2];
    }
    // Intersecting boxes that do not meet can leave a maximum below its minimum. Raising it gives
    // zero size instead of a negative one, and the size test further down then skips the
    // projection.
    box.max[0] = std::max(box.max[0], box.min[0]);
    box.max[1] = std::max(box.max[1], box.min[1]);
    farZ = std::max(farZ, nearZ);
    // Centring comes before the snap, so that the offset finally used is the one rounded to
    // texels.
    Matrix4::translate(&state->lightView, state->lightView,
                       Vector3(-(box.max[0] * 0.5f + box.min[0] * 0.5f), -(box.max[1] * 0.5f + box.min[1] * 0.5f), 0.0f));
    const float width = box.max[0] - box.min[0];
    const float height = box.max[1] - box.min[1];
    if (stable && sizeRecord != nullptr) {
        // Snap by whole texels of the map plus its border ring; a flat box has no texel to snap by.
        const float texelX = width / float(sizeRecord[2] + 2);
        const float texelY = height / float(sizeRecord[3] + 2);
        // Dropping the remainder leaves the offset a whole number of texels, so the map moves in
        // full steps and shadow edges do not crawl with the camera. A width of 66 on a map of 64
        // gives a texel of 66 / 66 = 1, and an offset of 10.3 becomes 10.
        if (texelX > 0.0f && std::isfinite(texelX))
            state->lightView.at(3, 0) -= std::fmod(state->lightView.at(3, 0), texelX);
        if (texelY > 0.0f && std::isfinite(texelY))
            state->lightView.at(3, 1) -= std::fmod(state->lightView.at(3, 1), texelY);
    }
    if (width * 0.5f > 0.0f && height * 0.5f > 0.0f && nearZ < farZ) {
        Matrix4 ortho;
        orthoProjection(&ortho, width * 0.5f, height * 0.5f, nearZ, farZ);
        Matrix4::multiply(out, state->lightView, ortho);
    }
    // The minimum has been used, so the next collection starts from a fresh one.
    state->minCasterDepth = FLT_MAX;
}

void lspComputeSimpleWarp(S_LSP_STATE* state, Matrix4* out) {
    if (state->hasCasters == 0) {
        warpNoCasterMatrix(*state, out);
        return;
    }
    const float* sums = state->casterWeightSums;
    // The sum is zero when no point was kept or all had z = 0; the collected bounds are then used
    // without recentring.
    if (sums[4] > 0.0f) {
        // Moves the weighted centre onto the warp axis. Points with x = 1 at z = 1 and x = 4 at z
        // = 2 weigh 1 and 0.25, so t[0] is -(1 + 1) / 1.25 = -1.6.
        const Vector4 t(-sums[0] / sums[4], -sums[1] / sums[4], 0.0f, 0.0f);
        Matrix4 m;
        Matrix4::multiply(&m, warpTranslation(t), state->warpProjection);
        S_AABB box = emptyAabb();
        // The collected bounds belong to the old centre and a perspective does not shift evenly,
        // so the kept points are projected again.
        extendAabbByProjectedPoints(&box, state->casterPoints, state->casterPointCount, m);
        Matrix4 p;
        perspectiveFromExtent(state->warpExtent, &p);
        // Bounds and light view change together or not at all, as the final matrix below is built
        // from both.
        if (warpMeasure(box, p) < warpMeasure(state->casterBounds, p)) {
            state->casterBounds = box;
            Matrix4::translate(&state->lightView, state->lightView, Vector3(t[0], t[1], t[2]));
        }
    }
    Matrix4 final;
    Matrix4::multiply(&final, state->lightView, state->warpProjection);
    lspFinishOrtho(state, out, state->casterBounds, final);
}

void lspComputeFocusedWarp(S_LSP_STATE* state, Matrix4* out) {
    if (state->hasCasters == 0) {
        warpNoCasterMatrix(*state, out);
        return;
    }
    const S_LSP_SETTINGS& settings = *state->settings;
    const S_CAMERA& camera = *state->viewBlock;
    // lspComputeWarpDistance moves the light view, so it is saved for the case where the prepared
    // warp wins.
    const Matrix4 savedView = state->lightView;
    const S_AABB savedCasters = state->casterBounds;
    Matrix4 p;
    perspectiveFromExtent(state->warpExtent, &p);
    // Has to be measured now, while p still holds the prepared projection; p is replaced further
    // down.
    const float before = warpMeasure(state->casterBounds, p);

    Matrix4 toCamera;
    Matrix4::multiply(&toCamera, state->lightFrame, camera.view);
    S_AABB focus = state->casterBounds;
    // Kind 3 focuses on all casters. The others cut them to the receivers but take the lower edge
    // of the height from the receivers alone: casters at 2..9 and receivers at -1..6 give -1..6,
    // where a plain intersection would start at 2.
    if (settings.collectorKind != 3) {
        const S_AABB& r = state->lightSpaceReceiverBounds;
        intersectAabb(&focus, state->casterBounds, r);
        focus.min[1] = r.min[1];
        focus.max[1] = std::min(state->casterBounds.max[1], r.max[1]);
    }
    Vector4 corners[8];
    transformAabbCorners(corners, focus.min, focus.max, toCamera);
    float tx = 0.0f;
    float ty = 0.0f;
    float zMin = FLT_MAX;
    float zMax = -FLT_MAX;
    for (const Vector4& c : corners) {
        // Corners in the camera plane have no usable tangent, but they still count for the depth
        // range.
        if (!isShadowZero(c[2])) {
            tx = std::max(tx, std::fabs(c[0] / c[2]));
            ty = std::max(ty, std::fabs(c[1] / c[2]));
        }
        zMin = std::min(zMin, c[2]);
        zMax = std::max(zMax, c[2]);
    }
    const float tanY = std::tan(camera.fov * 0.5f);
    // The focus may only narrow the camera's own lens and depth range: corners at -2..300 with
    // planes at 0.1 and 200 give 0.1..200.
    const S_PERSPECTIVE_EXTENT e = {std::min(tanY * camera.aspect, tx), std::min(tanY, ty),
                                    std::max(camera.nearPlane, zMin), std::min(camera.farPlane, zMax)};
    Vector4 shift = warpShiftVector(*state);
    // On return, shift holds the translation that was applied to the light view, no longer the
    // vector passed in.
    lspComputeWarpDistance(state, &shift, e, settings.collectorKind == 3);
    state->warpExtent.tanY = std::min(state->warpExtent.tanY, kMaxWarpTanY);
    Matrix4 warp;
    perspectiveFromExtent(state->warpExtent, &p);
    Matrix4::multiply(&warp, p, warpAxisSwap());

    // The points follow the light space just moved.
    for (uint32_t i = 0; i < state->casterPointCount; ++i) {
        // They were stored before the move, so the same translation is added here. They are not
        // moved back if the prepared warp wins, as that path needs only the saved box.
        Vector4& q = state->casterPoints[i];
        q = Vector4(q[0] + shift[0], q[1] + shift[1], q[2] + shift[2], q[3]);
    }
    Vector4 c(0.0f, 0.0f, 0.0f, 0.0f);
    // The weights depend on z, which has just changed, so the centre is worked out from the moved
    // points.
    weightedCentroid(&c, state->casterPoints, state->casterPointCount);
    Matrix4 m;
    Matrix4::multiply(&m, warpTranslation(c), warp);
    S_AABB box = emptyAabb();
    extendAabbByProjectedPoints(&box, state->casterPoints, state->casterPointCount, m);
    const float after = warpMeasure(box, p);
    Matrix4 final;
    // A tie also keeps the prepared warp. That works because the new projection was held in a
    // local matrix and warpProjection was not touched.
    if (before <= after) {
        // The focused warp is no tighter: keep the prepared one.
        state->lightView = savedView;
        box = savedCasters;
        Matrix4::multiply(&final, state->lightView, state->warpProjection);
    } else {
        Matrix4 moved;
        Matrix4::translate(&moved, state->lightView, Vector3(c[0], c[1], c[2]));
        Matrix4::multiply(&final, moved, warp);
    }
    lspFinishOrtho(state, out, box, final);
    state->casterBounds = savedCasters;
}

// Gives the negated centre, ready to use as a translation, and leaves w alone. Points with z = 0
// are skipped; if none is left, the shift is zero.
void weightedCentroid(Vector4* shift, const Vector4* points, uint32_t count) {
    float sw = 0.0f;
    float sx = 0.0f;
    float sy = 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
        const Vector4& q = points[i];
        if (q[2] == 0.0f)
            continue;
        const float w = 1.0f / (q[2] * q[2]);
        sw += w;
        sx += q[0] * w;
        sy += q[1] * w;
    }
    (*shift)[0] = sw > 0.0f ? -sx / sw : 0.0f;
    (*shift)[1] = sw > 0.0f ? -sy / sw : 0.0f;
    (*shift)[2] = 0.0f;
}

// Adds one point to two boxes in different projected spaces: boxB through m and boxA through the
// camera's view-projection.
void lspAddReceiverPoint(const S_LSP_STATE& state, S_AABB* boxA, S_AABB* boxB, const Matrix4& m,
                         const Vector4& point) {
    extendAabbByProjectedPoints(boxB, &point, 1, m);
    extendAabbByProjectedPoints(boxA, &point, 1, state.viewBlock->viewProjection);
}

void lspAddReceiverBox(const S_LSP_STATE& state, S_AABB* boxA, S_AABB* boxB, const Matrix4& boxMatrix,
                       const Matrix4& m, const S_HEXAHEDRON& frustum) {
    // The focus plane is tested only when the box is wholly inside the near plane.
    int32_t last = classifyBoxMatrixAgainstPlane(frustum.planes[4], boxMatrix);
    if (last == 0)
        last = classifyBoxMatrixAgainstPlane(state.focusPlane, boxMatrix);
    // A box that passes both planes adds its eight corners uncut, and one that a plane cuts adds
    // only its points inside the frustum. Any other answer adds nothing.
    if (last == 0) {
        Vector4 corners[8];
        boxMatrixCorners(corners, boxMatrix);
        for (const Vector4& p : corners)
            lspAddReceiverPoint(state, boxA, boxB, m, p);
    } else if (last == 2) {
        S_HEXAHEDRON box;
        hexahedronFromBoxMatrix(&box, boxMatrix);
        S_CLIP_POINTS points;
        points.count = 0;
        intersectClosedHexahedra(&points, frustum, box);
        for (uint32_t i = 0; i < points.count; ++i)
            lspAddReceiverPoint(state, boxA, boxB, m, points.points[i]);
    }
}

// The choice must agree with getCasterCollector: kinds below 2 were collected with weight sums,
// which the simple warp reads, and the rest with points only, which the focused warp weighs
// itself.
void lspComputeMatrix(S_LSP_STATE* state, Matrix4* out) {
    if (state->hasCasters == 0) {
        warpNoCasterMatrix(*state, out);
        return;
    }
    if (state->settings->warped == 0)
        lspComputeUniform(state, out, nullptr);
    else if (state->settings->collectorKind >= 2)
        lspComputeFocusedWarp(state, out);
    else
        lspComputeSimpleWarp(state, out);
}

} // namespace vxgl
