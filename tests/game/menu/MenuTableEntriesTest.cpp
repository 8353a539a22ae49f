// The menus' tables joined to the application and the save sections: the data-load entries and
// their releases, the catalogue's creation and release steps, the board data's release step, and
// the save sections' lookups into the tables once installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "DataLoadTestSupport.h"
#include "DemoTableNames.h"
#include "MenuTables.h"
#include "SectionTestSupport.h"
#include "TableFiles.h"
#include "core/app/AppSteps.h"
#include "core/dataload/DataLoadTable.h"
#include "data/items/ItemTagTable.h"
#include "data/sound/BgmTable.h"
#include "data/text/TextTable.h"
#include "data/tags/TagForwarders.h"
#include "menu/MenuTableEntries.h"
#include "menu/craft/CraftRecipeData.h"
#include "menu/library/LibraryData.h"
#include "menu/mainmenu/MenuReleaseConditions.h"
#include "menu/music/DLCBgm.h"
#include "menu/reinforce/ReinforcementBoardData.h"
#include "menu/reinforce/SupportMemberFieldTable.h"
#include "save/archive/SaveSectionServices.h"
#include "save/sections/UserDataDLCBgm.h"
#include "save/sections/UserDataFragment.h"
#include "save/sections/UserDataKnowledge.h"
#include "save/sections/UserDataLibrary.h"

namespace {

// Runs the menus' tables through the places where the rest of the program reaches them: the
// data-load pass, the application's steps and the save sections. A test writes tables into the
// fixture's folder, either as a whole demo set or one by one through sink(), has them loaded, and
// then looks at the singletons and the save data they act on. Those singletons, the sections and
// the save services are process-wide, so SetUp() clears them before it installs the entries, and
// TearDown() releases the tables before it removes the entries and clears the sections again.
class MenuTableEntriesTest : public dataloadtest::DataLoadFileTest {
protected:
    void SetUp() override {
        DataLoadFileTest::SetUp();
        // Cleared ahead of installMenuTableEntries(), so that no hook left from elsewhere answers
        // in place of the ones under test.
        saveServices() = SaveSectionServices{};
        ItemTagTable::install();
        installMenuTableEntries();
        UserDataLibrary::reset();
        UserDataKnowledge::reset();
        UserDataDLCBgm::reset();
    }
    void TearDown() override {
        // Everything the tests made lives in the fixture's heaps: it goes before them.
        runAppStep(APP_STEP_RELEASE_DLC_BGM);
        // This also runs after tests that released the board themselves or never made it; the step
        // then has nothing to release and still reports done.
        runAppStep(APP_STEP_RELEASE_EVENT_RUNNER_AND_REINFORCEMENT);
        LibraryData::releaseInstance();
        CraftRecipeData::release();
        removeMenuTableEntries();
        DataLoadFileTest::TearDown();
        setItemTagLookups({});
        UserDataLibrary::reset();
        UserDataKnowledge::reset();
        UserDataDLCBgm::reset();
        saveServices() = SaveSectionServices{};
    }
    // Tables written straight into the English folder.
    TableSink& sink() {
        // Each call replaces the sink, which ends the one handed out before. Pass the result
        // straight to a writer and don't keep the reference across a second call.
        m_sink = std::make_unique<FolderTableSink>(m_folder, std::vector<std::string>{"Saves_EN"});
        return *m_sink;
    }

    std::unique_ptr<FolderTableSink> m_sink;
};

TEST_F(MenuTableEntriesTest, TheDemoSetsTablesLoadWithTheDataLoadPassAndTheirReleasesRecordWhatTheyHeld) {
    demodata::DemoDataSet set;
    demodata::writeShaderTables(set);
    demodata::writeMenuTableFiles(set);
    std::string error;
    ASSERT_TRUE(set.write(m_folder.string(), &error)) << error;
    // The archive can be mounted only once set.write() has put the files in the folder, and
    // loadAll() needs the mount in place to find the tables.
    ASSERT_TRUE(ambrix::mountArchive(5, "ROOT:/Data/PACK02_1.PAK"));
    ASSERT_TRUE(DataLoadTable::loadAll());
    for (int32_t entry : {SupportMemberFieldTable::kDataLoadEntry, CraftRecipeData::kDataLoadEntry,
                          LibraryData::kDataLoadEntry, MenuReleaseConditions::kDataLoadEntry})
        EXPECT_TRUE(DataLoadTable::isEntryInstalled(entry)) << entry;
    EXPECT_EQ(DataLoadTable::getLoadedEntryCount(), 5) << "entry 0 and the four tables";
    ASSERT_NE(MenuReleaseConditions::getInstance(), nullptr);
    EXPECT_EQ(MenuReleaseConditions::getInstance()->getConditions(MenuReleaseConditions::List::Top).size(), 6u);
    EXPECT_EQ(MenuReleaseConditions::getInstance()->getConditions(MenuReleaseConditions::List::Status).size(), 2u);
    ASSERT_NE(LibraryData::findInstance(), nullptr);
    EXPECT_EQ(library::getItemNumber(1), 2) << "the demo set permits two entries of three";

    // The counts are recorded while the tables are being released, so they are read after this
    // call, when the tables themselves are already gone.
    DataLoadTable::releaseAll();
    EXPECT_EQ(LibraryData::findInstance(), nullptr);
    EXPECT_EQ(CraftRecipeData::findInstance(), nullptr);
    EXPECT_EQ(SupportMemberFieldTable::findInstance(), nullptr);
    const MenuTableCounts& counts = getMenuTableCountsAtRelease();
    ASSERT_TRUE(counts.recorded);
    for (int kind = 0; kind < kLibraryKindCount; ++kind)
        EXPECT_EQ(counts.library[kind], kLibraryTableSizes[kind]) << kind;
    EXPECT_EQ(counts.recipes, CraftRecipeData::kRecipeCount);
    // The two recipe counts differ on purpose: the first covers the table's full size, the second
    // only the recipes the demo set fills in.
    EXPECT_EQ(counts.recipesWithResult, kDemoCraftRecipes);
    EXPECT_EQ(counts.supportFields, 12);

    // The catalogue lies loose in the folder, beside the archives.
    ASSERT_EQ(runAppStep(APP_STEP_CREATE_DLC_BGM), APP_STEP_DONE);
    // The catalogue has its own step and is no part of the data-load pass, which is why it can be
    // made here after releaseAll().
    ASSERT_NE(DLCBgm::getInstance(), nullptr);
    EXPECT_EQ(DLCBgm::getInstance()->getTargetCount(), kDemoMusicTargets);
    EXPECT_EQ(int32_t(DLCBgm::getInstance()->getPacks().size()), kDemoMusicPacks);

    // The music screen lists every target from the start, each plays a stream the music table
    // knows, and each has its own original track for the information panel's default line.
    const DLCBgm& catalogue = *DLCBgm::getInstance();
    const int32_t originalProduct = TextTable::nameToId("STR_EXTRA_DEFINE_012");
    const int32_t originalPack = TextTable::nameToId("STR_EXTRA_DEFINE_025");
    std::vector<int32_t> originalTitles;
    for (int32_t t = 0; t < kDemoMusicTargets; ++t) {
        const DLCBgmTarget* target = catalogue.getTarget(t);
        ASSERT_NE(target, nullptr);
        EXPECT_LE(target->event, 0) << t;
        EXPECT_GE(target->explain, 0) << t;
        ASSERT_FALSE(target->files.empty()) << t;
        EXPECT_GE(SoundUtil::findBgmByName(target->files[0].c_str()), 0) << target->files[0];
        std::vector<DLCBgmTrackRef> refs;
        // The target's title serves as the category. Each reference found is a pair of pack and
        // track, in the order getTrack() takes them.
        catalogue.collectTracksOfCategory(target->title, refs);
        int32_t original = -1;
        for (const DLCBgmTrackRef& ref : refs) {
            DLCBgmTrack track;
            ASSERT_TRUE(catalogue.getTrack(ref.first, ref.second, track));
            // Both the product and the pack's name have to match, and the test on original keeps
            // the first match. If no track fits, original stays -1 and the check after the loop
            // names the target.
            if (original < 0 && track.product == originalProduct && catalogue.getPackName(ref.first) == originalPack)
                original = track.title;
        }
        EXPECT_GE(original, 0) << "target " << t << " has no original track";
        originalTitles.push_back(original);
    }
    // adjacent_find sees only equal neighbours, so the titles are sorted first: 5, 9, 5 would pass
    // unnoticed, while 5, 5, 9 is caught.
    std::sort(originalTitles.begin(), originalTitles.end());
    EXPECT_EQ(std::adjacent_find(originalTitles.begin(), originalTitles.end()), originalTitles.end())
        << "each target has a track of its own";
    std::vector<int32_t> sources;
    catalogue.collectSources(sources);
    EXPECT_EQ(sources.size(), size_t(2));
}

TEST_F(MenuTableEntriesTest, KnowledgeLevelTenMarksTheLibraryEntryOfTheItemOrMonsterNew) {
    // Entry 0 of each table names item 7 and monster 9; their own entries come later.
    std::vector<LibraryFileRow> items(LibraryData::kItemCount), monsters(LibraryData::kMonsterCount);
    // Items 0 and 7 trade rows and every other row names its own number, so no item is named
    // twice. A mark on entry 0 for item 7 then shows that the entry was found by its tag and not
    // by using the item's number as an index.
    for (int32_t i = 0; i < LibraryData::kItemCount; ++i)
        items[size_t(i)].tag = ItemTagTable::itemName(i == 0 ? 7 : i == 7 ? 0 : i);
    for (int32_t i = 0; i < LibraryData::kMonsterCount; ++i)
        monsters[size_t(i)].tag = demoTagName(TagGroup::Monster, i == 0 ? 9 : i == 9 ? 0 : i);
    // Every kind gets a file of its full size before loadAll(); the kinds this test doesn't look
    // at are filled with default rows.
    for (int kind = 0; kind < kLibraryKindCount; ++kind)
        ASSERT_TRUE(writeLibraryTable(sink(), kind,
                                      kind == kLibraryItem      ? items
                                      : kind == kLibraryMonster ? monsters
                                                                : std::vector<LibraryFileRow>(size_t(kLibraryTableSizes[kind]))));
    ASSERT_TRUE(LibraryData::loadAll());

    // Levels 9 and 10 stand on either side of the threshold: the first leaves the entry unmarked,
    // the second marks it. The bit that is set is the entry's index, 0, and bit 7 stays clear.
    UserDataKnowledge::setItemLevel(7, 9, false);
    EXPECT_FALSE(UserDataLibrary::itemNew().test(0));
    UserDataKnowledge::setItemLevel(7, 10, false);
    EXPECT_TRUE(UserDataLibrary::itemNew().test(0));
    EXPECT_FALSE(UserDataLibrary::itemNew().test(7));
    UserDataKnowledge::setMonsterLevel(9, 10, false);
    EXPECT_TRUE(UserDataLibrary::monsterNew().test(0));
    // Monster 144 has no entry: nothing is marked.
    UserDataKnowledge::setMonsterLevel(144, 10, false);
    // The one mark is still that of monster 9, so the failed lookup of 144 did not fall back on
    // some other entry.
    EXPECT_EQ(UserDataLibrary::monsterNew().count(), 1u);
}

TEST_F(MenuTableEntriesTest, RecipeKnowledgeOfAnItemReachesItsRecipe) {
    // A row's position is its recipe number: recipe 0 makes item 60 and recipe 1 makes item 61.
    ASSERT_TRUE(writeCraftRecipeTable(sink(), {{ItemTagTable::itemName(60), "", {{ItemTagTable::itemName(1), 1}}},
                                                   {ItemTagTable::itemName(61), "", {{ItemTagTable::itemName(1), 1}}}}));
    EXPECT_FALSE(UserDataKnowledge::setRecipeLevelOfItem(61, 3, false)) << "no table loaded yet";
    ASSERT_TRUE(CraftRecipeData::getInstance()->load());
    EXPECT_TRUE(UserDataKnowledge::setRecipeLevelOfItem(61, 3, false));
    // The level is kept under the recipe, not the item. Item 61 leads to recipe 1, and both
    // getters read the same stored 3.
    EXPECT_EQ(UserDataKnowledge::getRecipeLevel(1), 3);
    EXPECT_EQ(UserDataKnowledge::getRecipeLevelOfItem(61), 3);
    EXPECT_FALSE(UserDataKnowledge::setRecipeLevelOfItem(62, 3, false)) << "crafted by no recipe";
}

TEST_F(MenuTableEntriesTest, TheFragmentSectionRunsTheBoardHooksAndTheReleaseStepDestroysTheBoard) {
    EXPECT_EQ(ReinforcementBoardData::findInstance(), nullptr);
    UserDataFragment section;
    ByteBuffer buffer;
    savetest::writeSection(section, buffer);
    ASSERT_NE(ReinforcementBoardData::findInstance(), nullptr) << "the save hook made the board data";
    // Without this release the instance made while saving would still be there, and the check
    // after reading could not tell whether the load hook had run.
    ReinforcementBoardData::release();
    ASSERT_TRUE(savetest::readSection(section, buffer));
    ASSERT_NE(ReinforcementBoardData::findInstance(), nullptr) << "the load hook made it again";

    EXPECT_EQ(runAppStep(APP_STEP_RELEASE_EVENT_RUNNER_AND_REINFORCEMENT), APP_STEP_DONE);
    EXPECT_EQ(ReinforcementBoardData::findInstance(), nullptr);
    EXPECT_EQ(runAppStep(APP_STEP_RELEASE_EVENT_RUNNER_AND_REINFORCEMENT), APP_STEP_DONE) << "nothing to release";
}

TEST_F(MenuTableEntriesTest, TheCatalogueStepBuildsItAndTheMusicSectionDropsAbsentPacks) {
    ASSERT_TRUE(writeDemoMusicCatalogue(sink()));
    // Pack 4 has no tracks, so an assignment to its track 0 can survive only because the pack
    // itself is present.
    ASSERT_TRUE(writeDlcBgmPack(sink(), 4, {"", {}}));
    ASSERT_EQ(runAppStep(APP_STEP_CREATE_DLC_BGM), APP_STEP_DONE);
    ASSERT_NE(DLCBgm::getInstance(), nullptr);
    EXPECT_EQ(DLCBgm::getInstance()->getTargetCount(), kDemoMusicTargets);

    // Assignments {pack, track}: packs 0 and 4 exist, 2 does not.
    UserDataDLCBgm::addEntry(3, 0, 1);
    UserDataDLCBgm::addEntry(3, 2, 0);
    UserDataDLCBgm::addEntry(3, 4, 0);
    UserDataDLCBgm section;
    ByteBuffer buffer;
    savetest::writeSection(section, buffer);
    // Writing stored all three assignments; the absent pack is dropped on reading. The buffer
    // keeps the full set and is read a second time below.
    ASSERT_TRUE(savetest::readSection(section, buffer));
    const DlcBgmPlace* places = UserDataDLCBgm::getTrack(3);
    EXPECT_EQ(places[0].firstId, 0);
    // The dropped assignment leaves its place empty and the later one does not move up: pack 4
    // stays at index 2.
    EXPECT_TRUE(places[1].isEmpty());
    EXPECT_EQ(places[2].firstId, 4);

    EXPECT_EQ(runAppStep(APP_STEP_RELEASE_DLC_BGM), APP_STEP_DONE);
    EXPECT_EQ(DLCBgm::getInstance(), nullptr);
    EXPECT_EQ(getMenuTableCountsAtRelease().musicTargets, kDemoMusicTargets);
    // The extra one is pack 4, written beside the demo catalogue's own packs.
    EXPECT_EQ(getMenuTableCountsAtRelease().musicPacks, kDemoMusicPacks + 1);
    // Without the catalogue no pack is known: every assignment goes.
    ASSERT_TRUE(savetest::readSection(section, buffer));
    EXPECT_FALSE(UserDataDLCBgm::hasAnyEntry());
}

} // namespace
