// The dynamics validity folder: files keyed by their base model (unknown names under -1, two
// files of one base into one map), records by motion (the later of a motion wins), the enable and
// disable lists' order, unlisted and unset numbers, and a file that does not parse.
#include "../PeripheralTableTestSupport.h"

#include "data/character/DynamicsValidityXml.h"

using namespace peripheraltest;

namespace {

// The tests write validity files or hand text straight to the parser, then look a number up in
// steps: base to motion map, motion to one flat array, array to enabled, disabled or not listed.
// Base 2 carries the records, and the next base up must stay without a file because it serves as
// the lookup that finds no model.
constexpr int32_t kValidityBase = 2;

// Files are named by the base tag without its prefix, so the prefix's length is cut off the front.
// A tag shorter than that would make substr throw.
std::string baseName(int32_t base) {
    return tagName(TagGroup::CharaBase, base).substr(std::char_traits<char>::length("CHARA_BASE_"));
}

class DynamicsValidityTest : public PeripheralTableTest {
protected:
    // The instance goes first, before the base fixture tears down, so that no loaded map is
    // carried into the next test.
    void TearDown() override {
        DynamicsValidityXml::releaseInstance();
        PeripheralTableTest::TearDown();
    }
    // The values of a base's motion after a load; fails the test when missing.
    const DynamicsMotionValues& valuesOf(int32_t base, const char* motion) {
        // Static because the function returns a reference, which must still be valid after a
        // failed lookup.
        static const DynamicsMotionValues kNone{};
        const DynamicsMotionValues* values = DynamicsValidityXml::findMotion(
            DynamicsValidityXml::getInstance()->findModel(base), findCharaMotionTag(motion));
        // A fatal assertion needs a void function, so the failure is recorded here and the caller
        // goes on with the fallback.
        EXPECT_NE(values, nullptr) << motion;
        return values != nullptr ? *values : kNone;
    }
};

TEST_F(DynamicsValidityTest, FilesAreKeyedByBaseModelAndLaterRecordsWin) {
    std::vector<DynamicsValidityRow> rows(3);
    rows[0] = {"WAIT", {3}, {}, {}, {}};
    rows[1] = {"B_RUN", {}, {4}, {5}, {}};
    rows[2] = {"WAIT", {}, {3}, {}, {}};  // the same motion again: replaces the first
    ASSERT_TRUE(writeDynamicsValidityFile(sink(), baseName(kValidityBase), rows));
    ASSERT_TRUE(writeDynamicsValidityFile(sink(), "NO_SUCH_BASE", {{"WAIT", {7}, {}, {}, {}}}));
    // The name "broken" resolves to -1, which NO_SUCH_BASE already occupies, so the count below
    // stays at two and the load still succeeds.
    writeText(std::string(DynamicsValidityXml::kFolder) + "/broken.xml", "<root><row", false);
    writeText(std::string(DynamicsValidityXml::kFolder) + "/notes.txt", "<root/>", false);

    DynamicsValidityXml* table = DynamicsValidityXml::createInstance();
    ASSERT_EQ(DynamicsValidityXml::getInstance(), table);
    EXPECT_TRUE(table->load());
    EXPECT_EQ(table->getModelCount(), 2u) << "the base and -1 (the unknown and the broken file)";
    // Both WAIT records list 3, the first under enable and the second under disable. Merged, they
    // would give kEnabled, since enable wins within a slot; kDisabled shows that the later record
    // replaced the whole earlier one.
    EXPECT_EQ(DynamicsValidityXml::clothValidity(valuesOf(kValidityBase, "MOTION_WAIT"), 3), DynamicsValidityXml::kDisabled);
    EXPECT_EQ(DynamicsValidityXml::clothValidity(valuesOf(kValidityBase, "MOTION_B_RUN"), 4), DynamicsValidityXml::kDisabled);
    EXPECT_EQ(DynamicsValidityXml::swingValidity(valuesOf(kValidityBase, "MOTION_B_RUN"), 5), DynamicsValidityXml::kEnabled);
    EXPECT_EQ(DynamicsValidityXml::clothValidity(valuesOf(-1, "MOTION_WAIT"), 7), DynamicsValidityXml::kEnabled);
    EXPECT_EQ(table->findModel(kValidityBase + 1), nullptr);
    EXPECT_EQ(DynamicsValidityXml::findMotion(table->findModel(kValidityBase), findCharaMotionTag("MOTION_DAMAGE")), nullptr);
    // A null model is accepted, which lets valuesOf pass the result of findModel on without
    // checking it.
    EXPECT_EQ(DynamicsValidityXml::findMotion(nullptr, 0), nullptr);

    // A second file of the same base writes into the same map; a load starts over.
    ASSERT_TRUE(writeDynamicsValidityFile(sink(), baseName(kValidityBase) + ".old", {{"DAMAGE", {}, {}, {}, {9}}}));
    EXPECT_TRUE(table->load());
    ASSERT_NE(table->findModel(-1), nullptr);
    // With ".old" still on it the name resolves to -1, so its DAMAGE record joins the map of the
    // unknown names and base 2 does not receive it.
    EXPECT_EQ(DynamicsValidityXml::swingValidity(valuesOf(-1, "MOTION_DAMAGE"), 9), DynamicsValidityXml::kDisabled)
        << "\"" << baseName(kValidityBase) << ".old\" is no base model";
    // Empties the maps but keeps the instance, so the count can still be read; TearDown releases
    // the instance itself.
    table->release();
    EXPECT_EQ(table->getModelCount(), 0u);
}

// Works on a hand-filled array through the static lookups, so no file or instance is needed. The
// enable and disable lists are compared slot by slot: searching the whole enable list first would
// find 6 in its slot 4 and miss that disable slot 1 comes earlier.
TEST_F(DynamicsValidityTest, FirstSlotHoldingTheNumberDecidesEnableBeforeDisable) {
    DynamicsMotionValues values;
    values.fill(-1);
    // The four lists lie end to end: enable cloth, disable cloth, enable swing, disable swing.
    // With ten slots each, set(2, 9, 8) writes index 29.
    auto set = [&](size_t list, size_t slot, int32_t number) { values[list * kDynamicsSlots + slot] = number; };
    set(0, 2, 5);  // enable cloth [2] = 5
    set(1, 2, 5);  // disable cloth [2] = 5: same slot, enable wins
    set(0, 4, 6);  // enable cloth [4] = 6
    set(1, 1, 6);  // disable cloth [1] = 6: the earlier slot wins
    set(2, 9, 8);  // enable swing [9] = 8
    set(3, 0, 5);  // disable swing [0] = 5
    struct Case {
        int32_t number;
        int32_t cloth;
        int32_t swing;
    };
    // A plain comparison would match -1 with the unset enable slot 0 and report kEnabled, so a
    // negative number has to count as not listed.
    const Case cases[] = {
        {5, DynamicsValidityXml::kEnabled, DynamicsValidityXml::kDisabled},
        {6, DynamicsValidityXml::kDisabled, DynamicsValidityXml::kNotListed},
        {8, DynamicsValidityXml::kNotListed, DynamicsValidityXml::kEnabled},
        {0, DynamicsValidityXml::kNotListed, DynamicsValidityXml::kNotListed},
        {-1, DynamicsValidityXml::kNotListed, DynamicsValidityXml::kNotListed},  // unset slots hold -1
        {-7, DynamicsValidityXml::kNotListed, DynamicsValidityXml::kNotListed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(DynamicsValidityXml::clothValidity(values, c.number), c.cloth);
        EXPECT_EQ(DynamicsValidityXml::swingValidity(values, c.number), c.swing);
    }
}

TEST_F(DynamicsValidityTest, MissingAttributesReadUnsetAndBadTextKeepsTheMap) {
    DynamicsValidityXml* table = DynamicsValidityXml::createInstance();
    // The base is passed in, so no file name is resolved. The second record has no motion tag and
    // is kept under -1 instead of being dropped.
    const std::string text = "<root><r motion_tag='WAIT' enable_cno_00='4'/><r enable_sno_03='2'/></root>";
    ASSERT_TRUE(table->parseFile(kValidityBase, text.data(), text.size()));
    const DynamicsMotionValues& wait = valuesOf(kValidityBase, "MOTION_WAIT");
    EXPECT_EQ(wait[0], 4);
    // Covers all four lists. An absent attribute must not read 0, because 0 is a number that can
    // be listed, as the demo file's cloth 0 shows.
    for (size_t i = 1; i < wait.size(); ++i)
        EXPECT_EQ(wait[i], -1) << i;
    EXPECT_NE(table->findModel(kValidityBase)->find(-1), table->findModel(kValidityBase)->end()) << "a record without a tag";
    const std::string bad = "<root><r motion_tag='WAIT' enable_cno_00='9'";
    EXPECT_FALSE(table->parseFile(kValidityBase, bad.data(), bad.size()));
    // The text breaks off after its 9, so storing values while reading would leave 9 here; the 4
    // from the earlier parse has to survive.
    EXPECT_EQ(valuesOf(kValidityBase, "MOTION_WAIT")[0], 4);
}

TEST_F(DynamicsValidityTest, TheDemoFileSwitchesThePlayersClothAndSwing) {
    ASSERT_TRUE(writeDemoDynamicsValidity(sink(), baseName(kValidityBase)));
    DynamicsValidityXml* table = DynamicsValidityXml::createInstance();
    table->load();
    EXPECT_EQ(DynamicsValidityXml::clothValidity(valuesOf(kValidityBase, "MOTION_WAIT"), 0), DynamicsValidityXml::kEnabled);
    EXPECT_EQ(DynamicsValidityXml::swingValidity(valuesOf(kValidityBase, "MOTION_B_RUN"), 1), DynamicsValidityXml::kEnabled);
    EXPECT_FALSE(writeDynamicsValidityFile(sink(), "X", {{"WAIT", std::vector<int32_t>(11, 1), {}, {}, {}}}))
        << "ten slots per list";
}

} // namespace
