// The item screen (state 2): the list of held items by tab with the detail of the item under the
// cursor; deciding on a held healing item opens the party's panels to pick a target, and using it
// applies its actions, consumes one piece and plays the use sound. The screen stays on the target
// selection while pieces remain and goes back to the list when the last one is gone; cancel on
// the list leaves the screen and makes the menu's picture layer active.
//
// Modes: 0 the list, 1 the target selection, 2 the use (its enter step does the work and asks for
// mode 1 or 0, which starts with the next frame). Modes step only while the windows they use are
// not animating in or out.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/gamemode/UtilMode.h"
#include "menu/mainmenu/MainMenuItemUse.h"
#include "menu/mainmenu/MainMenuStateBase.h"

class MainMenuWinItemInfo;
class MainMenuWinItemList;
class MainMenuWinItemTarget;

class MainMenuStateItem final : public MainMenuStateBase {
public:
    enum Mode : int32_t { kModeList = 0, kModeTarget = 1, kModeUse = 2 };
    static constexpr int32_t kKindHeal = 1;
    static constexpr int32_t kRangeSingle = 0;
    static constexpr int32_t kRangeAll = 2;

    MainMenuStateItem(MainMenu* owner, int32_t index);
    ~MainMenuStateItem() override;

    void enter() override;
    void leave() override;
    void afterEnter() override;
    void suspend() override;
    void animate(float dt) override;

    // A held healing item.
    static bool canUseFromList(int32_t item);
    // Draws the item's values for the coming use and tests them: on any listed member for items
    // of a wider range, on the member under the target cursor for single-target items.
    bool isUseful(int32_t item);

    int32_t getMode() const { return m_modes.currentMode(); }
    bool isCancelled() const { return m_cancelled; }
    MainMenuWinItemInfo* getInfoWindow() const { return m_info; }
    MainMenuWinItemList* getListWindow() const { return m_list; }
    MainMenuWinItemTarget* getTargetWindow() const { return m_target; }

private:
    int32_t updateList(float dt);
    void enterTarget();
    int32_t updateTarget(float dt);
    void useItem();

    UtilMode<MainMenuStateItem> m_modes;
    MainMenuWinItemInfo* m_info = nullptr;
    MainMenuWinItemList* m_list = nullptr;
    MainMenuWinItemTarget* m_target = nullptr;
    bool m_cancelled = false;
    // The actions of the last usefulness test, with the area raise's values it drew, and the item.
    std::vector<itemmenu::DrawnAction> m_drawn;
    int32_t m_drawnItem = -1;
};
