// Resuming a game the save-data manager has just restored. A game saved at a save point resumes
// on the field where it was saved; a game saved after the ending (the clear data) starts a new
// play-through that keeps what the player learned: the knowledge of monsters, items and field maps
// and the library's episode, fragment-effect, word and help marks.
#pragma once

class GameModeManager;
class SaveDataManager;

// Replaces layer 0 of the manager by the resumed game: shows the loading screen, turns clear data
// into a new play-through, starts the event the event check finds for a loaded save and requests
// the field. A game that cannot put the player anywhere is said on standard error and brings back
// the title instead of an empty field.
void continueGame(GameModeManager& manager);

// continueGame on the save-data manager's game-mode manager (the current one when it has none).
void startLoadedGame(SaveDataManager& saveData);
