// The field's music choice (story exceptions, silent maps, the weather's BGM, the music list taking
// over), the same BGM not restarted, the music-keeping events, and the environment sound with its
// one-second fades, over the game's real stream player.
#include "field/sound/FMFieldMusic.h"

#include <gtest/gtest.h>

#include <string>

#include "SmallModeTestSupport.h"
#include "field/data/FMDataInformation.h"
#include "field/states/FMStateChangeFieldMap.h"
#include "field/sky/FMSkyManager.h"
#include "field/mode/FieldAppSteps.h"
#include "core/savescreen/SaveLoadMenuParts.h"
#include "data/sound/JukeboxDataTable.h"
#include "data/tags/TagTables.h"
#include "freespace/music/BgmListMgr.h"
#include "save/achievement/AchievementManager.h"
#include "save/achievement/AchievementXml.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataSNS.h"
#include "sound/SoundCallRecorder.h"

namespace {

constexpr int32_t kSchoolMap = 10;
constexpr int32_t kLateMap = 70;
// EVENT_CE03_120, the first of the events after which the music list may play.
constexpr int32_t kMusicListEventA = FMFieldMusic::kMusicListOpenA;

class FMFieldMusicTest : public modetest::GameModeTest {
protected:
    void SetUp() override {
        GameModeTest::SetUp();
        sound.start();
        UserDataEvent::reset();
        // Maps 10 and 70: BGM 20..23 and 30..33 by weather; environment sound 700 (clear) and
        // 701 (cloudy) at volumes 0.5 and 0.25.
        std::string rows = "<list>";
        for (int32_t map : {kSchoolMap, 89, kLateMap}) {
            const int32_t base = map == kLateMap ? 30 : 20;
            rows += "<e map=\"" + std::to_string(map) + "\" area=\"0\" bgm0=\"" + std::to_string(base) +
                    "\" bgm1=\"" + std::to_string(base + 1) + "\" bgm2=\"" + std::to_string(base + 2) +
                    "\" bgm3=\"" + std::to_string(base + 3) +
                    "\" skyValue0=\"700\" skyValue1=\"701\" slotValue0=\"0.5\" slotValue1=\"0.25\"/>";
        }
        ASSERT_TRUE(info.parse(rows + "</list>"));
    }
    void TearDown() override {
        BgmListMgr::release();
        JukeboxDataTable::releaseInstance();
        UserDataSNS::setJukeBoxState(0, BgmListEntry::kNotListed);
        // Made on first use by the sky's changes: the goals they are told of.
        AchievementManager::release();
        AchievementXml::release();
        UserDataEvent::reset();
        sound.stop();
        GameModeTest::TearDown();
    }
    static void run(std::initializer_list<int32_t> events) {
        for (int32_t event : events)
            UserDataEvent::setExecuted(event, true, 0);
    }
    static int32_t fieldBgm() {
        return SoundUtil::isBgmPlaying(SoundUtil::kFieldBgmChannel) ? SoundUtil::getCurrentBgm(SoundUtil::kFieldBgmChannel)
                                                                     : -1;
    }
    // Entry 0 of the music list in the playlist, BGM 40: one jukebox track and its state in the
    // game's unlock table.
    static void fillMusicList() {
        JukeboxRecord track;
        track.refBgmTag = getTagName(TagGroup::Bgm, 40, "");
        track.sec = 100;
        track.useTag = 1;
        track.volume = 1.0f;
        JukeboxDataTable::getInstance()->setRecords({track});
        UserDataSNS::setJukeBoxState(0, BgmListEntry::kInPlaylist);
        BgmListMgr::get()->initialize();
    }

    modetest::SoundPlayers sound;
    FMDataInformation info;
    FMSkyManager sky;
    FMFieldMusic music{sky};
};

TEST_F(FMFieldMusicTest, MusicChoiceByMapWeatherAndStory) {
    struct Case {
        const char* name;
        std::initializer_list<int32_t> events;
        int32_t map;
        int32_t skyId;
        bool allowMusicList;
        bool inDungeon;
        int32_t expected;
    };
    const Case cases[] = {
        {"clear", {}, kSchoolMap, 5, true, false, 20},
        {"light rain", {}, kSchoolMap, 7, true, false, 22},
        {"heavy rain at night", {}, kSchoolMap, 18, true, false, 23},
        {"weather ignored outside dungeons without the list", {}, kSchoolMap, 7, false, false, 20},
        {"weather kept in a dungeon", {}, kSchoolMap, 7, false, true, 22},
        {"special weather keeps the previous request", {}, kSchoolMap, 9, true, false, 20},
        {"map 89 plays nothing", {}, 89, 5, true, false, -1},
        {"story music", {136}, 89, 5, true, false, 67},
        {"story music over", {136, 149}, kSchoolMap, 5, true, false, 20},
        {"late maps fall silent", {1097}, kLateMap, 5, true, false, -1},
        {"early maps do not", {1097}, kSchoolMap, 5, true, false, 20},
        {"no record keeps it too", {}, 11, 6, true, false, 20},
    };
    for (const Case& c : cases) {
        // Each choice starts from a request of 20 (a clear day on the school map), which a choice
        // that sets nothing keeps.
        UserDataEvent::reset();
        FMFieldMusic chosen{sky};
        sky.setSky(5);
        chosen.selectMusic(true, kSchoolMap, false);
        run(c.events);
        sky.setSky(c.skyId);
        chosen.selectMusic(c.allowMusicList, c.map, c.inDungeon);
        EXPECT_EQ(chosen.getMusicRequest(), c.expected) << c.name;
    }
}

// The field's end fades out the music that is audible, the music list's as much as the map's.
TEST_F(FMFieldMusicTest, TheFieldsEndFadesTheAudibleMusicOverThreeSeconds) {
    for (const int32_t channel : {SoundUtil::kFieldBgmChannel, SoundUtil::kMusicListChannel}) {
        sound.startMusic(channel);
        ASSERT_TRUE(SoundUtil::isBgmPlaying(channel));
        vxsl::clearSoundCalls();
        music.shutDown();
        EXPECT_EQ(sound.stopFades(channel), std::vector<int32_t>{3000}) << "channel " << channel;
        SoundUtil::stopBgm(channel);
    }
}

TEST_F(FMFieldMusicTest, TheSameBgmIsNotRestarted) {
    sky.setSky(5);
    music.selectMusic(true, kSchoolMap, false);
    music.updateBgm(false);
    EXPECT_EQ(fieldBgm(), 20);
    EXPECT_EQ(music.getMusicRequest(), -1);
    vxsl::clearSoundCalls();
    music.selectMusic(true, kSchoolMap, false);
    music.updateBgm(false);
    EXPECT_EQ(fieldBgm(), 20);
    EXPECT_TRUE(sound.stopFades(SoundUtil::kFieldBgmChannel).empty());
    // Another weather's BGM replaces it.
    sky.setSky(6);
    music.selectMusic(true, kSchoolMap, false);
    music.updateBgm(false);
    EXPECT_EQ(fieldBgm(), 21);
}

TEST_F(FMFieldMusicTest, TheMusicListPlayerIsMadeOnFirstUse) {
    BgmListMgr::release();
    sky.setSky(5);
    music.selectMusic(true, kSchoolMap, false);
    ASSERT_TRUE(BgmListMgr::exists());
    EXPECT_TRUE(BgmListMgr::get()->isHeld()) << "held before its events";
}

TEST_F(FMFieldMusicTest, TheMusicListTakesOverOnceItsEventsHaveRun) {
    fillMusicList();
    sky.setSky(5);
    // Before its events the map's own music plays and the list is held.
    music.selectMusic(true, kSchoolMap, false);
    EXPECT_EQ(music.getMusicRequest(), 20);
    EXPECT_TRUE(BgmListMgr::get()->isHeld());
    run({36, 1098});
    music.selectMusic(true, kSchoolMap, false);
    EXPECT_EQ(music.getMusicRequest(), -1);
    EXPECT_TRUE(music.isMusicListHolding());
    EXPECT_FALSE(BgmListMgr::get()->isHeld());
    music.updateBgm(false);
    EXPECT_EQ(BgmListMgr::get()->getCurrentIndex(), 0);
    EXPECT_TRUE(SoundUtil::isBgmPlaying(SoundUtil::kMusicListChannel));
    EXPECT_EQ(SoundUtil::getCurrentBgm(SoundUtil::kMusicListChannel), 40);
    // In a dungeon the list gives way to the map's music.
    music.selectMusic(true, kSchoolMap, true);
    EXPECT_EQ(music.getMusicRequest(), 20);
    EXPECT_TRUE(BgmListMgr::get()->isHeld());
}

TEST_F(FMFieldMusicTest, MusicKeepingEvents) {
    int32_t count = 0;
    for (int32_t event = 0; event < 1758; ++event)
        count += FMFieldMusic::isMusicKeepingEvent(event) ? 1 : 0;
    EXPECT_EQ(count, 80);
    for (int32_t event : {3, 683, 703, 903, 1055, 1057, 1213, 1375, 1387, 1547, 1573})
        EXPECT_TRUE(FMFieldMusic::isMusicKeepingEvent(event)) << event;
    for (int32_t event : {684, 923, 1374, 1537, 1546, 1574})
        EXPECT_FALSE(FMFieldMusic::isMusicKeepingEvent(event)) << event;
}

TEST_F(FMFieldMusicTest, EnvironmentSoundFadesBetweenChangesAndIsNotRestarted) {
    sky.loadForMap(kSchoolMap);
    sky.setSky(5);
    bool reselect = true;
    music.selectAmbient(false, reselect);
    EXPECT_EQ(music.getPlayingAmbient(), 700);
    // The same sound again: not restarted, its volume moves over a second.
    music.selectAmbient(false, reselect);
    EXPECT_EQ(music.getPlayingAmbient(), 700);
    EXPECT_FALSE(music.isAmbientFadingOut());
    // A change: the old sound fades out for a second, then the fade job asks for the new one.
    sky.setSky(6);
    music.selectAmbient(false, reselect);
    EXPECT_TRUE(music.isAmbientFadingOut());
    EXPECT_FALSE(music.animateFadeEnvSE(0.5f));
    // While fading, nothing else starts.
    music.playAmbient(702, 1.0f);
    EXPECT_TRUE(music.isAmbientFadingOut());
    EXPECT_TRUE(music.animateFadeEnvSE(0.5f));
    EXPECT_FALSE(music.isAmbientFadingOut());
    EXPECT_TRUE(music.isAmbientFadeInPending());
    music.selectAmbient(false, reselect);
    EXPECT_EQ(music.getPlayingAmbient(), 701);
    // A cleared re-select byte leaves it alone; the special weather has no sound.
    sky.setSky(5);
    reselect = false;
    music.selectAmbient(false, reselect);
    EXPECT_EQ(music.getPlayingAmbient(), 701);
    EXPECT_TRUE(reselect) << "the byte is read and set back";
    EXPECT_EQ(sky.getEnvSeId(), 700);
    sky.setSky(9);
    EXPECT_EQ(sky.getEnvSeId(), -1);
    EXPECT_FLOAT_EQ(sky.getEnvSeVolume(), 1.0f);
}

TEST_F(FMFieldMusicTest, TheReselectByteIsReadOnlyPastTheMusicListsSilence) {
    // After event 1097 the place stays silent outside the dungeon and the byte a command cleared
    // is kept for the next choice; in the dungeon the choice goes on and reads it.
    struct Case {
        bool inDungeon;
        bool byteAfter;
    };
    run({kMusicListEventA, FMFieldMusic::kMusicListOpenB, FMFieldMusic::kMusicListClosed});
    sky.loadForMap(kSchoolMap);
    sky.setSky(5);
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        bool reselect = false;
        music.selectAmbient(c.inDungeon, reselect);
        EXPECT_EQ(reselect, c.byteAfter) << "in dungeon " << c.inDungeon;
        EXPECT_EQ(music.getPlayingAmbient(), -1) << "a cleared byte starts nothing";
    }
}

TEST_F(FMFieldMusicTest, ALoadedGameArrivesWithTheMusicListOnlyBetweenItsEvents) {
    struct Case {
        const char* name;
        std::initializer_list<int32_t> events;
        bool listPlays;
    };
    for (const Case& c : {Case{"before event 36", {}, false}, Case{"after event 36", {36}, true},
                          Case{"after event 1097", {36, 1097}, false}}) {
        UserDataEvent::reset();
        BgmListMgr::release();
        fillMusicList();
        run(c.events);
        FMStateChangeFieldMap::restoreLoadedGameMusic();
        EXPECT_EQ(BgmListMgr::get()->getPlayState() != BgmListMgr::kIdle, c.listPlays) << c.name;
    }
    // A story row's own music comes first: the list stays quiet.
    UserDataEvent::reset();
    BgmListMgr::release();
    fillMusicList();
    run({36, 33});
    FMStateChangeFieldMap::restoreLoadedGameMusic();
    EXPECT_EQ(BgmListMgr::get()->getPlayState(), BgmListMgr::kIdle);
    EXPECT_EQ(fieldBgm(), 30);
}

// The save/load select screen's services, as the field installs them: paused music goes on, music
// that went silent is stopped (without a field nothing is chosen in its place), and a load
// rejected as new resets the user data for a new game.
TEST_F(FMFieldMusicTest, TheSaveScreensServicesPutTheMusicRightAndResetANewGamesData) {
    installFieldAppSteps();
    SaveLoadMenuServices* services = getSaveLoadMenuFactory().services;
    ASSERT_NE(services, nullptr);
    sound.startMusic(SoundUtil::kFieldBgmChannel);
    SoundUtil::pauseBgm(true, SoundUtil::kFieldBgmChannel);
    ASSERT_FALSE(SoundUtil::isBgmPlaying(SoundUtil::kFieldBgmChannel));
    services->putMusicRight();
    EXPECT_TRUE(SoundUtil::isBgmPlaying(SoundUtil::kFieldBgmChannel)) << "paused music is resumed";
    services->putMusicRight();
    EXPECT_TRUE(SoundUtil::isBgmPlaying(SoundUtil::kFieldBgmChannel)) << "audible music is left alone";
    SoundUtil::setBgmVolumeNow(0.0f, SoundUtil::kFieldBgmChannel);
    services->putMusicRight();
    EXPECT_FALSE(SoundUtil::isBgmPlaying(SoundUtil::kFieldBgmChannel)) << "silent music is stopped";

    run({kMusicListEventA});
    services->resetUserDataForNewGame();
    EXPECT_FALSE(UserDataEvent::isExecuted(kMusicListEventA));
    removeFieldAppSteps();
}

} // namespace
