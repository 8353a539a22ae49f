// The option page: the engine of every options screen. It shows the options list, moves a row
// cursor over it, changes volumes with a slider controller and the other settings with left and
// right, applies every change at once, restores the defaults on its last row, and when the player
// backs out writes the system file when any setting differs from what it was when the page was
// made. The pages differ in their page number and in who ends the mode around them: the title's
// page (0) and the save menu's page (3) pop their mode themselves, the main menu's page (1) and the
// master-select page (2) leave that to their owner.
#pragma once

#include <cstdint>

#include "core/gamemode/UtilMode.h"
#include "save/systemdata/SystemDataOption.h"

class GameModeManager;
class OptionWindow;
class PadConNoStrID;
class PadConStrID;
class SaveDataManager;

class OptionBase {
public:
    enum Mode : int32_t { kModeMain = 0, kModeSave = 1, kModeIdle = 2 };
    static constexpr int32_t kPageNone = -1;
    static constexpr int32_t kPageTitle = 0;
    static constexpr int32_t kPageMenu = 1;
    static constexpr int32_t kPageMasterSelect = 2;
    static constexpr int32_t kPageOther = 3;
    // The sound of a switch that moved.
    static constexpr int32_t kSeSwitch = 261;

    OptionBase();
    virtual ~OptionBase();
    OptionBase(const OptionBase&) = delete;
    OptionBase& operator=(const OptionBase&) = delete;

    // Enters the list mode.
    virtual void start();
    // Destroys the save manager, the window, the controllers and the mode runner.
    virtual void release();
    virtual bool animate(float dt);
    // One step of the mode runner, then the window.
    virtual bool update(float dt);
    virtual bool render();

    void setOwnerManager(GameModeManager* manager) { m_owner = manager; }
    GameModeManager* getOwnerManager() const { return m_owner; }
    bool isFinished() const { return m_finished; }
    int32_t getPageType() const { return m_pageType; }
    int32_t getMode() const { return m_modes != nullptr ? m_modes->currentMode() : -1; }
    int32_t getCurrentRow() const { return m_row; }
    OptionWindow* getWindow() const { return m_window; }
    PadConStrID* getRowCursor() const { return m_cursor; }
    PadConNoStrID* getSlider() const { return m_slider; }
    // The settings as they were when the page was made.
    const uint8_t* getBackup() const { return m_backup; }
    // Whether a compared setting differs from the backup (the copy of the effect volume at byte 4
    // and the reserved bytes are not compared).
    bool settingsChanged() const;
    // The status the save answered; 0 before one did, and when nothing was saved.
    int32_t getSaveStatus() const { return m_saveStatus; }
    bool hasSaved() const { return m_saved; }

protected:
    int32_t m_pageType = kPageNone;

private:
    void enterMain();
    int32_t updateMain(float dt);
    void enterSave();
    int32_t updateSave(float dt);
    int32_t updateIdle(float dt);

    // Moves the window's focus to the current row and sets the controllers up for it.
    void focusRow(bool resetRepeat);
    void stepSwitch(bool forward);
    void storeSwitch(int32_t row, int32_t index);
    void storeSlider(int32_t row, int32_t value);
    void restoreDefaults();

    UtilMode<OptionBase>* m_modes = nullptr;
    bool m_finished = false;
    uint8_t m_backup[SystemDataOption::kBlockBytes] = {};
    GameModeManager* m_owner = nullptr;
    OptionWindow* m_window = nullptr;
    SaveDataManager* m_saver = nullptr;
    PadConStrID* m_cursor = nullptr;
    PadConNoStrID* m_slider = nullptr;
    int32_t m_row = 0;
    bool m_firstUpdateDone = false;
    int32_t m_saveStatus = 0;
    bool m_saved = false;
};

// Opened from the title: pops its mode from layer 0 once finished.
class OptionTitle final : public OptionBase {
public:
    OptionTitle() { m_pageType = kPageTitle; }
    bool update(float dt) override;

private:
    bool m_popRequested = false;
};

// Run inside the main menu, which ends it.
class OptionMenu final : public OptionBase {
public:
    OptionMenu() { m_pageType = kPageMenu; }
};

// The master-select page: after a save it finishes only on a written save, an abandoned save or a
// system file that could not be restored; when it goes, the current music's volume factor returns
// to 1.
class OptionMasterSelect final : public OptionBase {
public:
    OptionMasterSelect() { m_pageType = kPageMasterSelect; }
    ~OptionMasterSelect() override;
};

// Opened from the save-point menu: pops its mode from layer 0 once finished.
class OptionOther final : public OptionBase {
public:
    OptionOther() { m_pageType = kPageOther; }
    bool update(float dt) override;

private:
    bool m_popRequested = false;
};
