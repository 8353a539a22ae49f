// The run's record of the first main menu.
#include "menu/mainmenu/MainMenuRunLog.h"

#include "ambrix/core/Framework.h"

namespace {

MainMenuRunRecord g_firstMenu;
std::array<MainMenuScreenRecord, MainMenuRunLog::kScreenCount> g_screens{};
MainMenuGrowthRecord g_growth;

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

void noteTopMenu(int32_t items, int32_t released, int32_t decidable) {
    if (g_firstMenu.openings != 1 || g_firstMenu.items >= 0)
        return;
    g_firstMenu.items = items;
    g_firstMenu.released = released;
    g_firstMenu.decidable = decidable;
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
    g_screens = {};
    g_growth = MainMenuGrowthRecord{};
}

void noteGrowthConfirmed(int32_t slot, int32_t level, int32_t pointsLeft) {
    ++g_growth.confirmations;
    g_growth.slot = slot;
    g_growth.level = level;
    g_growth.pointsLeft = pointsLeft;
}

const MainMenuGrowthRecord& growth() { return g_growth; }

void noteScreenOpened(int32_t which, int32_t figure) {
    if (which < 0 || which >= kScreenCount)
        return;
    MainMenuScreenRecord& record = g_screens[size_t(which)];
    if (record.opened++ == 0)
        record.figure = figure;
}

void noteScreenClosed(int32_t which) {
    if (which >= 0 && which < kScreenCount)
        ++g_screens[size_t(which)].closed;
}

void noteScreenUse(int32_t which) {
    if (which >= 0 && which < kScreenCount)
        ++g_screens[size_t(which)].uses;
}

void noteScreenRefusal(int32_t which) {
    if (which >= 0 && which < kScreenCount)
        ++g_screens[size_t(which)].refusals;
}

const MainMenuScreenRecord& screen(int32_t which) {
    static const MainMenuScreenRecord none;
    return which >= 0 && which < kScreenCount ? g_screens[size_t(which)] : none;
}

std::string describeScreens() {
    static constexpr const char* kNames[kScreenCount] = {"status", "items", "missions", "fragments", "growth", "library"};
    static constexpr const char* kFigures[kScreenCount] = {nullptr, "held", "new", "owned", "points", nullptr};
    std::string text;
    bool allClosed = true;
    for (int32_t which = 0; which < kScreenCount; ++which) {
        const MainMenuScreenRecord& record = g_screens[size_t(which)];
        if (record.opened == 0)
            continue;
        if (!text.empty())
            text += ", ";
        text += kNames[which];
        std::string figures;
        if (kFigures[which] != nullptr && record.figure >= 0)
            figures = std::to_string(record.figure) + " " + kFigures[which];
        if (record.uses > 0)
            figures += (figures.empty() ? "" : ", ") + std::to_string(record.uses) + " used";
        if (record.refusals > 0)
            figures += (figures.empty() ? "" : ", ") + std::to_string(record.refusals) + " refused";
        if (!figures.empty())
            text += " (" + figures + ")";
        allClosed = allClosed && record.closed >= record.opened;
    }
    if (text.empty())
        return text;
    return text + (allClosed ? " opened and closed" : " opened, not all closed");
}

} // namespace MainMenuRunLog
