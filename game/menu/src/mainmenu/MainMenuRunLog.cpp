// The run's record of the first main menu.
#include "menu/mainmenu/MainMenuRunLog.h"

#include "ambrix/core/Framework.h"

namespace {

MainMenuRunRecord g_firstMenu;

int32_t currentFrame() {
    const ambrix::AXFramework* framework = ambrix::AXFramework::getInstance();
    return framework != nullptr ? framework->getFrameCount() : -1;
}

} // namespace

namespace MainMenuRunLog {

void noteOpened(int32_t page) {
    ++g_firstMenu.openings;
    if (g_firstMenu.opened)
        return;
    g_firstMenu.opened = true;
    g_firstMenu.openedFrame = currentFrame();
    g_firstMenu.page = page;
}

void noteTopMenu(int32_t items, int32_t released) {
    if (g_firstMenu.openings != 1 || g_firstMenu.items >= 0)
        return;
    g_firstMenu.items = items;
    g_firstMenu.released = released;
}

void noteClosed() {
    if (g_firstMenu.opened && g_firstMenu.closedFrame < 0)
        g_firstMenu.closedFrame = currentFrame();
}

const MainMenuRunRecord& first() {
    return g_firstMenu;
}

void reset() {
    g_firstMenu = MainMenuRunRecord{};
}

} // namespace MainMenuRunLog
