// The main menu's window slots.
#include "menu/mainmenu/MainMenuWindowRegistry.h"

#include "menu/mainmenu/MainMenu.h"
#include "menu/mainmenu/MainMenuFragmentLists.h"
#include "menu/mainmenu/MainMenuTopWindows.h"
#include "menu/mainmenu/MainMenuWinBackground.h"
#include "menu/mainmenu/MainMenuWinFragment.h"
#include "menu/mainmenu/MainMenuWinGrowth.h"
#include "menu/mainmenu/MainMenuWinMenu.h"
#include "menu/mainmenu/MainMenuWinMission.h"
#include "menu/mainmenu/MainMenuWinStatus.h"
#include "menu/mainmenu/MainMenuWinStatusBackGround.h"
#include "ui/scene/UIDataBase.h"

// Keeps the main menu's windows in an array with one slot per window and drives them together. The
// getters hand their slot number to getOrCreate, along with what the window is built from; several
// windows work in another window's layout, so their getters fetch that window first. The owner
// calls animate, which updates the scene and the windows and destroys those that report
// isFinished. A window pointer can therefore go stale after animate and is better fetched again
// than kept. draw covers the slots below kSlotTop, and drawTop handles that slot by itself.
MainMenuWindowRegistry::MainMenuWindowRegistry(MainMenu* owner) : m_owner(owner) {
    m_scene = createGameObject<UIDataBase>();
    if (m_scene != nullptr)
        m_scene->reset(true);
}

// The windows go before the scene object, so it still exists while they are being destroyed.
MainMenuWindowRegistry::~MainMenuWindowRegistry() {
    destroyAll();
    destroyGameObject(m_scene);
    m_scene = nullptr;
}

MainMenuWinBackground* MainMenuWindowRegistry::getBackground() {
    return getOrCreate<MainMenuWinBackground>(kSlotBackground);
}

MainMenuWinMenu* MainMenuWindowRegistry::getMenu() { return getOrCreate<MainMenuWinMenu>(kSlotMenu); }

MainMenuWinMenuStart* MainMenuWindowRegistry::getMenuStart() {
    return getOrCreate<MainMenuWinMenuStart>(kSlotMenuStart);
}

// The dialog works in the menu window's layout, so asking for the dialog fetches the menu as well.
// If there is no menu, a null layout is passed on.
MainMenuWinMenuDialog* MainMenuWindowRegistry::getMenuDialog() {
    MainMenuWinMenu* menu = getMenu();
    return getOrCreate<MainMenuWinMenuDialog>(kSlotMenuDialog, menu != nullptr ? menu->getLayout() : nullptr);
}

MainMenuWinMenuStatus* MainMenuWindowRegistry::getMenuStatus() {
    MainMenuWinMenu* menu = getMenu();
    return getOrCreate<MainMenuWinMenuStatus>(kSlotMenuStatus, menu != nullptr ? menu->getLayout() : nullptr);
}

MainMenuWinStatusBackGround* MainMenuWindowRegistry::getStatusBackGround() {
    return getOrCreate<MainMenuWinStatusBackGround>(kSlotStatusBackGround);
}

// Growth starts on the character that the status background shows, or on 0 without a background.
MainMenuWinGrowth* MainMenuWindowRegistry::getGrowth() {
    MainMenuWinStatusBackGround* background = getStatusBackGround();
    return getOrCreate<MainMenuWinGrowth>(kSlotGrowth, background != nullptr ? background->getCharacterIndex() : 0, this);
}

MainMenuWinStatusSelect* MainMenuWindowRegistry::getStatusSelect() {
    return getOrCreate<MainMenuWinStatusSelect>(kSlotStatusSelect);
}

// The pages borrow the select window's layout, which that window deletes in its destructor, so it
// has to stay alive while the pages are in use. Passing this lets the constructor of
// MainMenuWinStatus call getStatusBackGround, so the background is fetched while the pages are
// still being built.
MainMenuWinStatus* MainMenuWindowRegistry::getStatus() {
    MainMenuWinStatusSelect* select = getStatusSelect();
    return getOrCreate<MainMenuWinStatus>(kSlotStatus, select != nullptr ? select->getLayout() : nullptr, this);
}

MainMenuWinMissionInfo* MainMenuWindowRegistry::getMissionInfo() {
    return getOrCreate<MainMenuWinMissionInfo>(kSlotMissionInfo);
}

MainMenuWinMissionUserInfo* MainMenuWindowRegistry::getMissionUserInfo() {
    MainMenuWinMissionInfo* info = getMissionInfo();
    return getOrCreate<MainMenuWinMissionUserInfo>(kSlotMissionUserInfo,
                                                   info != nullptr ? info->getLayout() : nullptr);
}

// Takes the registry before the layout, the other way round from getStatus.
MainMenuWinMissionList* MainMenuWindowRegistry::getMissionList() {
    MainMenuWinMissionInfo* info = getMissionInfo();
    return getOrCreate<MainMenuWinMissionList>(kSlotMissionList, this, info != nullptr ? info->getLayout() : nullptr);
}

MainMenuWinFragmentFirstMenu* MainMenuWindowRegistry::getFragmentFirstMenu() {
    return getOrCreate<MainMenuWinFragmentFirstMenu>(kSlotFragmentFirstMenu, this);
}

// The second and third menus, the skill list and the fragment list all take the first menu's
// layout, so they depend on that window in the same way.
MainMenuWinFragmentSecondMenu* MainMenuWindowRegistry::getFragmentSecondMenu() {
    MainMenuWinFragmentFirstMenu* first = getFragmentFirstMenu();
    return getOrCreate<MainMenuWinFragmentSecondMenu>(kSlotFragmentSecondMenu,
                                                      first != nullptr ? first->getLayout() : nullptr);
}

MainMenuWinFragmentThirdMenu* MainMenuWindowRegistry::getFragmentThirdMenu() {
    MainMenuWinFragmentFirstMenu* first = getFragmentFirstMenu();
    return getOrCreate<MainMenuWinFragmentThirdMenu>(kSlotFragmentThirdMenu,
                                                     first != nullptr ? first->getLayout() : nullptr);
}

MainMenuFragmentSkillList* MainMenuWindowRegistry::getFragmentSkillList() {
    MainMenuWinFragmentFirstMenu* first = getFragmentFirstMenu();
    return getOrCreate<MainMenuFragmentSkillList>(kSlotFragmentSkillList,
                                                  first != nullptr ? first->getLayout() : nullptr);
}

MainMenuFragmentSkillAttachList* MainMenuWindowRegistry::getFragmentSkillAttachList() {
    return getOrCreate<MainMenuFragmentSkillAttachList>(kSlotFragmentSkillAttachList);
}

MainMenuFragmentList* MainMenuWindowRegistry::getFragmentList() {
    MainMenuWinFragmentFirstMenu* first = getFragmentFirstMenu();
    return getOrCreate<MainMenuFragmentList>(kSlotFragmentList, first != nullptr ? first->getLayout() : nullptr);
}

void MainMenuWindowRegistry::destroyWindow(int32_t slot) {
    if (slot < 0 || slot >= kSlotCount)
        return;
    // A reference to the array element, so that setting it to null empties the slot itself.
    // animate, draw and drawTop test for null and would otherwise use a destroyed window.
    MainMenuWinBase*& window = m_windows[size_t(slot)];
    destroyGameObject(window);
    window = nullptr;
}

void MainMenuWindowRegistry::destroyAll() {
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
        destroyWindow(slot);
}

void MainMenuWindowRegistry::animate(float dt) {
    if (m_scene != nullptr)
        m_scene->update(dt);
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
        MainMenuWinBase* window = m_windows[size_t(slot)];
        if (window == nullptr)
            continue;
        // The window is asked after its own update, so one whose closing animation ends in this
        // frame is removed at once and not drawn again. The slots keep their places, so destroying
        // one does not disturb the loop.
        window->animate(dt);
        if (window->isFinished())
            destroyWindow(slot);
    }
}

// The scene is rendered first, then the windows from the lowest slot up, so the slot numbers also
// set the drawing order. Changing them changes which window is drawn later.
void MainMenuWindowRegistry::draw(int32_t selectedTopItem) {
    if (m_scene != nullptr)
        m_scene->render(false, false);
    for (int32_t slot = 0; slot < kSlotTop; ++slot)
        if (MainMenuWinBase* window = m_windows[size_t(slot)])
            window->draw(*this);
    // The options screen lies under the top menu's window: it is queued once more, last.
    if (selectedTopItem == kRedrawMenuTopItem)
        if (MainMenuWinBase* menu = m_windows[size_t(kSlotMenu)])
            menu->draw(*this);
}

// Kept apart from draw so that the caller can choose when this window is drawn relative to the
// others. An empty slot draws nothing.
void MainMenuWindowRegistry::drawTop() {
    if (MainMenuWinBase* window = m_windows[size_t(kSlotTop)])
        window->draw(*this);
}
