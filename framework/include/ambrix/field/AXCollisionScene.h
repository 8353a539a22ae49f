// The framework's collision scene as far as the field's collision resource fills it: boxes and
// upright capsules with their rotation and collision mask. Shapes, contacts and queries belong to
// the collision library and grow here with it.
#pragma once

#include <cstdint>
#include <vector>

namespace ambrix {

class AXCollisionScene {
public:
    struct Shape {
        enum Kind : int32_t { kBox = 0, kCapsule = 1 };
        Kind kind;
        float position[3];
        // Rotation angles about X, Y and Z in radians.
        float rotation[3];
        // Box: the size; capsule: radius, half height of the straight part, unused.
        float size[3];
        uint32_t mask;
    };

    // Answers the shape's index.
    int32_t addBox(const float position[3], const float rotation[3], const float size[3], uint32_t mask);
    // A capsule standing on the Y axis: half height = height / 2, shortened by the radius when
    // that leaves more than 1.
    int32_t addCapsule(const float position[3], const float rotation[3], float height, float radius, uint32_t mask);

    const std::vector<Shape>& shapes() const { return m_shapes; }

private:
    std::vector<Shape> m_shapes;
};

} // namespace ambrix
