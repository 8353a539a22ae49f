// The fragment screen's menu windows.
#include "menu/mainmenu/MainMenuWinFragment.h"

#include <vector>

#include "ambrix/input/AXPadController.h"
#include "ambrix/input/Input.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/PaneText.h"
#include "core/rules/SkillQueries.h"
#include "data/items/FragmentData.h"
#include "data/screens/LayoutList.h"
#include "data/text/PadConStrID.h"
#include "data/battle/PartyData.h"
#include "data/items/RandomRange.h"
#include "event/chara/CharaRegistry.h"
#include "menu/FragmentUtil.h"
#include "menu/MenuLayoutSteps.h"
#include "menu/mainmenu/MainMenuLayoutNames.h"
#include "menu/mainmenu/MainMenuWindowRegistry.h"
#include "save/party/PartyMember.h"
#include "save/party/UserDataParty.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/AnimatorSteps.h"
#include "screenlayout/PaneBase.h"

namespace steps = vxgl::scl::steps;
using mainmenu::PaneName;
using Pad = ambrix::AXPadController;

namespace {

// The panes of another window that live on the first menu's layout.
constexpr int32_t kBorrowingSlots[] = {
    MainMenuWindowRegistry::kSlotFragmentSkillList, MainMenuWindowRegistry::kSlotFragmentSkillAttachList,
    MainMenuWindowRegistry::kSlotFragmentSecondMenu, MainMenuWindowRegistry::kSlotFragmentThirdMenu,
    MainMenuWindowRegistry::kSlotFragmentList};

// The picture a layout list names for n, on the pane; the pane stays as it was when the list, the
// entry or the picture is missing.
void showListPicture(const ambrix::AXLayout* layout, vxgl::scl::CPaneBase* pane, const char* list, int32_t n) {
    const LayoutList* lists = LayoutList::getInstance();
    const char* name = lists != nullptr ? lists->findPath(list, n) : nullptr;
    if (name != nullptr)
        mainmenu::setPaneTexture(layout, pane, name);
}

// The support member's character name; -1 when the fragment or its support member is unknown.
int32_t supportNameText(int32_t fragment) {
    const PartyData* party = PartyData::getInstance();
    // The way leads from the fragment to its support id, to the support record, to the character
    // and its name. A negative id is not looked up.
    const int32_t support = FragmentUtil::getSupportId(fragment);
    const SupportDataRecord* record = party != nullptr && support >= 0 ? party->getSupportData(support) : nullptr;
    return record != nullptr ? getCharaNameTextId(record->charaId) : -1;
}

// An empty party slot gives -1 instead of a character id.
int32_t charaOfPartySlot(int32_t partySlot) {
    const PartyMember* member = UserDataParty::getMember(partySlot);
    return member != nullptr ? member->getCharaId() : -1;
}

} // namespace

namespace fragmentmenu {

// Finds the fragments attached to one skill of one character. The link is stored with the
// fragment, as owner, skill and slot, so all fragments are searched. A row left at -1 has no
// fragment.
SlotTable collectSlotTable(int32_t charaId, int32_t skill) {
    SlotTable table;
    table.fragments.fill(-1);
    if (charaId < 0 || skill < 0)
        return table;
    for (int32_t f = 0; f < kFragmentCount; ++f) {
        if (FragmentUtil::getOwner(f) != charaId || FragmentUtil::getSkill(f) != skill)
            continue;
        // Counted before the slot is checked, so the total can exceed the filled rows: three
        // attached fragments, one with a slot beyond the shown rows, count as 3 but fill 2 at
        // most.
        ++table.attached;
        // The slot index comes from the save: only the shown rows are filled.
        const int32_t slot = FragmentUtil::getSlot(f);
        // If two fragments name the same slot, the one with the higher number stays in the table.
        if (slot >= 0 && slot < kShownSlots)
            table.fragments[size_t(slot)] = f;
    }
    return table;
}

// Gives the ranked-up skill when the attached effects include an upgrade, else the skill itself.
// The first upgrade found decides, so several of them still raise the skill by one rank.
int32_t shownSkill(int32_t charaId, int32_t skill) {
    std::vector<RandomRange> effects;
    FragmentUtil::collectSkillEffects(charaId, skill, effects);
    for (const RandomRange& effect : effects)
        if (effect.act == kUpgradeEffectType)
            return getSkillRankup(skill);
    return skill;
}

// Packs two facts into one picture number. A fitting fragment attached to owner 1 gives 1; an
// unfit, free one gives 3; an unfit one attached to owner 1 gives 3 + 1 + 1 = 5; a fitting, free
// one needs no icon and gives -1. For owners 0 to 2 the results 0-2, 3 and 4-6 do not overlap.
int32_t equipIconNumber(int32_t fragment, int32_t skill) {
    const int32_t owner = FragmentUtil::getOwner(fragment);
    const bool unfit = !FragmentUtil::isUsableOnSkill(fragment, skill);
    const bool attached = owner != -1;
    if (!unfit && !attached)
        return -1;
    return (unfit ? 3 : 0) + (attached ? owner : 0) + (unfit && attached ? 1 : 0);
}

} // namespace fragmentmenu

// ---- panels and rows ----

FragmentSkillPanel::FragmentSkillPanel(ambrix::AXLayout* layout)
    : m_layout(layout), m_name(mainmenu::findPane(layout, "Txt_skill_name_00")),
      m_type(mainmenu::findPane(layout, "Txt_skill_type_00")),
      m_typeBase(mainmenu::findPane(layout, "Tex_skillname_base")),
      m_explanation(mainmenu::findPane(layout, "Txt_skill_exp_00")),
      m_icon(mainmenu::findPane(layout, "Tex_skill_icon_00")),
      m_equipped(mainmenu::findPane(layout, "Num_slot_equiped")), m_max(mainmenu::findPane(layout, "Num_slot_max")) {}

// Slots are counted for the skill as passed in, while name, type, explanation and icon come from
// m_shown, which may be its ranked-up form. The caller supplies the attached count, taken from
// collectSlotTable().
void FragmentSkillPanel::show(int32_t partySlot, int32_t skill, int32_t attached) {
    ambrix::setPaneNumber(m_max, FragmentUtil::getSlotCount(partySlot, skill));
    m_shown = fragmentmenu::shownSkill(charaOfPartySlot(partySlot), skill);
    menu_steps::setPaneTextId(m_name, getSkillNameId(m_shown));
    // A type outside the four keeps the text and colour shown before.
    const int32_t type = getSkillType(m_shown);
    // Type 2, for example, shows the third text from kSkillTypeTextFirst and the texture
    // colorbase_skill_02.
    if (type >= 0 && type < fragmentmenu::kSkillTypeCount) {
        menu_steps::setPaneTextId(m_type, fragmentmenu::kSkillTypeTextFirst + type);
        mainmenu::setPaneTexture(m_layout, m_typeBase, PaneName("colorbase_skill_%02d", type));
    }
    menu_steps::setPaneTextId(m_explanation, getSkillCommentId(m_shown));
    showListPicture(m_layout, m_icon, "skill_icon", getSkillIcon(m_shown));
    ambrix::setPaneNumber(m_equipped, attached);
}

FragmentSlotRow::FragmentSlotRow(ambrix::AXLayout* layout, int32_t row)
    : m_layout(layout), m_row(mainmenu::findPane(layout, PaneName("slot_%02d", row))),
      m_name(mainmenu::findPane(layout, PaneName("Txt_frg_name_%02d", row))),
      m_kind(mainmenu::findPane(layout, PaneName("Tex_col_frg_type_%02d", row))) {}

// An empty slot is passed as -1 and hides the name. The row pane itself is switched by
// setVisible(), so an empty slot can still be seen as a row.
void FragmentSlotRow::showFragment(int32_t fragment) {
    steps::setVisible(m_name, fragment != -1);
    if (fragment != -1)
        menu_steps::setPaneTextId(m_name, FragmentUtil::getNameText(fragment));
    // The kind is tested apart from the fragment, so the colour pane is hidden whenever no kind is
    // known, even if a name is shown.
    const int32_t kind = FragmentUtil::getKind(fragment);
    steps::setVisible(m_kind, kind != -1);
    if (kind != -1)
        mainmenu::setPaneTexture(m_layout, m_kind, PaneName("fragment_%02d", kind));
}

void FragmentSlotRow::setVisible(bool visible) { steps::setVisible(m_row, visible); }

FragmentEffectRow::FragmentEffectRow(ambrix::AXLayout* layout, int32_t row)
    : m_row(mainmenu::findPane(layout, PaneName("additive_effect_%02d", row))),
      m_name(mainmenu::findPane(layout, PaneName("Txt_add_eff_%02d", row))) {}

// The text comes from the fragment's base, so fragments with the same base show the same name
// here.
void FragmentEffectRow::showFragment(int32_t fragment) {
    const int32_t base = FragmentUtil::getBase(fragment);
    steps::setVisible(m_name, base != -1);
    if (base != -1)
        menu_steps::setPaneTextId(m_name, FragmentUtil::getBaseNameText(base));
}

void FragmentEffectRow::setVisible(bool visible) { steps::setVisible(m_row, visible); }

// The pane names are parameters because the detail panel and the choice panel show the same facts
// on different panes.
FragmentSourcePanes::FragmentSourcePanes(ambrix::AXLayout* layout, const char* effectName, const char* effectInfo,
                                         const char* ownerName, const char* ownerPicture)
    : m_layout(layout), m_effectName(mainmenu::findPane(layout, effectName)),
      m_effectInfo(mainmenu::findPane(layout, effectInfo)), m_ownerName(mainmenu::findPane(layout, ownerName)),
      m_ownerPicture(mainmenu::findPane(layout, ownerPicture)) {}

// Makes no test for -1; both panels that use it call it only with a real fragment.
void FragmentSourcePanes::show(int32_t fragment) {
    const int32_t base = FragmentUtil::getBase(fragment);
    menu_steps::setPaneTextId(m_effectName, FragmentUtil::getBaseNameText(base));
    menu_steps::setPaneTextId(m_effectInfo, FragmentUtil::getBaseInfoText(base));
    menu_steps::setPaneTextId(m_ownerName, supportNameText(fragment));
    showListPicture(m_layout, m_ownerPicture, "frag_owner", FragmentUtil::getSupportId(fragment));
}

FragmentDetailPanel::FragmentDetailPanel(ambrix::AXLayout* layout)
    : m_base(mainmenu::findPane(layout, "frag_det_base_00")), m_text(mainmenu::findPane(layout, "fragment_detail_text")),
      m_picture(mainmenu::findPane(layout, "fragment_detail_pic_00")),
      m_source(layout, "Txt_add_eff_05", "Txt_add_eff_exp_00", "Txt_frag_owner_name_00", "Tex_frag_owner_pic_00") {}

// With -1 the three panes are hidden and the source panes keep their last contents.
void FragmentDetailPanel::show(int32_t fragment) {
    for (vxgl::scl::CPaneBase* pane : {m_base, m_text, m_picture})
        steps::setVisible(pane, fragment != -1);
    if (fragment != -1)
        m_source.show(fragment);
}

FragmentChoicePanel::FragmentChoicePanel(ambrix::AXLayout* layout)
    : m_layout(layout), m_detail(mainmenu::findPane(layout, "fragment_detail_01")),
      m_picture(mainmenu::findPane(layout, "fragment_detail_pic_01")),
      m_icon(mainmenu::findPane(layout, "Tex_equip_icon_00")),
      m_source(layout, "Txt_add_eff_06", "Txt_add_eff_exp_01", "Txt_frag_owner_name_01", "dammy_fragment_pic_01") {}

// The skill is needed for the equip icon, which depends on whether the fragment can be used on it.
// With -1 the method ends early and the icon pane is left as it was.
void FragmentChoicePanel::show(int32_t fragment, int32_t skill) {
    steps::setVisible(m_detail, fragment != -1);
    steps::setVisible(m_picture, fragment != -1);
    if (fragment == -1)
        return;
    m_source.show(fragment);
    const int32_t icon = fragmentmenu::equipIconNumber(fragment, skill);
    // The icon is hidden for a fitting, unattached fragment; an unfit, unattached one shows
    // equip_icon_03.
    steps::setVisible(m_icon, icon >= 0);
    if (icon >= 0)
        mainmenu::setPaneTexture(m_layout, m_icon, PaneName("equip_icon_%02d", icon));
}

// ---- the shared window steps ----

FragmentMenuWindow::FragmentMenuWindow(ambrix::AXLayout* layout, const char* in, const char* out)
    : m_sharedLayout(layout), m_in(mainmenu::createAnimator(layout, in)), m_out(mainmenu::createAnimator(layout, out)) {}

// The in animation plays only on the change from closed to open. The finish request is withdrawn
// in either case.
void FragmentMenuWindow::open() {
    if (!m_open) {
        mainmenu::replay(m_in);
        m_open = true;
    }
    m_finishedRequest = false;
}

// Closing twice does not replay the out animation, but the later call decides the finish request,
// so close(false) can be followed by close(true).
void FragmentMenuWindow::close(bool finishedRequest) {
    if (m_open) {
        mainmenu::replay(m_out);
        m_open = false;
    }
    m_finishedRequest = finishedRequest;
}

// Checks both animators whatever m_open says, so an in animation that is still running after
// close() also counts.
bool FragmentMenuWindow::isBusy() const { return steps::isPlaying(m_in) || steps::isPlaying(m_out); }

// True only after a close(true) whose animations have ended; a close(false) leaves the window in
// place for another open().
bool FragmentMenuWindow::isFinished() const { return !isBusy() && m_finishedRequest; }

// ---- the first menu ----

MainMenuWinFragmentFirstMenu::MainMenuWinFragmentFirstMenu(MainMenuWindowRegistry* registry)
    : FragmentMenuWindow(nullptr, nullptr, nullptr), m_registry(registry) {
    m_layout = mainmenu::loadLayout(fragmentmenu::kLayout);
    // The base was constructed without a layout, since it is loaded only in this body. The base's
    // pointer is filled in here, and its two animators follow in create().
    m_sharedLayout = m_layout;
    m_pad = std::make_unique<PadConStrID>();
    m_panel = std::make_unique<FragmentSkillPanel>(m_layout);
    // One row object for each slot that can be shown; showSkill() decides how many are visible.
    for (int32_t row = 0; row < fragmentmenu::kShownSlots; ++row)
        m_rows.emplace_back(m_layout, row);
    if (m_layout != nullptr) {
        m_layout->loadExternal("x0_cmn_skl_icon");
        m_layout->loadExternal(fragmentmenu::kLayout);
    }
}

MainMenuWinFragmentFirstMenu::~MainMenuWinFragmentFirstMenu() {
    m_pad.reset();
    // This window loaded the layout and therefore deletes it. Windows whose panes live on it must
    // be gone by then, which isFinished() waits for.
    ambrix::deleteLayout(m_layout);
}

void MainMenuWinFragmentFirstMenu::create(MainMenuWindowRegistry&) {
    m_in = mainmenu::createAnimator(m_layout, "Tag_fragment_1st_in");
    m_out = mainmenu::createAnimator(m_layout, "Tag_fragment_1st_out");
    steps::setVisible(mainmenu::findPane(m_layout, "base_eff_01"), false);
    UserDataParty::collectJoinedMembers(m_members);
    // With nobody joined there is nothing to select: the window asks to be finished and the pad is
    // left without columns.
    if (m_members.empty()) {
        m_finishedRequest = true;
        return;
    }
    m_pad->reset();
    // One column for each member, in the order of m_members, so that input() can use the pad's
    // column directly as an index.
    m_pad->setColumns(int32_t(m_members.size()), mainmenu::kCaptionDirections);
    m_pad->setButtonText(Pad::kOptionShouldersOnly, true, fragmentmenu::kCaptionMemberSwitch);
    m_pad->setColumn(0);
    m_pad->updateScroll();
}

bool MainMenuWinFragmentFirstMenu::isFinished() const {
    if (!FragmentMenuWindow::isFinished())
        return false;
    if (m_registry == nullptr)
        return true;
    // The windows in these slots have panes on this window's layout. Reporting finished while one
    // of them is still registered could get the layout deleted under it.
    for (int32_t slot : kBorrowingSlots)
        if (m_registry->hasWindow(slot))
            return false;
    return true;
}

void MainMenuWinFragmentFirstMenu::animate(float dt) {
    if (m_layout != nullptr)
        m_layout->update(dt);
}

void MainMenuWinFragmentFirstMenu::draw(MainMenuWindowRegistry&) {
    if (m_layout != nullptr)
        m_layout->draw();
}

void MainMenuWinFragmentFirstMenu::input(float dt) {
    // While input is disabled or an animation plays, the pad is not updated and m_lastResult keeps
    // its value.
    if (!m_inputEnabled || isBusy())
        return;
    m_lastResult = m_pad->update(dt);
    // Only a move changes the selected member; other results stay in m_lastResult until
    // takeResult() fetches them.
    if (m_lastResult != Pad::kResultMoved)
        return;
    const int32_t column = m_pad->getColumn();
    if (column >= 0 && column < int32_t(m_members.size()))
        m_selected = column;
    // Remembers the direction of the last switch. L1 is tested first and so wins over R1, and a
    // move with neither leaves the direction unchanged.
    if (ambrix::isButtonInput(ambrix::INPUT_L1, 1))
        m_backwards = true;
    else if (ambrix::isButtonInput(ambrix::INPUT_R1, 1))
        m_backwards = false;
}

// Resets the result to -1 while handing it out, so that one press is not acted on twice.
int32_t MainMenuWinFragmentFirstMenu::takeResult() {
    const int32_t result = m_lastResult;
    m_lastResult = -1;
    return result;
}

// Looks the member up by pointer, because a party slot need not equal the position in m_members.
// An empty slot or a member not in the list leaves the selection unchanged.
void MainMenuWinFragmentFirstMenu::selectMember(int32_t partySlot) {
    const PartyMember* member = UserDataParty::getMember(partySlot);
    for (size_t i = 0; member != nullptr && i < m_members.size(); ++i)
        if (m_members[i] == member) {
            // Column and m_selected are set together; input() brings them into line only after a
            // move on the pad.
            m_pad->setColumn(int32_t(i));
            m_selected = int32_t(i);
            return;
        }
}

PartyMember* MainMenuWinFragmentFirstMenu::getSelectedMember() const {
    // Null when the index lies outside the list, as it does for any index when nobody has joined.
    return m_selected >= 0 && m_selected < int32_t(m_members.size()) ? m_members[size_t(m_selected)] : nullptr;
}

void MainMenuWinFragmentFirstMenu::showSkill(int32_t skill) {
    const PartyMember* member = getSelectedMember();
    // Without a selected member, slot and character are both -1, and the table then comes back
    // with no fragment in any row.
    const int32_t partySlot = member != nullptr ? member->getSlot() : -1;
    const fragmentmenu::SlotTable table = fragmentmenu::collectSlotTable(member != nullptr ? member->getCharaId() : -1, skill);
    m_panel->show(partySlot, skill, table.attached);
    const int32_t slots = FragmentUtil::getSlotCount(partySlot, skill);
    for (int32_t row = 0; row < int32_t(m_rows.size()); ++row) {
        // With two slots, rows 0 and 1 are filled and shown and the others are hidden. The loop
        // ends at the number of rows, so a larger slot count does not lead past them. A slot
        // without a fragment passes -1.
        if (row < slots)
            m_rows[size_t(row)].showFragment(table.fragments[size_t(row)]);
        m_rows[size_t(row)].setVisible(row < slots);
    }
}

// ---- the second and third menus ----

MainMenuWinFragmentSecondMenu::MainMenuWinFragmentSecondMenu(ambrix::AXLayout* layout)
    : FragmentMenuWindow(layout, "Tag_fragment_2nd_in", "Tag_fragment_2nd_out"), m_detail(layout) {
    for (int32_t row = 0; row < fragmentmenu::kShownSlots; ++row) {
        m_rows.emplace_back(layout, row);
        // Rows stay hidden until showSlots() knows how many slots the skill has.
        m_rows.back().setVisible(false);
    }
}

void MainMenuWinFragmentSecondMenu::showSlots(const PartyMember* member, int32_t skill) {
    // The slot count depends on the party slot and the table on the character id, so both are
    // taken from the member; a null member gives -1 for each.
    const int32_t slots = FragmentUtil::getSlotCount(member != nullptr ? member->getSlot() : -1, skill);
    const fragmentmenu::SlotTable table = fragmentmenu::collectSlotTable(member != nullptr ? member->getCharaId() : -1, skill);
    for (int32_t row = 0; row < int32_t(m_rows.size()); ++row) {
        if (row < slots)
            m_rows[size_t(row)].showFragment(table.fragments[size_t(row)]);
        // Set for every row on each call, so rows left over from a skill with more slots
        // disappear.
        m_rows[size_t(row)].setVisible(row < slots);
    }
}

void MainMenuWinFragmentSecondMenu::showDetail(int32_t fragment) { m_detail.show(fragment); }

// Has no rows of its own: it shows one fragment at a time through the choice panel.
MainMenuWinFragmentThirdMenu::MainMenuWinFragmentThirdMenu(ambrix::AXLayout* layout)
    : FragmentMenuWindow(layout, "Tag_fragment_3rd_in", "Tag_fragment_3rd_out"), m_choice(layout) {}

void MainMenuWinFragmentThirdMenu::showDetail(int32_t fragment, int32_t skill) { m_choice.show(fragment, skill); }
