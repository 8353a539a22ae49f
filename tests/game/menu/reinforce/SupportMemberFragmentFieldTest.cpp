// The support members' fragment field table: slots placed into the 3 x 6 field, the records kept
// in file order and the look-up by support member, over files written by the field writer.
#include <gtest/gtest.h>

#include <filesystem>

#include "MenuTables.h"
#include "TableTestSupport.h"
#include "menu/reinforce/SupportMemberFieldTable.h"

namespace {

using tabletest::tag;

// Each test describes its records in code; load writes them to the table file, reads that file
// into the singleton and hands the singleton back. A second load in the same test therefore
// changes the object that earlier references point to. Tear-down releases it so that no records
// reach the next test.
class SupportMemberFragmentFieldTest : public tabletest::TableFileTest {
protected:
    void TearDown() override {
        SupportMemberFieldTable::release();
        TableFileTest::TearDown();
    }
    SupportMemberFieldTable& load(const std::vector<SupportFieldFileRecord>& fields) {
        // EXPECT is used because gtest's ASSERT macros need a function returning void; after a
        // failure here the test still runs on.
        EXPECT_TRUE(writeSupportMemberFieldTable(demoSink(), fields));
        SupportMemberFieldTable* table = SupportMemberFieldTable::getInstance();
        EXPECT_TRUE(table->load());
        return *table;
    }
    static std::string fragment(int32_t f) { return tag(TagGroup::Fragment, f); }
};

TEST_F(SupportMemberFragmentFieldTest, SlotsInsideTheFieldSetTheirCellAndALaterSlotWins) {
    const SupportMemberFieldTable& table = load({
        {tag(TagGroup::Support, 4),
         {{0, 0, fragment(10)}, {2, 5, fragment(11)}, {1, 3, fragment(12)}, {1, 3, fragment(13)},
          {3, 0, fragment(20)}, {0, 6, fragment(21)}, {-1, 2, fragment(22)}, {2, 1, "FRAGMENT_NOT_ONE"}}},
    });
    ASSERT_EQ(table.getFields().size(), 1u);
    const SupportMemberField& field = table.getFields()[0];
    EXPECT_EQ(field.supportMember, 4);
    EXPECT_EQ(field.cell(0, 0).fragment, 10);
    EXPECT_EQ(field.cell(2, 5).fragment, 11);
    EXPECT_EQ(field.cell(1, 3).fragment, 13) << "the later slot";
    EXPECT_EQ(field.cell(2, 1).fragment, -1) << "an unknown fragment";
    // Slots outside 0..2 x 0..5 change nothing; no cell has links or a value after loading.
    int32_t placed = 0;
    // Eight slots leave three cells filled: 10, 11, and 13 in place of 12. Three slots lie outside
    // the field and one names an unknown fragment.
    for (const RFFragmentCell& cell : field.cells) {
        placed += cell.fragment != -1 ? 1 : 0;
        EXPECT_TRUE(cell.links.empty());
        EXPECT_EQ(cell.cellValue, -1);
    }
    EXPECT_EQ(placed, 3);
}

TEST_F(SupportMemberFragmentFieldTest, RecordsKeepFileOrderAndFindFieldAnswersTheFirst) {
    const SupportMemberFieldTable& table = load({
        {"", {{0, 0, fragment(1)}}},                        // no support tag: kept with -1
        {tag(TagGroup::Support, 11), {{0, 0, fragment(2)}}},
        {tag(TagGroup::Support, 11), {{0, 0, fragment(3)}}},
        {"SUPPORT_NOT_ONE", {}},
    });
    ASSERT_EQ(table.getFields().size(), 4u);
    EXPECT_EQ(table.getFields()[0].supportMember, -1);
    EXPECT_EQ(table.getFields()[0].cell(0, 0).fragment, 1);
    EXPECT_EQ(table.getFields()[3].supportMember, -1);
    ASSERT_NE(table.findField(11), nullptr);
    // Both records for member 11 are kept, and the look-up stops at the first in file order, the
    // one with fragment 2.
    EXPECT_EQ(table.findField(11)->cell(0, 0).fragment, 2);
    EXPECT_EQ(table.findField(0), nullptr);
    EXPECT_EQ(table.findField(12), nullptr);
    // Records 0 and 3 do hold -1, so a plain comparison would find the first of them; -1 has to be
    // turned away as a key.
    EXPECT_EQ(table.findField(-1), nullptr) << "not the records without a member";
}

TEST_F(SupportMemberFragmentFieldTest, ASecondLoadReplacesTheRecordsAndAFailedOneEmptiesThem) {
    SupportMemberFieldTable& table = load({{tag(TagGroup::Support, 1), {}}, {tag(TagGroup::Support, 2), {}}});
    // The returned reference is not needed, as table already refers to the same singleton.
    load({{tag(TagGroup::Support, 3), {}}});
    ASSERT_EQ(table.getFields().size(), 1u);
    EXPECT_EQ(table.getFields()[0].supportMember, 3);

    // The removal is asserted because a file left in place would let the next load succeed.
    ASSERT_TRUE(std::filesystem::remove(m_folder / "Saves_EN" / "Reinforcement" / "SupportMemberFragmentField.xml.e"));
    EXPECT_FALSE(table.load());
    // The record for member 3 must go too: a failed load leaves an empty table, not the previous
    // records.
    EXPECT_TRUE(table.getFields().empty());
}

} // namespace
