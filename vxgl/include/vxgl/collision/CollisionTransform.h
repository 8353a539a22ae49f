// Moving, turning and scaling collision shapes: by a matrix (row vectors; radii and half sizes take
// the matrix's uniform scale), by an absolute rotation quaternion, and per-axis scaling of a
// triangle; the quaternion of a shape's current orientation; an oriented box's frames.
#pragma once

#include "vxgl/math/Quaternion.h"
#include "vxgl/collision/CollisionRecords.h"

namespace vxgl {

// --- By a matrix ---

void transformObb(S_COLL_OBB& o, const Matrix4& m);
void transformSphere(S_COLL_SPHERE& s, const Matrix4& m);
void transformCylinder(S_COLL_CYLINDER& c, const Matrix4& m);
void transformTriangle(S_COLL_TRIANGLE& t, const Matrix4& m);
void transformSegment(S_COLL_SEGMENT& s, const Matrix4& m);
void transformRay(S_COLL_RAY& r, const Matrix4& m);
// Two consecutive vectors each multiplied with their own w (1 moves like a point, 0 like a direction).
void transformVectorPair(CollVector v[2], const Matrix4& m);

// x * row0 + y * row1 + z * row2 + row3 with w = 1 put in; all four results.
CollVector transformPoint4(const Matrix4& m, const CollVector& p);
// x * row0 + y * row1 + z * row2, w = 0.
CollVector rotateVector(const Matrix4& m, const CollVector& v);

// --- Setting a rotation (unit quaternion) ---

void setObbRotation(S_COLL_OBB& o, const Quaternion& q);
void setCylinderRotation(S_COLL_CYLINDER& c, const Quaternion& q);
// The result always has length 1 about the old midpoint.
void setSegmentRotation(S_COLL_SEGMENT& s, const Quaternion& q);
// Turns the triangle about its centroid so that its frame becomes q.
void setTriangleRotation(S_COLL_TRIANGLE& t, const Quaternion& q);

// --- Reading a rotation back (normalised over all four components) ---

void getObbRotation(const S_COLL_OBB& o, Quaternion& out);
void getCylinderRotation(const S_COLL_CYLINDER& c, Quaternion& out);
void getSegmentRotation(const S_COLL_SEGMENT& s, Quaternion& out);
void getTriangleRotation(const S_COLL_TRIANGLE& t, Quaternion& out);
void rotationFromUp(Quaternion& out, const CollVector& d);
void getRotatedUpAxis(CollVector& out, const Quaternion& q);
// Rows: n x u, n, u, (0, 0, 0, 1), n the plane normal, u the unit vector from the centroid to vertex 0.
Matrix4 buildTriangleFrame(const S_COLL_TRIANGLE& t);
// q divided by its four-component length.
Quaternion normalizedQuaternion(const Quaternion& q);

// --- Triangle scale and offset ---

// Per axis about the centroid; the plane is kept (right only for equal factors).
void scaleTriangle(S_COLL_TRIANGLE& t, const CollVector& s);
void translateTriangle(S_COLL_TRIANGLE& t, const CollVector& d);

// --- Oriented box frames ---

void obbDirectionToWorld(const S_COLL_OBB& o, CollVector& out, const CollVector& v);
void obbPointToWorld(const S_COLL_OBB& o, CollVector& out, const CollVector& v);
void obbPointToLocal(const S_COLL_OBB& o, CollVector& out, const CollVector& p);
// The six outward face planes +X, -X, +Y, -Y, +Z, -Z; normals are the axes as stored.
void getObbFacePlanes(const S_COLL_OBB& o, S_COLL_PLANE out[6]);
bool isValidObb(const S_COLL_OBB& o);

} // namespace vxgl
