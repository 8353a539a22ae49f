// Hexahedra, their intersection, bounds and the light view and projection builders of the shadow
// mappers. Everything works on fixed-size stack data; nothing allocates.
#include "vxgl/shadow/ShadowGeometry.h"

#include <algorithm>
#include <cmath>

namespace vxgl {

namespace {

// Corner pair and the two planes meeting at each edge.
constexpr uint8_t kEdgeCorners[12][2] = {{0, 1}, {2, 3}, {0, 2}, {1, 3}, {4, 5}, {6, 7},
                                         {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
// Row e holds the two faces that share edge e of kEdgeCorners. Edge 0 joins corners 0 and 1, which
// both appear in the rows of faces 0 and 2 in kPlaneCorners. The three tables must change
// together.
constexpr uint8_t kEdgePlanes[12][2] = {{0, 2}, {0, 3}, {0, 4}, {0, 5}, {1, 2}, {1, 3},
                                        {1, 4}, {1, 5}, {2, 4}, {2, 5}, {3, 4}, {3, 5}};
// The four corners of each plane's face.
constexpr uint8_t kPlaneCorners[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 4, 5},
                                         {2, 3, 6, 7}, {0, 2, 4, 6}, {1, 3, 5, 7}};
// One bit for each of the six planes; a corner with all of them set lies inside the whole
// hexahedron.
constexpr uint32_t kAllInside = 63;

// For a unit plane and a point with w = 1 this is the signed distance, positive inside, because
// the builders make plane normals point inward.
float dot4(const Vector4& a, const Vector4& b) { return shadowDot3(a, b) + a[3] * b[3]; }

Vector4 cross3(const Vector4& a, const Vector4& b) {
    return Vector4(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0], 0.0f);
}

// The w component passes through unscaled. A zero vector gives values that are not finite; there
// is no test here.
Vector4 normalise3(const Vector4& v) {
    const float inv = 1.0f / std::sqrt(shadowDot3(v, v));
    return Vector4(v[0] * inv, v[1] * inv, v[2] * inv, v[3]);
}

// t may be above 1, which continues the line past b; the open-edge case of intersectEdgeWithPlane
// relies on this.
Vector4 lerp4(const Vector4& a, const Vector4& b, float t) {
    return Vector4((1.0f - t) * a[0] + t * b[0], (1.0f - t) * a[1] + t * b[1], (1.0f - t) * a[2] + t * b[2],
                   (1.0f - t) * a[3] + t * b[3]);
}

// Keeps the resulting w, so projective matrices work and the caller decides whether to divide.
Vector4 full(const Vector4& p, const Matrix4& m) {
    Vector4 out;
    Matrix4::transformVector4(&out, m, p);
    return out;
}

// A full list keeps what it has and answers false, which the edge loops take as the signal to
// stop.
bool append(S_CLIP_POINTS* out, const Vector4& p) {
    if (out->count >= S_CLIP_POINTS::kMaxPoints)
        return false;
    out->points[out->count++] = p;
    return true;
}

bool enabled(uint32_t mask, uint32_t bit) { return (mask >> bit) & 1u; }

// Whether p lies inside every enabled plane of h other than skipped.
bool insideOtherPlanes(const S_HEXAHEDRON& h, const Vector4& p, uint32_t skipped, bool honourMask) {
    for (uint32_t j = 0; j < 6; ++j) {
        // The point was computed to lie on the skipped plane, so rounding could put it slightly
        // outside and lose a valid cut.
        if (j == skipped || (honourMask && !enabled(h.planeMask, j)))
            continue;
        if (dot4(h.planes[j], p) < 0.0f)
            return false;
    }
    return true;
}

// Cuts edge e of tX's hexahedron with plane j of tY's; true with the point when there is a cut.
bool intersectEdgeWithPlane(const S_HEXAHEDRON_TEST& tX, uint32_t e, const S_HEXAHEDRON_TEST& tY, uint32_t j,
                            Vector4* point) {
    // Works in two ways, depending on the corner mask. If only one end of the edge is enabled, the
    // edge is a ray starting there; otherwise it is an ordinary segment. The distances must come
    // from classifyHexahedra.
    const S_HEXAHEDRON& x = *tX.hexahedron;
    const uint32_t c0 = kEdgeCorners[e][0];
    const uint32_t c1 = kEdgeCorners[e][1];
    const bool on0 = enabled(x.cornerMask, c0);
    const bool on1 = enabled(x.cornerMask, c1);
    const uint32_t bit = 1u << j;
    if (on0 != on1) {
        // A ray from the enabled corner through the disabled one: the cut may lie beyond it.
        const uint32_t s = on0 ? c0 : c1;
        const uint32_t f = on0 ? c1 : c0;
        const float ds = tX.corners[s].distance[j];
        const float df = tX.corners[f].distance[j];
        const bool sameSide = (tX.corners[s].insideBits & bit) == (tX.corners[f].insideBits & bit);
        // Both ends are on one side and the far one is farther from the plane, so the ray is
        // moving away. With distances 4 and 1 it is approaching instead, and t = 4 / 3 puts the
        // cut beyond the disabled corner.
        if (sameSide && std::fabs(df) > std::fabs(ds))
            return false;
        const float diff = ds - df;
        // Nearly equal distances mean that the ray runs parallel to the plane, and the division
        // would blow up.
        if (isShadowZero(diff))
            return false;
        const float t = ds / diff;
        if (!(t > 0.0f))
            return false;
        *point = lerp4(x.corners[s], x.corners[f], t);
    } else {
        // A segment is cut only if its ends differ in the plane's bit. classifyHexahedra sets the
        // bit of a disabled plane for every corner, so such a plane never cuts a segment.
        if (!enabled(x.edgeMask, e) || ((tX.corners[c0].insideBits ^ tX.corners[c1].insideBits) & bit) == 0)
            return false;
        const float d0 = tX.corners[c0].distance[j];
        const float d1 = tX.corners[c1].distance[j];
        // Distances 3 and -1 give t = 0.75. A start corner exactly on the plane gives t = 0 and is
        // refused, as it counts as inside and is handled by the corner pass; t = 1 is kept, so a
        // corner may appear twice.
        const float t = d0 / (d0 - d1);
        if (!(t > 0.0f && t <= 1.0f))
            return false;
        *point = lerp4(x.corners[c0], x.corners[c1], t);
    }
    return insideOtherPlanes(*tY.hexahedron, *point, j, true);
}

// Segment cut of edge e of x with plane j of y, masks ignored.
bool cutClosedEdge(const S_HEXAHEDRON& x, const float distances[8][6], uint32_t e, const S_HEXAHEDRON& y, uint32_t j,
                   Vector4* point) {
    const uint32_t c0 = kEdgeCorners[e][0];
    const uint32_t c1 = kEdgeCorners[e][1];
    const float d0 = distances[c0][j];
    const float d1 = distances[c1][j];
    // Zero counts as inside, just as in the corner pass. Ends on different sides also guarantee
    // that d0 - d1 is not zero in the next division.
    if ((d0 >= 0.0f) == (d1 >= 0.0f))
        return false;
    const float t = d0 / (d0 - d1);
    if (!(t > 0.0f && t <= 1.0f))
        return false;
    *point = lerp4(x.corners[c0], x.corners[c1], t);
    // No plane is left out by mask here, so this is right only for a y that is bounded by all six
    // planes.
    return insideOtherPlanes(y, *point, j, false);
}

} // namespace

// ---- hexahedra ----

void closeHexahedron(S_HEXAHEDRON* h) {
    // Marks all six planes as bounding. The builders do not touch the masks, so use this or
    // setHexahedronPlaneMask after them and before intersectHexahedra.
    h->planeMask = S_HEXAHEDRON::kAllPlanes;
    h->edgeMask = S_HEXAHEDRON::kAllEdges;
    h->cornerMask = S_HEXAHEDRON::kAllCorners;
}

void setHexahedronPlaneMask(S_HEXAHEDRON* h, uint32_t planeMask) {
    h->planeMask = planeMask;
    // A corner survives only if all its faces are enabled, and an edge only if both of its faces
    // are. Switching off plane 0 removes corners 0 to 3 and edges 0 to 3; edge 8, from corner 0 to
    // 4, stays and becomes a ray starting at corner 4.
    uint32_t corners = S_HEXAHEDRON::kAllCorners;
    for (uint32_t j = 0; j < 6; ++j)
        if (!enabled(planeMask, j))
            for (uint8_t c : kPlaneCorners[j])
                corners &= ~(1u << c);
    h->cornerMask = corners;
    uint32_t edges = 0;
    for (uint32_t e = 0; e < 12; ++e)
        if (enabled(planeMask, kEdgePlanes[e][0]) && enabled(planeMask, kEdgePlanes[e][1]))
            edges |= 1u << e;
    h->edgeMask = edges;
}

// The three rows are half-axes and must be perpendicular and non-zero, because each one, once
// normalised, serves directly as a face normal.
void hexahedronFromBoxMatrix(S_HEXAHEDRON* out, const Matrix4& boxMatrix) {
    boxMatrixCorners(out->corners, boxMatrix);
    for (int axis = 0; axis < 3; ++axis) {
        const Vector4& r = boxMatrix.row(axis);
        const Vector4 n = normalise3(Vector4(r[0], r[1], r[2], 0.0f));
        Vector4& low = out->planes[axis * 2];
        Vector4& high = out->planes[axis * 2 + 1];
        // Corner 0 lies on all three low faces and corner 7 on all three high ones, so these two
        // corners supply every plane offset.
        low = Vector4(n[0], n[1], n[2], -shadowDot3(n, out->corners[0]));
        high = Vector4(-n[0], -n[1], -n[2], shadowDot3(n, out->corners[7]));
    }
}

void hexahedronFromPerspective(S_HEXAHEDRON* out, const Vector4& eye, const Vector4& forward, const Vector4& up,
                               const Vector4& right, float nearZ, float farZ, float tanX, float tanY) {
    // Bit 0 of the corner index selects far, bit 1 the up side and bit 2 the right side. This
    // matches the face and edge tables, and fitDirectionalProjection picks its diagonals by these
    // numbers.
    for (uint32_t k = 0; k < 8; ++k) {
        const float d = (k & 1) ? farZ : nearZ;
        const float u = (k & 2) ? d * tanY : -d * tanY;
        const float r = (k & 4) ? d * tanX : -d * tanX;
        Vector4& c = out->corners[k];
        for (int i = 0; i < 3; ++i)
            c[i] = eye[i] + d * forward[i] + u * up[i] + r * right[i];
        // The eye must have w = 1, or the plane distances of these corners lose their offset.
        c[3] = eye[3];
    }
    auto sidePlane = [&](const Vector4& axis, float tangent, float sign) {
        // The normal leans forward by the tangent, which makes it perpendicular to the slanted
        // side. With tangent 1 it points halfway between the forward and the side axis. All four
        // side planes pass through the eye, which gives their offset.
        Vector4 n(tangent * forward[0] + sign * axis[0], tangent * forward[1] + sign * axis[1],
                  tangent * forward[2] + sign * axis[2], 0.0f);
        n = normalise3(n);
        n[3] = -shadowDot3(n, eye);
        return n;
    };
    out->planes[0] = sidePlane(right, tanX, 1.0f);
    out->planes[1] = sidePlane(right, tanX, -1.0f);
    out->planes[2] = sidePlane(up, tanY, 1.0f);
    out->planes[3] = sidePlane(up, tanY, -1.0f);
    // Forward is used without normalising, so it must have unit length for the near and far planes
    // to measure real distances.
    out->planes[4] = Vector4(forward[0], forward[1], forward[2], -shadowDot3(forward, out->corners[0]));
    out->planes[5] = Vector4(-forward[0], -forward[1], -forward[2], shadowDot3(forward, out->corners[7]));
}

void hexahedronFromFrame(S_HEXAHEDRON* out, const Matrix4& frame, float nearZ, float farZ, float tanX, float tanY) {
    // Rows 0 to 3 of a frame are right, up, forward and position, the layout that
    // frameFromDirection writes.
    hexahedronFromPerspective(out, frame.row(3), frame.row(2), frame.row(1), frame.row(0), nearZ, farZ, tanX, tanY);
}

void hexahedronFromAabb(S_HEXAHEDRON* out, const Vector4& min, const Vector4& max) {
    // Corners and planes follow the same numbering as in the other builders, so the shared tables
    // apply here too.
    setAabbCorners(out->corners, min, max);
    out->planes[0] = Vector4(1.0f, 0.0f, 0.0f, -min[0]);
    out->planes[1] = Vector4(-1.0f, 0.0f, 0.0f, max[0]);
    out->planes[2] = Vector4(0.0f, 1.0f, 0.0f, -min[1]);
    out->planes[3] = Vector4(0.0f, -1.0f, 0.0f, max[1]);
    out->planes[4] = Vector4(0.0f, 0.0f, 1.0f, -min[2]);
    out->planes[5] = Vector4(0.0f, 0.0f, -1.0f, max[2]);
}

void hexahedronFromTransformedAabb(S_HEXAHEDRON* out, const Vector4& min, const Vector4& max,
                                   const Matrix4& cornerMatrix, const Matrix4& planeMatrix) {
    hexahedronFromAabb(out, min, max);
    // Corners and planes need different matrices: a point keeps its distance sign to a plane only
    // if planeMatrix is the inverse transpose of cornerMatrix, up to a positive scale.
    for (Vector4& c : out->corners) {
        c = full(c, cornerMatrix);
        // A corner with w near zero has no finite position, so it stays undivided instead of
        // turning into infinity.
        if (!isShadowZero(c[3])) {
            const float inv = 1.0f / c[3];
            c = Vector4(c[0] * inv, c[1] * inv, c[2] * inv, 1.0f);
        }
    }
    for (Vector4& p : out->planes) {
        p = full(p, planeMatrix);
        const float lengthSquared = shadowDot3(p, p);
        if (!isShadowZero(lengthSquared)) {
            const float inv = 1.0f / std::sqrt(lengthSquared);
            // The offset is scaled along with the normal. Scaling the normal alone would move the
            // plane.
            p = Vector4(p[0] * inv, p[1] * inv, p[2] * inv, p[3] * inv);
        }
    }
}

// ---- intersections ----

void initHexahedronTest(S_HEXAHEDRON_TEST* test, const S_HEXAHEDRON* h) {
    // classifyHexahedra only adds bits, so leftovers from an earlier pair would count as inside.
    // The test keeps a pointer to h, which must therefore outlive it.
    for (S_HEXAHEDRON_TEST::Corner& c : test->corners)
        c.insideBits = 0;
    test->hexahedron = h;
}

void classifyHexahedra(S_HEXAHEDRON_TEST* testA, S_HEXAHEDRON_TEST* testB) {
    auto classify = [](S_HEXAHEDRON_TEST* test, const S_HEXAHEDRON& corners, const S_HEXAHEDRON& planes) {
        for (uint32_t k = 0; k < 8; ++k)
            for (uint32_t j = 0; j < 6; ++j) {
                // The distance is stored even for a disabled plane, while the bit below treats
                // such a plane as satisfied by every point.
                const float d = dot4(planes.planes[j], corners.corners[k]);
                test->corners[k].distance[j] = d;
                if (d >= 0.0f || !enabled(planes.planeMask, j))
                    test->corners[k].insideBits |= 1u << j;
            }
    };
    classify(testA, *testA->hexahedron, *testB->hexahedron);
    classify(testB, *testB->hexahedron, *testA->hexahedron);
}

// Collects the corners of each body that lie inside the other, then the points where edges of one
// cross planes of the other. Together they span the overlap. Masks are honoured, so either body
// may be open, and the list is restarted here.
void intersectHexahedra(S_CLIP_POINTS* out, const S_HEXAHEDRON& a, const S_HEXAHEDRON& b) {
    out->count = 0;
    S_HEXAHEDRON_TEST testA;
    S_HEXAHEDRON_TEST testB;
    initHexahedronTest(&testA, &a);
    initHexahedronTest(&testB, &b);
    classifyHexahedra(&testA, &testB);
    uint32_t insideA = 0;
    uint32_t insideB = 0;
    for (uint32_t k = 0; k < 8; ++k) {
        if (enabled(a.cornerMask, k) && testA.corners[k].insideBits == kAllInside) {
            append(out, a.corners[k]);
            ++insideA;
        }
        if (enabled(b.cornerMask, k) && testB.corners[k].insideBits == kAllInside) {
            append(out, b.corners[k]);
            ++insideB;
        }
    }
    // If all eight corners of one body are inside the other, they already describe the overlap,
    // and no edge can add to it.
    if (insideA == 8 || insideB == 8)
        return;
    Vector4 point;
    for (uint32_t e = 0; e < 12; ++e)
        for (uint32_t j = 0; j < 6; ++j) {
            // The order of the && matters: append runs only for a real cut, and the return happens
            // only when the list is full.
            if (intersectEdgeWithPlane(testA, e, testB, j, &point) && !append(out, point))
                return;
            if (intersectEdgeWithPlane(testB, e, testA, j, &point) && !append(out, point))
                return;
        }
}

// This variant skips the masks and takes both bodies as closed. It does not reset out->count, so
// the caller must do so, or may deliberately gather several results in one list.
void intersectClosedHexahedra(S_CLIP_POINTS* out, const S_HEXAHEDRON& a, const S_HEXAHEDRON& b) {
    float distA[8][6]; // a's corners against b's planes
    float distB[8][6]; // b's corners against a's planes
    for (uint32_t k = 0; k < 8; ++k)
        for (uint32_t j = 0; j < 6; ++j) {
            distA[k][j] = dot4(b.planes[j], a.corners[k]);
            distB[k][j] = dot4(a.planes[j], b.corners[k]);
        }
    auto insideAll = [](const float d[6]) {
        return d[0] >= 0.0f && d[1] >= 0.0f && d[2] >= 0.0f && d[3] >= 0.0f && d[4] >= 0.0f && d[5] >= 0.0f;
    };
    uint32_t insideA = 0;
    uint32_t insideB = 0;
    for (uint32_t k = 0; k < 8; ++k) {
        // The distances already tell which corners are inside, and cutClosedEdge uses the same
        // arrays again below, so no corner distance is computed twice.
        if (insideAll(distB[k])) {
            append(out, b.corners[k]);
            ++insideB;
        }
        if (insideAll(distA[k])) {
            append(out, a.corners[k]);
            ++insideA;
        }
    }
    if (insideA == 8 || insideB == 8)
        return;
    Vector4 point;
    for (uint32_t e = 0; e < 12; ++e)
        for (uint32_t j = 0; j < 6; ++j) {
            if (cutClosedEdge(b, distB, e, a, j, &point) && !append(out, point))
                return;
            if (cutClosedEdge(a, distA, e, b, j, &point) && !append(out, point))
                return;
        }
}

// ---- corner lists ----

void boxMatrixCorners(Vector4 out[8], const Matrix4& m) {
    for (uint32_t k = 0; k < 8; ++k) {
        // Bit 2 of the index picks the side on axis 0, bit 1 on axis 1 and bit 0 on axis 2. Corner
        // 0 is the centre minus all three half-axes and corner 7 is its opposite.
        const float s0 = (k & 4) ? 1.0f : -1.0f;
        const float s1 = (k & 2) ? 1.0f : -1.0f;
        const float s2 = (k & 1) ? 1.0f : -1.0f;
        for (int c = 0; c < 4; ++c)
            out[k][c] = m.at(3, c) + s0 * m.at(0, c) + s1 * m.at(1, c) + s2 * m.at(2, c);
    }
}

void setAabbCorners(Vector4 out[8], const Vector4& min, const Vector4& max) {
    // Uses the same bit order as boxMatrixCorners: corner 5 is max x, min y, max z.
    for (uint32_t k = 0; k < 8; ++k)
        out[k] = Vector4((k & 4) ? max[0] : min[0], (k & 2) ? max[1] : min[1], (k & 1) ? max[2] : min[2], 1.0f);
}

void transformAabbCorners(Vector4 out[8], const Vector4& min, const Vector4& max, const Matrix4& m) {
    // Only the min corner is transformed in full. The others differ from it by whole box sides, so
    // adding the scaled matrix rows is enough as long as m is affine.
    Vector4 base = shadowAffine(min, m);
    base[3] = 1.0f;
    const float size[3] = {max[0] - min[0], max[1] - min[1], max[2] - min[2]};
    for (uint32_t k = 0; k < 8; ++k) {
        Vector4 c = base;
        for (int i = 0; i < 4; ++i) {
            if (k & 4)
                c[i] += size[0] * m.at(0, i);
            if (k & 2)
                c[i] += size[1] * m.at(1, i);
            if (k & 1)
                c[i] += size[2] * m.at(2, i);
        }
        out[k] = c;
    }
}

void extentCorners(const S_PERSPECTIVE_EXTENT& extent, Vector4 out[8]) {
    for (uint32_t k = 0; k < 8; ++k) {
        // The bit order differs from the hexahedron corners: here bit 2 selects far, bit 1 the y
        // side and bit 0 the x side. These corners therefore must not be used with the edge and
        // face tables.
        const float z = (k & 4) ? extent.farZ : extent.nearZ;
        out[k] = Vector4((k & 1) ? extent.tanX * z : -extent.tanX * z, (k & 2) ? extent.tanY * z : -extent.tanY * z, z,
                         1.0f);
    }
}

// ---- boxes ----

S_AABB emptyAabb() {
    // The box starts inside out, so the first point added replaces both ends on each axis.
    return {Vector4(kShadowEmptyBound, kShadowEmptyBound, kShadowEmptyBound, 1.0f),
            Vector4(-kShadowEmptyBound, -kShadowEmptyBound, -kShadowEmptyBound, 1.0f)};
}

void extendAabbByPoint(S_AABB* box, const Vector4& p) {
    for (int i = 0; i < 3; ++i) {
        // The accumulated bound is the first argument, so a NaN coordinate fails the comparison
        // and leaves the box as it was.
        box->min[i] = std::min(box->min[i], p[i]);
        box->max[i] = std::max(box->max[i], p[i]);
    }
    box->min[3] = 1.0f;
    box->max[3] = 1.0f;
}

void extendAabbByPoints(S_AABB* box, const Vector4* points, uint32_t count) {
    for (uint32_t n = 0; n < count; ++n)
        extendAabbByPoint(box, points[n]);
    // Sets w even when count is zero, so the box can be used as a pair of points either way.
    box->min[3] = 1.0f;
    box->max[3] = 1.0f;
}

void extendAabbByTransformedPoints(S_AABB* box, const Vector4* points, uint32_t count, const Matrix4& m) {
    for (uint32_t n = 0; n < count; ++n)
        extendAabbByPoint(box, shadowAffine(points[n], m));
    box->min[3] = 1.0f;
    box->max[3] = 1.0f;
}

void extendAabbByProjectedPoints(S_AABB* box, const Vector4* points, uint32_t count, const Matrix4& m) {
    for (uint32_t n = 0; n < count; ++n) {
        Vector4 p = full(points[n], m);
        // A point with w near zero is added undivided, since dividing would stretch the box to
        // infinity.
        if (!isShadowZero(p[3])) {
            const float inv = 1.0f / p[3];
            p = Vector4(p[0] * inv, p[1] * inv, p[2] * inv, 1.0f);
        }
        extendAabbByPoint(box, p);
    }
    box->min[3] = 1.0f;
    box->max[3] = 1.0f;
}

void intersectAabb(S_AABB* out, const S_AABB& a, const S_AABB& b) {
    for (int i = 0; i < 3; ++i) {
        // Boxes that do not meet come out with max below min, and the caller has to deal with
        // that, as fitDirectionalProjection does by clamping.
        out->min[i] = std::max(a.min[i], b.min[i]);
        out->max[i] = std::min(a.max[i], b.max[i]);
    }
    out->min[3] = 1.0f;
    out->max[3] = 1.0f;
}

void boxMatrixToAabb(S_AABB* out, const Matrix4& m) {
    for (int i = 0; i < 3; ++i) {
        // The absolute half-axis components add up to the farthest reach along each world axis. A
        // square of half size 1 turned by 45 degrees gives 0.707 + 0.707 = 1.414.
        const float extent = std::fabs(m.at(0, i)) + std::fabs(m.at(1, i)) + std::fabs(m.at(2, i));
        out->min[i] = m.at(3, i) - extent;
        out->max[i] = m.at(3, i) + extent;
    }
    out->min[3] = m.at(3, 3);
    out->max[3] = m.at(3, 3);
}

void transformBoxMatrixToAabb(S_AABB* out, const Matrix4& boxMatrix, const Matrix4& m, const Matrix4& mt) {
    const Vector4 centre = shadowAffine(boxMatrix.row(3), m);
    for (int k = 0; k < 3; ++k) {
        // Measures the box along each target axis without building the product matrix. Row k of mt
        // must equal column k of m; for a rigid m its inverse provides exactly that. The
        // translation enters through the centre alone.
        float extent = 0.0f;
        for (int r = 0; r < 3; ++r)
            extent += std::fabs(shadowDot3(boxMatrix.row(r), mt.row(k)));
        out->min[k] = centre[k] - extent;
        out->max[k] = centre[k] + extent;
    }
    out->min[3] = 1.0f;
    out->max[3] = 1.0f;
}

void boxMatrixFromAabb(Matrix4* out, const Vector4& min, const Vector4& max, const Matrix4& m) {
    // The box becomes a centre with three half-axes, each a row of m scaled by half a side. With m
    // as identity, 0 to 4 in x gives half-axis 2 and centre 2.
    const float half[3] = {(max[0] - min[0]) * 0.5f, (max[1] - min[1]) * 0.5f, (max[2] - min[2]) * 0.5f};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            out->at(r, c) = half[r] * m.at(r, c);
    Vector4 centre = shadowAffine(Vector4(min[0] + half[0], min[1] + half[1], min[2] + half[2], 1.0f), m);
    centre[3] = 1.0f;
    out->row(3) = centre;
}

// ---- perspective extents ----

S_PERSPECTIVE_EXTENT emptyExtent() { return {0.0f, 0.0f, kShadowEmptyBound, -kShadowEmptyBound}; }

void extendExtentByPoint(S_PERSPECTIVE_EXTENT* e, const Vector4& p) {
    // A point in the light's own plane has no finite tangent, so it adds only its depth. Absolute
    // values make the extent symmetric: the point (3, -1, 6) asks for tanX 0.5 and tanY 0.167.
    if (!isShadowZero(p[2])) {
        e->tanX = std::max(e->tanX, std::fabs(p[0] / p[2]));
        e->tanY = std::max(e->tanY, std::fabs(p[1] / p[2]));
    }
    e->nearZ = std::min(e->nearZ, p[2]);
    e->farZ = std::max(e->farZ, p[2]);
}

void extendExtentByTransformedPoints(S_PERSPECTIVE_EXTENT* extent, const Vector4* points, uint32_t count,
                                     const Matrix4& m) {
    for (uint32_t n = 0; n < count; ++n)
        extendExtentByPoint(extent, shadowAffine(points[n], m));
}

S_PERSPECTIVE_EXTENT uniteExtents(const S_PERSPECTIVE_EXTENT& a, const S_PERSPECTIVE_EXTENT& b) {
    // emptyExtent is neutral here: its zero tangents and reversed depths lose against any real
    // extent within the bound.
    return {std::max(a.tanX, b.tanX), std::max(a.tanY, b.tanY), std::min(a.nearZ, b.nearZ), std::max(a.farZ, b.farZ)};
}

// An extent grown from a single point is not valid, since near equals far and there is no depth to
// project.
bool isExtentValid(const S_PERSPECTIVE_EXTENT& e) { return e.nearZ < e.farZ && e.tanX > 0.0f && e.tanY > 0.0f; }

// A flat extent answers 1 instead of dividing by a tangent near zero.
float extentAspect(const S_PERSPECTIVE_EXTENT& e) { return isShadowZero(e.tanY) ? 1.0f : e.tanX / e.tanY; }

// ---- spheres ----

void growSphereByPoint(Vector4* sphere, const Vector4& p) {
    Vector4& s = *sphere;
    const float dx = p[0] - s[0];
    const float dy = p[1] - s[1];
    const float dz = p[2] - s[2];
    const float squared = dx * dx + dy * dy + dz * dz;
    // Points already inside leave the sphere alone. Past this line the distance is greater than
    // zero, so the division by d is defined.
    if (squared <= s[3] * s[3])
        return;
    const float d = std::sqrt(squared);
    // The new sphere runs from the old far side to p. Centre 0, radius 1 and a point at 3 give
    // radius 2, t = 2/3 and centre 1, which covers -1 to 3. The result depends on the order of the
    // points and need not be the smallest sphere.
    const float radius = (s[3] + d) * 0.5f;
    const float t = radius / d;
    for (int i = 0; i < 3; ++i)
        s[i] = t * s[i] + (1.0f - t) * p[i];
    s[3] = radius;
}

void growSphereByPoints(Vector4* sphere, const Vector4* points, uint32_t count) {
    for (uint32_t n = 0; n < count; ++n)
        growSphereByPoint(sphere, points[n]);
}

// ---- tests ----

int32_t classifyBoxMatrixAgainstPlane(const Vector4& plane, const Matrix4& box) {
    // r is how far the box reaches along the normal and s is the signed distance of its centre.
    // Both scale with the normal's length, so the plane need not be normalised.
    const float r = std::fabs(shadowDot3(plane, box.row(0))) + std::fabs(shadowDot3(plane, box.row(1))) +
                    std::fabs(shadowDot3(plane, box.row(2)));
    const float s = shadowDot3(plane, box.row(3)) + plane[3] * box.at(3, 3);
    // Answers 1 for a box entirely on the negative side, 0 for the positive side and 2 for a box
    // that is cut. With reach 1, a centre at 3 gives 0, at -3 gives 1 and at 0.5 gives 2. Merely
    // touching does not count as cut.
    if (r <= std::fabs(s))
        return s < 0.0f ? 1 : 0;
    return 2;
}

bool sphereTouchesCone(const Vector4& sphere, float slope, float length) {
    const float x = sphere[0];
    const float y = sphere[1];
    const float z = sphere[2];
    const float r = sphere[3];
    const float q = x * x + y * y;
    // A sphere that holds the tip always touches. For a centre behind the tip this is the only way
    // to pass.
    if (q + z * z <= r * r)
        return true;
    if (z >= 0.0f && z <= length) {
        // Compares the distance from the axis with the cone's radius at this depth plus the
        // sphere's own. Slope 0.5, z 10 and r 2 give a reach of 7, so q may be up to 49. Squaring
        // both sides saves a root.
        const float reach = z * slope + r;
        return q <= reach * reach;
    }
    // Past the end the cone grows no wider, so its radius at full length is used, and the centre
    // may lie at most r beyond.
    if (z >= length && z <= r + length) {
        const float reach = slope * length + r;
        return q <= reach * reach;
    }
    return false;
}

// ---- matrices ----

void frameFromDirection(Matrix4* out, const Vector4& direction, const Vector4& up, const Vector4& position) {
    // Up only has to be roughly right, since y is rebuilt perpendicular to the direction and x. It
    // must not be parallel to the direction, as the cross product would then be zero; lightUpHint
    // picks one that avoids this.
    const Vector4 x = normalise3(cross3(up, direction));
    const Vector4 y = normalise3(cross3(direction, x));
    out->row(0) = Vector4(x[0], x[1], x[2], 0.0f);
    out->row(1) = Vector4(y[0], y[1], y[2], 0.0f);
    // Stored without normalising and with its own w, so callers pass a unit vector if the frame is
    // to be orthonormal.
    out->row(2) = direction;
    out->row(3) = position;
}

namespace {

void rigidView(Matrix4* out, const Vector4& x, const Vector4& y, const Vector4& z, const Vector4& eye) {
    for (int i = 0; i < 3; ++i) {
        // The axes become columns, so multiplying a row vector takes its dot product with each
        // axis. The last row then moves the eye to the origin. For orthonormal axes this is the
        // inverse of the matching frame.
        out->at(i, 0) = x[i];
        out->at(i, 1) = y[i];
        out->at(i, 2) = z[i];
        out->at(i, 3) = 0.0f;
    }
    out->row(3) = Vector4(-shadowDot3(x, eye), -shadowDot3(y, eye), -shadowDot3(z, eye), 1.0f);
}

} // namespace

void viewFromDirection(Matrix4* out, const Vector4& direction, const Vector4& up, const Vector4& eye) {
    // Derives the same axes as frameFromDirection, so a view built here agrees with the inverse of
    // a frame made from the same input.
    const Vector4 x = normalise3(cross3(up, direction));
    const Vector4 y = normalise3(cross3(direction, x));
    rigidView(out, x, y, direction, eye);
}

void lightViewFromFrame(Matrix4* frameOut, Matrix4* viewOut, const Vector4& direction, const Vector4& up,
                        const Vector4& position) {
    // The frame must be written first because the view is built from its rows. The two outputs
    // must be different matrices, as rigidView reads those rows while it writes.
    frameFromDirection(frameOut, direction, up, position);
    rigidView(viewOut, frameOut->row(0), frameOut->row(1), frameOut->row(2), position);
}

void orthoProjection(Matrix4* out, float halfWidth, float halfHeight, float nearZ, float farZ) {
    // Returns without writing, so out keeps its old content and callers should check the sizes
    // first, as fitDirectionalProjection does.
    if (isShadowZero(halfWidth) || isShadowZero(halfHeight))
        return;
    // Depth runs from 0 at near to 1 at far: with near 2 and far 10, z = 6 gives 6/8 - 2/8 = 0.5.
    // A range near zero is replaced by a small one to avoid the division. The x axis is mirrored,
    // as in the perspective case.
    float depth = farZ - nearZ;
    if (isShadowZero(depth))
        depth = 0.01f;
    *out = Matrix4(Vector4(-1.0f / halfWidth, 0.0f, 0.0f, 0.0f), Vector4(0.0f, 1.0f / halfHeight, 0.0f, 0.0f),
                   Vector4(0.0f, 0.0f, 1.0f / depth, 0.0f), Vector4(0.0f, 0.0f, -nearZ / depth, 1.0f));
}

void perspectiveFromExtent(const S_PERSPECTIVE_EXTENT& e, Matrix4* out) {
    // aspect * tanY is tanX again unless tanY is near zero. Since w becomes z, the divide puts
    // near at 0 and far at 1: with near 1 and far 4, z = 2 gives (8/3 - 4/3) / 2 = 0.667.
    const float aspect = extentAspect(e);
    *out = Matrix4(Vector4(-1.0f / (aspect * e.tanY), 0.0f, 0.0f, 0.0f), Vector4(0.0f, 1.0f / e.tanY, 0.0f, 0.0f),
                   Vector4(0.0f, 0.0f, e.farZ / (e.farZ - e.nearZ), 1.0f),
                   Vector4(0.0f, 0.0f, e.farZ * e.nearZ / (e.nearZ - e.farZ), 0.0f));
}

Vector4 lightUpHint(float axisY) {
    const float a = std::fabs(axisY);
    // For a unit direction within about 2.8 degrees of vertical, the y axis would make the cross
    // product too short to normalise well, so z takes its place. The upper limit leaves room for
    // lengths slightly above 1.
    if (a >= 0.9988079f && a <= 1.0011921f)
        return Vector4(0.0f, 0.0f, 1.0f, 0.0f);
    return Vector4(0.0f, 1.0f, 0.0f, 0.0f);
}

} // namespace vxgl
