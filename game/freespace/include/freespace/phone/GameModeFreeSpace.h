// The phone: the free-space game mode, opened from the field (the field variant) or as the title's
// extras (the extras variant). It runs a stack of sub-modes (the intro at the bottom, the home
// screen above it, then at most one app) and ends itself once the stack is empty. Of its own it
// draws a music strip, two picture layers, the effects an app asks for and a contrast overlay.
#pragma once

#include <cstdint>

#include "core/gamemode/GameModeBase.h"
#include "core/picture/IpuManager.h"
#include "core/gamemode/LocalGameMode.h"
#include "freespace/phone/FreeSpaceApps.h"

class Camera;
class Contrast;
class EffectManager;
class GameModeManager;

namespace ambrix {
class AXLayoutSystem;
}

namespace freespace {

class FreeSpaceIntro;
class FreeSpaceMusicStrip;
class FreeSpaceTop;

// What the last phone of the run went through, for the run's summary. Plain storage: it outlives
// the heaps.
struct FreeSpaceRunRecord {
    bool recorded = false;
    int32_t variant = 0;
    int32_t appCount = 0;
    int32_t apps[kIconSlots] = {};
    // Updates of the phone until the home screen took input (-1: it never did).
    int32_t introFrames = -1;
    // The framework frame in which the phone's stack emptied (-1: it did not).
    int32_t closedFrame = -1;
    int32_t openings = 0;
    // The answer of the system save the extras home screen made on closing (0: none was made).
    int32_t systemSaveStatus = 0;
    // The apps the home screen opened, in order (the first kOpenedKept of them).
    static constexpr int32_t kOpenedKept = 16;
    int32_t openedCount = 0;
    int32_t opened[kOpenedKept] = {};
};
const FreeSpaceRunRecord& getFreeSpaceRunRecord();
void resetFreeSpaceRunRecord();
void recordFreeSpaceSystemSave(int32_t status);
void recordFreeSpaceAppOpened(int32_t appId);

class GameModeFreeSpace : public GameModeBase, public LocalGameModeManager {
public:
    // Picture shader of the back picture layer.
    static constexpr int32_t kBackPictureShader = 25;
    // Music button captions.
    static constexpr int32_t kTextPrevious = 0x40005A;
    static constexpr int32_t kTextNext = 0x400059;
    static constexpr int32_t kTextResume = 0x400057;
    static constexpr int32_t kTextPause = 0x40005B;
    static constexpr float kMusicFadeSeconds = 3.0f;

    GameModeFreeSpace(GameModeManager* manager, int32_t variant);
    ~GameModeFreeSpace() override;

    // The creator of types 32 (field variant) and 23 (extras variant).
    static IGameMode* create(GameModeManager& manager, const GAMEMODE_CREATE_DATA& data);
    // Installs (false: removes) that creator for both types.
    static void registerCreator(bool install = true);
    // The phone that owns a sub-mode tree's root; null for any other root.
    static GameModeFreeSpace* fromRoot(LocalGameModeBase* root) { return dynamic_cast<GameModeFreeSpace*>(root); }

    bool animate(float dt) override;
    bool update(float dt) override;
    bool render() override;
    bool draw() override { return render(); }

    // Made on first call.
    EffectManager* getEffectManager();
    Camera* getModeCamera();
    // Kills the effects and deletes the effect manager and the camera, when they exist.
    void releaseEffects();
    bool isContrastBusy() const;
    void startContrast(int32_t mode, float seconds);
    void stopContrast();
    // A new music strip for the variant, loaded (after a wallpaper change).
    void rebuildMusicStrip();
    void setMusicKeysSuspended(bool suspended) { m_musicKeysSuspended = suspended; }
    bool areMusicKeysSuspended() const { return m_musicKeysSuspended; }
    IpuManager& getFrontPictures() { return m_frontPictures; }
    IpuManager& getBackPictures() { return m_backPictures; }

    int32_t getVariant() const { return m_variant; }
    FreeSpaceIntro* getIntro() const;
    FreeSpaceTop* getTopScreen() const;
    FreeSpaceMusicStrip* getMusicStrip() const { return m_musicStrip; }
    Contrast* getContrast() const { return m_contrast; }
    bool hasEffectManager() const { return m_effects != nullptr; }
    bool hasCamera() const { return m_camera != nullptr; }
    // Music strip draws so far (it is drawn only while more than the intro is stacked).
    uint32_t getStripDraws() const { return m_stripDraws; }

private:
    void setUpMusicList();
    void pollMusicKeys();
    void recordProgress();

    bool m_musicKeysSuspended = false;
    IpuManager m_backPictures;
    IpuManager m_frontPictures;
    int32_t m_variant;
    Contrast* m_contrast = nullptr;
    FreeSpaceMusicStrip* m_musicStrip = nullptr;
    EffectManager* m_effects = nullptr;
    Camera* m_camera = nullptr;
    ambrix::AXLayoutSystem* m_layoutSystem = nullptr;
    int32_t m_updates = 0;
    uint32_t m_stripDraws = 0;
    bool m_popRequested = false;
};

} // namespace freespace
