// The scene light set's own records: one ambient colour, two directional lights and eight point
// lights, with the rotation each directional light was built from, a name and an enable flag per
// point light, and the counts in use. Also the entry of its nearest-point-light query and the box
// entry it can fill. Uploading to an engine scene context belongs to the scene renderer and is
// not done here.
#pragma once

#include <cstdint>
#include <string>

#include "vxgl/math/Vector.h"

namespace ambrix {

struct PointLightInfo {
    static constexpr const char* kDefaultName = "none";

    float att2 = 0.0f;
    std::string name{kDefaultName};
    // Only enabled point lights are uploaded.
    bool enabled = true;
};

// One point light of the nearest-light query: its slot and the distance from the query position to
// the surface of its range sphere, truncated toward zero (negative a whole unit or more inside).
struct PointLightDistance {
    PointLightDistance(int32_t index, int32_t distance) : index(index), distance(distance) {}
    int32_t index;
    int32_t distance;
    // Nearest first; equal distances have no defined order.
    friend bool operator<(const PointLightDistance& a, const PointLightDistance& b) {
        return a.distance < b.distance;
    }
};

// One entry of a scene context's box section, 48 bytes in copy order.
struct LightBoxEntry {
    Vector4 orientation;
    Vector4 halfExtent;
    Vector4 center;
    // Half the difference and the middle of two corners, over all four floats; the orientation is
    // left as it is.
    static void setCorners(LightBoxEntry* entry, const Vector4& a, const Vector4& b);
};
static_assert(sizeof(LightBoxEntry) == 48);

class AXLightSet {
public:
    static constexpr int32_t kDirectionalSlots = 2;
    static constexpr int32_t kPointSlots = 8;

    struct DirectionalLight {
        Vector4 direction{0.0f, 0.0f, 0.0f, 0.0f};
        Vector4 color{0.0f};
    };
    struct PointLight {
        // x, y, z the position, w the squared range.
        Vector4 positionRange{0.0f, 0.0f, 0.0f, 0.0f};
        Vector4 color{0.0f};
    };

    AXLightSet();
    ~AXLightSet();
    AXLightSet(const AXLightSet&) = delete;
    AXLightSet& operator=(const AXLightSet&) = delete;

    void resetCounters();

    // Slot outside 0..7: nothing.
    void setPointLight(int32_t slot, const Vector3& position, float range);
    // Sets `enabled` of every point light whose name contains `text`; answers how many matched.
    int32_t enablePointLightsByName(const char* text, bool enabled);
    // The nearest and next nearest of the point lights in use (-1 when there is none); answers
    // how many lights were considered.
    int32_t findNearestPointLights(const Vector3& position, int32_t* nearest, int32_t* next) const;

    const Vector3& getRotation(int32_t slot) const { return m_rotations[slot]; }
    void setRotation(int32_t slot, const Vector3& degrees) {
        if (slot >= 0 && slot < kDirectionalSlots)
            m_rotations[slot] = degrees;
    }
    // Callers pass a slot 0..7.
    PointLightInfo& getPointInfo(int32_t slot) { return m_pointInfo[slot]; }
    const PointLightInfo& getPointInfo(int32_t slot) const { return m_pointInfo[slot]; }

    int32_t getAmbientCount() const { return m_ambientCount; }
    int32_t getDirectionalCount() const { return m_directionalCount; }
    int32_t getPointCount() const { return m_pointCount; }
    void setCounts(int32_t ambient, int32_t directional, int32_t point) {
        m_ambientCount = ambient;
        m_directionalCount = directional;
        m_pointCount = point;
    }

private:
    void* m_sceneContext = nullptr;
    Vector4 m_ambient{0.0f};
    DirectionalLight m_directional[kDirectionalSlots];
    PointLight m_point[kPointSlots];
    Vector3 m_rotations[kDirectionalSlots];
    PointLightInfo m_pointInfo[kPointSlots];
    int32_t m_ambientCount = 0;
    int32_t m_directionalCount = 0;
    int32_t m_pointCount = 0;
};

} // namespace ambrix
