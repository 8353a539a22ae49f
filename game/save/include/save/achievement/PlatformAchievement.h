// The game's bridge to the store's 47 achievements. The game unlocks positions 1 to 46; the bridge
// sends each at most once until its marks are cleared (a game load, or the title handing over to
// the field), maps position n to the store's achievement at index n - 1 and has the framework's
// store service set it and store the statistics. The 47th (index 46) is the complete-all
// achievement: sync sets it once the store reports exactly 46 of the 47 achieved. The API names
// are not kept here; the store is asked for the name at each index.
//
// Process-wide state, no lock: initialize runs on the loading thread before the game thread uses
// the bridge; everything else runs on the game thread.
#pragma once

#include <cstdint>

class CSteamAchievements;

namespace PlatformAchievement {

inline constexpr int32_t kAchievementCount = 47;
// Positions the game unlocks: 1 to kLastUnlockPosition.
inline constexpr int32_t kLastUnlockPosition = 46;
// Store index of the complete-all achievement.
inline constexpr int32_t kCompleteAllIndex = 46;

// Binds the framework's store service, registers sync as its stats-ready handler, lifts the
// suppression and runs sync once. Does nothing while the framework is quitting.
void initialize();
// Unregisters the handler and forgets the service (which the framework owns and destroys).
void finalize();
// Sends position 1..46 unless suppressed or already marked since the last reset.
void unlock(int32_t position);
// Sets the store's achievement at index n - 1, or the complete-all one for n = 0.
void set(int32_t n);
bool isMarked(int32_t position);
// The store's API name at index; null without a service or statistics.
const char* getApiName(int32_t index);
// The complete-all rule; the stats-ready handler.
void sync();
// Clears all marks.
void reset();
void setSuppressed(bool suppressed);
bool isSuppressed();
bool isSynced();
// Binds a service directly (null: none) with every other state back to program start; for tests
// and tools that run without the framework.
void bindServiceForTest(CSteamAchievements* service);

} // namespace PlatformAchievement
