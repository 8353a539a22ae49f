// The TITLE game mode (type 3): the title sequence puts it on layer 0. It owns the title menu, the
// full-screen overlay the title and its menu fade with, a save-data manager for the first poll,
// and a mode machine of twelve modes that decides what follows the player's choice: a new game
// (the field map replaces the title), continue (a saved game is loaded), options, extras, or
// quitting. The menu's own screens, animations and input are TitleMenuCtrl's.
//
// Modes 1, 2, 6, 8 and 10 are kept although nothing enters them, so that the ids of the others
// stay fixed.
#pragma once

#include <cstdint>

#include "core/gamemode/GameModeBase.h"
#include "core/title/TitleObserver.h"
#include "core/gamemode/UtilMode.h"

class Contrast;
class SaveDataManager;
class TitleLoader;
class TitleMenuCtrl;

class Title : public GameModeBase, public TitleObserver {
public:
    enum Mode : int32_t {
        MODE_PREPARE = 0,
        MODE_SAVE_SYSTEM_DATA = 1,
        MODE_PASS = 2,
        MODE_IDLE = 3,
        MODE_WAIT = 4,
        MODE_CONTINUE = 5,
        MODE_CONTINUE_SILENT = 6,
        MODE_MENU_DECIDED = 7,
        MODE_MENU_CANCELLED = 8,
        MODE_BACK_AT_TITLE = 9,
        MODE_FADE_TO_WHITE = 10,
        MODE_NEW_GAME = 11,
        kModeCount = 12,
    };
    // The overlay's owner type (the speech-balloon contrast).
    static constexpr int32_t kContrastOwnerType = 1;
    static constexpr int32_t kTitleBgm = 0;
    static constexpr float kMusicFadeSeconds = 1.0f;
    static constexpr float kEnvVolumeSeconds = 0.1f;
    static constexpr float kFadeSeconds = 0.3f;
    // Time in the continue mode before the loader is made.
    static constexpr float kLoaderDelaySeconds = 0.3f;
    static constexpr int32_t kOptionPage = 0;

    explicit Title(GameModeManager* manager);
    ~Title() override;

    void start() override;
    bool animate(float dt) override;
    bool update(float dt) override;
    bool render() override;
    // 1: an entry was decided (mode 7); 2: the menu was cancelled (mode 8).
    void notify(int32_t what) override;

    // ---- state, for the application's run record and tests ----
    bool isStarted() const { return m_isStarted; }
    float getTime() const { return m_timer; }
    bool hasSaveFile() const { return m_hasSaveFile; }
    int32_t getMode() const { return m_pModes != nullptr ? m_pModes->currentMode() : -1; }
    int32_t getSelection() const { return m_selection; }
    TitleMenuCtrl* getMenu() const { return m_pMenu; }
    TitleLoader* getLoader() const { return m_pLoader; }
    SaveDataManager* getSaveDataManager() const { return m_pSaveDataManager; }
    Contrast* getContrast() const { return m_pContrast; }
    UtilMode<Title>* getModeMachine() const { return m_pModes; }

private:
    bool isQuitting() const;
    void playTitleMusic();
    void destroySaveDataManager();
    // Polls the save-data manager; on either status (or nothing pending) drops it and goes idle.
    void pollSaveDataUntil(int first, int second);
    // Modes 5 and 6: makes the loader after a short delay and runs it until it has finished.
    int32_t runLoader(float dt, bool silent);

    // Mode machine hooks.
    void drawOverlay();
    void onModeChanged();

    void enterPrepare();
    int32_t updatePrepare(float dt);
    void enterSaveSystemData();
    int32_t updateSaveSystemData(float dt);
    int32_t updatePass(float dt);
    void enterIdle();
    int32_t updateIdle(float dt);
    int32_t updateWait(float dt);
    void enterContinue();
    int32_t updateContinue(float dt);
    int32_t updateContinueSilent(float dt);
    void enterMenuDecided();
    int32_t onMenuDecided(float dt);
    void enterMenuCancelled();
    int32_t updateMenuCancelled(float dt);
    void enterBackAtTitle();
    int32_t updateBackAtTitle(float dt);
    void enterFadeToWhite();
    int32_t updateFadeToWhite(float dt);
    void enterNewGame();
    int32_t startFieldMap(float dt);

    TitleMenuCtrl* m_pMenu = nullptr;
    TitleLoader* m_pLoader = nullptr;
    SaveDataManager* m_pSaveDataManager = nullptr;
    UtilMode<Title>* m_pModes = nullptr;
    Contrast* m_pContrast = nullptr;
    bool m_hasSaveFile = false;
    float m_timer = 0.0f;
    int32_t m_selection = -1;
    bool m_isStarted = false;
};

// The one live title, or null.
Title* getTitle();

// Installs the factory creators of the game modes this library defines.
void registerCoreGameModes();
