// Light views and projections of the directional, point and spot shadow fits, and the per-caster
// collectors that grow the casters' bounds between the gathering and the fit.
#include "vxgl/shadow/ShadowFitting.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace vxgl {

namespace {

// Normalising a zero-length vector divides by zero, and the infinity or NaN spreads into the
// matrix. The gather functions run this test on a local view before they overwrite the caller's,
// so a bad direction never replaces a usable view.
bool finiteMatrix(const Matrix4& m) {
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m.raw()[i]))
            return false;
    return true;
}

void orthographicDepthRows(Vector4 out[2], float nearZ, float farZ) {
    out[0] = Vector4(0.0f, 0.0f, nearZ - farZ, -nearZ);
    out[1] = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
}

// Has the same use as the orthographic rows, but the second dot product gives 1/z, so the quotient
// is again minus z. With near 1 and far 4, depth 1 gives -0.75 + 1 = 0.25, and -1 / 0.25 = -4.
void perspectiveDepthRows(Vector4 out[2], float nearZ, float farZ) {
    out[0] = Vector4(0.0f, 0.0f, 0.0f, -1.0f);
    out[1] = Vector4(0.0f, 0.0f, (nearZ - farZ) / (nearZ * farZ), 1.0f / nearZ);
}

// The closed hexahedron of a caster box.
S_HEXAHEDRON casterHexahedron(const Matrix4& box) {
    S_HEXAHEDRON h;
    hexahedronFromBoxMatrix(&h, box);
    // The box builder fills in corners and planes only. The masks must be set as well, because
    // intersectHexahedra reads them.
    closeHexahedron(&h);
    return h;
}

// Halves size until it is no longer above limit; a size that is not finite stays as it is.
float halveDown(float size, float limit) {
    // Halving infinity gives infinity again, so the loop below would not end. The limit must not
    // be negative either, since size can only sink to zero.
    if (!std::isfinite(size))
        return size;
    while (size > limit)
        size *= 0.5f;
    return size;
}

// The 8 corners of a box matrix carried by lightView.
void perspectiveCasterCorners(Vector4 corners[8], const Matrix4& lightView, const Matrix4& casterBox) {
    Matrix4 m;
    // Vectors are rows here, so the caster matrix stands on the left: the product takes the box to
    // the world and then into light space.
    Matrix4::multiply(&m, casterBox, lightView);
    boxMatrixCorners(corners, m);
}

} // namespace

// Call this before a new round of gathering and collecting, because those steps only set the two
// flags and never clear them. Settings such as stabilize and the snap texel counts are left alone.
void resetDirectionalBounds(S_DIRECTIONAL_BOUNDS* b) {
    b->receiverBounds = emptyAabb();
    b->casterBounds = emptyAabb();
    b->hasReceivers = 0;
    b->hasCasters = 0;
    b->nearestCasterDepth = FLT_MAX;
}

void resetPointBounds(S_POINT_BOUNDS* b) {
    b->receiverExtent = emptyExtent();
    b->casterExtent = emptyExtent();
    b->hasReceivers = 0;
    b->hasCasters = 0;
}

void resetSpotBounds(S_SPOT_BOUNDS* b) {
    b->receiverExtent = emptyExtent();
    b->casterExtent = emptyExtent();
    b->hasReceivers = 0;
    b->hasCasters = 0;
}

// Sends every point with w = 1 to (0, 0, 0, 1), whatever its position. The fits store it when
// there is nothing to project.
Matrix4 shadowSentinelMatrix() {
    Matrix4 m(Vector4(0.0f, 0.0f, 0.0f, 0.0f), Vector4(0.0f, 0.0f, 0.0f, 0.0f), Vector4(0.0f, 0.0f, 0.0f, 0.0f),
              Vector4(0.0f, 0.0f, 0.0f, 1.0f));
    return m;
}

void cameraFrustumHexahedron(S_HEXAHEDRON* out, const S_CAMERA& camera, float nearZ, float farZ) {
    Vector4 v(camera.target[0] - camera.eye[0], camera.target[1] - camera.eye[1], camera.target[2] - camera.eye[2],
              camera.target[3] - camera.eye[3]);
    // Eye and target must differ, because their distance is the divisor. Only x, y and z are
    // scaled.
    const float inv = 1.0f / std::sqrt(shadowDot3(v, v));
    v = Vector4(v[0] * inv, v[1] * inv, v[2] * inv, v[3]);
    Matrix4 frame;
    frameFromDirection(&frame, v, camera.up, camera.eye);
    // fov is the full vertical angle, so half of it gives the vertical tangent and aspect widens
    // it sideways. A fov of 90 degrees with aspect 2 gives tanY = 1 and tanX = 2.
    const float tanY = std::tan(camera.fov * 0.5f);
    hexahedronFromFrame(out, frame, nearZ, farZ, tanY * camera.aspect, tanY);
    closeHexahedron(out);
}

// ---- mode 1 ----

bool gatherDirectionalBounds(S_DIRECTIONAL_BOUNDS* b, Matrix4* lightView, const S_CAMERA& camera,
                             const Vector4& lightDirection, const Matrix4* casters, uint32_t casterCount) {
    b->receiverBounds = emptyAabb();
    // With stabilize set, the light view is still refreshed when there are no casters, which is
    // why the loop further down has to test the pointer again.
    if ((casters == nullptr || casterCount == 0) && b->stabilize == 0)
        return false;
    Matrix4 view;
    viewFromDirection(&view, lightDirection, lightUpHint(lightDirection[1]), camera.eye);
    // A zero direction (or one along the up hint) has no light space: keep the previous one.
    if (!finiteMatrix(view) || isShadowZero(shadowDot3(lightDirection, lightDirection)))
        return false;
    *lightView = view;
    // The rows of the inverse are the light's axes in world space. directionalCasterAccepted needs
    // them to measure caster boxes without a full matrix product.
    Matrix4::invertOrthonormal(&b->lightFrame, view);

    S_HEXAHEDRON frustum;
    cameraFrustumHexahedron(&frustum, camera, camera.nearPlane, camera.farPlane);
    bool found = false;
    S_CLIP_POINTS points;
    for (uint32_t i = 0; casters != nullptr && i < casterCount; ++i) {
        const S_HEXAHEDRON h = casterHexahedron(casters[i]);
        // intersectClosedHexahedra appends to the list and does not reset it, so without this line
        // the points of earlier casters would be counted again.
        points.count = 0;
        intersectClosedHexahedra(&points, h, frustum);
        if (points.count == 0)
            continue;
        extendAabbByTransformedPoints(&b->receiverBounds, points.points, points.count, view);
        found = true;
    }
    if (found)
        b->hasReceivers = 1;
    // When no caster meets the frustum the box is still inverted. Raising max to min makes it a
    // box of zero size, and the strict overlap test in directionalCasterAccepted then rejects
    // every caster.
    for (int i = 0; i < 4; ++i)
        b->receiverBounds.max[i] = std::max(b->receiverBounds.max[i], b->receiverBounds.min[i]);
    return found;
}

// Run this after the casters have been collected. It picks a box in light space, moves the view so
// that the box is centred, and builds a projection around it. The two early returns leave
// lightView, depthRange and depthToLightZ as they were.
void fitDirectionalProjection(S_DIRECTIONAL_BOUNDS* b, Matrix4* viewProjection, Matrix4* lightView,
                              Vector4 depthToLightZ[2], const S_CAMERA* camera) {
    S_AABB box;
    float nearZ;
    float farZ;
    if (b->hasCasters == 0) {
        if (camera == nullptr) {
            *viewProjection = shadowSentinelMatrix();
            return;
        }
        if (b->hasReceivers == 0) {
            *viewProjection = camera->view;
            // With an affine camera view this makes w equal to twice the far distance, so after
            // the divide a point at the far plane has depth 0.5. For far = 100, z = 100 becomes
            // 100 / 200.
            viewProjection->at(3, 3) = 2.0f * camera->farPlane;
            return;
        }
        box = b->receiverBounds;
        nearZ = box.min[2];
        farZ = box.max[2];
    } else {
        // Only the area shared by casters and receivers needs texels. If the boxes are disjoint,
        // max falls below min; the clamps turn that into zero width or height, which the final
        // check refuses.
        intersectAabb(&box, b->receiverBounds, b->casterBounds);
        box.max[0] = std::max(box.max[0], box.min[0]);
        box.max[1] = std::max(box.max[1], box.min[1]);
        // Near comes from the casters alone, since a caster may stand between the light and the
        // first receiver. Casters at 5 to 40 and receivers at 20 to 60 give near 5 and far 40.
        nearZ = b->casterBounds.min[2];
        farZ = std::max(box.max[2], nearZ);
    }
    float width = box.max[0] - box.min[0];
    float height = box.max[1] - box.min[1];
    float depth = farZ - nearZ;

    if (b->stabilize == 1 && camera != nullptr && b->hasCasters == 1) {
        S_HEXAHEDRON frustum;
        cameraFrustumHexahedron(&frustum, *camera, camera->nearPlane, camera->farPlane);
        S_AABB frustumBox = emptyAabb();
        extendAabbByTransformedPoints(&frustumBox, frustum.corners, 8, *lightView);
        const float casterNear = b->casterBounds.min[2];
        // The depth reaches from the nearest caster to the farthest frustum corner. The max keeps
        // it from going negative when the whole frustum lies in front of that caster.
        depth = std::max(frustumBox.max[2], casterNear) - casterNear;
        auto distance = [&](int p, int q) {
            const Vector4& a = frustum.corners[p];
            const Vector4& c = frustum.corners[q];
            const float dx = a[0] - c[0], dy = a[1] - c[1], dz = a[2] - c[2];
            return std::sqrt(dx * dx + dy * dy + dz * dz);
        };
        // These are two diagonals through the frustum and one across its far face. They depend on
        // the camera's lens and planes but not on where it looks, so turning the camera does not
        // change the size.
        const float size = std::max({distance(5, 2), distance(3, 4), distance(5, 3)});
        // Halving down to twice the fitted width leaves a size that still covers the fit but moves
        // only in powers of two. A diagonal of 100 with width 20 goes 50, 25; with width 24 it
        // also ends at 25.
        width = halveDown(size, 2.0f * width);
        height = halveDown(size, 2.0f * height);
    }

    // orthoProjection is symmetric about the axis, so the box centre has to be moved to x = y = 0.
    // Each bound is halved before the addition to keep huge values from overflowing. Depth is not
    // shifted, so nearZ and farZ stay valid.
    Matrix4::translate(lightView, *lightView,
                       Vector3(-(box.max[0] * 0.5f + box.min[0] * 0.5f), -(box.max[1] * 0.5f + box.min[1] * 0.5f), 0.0f));
    // Drops the part of the offset that is smaller than a texel, so the view moves in whole
    // texels. Width 25 over 1000 texels is 0.025 each, and an offset of 3.06 becomes 3.05. This
    // must follow the centring and precede the product with the projection.
    if (b->stabilize == 1 && b->snapTexelsX > 0 && b->snapTexelsY > 0) {
        // Snap only by a real texel: fmodf by 0 would put NaN into the view.
        if (width > 0.0f && std::isfinite(width))
            lightView->at(3, 0) -= std::fmod(lightView->at(3, 0), width / float(b->snapTexelsX));
        if (height > 0.0f && std::isfinite(height))
            lightView->at(3, 1) -= std::fmod(lightView->at(3, 1), height / float(b->snapTexelsY));
    }
    // The stabilised branch may have replaced depth, so far has to be derived again from near.
    farZ = nearZ + depth;
    const float halfWidth = width * 0.5f;
    const float halfHeight = height * 0.5f;
    // A degenerate or unbounded fit keeps the previous matrices.
    if (halfWidth > 0.0f && halfHeight > 0.0f && nearZ < farZ && !isShadowZero(halfWidth) &&
        !isShadowZero(halfHeight) && std::isfinite(halfWidth) && std::isfinite(halfHeight) && std::isfinite(farZ)) {
        Matrix4 projection;
        orthoProjection(&projection, halfWidth, halfHeight, nearZ, farZ);
        Matrix4::multiply(viewProjection, *lightView, projection);
        b->depthRange = farZ - nearZ;
        orthographicDepthRows(depthToLightZ, nearZ, farZ);
    }
}

bool directionalCasterAccepted(const S_DIRECTIONAL_BOUNDS& b, const Matrix4& lightView, const Matrix4& casterBox,
                               S_AABB* box) {
    // The box is written even when the caster is then refused, so callers should use it only after
    // a true result.
    transformBoxMatrixToAabb(box, casterBox, lightView, b.lightFrame);
    const S_AABB& r = b.receiverBounds;
    // A caster that starts at or behind the last receiver cannot shade anything. There is no
    // matching test on the light's side, because casters far in front of the receivers still throw
    // shadows on them.
    if (box->min[2] >= r.max[2])
        return false;
    // The comparison is strict, so boxes that merely touch, or have no width, do not overlap.
    // Writing it as a negated "less than" also refuses NaN bounds.
    for (int i = 0; i < 2; ++i)
        if (!(std::max(box->min[i], r.min[i]) < std::min(box->max[i], r.max[i])))
            return false;
    return true;
}

uint32_t collectDirectionalCaster(S_DIRECTIONAL_BOUNDS* b, const Matrix4& lightView, const Matrix4& casterBox,
                                  float* lastCasterDepth) {
    S_AABB box;
    if (!directionalCasterAccepted(*b, lightView, casterBox, &box))
        return 0;
    // The two opposite corners are enough to merge an axis-aligned box. These bounds later give
    // the fit its near plane and its share of the overlap.
    extendAabbByPoint(&b->casterBounds, box.min);
    extendAabbByPoint(&b->casterBounds, box.max);
    if (lastCasterDepth != nullptr)
        *lastCasterDepth = box.min[2];
    b->hasCasters = 1;
    return 1;
}

// ---- mode 2 ----

void gatherPointLightBounds(S_POINT_BOUNDS* b, Matrix4* lightView, const S_CAMERA& camera, const S_SHADOW_LIGHT& light,
                            const Matrix4* casters, uint32_t casterCount) {
    S_HEXAHEDRON frustum;
    cameraFrustumHexahedron(&frustum, camera, camera.nearPlane, camera.farPlane);
    S_CLIP_POINTS points;
    auto visiblePoints = [&](const Matrix4& box) {
        intersectHexahedra(&points, casterHexahedron(box), frustum);
    };
    // The first pass over the casters only finds where to aim the view. The extents need the
    // finished view, so the second pass clips every caster again instead of storing the points.
    Vector4 sphere(0.0f, 0.0f, 0.0f, 0.0f);
    for (uint32_t i = 0; i < casterCount; ++i) {
        visiblePoints(casters[i]);
        growSphereByPoints(&sphere, points.points, points.count);
    }
    Vector4 d(sphere[0] - light.position[0], sphere[1] - light.position[1], sphere[2] - light.position[2], 0.0f);
    const float lengthSquared = shadowDot3(d, d);
    // A light at the receivers' centre has no direction toward them: keep the previous view.
    if (isShadowZero(lengthSquared) || !std::isfinite(lengthSquared))
        return;
    const float inv = 1.0f / std::sqrt(lengthSquared);
    d = Vector4(d[0] * inv, d[1] * inv, d[2] * inv, 0.0f);
    Matrix4 frame;
    frameFromDirection(&frame, d, lightUpHint(d[1]), light.position);
    Matrix4 view;
    Matrix4::invertOrthonormal(&view, frame);
    if (!finiteMatrix(view))
        return;
    *lightView = view;

    // The light stores its range squared, while the depth comparisons below need the plain
    // distance.
    const float range = std::sqrt(light.rangeSquared);
    b->lightPosition = Vector4(light.position[0], light.position[1], light.position[2], 0.0f);
    b->receiverExtent = emptyExtent();
    for (uint32_t i = 0; i < casterCount; ++i) {
        visiblePoints(casters[i]);
        // Each caster gets its own extent first, so that one lying wholly beyond the range can be
        // dropped before it widens the union.
        S_PERSPECTIVE_EXTENT e = emptyExtent();
        extendExtentByTransformedPoints(&e, points.points, points.count, view);
        if (e.nearZ < range) {
            b->receiverExtent = uniteExtents(b->receiverExtent, e);
            b->hasReceivers = 1;
        }
    }
    // Corners beside or behind the light have zero or negative depth, which a perspective near
    // plane cannot use, hence the floor. Far never needs to exceed the light's range.
    b->receiverExtent.nearZ = std::max(b->minNear, b->receiverExtent.nearZ);
    b->receiverExtent.farZ = std::min(b->receiverExtent.farZ, range);
}

namespace {

void fitPerspective(float nearZ, const S_PERSPECTIVE_EXTENT& receivers, S_PERSPECTIVE_EXTENT* casters,
                    int32_t hasCasters, float* depthRange, Matrix4* viewProjection, const Matrix4& lightView,
                    Vector4 depthToLightZ[2]) {
    if (hasCasters == 0) {
        *viewProjection = shadowSentinelMatrix();
        return;
    }
    // The chosen near plane is written back into the caller's caster extent, so that field changes
    // as a side effect of the fit.
    casters->nearZ = nearZ;
    // Taking the smaller tangents and the smaller far keeps just the region common to casters and
    // receivers: caster tanX 0.8 and receiver tanX 0.5 give 0.5. Near and far must differ, because
    // perspectiveFromExtent divides by their difference.
    const S_PERSPECTIVE_EXTENT fitted = {std::min(casters->tanX, receivers.tanX), std::min(casters->tanY, receivers.tanY),
                                         nearZ, std::min(receivers.farZ, casters->farZ)};
    Matrix4 projection;
    perspectiveFromExtent(fitted, &projection);
    Matrix4::multiply(viewProjection, lightView, projection);
    *depthRange = fitted.farZ - fitted.nearZ;
    perspectiveDepthRows(depthToLightZ, fitted.nearZ, fitted.farZ);
}

// Grows a perspective extent by the corners of a caster; answers the smallest corner depth.
float extendByCorners(S_PERSPECTIVE_EXTENT* e, const Vector4 corners[8]) {
    // The nearest depth is tracked apart from the extent, because the extent already holds earlier
    // casters while the result must describe this one alone.
    float nearest = FLT_MAX;
    for (int k = 0; k < 8; ++k) {
        nearest = std::min(nearest, corners[k][2]);
        extendExtentByPoint(e, corners[k]);
    }
    return nearest;
}

} // namespace

void fitPointLightProjection(S_POINT_BOUNDS* b, Matrix4* viewProjection, const Matrix4& lightView,
                             Vector4 depthToLightZ[2]) {
    // The near plane comes from the receivers here, whereas the spot fit takes it from the
    // casters.
    fitPerspective(std::max(b->minNear, b->receiverExtent.nearZ), b->receiverExtent, &b->casterExtent, b->hasCasters,
                   &b->depthRange, viewProjection, lightView, depthToLightZ);
}

uint32_t collectPointCaster(S_POINT_BOUNDS* b, const Matrix4& lightView, const Matrix4& casterBox, bool merge,
                            float* lastCasterDepth) {
    Vector4 corners[8];
    perspectiveCasterCorners(corners, lightView, casterBox);
    // One corner at or before the receivers' far depth is enough. With far 50, corner depths of 48
    // to 60 pass and 51 to 60 fail. The sides are not tested.
    bool reaches = false;
    for (const Vector4& c : corners)
        reaches = reaches || c[2] <= b->receiverExtent.farZ;
    if (!reaches)
        return 0;
    // Without merge the function only answers whether the caster reaches the receivers; the
    // bounds, the flag and lastCasterDepth stay untouched.
    if (!merge)
        return 1;
    const float nearest = extendByCorners(&b->casterExtent, corners);
    if (lastCasterDepth != nullptr)
        *lastCasterDepth = nearest;
    b->hasCasters = 1;
    return 1;
}

// ---- mode 3 ----

namespace {

// The bounding sphere of a box matrix already carried into light space.
Vector4 boxSphere(const Matrix4& m) {
    // Adding the three half-axis rows gives the vector from the centre to one corner. With
    // perpendicular axes all corners are equally far away, so its length is the radius: half-axes
    // 1, 2 and 2 give 3.
    const float x = m.at(0, 0) + m.at(1, 0) + m.at(2, 0);
    const float y = m.at(0, 1) + m.at(1, 1) + m.at(2, 1);
    const float z = m.at(0, 2) + m.at(1, 2) + m.at(2, 2);
    return Vector4(m.at(3, 0), m.at(3, 1), m.at(3, 2), std::sqrt(x * x + y * y + z * z));
}

} // namespace

void gatherSpotLightBounds(S_SPOT_BOUNDS* b, Matrix4* lightView, const S_SHADOW_LIGHT& light, const Matrix4* casters,
                           uint32_t casterCount) {
    Matrix4 frame;
    // The direction is copied into the frame as it is, so it must have unit length for
    // invertOrthonormal to give a true inverse.
    frameFromDirection(&frame, light.second, lightUpHint(light.second[1]), light.position);
    Matrix4 view;
    Matrix4::invertOrthonormal(&view, frame);
    if (!finiteMatrix(view))
        return;
    *lightView = view;
    const float range = std::sqrt(light.rangeSquared);
    b->coneTan = std::tan(light.coneAngle * 0.5f);
    b->receiverExtent = emptyExtent();
    // Two bounds grow side by side: the extent in light space, and this world-space box, which is
    // later clipped against the cone to tighten the extent.
    S_AABB world = emptyAabb();
    for (uint32_t i = 0; i < casterCount; ++i) {
        Matrix4 m;
        Matrix4::multiply(&m, casters[i], view);
        // The sphere is already in light space, where the cone's tip is the origin and its axis is
        // z. This cheap test spares the corner work for casters outside the cone.
        if (!sphereTouchesCone(boxSphere(m), b->coneTan, range))
            continue;
        Vector4 corners[8];
        boxMatrixCorners(corners, m);
        for (const Vector4& c : corners)
            extendExtentByPoint(&b->receiverExtent, c);
        S_AABB box;
        boxMatrixToAabb(&box, casters[i]);
        extendAabbByPoint(&world, box.min);
        extendAabbByPoint(&world, box.max);
    }
    S_HEXAHEDRON h;
    hexahedronFromAabb(&h, world.min, world.max);
    closeHexahedron(&h);
    S_PERSPECTIVE_EXTENT& r = b->receiverExtent;
    float nearZ = std::max(b->minNear, r.nearZ);
    const float farZ = std::min(r.farZ, range);
    const float tanX = std::min(r.tanX, b->coneTan);
    const float tanY = std::min(r.tanY, b->coneTan);
    // Near is pulled back to far if the floor or the receivers pushed it past, so the cone built
    // below is at worst flat and never inside out.
    nearZ = std::min(nearZ, farZ);
    r = {tanX, tanY, nearZ, farZ};

    S_HEXAHEDRON cone;
    hexahedronFromFrame(&cone, frame, nearZ, farZ, tanX, tanY);
    closeHexahedron(&cone);
    S_CLIP_POINTS points;
    intersectHexahedra(&points, h, cone);
    S_PERSPECTIVE_EXTENT e = emptyExtent();
    extendExtentByTransformedPoints(&e, points.points, points.count, view);
    // The clipped points may only shrink the extent, so tangents and far take the smaller value
    // and near the larger one.
    r.tanX = std::min(r.tanX, e.tanX);
    r.tanY = std::min(r.tanY, e.tanY);
    r.nearZ = std::max(r.nearZ, e.nearZ);
    r.farZ = std::min(r.farZ, e.farZ);
    if (r.nearZ < r.farZ && r.tanX > 0.0f && r.tanY > 0.0f)
        b->hasReceivers = 1;
    b->coneTan = std::tan(std::min(2.0f * std::atan(r.tanY), light.coneAngle));
}

void fitSpotLightProjection(S_SPOT_BOUNDS* b, Matrix4* viewProjection, const Matrix4& lightView,
                            Vector4 depthToLightZ[2]) {
    // The nearest caster sets the near plane, so an object between the light and the receivers is
    // not cut away; minNear still bounds it from below.
    fitPerspective(std::max(b->minNear, b->casterExtent.nearZ), b->receiverExtent, &b->casterExtent, b->hasCasters,
                   &b->depthRange, viewProjection, lightView, depthToLightZ);
}

uint32_t collectSpotCaster(S_SPOT_BOUNDS* b, const Matrix4& lightView, const Matrix4& casterBox, bool merge,
                           float* lastCasterDepth) {
    Matrix4 m;
    Matrix4::multiply(&m, casterBox, lightView);
    // The cone is as long as the receivers' far depth, so gatherSpotLightBounds must have run for
    // this light before casters are collected.
    if (!sphereTouchesCone(boxSphere(m), b->coneTan, b->receiverExtent.farZ))
        return 0;
    if (!merge)
        return 1;
    Vector4 corners[8];
    boxMatrixCorners(corners, m);
    const float nearest = extendByCorners(&b->casterExtent, corners);
    if (lastCasterDepth != nullptr)
        *lastCasterDepth = nearest;
    b->hasCasters = 1;
    return 1;
}

} // namespace vxgl
