// Position corrections the cloth solvers share: keeping two particles at a rest distance (one or
// both moving), turning a particle about an anchor towards a rest direction, the dihedral bending
// of two triangles about their common edge, and the angle limits that keep a link's direction
// near its rest direction (azimuth and elevation in a frame, each pulled into a range).
//
// Every routine works on the x, y, z of the points it is given and moves them in place;
// particles that coincide (closer than kClothCoincidentDistance) are separated along x instead of
// producing a non-finite direction.
#pragma once

#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"

namespace vxgl {

// Distance below which two particles count as coincident.
inline constexpr float kClothCoincidentDistance = 0.0011920929f;
inline constexpr float kClothPi = 3.1415927f;
inline constexpr float kClothTwoPi = 6.2831855f;

// Moves p towards or away from the anchor q by stiffness k of the error, so that |q - p| becomes L
// at k = 1. Coincident: p.x += L.
void moveToDistance(Vector4* p, const Vector4& q, float length, float stiffness);
// Moves p and q by half the correction each. Coincident: p.x += L.
void moveBothToDistance(Vector4* p, Vector4* q, float length, float stiffness);
// Turns p about the anchor q towards the unit direction dir by the share k, keeping |p - q|;
// p.w becomes q.w. Coincident: nothing.
void bendTowards(Vector4* p, const Vector4& q, const Vector4& direction, float stiffness);

// Angle x moved towards the range [rest + lower, rest + upper] by the share gain of its distance
// from it; differences wrap once into [-pi, pi].
float pullAngleIntoRange(float angle, float rest, float lower, float upper, float gain);

struct ClothDirectionAngles {
    float azimuth;   // atan2(y, z)
    float elevation; // atan2(sqrt(y² + z²), x)
};
ClothDirectionAngles directionAngles(const Vector4& direction);
// (cos e, sin e sin a, sin e cos a, 1).
Vector4 directionFromAngles(float azimuth, float elevation);

struct ClothAngleLimits {
    float azimuthLower, azimuthUpper, azimuthGain;
    float elevationLower, elevationUpper, elevationGain;
};
// The direction whose azimuth and elevation are pulled towards the rest direction's.
Vector4 limitDirection(const Vector4& direction, const Vector4& restDirection, const ClothAngleLimits& limits);

// Turns child about parent so that the link's direction, seen in a frame (rows: the axes the
// angles are measured against), has its azimuth and elevation pulled towards those of
// restDirection; the link keeps its length and child.w becomes parent.w. A child on its parent
// has no direction and stays.
void limitLinkAngles(Vector4* child, const Vector4& parent, const Vector4& restDirection, const Matrix4& frame,
                     const Matrix4& frameInverse, const ClothAngleLimits& limits);

// Angle between the triangles (p1, p2, p3) and (p1, p2, p4) about the edge p1-p2: acos of the dot
// of their normals, pi for a flat pair on opposite sides of the edge.
float dihedralAngle(const Vector4& p1, const Vector4& p2, const Vector4& p3, const Vector4& p4);
// Moves the four points so that their dihedral angle approaches restAngle by the stiffness k
// (equal weights). Nothing when a triangle is degenerate.
void bendDihedral(Vector4* p1, Vector4* p2, Vector4* p3, Vector4* p4, float restAngle, float stiffness);

} // namespace vxgl
