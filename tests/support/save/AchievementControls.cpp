// The platform achievements' reader and binding that only tests call: whether the last sync
// completed, and a fake store service bound in place of the framework's, with the marks, the
// suppression and the synced flag cleared.
#include "PlatformAchievementRecords.h"

namespace PlatformAchievement {

bool isSynced() {
    return records::g_isSynced;
}

void bindServiceForTest(CSteamAchievements* service) {
    records::g_marks.fill(0);
    records::g_isSuppressed = false;
    records::g_isSynced = false;
    records::g_service = service;
}

} // namespace PlatformAchievement
