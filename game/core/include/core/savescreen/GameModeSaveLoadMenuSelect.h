// The small screen on which the player chooses between saving, loading and returning to the
// title (type 21). Built by the factory from a request (the request's 64-bit value is a mode it
// hosts and keeps running beneath it) or directly by the main menu's save state, which then runs
// its passes and asks isFinished. It runs the chosen save or load through a save-data action,
// confirms the return to the title in the shared dialog, and keeps the music, the pictures and
// the save messages in order around them. A missing list (the main menu as host) is treated as
// absent throughout.
#pragma once

#include <cstdint>

#include "core/gamemode/GameModeBase.h"

namespace ambrix {
class AXLayoutSystem;
}

class CommonDialogWindow;
class IpuManager;
class SaveLoadAction;
class SaveLoadMessage;
class SaveLoadSelectList;
class SaveLoadSelectWin;
class SimpleMenuCtrl;

class GameModeSaveLoadMenuSelect final : public GameModeBase {
public:
    // List entries' text ids, in order.
    static constexpr int32_t kEntryTextIds[3] = {0x440005, 0x440006, 0x44000D};
    enum Action : int32_t { ACTION_SAVE = 1, ACTION_LOAD = 2, ACTION_SAVE_SYSTEM = 5, ACTION_TITLE = 9 };
    static constexpr float kActionDelaySeconds = 1.5f;
    static constexpr float kSystemSaveDelay = 1.49f;
    static constexpr float kPictureFadeSeconds = 0.5f;
    static constexpr int32_t kTitleMessage = 9;

    GameModeSaveLoadMenuSelect(GameModeManager* manager, IGameMode* host);
    ~GameModeSaveLoadMenuSelect() override;

    void start() override;
    bool animate(float dt) override;
    bool update(float dt) override;
    bool render() override;

    bool isFinished() const;
    // The action code of list entry 1..3; -1 for any other entry.
    static int32_t actionCodeOf(int32_t entry);

    // ---- state, for the hosting screen and tests ----
    int32_t getAction() const { return m_action; }
    float getTimer() const { return m_timer; }
    bool isBusy() const { return m_busy != 0; }
    bool isTitleConfirm() const { return m_titleConfirm != 0; }
    bool isFileOpen() const { return m_fileOpen != 0; }
    bool isMessageOpen() const { return m_messageOpen != 0; }
    bool isNewGame() const { return m_newGame != 0; }
    bool isHostMenu() const { return m_hostIsMenu != 0; }
    IGameMode* getHost() const { return m_pHost; }
    SaveLoadSelectList* getList() const { return m_pList; }
    // The two simple-menu controllers (the first absent when hosted by the main menu).
    SimpleMenuCtrl* getMenu1() const { return m_pMenu1; }
    SimpleMenuCtrl* getMenu2() const { return m_pMenu2; }
    CommonDialogWindow* getDialog() const { return m_pDialog; }
    IpuManager* getPictures() const { return m_pIpuManager; }
    SaveLoadAction* getSaveAction() const { return m_pSave; }

private:
    void newSaveAction();
    void destroySaveAction();
    void endAction();
    void cancelTitle();
    void handleDecision();
    void pollSaveAction();
    void enableList(bool enabled);

    GameModeManager* m_pManager;
    IGameMode* m_pHost;
    SaveLoadSelectWin* m_pWin = nullptr;
    SaveLoadSelectList* m_pList = nullptr;
    SimpleMenuCtrl* m_pMenu1 = nullptr;
    SimpleMenuCtrl* m_pMenu2 = nullptr;
    CommonDialogWindow* m_pDialog = nullptr;
    SaveLoadMessage* m_pMessage = nullptr;
    SaveLoadAction* m_pSave = nullptr;
    IpuManager* m_pIpuManager = nullptr;
    ambrix::AXLayoutSystem* m_pLayoutSystem = nullptr;
    int32_t m_listResult = -1;
    int32_t m_action = -1;
    float m_timer = 0.0f;
    uint8_t m_hostIsMenu = 0;
    uint8_t m_busy = 0;
    uint8_t m_titleConfirm = 0;
    uint8_t m_fileOpen = 0;
    uint8_t m_messageOpen = 0;
    uint8_t m_newGame = 0;
    uint8_t m_finished = 0;
};
