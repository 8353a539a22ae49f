// The store achievement bridge against the platform layer's local achievements store: positions
// map to indices, each is sent once between resets, suppression drops unlocks, and the
// complete-all rule runs on the framework's stats-ready report.
#include "save/achievement/PlatformAchievement.h"

#include <gtest/gtest.h>

#include <string>

#include "TempFolder.h"
#include "ambrix/system/SteamAchievements.h"
#include "ambrix/system/SteamServices.h"
#include "platform/store/Steam.h"

namespace {

// The store's API name of index i.
std::string apiName(int i) {
    return "ACH_" + std::to_string(i);
}

class PlatformAchievementTest : public ::testing::Test {
protected:
    // A local store of 47 achievements, the first `achieved` of them already achieved, and the
    // bridge initialised over it with the store's statistics read (one stats-ready report).
    void start(int achieved) {
        std::string text;
        for (int i = 0; i < PlatformAchievement::kAchievementCount; ++i)
            text += apiName(i) + "\t" + (i < achieved ? "1" : "0") + "\tname\tdesc\n";
        nerith_test::writeWholeFile(m_file, text);
        ASSERT_TRUE(platform::SteamAPI_InitService(platform::SteamServiceKind::Local, m_file));
        steamSetup();
        PlatformAchievement::bindServiceForTest(nullptr);
        PlatformAchievement::initialize();
        runFrames(60);
    }
    void TearDown() override {
        PlatformAchievement::finalize();
        PlatformAchievement::bindServiceForTest(nullptr);
        steamShutdown();
    }
    // Runs frames of the framework's store step (the stats-ready report calls sync).
    void runFrames(int count) {
        for (int i = 0; i < count; ++i)
            steamRunCallbacks();
    }
    bool achieved(int index) { return getSteamAchievements()->isAchieved(apiName(index).c_str()); }
    std::string storedLine(int index) {
        const std::string text = nerith_test::readWholeFile(m_file);
        const size_t at = text.find(apiName(index) + "\t");
        return at == std::string::npos ? "" : text.substr(at, text.find('\n', at) - at);
    }

    nerith_test::TempFolder m_folder;
    std::string m_file = m_folder.file("achievements.txt");
};

TEST_F(PlatformAchievementTest, PositionSetsTheIndexBelowItOncePerReset) {
    start(0);
    EXPECT_FALSE(PlatformAchievement::isSynced());
    PlatformAchievement::unlock(5);
    EXPECT_TRUE(PlatformAchievement::isMarked(5));
    EXPECT_TRUE(achieved(4));
    EXPECT_EQ(storedLine(4), "ACH_4\t1\tname\tdesc");
    EXPECT_FALSE(achieved(5));

    // A second unlock before a reset sends nothing: clear the store's flag and look again.
    getSteamAchievements()->clearAchievement(apiName(4).c_str());
    PlatformAchievement::unlock(5);
    EXPECT_FALSE(achieved(4));
    // After a game load (reset) the position can be sent once more.
    PlatformAchievement::reset();
    EXPECT_FALSE(PlatformAchievement::isMarked(5));
    PlatformAchievement::unlock(5);
    EXPECT_TRUE(achieved(4));
}

TEST_F(PlatformAchievementTest, SuppressedAndOutOfRangeUnlocksAreDropped) {
    start(0);
    PlatformAchievement::setSuppressed(true);
    PlatformAchievement::unlock(5);
    EXPECT_FALSE(PlatformAchievement::isMarked(5));
    EXPECT_FALSE(achieved(4));
    PlatformAchievement::setSuppressed(false);
    for (int position : {0, 47, -1, 100})
        PlatformAchievement::unlock(position);
    for (int index = 0; index < PlatformAchievement::kAchievementCount; ++index)
        EXPECT_FALSE(achieved(index)) << index;
    EXPECT_FALSE(PlatformAchievement::isMarked(0));
    EXPECT_FALSE(PlatformAchievement::isMarked(47));
    // Zero names the complete-all achievement directly.
    PlatformAchievement::set(0);
    EXPECT_TRUE(achieved(PlatformAchievement::kCompleteAllIndex));
}

TEST_F(PlatformAchievementTest, FortySixAchievedSetsTheCompleteAllAtTheFirstReadyReport) {
    start(46);
    EXPECT_TRUE(achieved(46));
    EXPECT_TRUE(PlatformAchievement::isSynced());
}

TEST_F(PlatformAchievementTest, FortyFiveAchievedWaitsForTheNextUnlockAndReport) {
    start(45);
    EXPECT_FALSE(PlatformAchievement::isSynced());
    EXPECT_FALSE(achieved(46));
    // Index 45 is the 46th; its set makes the service read the statistics again.
    PlatformAchievement::unlock(46);
    EXPECT_TRUE(achieved(45));
    EXPECT_FALSE(achieved(46));
    runFrames(60);
    EXPECT_TRUE(achieved(46));
    EXPECT_TRUE(PlatformAchievement::isSynced());
}

TEST(PlatformAchievementNoServiceTest, WithoutAServiceNothingIsSetOrNamed) {
    PlatformAchievement::bindServiceForTest(nullptr);
    PlatformAchievement::unlock(3);
    EXPECT_TRUE(PlatformAchievement::isMarked(3));
    EXPECT_EQ(PlatformAchievement::getApiName(0), nullptr);
    PlatformAchievement::sync();
    EXPECT_FALSE(PlatformAchievement::isSynced());
    PlatformAchievement::bindServiceForTest(nullptr);
}

} // namespace
