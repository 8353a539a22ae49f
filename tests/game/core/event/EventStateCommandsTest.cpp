// The event's state-changing commands run by a real event against the save sections: every code
// claimed by the event and changing what it names, the sound effect ring, money clamps, flags,
// the party's membership memory, the calendar and time of day, the sky seam, the calendar HUD's
// switch and the wait on the system save.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "DemoDataTables.h"
#include "../EventTestSupport.h"
#include "TableFiles.h"
#include "ambrix/render/RenderManager.h"
#include "core/event/EventStateSeams.h"
#include "data/sound/BgmRequest.h"
#include "event/SystemSaveQueue.h"
#include "save/sections/UserDataItem.h"
#include "save/sections/UserDataKnowledge.h"
#include "save/sections/UserDataDate.h"
#include "save/sections/UserDataMoney.h"
#include "data/files/DataFileSystem.h"
#include "ambrix/language/LanguageSetting.h"
#include "data/battle/PartyData.h"
#include "save/party/UserDataParty.h"
#include "ui/overlays/CalendarHud.h"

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
        setEventStageEnvironment(EventStageEnvironment{});
        resetSavedPlayerPosition();
        UserDataMoney::reset();
        UserDataDate::reset();
        // The party lists and table may have been made in this fixture's heaps: they go back
        // before the heaps are counted and taken down.
        releasePartyLists();
        PartyData::releaseInstance();
        EventTest::TearDown();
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

// What the sky and growth seams were asked, in order.
struct RecordedSeams {
    static inline std::vector<std::string> calls;

    static void install() {
        calls.clear();
        EventSkyControl sky;
        sky.exists = [] { return true; };
        sky.currentSkyId = [] { return skyIdFor(1, 2); };
        sky.setSky = [](int32_t id, int32_t mode) { note("sky", id, mode); };
        sky.setSkyImmediate = [](int32_t id) { note("now", id, 0); };
        sky.setOverrideWeather = [](int32_t id) { note("override", id, 0); };
        sky.clearRequests = [] { note("clear", 0, 0); };
        setEventSkyControl(sky);
        EventGrowthUnlocks growth;
        growth.unlockForEvent = [](int32_t event, int32_t n) { note("growth", event, n); };
        growth.unlockedCount = [] { return 0; };
        setEventGrowthUnlocks(growth);
    }
    static void note(const char* what, int32_t a, int32_t b) {
        calls.push_back(std::string(what) + " " + std::to_string(a) + " " + std::to_string(b));
    }
    static std::string take() {
        std::string all;
        for (const std::string& call : calls)
            all += (all.empty() ? "" : ", ") + call;
        calls.clear();
        return all;
    }
};

// Every state command is the event's own (no mode is offered it) and changes what it names; the
// value read after the command, from a fresh section, is the one in the row.
TEST_F(StateCommandTest, EachStateCodeReachesTheEventAndChangesWhatItNames) {
    UserDataItem::reset();
    UserDataKnowledge::reset();
    RecordedSeams::install();
    UserDataMoney::setMoney(0);
    using Read = std::function<int32_t()>;
    const Read money = [] { return UserDataMoney::getMoney(); };
    const Read day = [] { return UserDataDate::getDay(); };
    const Read seams = [] { return int32_t(RecordedSeams::calls.size()); };
    const int32_t firstDay = UserDataDate::getDay();
    const struct {
        Words words;
        Read read;
        int32_t expected;
        const char* seamCalls; // what the seams were asked (null: none looked at)
    } rows[] = {
        {{0x75000022u, 30, 3}, [] { return UserDataEvent::getFlagValue(30); }, 3, nullptr},
        {{0x77130004u, 31, 4}, [] { return UserDataEvent::getFlagValue(31); }, 4, nullptr},
        {{0x75000023u, 30, 6}, [] { return UserDataEvent::getFlagValue(30); }, 9, nullptr},
        {{0x77130002u, 30, 1}, [] { return UserDataEvent::getFlagValue(30); }, 10, nullptr},
        {{0x77130003u, 30, 4}, [] { return UserDataEvent::getFlagValue(30); }, 6, nullptr},
        {{0x77130001u, 2}, [] { return UserDataEvent::getFlagValue(150); }, 2, nullptr},
        {{0x77120001u, 41}, [] { return int32_t(UserDataEvent::isExecuted(41)); }, 1, nullptr},
        {{0x75000024u, 41}, [] { return int32_t(UserDataEvent::isExecuted(41)); }, 0, nullptr},
        {{0x75000029u, 50}, money, 50, nullptr},
        {{0x77100001u, 25}, money, 75, nullptr},
        {{0x77100002u, 5}, money, 70, nullptr},
        {{0x77100003u, 1234}, money, 1234, nullptr},
        {{0x77100005u, 3, 2}, [] { return UserDataItem::getCount(3); }, 2, nullptr},
        {{0x77140001u, 4, 5}, [] { return UserDataKnowledge::getItemLevel(4); }, 5, nullptr},
        {{0x77140003u, 7, 3}, [] { return UserDataKnowledge::getFieldMapLevel(7); }, 3, nullptr},
        {{0x77140005u, 2, 4}, [] { return UserDataKnowledge::getRecipeLevel(2); }, 4, nullptr},
        {{0x75000041u, 1}, [] { return int32_t(UserDataParty::isMemberActive(1)); }, 1, nullptr},
        {{0x75000042u, 1}, [] { return int32_t(UserDataParty::isMemberActive(1)); }, 0, nullptr},
        {{0x75000058u, 2}, day, firstDay + 2, nullptr},
        {{0x77160004u, 1}, day, firstDay + 3, nullptr},
        {{0x7716000cu, 1}, day, firstDay + 4, nullptr},
        // The time part 4 (after school) is the evening; the next part is the night.
        {{0x77160019u, 4}, [] { return UserDataDate::getTimePart(); }, 4, nullptr},
        {{0x77160019u, 4}, [] { return UserDataDate::getTimeCategory(); }, 2, nullptr},
        {{0x7716001au}, [] { return UserDataDate::getTimePart() * 10 + UserDataDate::getTimeCategory(); }, 53,
         nullptr},
        {{0x75000069u}, [] { return int32_t(isSystemSaveQueued()); }, 1, nullptr},
        {{0x77160016u, 3}, seams, 1, "sky 8 1"},
        {{0x75000099u, 4}, seams, 1, "now 9 0"},
        {{0x7500009au, 3}, seams, 1, "now 17 0"},
        {{0x7500009eu, 0}, seams, 3, "now 5 0, override 5 0, clear 0 0"},
        {{0x77160018u, 6}, seams, 1, "growth -1 6"},
        // Music: the request reaches the BGM state, which marks the id heard.
        {{0x75100003u, 1, 100}, [] { return int32_t(SoundUtil::isBgmHeard(1)); }, 1, nullptr},
    };
    for (const auto& row : rows) {
        const EventCmdArgList command(row.words);
        EXPECT_TRUE(Event(events).isMyCommand(command)) << std::hex << row.words[0];
        run(row.words);
        EXPECT_EQ(row.read(), row.expected) << std::hex << row.words[0];
        if (row.seamCalls != nullptr) {
            EXPECT_EQ(RecordedSeams::take(), row.seamCalls) << std::hex << row.words[0];
        }
        events->endEvent();
    }
    setSystemSaveQueued(false);
    setEventGrowthUnlocks(EventGrowthUnlocks{});
    UserDataItem::reset();
    UserDataKnowledge::reset();
}

// Answers the three value queries with one word each in its own field, and keeps what it was asked.
class ValueMode final : public EventExecGameModeBase {
public:
    using EventExecGameModeBase::EventExecGameModeBase;
    bool isMyCommand(const EventCmdArgList&) override { return false; }
    bool isMyWaitCommand(const EventCmdArgList&) override { return false; }
    bool isMyQueryCommand(const EventCmdArgList& cmd) override {
        return cmd.getCode() >= 0x76000019u && cmd.getCode() <= 0x7600001bu;
    }
    bool execCommand(const EventCmdArgList&) override { return true; }
    bool updateCommand(float, const EventCmdArgList&) override { return true; }
    bool execQuery(const EventCmdArgList& cmd, EventQueryResult& result) override {
        asked.push_back(cmd.words());
        result.words[0] = 1;
        result.words[1] = 2;
        result.words[2] = 3;
        return true;
    }
    std::vector<Words> asked;
};

TEST_F(StateCommandTest, ValueCommandsAskTheModesAndKeepTheirOwnFieldOfTheAnswer) {
    auto* mode = createGameObject<ValueMode>(manager, 40);
    manager->attachMode(1, mode);
    const struct {
        Words words;
        int32_t variable;
        int32_t expected;
        Words asked; // the query as the modes saw it
    } rows[] = {
        {{0x75000050u, 5}, 5, 2, {0x76000019u}},
        {{0x75000052u, 6}, 6, 1, {0x7600001au}},
        {{0x75000082u, 7, 4}, 7, 3, {0x7600001bu, 4}},
        {{0x75000050u}, 10, 2, {0x76000019u}}, // no variable given: variable 10
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(ExecMode::hex(row.words[0]));
        mode->asked.clear();
        Event* event = run(row.words);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->getData().getVariable(row.variable), row.expected);
        ASSERT_EQ(mode->asked.size(), 1u);
        EXPECT_EQ(mode->asked[0], row.asked);
        events->endEvent();
    }
}

// Codes without an effect of their own, and those whose state nothing in the game holds yet, are
// still the event's and finish where they start: the flag set after them runs in the same frame.
TEST_F(StateCommandTest, CodesWithoutAnEffectFinishAtOnce) {
    for (const uint32_t code : {0x77160012u, 0x77160013u, 0x77160007u, 0x7716000du, 0x7716000eu, 0x77160017u,
                                0x75000084u, 0x7500009fu, 0x750000a0u, 0x750000a1u}) {
        EXPECT_TRUE(Event(events).isMyCommand(EventCmdArgList({code, 1}))) << std::hex << code;
        run({code, 1, 0x75000022u, 60, code & 0xffu});
        EXPECT_EQ(UserDataEvent::getFlagValue(60), int32_t(code & 0xff)) << std::hex << code;
        events->endEvent();
    }
}

// The deferred-pass switches go to the running battle's render manager, else the field's.
TEST_F(StateCommandTest, DeferredPassSwitchesReachTheBattleBeforeTheField) {
    ambrix::RenderManager field;
    field.setEventRole(ambrix::RenderManager::EventRole::Field);
    run({0x7500009fu, 1});
    events->endEvent();
    run({0x750000a1u, 2});
    events->endEvent();
    EXPECT_EQ(field.getTransparentFirst(), 1);
    EXPECT_EQ(field.getRefractionPrePassEarly(), 2);
    {
        ambrix::RenderManager battle;
        battle.setEventRole(ambrix::RenderManager::EventRole::Battle);
        run({0x750000a1u, 1});
        events->endEvent();
        EXPECT_EQ(battle.getRefractionPrePassEarly(), 1);
        EXPECT_EQ(field.getRefractionPrePassEarly(), 2) << "the field's keeps its value while a battle runs";
    }
    field.setEventRole(ambrix::RenderManager::EventRole::None);
}

// The party commands that name a character act on the member whose character it is (the demo
// party tables: members 0, 1 and 2 are characters 0, 1 and 2).
TEST_F(StateCommandTest, CharacterPartyCodesActOnTheCharactersMember) {
    installDataFileSystemAccess(ambrix::kLanguageEnglish);
    FolderTableSink sink(m_root, {"Saves_EN"});
    ASSERT_TRUE(writeDemoPartyTables(sink));
    ASSERT_TRUE(PartyData::getInstance()->loadAll());
    UserDataParty::reset();
    PartyMember* first = UserDataParty::getMember(0);
    PartyMember* second = UserDataParty::getMember(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const uint32_t lead = uint32_t(first->getCharaId());
    const uint32_t chara = uint32_t(second->getCharaId());
    ASSERT_NE(lead, chara);
    UserDataEvent::setFlagValue(UserDataEvent::kFlagLead, int32_t(lead));
    UserDataEvent::setExecuted(41, true, -1);
    first->setLevel(5);
    second->setLevel(3);
    const std::function<int32_t()> active = [] { return int32_t(UserDataParty::isMemberActive(1)); };
    const std::function<int32_t()> level = [second] { return second->getLevel(); };
    const struct {
        Words words;
        std::function<int32_t()> read;
        int32_t expected;
    } rows[] = {
        {{0x77110001u, chara}, active, 1},
        {{0x77110002u, chara}, active, 0},
        {{0x77110004u, 41, chara}, active, 1},
        {{0x77110005u, 41, chara}, active, 0},
        {{0x77110006u, 42, chara}, active, 1},
        {{0x77110007u, 42, chara}, active, 0},
        {{0x77110004u, 42, chara}, active, 0}, // event 42 has not run: no change
        {{0x77110008u, chara, 2}, level, 5},
        {{0x77110009u, chara, lead, 1}, level, 6},
        {{0x7711000au, chara, 3}, level, 8},
    };
    for (const auto& row : rows) {
        EXPECT_TRUE(Event(events).isMyCommand(EventCmdArgList(row.words))) << std::hex << row.words[0];
        run(row.words);
        EXPECT_EQ(row.read(), row.expected) << std::hex << row.words[0] << " " << std::dec << row.words[1];
        events->endEvent();
    }
    uninstallDataFileSystemAccess();
}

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
    // The night as the school gate sets it.
    UserDataDate::setTimePart(5);
    const int32_t day = UserDataDate::getDay();
    run({0x7716001au});
    EXPECT_EQ(UserDataDate::getDay(), day + 1) << "after part 5 comes the next day";
    EXPECT_EQ(UserDataDate::getTimePart(), 0);
    EXPECT_EQ(UserDataDate::getTimeCategory(), 0);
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

// The stage's aperture takes the command's value in hundredths (0 when the word is missing); without
// a field stage the command still finishes.
TEST_F(StateCommandTest, TheEnvironmentValueReachesTheFieldStagesAperture) {
    run({0x750000a0u, 250, 0x75000022u, 61, 1});
    EXPECT_EQ(UserDataEvent::getFlagValue(61), 1);
    events->endEvent();

    static std::vector<float> apertures;
    apertures.clear();
    EventStageEnvironment environment;
    environment.setAperture = [](float aperture) { apertures.push_back(aperture); };
    setEventStageEnvironment(environment);
    run({0x750000a0u, 250, 0x750000a0u, 75, 0x750000a0u});
    EXPECT_EQ(apertures, (std::vector<float>{2.5f, 0.75f, 0.0f}));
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

    static bool settingUp;
    settingUp = true;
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
