// The field stage: the scene of the current field map. For one map it owns the render manager,
// the framework field and the collision scene, and it keeps the map's lighting and camera-collision
// values as the map's parameter file sets them (lights, fog, character-shader values, glow, camera
// collision, display distances, the values of the field's render manager and the five object
// groups that clustered lights anchor to). Its per-frame work runs as jobs of the field world.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ambrix/curve/AXCurve.h"
#include "ambrix/env/AXResourceEnv.h"
#include "vxgl/math/Vector.h"

namespace ambrix {
class AXCollisionScene;
class AXCamera;
class AXField;
class AXFieldObject;
class AXPostEffectManager;
class FieldPathMap;
class RenderManager;
struct EnvData;
}
namespace vxgl {
class CDX11SynergisticGraphicsContext;
class CScene;
}

struct FMScatteringBlock {
    int32_t kind = 4;
    float start = 0.0f;
    float end = 0.0f;
    float ambient = 0.0f;
    float mieG = 0.0f;
    float rayleighPow = 0.0f;
    Vector4 mieRGB{0.0f};
    Vector4 rayleighRGB{0.0f};
    Vector4 third{0.0f, 0.0f, 0.0f, 1.0f};
};

struct FMDirectionalLight {
    Vector3 direction{0.0f};
    Vector4 color{0.0f};
    Vector3 rotation{0.0f};  // degrees, as authored
};

struct FMPointLight {
    Vector4 position{0.0f};
    Vector4 color{0.0f};
    Vector4 ambient{0.0f};
    float att0 = 0.0f;
    float att1 = 0.0f;
    float falloff = 0.0f;
    float rangeSquared = 0.0f;
    // Kept beside the record.
    float att2 = 0.0f;
    std::string name;
};

// The field render manager's values the parameter file touches.
struct FMRenderValues {
    int32_t directionalLightCount = 0;  // lights the environment gave before the file
    int32_t ambientCount = 0;
    int32_t scatteringCount = 0;
    FMScatteringBlock scattering;
    std::vector<Vector4> ambients;
    Vector3 charaLightDir{2.0f, -1.0f, -1.0f};
    Vector3 rimLightDir{2.56f, -2.67f, 1.0f};
    bool semiTransWriteDepth = false;
    int32_t semiTransOrderMode = 0;
    float shadowDistance = 0.0f;
    float beginFadeShadow = 0.0f;
    float endFadeShadow = 0.0f;
    Vector4 terrainDiffuseScaler{1.0f};
    Vector4 objectDiffuseScaler{1.0f};
    bool ssaoEnabled = false;
    bool ssaoChanged = false;
    // radius, -, -, angleBias, contrast, maxOcc, rayNum, stepNum, blurSharpness, -, -, blurSize
    std::array<float, 12> ssaoParams{};
    float bbScale = 1.0f;
    float nearClip = 0.0f;
    float farClip = 0.0f;
    bool clipChanged = false;
};

class FMStageFades;

class FMStage {
public:
    static constexpr int32_t kMaxPointLights = 8;
    static constexpr int32_t kObjectGroups = 5;
    // Grid cells of the collision scene: 10 m.
    static constexpr float kCollisionCellSize = 1000.0f;
    // The map whose models are not drawn beyond a distance, and that distance (field units).
    static constexpr int32_t kDistanceLimitedMap = 69;
    static constexpr float kMapModelDistanceLimit = 8000.0f;
    // How far a moving body wakes the collision objects around it (field units, square test):
    // 5 m, or 1 m for a body of kind 1.
    static constexpr float kWakeRadius = 500.0f;
    static constexpr float kNarrowWakeRadius = 100.0f;
    static constexpr uint16_t kNarrowWakeKind = 1;

    FMStage();
    // Releases the loaded scene.
    ~FMStage();
    FMStage(const FMStage&) = delete;
    FMStage& operator=(const FMStage&) = delete;

    // Loads the scene of field map 0..367; false, with nothing changed, outside that range.
    bool loadFieldById(int32_t mapId);
    // Loads the scene of the map with the tag. False when the program is asked to quit at one of
    // its checks: what was made so far stays until release.
    bool loadField(const char* tag);
    // Empties the object lists and destroys the collision scene, the render manager and the field.
    void release();

    // What the next load gives its render manager: the camera it views the field through and the
    // post effects its scene goes to (the field mode's); either may be null.
    void setViewCamera(ambrix::AXCamera* camera) { m_viewCamera = camera; }
    void setPostEffectOwner(ambrix::AXPostEffectManager* owner) { m_postEffectOwner = owner; }
    // Draws the map's frame through the render manager; false without one.
    bool renderScene(vxgl::CDX11SynergisticGraphicsContext& context);
    // Hands the render manager the values of the map's parameter file (render): the order and
    // depth writing of semi-transparent objects, the shadow distance (when the file set one), the
    // diffuse scalers, the character and rim light directions, the billboard scale, and the
    // model distance limit. Nothing without a render manager.
    void applyRenderValues();

    // The jobs: the physics step; the per-frame reset before the wake-ups; the wake-ups, shared by
    // one job per worker; the stage's update.
    bool animatePhysics(float dt);
    void preAnimate();
    void animateFlexibleCollisionObject();
    bool animate(float dt);

    int32_t getMapId() const { return m_mapId; }
    ambrix::RenderManager* getRenderManager() const { return m_renderManager.get(); }
    ambrix::AXCollisionScene* getCollisionScene() const { return collisionScene; }
    // The distance beyond which the render manager leaves models out; 0 means no limit.
    float getModelDistanceLimit() const { return m_modelDistanceLimit; }
    // The next index of the flexible-body list to claim (the wake-up jobs share it).
    int32_t getFlexibleCounter() const { return m_flexibleCounter.load(std::memory_order_relaxed); }

    // The five character-shader values back to their defaults.
    void resetCharaShader();

    // ---- the field colour: set at once, or moved along a curve that the stage's update
    // advances (kinds: 0 the linear built-in curve, 1 up to the curve-data count its keys, above
    // that the built-in curves; a negative kind leaves a curve that does not play) ----
    void setFieldColor(const Vector4& color);
    void startFieldColorCurve(const Vector4& target, float seconds, int32_t curveKind);
    // The colour stays where the curve left it.
    void stopFieldColorCurve();
    bool isFieldColorCurvePlaying() const;

    // ---- glow: stored, and handed to the glow post effect of the field mode when it has one ----
    void setHdrThreshold(float threshold);
    void setGlowAddRate(float rate);
    void setGlowLimit(float limit);
    void applyGlowSettings();

    // ---- the depth-of-field aperture of the render manager's environment: stored as the map
    // loads, switched off during events, restored afterwards; nothing without a render manager ----
    void storeAperture();
    void setAperture(float aperture);
    void restoreAperture();
    float getMapAperture() const { return m_mapAperture; }
    // The environment block the stage's render manager holds while the map has no environment
    // resource of its own.
    ambrix::EnvData* getEnvironmentBlock() const { return m_environment.get(); }

    // ---- the map's environment (its twenty presets): the field reads it with the map from
    // "RES:Field/<map>/<map>_Env.ambrix.gz", applies its block in force (preset [0][0]) and hands
    // it to the render manager, which blends between its presets ----
    // Null while the map has no environment.
    ambrix::AXResourceEnv* getEnvironmentResource() const;

    // ---- lights ----
    // The day (time zones morning and day) or night (evening and night) set of the field's placed
    // lights becomes the dynamic point lights; without a light resource there are none.
    void applyTimeOfDayLights();
    // The render manager's directional lights, its ambient entry 0 and its scattering entry 0
    // become the map's defaults (directionalLights, ambientColor, scattering), which the events'
    // restore commands put back.
    void storeDirectionalLights();

    // ---- the scene's lights as events change them (the render manager's; the loaded defaults
    // above stay). Nothing without a render manager. ----
    // Scattering entry 0, which the scene fog and the height fog read.
    void setSceneScattering(const FMScatteringBlock& block);
    // Directional light `index` of the light set (appended when past the end); a negative index
    // changes nothing.
    void setSceneDirectional(int32_t index, const Vector3& direction, const Vector4& color);
    // Ambient entry 0 of the light set.
    void setSceneAmbient(const Vector4& color);
    // The character light and rim-light directions the character shaders read.
    void setSceneCharaLightDir(const Vector3& direction);
    void setSceneRimLightDir(const Vector3& direction);
    // Empties the clustered point-light list and lists this one light (the list's default
    // exponent and fall-off); without the render resources the list does not open.
    static void replaceListedPointLights(const Vector3& position, float range, const Vector3& color);

    // Reads "Saves/FieldMap/override_env/env_<name>.xml" over the render manager's environment and
    // has the manager take it whole. False, with nothing changed, when the file cannot be read.
    static bool loadOverrideEnvironment(ambrix::RenderManager* renderManager, const char* name);
    static constexpr const char* kOverrideEnvironmentFolder = "Saves/FieldMap/override_env/";

    // The fades of the map's placed objects.
    FMStageFades& getFades() { return *m_fades; }

    // The navigation data of the loaded map (not owned); null while the map has none.
    ambrix::FieldPathMap* getNavigation() const { return m_navigation; }
    void setNavigation(ambrix::FieldPathMap* navigation) { m_navigation = navigation; }

    // The framework field of the loaded map; null before a map is loaded. Not owned here.
    ambrix::AXField* getField() const { return m_field; }
    void setField(ambrix::AXField* field) { m_field = field; }
    // Sorts the field's placed objects into the lists: the fades (camera-fade flag, distance
    // class), the rail view's hidden and shown groups of the map, and the clustered lights'
    // target objects (list k: names beginning "xCS<k>_", whose positions go to objectGroups[k]).
    // Run by the map load; the lists are emptied first.
    void sortPlacedObjects();
    const std::vector<ambrix::AXFieldObject*>& getLightObjectList(int32_t k) const {
        return m_lightObjectLists[size_t(k)];
    }

    std::vector<FMDirectionalLight> directionalLights;
    std::vector<FMPointLight> pointLights;
    Vector4 ambientColor{0.0f};
    FMScatteringBlock scattering;
    Vector3 charaLightDir{2.0f, -1.0f, -1.0f};
    Vector4 charaLightColor{196.0f / 255.0f, 196.0f / 255.0f, 196.0f / 255.0f, 0.2f};
    Vector3 rimLightDir{2.56f, -2.67f, 1.0f};
    Vector4 rimLightColor{196.0f / 255.0f, 196.0f / 255.0f, 196.0f / 255.0f, 0.14f};
    Vector4 pointLightStrength{0.3f, 0.0f, 0.0f, 0.0f};
    float hdrThreshold = 0.85f;
    float glowAddRate = 1.0f;
    float glowLimit = 1.0f;
    // Seconds of an object's camera fade.
    float cameraTransSpeed = 0.2f;
    float cameraRadius = 150.0f;
    std::array<Vector3, 3> boxSizeOffsets{};
    // Display distances, field units: characters, objects 1 to 3, landmarks, effects.
    float dispChara = 10000.0f;
    std::array<float, 3> dispObj{10000.0f, 10000.0f, 10000.0f};
    float dispLandmark = 200000.0f;
    float dispEffect = 10000.0f;
    // Whether the map's settings gave the display distances; until they do the world neither fades
    // characters out far away nor pauses far effects.
    bool dispGiven = false;
    float characterFadeDistance() const { return dispGiven ? dispChara : -1.0f; }
    float effectViewDistance() const { return dispGiven ? dispEffect : -1.0f; }
    // The element core's attached light (-1 none).
    int32_t attachedLight = -1;
    // Positions of the objects of each clustered-light group.
    std::array<std::vector<Vector3>, kObjectGroups> objectGroups;
    FMRenderValues render;
    // The colour the whole field is tinted with, and the curve that moves it (advanced by the
    // stage's update while it plays).
    Vector4 fieldColor{1.0f, 1.0f, 1.0f, 1.0f};
    ambrix::AXCurve<Vector4> fieldColorCurve;
    // The loaded map's collision scene and the render scene characters are added to; the stage
    // owns the collision scene it loads (tests may put their own here).
    ambrix::AXCollisionScene* collisionScene = nullptr;
    vxgl::CScene* scene = nullptr;
    ambrix::RenderManager* renderManager = nullptr;  // the renderer characters join; not owned

private:
    // A render manager holding the map's environment returns to the stage's own block.
    void releaseEnvironment();
    ambrix::AXField* m_field = nullptr;
    ambrix::AXCamera* m_viewCamera = nullptr;
    ambrix::AXPostEffectManager* m_postEffectOwner = nullptr;
    // The stage's scene is the render manager's own (and goes with it).
    bool m_sceneFromManager = false;
    std::array<std::vector<ambrix::AXFieldObject*>, kObjectGroups> m_lightObjectLists;
    int32_t m_mapId = -1;
    float m_modelDistanceLimit = 0.0f;
    std::unique_ptr<ambrix::RenderManager> m_renderManager;
    std::unique_ptr<ambrix::AXField> m_ownedField;
    // Gives the scene back to the heap AXCollisionScene::create took it from.
    struct CollisionSceneDeleter {
        void operator()(ambrix::AXCollisionScene* scene) const;
    };
    std::unique_ptr<ambrix::AXCollisionScene, CollisionSceneDeleter> m_ownedCollisionScene;
    std::atomic<int32_t> m_flexibleCounter{0};
    float m_mapAperture = 0.0f;
    ambrix::FieldPathMap* m_navigation = nullptr;
    std::unique_ptr<ambrix::EnvData> m_environment;
    std::unique_ptr<FMStageFades> m_fades;
};
