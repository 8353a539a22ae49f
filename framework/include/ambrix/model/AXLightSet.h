// The scene light set the render manager keeps: one ambient colour, two directional lights and
// eight point lights, with the angles each directional light was made from, a name and an enable
// flag per point light, and the counts in use. Setters upload to the engine scene context at once;
// the set also answers which two point lights lie nearest to a position. Also the box entry a
// scene context's box section is filled with.
#pragma once

#include <cstdint>
#include <string>

#include "vxgl/math/Vector.h"

namespace vxgl {
class CSceneContext;
}

namespace ambrix {

struct PointLightInfo {
    static constexpr const char* kDefaultName = "none";

    // The third attenuation coefficient the light's data gave.
    float att2 = 0.0f;
    std::string name{kDefaultName};
    // Only enabled point lights are uploaded.
    bool enabled = true;
};

// One point light as the scene context and the field-object shaders read it.
struct AXPointLight {
    Vector4 position{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 color{0.0f, 0.0f, 0.0f, 0.0f};
    // The data's "ambient" value of the light, which the field-object shaders take as its colour.
    Vector4 secondColor{0.0f, 0.0f, 0.0f, 0.0f};
    // w is the squared range.
    Vector4 attenuation{0.0f, 0.0f, 0.0f, 0.0f};
};
static_assert(sizeof(AXPointLight) == 64);

struct AXDirectionalLight {
    Vector4 direction{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 color{0.0f, 0.0f, 0.0f, 0.0f};
};
static_assert(sizeof(AXDirectionalLight) == 32);

// A hemisphere light as the environment gives it: two colours, azimuth and elevation in degrees,
// and a kind (2: both colours black).
struct HemisphereLightRecord {
    float first[3] = {};
    float second[3] = {};
    float azimuth = 0.0f;
    float elevation = 0.0f;
    int32_t kind = 0;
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

// What the characters' upload of a light set adds: the place the characters stand (the view's
// target), whose two nearest point lights light them in place of the whole list.
struct CharaLightSetup {
    Vector3 focus{0.0f, 0.0f, 0.0f};
};

class AXLightSet {
public:
    static constexpr int32_t kAmbientSlots = 1;
    static constexpr int32_t kDirectionalSlots = 2;
    static constexpr int32_t kPointSlots = 8;

    AXLightSet() = default;
    explicit AXLightSet(vxgl::CSceneContext* sceneContext) : m_sceneContext(sceneContext) {}
    ~AXLightSet();
    AXLightSet(const AXLightSet&) = delete;
    AXLightSet& operator=(const AXLightSet&) = delete;

    void setSceneContext(vxgl::CSceneContext* sceneContext) { m_sceneContext = sceneContext; }
    vxgl::CSceneContext* getSceneContext() const { return m_sceneContext; }
    void resetCounters();

    // index < 0 appends, otherwise overwrites entry index; then uploads. An append to a full list
    // or an index outside the list's capacity is refused (false, nothing uploaded).
    bool setAmbient(const Vector4& color, int32_t index);
    bool setDirectional(const AXDirectionalLight& light, int32_t index);
    bool setPointLight(const AXPointLight& light, int32_t index);
    // Uploads the enabled point lights, in index order.
    void uploadPointLights();
    // Sets `enabled` of every point light whose name contains the pattern, then re-uploads;
    // answers how many matched.
    int32_t setPointLightsEnabled(const char* pattern, bool enabled);
    // Ambient entry 0 and the directional lights as stored.
    void upload();
    // Copies with colours (x, y, z) scaled: directional 1 by scales[0], ambient by scales[1],
    // directional 0 by scales[2].
    void uploadScaled(const float scales[3]);
    // The scaled upload of a lighting pass: ambient and directional lights as uploadScaled; the
    // point lights are the enabled ones, or with a character set-up the enabled ones among the
    // two nearest its focus. endUpload closes it: the scene context gets every enabled point
    // light back, so what draws after the pass sees the set as stored.
    void beginUpload(const float scales[3], const CharaLightSetup* chara);
    void endUpload();
    // The two point lights (enabled or not) whose range spheres are nearest to the position, by
    // truncated surface distance; equal distances keep index order. Null where there is none.
    void selectNearestPointLights(const Vector3& position, const AXPointLight** first,
                                  const AXPointLight** second) const;
    void setHemisphereLight(const HemisphereLightRecord& record);

    const Vector4& getAmbient() const { return m_ambient[0]; }
    const AXDirectionalLight& getDirectional(int32_t slot) const { return m_directional[slot]; }
    const AXPointLight& getPointLight(int32_t slot) const { return m_pointLights[slot]; }
    const Vector4& getRotation(int32_t slot) const { return m_directionalAngles[slot]; }
    void setRotation(int32_t slot, const Vector4& degrees) {
        if (slot >= 0 && slot < kDirectionalSlots)
            m_directionalAngles[slot] = degrees;
    }
    // Callers pass a slot 0..7.
    PointLightInfo& getPointInfo(int32_t slot) { return m_pointInfo[slot]; }
    const PointLightInfo& getPointInfo(int32_t slot) const { return m_pointInfo[slot]; }

    int32_t getAmbientCount() const { return m_ambientCount; }
    int32_t getDirectionalCount() const { return m_directionalCount; }
    int32_t getPointCount() const { return m_pointCount; }

private:
    void uploadDirectional(const AXDirectionalLight* lights);

    vxgl::CSceneContext* m_sceneContext = nullptr;
    Vector4 m_ambient[kAmbientSlots] = {Vector4(0.0f, 0.0f, 0.0f, 0.0f)};
    AXDirectionalLight m_directional[kDirectionalSlots];
    AXPointLight m_pointLights[kPointSlots];
    Vector4 m_directionalAngles[kDirectionalSlots] = {Vector4(0.0f, 0.0f, 0.0f, 0.0f),
                                                      Vector4(0.0f, 0.0f, 0.0f, 0.0f)};
    PointLightInfo m_pointInfo[kPointSlots];
    int32_t m_ambientCount = 0;
    int32_t m_directionalCount = 0;
    int32_t m_pointCount = 0;
};

} // namespace ambrix
