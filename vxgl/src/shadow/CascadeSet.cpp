// Fitting, look-at and visibility of the cascaded shadow mapper's slices.
#include "vxgl/shadow/CascadeSet.h"

#include <algorithm>
#include <cmath>

#include "vxgl/math/ScalarMath.h"

namespace vxgl {

namespace {

// Below this the light direction or an up vector counts as parallel to the viewing axis.
constexpr float kParallelLimit = 1.0e-6f;

Vector3 toVector3(const Vector4& v) {
    return Vector3(v[0], v[1], v[2]);
}

// The view matrix of an eye looking along unit axis z with right x and up y.
Matrix4 viewFromAxes(const Vector3& x, const Vector3& y, const Vector3& z, const Vector3& eye) {
    return Matrix4(Vector4(x[0], y[0], z[0], 0.0f), Vector4(x[1], y[1], z[1], 0.0f), Vector4(x[2], y[2], z[2], 0.0f),
                   Vector4(-Vector3::dot(x, eye), -Vector3::dot(y, eye), -Vector3::dot(z, eye), 1.0f));
}

// Right and up axes for viewing axis z (unit): the right axis is up x z, with the world X or Z
// axis taking the place of an up hint that is parallel to z.
void sideAxes(const Vector3& z, const Vector3& upHint, Vector3* x, Vector3* y) {
    Vector3 right = Vector3::cross(upHint, z);
    if (!(right.length() > kParallelLimit)) {
        right = Vector3::cross(Vector3(0.0f, 0.0f, 1.0f), z);
        if (!(right.length() > kParallelLimit))
            right = Vector3::cross(Vector3(1.0f, 0.0f, 0.0f), z);
    }
    right.normalize();
    *x = right;
    *y = Vector3::cross(z, right);
}

float columnLength(const Matrix4& m, int c) {
    return std::sqrt(m.at(0, c) * m.at(0, c) + m.at(1, c) * m.at(1, c) + m.at(2, c) * m.at(2, c));
}

} // namespace

bool cameraLookAt(Matrix4* out, const Vector3& direction, const Vector3& up, const S_CAMERA& camera) {
    Vector3 z = direction;
    if (!(z.length() > 0.0f) || !std::isfinite(z.length()))
        return false;
    z.normalize();
    Vector3 x, y;
    sideAxes(z, up, &x, &y);
    *out = viewFromAxes(x, y, z, toVector3(camera.eye));
    return true;
}

bool fitCascadeMatrix(const S_CASCADE_RECORD& record, Matrix4* matrix, S_CASCADE_FIT* fit, const S_CAMERA& camera) {
    const float nearDepth = camera.nearPlane;
    const float farDepth = camera.farPlane;
    const float halfFov = camera.fov * 0.5f;
    if (!(nearDepth >= 0.0f && farDepth > nearDepth && std::isfinite(farDepth)) || !(halfFov > 0.0f) ||
        !(halfFov < kPi * 0.5f) || !(camera.aspect > 0.0f))
        return false;
    Matrix4 cameraView;
    const Vector3 eye = toVector3(camera.eye);
    if (!cameraLookAt(&cameraView, toVector3(camera.target) - eye, toVector3(camera.up), camera))
        return false;
    Vector3 lightZ = toVector3(record.lightDirection);
    if (!(lightZ.length() > kParallelLimit) || !std::isfinite(lightZ.length()))
        return false;
    lightZ.normalize();

    // The slice's eight corners in world space: the camera's axes are the view matrix's columns.
    const Vector3 right(cameraView.at(0, 0), cameraView.at(1, 0), cameraView.at(2, 0));
    const Vector3 upAxis(cameraView.at(0, 1), cameraView.at(1, 1), cameraView.at(2, 1));
    const Vector3 forward(cameraView.at(0, 2), cameraView.at(1, 2), cameraView.at(2, 2));
    const float tanY = std::tan(halfFov);
    const float tanX = tanY * camera.aspect;
    Vector3 corners[8];
    Vector3 centre(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 8; ++i) {
        const float depth = (i & 4) != 0 ? farDepth : nearDepth;
        const float sx = (i & 1) != 0 ? 1.0f : -1.0f;
        const float sy = (i & 2) != 0 ? 1.0f : -1.0f;
        corners[i] = eye + forward * depth + right * (sx * depth * tanX) + upAxis * (sy * depth * tanY);
        centre += corners[i];
    }
    centre = centre * 0.125f;
    float radius = 0.0f;
    for (const Vector3& corner : corners)
        radius = std::max(radius, Vector3::distance(centre, corner));
    if (!(radius > 0.0f) || !std::isfinite(radius))
        return false;

    Vector3 lightX, lightY;
    sideAxes(lightZ, Vector3(0.0f, 1.0f, 0.0f), &lightX, &lightY);
    float texel = 0.0f;
    if (record.mapSize > 0.0f) {
        // Moving the sphere by whole texels across the light keeps the map's texels in place.
        texel = 2.0f * radius / record.mapSize;
        const float cx = Vector3::dot(centre, lightX);
        const float cy = Vector3::dot(centre, lightY);
        centre += lightX * (std::floor(cx / texel) * texel - cx) + lightY * (std::floor(cy / texel) * texel - cy);
    }
    const float reach = std::max(record.casterReach, 0.0f);
    const float extent = 2.0f * radius + reach;
    const Vector3 lightEye = centre - lightZ * (radius + reach);
    const Matrix4 lightView = viewFromAxes(lightX, lightY, lightZ, lightEye);
    const float s = 1.0f / radius;
    const Matrix4 projection(Vector4(s, 0.0f, 0.0f, 0.0f), Vector4(0.0f, s, 0.0f, 0.0f),
                             Vector4(0.0f, 0.0f, 1.0f / extent, 0.0f), Vector4(0.0f, 0.0f, 0.0f, 1.0f));
    Matrix4::multiply(matrix, lightView, projection);
    fit->sphere = Vector4(centre[0], centre[1], centre[2], radius);
    fit->nearDepth = nearDepth;
    fit->farDepth = farDepth;
    fit->depthExtent = extent;
    fit->texelSize = texel;
    return true;
}

bool cascadeVisible(const S_CASCADE_RECORD& record, const Matrix4& matrix, const S_CAMERA& camera,
                    const S_CASCADE_SCENE* scene) {
    (void)record;
    if (!(camera.farPlane > camera.nearPlane))
        return false;
    if (scene == nullptr)
        return true;
    // The light matrix is orthographic: a sphere of radius r spans r times a column's length.
    const float scaleX = columnLength(matrix, 0);
    const float scaleY = columnLength(matrix, 1);
    const float scaleZ = columnLength(matrix, 2);
    for (uint32_t i = 0; i < scene->casterCount; ++i) {
        const Vector4& caster = scene->casters[i];
        Vector4 clip;
        Matrix4::transformVector4(&clip, matrix, Vector4(caster[0], caster[1], caster[2], 1.0f));
        const float r = std::max(caster[3], 0.0f);
        if (std::fabs(clip[0]) <= 1.0f + r * scaleX && std::fabs(clip[1]) <= 1.0f + r * scaleY &&
            clip[2] - r * scaleZ <= 1.0f)
            return true;
    }
    return false;
}

} // namespace vxgl
