// Height-field pair queries: the local copy of the shape and the moved patch for the closest points and
// the overlap, the downward feature samples for the penetration and the contacts.
#include "vxgl/collision/HeightFieldPairQueries.h"

#include <type_traits>

#include "vxgl/collision/CapsulePairQueries.h"
#include "vxgl/collision/CollisionSupport.h"
#include "vxgl/collision/CollisionTransform.h"
#include "vxgl/collision/ContactFeatures.h"
#include "vxgl/collision/HeightFieldQuery.h"
#include "vxgl/collision/HullPairQueries.h"
#include "vxgl/collision/MeshPairQueries.h"
#include "vxgl/collision/MeshSupport.h"
#include "vxgl/collision/PlaneQueries.h"
#include "vxgl/collision/PortalPairQueries.h"
#include "vxgl/collision/SpherePairQueries.h"
#include "vxgl/collision/TriangleBoxQueries.h"
#include "vxgl/collision/TrianglePairQueries.h"

#include "ShapeTriangleRoutines.h"

namespace vxgl {

namespace {

// Three by three cells around the sampled one, two triangles a cell. getHeightFieldTriangles fills
// exactly this many, so the two must change together.
constexpr int kFieldPatchTriangles = 18;
const CollVector kFieldDown(0.0f, -1.0f, 0.0f, 0.0f);

// --- The shape's downward feature (world coordinates) ---

// The box's corner, edge or face lowest down: 1, 2 or 4 points.
void downwardFeature(const S_COLL_OBB& s, S_COLL_POINT_SET& out) {
    // The corner codes are required by the call but dropped here; contacts get their box feature
    // later through fieldShapeFeature.
    uint64_t codes[4] = {};
    out.count = getObbExtremePoints(out.points, codes, s, kFieldDown);
}
void downwardFeature(const S_COLL_SPHERE& s, S_COLL_POINT_SET& out) { getSphereSupportFeature(s, out, kFieldDown); }
void downwardFeature(const S_COLL_CYLINDER& s, S_COLL_POINT_SET& out) { getCylinderSupportFeature(s, out, kFieldDown); }
void downwardFeature(const S_COLL_CAPSULE& s, S_COLL_POINT_SET& out) { getCapsuleSupportFeature(s, out, kFieldDown); }
// A triangle has no lower feature to choose, so its three vertices are all sampled whichever way
// it faces.
void downwardFeature(const S_COLL_TRIANGLE& s, S_COLL_POINT_SET& out) {
    for (int k = 0; k < 3; ++k)
        out.points[k] = s.vertex[k];
    out.count = 3;
}
void downwardFeature(const S_COLL_CONVEX_HULL& s, S_COLL_POINT_SET& out) { s.getFacePoints(out, kFieldDown); }
void downwardFeature(const S_COLL_MESH& s, S_COLL_POINT_SET& out) {
    out.count = 0;
    // A mesh without data reports zero points, so the sampling loop in fieldPenetration does not
    // run and that query returns false.
    if (s.data == nullptr)
        return;
    CollVector point;
    S_COLL_TRIANGLE t;
    // The support point is ignored and the whole triangle is sampled. Its vertices are in mesh
    // space: w = 1 makes the transform apply the translation, then w returns to 0.
    getMeshSupportTriangle(s, kFieldDown, point, t);
    for (int k = 0; k < 3; ++k)
        out.points[k] = withW(transformPoint4(s.transform, withW(t.vertex[k], 1.0f)), 0.0f);
    out.count = 3;
}

// --- The local copy: the shape moved so its reference point is the origin ---

template <class S> struct S_LOCAL_COPY {
    S shape;
    CollVector offset; // minus the reference point, w = 0
};

// Moves the shape near the origin, where float coordinates are small and differences lose less
// precision. A sphere centred at (1000, 20, 500) gets offset (-1000, -20, -500) and centre zero;
// the field triangles must be moved by the same offset, and results moved back by subtracting it.
template <class S> S_LOCAL_COPY<S> fieldLocalCopy(const S& s) {
    S_LOCAL_COPY<S> copy{s, CollVector(0.0f, 0.0f, 0.0f, 0.0f)};
    if constexpr (std::is_same_v<S, S_COLL_TRIANGLE>) {
        const CollVector centroid = scale4(add4(add4(s.vertex[0], s.vertex[1]), s.vertex[2]), COLL_ONE_THIRD);
        copy.offset = CollVector(-centroid.x(), -centroid.y(), -centroid.z(), 0.0f);
        translateTriangle(copy.shape, copy.offset);
    } else if constexpr (std::is_same_v<S, S_COLL_CONVEX_HULL> || std::is_same_v<S, S_COLL_MESH>) {
        // Hulls and meshes are placed by their transform, so clearing its translation row moves
        // them and leaves the rotation rows as they were.
        const Vector4& t = s.transform.row(3);
        copy.offset = CollVector(-t[0], -t[1], -t[2], 0.0f);
        copy.shape.transform.row(3) = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    } else {
        copy.offset = CollVector(-s.centre.x(), -s.centre.y(), -s.centre.z(), 0.0f);
        // Only x, y and z move; the w the centre carried is kept.
        copy.shape.centre = CollVector(0.0f, 0.0f, 0.0f, s.centre.w());
    }
    return copy;
}

// The 18 triangles under the lowest point of the shape's downward feature (the first of equal
// heights), moved by the copy's offset.
template <class S> void buildFieldPatch(S_COLL_TRIANGLE patch[kFieldPatchTriangles], const S& shape, const CollVector& offset,
                                   const CHeightField& field) {
    // The feature is taken from the shape in world coordinates, since the field is looked up by
    // world x and z. The offset is applied to the triangles afterwards; looking up with the local
    // copy would fetch the cells under the world origin.
    S_COLL_POINT_SET feature{};
    downwardFeature(shape, feature);
    CollVector lowest = feature.points[0];
    for (uint64_t i = 1; i < feature.count && i < 4; ++i)
        if (feature.points[i].y() < lowest.y())
            lowest = feature.points[i];
    getHeightFieldTriangles(field, patch, lowest.x(), lowest.z());
    for (int i = 0; i < kFieldPatchTriangles; ++i)
        translateTriangle(patch[i], offset);
}


// Takes the nearest pair over the patch triangles. On false neither output has been written.
template <class S>
bool fieldSeparation(CollVector& pointOnShape, CollVector& pointOnField, const S& shape, const S_COLL_HEIGHT_FIELD& field) {
    if (field.data == nullptr)
        return false;
    const S_LOCAL_COPY<S> copy = fieldLocalCopy(shape);
    S_COLL_TRIANGLE patch[kFieldPatchTriangles];
    buildFieldPatch(patch, shape, copy.offset, *field.data);
    float best = COLL_LARGEST_FLOAT;
    CollVector bestShape(0.0f, 0.0f, 0.0f, 0.0f), bestField(0.0f, 0.0f, 0.0f, 0.0f);
    for (const S_COLL_TRIANGLE& t : patch) {
        CollVector onShape, onTriangle;
        // One triangle for which the closest-point routine returns false ends the whole query,
        // even if earlier triangles gave a distance.
        if (!shapetriangle::closestPoints(onShape, onTriangle, copy.shape, t))
            return false;
        // Squared lengths order the same way as lengths, so no root is needed. The strict
        // comparison keeps the first of equally near triangles.
        const float d = lengthSquared3(sub3(onShape, onTriangle));
        if (d < best) {
            best = d;
            bestShape = onShape;
            bestField = onTriangle;
        }
    }
    // Subtracting the offset undoes the move into the local copy and gives world points with w =
    // 1.
    pointOnShape = withW(sub3(bestShape, copy.offset), 1.0f);
    pointOnField = withW(sub3(bestField, copy.offset), 1.0f);
    return true;
}

// Stops at the first triangle that passes both tests. The test against the triangle's plane comes
// first, so the full triangle test is run just for planes it accepts; both use the local copy and
// the moved triangle.
template <class S> bool fieldOverlap(const S& shape, const S_COLL_HEIGHT_FIELD& field) {
    if (field.data == nullptr)
        return false;
    const S_LOCAL_COPY<S> copy = fieldLocalCopy(shape);
    S_COLL_TRIANGLE patch[kFieldPatchTriangles];
    buildFieldPatch(patch, shape, copy.offset, *field.data);
    for (const S_COLL_TRIANGLE& t : patch)
        if (testOverlap(copy.shape, t.plane) && shapetriangle::overlap(copy.shape, t))
            return true;
    return false;
}

// Works in world coordinates with two candidates: the feature point furthest below the ground by
// height, then the whole shape against the triangle above that point. The second replaces the
// first only when it reaches further vertically.
template <class S>
bool fieldPenetration(CollVector& pointOnShape, CollVector& pointOnField, const S& shape,
                      const S_COLL_HEIGHT_FIELD& field, CollVector* normal) {
    if (field.data == nullptr)
        return false;
    S_COLL_POINT_SET feature{};
    downwardFeature(shape, feature);
    float deepest = -COLL_LARGEST_FLOAT;
    CollVector point(0.0f, 0.0f, 0.0f, 0.0f);
    S_COLL_TRIANGLE ground{};
    bool below = false;
    for (uint64_t i = 0; i < feature.count && i < 4; ++i) {
        const CollVector& p = feature.points[i];
        S_COLL_TRIANGLE t;
        // The returned height is in world space, so it compares directly with p.y. A point exactly
        // on the surface does not count as below, and equal depths keep the earlier point.
        const float h = getHeightFieldTriangleAndHeight(*field.data, t, p.x(), p.z());
        if (h > p.y() && h - p.y() > deepest) {
            deepest = h - p.y();
            point = p;
            ground = t;
            below = true;
        }
    }
    if (!below)
        return false;
    // This is the flat normal of the triangle over the point, not the blended normal the contacts
    // use.
    const CollVector n = withW(planeNormal(ground.plane), 0.0f);
    pointOnShape = point;
    // Projects the point onto the triangle's plane: a vertical gap g is g * n.y along the unit
    // normal. On a 45 degree slope with n = (-0.707, 0.707, 0) and a gap of 1, the point moves
    // 0.707 along n, that is by (-0.5, 0.5, 0).
    pointOnField = CollVector(point.x() + n.x() * (n.y() * deepest), point.y() + n.y() * (n.y() * deepest),
                              point.z() + n.z() * (n.y() * deepest), point.w());
    if (normal != nullptr)
        *normal = n;
    CollVector a, b;
    // The normal is not requested from this call because it is derived below from the two points,
    // and only if the result is taken.
    if (getPenetration(a, b, shape, ground, nullptr) && deepest < b.y() - a.y()) {
        pointOnShape = a;
        pointOnField = b;
        const CollVector d = sub3(b, a);
        const float length = length3(d);
        // A near-zero length would make the division meaningless; the triangle normal written
        // earlier then stays.
        if (normal != nullptr && length > COLL_EPSILON)
            *normal = CollVector(d.x() / length, d.y() / length, d.z() / length, b.w() - a.w());
    }
    return true;
}

// The kind sits in the low bits and 14 bits of index start at bit 8, so index 5 adds 0x500.
// Indices must stay below 16384 to remain distinct.
uint64_t fieldVertexFeature(uint32_t index) {
    return uint64_t(COLL_FEATURE_VERTEX) | (uint64_t(index & 0x3FFF) << 8);
}

// A shape feature found by its feature routine, taken as a vertex code.
uint64_t asVertexFeature(uint64_t id) {
    setFeatureKind(id, COLL_FEATURE_VERTEX);
    return id & kVertexFeatureMask;
}

// Overloads exist for the shapes that reach this call in the fieldContacts template. The direction
// runs from the shape's centre to the point, so the point must not coincide with the centre.
void fieldShapeFeature(uint64_t& id, const S_COLL_OBB& s, const CollVector& p) {
    getObbFeature(id, s, p, normalize3(sub3(p, s.centre)));
}
void fieldShapeFeature(uint64_t& id, const S_COLL_CYLINDER& s, const CollVector& p) {
    getCylinderFeature(id, s, p, normalize3(sub3(p, s.centre)));
}
// A triangle stores no centre, so its centroid provides the start of the direction.
void fieldShapeFeature(uint64_t& id, const S_COLL_TRIANGLE& s, const CollVector& p) {
    const CollVector centroid = scale4(add4(add4(s.vertex[0], s.vertex[1]), s.vertex[2]), COLL_ONE_THIRD);
    getTriangleFeature(id, s, p, normalize3(sub3(p, centroid)));
}

// A contact of point p below the ground sampled under it; false when it is not below.
bool sampledContact(S_COLL_CONTACT& contact, const CHeightField& field, const CollVector& p) {
    S_COLL_HEIGHT_FIELD_QUERY q{};
    q.x = p.x();
    q.z = p.z();
    queryHeightField(field, q);
    // Written as a negated comparison so that a NaN height also gives no contact. Nothing has been
    // written to the record at this point.
    if (!(p.y() - q.height < 0.0f))
        return false;
    const CollVector& n = q.normal;
    // The same projection of the vertical gap as in fieldPenetration, but along the query's
    // blended normal.
    const float k = n.y() * (q.height - p.y());
    contact.pointA = CollVector(p.x(), p.y(), p.z(), 1.0f);
    contact.pointB = CollVector(p.x() + n.x() * k, p.y() + n.y() * k, p.z() + n.z() * k, 1.0f);
    // The field's normal is reversed, so the contact normal points from the shape into the ground.
    // featureA is left for the caller to fill.
    contact.normal = CollVector(-n.x(), -n.y(), -n.z(), 0.0f);
    contact.featureB = makeHeightFieldCellFeature(q.cellIndex, q.selector);
    return true;
}

float fieldContactDistance(const S_COLL_CONTACT& c) {
    return lengthSquared3(sub3(c.pointA, c.pointB));
}

// Keeps the deepest of count contacts in the first record (a later one only when strictly deeper).
uint32_t keepDeepestFieldContact(S_COLL_CONTACT_SET& set, uint32_t count) {
    if (count < 2)
        return count;
    // Records after the first keep their contents; the returned count of 1 is what excludes them.
    for (uint32_t i = 1; i < count; ++i)
        if (fieldContactDistance(set.contacts[i]) > fieldContactDistance(set.contacts[0]))
            set.contacts[0] = set.contacts[i];
    return 1;
}

// Samples up to four feature points and returns 0 or 1. The set needs room for four records, since
// the reduction to the deepest comes last. The non-template overloads below take precedence for
// spheres, capsules and meshes.
template <class S> uint32_t fieldContacts(S_COLL_CONTACT_SET& set, const S& shape, const S_COLL_HEIGHT_FIELD& field) {
    if (field.data == nullptr)
        return 0;
    S_COLL_POINT_SET feature{};
    uint32_t hullIndices[4] = {0, 0, 0, 0};
    // A hull uses the face turned against the ground triangle under its transform's origin,
    // instead of the one facing straight down, so on a slope the face follows the slope.
    // hullIndices runs parallel to the feature points.
    if constexpr (std::is_same_v<S, S_COLL_CONVEX_HULL>) {
        const Vector4& t = shape.transform.row(3);
        S_COLL_TRIANGLE ground;
        getHeightFieldTriangle(*field.data, ground, t[0], t[2]);
        shape.getFacePointsAndIndices(feature, scale3(planeNormal(ground.plane), -1.0f), hullIndices);
    } else {
        downwardFeature(shape, feature);
    }
    uint32_t count = 0;
    for (uint64_t i = 0; i < feature.count && i < 4; ++i) {
        const CollVector& p = feature.points[i];
        // The record is filled in place and becomes part of the set only at ++count; after a miss
        // the next point reuses the same slot.
        S_COLL_CONTACT& contact = set.contacts[count];
        if (!sampledContact(contact, *field.data, p))
            continue;
        if constexpr (std::is_same_v<S, S_COLL_CONVEX_HULL>) {
            contact.featureA = fieldVertexFeature(hullIndices[i]);
        } else {
            uint64_t id = 0;
            fieldShapeFeature(id, shape, p);
            contact.featureA = asVertexFeature(id);
        }
        ++count;
    }
    return keepDeepestFieldContact(set, count);
}

// One end sphere below the ground: its contact along the surface normal.
bool sphereContact(S_COLL_CONTACT& contact, const CHeightField& field, const CollVector& centre, float radius,
                   uint32_t vertex) {
    // The lowest point shares x and z with the centre, so one height sample decides whether the
    // sphere reaches below the ground.
    const CollVector low(centre.x(), centre.y() - radius, centre.z(), centre.w());
    S_COLL_HEIGHT_FIELD_QUERY q{};
    q.x = low.x();
    q.z = low.z();
    queryHeightField(field, q);
    if (!(low.y() - q.height < 0.0f))
        return false;
    const CollVector& n = q.normal;
    // Both contact points lie on the line through the centre along the normal. On flat ground at
    // 0, a centre at height 1 with radius 2 gives toLow = -2 and toGround = -1, so A is at -1, B
    // at 0 and the depth is 1.
    const float toLow = dot3(sub3(low, centre), n);
    const float toGround = dot3(sub3(CollVector(low.x(), q.height, low.z(), 0.0f), centre), n);
    contact.pointA = withW(add3(centre, scale3(n, toLow)), 1.0f);
    contact.pointB = withW(add3(centre, scale3(n, toGround)), 1.0f);
    contact.normal = CollVector(-n.x(), -n.y(), -n.z(), 0.0f);
    contact.featureA = fieldVertexFeature(vertex);
    // Bits above 36 keep what the record held.
    contact.featureB = (contact.featureB & ~((uint64_t(1) << 37) - 1)) |
                       makeHeightFieldCellFeature(q.cellIndex, q.selector);
    return true;
}

uint32_t fieldContacts(S_COLL_CONTACT_SET& set, const S_COLL_SPHERE& shape, const S_COLL_HEIGHT_FIELD& field) {
    if (field.data == nullptr)
        return 0;
    return sphereContact(set.contacts[0], *field.data, shape.centre, shape.radius, 0) ? 1 : 0;
}

uint32_t fieldContacts(S_COLL_CONTACT_SET& set, const S_COLL_CAPSULE& shape, const S_COLL_HEIGHT_FIELD& field) {
    if (field.data == nullptr)
        return 0;
    // The two end spheres sit at the centre minus and plus this vector and carry vertex codes 0
    // and 1.
    const CollVector along = scale3(shape.axis, shape.halfHeight);
    uint32_t count = 0;
    if (sphereContact(set.contacts[count], *field.data, sub3(shape.centre, along, shape.centre.w()), shape.radius, 0))
        ++count;
    // If the first end missed, count is still 0 and this end uses the first record, yet it keeps
    // vertex code 1, so the feature still tells which end touched.
    if (sphereContact(set.contacts[count], *field.data, add3(shape.centre, along, shape.centre.w()), shape.radius, 1))
        ++count;
    // The manifold counts what is reported: both ends below keep only the deeper one.
    set.contactCount = keepDeepestFieldContact(set, count);
    return set.contactCount;
}

// Meshes report no contacts and leave the set alone. The overload is needed because buildContact
// would otherwise pick the template, which has no fieldShapeFeature for a mesh.
uint32_t fieldContacts(S_COLL_CONTACT_SET&, const S_COLL_MESH&, const S_COLL_HEIGHT_FIELD&) {
    return 0;
}

} // namespace

uint64_t makeHeightFieldCellFeature(uint64_t cellIndex, uint32_t selector) {
    // Layout: kind in the low bits, 25 bits of cell index from bit 8, 4 bits of selector from bit
    // 33. These 37 bits are the ones sphereContact replaces. Cell 3 with selector 2 adds 0x300 and
    // 2 << 33.
    return uint64_t(kHeightFieldFeatureCell) | ((cellIndex & 0x1FFFFFF) << 8) | (uint64_t(selector & 0xF) << 33);
}

// Gives the templates, which are local to this source, their public overloads for one shape, with
// the shape first and the field second.
#define VXGL_HEIGHT_FIELD_PAIR_QUERIES(Shape)                                                                       \
    bool getClosestPoints(CollVector& pointOnShape, CollVector& pointOnField, const Shape& shape,                   \
                          const S_COLL_HEIGHT_FIELD& field) {                                                       \
        return fieldSeparation(pointOnShape, pointOnField, shape, field);                                           \
    }                                                                                                               \
    bool testOverlap(const Shape& shape, const S_COLL_HEIGHT_FIELD& field) { return fieldOverlap(shape, field); }   \
    bool getPenetration(CollVector& pointOnShape, CollVector& pointOnField, const Shape& shape,                     \
                        const S_COLL_HEIGHT_FIELD& field, CollVector* normal) {                                     \
        return fieldPenetration(pointOnShape, pointOnField, shape, field, normal);                                  \
    }                                                                                                               \
    uint32_t buildContact(S_COLL_CONTACT_SET& set, const Shape& shape, const S_COLL_HEIGHT_FIELD& field) {          \
        return fieldContacts(set, shape, field);                                                                    \
    }

// A new shape needs a downwardFeature overload, a branch in fieldLocalCopy unless it has a centre,
// the triangle routines the templates call, and either a fieldShapeFeature or its own
// fieldContacts.
VXGL_HEIGHT_FIELD_PAIR_QUERIES(S_COLL_OBB)
VXGL_HEIGHT_FIELD_PAIR_QUERIES(S_COLL_SPHERE)
VXGL_HEIGHT_FIELD_PAIR_QUERIES(S_COLL_CYLINDER)
VXGL_HEIGHT_FIELD_PAIR_QUERIES(S_COLL_CAPSULE)
VXGL_HEIGHT_FIELD_PAIR_QUERIES(S_COLL_TRIANGLE)
VXGL_HEIGHT_FIELD_PAIR_QUERIES(S_COLL_CONVEX_HULL)
VXGL_HEIGHT_FIELD_PAIR_QUERIES(S_COLL_MESH)

#undef VXGL_HEIGHT_FIELD_PAIR_QUERIES

} // namespace vxgl
