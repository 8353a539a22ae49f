// Starting the file screen (the game mode STDSAVELOAD) for a save or a load. The save library
// lies below the game-mode library, so the mode is requested through a requester that the game's
// mode code installs; without one (or without a game-mode manager) the request is abandoned at
// once, and the poll reports it, rather than waiting for a screen that never comes.
#pragma once

class ByteBuffer;
class GameModeManager;
struct SaveFileObject;

struct SaveScreenRequest {
    bool save = false; // false: load
    // Add the screen on the top layer with the loading icon (the clear-save path) rather than
    // push it on the main layer.
    bool topLayerWithLoadingIcon = false;
    ByteBuffer* gameBuffer = nullptr;
};

// Requests the screen on the manager; false when it cannot be requested.
using SaveScreenRequester = bool (*)(GameModeManager& manager, const SaveScreenRequest& request);
void setSaveScreenRequester(SaveScreenRequester requester);

// Clear the flags of their kind, then request the screen; an unrequestable screen raises the
// cancelled flag of its kind. Answer 0.
int startGameSave(const SaveFileObject& files, bool withLoadingIcon, GameModeManager* manager);
int startGameLoad(const SaveFileObject& files, GameModeManager* manager);
