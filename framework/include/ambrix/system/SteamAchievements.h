// Bridge between the game's achievement code and the store client's user statistics: requests
// the statistics, sets, clears and reads achievements, and counts down to the moment the game may
// read them again after the client has confirmed a request or a store.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/store/Steam.h"

class CSteamAchievements {
public:
    // Frames from a successful request or a stored notice to the stats-ready moment.
    static constexpr int32_t kStatsReadyFrames = 60;

    CSteamAchievements();
    ~CSteamAchievements();
    CSteamAchievements(const CSteamAchievements&) = delete;
    CSteamAchievements& operator=(const CSteamAchievements&) = delete;

    // Once per frame: sends a statistics request when none is outstanding and counts down; true
    // in the frame the countdown reaches zero.
    bool tick();
    bool requestStats();
    bool setAchievement(const char* apiName);
    bool clearAchievement(const char* apiName);
    bool isAchieved(const char* apiName);
    uint32_t getNumAchievements();
    const char* getAchievementName(uint32_t index);
    // Copies the display name and description into the buffers given (null buffers are skipped),
    // cut to fit and always terminated when the size is not zero.
    void getDisplayAttributes(const char* apiName, char* displayName, size_t displayNameSize,
                              char* description, size_t descriptionSize);

    uint64_t gameId() const { return m_gameId; }
    int32_t requested() const { return m_requested; }
    int32_t countdown() const { return m_countdown; }

private:
    void onUserStatsReceived(platform::UserStatsReceived_t* data);
    void onUserStatsStored(platform::UserStatsStored_t* data);
    void onAchievementStored(platform::UserAchievementStored_t* data);

    platform::SteamCallback<CSteamAchievements, platform::UserStatsReceived_t> m_statsReceived;
    platform::SteamCallback<CSteamAchievements, platform::UserStatsStored_t> m_statsStored;
    platform::SteamCallback<CSteamAchievements, platform::UserAchievementStored_t>
        m_achievementStored;
    uint64_t m_gameId = 0;
    platform::ISteamUser* m_user = nullptr;
    platform::ISteamUserStats* m_userStats = nullptr;
    int32_t m_requested = 0;
    int32_t m_countdown = 0;
};
