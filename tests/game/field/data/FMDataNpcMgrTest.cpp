// The NPC data manager: which entries stand on a map by day, time zone, weather, events and
// missions, and how standing NPCs are rebound after a rebuild.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "field/FieldProbe.h"
#include "field/brain/FMBrainBase.h"
#include "field/data/FMDataNpcMgr.h"
#include "field/data/FMDataNpcXml.h"
#include "field/character/FMICharacter.h"

namespace {

constexpr int32_t kNpcMap = 61;
constexpr int32_t kOtherMap = 62;

// The input functions read these variables at the moment of the call, so a change also reaches a
// manager that already exists. They outlive a single test, which is why SetUp resets them.
int32_t g_dayCycle = 0;
// Holds time zone and weather in one number, zone * 5 + weather; -1 stands for no sky.
int32_t g_skyId = 0;
std::set<int32_t> g_executed;
std::set<int32_t> g_taken;

// missionTimeZone and missionWeather stay unset here; a test about the difference between calendar
// and sky fills them in itself.
FMDataNpcMgr::Inputs npcTestInputs() {
    FMDataNpcMgr::Inputs inputs;
    inputs.dayCycle = [] { return g_dayCycle; };
    inputs.skyId = [] { return g_skyId; };
    inputs.isEventExecuted = [](int32_t event) { return g_executed.count(event) != 0; };
    inputs.isMissionTaken = [](int32_t mission) { return g_taken.count(mission) != 0; };
    return inputs;
}

// The masks cover five days, four time zones and five weathers, so a test narrows only the one it
// is about.
FMDataNpcOutput npcEntry(int32_t marker, int32_t people) {
    FMDataNpcOutput entry;
    entry.markerId = marker;
    entry.peopleId = people;
    entry.addWeek = 0b11111;
    entry.addTimeZone = 0b1111;
    entry.addWeather = 0b11111;
    return entry;
}

// Records what the manager tells an NPC. needMove keeps what was set, while isNeedMove answers
// from wantsMove, so an order given by the manager does not change the answer it gets back.
class RecordingNpcBrain : public FMBrainBase {
public:
    void setThinkState(int32_t state) override { think = state; }
    int32_t getThinkState() const override { return think; }
    void setIsNeedMove(bool flag) override { needMove = flag; }
    bool isNeedMove() const override { return wantsMove; }
    void bind(const Vector3&, const Vector3&, const Vector3&, int32_t) override { ++binds; }
    int32_t think = THINK_STATE_NORMAL;
    bool needMove = false;
    bool wantsMove = false;
    int binds = 0;
};

// Fills map 61 with ten people and ten markers but no entries, so each test decides who stands
// there. For id n the name is 100 + n, the chara 200 + n and the marker's x is n; numbers in the
// tests come from this, such as chara 201 for person 1. Map 62 gets no data of its own.
class FMDataNpcMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_dayCycle = 0;
        g_skyId = 0;
        g_executed.clear();
        g_taken.clear();
        FMDataNpcXml::destroyInstance();
        FMDataNpcXml& npc = *FMDataNpcXml::getInstance();
        for (int32_t id = 0; id < 10; ++id) {
            FMDataNpcPeople people;
            people.peopleId = id;
            people.nameId = 100 + id;
            people.charaId = 200 + id;
            npc.getPeopleData(kNpcMap)[id] = people;
            FMDataNpcMarker marker;
            marker.markerId = id;
            marker.pos[0] = float(id);
            npc.getMarkerData(kNpcMap)[id] = marker;
        }
    }
    // The manager goes before the data: the next SetUp destroys the tables' instance, and by then
    // no manager that reads them is left.
    void TearDown() override { m_mgr.reset(); }

    std::vector<FMDataNpcOutput>& own() { return FMDataNpcXml::getInstance()->getNpcData(kNpcMap); }
    FMDataNpcTables& mission() { return FMDataNpcXml::getInstance()->getMissionTables(); }
    // The mission set belongs to no single map, so the marker's fieldMapId decides where an entry
    // stands.
    void addMissionMarker(int32_t id, int32_t map) {
        FMDataNpcMarker marker;
        marker.markerId = id;
        marker.fieldMapId = map;
        mission().mapMarkerData[id] = marker;
    }
    // The active entries of the map as (marker, people) pairs.
    std::vector<std::pair<int32_t, int32_t>> activeOn(int32_t map) {
        // A manager is made only when there is none, so a test that needs other inputs must set
        // m_mgr before its first call. setFieldMap runs each time because the manager works on its
        // own copy of the map's entries: changes made through own() reach it only then.
        if (!m_mgr)
            m_mgr = std::make_unique<FMDataNpcMgr>(npcTestInputs());
        EXPECT_TRUE(m_mgr->setFieldMap(map));
        m_mgr->updateActiveEntries();
        std::vector<std::pair<int32_t, int32_t>> active;
        for (size_t i = 0; i < m_mgr->getActiveCount(); ++i)
            active.emplace_back(m_mgr->getActiveEntry(i)->markerId, m_mgr->getActiveEntry(i)->peopleId);
        return active;
    }
    using Pairs = std::vector<std::pair<int32_t, int32_t>>;

    std::unique_ptr<FMDataNpcMgr> m_mgr;
};

TEST_F(FMDataNpcMgrTest, MaskBits) {
    struct Case {
        int32_t mask, value;
        bool pass;
    };
    // 34 passes 0b100 because only its low five bits count: 34 - 32 = 2. Bit 31 is refused even
    // where the mask has it, and value -1 is refused even by a mask with all bits set, so a
    // missing day or sky lets nobody in.
    for (const Case& c : {Case{0b11111, 0, true}, Case{0b11111, 4, true}, Case{0b11110, 0, false},
                          Case{0b100, 2, true}, Case{0b100, 34, true}, Case{int32_t(0x80000000u), 31, false},
                          Case{-1, -1, false}, Case{0b11111, -1, false}, Case{0, 0, false}})
        EXPECT_EQ(FMDataNpcMgr::isMaskBitSet(c.mask, c.value), c.pass) << c.mask << " " << c.value;
}

TEST_F(FMDataNpcMgrTest, DayTimeAndWeatherDecideWhoStands) {
    FMDataNpcOutput monday = npcEntry(0, 0);
    monday.addWeek = 0b00001;
    FMDataNpcOutput evening = npcEntry(1, 1);
    evening.addTimeZone = 0b0100;
    FMDataNpcOutput lightRain = npcEntry(2, 2);
    lightRain.addWeather = 0b00100;
    FMDataNpcOutput onlyBit31 = npcEntry(3, 3);
    onlyBit31.addWeather = int32_t(0x80000000u);
    own() = {monday, evening, lightRain, onlyBit31};

    g_dayCycle = 0;
    g_skyId = 0;  // morning, clear
    EXPECT_EQ(activeOn(kNpcMap), (Pairs{{0, 0}}));
    g_dayCycle = 3;
    // 12 / 5 = 2 is the time zone and 12 % 5 = 2 the weather. Day 3 shuts out the first entry,
    // whose week mask has only bit 0; the second passes by bit 2 of its time zones and the third
    // by bit 2 of its weathers.
    g_skyId = 2 * 5 + 2;  // evening, light rain
    EXPECT_EQ(activeOn(kNpcMap), (Pairs{{1, 1}, {2, 2}}));
    g_skyId = -1;  // no sky: no time zone, no weather
    EXPECT_TRUE(activeOn(kNpcMap).empty());
    EXPECT_TRUE(activeOn(kOtherMap).empty()) << "a map without data has no NPCs";
}

TEST_F(FMDataNpcMgrTest, MarkersAndPeopleAreTakenOnce) {
    FMDataNpcOutput first = npcEntry(0, 0);
    // The order of the entries matters: marker 0 goes to the first one, so this one is dropped
    // although its person is still free.
    FMDataNpcOutput sameMarker = npcEntry(0, 1);
    FMDataNpcOutput missionPerson = npcEntry(2, 2);
    own() = {first, sameMarker, missionPerson};
    // A mission entry today for person 2 (name 102), standing on another map and failing the
    // weather test: the person still cannot appear here.
    addMissionMarker(50, kOtherMap);
    mission().mapPeopleData[2] = FMDataNpcXml::getInstance()->getPeopleData(kNpcMap)[2];
    FMDataNpcOutput away = npcEntry(50, 2);
    // The mask 0 keeps the entry off its own map, but the day still fits, and that is enough to
    // hold back name 102 on map 61.
    away.addWeather = 0;
    mission().vecNpcData = {away};
    EXPECT_EQ(activeOn(kNpcMap), (Pairs{{0, 0}}));
    EXPECT_TRUE(activeOn(kOtherMap).empty()) << "its weather test fails there";
    mission().vecNpcData[0].addWeather = 0b11111;
    EXPECT_EQ(activeOn(kOtherMap), (Pairs{{50, 2}}));
    EXPECT_TRUE(m_mgr->hasMissionEntryOnMap(kOtherMap));
    EXPECT_FALSE(m_mgr->hasMissionEntryOnMap(kNpcMap));
}

// A map's own entries go by the sky the tables pick for now; the mission entries by the calendar's
// time zone and the weather the field's sky shows, here a night and a heavy rain that the picked
// morning clear sky does not have.
TEST_F(FMDataNpcMgrTest, MissionEntriesGoByTheCalendarAndTheShownSky) {
    FMDataNpcMgr::Inputs inputs = npcTestInputs();
    // Mission entries are tested with bit 3 of both masks, while the map's own entries see sky 0
    // and so are tested with bit 0.
    inputs.missionTimeZone = [] { return 3; };
    inputs.missionWeather = [] { return 3; };
    m_mgr = std::make_unique<FMDataNpcMgr>(inputs);
    g_skyId = 0;  // morning, clear
    FMDataNpcOutput morningClear = npcEntry(0, 0);
    morningClear.addTimeZone = 0b0001;
    morningClear.addWeather = 0b00001;
    FMDataNpcOutput nightRain = npcEntry(1, 1);
    nightRain.addTimeZone = 0b1000;
    nightRain.addWeather = 0b01000;
    own() = {morningClear, nightRain};
    addMissionMarker(50, kNpcMap);
    addMissionMarker(51, kNpcMap);
    FMDataNpcOutput questNight = npcEntry(50, 5);
    questNight.addTimeZone = 0b1000;
    questNight.addWeather = 0b01000;
    FMDataNpcOutput questMorning = npcEntry(51, 6);
    questMorning.addTimeZone = 0b0001;
    mission().vecNpcData = {questNight, questMorning};
    // Mission entries come ahead of the map's own in the active list.
    EXPECT_EQ(activeOn(kNpcMap), (Pairs{{50, 5}, {0, 0}}));
    EXPECT_TRUE(m_mgr->hasMissionEntryOnMap(kNpcMap));
    // Only the mission table changes and no rebuild follows, so the next answer comes from the
    // table and not from the active list.
    mission().vecNpcData = {questMorning};
    EXPECT_FALSE(m_mgr->hasMissionEntryOnMap(kNpcMap)) << "the calendar says night";
    std::vector<const FMDataNpcOutput*> entries;
    m_mgr->collectEntriesOfMap(entries, kNpcMap);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]->markerId, 0);
}

TEST_F(FMDataNpcMgrTest, AMissionEntryNamingNoKnownPersonIsLeftOut) {
    // Person 99 is in no people table and so has no name to hold back. Person 3 has the name -1,
    // and the two must not be taken for the same person, or the map's own entry would vanish.
    FMDataNpcXml::getInstance()->getPeopleData(kNpcMap)[3].nameId = -1;  // a person without a name
    own() = {npcEntry(3, 3)};
    addMissionMarker(50, kNpcMap);
    mission().vecNpcData = {npcEntry(50, 99)};
    EXPECT_EQ(activeOn(kNpcMap), (Pairs{{3, 3}}));
}

// The school map marks a place whose map has anyone standing now, a mission person alone too.
TEST_F(FMDataNpcMgrTest, AMapHasPeopleByItsOwnEntriesOrAMissionEntry) {
    // No setFieldMap follows: these questions can be asked about a map that is not the current
    // one.
    m_mgr = std::make_unique<FMDataNpcMgr>(npcTestInputs());
    own() = {npcEntry(0, 0)};
    addMissionMarker(50, kOtherMap);
    mission().vecNpcData = {npcEntry(50, 5)};
    EXPECT_TRUE(m_mgr->hasPeopleOnMap(kNpcMap)) << "its own entry";
    std::vector<const FMDataNpcOutput*> entries;
    // The list takes in a map's own entries only, so it stays empty here although hasPeopleOnMap
    // finds the mission person.
    m_mgr->collectEntriesOfMap(entries, kOtherMap);
    EXPECT_TRUE(entries.empty());
    EXPECT_TRUE(m_mgr->hasPeopleOnMap(kOtherMap)) << "only the mission person";
    mission().vecNpcData[0].addWeather = 0;
    EXPECT_FALSE(m_mgr->hasPeopleOnMap(kOtherMap)) << "the mission person's weather fails";
    EXPECT_FALSE(m_mgr->hasPeopleOnMap(400));
}

// A call menu is closed while its entry's event window is; a closed one gives no message.
TEST_F(FMDataNpcMgrTest, ACallMenuIsClosedOutsideItsEntrysEventWindow) {
    m_mgr = std::make_unique<FMDataNpcMgr>(npcTestInputs());
    const struct {
        const char* what;
        int32_t callMenu, messageId;
        std::set<int32_t> executed;
        bool closed;
        int32_t message;
    } cases[] = {
        {"no call menu, window shut", -1, 4, {}, false, 4},
        {"shop, window open", 0, 4, {10}, false, 4},
        {"shop, window shut", 0, 4, {}, true, -1},
        {"shop without a message", 2, -1, {10}, false, -1},
    };
    // Event 10 opens the window. Closing takes both a call menu and a shut window: with callMenu
    // -1 the message stays 4 although the event has not run, while callMenu 0 already counts as a
    // menu and loses its message.
    for (const auto& c : cases) {
        FMDataNpcOutput entry = npcEntry(0, 0);
        entry.callMenu = c.callMenu;
        entry.messageId = c.messageId;
        entry.startEv = 10;
        g_executed = c.executed;
        EXPECT_EQ(m_mgr->isCallMenuClosed(entry), c.closed) << c.what;
        EXPECT_EQ(m_mgr->getCallMenuMessageId(entry), c.message) << c.what;
    }
    g_executed.clear();
}

TEST_F(FMDataNpcMgrTest, EventAndMissionWindows) {
    struct Case {
        const char* what;
        int32_t startEv, endEv, exStart, exEnd;
        std::set<int32_t> executed;
        bool active;
    };
    // In these rows -1 means that there is no such event. An except window works the other way
    // round from the main one: with 20 run and 21 not, the entry is out; once 21 has run too, it
    // is back.
    const Case cases[] = {
        {"no events at all", -1, -1, -1, -1, {}, true},
        {"start not run", 10, -1, -1, -1, {}, false},
        {"start run", 10, -1, -1, -1, {10}, true},
        {"end run", 10, 11, -1, -1, {10, 11}, false},
        {"except window open", -1, -1, 20, 21, {20}, false},
        {"except window closed again", -1, -1, 20, 21, {20, 21}, true},
        {"except start -1 is never open", -1, -1, -1, 21, {}, true},
        {"except end -1 stays open", -1, -1, 20, -1, {20}, false},
    };
    for (const Case& c : cases) {
        FMDataNpcOutput entry = npcEntry(0, 0);
        entry.startEv = c.startEv;
        entry.endEv = c.endEv;
        // The third pair is used, so a check that looked only at the first would be noticed.
        entry.exceptEv[2][0] = c.exStart;
        entry.exceptEv[2][1] = c.exEnd;
        own() = {entry};
        g_executed = c.executed;
        EXPECT_EQ(activeOn(kNpcMap).size(), c.active ? 1u : 0u) << c.what;
    }
    g_executed.clear();
    addMissionMarker(50, kNpcMap);
    FMDataNpcOutput quest = npcEntry(50, 5);
    quest.startMission = 7;
    quest.endMission = 8;
    mission().vecNpcData = {quest};
    // The entry of the last row is shut out only by event 20. With the events cleared it would
    // stand again and add a pair to the results below.
    own().clear();
    EXPECT_TRUE(activeOn(kNpcMap).empty()) << "start mission not taken";
    g_taken = {7};
    EXPECT_EQ(activeOn(kNpcMap), (Pairs{{50, 5}}));
    g_taken = {7, 8};
    EXPECT_TRUE(activeOn(kNpcMap).empty()) << "end mission taken as well";
}

TEST_F(FMDataNpcMgrTest, MapChangesAndLookups) {
    FMDataNpcMessage message;
    message.messageId = 3;
    FMDataNpcXml::getInstance()->getMessageData(kNpcMap)[3] = message;
    own() = {npcEntry(0, 0), npcEntry(1, 1)};
    ASSERT_EQ(activeOn(kNpcMap).size(), 2u);
    ASSERT_NE(m_mgr->getMessage(3), nullptr);
    EXPECT_EQ(m_mgr->getMessage(-1), nullptr);
    EXPECT_FALSE(m_mgr->setFieldMap(368));
    EXPECT_EQ(m_mgr->getMessage(3), nullptr) << "a refused map still clears the messages";
    EXPECT_EQ(m_mgr->getActiveCount(), 2u) << "and leaves the entries";
    EXPECT_TRUE(m_mgr->setFieldMap(kOtherMap));
    EXPECT_EQ(m_mgr->getActiveCount(), 0u) << "positions into the replaced entries are dropped";
    EXPECT_EQ(m_mgr->getActiveEntry(0), nullptr);
    EXPECT_EQ(m_mgr->findEntryByChara(kNpcMap, 201), nullptr) << "the entry copy is the other map's";
    // Setting the map is enough for this lookup; the active entries need not be rebuilt first.
    m_mgr->setFieldMap(kNpcMap);
    ASSERT_NE(m_mgr->findEntryByChara(kNpcMap, 201), nullptr);
    EXPECT_EQ(m_mgr->findEntryByChara(kNpcMap, 201)->peopleId, 1);

    // A valid map replaces what the list held: the null goes and the map's two entries come in,
    // which makes 2. Adding to the list would make 3.
    std::vector<const FMDataNpcOutput*> list{nullptr};
    m_mgr->collectEntriesOfMap(list, 400);
    EXPECT_EQ(list.size(), 1u) << "an id outside the maps leaves the list";
    m_mgr->collectEntriesOfMap(list, kNpcMap);
    EXPECT_EQ(list.size(), 2u);

    FMDataNpcOutput shop = npcEntry(0, 0);
    shop.callMenu = 2;
    shop.messageId = 9;
    shop.startEv = 30;
    EXPECT_TRUE(m_mgr->isCallMenuClosed(shop));
    EXPECT_EQ(m_mgr->getCallMenuMessageId(shop), -1);
    g_executed = {30};
    EXPECT_FALSE(m_mgr->isCallMenuClosed(shop));
    EXPECT_EQ(m_mgr->getCallMenuMessageId(shop), 9);
    shop.callMenu = -1;
    g_executed.clear();
    EXPECT_FALSE(m_mgr->isCallMenuClosed(shop)) << "no call menu is never closed";
}

TEST_F(FMDataNpcMgrTest, RebindingKeepsNearbyNpcsAndSendsTheRestAway) {
    // Marker 5 stands 0.005 from marker 0 (x 0), marker 1 at x 1.
    FMDataNpcXml::getInstance()->getMarkerData(kNpcMap)[5].markerId = 5;
    FMDataNpcXml::getInstance()->getMarkerData(kNpcMap)[5].pos[0] = 0.005f;
    own() = {npcEntry(5, 0), npcEntry(1, 1)};
    ASSERT_EQ(activeOn(kNpcMap).size(), 2u);

    // The characters are given plain pointers to these brains. Declared first, the brains are
    // destroyed last.
    RecordingNpcBrain stayBrain, moveBrain, goneBrain;
    FMICharacter stay(1, 200), move(2, 201), gone(3, 209);
    FieldProbe::setBrain(stay, &stayBrain);
    FieldProbe::setBrain(move, &moveBrain);
    FieldProbe::setBrain(gone, &goneBrain);
    // These entries give each NPC its old place; the new one is found by chara. 200 is person 0,
    // who goes from marker 0 to marker 5, a step of 0.005. 201 is person 1, who goes from x 3 to x
    // 1. 209 has no active entry, so it is sent away.
    stay.setNpcEntry(npcEntry(0, 0));
    move.setNpcEntry(npcEntry(3, 1));
    gone.setNpcEntry(npcEntry(9, 9));
    gone.setInView(true);
    m_mgr->bindCharacters(kNpcMap, {&stay, &move, &gone});

    EXPECT_FALSE(stayBrain.needMove) << "within 0.01 of its old place";
    EXPECT_EQ(stayBrain.binds, 1);
    ASSERT_NE(stay.getNpcEntry(), nullptr);
    EXPECT_EQ(stay.getNpcEntry()->markerId, 5);
    ASSERT_NE(stay.getNpcMarker(), nullptr);
    EXPECT_EQ(stay.getNpcMarker()->markerId, 5);
    EXPECT_TRUE(moveBrain.needMove) << "its new marker stands elsewhere";
    EXPECT_EQ(goneBrain.think, THINK_STATE_BREAK_AWAY);
    EXPECT_TRUE(goneBrain.needMove) << "seen by the camera, it walks off";
    EXPECT_EQ(goneBrain.binds, 0);
    EXPECT_TRUE(m_mgr->getActiveEntry(0)->bound);
    EXPECT_TRUE(m_mgr->getActiveEntry(1)->bound);

    // An NPC that is joining always moves; always_move moves a person who would stay.
    stayBrain.think = THINK_STATE_JOIN;
    // The NPC already holds marker 5 and gets it again, so distance gives no reason to move; the
    // order to move comes from the join state alone.
    m_mgr->updateActiveEntries();
    EXPECT_FALSE(m_mgr->getActiveEntry(0)->bound) << "a rebuild clears the bound flags";
    m_mgr->bindCharacters(kNpcMap, {&stay});
    EXPECT_TRUE(stayBrain.needMove);
    stayBrain.think = THINK_STATE_NORMAL;
    FMDataNpcXml::getInstance()->getPeopleData(kNpcMap)[0].alwaysMove = true;
    m_mgr->bindCharacters(kNpcMap, {&stay});
    EXPECT_TRUE(stayBrain.needMove);
}

} // namespace
