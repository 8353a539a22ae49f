// The game's effect object: placement, value and culling exemption.
#include "core/EffectObject.h"

// Puts an effect object back to its defaults for reuse, and works out its world position.
void EffectObject::reset() {
    stop();
    m_position = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    m_rotation = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    m_scale = Vector4(1.0f, 1.0f, 1.0f, 1.0f);
    m_value = 0.0f;
    m_neverCull = false;
    setPaused(false);
}

Vector3 EffectObject::getWorldPosition() const {
    const Matrix4& world = getWorldMatrix();
    // Adds only the matrix's translation row; its rotation and scale do not alter m_position.
    return Vector3(m_position[0] + world.at(3, 0), m_position[1] + world.at(3, 1), m_position[2] + world.at(3, 2));
}
