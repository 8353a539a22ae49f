// Shape lists of the collision scene.
#include "ambrix/field/AXCollisionScene.h"

namespace ambrix {

int32_t AXCollisionScene::addBox(const float position[3], const float rotation[3], const float size[3], uint32_t mask) {
    Shape shape{Shape::kBox, {position[0], position[1], position[2]}, {rotation[0], rotation[1], rotation[2]},
                {size[0], size[1], size[2]}, mask};
    m_shapes.push_back(shape);
    return int32_t(m_shapes.size() - 1);
}

int32_t AXCollisionScene::addCapsule(const float position[3], const float rotation[3], float height, float radius,
                                     uint32_t mask) {
    float halfHeight = height * 0.5f;
    if (halfHeight - radius > 1.0f)
        halfHeight -= radius;
    Shape shape{Shape::kCapsule, {position[0], position[1], position[2]}, {rotation[0], rotation[1], rotation[2]},
                {radius, halfHeight, 0.0f}, mask};
    m_shapes.push_back(shape);
    return int32_t(m_shapes.size() - 1);
}

} // namespace ambrix
