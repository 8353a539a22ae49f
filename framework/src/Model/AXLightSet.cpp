// The light set's records, its counters and its nearest-point-light query.
#include "ambrix/Model/AXLightSet.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ambrix {

// Keeps point lights in a fixed set of slots and answers which two are nearest to a position.
// setPointLight fills a slot without touching the point count, and findNearestPointLights looks
// only at the slots below that count, so both must agree. The box helper turns two opposite
// corners into half extent and center: 6 and 2 give 2 and 4, and swapped corners give a negative
// extent.
void LightBoxEntry::setCorners(LightBoxEntry* entry, const Vector4& a, const Vector4& b) {
    for (int i = 0; i < 4; ++i) {
        entry->halfExtent[i] = (a[i] - b[i]) * 0.5f;
        entry->center[i] = (a[i] + b[i]) * 0.5f;
    }
}

AXLightSet::AXLightSet() {
    for (Vector3& rotation : m_rotations)
        rotation.zero();
}

AXLightSet::~AXLightSet() {
    resetCounters();
}

void AXLightSet::resetCounters() {
    m_ambientCount = 0;
    m_directionalCount = 0;
    m_pointCount = 0;
}

void AXLightSet::setPointLight(int32_t slot, const Vector3& position, float range) {
    if (slot < 0 || slot >= kPointSlots)
        return;
    // The range is kept squared beside the position, so a reader needing the plain distance must
    // take the root.
    m_point[slot].positionRange.set(position.getX(), position.getY(), position.getZ(), range * range);
}

int32_t AXLightSet::enablePointLightsByName(const char* text, bool enabled) {
    if (text == nullptr)
        return 0;
    int32_t matched = 0;
    for (PointLightInfo& info : m_pointInfo) {
        // A substring match, so one text can switch several lights; lights already in the wanted
        // state count too.
        if (info.name.find(text) != std::string::npos) {
            info.enabled = enabled;
            ++matched;
        }
    }
    return matched;
}

int32_t AXLightSet::findNearestPointLights(const Vector3& position, int32_t* nearest, int32_t* next) const {
    // The count comes from callers; never read past the eight slots.
    const int32_t count = std::clamp(m_pointCount, 0, kPointSlots);
    std::vector<PointLightDistance> distances;
    distances.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        const Vector4& light = m_point[i].positionRange;
        const Vector3 lightPosition(light[0], light[1], light[2]);
        // Distance to the edge of the light's range, negative inside it: a light 10 away with
        // range 4 stores 16 and gives 6.
        const float surface = Vector3::distance(position, lightPosition) - std::sqrt(light[3]);
        // Truncated toward zero; a value no integer holds (or NaN) counts as farthest.
        const int32_t distance = std::fabs(surface) < 2.0e9f ? int32_t(surface)
                                 : surface < 0.0f            ? INT32_MIN
                                                             : INT32_MAX;
        distances.emplace_back(i, distance);
    }
    std::sort(distances.begin(), distances.end());
    if (nearest != nullptr)
        *nearest = count > 0 ? distances[0].index : -1;
    if (next != nullptr)
        *next = count > 1 ? distances[1].index : -1;
    return count;
}

} // namespace ambrix
