// Store-client stand-ins: notice delivery to registrations, the local achievements store's round
// trip through its file, and the null service.
#include "platform/store/Steam.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../TempFolder.h"

namespace {

using nerith_test::readWholeFile;
using nerith_test::TempFolder;
using nerith_test::writeWholeFile;

// Records the notices it receives, by kind.
struct Recorder {
    // Entries are in order of arrival, so comparing the whole list checks kinds, values and order
    // at once.
    std::vector<std::string> seen;
    void onReceived(platform::UserStatsReceived_t* data) {
        seen.push_back("received " + std::to_string(data->gameId));
    }
    void onStored(platform::UserStatsStored_t* data) {
        seen.push_back("stored " + std::to_string(data->result));
    }
    void onAchievement(platform::UserAchievementStored_t* data) {
        seen.push_back(std::string("achievement ") + data->achievementName);
    }
};

// Registers one callback per kind of notice, all leading to one recorder, but starts no service;
// each test chooses its own. The order of the members matters: the file path is built from the
// folder, and the callbacks are given the recorder's address, so both must come after what they
// use.
class SteamStoreTest : public ::testing::Test {
protected:
    SteamStoreTest()
        : m_received(&m_recorder, &Recorder::onReceived),
          m_stored(&m_recorder, &Recorder::onStored),
          m_achievement(&m_recorder, &Recorder::onAchievement) {
        platform::SteamAPI_RegisterCallback(&m_received, platform::kUserStatsReceivedId);
        platform::SteamAPI_RegisterCallback(&m_stored, platform::kUserStatsStoredId);
        platform::SteamAPI_RegisterCallback(&m_achievement, platform::kUserAchievementStoredId);
    }
    // Runs before the members are destroyed, so the service is down while the recorder and
    // callbacks still exist.
    ~SteamStoreTest() override { platform::SteamAPI_Shutdown(); }

    // Notices wait in a queue until SteamAPI_RunCallbacks. Clearing first makes the result this
    // run's notices alone, so an empty list means that nothing was delivered.
    std::vector<std::string> deliver() {
        m_recorder.seen.clear();
        platform::SteamAPI_RunCallbacks();
        return m_recorder.seen;
    }

    TempFolder m_folder;
    std::string m_file = m_folder.file("saves/achievements.txt");
    Recorder m_recorder;
    platform::SteamCallback<Recorder, platform::UserStatsReceived_t> m_received;
    platform::SteamCallback<Recorder, platform::UserStatsStored_t> m_stored;
    platform::SteamCallback<Recorder, platform::UserAchievementStored_t> m_achievement;
};

TEST_F(SteamStoreTest, AchievementsSurviveTheRoundTripThroughTheFile) {
    ASSERT_TRUE(platform::SteamAPI_InitService(platform::SteamServiceKind::Local, m_file));
    ASSERT_NE(platform::SteamUser(), nullptr);
    EXPECT_TRUE(platform::SteamUser()->BLoggedOn());
    EXPECT_EQ(platform::SteamUtils()->GetAppID(), platform::kLocalAppId);
    platform::ISteamUserStats* stats = platform::SteamUserStats();
    ASSERT_NE(stats, nullptr);

    // Nothing can be read or changed before the statistics have been requested.
    EXPECT_FALSE(stats->SetAchievement("FIRST_STEP"));
    EXPECT_FALSE(stats->StoreStats());
    ASSERT_TRUE(stats->RequestCurrentStats());
    EXPECT_EQ(deliver(), (std::vector<std::string>{"received 1"}));

    EXPECT_TRUE(stats->SetAchievement("FIRST_STEP"));
    EXPECT_TRUE(stats->SetAchievement("SECOND_STEP"));
    // Clearing keeps the entry as not achieved, which the file below shows as 0. Setting a new
    // name adds an entry, but clearing an unknown one is refused and adds nothing.
    EXPECT_TRUE(stats->ClearAchievement("SECOND_STEP"));
    EXPECT_FALSE(stats->ClearAchievement("NEVER_SEEN"));
    ASSERT_TRUE(stats->StoreStats());
    // The result of the store comes first, then the achievements; SECOND_STEP is stored but not
    // announced, since it is not achieved.
    EXPECT_EQ(deliver(), (std::vector<std::string>{"stored 1", "achievement FIRST_STEP"}));
    // Only newly stored achievements are announced.
    ASSERT_TRUE(stats->StoreStats());
    EXPECT_EQ(deliver(), (std::vector<std::string>{"stored 1"}));
    // One line per achievement: name, 1 or 0, display name and description, parted by tabs. The
    // last two are empty because setting an achievement gives it no texts.
    EXPECT_EQ(readWholeFile(m_file), "FIRST_STEP\t1\t\t\nSECOND_STEP\t0\t\t\n");

    // A new run reads them back.
    ASSERT_TRUE(platform::SteamAPI_InitService(platform::SteamServiceKind::Local, m_file));
    // Fetched anew after the second start; the pointer from the first start is not used again.
    stats = platform::SteamUserStats();
    ASSERT_TRUE(stats->RequestCurrentStats());
    bool achieved = false;
    EXPECT_TRUE(stats->GetAchievement("FIRST_STEP", &achieved));
    EXPECT_TRUE(achieved);
    // The return value says whether the name is known, and the flag whether it is achieved:
    // SECOND_STEP gives true with false in the flag, NEVER_SEEN gives false.
    EXPECT_TRUE(stats->GetAchievement("SECOND_STEP", &achieved));
    EXPECT_FALSE(achieved);
    EXPECT_FALSE(stats->GetAchievement("NEVER_SEEN", &achieved));
    EXPECT_EQ(stats->GetNumAchievements(), 2u);
    // Indexes follow the order of the lines in the file, and one past the last gives null.
    EXPECT_STREQ(stats->GetAchievementName(1), "SECOND_STEP");
    EXPECT_EQ(stats->GetAchievementName(2), nullptr);
}

TEST_F(SteamStoreTest, StoreFileTextsAreReadAndCut) {
    std::filesystem::create_directories(m_folder.path() / "saves");
    const std::string longText(2000, 'd');
    writeWholeFile(m_file, "BOSS\t0\tBoss Slayer\tDefeat the boss\r\n\n\tnameless\n" +
                               std::string(300, 'N') + "\t1\t" + longText + "\t" + longText +
                               "\nBOSS\t1\tduplicate\t\n");
    platform::LocalAchievementStore store(m_file);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(store.RequestCurrentStats());
    // The lines not in the written form are named: the first of them and how many more.
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("nerith: the achievements file " + m_file + " is damaged: line 3 (and 1 more) is not"),
              std::string::npos)
        << said;
    ASSERT_EQ(store.GetNumAchievements(), 2u);
    EXPECT_STREQ(store.GetAchievementDisplayAttribute("BOSS", "name"), "Boss Slayer");
    // The carriage return at the end of the line is not part of the description.
    EXPECT_STREQ(store.GetAchievementDisplayAttribute("BOSS", "desc"), "Defeat the boss");
    EXPECT_STREQ(store.GetAchievementDisplayAttribute("BOSS", "icon"), "");
    EXPECT_STREQ(store.GetAchievementDisplayAttribute("NEVER_SEEN", "name"), "");
    // Starts as true so that the false below must have been written by the call. It also shows
    // that the first BOSS line counts and not the repeated one, which has 1.
    bool achieved = true;
    EXPECT_TRUE(store.GetAchievement("BOSS", &achieved));
    EXPECT_FALSE(achieved);
    // The cut name is the one the store knows from then on: it is used below to look up the
    // description, itself cut from 2000 characters.
    const std::string cutName(platform::LocalAchievementStore::kMaxNameLength, 'N');
    EXPECT_STREQ(store.GetAchievementName(1), cutName.c_str());
    EXPECT_EQ(std::string(store.GetAchievementDisplayAttribute(cutName.c_str(), "desc")).size(),
              platform::LocalAchievementStore::kMaxTextLength);
    // Names the file could not hold are refused.
    EXPECT_FALSE(store.SetAchievement("TAB\tNAME"));
    // A name that is too long is cut when read from a file but refused when set by a caller. A tab
    // is refused because it parts the fields of a line.
    EXPECT_FALSE(store.SetAchievement(std::string(200, 'x').c_str()));
}

// A store file the backend will not read (a folder, larger than any store it writes) is refused
// and left alone: a later store would otherwise overwrite it.
TEST_F(SteamStoreTest, StoreFilesThatCannotBeReadAreRefusedAndKept) {
    std::filesystem::create_directories(m_folder.path() / "saves");
    // One byte above the limit, the smallest size that must be refused.
    const std::string oversized(platform::LocalAchievementStore::kMaxAchievementStoreBytes + 1, 'x');
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind == 0 ? "folder" : "oversized file");
        // The first turn leaves a folder at this path, where the second has to write a file; with
        // nothing there the call does no harm.
        std::filesystem::remove_all(m_file);
        if (kind == 0)
            std::filesystem::create_directory(m_file);
        else
            writeWholeFile(m_file, oversized);
        platform::LocalAchievementStore store(m_file);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(store.RequestCurrentStats());
        // Asked twice so that the search below can show that the reason is printed for the first
        // refusal alone.
        EXPECT_FALSE(store.RequestCurrentStats());
        const std::string said = testing::internal::GetCapturedStderr();
        const std::string line = "nerith: the achievements file " + m_file + " is not read (";
        EXPECT_NE(said.find(line), std::string::npos) << said;
        EXPECT_EQ(said.find(line, said.find(line) + 1), std::string::npos) << "named once: " << said;
        // Nothing was loaded, so nothing may be stored; for the oversized file the unchanged size
        // confirms that it was not written over.
        EXPECT_FALSE(store.StoreStats());
        if (kind == 1) {
            EXPECT_EQ(std::filesystem::file_size(m_file), oversized.size());
        }
    }
}

TEST_F(SteamStoreTest, NullServiceOffersNothing) {
    // The start itself reports false, and the three interfaces are null, so callers have to check
    // for null before using them.
    EXPECT_FALSE(platform::SteamAPI_InitService(platform::SteamServiceKind::Null));
    EXPECT_EQ(platform::SteamUser(), nullptr);
    EXPECT_EQ(platform::SteamUtils(), nullptr);
    EXPECT_EQ(platform::SteamUserStats(), nullptr);
    EXPECT_TRUE(deliver().empty());
}

TEST_F(SteamStoreTest, NoticesReachOnlyCurrentRegistrationsOncePerRun) {
    // Notices can be posted without a service running, and they arrive in the order posted. The 7
    // does not show because the recorder writes just the result of this kind, 2 for a failure.
    platform::postSteamCallback(platform::UserStatsStored_t{7, platform::kSteamResultFail});
    platform::postSteamCallback(platform::UserStatsReceived_t{3, platform::kSteamResultOk});
    EXPECT_EQ(deliver(), (std::vector<std::string>{"stored 2", "received 3"}));
    // The run before emptied the queue, so a notice is not delivered twice.
    EXPECT_TRUE(deliver().empty());

    platform::SteamAPI_UnregisterCallback(&m_stored);
    EXPECT_FALSE(m_stored.isRegistered());
    platform::postSteamCallback(platform::UserStatsStored_t{});
    EXPECT_TRUE(deliver().empty());

    // Shutting the service down drops what is still queued.
    platform::postSteamCallback(platform::UserStatsReceived_t{});
    // The fixture's destructor shuts down once more after this, so shutting down has to bear being
    // repeated.
    platform::SteamAPI_Shutdown();
    EXPECT_TRUE(deliver().empty());
}

} // namespace
