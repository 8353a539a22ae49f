// The school map's event questions over fake link, NPC and event-check sources: the link event
// asks the map changes and the arrival with the destination in order, the NPC event asks the talk
// kinds per NPC without its excluded event, and characters outside the table give nothing.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "event/EventCheck.h"
#include "field/schoolmap/SchoolMapPlaceEvents.h"

namespace {

// One question as it reached the canStartExcept source. Everything is copied by value: the
// excluded events arrive as a span that only views the caller's memory, so the checks made after
// the call need a copy of their own.
struct Asked {
    int32_t kind;
    std::vector<int32_t> operands;
    std::vector<Vector3> positions;
    std::vector<int32_t> except;
};

struct FakeSources {
    bool linked = true;
    FieldMapDestination destination{40, 0.0f, {1.0f, 2.0f, 3.0f}, 0};
    std::vector<int32_t> npcs;
    std::set<int32_t> yesKinds;
    std::vector<Asked> asked;
    std::vector<std::vector<int32_t>> keys;
};
// Shared by the fixture's lambdas and the test bodies. The lambdas capture nothing and read it on
// each call, so a test can change the link, the NPCs or the yes kinds after SetUp and the next
// question sees it.
FakeSources g_fake;

class SchoolMapPlaceEventsTest : public testing::Test {
protected:
    void SetUp() override {
        g_fake = FakeSources();
        schoolmapevents::Sources sources;
        // Without a link, out is left as the caller passed it. The zeros expected for the unlinked
        // case therefore come from the caller's own initial destination, not from this fake.
        sources.linkDestination = [](const int32_t key[3], FieldMapDestination& out) {
            g_fake.keys.push_back({key[0], key[1], key[2]});
            if (g_fake.linked)
                out = g_fake.destination;
            return g_fake.linked;
        };
        sources.npcCharasOnMap = [](int32_t, std::vector<int32_t>& charas) { charas = g_fake.npcs; };
        sources.canStartExcept = [](const EventCheckQuery& query, std::span<const int32_t> except) {
            // The question is recorded before it is answered, so one that gets a yes counts too.
            g_fake.asked.push_back({query.kind, query.operands, query.positions, {except.begin(), except.end()}});
            return g_fake.yesKinds.count(query.kind) != 0;
        };
        sources.currentFieldMap = [] { return 7; };
        schoolmapevents::setSources(sources);
    }
    void TearDown() override { schoolmapevents::setSources({}); }
};

TEST_F(SchoolMapPlaceEventsTest, LinkEventAsksTheMapChangesThenTheArrivalUntilAYes) {
    EXPECT_FALSE(schoolmapevents::hasLinkEvent(3, 12));
    ASSERT_EQ(g_fake.keys.size(), 1u);
    EXPECT_EQ(g_fake.keys[0], (std::vector<int32_t>{3, 12, 0}));
    ASSERT_EQ(g_fake.asked.size(), 3u);
    EXPECT_EQ(g_fake.asked[0].kind, 0);
    // 7 is the map from the currentFieldMap source and 40 the first member of the fake
    // destination.
    EXPECT_EQ(g_fake.asked[0].operands, (std::vector<int32_t>{0, 7, 0, 40}));
    EXPECT_EQ(g_fake.asked[1].kind, 1);
    EXPECT_EQ(g_fake.asked[1].operands, (std::vector<int32_t>{0, 7, 0, 40}));
    EXPECT_EQ(g_fake.asked[2].kind, 2);
    EXPECT_EQ(g_fake.asked[2].operands, (std::vector<int32_t>{40}));
    ASSERT_EQ(g_fake.asked[2].positions.size(), 1u);
    EXPECT_EQ(g_fake.asked[2].positions[0].getZ(), 3.0f);

    g_fake.asked.clear();
    // Kind 0 gets a no and kind 1 a yes, so kind 2 is not asked although it would also get a yes.
    // That gives two questions.
    g_fake.yesKinds = {1, 2};
    EXPECT_TRUE(schoolmapevents::hasLinkEvent(3, 12));
    EXPECT_EQ(g_fake.asked.size(), 2u) << "the first yes answers";

    // Without a link the questions use the empty destination.
    g_fake.asked.clear();
    g_fake.linked = false;
    g_fake.yesKinds = {};
    EXPECT_FALSE(schoolmapevents::hasLinkEvent(3, 12));
    ASSERT_EQ(g_fake.asked.size(), 3u);
    EXPECT_EQ(g_fake.asked[0].operands[3], 0);
    EXPECT_EQ(g_fake.asked[2].positions[0].getX(), 0.0f);
}

TEST_F(SchoolMapPlaceEventsTest, NpcEventAsksBothTalkKindsWithoutTheCharactersOwnEvent) {
    g_fake.npcs = {5, 539, 12};
    EXPECT_FALSE(schoolmapevents::hasNpcEvent(40));
    // Characters 539 and 12 bring two questions each, in list order: entries 0 and 1 belong to
    // 539, entries 2 and 3 to 12.
    ASSERT_EQ(g_fake.asked.size(), 4u) << "character 5 is not in the table";
    EXPECT_EQ(g_fake.asked[0].kind, 12);
    EXPECT_EQ(g_fake.asked[0].operands, (std::vector<int32_t>{539}));
    EXPECT_EQ(g_fake.asked[0].except, (std::vector<int32_t>{763}));
    EXPECT_EQ(g_fake.asked[1].kind, 13);
    EXPECT_EQ(g_fake.asked[2].operands, (std::vector<int32_t>{12}));
    EXPECT_EQ(g_fake.asked[2].except, (std::vector<int32_t>{643}));

    g_fake.asked.clear();
    // For 539, kind 12 gets a no and kind 13 a yes, so the search ends after two questions, before
    // character 12.
    g_fake.yesKinds = {13};
    EXPECT_TRUE(schoolmapevents::hasNpcEvent(40));
    EXPECT_EQ(g_fake.asked.size(), 2u);

    // 10, 13, 78 and 540 are direct neighbours of characters that do have an excluded event (11,
    // 12, 77 and 539), so a range one too wide would show up here.
    g_fake.npcs = {0, 10, 13, 78, 540, -1};
    g_fake.asked.clear();
    EXPECT_FALSE(schoolmapevents::hasNpcEvent(40)) << "only characters outside the table";
    EXPECT_TRUE(g_fake.asked.empty());
}

TEST(SchoolMapPlaceExcludedEvents, PairsAndSingleCharacters) {
    // -1 stands for no excluded event. 11 and 12 share 643, while 13, 78 and 555 each lie one past
    // a character that has an event.
    const std::pair<int32_t, int32_t> cases[] = {{11, 643}, {12, 643}, {13, -1}, {16, 663}, {77, 903},
                                                 {78, -1},  {539, 763}, {554, 823}, {555, -1}, {-1, -1}};
    for (const auto& [chara, event] : cases)
        EXPECT_EQ(schoolmapevents::excludedEventOf(chara), event) << chara;
}

} // namespace
