// The scene-parameter arrays of a render manager: 32-byte entries the scene passes share; entry 0
// holds the main light's direction (x, y, z in its first three floats).
#pragma once

#include <cstdint>
#include <vector>

#include "vxgl/math/Vector.h"

namespace ambrix {

struct AXSceneEntry32 {
    float values[8] = {};
};
static_assert(sizeof(AXSceneEntry32) == 32);

class AXSceneArrays {
public:
    explicit AXSceneArrays(size_t entries = 1) : m_entries(entries) {}

    // Entry i; null outside the arrays.
    static AXSceneEntry32* getEntry32(AXSceneArrays* arrays, int32_t i) {
        if (arrays == nullptr || i < 0 || size_t(i) >= arrays->m_entries.size())
            return nullptr;
        return &arrays->m_entries[size_t(i)];
    }

    Vector3 getMainLightDirection() const {
        if (m_entries.empty())
            return Vector3(0.0f, 0.0f, 0.0f);
        const float* v = m_entries[0].values;
        return Vector3(v[0], v[1], v[2]);
    }
    void setMainLightDirection(const Vector3& direction) {
        if (m_entries.empty())
            m_entries.resize(1);
        m_entries[0].values[0] = direction.getX();
        m_entries[0].values[1] = direction.getY();
        m_entries[0].values[2] = direction.getZ();
    }

private:
    std::vector<AXSceneEntry32> m_entries;
};

} // namespace ambrix
