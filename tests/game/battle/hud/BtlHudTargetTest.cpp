// The target parts of the third menu, the menus' background effect and the support members'
// buttons and lists.
#include <gtest/gtest.h>

#include "LayoutDrawingSupport.h"
#include "LayoutFromDescription.h"
#include "BattleHudFixtures.h"
#include "BattleTestSupport.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutList.h"
#include "battle/model/BtlCmdSelect.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/model/BtlStatusList.h"
#include "battle/model/BtlSupportChara.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/presentation/hud/BtlHudBgEff.h"
#include "battle/presentation/hud/BtlHudInfo.h"
#include "battle/presentation/hud/BtlHudSupportChara.h"
#include "battle/presentation/hud/BtlHudTargetMonster.h"
#include "battle/presentation/hud/BtlHudTargetParty.h"
#include "data/battle/PartyData.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"

namespace {

using btlhudtest::two;

// Describes by hand the layouts that the target, background, support and information parts look
// up, and adds each under its layout number. It has to run before the HUD's load(). Pane and tag
// names must match what the parts search for, and row numbers are written with two digits.
void addTargetLayouts() {
    layoutfile::LayoutDescription menu;
    menu.panes.push_back({"Root_3rd_menu", 0, false});
    // Eight rows, 00 to 07; a candidate after the eighth has no panes to be shown in.
    for (int r = 0; r < 8; ++r) {
        menu.panes.push_back({"Null_target_data_" + two(r), 0, false});
        // The cursors are pictures, whose alpha the cursor animations move.
        for (const char* pane : {"3rd_cursor_", "3rd_cursor_sub_"})
            menu.panes.push_back({pane + two(r), 1, false});
        menu.panes.push_back({"Txt_target_name_" + two(r), 2, false});
        menu.panes.push_back({"Num_target_hp_" + two(r), 2, false});
        // Authored 300 wide and 8 high. The gauge test takes its widths from this: half the HP
        // must give 150.
        menu.panes.push_back({"Gg_target_hp_" + two(r), 1, false, 300, 8, 0x01});
        for (int j = 0; j < 4; ++j)
            menu.panes.push_back({"Tex_bdbf_" + two(r) + "_" + two(j), 1, false});
    }
    for (const char* tag : {"Tag_3rd_menu_in", "Tag_3rd_menu_enter", "Tag_3rd_menu_cancel_out"})
        menu.animationTags.push_back({tag, 0, 10, {}});
    // The cursor animations drive every row's cursor (the cursor's alpha rises over frames 0-10
    // and falls over 10-20); each row's groups hold its own cursor and sub-cursor.
    std::vector<std::string> cursors;
    std::vector<std::string> subCursors;
    for (int r = 0; r < 8; ++r) {
        cursors.push_back("3rd_cursor_" + two(r));
        subCursors.push_back("3rd_cursor_sub_" + two(r));
        // Each group holds a single pane, so an animation shared by all rows can be played for one
        // row alone.
        menu.groups.push_back({"Grp_target_data_on_" + two(r), {cursors.back()}});
        menu.groups.push_back({"Grp_target_data_sub_" + two(r), {subCursors.back()}});
        // One curve serves both tags: the in tag stops on the key at frame 10, which the tests
        // read as alpha 255, and the out tag runs from there to 0 at frame 20.
        menu.curves.push_back({cursors.back(), layoutfile::kCurveAlpha, 0, {{0.0f, 0.0f}, {10.0f, 1.0f}, {20.0f, 0.0f}}});
    }
    menu.animationTags.push_back({"Tag_3rd_cursor_in", 0, 10, cursors});
    menu.animationTags.push_back({"Tag_3rd_cursor_out", 10, 20, cursors});
    // The sub-cursors have no alpha curve, so the tests judge them by visibility and not by alpha.
    menu.animationTags.push_back({"Tag_3rd_menu_sub_in", 0, 10, subCursors});
    btlhudtest::addLayout(BtlHudTargetMonster::kLayout, menu);
    layoutfile::LayoutDescription basic;
    basic.panes.push_back({"Root_basic", 0, false});
    for (const char* tag : {"Tag_pc_status_3rd_in", "Tag_pc_status_3rd_out"})
        basic.animationTags.push_back({tag, 0, 10, {}});
    // Three party positions with an in and an out tag each, such as Tag_pc_status_sel_pc00_in.
    for (int p = 0; p < 3; ++p)
        for (const char* step : {"_in", "_out"})
            basic.animationTags.push_back({"Tag_pc_status_sel_pc" + two(p) + step, 0, 10, {}});
    btlhudtest::addLayout(BtlHudMgr::kBasicLayout, basic);
    layoutfile::LayoutDescription bg;
    bg.panes.push_back({"Root_btl_bg_eff", 0, false});
    for (const char* tag : {"Tag_btl_bg_in", "Tag_btl_bg_1st_to_2nd", "Tag_btl_bg_2nd_to_3rd",
                            "Tag_btl_bg_2nd_to_3rd_pc", "Tag_btl_bg_3rd_out"})
        bg.animationTags.push_back({tag, 0, 10, {}});
    btlhudtest::addLayout(0, bg);
    layoutfile::LayoutDescription support;
    support.panes.push_back({"Root_btl_support", 0, false});
    // The button number is also the support member's index and the number given to pressButton().
    for (int i = 0; i < 4; ++i) {
        support.panes.push_back({"crtl_btn_" + two(i), 0, false});
        support.panes.push_back({"Tex_sup_icon_" + two(i), 1, false});
        support.animationTags.push_back({"Tag_btn_" + two(i) + "_on", 0, 10, {}});
    }
    support.animationTags.push_back({"Tag_btl_support_in", 0, 10, {}});
    support.animationTags.push_back({"Tag_btl_support_out", 0, 10, {}});
    btlhudtest::addLayout(BtlHudSupportChara::kLayout, support);
    // The information panel: one frame per party position over rows of one support member each.
    for (int p = 0; p < BtlHudInfo::kPositions; ++p) {
        layoutfile::LayoutDescription frame;
        // As wide as a row and 3 * 64 = 192 high, room for three rows of the 64-high row layout
        // below.
        frame.panes.push_back({"Root_btl_info_VL_" + two(p), 0, false, 320, 3 * 64, 0});
        // Each position has a frame of its own, numbered from 11 upwards, while the row layout is
        // added once for all of them.
        btlhudtest::addLayout(11 + p, frame);
    }
    layoutfile::LayoutDescription row;
    row.panes.push_back({"Root_btl_info_SL", 0, false, 320, 64, 0});
    for (const char* pane : {"Num_hp_max_sup", "Num_hp_sup", "Num_mp_max_sup", "Num_mp_sup"})
        row.panes.push_back({pane, 2, false});
    for (const char* pane : {"Gg_sup_gg_hp", "Gg_sup_gg_mp"})
        row.panes.push_back({pane, 1, false});
    btlhudtest::addLayout(BtlHudInfo::kItemLayout, row);
}

// Fixture for the parts that need no list view: it loads the HUD without the layout system's
// drawing, which BtlHudInfoTest has to set up. The tests drive a part through the command
// selection and read the result from the layouts.
class BtlHudTargetTest : public btltest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        addTargetLayouts();
        makeBattle();
        battle->getHudMgr()->load();
        hud = battle->getHudMgr();
        menu = hud->getLayout(BtlHudTargetMonster::kLayout);
        ASSERT_NE(menu, nullptr);
    }
    void TearDown() override {
        BattleTest::TearDown();
        // Destroyed last, after the base class has taken down what was built on it.
        ambrix::AXLayoutSystem::destroyInstance();
    }
    // False means hidden or not in the layout at all, so a true result also proves that the pane
    // exists.
    bool shown(const ambrix::AXLayout* layout, const std::string& pane) const {
        const vxgl::scl::CPaneBase* p = layout->findPane(pane.c_str());
        return p != nullptr && p->isVisible();
    }

    BtlHudMgr* hud = nullptr;
    ambrix::AXLayout* menu = nullptr;
};

} // namespace

// Levels run from 0 for a rate of 1.5 and more down to 5 for 0.25 and less, negative rates
// included. Icon numbers do not follow that order: level 0 has icon 4, level 2 has icon 3, and
// levels 4 and 5 share icon 2. Rates of two attributes multiply, so 1.5 * 0.5 = 0.75 gives level 3
// and icon 1.
TEST(BtlHudTargetEvaluation, RatesMapToLevelsAndLevelsToIcons) {
    struct Case {
        float rate;
        int32_t level;
        int32_t icon;
    };
    const Case cases[] = {
        {2.0f, 0, 4},  {1.5f, 0, 4},   {1.25f, 1, 0}, {1.0f, 2, 3}, {0.75f, 3, 1},
        {0.5f, 4, 2},  {0.25f, 5, 2},  {0.0f, 5, 2},  {-1.0f, 5, 2},
        // Two attributes of 1.5 and 0.5 together.
        {1.5f * 0.5f, 3, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BtlHudTargetMonster::evaluationLevel(c.rate), c.level) << c.rate;
        EXPECT_EQ(BtlHudTargetMonster::evaluationIcon(c.level), c.icon) << c.rate;
    }
}

TEST_F(BtlHudTargetTest, EightRowsAtMostAndTheCursorLightsOnlyItsRow) {
    // Ten candidates: the battle holds at most eight monsters, so two party members join the list.
    std::vector<BtlChara*> monsters;
    for (int i = 0; i < 8; ++i)
        monsters.push_back(addMonster(5));
    monsters.push_back(addParty(0, 0, 10));
    monsters.push_back(addParty(1, 1, 10));
    for (const BtlChara* m : monsters)
        ASSERT_NE(m, nullptr);
    // Three statuses with icons around one without.
    BtlStatusList& statuses = monsters[0]->getStatusList();
    // Added as 36, 43, 5, 37. Status 5 has no icon, and it must not leave a gap: the three icons
    // fill slots 00 to 02 and slot 03 stays hidden.
    statuses.add(36, 1);
    statuses.add(43, 1);
    // Checks the premise: if status 5 had an icon, the fourth slot would rightly be shown and the
    // test would prove nothing about skipping.
    ASSERT_EQ(BtlStatusList::statusIconIndex(5, 1), -1);
    statuses.add(5, 1);
    statuses.add(37, 1);
    BtlCmdSelect* select = battle->getCmdSelect();
    // The order of adding decides the rows: candidate i is shown in row i as long as i is below 8.
    for (BtlChara* m : monsters)
        select->addCandidate(m);
    auto* part = static_cast<BtlHudTargetMonster*>(hud->getPart(BTL_HUD_TARGET_MONSTER));
    part->open(hud);
    for (int r = 0; r < 8; ++r)
        EXPECT_TRUE(shown(menu, "Null_target_data_" + two(r))) << r;
    for (int j = 0; j < 3; ++j)
        EXPECT_TRUE(shown(menu, "Tex_bdbf_00_" + two(j))) << j;
    EXPECT_FALSE(shown(menu, "Tex_bdbf_00_03"));
    EXPECT_FALSE(shown(menu, "Tex_bdbf_01_00")) << "a monster without statuses";

    // The cursor follows only after the in-animation has finished.
    select->moveCursorTo(monsters[2]->getBattleId());
    // The selection has already moved to the third monster, but update() leaves the cursor dark
    // while the in-animation plays.
    part->update(0.016f);
    EXPECT_FALSE(shown(menu, "3rd_cursor_02"));
    // Stopping the animator stands for the animation having run out, without stepping through its
    // frames.
    menu->findAnimator("Tag_3rd_menu_in")->stop();
    part->update(0.016f);
    EXPECT_TRUE(shown(menu, "3rd_cursor_02"));
    EXPECT_EQ(part->getCursorRow(), 2);
    // Index 8 is the ninth candidate. Its move has to put out row 2's cursor although no other row
    // lights up in its place.
    select->moveCursorTo(monsters[8]->getBattleId());
    part->updateCursor();
    for (int r = 0; r < 8; ++r)
        EXPECT_FALSE(shown(menu, "3rd_cursor_" + two(r))) << "the ninth candidate has no row";
    // An area choice marks the other targets with sub-cursors; a row that leaves the targets
    // loses its mark.
    select->moveCursorTo(monsters[0]->getBattleId());
    // The chosen row keeps the main cursor and gets no sub-cursor; the seven other rows get the
    // sub-cursor.
    select->selectAllTargets(0);
    part->updateCursor();
    EXPECT_TRUE(shown(menu, "3rd_cursor_00"));
    EXPECT_FALSE(shown(menu, "3rd_cursor_sub_00"));
    for (int r = 1; r < 8; ++r)
        EXPECT_TRUE(shown(menu, "3rd_cursor_sub_" + two(r))) << r;
    // The marks are worked out again from the current targets on each updateCursor(), so clearing
    // the targets is enough to remove them.
    select->clearTargets();
    part->updateCursor();
    for (int r = 1; r < 8; ++r)
        EXPECT_FALSE(shown(menu, "3rd_cursor_sub_" + two(r))) << r;
    // The part counts as closed at once, while its enter animation is still running on the layout.
    part->decide(0);
    EXPECT_FALSE(part->isOpen());
    EXPECT_TRUE(menu->findAnimator("Tag_3rd_menu_enter")->isPlaying());
}

// A row's cursor animations play on that row's panes only: the cursor leaving row 0 fades row 0's
// cursor out while row 2's fades in, and the rows in between are not touched.
TEST_F(BtlHudTargetTest, EachRowsCursorAnimationsDriveOnlyThatRow) {
    std::vector<BtlChara*> monsters;
    for (int i = 0; i < 4; ++i)
        monsters.push_back(addMonster(5));
    BtlCmdSelect* select = battle->getCmdSelect();
    for (BtlChara* m : monsters) {
        ASSERT_NE(m, nullptr);
        // Four candidates give rows 0 to 3, which leaves row 1 between the two rows the cursor
        // visits.
        select->addCandidate(m);
    }
    auto* part = static_cast<BtlHudTargetMonster*>(hud->getPart(BTL_HUD_TARGET_MONSTER));
    part->open(hud);
    // The cursor waits for the menu's in-animation, so it is ended by hand before the first move.
    menu->findAnimator("Tag_3rd_menu_in")->stop();
    // Gives -1 for a missing pane or missing blend data, so that a failed lookup cannot pass for a
    // faded-out cursor with alpha 0.
    const auto alpha = [&](int r) {
        vxgl::scl::CPaneBase* pane = menu->findPane(("3rd_cursor_" + two(r)).c_str());
        const vxgl::scl::S_BLEND_INFO* blend = pane != nullptr ? pane->getBlendInfo(0) : nullptr;
        return blend != nullptr ? int(blend->alpha) : -1;
    };
    // Sixty steps of a sixtieth make one second, enough for the ten-frame cursor animations to
    // reach their last key. Only the layout is stepped, not the part, so nothing new is started
    // meanwhile.
    const auto settle = [&] {
        for (int i = 0; i < 60; ++i)
            menu->update(1.0f / 60.0f);
    };
    select->moveCursorTo(monsters[0]->getBattleId());
    part->updateCursor();
    settle();
    ASSERT_EQ(alpha(0), 255);
    // Row 1's alpha is remembered instead of compared with a fixed number: what matters is that it
    // does not change.
    const int untouched = alpha(1);
    select->moveCursorTo(monsters[2]->getBattleId());
    part->updateCursor();
    settle();
    EXPECT_EQ(alpha(2), 255) << "row 2's cursor has come in";
    EXPECT_EQ(alpha(0), 0) << "row 0's cursor has gone out";
    // Were the shared tags played on their whole pane list, row 1 would fade in and out along with
    // rows 0 and 2.
    EXPECT_EQ(alpha(1), untouched);
}

// Each row's HP gauge takes HP over maximum HP of its authored width as its size, its height and
// its scale kept; a monster without a maximum shows an empty gauge.
TEST_F(BtlHudTargetTest, EachRowsGaugeIsSizedByItsMonstersHp) {
    struct Case {
        int32_t hp;
        int32_t maxHp;
        int16_t width;
    };
    // Width is 300 * hp / maxHp: 1 of 3 gives 100. The last case has HP but a maximum of zero,
    // which must give an empty gauge and not a division by zero.
    const Case cases[] = {{100, 100, 300}, {50, 100, 150}, {1, 3, 100}, {0, 100, 0}, {10, 0, 0}};
    BtlCmdSelect* select = battle->getCmdSelect();
    for (const Case& c : cases) {
        BtlChara* monster = addMonster(5);
        ASSERT_NE(monster, nullptr);
        // Parameter 3 is the maximum HP and parameter 1 the current HP.
        monster->setParam(3, c.maxHp);
        monster->setParam(1, c.hp);
        select->addCandidate(monster);
    }
    auto* part = static_cast<BtlHudTargetMonster*>(hud->getPart(BTL_HUD_TARGET_MONSTER));
    part->open(hud);
    for (int r = 0; r < int(std::size(cases)); ++r) {
        const vxgl::scl::CPaneBase* gauge = menu->findPane(("Gg_target_hp_" + two(r)).c_str());
        ASSERT_NE(gauge, nullptr);
        EXPECT_EQ(gauge->getSize()[0], cases[r].width) << r;
        EXPECT_EQ(gauge->getSize()[1], 8) << r;
        // The gauge shortens through its size; a scale other than 1 would mean the ratio had been
        // applied there instead.
        EXPECT_FLOAT_EQ(gauge->getScale()[0], 1.0f) << r;
    }
    // The gauge is measured against its authored width each time, not the one it was last given.
    select->clear();
    BtlChara* full = addMonster(5);
    full->setParam(3, 40);
    full->setParam(1, 40);
    select->addCandidate(full);
    // refresh() rewrites the rows of the open menu without a second open(). 40 of 40 is a full
    // gauge, so the width is 300 whatever the numbers themselves are.
    part->refresh();
    EXPECT_EQ(menu->findPane("Gg_target_hp_00")->getSize()[0], 300);
}

TEST_F(BtlHudTargetTest, PartyDecideAndCancelBothPlayTheOutAnimationAndTheBackgroundRunsBackwards) {
    ambrix::AXLayout* basic = hud->getLayout(BtlHudMgr::kBasicLayout);
    auto* party = static_cast<BtlHudTargetParty*>(hud->getPart(BTL_HUD_TARGET_PARTY));
    // The same expectations for both ways of leaving: the first pass decides, the second cancels.
    for (bool decide : {true, false}) {
        party->open(hud);
        basic->findAnimator("Tag_pc_status_3rd_in")->stop();
        // The out tag may still be playing from the first pass. Stopped here, it can only be
        // playing below because decide() or cancel() started it.
        basic->findAnimator("Tag_pc_status_3rd_out")->stop();
        decide ? party->decide(0) : party->cancel();
        EXPECT_TRUE(basic->findAnimator("Tag_pc_status_3rd_out")->isPlaying()) << decide;
        EXPECT_FALSE(party->isOpen());
    }
    auto* bg = static_cast<BtlHudBgEff*>(hud->getPart(BTL_HUD_BG_EFF));
    ambrix::AXLayout* bgLayout = hud->getLayout(0);
    bg->playTransition(0, false);
    // Transition 0 was started forwards just before; the second argument asks for transition 1 to
    // run in reverse, and only one transition may play at a time.
    bg->playTransition(1, true);
    vxgl::scl::CAnimatorBase* second = bgLayout->findAnimator("Tag_btl_bg_1st_to_2nd");
    EXPECT_FALSE(bgLayout->findAnimator("Tag_btl_bg_in")->isPlaying()) << "the others are stopped";
    EXPECT_TRUE(second->isPlaying());
    EXPECT_FLOAT_EQ(second->getSpeed(), -1.0f);
    // At speed -1 the animation has to begin on its end frame; from the start frame there would be
    // nothing left to play.
    EXPECT_FLOAT_EQ(second->getCurrentFrame(), second->getEndFrame());
}

TEST_F(BtlHudTargetTest, OnlyChargedSupportMembersGetButtonsAndTheOutAnimationFollowsTheLastPress) {
    ASSERT_TRUE(PartyData::getInstance()->loadAll());
    ambrix::AXLayout* layout = hud->getLayout(BtlHudSupportChara::kLayout);
    auto* part = static_cast<BtlHudSupportChara*>(hud->getPart(BTL_HUD_SUPPORT_CHARA));
    // Support buttons belong to a party member, so refreshButtons() reports false when there is no
    // actor and when the actor is a monster.
    charas().setActor(nullptr);
    EXPECT_FALSE(part->refreshButtons()) << "no actor";
    BtlChara* monster = addMonster(5);
    charas().setActor(monster);
    EXPECT_FALSE(part->refreshButtons()) << "a monster actor";

    BtlChara* member = addParty(0, 0, 10);
    std::vector<BtlSupportChara*> supports;
    for (int i = 0; i < 4; ++i) {
        // The second argument is the support member's index and decides which of the four buttons
        // it gets.
        supports.push_back(createGameObject<BtlSupportChara>(member, i));
        supports.back()->setActive(true);
        member->addSupport(supports.back());
    }
    charas().setActor(member);
    part->open(hud);
    // open() leaves the root hidden when no support member is charged, so there is no empty button
    // bar.
    EXPECT_FALSE(shown(layout, "Root_btl_support")) << "nobody charged";
    // Exactly the limit counts as charged. Only member 1 gets it, which proves that the buttons go
    // by index and are not packed from 0.
    supports[1]->addCharge(supports[1]->getChargeLimit());
    part->open(hud);
    EXPECT_TRUE(shown(layout, "Root_btl_support"));
    EXPECT_TRUE(layout->findAnimator("Tag_btl_support_in")->isPlaying());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(shown(layout, "crtl_btn_" + two(i)), i == 1) << i;

    // Two presses overlap. The out-animation has to wait for both, so the test ends button 0's
    // animation first and button 1's after it.
    part->pressButton(0);
    part->pressButton(1);
    part->update(0.016f);
    layout->findAnimator("Tag_btn_00_on")->stop();
    part->update(0.016f);
    EXPECT_FALSE(layout->findAnimator("Tag_btl_support_out")->isPlaying()) << "button 1 still presses";
    layout->findAnimator("Tag_btn_01_on")->stop();
    part->update(0.016f);
    EXPECT_TRUE(layout->findAnimator("Tag_btl_support_out")->isPlaying());
    // With the out-animation over and no press left, a further update() must not start it again.
    layout->findAnimator("Tag_btl_support_out")->stop();
    part->update(0.016f);
    EXPECT_FALSE(layout->findAnimator("Tag_btl_support_out")->isPlaying()) << "once";
}

// The information panel's lists are list views, which need the layout system's drawing.
class BtlHudInfoTest : public btltest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        addTargetLayouts();
        // The drawing has to be ready before load(), which creates the list views.
        ASSERT_TRUE(drawing.setUp());
        makeBattle();
        hud = battle->getHudMgr();
        hud->load();
    }
    void TearDown() override {
        // The HUD's layouts go before the drawing, the drawing before the engine system.
        destroyGameObject(battle);
        battle = nullptr;
        drawing.tearDown();
        BattleTest::TearDown();
        ambrix::AXLayoutSystem::destroyInstance();
    }
    // Also takes a null layout and answers false, so a row whose item layout is missing counts as
    // hidden.
    static bool shown(const ambrix::AXLayout* layout, const char* pane) {
        const vxgl::scl::CPaneBase* p = layout != nullptr ? layout->findPane(pane) : nullptr;
        return p != nullptr && p->isVisible();
    }

    testsupport::LayoutDrawing drawing;
    BtlHudMgr* hud = nullptr;
};

TEST_F(BtlHudInfoTest, TheInformationPanelShowsItsListsAgainWhenItOpensAfterAClose) {
    ASSERT_TRUE(PartyData::getInstance()->loadAll());
    BtlChara* member = addParty(0, 0, 10);
    ASSERT_NE(member, nullptr);
    BtlSupportChara* support = createGameObject<BtlSupportChara>(member, 0);
    // One support member in the first position: row 0 is filled, and the rows after it have nobody
    // to show.
    member->addSupport(support);
    auto* part = static_cast<BtlHudInfo*>(hud->getPart(BTL_HUD_INFO));
    ambrix::AXLayoutList* list = hud->getLayoutList(BtlHudInfo::kFirstList);
    ASSERT_NE(list, nullptr);
    // The checks below read rows 0, 1 and 2.
    ASSERT_GE(list->getSlotCount(), 3);
    ASSERT_NE(list->getListLayout(), nullptr);
    // The item layout is asked for again at each call, so the check looks at what the list holds
    // at that moment.
    auto rowShown = [&](int32_t slot) { return shown(list->getItemLayout(slot), "Root_btl_info_SL"); };
    auto frameShown = [&] { return shown(list->getListLayout(), "Root_btl_info_VL_00"); };

    // Both passes make the same checks. The second fails if close() hides the frame or a row in a
    // way that the next open() does not undo.
    for (const char* opening : {"first opening", "opening after a close"}) {
        SCOPED_TRACE(opening);
        part->open(hud);
        EXPECT_TRUE(frameShown());
        EXPECT_TRUE(rowShown(0)) << "the member's row";
        EXPECT_FALSE(rowShown(1)) << "the first empty row";
        EXPECT_FALSE(rowShown(2)) << "a later row is left hidden";
        part->close(hud);
        EXPECT_FALSE(frameShown());
        EXPECT_FALSE(rowShown(0));
    }
}
