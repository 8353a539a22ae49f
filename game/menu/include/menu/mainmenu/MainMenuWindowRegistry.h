// The main menu's 23 window slots, shared by all its states. A getter creates its window on first
// use, stores it and calls its create with the registry; later calls answer the stored window.
// A window lives until it reports isFinished after its animate (it asked for deletion and its
// closing animation ended), or until the registry goes; a state that needs it again then gets a
// new one. Slots 4 and 22 are never filled. The registry also owns an empty UI scene, updated in
// animate and drawn first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/gamemode/GameObjectHeap.h"
#include "menu/mainmenu/MainMenuWinBase.h"

class MainMenu;
class MainMenuFragmentList;
class MainMenuFragmentSkillAttachList;
class MainMenuFragmentSkillList;
class MainMenuWinBackground;
class MainMenuWinFragmentFirstMenu;
class MainMenuWinFragmentSecondMenu;
class MainMenuWinFragmentThirdMenu;
class MainMenuWinGrowth;
class MainMenuWinMenu;
class MainMenuWinMenuDialog;
class MainMenuWinMenuStart;
class MainMenuWinMenuStatus;
class MainMenuWinMissionInfo;
class MainMenuWinMissionList;
class MainMenuWinMissionUserInfo;
class MainMenuWinStatus;
class MainMenuWinStatusBackGround;
class MainMenuWinStatusSelect;
class UIDataBase;

class MainMenuWindowRegistry {
public:
    static constexpr int32_t kSlotCount = 23;
    enum Slot : int32_t {
        kSlotBackground = 0,
        kSlotItemTarget = 1,
        kSlotStatusBackGround = 2,
        kSlotGrowth = 3,
        kSlotUnused = 4,
        kSlotFragmentSkillList = 5,
        kSlotFragmentSkillAttachList = 6,
        kSlotFragmentFirstMenu = 7,
        kSlotFragmentSecondMenu = 8,
        kSlotFragmentThirdMenu = 9,
        kSlotFragmentList = 10,
        kSlotStatus = 11,
        kSlotStatusSelect = 12,
        kSlotMissionInfo = 13,
        kSlotMissionUserInfo = 14,
        kSlotMissionList = 15,
        kSlotItemInfo = 16,
        kSlotItemList = 17,
        kSlotMenuStatus = 18,
        kSlotMenuDialog = 19,
        kSlotMenu = 20,
        kSlotMenuStart = 21,
        kSlotTop = 22,
    };
    // The top item whose screen draws the top-menu window a second time, after all others.
    static constexpr int32_t kRedrawMenuTopItem = 5;

    explicit MainMenuWindowRegistry(MainMenu* owner);
    ~MainMenuWindowRegistry();
    MainMenuWindowRegistry(const MainMenuWindowRegistry&) = delete;
    MainMenuWindowRegistry& operator=(const MainMenuWindowRegistry&) = delete;

    MainMenuWinBackground* getBackground();
    // The top menu's list (slot 20), its banner (21), and the headline (19) and party panel (18)
    // on the list's layout.
    MainMenuWinMenu* getMenu();
    MainMenuWinMenuStart* getMenuStart();
    MainMenuWinMenuDialog* getMenuDialog();
    MainMenuWinMenuStatus* getMenuStatus();
    // The status screen: the background (slot 2), the select window (12) and the pages (11) on
    // the select window's layout.
    MainMenuWinStatusBackGround* getStatusBackGround();
    MainMenuWinStatusSelect* getStatusSelect();
    MainMenuWinStatus* getStatus();
    // The mission screen: the detail panel (13), whose layout the total (14) and the list (15)
    // show panes of.
    MainMenuWinMissionInfo* getMissionInfo();
    MainMenuWinMissionUserInfo* getMissionUserInfo();
    MainMenuWinMissionList* getMissionList();
    // The fragment screen: the first menu (7), whose layout the other menus (8, 9) and the skill
    // (5) and fragment (10) lists show panes of, and the slot list (6).
    MainMenuWinFragmentFirstMenu* getFragmentFirstMenu();
    MainMenuWinFragmentSecondMenu* getFragmentSecondMenu();
    MainMenuWinFragmentThirdMenu* getFragmentThirdMenu();
    MainMenuFragmentSkillList* getFragmentSkillList();
    MainMenuFragmentSkillAttachList* getFragmentSkillAttachList();
    MainMenuFragmentList* getFragmentList();
    // The growth screen (slot 3), made on the member the status background shows.
    MainMenuWinGrowth* getGrowth();

    // The window of a slot, made with args when the slot is empty; null for slots 4 and 22, a
    // slot outside 0..22 or a failed allocation (the slot then stays empty).
    template <class Window, class... Args> Window* getOrCreate(int32_t slot, Args&&... args) {
        if (!isFillableSlot(slot))
            return nullptr;
        MainMenuWinBase*& stored = m_windows[size_t(slot)];
        if (stored == nullptr) {
            Window* made = createGameObject<Window>(std::forward<Args>(args)...);
            if (made == nullptr)
                return nullptr;
            stored = made;
            made->create(*this);
        }
        return static_cast<Window*>(stored);
    }

    static bool isFillableSlot(int32_t slot) {
        return slot >= 0 && slot < kSlotCount && slot != kSlotUnused && slot != kSlotTop;
    }
    bool hasWindow(int32_t slot) const { return getWindow(slot) != nullptr; }
    MainMenuWinBase* getWindow(int32_t slot) const {
        return slot >= 0 && slot < kSlotCount ? m_windows[size_t(slot)] : nullptr;
    }
    void destroyWindow(int32_t slot);
    void destroyAll();
    void animate(float dt);
    // The windows below the top one; with the top menu's item kRedrawMenuTopItem selected, the
    // menu window once more over them.
    void draw(int32_t selectedTopItem);
    void drawTop();

    MainMenu* getOwner() const { return m_owner; }
    UIDataBase* getScene() const { return m_scene; }

private:
    MainMenu* m_owner;
    std::array<MainMenuWinBase*, kSlotCount> m_windows{};
    UIDataBase* m_scene = nullptr;
};
