// The phone's home screen: a grid of app icons that opens one app at a time above itself, and
// closes the phone (with the intro's closing animation) on cancel. In the extras variant a changed
// setting is first written to the system data. Built and initialised on the intro's loader thread;
// everything else runs on the game thread.
#pragma once

#include <cstdint>

#include "core/gamemode/LocalGameMode.h"
#include "freespace/screen/FSPadConStrID.h"

class GameModeManager;
class SaveDataManager;

namespace freespace {

class FreeSpaceIntro;
class FreeSpaceTopScreen;

class FreeSpaceTop : public LocalGameModeBase {
public:
    // Caption text ids of the grid.
    static constexpr int32_t kTextMove = 0x40003E;
    static constexpr int32_t kTextDecide = 0x40003F;
    static constexpr int32_t kTextCancel = 0x400040;

    FreeSpaceTop(FreeSpaceIntro* intro, int32_t variant, GameModeManager* manager);
    ~FreeSpaceTop() override;

    // Builds the screen and the grid; false when the screen could not be allocated.
    void init() override;
    bool animate(float dt) override;
    bool update(float dt) override;
    bool draw() override;
    LocalGameModeBase* getRequestedMode() override { return m_requested; }
    void onResume() override;
    // Finished and the intro's last closing step has started.
    bool isFinished() const override;

    void setSettingsChanged() { m_settingsChanged = true; }
    // A new screen for a changed wallpaper, the highlight back on the cursor, icons hidden (the
    // wallpaper window is still open above).
    void rebuildScreen();

    FreeSpaceTopScreen* getScreen() const { return m_screen; }
    FSPadConStrID& getPad() { return m_pad; }
    FreeSpaceIntro* getIntro() const { return m_intro; }
    int32_t getVariant() const { return m_variant; }
    bool isStarted() const { return m_started; }
    bool isSaving() const { return m_save != nullptr; }
    bool hasScreen() const { return m_screen != nullptr; }

private:
    void setupPad();
    void openApp();
    void cancel();
    void close();

    FreeSpaceTopScreen* m_screen = nullptr;
    LocalGameModeBase* m_requested = nullptr;
    FSPadConStrID m_pad;
    int32_t m_variant;
    GameModeManager* m_manager;
    FreeSpaceIntro* m_intro;
    bool m_settingsChanged = false;
    SaveDataManager* m_save = nullptr;
    bool m_started = false;
};

} // namespace freespace
