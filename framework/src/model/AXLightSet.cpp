// The light set's records, their uploads to the scene context and the nearest-point-light query.
#include "ambrix/model/AXLightSet.h"

#include <cmath>

#include "vxgl/math/LightDirection.h"
#include "vxgl/model/Scene.h"

namespace ambrix {

namespace {

// Where a setter writes: the next free entry for index < 0, else the index; -1 when refused.
int32_t lightSetEntry(int32_t index, int32_t count, int32_t capacity) {
    // With count 2 and capacity 4, index -1 gives entry 2, index 3 gives 3 and index 4 is refused.
    // An explicit index is not compared with the count, and the setters raise the count only for a
    // negative index.
    if (index < 0)
        return count < capacity ? count : -1;
    return index < capacity ? index : -1;
}

// Truncated toward zero; a value no integer holds (or NaN) counts as farthest.
int32_t lightSetDistanceKey(float surface) {
    // Converting a float outside the integer's range is undefined in C++, hence the bound below
    // 2^31. 7.9 becomes 7 and -0.5 becomes 0. A huge negative value gives INT32_MIN and sorts as
    // nearest; NaN fails both comparisons and gives INT32_MAX.
    if (std::fabs(surface) < 2.0e9f)
        return int32_t(surface);
    return surface < 0.0f ? INT32_MIN : INT32_MAX;
}

// The fourth component passes through unscaled.
Vector4 lightSetScaled(const Vector4& color, float scale) {
    return Vector4(color[0] * scale, color[1] * scale, color[2] * scale, color[3]);
}

} // namespace

// Keeps center + halfExtent equal to a and center - halfExtent equal to b: 4 and 2 give half 1 and
// centre 3. The order matters, since an a below b gives a negative half.
void LightBoxEntry::setCorners(LightBoxEntry* entry, const Vector4& a, const Vector4& b) {
    for (int i = 0; i < 4; ++i) {
        entry->halfExtent[i] = (a[i] - b[i]) * 0.5f;
        entry->center[i] = (a[i] + b[i]) * 0.5f;
    }
}

AXLightSet::~AXLightSet() {
    resetCounters();
}

// The records themselves stay; the next setter with a negative index overwrites them from entry 0
// on.
void AXLightSet::resetCounters() {
    m_ambientCount = 0;
    m_directionalCount = 0;
    m_pointCount = 0;
}

bool AXLightSet::setAmbient(const Vector4& color, int32_t index) {
    const int32_t entry = lightSetEntry(index, m_ambientCount, kAmbientSlots);
    if (entry < 0)
        return false;
    m_ambient[entry] = color;
    if (index < 0)
        ++m_ambientCount;
    // The scene receives the colour just passed, whichever entry took it, while upload() sends
    // entry 0.
    if (m_sceneContext != nullptr)
        m_sceneContext->setAmbient(color);
    return true;
}

bool AXLightSet::setDirectional(const AXDirectionalLight& light, int32_t index) {
    const int32_t entry = lightSetEntry(index, m_directionalCount, kDirectionalSlots);
    if (entry < 0)
        return false;
    m_directional[entry] = light;
    if (index < 0)
        ++m_directionalCount;
    // Sends the entries below the count. A light stored by explicit index at or beyond the count
    // is kept but not sent until the count covers it.
    uploadDirectional(m_directional);
    return true;
}

bool AXLightSet::setPointLight(const AXPointLight& light, int32_t index) {
    const int32_t entry = lightSetEntry(index, m_pointCount, kPointSlots);
    if (entry < 0)
        return false;
    m_pointLights[entry] = light;
    if (index < 0)
        ++m_pointCount;
    uploadPointLights();
    return true;
}

// Takes the array as a parameter so that uploadScaled can send its scaled copies. The number of
// lights still comes from m_directionalCount, so the array must hold that many.
void AXLightSet::uploadDirectional(const AXDirectionalLight* lights) {
    if (m_sceneContext == nullptr)
        return;
    vxgl::S_DIRECTIONAL_LIGHT records[kDirectionalSlots];
    const int32_t count = m_directionalCount < kDirectionalSlots ? m_directionalCount : kDirectionalSlots;
    for (int32_t i = 0; i < count; ++i)
        records[i] = {lights[i].direction, lights[i].color};
    m_sceneContext->setDirLights(count, records);
}

void AXLightSet::uploadPointLights() {
    if (m_sceneContext == nullptr)
        return;
    vxgl::S_POINT_LIGHT records[kPointSlots];
    int32_t count = 0;
    const int32_t inUse = m_pointCount < kPointSlots ? m_pointCount : kPointSlots;
    // Enabled lights are packed together: with lights 0, 1 and 2 in use and 1 disabled, the scene
    // gets two records, from 0 and 2. A scene slot is therefore not a light index.
    for (int32_t i = 0; i < inUse; ++i) {
        if (!m_pointInfo[i].enabled)
            continue;
        const AXPointLight& light = m_pointLights[i];
        records[count++] = {light.position, light.color, light.secondColor, light.attenuation};
    }
    m_sceneContext->setPointLights(count, records);
}

// Matches the pattern anywhere in a name, with case, and visits unused entries too, so a light can
// be switched before it is set. The result counts matching names, changed or not. A null pattern
// matches none but still sends the lights again.
int32_t AXLightSet::setPointLightsEnabled(const char* pattern, bool enabled) {
    int32_t matched = 0;
    if (pattern != nullptr) {
        for (PointLightInfo& info : m_pointInfo) {
            if (info.name.find(pattern) != std::string::npos) {
                info.enabled = enabled;
                ++matched;
            }
        }
    }
    uploadPointLights();
    return matched;
}

// Point lights are not part of this; their setters, beginUpload and endUpload send them.
void AXLightSet::upload() {
    if (m_sceneContext == nullptr)
        return;
    m_sceneContext->setAmbient(m_ambient[0]);
    uploadDirectional(m_directional);
}

void AXLightSet::uploadScaled(const float scales[3]) {
    if (m_sceneContext == nullptr || scales == nullptr)
        return;
    // Scales a local copy, so the stored lights keep their values and repeated calls do not
    // multiply up.
    AXDirectionalLight scaled[kDirectionalSlots] = {m_directional[0], m_directional[1]};
    // The scales are not in light order: scales[0] belongs to directional light 1, scales[1] to
    // the ambient colour and scales[2] to directional light 0.
    scaled[1].color = lightSetScaled(m_directional[1].color, scales[0]);
    scaled[0].color = lightSetScaled(m_directional[0].color, scales[2]);
    m_sceneContext->setAmbient(lightSetScaled(m_ambient[0], scales[1]));
    uploadDirectional(scaled);
}

// For a character it narrows the scene's point lights to the nearest ones, until endUpload sends
// the full list again. Null scales skip the ambient and directional upload but not the point
// lights.
void AXLightSet::beginUpload(const float scales[3], const CharaLightSetup* chara) {
    if (m_sceneContext == nullptr)
        return;
    uploadScaled(scales);
    if (chara == nullptr) {
        uploadPointLights();
        return;
    }
    // Must start as null, because the selection leaves a pointer untouched when there are too few
    // lights.
    const AXPointLight* nearest[2] = {nullptr, nullptr};
    selectNearestPointLights(chara->focus, &nearest[0], &nearest[1]);
    vxgl::S_POINT_LIGHT records[2];
    int32_t count = 0;
    for (const AXPointLight* light : nearest) {
        // The pointers lie inside m_pointLights, so the subtraction gives the index of the
        // matching info. The enabled test follows the selection, so a disabled light that is near
        // leaves fewer than two records.
        if (light == nullptr || !m_pointInfo[light - m_pointLights].enabled)
            continue;
        records[count++] = {light->position, light->color, light->secondColor, light->attenuation};
    }
    m_sceneContext->setPointLights(count, records);
}

void AXLightSet::endUpload() { uploadPointLights(); }

void AXLightSet::selectNearestPointLights(const Vector3& position, const AXPointLight** first,
                                          const AXPointLight** second) const {
    struct Keyed {
        int32_t index;
        int32_t key;
    };
    Keyed keyed[kPointSlots];
    const int32_t count = m_pointCount < 0 ? 0 : (m_pointCount < kPointSlots ? m_pointCount : kPointSlots);
    for (int32_t i = 0; i < count; ++i) {
        const AXPointLight& light = m_pointLights[i];
        const Vector3 lightPosition(light.position[0], light.position[1], light.position[2]);
        // A negative squared range would have no root: it counts as no range.
        const float range = std::sqrt(light.attenuation[3] > 0.0f ? light.attenuation[3] : 0.0f);
        // Measures to the edge of a light's range, not its centre; attenuation[3] holds the range
        // squared. A light 10 away with 64 there gets key 10 - 8 = 2 and beats one 5 away with 1
        // there, whose key is 4.
        keyed[i] = {i, lightSetDistanceKey(Vector3::distance(position, lightPosition) - range)};
    }
    // Straight insertion: equal keys keep index order.
    for (int32_t i = 1; i < count; ++i) {
        const Keyed moving = keyed[i];
        int32_t j = i - 1;
        // The strict comparison keeps ties in order: distances 2.9 and 2.1 both truncate to 2, and
        // the lower index stays ahead.
        while (j >= 0 && keyed[j].key > moving.key) {
            keyed[j + 1] = keyed[j];
            --j;
        }
        keyed[j + 1] = moving;
    }
    if (first != nullptr && count > 0)
        *first = &m_pointLights[keyed[0].index];
    if (second != nullptr && count > 1)
        *second = &m_pointLights[keyed[1].index];
}

void AXLightSet::setHemisphereLight(const HemisphereLightRecord& record) {
    if (m_sceneContext == nullptr)
        return;
    Vector4 first(record.first[0], record.first[1], record.first[2], 1.0f);
    Vector4 second(record.second[0], record.second[1], record.second[2], 1.0f);
    // This kind makes both colours black, so half the difference is zero and the middle is (0, 0,
    // 0, 1). The record is still sent, which replaces the light set before.
    if (record.kind == 2) {
        first.set(0.0f, 0.0f, 0.0f, 1.0f);
        second.set(0.0f, 0.0f, 0.0f, 1.0f);
    }
    // The box entry: direction, half the difference of the two colours, their middle.
    LightBoxEntry entry;
    // Zeroed first so that each component has a defined value, whichever ones the direction call
    // writes.
    entry.orientation.set(0.0f, 0.0f, 0.0f, 0.0f);
    vxgl::lightDirectionFromAngles(entry.orientation, record.azimuth, record.elevation);
    LightBoxEntry::setCorners(&entry, first, second);
    m_sceneContext->setBoxCount(1);
    const vxgl::S_HEMISPHERE_LIGHT light{entry.orientation, entry.halfExtent, entry.center};
    m_sceneContext->setHemiLights(1, &light);
}

} // namespace ambrix
