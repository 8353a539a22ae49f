// The cascade set of the cascaded shadow mapper: up to four slices of the camera's view depth,
// each lit through its own orthographic light matrix. This file holds the set's records and the
// three operations the split maths builds on: fitting one slice into a light matrix, the camera's
// look-at matrix and the per-cascade visibility test. The mapper owns a set; the split values
// the material shaders read are computed in CascadeSplit.h.
//
// View depth here is the distance along the camera's viewing direction (positive in front of the
// eye), the quantity the split distances are measured in.
#pragma once

#include <cstdint>

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"

namespace vxgl {

// What a cascade is fitted with (32 bytes).
struct S_CASCADE_RECORD {
    // The direction the light travels (x, y, z; need not be normalised).
    Vector4 lightDirection;
    // Texels across the cascade's map: the slice's centre is snapped to whole texels so the map
    // does not shimmer as the camera moves; 0 leaves it unsnapped.
    float mapSize;
    // How far the light-space depth range reaches beyond the slice towards the light, so casters
    // outside the slice still reach the map.
    float casterReach;
    // Carried for the shadow-map shader (its parameter-set word 1).
    uint32_t value;
    uint32_t reserved;
};
static_assert(sizeof(S_CASCADE_RECORD) == 32);

// What a fit produced for one cascade (32 bytes).
struct S_CASCADE_FIT {
    // The slice's bounding sphere: centre x, y, z and radius w (after texel snapping).
    Vector4 sphere;
    // Near and far view depth of the slice, the light-space depth extent and the texel size.
    float nearDepth;
    float farDepth;
    float depthExtent;
    float texelSize;
};
static_assert(sizeof(S_CASCADE_FIT) == 32);

// What the visibility test looks into: bounding spheres (centre x, y, z, radius w) of the scene's
// shadow casters.
struct S_CASCADE_SCENE {
    const Vector4* casters = nullptr;
    uint32_t casterCount = 0;
};

struct S_CASCADE_SET {
    static constexpr uint32_t kMaxCascades = 4;

    S_CASCADE_RECORD records[kMaxCascades];
    // Far view depth of each cascade, d0 < d1 < d2 < d3 in a well-formed set.
    float splitFar[kMaxCascades];
    uint32_t count;
    // Bit i: cascade i has something to draw. The mapper clears it; the split maths only adds.
    uint32_t visibleMask;
    // The camera the cascades cover; its near and far are borrowed while a slice is worked on.
    S_CAMERA camera;
    Matrix4 matrices[kMaxCascades];
};

// The camera's view matrix looking along direction from its eye: rows 0 to 2 hold the right, up
// and viewing axes in their columns, so column 2 gives a point's view depth. An up vector parallel
// to the direction is replaced by another axis. False (out untouched) for a zero direction.
bool cameraLookAt(Matrix4* out, const Vector3& direction, const Vector3& up, const S_CAMERA& camera);

// Fits the camera's slice between its near and far plane: the slice's bounding sphere, snapped to
// texels, and an orthographic light matrix (light view x projection) that maps the sphere onto
// clip x, y in [-1, 1] and depth 0 (towards the light, casterReach beyond the sphere) to 1 (the
// far side of the sphere). False (outputs untouched) when the camera, the slice or the light
// direction is degenerate.
bool fitCascadeMatrix(const S_CASCADE_RECORD& record, Matrix4* matrix, S_CASCADE_FIT* fit, const S_CAMERA& camera);

// Whether cascade record's light matrix has anything to draw for the camera's slice between its
// near and far: the slice exists and, with a scene, at least one caster's sphere overlaps the
// matrix's clip box in x and y and does not lie wholly beyond its far depth (a caster nearer the
// light than the box still casts into it). Without a scene every existing slice counts.
bool cascadeVisible(const S_CASCADE_RECORD& record, const Matrix4& matrix, const S_CAMERA& camera,
                    const S_CASCADE_SCENE* scene);

} // namespace vxgl
