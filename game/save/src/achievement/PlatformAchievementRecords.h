// The platform achievements' state that PlatformAchievement.cpp keeps: the unlock marks, the
// suppression and synced flags and the store's achievement service. Private to the save library:
// the achievements work on it, and the tests' reader and binding (tests/support/save) use it.
#pragma once

#include <array>
#include <cstdint>

#include "save/achievement/PlatformAchievement.h"

class CSteamAchievements;

namespace PlatformAchievement::records {

extern std::array<uint8_t, kAchievementCount> g_marks;
extern bool g_isSuppressed;
extern bool g_isSynced;
extern CSteamAchievements* g_service;

} // namespace PlatformAchievement::records
