// The fragment screen over the demo set's fragment layouts, the demo skill and fragment tables and
// a party skill table of the test's own: the menus' slot and effect rows, the skill panel's
// upgrade and the owner-and-fit icon; the skill list's rows and arrows, the slot list's clamped
// slot count and the fragment list's tabs, new marks, name switch, opening row and equip icons;
// the registry keeping the shared layout while other windows show its panes; and the screen
// driven through the menu: attach, move, choose again, remove, the effects, leaving, a busy
// background, an empty list and a party without members.
#include <gtest/gtest.h>

#include <utility>

#include <array>
#include <string>
#include <vector>

#include "DemoTableNames.h"
#include "MenuScreenFixture.h"
#include "TableXml.h"
#include "ambrix/input/AXPadController.h"
#include "ambrix/layout/AXLayoutList.h"
#include "core/rules/SkillQueries.h"
#include "data/text/PadConStrID.h"
#include "data/items/RandomRange.h"
#include "event/chara/CharaDataTable.h"
#include "menu/FragmentUtil.h"
#include "menu/GrowthSkillXml.h"
#include "menu/mainmenu/MainMenuFragmentLists.h"
#include "menu/mainmenu/MainMenuStateFragment.h"
#include "menu/mainmenu/MainMenuStateStatus.h"
#include "menu/mainmenu/MainMenuWinFragment.h"
#include "menu/mainmenu/MainMenuWinStatusBackGround.h"
#include "save/party/PartyMember.h"
#include "save/sections/UserDataFragment.h"
#include "screenlayout/PaneBase.h"

namespace {

using Skills = std::vector<int32_t>;
using Pad = ambrix::AXPadController;

// The party's skills: member m holds 8m, 8m + 1, 8m + 2 and 8m + 7 (or 14, 21: a skill of target
// 0, which takes no fragments), with 1, 2, 3 and 2 slots. Demo skill kinds: 0, 2, 8, 9 and 16 are
// attack skills, 1, 10, 17 and 18 help skills. Fragment n has base n, of kind n % 3.
constexpr int32_t kAttackSkill = 2;   // member 0, three slots
constexpr int32_t kHelpSkill = 1;     // member 0, two slots
constexpr int32_t kOtherAttack = 9;   // member 1, two slots
// The act lap the test tables give the upgrade effect; bases 23, 47 ... carry it first.
constexpr int32_t kUpgradeLap = 23;
constexpr int32_t kUpgradeBase = 23;

struct PartySkillRow {
    int32_t member, skill, slots, level;
};

std::vector<PartySkillRow> defaultPartySkills() {
    std::vector<PartySkillRow> rows;
    const int32_t noFragments[] = {7, 14, 21};
    for (int32_t m = 0; m < 3; ++m) {
        rows.push_back({m, 8 * m, 1, 1});
        rows.push_back({m, 8 * m + 1, 2, 1});
        rows.push_back({m, 8 * m + 2, 3, 1});
        rows.push_back({m, noFragments[m], 2, 1});
    }
    return rows;
}

template <class Base> class FragmentTestBase : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        for (const auto& [name, description] : demodata::fragmentLayoutDescriptions())
            ASSERT_TRUE(layoutfile::cacheLayoutDescription(name.c_str(), description)) << name;
        FolderTableSink sink(this->m_folder, {"Saves_EN"});
        ASSERT_TRUE(writeDemoSkillTable(sink));
        ASSERT_TRUE(writeDemoFragmentTables(sink));
        ASSERT_TRUE(writeDemoLayoutLists(sink));
        // The demo act laps with the upgrade effect in the last one.
        TableXml laps;
        for (int a = 0; a < 24; ++a)
            laps.row().set("act_tag", demoTagName(TagGroup::Act, a == kUpgradeLap ? fragmentmenu::kUpgradeEffectType : a))
                .set("att_tag", "").set("min1", 1).set("max1", 5).set("min2", 10).set("max2", 20);
        ASSERT_TRUE(sink.addTable("Saves/Reinforcement/FragmentActLap.xml", laps.text(), true));
        ASSERT_TRUE(SkillData::getInstance()->loadAll());
        ASSERT_TRUE(FragmentData::getInstance()->loadAll());
        ASSERT_TRUE(LayoutList::getInstance()->loadAll());
        ASSERT_EQ(FragmentData::getInstance()->getActLap(kUpgradeLap)->act, fragmentmenu::kUpgradeEffectType);
        writePartySkills(defaultPartySkills());
        resetFragments();
    }
    void TearDown() override {
        UserDataFragment::reset();
        // The details name support members through the character table; the slot counts of
        // skills the party table does not list come from the growth tables.
        CharaDataTable::destroy();
        GrowthSkillXml::release();
        Base::TearDown();
    }

    void writePartySkills(const std::vector<PartySkillRow>& rows) {
        TableXml xml;
        int32_t member = -1;
        for (const PartySkillRow& row : rows) {
            xml.row();
            if (row.member != member)
                xml.set("charaTag", demoTagName(TagGroup::Chara, row.member));
            member = row.member;
            xml.set("skillTag", demoTagName(TagGroup::Skill, row.skill)).set("fragmentSlot", row.slots).set("lv", row.level);
        }
        FolderTableSink sink(this->m_folder, {"Saves_EN"});
        ASSERT_TRUE(sink.addTable("Saves/party/party_skill.xml", xml.text(), true));
        ASSERT_TRUE(PartyData::getInstance()->loadAll());
        UserDataParty::reset();
    }
    // Nothing owned or attached; fragment n has base n.
    static void resetFragments() {
        UserDataFragment::reset();
        for (int32_t f = 0; f < kFragmentCount; ++f)
            UserDataFragment::setEffect(f, f);
    }
    static void own(const std::vector<int32_t>& fragments, bool fresh = false) {
        for (int32_t f : fragments) {
            UserDataFragment::owned().set(size_t(f));
            UserDataFragment::newMarks().set(size_t(f), fresh);
        }
    }
    // Every fragment's owner, skill and slot.
    static std::vector<std::array<int32_t, 3>> placements() {
        std::vector<std::array<int32_t, 3>> out;
        for (int32_t f = 0; f < kFragmentCount; ++f)
            out.push_back({FragmentUtil::getOwner(f), FragmentUtil::getSkill(f), FragmentUtil::getSlot(f)});
        return out;
    }
};

class FragmentWindowTest : public FragmentTestBase<menuscreen::MenuScreenTest> {
protected:
    // One input pass of a list with the key held, then one without.
    void pass(FragmentRowList& list, const char* key) {
        holdKeys({key});
        list.input(kDt);
        holdKeys({});
        list.input(kDt);
    }
    // Animates a list until it is idle.
    static void settle(FragmentRowList& list) {
        for (int i = 0; i < 120 && list.isBusy(); ++i)
            list.animate(kDt);
        ASSERT_FALSE(list.isBusy());
    }
};

class FragmentFlowTest : public FragmentTestBase<menuscreen::MenuFlowTest> {
protected:
    MainMenuStateFragment* openFragments() {
        release({"STATUS"}, {"GROWTH", "FRAGMENT"});
        if (openScreen<MainMenuStateStatus>(2) == nullptr)
            return nullptr;
        steps(60);
        press("DOWN_ARROW");
        press("ENTER");
        auto* state = dynamic_cast<MainMenuStateFragment*>(topState());
        if (state != nullptr && !waitMode(state, MainMenuStateFragment::kModeSkillSelection))
            return nullptr;
        settleBackground();
        steps(2);
        return state;
    }
    bool waitMode(MainMenuStateFragment* state, int32_t mode, int limit = 200) {
        for (int i = 0; i < limit; ++i) {
            if (state->getMode() == mode)
                return true;
            steps(1);
        }
        ADD_FAILURE() << "mode " << state->getMode() << " instead of " << mode;
        return false;
    }
    // Presses the key and waits for the mode (and a few idle frames).
    bool pressTo(MainMenuStateFragment* state, const char* key, int32_t mode) {
        settleBackground();
        press(key);
        const bool reached = waitMode(state, mode);
        settleBackground();
        steps(4);
        return reached;
    }
    // Input waits while the background's stage or picture changes.
    void settleBackground() {
        for (int i = 0; i < 90 && windows().getStatusBackGround()->isBusy(); ++i)
            steps(1);
    }
    MainMenuFragmentSkillList* skills() { return windows().getFragmentSkillList(); }
    MainMenuFragmentSkillAttachList* slots() { return windows().getFragmentSkillAttachList(); }
    MainMenuFragmentList* list() { return windows().getFragmentList(); }
};

} // namespace

// ---- the menus ----

TEST_F(FragmentWindowTest, SlotAndEffectRowsFollowTheSlotCountEvenWhenARecordNamesAHigherSlot) {
    joinMembers({0, 1});
    MainMenuWindowRegistry registry(nullptr);
    MainMenuWinFragmentFirstMenu* first = registry.getFragmentFirstMenu();
    MainMenuWinFragmentSecondMenu* second = registry.getFragmentSecondMenu();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ambrix::AXLayout* layout = first->getLayout();
    // Fragment 4 (help) in slot 1 of the two-slot help skill; records a save may hold (attach
    // writes no such slot): fragment 7 (help) in a slot past the skill's two, fragment 10 in slot
    // 7 (beyond the rows).
    FragmentUtil::attach(-1, 4, 0, kHelpSkill, 1);
    for (const auto& [fragment, slot] : {std::pair<int32_t, int32_t>{7, 3}, {10, 7}}) {
        UserDataFragment::setPlacement1(fragment, 0);
        UserDataFragment::setPlacement2(fragment, kHelpSkill);
        UserDataFragment::setPlacement3(fragment, slot);
    }
    first->showSkill(kHelpSkill);
    second->showSlots(first->getSelectedMember(), kHelpSkill);
    for (int32_t row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(visible(layout, mainmenu::PaneName("slot_%02d", row)), row < 2);
        EXPECT_EQ(visible(layout, mainmenu::PaneName("additive_effect_%02d", row)), row < 2);
    }
    EXPECT_FALSE(visible(layout, "Txt_frg_name_00")) << "slot 0 is empty";
    EXPECT_TRUE(visible(layout, "Txt_frg_name_01"));
    EXPECT_TRUE(showsTexture(layout, "Tex_col_frg_type_01", "fragment_01"));
    EXPECT_TRUE(visible(layout, "Txt_add_eff_01"));
    EXPECT_EQ(textOf(layout, "Num_slot_max"), "2");
    EXPECT_EQ(textOf(layout, "Num_slot_equiped"), "3") << "every fragment naming the skill counts";
    EXPECT_TRUE(showsTexture(layout, "Tex_skillname_base", "colorbase_skill_01")) << "skill 1 is of type 1";

    // An attached fragment with the upgrade effect shows the skill it upgrades into.
    const int32_t upgraded = getSkillRankup(kAttackSkill);
    ASSERT_NE(upgraded, -1);
    first->showSkill(kAttackSkill);
    EXPECT_EQ(first->getSkillPanel().getShownSkill(), kAttackSkill);
    EXPECT_TRUE(showsTexture(layout, "Tex_skillname_base", "colorbase_skill_02"));
    UserDataFragment::setEffect(20, kUpgradeBase);  // common: fits the attack skill
    FragmentUtil::attach(-1, 20, 0, kAttackSkill, 2);
    first->showSkill(kAttackSkill);
    EXPECT_EQ(first->getSkillPanel().getShownSkill(), upgraded);
    EXPECT_TRUE(showsTexture(layout, "Tex_skillname_base", "colorbase_skill_03")) << "the upgrade's type";
    EXPECT_TRUE(showsTexture(layout, "Tex_skill_icon_00",
                             LayoutList::getInstance()->findPath("skill_icon", getSkillIcon(upgraded))));
}

TEST_F(FragmentWindowTest, TheOwnerAndFitIconByKindOwnerAndSkill) {
    struct Case {
        int32_t fragment, owner, skill, icon;
    };
    // Fragments 0, 3 attack; 1, 4 help; 2, 5 common.
    const Case cases[] = {
        {0, -1, kAttackSkill, -1}, {0, 0, kAttackSkill, 0}, {3, 2, kAttackSkill, 2}, {0, -1, kHelpSkill, 3},
        {3, 1, kHelpSkill, 5},     {0, 2, kHelpSkill, 6},   {2, -1, kHelpSkill, -1}, {5, 1, kAttackSkill, 1},
        {4, 0, kAttackSkill, 4},
    };
    joinMembers({0});
    MainMenuWindowRegistry registry(nullptr);
    MainMenuWinFragmentThirdMenu* third = registry.getFragmentThirdMenu();
    ambrix::AXLayout* layout = registry.getFragmentFirstMenu()->getLayout();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fragment) + " owner " + std::to_string(c.owner) + " skill " + std::to_string(c.skill));
        FragmentUtil::attach(c.fragment, c.fragment, c.owner, c.owner == -1 ? -1 : 40, c.owner == -1 ? -1 : 0);
        EXPECT_EQ(fragmentmenu::equipIconNumber(c.fragment, c.skill), c.icon);
        third->showDetail(c.fragment, c.skill);
        EXPECT_TRUE(visible(layout, "fragment_detail_01"));
        EXPECT_EQ(visible(layout, "Tex_equip_icon_00"), c.icon >= 0);
        if (c.icon >= 0) {
            EXPECT_TRUE(showsTexture(layout, "Tex_equip_icon_00", mainmenu::PaneName("equip_icon_%02d", c.icon).text));
        }
    }
    third->showDetail(-1, kHelpSkill);
    EXPECT_FALSE(visible(layout, "fragment_detail_01"));
    EXPECT_FALSE(visible(layout, "fragment_detail_pic_01"));
}

TEST_F(FragmentWindowTest, TheMemberCursorWrapsWithTheShouldersAndOneMemberNeverMoves) {
    struct Case {
        std::vector<int32_t> members;
        const char* key;
        int32_t selected;
        bool backwards;
    };
    const Case cases[] = {{{0, 1, 2}, "Q", 2, true}, {{0, 1, 2}, "E", 1, false}, {{1}, "Q", 0, false},
                          {{1}, "E", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " over " + std::to_string(c.members.size()));
        UserDataParty::reset();
        joinMembers(c.members);
        MainMenuWindowRegistry registry(nullptr);
        MainMenuWinFragmentFirstMenu* first = registry.getFragmentFirstMenu();
        ASSERT_EQ(first->getMembers().size(), c.members.size());
        EXPECT_EQ(first->getPad()->getColumns(), int32_t(c.members.size()));
        first->selectMember(c.members[0]);
        first->input(kDt);
        EXPECT_EQ(first->takeResult(), -1) << "input waits until it is enabled";
        first->setInputEnabled(true);
        holdKeys({c.key});
        first->input(kDt);
        holdKeys({});
        EXPECT_EQ(first->takeResult(), c.members.size() > 1 ? Pad::kResultMoved : -1);
        EXPECT_EQ(first->takeResult(), -1) << "taking the result resets it";
        EXPECT_EQ(first->getSelectedIndex(), c.selected);
        EXPECT_EQ(first->isBackwards(), c.backwards);
        EXPECT_EQ(first->getSelectedMember(), UserDataParty::getMember(c.members[size_t(c.selected)]));
    }
}

// ---- the lists ----

TEST_F(FragmentWindowTest, TheSkillListTakesLearnedSkillsOutsideTheSharedPositionsAndShowsArrowsPastSeven) {
    struct Case {
        int32_t skills;
        bool arrows;
    };
    for (const Case& c : {Case{7, false}, Case{8, true}}) {
        SCOPED_TRACE(c.skills);
        std::vector<PartySkillRow> rows;
        // Skills 1 to 6 and 9 are of a target that takes fragments; the general skill 30, learned
        // at level 1, follows the member's own.
        const int32_t usable[] = {1, 2, 3, 4, 5, 6, 9};
        for (int32_t i = 0; i < c.skills - 1; ++i)
            rows.push_back({0, usable[i], 1, 1});
        writePartySkills(rows);
        joinMembers({0});
        MainMenuWindowRegistry registry(nullptr);
        ambrix::AXLayout* layout = registry.getFragmentFirstMenu()->getLayout();
        MainMenuFragmentSkillList* list = registry.getFragmentSkillList();
        list->setMember(UserDataParty::getMember(0));
        list->open();
        settle(*list);
        list->animate(kDt);
        EXPECT_EQ(int32_t(list->getContent().size()), c.skills);
        EXPECT_EQ(visible(layout, "ctrl_arrow_00"), c.arrows);
        EXPECT_FALSE(visible(layout, "scroll_arrow_u_00")) << "at the top";
        EXPECT_EQ(visible(layout, "scroll_arrow_d_00"), c.arrows);
    }

    // 46 learned positions: 18 to 43 hold the shared skills, which never show; positions past 43
    // need the growth table, which this party has not.
    std::vector<PartySkillRow> rows;
    for (int32_t position = 0; position < 46; ++position)
        rows.push_back({0, 1 + position % 6, 1, 1});
    writePartySkills(rows);
    joinMembers({0});
    MainMenuFragmentSkillList list(nullptr);
    list.setMember(UserDataParty::getMember(0));
    EXPECT_EQ(list.getContent().size(), 18u);
}

TEST_F(FragmentWindowTest, TheSlotListKeepsThreeSlotsAndAnEmptyListSelectsNothing) {
    writePartySkills({{0, kAttackSkill, 5, 1}, {0, kHelpSkill, 0, 1}});
    joinMembers({0});
    PartyMember* member = UserDataParty::getMember(0);
    FragmentUtil::attach(-1, 3, 0, kAttackSkill, 2);
    MainMenuFragmentSkillAttachList list;
    list.setTarget(member, kAttackSkill);
    EXPECT_EQ(list.getSlotCount(), 3) << "five slots in the table, three in the list";
    EXPECT_EQ(list.getRowCount(), 3);
    list.open();
    settle(list);
    list.activate();
    settle(list);
    pass(list, "DOWN_ARROW");
    pass(list, "DOWN_ARROW");
    EXPECT_EQ(list.getCursor(), 2);
    EXPECT_EQ(list.getFragmentAtCursor(), 3);

    // A skill without slots: no row, no cursor row; the steps that address it do nothing and
    // decide never fires, while cancel still does.
    list.deactivate();
    settle(list);
    list.setTarget(member, kHelpSkill);
    EXPECT_EQ(list.getRowCount(), 0);
    FragmentUtil::attach(-1, 4, 0, kHelpSkill, 0);
    list.rebuild();
    EXPECT_EQ(list.getFragmentAtCursor(), -1) << "a record naming a slot the skill lacks is not offered";
    list.activate();
    settle(list);
    pass(list, "ENTER");
    EXPECT_NE(list.getLastResult(), Pad::kResultDecide);
    holdKeys({"ESC"});
    list.input(kDt);
    holdKeys({});
    EXPECT_EQ(list.getLastResult(), Pad::kResultCancel);
    list.confirm();
    list.deactivate();
    settle(list);
}

// A list shows its rows only while it is open: its close animation, played when the player
// leaves its level (by a decide as by a cancel), takes the rows' names and cursor bar off the
// screen, and its open animation (or the skill list's reopen one) brings them back.
TEST_F(FragmentWindowTest, AClosedListShowsNoRows) {
    own({0, 1});
    joinMembers({0});
    PartyMember* member = UserDataParty::getMember(0);
    FragmentUtil::attach(-1, 0, 0, kAttackSkill, 0);
    MainMenuWindowRegistry registry(nullptr);
    MainMenuFragmentSkillList* skills = registry.getFragmentSkillList();
    MainMenuFragmentList* fragments = registry.getFragmentList();
    MainMenuFragmentSkillAttachList slots;
    skills->setMember(member);
    slots.setTarget(member, kAttackSkill);
    fragments->setup(kAttackSkill, 0);
    // The first row slot's pane, seen from the screen: the pane and every pane above it shown.
    const auto shows = [](FragmentRowList& list, const char* pane) {
        ambrix::AXLayout* row = list.getRows() != nullptr ? list.getRows()->getItemLayout(0) : nullptr;
        const vxgl::scl::CPaneBase* p = row != nullptr ? row->findPane(pane) : nullptr;
        EXPECT_NE(p, nullptr) << pane;
        return p != nullptr && p->isVisibleInTree();
    };
    struct Case {
        FragmentRowList* list;
        const char* name;
        const char* bar;
    } const cases[] = {
        {skills, "Txt_skill_name_00", "Pic_Root_fragment_SL_00_cursor"},
        {&slots, "Txt_fragment_name", "Pic_Root_fragment_SL_01_cursor"},
        {fragments, "Txt_fragment_name1", "Pic_Root_fragment_SL_02_cursor"},
    };
    for (const Case& c : cases) {
        FragmentRowList& list = *c.list;
        list.open();
        settle(list);
        list.activate();
        settle(list);
        EXPECT_TRUE(shows(list, c.name)) << c.name;
        EXPECT_TRUE(shows(list, c.bar)) << c.bar;
        // Decided, then closed: the decided row's bar goes with the rest.
        list.confirm();
        settle(list);
        list.close(false);
        settle(list);
        EXPECT_FALSE(shows(list, c.name)) << c.name;
        EXPECT_FALSE(shows(list, c.bar)) << c.bar;
        list.open();
        settle(list);
        EXPECT_TRUE(shows(list, c.name)) << c.name << " open again";
        list.close(false);
        settle(list);
    }
    skills->reopen();
    settle(*skills);
    EXPECT_TRUE(shows(*skills, "Txt_skill_name_00")) << "reopened";
}

TEST_F(FragmentWindowTest, TheFragmentListFiltersByTabKeepsCursorAndNameSwitchAndClearsNewMarks) {
    // Owned: 0 3 6 9 12 15 (attack), 1 4 7 (help), 2 (common); fragment 3 attached to character 1,
    // fragment 6 to character 3, 1 to character 2.
    own({0, 1, 2, 3, 4, 6, 7, 9, 12, 15}, true);
    FragmentUtil::attach(-1, 3, 1, kOtherAttack, 0);
    FragmentUtil::attach(-1, 6, 3, 40, 0);
    FragmentUtil::attach(-1, 1, 2, 17, 0);
    joinMembers({0});
    MainMenuWindowRegistry registry(nullptr);
    MainMenuFragmentList* list = registry.getFragmentList();
    ASSERT_NE(list, nullptr);
    ambrix::AXLayout* menu = registry.getFragmentFirstMenu()->getLayout();

    // Opening on fragment 12 (index 8 of 10): fewer than four rows follow, so the last five show.
    list->setup(kAttackSkill, 12);
    EXPECT_EQ(list->getCursorIndex(), 8);
    EXPECT_EQ(list->getRows()->getTopIndex(), 5u);
    EXPECT_FALSE(FragmentUtil::isNew(12)) << "the cursor rested on it";
    EXPECT_TRUE(FragmentUtil::isNew(9));
    EXPECT_TRUE(visible(menu, "ctrl_arrow"));
    // Opening on fragment 2 (index 2): four rows follow, so it is the first one shown.
    list->setup(kAttackSkill, 2);
    EXPECT_EQ(list->getCursorIndex(), 2);
    EXPECT_EQ(list->getRows()->getTopIndex(), 2u);
    // A fragment not listed opens on the first row.
    list->setup(kAttackSkill, 5);
    EXPECT_EQ(list->getCursorIndex(), 0);
    EXPECT_EQ(list->getSelectedFragment(), 0);

    list->open();
    settle(*list);
    list->activate();
    settle(*list);
    for (int i = 0; i < 6; ++i)
        pass(*list, "DOWN_ARROW");
    EXPECT_EQ(list->getCursorIndex(), 6);
    EXPECT_EQ(list->getSelectedFragment(), 7);
    EXPECT_FALSE(FragmentUtil::isNew(7)) << "passed over";
    EXPECT_TRUE(FragmentUtil::isNew(9));
    const uint32_t top = list->getRows()->getTopIndex();
    EXPECT_EQ(top, 2u);
    list->animate(kDt);
    EXPECT_TRUE(visible(menu, "scroll_arrow_u"));
    EXPECT_TRUE(visible(menu, "scroll_arrow_d"));

    // SQUARE shows the effects' names, and they stay on through tab changes.
    pass(*list, "SPACE");
    EXPECT_TRUE(list->isShowingEffectNames());
    EXPECT_EQ(sound.effects().back(), MainMenuFragmentList::kNameSwitchSound);

    // R1: the attack tab (0 3 6 9 12 15): index 6 clamps to the last row.
    pass(*list, "E");
    EXPECT_EQ(list->getTab()->getCurrent(), 1);
    EXPECT_EQ(list->getContent(), (std::vector<int32_t>{0, 3, 6, 9, 12, 15}));
    EXPECT_EQ(list->getCursorIndex(), 5);
    EXPECT_EQ(list->getSelectedFragment(), 15);
    EXPECT_EQ(list->getRows()->getTopIndex(), 1u) << "kept in view, not back at the top";
    EXPECT_TRUE(list->isShowingEffectNames());
    pass(*list, "E");
    EXPECT_EQ(list->getContent(), (std::vector<int32_t>{1, 4, 7}));
    EXPECT_EQ(list->getCursorIndex(), 2);
    pass(*list, "E");
    EXPECT_EQ(list->getContent(), (std::vector<int32_t>{2}));
    pass(*list, "E");
    EXPECT_EQ(list->getTab()->getCurrent(), 0) << "past the last tab: the first";
    EXPECT_TRUE(playing(list->getTab()->getLayout(), "Tag_tab_mmr_all_on"));

    // Rows: the equip icon of characters 0 to 2 only; caution marks for unfitting fragments.
    list->setup(kAttackSkill, 0);
    ambrix::AXLayoutList* rows = list->getRows();
    const auto rowOf = [&](int32_t fragment) {
        const auto& content = list->getContent();
        const int32_t index = int32_t(std::find(content.begin(), content.end(), fragment) - content.begin());
        return rows->getItemLayout(index - int32_t(rows->getTopIndex()));
    };
    ambrix::AXLayout* one = rowOf(1);  // help, attached to character 2, unfitting the attack skill
    ASSERT_NE(one, nullptr);
    EXPECT_TRUE(visible(one, "Swt_equip_icon_01_02"));
    EXPECT_TRUE(visible(one, "Swt_equip_icon_01_02_s"));
    EXPECT_FALSE(visible(one, "Swt_equip_icon_01_00"));
    EXPECT_TRUE(visible(one, "Swt_caution_icon_01"));
    EXPECT_FALSE(visible(one, "Swt_caution_icon_00"));
    EXPECT_TRUE(showsTexture(one, "Tex_fragment_00", "fragment_01"));
    ambrix::AXLayout* two = rowOf(2);  // common, free: fits, no icon
    for (const char* pane : {"Swt_equip_icon_01_00", "Swt_equip_icon_01_01", "Swt_equip_icon_01_02",
                             "Swt_caution_icon_00", "Swt_caution_icon_01"})
        EXPECT_FALSE(visible(two, pane)) << pane;
    list->setup(kAttackSkill, 6);
    ambrix::AXLayout* six = rowOf(6);  // attached to character 3
    ASSERT_NE(six, nullptr);
    for (int32_t chara = 0; chara < 3; ++chara)
        EXPECT_FALSE(visible(six, mainmenu::PaneName("Swt_equip_icon_01_%02d", chara))) << chara;
}

// ---- the registry ----

TEST_F(FragmentWindowTest, TheFirstMenuOutlivesTheWindowsShowingPanesOfItsLayout) {
    joinMembers({0});
    MainMenuWindowRegistry registry(nullptr);
    MainMenuWinFragmentFirstMenu* first = registry.getFragmentFirstMenu();
    MainMenuFragmentList* list = registry.getFragmentList();
    registry.getFragmentSecondMenu();
    first->close(true);
    registry.getFragmentSecondMenu()->close(true);
    list->requestFinish();
    registry.animate(kDt);
    EXPECT_FALSE(registry.hasWindow(MainMenuWindowRegistry::kSlotFragmentList));
    EXPECT_FALSE(registry.hasWindow(MainMenuWindowRegistry::kSlotFragmentSecondMenu));
    EXPECT_TRUE(registry.hasWindow(MainMenuWindowRegistry::kSlotFragmentFirstMenu))
        << "the list and the second menu were still there when it was asked";
    registry.animate(kDt);
    EXPECT_FALSE(registry.hasWindow(MainMenuWindowRegistry::kSlotFragmentFirstMenu));
}

// ---- the screen ----

TEST_F(FragmentFlowTest, AttachMovesChoosesAgainAndRemovesWithTheirEffectsAndLeavingFillsUpTheParty) {
    joinMembers({0, 1, 2});
    // Owned: 0 (attack), 1 (help), 2 (common), 3 (attack, set into member 1's skill 9, slot 0).
    own({0, 1, 2, 3});
    FragmentUtil::attach(-1, 3, 1, kOtherAttack, 0);
    for (int32_t slot : {0, 1, 2})
        UserDataParty::getMember(slot)->setHp(1);
    MainMenuStateFragment* state = openFragments();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(windows().getStatusBackGround()->getStage(), 1);
    EXPECT_EQ(skills()->getContent(), (Skills{0, 1, 2, 30})) << "skill 7 takes no fragments; 30 is a general skill";

    // The three-slot attack skill, its empty slot 0: the list opens on its first row.
    press("DOWN_ARROW");
    press("DOWN_ARROW");
    ASSERT_EQ(skills()->getSelectedSkill(), kAttackSkill);
    ASSERT_TRUE(pressTo(state, "ENTER", MainMenuStateFragment::kModeSlotSelection));
    EXPECT_EQ(windows().getStatusBackGround()->getStage(), 2);
    EXPECT_EQ(slots()->getRowCount(), 3);
    ASSERT_TRUE(pressTo(state, "ENTER", MainMenuStateFragment::kModeFragmentSelection));
    EXPECT_EQ(windows().getStatusBackGround()->getStage(), 3);
    EXPECT_EQ(list()->getCursorIndex(), 0);

    // Fragment 3 moves over from member 1's skill.
    for (int i = 0; i < 3; ++i)
        press("DOWN_ARROW");
    ASSERT_EQ(list()->getSelectedFragment(), 3);
    ASSERT_TRUE(pressTo(state, "ENTER", MainMenuStateFragment::kModeSlotSelection));
    EXPECT_EQ(FragmentUtil::getSkillSlots(0, kAttackSkill), (FragmentUtil::Slots{3, -1, -1}));
    EXPECT_EQ(FragmentUtil::getSkillSlots(1, kOtherAttack), (FragmentUtil::Slots{-1, -1, -1}));
    EXPECT_EQ(state->getLastEffect(), MainMenuStateFragment::kAttachEffectFirst);
    EXPECT_EQ(state->getEffectCount(), 1);
    EXPECT_EQ(slots()->getFragmentAtCursor(), 3);

    // The filled slot opens the list on its fragment; choosing it again changes nothing and still
    // plays the effect.
    ASSERT_TRUE(pressTo(state, "ENTER", MainMenuStateFragment::kModeFragmentSelection));
    EXPECT_EQ(list()->getSelectedFragment(), 3);
    const auto before = placements();
    ASSERT_TRUE(pressTo(state, "ENTER", MainMenuStateFragment::kModeSlotSelection));
    EXPECT_EQ(placements(), before);
    EXPECT_EQ(state->getEffectCount(), 2);

    // An unfitting help fragment goes into slot 1; the common one into slot 2 (effect 11), then
    // SQUARE takes it out (effect 14).
    press("DOWN_ARROW");
    ASSERT_EQ(slots()->getCursor(), 1);
    ASSERT_TRUE(pressTo(state, "ENTER", MainMenuStateFragment::kModeFragmentSelection));
    press("DOWN_ARROW");
    ASSERT_EQ(list()->getSelectedFragment(), 1);
    ASSERT_TRUE(pressTo(state, "ENTER", MainMenuStateFragment::kModeSlotSelection));
    EXPECT_EQ(FragmentUtil::getSkillSlots(0, kAttackSkill), (FragmentUtil::Slots{3, 1, -1}));
    EXPECT_EQ(state->getLastEffect(), MainMenuStateFragment::kAttachEffectFirst + 1);
    std::vector<RandomRange> effects;
    FragmentUtil::collectSkillEffects(0, kAttackSkill, effects);
    EXPECT_EQ(effects.size(), 1u) << "base 3's effect; the help fragment's do not count";
    press("DOWN_ARROW");
    ASSERT_TRUE(pressTo(state, "ENTER", MainMenuStateFragment::kModeFragmentSelection));
    press("DOWN_ARROW");
    press("DOWN_ARROW");
    ASSERT_EQ(list()->getSelectedFragment(), 2);
    ASSERT_TRUE(pressTo(state, "ENTER", MainMenuStateFragment::kModeSlotSelection));
    EXPECT_EQ(state->getLastEffect(), MainMenuStateFragment::kAttachEffectFirst + 2);
    press("SPACE");
    EXPECT_EQ(state->getLastEffect(), MainMenuStateFragment::kRemoveEffectFirst + 2);
    EXPECT_EQ(FragmentUtil::getSkillSlots(0, kAttackSkill), (FragmentUtil::Slots{3, 1, -1}));
    EXPECT_EQ(FragmentUtil::getOwner(2), -1);
    const int32_t count = state->getEffectCount();
    press("SPACE");
    EXPECT_EQ(state->getEffectCount(), count) << "nothing to remove from an empty slot";

    // Back out: the background returns to stage 0, the windows go and the party is full again.
    ASSERT_TRUE(pressTo(state, "ESC", MainMenuStateFragment::kModeSkillSelection));
    press("ESC");
    steps(60);
    EXPECT_NE(topState(), state);
    EXPECT_EQ(windows().getStatusBackGround()->getStage(), 0);
    for (int32_t slot = MainMenuWindowRegistry::kSlotFragmentSkillList;
         slot <= MainMenuWindowRegistry::kSlotFragmentList; ++slot)
        EXPECT_FALSE(windows().hasWindow(slot)) << slot;
    for (int32_t slot : {0, 1, 2}) {
        const PartyMember& member = *UserDataParty::getMember(slot);
        EXPECT_EQ(member.getParam(0), member.getParam(PartyMember::kDerivedOffset)) << slot;
        EXPECT_EQ(member.getParam(1), member.getParam(PartyMember::kDerivedOffset + 1)) << slot;
    }
    EXPECT_EQ(MainMenuRunLog::screen(MainMenuRunLog::kScreenFragments).figure, 4);
}

TEST_F(FragmentFlowTest, ShouldersWaitForTheBackgroundAndAnEmptyFragmentListOnlyCancels) {
    joinMembers({0, 1, 2});
    MainMenuStateFragment* state = openFragments();
    ASSERT_NE(state, nullptr);
    MainMenuWinFragmentFirstMenu* first = windows().getFragmentFirstMenu();
    MainMenuWinStatusBackGround* background = windows().getStatusBackGround();
    press("E");
    EXPECT_EQ(first->getSelectedIndex(), 1);
    EXPECT_TRUE(background->isBusy());
    EXPECT_EQ(background->getCharacterIndex(), 1);
    press("E");
    EXPECT_EQ(first->getSelectedIndex(), 1) << "not read while the picture changes";
    settleBackground();
    press("Q");
    EXPECT_EQ(first->getSelectedIndex(), 0);
    EXPECT_EQ(skills()->getMember(), UserDataParty::getMember(0));

    // No fragment owned: decide on the list does nothing, cancel goes back.
    ASSERT_TRUE(pressTo(state, "ENTER", MainMenuStateFragment::kModeSlotSelection));
    ASSERT_TRUE(pressTo(state, "ENTER", MainMenuStateFragment::kModeFragmentSelection));
    EXPECT_EQ(list()->getRowCount(), 0);
    EXPECT_EQ(list()->getSelectedFragment(), -1);
    press("ENTER");
    steps(10);
    EXPECT_EQ(state->getMode(), MainMenuStateFragment::kModeFragmentSelection);
    EXPECT_EQ(state->getEffectCount(), 0);
    EXPECT_TRUE(pressTo(state, "ESC", MainMenuStateFragment::kModeSlotSelection));
}

TEST_F(FragmentFlowTest, WithoutJoinedMembersTheScreenClosesAtOnce) {
    ASSERT_NE(openMenu(), nullptr);
    steps(30);
    MainMenuStateManager* states = m_menu->getStateManager();
    const size_t depth = states->getDepth();
    states->changeState(MainMenuStateManager::kStateFragment);
    ASSERT_EQ(states->getDepth(), depth + 1);
    steps(60);
    EXPECT_EQ(states->getDepth(), depth);
    for (int32_t slot = MainMenuWindowRegistry::kSlotFragmentSkillList;
         slot <= MainMenuWindowRegistry::kSlotFragmentList; ++slot)
        EXPECT_FALSE(windows().hasWindow(slot)) << slot;
}
