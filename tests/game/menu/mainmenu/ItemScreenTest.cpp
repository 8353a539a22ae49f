// The item screen over the demo set's item screen layouts and tab strip, the demo party and a
// small item table: the list by tabs with its rows, detail, arrows and cursor animations, the
// shoulder-button tabs, leaving, and item use through the target window (ranges, refusals, the
// last piece, the list after a use); the usefulness rules as a table; and an area raise used
// again and again under a fixed random sequence, which must apply exactly what it was judged by.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../../../vxgl/screenlayout/LayoutDeviceTestSupport.h"
#include "../../core/SmallModeTestSupport.h"
#include "DemoDataTables.h"
#include "DemoTableNames.h"
#include "DemoTables.h"
#include "MenuDataTables.h"
#include "PackArchiveTestSupport.h"
#include "TableFiles.h"
#include "ambrix/file/PathAlias.h"
#include "ambrix/input/Input.h"
#include "ambrix/language/LanguageSetting.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutList.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "core/gamemode/GameModeCreateData.h"
#include "core/gamemode/GameModeManager.h"
#include "data/files/DataFileSystem.h"
#include "data/items/ItemStatusData.h"
#include "data/items/ItemTagTable.h"
#include "data/screens/LayoutList.h"
#include "data/text/PadConStrID.h"
#include "data/battle/PartyData.h"
#include "data/tags/TagForwarders.h"
#include "menu/mainmenu/MainMenu.h"
#include "menu/mainmenu/MainMenuItemTabs.h"
#include "menu/mainmenu/MainMenuRunLog.h"
#include "menu/mainmenu/MainMenuItemUse.h"
#include "menu/mainmenu/MainMenuItemWindows.h"
#include "menu/mainmenu/MainMenuLayoutNames.h"
#include "menu/mainmenu/MainMenuStateItem.h"
#include "menu/mainmenu/MainMenuStateManager.h"
#include "menu/mainmenu/MainMenuWindowRegistry.h"
#include "save/party/PartyMember.h"
#include "save/sections/UserDataItem.h"
#include "save/party/UserDataParty.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"

using namespace modetest;

namespace item_screen_test {

constexpr float kItemDt = 1.0f / 60.0f;
using Items = std::vector<int32_t>;

// The small item table: kinds by id % 5 (0 material, 1 heal, 2 field, 3 accessory, 4 important).
// Healing items by their effect: 1 heals HP (single target), 6 heals HP (centre range), 11 heals
// MP for all, 16 raises the area bonus of figure 0 by 1..60, 21 raises permanent parameter 42 by
// 1..40 (all), 26 has no action; 31 to 66 heal HP (single).
constexpr int32_t kMaterial = 0, kHealHp = 1, kHealHpCentre = 6, kHealMpAll = 11, kAreaRaise = 16,
                  kEternalAll = 21, kNoAction = 26;
constexpr int32_t kItemRows = 70;

std::string paneTextOf(const vxgl::scl::CPaneBase* pane) {
    std::string out;
    for (const char16_t* text = pane != nullptr ? pane->getText() : nullptr; text != nullptr && *text != 0; ++text)
        out.push_back(char(*text));
    return out;
}

class ItemScreenTest : public SmallModeTest {
protected:
    void SetUp() override {
        SmallModeTest::SetUp();
        startInput();
        installMainMenuMode(true);
        clearMenuSeenFlag();
        // Lists need the layout library's system, which drawing on a device sets up.
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        m_device = vxgl::createGraphicsDevice(nullptr, &m_gpuAllocator);
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        m_folder = packtest::makeTempFolder();
        ASSERT_TRUE(ambrix::createPathAliasTable());
        ambrix::registerPathAlias(packtest::drivePath(m_folder).c_str(), ambrix::kAliasRoot);
        installDataFileSystemAccess(ambrix::kLanguageEnglish);
        ambrix::AXLayoutSystem* layouts = ambrix::AXLayoutSystem::getInstance();
        layouts->initialize(nullptr, "ROOT:/layout/", ambrix::AXLayoutSystem::kCommonSheetName,
                            ambrix::AXLayoutSystem::kFontSetName);
        ASSERT_TRUE(layouts->setupDrawing(m_device, nullptr));
        ItemTagTable::install();
        for (const auto& [name, description] : demodata::itemScreenLayoutDescriptions())
            layoutfile::cacheLayoutDescription(name.c_str(), description);
        for (const auto& [name, description] : demodata::supportEquipLayoutDescriptions())
            if (name == ItemListTab::kLayout)
                layoutfile::cacheLayoutDescription(name.c_str(), description);
        writeTables();
        UserDataItem::reset();
        UserDataParty::reset();
        for (int32_t slot = 0; slot < 3; ++slot)
            UserDataParty::joinSquad(slot);
        MainMenuRunLog::reset();
    }
    void TearDown() override {
        closeMenu();
        installMainMenuMode(false);
        clearMenuSeenFlag();
        ItemStatusData::releaseInstance();
        PartyData::releaseInstance();
        LayoutList::releaseInstance();
        mainmenu::forgetMissingNames();
        UserDataItem::reset();
        UserDataParty::reset();
        setItemTagLookups({});
        uninstallDataFileSystemAccess();
        ambrix::destroyPathAliasTable();
        SmallModeTest::TearDown();
        if (m_device != nullptr)
            m_device->release();
        platform::gpu::resetDisplayControls();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    void writeTables() {
        FolderTableSink sink(m_folder, {"Saves_EN"});
        ASSERT_TRUE(writeDemoPartyTables(sink));
        ASSERT_TRUE(PartyData::getInstance()->loadAll());
        const auto kind = [](int32_t k) { return demoTagName(TagGroup::ItemKind, k); };
        const auto effect = [](int32_t e) { return demoTagName(TagGroup::ItemEff, e); };
        std::vector<ItemTableRow> items(kItemRows);
        std::vector<ItemStatusTableRow> status(kItemRows);
        for (int32_t id = 0; id < kItemRows; ++id) {
            items[size_t(id)].kind = kind(id % 5);
            items[size_t(id)].range = "RANGE_SINGLE";
            if (id % 5 == 1 && id != kNoAction)
                status[size_t(id)].effects[0] = effect(0);
        }
        items[kHealHpCentre].range = "RANGE_CENTER_RANGE";
        items[kHealMpAll].range = "RANGE_ALL";
        items[kEternalAll].range = "RANGE_ALL";
        status[kHealMpAll].effects[0] = effect(1);
        status[kAreaRaise].effects[0] = effect(2);
        status[kEternalAll].effects[0] = effect(3);
        std::vector<ItemEffectTableRow> effects(4);
        effects[0].acts = {"ACT_HEAL_HP", ""};
        effects[0].values = {"10", "20", "0", "0", "", "", "", ""};
        effects[1].acts = {"ACT_HEAL_MP", ""};
        effects[1].values = {"10", "20", "0", "0", "", "", "", ""};
        effects[2].acts = {"ACT_PLUS_PARM_AREA", ""};
        effects[2].values = {"42", "42", "1", "60", "", "", "", ""};
        effects[3].acts = {"ACT_PLUS_PARM_ETERNAL", ""};
        effects[3].values = {"42", "42", "1", "40", "", "", "", ""};
        std::vector<ItemPotentialTableRow> potentials(2);
        ASSERT_TRUE(sink.addTable(kItemDataPath, itemTableXml(items).text(), true));
        ASSERT_TRUE(sink.addTable(kItemStatusPath, itemStatusTableXml(status).text(), true));
        ASSERT_TRUE(sink.addTable(kItemEffectPath, itemEffectTableXml(effects).text(), true));
        ASSERT_TRUE(sink.addTable(kItemPotentialPath, itemPotentialTableXml(potentials).text(), true));
        ASSERT_TRUE(ItemStatusData::getInstance()->loadAll());
    }

    // The menu on a page other than the top menu, with the item screen pushed and its opening
    // played.
    MainMenuStateItem* openScreen() {
        closeMenu();
        m_menu = new MainMenu(manager, nullptr, 3);
        m_menu->start();
        m_menu->setPictureLayerActive(false);
        m_menu->getStateManager()->changeState(MainMenuStateManager::kStateItem);
        auto* state = dynamic_cast<MainMenuStateItem*>(m_menu->getStateManager()->getTop());
        settle(state);
        return state;
    }
    void closeMenu() {
        delete m_menu;
        m_menu = nullptr;
    }
    // The menu's passes without drawing: the screens are checked by their panes and animations.
    void steps(int n) {
        for (int i = 0; i < n; ++i) {
            SoundUtil::getSePlayer()->update(kItemDt);
            m_menu->animate(kItemDt);
            m_menu->update(kItemDt);
        }
    }
    void press(const char* key) {
        holdKeys({key});
        steps(1);
        holdKeys({});
        steps(1);
    }
    // Frames until no window of the screen animates in or out.
    void settle(MainMenuStateItem* state) {
        for (int i = 0; i < 60 && state != nullptr; ++i) {
            steps(1);
            const bool busy = (state->getInfoWindow() != nullptr && state->getInfoWindow()->isBusy()) ||
                              (state->getTargetWindow() != nullptr && state->getTargetWindow()->isBusy());
            if (!busy)
                break;
        }
        steps(1);
    }
    static void hold(const Items& items, int32_t count = 1) {
        for (int32_t item : items)
            UserDataItem::setCount(item, count);
    }
    static PartyMember& member(int32_t slot) { return *UserDataParty::getMember(slot); }
    // Raises max HP and MP above their base and puts the member at hp and mp.
    static void wound(int32_t slot, int32_t hp, int32_t mp) {
        member(slot).setParam(0, hp);
        member(slot).setParam(1, mp);
    }
    ambrix::AXLayout* menuLayout(MainMenuStateItem* state) const { return state->getInfoWindow()->getLayout(); }
    // A target panel is highlighted when its second status set is shown.
    bool highlighted(MainMenuStateItem* state, int32_t number) const {
        const std::string name = "Root_status_pc0" + std::to_string(number) + "_1";
        const vxgl::scl::CPaneBase* pane = menuLayout(state)->findPane(name.c_str());
        return pane != nullptr && pane->isVisible();
    }

    std::filesystem::path m_folder;
    MainMenu* m_menu = nullptr;
    dx11test::CountingAllocator m_gpuAllocator;
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
};


TEST_F(ItemScreenTest, TheListShowsTheTabsRowsDetailAndArrowsAndLeavingActivatesThePictures) {
    hold({kMaterial, 2, 3, 4});
    for (int32_t id = 1; id < 60; id += 5)
        UserDataItem::setCount(id, 3);
    UserDataItem::setCount(kMaterial, 12);
    MainMenuStateItem* state = openScreen();
    ASSERT_NE(state, nullptr);
    MainMenuWinItemList& list = *state->getListWindow();
    ambrix::AXLayout* layout = menuLayout(state);
    EXPECT_EQ(MainMenuRunLog::screen(MainMenuRunLog::kScreenItems).figure, 16);
    EXPECT_EQ(list.getItems().size(), 16u);
    EXPECT_EQ(list.getSelectedItem(), kMaterial);

    // The material's detail: its count and the material colour; decide does nothing for it and
    // the decide button shows no caption.
    EXPECT_TRUE(layout->findPane("Root_item_detail")->isVisible());
    EXPECT_EQ(paneTextOf(layout->findPane("Num_itemstock")), "12");
    EXPECT_FALSE(layout->findPane("Swt_col_itm_ctg_01")->isVisible());
    EXPECT_TRUE(layout->findPane("Swt_col_itm_ctg_02")->isVisible());
    EXPECT_FALSE(layout->findPane("Swt_col_itm_ctg_03")->isVisible());
    press("ENTER");
    EXPECT_EQ(state->getMode(), MainMenuStateItem::kModeList);
    const char* caption = ambrix::getButtonCaption(1);
    EXPECT_TRUE(caption == nullptr || *caption == 0) << caption;

    // Rows show the visible items, both copies of each pane.
    ambrix::AXLayout* row1 = list.getRows()->getItemLayout(1);
    ASSERT_NE(row1, nullptr);
    EXPECT_EQ(paneTextOf(row1->findPane("Num_itemstock0")), "3") << "row 1 shows item 1";
    EXPECT_EQ(paneTextOf(row1->findPane("Num_itemstock1")), "3");
    EXPECT_FALSE(layout->findPane("itm_icn_arw_up")->isVisible());
    EXPECT_TRUE(layout->findPane("itm_icn_arw_down")->isVisible()) << "16 items, 9 rows";

    // No tab's "on" animation before the first change; R1 moves on and plays it.
    ItemListTab& tabs = *list.getTabs();
    for (const char* on : {"Tag_tab_crt_all_on", "Tag_tab_crt_use_on", "Tag_tab_crt_mat_on", "Tag_tab_crt_oth_on"})
        EXPECT_FALSE(tabs.getLayout()->findAnimator(on)->isPlaying()) << on;
    press("E");
    EXPECT_EQ(tabs.getCurrent(), itemmenu::kTabUse);
    EXPECT_TRUE(tabs.getLayout()->findAnimator("Tag_tab_crt_use_on")->isPlaying());
    EXPECT_EQ(list.getItems().size(), 12u);
    EXPECT_EQ(list.getSelectedItem(), kHealHp);
    EXPECT_TRUE(layout->findPane("Swt_col_itm_ctg_01")->isVisible()) << "the healing colour";
    press("Q");
    press("Q");
    EXPECT_EQ(tabs.getCurrent(), itemmenu::kTabOther) << "a fresh press on the first tab wraps to the last";
    EXPECT_EQ(list.getItems(), (Items{2, 3, 4})) << "the field item, then the accessory, then the important item";

    // Leaving: cancel pops the screen and makes the pictures active again.
    press("ESC");
    EXPECT_TRUE(state->isCancelled());
    EXPECT_TRUE(m_menu->isPictureLayerActive());
    steps(30);
    EXPECT_EQ(MainMenuRunLog::screen(MainMenuRunLog::kScreenItems).closed, 1);
    EXPECT_FALSE(m_menu->getWindowRegistry()->hasWindow(MainMenuWindowRegistry::kSlotItemInfo))
        << "the windows go after their closing animations";
}

// The playthrough's way through the items (one member): the use tab, the target panel, a refused
// use, back to the list and out. The detail must not outlive the list on the screen, and every
// window of the screen must go once its closing has played.
TEST_F(ItemScreenTest, LeavingAfterTheTargetPanelWasOpenedTakesEveryWindowAway) {
    UserDataParty::reset();
    UserDataParty::joinSquad(0);
    hold({kHealHpCentre}, 3);
    MainMenuStateItem* state = openScreen();
    ASSERT_NE(state, nullptr);
    press("E");
    press("ENTER");
    settle(state);
    ASSERT_EQ(state->getMode(), MainMenuStateItem::kModeTarget);
    press("ENTER");
    steps(2);
    EXPECT_EQ(MainMenuRunLog::screen(MainMenuRunLog::kScreenItems).refusals, 1) << "everyone is full";
    press("ESC");
    settle(state);
    ASSERT_EQ(state->getMode(), MainMenuStateItem::kModeList);
    // The detail goes with the list as the page closes, while its window waits for the end of
    // its out animation.
    const vxgl::scl::CPaneBase* detail = menuLayout(state)->findPane("Txt_det_itemname");
    const auto shown = [](const vxgl::scl::CPaneBase* pane) {
        for (; pane != nullptr; pane = pane->getParent())
            if (!pane->isVisible())
                return false;
        return true;
    };
    ASSERT_TRUE(shown(detail));
    press("ESC");
    steps(1);
    const MainMenuWindowRegistry& windows = *m_menu->getWindowRegistry();
    ASSERT_TRUE(windows.hasWindow(MainMenuWindowRegistry::kSlotItemInfo));
    EXPECT_FALSE(windows.hasWindow(MainMenuWindowRegistry::kSlotItemList)) << "the list goes at once";
    EXPECT_FALSE(shown(detail)) << "the detail stays drawn without its list";
    steps(40);
    for (int32_t slot : {MainMenuWindowRegistry::kSlotItemInfo, MainMenuWindowRegistry::kSlotItemList,
                         MainMenuWindowRegistry::kSlotItemTarget})
        EXPECT_FALSE(windows.hasWindow(slot)) << "slot " << slot;
}

// A member's panel reads as the other party panels do: name plate, "Lv", "HP" and "MP" with their
// slashes; a member out of the squad shows none of them.
TEST_F(ItemScreenTest, TheMembersPanelsCarryTheirCaptionsOnlyForSquadMembers) {
    UserDataParty::reset();
    UserDataParty::joinSquad(0);
    hold({kHealHpCentre}, 3);
    MainMenuStateItem* state = openScreen();
    ASSERT_NE(state, nullptr);
    press("E");
    press("ENTER");
    settle(state);
    ASSERT_EQ(state->getMode(), MainMenuStateItem::kModeTarget);
    const ambrix::AXLayout* layout = menuLayout(state);
    struct Caption {
        const char* format;
        const char* text; // null: the name plate, a picture
    };
    const Caption captions[] = {{"Txt_itm_tgt_lv_%02d", "Lv"},        {"Txt_itm_tgt_hp_%02d", "HP"},
                                {"Txt_itm_tgt_hp_slash_%02d", "/"},   {"Txt_itm_tgt_mp_%02d", "MP"},
                                {"Txt_itm_tgt_mp_slash_%02d", "/"},   {"Tex_itm_tgt_name_%02d", nullptr}};
    for (int32_t number = 0; number < 3; ++number)
        for (const Caption& caption : captions) {
            char name[40];
            std::snprintf(name, sizeof name, caption.format, number);
            const vxgl::scl::CPaneBase* pane = layout->findPane(name);
            ASSERT_NE(pane, nullptr) << name;
            EXPECT_EQ(pane->isVisibleInTree(), number == 0) << name;
            if (caption.text != nullptr)
                EXPECT_EQ(paneTextOf(pane), caption.text) << name;
        }
}

TEST_F(ItemScreenTest, TheCursorRowsAnimateAndAJumpOfAPageEndsTheOldRowAtOnce) {
    for (int32_t id = 1; id < 51; id += 5)
        UserDataItem::setCount(id, 2);  // ten healing items
    MainMenuStateItem* state = openScreen();
    ASSERT_NE(state, nullptr);
    MainMenuWinItemList& list = *state->getListWindow();
    ASSERT_EQ(list.getItems().size(), 10u);
    vxgl::scl::CAnimatorBase* out0 = list.getRowAnimator(MainMenuWinItemList::kCursorOut, list.getCursorRow());
    ASSERT_NE(out0, nullptr);
    press("DOWN_ARROW");
    EXPECT_EQ(list.getCursorItem(), 1);
    EXPECT_TRUE(out0->isPlaying()) << "a move of one row plays the old row's fade";
    EXPECT_LT(out0->getCurrentFrame(), out0->getEndFrame());
    EXPECT_TRUE(list.getRowAnimator(MainMenuWinItemList::kCursorIn, list.getCursorRow())->isPlaying());
    steps(30);
    EXPECT_TRUE(list.isLoopStarted());

    // Down to the last item (9), then up past the top wraps nothing: UP from 0 wraps to 9.
    holdKeys({"UP_ARROW"});
    steps(1);
    holdKeys({});
    steps(1);
    holdKeys({"UP_ARROW"});
    steps(1);
    holdKeys({});
    steps(1);
    EXPECT_EQ(list.getCursorItem(), 9) << "a fresh press on the first row wraps to the last";
    const int32_t row9 = list.getCursorRow();
    press("DOWN_ARROW");
    EXPECT_EQ(list.getCursorItem(), 0);
    vxgl::scl::CAnimatorBase* out9 = list.getRowAnimator(MainMenuWinItemList::kCursorOut, row9);
    ASSERT_NE(out9, nullptr);
    EXPECT_FLOAT_EQ(out9->getCurrentFrame(), out9->getEndFrame()) << "a jump of nine ends the old row's fade at once";
}

TEST_F(ItemScreenTest, UsingItemsAppliesByRangeConsumesOnePieceAndTheLastPieceReturnsToTheList) {
    for (int32_t slot = 0; slot < 3; ++slot)
        wound(slot, 1, 0);
    hold({kHealMpAll}, 2);
    hold({kHealHp, kHealHpCentre});
    MainMenuStateItem* state = openScreen();
    ASSERT_NE(state, nullptr);
    MainMenuWinItemList& list = *state->getListWindow();
    MainMenuWinItemTarget& target = *state->getTargetWindow();
    EXPECT_EQ(target.getMembers().size(), 3u);

    // The MP heal for all: every panel highlighted, one piece consumed, everyone refilled.
    press("DOWN_ARROW");
    press("DOWN_ARROW");
    ASSERT_EQ(list.getSelectedItem(), kHealMpAll);
    press("ENTER");
    settle(state);
    ASSERT_EQ(state->getMode(), MainMenuStateItem::kModeTarget);
    EXPECT_TRUE(target.isAllTargets());
    EXPECT_FALSE(target.getPad()->hasOption(ambrix::AXPadController::kOptionVertical));
    for (int32_t n = 0; n < 3; ++n)
        EXPECT_TRUE(highlighted(state, n)) << n;
    press("ENTER");
    steps(2);
    EXPECT_EQ(UserDataItem::getCount(kHealMpAll), 1);
    for (int32_t slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(member(slot).getParam(0), member(slot).getParam(PartyMember::kDerivedOffset)) << slot;
        EXPECT_EQ(member(slot).getParam(1), member(slot).getParam(PartyMember::kDerivedOffset + 1)) << slot;
    }
    EXPECT_EQ(state->getMode(), MainMenuStateItem::kModeTarget) << "a piece is left";
    EXPECT_TRUE(target.isOpen());
    // Everyone is full now: decide is refused and nothing is consumed.
    press("ENTER");
    steps(2);
    EXPECT_EQ(UserDataItem::getCount(kHealMpAll), 1);
    EXPECT_EQ(state->getMode(), MainMenuStateItem::kModeTarget);
    press("ESC");
    settle(state);
    EXPECT_EQ(state->getMode(), MainMenuStateItem::kModeList);

    // The centre-range heal on a full member 0 is accepted because member 1 would profit, and is
    // applied to member 0 only; it was the last piece, so the list comes back without it.
    wound(1, 1, 0);
    press("UP_ARROW");
    ASSERT_EQ(list.getSelectedItem(), kHealHpCentre);
    press("ENTER");
    settle(state);
    EXPECT_FALSE(target.isAllTargets());
    EXPECT_TRUE(highlighted(state, 0));
    EXPECT_FALSE(highlighted(state, 1));
    press("ENTER");
    steps(2);
    EXPECT_EQ(UserDataItem::getCount(kHealHpCentre), 0);
    EXPECT_EQ(member(1).getParam(0), 1) << "only the picked member was healed";
    EXPECT_FALSE(target.isOpen());
    settle(state);
    EXPECT_EQ(state->getMode(), MainMenuStateItem::kModeList);
    EXPECT_EQ(list.getItems(), (Items{kHealHp, kHealMpAll}));

    // A single-target heal on a full member is refused; on the wounded one it is used.
    press("UP_ARROW");
    ASSERT_EQ(list.getSelectedItem(), kHealHp);
    press("ENTER");
    settle(state);
    press("ENTER");
    steps(2);
    EXPECT_EQ(UserDataItem::getCount(kHealHp), 1) << "member 0 is full";
    press("DOWN_ARROW");
    press("ENTER");
    steps(2);
    EXPECT_EQ(UserDataItem::getCount(kHealHp), 0);
    EXPECT_EQ(member(1).getParam(0), member(1).getParam(PartyMember::kDerivedOffset));
    // The run names the pieces used, refused decides not counted.
    EXPECT_EQ(MainMenuRunLog::screen(MainMenuRunLog::kScreenItems).uses, 3);
    EXPECT_EQ(MainMenuRunLog::screen(MainMenuRunLog::kScreenItems).refusals, 2);
    EXPECT_NE(MainMenuRunLog::describeScreens().find("items (3 held, 3 used, 2 refused)"), std::string::npos)
        << MainMenuRunLog::describeScreens();
}

TEST_F(ItemScreenTest, AfterAUseTheListKeepsItsFirstRowUnlessNineItemsAreLeft) {
    struct Case {
        int32_t held;  // healing items held before the use, the last of them a single piece
        int32_t topAfter;
    };
    for (const Case& c : {Case{10, 0}, Case{13, 3}}) {
        SCOPED_TRACE(c.held);
        UserDataItem::reset();
        for (int32_t i = 0; i < c.held; ++i)
            UserDataItem::setCount(1 + 5 * i, i == c.held - 1 ? 1 : 2);
        wound(0, 1, 0);
        MainMenuStateItem* state = openScreen();
        ASSERT_NE(state, nullptr);
        MainMenuWinItemList& list = *state->getListWindow();
        press("UP_ARROW");  // wraps to the last item
        ASSERT_EQ(list.getCursorItem(), c.held - 1);
        press("ENTER");
        settle(state);
        press("ENTER");
        steps(2);
        settle(state);
        EXPECT_EQ(int32_t(list.getItems().size()), c.held - 1);
        EXPECT_EQ(list.getPad()->getScrollTop(), c.topAfter);
        EXPECT_EQ(list.getCursorItem(), c.held - 2) << "the cursor is kept inside the list";
        press("ESC");
        steps(30);
    }
}

TEST_F(ItemScreenTest, UsefulnessFollowsTheActAndTheMembersState) {
    using itemmenu::DrawnAction;
    struct Case {
        const char* what;
        DrawnAction action;
        int32_t hp, mp;     // -1: full
        int32_t tempUp;     // the member's bonus of figure 0
        bool useful;
    };
    const Case cases[] = {
        {"HP heal, wounded", {itemmenu::kActHealHp, 10, 0}, 1, -1, 0, true},
        {"HP heal, full", {itemmenu::kActHealHp, 10, 0}, -1, 0, 0, false},
        {"HP compare heal, wounded", {itemmenu::kActHealHpCompare, 0, 0}, 1, -1, 0, true},
        {"HP inverse heal, full", {itemmenu::kActHealHpInverse, 0, 0}, -1, -1, 0, false},
        {"MP heal, MP short", {itemmenu::kActHealMp, 0, 0}, -1, 0, 0, true},
        {"MP heal, full", {itemmenu::kActHealMp, 0, 0}, -1, -1, 0, false},
        {"permanent raise", {itemmenu::kActPlusParamEternal, 99, 1}, -1, -1, 0, true},
        {"growth reset", {itemmenu::kActGrowthReset, 0, 0}, -1, -1, 0, true},
        {"area raise above the bonus", {itemmenu::kActPlusParamArea, 42, 31}, -1, -1, 30, true},
        {"area raise equal to the bonus", {itemmenu::kActPlusParamArea, 42, 30}, -1, -1, 30, false},
        {"area raise outside 42..47", {itemmenu::kActPlusParamArea, 48, 90}, -1, -1, 0, false},
        {"another act", {23, 0, 0}, 1, 0, 0, false},
        {"no act", {-1, 0, 0}, 1, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PartyMember& m = member(0);
        m.restoreHpMp();
        if (c.hp >= 0)
            m.setParam(0, c.hp);
        if (c.mp >= 0)
            m.setParam(1, c.mp);
        UserDataParty::setTempUpParam(0, 0, c.tempUp);
        ASSERT_GT(m.getParam(PartyMember::kDerivedOffset + 1), 0) << "the demo party has MP";
        EXPECT_EQ(itemmenu::isUsefulFor({c.action}, &m), c.useful);
    }
    EXPECT_FALSE(itemmenu::isUsefulFor({{itemmenu::kActGrowthReset, 0, 0}}, nullptr));
    EXPECT_FALSE(itemmenu::isUsefulFor({}, &member(0))) << "an item without actions";
}

TEST_F(ItemScreenTest, ApplyingRaisesAndThenFillsHpAndMpWhateverTheActs) {
    PartyMember& m = member(1);
    m.setParam(0, 1);
    m.setParam(1, 0);
    std::vector<std::pair<int32_t, int32_t>> effects;
    const auto record = [&effects](int32_t group, int32_t number) { effects.push_back({group, number}); };
    const int32_t permanent = m.getParam(42);
    itemmenu::applyItemActions({{itemmenu::kActPlusParamEternal, 42, 5},
                                {itemmenu::kActPlusParamArea, 43, 25},
                                {itemmenu::kActPlusParamEternal, 50, 5}},
                               m, record);
    EXPECT_EQ(m.getParam(42), permanent + 5);
    EXPECT_EQ(UserDataParty::getTempUpParam(1, 1), 25);
    EXPECT_EQ(m.getParam(0), m.getParam(PartyMember::kDerivedOffset));
    EXPECT_EQ(m.getParam(1), m.getParam(PartyMember::kDerivedOffset + 1));
    EXPECT_EQ(effects, (std::vector<std::pair<int32_t, int32_t>>{
                           {itemmenu::kEffectEternal, 1}, {itemmenu::kEffectArea, 1}, {itemmenu::kEffectEternal, 1}}))
        << "a raise outside 42..47 still plays its effect";
}

// Each target draws its own values: a permanent raise for everyone gives each member an amount of
// its own.
TEST_F(ItemScreenTest, APermanentRaiseForAllDrawsItsAmountForEachMember) {
    UserDataItem::setCount(kEternalAll, 99);
    MainMenuStateItem* state = openScreen();
    ASSERT_NE(state, nullptr);
    while (state->getListWindow()->getSelectedItem() != kEternalAll)
        press("DOWN_ARROW");
    press("ENTER");
    settle(state);
    ASSERT_EQ(state->getMode(), MainMenuStateItem::kModeTarget);
    std::srand(11);
    bool differed = false;
    for (int32_t use = 0; use < 5; ++use) {
        std::vector<int32_t> before;
        for (int32_t slot = 0; slot < 3; ++slot)
            before.push_back(member(slot).getParam(42));
        press("ENTER");
        steps(1);
        ASSERT_EQ(UserDataItem::getCount(kEternalAll), 98 - use);
        std::vector<int32_t> raised;
        for (int32_t slot = 0; slot < 3; ++slot) {
            raised.push_back(member(slot).getParam(42) - before[size_t(slot)]);
            EXPECT_GE(raised.back(), 1) << use << " " << slot;
            EXPECT_LE(raised.back(), 40) << use << " " << slot;
        }
        differed = differed || raised[0] != raised[1] || raised[1] != raised[2];
    }
    EXPECT_TRUE(differed) << "one draw was given to every member";
}

TEST_F(ItemScreenTest, AnAreaRaiseIsAppliedWithTheValueItWasJudgedBy) {
    UserDataItem::setCount(kAreaRaise, 99);
    UserDataParty::setTempUpParam(0, 0, 30);
    std::srand(7);
    MainMenuStateItem* state = openScreen();
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(state->getListWindow()->getSelectedItem(), kAreaRaise);
    press("ENTER");
    settle(state);
    ASSERT_EQ(state->getMode(), MainMenuStateItem::kModeTarget);
    int32_t accepted = 0, refused = 0;
    for (int32_t i = 0; i < 60; ++i) {
        // Keep the bonus low enough for some draws to pass and some to fail.
        UserDataParty::setTempUpParam(0, 0, 30);
        const int32_t before = UserDataItem::getCount(kAreaRaise);
        press("ENTER");
        steps(1);
        if (UserDataItem::getCount(kAreaRaise) < before) {
            ++accepted;
            EXPECT_GT(UserDataParty::getTempUpParam(0, 0), 30) << "use " << i << " lowered the bonus";
        } else {
            ++refused;
            EXPECT_EQ(UserDataParty::getTempUpParam(0, 0), 30);
        }
        ASSERT_EQ(state->getMode(), MainMenuStateItem::kModeTarget);
    }
    EXPECT_GT(accepted, 0);
    EXPECT_GT(refused, 0);
}

} // namespace item_screen_test
