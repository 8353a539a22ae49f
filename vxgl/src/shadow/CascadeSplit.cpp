// Split values of a cascade set and the marking of its visible cascades.
#include "vxgl/shadow/CascadeSplit.h"

#include <cstring>

namespace vxgl {

namespace {

Vector3 xyzOf(const Vector4& v) {
    return Vector3(v[0], v[1], v[2]);
}

// Runs f with the set's camera narrowed to cascade index's slice: from the previous cascade's far
// (the camera's own near for cascade 0) to the cascade's far. The camera's range is restored.
template <class F> auto withSlice(S_CASCADE_SET* set, uint32_t index, F f) {
    const float savedNear = set->camera.nearPlane;
    const float savedFar = set->camera.farPlane;
    set->camera.nearPlane = index == 0 ? savedNear : set->splitFar[index - 1];
    set->camera.farPlane = set->splitFar[index];
    auto result = f();
    set->camera.nearPlane = savedNear;
    set->camera.farPlane = savedFar;
    return result;
}

} // namespace

// The bound is the array's capacity, not set.count, so an index between the two returns whatever
// splitFar holds there.
float splitDistance(const S_CASCADE_SET& set, uint32_t index) {
    return index < S_CASCADE_SET::kMaxCascades ? set.splitFar[index] : 0.0f;
}

bool fitCascade(S_CASCADE_SET* set, Matrix4* matrix, uint32_t index, S_CASCADE_FIT* fit) {
    // This test has to come before withSlice, which indexes splitFar with the same value.
    if (index >= set->count || index >= S_CASCADE_SET::kMaxCascades)
        return false;
    return withSlice(set, index, [&] { return fitCascadeMatrix(set->records[index], matrix, fit, set->camera); });
}

bool computeSplitParametersForMatrix(const S_CASCADE_SET& set, S_CASCADE_SPLIT_PARAMS* params, const Matrix4& matrix) {
    // Depths are stored relative to the first split: far values of 10, 30, 70 and 150 give 20, 60
    // and 140 in p[4] to p[6].
    const float d0 = set.splitFar[0];
    params->p[4] = set.splitFar[1] - d0;
    params->p[5] = set.splitFar[2] - d0;
    params->p[6] = set.splitFar[3] - d0;
    params->p[7] = 0.0f;
    // The plane in p[0] to p[3] is cleared first, so a failed inverse or view leaves it zero while
    // the split depths stay valid.
    std::memset(params->p, 0, 4 * sizeof(float));

    // Clip to texture space: u = 0.5 x + 0.5 w, v = -0.5 y + 0.5 w.
    Matrix4 texture = matrix;
    for (int r = 0; r < 4; ++r) {
        const float w = matrix.at(r, 3);
        texture.at(r, 0) = 0.5f * matrix.at(r, 0) + 0.5f * w;
        texture.at(r, 1) = -0.5f * matrix.at(r, 1) + 0.5f * w;
    }
    Matrix4 inverse;
    if (!Matrix4::inverse(&inverse, texture))
        return false;
    Matrix4 view;
    const S_CAMERA& camera = set.camera;
    if (!cameraLookAt(&view, xyzOf(camera.target) - xyzOf(camera.eye), xyzOf(camera.up), camera))
        return false;
    // The view's depth column, less d0, carried through the inverse gives a plane whose dot
    // product with a texture-space position is its view depth minus d0. A point at depth 25 with
    // d0 = 10 yields 15, directly comparable with p[4].
    const float z[4] = {view.at(0, 2), view.at(1, 2), view.at(2, 2), view.at(3, 2) - d0};
    for (int k = 0; k < 4; ++k)
        params->p[k] = inverse.at(k, 0) * z[0] + inverse.at(k, 1) * z[1] + inverse.at(k, 2) * z[2] +
                       inverse.at(k, 3) * z[3];
    return true;
}

bool computeCascadeSplitParameters(S_CASCADE_SET* set, Matrix4* matrices, S_CASCADE_SPLIT_PARAMS* params,
                                   S_CASCADE_FIT* fits) {
    bool fitted = set->count > 0;
    // The fit is called before fitted is tested, so a failed cascade does not stop the later ones
    // from being fitted. An empty set fails, and on failure params is left untouched.
    for (uint32_t i = 0; i < set->count && i < S_CASCADE_SET::kMaxCascades; ++i)
        fitted = fitCascade(set, &matrices[i], i, &fits[i]) && fitted;
    if (!fitted)
        return false;
    return computeSplitParametersForMatrix(*set, params, matrices[0]);
}

// Bits are only added to visibleMask, so marks from an earlier call stay until something else
// clears them. A slice whose far does not exceed its near is skipped without asking
// cascadeVisible.
void markVisibleCascades(S_CASCADE_SET* set, const S_CASCADE_SCENE* scene) {
    for (uint32_t i = 0; i < set->count && i < S_CASCADE_SET::kMaxCascades; ++i) {
        const bool visible = withSlice(set, i, [&] {
            return set->camera.farPlane > set->camera.nearPlane &&
                   cascadeVisible(set->records[i], set->matrices[i], set->camera, scene);
        });
        if (visible)
            set->visibleMask |= 1u << i;
    }
}

} // namespace vxgl
