// The tint of a character's body: the "ccrMCol" colour of a material group of one of its model
// objects (group 3 of model object 0 unless told otherwise), moved between the normal colour and
// the flush colour (a hurt or flushed character), for flashes and highlights.
#pragma once

#include <cstdint>
#include <functional>

#include "ambrix/curve/AXCurve.h"
#include "vxgl/math/Vector.h"

class TintMover {
public:
    static constexpr int32_t kModelObject = 0;
    static constexpr int32_t kMaterialGroup = 3;

    // Writes a colour into a model object's material group of the character the mover tints.
    using ColorWriter = std::function<void(int32_t object, int32_t group, const Vector3& color)>;

    // Active, at the normal colour; the colour goes out through the writer.
    explicit TintMover(ColorWriter writer);

    // A time of 0 or less jumps there and writes the colour at once.
    void fadeToNormal(float seconds);
    // To the flush colour times the strength.
    void fadeToFlush(float seconds);
    // The colours and the strength back to their defaults, and the normal colour at once.
    void reset();
    // While active and the colour moves, it is written into the material. An inactive mover keeps
    // its pending move.
    void update(float dt);
    void setStrength(float strength) { m_strength = strength; }
    void setNormalColor(const Vector3& color) { m_normal = color; }
    void setFlushColor(const Vector3& color) { m_flush = color; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    // Where the colour goes; a model object the character does not have takes nothing.
    void setModelObject(int32_t object) { m_modelObject = object; }
    void setMaterialGroup(int32_t group) { m_materialGroup = group; }
    bool isEnabled() const { return m_enabled; }
    bool isMoving() const { return m_moving; }
    const Vector3& getColor() const { return m_color; }

private:
    void fadeTo(const Vector3& target, float seconds);
    void write();

    ColorWriter m_writer;
    ambrix::AXCurve<Vector3> m_curve;
    Vector3 m_color{1.0f, 1.0f, 1.0f};
    Vector3 m_normal{1.0f, 1.0f, 1.0f};
    Vector3 m_flush{0.75f, 0.27f, 0.3f};
    float m_strength = 1.0f;
    int32_t m_modelObject = kModelObject;
    int32_t m_materialGroup = kMaterialGroup;
    bool m_enabled = true;
    bool m_moving = false;
};
