// The clustered point-light list the forward shaders light with: at most 128 lights, each a
// position, a range, a colour, an exponent and a fall-off, filled between begin and end. Uploading
// the list to the light buffers belongs to the shader system's renderer; here the list only
// holds what was added.
#pragma once

#include <cstdint>
#include <vector>

#include "vxgl/math/Vector.h"

class PointLightList {
public:
    static constexpr int32_t kMaxLights = 128;

    struct Light {
        Vector3 position{0.0f};
        float range = 0.0f;
        Vector3 color{0.0f};
        float exponent = 0.0f;  // stored + 1
        float falloff = 0.0f;
    };

    // Opens the list for filling and empties it.
    void begin() {
        m_open = true;
        m_lights.clear();
    }
    void clear() { m_lights.clear(); }
    // Ignored once 128 lights are held. An exponent below 0 means 3; a fall-off below 0 means
    // sqrt(1/6).
    void add(const Vector3& position, float range, const Vector3& color, float exponent, float falloff);
    void end() { m_open = false; }

    bool isOpen() const { return m_open; }
    const std::vector<Light>& getLights() const { return m_lights; }

private:
    std::vector<Light> m_lights;
    bool m_open = false;
};
