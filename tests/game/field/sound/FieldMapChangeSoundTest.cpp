// What a map change does to the place's sounds: the sound core follows the new map and stays off
// while an event waits to run (or the title is still there), and the environment sound of the new
// map's weather plays at once even when the departing map's sound was fading out. And what it does
// to the defeated enemies: an entry forgets them unless it returns to the same map while an event
// waits.
#include "FieldModeFixture.h"
#include "SmallModeTestSupport.h"

#include <string>

#include "core/event/EventManager.h"
#include "core/gamemode/FieldTransition.h"
#include "event/chara/CharaDataTable.h"
#include "field/character/FMCharacterCore.h"
#include "field/mode/FMCore.h"
#include "field/mode/FMGlobal.h"
#include "field/data/FMDataInformation.h"
#include "field/character/FMICharacter.h"
#include "field/world/FMWorld.h"
#include "field/sky/FMSkyManager.h"
#include "field/sound/FMFieldMusic.h"
#include "field/sound/FMSoundCore.h"
#include "save/achievement/AchievementManager.h"
#include "save/achievement/AchievementXml.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataKnowledge.h"

namespace {

class FieldMapChangeSoundTest : public fieldtest::FieldModeTest {
protected:
    void queueEvent(bool queued) {
        EventManager* events = manager->getEventManager();
        if (queued && !events->isEventRunning())
            events->startLoadedEvent(modetest::makeEvent(events, -1, {0x7f000000u}), EVENT_QUEUE_BACK);
        while (!queued && events->isEventRunning())
            events->endEvent();
    }
};

TEST_F(FieldMapChangeSoundTest, ThePlaceSoundsFollowTheMapAndStayOffWhileAnEventWaits) {
    FMCore field(manager);
    field.start();
    EXPECT_EQ(host.listResets, 1) << "the field starts with its character lists built afresh";
    EXPECT_TRUE(host.clearedLists.empty());
    FMWorld& world = *field.getWorld();
    FMSoundCore* sound = FMSoundCore::getInstance();
    ASSERT_NE(sound, nullptr);
    struct Case {
        const char* name;
        int32_t map;
        bool eventQueued;
    };
    const Case cases[] = {
        {"a new map", 1, false},
        {"another map while an event waits", 2, true},
        {"the same map while an event waits", 2, true},
        {"the same map once the event is over", 2, false},
    };
    for (const Case& c : cases) {
        queueEvent(c.eventQueued);
        FMMapEntry entry;
        entry.mapNo = c.map;
        world.loadMap(entry, false);
        EXPECT_EQ(sound->getMap(), c.map) << c.name;
        EXPECT_EQ(sound->isActive(), !c.eventQueued) << c.name;
        // Only a visit without an event makes the map known.
        EXPECT_EQ(UserDataKnowledge::getFieldMapLevel(c.map) >= 10, c.map == 1 || !c.eventQueued) << c.name;
    }
    EXPECT_TRUE(sound->arePointsPending()) << "a different map has every emitter looked at again";
    queueEvent(false);
}

TEST_F(FieldMapChangeSoundTest, AMapEntryForgetsTheDefeatedEnemiesUnlessItStaysOnTheMapWhileAnEventWaits) {
    FMCore field(manager);
    field.start();
    FMWorld& world = *field.getWorld();
    FMCharacterCore* characters = FMGlobal::getCharacterCore();
    ASSERT_NE(characters, nullptr);
    const auto enter = [&](int32_t map, bool eventQueued) {
        queueEvent(eventQueued);
        FMMapEntry entry;
        entry.mapNo = map;
        world.loadMap(entry, false);
    };
    const auto defeatOnMapOne = [&] {
        characters->setEnemyState(1, 5, FMCharacterCore::kEnemyDefeated);
        return characters->getEnemyState(1, 5);
    };
    enter(1, false);
    ASSERT_EQ(defeatOnMapOne(), FMCharacterCore::kEnemyDefeated) << "the entry keeps a state table for its map";
    enter(1, true);
    EXPECT_EQ(characters->getEnemyState(1, 5), FMCharacterCore::kEnemyDefeated) << "the same map while an event waits";
    enter(1, false);
    EXPECT_EQ(characters->getEnemyState(1, 5), -1) << "the same map once the event is over";
    enter(1, false);
    ASSERT_EQ(defeatOnMapOne(), FMCharacterCore::kEnemyDefeated);
    enter(2, true);
    EXPECT_EQ(characters->getEnemyState(1, 5), -1) << "another map, even while an event waits";
    queueEvent(false);
}

TEST_F(FieldMapChangeSoundTest, TheNewMapsEnvironmentSoundPlaysAtOnceWhileTheOldOneFadesOut) {
    modetest::SoundPlayers players;
    players.start();
    // Map 1 plays 700 under a clear sky and 701 under clouds; map 2 plays 702 in every weather.
    FMDataInformation info;
    std::string rows = "<list>";
    for (int32_t map : {1, 2}) {
        rows += "<e map=\"" + std::to_string(map) + "\" area=\"0\"";
        for (int32_t weather = 0; weather < 4; ++weather)
            rows += " skyValue" + std::to_string(weather) + "=\"" +
                    std::to_string(map == 2 ? 702 : weather == 0 ? 700 : 701) + "\" slotValue" +
                    std::to_string(weather) + "=\"0.5\"";
        rows += "/>";
    }
    ASSERT_TRUE(info.parse(rows + "</list>"));
    {
        FMCore field(manager);
        field.start();
        FMWorld& world = *field.getWorld();
        FMFieldMusic& music = *world.getFieldMusic();
        FMMapEntry entry;
        entry.mapNo = 1;
        world.loadMap(entry, false);
        FMSkyManager& sky = *world.getSkyManager();
        sky.setSky(5);
        ASSERT_EQ(music.getPlayingAmbient(), 700);
        // The clouds come: 700 starts fading out, 701 waits for the fade's end.
        sky.setSky(6);
        ASSERT_TRUE(music.isAmbientFadingOut());

        entry.mapNo = 2;
        world.loadMap(entry, false);
        EXPECT_EQ(music.getPlayingAmbient(), 702) << "the fade under way does not hold the new map's sound back";
        EXPECT_FALSE(music.isAmbientFadingOut());
        EXPECT_FALSE(music.animateFadeEnvSE(1.0f)) << "no stale fade ends on the new map";
        EXPECT_EQ(music.getPlayingAmbient(), 702);
    }
    players.stop();
}

} // namespace
