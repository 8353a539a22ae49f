// The fragment tables over written files: tag resolution, effect rolls, materials, and the row
// counts the readers index.
#include <gtest/gtest.h>

#include "DemoDataTables.h"
#include "../TableTestSupport.h"

using namespace tabletest;

namespace {

// Writes fragment tables to files, loads them through the one FragmentData instance and checks the
// records. The tests write the full demo set first and then replace or remove single files, so
// they spell out just the rows they are about. loadAll takes the tables in a fixed order and stops
// at one that fails, keeping what it had read. These paths name no language; on disk the files lie
// under Saves_EN and end in ".e".
constexpr const char* kBaseFile = "Saves/Reinforcement/FragmentBase.xml";
constexpr const char* kActLapFile = "Saves/Reinforcement/FragmentActLap.xml";
constexpr const char* kMaterialFile = "Saves/Reinforcement/MakeFragmentMaterial.xml";
constexpr const char* kFragmentFile = "Saves/Reinforcement/Fragment.xml";

using FragmentDataTest = TableFileTest;

TEST_F(FragmentDataTest, DemoTablesCoverEveryIndexTheGameReads) {
    ASSERT_TRUE(writeDemoFragmentTables(demoSink()));
    FragmentData* fragments = FragmentData::getInstance();
    ASSERT_TRUE(fragments->loadAll());
    ASSERT_NE(fragments->getFragment(kFragmentCount - 1), nullptr);
    EXPECT_EQ(fragments->getFragment(kFragmentCount), nullptr);
    EXPECT_EQ(fragments->getFragment(-1), nullptr);
    EXPECT_EQ(fragments->getFragment(13)->supportIndex, 1);
    EXPECT_EQ(fragments->getFragment(13)->baseIndex, 13);
    EXPECT_EQ(fragments->getFragment(13)->events[0], 113);
    // An event slot that names nothing reads -1, so 0 stays free as a real index.
    EXPECT_EQ(fragments->getFragment(13)->events[1], -1);
    ASSERT_NE(fragments->getFragmentBase(kFragmentBaseCount - 1), nullptr);
    ASSERT_EQ(fragments->getFragmentBases().size(), size_t(kFragmentBaseCount));
    // The addresses are compared, so a list copied from the table would fail here even with equal
    // records.
    EXPECT_EQ(&fragments->getFragmentBases()[5], fragments->getFragmentBase(5)) << "the list is the table itself";
    EXPECT_EQ(fragments->getMakeFragment(2)->make1, 3);
    EXPECT_EQ(fragments->getMakeFragment(3)->make1, -1);  // the end of its chain
    EXPECT_EQ(fragments->getMakeMaterials().size(), size_t(kFragmentBaseCount));
    EXPECT_EQ(fragments->getMakeFragment(kFragmentBaseCount), nullptr);

    // Loading again replaces every table.
    ASSERT_TRUE(fragments->loadAll());
    EXPECT_EQ(fragments->getMakeMaterials().size(), size_t(kFragmentBaseCount));
}

TEST_F(FragmentDataTest, RowsResolveTheirTagsAndRanges) {
    ASSERT_TRUE(writeDemoFragmentTables(demoSink()));
    TableXml bases;
    // Row 0 sets one effect, row 1 three with an unknown tag in the middle. The unknown one
    // becomes -1 in its own slot and 250 stays third; the effects are not moved together.
    bases.row().set("fragment_type_tag", tag(TagGroup::FragmentType, 2)).set("param0", tag(TagGroup::FragmentAct, 7));
    bases.row().set("param0", tag(TagGroup::FragmentAct, 1)).set("param1", "FRAGMENT_ACT_NOT_IN_THE_TABLE")
        .set("param2", tag(TagGroup::FragmentAct, 250));
    for (int b = 2; b < kFragmentBaseCount; ++b)
        bases.row();
    writeTable(kBaseFile, bases);
    TableXml laps;
    // This row has bounds 5 to 9 but no act. It has to roll 0, so the missing act overrides the
    // bounds.
    laps.row().set("act_tag", "").set("min1", 5).set("max1", 9);
    laps.row().set("act_tag", tag(TagGroup::Act, 3)).set("att_tag", tag(TagGroup::Att, 2)).set("min1", 4)
        .set("max1", 6).set("min2", -3).set("max2", -3);
    writeTable(kActLapFile, laps);
    TableXml materials;
    // The amount is kept although the item is not resolved: need[0] ends up with item -1 and num
    // 4. A reader therefore has to check the item and not just the number.
    materials.row().set("need_item0", "ITEM_NOT_KNOWN").set("need_num0", 4);
    // The blank rows bring the table to its full count; loadAll would answer false for a shorter
    // one.
    for (int b = 1; b < kFragmentBaseCount; ++b)
        materials.row();
    writeTable(kMaterialFile, materials);

    FragmentData* fragments = FragmentData::getInstance();
    ASSERT_TRUE(fragments->loadAll());
    const FragmentBaseRecord& only = *fragments->getFragmentBase(0);
    EXPECT_EQ(only.type, 2);
    EXPECT_EQ(only.effects, (std::array<int32_t, 3>{7, -1, -1}));
    EXPECT_EQ(only.nameTextId, -1);
    EXPECT_EQ(fragments->getFragmentBase(1)->effects, (std::array<int32_t, 3>{1, -1, 250}));

    const RandomRange& none = *fragments->getActLap(0);
    EXPECT_EQ(none.act, -1);
    EXPECT_EQ(none.roll(0), 0);
    const RandomRange& range = *fragments->getActLap(1);
    EXPECT_EQ(range.att, 2);
    // The rolls are random, so just the bounds are checked, and many draws make a stray value
    // likely to show.
    for (int i = 0; i < 50; ++i) {
        const int32_t value = range.roll(0);
        EXPECT_GE(value, 4);
        EXPECT_LE(value, 6);
    }
    // Equal bounds give a fixed value, also a negative one. The third range is not set in the row
    // and rolls 0.
    EXPECT_EQ(range.roll(1), -3);
    EXPECT_EQ(range.roll(2), 0);

    ASSERT_FALSE(fragments->getMakeMaterials().empty());
    const MakeFragmentMaterialRecord& recipe = fragments->getMakeMaterials()[0];
    EXPECT_EQ(recipe.need[0].num, 4);
    EXPECT_EQ(recipe.need[0].item, -1);  // no item table is installed
    EXPECT_EQ(recipe.need[1].item, -1);
    EXPECT_EQ(recipe.need[1].num, 0);
    EXPECT_EQ(recipe.againNeed.num, 0);
}

TEST_F(FragmentDataTest, AMissingFileStopsTheLaterSteps) {
    ASSERT_TRUE(writeDemoFragmentTables(demoSink()));
    // The file is removed by its name on disk, with the language folder and the ".e" that the
    // table paths leave out.
    std::filesystem::remove(m_folder / "Saves_EN/Reinforcement/FragmentActLap.xml.e");
    FragmentData* fragments = FragmentData::getInstance();
    EXPECT_FALSE(fragments->loadAll());
    // Fragments and bases come before the removed table and stay loaded; the materials come after
    // it and are not reached.
    EXPECT_NE(fragments->getFragment(0), nullptr);
    EXPECT_NE(fragments->getFragmentBase(0), nullptr);
    EXPECT_EQ(fragments->getActLap(0), nullptr);
    EXPECT_EQ(fragments->getMakeFragment(0), nullptr);
    EXPECT_TRUE(fragments->getMakeMaterials().empty());
    EXPECT_FALSE(fragments->loadTable(5));
}

TEST_F(FragmentDataTest, FilesShorterThanTheReadersIndexAreReported) {
    ASSERT_TRUE(writeDemoFragmentTables(demoSink()));
    TableXml fragmentsXml;
    // This is one row too few, so the highest index the game uses has no record.
    for (int f = 0; f < kFragmentCount - 1; ++f)
        fragmentsXml.row().set("base_tag", tag(TagGroup::FragmentBase, f));
    writeTable(kFragmentFile, fragmentsXml);
    FragmentData* fragments = FragmentData::getInstance();
    EXPECT_FALSE(fragments->loadAll());
    // The load answers false, but the rows it did read stay available up to the last one.
    EXPECT_NE(fragments->getFragment(kFragmentCount - 2), nullptr);
    EXPECT_EQ(fragments->getFragment(kFragmentCount - 1), nullptr);
    // The second half starts with a new instance, so rows from the first load cannot affect its
    // result. The demo files are written again because the fragment file is still the short one.
    FragmentData::releaseInstance();

    ASSERT_TRUE(writeDemoFragmentTables(demoSink()));
    TableXml materials;
    materials.row();
    writeTable(kMaterialFile, materials);
    EXPECT_FALSE(FragmentData::getInstance()->loadAll());
    EXPECT_EQ(FragmentData::getInstance()->getMakeMaterials().size(), 1u) << "the row read is kept, none past it";
}

} // namespace
