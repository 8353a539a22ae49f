// The slot description a game save carries and what a save does beside it: the chapter found from
// the story events, the "Info" block built from the running game even after the slot list read
// another file's into the one in-memory copy, the clear save's merge of unlocks into the system
// archive, the volumes applied after the system archive is read, and the after-load hook.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "PackArchiveTestSupport.h"
#include "PlayClock.h"
#include "SaveTestSupport.h"
#include "SectionTestSupport.h"
#include "data/files/DataFileSystem.h"
#include "data/story/FriendData.h"
#include "ambrix/language/LanguageSetting.h"
#include "data/battle/PartyData.h"
#include "data/text/TextDataXml.h"
#include "save/saveload/SaveDataManager.h"
#include "save/systemdata/SystemData.h"
#include "save/systemdata/SystemDataOption.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataInfo.h"
#include "save/sections/UserDataTime.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Whole seconds of the clock the save stamps with. std::time may read a coarser clock that is
// still in the second before when the stamp's clock has passed into the next.
int64_t secondsNow() {
    return int64_t(std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()));
}

// The text every chapter id is given in the test's text table.
std::string chapterTextOf(int32_t id) {
    char text[32];
    std::snprintf(text, sizeof text, "chapter %X", unsigned(id));
    return text;
}

class SlotInfoTest : public packtest::FileSystemTest {
protected:
    void SetUp() override {
        packtest::FileSystemTest::SetUp();
        installDataFileSystemAccess(ambrix::kLanguageEnglish);
        std::string records;
        for (int32_t id = 0x440010; id <= 0x440034; ++id)
            records += "<t String_No='" + std::to_string(id) + "' Text='" + chapterTextOf(id) + "'/>";
        writeFile("Saves_EN/Text/strCombineAll.xml", packtest::bytesOf("<root>" + records + "</root>"));
        ASSERT_TRUE(TextDataXml::getInstance()->loadAll());
        saveServices() = SaveSectionServices{};
        registerGameSaveSections();
        setGameDataLoaded(true);
        m_clock.emplace();
        m_clock->setSeconds(0.0);
        resetGameSections(true);
        SystemData::clearAll();
        UserDataInfo::clear();
    }
    void TearDown() override {
        m_clock.reset();
        unregisterGameSaveSections();
        saveServices() = SaveSectionServices{};
        TextDataXml::releaseInstance();
        PartyData::releaseInstance(); // the new-game reset asked it for the party's records
        FriendData::releaseInstance();
        uninstallDataFileSystemAccess();
        packtest::FileSystemTest::TearDown();
    }

    // Reads only the "Info" record of a game file, as the slot list does.
    static void readInfoOf(const Bytes& file) {
        SaveDataManager lister;
        savetest::copyInto(lister.gameBuffer(), file);
        ASSERT_EQ(lister.loadSection(kSaveListGame, "Info"), kArchiveDone);
    }

    SystemData m_systemData;     // first construction clears the system data
    SystemDataOption m_options;  // and fills the options with their defaults

    std::optional<PlayClock> m_clock;
};

TEST_F(SlotInfoTest, ChapterFollowsTheStoryEventsAcrossEveryBoundary) {
    // Nothing run: no chapter holds.
    EXPECT_EQ(SaveDataManager::getChapterTextId(), kNoChapterTextId);
    EXPECT_STREQ(SaveDataManager::getChapterText(), "");

    // The story events in the order they run, with the chapter after each (0: none holds).
    struct Step {
        int32_t event;
        int32_t chapter;
    };
    const Step story[] = {
        {1, 0x440012},    {7, 0},           {1062, 0x440014}, {21, 0x440016},   {37, 0x440017},
        {155, 0x440018},  {164, 0x440019},  {40, 0x44001A},   {54, 0x44001B},   {165, 0x44001C},
        {173, 0x44001D},  {57, 0x44001E},   {73, 0x44001F},   {174, 0x440020},  {183, 0x440021},
        {184, 0x440022},  {194, 0x440023},  {74, 0x440024},   {83, 0x440025},   {86, 0x440026},
        {93, 0x440027},   {195, 0x440028},  {202, 0x440029},  {95, 0x44002A},   {105, 0x44002B},
        {110, 0x44002C},  {117, 0x44002D},  {118, 0x44002E},  {128, 0x44002F},  {131, 0x440030},
        {149, 0x440031},  {150, 0x440032},  {154, 0},
    };
    for (const Step& step : story) {
        SCOPED_TRACE(step.event);
        UserDataEvent::setExecuted(step.event, true, 0);
        EXPECT_EQ(SaveDataManager::getChapterTextId(), step.chapter != 0 ? step.chapter : kNoChapterTextId);
        EXPECT_EQ(std::string(SaveDataManager::getChapterText()),
                  step.chapter != 0 ? chapterTextOf(step.chapter) : std::string());
    }
}

TEST_F(SlotInfoTest, TheFirstChapterThatHoldsNamesTheGame) {
    struct Case {
        const char* name;
        std::vector<int32_t> executed;
        int32_t chapter; // 0: none holds
    };
    const Case cases[] = {
        {"an earlier chapter still open wins", {1, 21}, 0x440012},
        {"a later chapter alone", {21}, 0x440016},
        {"the last chapter alone", {150}, 0x440032},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserDataEvent::reset();
        for (int32_t event : c.executed)
            UserDataEvent::setExecuted(event, true, 0);
        EXPECT_EQ(SaveDataManager::getChapterTextId(), c.chapter != 0 ? c.chapter : kNoChapterTextId);
        EXPECT_EQ(std::string(SaveDataManager::getChapterText()),
                  c.chapter != 0 ? chapterTextOf(c.chapter) : std::string());
    }
}

TEST_F(SlotInfoTest, ASavedSlotDescribesTheRunningGameAfterTheListReadAnotherFile) {
    // Another file: its Info describes an older game.
    UserDataInfo::setTitle("an old chapter");
    UserDataInfo::setChapterTextId(0x440030);
    UserDataInfo::setPlayTimeText("099:00:00");
    UserDataInfo::setClearData(true);
    UserDataInfo::stampSaveTime(SaveLocalTime{2001, 1, 1, 2, 3, 4, 5, 0}, 978318245);
    SaveDataManager other;
    ASSERT_EQ(other.serializeGame(), kArchiveDone);
    const Bytes otherFile = savetest::bytesOf(other.gameBuffer());

    // The running game: second chapter, 1 h 2 min 5 s played. Save slot A.
    for (int32_t event : {1, 7, 1062})
        UserDataEvent::setExecuted(event, true, 0);
    m_clock->setSeconds(3725.5);
    SaveDataManager saver;
    const int64_t beforeA = secondsNow();
    ASSERT_EQ(saver.prepareGameSave(false), kArchiveDone);
    const Bytes fileA = savetest::bytesOf(saver.gameBuffer());

    // The slot list reads the other file's Info into the one in-memory copy.
    readInfoOf(otherFile);
    EXPECT_STREQ(UserDataInfo::getTitle(), "an old chapter");
    ASSERT_EQ(UserDataInfo::getSaveTime64(), 978318245);

    // The game goes on into the third chapter, then slot B is saved.
    UserDataEvent::setExecuted(21, true, 0);
    m_clock->setSeconds(7322.5);
    ASSERT_EQ(saver.prepareGameSave(false), kArchiveDone);
    const int64_t afterB = secondsNow();
    const Bytes fileB = savetest::bytesOf(saver.gameBuffer());

    struct Expected {
        const char* slot;
        const Bytes* file;
        int32_t chapter;
        const char* playTime;
    };
    const Expected slots[] = {{"A", &fileA, 0x440014, "001:02:05"}, {"B", &fileB, 0x440016, "002:02:02"}};
    for (const Expected& e : slots) {
        SCOPED_TRACE(e.slot);
        UserDataInfo::clear();
        readInfoOf(*e.file);
        EXPECT_EQ(UserDataInfo::getChapterTextId(), e.chapter);
        EXPECT_EQ(std::string(UserDataInfo::getTitle()), chapterTextOf(e.chapter));
        EXPECT_STREQ(UserDataInfo::getPlayTimeText(), e.playTime);
        EXPECT_FALSE(UserDataInfo::isClearData());
        // Stamped now, its local date and time matching the stored seconds.
        const int64_t stamp = UserDataInfo::getSaveTime64();
        EXPECT_GE(stamp, beforeA);
        EXPECT_LE(stamp, afterB);
        const std::time_t seconds = std::time_t(stamp);
        std::tm local = {};
        localtime_r(&seconds, &local);
        const SaveLocalTime t = UserDataInfo::getSaveTime();
        EXPECT_EQ(t.year, local.tm_year + 1900);
        EXPECT_EQ(t.month, local.tm_mon + 1);
        EXPECT_EQ(t.day, local.tm_mday);
        EXPECT_EQ(t.dayOfWeek, local.tm_wday);
        EXPECT_EQ(t.hour, local.tm_hour);
        EXPECT_EQ(t.minute, local.tm_min);
        EXPECT_EQ(t.second, local.tm_sec);
        EXPECT_LT(t.millisecond, 1000);
        char date[80];
        std::snprintf(date, sizeof date, "%02d/%02d/%04d %02d:%02d:%02d", local.tm_mon + 1, local.tm_mday,
                      local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
        EXPECT_EQ(savetest::writtenInfoText(2), date) << "the date text the Info record holds";
    }
}

TEST_F(SlotInfoTest, OnlyAClearSaveMergesTheUnlocksIntoTheSystemArchive) {
    struct Case {
        bool withSystem;
    };
    for (const Case c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.withSystem);
        SystemData::clearAll();
        UserDataEvent::reset();
        UserDataEvent::setExecuted(700, true, 0);
        SaveDataManager saver;
        ASSERT_EQ(saver.prepareGameSave(c.withSystem), kArchiveDone);
        EXPECT_EQ(SystemData::getEventData(700), c.withSystem ? 1 : 0);

        UserDataInfo::clear();
        readInfoOf(savetest::bytesOf(saver.gameBuffer()));
        EXPECT_EQ(UserDataInfo::isClearData(), c.withSystem);

        if (!c.withSystem) {
            EXPECT_TRUE(saver.systemBuffer().isEmpty());
            continue;
        }
        // The system archive written beside the game holds the merged unlock.
        ASSERT_EQ(saver.systemBuffer().size(), kSystemArchiveBytes);
        const Bytes systemFile = savetest::bytesOf(saver.systemBuffer());
        SystemData::clearAll();
        SaveDataManager loader;
        savetest::copyInto(loader.systemBuffer(), systemFile);
        ASSERT_EQ(loader.deserializeSystem(), kArchiveDone);
        EXPECT_EQ(SystemData::getEventData(700), 1);
    }
}

struct AppliedVolumes {
    int calls = 0;
    float bgm = 0, se = 0, env = 0, voice = 0;
};
AppliedVolumes g_applied;

TEST_F(SlotInfoTest, RestoredOptionsReachTheSoundPlayersUnlessTheArchiveIsRejected) {
    SystemDataOption::setBgmVolume(30);
    SystemDataOption::setSeVolume(40);
    SystemDataOption::setEnvVolume(20);
    SystemDataOption::setVoiceVolume(90);
    SaveDataManager saver;
    ASSERT_EQ(saver.serializeSystem(), kArchiveDone);
    const Bytes systemFile = savetest::bytesOf(saver.systemBuffer());
    SystemDataOption::resetToDefaults();

    saveServices().applyVolumes = [](float bgm, float se, float env, float voice) {
        g_applied = AppliedVolumes{g_applied.calls + 1, bgm, se, env, voice};
    };
    struct Case {
        const char* name;
        Bytes file;
        int answer;
        bool applied;
        float bgm, se, env, voice;
    };
    Bytes damaged = systemFile;
    damaged[0] ^= 0xFF; // header stamp out of range
    const Case cases[] = {
        {"a sound archive", systemFile, 0, true, 0.30f, 0.40f, 0.20f, 0.90f},
        {"an empty archive keeps the options", {}, 0, true, 0.60f, 0.50f, 0.50f, 0.60f},
        {"a rejected archive", damaged, kOptionsNotApplied, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Back to the defaults without the player hearing of it.
            const auto install = saveServices().applyVolumes;
            saveServices().applyVolumes = nullptr;
            SystemDataOption::resetToDefaults();
            saveServices().applyVolumes = install;
        }
        g_applied = AppliedVolumes{};
        SaveDataManager loader;
        if (!c.file.empty())
            savetest::copyInto(loader.systemBuffer(), c.file);
        EXPECT_EQ(loader.applyOptions(), c.answer);
        EXPECT_EQ(g_applied.calls > 0, c.applied);
        if (!c.applied)
            continue;
        EXPECT_FLOAT_EQ(g_applied.bgm, c.bgm);
        EXPECT_FLOAT_EQ(g_applied.se, c.se);
        EXPECT_FLOAT_EQ(g_applied.env, c.env);
        EXPECT_FLOAT_EQ(g_applied.voice, c.voice);
    }
}

std::string g_loadedHooks;

TEST_F(SlotInfoTest, TheAfterLoadHooksRunInOrderOnlyForARestoredGame) {
    SaveDataManager saver;
    ASSERT_EQ(saver.prepareGameSave(false), kArchiveDone);
    const Bytes gameFile = savetest::bytesOf(saver.gameBuffer());
    Bytes damaged = gameFile;
    damaged[0] ^= 0xFF;
    // The main menu's entry, the character lists' and the general one, in that order.
    saveServices().onGameLoadedMenu = [] { g_loadedHooks += "menu "; };
    saveServices().onGameLoadedCharas = [] { g_loadedHooks += "charas "; };
    saveServices().onGameLoaded = [] { g_loadedHooks += "music "; };
    struct Case {
        const char* name;
        Bytes file;
        int answer;
        const char* hooks;
    };
    const Case cases[] = {
        {"a sound archive", gameFile, 0, "menu charas music "},
        {"a rejected archive", damaged, kArchiveRejected, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_loadedHooks.clear();
        SaveDataManager loader;
        savetest::copyInto(loader.gameBuffer(), c.file);
        EXPECT_EQ(loader.finishGameLoad(), c.answer);
        EXPECT_EQ(g_loadedHooks, c.hooks);
    }
    saveServices().onGameLoaded = nullptr;
    saveServices().onGameLoadedCharas = nullptr;
    saveServices().onGameLoadedMenu = nullptr;
}

} // namespace
