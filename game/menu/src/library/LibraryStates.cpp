// The library's bottom, top-menu and category states.
#include "menu/library/LibraryStates.h"

#include "menu/library/LibraryPageWindow.h"
#include "menu/library/LibraryWinBG.h"
#include "menu/library/LibraryWinFragEff.h"
#include "menu/library/LibraryWinFragEpi.h"
#include "menu/library/LibraryWinHelp.h"
#include "menu/library/LibraryWinItem.h"
#include "menu/library/LibraryWinManager.h"
#include "menu/library/LibraryWinMonster.h"
#include "menu/library/LibraryWinSubMenu.h"
#include "menu/library/LibraryWinTopMenu.h"
#include "menu/mainmenu/MainMenuRunLog.h"

namespace {

// Drives the library's screens as stack states that open, feed and close windows owned by the
// window manager. The common state holds the background, the top menu pushes the chosen category,
// and a category pairs the shared entry list with its own page. Input is read in animate, which
// only records a wish to leave; the pop itself happens in update. The constants are the values the
// windows' getResult is compared with.
constexpr int32_t kResultDecide = 0;
constexpr int32_t kResultCancel = 1;
constexpr int32_t kResultMoved = 2;

// A missing window counts as idle, so a state without its window is not blocked for ever.
bool windowAnimating(const LibraryWinBase* window) {
    return window != nullptr && window->isAnimating();
}

} // namespace

// ---- bottom ----

LibraryStateCommon::LibraryStateCommon(GameModeLibrary* owner) : LibraryStateBase(owner) {
    LibraryWinManager* windows = getWindowManager();
    m_background = windows != nullptr ? windows->getBG() : nullptr;
    if (m_background != nullptr)
        m_background->open();
}

bool LibraryStateCommon::update(float) {
    LibraryWinManager* windows = getWindowManager();
    // Only the top state is updated, so this runs when nothing lies above the bottom state. The
    // first update starts closing the background, and later ones wait until its slot is empty
    // before popping.
    if (!m_closing) {
        if (m_background != nullptr)
            m_background->close();
        m_closing = true;
    } else if (windows == nullptr || !windows->hasWindow(LibraryWinManager::kSlotBG)) {
        // The pop deletes this state: nothing may follow it.
        getStateManager()->pop();
    }
    return true;
}

// ---- top menu ----

LibraryStateTopMenu::LibraryStateTopMenu(GameModeLibrary* owner) : LibraryStateBase(owner) {
    LibraryWinManager* windows = getWindowManager();
    m_window = windows != nullptr ? windows->getTopMenu() : nullptr;
}

int32_t LibraryStateTopMenu::enter() {
    if (m_window != nullptr) {
        m_window->setVisible(true);
        m_window->open();
    }
    return 0;
}

int32_t LibraryStateTopMenu::exit() {
    if (m_window != nullptr)
        m_window->close();
    // The categories keep the entry list between visits; leaving the library lets it go.
    LibraryWinManager* windows = getWindowManager();
    // The slot is tested first, so the list is only asked for when one is there, that is, once a
    // category has been opened.
    if (windows != nullptr && windows->hasWindow(LibraryWinManager::kSlotSubMenu))
        windows->getSubMenu()->setCloseRequested(true);
    return 0;
}

// Called when a category above is popped. It undoes the playRowsOut and setActive(false) done
// before the push, and refreshes the new mark, which may have changed in the meantime.
int32_t LibraryStateTopMenu::resume() {
    if (m_window != nullptr) {
        m_window->playRowsIn();
        m_window->setActive(true);
        m_window->refreshNewMark();
    }
    return 0;
}

bool LibraryStateTopMenu::animate(float dt) {
    // No input is read while the background or the menu is moving, so a press cannot start a
    // second transition.
    if (isBusy())
        return false;
    if (m_window == nullptr)
        return true;
    m_window->updateInput(dt);
    const int32_t result = m_window->getResult();
    if (result == kResultDecide) {
        // The menu is put away before the push, because afterwards the category is on top and this
        // state gets no more calls until resume.
        m_window->playRowsOut();
        m_window->setActive(false);
        // The category value is used directly as a state id, so the two numberings must agree. An
        // id out of range is ignored by push.
        getStateManager()->push(m_window->getSelectedCategory());
    } else if (result == kResultCancel) {
        m_exitRequested = true;
    }
    return true;
}

bool LibraryStateTopMenu::update(float) {
    if (m_window != nullptr && m_window->isClosed())
        return false;
    // The pop removes this state from the stack, so only the return may follow.
    if (m_exitRequested)
        getStateManager()->pop();
    return true;
}

bool LibraryStateTopMenu::isBusy() const {
    LibraryWinManager* windows = getWindowManager();
    // The background is looked up each time rather than kept, since its slot can become empty
    // while the library closes.
    const LibraryWinBase* background =
        windows != nullptr && windows->hasWindow(LibraryWinManager::kSlotBG) ? windows->getWindow(LibraryWinManager::kSlotBG)
                                                                           : nullptr;
    return windowAnimating(background) || windowAnimating(m_window);
}

// ---- categories ----

LibraryStateCategory::LibraryStateCategory(GameModeLibrary* owner, PageGetter page, bool hasTab)
    : LibraryStateBase(owner), m_hasTab(hasTab) {
    // Without a window manager the getter is not called. The methods below therefore test the list
    // and the page separately, as either can be missing.
    if (LibraryWinManager* windows = getWindowManager()) {
        m_list = windows->getSubMenu();
        m_page = page(*windows);
    }
}

int32_t LibraryStateCategory::enter() {
    // A category opened counts as a use of the library screen in the run's record.
    MainMenuRunLog::noteScreenUse(MainMenuRunLog::kScreenLibrary);
    // The page keeps its tab, so the category opens on whichever tab its window reports. Pages
    // without tabs use 0.
    m_tab = m_hasTab && m_page != nullptr ? m_page->getTab() : 0;
    // The list must be filled before the page is told which entry to show, since the selection
    // comes from the list. build belongs to the derived class, so it could not be called from this
    // constructor.
    build(m_tab);
    if (m_page != nullptr)
        m_page->showEntry(m_list != nullptr ? m_list->getSelectedEntry() : -1);
    if (m_list != nullptr)
        m_list->open();
    if (m_page != nullptr)
        m_page->open();
    return 0;
}

int32_t LibraryStateCategory::exit() {
    if (m_list != nullptr)
        m_list->close();
    if (m_page != nullptr)
        m_page->close();
    return 0;
}

bool LibraryStateCategory::animate(float dt) {
    if (isBusy())
        return false;
    // The page goes first so that a tab change is seen before the list's result is judged.
    if (m_page != nullptr)
        m_page->updateInput(dt);
    if (m_list != nullptr)
        m_list->updateInput(dt);
    const int32_t result = m_list != nullptr ? m_list->getResult() : -1;
    // Without tabs or a page this equals m_tab, so the branch below is only entered with a page
    // present and m_page needs no test there.
    const int32_t tab = m_hasTab && m_page != nullptr ? m_page->getTab() : m_tab;
    if (tab != m_tab) {
        // The list is rebuilt for the new tab; the list's result of this frame is not looked at.
        m_tab = tab;
        build(tab);
        m_page->showEntry(m_list != nullptr ? m_list->getSelectedEntry() : -1);
    } else if (result == kResultCancel) {
        m_exitRequested = true;
    } else if (result == kResultMoved && m_page != nullptr) {
        // m_list cannot be null here: a missing list gives -1 as its result, which is not
        // kResultMoved.
        m_page->showEntry(m_list->getSelectedEntry());
    }
    return true;
}

bool LibraryStateCategory::update(float) {
    // Acts on the cancel recorded by animate. No member may be touched after the pop.
    if (m_exitRequested)
        getStateManager()->pop();
    return true;
}

bool LibraryStateCategory::isBusy() const {
    return windowAnimating(m_page) || windowAnimating(m_list);
}

// The six categories differ only in their page getter, the tab flag and the list setup. The
// explicit return type of the lambda converts each window's own pointer type to the common page
// type.
LibraryStateFragEpi::LibraryStateFragEpi(GameModeLibrary* owner)
    : LibraryStateCategory(owner, [](LibraryWinManager& w) -> LibraryPageWindow* { return w.getFragEpi(); }, true) {}
// Called from enter and again from animate on each tab change, so the setup must be able to
// replace an earlier list.
void LibraryStateFragEpi::build(int32_t tab) {
    if (m_list != nullptr)
        m_list->setupFragEpi(tab);
}

LibraryStateFragEff::LibraryStateFragEff(GameModeLibrary* owner)
    : LibraryStateCategory(owner, [](LibraryWinManager& w) -> LibraryPageWindow* { return w.getFragEff(); }, true) {}
void LibraryStateFragEff::build(int32_t tab) {
    if (m_list != nullptr)
        m_list->setupFragEff(tab);
}

// The monster page has no tab strip: the list is the same whatever tab another page had.
LibraryStateMonster::LibraryStateMonster(GameModeLibrary* owner)
    : LibraryStateCategory(owner, [](LibraryWinManager& w) -> LibraryPageWindow* { return w.getMonster(); }, false) {}
// The tab argument is unused: with the tab flag false it stays 0, and animate never asks for a
// rebuild.
void LibraryStateMonster::build(int32_t) {
    if (m_list != nullptr)
        m_list->setupMonster();
}

LibraryStateItem::LibraryStateItem(GameModeLibrary* owner)
    : LibraryStateCategory(owner, [](LibraryWinManager& w) -> LibraryPageWindow* { return w.getItem(); }, true) {}
void LibraryStateItem::build(int32_t tab) {
    if (m_list != nullptr)
        m_list->setupItem(tab);
}

LibraryStateWord::LibraryStateWord(GameModeLibrary* owner)
    : LibraryStateCategory(owner, [](LibraryWinManager& w) -> LibraryPageWindow* { return w.getWord(); }, true) {}
void LibraryStateWord::build(int32_t tab) {
    if (m_list != nullptr)
        m_list->setupWord(tab);
}

LibraryStateHelp::LibraryStateHelp(GameModeLibrary* owner)
    : LibraryStateCategory(owner, [](LibraryWinManager& w) -> LibraryPageWindow* { return w.getHelp(); }, true) {}
void LibraryStateHelp::build(int32_t tab) {
    if (m_list != nullptr)
        m_list->setupHelp(tab);
}
