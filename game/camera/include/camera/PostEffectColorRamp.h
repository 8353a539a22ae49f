// The fade ("Fade") and colour ("Color") post effects as far as their construction goes: the
// start and end colours they take from a preset or from a parameter list. Drawing the ramp belongs
// to the post-effect objects.
#pragma once

#include <cstdint>

#include "vxgl/math/Vector.h"

// Integers handed to a post effect by its caller, read in order.
class PostEffectParameterList {
public:
    PostEffectParameterList(const int32_t* values, int32_t count) : m_values(values), m_count(count) {}
    // The next integer; false when the list has no more.
    bool next(int32_t* value);

private:
    const int32_t* m_values;
    int32_t m_count;
    int32_t m_cursor = 0;
};

class PostEffectColorRamp {
public:
    const Vector4& getStartColor() const { return m_start; }
    const Vector4& getEndColor() const { return m_end; }

protected:
    // A negative index with a list reads eight integers over 128 (start r, g, b, a, end r, g, b,
    // a; missing ones count as 128); otherwise the clamped preset is copied.
    void setColors(int32_t presetIndex, PostEffectParameterList* params, bool fadeTable);

private:
    Vector4 m_start{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 m_end{0.0f, 0.0f, 0.0f, 0.0f};
};

class PostEffectFade : public PostEffectColorRamp {
public:
    static constexpr const char* kName = "Fade";
    PostEffectFade(int32_t presetIndex, PostEffectParameterList* params);
};

class PostEffectColor : public PostEffectColorRamp {
public:
    static constexpr const char* kName = "Color";
    PostEffectColor(int32_t presetIndex, PostEffectParameterList* params);
};
