// The craft mode driven through the game-mode manager by scripted presses over the demo set's
// craft layouts and a small recipe table: discovery at entry, the category tabs, the list, the
// count, the confirmation (declined, then accepted), the craft, the result and the way back out;
// item counts, knowledge levels, the library bit and the achievement store checked after it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../MenuSheetFiles.h"
#include "../../../vxgl/screenlayout/LayoutDeviceTestSupport.h"
#include "../../core/SmallModeTestSupport.h"
#include "../../ui/UiLayoutFixtures.h"
#include "DemoTableNames.h"
#include "DemoTables.h"
#include "MenuDataTables.h"
#include "MenuTables.h"
#include "PackArchiveTestSupport.h"
#include "SpriteSheetWriter.h"
#include "TableFiles.h"
#include "TempFolder.h"
#include "ambrix/file/PathAlias.h"
#include "ambrix/language/LanguageSetting.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutList.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "ambrix/system/SteamServices.h"
#include "core/gamemode/GameModeCreateData.h"
#include "data/files/DataFileSystem.h"
#include "data/items/ItemStatusData.h"
#include "data/items/ItemTagTable.h"
#include "data/screens/LayoutList.h"
#include "data/text/PadConStrID.h"
#include "data/tags/TagForwarders.h"
#include "menu/MakingBackground.h"
#include "menu/craft/CraftCountWindow.h"
#include "menu/craft/CraftListWindow.h"
#include "menu/craft/CraftRecipeData.h"
#include "menu/craft/CraftRecipeWindow.h"
#include "menu/craft/GameModeCraft.h"
#include "platform/store/Steam.h"
#include "save/achievement/PlatformAchievement.h"
#include "save/archive/SaveSectionServices.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataItem.h"
#include "save/sections/UserDataKnowledge.h"
#include "save/sections/UserDataLibrary.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/TextureStage.h"
#include "ui/widgets/CommonDialogWindow.h"

using namespace modetest;

namespace craft_mode_test {

// One frame at sixty a second. A press() runs 21 of these, about 0.35 seconds, and the 30 frames
// after opening make half a second.
constexpr float kDt = 1.0f / 60.0f;
using Entries = std::vector<int32_t>;

// Materials 1 to 3 and the made items 47 to 50 (kinds: 47 and 50 consumables, 48 and 49
// materials).
constexpr int32_t kHerb = 1, kWater = 2, kOre = 3;
constexpr int32_t kTonic = 47, kPowder = 48;

// The item to library lookup handed to the save services. Item 47 gives entry 147, item 164 gives
// 264, the last one, and from item 165 on the answer is -1.
int32_t libraryEntryOf(int32_t itemId) { return itemId + 100 < 265 ? itemId + 100 : -1; }

// Cuts each 16-bit character down to one byte, which is enough for the digits the tests read. A
// missing pane or a pane without text gives an empty string, so a comparison with a number fails
// instead of crashing.
std::string textOf(const vxgl::scl::CPaneBase* pane) {
    std::string out;
    const char16_t* text = pane != nullptr ? pane->getText() : nullptr;
    for (; text != nullptr && *text != 0; ++text)
        out.push_back(char(*text));
    return out;
}

// Looks the texture up by name in the layout and compares it with the one on the pane's first
// stage. A texture, pane or stage that is missing gives false, so a wrong name shows up as a
// failed expectation.
bool showsTexture(const ambrix::AXLayout* layout, const char* pane, const std::string& texture) {
    const vxgl::scl::CPaneBase* p = layout != nullptr ? layout->findPane(pane) : nullptr;
    const vxgl::scl::S_TEXTURE_STAGE* stage = p != nullptr ? p->getTextureStage(0, 0) : nullptr;
    const auto* wanted = layout != nullptr ? layout->findTexture(texture.c_str()) : nullptr;
    return wanted != nullptr && stage != nullptr && stage->property != nullptr &&
           stage->property->getTextureHandle() == wanted;
}

// Asks isVisible() of the pane, not isVisibleInTree(), which one test below uses to include the
// parents. A layout or pane that does not exist also counts as not visible, so an expectation of
// false is only as good as the name given.
bool visible(const ambrix::AXLayout* layout, const char* pane) {
    const vxgl::scl::CPaneBase* p = layout != nullptr ? layout->findPane(pane) : nullptr;
    return p != nullptr && p->isVisible();
}

// A name that finds no animator counts as not playing, just like an animation that has ended.
bool playing(const ambrix::AXLayout* layout, const char* animation) {
    const vxgl::scl::CAnimatorBase* a = layout != nullptr ? layout->findAnimator(animation) : nullptr;
    return a != nullptr && a->isPlaying();
}

// Runs the real mode on a temporary folder, a small set of tables, cached layouts and an
// achievement file. SetUp prepares these and installs the mode; a test then sets item counts,
// calls open() and drives the mode with press(), reading results from the windows, the layout
// panes and the save data. Item counts must be set before open(), because recipes are discovered
// on entry.
class CraftModeTest : public SmallModeTest {
protected:
    void SetUp() override {
        SmallModeTest::SetUp();
        platform::gpu::resetDisplayControls();
        // The display controls are global, so they are reset both before this change and again at
        // the end of TearDown.
        platform::gpu::displayControls().noPacing = true;
        m_device = vxgl::createGraphicsDevice(nullptr, &m_gpuAllocator);
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        m_folder = packtest::makeTempFolder();
        ASSERT_TRUE(ambrix::createPathAliasTable());
        // ROOT now stands for the temporary folder, so the ROOT:/layout/ path given to the layout
        // system below leads into it.
        ambrix::registerPathAlias(packtest::drivePath(m_folder).c_str(), ambrix::kAliasRoot);
        installDataFileSystemAccess(ambrix::kLanguageEnglish);
        ambrix::AXLayoutSystem* layouts = ambrix::AXLayoutSystem::getInstance();
        layouts->initialize(nullptr, "ROOT:/layout/", ambrix::AXLayoutSystem::kCommonSheetName,
                            ambrix::AXLayoutSystem::kFontSetName);
        ASSERT_TRUE(layouts->setupDrawing(m_device, nullptr));
        ItemTagTable::install();
        // The save sections are static and would carry counts and levels over from an earlier
        // test; they are reset here and once more in TearDown.
        UserDataItem::reset();
        UserDataKnowledge::reset();
        UserDataEvent::reset();
        UserDataLibrary::reset();
        saveServices().libraryItemEntry = &libraryEntryOf;
        // From here the order matters: the tables and layouts come before the mode is installed,
        // and the background loads last because its layout is added in addLayouts().
        writeTables();
        addLayouts();
        startStore();
        startInput();
        installCraftMode(true);
        m_background->load();
    }
    void TearDown() override {
        // Most tests end with the mode still open. It is popped first, while the background,
        // tables and layouts it uses still exist; a test that already left the mode has nothing to
        // pop.
        if (manager->getTopMode(0) != nullptr) {
            manager->requestPop(0);
            // The request alone is only queued; this call carries it out.
            manager->processRequests();
        }
        installCraftMode(false);
        m_background.reset();
        // The achievements are finished before the Steam service under them is shut down.
        PlatformAchievement::finalize();
        PlatformAchievement::bindServiceForTest(nullptr);
        steamShutdown();
        saveServices().libraryItemEntry = nullptr;
        CraftRecipeData::release();
        ItemStatusData::releaseInstance();
        LayoutList::releaseInstance();
        UserDataItem::reset();
        UserDataKnowledge::reset();
        UserDataEvent::reset();
        UserDataLibrary::reset();
        setItemTagLookups({});
        uninstallDataFileSystemAccess();
        ambrix::destroyPathAliasTable();
        SmallModeTest::TearDown();
        // The device goes after the base teardown, and it may be null if SetUp stopped early.
        if (m_device != nullptr)
            m_device->release();
        platform::gpu::resetDisplayControls();
        std::error_code ignored;
        // The form with an error code does not throw, so a file that cannot be deleted does not
        // fail the test.
        std::filesystem::remove_all(m_folder, ignored);
    }

    void writeTables() {
        const auto tag = [](int32_t id) { return std::string(ItemTagTable::itemName(id)); };
        FolderTableSink sink(m_folder, {"Saves_EN"});
        // The order of the rows gives the recipe numbers used in the tests: 0 is the tonic from
        // three herbs and a water, 1 the powder from one herb, 2 item 49 from one ore, and 3 item
        // 50 from one herb, tied to an event.
        ASSERT_TRUE(writeCraftRecipeTable(
            sink, {{tag(kTonic), "", {{tag(kHerb), 3}, {tag(kWater), 1}}},
                   {tag(kPowder), "", {{tag(kHerb), 1}}},
                   {tag(49), "", {{tag(kOre), 1}}},
                   {tag(50), demoTagName(TagGroup::Event, 21), {{tag(kHerb), 1}}}}));
        ASSERT_TRUE(CraftRecipeData::getInstance()->load());
        // Rows are indexed by item id, so 51 rows reach up to item 50.
        std::vector<ItemTableRow> rows(51);
        // Kind 1 marks the consumables and kind 0 the materials, which decides the tab and the
        // place in the list.
        for (int32_t id : {kTonic, 50})
            rows[size_t(id)].kind = demoTagName(TagGroup::ItemKind, 1);
        for (int32_t id : {kPowder, 49, kHerb, kWater, kOre})
            rows[size_t(id)].kind = demoTagName(TagGroup::ItemKind, 0);
        // Kept in a local because the parser is given a pointer into this text.
        const std::string text = itemTableXml(rows).text();
        ASSERT_TRUE(ItemStatusData::getInstance()->parseItems(text.data(), text.size()));
    }
    // n recipes making items 100 + i (materials) from one herb each, in place of the small table.
    void loadManyRecipes(int32_t n) {
        // Has to run before open(), which builds the list from the recipes loaded by then. With 12
        // recipes the made items are 100 to 111, and one held herb is enough for each of them to
        // be discovered.
        const auto tag = [](int32_t id) { return std::string(ItemTagTable::itemName(id)); };
        std::vector<CraftFileRecipe> recipes;
        for (int32_t i = 0; i < n; ++i)
            recipes.push_back({tag(100 + i), "", {{tag(kHerb), 1}}});
        FolderTableSink sink(m_folder, {"Saves_EN"});
        ASSERT_TRUE(writeCraftRecipeTable(sink, recipes));
        ASSERT_TRUE(CraftRecipeData::getInstance()->load());
        // The last index is 100 + n - 1, the last item made. Each row is a material, so the
        // consumables tab stays empty with this table.
        std::vector<ItemTableRow> rows(size_t(100 + n));
        for (ItemTableRow& row : rows)
            row.kind = demoTagName(TagGroup::ItemKind, 0);
        const std::string text = itemTableXml(rows).text();
        ASSERT_TRUE(ItemStatusData::getInstance()->parseItems(text.data(), text.size()));
    }
    void writeSheet(const std::string& name, const std::vector<std::string>& textures) {
        menutest::writeSheetFile(m_folder, name, textures);
    }
    void addLayouts() {
        // The confirmation and the result message need the common dialog's layout besides the
        // craft ones.
        uitest::addDialogLayout();
        for (const auto& [name, description] : demodata::craftLayoutDescriptions())
            ASSERT_TRUE(layoutfile::cacheLayoutDescription(name.c_str(), description)) << name;
        for (const auto& [name, description] : demodata::supportEquipLayoutDescriptions())
            if (name == "99_cmn_listchange") {
                ASSERT_TRUE(layoutfile::cacheLayoutDescription(name.c_str(), description));
            }
        for (const auto& [name, textures] : demodata::craftSheets())
            writeSheet(name, textures);
        // The background layout with its two animations; the first test asks whether the second
        // one plays when the count opens.
        addLayout("15_making_bg", {"Root_making_bg"},
                  {{"Tag_bg_crt_IN", 0, 6, {}}, {"Tag_bg_crt_mkg_IN", 0, 6, {}}});
    }
    void startStore() {
        std::string text;
        // One line for each achievement, with 0 in the second column for not yet achieved. The
        // names count from 0.
        for (int i = 0; i < PlatformAchievement::kAchievementCount; ++i)
            text += "ACH_" + std::to_string(i) + "\t0\tname\tdesc\n";
        nerith_test::writeWholeFile(m_store, text);
        // The local service works on this file, so the file has to be written first.
        ASSERT_TRUE(platform::SteamAPI_InitService(platform::SteamServiceKind::Local, m_store));
        steamSetup();
        PlatformAchievement::bindServiceForTest(nullptr);
        PlatformAchievement::initialize();
        // Steam delivers its answers through callbacks, so a number of rounds are run to let the
        // start finish before a test begins.
        for (int i = 0; i < 60; ++i)
            steamRunCallbacks();
    }
    bool achieved(int32_t position) {
        const std::string text = nerith_test::readWholeFile(m_store);
        // Positions count from 1 and names from 0, so position 36 looks for ACH_35 with a 1 behind
        // it. The tab after the number keeps ACH_3 from matching ACH_35.
        return text.find("ACH_" + std::to_string(position - 1) + "\t1\t") != std::string::npos;
    }

    GameModeCraft* open() {
        GAMEMODE_CREATE_DATA data;
        // The create data carries the background as a plain 64-bit number, so nothing keeps it
        // alive for the mode. The fixture owns it and drops it only after the mode has been
        // popped.
        data.setCraft(0, int64_t(reinterpret_cast<intptr_t>(m_background.get())));
        manager->requestPush(0, data);
        manager->processRequests();
        m_mode = top<GameModeCraft>(0);
        // Not an ASSERT, since that cannot be used in a function that returns a value; the tests
        // assert on the returned pointer instead.
        EXPECT_NE(m_mode, nullptr);
        // Lets the opening animations run before the first key.
        frames(30);
        return m_mode;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame(kDt);
    }
    void press(const char* key) {
        // The key is down for exactly one frame and then released, so each call counts as one new
        // press and not as a held key. The 20 frames after it let the mode settle.
        holdKeys({key});
        frame(kDt);
        holdKeys({});
        frames(20);
    }
    // The recipe window's layout carries more than the recipe: the list arrows, the count and its
    // arrows are looked up in it too. It goes through m_mode, so open() must have run and the mode
    // must still be there.
    ambrix::AXLayout* detail() const { return m_mode->getRecipeWindow()->getLayout(); }
    std::string paneText(const char* pane) const { return textOf(detail()->findPane(pane)); }

    dx11test::CountingAllocator m_gpuAllocator;
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    std::filesystem::path m_folder;
    nerith_test::TempFolder m_storeFolder;
    // Made from m_storeFolder, so it has to stay declared after it.
    std::string m_store = m_storeFolder.file("achievements.txt");
    std::unique_ptr<MakingBackground> m_background = std::make_unique<MakingBackground>();
    // Not owned: the mode manager removes the mode, and the pointer is of no use once the mode has
    // left its layer.
    GameModeCraft* m_mode = nullptr;
};

TEST_F(CraftModeTest, ListCountConfirmCraftResultAndBackOut) {
    // Seven herbs limit the tonic to two, while 99 waters never stand in the way; no ore is held
    // at all.
    UserDataItem::setCount(kHerb, 7);
    UserDataItem::setCount(kWater, 99);
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(UserDataKnowledge::getRecipeLevel(0), 3);
    EXPECT_EQ(UserDataKnowledge::getRecipeLevel(1), 3);
    EXPECT_EQ(UserDataKnowledge::getRecipeLevel(2), 0) << "no ore held";
    // Its one herb is held, so the event alone keeps this recipe unknown.
    EXPECT_EQ(UserDataKnowledge::getRecipeLevel(3), 0) << "its event has not run";
    CraftListWindow* list = m_mode->getListWindow();
    ASSERT_EQ(m_mode->getMode(), GameModeCraft::kModeSelect);
    // The powder is recipe 1 but comes first because it is a material; the tonic, recipe 0, is a
    // consumable.
    EXPECT_EQ(list->getEntries(), (Entries{1, 0})) << "materials first, then consumables";
    EXPECT_EQ(list->getSelectedRecipe(), 1);
    EXPECT_EQ(paneText("Num_rcp_now_0"), "7");
    EXPECT_EQ(paneText("Num_rcp_need_0"), "1");
    EXPECT_FALSE(visible(detail(), "Null_rcp_list_1")) << "one material";

    // The tabs: consumables, materials, and back to all with the cursor on row 0.
    press("E");
    EXPECT_EQ(list->getEntries(), (Entries{0}));
    press("E");
    EXPECT_EQ(list->getEntries(), (Entries{1}));
    press("Q");
    press("Q");
    EXPECT_EQ(list->getEntries(), (Entries{1, 0}));
    EXPECT_EQ(list->getSelectedItem(), 0);

    // Row 1 shows recipe 0, which needs two materials, so the second material row appears and the
    // third stays hidden.
    press("DOWN_ARROW");
    EXPECT_EQ(list->getSelectedRecipe(), 0);
    EXPECT_TRUE(visible(detail(), "Null_rcp_list_1"));
    EXPECT_FALSE(visible(detail(), "Null_rcp_list_2"));
    EXPECT_TRUE(showsTexture(detail(), "Tex_crt_type", "crt_type_csm"));

    press("ENTER");
    ASSERT_EQ(m_mode->getMode(), GameModeCraft::kModeCount);
    // The smallest quotient wins: 7 / 3 gives 2 and 99 / 1 gives 99, so two can be made.
    EXPECT_EQ(m_mode->getMaxCraftable(), 2) << "7 / 3 and 99 / 1";
    // The press has already run 21 frames, so the animation may have ended; either state is
    // accepted.
    EXPECT_TRUE(playing(m_background->getBackgroundLayout(), "Tag_bg_crt_mkg_IN") || !m_background->isBusy());
    press("UP_ARROW");
    CraftCountWindow* count = m_mode->getCountWindow();
    EXPECT_EQ(count->getValue(), 2);
    // Two tonics at three herbs each.
    EXPECT_EQ(paneText("Num_rcp_need_0"), "6") << "the needed amounts follow the count";
    EXPECT_TRUE(showsTexture(detail(), "Tex_crt_mkg_set_num_0", "mkg_num_2"));
    press("UP_ARROW");
    EXPECT_EQ(count->getValue(), 2) << "held to the maximum";

    // Declining keeps the count.
    press("ENTER");
    ASSERT_EQ(m_mode->getMode(), GameModeCraft::kModeConfirm);
    // The cursor starts on row 1, which declines, so pressing ENTER straight away crafts nothing.
    EXPECT_EQ(m_mode->getConfirmDialog()->getCursor(), 1);
    press("ENTER");
    EXPECT_EQ(m_mode->getMode(), GameModeCraft::kModeCount);
    EXPECT_EQ(count->getValue(), 2);
    EXPECT_EQ(UserDataItem::getCount(kHerb), 7);

    press("ENTER");
    ASSERT_EQ(m_mode->getMode(), GameModeCraft::kModeConfirm);
    // Row 0 is the one that accepts.
    press("UP_ARROW");
    ASSERT_EQ(m_mode->getConfirmDialog()->getCursor(), 0);
    press("ENTER");
    frames(20);
    EXPECT_EQ(m_mode->getMode(), GameModeCraft::kModeResult) << "no effect was made: the craft runs at once";
    // The card beside the result message still shows the counts from before the craft.
    EXPECT_EQ(paneText("Num_itemstock"), "0");
    EXPECT_EQ(paneText("Num_rcp_now_0"), "7");
    EXPECT_EQ(paneText("Num_rcp_need_0"), "6");
    // The check still stands because 7 held covers the 6 needed; counted after the craft it would
    // be 1 against 6.
    EXPECT_TRUE(visible(detail(), "Swt_rcp_icn_check_0"));
    EXPECT_FALSE(visible(detail(), "Null_crt_rcp_no"));
    // Two tonics took 2 x 3 herbs from 7 and 2 x 1 water from 99, leaving 1 and 97.
    EXPECT_EQ(UserDataItem::getCount(kHerb), 1);
    EXPECT_EQ(UserDataItem::getCount(kWater), 97);
    EXPECT_EQ(UserDataItem::getCount(kTonic), 2);
    // Both the item and its recipe reach level 10 by being made; discovery had set the recipe to
    // 3.
    EXPECT_EQ(UserDataKnowledge::getItemLevel(kTonic), 10);
    EXPECT_EQ(UserDataKnowledge::getRecipeLevel(0), 10);
    EXPECT_TRUE(UserDataLibrary::itemNew().test(libraryEntryOf(kTonic)));
    EXPECT_TRUE(achieved(36));
    // The neighbouring achievement stays locked, so the first one was not reached by unlocking a
    // whole range.
    EXPECT_FALSE(achieved(37));

    press("ENTER");
    EXPECT_EQ(m_mode->getMode(), GameModeCraft::kModeSelect);
    frames(20);
    EXPECT_EQ(list->getSelectedRecipe(), 0) << "the cursor stays";
    // Back in the list the card is filled anew: two tonics in stock, one herb left, and three
    // needed for a single craft.
    EXPECT_EQ(paneText("Num_itemstock"), "2");
    EXPECT_EQ(paneText("Num_rcp_now_0"), "1");
    EXPECT_EQ(paneText("Num_rcp_need_0"), "3") << "the count is back to 1";
    EXPECT_FALSE(visible(detail(), "Swt_rcp_icn_check_0"));
    EXPECT_TRUE(visible(detail(), "Null_crt_rcp_no"));
    // Now the herbs allow nothing: the decision is refused.
    press("ENTER");
    EXPECT_EQ(m_mode->getMode(), GameModeCraft::kModeSelect);

    press("ESC");
    EXPECT_EQ(manager->getTopMode(0), nullptr) << "the mode left its layer after the out animations";
    // The mode is gone, so the pointer to it must not be used again.
    m_mode = nullptr;
}

// The detail: nothing for no recipe, the held and needed amounts at a count, the stock digits
// and the kind badges.
TEST_F(CraftModeTest, TheDetailShowsAmountsAtTheCountStockDigitsAndKind) {
    UserDataItem::setCount(kHerb, 5);
    ASSERT_NE(open(), nullptr);
    CraftRecipeWindow* recipe = m_mode->getRecipeWindow();
    recipe->setRecipe(-1);
    EXPECT_FALSE(visible(detail(), "Null_crt_mkg_right"));
    // Nothing to show leaves no empty panel behind.
    const vxgl::scl::CPaneBase* panel = detail()->findPane("Tex_crt_dtl_panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisibleInTree());

    // The count is set before the recipe, so the amounts are filled in for two crafts: 2 x 3 = 6
    // herbs against 5 held.
    recipe->setCount(2);
    recipe->setRecipe(0); // three herbs and a water each
    EXPECT_TRUE(visible(detail(), "Null_crt_mkg_right"));
    EXPECT_TRUE(panel->isVisibleInTree());
    EXPECT_EQ(paneText("Num_rcp_now_0"), "5");
    EXPECT_EQ(paneText("Num_rcp_need_0"), "6");
    EXPECT_FALSE(visible(detail(), "Swt_rcp_icn_check_0"));
    EXPECT_TRUE(visible(detail(), "Null_crt_rcp_no"));
    EXPECT_TRUE(visible(detail(), "Null_crt_mkg_no"));
    EXPECT_TRUE(showsTexture(detail(), "Tex_crt_type", "crt_type_csm"));
    // One herb needed and five held turns the marks round: the check appears and the refusal goes.
    recipe->setCount(1);
    recipe->setRecipe(1); // one herb
    EXPECT_TRUE(visible(detail(), "Swt_rcp_icn_check_0"));
    EXPECT_FALSE(visible(detail(), "Null_crt_rcp_no"));
    // The recipe shown before had two materials, so its second row has to be hidden again.
    EXPECT_FALSE(visible(detail(), "Null_rcp_list_1"));
    EXPECT_FALSE(visible(detail(), "Null_rcp_list_2"));
    EXPECT_TRUE(showsTexture(detail(), "Tex_crt_type", "crt_type_mtr"));

    struct Case {
        int32_t held;
        const char* ones;
        const char* tens; // null: hidden
    };
    // 7 shows one digit and no tens, 12 splits into 1 and 2, 0 still shows a 0, and 99 uses the
    // same texture on both places.
    for (const Case& c : {Case{7, "mkg_num_7", nullptr}, Case{12, "mkg_num_2", "mkg_num_1"},
                          Case{0, "mkg_num_0", nullptr}, Case{99, "mkg_num_9", "mkg_num_9"}}) {
        UserDataItem::setCount(kPowder, c.held);
        // The same recipe is set again on purpose: setting it is what reads the new stock count.
        recipe->setRecipe(1);
        EXPECT_EQ(paneText("Num_itemstock"), std::to_string(c.held));
        EXPECT_TRUE(showsTexture(detail(), "Tex_crt_dtl_num_bk_0", c.ones)) << c.held;
        EXPECT_EQ(visible(detail(), "Tex_crt_dtl_num_bk_00"), c.tens != nullptr) << c.held;
        if (c.tens != nullptr) {
            EXPECT_TRUE(showsTexture(detail(), "Tex_crt_dtl_num_bk_00", c.tens)) << c.held;
        }
    }
}

// Twelve known recipes over ten rows: the arrows follow the scroll, a page jump ends the old
// row's out animation at once, and a tab change puts the cursor back on row 0.
TEST_F(CraftModeTest, TheListScrollsWithArrowsJumpsPagesAndResetsOnATabChange) {
    loadManyRecipes(12);
    UserDataItem::setCount(kHerb, 1);
    ASSERT_NE(open(), nullptr);
    CraftListWindow* list = m_mode->getListWindow();
    ASSERT_EQ(list->getEntries().size(), 12u);
    ASSERT_GE(list->getList()->getSlotCount(), CraftListWindow::kVisibleRows);
    EXPECT_TRUE(visible(detail(), "crt_list_icn_arw_down"));
    EXPECT_FALSE(visible(detail(), "crt_list_icn_arw_up"));
    // Ten steps from item 0 reach item 10. Ten rows fit, so the list moves down by one and shows
    // items 1 to 10, leaving one item above and one below: both arrows show.
    for (int i = 0; i < 10; ++i)
        press("DOWN_ARROW");
    EXPECT_EQ(list->getSelectedItem(), 10);
    EXPECT_EQ(list->getList()->getTopIndex(), 1u);
    EXPECT_TRUE(visible(detail(), "crt_list_icn_arw_up"));
    EXPECT_TRUE(visible(detail(), "crt_list_icn_arw_down"));

    // A tab there and back: the first row again.
    press("E");
    press("Q");
    EXPECT_EQ(list->getSelectedItem(), 0);
    EXPECT_EQ(list->getController()->getRow(), 0);
    EXPECT_FALSE(visible(detail(), "crt_list_icn_arw_up"));

    // One row: the old row plays its out animation; a page of ten rows: it shows none.
    const auto move = [&](const char* key) {
        const int32_t oldSlot = list->getCursorSlot();
        holdKeys({key});
        frame(kDt);
        holdKeys({});
        return list->getSlotAnimator(oldSlot, CraftListWindow::kCursorOut);
    };
    // The page jump goes from item 0 to item 10, so the row the cursor left is scrolled away from
    // its place.
    const vxgl::scl::CAnimatorBase* out = move("RIGHT_ARROW");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(list->getSelectedItem(), 10) << "a page of ten rows";
    EXPECT_FALSE(out->isPlaying()) << "no visible out animation";
    frames(20);
    out = move("UP_ARROW");
    EXPECT_EQ(list->getSelectedItem(), 9);
    EXPECT_TRUE(out->isPlaying());
}

// The list's arrows are panes of the recipe layout, which stays drawn: they go with the list
// while the count and the dialogs stand, come back from the scroll, and go when the list closes.
TEST_F(CraftModeTest, TheListArrowsHideWhileTheListIsInactiveOrClosed) {
    loadManyRecipes(12);
    UserDataItem::setCount(kHerb, 1);
    ASSERT_NE(open(), nullptr);
    // With the ten presses below this makes eleven, from item 0 to item 11, the last one.
    press("DOWN_ARROW");
    for (int i = 0; i < 10; ++i)
        press("DOWN_ARROW");
    ASSERT_TRUE(visible(detail(), "crt_list_icn_arw_up"));
    ASSERT_FALSE(visible(detail(), "crt_list_icn_arw_down")) << "the last row is in view";
    press("ENTER");
    ASSERT_EQ(m_mode->getMode(), GameModeCraft::kModeCount);
    EXPECT_FALSE(visible(detail(), "crt_list_icn_arw_up"));
    EXPECT_FALSE(visible(detail(), "crt_list_icn_arw_down"));
    press("ENTER");
    ASSERT_EQ(m_mode->getMode(), GameModeCraft::kModeConfirm);
    EXPECT_FALSE(visible(detail(), "crt_list_icn_arw_up"));
    // The dialog opens on the declining row again, so ENTER leads back to the count.
    press("ENTER");
    ASSERT_EQ(m_mode->getMode(), GameModeCraft::kModeCount) << "declined";
    press("ESC");
    frames(20);
    ASSERT_EQ(m_mode->getMode(), GameModeCraft::kModeSelect);
    EXPECT_TRUE(visible(detail(), "crt_list_icn_arw_up")) << "set again from the kept scroll";
    EXPECT_FALSE(visible(detail(), "crt_list_icn_arw_down"));
    // A page back from the last item moves the view up, so there are items below it again.
    press("LEFT_ARROW");
    ASSERT_TRUE(visible(detail(), "crt_list_icn_arw_down"));
    // One frame of the cancel: the list closes and its out animations start.
    holdKeys({"ESC"});
    frame(kDt);
    holdKeys({});
    EXPECT_FALSE(visible(detail(), "crt_list_icn_arw_up"));
    EXPECT_FALSE(visible(detail(), "crt_list_icn_arw_down"));
}

// Past the first page the cursor lights the row that shows the selected item, and every row down
// to the last can be selected (the list's rows are display positions under its top index).
TEST_F(CraftModeTest, TheCursorFollowsTheScrolledRowsDownToTheLastRecipe) {
    loadManyRecipes(12);
    UserDataItem::setCount(kHerb, 1);
    ASSERT_NE(open(), nullptr);
    CraftListWindow* list = m_mode->getListWindow();
    ambrix::AXLayoutList* rows = list->getList();
    ASSERT_EQ(list->getEntries().size(), 12u);
    for (int32_t item = 1; item < 12; ++item) {
        press("DOWN_ARROW");
        // Asserted, so that the loop stops at the first wrong row and does not report the same
        // slip for each row after it.
        ASSERT_EQ(list->getController()->getRow(), item);
        EXPECT_EQ(list->getSelectedItem(), item);
        // Slots are looked up by position in the view, not by item. With item 11 at the bottom the
        // top index is 2, so position 9 is asked for.
        const int32_t top = int32_t(rows->getTopIndex());
        EXPECT_EQ(list->getCursorSlot(), rows->findSlotOfItem(item - top)) << "item " << item << " top " << top;
    }
    EXPECT_EQ(list->getSelectedRecipe(), list->getEntries()[11]);
    const ambrix::AXLayout* last = rows->getItemLayout(11 - int32_t(rows->getTopIndex()));
    // By now the cursor's first animation may have passed into its loop, so either one shows that
    // the last row is lit.
    EXPECT_TRUE(playing(last, "Tag_cursor_IN") || playing(last, "Tag_cursor_LOOP"));
}

// The count: one allowed shows no arrows and cannot move; crossing ten plays the tens
// animations; setup puts the value back to 1; the value stays in range.
TEST_F(CraftModeTest, TheCountStaysInRangeAndAnimatesCrossingTen) {
    // No items are held, so no recipe is known; the count window is driven directly and needs
    // none.
    ASSERT_NE(open(), nullptr);
    CraftCountWindow* count = m_mode->getCountWindow();
    // Works on the count window alone, without frame(), so the mode itself does not answer the
    // key. The second update sees the key released, which makes the next step a new press.
    const auto step = [&](const char* key) {
        holdKeys({key});
        count->update(kDt);
        count->displayStep();
        holdKeys({});
        count->update(kDt);
    };
    count->setup(1);
    EXPECT_FALSE(visible(detail(), "crt_icn_arw_up"));
    EXPECT_FALSE(visible(detail(), "crt_icn_arw_down"));
    EXPECT_EQ(paneText("Num_crt_mkg_count"), "1");
    step("UP_ARROW");
    EXPECT_EQ(count->getValue(), 1);

    count->setup(12);
    EXPECT_TRUE(visible(detail(), "crt_icn_arw_up"));
    // Placed just below ten, so that one step changes the tens digit as well.
    count->getController()->setValue(9.0f);
    step("UP_ARROW");
    EXPECT_EQ(count->getValue(), 10);
    EXPECT_TRUE(playing(detail(), "Tag_crt_mkg_num_UP"));
    EXPECT_TRUE(playing(detail(), "Tag_crt_mkg_arw_UP"));
    EXPECT_FALSE(playing(detail(), "Tag_crt_mkg_num_DOWN"));
    EXPECT_TRUE(showsTexture(detail(), "Tex_crt_mkg_set_num_00", "mkg_num_1"));
    EXPECT_TRUE(showsTexture(detail(), "Tex_crt_mkg_set_num_0", "mkg_num_0"));
    EXPECT_TRUE(visible(detail(), "crt_icn_arw_down"));
    // Lets the upward animations finish before the step down is checked.
    frames(30);
    step("DOWN_ARROW");
    EXPECT_EQ(count->getValue(), 9);
    EXPECT_TRUE(playing(detail(), "Tag_crt_mkg_num_DOWN"));
    EXPECT_TRUE(playing(detail(), "Tag_crt_mkg_arw_DOWN"));

    // One below the maximum of 12, so the next step reaches the limit and the one after it has to
    // be refused.
    count->getController()->setValue(11.0f);
    step("UP_ARROW");
    EXPECT_EQ(count->getValue(), 12);
    EXPECT_FALSE(visible(detail(), "crt_icn_arw_up")) << "at the maximum";
    step("UP_ARROW");
    EXPECT_EQ(count->getValue(), 12) << "held to the maximum";
    // The value was 12, above the new maximum of 5, and setup must bring it back to 1 and not just
    // to 5.
    count->setup(5);
    EXPECT_EQ(count->getValue(), 1);
    step("DOWN_ARROW");
    EXPECT_EQ(count->getValue(), 1) << "never below 1";
}

} // namespace craft_mode_test
