// The framework render manager as far as its object lists, its visibility pass, its
// semi-transparent pass and its lighting blocks go: models join and leave the draw lists, the
// visibility pass updates them and decides what the frame sees, the depth-sorted semi-transparent
// pass draws, and two routines push an environment lighting block into the physically based
// shader parameters. The rest of the manager (its workers and the
// forward and deferred sequences) grows here with the render passes; what these steps use of it
// (the draw record, the draw lists, the coordinators, the light set) is kept to what they call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ambrix/Model/AXLightSet.h"
#include "ambrix/render/LightObject.h"
#include "vxgl/graphics/PassContext.h"
#include "vxgl/system/SpinLock.h"
#include "vxgl/model/Scene.h"
#include "vxgl/math/Vector.h"

namespace ambrix {

// The environment's light-shaft record: the shafts' colour power (red, green, blue, fourth), how
// far from the eye the light's point lies, and the three noise parameters.
struct EnvironmentLightShaft {
    float powerRed = 0.0f;
    float powerGreen = 0.0f;
    float powerBlue = 0.0f;
    float distance = 0.0f;
    float powerW = 0.0f;
    float noise[3] = {};
};

// The environment's ambient light: colour and an extension value (2 switches the light off).
struct EnvironmentAmbientLight {
    float color[3] = {};
    int32_t extension = 0;
};

// One parallel light of the environment: colour, elevation and azimuth in degrees, extension.
struct EnvironmentParallelLight {
    float color[3] = {};
    float elevation = 0.0f;
    float azimuth = 0.0f;
    int32_t extension = 0;
};

// A scattering fog of the environment (the scene's and the sky's): Mie and Rayleigh terms.
struct EnvironmentFog {
    float start = 0.0f;
    float end = 0.0f;
    float mie[3] = {};
    float g = 0.0f;
    float rayleigh[3] = {};
    float power = 0.0f;
    float ambient = 0.0f;
};

// The glow of the sky plane around a direction (angles in degrees); the first value has no name
// in the data and no user.
struct EnvironmentSkyPlane {
    float reserved = 0.0f;
    float glowElevation = 0.0f;
    float glowAzimuth = 0.0f;
    float glowColor[3] = {};
    float glowStartAngle = 0.0f;
    float glowEndAngle = 0.0f;
    float glowFade = 0.0f;
};

// The environment's lighting blocks (eleven 32-bit values each), the values of its scene post
// effects (tone map, bloom, depth of field, star, lens flare, anti-aliasing, light shafts), its
// ambient and parallel lights, its two scattering fogs, the sky plane's glow and the sun as the
// sky sees it (laid out like a parallel light).
struct EnvironmentParamBlock {
    static constexpr int kLightingValues = 11;
    float lightingA[kLightingValues] = {};
    float lightingB[kLightingValues] = {};

    float maxLuminance = 1.0f;
    float hexInclination = 0.0f;
    float hexScale = 0.0f;
    float distantBlurZThreshold = 0.0f;
    float distantBlurIntensity = 0.0f;
    float thresholdRate = 0.0f;
    float middleGray = 0.0f;
    float exposureMin = 0.0f;
    float exposureMax = 0.0f;
    float lightAdaptedScale = 0.0f;
    float darkAdaptedScale = 0.0f;
    float fxaaEdgeThreshold = 0.0f;
    float fxaaEdgeThresholdMin = 0.0f;
    float fxaaEdgeSharpness = 0.0f;
    float fxaaPixelRange = 0.0f;
    float gamma = 1.0f;
    float colorScale[3] = {1.0f, 1.0f, 1.0f};
    float saturationScale[3] = {1.0f, 1.0f, 1.0f};
    float bloomWeight = 0.0f;
    float starWeight = 0.0f;
    float starLines = 0.0f;
    float starLength = 0.0f;
    float attenuation = 0.0f;
    float inclination = 0.0f;
    float lensFlareWeight = 0.0f;
    float aperture = 0.0f;
    EnvironmentLightShaft lightShaft;
    // The depth-of-field type the data carries; the post effect does not forward it.
    float dofType = 0.0f;
    EnvironmentAmbientLight ambientLight;
    EnvironmentParallelLight parallelLights[2];
    EnvironmentFog fog;
    EnvironmentFog skyFog;
    EnvironmentSkyPlane skyPlane;
    EnvironmentParallelLight skyLight;
};

// The field's physically based shader parameters with their six setters, in the order the
// lighting routines call them.
class PhysicallyBasedShaderParameter {
public:
    void setValue0(float value) { add("value0", value); }
    void setColor0(const Vector4& color) { addColor("color0", color); }
    void setValue1(float value) { add("value1", value); }
    void setColor1(const Vector4& color) { addColor("color1", color); }
    void setValue2(float value) { add("value2", value); }
    void setValue3(float value) { add("value3", value); }

    // What was set, in order ("value0=1", "color0=2,3,4,1", ...).
    const std::vector<std::string>& calls() const { return m_calls; }

private:
    void add(const char* name, float value);
    void addColor(const char* name, const Vector4& color);
    std::vector<std::string> m_calls;
};

class AXModelBase;
class AXCamera;
class AXPostEffectManager;

// What the visibility pass tests against: the eye, the view frustum's six planes (n, d), inside
// where n . p + d >= 0) when culling is on, and the distance beyond which distances are clamped
// (0: none).
struct VisibilityView {
    Vector4 eye{0.0f, 0.0f, 0.0f, 0.0f};
    bool cullingEnabled = false;
    Vector4 planes[6];
    float maxDistance = 0.0f;
};

class RenderManager {
public:
    static constexpr int kObjectLists = 2;
    // Frustum planes in the order the visibility test tries them.
    static constexpr int kPlaneOrder[6] = {0, 1, 4, 2, 3, 5};

    RenderManager() = default;
    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    // Stores list in the model's render-list field and appends the model to that list unless it
    // is already there. Lists outside 0 .. kObjectLists - 1 are refused.
    void addObject(AXModelBase* model, int32_t list);
    // Takes the model out of every list; nothing for null.
    void removeObject(AXModelBase* model);
    // A copy of a list (empty outside the lists).
    std::vector<AXModelBase*> getObjects(int32_t list);
    // The visibility pass over list 0: each model is updated (updateIfActive), its visibility in
    // the view and as a shadow caster written, and its camera distance set (with its children's).
    void cullObjects(const VisibilityView& view);

    static constexpr int kDrawGroups = 8;
    static constexpr int kSemiTransGroup = 6;
    static constexpr int32_t kSemiTransCullMode = 2;
    static constexpr int32_t kSemiTransDepthFunc = 3;
    static constexpr const char* kSemiTransEventName = "renderSemiTransZSort";

    // Records and draws the semi-transparent objects depth-sorted; answers the result of ending
    // the scene's current shader.
    bool renderSemiTransZSort(vxgl::CDX11PassContext& context, int32_t passValue);
    void applyLightingBlockA();
    void applyLightingBlockB();

    AXLightSet& getLightSet() { return m_lightSet; }
    LightObject& getLightObject() { return m_lightObject; }
    EnvironmentParamBlock* getEnvironment() const { return environment; }
    // The block in force (null while the manager has none).
    EnvironmentParamBlock* getEnvironmentParamBlock() const { return environment; }
    // Hands the block in force to its users again (the post effects); counted.
    void applyEnvironment();
    // Takes block as the environment in force and hands it to its users.
    void setEnvironment(EnvironmentParamBlock* block);
    int32_t getEnvironmentApplyCount() const { return m_environmentApplies; }
    AXCamera* getCamera() const { return camera; }

    // ---- blending between the records of the field's environment table ----
    // Rows are weathers, columns time zones.
    static constexpr int32_t kEnvironmentRows = 5;
    static constexpr int32_t kEnvironmentColumns = 4;
    // The table of kEnvironmentRows x kEnvironmentColumns records, row by row (not owned); null
    // while the field has none.
    void setEnvironmentTable(const EnvironmentParamBlock* table) { m_environmentTable = table; }
    const EnvironmentParamBlock* getEnvironmentTable() const { return m_environmentTable; }
    // Start := the live record, target := table record [row][column]. False, with nothing changed,
    // without a live record or a table, or for a row or column outside the table.
    bool setEnvironmentTarget(int32_t row, int32_t column);
    // Live, start and target := table record [row][column] whole, with no blend left. False, with
    // nothing changed, where setEnvironmentTarget refuses.
    bool setEnvironmentRecord(int32_t row, int32_t column);
    // Live := start blended to target by t (clamped to 0..1), field by field: the floats linearly,
    // the integer light kinds keep the start's until t reaches 1. Nothing without a live record.
    void blendEnvironment(float t);

    // How far from the eye the passes draw (field units); a stage that is all open land draws
    // nearer.
    static constexpr float kDefaultDistanceLimit = 30000.0f;
    void setDistanceLimit(float limit) { m_distanceLimit = limit; }
    float getDistanceLimit() const { return m_distanceLimit; }

    // The frame time the passes animate by, and the scale applied to it.
    void setFrameTime(float dt) { m_frameTime = dt; }
    float getFrameTime() const { return m_frameTime; }
    void setTimeScale(float scale) { m_timeScale = scale; }
    float getTimeScale() const { return m_timeScale; }

    // ---- what the pass uses ----
    AXCamera* camera = nullptr;
    vxgl::CScene* scene = nullptr;
    vxgl::CSceneCoordinator* semiTransCoordinator = nullptr;
    vxgl::CSceneCoordinator* coordinators[kDrawGroups] = {};
    std::vector<const void*> drawLists[kDrawGroups];
    const void* cameraBlock = nullptr;
    EnvironmentParamBlock* environment = nullptr;
    // The start and target of a blend between environments; a block taken over whole is copied
    // into both, so that no blend leads back to older values.
    EnvironmentParamBlock environmentBlend[2];
    // The environment's users beside the manager itself; null when none.
    AXPostEffectManager* postEffectManager = nullptr;
    PhysicallyBasedShaderParameter* physicallyBasedParameters = nullptr;
    // The value 10 of the last lighting block, set on the active render resource.
    float activeResourceValue = 0.0f;

private:
    float m_frameTime = 0.0f;
    float m_timeScale = 1.0f;
    float m_distanceLimit = kDefaultDistanceLimit;
    int32_t m_environmentApplies = 0;
    const EnvironmentParamBlock* m_environmentTable = nullptr;
    SpinLock m_objectLock{1000, 0};
    AXLightSet m_lightSet;
    LightObject m_lightObject;
    std::vector<AXModelBase*> m_objectLists[kObjectLists];

    void applyLightingBlock(const float (&block)[EnvironmentParamBlock::kLightingValues], bool second);
};

} // namespace ambrix
