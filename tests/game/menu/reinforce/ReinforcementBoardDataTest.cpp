// The reinforcement board data over the demo fragment tables (fragment f has base f; base b is of
// kind b % 3: attack, recovery, common; its effects are b % 24 and, for even b, (b + 5) % 24):
// reset, the save and load hooks, linking, skill groups, field composition and cell kinds.
#include <gtest/gtest.h>

#include <vector>

#include "DemoDataTables.h"
#include "TableTestSupport.h"
#include "menu/reinforce/ReinforcementBoardData.h"

namespace {

// Each test gets freshly loaded demo tables and its own board data object. Set-up writes the
// fragment tables, loads FragmentData from them and then fetches the board data singleton.
// Tear-down releases that singleton, so cells, links and skill groups cannot leak into the next
// test. Tests usually call reset, place fragments, relink and then collect skill groups, because
// each of these steps reads what the one before it left behind.
class ReinforcementBoardDataTest : public tabletest::TableFileTest {
protected:
    void SetUp() override {
        TableFileTest::SetUp();
        ASSERT_TRUE(writeDemoFragmentTables(demoSink()));
        ASSERT_TRUE(FragmentData::getInstance()->loadAll());
        m_data = ReinforcementBoardData::getInstance();
        ASSERT_NE(m_data, nullptr);
    }
    void TearDown() override {
        ReinforcementBoardData::release();
        TableFileTest::TearDown();
    }
    FragmentBoard& board(int32_t i) { return *m_data->getBoard(i); }
    SupportMemberField& field(int32_t i) { return *m_data->getField(i); }
    SupportMemberField& fieldTemplate(int32_t i) { return *m_data->getTemplate(i); }

    // Everything the object holds, in one list.
    std::vector<int32_t> snapshot() {
        // The values are flattened in a fixed order, so two snapshots are equal only if the
        // flattened state is. Tests use this to show that a call changed nothing.
        std::vector<int32_t> values;
        const auto addCell = [&](const RFFragmentCell& cell) {
            // The link count goes in before the links, so a link that moves from one cell to the
            // next still changes the list.
            values.insert(values.end(), {cell.cellValue, cell.fragment, int32_t(cell.links.size())});
            values.insert(values.end(), cell.links.begin(), cell.links.end());
        };
        for (int32_t i = 0; i < ReinforcementBoardData::kBoardCount; ++i) {
            for (const RFFragmentCell& cell : board(i).cells)
                addCell(cell);
            for (const SkillGroup& group : *m_data->getSkillGroups(i)) {
                values.push_back(group.skill);
                values.insert(values.end(), group.values.begin(), group.values.end());
            }
        }
        for (int32_t i = 0; i < ReinforcementBoardData::kFieldCount; ++i) {
            values.push_back(field(i).supportMember);
            for (const RFFragmentCell& cell : field(i).cells)
                addCell(cell);
        }
        for (int32_t i = 0; i < ReinforcementBoardData::kTemplateCount; ++i)
            for (const RFFragmentCell& cell : fieldTemplate(i).cells)
                addCell(cell);
        // Entries are dereferenced unchecked, so f has to stay within the fragment range; an index
        // outside it answers null.
        for (int32_t f = 0; f < kFragmentCount; ++f) {
            const FragmentRecord& record = *m_data->getFragmentEntry(f);
            values.insert(values.end(), {record.nameTextId, record.supportIndex, record.baseIndex});
        }
        return values;
    }

    // Board 0: an attack fragment at (1, 2) among common ones (and a recovery one above it), an
    // attack fragment at (0, 0) beside base 140 (common, but no fragment index) and common 11, two
    // commons around the last corner, and base 135 (attack, no fragment index) at (3, 0).
    void fillBoard() {
        // Only the fragment numbers are set; links stay empty until relink runs. The kinds follow
        // from b % 3: 0, 3, 6 and 135 are attack, 1 is recovery, and 2, 5, 8, 11, 14, 17 and 140
        // are common.
        FragmentBoard& b = board(0);
        b.cell(1, 2).fragment = 0;
        b.cell(0, 2).fragment = 2;
        b.cell(2, 2).fragment = 5;
        b.cell(1, 1).fragment = 1;
        b.cell(1, 3).fragment = 8;
        b.cell(0, 0).fragment = 3;
        b.cell(1, 0).fragment = 140;
        b.cell(0, 1).fragment = 11;
        b.cell(2, 5).fragment = 14;
        b.cell(3, 4).fragment = 17;
        b.cell(3, 5).fragment = 6;
        b.cell(3, 0).fragment = 135;
    }

    ReinforcementBoardData* m_data = nullptr;
};

TEST_F(ReinforcementBoardDataTest, ResetCopiesTheFragmentsAndEmptiesEveryCell) {
    EXPECT_EQ(m_data->getFragmentEntry(5)->baseIndex, -1) << "nothing copied before a reset";
    fillBoard();
    field(2).supportMember = 3;
    // The initialiser order is cell value, fragment, links, so all three members have something
    // for reset to clear.
    field(2).cell(1, 1) = {4, 7, {1, 2}};
    fieldTemplate(11).cell(2, 5).fragment = 9;
    m_data->reset();

    EXPECT_EQ(m_data->getFragmentEntry(5)->baseIndex, 5);
    EXPECT_EQ(m_data->getFragmentEntry(13)->supportIndex, 1);
    EXPECT_EQ(m_data->getFragmentEntry(132), nullptr);
    EXPECT_EQ(m_data->getFragmentEntry(-1), nullptr);
    // This compares addresses: the effect record is FragmentData's own base record, not a copy
    // held by the board data.
    EXPECT_EQ(m_data->getFragmentEffectRecord(5), FragmentData::getInstance()->getFragmentBase(5));
    EXPECT_EQ(m_data->getFragmentEffectRecord(132), nullptr);
    EXPECT_EQ(field(2).supportMember, 3) << "fields keep their member";
    // One cell from a board, a field and a template, so a reset that skipped one of the three
    // kinds would show.
    for (const RFFragmentCell* cell : {&board(0).cell(1, 2), &field(2).cell(1, 1), &fieldTemplate(11).cell(2, 5)}) {
        EXPECT_EQ(cell->cellValue, -1);
        EXPECT_EQ(cell->fragment, -1);
        EXPECT_TRUE(cell->links.empty());
    }
}

TEST_F(ReinforcementBoardDataTest, TheSaveAndLoadHooksChangeNothing) {
    m_data->reset();
    fillBoard();
    // Relinking has to come before collecting, since it clears the skill groups and collecting
    // reads the links.
    m_data->relink();
    m_data->collectSkillGroups(0);
    field(1).supportMember = 6;
    const std::vector<int32_t> before = snapshot();
    m_data->onLoaded();
    m_data->onSave();
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ReinforcementBoardDataTest, CellsLinkTheirCommonNeighboursInNeighbourOrder) {
    m_data->reset();
    fillBoard();
    // Fragments 0 and 1 are attack and recovery, so although they are neighbours neither may
    // appear in a link list.
    board(1).cell(0, 0).fragment = 0;  // board 1: no common fragment anywhere
    board(1).cell(1, 0).fragment = 1;
    field(0).cell(0, 0).fragment = 0;
    field(0).cell(1, 0).fragment = 2;
    fieldTemplate(0).cell(0, 0).fragment = 0;
    fieldTemplate(0).cell(1, 0).fragment = 2;
    m_data->relink();
    m_data->relink();  // links are rebuilt, not added to

    using Links = std::vector<int32_t>;
    // Around (1, 2) lie 2 on the left, 5 on the right, 1 above and 8 below; 1 is recovery and
    // drops out, which leaves 2, 5, 8.
    EXPECT_EQ(board(0).cell(1, 2).links, (Links{2, 5, 8})) << "left, right, up, down; not the recovery one";
    EXPECT_EQ(board(0).cell(0, 0).links, (Links{11})) << "140 is a common base but no fragment";
    EXPECT_EQ(board(0).cell(3, 5).links, (Links{14, 17})) << "the last corner has two neighbours";
    EXPECT_EQ(board(0).cell(2, 1).links, (Links{5})) << "an empty cell links too; the recovery one is left out";
    for (const RFFragmentCell& cell : board(1).cells)
        EXPECT_TRUE(cell.links.empty());
    EXPECT_EQ(field(0).cell(0, 0).links, (Links{2}));
    EXPECT_TRUE(fieldTemplate(0).cell(0, 0).links.empty()) << "templates are not linked";
}

TEST_F(ReinforcementBoardDataTest, SkillGroupsReadCellValuesAsBasesAndLinksAsFragments) {
    m_data->reset();
    fillBoard();
    m_data->relink();
    m_data->collectSkillGroups(0);
    // Boards 3 and -1 do not exist; collecting for them must leave the groups of board 0 as they
    // are.
    m_data->collectSkillGroups(3);
    m_data->collectSkillGroups(-1);

    // Line by line: (0, 0) base 3, (3, 0) base 135, (1, 2) base 0, (3, 5) base 6; the common
    // cells, the recovery cell and base 140 start no group.
    const std::vector<SkillGroup>& groups = *m_data->getSkillGroups(0);
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[0].skill, 3);
    // Each link adds three values, its effects padded with -1. Fragment 11 is odd and has the
    // single effect 11, hence 11, -1, -1.
    EXPECT_EQ(groups[0].values, (std::vector<int32_t>{11, -1, -1}));
    // The cell's number is read as a base, so 135 starts a group although it is no fragment index.
    // Its skill is the base's first effect, 135 % 24 = 15, and with no common neighbour it has no
    // values.
    EXPECT_EQ(groups[1].skill, 135 % 24);
    EXPECT_TRUE(groups[1].values.empty());
    EXPECT_EQ(groups[2].skill, 0);
    // Three links give nine values in link order: 2 has effects 2 and (2 + 5) % 24 = 7, 5 has only
    // 5, and 8 has 8 and 13.
    EXPECT_EQ(groups[2].values, (std::vector<int32_t>{2, 7, -1, 5, -1, -1, 8, 13, -1}));
    EXPECT_EQ(groups[3].skill, 6);
    EXPECT_EQ(groups[3].values, (std::vector<int32_t>{14, 19, -1, 17, -1, -1}));
    EXPECT_TRUE(m_data->getSkillGroups(1)->empty());
    EXPECT_EQ(m_data->getSkillGroups(3), nullptr);

    m_data->relink();
    EXPECT_TRUE(m_data->getSkillGroups(0)->empty()) << "relinking starts the groups over";
}

TEST_F(ReinforcementBoardDataTest, ComposeFieldFillsTheFirstTemplatesHolesFromTheSecond) {
    m_data->reset();
    field(0).supportMember = 5;
    fieldTemplate(1).cell(0, 0) = {1, 4, {9}};
    fieldTemplate(2).cell(0, 0).fragment = 9;
    fieldTemplate(2).cell(1, 1).fragment = 7;
    fieldTemplate(2).cell(2, 5) = {2, 6, {3}};
    // A cell is taken whole from one template. At (0, 0) the first template's 4 wins over 9 and
    // brings its links along; (1, 1) and (2, 5) are empty there, so they come from the second
    // template, cell value included.
    m_data->composeField(0, 1, 2);
    EXPECT_EQ(field(0).cell(0, 0).fragment, 4);
    EXPECT_EQ(field(0).cell(0, 0).links, (std::vector<int32_t>{9}));
    EXPECT_EQ(field(0).cell(1, 1).fragment, 7);
    EXPECT_EQ(field(0).cell(2, 5).cellValue, 2);
    EXPECT_EQ(field(0).supportMember, 5);

    // With the same template twice nothing fills the holes, so (1, 1) and (2, 5) must become empty
    // again: composing overwrites the field and does not add to its earlier content.
    m_data->composeField(0, 1, 1);
    for (size_t i = 0; i < field(0).cells.size(); ++i)
        EXPECT_EQ(field(0).cells[i].fragment, fieldTemplate(1).cells[i].fragment) << i;

    const std::vector<int32_t> before = snapshot();
    // One index is out of range in each call: the field, the first template, then the second. None
    // of them may leave a half-composed field.
    m_data->composeField(6, 1, 2);
    m_data->composeField(0, 12, 2);
    m_data->composeField(0, 1, -1);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ReinforcementBoardDataTest, FieldCellTypesAreTheKindOfTheBaseTheValueNames) {
    // The field is a local one and no reset has run, so the answer depends on the passed cells and
    // the loaded bases, not on the board data's own fields.
    SupportMemberField cells;
    cells.cell(0, 0).fragment = 2;
    cells.cell(1, 0).fragment = 150;
    cells.cell(2, 0).fragment = 224;
    struct Case {
        int32_t x;
        int32_t y;
        int32_t type;
    };
    // 2 % 3 = 2 is common and 150 % 3 = 0 is attack. 224 names no base and gives -1, not 224 % 3 =
    // 2. An empty cell and positions outside the 3 x 6 field give -1 as well.
    for (const Case& c : {Case{0, 0, 2}, Case{1, 0, 0}, Case{2, 0, -1}, Case{0, 1, -1}, Case{3, 0, -1},
                          Case{0, 6, -1}, Case{-1, 0, -1}})
        EXPECT_EQ(m_data->getFieldCellType(cells, c.x, c.y), c.type) << c.x << "," << c.y;
}

} // namespace
