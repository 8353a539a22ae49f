// The values the material shaders use to pick a cascade per pixel, and the marking of cascades
// that have something to draw. A pixel's cascade-0 texture coordinates t = (u, v, depth, 1) dotted
// with the first four split values give its view depth minus d0; the next three are the other
// cascades' far distances relative to d0, so the shader compares one dot product with them.
#pragma once

#include <cstdint>

#include "vxgl/shadow/CascadeSet.h"

namespace vxgl {

// Eight floats: p[0..3] the cascade-0 depth plane, p[4..6] = (d1 - d0, d2 - d0, d3 - d0), p[7] = 0.
struct S_CASCADE_SPLIT_PARAMS {
    float p[8];
};

// Fits every cascade of the set into matrices[i] and fits[i], then computes the split values from
// matrices[0]. False when a cascade does not fit or cascade 0's texture matrix has no inverse.
bool computeCascadeSplitParameters(S_CASCADE_SET* set, Matrix4* matrices, S_CASCADE_SPLIT_PARAMS* params,
                                   S_CASCADE_FIT* fits);

// The split values for a given cascade-0 light matrix. p[4..7] are always written; false (p[0..3]
// zero) when the matrix's texture form has no inverse or the camera's look-at is degenerate.
bool computeSplitParametersForMatrix(const S_CASCADE_SET& set, S_CASCADE_SPLIT_PARAMS* params,
                                     const Matrix4& matrix);

// Fits cascade index over the slice from the previous cascade's far (the camera's near for
// cascade 0) to its own far distance. False for an index at or beyond the set's count.
bool fitCascade(S_CASCADE_SET* set, Matrix4* matrix, uint32_t index, S_CASCADE_FIT* fit);

// Adds bit i to the set's visibility mask for each cascade whose far lies beyond the previous
// cascade's and whose record and matrix (set->matrices[i]) pass the visibility test over that
// slice. The camera's near and far are restored afterwards.
void markVisibleCascades(S_CASCADE_SET* set, const S_CASCADE_SCENE* scene);

// The far distance of cascade index (0 beyond the four slots).
float splitDistance(const S_CASCADE_SET& set, uint32_t index);

} // namespace vxgl
