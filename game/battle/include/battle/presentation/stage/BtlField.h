// The battle stage: one of 32 stages, each drawn from a field map of its own. It reads the stage's
// settings file (terrain, fog, glow and lights), sets the environment for its sky preset (time of
// day and weather) with the rain grid that follows the camera, hides the field objects that do not
// belong in the battle, and offers the colour, field-effect and stage-object operations the battle
// uses during the fight. Without a render manager (a headless battle) it keeps its state and
// applies nothing to the scene.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ambrix/curve/AXCurve.h"
#include "ambrix/env/AXResourceEnv.h"
#include "ambrix/render/ScatteringParam.h"
#include "vxgl/math/Vector.h"

namespace ambrix {
class AXField;
class AXLightSet;
class AXResourceHandle;
class RenderManager;
struct EnvData;
} // namespace ambrix
namespace btlstage {
class SkyEffects;
}

class BattleView;

// The stage's settings file ("Saves/field/<map name>.xml") as read; positions and distances in
// centimetres, angles of the terrain in radians.
struct BtlFieldSettings {
    struct PointLight {
        Vector3 position{0.0f, 0.0f, 0.0f};
        Vector4 colour{1.0f, 1.0f, 1.0f, 1.0f};
        Vector4 ambient{1.0f, 1.0f, 1.0f, 1.0f};
        float att0 = 1.0f;
        float att1 = 0.001f;
        float rangeSquared = 10000.0f;
        float k = 0.0f;
        float att2 = 0.1f;
        std::string name{"none"};
    };
    struct ParallelLight {
        Vector4 colour{1.0f, 1.0f, 1.0f, 1.0f};
        Vector3 direction{0.0f, 0.0f, 0.0f};
        Vector3 rotation{30.0f, 45.0f, 0.0f};
    };
    bool read = false;
    Vector3 cameraDir{0.0f, 0.0f, 0.0f};
    Vector3 cameraOffset{0.0f, 0.0f, 0.0f};
    Vector3 terrainOffset{0.0f, 0.0f, 0.0f};
    float terrainRotation = 0.0f;
    float patternSpeedU = 0.0777f;
    float patternSpeedV = 0.0333f;
    float patternWidth = 5000.0f;
    float patternHeight = 5000.0f;
    bool hasPatternMap = false;
    bool hasHdr = false;
    float hdrThreshold = 0.5f;
    float glowAddRate = 1.0f;
    float glowLimit = 1.0f;
    bool hasFog = false;
    float fogStart = 1000.0f;
    float fogEnd = 3000.0f;
    float fogAmbient = 1.0f;
    float fogMieG = 0.5f;
    float fogRayleighPow = 10.0f;
    Vector4 fogMieRGB{1.0f, 1.0f, 1.0f, 1.0f};
    Vector4 fogRayleighRGB{1.0f, 1.0f, 1.0f, 1.0f};
    bool hasLight = false;
    Vector4 ambient{1.0f, 1.0f, 1.0f, 1.0f};
    std::vector<ParallelLight> parallelLights;
    // At most the light set's eight; a spot light is read but not kept.
    std::vector<PointLight> pointLights;
    int32_t spotLightsRead = 0;

    // Parses the settings text; false (nothing read, the defaults kept) when it does not parse.
    bool parse(const char* text, size_t length);
};

class BtlField {
public:
    static constexpr int32_t kStageCount = 32;
    static constexpr int32_t kRainGridSize = 5;
    static constexpr float kRainSpacing = 250.0f;
    static constexpr int32_t kExtraEffect = 730;
    static constexpr int32_t kHighFieldEffect = 3147;
    static constexpr int32_t kStageObjectMode = 11;
    static constexpr float kDimShade = 0.7f;
    static constexpr float kStageRadius = 500.0f;
    // The render manager's distance limit on the stages of the open field maps, and elsewhere.
    static constexpr float kNearDistanceLimit = 5000.0f;
    static constexpr float kDefaultDistanceLimit = 30000.0f;

    static bool isValidStage(int32_t stageId) { return stageId >= 0 && stageId < kStageCount; }
    // The field map a stage is drawn from; -1 outside 0 .. 31.
    static int32_t stageToFieldMap(int32_t stageNo);
    // The field-object name patterns hidden on a stage: the rows of the stage whose event is -1 or
    // not executed yet.
    static void collectHiddenPatterns(int32_t stageNo, std::vector<const char*>& out);
    // The distance limit the render manager draws a stage with.
    static float distanceLimitOf(int32_t stageNo);
    // The positions in the environment's stored record of the three colour triples the stage's
    // colour scales: the first parallel light's colour, the sky's sun and the sky plane's glow.
    static constexpr uint32_t kLightBasePositions[3] = {248, 271, 96};
    // A sky id is time x 5 + weather; -1 stays -1.
    static int32_t skyIdToTimePart(int32_t skyId) { return skyId < 0 ? -1 : skyId / 5; }
    static int32_t skyIdToWeather(int32_t skyId) { return skyId < 0 ? -1 : skyId % 5; }
    // The rain effect of a weather (2 light rain, 3 heavy rain), -1 for the others.
    static int32_t rainEffectOf(int32_t weather);
    // Where rain cell (i, j) of the grid hangs around the camera's eye.
    static Vector3 rainCellPosition(int32_t i, int32_t j, const Vector3& eye);
    // The light set of the field's light resource a time part adds: 0 for morning and day, 1 for
    // evening and night, -1 for others.
    static int32_t lightSetOfTimePart(int32_t timePart);

    // Stage numbers outside 0 .. 31 make no stage (GameModeBattle::createField answers null). The
    // map's name and sky effects come from the field's data (btlstage); a map without a name has
    // no files, no sky effects and no rain.
    BtlField(BattleView* battle, ambrix::RenderManager* renderMgr, int32_t stageNo, int32_t skyId, bool flag,
             bool deferLoad);
    virtual ~BtlField();
    // Gives back what the stage lent the battle's render manager (its environment, the framework
    // field and its objects) and forgets the manager; the battle calls it before the manager goes.
    void releaseRenderManager();
    BtlField(const BtlField&) = delete;
    BtlField& operator=(const BtlField&) = delete;

    // Once deferred loading has settled, finishes the set-up; answers whether the stage is ready.
    virtual bool isLoaded();
    virtual void update(float dt);
    void applyEnvironment();
    // A battle restart moves the stage number on by the battle's chain count, hides the parts of
    // the new number and applies the environment again.
    void advanceStage();
    // Reads the settings text and applies it (the file's reader calls this with the file's text).
    bool applySettingsText(const char* text, size_t length);

    // ---- colour ----
    void setColour(const Vector4& colour);
    // A time of 0 or less sets the colour at once.
    void moveColour(const Vector4& colour, float time, int32_t curve);
    bool isColourMoving() const { return m_colourCurve.isPlaying(); }
    void stopColourMove() { m_colourCurve.clear(); }
    void dim(float time = 0.0f) { moveColour(Vector4(kDimShade, kDimShade, kDimShade, 1.0f), time, 0); }
    void undim(float time = 0.0f) { moveColour(Vector4(1.0f, 1.0f, 1.0f, 1.0f), time, 0); }
    const Vector4& getColor() const { return m_colour; }

    // ---- effects and the stage object ----
    void startFieldEffect(int32_t id);
    void stopFieldEffect();
    int32_t getFieldEffectId() const { return m_fieldEffectId; }
    bool isFieldEffectRunning() const { return m_fieldEffectId != -1; }
    void setExtraEffect(bool on);
    int32_t getExtraEffect() const { return m_extraEffect; }
    // No stage-object number names a character yet, so a non-zero number shows nothing new; 0
    // takes the stage object away (at once, or fading over time).
    void showStageObject(int32_t number, const Vector3& position, const Vector3& rotation, const Vector3& scale,
                         float time);
    void setObjectMode(bool on);
    bool isObjectMode() const { return m_objectMode; }
    const Vector4& getFieldColour() const { return m_fieldColour; }

    // ---- placement ----
    // Both go to the framework field; the offset also moves the field's placed lights.
    void setTerrainOffset(const Vector3& offset);
    void setTerrainRotation(float radians);
    const Vector3& getTerrainOffset() const { return m_terrainOffset; }
    // How far a position lies outside the stage's circle of 500 around the centre (0 inside).
    static float distanceBeyondEdge(const Vector3& position);

    int32_t getStageId() const { return m_stageNo; }
    int32_t getVariant() const { return m_skyId; }
    int32_t getSkyId() const { return m_skyId; }
    // The battle's stage flag as it was given; the stage itself does not use it.
    bool getFlag() const { return m_flag; }
    const std::string& getName() const { return m_name; }
    const std::vector<const char*>& getHiddenPatterns() const { return m_hidden; }
    // The framework field of the stage (never null for a stage that was made).
    ambrix::AXField* getField() const { return m_field.get(); }
    // The field objects hidden by the stage's patterns when it was last set up or advanced.
    int32_t getHiddenObjectCount() const { return m_hiddenObjects; }
    bool hasEnvironment() const { return m_environment != nullptr; }
    const BtlFieldSettings& getSettings() const { return m_settings; }
    bool isReady() const { return m_ready; }
    int32_t getUpdateCount() const { return m_updateCount; }
    int32_t getRainHandle(int32_t i, int32_t j) const { return m_rain[j * kRainGridSize + i]; }

private:
    // The tests' reader of the private state (tests/support/battle).
    friend struct BattleProbe;
    void finishSetup();
    void hideStageParts();
    void applyLights();
    void applyBossSky();
    void applySky();
    void resetShadowFlag();
    void applySettings();
    void startWeatherEffects();
    void stopWeatherEffects();
    void playFieldEffect();
    void loadEnvironment();
    // The framework field's tint (the stage object fades it).
    void setFieldColour(const Vector4& colour);
    void takeLightBase();
    void applyColourToEnvironment(const Vector4& colour);

    BattleView* m_battle;
    ambrix::RenderManager* m_renderMgr;
    int32_t m_stageNo;
    int32_t m_skyId;
    bool m_flag;
    bool m_ready = true;
    bool m_setupDone = false;
    // The stage and object containers asked of the resource loader by a deferred stage (null when
    // not asked or not queued); the set-up waits until both have settled.
    ambrix::AXResourceHandle* m_stageRes = nullptr;
    ambrix::AXResourceHandle* m_objRes = nullptr;
    std::string m_name;
    // The map's sky effects are listed only for a map with an information record.
    bool m_hasSkyEffects = false;
    std::unique_ptr<btlstage::SkyEffects> m_skyEffects;
    std::unique_ptr<ambrix::AXField> m_field;
    // The framework field's environment (its twenty presets and the live block the render manager
    // blends into), owned by the field; null for a map whose environment container was not read.
    ambrix::AXResourceEnv* m_environment = nullptr;
    Vector3 m_lightBase[3];
    bool m_hasLightBase[3] = {false, false, false};
    // The scattering record the settings gave the render manager, before any stage colour.
    ambrix::ScatteringParam m_fogBase;
    bool m_hasFogBase = false;
    int32_t m_hiddenObjects = 0;
    int32_t m_rain[kRainGridSize * kRainGridSize];
    int32_t m_extraEffect = -1;
    bool m_objectMode = false;
    ambrix::AXCurve<Vector4> m_colourCurve;
    Vector4 m_colour{1.0f, 1.0f, 1.0f, 1.0f};
    Vector4 m_fieldColour{1.0f, 1.0f, 1.0f, 1.0f};
    ambrix::AXCurve<float> m_objectFade;
    Vector3 m_terrainOffset{0.0f, 0.0f, 0.0f};
    int32_t m_fieldEffectId = -1;
    int32_t m_fieldEffectHandle = -1;
    std::vector<const char*> m_hidden;
    BtlFieldSettings m_settings;
    int32_t m_updateCount = 0;
};
