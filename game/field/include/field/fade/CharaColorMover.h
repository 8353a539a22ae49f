// A character's colour mover: fades the colour multiplier of one of the character's models
// between a neutral colour and a tint, for flashes and highlights. Every change of the moved
// value is written at once into the model's colour value ("ccrMCol").
#pragma once

#include <cstdint>
#include <memory>

#include "camera/UtilMove.h"
#include "vxgl/math/Vector.h"

// The character side the mover writes to.
class CharaColorTarget {
public:
    virtual ~CharaColorTarget() = default;
    virtual int32_t getModelCount() const = 0;
    virtual void setModelColor(int32_t model, int32_t parameter, const Vector3& color) = 0;
};

class CharaColorMover {
public:
    explicit CharaColorMover(CharaColorTarget* owner) : m_owner(owner) {}

    // Makes the mover and resets; the mover starts disabled.
    void init();
    // Base (1, 1, 1), tint (0.75, 0.27, 0.3), intensity 1; the value becomes the base and is written.
    void reset();
    void update(float dt);
    // A duration of 0 or less jumps there and writes at once.
    void fadeToBase(float duration);
    void fadeToTint(float duration);
    void apply();

    void setBaseColor(const Vector3& color) { m_base = color; }
    void setTintColor(const Vector3& color) { m_tint = color; }
    void setIntensity(float intensity) { m_intensity = intensity; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    void setModelIndex(int32_t index) { m_modelIndex = index; }
    void setParameterIndex(int32_t index) { m_parameterIndex = index; }
    Vector3 getValue() const { return m_mover ? m_mover->getValue() : Vector3(0.0f); }

private:
    void startFade(const Vector3& to, float duration);

    CharaColorTarget* m_owner;
    std::unique_ptr<UtilMove<Vector3>> m_mover;
    Vector3 m_base{0.0f};
    Vector3 m_tint{0.0f};
    float m_intensity = 1.0f;
    int32_t m_modelIndex = 0;
    int32_t m_parameterIndex = 0;
    bool m_enabled = false;
};
