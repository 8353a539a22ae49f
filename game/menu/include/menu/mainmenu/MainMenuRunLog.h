// What the run reports of the first main menu opened: the frame it opened and the page it opened
// on, what its top menu offered (when it showed one), and the frame it closed; and, over every
// opening, which of its screens (status, items, missions, fragments, growth, library) were opened
// and closed again, with the figure each showed first (items held, missions new, fragments owned,
// growth points of the member shown).
// Of the library's monster and fragment-effect pages: the entries they showed, the last one with
// its figures, the monster page's sub-page turns and the fragment-effect page's tab changes.
// Plain storage, so it outlives the menu.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct MainMenuRunRecord {
    bool opened = false;
    int32_t openedFrame = -1;
    int32_t page = -1;
    // The top menu's items and how many of them were released; -1 when it did not show.
    int32_t items = -1;
    int32_t released = -1;
    // How many of them could be decided there (the save item is not on a dungeon map).
    int32_t decidable = -1;
    int32_t closedFrame = -1;
    int32_t openings = 0;
};

// The last confirmation on the growth screen: whose levels were written and what they gave.
struct MainMenuGrowthRecord {
    int32_t confirmations = 0;
    int32_t slot = -1;
    int32_t level = -1;
    int32_t pointsLeft = -1;
};

struct MainMenuScreenRecord {
    int32_t opened = 0;
    int32_t closed = 0;
    // The figure noted at the first opening; -1 when the screen has none.
    int32_t figure = -1;
    // Things used there (items used on the party), and uses refused (nobody would profit).
    int32_t uses = 0;
    int32_t refusals = 0;
};

namespace MainMenuRunLog {

// The first opening is kept; later ones are only counted.
void noteOpened(int32_t page);
void noteTopMenu(int32_t items, int32_t released, int32_t decidable);
void noteClosed();
const MainMenuRunRecord& first();
void reset();

enum Screen : int32_t {
    kScreenStatus,
    kScreenItems,
    kScreenMissions,
    kScreenFragments,
    kScreenGrowth,
    kScreenLibrary,
    kScreenCount
};
void noteScreenOpened(int32_t screen, int32_t figure = -1);
void noteScreenClosed(int32_t screen);
void noteScreenUse(int32_t screen);
void noteScreenRefusal(int32_t screen);
const MainMenuScreenRecord& screen(int32_t screen);
// "status, items (K held[, U used][, R refused]), missions (M new), fragments (F owned), growth
// (P points), library opened and closed" for the screens opened so far, in that order; "opened,
// not all closed" when one is still open; empty when none was opened.
std::string describeScreens();
// A confirmed allotment of the growth screen; every one is counted, the last is kept.
void noteGrowthConfirmed(int32_t slot, int32_t level, int32_t pointsLeft);
const MainMenuGrowthRecord& growth();

// The library pages: a monster shown (its list number and the hit points shown), a sub-page turn,
// a fragment effect shown (its list number and type), a tab change of the effect page.
void noteMonsterShown(int32_t number, int32_t hp);
void noteMonsterSubPageTurn();
void noteFragmentEffectShown(int32_t number, int32_t type);
void noteFragmentEffectTab(int32_t tab);
// "monsters (N shown, last #NNN with H hit points; sub-page turned T time(s)), fragment effects
// (N shown, last #NNN of type Y; tab changed C time(s), last to B)" for the pages that showed an
// entry; empty when neither did.
std::string describeLibraryPages();

} // namespace MainMenuRunLog
