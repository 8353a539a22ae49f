// Requests for the file screen through the installed requester.
#include "save/saveload/SaveScreenRequest.h"

#include "save/saveload/SaveFiles.h"
#include "save/saveload/SaveRequestFlags.h"

namespace {

// Passes save and load requests to an installed requester and reports their end through the shared
// request flags.
SaveScreenRequester g_requester = nullptr;

bool request(GameModeManager* manager, const SaveScreenRequest& screen) {
    return g_requester != nullptr && manager != nullptr && g_requester(*manager, screen);
}

} // namespace

void setSaveScreenRequester(SaveScreenRequester requester) { g_requester = requester; }

int startGameSave(const SaveFileObject& files, bool withLoadingIcon, GameModeManager* manager) {
    SaveRequestFlags& flags = saveRequestFlags();
    // Cleared before the request, because the requester may already set an outcome before it
    // returns.
    flags.saveWritten = 0;
    flags.saveCancelled = 0;
    // With no requester, no manager or a refusal, nothing else would end the request, so it counts
    // as cancelled at once; the return value is 0 either way.
    if (!request(manager, {true, withLoadingIcon, files.game}))
        flags.saveCancelled = 1;
    return 0;
}

int startGameLoad(const SaveFileObject& files, GameModeManager* manager) {
    SaveRequestFlags& flags = saveRequestFlags();
    flags.gameFileRead = 0;
    flags.loadCancelled = 0;
    if (!request(manager, {false, false, files.game}))
        flags.loadCancelled = 1;
    return 0;
}
