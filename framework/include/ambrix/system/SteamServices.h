// Process-level store-client services: start and end of the client, the per-frame callback run
// with the achievements tick, and the process's one achievements bridge.
#pragma once

class CSteamAchievements;

using StatsReadyHandler = void (*)();

// Starts the client (main thread, before the framework). False when it is not available; every
// other call stays safe then.
bool steamInit();
// Creates the achievements bridge (game thread, framework start-up).
void steamSetup();
// First step of every frame: delivers the client's notices, ticks the bridge and calls the
// stats-ready handler in the frame the tick answers true.
void steamRunCallbacks();
// Ends the client and destroys the bridge (main thread, after the game thread has ended).
void steamShutdown();

// The bridge, or null before steamSetup and after steamShutdown.
CSteamAchievements* getSteamAchievements();
// Sets the function called when the statistics may be read again; null disables it.
void setStatsReadyHandler(StatsReadyHandler handler);
