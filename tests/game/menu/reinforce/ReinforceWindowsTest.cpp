// The fragment reinforcement windows over the demo set's layouts and fragment tables: the window
// set's order and selection tracking, the list's tabs, rows, cursor and reopening, and the detail
// panel's decidable answer with what it shows for each case.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "../MenuLayoutDrawing.h"
#include "../MenuLayoutFixtures.h"
#include "DemoDataTables.h"
#include "DemoTables.h"
#include "MenuDataTables.h"
#include "TableTestSupport.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutList.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "data/items/ItemStatusData.h"
#include "data/items/ItemTagTable.h"
#include "camera/RFSTPadConStrID.h"
#include "core/gamemode/GameObjectHeap.h"
#include "menu/FragmentUtil.h"
#include "menu/MakingBackground.h"
#include "menu/reinforce/window/ReinforceFragmentWinBG.h"
#include "menu/reinforce/window/ReinforceFragmentWinInfo.h"
#include "menu/reinforce/window/ReinforceFragmentWinList.h"
#include "menu/reinforce/window/ReinforceFragmentWinSet.h"
#include "save/sections/UserDataFragment.h"
#include "save/sections/UserDataItem.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/AnimatorSteps.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/TextureStage.h"

using menutest::kFrame;
namespace steps = vxgl::scl::steps;

namespace {

// Materials of the fixture table: base 0 takes three (2 herbs, 1 water, 3 ore), base 1 one herb
// and base 2 an item the item table does not have; the others nothing. Bases 3, 7, ... end
// their chains in the demo tables.
constexpr int32_t kRwHerb = 1, kRwWater = 2, kRwOre = 3, kRwUnknownItem = 250;
// Has to stay above the three material ids and at or below kRwUnknownItem, or the case of an item
// without a row in the item table would no longer be tested.
constexpr int32_t kRwItemRows = 60;

// Each UTF-16 unit is cut to one char, which is enough for the digits compared here. A missing
// pane or a null text gives "", so an expected empty string does not prove that the pane exists.
std::string reinforcePaneText(const vxgl::scl::CPaneBase* pane) {
    std::string out;
    for (const char16_t* text = pane != nullptr ? pane->getText() : nullptr; text != nullptr && *text != 0; ++text)
        out.push_back(char(*text));
    return out;
}

// The picture is compared by its texture handle. A layout, pane, stage or texture that cannot be
// found gives false, so a misspelt name fails the EXPECT_TRUE around it instead of matching null
// against null.
bool reinforceStageShows(const ambrix::AXLayout* layout, const char* pane, uint32_t stage, const std::string& texture) {
    const vxgl::scl::CPaneBase* p = layout != nullptr ? layout->findPane(pane) : nullptr;
    const vxgl::scl::S_TEXTURE_STAGE* s = p != nullptr ? p->getTextureStage(stage, 0) : nullptr;
    const auto* wanted = layout != nullptr ? layout->findTexture(texture.c_str()) : nullptr;
    return wanted != nullptr && s != nullptr && s->property != nullptr && s->property->getTextureHandle() == wanted;
}

// A test first sets up what the player holds, then calls makeWindows, since the list takes its
// rows from the fragment section when the set starts. Later changes to the stored data show only
// when a window is asked to redraw.
class ReinforceWindowsTest : public tabletest::TableFileTest {
protected:
    // The item tags must be installed before writeTables, which turns item ids into tag names, and
    // the layouts must be cached before makeWindows creates windows from them.
    void SetUp() override {
        TableFileTest::SetUp();
        ASSERT_TRUE(drawing.open());
        addLayouts(demodata::reinforceLayoutDescriptions());
        addLayouts(demodata::craftLayoutDescriptions());  // the making background
        // Only this one layout is taken from the support equipment set; the rest of that set is
        // not needed here.
        for (const auto& [name, description] : demodata::supportEquipLayoutDescriptions())
            if (name == "99_cmn_listchange") {
                ASSERT_TRUE(layoutfile::cacheLayoutDescription(name.c_str(), description));
            }
        ItemTagTable::install();
        UserDataFragment::reset();
        UserDataItem::reset();
        writeTables();
    }
    // The windows go first because the set holds a plain pointer to the background. The sections
    // and the item table are shared by the whole process and would otherwise carry over into the
    // next test.
    void TearDown() override {
        windows.reset();
        background.reset();
        drawing.close();
        ItemStatusData::releaseInstance();
        UserDataFragment::reset();
        UserDataItem::reset();
        TableFileTest::TearDown();
    }
    void addLayouts(const std::vector<std::pair<std::string, layoutfile::LayoutDescription>>& layouts) {
        for (const auto& [name, description] : layouts)
            ASSERT_TRUE(layoutfile::cacheLayoutDescription(name.c_str(), description)) << name;
    }
    // The order matters: the fixture's material table is written after the demo tables so that its
    // rows are the ones loaded, and loadAll reads the files only once both are in place.
    void writeTables() {
        ASSERT_TRUE(writeDemoFragmentTables(demoSink()));
        const auto item = [](int32_t id) { return std::string(ItemTagTable::itemName(id)); };
        TableXml materials;
        // A row's position is its base number, so every base gets a row, even an empty one.
        // Skipping the empty ones would shift the materials of the bases after them.
        for (int32_t b = 0; b < kFragmentBaseCount; ++b) {
            materials.row();
            if (b == 0)
                materials.set("need_item0", item(kRwHerb)).set("need_num0", 2).set("need_item1", item(kRwWater))
                    .set("need_num1", 1).set("need_item2", item(kRwOre)).set("need_num2", 3);
            if (b == 1)
                materials.set("need_item0", item(kRwHerb)).set("need_num0", 1);
            if (b == 2)
                materials.set("need_item0", item(kRwUnknownItem)).set("need_num0", 1);
        }
        writeTable("Saves/Reinforcement/MakeFragmentMaterial.xml", materials);
        ASSERT_TRUE(FragmentData::getInstance()->loadAll());
        // Base 0's third material proves that the fixture's table was loaded and that the tag name
        // was turned back into the item id.
        ASSERT_EQ(FragmentUtil::getMakeMaterials()[0].need[2].item, kRwOre);
        // Default rows are enough, because the windows only need the items to exist; ids from
        // kRwItemRows upwards have no row.
        const std::string text = itemTableXml(std::vector<ItemTableRow>(kRwItemRows)).text();
        ASSERT_TRUE(ItemStatusData::getInstance()->parseItems(text.data(), text.size()));
    }
    // Owns the fragments, each on the base of its own number (the demo base b has type b % 3).
    static void own(const std::vector<int32_t>& fragments) {
        // Adds to what is already owned and clears nothing; the empty start comes from the reset
        // in SetUp. Using f as the effect too makes type and chain easy to work out: fragment 5
        // has type 5 % 3 = 2 and can still become 6.
        for (int32_t f : fragments) {
            UserDataFragment::owned().set(size_t(f));
            UserDataFragment::setEffect(f, f);
        }
    }
    void makeWindows() {
        // The background travels to the set as an integer holding its address, so the set cannot
        // keep it alive. It must be created first and destroyed last.
        background = std::make_unique<MakingBackground>();
        background->load();
        windows.reset(static_cast<ReinforceFragmentWinSet*>(
            ReinforceFragmentWinSet::create(int64_t(reinterpret_cast<intptr_t>(background.get())))));
        ASSERT_NE(windows, nullptr);
        windows->start();
        // Both pointers belong to the set and become invalid as soon as windows is reset.
        list = windows->getList();
        info = windows->getInfo();
        ASSERT_NE(list, nullptr);
        ASSERT_NE(info, nullptr);
        ASSERT_NE(list->getLayoutList(), nullptr);
    }
    bool infoShown(const char* pane) const { return steps::isVisible(info->getLayout()->findPane(pane)); }
    // The row is a slot on the screen, not an item of the list: with the top at 3, row 0 shows
    // item 3. A slot without a layout counts as hidden.
    bool rowShown(int32_t row) const {
        const ambrix::AXLayout* layout = list->getLayoutList()->getItemLayout(row);
        return layout != nullptr && steps::isVisible(layout->getPane(0));
    }
    bool tabPlaying(const char* animation) const {
        return menutest::playing(list->getTabBar()->getLayout(), animation);
    }

    // The set is a game object, so it has to go back through destroyGameObject; the default
    // deleter's plain delete would not match how it was created.
    struct WinSetDeleter {
        void operator()(ReinforceFragmentWinSet* set) const { destroyGameObject(set); }
    };
    menutest::LayoutDrawing drawing;
    std::unique_ptr<MakingBackground> background;
    // Declared after the background, so that even without TearDown the set would be destroyed
    // before the object it points to.
    std::unique_ptr<ReinforceFragmentWinSet, WinSetDeleter> windows;
    ReinforceFragmentWinList* list = nullptr;
    ReinforceFragmentWinInfo* info = nullptr;
};

} // namespace

TEST_F(ReinforceWindowsTest, TheSetMakesItsWindowsInOrderAndShowsTheFirstFragmentAtStart) {
    own({0, 3, 5});
    makeWindows();
    // The slot numbers are the order in which the set holds its windows, and the number after the
    // last one gives null.
    EXPECT_EQ(windows->getWindow(ReinforceFragmentWinSet::kSlotBG), windows->getBG());
    EXPECT_EQ(windows->getWindow(ReinforceFragmentWinSet::kSlotInfo), info);
    EXPECT_EQ(windows->getWindow(ReinforceFragmentWinSet::kSlotList), list);
    EXPECT_EQ(windows->getWindow(3), nullptr);
    EXPECT_EQ(windows->getBG()->getBackground(), background.get());
    EXPECT_EQ(windows->getLayoutSystem(), ambrix::AXLayoutSystem::getInstance());
    EXPECT_EQ(windows->getSelectedFragment(), 0);
    // Fragment 0 has a next level but no materials held.
    EXPECT_FALSE(list->isDecidable());
    EXPECT_TRUE(infoShown("Null_mmr_mkg_right"));
    EXPECT_TRUE(infoShown("mmr_rcp_txt_beshort_no"));

    // The mode finalizes once and the set again when it goes: both are harmless.
    windows->finish();
    windows->finish();
    windows.reset();
}

TEST_F(ReinforceWindowsTest, ACursorMoveRedrawsTheDetailInTheSameUpdate) {
    own({0, 1, 3});
    // Herbs alone do not satisfy base 0, which also needs water and ore, so fragment 0 stays
    // refused while fragment 1 becomes possible.
    UserDataItem::setCount(kRwHerb, 5);
    makeWindows();
    ASSERT_EQ(list->getFragments(), (std::vector<int32_t>{0, 1, 3}));
    EXPECT_FALSE(list->isDecidable());

    // The item is the position in the list and differs from the fragment number after a gap: item
    // 2 is fragment 3 here.
    struct Step {
        int32_t item;
        int32_t fragment;
        bool decidable;
    };
    // Fragment 1 needs one herb (held); fragment 3 ends its chain.
    for (const Step& step : {Step{1, 1, true}, Step{2, 3, false}, Step{0, 0, false}}) {
        SCOPED_TRACE(step.item);
        list->setCursor(step.item);
        // A single update after the move must carry the new selection to the detail panel and the
        // fresh answer back to the list. The steps go from refused to possible and back, so an
        // answer left from the step before would be noticed.
        EXPECT_TRUE(windows->updateWindows(kFrame));
        EXPECT_EQ(windows->getSelectedFragment(), step.fragment);
        EXPECT_EQ(list->isDecidable(), step.decidable);
        EXPECT_EQ(infoShown("Null_mmr_mkg_no"), !step.decidable);
    }
}

TEST_F(ReinforceWindowsTest, WithoutHeldFragmentsTheSelectionIsNoneAndTheDetailIsHidden) {
    makeWindows();
    EXPECT_EQ(list->getItemCount(), 0);
    EXPECT_EQ(windows->getSelectedFragment(), -1);
    EXPECT_FALSE(infoShown("Null_mmr_mkg_right"));
    // Runs over all slots of the layout list rather than one page, so a spare slot left visible
    // would also be found.
    for (int32_t row = 0; row < list->getLayoutList()->getSlotCount(); ++row)
        EXPECT_FALSE(rowShown(row)) << row;
}

TEST_F(ReinforceWindowsTest, TheBackgroundStepsWithTheWindowsAndEveryWindowDraws) {
    own({0});
    makeWindows();
    background->enterMmr();
    ASSERT_TRUE(background->isBusy());
    // Updating the windows is what advances the background. The limit of 120 frames lets a
    // transition that never ends fail the test instead of hanging it.
    for (int32_t i = 0; i < 120 && background->isBusy(); ++i)
        EXPECT_TRUE(windows->updateWindows(kFrame));
    EXPECT_FALSE(background->isBusy());

    ambrix::AXLayoutSystem* layouts = ambrix::AXLayoutSystem::getInstance();
    // One render of the set must come to exactly one frame of the layout system, however many
    // windows the set has.
    const uint64_t before = layouts->getFramesRendered();
    EXPECT_TRUE(windows->render());
    EXPECT_EQ(layouts->getFramesRendered(), before + 1);
}

TEST_F(ReinforceWindowsTest, TabsListTheirTypeInFragmentOrder) {
    own({0, 1, 2, 4, 5, 9, 12});
    makeWindows();
    // Seven fragments are owned and six rows fit, so the first tab has one item more than it can
    // show, while the type tabs leave rows empty that must be hidden.
    EXPECT_EQ(list->getRowsPerPage(), 6);
    struct Case {
        int32_t tab;
        std::vector<int32_t> fragments;
    };
    // The type is the fragment number modulo 3: 0, 9 and 12 give 0, 1 and 4 give 1, 2 and 5 give
    // 2. The tab number 4 stands for no type and must give an empty list, not the full one.
    const Case cases[] = {
        {ReinforceFragmentListTab::kTabAll, {0, 1, 2, 4, 5, 9, 12}},
        {ReinforceFragmentListTab::kTabAttack, {0, 9, 12}},  // type 0
        {ReinforceFragmentListTab::kTabRecovery, {1, 4}},    // type 1
        {ReinforceFragmentListTab::kTabCommon, {2, 5}},      // type 2
        {4, {}},
    };
    RFSTPadConStrID pad;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        pad.setPosition(0, 1);
        // The same pad serves all cases, so changeTab has to give it the new number of rows and
        // put it on row 0. Otherwise a cursor from a longer tab could point past the end of a
        // shorter one.
        list->changeTab(c.tab, pad);
        EXPECT_EQ(list->getFragments(), c.fragments);
        EXPECT_EQ(list->getItemCount(), int32_t(c.fragments.size()));
        EXPECT_EQ(pad.getRows(), int32_t(c.fragments.size()));
        EXPECT_EQ(pad.getRow(), 0);
        EXPECT_EQ(list->getSelectedFragment(), c.fragments.empty() ? -1 : c.fragments.front());
        // A slot is filled while its number is below the item count: with three fragments rows 0
        // to 2 show and 3 to 5 are hidden.
        for (int32_t row = 0; row < list->getRowsPerPage(); ++row)
            EXPECT_EQ(rowShown(row), row < int32_t(c.fragments.size())) << row;
    }
}

TEST_F(ReinforceWindowsTest, RowsShowNameIconsAndNoNewMark) {
    own({0, 1, 2});
    // The mark is really set for fragment 0, so the hidden "new" pane checked below is this list's
    // own choice and not the result of missing data.
    UserDataFragment::newMarks().set(0);
    UserDataFragment::setPlacement1(1, 2);  // the third party character has fragment 1 equipped
    makeWindows();
    // Each row holds its panes twice, plain and with "_on", and both sets must be filled. The
    // fragment icon has a separate "_s" picture for the second set, while the equip icon uses the
    // same picture in both.
    for (const char* suffix : {"", "_on"}) {
        SCOPED_TRACE(suffix);
        const std::string s = suffix;
        const auto shows = [&](int32_t row, const std::string& pane, const std::string& texture) {
            return reinforceStageShows(list->getLayoutList()->getItemLayout(row), pane.c_str(), 0, texture);
        };
        EXPECT_TRUE(shows(0, "Tex_icn_fragment" + s, s.empty() ? "fragment_00" : "fragment_00_s"));
        EXPECT_TRUE(shows(2, "Tex_icn_fragment" + s, s.empty() ? "fragment_02" : "fragment_02_s"));
        EXPECT_TRUE(shows(1, "Tex_equip_icon" + s, "equip_icon_01_02"));
        const ambrix::AXLayout* row0 = list->getLayoutList()->getItemLayout(0);
        // Nobody has fragment 0 equipped, so its icon must be hidden, while row 1 in the same list
        // shows one. This catches a row that keeps the state of another.
        EXPECT_FALSE(steps::isVisible(row0->findPane(("Tex_equip_icon" + s).c_str())));
        EXPECT_FALSE(steps::isVisible(row0->findPane(("Swt_mmr_list_new" + s).c_str())));
        EXPECT_TRUE(steps::isVisible(list->getLayoutList()->getItemLayout(1)->findPane(("Tex_equip_icon" + s).c_str())));
    }
}

TEST_F(ReinforceWindowsTest, APageJumpEndsTheOldCursorOutAtOnceAndAOneRowMovePlaysIt) {
    own({0, 1, 2, 4, 5, 9, 12, 13, 14, 15});
    makeWindows();
    // The slot is remembered before the move because the leaving animation belongs to the old row
    // and the entering one to the new row.
    const int32_t first = list->getCursorSlot();
    list->setCursor(1);
    EXPECT_TRUE(steps::isPlaying(list->getSlotAnimator(first, ReinforceFragmentWinList::kCursorOut)));
    EXPECT_TRUE(steps::isPlaying(list->getSlotAnimator(list->getCursorSlot(), ReinforceFragmentWinList::kCursorIn)));

    // Scroll down one page and put the cursor on its first row: the old row leaves at once.
    const int32_t old = list->getCursorSlot();
    list->setTop(6);
    list->setCursor(7);
    // Index 7 of the ten owned fragments is number 13, so the scrolled list maps items to
    // fragments by position and not by number.
    EXPECT_EQ(list->getCursorItem(), 7);
    EXPECT_EQ(list->getSelectedFragment(), 13);
    const vxgl::scl::CAnimatorBase* out = list->getSlotAnimator(old, ReinforceFragmentWinList::kCursorOut);
    ASSERT_NE(out, nullptr);
    EXPECT_FALSE(steps::isPlaying(out));
    // Stopping is not enough: the animation must stand on its last frame, or the old row would
    // keep looking partly selected.
    EXPECT_EQ(out->getCurrentFrame(), out->getEndFrame());

    // An item on no row leaves the cursor where it was.
    list->setCursor(0);
    EXPECT_EQ(list->getCursorItem(), 7);
}

TEST_F(ReinforceWindowsTest, ReopeningKeepsTheTopAndBringsRowsAndTabsBackIn) {
    own({0, 1, 2, 4, 5, 9, 12, 13, 14, 15});
    makeWindows();
    EXPECT_FALSE(list->isOpen());
    // The tab bar starts on tab 0 without its "on" animation.
    for (const char* on : {"Tag_tab_mmr_all_on", "Tag_tab_mmr_atk_on", "Tag_tab_mmr_hel_on", "Tag_tab_mmr_cmn_on"})
        EXPECT_FALSE(tabPlaying(on)) << on;
    EXPECT_EQ(list->currentTab(), 0);

    list->open();
    EXPECT_TRUE(tabPlaying("Tag_tab_mmr_in"));
    // Moves the top away from 0, so that reopening can be told apart from starting again at the
    // first row.
    list->setTop(3);
    // The confirmation takes the screen: rows and tabs go at once.
    list->hideImmediately();
    // Unlike close, which plays the leaving animations, this hides the panes without waiting for
    // any frame.
    EXPECT_FALSE(list->isOpen());
    EXPECT_FALSE(rowShown(0));
    EXPECT_FALSE(steps::isVisible(list->getTabBar()->getLayout()->getPane(0)));

    list->open();
    EXPECT_TRUE(list->isOpen());
    EXPECT_EQ(list->getTop(), 3);
    // The window and the layout list each keep a top index, and both must still agree after
    // reopening, or the rows would show other items than the cursor selects.
    EXPECT_EQ(int32_t(list->getLayoutList()->getTopIndex()), 3);
    // Ten fragments with the top at 3 leave items 3 to 8 for the six rows, so row 0 has something
    // to show.
    EXPECT_TRUE(rowShown(0));
    EXPECT_TRUE(steps::isVisible(list->getTabBar()->getLayout()->getPane(0)));
    EXPECT_TRUE(tabPlaying("Tag_tab_mmr_in"));
    EXPECT_TRUE(steps::isPlaying(list->getSlotAnimator(0, ReinforceFragmentWinList::kListIn)));

    // The list counts as closed straight away, although its rows and tabs are still playing their
    // way out.
    list->close();
    EXPECT_FALSE(list->isOpen());
    EXPECT_TRUE(tabPlaying("Tag_tab_mmr_out"));
    EXPECT_TRUE(steps::isPlaying(list->getSlotAnimator(0, ReinforceFragmentWinList::kListOut)));

    // Choosing a tab in code must play its animation and also move the tab bar's pad, so that the
    // next key press goes on from the chosen tab.
    list->setTab(ReinforceFragmentListTab::kTabCommon);
    EXPECT_TRUE(tabPlaying("Tag_tab_mmr_cmn_on"));
    EXPECT_EQ(list->getTabBar()->getPad()->getColumn(), ReinforceFragmentListTab::kTabCommon);
}

TEST_F(ReinforceWindowsTest, TheDetailAnswersWhetherTheFragmentCanBeReinforcedNow) {
    // The expected rows and checks are listed for the material rows only. Cases without a next
    // level leave both empty, since their whole recipe group is hidden.
    struct Case {
        const char* name;
        int32_t effect;
        std::vector<int32_t> held;  // herbs, water, ore
        bool decidable;
        bool hasNext;
        std::vector<bool> rows;    // material rows shown
        // Holds one entry per visible row and not one per material, which is why the loop below
        // counts it with its own index: rows {true, false, false} go with checks {true}.
        std::vector<bool> checks;  // check marks of the shown rows
    };
    // "One of three short" holds 2 ore where base 0 needs 3. For the item without a table row, the
    // material row is hidden but the need still counts, so the answer stays false although 9 of
    // everything else is held.
    const Case cases[] = {
        {"all three held", 0, {2, 1, 3}, true, true, {true, true, true}, {true, true, true}},
        {"one of three short", 0, {2, 1, 2}, false, true, {true, true, true}, {true, true, false}},
        {"empty pairs hide rows", 1, {1, 0, 0}, true, true, {true, false, false}, {true}},
        {"nothing held", 1, {0, 0, 0}, false, true, {true, false, false}, {false}},
        {"last of its chain", 3, {9, 9, 9}, false, false, {}, {}},
        {"an item the item table lacks", 2, {9, 9, 9}, false, true, {false, false, false}, {}},
        {"a stored effect outside the table", 400, {9, 9, 9}, false, false, {}, {}},
        {"a negative stored effect", -2, {9, 9, 9}, false, false, {}, {}},
    };
    own({0});
    makeWindows();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One fragment is given a new effect for each case while the windows stay the same, so
        // showFragment must read the sections afresh and replace everything the case before had
        // drawn.
        UserDataFragment::setEffect(0, c.effect);
        UserDataItem::setCount(kRwHerb, c.held[0]);
        UserDataItem::setCount(kRwWater, c.held[1]);
        UserDataItem::setCount(kRwOre, c.held[2]);
        EXPECT_EQ(info->showFragment(0), c.decidable);
        EXPECT_TRUE(infoShown("Null_mmr_mkg_right"));
        EXPECT_EQ(infoShown("Txt_mmr_dtl_eff_next"), c.hasNext);
        EXPECT_EQ(infoShown("mmr_dtl_frm_next"), c.hasNext);
        EXPECT_EQ(infoShown("mmr_dtl_icn_arw"), c.hasNext);
        EXPECT_EQ(infoShown("Null_mmr_recipe_all"), c.hasNext);
        EXPECT_EQ(infoShown("Null_mmr_mkg_no"), !c.decidable);
        EXPECT_EQ(infoShown("Null_mmr_rcp_no"), !c.decidable);
        // The shortage text belongs to missing materials only. A fragment at the end of its chain,
        // or with an effect outside the table, is refused without it.
        EXPECT_EQ(infoShown("mmr_rcp_txt_beshort_no"), c.hasNext && !c.decidable);
        size_t check = 0;
        for (size_t k = 0; k < c.rows.size(); ++k) {
            const std::string row = "Null_rcp_list_" + std::to_string(k);
            EXPECT_EQ(infoShown(row.c_str()), c.rows[k]) << k;
            if (!c.rows[k])
                continue;
            const std::string mark = "Swt_rcp_icn_check_" + std::to_string(k);
            EXPECT_EQ(infoShown(mark.c_str()), c.checks[check++]) << k;
            const ambrix::AXLayout* layout = info->getLayout();
            // The held counts can be indexed by row because base 0 lists herbs, water and ore in
            // that order and base 1 has only herbs, in row 0.
            EXPECT_EQ(reinforcePaneText(layout->findPane(("Num_rcp_now_" + std::to_string(k)).c_str())),
                      std::to_string(c.held[k]));
        }
        if (!c.hasNext) {
            // Earlier cases did show a next effect, so the name has to be cleared and not merely
            // left in a hidden pane.
            EXPECT_EQ(info->getNextEffectName(), "");
        }
    }
    // The needed counts of the three-material base.
    UserDataFragment::setEffect(0, 0);
    info->showFragment(0);
    EXPECT_EQ(reinforcePaneText(info->getLayout()->findPane("Num_rcp_need_0")), "2");
    EXPECT_EQ(reinforcePaneText(info->getLayout()->findPane("Num_rcp_need_2")), "3");

    // No fragment (an empty list): the right-hand panel goes and the answer is harmless.
    EXPECT_TRUE(info->showFragment(-1));
    EXPECT_FALSE(infoShown("Null_mmr_mkg_right"));
    // The number just past the last fragment is handled like -1: the panel goes and the answer is
    // true.
    EXPECT_TRUE(info->showFragment(kFragmentCount));
    EXPECT_FALSE(infoShown("Null_mmr_mkg_right"));
}

TEST_F(ReinforceWindowsTest, TheDetailShowsTypeOwnerPictureAndTheEquippingCharacter) {
    own({0, 1, 11});
    // Fragment 11 is equipped by character 0, a valid character that must not be mistaken for
    // nobody.
    UserDataFragment::setPlacement1(11, 0);
    makeWindows();
    const ambrix::AXLayout* layout = info->getLayout();
    struct Case {
        int32_t fragment;
        const char* type;
        const char* ownerPicture;
        const char* equipBox;  // null: nobody has it equipped
    };
    // The demo fragment f belongs to support member f % 12; its base f has type f % 3.
    for (const Case& c : {Case{0, "mmr_type_atk", "frag_owner_pic_03", nullptr},
                          Case{1, "mmr_type_rcv", "frag_owner_pic_04", nullptr},
                          Case{11, "mmr_type_cmm", "frag_owner_pic_14", "mmr_e_box_00"}}) {
        SCOPED_TRACE(c.fragment);
        info->showFragment(c.fragment);
        EXPECT_TRUE(reinforceStageShows(layout, "Tex_mmr_dtl_type", 1, c.type));
        EXPECT_TRUE(reinforceStageShows(layout, "Tex_frag_owner_pic", 0, c.ownerPicture));
        EXPECT_EQ(infoShown("Tex_mmr_eqp_box"), c.equipBox != nullptr);
        EXPECT_EQ(infoShown("mmr_txt_equipment"), c.equipBox != nullptr);
        if (c.equipBox != nullptr) {
            EXPECT_TRUE(reinforceStageShows(layout, "Tex_mmr_eqp_box", 0, c.equipBox));
        }
    }
    // A character outside the party's three has no box.
    UserDataFragment::setPlacement1(11, 3);
    // The box was visible for this same fragment a moment ago, so drawing it again has to hide the
    // pane and not just skip setting the picture.
    info->showFragment(11);
    EXPECT_FALSE(infoShown("Tex_mmr_eqp_box"));
}

TEST_F(ReinforceWindowsTest, TheConfirmationViewPlaysTheMakingBoxAndTheDetailLoopAfterIt) {
    own({0});
    makeWindows();
    const ambrix::AXLayout* layout = info->getLayout();
    // The arrow's loop runs from the start, while the detail loop must wait until the confirmation
    // view has been closed.
    EXPECT_TRUE(menutest::playing(layout, "Tag_mmr_detail_arw_LOOP"));
    EXPECT_FALSE(menutest::playing(layout, "Tag_mmr_detail_LOOP"));
    info->open();
    EXPECT_TRUE(menutest::playing(layout, "Tag_mmr_IN"));
    info->showConfirmDetails();
    EXPECT_TRUE(menutest::playing(layout, "Tag_crt_mkg_IN"));
    info->hideConfirmDetails();
    // There is no separate leaving animation here: hiding plays the entering one backwards, so it
    // has to be running with a negative speed.
    const vxgl::scl::CAnimatorBase* making = layout->findAnimator("Tag_crt_mkg_IN");
    ASSERT_NE(making, nullptr);
    EXPECT_TRUE(making->isPlaying());
    EXPECT_LT(making->getSpeed(), 0.0f);
    EXPECT_TRUE(menutest::playing(layout, "Tag_mmr_detail_LOOP"));
    // Takes up first and down second, and each arrow is switched independently of the other.
    info->setListArrows(false, true);
    EXPECT_FALSE(infoShown("mmr_list_icn_arw_up"));
    EXPECT_TRUE(infoShown("mmr_list_icn_arw_down"));
    info->close();
    EXPECT_TRUE(menutest::playing(layout, "Tag_mmr_OUT"));
}

TEST_F(ReinforceWindowsTest, MissingRowPanesGiveOneRowPerPage) {
    layoutfile::LayoutDescription row;
    // This row layout has nothing but its root pane and takes the place of the one cached in
    // SetUp, so it must be cached before makeWindows. The page size falls back to 1, while the
    // item count still comes from the owned fragments.
    row.panes = {{"Root_memories_SL", 0, false, 100, 40, 0}};
    ASSERT_TRUE(layoutfile::cacheLayoutDescription("15_memories_SL", row));
    own({0, 1});
    makeWindows();
    EXPECT_EQ(list->getRowsPerPage(), 1);
    EXPECT_EQ(list->getItemCount(), 2);
}

TEST_F(ReinforceWindowsTest, TheDemoSetsLayoutFilesCarryThePanesAndPicturesTheWindowsUse) {
    demodata::DemoDataSet set;
    // Builds the real layout files in memory, so the checks below run on parsed file data instead
    // of the descriptions the other tests use.
    demodata::writeReinforceLayouts(set);
    for (const char* name : {"15_memories", "15_memories_SL", "15_memories_VL"}) {
        SCOPED_TRACE(name);
        // Archive entries are stored under their lower-case path.
        std::string path = std::string("\\data\\x64\\res_en\\layout\\") + name + ".vscl";
        // The cast is needed because tolower is undefined for negative values, which a plain char
        // may hold.
        for (char& c : path)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        const demodata::DemoDataSet::Entry* found = nullptr;
        for (const demodata::DemoDataSet::Entry& entry : set.entries())
            if (entry.input.name == path)
                found = &entry;
        ASSERT_NE(found, nullptr);
        // The file replaces the description the fixture cached under the same name.
        ASSERT_TRUE(ambrix::AXLayoutSystem::getInstance()->cacheLayoutFileData(name, found->input.data.data(),
                                                                               found->input.data.size()));
    }
    // Eight fragments are more than one page, so the six rows per page come from the file's panes
    // and not from the number of items.
    own({0, 1, 2, 3, 4, 5, 6, 7});
    // Fragment 2 is equipped by character 1, which gives the pictures ending in 01. Its type is 2
    // % 3 = 2, and its owner picture is 2 + 3 = 05.
    UserDataFragment::setPlacement1(2, 1);
    makeWindows();
    EXPECT_EQ(list->getRowsPerPage(), 6);
    EXPECT_TRUE(reinforceStageShows(list->getLayoutList()->getItemLayout(2), "Tex_equip_icon_on", 0, "equip_icon_01_01"));
    info->showFragment(2);
    EXPECT_TRUE(reinforceStageShows(info->getLayout(), "Tex_mmr_dtl_type", 1, "mmr_type_cmm"));
    EXPECT_TRUE(reinforceStageShows(info->getLayout(), "Tex_frag_owner_pic", 0, "frag_owner_pic_05"));
    EXPECT_TRUE(reinforceStageShows(info->getLayout(), "Tex_mmr_eqp_box", 0, "mmr_e_box_01"));
    // Hiding the right-hand group hides what hangs under it.
    info->showFragment(-1);
    const vxgl::scl::CPaneBase* name = info->getLayout()->findPane("Txt_mmr_dtl_frg_name");
    ASSERT_NE(name, nullptr);
    // The name pane sits below the hidden group, so the question has to take its parents into
    // account and not only the pane itself.
    EXPECT_FALSE(name->isVisibleInTree());
}
