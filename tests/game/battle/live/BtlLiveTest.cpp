// The commentary tables, the choice of a line (priorities, speakers, weights, the repeat history),
// the conditions that consume their marks, and the window's measure of a text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BattleTestSupport.h"
#include "battle/model/BtlBoss.h"
#include "battle/model/BtlEtherMgr.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/presentation/live/BtlLiveMgr.h"
#include "battle/model/BtlSupportChara.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/presentation/hud/BtlHudLive.h"
#include "battle/presentation/live/BtlLiveData.h"
#include "data/battle/PartyData.h"
#include "data/battle/SupportMember.h"
#include "data/tags/TagTables.h"
#include "vxgl/math/Random.h"
#include "battle/BattleProbe.h"

namespace {

// The third argument is the fallback name, so a number without a tag gives an empty string here.
std::string entryTag(int32_t entry) { return getTagName(TagGroup::BtlLiveEntry, entry, ""); }
std::string messageTag(int32_t n) { return getTagName(TagGroup::BtlLiveMessage, n, ""); }

// One spoken line in numeric form. linesXml turns entry and message into tags, while chara already
// holds the speaker's tag.
struct LineSpec {
    int32_t entry;
    int32_t message;
    std::string chara;
};

// One record of the entry table. An empty cond means no condition, and parameters left out are
// written as empty attributes.
struct EntrySpec {
    int32_t entry;
    std::string cond;
    int32_t rate;
    int32_t priority;
    std::string timing;
    std::string prm1 = "";
    std::string prm2 = "";
    std::string prm3 = "";
};

// The face is the same for the whole document and voiceNo is -1, so a test varies just the entry,
// the message and the speaker. The face check in the priority test relies on this fixed tag.
std::string linesXml(const std::vector<LineSpec>& lines) {
    std::string xml = "<root>";
    for (const LineSpec& l : lines)
        xml += "<line messID=\"\" messTag=\"" + messageTag(l.message) + "\" entryTag=\"" + entryTag(l.entry) +
               "\" charaTag=\"" + l.chara + "\" faceTag=\"BTL_LIVE_FACE_GOOD\" voiceNo=\"-1\"/>";
    return xml + "</root>";
}

// addRate is fixed at 0, so the chance of an entry stays at the initRate that the test gave it.
std::string entriesXml(const std::vector<EntrySpec>& entries) {
    std::string xml = "<root>";
    for (const EntrySpec& e : entries)
        xml += "<entry entryTag=\"" + entryTag(e.entry) + "\" condTag=\"" + e.cond + "\" initRate=\"" +
               std::to_string(e.rate) + "\" addRate=\"0\" priority=\"" + std::to_string(e.priority) +
               "\" timingTag=\"" + e.timing + "\" prm1=\"" + e.prm1 + "\" prm2=\"" + e.prm2 + "\" prm3=\"" +
               e.prm3 + "\"/>";
    return xml + "</root>";
}

// Entries as the files list them: the i-th record in slot i, so tag i.
std::vector<EntrySpec> entriesInTagOrder(std::vector<EntrySpec> specs) {
    // The parser fills slots by position, so a short list would land in the wrong slots. The table
    // is therefore first filled with blank records of rate 0, priority -1 and no timing, which
    // keeps the unused slots silent.
    std::vector<EntrySpec> table;
    for (int32_t i = 0; i < BtlLiveData::kEntryCount; ++i)
        table.push_back({i, "", 0, -1, ""});
    // The entry number indexes the table directly and has to lie from 0 to kEntryCount - 1. If two
    // specs name the same entry, the later one wins.
    for (const EntrySpec& e : specs)
        table[size_t(e.entry)] = e;
    return table;
}

// Gives each test a boss battle with one party member, one support member who can speak and empty
// hands as to tables: a test supplies its own through load().
class BtlLiveTest : public btltest::BattleTest {
protected:
    // The order matters: the party data is loaded before a member is added, and the boss flag is
    // set before setupForBattle(), since commentary is enabled for boss battles and the assertion
    // after it depends on that.
    void SetUp() override {
        BattleTest::SetUp();
        ASSERT_TRUE(PartyData::getInstance()->loadAll());
        makeBattle();
        setBossBattle(true);
        member = addParty(0, 0, 10);
        ASSERT_NE(member, nullptr);
        battle->getHudMgr()->load();
        live = battle->getLiveMgr();
        live->setupForBattle();
        ASSERT_TRUE(live->isEnabled());
        // Support member 0 is in the battle and speaks; member 1 is not.
        member->addSupport(createGameObject<BtlSupportChara>(member, 0));
        // Both speakers are kept as tags because that is the form the line documents use. The
        // check that they differ keeps the absent speaker from passing as the present one.
        present = getTagName(TagGroup::Chara, SupportMember::getCharaId(0), "");
        absent = getTagName(TagGroup::Chara, SupportMember::getCharaId(1), "");
        ASSERT_FALSE(present.empty());
        ASSERT_NE(present, absent);
    }
    // The commentary data is a singleton, so it is released here to keep the tables parsed by one
    // test from reaching the next.
    void TearDown() override {
        BtlLiveData::release();
        BattleTest::TearDown();
    }
    // Entries are spread over the full table before parsing, lines go in as given. A failed ASSERT
    // leaves only this helper, not the test that called it, but the test is still marked as
    // failed.
    void load(const std::vector<LineSpec>& lines, const std::vector<EntrySpec>& entries) {
        const std::string l = linesXml(lines);
        const std::string e = entriesXml(entriesInTagOrder(entries));
        ASSERT_TRUE(BtlLiveData::getInstance()->parseLines(l.data(), l.size()));
        ASSERT_TRUE(BtlLiveData::getInstance()->parseEntries(e.data(), e.size()));
    }
    // The newest history element is the outcome of the latest chance: a message number, or -1 when
    // nothing was said. The history must not be empty when this is called.
    int32_t lastSaid() const { return live->getHistory().back(); }

    BtlChara* member = nullptr;
    BtlLiveMgr* live = nullptr;
    std::string present;
    std::string absent;
};

} // namespace

TEST_F(BtlLiveTest, EntriesFillSlotsInFileOrderAndLinesOutsideTheTableAreDropped) {
    std::vector<EntrySpec> many;
    // Records 72 to 79 name entries 0 to 7 again. If they were not ignored they could overwrite
    // the first slots, whose rates equal their record numbers.
    for (int32_t i = 0; i < 80; ++i)
        many.push_back({i % 72, "BTL_LIVE_COND_RANDOM", i, 1, "BTL_LIVE_TIMING_TURN", "7", "CHARA_NONE_AT_ALL"});
    // Record 0 names entry 5: it still fills slot 0.
    many[0].entry = 5;
    const std::string e = entriesXml(many);
    BtlLiveData* data = BtlLiveData::getInstance();
    ASSERT_TRUE(data->parseEntries(e.data(), e.size()));
    ASSERT_EQ(data->getEntryTable().size(), 72u) << "records past the 72nd are ignored";
    EXPECT_EQ(data->getEntry(0)->entry, 5);
    EXPECT_EQ(data->getEntry(71)->initRate, 71);
    EXPECT_EQ(data->getEntry(0)->cond, 18);
    EXPECT_EQ(data->getEntry(0)->timing, 2);
    EXPECT_EQ(data->getEntry(0)->prm[0], 7);
    EXPECT_EQ(data->getEntry(0)->prm[1], -1) << "an unknown tag";
    // Slots run from 0 to 71, and a number on either side answers null instead of a neighbouring
    // record.
    EXPECT_EQ(data->getEntry(72), nullptr);
    EXPECT_EQ(data->getEntry(-1), nullptr);

    // Three lines go in, but the second has an unknown entry tag and the third an empty one, so
    // just the first is counted. It leaves out the speaker and the event, which must then read as
    // -1.
    const std::string l = "<root><line entryTag=\"" + entryTag(3) + "\" messTag=\"BTL_LIVE_MESSAGE_1006\" faceTag=\"BTL_LIVE_FACE_GLAD\" voiceNo=\"12\"/>"
                          "<line entryTag=\"BTL_LIVE_ENTRY_NOT_A_TAG\"/><line entryTag=\"\"/></root>";
    ASSERT_TRUE(data->parseLines(l.data(), l.size()));
    EXPECT_EQ(data->countLines(), 1);
    const BtlLiveLine& line = data->getLines(3)->front();
    EXPECT_EQ(line.messageNo, 1006);
    EXPECT_EQ(line.face, 3);
    EXPECT_EQ(line.voiceNo, 12);
    EXPECT_EQ(line.charaId, -1);
    EXPECT_EQ(line.beginEvent, -1);
    EXPECT_EQ(data->getLines(72), nullptr);
    // A document that does not parse leaves the lines as they were.
    EXPECT_FALSE(data->parseLines("<root><line", 11));
    EXPECT_EQ(data->countLines(), 1);
}

TEST_F(BtlLiveTest, OnlyTheBestPriorityOfMatchingEntriesSpeaksAndOnlyPresentSpeakers) {
    // Entry 4 carries priority 9 and belongs to the absent speaker, which sets the highest
    // priority against the presence of a speaker.
    load({{0, 1, present}, {1, 2, present}, {2, 3, present}, {3, 4, present}, {4, 5, absent}},
         {{0, "", 100, 5, "BTL_LIVE_TIMING_TURN_END"},
          {1, "", 100, 5, "BTL_LIVE_TIMING_TURN_END"},
          {2, "", 100, 3, "BTL_LIVE_TIMING_TURN_END"},
          {3, "", 100, -1, "BTL_LIVE_TIMING_TURN_END"},
          {4, "", 100, 9, "BTL_LIVE_TIMING_TURN_END"}});
    // Entry 4 has the best priority, but its only speaker is not in the battle: nothing is said
    // then, since entries 0 and 1 are not chosen beside it.
    EXPECT_FALSE(live->trigger(BTL_LIVE_TIMING_TURN_END));
    EXPECT_EQ(lastSaid(), -1);
    // The same table without entry 4 leaves priority 5 as the best, shared by entries 0 and 1.
    // Rates of 100 rule out silence by chance.
    load({{0, 1, present}, {1, 2, present}, {2, 3, present}, {3, 4, present}},
         {{0, "", 100, 5, "BTL_LIVE_TIMING_TURN_END"},
          {1, "", 100, 5, "BTL_LIVE_TIMING_TURN_END"},
          {2, "", 100, 3, "BTL_LIVE_TIMING_TURN_END"},
          {3, "", 100, -1, "BTL_LIVE_TIMING_TURN_END"}});
    std::vector<int32_t> said;
    for (int32_t i = 0; i < 4; ++i) {
        live->trigger(BTL_LIVE_TIMING_TURN_END);
        said.push_back(lastSaid());
    }
    // Two lines of priority 5, then the history holds both and the lower entries are never used.
    EXPECT_TRUE((said[0] == 1 && said[1] == 2) || (said[0] == 2 && said[1] == 1)) << said[0] << " " << said[1];
    // Both messages are still in the history on the third and fourth chance. Falling back to entry
    // 2 would show up here as message 3.
    EXPECT_EQ(said[2], -1);
    EXPECT_EQ(said[3], -1);
    EXPECT_FALSE(live->trigger(BTL_LIVE_TIMING_PHASE_START)) << "no entry of that timing";
    auto* hud = static_cast<BtlHudLive*>(BattleProbe::liveHud(*live));
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->getFace(), 1);
}

TEST_F(BtlLiveTest, AMessageReturnsAtTheEighthChanceAfterItWasSaid) {
    // With a single line at rate 100, the repeat history is the only thing that can cause silence.
    load({{0, 7, present}}, {{0, "", 100, 1, "BTL_LIVE_TIMING_TURN"}});
    ASSERT_TRUE(live->trigger(BTL_LIVE_TIMING_TURN));
    // The silent chances count too: each adds -1 to the history and moves message 7 towards its
    // old end. After seven of them it is the oldest of the eight elements, and the next chance may
    // say it again.
    for (int32_t n = 1; n <= 7; ++n)
        EXPECT_FALSE(live->trigger(BTL_LIVE_TIMING_TURN)) << "chance " << n;
    EXPECT_TRUE(live->trigger(BTL_LIVE_TIMING_TURN));
    EXPECT_EQ(live->getHistory().size(), 8u);
    // A battle without a boss never speaks and keeps its history untouched.
    live->setEnabled(false);
    // This is a copy, so a change to the manager's own history would show in the comparison below.
    const std::deque<int32_t> before = live->getHistory();
    EXPECT_FALSE(live->trigger(BTL_LIVE_TIMING_TURN));
    EXPECT_EQ(live->getHistory(), before);
}

TEST_F(BtlLiveTest, TheDrawFollowsTheEntriesRatesAndLeavesSilenceBelowAHundred) {
    load({{0, 1, present}, {1, 2, present}}, {{0, "", 70, 1, "BTL_LIVE_TIMING_TURN"}, {1, "", 80, 1, "BTL_LIVE_TIMING_TURN"}});
    const BtlLiveData* data = BtlLiveData::getInstance();
    // These pointers refer to lines inside the loaded table, so nothing may parse a new table
    // while they are in use.
    const std::vector<const BtlLiveLine*> both = {&data->getLines(0)->front(), &data->getLines(1)->front()};
    const std::vector<const BtlLiveLine*> first = {&data->getLines(0)->front()};
    for (uint32_t seed = 1; seed < 40; ++seed) {
        platform::srand(seed);
        // Seeding, reading one raw number and seeding again reveals the number that pickWeighted()
        // will draw, so the expected index can be worked out exactly.
        const int32_t raw = randRaw();
        platform::srand(seed);
        // The rates add up to 150, which is the range of the draw. A raw value of 180 gives 30,
        // below 70, and so picks the first line; a raw value of 100 picks the second.
        EXPECT_EQ(BtlLiveMgr::pickWeighted(both), raw % 150 < 70 ? 0 : 1) << raw;
        platform::srand(seed);
        // A total of 70 is below a hundred, so the draw runs over 100 and the remainder is
        // silence. The raw value 180 now gives 80, which is past 70 and answers -1.
        EXPECT_EQ(BtlLiveMgr::pickWeighted(first), raw % 100 < 70 ? 0 : -1) << raw;
    }
    EXPECT_EQ(BtlLiveMgr::pickWeighted({}), -1);
}

TEST_F(BtlLiveTest, ConditionsReadTheBattleAndConsumeTheirMarks) {
    BtlChara* monster = addMonster(5);
    ASSERT_NE(monster, nullptr);
    struct Case {
        const char* what;
        BtlLiveEntry entry;
        bool expected;
    };
    // Parameters that a case leaves out stay at -1, the same value the parser gives to an unknown
    // tag.
    auto entry = [](int32_t cond, int32_t p1 = -1, int32_t p2 = -1, int32_t p3 = -1) {
        BtlLiveEntry e;
        e.cond = cond;
        e.prm[0] = p1;
        e.prm[1] = p2;
        e.prm[2] = p3;
        return e;
    };
    // The turn cases expect 3 turns, the sum of the 2 and the 1 set here. Their range excludes the
    // lower bound and includes the upper one, so 3 lies in (0, 3] but not in (3, 5].
    member->setVar(12, 2);
    monster->setVar(12, 1);
    // This is the mark that condition 22 reads and clears.
    battle->setBattleVar(42, 1);
    const Case cases[] = {
        {"no condition", entry(-1), true},
        {"phase long at chain 0", entry(0), true},
        {"phase middle", entry(1), false},
        {"3 turns in (0, 3]", entry(3, 0, 3), true},
        {"3 turns not in (3, 5]", entry(3, 3, 5), false},
        {"boss wait never", entry(12), false},
        {"no damaged boss part", entry(11, 0, 100), false},
        {"core start consumes", entry(22), true},
        {"core start seen cleared", entry(22), false},
        {"unknown", entry(99), false},
    };
    // The cases run in table order, and that order matters: the first check of condition 22 finds
    // the mark and clears it, so the identical second one must fail.
    for (const Case& c : cases)
        EXPECT_EQ(live->checkCondition(c.entry), c.expected) << c.what;
    EXPECT_EQ(battle->getBattleVar(42), 0);

    // The ether manager's mark works the same way: condition 24 holds once, and the check itself
    // uses it up.
    battle->getEtherMgr()->setLastKindWasRecovery(1);
    EXPECT_TRUE(live->checkCondition(entry(24)));
    EXPECT_FALSE(live->checkCondition(entry(24)));
}

TEST(BtlHudLiveMeasure, ColumnsAndRowsOfATextWithEachSeparator) {
    struct Case {
        const char* text;
        int32_t cols;
        int32_t rows;
    };
    // The column count is that of the longest row: "ab", "cde" and "f" give 3. Without a separator
    // the columns keep the full length while the rows still grow, 2 for 25 letters and 3 for 43.
    // Colour tags take up no columns, and an empty text still has one row.
    const Case cases[] = {
        {"abcdefghijklmnopqrstuvwxy", 25, 2},
        {"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopq", 43, 3},
        {"ab<CR>cde<CR>f", 3, 3},
        {"ab\ncdef", 4, 2},
        {"a<CR>b^00cd", 2, 2},
        {"<CL01>red<CLNR>", 3, 1},
        {"", 0, 1},
    };
    for (const Case& c : cases) {
        // No case expects -1, so an output that measureText() leaves unwritten fails the
        // comparison.
        int32_t cols = -1;
        int32_t rows = -1;
        BtlHudLive::measureText(c.text, &cols, &rows);
        EXPECT_EQ(cols, c.cols) << c.text;
        EXPECT_EQ(rows, c.rows) << c.text;
    }
}
