// One effect of the game's effect manager: the framework effect object with the placement the
// manager's setters give it, the effect's current value and its exemption from distance culling.
// Owners that hide far effects pause them through the framework flag.
#pragma once

#include "ambrix/Model/AXEffectObject.h"
#include "vxgl/math/Vector.h"

class EffectObject : public ambrix::AXEffectObject {
public:
    // Back to a fresh effect's placement: at the origin, unrotated, unit scale, not paused.
    void reset();

    void setPosition(const Vector4& position) { m_position = position; }
    const Vector4& getPosition() const { return m_position; }
    void setRotation(const Vector4& rotation) { m_rotation = rotation; }
    const Vector4& getRotation() const { return m_rotation; }
    void setScale(const Vector4& scale) { m_scale = scale; }
    const Vector4& getScale() const { return m_scale; }
    // The position plus the translation of the framework world matrix.
    Vector3 getWorldPosition() const;

    void setValue(float value) { m_value = value; }
    float getValue() const { return m_value; }
    // An exempt effect is never paused for its distance from the camera.
    void setNeverCull(bool flag) { m_neverCull = flag; }
    bool isNeverCull() const { return m_neverCull; }

private:
    Vector4 m_position{0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 m_rotation{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 m_scale{1.0f, 1.0f, 1.0f, 1.0f};
    float m_value = 0.0f;
    bool m_neverCull = false;
};
