// Store-client services and the achievements bridge: the stats-ready countdown over frames, the
// retry while no request succeeds, the null service, and the local store end to end.
#include "ambrix/system/SteamAchievements.h"
#include "ambrix/system/SteamServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../platform/TempFolder.h"
#include "platform/system/Environment.h"
#include "platform/store/Steam.h"

namespace {

class FakeUser : public platform::ISteamUser {
public:
    bool BLoggedOn() override {
        ++loggedOnQueries;
        return loggedOn;
    }
    bool loggedOn = true;
    int loggedOnQueries = 0;
};

class FakeUtils : public platform::ISteamUtils {
public:
    uint32_t GetAppID() override { return appId; }
    uint32_t appId = 0xFF123456u;
};

class FakeStats : public platform::ISteamUserStats {
public:
    bool RequestCurrentStats() override {
        ++requests;
        return requestSucceeds;
    }
    bool SetAchievement(const char* name) override {
        set.emplace_back(name);
        return true;
    }
    bool ClearAchievement(const char* name) override {
        cleared.emplace_back(name);
        return true;
    }
    bool StoreStats() override { return ++stores, storeSucceeds; }
    bool GetAchievement(const char* name, bool* achieved) override {
        if (std::strcmp(name, "KNOWN") != 0)
            return false;
        *achieved = true;
        return true;
    }
    uint32_t GetNumAchievements() override { return 3; }
    const char* GetAchievementName(uint32_t index) override { return index == 0 ? "KNOWN" : nullptr; }
    const char* GetAchievementDisplayAttribute(const char*, const char* key) override {
        ++attributeQueries;
        return std::strcmp(key, "name") == 0 ? "A rather long display name" : "Desc \xC3\xA9";
    }
    bool requestSucceeds = true;
    bool storeSucceeds = true;
    int requests = 0;
    int stores = 0;
    int attributeQueries = 0;
    std::vector<std::string> set, cleared;
};

std::vector<int> g_readyFrames;
int g_frame = 0;
void onStatsReady() { g_readyFrames.push_back(g_frame); }

class SteamTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_readyFrames.clear();
        g_frame = 0;
        setStatsReadyHandler(onStatsReady);
    }
    void TearDown() override {
        steamShutdown();
        setStatsReadyHandler(nullptr);
    }
    void startWithFakes() {
        platform::installSteamInterfaces(&m_user, &m_utils, &m_stats);
        steamSetup();
        ASSERT_NE(getSteamAchievements(), nullptr);
    }
    // Runs frames up to and including `last`; `beforeFrame` runs ahead of a frame's callbacks.
    template <class Hook>
    void runFramesTo(int last, Hook beforeFrame) {
        while (g_frame < last) {
            ++g_frame;
            beforeFrame(g_frame);
            steamRunCallbacks();
        }
    }
    void runFramesTo(int last) {
        runFramesTo(last, [](int) {});
    }

    FakeUser m_user;
    FakeUtils m_utils;
    FakeStats m_stats;
};

TEST_F(SteamTest, StatsReadyRunsInTheSixtiethFrameAfterASuccessfulRequest) {
    startWithFakes();
    EXPECT_EQ(getSteamAchievements()->gameId(), 0x123456u);
    runFramesTo(200);
    EXPECT_EQ(g_readyFrames, (std::vector<int>{60}));
    EXPECT_EQ(m_stats.requests, 1);
}

TEST_F(SteamTest, SetAchievementAndStoredNoticesStartTheCountdownAgain) {
    startWithFakes();
    CSteamAchievements* achievements = getSteamAchievements();
    runFramesTo(400, [&](int frame) {
        if (frame == 100) {
            EXPECT_TRUE(achievements->setAchievement("KNOWN")); // new request in frame 101
        }
        if (frame == 130)
            platform::postSteamCallback(platform::UserStatsStored_t{});
        if (frame == 300)
            platform::postSteamCallback(platform::UserAchievementStored_t{});
    });
    // 101 + 59 = 160 is overtaken by the notice of frame 130: 130 + 59 = 189.
    EXPECT_EQ(g_readyFrames, (std::vector<int>{60, 189, 359}));
    EXPECT_EQ(m_stats.requests, 2);
    EXPECT_EQ(m_stats.set, (std::vector<std::string>{"KNOWN"}));
    EXPECT_EQ(m_stats.stores, 1);
}

TEST_F(SteamTest, WithoutASuccessfulRequestOnlyStoredNoticesCount) {
    const struct {
        const char* name;
        bool loggedOn;
        bool requestSucceeds;
    } cases[] = {{"user not logged on", false, true}, {"request refused", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        m_user = FakeUser();
        m_stats = FakeStats();
        m_user.loggedOn = c.loggedOn;
        m_stats.requestSucceeds = c.requestSucceeds;
        startWithFakes();
        runFramesTo(150);
        EXPECT_TRUE(g_readyFrames.empty());
        // A request is attempted in every frame.
        EXPECT_EQ(m_user.loggedOnQueries, 150);
        EXPECT_EQ(m_stats.requests, c.loggedOn ? 150 : 0);
        EXPECT_EQ(getSteamAchievements()->requested(), 0);
        runFramesTo(300, [](int frame) {
            if (frame == 200)
                platform::postSteamCallback(platform::UserStatsStored_t{});
        });
        EXPECT_EQ(g_readyFrames, (std::vector<int>{259}));
        steamShutdown();
    }
}

TEST_F(SteamTest, DisplayTextsAreCutToTheCallersBuffers) {
    startWithFakes();
    CSteamAchievements* achievements = getSteamAchievements();
    char name[8];
    char description[7];
    std::memset(description, 'x', sizeof description);
    achievements->getDisplayAttributes("KNOWN", name, sizeof name, description, sizeof description);
    EXPECT_STREQ(name, "A rathe");
    // "Desc " plus a two-byte character does not fit in six: the character is left out whole.
    EXPECT_STREQ(description, "Desc ");
    achievements->getDisplayAttributes("KNOWN", nullptr, 0, nullptr, 0);
    EXPECT_EQ(m_stats.attributeQueries, 4);
    EXPECT_TRUE(achievements->isAchieved("KNOWN"));
    EXPECT_FALSE(achievements->isAchieved("UNKNOWN"));
    EXPECT_TRUE(achievements->clearAchievement("KNOWN"));
    EXPECT_EQ(m_stats.cleared, (std::vector<std::string>{"KNOWN"}));
    m_stats.storeSucceeds = false;
    EXPECT_FALSE(achievements->setAchievement("KNOWN"));
    EXPECT_EQ(achievements->requested(), 0);
}

TEST_F(SteamTest, NullServiceIsToleratedEverywhere) {
    const std::string saved = platform::GetEnvironmentVariableA(platform::kSteamServiceVariable);
    platform::SetEnvironmentVariableA(platform::kSteamServiceVariable, "off");
    const bool started = steamInit();
    platform::SetEnvironmentVariableA(platform::kSteamServiceVariable,
                                      saved.empty() ? nullptr : saved.c_str());
    EXPECT_FALSE(started);
    EXPECT_EQ(getSteamAchievements(), nullptr);
    steamSetup();
    CSteamAchievements* achievements = getSteamAchievements();
    ASSERT_NE(achievements, nullptr);
    runFramesTo(120);
    EXPECT_TRUE(g_readyFrames.empty());
    EXPECT_FALSE(achievements->requestStats());
    EXPECT_FALSE(achievements->setAchievement("KNOWN"));
    EXPECT_FALSE(achievements->clearAchievement("KNOWN"));
    EXPECT_FALSE(achievements->isAchieved("KNOWN"));
    EXPECT_EQ(achievements->getNumAchievements(), 0u);
    EXPECT_EQ(achievements->getAchievementName(0), nullptr);
    char name[4] = "abc";
    achievements->getDisplayAttributes("KNOWN", name, sizeof name, nullptr, 0);
    EXPECT_STREQ(name, "abc");
    EXPECT_EQ(achievements->gameId(), 0u);
    steamShutdown();
    EXPECT_EQ(getSteamAchievements(), nullptr);
    steamRunCallbacks();
}

TEST_F(SteamTest, LocalStoreServesTheBridgeEndToEnd) {
    nerith_test::TempFolder folder;
    const std::string file = folder.file("achievements.txt");
    ASSERT_TRUE(platform::SteamAPI_InitService(platform::SteamServiceKind::Local, file));
    steamSetup();
    CSteamAchievements* achievements = getSteamAchievements();
    ASSERT_NE(achievements, nullptr);
    EXPECT_EQ(achievements->gameId(), platform::kLocalAppId);
    runFramesTo(70, [&](int frame) {
        if (frame == 5) {
            EXPECT_TRUE(achievements->setAchievement("FIRST_STEP"));
        }
    });
    // Request in frame 1; the achievement is set ahead of frame 5's callbacks, which deliver the
    // store's notices, and that frame's tick sends a fresh request: 5 + 59 = 64.
    EXPECT_EQ(g_readyFrames, (std::vector<int>{64}));
    EXPECT_TRUE(achievements->isAchieved("FIRST_STEP"));
    ASSERT_EQ(achievements->getNumAchievements(), 1u);
    EXPECT_STREQ(achievements->getAchievementName(0), "FIRST_STEP");
    EXPECT_EQ(nerith_test::readWholeFile(file), "FIRST_STEP\t1\t\t\n");
}

} // namespace
