// The run's record of the first main menu.
#include "menu/mainmenu/MainMenuRunLog.h"

#include <cstdio>

#include "ambrix/core/Framework.h"

namespace {

// What the library's monster and fragment-effect pages showed.
struct MainMenuLibraryPagesRecord {
    // In these records -1 means that nothing has been noted yet, while the counts start at 0.
    int32_t monstersShown = 0;
    int32_t lastMonsterNumber = -1;
    int32_t lastMonsterHp = -1;
    int32_t subPageTurns = 0;
    int32_t effectsShown = 0;
    int32_t lastEffectNumber = -1;
    int32_t lastEffectType = -1;
    int32_t tabChanges = 0;
    int32_t lastTab = 0;
};

MainMenuRunRecord g_firstMenu;
std::array<MainMenuScreenRecord, MainMenuRunLog::kScreenCount> g_screens{};
MainMenuGrowthRecord g_growth;
MainMenuLibraryPagesRecord g_libraryPages;

int32_t currentFrame() {
    const ambrix::AXFramework* framework = ambrix::AXFramework::getInstance();
    // Without a framework the frame is -1, the same value that noteClosed() reads as "not closed
    // yet".
    return framework != nullptr ? framework->getFrameCount() : -1;
}

} // namespace

namespace MainMenuRunLog {

void noteOpened(int32_t page) {
    // Each opening is counted, but the frame and page are kept from the first one only.
    ++g_firstMenu.openings;
    if (g_firstMenu.opened)
        return;
    g_firstMenu.opened = true;
    g_firstMenu.openedFrame = currentFrame();
    g_firstMenu.page = page;
}

void noteTopMenu(int32_t items, int32_t released, int32_t decidable) {
    // Accepts figures only during the first opening and only once: noteOpened() has to come first,
    // and a count of 0 or more in items blocks later calls.
    if (g_firstMenu.openings != 1 || g_firstMenu.items >= 0)
        return;
    g_firstMenu.items = items;
    g_firstMenu.released = released;
    g_firstMenu.decidable = decidable;
}

void noteClosed() {
    // Keeps the frame of the first closing; a closing without an opening is ignored.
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
    g_libraryPages = MainMenuLibraryPagesRecord{};
}

void noteGrowthConfirmed(int32_t slot, int32_t level, int32_t pointsLeft) {
    // Unlike the first-menu record, this one keeps the latest values and counts how often they
    // were confirmed.
    ++g_growth.confirmations;
    g_growth.slot = slot;
    g_growth.level = level;
    g_growth.pointsLeft = pointsLeft;
}

const MainMenuGrowthRecord& growth() { return g_growth; }

void noteMonsterShown(int32_t number, int32_t hp) {
    ++g_libraryPages.monstersShown;
    g_libraryPages.lastMonsterNumber = number;
    g_libraryPages.lastMonsterHp = hp;
}

void noteMonsterSubPageTurn() { ++g_libraryPages.subPageTurns; }

void noteFragmentEffectShown(int32_t number, int32_t type) {
    ++g_libraryPages.effectsShown;
    g_libraryPages.lastEffectNumber = number;
    g_libraryPages.lastEffectType = type;
}

void noteFragmentEffectTab(int32_t tab) {
    ++g_libraryPages.tabChanges;
    g_libraryPages.lastTab = tab;
}

std::string describeLibraryPages() {
    const MainMenuLibraryPagesRecord& r = g_libraryPages;
    auto number = [](int32_t n) {
        char text[16];
        // Pads to three digits: 7 becomes "#007". The longest 32-bit number needs 13 characters
        // with the mark, the sign and the terminator, so it fits.
        std::snprintf(text, sizeof text, "#%03d", n);
        return std::string(text);
    };
    std::string text;
    // A page that was never shown is left out, together with its sub-page or tab count, and the
    // text is empty when neither was shown.
    if (r.monstersShown > 0) {
        text += "monsters (" + std::to_string(r.monstersShown) + " shown, last " + number(r.lastMonsterNumber) +
                " with " + std::to_string(r.lastMonsterHp) + " hit points; sub-page turned " +
                std::to_string(r.subPageTurns) + " time(s))";
    }
    if (r.effectsShown > 0) {
        if (!text.empty())
            text += ", ";
        text += "fragment effects (" + std::to_string(r.effectsShown) + " shown, last " +
                number(r.lastEffectNumber) + " of type " + std::to_string(r.lastEffectType) + "; tab changed " +
                std::to_string(r.tabChanges) + " time(s), last to " + std::to_string(r.lastTab) + ")";
    }
    return text;
}

void noteScreenOpened(int32_t which, int32_t figure) {
    if (which < 0 || which >= kScreenCount)
        return;
    MainMenuScreenRecord& record = g_screens[size_t(which)];
    // The count is tested before it goes up, so the figure comes from the first opening and later
    // openings only add to the count.
    if (record.opened++ == 0)
        record.figure = figure;
}

void noteScreenClosed(int32_t which) {
    // A number outside the screens is ignored, as in the other notes, so it cannot write past the
    // array.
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
    // Stands in for an unknown screen; being static, it stays valid after the call, as the
    // returned reference requires.
    static const MainMenuScreenRecord none;
    return which >= 0 && which < kScreenCount ? g_screens[size_t(which)] : none;
}

std::string describeScreens() {
    // Both tables are indexed by screen number, so their order must match the numbers that callers
    // pass to the notes. A null figure name means that the screen's figure is not printed.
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
        // The parts are joined by commas only where one precedes: a figure of 12, three uses and
        // one refusal on the item screen give "items (12 held, 3 used, 1 refused)".
        if (record.uses > 0)
            figures += (figures.empty() ? "" : ", ") + std::to_string(record.uses) + " used";
        if (record.refusals > 0)
            figures += (figures.empty() ? "" : ", ") + std::to_string(record.refusals) + " refused";
        if (!figures.empty())
            text += " (" + figures + ")";
        // Only screens that were opened count here. One opened twice and closed once makes the
        // whole line end in "opened, not all closed".
        allClosed = allClosed && record.closed >= record.opened;
    }
    // Nothing was opened, so the text stays empty instead of carrying an ending without any
    // screen.
    if (text.empty())
        return text;
    return text + (allClosed ? " opened and closed" : " opened, not all closed");
}

} // namespace MainMenuRunLog
