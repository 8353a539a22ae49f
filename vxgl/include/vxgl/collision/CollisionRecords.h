// The plain records the collision queries pass between them: the axis-aligned box, the segment and
// the ray, the eight shape kinds with the record of each, and their constructors and derived values
// (centres, end points, cap planes, edges). Records of kinds 0 to 3 are stored in collision files
// with the byte sizes of kShapeRecordSizes, which for the sphere and the cylinder family are smaller
// than sizeof of the aligned types: copy them by those sizes, never by sizeof.
#pragma once

#include <cstdint>

#include "vxgl/math/Quaternion.h"
#include "vxgl/collision/CollisionMath.h"

namespace vxgl {

class CBvhResource;
class CPolytopeResource;
class CHeightField;

enum CollShapeKind : uint8_t {
    COLL_SHAPE_OBB = 0,
    COLL_SHAPE_SPHERE = 1,
    COLL_SHAPE_CYLINDER = 2,
    COLL_SHAPE_CAPSULE = 3,
    COLL_SHAPE_TRIANGLE = 4,
    COLL_SHAPE_CONVEX_HULL = 5,
    COLL_SHAPE_MESH = 6,
    COLL_SHAPE_HEIGHT_FIELD = 7,
};
inline constexpr int kCollShapeKindCount = 8;
// Bytes of each kind's record, as collision objects copy them and collision files store them.
inline constexpr uint64_t kShapeRecordSizes[kCollShapeKindCount] = {80, 20, 40, 40, 64, 112, 112, 40};

// Maximum corner first. w carries no meaning.
struct S_COLL_BOUNDS {
    CollVector max;
    CollVector min;
};

// The point at t is start * (1 - t) + end * t, all four components.
struct S_COLL_SEGMENT {
    CollVector start;
    CollVector end;
};

// direction is unit length over x, y, z.
struct S_COLL_RAY {
    CollVector origin;
    CollVector direction;
};

// Axes are the rows of the box's rotation; halfExtents are along axisX, axisY, axisZ.
struct S_COLL_OBB {
    CollVector centre;
    CollVector axisX;
    CollVector axisY;
    CollVector axisZ;
    CollVector halfExtents;
};
static_assert(sizeof(S_COLL_OBB) == 80);

struct S_COLL_SPHERE {
    CollVector centre;
    float radius;
};

// Flat caps centred at centre +/- axis * halfHeight; the rest axis is +Y.
struct S_COLL_CYLINDER {
    CollVector centre;
    CollVector axis;
    float halfHeight;
    float radius;
};

// Cap spheres centred at centre +/- axis * halfHeight (the capsule's half length); the same layout
// as the cylinder, so the operations that read centre, axis, the length and the radius serve both,
// while queries that differ per kind are overloaded on the two types.
struct S_COLL_CAPSULE : S_COLL_CYLINDER {};
static_assert(sizeof(S_COLL_CAPSULE) == sizeof(S_COLL_CYLINDER));

struct S_COLL_TRIANGLE {
    CollVector vertex[3];
    // Recomputed from the vertices after every change of a vertex.
    S_COLL_PLANE plane;
};
static_assert(sizeof(S_COLL_TRIANGLE) == 64);

// Up to four points of a support feature: 1 a point, 2 an edge, 3 a hull face, 4 a box face in order
// around it. Points beyond the count keep what they held.
struct S_COLL_POINT_SET {
    CollVector points[4];
    uint64_t count;
};

struct S_COLL_HULL_FACE_QUERY;

// A convex polyhedron shared through its data resource, placed by transform (rows 0 to 2 the axes
// times the scale, row 3 the position).
struct S_COLL_CONVEX_HULL {
    Matrix4 transform;
    S_COLL_BOUNDS localBounds;
    float scale;
    uint32_t unused;
    const CPolytopeResource* data;

    // The vertex of largest dot product with a local direction (the first of equal ones), all four
    // components; its index into *index when given.
    void getLocalSupport(CollVector& out, const CollVector& direction, uint32_t* index = nullptr) const;
    // The same for a world direction; the point in world space, w = 0.
    void getSupport(CollVector& out, const CollVector& direction, uint32_t* index = nullptr) const;
    // True when no tested face has the point strictly in front (on a face counts as inside).
    bool containsPoint(const CollVector& point) const;
    // The closest point on the hull's faces, world space, w = 0; also for points inside.
    void getClosestPoint(CollVector& out, const CollVector& point, uint32_t* faceIndex = nullptr) const;
    void getBounds(S_COLL_BOUNDS& out) const;
    void getHalfExtents(CollVector& out) const;
    // scale *= s.x; transform = diag(s.x, s.y, s.z, 1) x transform.
    void multiplyScale(const CollVector& s);
    void setRotation(const Quaternion& q);
    void getRotation(Quaternion& out) const;
    // The face most aligned with a world direction (3 points) or, when faces tie, their extreme
    // vertices (1 or 2); world space, w = 0.
    void getFacePoints(S_COLL_POINT_SET& out, const CollVector& direction) const;
    // As getFacePoints, with the chosen vertices' indices copied to indices (count of them).
    void getFacePointsAndIndices(S_COLL_POINT_SET& out, const CollVector& direction, uint32_t* indices) const;
    // The up to three vertices of largest dot product with a local direction, best first.
    void getTopThreeVertices(S_COLL_POINT_SET& out, const CollVector& direction) const;

    // Frame changes of the hull.
    CollVector pointToLocal(const CollVector& world) const;
    CollVector directionToLocal(const CollVector& world) const;
    CollVector pointToWorld(const CollVector& local) const;

private:
    void runFaceQuery(S_COLL_HULL_FACE_QUERY& query, const CollVector& direction) const;
};
static_assert(sizeof(S_COLL_CONVEX_HULL) == 112);

// A triangle mesh in a bounding-volume hierarchy, placed like the hull.
struct S_COLL_MESH {
    Matrix4 transform;
    S_COLL_BOUNDS localBounds;
    float scale;
    // 1 turns every triangle over: its plane counts with the sign reversed.
    uint8_t flip;
    uint8_t unused[3];
    const CBvhResource* data;
};
static_assert(sizeof(S_COLL_MESH) == 112);

// A height-field grid and the placement values copied from it after every move or scale.
struct S_COLL_HEIGHT_FIELD {
    const CHeightField* data;
    float offsetX, offsetY, offsetZ;
    float width, depth;
    float maxHeight, minHeight;
};
static_assert(sizeof(S_COLL_HEIGHT_FIELD) == 40);

// --- Bounds ---

void clearBoxW(S_COLL_BOUNDS& b);
// The corners are not sorted; a flat axis is widened.
void boundsFromCorners(S_COLL_BOUNDS& b, const CollVector& maxCorner, const CollVector& minCorner);
// For x, then y, then z: when min equals max, min -= COLL_EPSILON.
void widenFlatBounds(S_COLL_BOUNDS& b);
void getBoundsCentre(CollVector& out, const S_COLL_BOUNDS& b);
void boundsToObb(const S_COLL_BOUNDS& b, S_COLL_OBB& out);

// --- Oriented box ---

void initObb(S_COLL_OBB& o, const CollVector& centre, const CollVector& axisX, const CollVector& axisY,
             const CollVector& axisZ, const CollVector& halfExtents);
void initObbFromQuaternion(S_COLL_OBB& o, const CollVector& centre, const Quaternion& q,
                           const CollVector& halfExtents);
// The three axes are twelve floats copied whole.
void initObbFromRows(S_COLL_OBB& o, const CollVector& centre, const CollVector rows[3],
                     const CollVector& halfExtents);

// --- Capsule and cylinder ---

void initCylinder(S_COLL_CYLINDER& c, const CollVector& centre, const CollVector& axis, float h,
                  float radius);
// The axis points from start to end; a zero-length segment gets the rest axis +Y.
void initCylinderFromSegment(S_COLL_CYLINDER& c, const S_COLL_SEGMENT& segment, float radius);
void getCoreSegment(const S_COLL_CYLINDER& c, S_COLL_SEGMENT& out);
void getCapCentre(const S_COLL_CYLINDER& c, CollVector& out, bool positive);
// The cap's plane, its normal pointing away from the centre.
void getCapPlane(const S_COLL_CYLINDER& c, S_COLL_PLANE& out, bool positive);
void getCapDisc(const S_COLL_CYLINDER& c, S_COLL_SPHERE& out, bool positive);

// --- Triangle ---

void initTriangleRecord(S_COLL_TRIANGLE& t);
void initTriangle(S_COLL_TRIANGLE& t, const CollVector& p0, const CollVector& p1, const CollVector& p2);
// n is not normalised.
void initTriangleWithNormal(S_COLL_TRIANGLE& t, const CollVector& p0, const CollVector& p1,
                            const CollVector& p2, const CollVector& n);
void copyTriangle(S_COLL_TRIANGLE& dst, const S_COLL_TRIANGLE& src);
void getTriangleCentroid(CollVector& out, const S_COLL_TRIANGLE& t);
// Edge i runs from vertex i to vertex (i + 1) mod 3.
void getTriangleEdge(const S_COLL_TRIANGLE& t, S_COLL_SEGMENT& out, int i);
// e_i = n x (p_next(i) - p_i), not normalised; inward for a triangle whose plane came from its vertices.
void getTriangleEdgeNormals(CollVector out[3], const S_COLL_TRIANGLE& t);

// --- Segment and ray ---

void getSegmentMidpoint(CollVector& out, const S_COLL_SEGMENT& s);
void getSegmentDirection(CollVector& out, const S_COLL_SEGMENT& s);
// Not clamped.
float getSegmentParameter(const S_COLL_SEGMENT& s, const CollVector& p);
// t < 0 or NaN: start; t > 1: end.
void getSegmentPoint(CollVector& out, const S_COLL_SEGMENT& s, float t);
void lerpSegment(CollVector& out, const S_COLL_SEGMENT& s, float t);
void getRayPoint(CollVector& out, const S_COLL_RAY& r, float t);

// (m30, m31, m32, 0).
void getMatrixTranslation(CollVector& out, const Matrix4& m);

// --- Shape orientation ---

// The orientation of a box, cylinder or capsule record as a normalised quaternion: for the box the
// rotation of its three axis rows; for the two axial kinds the shortest rotation turning the rest
// axis (0, 1, 0) onto the record's axis. Other kinds answer the identity.
Quaternion collisionShapeOrientation(CollShapeKind kind, const void* record);
// Writes an orientation into a box record (its axis rows from the quaternion's rotation, w 0) or
// into a cylinder or capsule record (its axis: (0, 1, 0) turned by the quaternion). Other kinds are
// left alone.
void setCollisionShapeOrientation(CollShapeKind kind, void* record, const Quaternion& q);

} // namespace vxgl
