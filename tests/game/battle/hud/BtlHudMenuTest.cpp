// The first command menu's slot rules and cursor animations, and the skill list's rows, marks and
// fragments.
#include <gtest/gtest.h>

#include "BattleHudFixtures.h"
#include "BattleTestSupport.h"
#include "LayoutDrawingSupport.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutList.h"
#include "battle/model/BtlBoss.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/flow/BtlEventCmd.h"
#include "battle/model/BtlPartyList.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "battle/model/chara/BtlCharaActions.h"
#include "battle/flow/state/BtlStateMgr.h"
#include "battle/flow/state/BtlStateSelectItem.h"
#include "battle/presentation/hud/BtlHudCommand.h"
#include "battle/presentation/hud/BtlHudSkill.h"
#include "data/text/PadConStrID.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataFragment.h"
#include "ui/overlays/ItemInfo.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"

namespace {

// A character with eight skills of one category costing 0, 10, 20 ... MP; skill index i has skill
// id 40 + i.
class EightSkillsChara final : public BtlChara {
public:
    static constexpr int32_t kFirstSkillId = 40;
    explicit EightSkillsChara(GameModeBattle* battle) : BtlChara(contextOf(battle)) {}
    int32_t getSkillCount() const override { return 8; }
    int32_t getSkillId(int32_t index) const override { return kFirstSkillId + index; }
    bool canUseSkill(int32_t index, int32_t category) override { return category == 0 && index < 8; }
    int32_t getSkillCost(int32_t index) const override { return index * 10; }
    int32_t getSkillWait(int32_t index) const override { return 1000 + 200 * index; }
};

class BtlHudMenuTest : public btltest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        UserDataEvent::reset();
        UserDataFragment::reset();
        btlhudtest::addFirstMenuLayout();
        btlhudtest::addSkillLayouts();
        ASSERT_TRUE(drawing.setUp()) << "the skill list's view needs the layout system's drawing";
        makeBattle();
        member = addParty(0, 0, 10);
        monster = addMonster(5);
        ASSERT_NE(member, nullptr);
        ASSERT_NE(monster, nullptr);
        member->setFlag(BTL_FLAG_ALIVE, true);
        monster->setFlag(BTL_FLAG_ALIVE, true);
        battle->getPartyList()->addActions(1);
        battle->getHudMgr()->load();
        menu = static_cast<BtlHudCommand*>(battle->getHudMgr()->getPart(BTL_HUD_COMMAND));
        layout = battle->getHudMgr()->getLayout(1);
    }
    void TearDown() override {
        UserDataEvent::reset();
        UserDataFragment::reset();
        // The HUD's layouts go before the drawing, the drawing before the engine system.
        destroyGameObject(battle);
        battle = nullptr;
        drawing.tearDown();
        BattleTest::TearDown();
        ambrix::AXLayoutSystem::destroyInstance();
    }
    std::vector<int32_t> kinds() const {
        std::vector<int32_t> out;
        for (int32_t s = 0; s < BtlHudCommand::kSlotCount; ++s)
            out.push_back(menu->getSlotKind(s));
        return out;
    }
    void settle() {
        for (int i = 0; i < 40; ++i)
            battle->getHudMgr()->update(1.0f / 60.0f);
    }

    testsupport::LayoutDrawing drawing;
    BtlChara* member = nullptr;
    BtlChara* monster = nullptr;
    BtlHudCommand* menu = nullptr;
    ambrix::AXLayout* layout = nullptr;
};

} // namespace

TEST_F(BtlHudMenuTest, TheFirstMenuOffersItsSlotsByTheBattlesRules) {
    using V = std::vector<int32_t>;
    const int32_t skill = BtlHudCommand::kCommandSkill;
    const int32_t charge = BtlHudCommand::kCommandGuard;
    const int32_t od = BtlHudCommand::kCommandOverDrive;
    const int32_t esc = BtlHudCommand::kCommandEscape;
    struct Case {
        const char* what;
        bool monsterActs;
        bool eventsDone;
        int32_t onlyKind; // battle value 0
        int32_t barred;   // battle value 2
        bool boss;
        int32_t actions;
        V expected;
    };
    // The demo party member has no usable skill of either category.
    const Case cases[] = {
        {"party, story unlocked", false, true, -1, -1, false, 1, V{-1, -1, charge, od, esc}},
        {"party, nothing unlocked", false, false, -1, -1, false, 1, V{-1, -1, -1, -1, esc}},
        {"only the ether charge", false, true, 5, -1, false, 1, V{-1, -1, charge, -1, -1}},
        {"escape barred", false, true, -1, 7, false, 1, V{-1, -1, charge, od, -1}},
        {"boss battle", false, true, -1, -1, true, 1, V{-1, -1, charge, od, -1}},
        {"two actions granted", false, true, -1, -1, false, 2, V{-1, -1, -1, -1, -1}},
        {"monster", true, true, -1, -1, false, 1, V{skill, skill, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        UserDataEvent::setExecuted(BtlHudCommand::kChargeUnlockEvent, c.eventsDone, 0);
        UserDataEvent::setExecuted(BtlHudCommand::kOverDriveUnlockEvent, c.eventsDone, 0);
        battle->setBattleVar(0, c.onlyKind);
        battle->setBattleVar(2, c.barred);
        setBossBattle(c.boss);
        BtlPartyList* plan = battle->getPartyList();
        plan->setMaximum(2);
        plan->addActions(c.actions - plan->getActionCount());
        ASSERT_EQ(plan->getActionCount(), c.actions);
        int32_t offered = 0;
        for (int32_t kind : c.expected)
            offered += kind != -1 ? 1 : 0;
        EXPECT_EQ(menu->setupForChara(c.monsterActs ? monster : member), offered) << c.what;
        EXPECT_EQ(kinds(), c.expected) << c.what;
    }
    member->setFlag(BTL_FLAG_ALIVE, false);
    battle->setBattleVar(0, -1);
    battle->setBattleVar(2, -1);
    EXPECT_EQ(menu->setupForChara(member), 0) << "a fallen character is offered nothing";
}

TEST_F(BtlHudMenuTest, ARefusedSlotIsHiddenButASlotTheBattleValueSkipsKeepsItsVisibility) {
    UserDataEvent::setExecuted(BtlHudCommand::kChargeUnlockEvent, true, 0);
    vxgl::scl::CPaneBase* attack = layout->findPane("Null_mm_atk");
    vxgl::scl::CPaneBase* escape = layout->findPane("Null_mm_esc");
    attack->setVisible(true);
    escape->setVisible(true);
    battle->setBattleVar(0, 5);
    menu->setupForChara(member);
    EXPECT_TRUE(attack->isVisible()) << "skipped, not refused";
    EXPECT_TRUE(escape->isVisible());
    EXPECT_TRUE(layout->findPane("Null_mm_ech")->isVisible());
    battle->setBattleVar(0, -1);
    menu->setupForChara(member);
    EXPECT_FALSE(attack->isVisible()) << "refused: no usable attack skill";
    menu->selectFirstOffered();
    EXPECT_EQ(menu->getCursor(), 2);
}

TEST_F(BtlHudMenuTest, TheCursorChainsMenuInSlotInAndLoopAndWaitsForTheMenuIn) {
    menu->setSlotKind(1, BtlHudCommand::kCommandSkill);
    menu->setSlotKind(3, BtlHudCommand::kCommandOverDrive);
    vxgl::scl::CAnimatorBase* menuIn = layout->findAnimator("Tag_btl_1st_menu_in");
    vxgl::scl::CAnimatorBase* supIn = layout->findAnimator("Tag_mm_sup_in");
    vxgl::scl::CAnimatorBase* supLoop = layout->findAnimator("Tag_mm_sup_loop");
    vxgl::scl::CAnimatorBase* ovdIn = layout->findAnimator("Tag_mm_ovd_in");
    vxgl::scl::CAnimatorBase* ovdOut = layout->findAnimator("Tag_mm_ovd_out");
    battle->getHudMgr()->openPart(BTL_HUD_COMMAND);
    EXPECT_TRUE(layout->findPane("Root_btl_1st_menu")->isVisible());
    // While the long in-animation plays a move only stores the cursor.
    menuIn->play(0, true);
    menu->moveCursor(1);
    EXPECT_EQ(menu->getCursor(), 1);
    EXPECT_FALSE(supIn->isPlaying());
    battle->getHudMgr()->update(1.0f / 60.0f);
    settle();
    EXPECT_FALSE(supIn->isPlaying());
    EXPECT_TRUE(supLoop->isPlaying()) << "menu in, then the slot's in, then its loop";

    menu->moveCursor(3);
    EXPECT_TRUE(ovdIn->isPlaying());
    EXPECT_FALSE(layout->findPane("btl_1st_box_14")->isVisible());
    EXPECT_TRUE(layout->findPane("btl_1st_box_13")->isVisible()) << "the old slot's box returns";
    settle();
    menu->moveCursor(3);
    EXPECT_TRUE(ovdIn->isPlaying()) << "the same slot replays its in";
    EXPECT_FALSE(ovdOut->isPlaying());

    battle->getHudMgr()->closePart(BTL_HUD_COMMAND);
    EXPECT_EQ(menu->getCursor(), -1);
    EXPECT_EQ(kinds(), (std::vector<int32_t>{-1, -1, -1, -1, -1}));
    EXPECT_FALSE(layout->findPane("Root_btl_1st_menu")->isVisible());
    EXPECT_EQ(ovdOut->getCurrentFrame(), ovdOut->getEndFrame());
}

// A command decided while the menu still comes in: the decide hides the menu and plays the slot's
// decide animation, and the cursor's chain does not go on to the slot's in and loop over it.
TEST_F(BtlHudMenuTest, ACommandDecidedWhileTheMenuComesInKeepsItsDecideAnimation) {
    menu->setSlotKind(0, BtlHudCommand::kCommandSkill);
    menu->selectFirstOffered();
    vxgl::scl::CAnimatorBase* shortIn = layout->findAnimator("Tag_btl_1st_menu_short_in");
    vxgl::scl::CAnimatorBase* atkIn = layout->findAnimator("Tag_mm_atk_in");
    vxgl::scl::CAnimatorBase* atkLoop = layout->findAnimator("Tag_mm_atk_loop");
    vxgl::scl::CAnimatorBase* atkEnter = layout->findAnimator("Tag_mm_atk_enter");
    battle->getHudMgr()->openPart(BTL_HUD_COMMAND);
    battle->getHudMgr()->update(1.0f / 60.0f);
    ASSERT_TRUE(shortIn->isPlaying());
    menu->hide(0.0f);
    menu->playEnter();
    for (int i = 0; i < 3; ++i) {
        battle->getHudMgr()->update(1.0f / 60.0f);
        EXPECT_FALSE(atkIn->isPlaying()) << "frame " << i;
    }
    settle();
    EXPECT_FALSE(atkIn->isPlaying());
    EXPECT_FALSE(atkLoop->isPlaying());
    EXPECT_EQ(atkEnter->getCurrentFrame(), atkEnter->getEndFrame());

    // Shown again, the menu's cursor comes back in after the menu's in as before.
    menu->show(0.25f);
    settle();
    EXPECT_TRUE(atkLoop->isPlaying());
}

TEST_F(BtlHudMenuTest, ACharacterWithoutSkillsOfTheCategoryGetsAnEmptyListWithEveryRowHidden) {
    auto* skills = static_cast<BtlHudSkill*>(battle->getHudMgr()->getPart(BTL_HUD_SKILL));
    ambrix::AXLayoutList* list = battle->getHudMgr()->getLayoutList(1);
    ASSERT_EQ(list->getSlotCount(), 7);
    EXPECT_EQ(skills->setupSkillList(member, 0), 0);
    EXPECT_EQ(list->getItemCount(), 0);
    EXPECT_FALSE(battle->getHudMgr()->getLayout(3)->findPane("scroll_slider")->isVisible()) << "no items, no bar";
    for (int32_t r = 0; r < list->getSlotCount(); ++r)
        EXPECT_FALSE(list->getItemLayout(r)->getPane(0)->isVisible()) << r;
    EXPECT_EQ(skills->getListedSkill(0), -1);
    // Open takes the first menu's cursor as its kind and shows that menu's pane.
    menu->setSlotKind(1, BtlHudCommand::kCommandSkill);
    menu->selectFirstOffered();
    battle->getHudMgr()->openPart(BTL_HUD_SKILL);
    EXPECT_EQ(skills->getMenuKind(), 1);
    ambrix::AXLayout* second = battle->getHudMgr()->getLayout(2);
    EXPECT_TRUE(second->findPane("Null_menu_support")->isVisible());
    EXPECT_TRUE(second->findAnimator("Tag_2nd_sup_in")->isPlaying());
    EXPECT_TRUE(skills->getSlotAnimator(BtlHudSkill::kSlotIn, 6)->isPlaying());
    skills->backToFirstMenu();
    EXPECT_EQ(skills->getMenuKind(), -1);
    EXPECT_TRUE(second->findAnimator("Tag_2nd_sup_cancel_out")->isPlaying());
    EXPECT_TRUE(skills->getSlotAnimator(BtlHudSkill::kSlotOut, 0)->isPlaying());
}

TEST_F(BtlHudMenuTest, SkillsThatCannotBePaidAreListedButUndecidableAndOnlyTheVisibleRowsAreMarked) {
    auto* skills = static_cast<BtlHudSkill*>(battle->getHudMgr()->getPart(BTL_HUD_SKILL));
    ambrix::AXLayoutList* list = battle->getHudMgr()->getLayoutList(1);
    EightSkillsChara chara(battle);
    chara.setParam(2, 25);
    EXPECT_EQ(skills->setupSkillList(&chara, 1), 0);
    ASSERT_EQ(skills->setupSkillList(&chara, 0), 8);
    EXPECT_EQ(list->getItemCount(), 8);
    // Eight skills overflow the five visible rows: the list area's scroll bar shows, its knob
    // five eighths of its height.
    ambrix::AXLayout* area = battle->getHudMgr()->getLayout(3);
    EXPECT_TRUE(area->findPane("scroll_base")->isVisible());
    EXPECT_TRUE(area->findPane("scroll_slider")->isVisible());
    EXPECT_EQ(area->findPane("scroll_slider")->getSize()[1], 125);
    EXPECT_EQ(btlhudtest::paneText(list->getItemLayout(6)->findPane("Num_skill_usemp")), "60");
    PadConStrID pad;
    pad.setSize(1, 8, "");
    // Hide every mark first: the refresh shows one of each pair on the five visible rows only.
    for (int32_t r = 0; r < list->getSlotCount(); ++r) {
        list->getItemLayout(r)->findPane("btl_2nd_cursor1")->setVisible(false);
        list->getItemLayout(r)->findPane("btl_2nd_cursor1_sub")->setVisible(false);
    }
    skills->bindPad(&pad);
    // 25 MP pays skills 0, 1 and 2.
    for (int32_t item = 0; item < 8; ++item)
        EXPECT_EQ(pad.isCellDecidable(0, item), item <= 2) << item;
    for (int32_t r = 0; r < list->getSlotCount(); ++r) {
        const bool marked = list->getItemLayout(r)->findPane("btl_2nd_cursor1")->isVisible() ||
                            list->getItemLayout(r)->findPane("btl_2nd_cursor1_sub")->isVisible();
        EXPECT_EQ(marked, r < 5) << r;
    }
    EXPECT_TRUE(list->getItemLayout(1)->findPane("btl_2nd_cursor1")->isVisible());
    EXPECT_TRUE(list->getItemLayout(4)->findPane("btl_2nd_cursor1_sub")->isVisible());
    // Highlighting: cursor-in for a payable skill, cursor-sub-in for one that is not, and the old
    // highlight plays its matching out.
    skills->selectSkill(1);
    EXPECT_TRUE(skills->getSlotAnimator(BtlHudSkill::kCursorIn, 1)->isPlaying());
    skills->selectSkill(4);
    EXPECT_TRUE(skills->getSlotAnimator(BtlHudSkill::kCursorSubIn, 4)->isPlaying());
    EXPECT_TRUE(skills->getSlotAnimator(BtlHudSkill::kCursorOut, 1)->isPlaying());
    EXPECT_EQ(skills->getCursorLayoutIndex(), 4);
    EXPECT_EQ(skills->getSelectedItem(), 4);
    // The listed wait is the one the skill's action books (slowed here by status 18), not the
    // table's raw wait.
    chara.addStatus(18, 50, 0, 3);
    BtlCharaActionSkill action(&chara, contextOf(battle), 4, nullptr, 0);
    EXPECT_EQ(skills->getListedSkillWait(4), action.getWait());
    EXPECT_NE(skills->getListedSkillWait(4), chara.getSkillWait(4));
    EXPECT_EQ(skills->getListedSkillWait(8), 0) << "outside the list";
}

TEST_F(BtlHudMenuTest, ADecidedSkillPlaysItsListsHandOverToTheTargetMenu) {
    auto* skills = static_cast<BtlHudSkill*>(battle->getHudMgr()->getPart(BTL_HUD_SKILL));
    EightSkillsChara chara(battle);
    chara.setParam(2, 100);
    battle->getHudMgr()->openPart(BTL_HUD_COMMAND);
    menu->moveCursor(0);
    ASSERT_EQ(menu->getCursor(), 0) << "the attack list";
    battle->getHudMgr()->openPart(BTL_HUD_SKILL);
    ASSERT_EQ(skills->getMenuKind(), 0);
    ASSERT_EQ(skills->setupSkillList(&chara, 0), 8);
    vxgl::scl::CAnimatorBase* decide = skills->getDecideAnimator(0);
    ASSERT_NE(decide, nullptr);
    skills->playDecided(8);
    EXPECT_FALSE(decide->isPlaying()) << "a row outside the list decides nothing";
    skills->playDecided(2);
    EXPECT_TRUE(decide->isPlaying());
    EXPECT_FALSE(skills->getDecideAnimator(1)->isPlaying()) << "the support list's stays still";
}

TEST_F(BtlHudMenuTest, FragmentsSlideInForASkillThatHasThemAndOutOnceWhenTheNextHasNone) {
    auto* skills = static_cast<BtlHudSkill*>(battle->getHudMgr()->getPart(BTL_HUD_SKILL));
    EightSkillsChara chara(battle);
    chara.setCharaId(2);
    chara.setParam(2, 100);
    skills->setupSkillList(&chara, 0);
    PadConStrID pad;
    pad.setSize(1, 8, "");
    skills->bindPad(&pad);
    // Fragments 7 and 8 are set into slots 1 and 2 of character 2's fourth skill, which the list
    // shows as item 3; fragment 9 sits in the skill whose id equals that list position.
    for (int32_t fragment : {7, 8}) {
        UserDataFragment::setPlacement1(fragment, 2);
        UserDataFragment::setPlacement2(fragment, EightSkillsChara::kFirstSkillId + 3);
        UserDataFragment::setPlacement3(fragment, fragment - 6);
    }
    UserDataFragment::setPlacement1(9, 2);
    UserDataFragment::setPlacement2(9, 3);
    UserDataFragment::setPlacement3(9, 0);
    ambrix::AXLayout* second = battle->getHudMgr()->getLayout(2);
    skills->selectSkill(3);
    EXPECT_TRUE(skills->isFragmentListShown());
    EXPECT_TRUE(skills->getFragmentIn()->isPlaying());
    EXPECT_TRUE(second->findPane("Null_frg_set_00")->isVisible());
    EXPECT_TRUE(second->findPane("Null_frg_set_01")->isVisible());
    EXPECT_FALSE(second->findPane("Null_frg_set_02")->isVisible());
    skills->selectSkill(2);
    EXPECT_FALSE(skills->isFragmentListShown());
    EXPECT_TRUE(skills->getFragmentOut()->isPlaying());
    skills->getFragmentOut()->stop();
    skills->selectSkill(1);
    EXPECT_FALSE(skills->getFragmentOut()->isPlaying()) << "nothing to slide out";
}

TEST_F(BtlHudMenuTest, TheBattleEventTurnsTheMenuIntoTheReflectPromptForTheRestOfTheBattle) {
    UserDataEvent::setExecuted(BtlHudCommand::kChargeUnlockEvent, true, 0);
    menu->setupForChara(member);
    menu->selectFirstOffered();
    battle->getHudMgr()->openPart(BTL_HUD_COMMAND);
    settle();
    menu->moveCursor(4);
    menu->playEnter();
    vxgl::scl::CAnimatorBase* escIn = layout->findAnimator("Tag_mm_esc_in");
    vxgl::scl::CAnimatorBase* escEnter = layout->findAnimator("Tag_mm_esc_enter");
    battle->getHudMgr()->update(1.0f / 60.0f);
    ASSERT_TRUE(escIn->isPlaying());
    ASSERT_GT(escEnter->getCurrentFrame(), 0.0f);
    ASSERT_TRUE(layout->findPane("Null_mm_esc")->isVisible());
    ASSERT_FALSE(menu->isReflectionMode());

    // The reflect counter's opening macro sends it.
    ASSERT_TRUE(battle->getEventCmd()->dispatch(EventCmdArgList(std::vector<uint32_t>{0x7200002au})));
    EXPECT_TRUE(menu->isReflectionMode());
    EXPECT_TRUE(layout->findPane("Root_btl_1st_menu")->isVisible());
    EXPECT_FALSE(escIn->isPlaying());
    EXPECT_EQ(escIn->getCurrentFrame(), escIn->getStartFrame());
    EXPECT_FALSE(escEnter->isPlaying());
    EXPECT_EQ(escEnter->getCurrentFrame(), 0.0f);
    for (const char* pane : {"Null_mm_ech", "Null_mm_esc", "Tex_btl_num"})
        EXPECT_FALSE(layout->findPane(pane)->isVisible()) << pane;
    ASSERT_TRUE(menu->isReflectionInPlaying());

    // The prompt's in-animation runs into its loop; the decide plays the strike.
    vxgl::scl::CAnimatorBase* loop = layout->findAnimator("Tag_mm_rflc_loop");
    for (int i = 0; i < 600 && menu->isReflectionInPlaying(); ++i)
        battle->getHudMgr()->update(1.0f / 60.0f);
    ASSERT_FALSE(menu->isReflectionInPlaying());
    battle->getHudMgr()->update(1.0f / 60.0f);
    EXPECT_TRUE(loop->isPlaying());
    menu->playReflectionEnter();
    EXPECT_FALSE(loop->isPlaying());
    EXPECT_TRUE(menu->isReflectionEnterPlaying());
    EXPECT_TRUE(menu->isReflectionMode()) << "the mode lasts for the battle";
}

TEST_F(BtlHudMenuTest, TheItemStateOpensTheItemWindowForTheActorOverAHiddenMenu) {
    charas().setActor(member);
    menu->setupForChara(member);
    menu->selectFirstOffered();
    battle->getHudMgr()->openPart(BTL_HUD_COMMAND);
    settle();
    vxgl::scl::CAnimatorBase* escLoop = layout->findAnimator("Tag_mm_esc_loop");
    ASSERT_TRUE(escLoop->isPlaying());

    BtlStateMgr* states = battle->getStateMgr();
    auto* item = dynamic_cast<BtlStateSelectItem*>(states->getState(10));
    ASSERT_NE(item, nullptr);
    item->enter();
    EXPECT_FALSE(escLoop->isPlaying()) << "the command menu hides";
    ASSERT_NE(item->getInfo(), nullptr);
    EXPECT_EQ(item->getInfo()->getItemId(), -1);
    EXPECT_TRUE(item->getInfo()->isShown()) << "the panel fades in at once";
    EXPECT_EQ(item->getChara(), member);
    // It never moves on by itself.
    EXPECT_TRUE(item->update(1.0f / 60.0f));
    EXPECT_TRUE(item->animate(1.0f / 60.0f));
    EXPECT_TRUE(item->render());
    EXPECT_FALSE(item->hasTransition());
    item->exit();
    EXPECT_EQ(item->getInfo(), nullptr);
}
