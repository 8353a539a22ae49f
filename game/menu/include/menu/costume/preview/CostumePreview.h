// The 3D view of the costume screen: one costume character standing on the dressing room's stand
// in the dressing room's light, seen by its own camera and drawn by its own render manager with
// its own effect manager and the game mode's post effects. The player turns the character, raises
// or lowers it and zooms with the pad; the character greets when shown, reacts to a new costume
// with a motion and a line, speaks an idle line after a while without input and reacts once to
// being zoomed in closely. The costume menu owns the preview and tells it which character,
// costume and model variant to show.
#pragma once

#include <cstdint>
#include <memory>

#include "ambrix/field/AXFieldPatternMap.h"
#include "vxgl/math/Vector.h"

namespace ambrix {
class AXResourceEnv;
class AXResourceHandle;
class RenderManager;
} // namespace ambrix

namespace vxgl {
class CDX11GraphicsDevice;
class CDX11TexContext;
} // namespace vxgl

class Camera;
class Chara;
class CostumeVoiceTrigger;
class EffectManager;
class PostEffectManager;

class CostumePreview {
public:
    static constexpr int32_t kStandCharaId = 604;
    static constexpr float kBaseHeight = 100.0f;
    static constexpr float kHeightStep = 5.0f;
    static constexpr float kTurnStep = 0.04f;
    static constexpr float kStickDeadZone = 0.15f;
    static constexpr float kStickFloor = 0.01f;
    static constexpr float kClockWrap = 60.0f;
    static constexpr float kNear = 10.0f;
    static constexpr float kFar = 10000.0f;
    static constexpr const char* kDressingRoomPath = "Field/S92_DRESSING_ROOM/S92_DRESSING_ROOM_Env.ambrix.gz";
    static constexpr const char* kDressingRoomContainer =
        "RES:Field/S92_DRESSING_ROOM/S92_DRESSING_ROOM_Env.ambrix.gz";
    // The room's container: its environment record and the pattern texture it projects.
    static constexpr uint32_t kRoomEnvironmentSection = 0;
    static constexpr uint32_t kRoomPatternSection = 1;
    // The tone map's middle grey in the room, set over the record's first preset.
    static constexpr float kRoomMiddleGray = 0.22f;
    static constexpr const char* kDiffuseTexturePath = "Field/CharaTest/CharaTest_ad.g1t";
    static constexpr const char* kSpecularTexturePath = "Field/CharaTest/CharaTest_as.g1t";
    static constexpr const char* kWhiteTexturePath = "ui/sys_white.g1t";

    // What the field puts back when the preview goes (the stage's glow, its environment and
    // the field camera); installed by the field, nothing without it.
    using FieldSceneRestorer = void (*)();
    static void setFieldSceneRestorer(FieldSceneRestorer restorer);

    CostumePreview();
    ~CostumePreview();
    CostumePreview(const CostumePreview&) = delete;
    CostumePreview& operator=(const CostumePreview&) = delete;

    // Camera, effect manager, post effects, render manager, the dressing room's environment and
    // textures (put on the physically based shaders, which lose them again with the preview), the
    // effect shader's full HDR range, no light-propagation volume, the stand and the voice
    // trigger. A texture that cannot be had, or a quit request while waiting, stops the set-up
    // after the environment: the shaders keep what they had, no stand and no lines.
    void setUp(PostEffectManager* postEffects);
    void update(float dt);
    // The pad: camera controller, turn and height by the right stick, zoom by L1 / R1.
    void handleInput(float dt);
    // Draws with the device of the pass the menu's mode draws in; nothing without one.
    void render(vxgl::CDX11GraphicsDevice* device);

    void showCharacter(int32_t charaId, int32_t character, int32_t costume);
    // Nothing when the costume is the one shown.
    void showCostume(int32_t costume);
    void rebuildModel();
    void setModelVariant(int32_t variant) { m_modelVariant = variant; }

    // ---- state ----
    Chara* getCharacterModel() const { return m_character; }
    Chara* getStandModel() const { return m_stand; }
    Camera* getCamera() const { return m_camera.get(); }
    ambrix::RenderManager* getRenderManager() const { return m_renderManager.get(); }
    // The dressing room's environment; null when the data set has no room.
    ambrix::AXResourceEnv* getEnvironment() const { return m_environment; }
    const ambrix::AXFieldPatternMap& getPatternProjector() const { return m_projector; }
    CostumeVoiceTrigger* getVoiceTrigger() const { return m_voiceTrigger.get(); }
    int32_t getCharaId() const { return m_charaId; }
    int32_t getCharacterIndex() const { return m_characterIndex; }
    int32_t getCostumeIndex() const { return m_costumeIndex; }
    int32_t getModelVariant() const { return m_modelVariant; }
    float getHeight() const { return m_height; }
    float getTurn() const { return m_turn; }
    float getClock() const { return m_clock; }
    bool isReactionPlaying() const { return m_reactionPlaying; }
    // The base model the next build asks for: -1 when the ids build no model.
    static int32_t selectModel(int32_t charaId, int32_t character, int32_t costume, int32_t variant);
    // One frame of zoom: L1 narrows by a degree down to the narrowest view, otherwise R1 widens
    // up to the widest; the answer is the field of view (unchanged with neither held).
    static float stepZoom(float fieldOfView, bool zoomIn, bool zoomOut);

private:
    void buildModel();
    void buildStand();
    void destroyModel(Chara*& model);
    void placeModels();
    void playIdle(bool immediate);
    void playReaction();
    void playMotion(int32_t number, int32_t set, float blend);
    void releaseResources();
    // Reads the room's container: its environment and, with a graphics device, its pattern.
    void loadDressingRoom();

    std::unique_ptr<ambrix::RenderManager> m_renderManager;
    PostEffectManager* m_postEffects = nullptr;
    std::unique_ptr<EffectManager> m_effectManager;
    std::unique_ptr<Camera> m_camera;
    Chara* m_character = nullptr;
    Chara* m_stand = nullptr;
    ambrix::AXResourceEnv* m_environment = nullptr;
    ambrix::AXResourceHandle* m_environmentHandle = nullptr;
    ambrix::AXResourceHandle* m_diffuseTexture = nullptr;
    ambrix::AXResourceHandle* m_specularTexture = nullptr;
    ambrix::AXResourceHandle* m_whiteTexture = nullptr;
    // The room's pattern: the white texture stands in when the room brings none.
    ambrix::AXResourceHandle* m_fallbackPattern = nullptr;
    vxgl::CDX11TexContext* m_pattern = nullptr;
    ambrix::AXFieldPatternMap m_projector;
    std::unique_ptr<CostumeVoiceTrigger> m_voiceTrigger;
    int32_t m_charaId = -1;
    int32_t m_characterIndex = -1;
    int32_t m_costumeIndex = -1;
    Vector3 m_startPositions[15];
    float m_height = kBaseHeight;
    float m_turn = 0.0f;
    bool m_reactionPlaying = false;
    // The characters' look toward the camera as it stood before the preview turned it on.
    bool m_lookAtWasEnabled = false;
    float m_clock = 0.0f;
    int32_t m_modelVariant = 0;
};
