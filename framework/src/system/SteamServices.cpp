// The process's store-client services and its one achievements bridge.
#include "ambrix/system/SteamServices.h"

#include <atomic>
#include <new>

#include "ambrix/system/SteamAchievements.h"
#include "platform/store/Steam.h"

namespace {

std::atomic<CSteamAchievements*> g_achievements{nullptr};
std::atomic<StatsReadyHandler> g_statsReadyHandler{nullptr};

} // namespace

bool steamInit() { return platform::SteamAPI_Init(); }

void steamSetup() {
    if (g_achievements.load())
        return;
    // Without the client the bridge still exists: every operation then answers false.
    g_achievements.store(new (std::nothrow) CSteamAchievements);
}

void steamRunCallbacks() {
    platform::SteamAPI_RunCallbacks();
    CSteamAchievements* achievements = g_achievements.load();
    if (achievements && achievements->tick())
        if (StatsReadyHandler handler = g_statsReadyHandler.load())
            handler();
}

void steamShutdown() {
    platform::SteamAPI_Shutdown();
    delete g_achievements.exchange(nullptr);
}

CSteamAchievements* getSteamAchievements() { return g_achievements.load(); }

void setStatsReadyHandler(StatsReadyHandler handler) { g_statsReadyHandler.store(handler); }
