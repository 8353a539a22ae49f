// The save-point menu (game mode SAVELOAD): a small menu over the running field with save, load,
// (once the game is cleared) save the clear data to the system file, and return to the title. It
// drives one save-data request at a time under a black picture, shows the message of a rejected
// file and decides what follows: the menu again, closing, the loaded game or the title. An event
// can open it with a mode value: 1 saves at once, 2 takes the third action at once.
//
// Every action has its own row, return to title included (its row carries the menu's heading
// text). Requests follow the chosen action, so "save clear data" issues the system-file save
// whose completion closes the mode.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/gamemode/GameModeBase.h"

class IpuManager;
class SaveDataManager;
class SaveMessageBalloon;
class SimpleMenuCtrl;

class GameModeSaveLoad : public GameModeBase {
public:
    enum Action : int32_t {
        ACTION_SAVE = 1,
        ACTION_LOAD = 2,
        ACTION_SAVE_SILENT = 3,
        ACTION_LOAD_SILENT = 4,
        ACTION_SAVE_SYSTEM = 5,
        ACTION_CALENDAR = 6,
        ACTION_DLCBGM = 7,
        ACTION_OPTION = 8,
        ACTION_TO_TITLE = 9,
        ACTION_COSTUME = 10,
    };
    static constexpr int32_t kTextSave = 0x440005;
    static constexpr int32_t kTextLoad = 0x440006;
    static constexpr int32_t kTextSaveClearData = 0x440009;
    static constexpr int32_t kTextCalendar = 0x44000A;
    // The menu's heading text, shown as the return-to-title row.
    static constexpr int32_t kTextReturnToTitle = 0x440010;
    static constexpr int32_t kSystemMessageRejected = 5;
    static constexpr int32_t kSystemMessageSaveSilent = 7;
    static constexpr int32_t kSystemMessageLoadSilent = 8;
    static constexpr int32_t kSystemMessageToTitle = 9;
    static constexpr float kFadeSeconds = 0.5f;
    static constexpr float kRequestDelaySeconds = 1.5f;
    static constexpr float kBgmFadeSeconds = 1.0f;
    // The first update of a freshly opened choice menu.
    static constexpr float kChoiceFirstStep = 0.32f;
    static constexpr float kMenuX = 70.0f, kMenuY = 225.0f;

    GameModeSaveLoad(GameModeManager* manager, IGameMode* opener, int32_t modeValue);
    ~GameModeSaveLoad() override;

    void start() override;
    bool animate(float dt) override;
    bool update(float dt) override;
    bool render() override;

    // ---- state, for tests ----
    const std::vector<int32_t>& getActions() const { return m_actions; }
    SimpleMenuCtrl* getMenu() const { return m_pMenu.get(); }
    SimpleMenuCtrl* getConfirm() const { return m_pConfirm.get(); }
    SaveMessageBalloon* getMessage() const { return m_pMessage.get(); }
    IpuManager* getPictures() const { return m_pPictures.get(); }
    SaveDataManager* getSaveDataManager() const { return m_pSaveDataManager.get(); }
    IGameMode* getOpener() const { return m_pOpener; }
    int32_t getMenuRow() const { return m_menuRow; }
    bool isRequestIssued() const { return m_requestIssued; }
    bool isErrorShown() const { return m_errorShown; }
    bool isOpenerPaused() const { return m_openerPaused; }
    bool isToTitle() const { return m_toTitle; }

private:
    void buildActions(bool withMenu);
    int32_t actionOfRow(int32_t row) const;
    // Runs the decided action; false when the mode was handed over (answer at once).
    bool dispatch(int32_t action);
    void issueRequest();
    void pollRequest();
    void finishRequest();
    void removeSelf();
    void openChoice(int32_t systemMessage, bool selectNo);
    void updateConfirmation();
    void beginRequest(bool pauseOpener);

    int32_t m_modeValue;
    IGameMode* m_pOpener;
    std::unique_ptr<SaveDataManager> m_pSaveDataManager;
    std::unique_ptr<SimpleMenuCtrl> m_pMenu;
    std::unique_ptr<SimpleMenuCtrl> m_pConfirm;
    std::unique_ptr<SaveMessageBalloon> m_pMessage;
    std::unique_ptr<IpuManager> m_pPictures;
    std::vector<int32_t> m_actions;
    float m_timer = 0.0f;
    int32_t m_menuRow = -1;
    // The action whose request runs (the row's action, or the chained system save).
    int32_t m_requestAction = -1;
    int32_t m_musicEntry = 0;
    bool m_requestIssued = false;
    bool m_toTitle = false;
    bool m_closeRequested = false;
    bool m_extraEntry = false;
    bool m_openedFromMenu = false;
    bool m_errorShown = false;
    bool m_restartAfterError = false;
    bool m_confirmOpen = false;
    bool m_openerPaused = false;
    bool m_removed = false;
    int32_t m_menuResult = 0;
};
