// The game's save sections as a whole: registering every section class with the save-data
// manager's tables, the new-game reset of every section in its fixed order, and the start of a new
// play-through.
#pragma once

// Installs the creators of all game and system sections.
void registerGameSaveSections();
// Removes every creator (tests that stand probes in for the sections).
void unregisterGameSaveSections();

// The party reset needs the party data tables; until the application's loading has finished the
// party state is left as it is.
void setGameDataLoaded(bool loaded);
bool isGameDataLoaded();

// The new-game reset of every section; resetPlayTime false keeps the play time (a new
// play-through from clear data).
void resetGameSections(bool resetPlayTime);
// Party slot 0 joins the squad; the calendar starts at day 0 with clear weather.
void startNewGame();
// The lists of the sections that hold them.
void releaseGameSectionLists();
