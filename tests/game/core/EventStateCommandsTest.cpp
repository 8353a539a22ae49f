// The event's state-changing commands run by a real event against the save sections: the sound
// effect ring, money clamps, flags, the party's membership memory, the calendar and time of day,
// the sky seam, the calendar HUD's switch and the wait on the system save.
#include <gtest/gtest.h>

#include <vector>

#include "EventTestSupport.h"
#include "core/EventStateSeams.h"
#include "save/UserDataDate.h"
#include "save/UserDataMoney.h"
#include "data/PartyData.h"
#include "save/UserDataParty.h"
#include "ui/CalendarHud.h"

using namespace eventtest;

namespace {

constexpr uint32_t kHold = 0x70000001u; // a timed wait that keeps the event running
constexpr uint32_t kSePlay = 0x75100001u;
constexpr uint32_t kSeStop = 0x75100002u;

class StateCommandTest : public EventTest {
protected:
    void SetUp() override {
        // The member records' lists come from the fixture's heaps: made before its count starts,
        // given back after its check.
        UserDataParty::reset();
        EventTest::SetUp();
        UserDataMoney::reset();
        UserDataDate::reset();
    }
    void TearDown() override {
        setEventSkyControl(EventSkyControl{});
        setEventPlayerPlacement(EventPlayerPlacement{});
        resetSavedPlayerPosition();
        UserDataMoney::reset();
        UserDataDate::reset();
        EventTest::TearDown();
        releasePartyLists();
        // The party table was made on first use in this fixture's heaps, which go with it.
        PartyData::releaseInstance();
    }
    // Runs the words, then holds the event on a long wait so its state can be looked at.
    Event* run(std::vector<uint32_t> words) {
        words.push_back(kHold);
        words.push_back(100000);
        events->startLoadedEvent(modetest::makeEvent(events, -1, std::move(words)), EVENT_QUEUE_BACK);
        frame();
        return events->getRunningEvent();
    }
};

TEST_F(StateCommandTest, TheEffectRingKeepsTheLastTenPlaysAndStopsTheLatestOfAnId) {
    std::vector<uint32_t> words;
    // Eleven plays: id 100 is overwritten by id 110 in slot 0.
    for (uint32_t id = 100; id <= 110; ++id)
        words.insert(words.end(), {kSePlay, id});
    words.insert(words.end(), {kSeStop, 100});
    Event* event = run(words);
    ASSERT_NE(event, nullptr);
    EventData& data = event->getData();
    EXPECT_EQ(data.m_seRingPos, 1);
    EXPECT_EQ(data.m_seIds[0], 110);
    for (int32_t slot = 0; slot < EventData::kSeRingSize; ++slot)
        EXPECT_GE(data.m_seHandles[slot], 0) << "an id no longer in the ring stops nothing (slot " << slot << ")";

    events->endEvent();
    Event* twice = run({kSePlay, 7, kSePlay, 8, kSePlay, 7, kSeStop, 7});
    ASSERT_NE(twice, nullptr);
    EXPECT_GE(twice->getData().m_seHandles[0], 0) << "the earlier play of 7 keeps playing";
    EXPECT_EQ(twice->getData().m_seHandles[2], -1) << "the latest play of 7 is stopped";
}

TEST_F(StateCommandTest, MoneyFlagsAndMarksChangeTheSavedState) {
    UserDataMoney::setMoney(999998);
    run({0x77100001u, 5, 0x75000022u, 12, 3, 0x75000023u, 12, 4, 0x77130003u, 12, 2, 0x77120001u, 40});
    EXPECT_EQ(UserDataMoney::getMoney(), 999999);
    EXPECT_EQ(UserDataEvent::getFlagValue(12), 5);
    EXPECT_TRUE(UserDataEvent::isExecuted(40)) << "0x77120001 marks by default";
    events->endEvent();

    UserDataMoney::setMoney(3);
    run({0x77100002u, 10, 0x75000024u, 40});
    EXPECT_EQ(UserDataMoney::getMoney(), 0);
    EXPECT_FALSE(UserDataEvent::isExecuted(40)) << "0x75000024 unmarks by default";
}

TEST_F(StateCommandTest, ThePartyRemembersAndRestoresWhoWasActive) {
    UserDataParty::joinSquad(1);
    run({0x7500004cu, 0x7500004eu});
    EXPECT_FALSE(UserDataParty::isMemberActive(1)) << "members 1 and 2 left";
    events->endEvent();
    run({0x7500004du});
    EXPECT_TRUE(UserDataParty::isMemberActive(1)) << "the remembered state comes back";
}

TEST_F(StateCommandTest, TheCalendarAdvancesByDaysDatesAndTimeParts) {
    UserDataDate::setTimeZone(5);
    const int32_t day = UserDataDate::getDay();
    run({0x7716001au});
    EXPECT_EQ(UserDataDate::getDay(), day + 1) << "after part 5 comes the next day";
    EXPECT_EQ(UserDataDate::getTimeZone(), 0);
    events->endEvent();

    // A day of month already past adds a month's 30 days.
    const int32_t monthDay = UserDataDate::getDate().getDayOfMonth();
    const int32_t before = UserDataDate::getDay();
    run({0x75000059u, uint32_t(monthDay - 1), 0x75000058u, uint32_t(-3)});
    EXPECT_EQ(UserDataDate::getDay(), before + 29) << "no step back for a negative day count";
}

TEST_F(StateCommandTest, SkyCommandsNeedTheSkyManagerAndKeepTheOtherHalfOfThePreset) {
    run({0x75000099u, 3});
    events->endEvent();

    static std::vector<int32_t> immediate;
    immediate.clear();
    EventSkyControl control;
    control.exists = [] { return true; };
    control.currentSkyId = [] { return skyIdFor(2, 1); };
    control.setSkyImmediate = [](int32_t skyId) { immediate.push_back(skyId); };
    setEventSkyControl(control);
    run({0x75000099u, 3, 0x7500009au, 0});
    EXPECT_EQ(immediate, (std::vector<int32_t>{skyIdFor(2, 3), skyIdFor(0, 1)}));
}

TEST_F(StateCommandTest, TheCalendarSwitchChangesOnlyAHudThatExists) {
    run({0x75000053u, 0});
    events->endEvent();
    EXPECT_EQ(CalendarHud::findInstance(), nullptr) << "the command makes no HUD";

    CalendarHud* hud = CalendarHud::getInstance();
    for (const uint32_t on : {0u, 1u}) {
        run({0x75000053u, on});
        EXPECT_EQ(hud->isVisible(), on != 0);
        events->endEvent();
    }
    CalendarHud::destroyInstance();
}

TEST_F(StateCommandTest, TheSystemSaveWaitEndsAtOnceWithoutASave) {
    Event* event = run({0x7500009du, 0x75000022u, 20, 1});
    EXPECT_NE(event, nullptr);
    EXPECT_EQ(UserDataEvent::getFlagValue(20), 1) << "the wait did not hold the script";
}

// A field with a player the commands can read and move, and a log of its map changes.
struct RecordedField {
    static inline bool fieldMode = true;
    static inline int32_t map = 3;
    static inline Vector3 position{100.0f, 0.0f, -250.0f};
    static inline Vector3 rotation{0.0f, 1.5f, 0.0f};
    static inline std::vector<int32_t> mapChanges;

    static EventPlayerPlacement install() {
        fieldMode = true;
        map = 3;
        position = Vector3(100.0f, 0.0f, -250.0f);
        rotation = Vector3(0.0f, 1.5f, 0.0f);
        mapChanges.clear();
        EventPlayerPlacement p;
        p.fieldModeExists = [] { return fieldMode; };
        p.getPlayer = [](int32_t& m, Vector3& at, Vector3& turn) {
            m = map;
            at = position;
            turn = rotation;
            return true;
        };
        p.changeMap = [](int32_t m) {
            mapChanges.push_back(m);
            map = m;
        };
        p.setPlayer = [](const Vector3& at, const Vector3& turn) {
            position = at;
            rotation = turn;
        };
        setEventPlayerPlacement(p);
        return p;
    }
};

TEST_F(StateCommandTest, ThePlayersPlaceIsSavedAndRestoredAcrossAMapChange) {
    RecordedField::install();
    run({0x75000087u});
    events->endEvent();
    ASSERT_TRUE(savedPlayerPosition().saved);
    EXPECT_EQ(savedPlayerPosition().mapIndex, 3);

    // The event moves the party elsewhere; the restore changes the map first, then places.
    RecordedField::map = 7;
    RecordedField::position = Vector3(0.0f, 0.0f, 0.0f);
    RecordedField::rotation = Vector3(0.0f, 0.0f, 0.0f);
    run({0x75000088u});
    events->endEvent();
    EXPECT_EQ(RecordedField::mapChanges, (std::vector<int32_t>{3}));
    EXPECT_FLOAT_EQ(RecordedField::position.getZ(), -250.0f);
    EXPECT_FLOAT_EQ(RecordedField::rotation.getY(), 1.5f);
    EXPECT_FALSE(savedPlayerPosition().saved);

    // The mark is gone: a second restore moves nothing; on the same map no map change is made.
    RecordedField::position = Vector3(5.0f, 0.0f, 5.0f);
    run({0x75000088u});
    events->endEvent();
    EXPECT_FLOAT_EQ(RecordedField::position.getX(), 5.0f);
    run({0x75000087u, 0x75000088u});
    EXPECT_EQ(RecordedField::mapChanges.size(), 1u);
}

TEST_F(StateCommandTest, WithoutAFieldModeNoPlaceIsSavedAndTheSaveWaitsForTheMapToStand) {
    RecordedField::install();
    RecordedField::fieldMode = false;
    run({0x75000087u});
    events->endEvent();
    EXPECT_FALSE(savedPlayerPosition().saved);

    static bool settingUp = true;
    EventPlayerPlacement placement = RecordedField::install();
    placement.isFieldSettingUp = [] { return settingUp; };
    setEventPlayerPlacement(placement);
    Event* event = run({0x75000087u, 0x75000022u, 21, 1});
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(UserDataEvent::getFlagValue(21), 0) << "the save did not wait for the field's map";
    settingUp = false;
    frame();
    frame();
    EXPECT_EQ(UserDataEvent::getFlagValue(21), 1);
}

} // namespace
