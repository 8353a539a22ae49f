// A ray for the framework's ray queries: an origin and a direction. Callers fill both before each
// query; a new ray starts at the origin with a zero direction, so an unfilled one is harmless.
#pragma once

#include "vxgl/math/Vector.h"

struct Ray {
    Ray() : origin(0.0f, 0.0f, 0.0f), direction(0.0f, 0.0f, 0.0f) {}
    Ray(const Vector3& from, const Vector3& dir) : origin(from), direction(dir) {}

    Vector3 origin;
    Vector3 direction;
};
