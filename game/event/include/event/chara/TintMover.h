// The tint of a character's body: the "ccrMCol" colour of material group 3 of its model object 0,
// moved between the normal colour and the flush colour (a hurt or flushed character).
#pragma once

#include <cstdint>

#include "ambrix/curve/AXCurve.h"
#include "vxgl/math/Vector.h"

class Chara;

class TintMover {
public:
    static constexpr int32_t kModelObject = 0;
    static constexpr int32_t kMaterialGroup = 3;

    explicit TintMover(Chara* owner);

    void fadeToNormal(float seconds);
    // To the flush colour times the strength.
    void fadeToFlush(float seconds);
    // The normal colour at once.
    void reset();
    // While the colour moves it is written into the material.
    void update(float dt);
    void setStrength(float strength) { m_strength = strength; }
    bool isMoving() const { return m_moving; }
    const Vector3& getColor() const { return m_color; }

private:
    void fadeTo(const Vector3& target, float seconds);

    Chara* m_owner;
    ambrix::AXCurve<Vector3> m_curve;
    Vector3 m_color{1.0f, 1.0f, 1.0f};
    Vector3 m_normal{1.0f, 1.0f, 1.0f};
    Vector3 m_flush{0.75f, 0.27f, 0.3f};
    float m_strength = 1.0f;
    bool m_moving = false;
};
