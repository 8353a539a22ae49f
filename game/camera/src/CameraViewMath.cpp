// View computations shared by the camera controllers.
#include "camera/CameraViewMath.h"

#include <cmath>

#include "vxgl/math/Matrix4.h"

Vector3 turnByEuler(const Vector3& v, const Vector3& angles) {
    Matrix4 m;
    Matrix4::setEulerAngles(&m, angles);
    return Matrix4::transform(m, v);
}

Vector3 turnAboutVertical(const Vector3& v, float yaw) {
    return Matrix4::transform(Matrix4::makeRotationY(yaw), v);
}

// Rodrigues' rotation formula. The axis must have unit length, or the result is scaled as well as
// turned.
Vector3 turnAboutAxis(const Vector3& v, const Vector3& axis, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    const Vector3 cross = Vector3::cross(axis, v);
    return v * c + cross * s + axis * (Vector3::dot(axis, v) * (1.0f - c));
}

Vector3 unitOrZero(const Vector3& v) {
    const float length = v.length();
    return length > 0.0f ? v * (1.0f / length) : Vector3(0.0f, 0.0f, 0.0f);
}

// Angle from +Z in radians. acos covers only 0 to pi, so the sign comes from x: (1, 0, 0) gives pi
// / 2 and (-1, 0, 0) gives -pi / 2. A vertical or zero direction gives 0.
float yawOfDirection(const Vector3& d) {
    const Vector3 horizontal = unitOrZero(Vector3(d.getX(), 0.0f, d.getZ()));
    if (horizontal.length() == 0.0f)
        return 0.0f;
    const float yaw = std::acos(Vector3::dotClamped(horizontal, Vector3(0.0f, 0.0f, 1.0f)));
    return horizontal.getX() < 0.0f ? -yaw : yaw;
}

// Angle between the view direction and -Z, from 0 to pi. When eye and target coincide the dot
// product is 0 and the result is pi / 2.
float viewDirectionAngle(const Vector3& eye, const Vector3& target) {
    const Vector3 dir = unitOrZero(target - eye);
    return std::acos(Vector3::dotClamped(dir, Vector3(0.0f, 0.0f, -1.0f)));
}
