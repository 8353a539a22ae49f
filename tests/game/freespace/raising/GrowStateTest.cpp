// Tests of the monster-raising tables and the state of one visit: the condition language, row
// matching and selection, new raisings, answers, the evolution test and the save at the close,
// across visits through the real save section with a seeded generator.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <set>
#include <vector>

#include "../FreeTimeTestSupport.h"
#include "data/text/TextTable.h"
#include "freespace/raising/FreeSpaceGrowData.h"
#include "freespace/raising/FreeSpaceGrowState.h"
#include "platform/system/Crt.h"

namespace {

using freespace::FreeSpaceGrowData;
using freespace::FreeSpaceGrowState;
using freespace::GrowCondition;
using freespace::GrowConditions;
using freespace::GrowMainData;
using freespace::GrowQuestionData;
using freespace::kGrowCondEvolutionNumber;
using freespace::kGrowCondNoCondition;
using freespace::kGrowCondTargetMonster;
using freespace::kGrowCondWitTotalHigh;
using freespace::kGrowEvolved;
using freespace::kGrowNone;
using freespace::kGrowRaising;
using freespace::makeGrowCondition;
using freetimetest::FreeTimeTest;

// The condition kind that ends a row's matching with success. As the first condition it makes the
// row match in any state.
constexpr const char* kAlways = "CHANNEL_GROW_COND_NO_CONDITION";

// The tables refer to monsters by tag name, and those names count from 1 while tags count from 0:
// tag 3 is the name ending in 04.
std::string monster(int32_t tag) {
    return getTagName(TagGroup::GrowTrainer, tag, "");
}

// Fills the slots in order and leaves the rest as default, empty conditions, which matching treats
// as the end of the list. The list must not be longer than GrowConditions has slots.
GrowConditions conditions(std::initializer_list<std::pair<const char*, const char*>> list) {
    GrowConditions out;
    size_t i = 0;
    for (const auto& [kind, parameter] : list)
        out[i++] = makeGrowCondition(kind, parameter);
    return out;
}

// Puts a raising straight into the save section, as if an earlier visit had left it. Only pointers
// are passed on, so both vectors must hold all five parameters. The tag is cut to a byte: 255 is
// how "no monster" is stored.
void saveRaising(int32_t tag, std::vector<int32_t> current, std::vector<int32_t> sums, uint8_t state) {
    UserDataSNS::setMonsterState(uint8_t(tag), current.data(), sums.data(), state);
}

// A copy of what the save section holds, for checks made after a visit has closed.
struct Saved {
    int32_t tag;
    std::vector<int32_t> current, sums;
    int32_t state;
};
Saved readSave() {
    // The stored byte is read as signed, so 255 comes back as -1 and compares directly with the
    // tags used by the state.
    Saved saved{int8_t(UserDataSNS::getMonsterTag()), {}, {}, UserDataSNS::getGameState()};
    UserDataSNS::getMonsterParams(saved.current);
    UserDataSNS::getMonsterParamSums(saved.sums);
    return saved;
}

// Tests write tables into the fixture's folder, load them into the shared data instance and open
// states on it. A state writes its result to the save when it is destroyed, which is why many
// tests put it in a block of its own and read the save after the brace.
class GrowTest : public FreeTimeTest {
protected:
    void TearDown() override {
        // The table instance is shared by the whole process; it goes before the base fixture so
        // that no rows carry over into the next test.
        FreeSpaceGrowData::destroyInstance();
        FreeTimeTest::TearDown();
    }
    void writeGrow(const GrowTableSet& set) {
        FolderTableSink sink(m_folder, {"Saves_EN"});
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on with
        // whatever was written.
        ASSERT_TRUE(writeGrowTables(sink, set));
    }
    FreeSpaceGrowData& load(const GrowTableSet& set) {
        writeGrow(set);
        FreeSpaceGrowData& data = *FreeSpaceGrowData::getInstance();
        // EXPECT instead of ASSERT, because GoogleTest's fatal assertions cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(data.loadAll());
        return data;
    }
    // Ten monsters; row n > 0 is reached from monster 0 when its wit stands at n - 1 or more.
    static GrowTableSet tenMonsters() {
        GrowTableSet set;
        for (int32_t tag = 0; tag < 10; ++tag) {
            GrowMainSpec row;
            row.tag = monster(tag);
            // Image and evolution number equal the tag, so a value read from the wrong row shows
            // up as the wrong number.
            row.image = std::to_string(tag);
            row.evolution = std::to_string(tag);
            // All rows match as built here; tests that need a narrower choice overwrite the
            // conditions of the rows they want closed.
            row.conditions[0] = {kAlways, ""};
            set.main.push_back(row);
        }
        return set;
    }
};

TEST_F(GrowTest, ConditionsReadTheirKindAndParameterLikeTheFile) {
    // The expected triple is kind, tag, value. An unknown kind becomes -1 but its number is still
    // read. Numbers skip leading spaces, stop at the first other character, give 0 without digits
    // and stop at the int32 ends. Only the target-monster kind takes a tag name, leaving value at
    // -1; a plain "3" is no name there and gives tag -1.
    struct Case {
        const char* kind;
        const char* parameter;
        GrowCondition expected;
    } cases[] = {
        {"", "", {-1, -1, 0}},
        {"CHANNEL_GROW_COND_NOT_A_KIND", "7", {-1, -1, 7}},
        {"CHANNEL_GROW_COND_EVO_PTN01", "2", {0, -1, 2}},
        {"CHANNEL_GROW_COND_WIT_NOW_HIGH", "  -12abc", {8, -1, -12}},
        {"CHANNEL_GROW_COND_STRESS_NOW_LOW", "+3", {13, -1, 3}},
        {"CHANNEL_GROW_COND_STATE_CHECK_HIGH", "x9", {14, -1, 0}},
        {"CHANNEL_GROW_COND_VITALITY_TOTAL_HIGH", "99999999999", {1, -1, INT32_MAX}},
        {"CHANNEL_GROW_COND_VITALITY_TOTAL_HIGH", "-99999999999", {1, -1, INT32_MIN}},
        {"CHANNEL_GROW_COND_TARGET_MONSTER", "CHANNEL_GROW_TRAINER_MONSTER_03", {18, 2, -1}},
        {"CHANNEL_GROW_COND_TARGET_MONSTER", "3", {18, -1, -1}},
        {"CHANNEL_GROW_COND_NO_CONDITION", "", {20, -1, 0}},
    };
    for (const Case& c : cases) {
        const GrowCondition got = makeGrowCondition(c.kind, c.parameter);
        EXPECT_EQ(got.kind, c.expected.kind) << c.kind << " " << c.parameter;
        EXPECT_EQ(got.tag, c.expected.tag) << c.kind << " " << c.parameter;
        EXPECT_EQ(got.value, c.expected.value) << c.kind << " " << c.parameter;
    }
}

TEST_F(GrowTest, EveryConditionKindAndTheMatchingRules) {
    FreeSpaceGrowData& data = load(tenMonsters());
    // The values are chosen to differ where it matters: vitality stands at 2 with a total of 6,
    // wit at 4 with a total of 8, stress at 0 with a total of 3. A condition that read the total
    // in place of the current value would give a wrong answer below.
    saveRaising(3, {2, 4, 4, 0, 1}, {6, 9, 8, 3, -1}, kGrowRaising);
    FreeSpaceGrowState state;
    state.init(data);

    // Each bound is tried on its limit and one step beyond, as both directions include the limit:
    // with vitality at 2, kind 2 holds for 2 and fails for 3, while kind 3 holds for 2 and fails
    // for 1. Kinds 16 and 17 look at the first three parameters together, here 2, 4 and 4, so the
    // least is 2 and the greatest 4; counting stress, which is 0, would make 16 fail. Kind 19 and
    // numbers outside the known kinds do not hold for the values tried.
    struct Kind {
        int32_t kind, value;
        bool expected;
    } kinds[] = {
        {0, 3, true},   {0, 2, false}, // evolution number of main row 3
        {1, 6, true},   {1, 7, false},   {2, 2, true},   {2, 3, false},  {3, 2, true},   {3, 1, false},
        {4, 9, true},   {4, 10, false},  {5, 4, true},   {5, 5, false},  {6, 4, true},   {6, 3, false},
        {7, 8, true},   {7, 9, false},   {8, 4, true},   {8, 5, false},  {9, 4, true},   {9, 3, false},
        {10, 3, true},  {10, 4, false},  {11, 3, true},  {11, 2, false}, {12, 0, true},  {12, 1, false},
        {13, 0, true},  {13, -1, false}, {14, 1, true},  {14, 2, false}, {15, 1, true},  {15, 0, false},
        {16, 2, true},  {16, 3, false},  {17, 4, true},  {17, 3, false}, {19, 0, false}, {19, -5, false},
        {21, 0, false}, {-2, 0, false},  {-1, 0, false},
    };
    for (const Kind& k : kinds)
        EXPECT_EQ(state.testCondition(k.kind, k.value), k.expected) << "kind " << k.kind << " p " << k.value;
    // The monster condition has its own test, which needs both kind 18 and the exact tag; the
    // right tag under kind 17 is not enough.
    EXPECT_TRUE(state.isTargetMonster(18, 3));
    EXPECT_FALSE(state.isTargetMonster(18, 2));
    EXPECT_FALSE(state.isTargetMonster(17, 3));

    // Conditions are read in order and all must hold until an empty slot or a "no condition" ends
    // the list. What follows the end is not looked at, so a failing third condition does no harm
    // there. The first slot is stricter: empty or unknown, it fails the row even if the next one
    // would hold. The last two records differ only in the fourth slot, 1 <= 1 against 1 <= 0,
    // which proves that the fourth is read.
    struct Record {
        const char* name;
        GrowConditions conditions;
        bool expected;
    } records[] = {
        {"empty first condition", conditions({}), false},
        {"unknown first kind", conditions({{"CHANNEL_GROW_COND_NOPE", "1"}, {kAlways, ""}}), false},
        {"no condition first", conditions({{kAlways, ""}, {"CHANNEL_GROW_COND_EVO_DAYS", ""}}), true},
        {"one that holds, then empty", conditions({{"CHANNEL_GROW_COND_VITALITY_NOW_HIGH", "2"}}), true},
        {"one that fails", conditions({{"CHANNEL_GROW_COND_VITALITY_NOW_HIGH", "3"}, {kAlways, ""}}), false},
        {"days", conditions({{"CHANNEL_GROW_COND_EVO_DAYS", "0"}}), false},
        {"holds, no condition, would fail",
         conditions(
             {{"CHANNEL_GROW_COND_WIT_NOW_HIGH", "4"}, {kAlways, ""}, {"CHANNEL_GROW_COND_EVO_DAYS", ""}}),
         true},
        {"target monster",
         conditions({{"CHANNEL_GROW_COND_TARGET_MONSTER", "CHANNEL_GROW_TRAINER_MONSTER_04"}}), true},
        {"other monster",
         conditions({{"CHANNEL_GROW_COND_TARGET_MONSTER", "CHANNEL_GROW_TRAINER_MONSTER_05"}}), false},
        {"four that hold",
         conditions({{"CHANNEL_GROW_COND_STRESS_NOW_LOW", "0"},
                     {"CHANNEL_GROW_COND_STATE_ALL_NOW_HIGH", "2"},
                     {"CHANNEL_GROW_COND_EVO_PTN01", "3"},
                     {"CHANNEL_GROW_COND_STATE_CHECK_LOW", "1"}}),
         true},
        {"fourth fails",
         conditions({{"CHANNEL_GROW_COND_STRESS_NOW_LOW", "0"},
                     {"CHANNEL_GROW_COND_STATE_ALL_NOW_HIGH", "2"},
                     {"CHANNEL_GROW_COND_EVO_PTN01", "3"},
                     {"CHANNEL_GROW_COND_STATE_CHECK_LOW", "0"}}),
         false},
    };
    for (const Record& r : records)
        EXPECT_EQ(state.matches(r.conditions), r.expected) << r.name;
}

// Writes rows with few fields set, loads them, and checks both the values given and the defaults
// of those left out.
TEST_F(GrowTest, TablesReadTheirFieldsAndEndingPagesFromOne) {
    GrowTableSet set = tenMonsters();
    set.main[4].name = "STR_MENU_DEFINE_061";
    set.main[4].conditions = {GrowConditionSpec{"CHANNEL_GROW_COND_TARGET_MONSTER", monster(1)},
                              GrowConditionSpec{"CHANNEL_GROW_COND_WIT_TOTAL_HIGH", "12"}};
    GrowQuestionSpec question;
    question.tag = "CHANNEL_GROW_QUESTION_Q_07";
    question.text = "STR_MENU_DEFINE_061";
    // Only the third answer is filled, so the first can show the defaults: text -1 and five zero
    // changes.
    question.answers[2] = {"STR_MENU_DEFINE_062", "STR_MENU_DEFINE_063", {"1", "-2", "3", "-4", "5"}};
    question.conditions[0] = {kAlways, ""};
    set.questions.push_back(question);
    set.endings.push_back({{"STR_MENU_DEFINE_061", "", "STR_MENU_DEFINE_062", "STR_MENU_DEFINE_063"},
                           {GrowConditionSpec{kAlways, ""}}});
    // Must come before the handwritten ending file below, which replaces the one written here.
    writeGrow(set);
    // Attributes the table does not read: an ending page numbered 00, and an element of any name.
    write("Saves/channel/grow_ending_data.xml",
          "<root><any ed_text_page_00=\"STR_MENU_DEFINE_061\" ed_text_page_04=\"STR_MENU_DEFINE_062\" "
          "ed_cond_00=\"CHANNEL_GROW_COND_NO_CONDITION\"/></root>");
    FreeSpaceGrowData& data = *FreeSpaceGrowData::getInstance();
    ASSERT_TRUE(data.loadAll());

    const int32_t t61 = TextTable::findTextId("STR_MENU_DEFINE_061");
    const int32_t t62 = TextTable::findTextId("STR_MENU_DEFINE_062");
    const int32_t t63 = TextTable::findTextId("STR_MENU_DEFINE_063");
    // An unknown name also gives -1, the value of an unset text; without this check the
    // comparisons below could pass with no text found at all.
    ASSERT_NE(t61, -1);
    ASSERT_EQ(data.getMain().size(), 10u);
    const GrowMainData& main = data.getMain()[4];
    EXPECT_EQ(main.monsterTag, 4);
    EXPECT_EQ(main.nameText, t61);
    EXPECT_EQ(main.imageNo, 4);
    EXPECT_EQ(main.evolutionNo, 4);
    EXPECT_EQ(main.conditions[0].kind, kGrowCondTargetMonster);
    EXPECT_EQ(main.conditions[0].tag, 1);
    EXPECT_EQ(main.conditions[1].kind, kGrowCondWitTotalHigh);
    EXPECT_EQ(main.conditions[1].value, 12);
    // Two conditions were given, so the third slot keeps the empty kind -1.
    EXPECT_EQ(main.conditions[2].kind, -1);
    // Tags on either side of the ten rows give null, so callers have to check the result before
    // using it.
    EXPECT_EQ(data.findMain(10), nullptr);
    EXPECT_EQ(data.findMain(-1), nullptr);

    ASSERT_EQ(data.getQuestions().size(), 1u);
    const GrowQuestionData& q = data.getQuestions()[0];
    // Question tags count from 0 and their names from 1, so Q_07 is 6.
    EXPECT_EQ(q.questionTag, 6);
    EXPECT_EQ(q.questionText, t61);
    EXPECT_EQ(q.answers[2].text, t62);
    EXPECT_EQ(q.answers[2].reactionText, t63);
    EXPECT_EQ(q.answers[2].changes, (std::array<int32_t, 5>{1, -2, 3, -4, 5}));
    EXPECT_EQ(q.answers[0].changes, (std::array<int32_t, 5>{0, 0, 0, 0, 0}));
    EXPECT_EQ(q.answers[0].text, -1);

    ASSERT_EQ(data.getEndings().size(), 1u);
    // Page attributes count from 01: page 04 lands in index 3, and page 00 fills nothing, since
    // t61 appears nowhere.
    EXPECT_EQ(data.getEndings()[0].pages, (std::array<int32_t, 4>{-1, -1, -1, t62}));
    EXPECT_EQ(data.getEndings()[0].conditions[0].kind, kGrowCondNoCondition);
}

// Loads a full set once, then loads again over it, first with one file gone and then with one cut
// off in the middle of an attribute.
TEST_F(GrowTest, AMissingFileKeepsItsTableAndABrokenOneEmptiesItAndStops) {
    GrowTableSet set = tenMonsters();
    set.normalMessages.push_back({"", {GrowConditionSpec{kAlways, ""}}});
    set.endings.push_back({{}, {GrowConditionSpec{kAlways, ""}}});
    FreeSpaceGrowData& data = load(set);
    ASSERT_EQ(data.getNormalMessages().size(), 1u);

    // Missing: kept, and loading goes on.
    ASSERT_TRUE(std::filesystem::remove(m_folder / "Saves_EN/channel/grow_normal_message_data.xml.e"));
    // A missing file is not a failure: the result stays true, and the row seen below is the one
    // from the first load.
    EXPECT_TRUE(data.loadAll());
    EXPECT_EQ(data.getNormalMessages().size(), 1u);

    // Broken: emptied, and the tables after it are not read.
    write("Saves/channel/grow_question_data.xml", "<root><q question_tag=\"");
    // With all tables emptied first, whatever is there afterwards was read by this load. The
    // ending file is still good, so its empty table shows that loading stopped at the broken
    // question file, while the main table, read earlier, has its ten rows.
    data.clear();
    EXPECT_FALSE(data.loadAll());
    EXPECT_EQ(data.getMain().size(), 10u);
    EXPECT_TRUE(data.getQuestions().empty());
    EXPECT_TRUE(data.getEndings().empty());
}

// Runs forty seeds, because one lucky draw could satisfy the limits by chance.
TEST_F(GrowTest, ANewRaisingDrawsTenPointsOverTheFirstThreeParameters) {
    FreeSpaceGrowData& data = load(tenMonsters());
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        // The seed has to be set before init, which does the drawing.
        platform::srand(seed);
        // The state of the previous pass wrote its parameters when it closed; clearing the save
        // makes each pass begin without a raising.
        UserDataSNS::reset();
        FreeSpaceGrowState state;
        state.init(data);
        std::vector<int32_t> current;
        state.getParams(current);
        ASSERT_EQ(current.size(), 5u);
        // Ten points over three parameters with at most 5 each, such as 5, 3 and 2; stress and the
        // gauge start at 0.
        EXPECT_EQ(current[0] + current[1] + current[2], 10) << seed;
        for (int32_t p = 0; p < 3; ++p)
            EXPECT_LE(current[size_t(p)], 5) << seed;
        EXPECT_EQ(current[3], 0);
        EXPECT_EQ(current[4], 0);
        // The starting values already count towards the totals, so the sums do not begin at zero.
        EXPECT_EQ(state.getSums(), current);
        EXPECT_EQ(state.getMonsterTag(), 0);
        // Opening a new raising does not start it: the state stays at none until setGameState is
        // called.
        EXPECT_EQ(state.getGameState(), kGrowNone);
    }
}

TEST_F(GrowTest, AnswersAreLimitedAndTheNewValuesAddToTheSums) {
    FreeSpaceGrowData& data = load(tenMonsters());
    saveRaising(0, {2, 4, 4, 0, 1}, {10, 10, 10, 10, 10}, kGrowRaising);
    FreeSpaceGrowState state;
    state.init(data);
    // The first four parameters are held within 0 to 5: 2 - 9 becomes 0 and 4 + 7 becomes 5. The
    // fifth has no floor at 0, so 1 - 3 stays -2. The sums then grow by the new values, not by the
    // changes: 10 + 5 = 15 for the second and 10 - 2 = 8 for the fifth.
    state.addParams({-9, 7, 0, 0, -3});
    std::vector<int32_t> current;
    state.getParams(current);
    EXPECT_EQ(current, (std::vector<int32_t>{0, 5, 4, 0, -2}));
    EXPECT_EQ(state.getSums(), (std::vector<int32_t>{10, 15, 14, 10, 8}));
    // The fifth parameter has an upper limit of 10: -2 + 30 stops there, and reaching 10 is what
    // makes the raising complete.
    state.addParams({0, 0, 0, 9, 30});
    state.getParams(current);
    EXPECT_EQ(current, (std::vector<int32_t>{0, 5, 4, 5, 10}));
    EXPECT_TRUE(state.isComplete());

    // Out-of-range saved values: the sums stop at the ends of the range instead of wrapping.
    saveRaising(0, {9, -4, 5, 5, INT32_MIN + 1}, {INT32_MAX, INT32_MIN, 0, 0, 0}, kGrowRaising);
    FreeSpaceGrowState odd;
    odd.init(data);
    odd.getParams(current);
    EXPECT_EQ(current[0], 9) << "kept as saved until an answer";
    // An answer brings saved values back into range: 9 + 1 becomes 5 and -4 - 1 becomes 0. The
    // fifth would pass below the int32 minimum and stops at it, as does its sum, while the first
    // sum is already at the maximum and stays there when 5 is added.
    odd.addParams({1, -1, 0, 0, -5});
    odd.getParams(current);
    EXPECT_EQ(current, (std::vector<int32_t>{5, 0, 5, 5, INT32_MIN}));
    EXPECT_EQ(odd.getSums(), (std::vector<int32_t>{INT32_MAX, INT32_MIN, 5, 5, INT32_MIN}));
    EXPECT_FALSE(odd.isComplete());
}

// Where several rows match, the tables differ in which one wins, so the order of rows in the files
// matters.
TEST_F(GrowTest, SelectionsAreTheFirstEvolutionMessageAndTheLastEnding) {
    GrowTableSet set = tenMonsters();
    const GrowConditionSpecs always = {GrowConditionSpec{kAlways, ""}};
    // The days condition never holds in these tests, which makes it the way to switch a row off.
    const GrowConditionSpecs never = {GrowConditionSpec{"CHANNEL_GROW_COND_EVO_DAYS", ""}};
    set.evolutionMessages = {
        {"STR_MENU_DEFINE_001", never}, {"STR_MENU_DEFINE_002", always}, {"STR_MENU_DEFINE_003", always}};
    set.endings = {{{"STR_MENU_DEFINE_004"}, always},
                   {{"STR_MENU_DEFINE_005"}, always},
                   {{"STR_MENU_DEFINE_006"}, never}};
    set.normalMessages = {{"STR_MENU_DEFINE_007", never}, {"STR_MENU_DEFINE_008", always}};
    FreeSpaceGrowData& data = load(set);
    saveRaising(0, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, kGrowRaising);
    FreeSpaceGrowState state;
    state.init(data);
    ASSERT_NE(state.getEvolutionMessage(), nullptr);
    // Row 0 fails and rows 1 and 2 both match; the earlier of the two is taken.
    EXPECT_EQ(state.getEvolutionMessage()->text, TextTable::findTextId("STR_MENU_DEFINE_002"));
    ASSERT_NE(state.getEnding(), nullptr);
    // Here the later match wins: rows 0 and 1 hold and row 2 does not, so row 1 is the ending.
    EXPECT_EQ(state.getEnding()->pages[0], TextTable::findTextId("STR_MENU_DEFINE_005"));
    EXPECT_EQ(state.getMatchedNormalMessages(), (std::vector<int32_t>{1}));
    // The pick is made among the matched rows; with a single match, each of the ten draws has to
    // return it.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(state.pickNormalMessage()->text, TextTable::findTextId("STR_MENU_DEFINE_008"));
    // Nothing matched, or nothing to match: no row rather than a row -1.
    EXPECT_EQ(state.pickQuestion(), nullptr);
}

TEST_F(GrowTest, ATagWithoutAMainRowMatchesNoMonsterConditionAndNeverEvolves) {
    GrowTableSet set = tenMonsters();
    // A lookup that used -1 as the evolution number of a missing row would make this condition
    // hold and evolve the monster.
    set.main[5].conditions = {GrowConditionSpec{"CHANNEL_GROW_COND_EVO_PTN01", "-1"}};
    // The other targets are switched off, so row 5 is the only one that could become a candidate.
    // Row 0 still matches but is not a target.
    for (int32_t row = 1; row < 10; ++row)
        if (row != 5)
            set.main[size_t(row)].conditions = {GrowConditionSpec{"CHANNEL_GROW_COND_EVO_DAYS", ""}};
    FreeSpaceGrowData& data = load(set);
    // The save's tag byte 255 reads -1.
    saveRaising(255, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, kGrowRaising);
    {
        FreeSpaceGrowState state;
        state.init(data);
        EXPECT_EQ(state.getMonsterTag(), -1);
        EXPECT_EQ(state.getMainRow(), nullptr);
        // Without a main row there is no evolution number to compare, so even -1 does not hold.
        EXPECT_FALSE(state.testCondition(kGrowCondEvolutionNumber, -1));
        EXPECT_TRUE(state.collectEvolutionCandidates().empty());
    }
    // The state has closed by now: its save left the raising under way and the tag at 255, read as
    // -1.
    EXPECT_EQ(readSave().state, kGrowRaising);
    EXPECT_EQ(readSave().tag, -1);
}

// One raising through the save section, visit by visit.
TEST_F(GrowTest, ARaisingAcrossVisitsEvolvesCompletesAndResets) {
    GrowTableSet set = tenMonsters();
    // Row 0 always holds but is never a target; row 3 follows monster 0 once wit is 5; nothing else.
    for (int32_t row = 1; row < 10; ++row)
        set.main[size_t(row)].conditions = {GrowConditionSpec{"CHANNEL_GROW_COND_EVO_DAYS", ""}};
    // The parameter must be the name of monster 0, the one a new raising starts with. From monster
    // 3 this row no longer holds.
    set.main[3].conditions = {GrowConditionSpec{"CHANNEL_GROW_COND_TARGET_MONSTER", monster(0)},
                              GrowConditionSpec{"CHANNEL_GROW_COND_WIT_NOW_HIGH", "5"}};
    GrowQuestionSpec question;
    question.tag = "CHANNEL_GROW_QUESTION_Q_01";
    question.conditions[0] = {kAlways, ""};
    set.questions = {question};
    set.endings = {
        {{"STR_MENU_DEFINE_004"}, {GrowConditionSpec{"CHANNEL_GROW_COND_STATE_CHECK_HIGH", "10"}}}};
    FreeSpaceGrowData& data = load(set);
    // A fixed seed makes the drawn parameters the same on each run.
    platform::srand(7);

    // Visit 1: a new raising, left without starting: nothing is kept but the drawn parameters.
    {
        FreeSpaceGrowState state;
        state.init(data);
        EXPECT_EQ(state.getGameState(), kGrowNone);
    }
    // A visit closed in state none does not keep its monster, so the next one finds no raising to
    // continue.
    EXPECT_EQ(readSave().state, kGrowNone);
    EXPECT_EQ(readSave().tag, -1);

    // Visit 2: started, one answer; no candidate: still raising, the same monster.
    bool reset = false;
    std::vector<int32_t> afterAnswer;
    {
        FreeSpaceGrowState state(&reset);
        state.init(data);
        state.setGameState(kGrowRaising);
        // No drawn parameter is above 5, so -5 brings the first three to 0 whatever the draw was.
        // The next visit's values can then be given exactly, and wit stays short of the 5 that row
        // 3 asks for.
        state.addParams({-5, -5, -5, 0, 0});
        state.getParams(afterAnswer);
        ASSERT_NE(state.pickQuestion(), nullptr);
    }
    EXPECT_EQ(readSave().state, kGrowRaising);
    EXPECT_EQ(readSave().tag, 0);
    // The answer has to survive the close unchanged, since the third visit builds on it.
    EXPECT_EQ(readSave().current, afterAnswer);

    // Visit 3: wit to 5: monster 3 at the close (row 0 held too, but is never chosen).
    {
        FreeSpaceGrowState state(&reset);
        state.init(data);
        // From 0, 0, 0, 0, 0 this gives wit 5, which opens row 3, and 10 in the fifth parameter,
        // which completes the gauge.
        state.addParams({0, 0, 5, 0, 10});
        // Candidates are worked out from the current values at the time of the call, unlike the
        // ending, which init settles.
        EXPECT_EQ(state.collectEvolutionCandidates(), (std::vector<int32_t>{3}));
        // The complete gauge changes nothing in this visit: the ending was matched at the opening.
        EXPECT_EQ(state.getEnding(), nullptr);
    }
    // The evolution itself happens at the close: only then do the tag and the state in the save
    // change.
    EXPECT_EQ(readSave().state, kGrowEvolved);
    EXPECT_EQ(readSave().tag, 3);

    // Visit 4: evolved and complete: the ending is there from the opening; after it, a reset keeps
    // the parameters but forgets the monster.
    {
        FreeSpaceGrowState state(&reset);
        state.init(data);
        EXPECT_EQ(state.getGameState(), kGrowEvolved);
        EXPECT_TRUE(state.isComplete());
        // The ending asks for 10 in the fifth parameter; the save now holds 10 when init matches
        // it.
        ASSERT_NE(state.getEnding(), nullptr);
        // Set inside the block, since the state looks at the flag only while closing; after the
        // brace it would come too late for this visit.
        reset = true;
    }
    // The close clears the flag once it has acted on it, so one request resets one time.
    EXPECT_FALSE(reset);
    const Saved saved = readSave();
    EXPECT_EQ(saved.state, kGrowNone);
    EXPECT_EQ(saved.tag, -1);
    EXPECT_EQ(UserDataSNS::getMonsterTag(), 255);
    // The old values are still stored, but with the state at none the next init does not take them
    // up.
    EXPECT_EQ(saved.current, (std::vector<int32_t>{0, 0, 5, 0, 10}));

    // Visit 5: a new random raising.
    FreeSpaceGrowState state;
    state.init(data);
    std::vector<int32_t> current;
    state.getParams(current);
    // The kept values would add up to 0 + 0 + 5 = 5, so a total of 10 proves a new draw.
    EXPECT_EQ(current[0] + current[1] + current[2], 10);
    EXPECT_EQ(state.getMonsterTag(), 0);
}

} // namespace

namespace {

// The demo set's raising: every text its rows name has a demo text, and its rows match as they
// mean to: the first monster's wit branch, that monster's own evolution message before the
// general one, and the tired message only for a stressed monster.
TEST_F(GrowTest, TheDemoRaisingNamesItsTextsAndMatchesItsBranches) {
    // Collects the ids that have a demo text; the ids named by the table rows are checked against
    // it below.
    std::set<int32_t> texts;
    for (const auto& [name, words] : demoGrowTexts()) {
        const int32_t id = TextTable::findTextId(name.c_str());
        EXPECT_NE(id, -1) << name;
        EXPECT_FALSE(words.empty()) << name;
        // The insert fails for an id already present, so two names that lead to the same text are
        // caught too.
        EXPECT_TRUE(texts.insert(id).second) << name << " twice";
    }
    for (int32_t n = 1; n <= 5; ++n) {
        char name[40];
        std::snprintf(name, sizeof name, "STR_CHANNEL_GROW_OP_MESSAGE%02d", n);
        // The opening messages are looked up by built names, 01 to 05, apart from the table rows
        // gathered below.
        EXPECT_EQ(texts.count(TextTable::findTextId(name)), 1u) << name;
    }
    FreeSpaceGrowData& data = load(demoGrowTables());
    // Gathers each text id the five tables name. An unset text is -1, which is not in the set, so
    // the demo rows may leave no answer, reaction or ending page empty.
    std::vector<int32_t> named;
    for (const GrowMainData& row : data.getMain())
        named.push_back(row.nameText);
    for (const GrowQuestionData& row : data.getQuestions()) {
        named.push_back(row.questionText);
        for (const auto& answer : row.answers) {
            named.push_back(answer.text);
            named.push_back(answer.reactionText);
        }
    }
    for (const auto* table : {&data.getNormalMessages(), &data.getEvolutionMessages()})
        for (const auto& row : *table)
            named.push_back(row.text);
    for (const auto& row : data.getEndings())
        named.insert(named.end(), row.pages.begin(), row.pages.end());
    for (int32_t id : named)
        EXPECT_EQ(texts.count(id), 1u) << std::hex << id;

    // Monster 0 with wit 4 and stress 3: it grows into monster 3, and both messages match.
    saveRaising(0, {3, 3, 4, 3, 1}, {3, 3, 4, 3, 1}, kGrowRaising);
    {
        FreeSpaceGrowState state;
        state.init(data);
        // Read before the close, while the state still holds monster 0.
        EXPECT_EQ(state.collectEvolutionCandidates(), (std::vector<int32_t>{3}));
        EXPECT_EQ(state.getMatchedNormalMessages(), (std::vector<int32_t>{0, 1}));
    }
    // The evolved state opened next reads this save, so the checks after it make no sense with
    // another tag.
    ASSERT_EQ(readSave().tag, 3);
    FreeSpaceGrowState evolved;
    evolved.init(data);
    ASSERT_NE(evolved.getEvolutionMessage(), nullptr);
    // The general message matches as well, but the first match is taken, so the monster's own row
    // has to stand before it in the table.
    EXPECT_EQ(evolved.getEvolutionMessage()->text, TextTable::findTextId("STR_CHANNEL_GROW_MESSAGE_13"));
    // No monster grows from monster 3.
    EXPECT_TRUE(evolved.collectEvolutionCandidates().empty());
    // Replaces the save while the evolved state is still open; the next state reads these values
    // at its own init. Stress is now 2 where it was 3, and message row 1 drops out while row 0
    // remains.
    saveRaising(0, {3, 3, 3, 2, 1}, {3, 3, 3, 2, 1}, kGrowRaising);
    FreeSpaceGrowState calm;
    calm.init(data);
    EXPECT_EQ(calm.getMatchedNormalMessages(), (std::vector<int32_t>{0}));
}

} // namespace
