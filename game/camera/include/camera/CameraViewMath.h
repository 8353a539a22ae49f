// Small view computations the camera controllers share: turning a vector by Euler angles, about
// an axis or about the vertical, and the yaw and pitch of a view direction (radians; yaw 0 looks
// along +Z, measured toward +X).
#pragma once

#include "vxgl/math/Vector.h"

// v x setEulerAngles(angles) (row vectors, no translation).
Vector3 turnByEuler(const Vector3& v, const Vector3& angles);
// v turned about the vertical axis by yaw (row vectors, as makeRotationY).
Vector3 turnAboutVertical(const Vector3& v, float yaw);
// v turned about a unit axis by angle (right-handed, as a row-vector axis rotation).
Vector3 turnAboutAxis(const Vector3& v, const Vector3& axis, float angle);
// Unit vector of v, or zero when v has no length.
Vector3 unitOrZero(const Vector3& v);
// acos of the horizontal direction of d against +Z, negated when its x is negative; 0 when d has
// no horizontal part.
float yawOfDirection(const Vector3& d);
// The angle of the view direction target - eye against -Z, 0..pi without sign.
float viewDirectionAngle(const Vector3& eye, const Vector3& target);
