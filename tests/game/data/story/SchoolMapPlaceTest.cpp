// The school map's place queries over a fixture list with fake services: children by parent,
// open places (any of them), comments, destinations and the two marks, which need a link.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "data/story/SchoolMapData.h"

namespace {

// Holds the answers that the fake services give to SchoolMapData, so a test steers the place
// queries by filling sets and maps. The fixture resets these answers, installs the services and
// sets four places before each test; a query then goes from the place to its entry, and on to the
// services for events, zone, link and marks. Services and instance are global to the program, so
// both are dropped again after each test.
struct FakeSchool {
    std::map<int32_t, int32_t> links;  // place -> field map
    std::set<int32_t> mapsWithPeople;
    std::set<int32_t> mapsWithEvents;
    std::set<int32_t> placesWithLinkEvents;
    std::set<int32_t> ran;
    int32_t zone = -1;
};
// Global, so that the capture-free service lambdas can reach it. They read it at call time, which
// lets a test change the answers after SetUp.
FakeSchool g_fake;

class SchoolMapPlaceTest : public testing::Test {
protected:
    void SetUp() override {
        // Starts from empty answers and zone -1, so nothing set by an earlier test leaks in.
        g_fake = FakeSchool();
        SchoolMapData::Services services;
        services.eventExecCount = [](int32_t event) { return g_fake.ran.count(event) != 0 ? 1 : 0; };
        services.timeZone = [] { return g_fake.zone; };
        services.linkedFieldMap = [](int32_t index, int32_t* map) {
            const auto found = g_fake.links.find(index);
            // Without a link the output is left untouched and false is returned; the caller has to
            // supply its own -1.
            if (found == g_fake.links.end())
                return false;
            *map = found->second;
            return true;
        };
        services.mapHasPeople = [](int32_t map) { return g_fake.mapsWithPeople.count(map) != 0; };
        services.placeHasLinkEvent = [](int32_t index) { return g_fake.placesWithLinkEvents.count(index) != 0; };
        services.mapHasNpcEvent = [](int32_t map) { return g_fake.mapsWithEvents.count(map) != 0; };
        SchoolMapData::setServices(services);
        // 0 and 1 at the top, 2 and 3 under 0; 3 opens with event 5 and ends with event 6.
        std::vector<SchoolMapEntry> places(4);
        // Entries left alone keep parent -1, which is how places 0 and 1 come to be at the top.
        places[2].parent = places[3].parent = 0;
        places[3].ev_begin = 5;
        places[3].ev_end = 6;
        places[1].time_zone[4] = 1;
        data = SchoolMapData::getInstance();
        data->setEntries(places);
    }
    void TearDown() override {
        SchoolMapData::setServices({});
        // Drops the four places as well; the next SetUp fetches the instance anew.
        SchoolMapData::releaseInstance();
    }

    SchoolMapData* data = nullptr;
};

TEST_F(SchoolMapPlaceTest, ChildrenByParentInTableOrder) {
    EXPECT_EQ(data->getChildren(-1), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(data->getChildren(0), (std::vector<int32_t>{2, 3}));
    EXPECT_TRUE(data->getChildren(1).empty());
    EXPECT_TRUE(data->getChildren(17).empty()) << "a parent no record names";
    // Indices -1 and 4 lie just outside the four places and give null, while an existing place
    // gives a text pointer even though no comment was set.
    EXPECT_EQ(data->getCommentText(-1), nullptr);
    EXPECT_EQ(data->getCommentText(4), nullptr);
    EXPECT_NE(data->getCommentText(0), nullptr);
}

TEST_F(SchoolMapPlaceTest, OpenPlacesFollowTheEventWindowAndTheTimeZone) {
    struct Case {
        std::set<int32_t> ran;
        int32_t zone;
        bool place1;
        bool place3;
    };
    const Case cases[] = {
        {{}, -1, true, false},   // before the window, both events set: still tested
        {{5}, -1, true, true},   {{5, 6}, -1, true, false},
        {{5}, 4, false, true},   // closed in zone 4
        {{5}, 6, true, true},    // zones outside 0..5 are not consulted
        {{5}, -2, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ran.size() << " events, zone " << c.zone);
        g_fake.ran = c.ran;
        g_fake.zone = c.zone;
        EXPECT_EQ(data->isOpen(1), c.place1);
        EXPECT_EQ(data->isOpen(3), c.place3);
    }
    EXPECT_FALSE(data->isOpen(-1));
    EXPECT_FALSE(data->isOpen(4));
    // The last case still applies here: event 5 has run and the zone is -2, so places 1 and 3 are
    // both open.
    EXPECT_TRUE(data->isAnyPlaceOpen());
    std::vector<SchoolMapEntry> shut(2);
    // Both places wait for event 9, which has not run, so there is no open one to find.
    shut[0].ev_begin = shut[1].ev_begin = 9;
    data->setEntries(shut);
    EXPECT_FALSE(data->isAnyPlaceOpen());
    data->setEntries({});
    EXPECT_FALSE(data->isAnyPlaceOpen());
}

TEST_F(SchoolMapPlaceTest, MarksNeedALinkedDestination) {
    g_fake.links = {{0, 40}, {2, 41}};
    // The entries -1 and 0 are traps: if an unlinked place passed its failed lookup on as a map
    // number, the fake would answer yes and the checks on place 1 would fail.
    g_fake.mapsWithPeople = {40, -1, 0};
    g_fake.mapsWithEvents = {41, -1, 0};
    // Starts as true so that the false below shows the flag is written on success too, not just on
    // failure.
    bool notFound = true;
    EXPECT_EQ(data->getLinkedFieldMap(2, &notFound), 41);
    EXPECT_FALSE(notFound);
    EXPECT_EQ(data->getLinkedFieldMap(1, &notFound), -1);
    EXPECT_TRUE(notFound);
    EXPECT_TRUE(data->hasPersonFlag(0));
    EXPECT_FALSE(data->hasPersonFlag(2));
    EXPECT_TRUE(data->hasEventFlag(2));
    EXPECT_FALSE(data->hasEventFlag(0));
    EXPECT_FALSE(data->hasPersonFlag(1)) << "no link: no NPC mark";
    EXPECT_FALSE(data->hasEventFlag(1)) << "no link: no NPC event, whatever map -1 or 0 would say";
    EXPECT_FALSE(data->hasEventFlag(9));
    // The way there is asked for every place, a linked one or not; a place outside the table is not.
    g_fake.placesWithLinkEvents = {0, 1, 9};
    EXPECT_TRUE(data->hasEventFlag(0));
    EXPECT_TRUE(data->hasEventFlag(1)) << "no link: the link check still runs";
    EXPECT_FALSE(data->hasEventFlag(9));
}

} // namespace
