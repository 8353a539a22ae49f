// The skill menu.
#include "battle/presentation/hud/BtlHudSkill.h"

#include <algorithm>
#include <string>

#include "ambrix/input/AXPadController.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutList.h"
#include "ambrix/layout/PaneText.h"
#include "battle/presentation/hud/BtlHudLayouts.h"
#include "battle/model/BtlPartyList.h"
#include "battle/presentation/BattleView.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaActions.h"
#include "battle/presentation/hud/BtlHudAnim.h"
#include "core/rules/SkillQueries.h"
#include "data/items/FragmentData.h"
#include "data/screens/LayoutList.h"
#include "data/text/TextTable.h"
#include "save/sections/UserDataFragment.h"
#include "screenlayout/PaneBase.h"

namespace {

// These numbers are passed to BtlHudLayouts, which counts layouts and lists separately: the first
// three select layouts, while kSkillList selects a layout list.
constexpr int32_t kSkillMenuLayout = 2;
// The skill list shows copies of the row layout through the list area's root pane.
constexpr int32_t kSkillAreaLayout = 3;
constexpr int32_t kSkillRowLayout = 4;
constexpr int32_t kSkillList = 1;

struct SkillMenuNames {
    const char* in;
    const char* cancel;
    const char* pane;
};

// The position in this table is the menu kind held in m_menuKind. Reordering it would also break
// kOverdriveMenu and m_toThirdMenu, which covers kinds 0 and 1.
constexpr SkillMenuNames kSkillMenuNames[BtlHudSkill::kMenuCount] = {
    {"Tag_2nd_atk_in", "Tag_2nd_atk_cancel_out", "Null_menu_attack"},
    {"Tag_2nd_sup_in", "Tag_2nd_sup_cancel_out", "Null_menu_support"},
    {"Tag_2nd_ech_in", "Tag_2nd_ech_cancel_out", "Null_menu_aet_charge"},
    {"Tag_2nd_ovd_in", "Tag_2nd_ovd_cancel_out", "Null_menu_overdrive"},
    {"Tag_2nd_esc_in", "Tag_2nd_esc_cancel_out", "Null_menu_escape"},
};

// The names must stand in the order of the slot animation constants such as kSlotIn and
// kCursorOut, because the constructor stores each animator under its position here.
constexpr const char* kSkillSlotAnimationNames[BtlHudSkill::kSlotAnimationCount] = {
    "Tag_skill_slot_in",         "Tag_skill_slot_out",           "Tag_skill_slot_cursor_in",
    "Tag_skill_slot_cursor_out", "Tag_skill_slot_cursor_sub_in", "Tag_skill_slot_cursor_sub_out",
};

constexpr int32_t kOverdriveMenu = 3;

} // namespace

// Looks up the panes and animators once and leaves the menu hidden. Without layouts it returns
// early, and the pointers and lists keep their initial state.
BtlHudSkill::BtlHudSkill(BattleView* battle) : BtlHud(0), m_battle(battle) {
    const BtlHudLayouts* hud = battle != nullptr ? battle->getHudLayouts() : nullptr;
    if (hud == nullptr)
        return;
    m_layout = hud->getLayout(kSkillMenuLayout);
    m_list = hud->getLayoutList(kSkillList);
    if (m_layout != nullptr) {
        m_rootPane = m_layout->findPane("Root_2nd_menu");
        m_fragmentRoot = m_layout->findPane("Root_fragment_list");
        m_skillSlotPane = m_layout->findPane("ctrl_skill_slot");
        m_detailBase = m_layout->findPane("skill_det_base");
        m_detailText = m_layout->findPane("Txt_skill_detail");
        for (vxgl::scl::CPaneBase* pane :
             {m_rootPane, m_fragmentRoot, m_skillSlotPane, m_detailBase, m_detailText})
            btlhud::setVisible(pane, false);
        for (int32_t m = 0; m < kMenuCount; ++m) {
            m_menus[m].in = m_layout->createAnimator(kSkillMenuNames[m].in);
            m_menus[m].cancel = m_layout->createAnimator(kSkillMenuNames[m].cancel);
            m_menus[m].pane = m_layout->findPane(kSkillMenuNames[m].pane);
            btlhud::setVisible(m_menus[m].pane, false);
        }
        m_toThirdMenu[0] = m_layout->createAnimator("Tag_2nd_atk_to_3rd");
        m_toThirdMenu[1] = m_layout->createAnimator("Tag_2nd_sup_to_3rd");
        m_arrowPanes[0] = m_layout->findPane("btl_2nd_arrow_l");
        m_arrowPanes[1] = m_layout->findPane("btl_2nd_arrow_d");
        m_overdriveLoop = m_layout->createAnimator("Tag_2nd_ovd_loop");
        m_overdriveEnter = m_layout->createAnimator("Tag_2nd_ovd_enter");
        m_arrowUp = m_layout->createAnimator("Tag_odv_arrow_u_act");
        m_arrowDown = m_layout->createAnimator("Tag_odv_arrow_d_act");
        m_overdriveNumberPane = m_layout->findPane("Tex_btl_num_m");
        m_fragmentIn = m_layout->createAnimator("Tag_2nd_fragment_in");
        m_fragmentOut = m_layout->createAnimator("Tag_2nd_fragment_out");
    }
    ambrix::AXLayout* rowLayout = hud->getLayout(kSkillRowLayout);
    if (m_list != nullptr) {
        // The scroll bar belongs to the list area.
        ambrix::AXLayout* area = hud->getLayout(kSkillAreaLayout);
        m_list->setScrollBar(area != nullptr ? area->findPane("scroll_base") : nullptr,
                             area != nullptr ? area->findPane("scroll_slider") : nullptr, kVisibleRows);
        if (area != nullptr)
            btlhud::setVisible(area->getPane(0), true);
        // The first index is the kind of animation and the second the list slot. Appending slot by
        // slot keeps the second index equal to the slot number.
        for (std::vector<vxgl::scl::CAnimatorBase*>& list : m_slotAnimators)
            list.reserve(size_t(m_list->getSlotCount()));
        m_list->loadTextureList("x0_cmn_skl_icon");
        for (int32_t r = 0; r < m_list->getSlotCount(); ++r)
            for (int32_t a = 0; a < kSlotAnimationCount; ++a)
                m_slotAnimators[a].push_back(
                    m_list->getItemLayout(r)->createAnimator(kSkillSlotAnimationNames[a]));
    }
    // The template row itself is not drawn: its copies are.
    if (rowLayout != nullptr) {
        btlhud::setVisible(rowLayout->findPane("Root_skill_slot"), false);
        rowLayout->setEnabled(false);
    }
    btlhud::setVisible(m_detailBase, false);
    btlhud::setVisible(m_detailText, false);
}

// Gives null for a kind or slot out of range, which includes each slot when there is no list.
vxgl::scl::CAnimatorBase* BtlHudSkill::getSlotAnimator(int32_t kind, int32_t layout) const {
    if (kind < 0 || kind >= kSlotAnimationCount || layout < 0 ||
        layout >= int32_t(m_slotAnimators[kind].size()))
        return nullptr;
    return m_slotAnimators[kind][size_t(layout)];
}

// Switches the menu and the template row layouts together. The list area's layout is not among
// them.
void BtlHudSkill::setLayoutsEnabled(bool enabled) {
    const BtlHudLayouts* hud = m_battle != nullptr ? m_battle->getHudLayouts() : nullptr;
    if (hud == nullptr)
        return;
    for (int32_t index : {kSkillMenuLayout, kSkillRowLayout})
        if (ambrix::AXLayout* layout = hud->getLayout(index))
            layout->setEnabled(enabled);
}

// Starts the overdrive loop when the menu's in animation ends. The end is seen as a change between
// two calls: playing at the last one, not playing now. Testing just for "not playing" would also
// start the loop when the in animation had not run at all.
bool BtlHudSkill::update(float dt) {
    vxgl::scl::CAnimatorBase* overdriveIn = m_menus[kOverdriveMenu].in;
    if (m_menuKind == kOverdriveMenu && !btlhud::isPlaying(m_overdriveLoop)) {
        if (m_overdriveInWasPlaying && !btlhud::isPlaying(overdriveIn))
            btlhud::playLooped(m_overdriveLoop);
        m_overdriveInWasPlaying = btlhud::isPlaying(overdriveIn);
    }
    return BtlHud::update(dt);
}

// The menu kind comes from the m_commandCursor callback, or is -1 if none is set. A kind outside
// the table still opens the root pane and plays the slot animations, but no menu of its own.
void BtlHudSkill::open(BtlHudMgr*) {
    setLayoutsEnabled(true);
    m_menuKind = m_commandCursor ? m_commandCursor() : -1;
    btlhud::setVisible(m_rootPane, true);
    btlhud::setVisible(m_skillSlotPane, false);
    for (vxgl::scl::CPaneBase* arrow : m_arrowPanes)
        btlhud::setVisible(arrow, false);
    if (m_menuKind >= 0 && m_menuKind < kMenuCount) {
        // A cancel animation left from the last visit is stopped before the in animation of the
        // same menu starts. The slot animations below are treated the same way.
        btlhud::stop(m_menus[m_menuKind].cancel);
        btlhud::playOnce(m_menus[m_menuKind].in);
        btlhud::setVisible(m_menus[m_menuKind].pane, true);
    }
    for (vxgl::scl::CAnimatorBase* out : m_slotAnimators[kSlotOut])
        btlhud::stop(out);
    for (vxgl::scl::CAnimatorBase* in : m_slotAnimators[kSlotIn])
        btlhud::playOnce(in);
}

void BtlHudSkill::close(BtlHudMgr*) {
    // The menu's animations and pane are found through m_menuKind, so this has to happen before it
    // is cleared below.
    if (m_menuKind >= 0 && m_menuKind < kMenuCount) {
        btlhud::stop(m_menus[m_menuKind].in);
        // Rewound so that the menu's in animation is back at its first frame while the menu is
        // closed.
        btlhud::setStartNow(m_menus[m_menuKind].in);
        btlhud::stop(m_menus[m_menuKind].cancel);
        btlhud::setVisible(m_menus[m_menuKind].pane, false);
    }
    m_menuKind = -1;
    m_selectedItem = -1;
    m_cursorLayoutIndex = -1;
    m_isFragmentListShown = false;
    m_overdriveInWasPlaying = false;
    btlhud::setVisible(m_rootPane, false);
    btlhud::setVisible(m_skillSlotPane, false);
    setLayoutsEnabled(false);
}

// Builds m_listedSkills, which maps a list item to the character's skill index. If skills 1 and 3
// of five are usable in the category, the list holds 1, 3 and item 1 means skill 3. A null
// character gives an empty list and a result of 0.
int32_t BtlHudSkill::setupSkillList(BtlChara* chara, int32_t category) {
    m_chara = chara;
    m_listedSkills.clear();
    if (chara != nullptr)
        for (int32_t i = 0; i < chara->getSkillCount(); ++i)
            if (chara->canUseSkill(i, category))
                m_listedSkills.push_back(i);
    const int32_t listed = getListedCount();
    if (m_list != nullptr) {
        // The count is set before the list is moved to the top, because setTopIndex() goes on to
        // fill the rows from the list's item indices.
        m_list->setItemCount(listed);
        setTopIndex(0);
        // refreshRows() turns on the rows it fills but hides none, so slots beyond the listed
        // skills are hidden here.
        for (int32_t r = 0; r < m_list->getSlotCount(); ++r)
            if (r >= listed)
                btlhud::setVisible(m_list->getItemLayout(r)->getPane(0), false);
    }
    return listed;
}

// A skill can be chosen if the party's plan can afford it and the character has it available.
// Without a character or a plan the answer is no.
bool BtlHudSkill::canChooseSkill(int32_t skillIndex) const {
    const BtlPartyList* plan = m_battle != nullptr ? m_battle->getPartyList() : nullptr;
    return m_chara != nullptr && plan != nullptr && plan->canAfford(m_chara, skillIndex) &&
           m_chara->isSkillAvailable(skillIndex);
}

// Call this after setupSkillList(), since cell i in column 0 stands for listed skill i. The result
// of canChooseSkill() is stored in the pad and read back by isItemDecidable(), so a change in cost
// or availability shows after the next call.
void BtlHudSkill::bindPad(ambrix::AXPadController* pad) {
    m_pad = pad;
    if (pad == nullptr)
        return;
    for (int32_t i = 0; i < getListedCount(); ++i) {
        if (canChooseSkill(m_listedSkills[size_t(i)]))
            pad->setCellDecidable(0, i);
        else
            pad->setCellUndecidable(0, i);
    }
    refreshDecidableMarks();
}

bool BtlHudSkill::isItemDecidable(int32_t item) const {
    return m_pad != nullptr && m_pad->isCellDecidable(0, item);
}

// Moving the list changes which item each row stands for, so the rows are filled again right
// after.
void BtlHudSkill::setTopIndex(int32_t top) {
    if (m_list != nullptr)
        m_list->setTopIndex(top);
    refreshRows();
}

void BtlHudSkill::refreshDecidableMarks() {
    if (m_list == nullptr)
        return;
    // The smallest of the three counts is used: with 3 skills listed, no more than 3 rows are
    // touched even if more are visible.
    const int32_t rows = std::min({kVisibleRows, getListedCount(), m_list->getSlotCount()});
    for (int32_t r = 0; r < rows; ++r) {
        ambrix::AXLayout* row = m_list->getItemLayout(r);
        // The row number is turned into an item first, as the two differ once the list has
        // scrolled. The panes ending in _sub are shown for items that cannot be decided, the
        // others for those that can.
        const bool decidable = isItemDecidable(m_list->getItemIndex(r));
        for (const char* name : {"btl_2nd_cursor0_sub", "btl_2nd_cursor1_sub", "btl_2nd_cursor_layer_sub"})
            btlhud::setVisible(row->findPane(name), !decidable);
        for (const char* name : {"btl_2nd_cursor1", "btl_2nd_cursor_layer"})
            btlhud::setVisible(row->findPane(name), decidable);
    }
}

void BtlHudSkill::refreshRows() {
    if (m_list == nullptr || m_chara == nullptr)
        return;
    const int32_t rows = std::min(m_list->getSlotCount(), getListedCount());
    const LayoutList* lists = LayoutList::getInstance();
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t item = m_list->getItemIndex(r);
        // An item index outside the list ends the refresh, so the rows after it are not filled
        // either.
        if (item < 0 || item >= getListedCount())
            break;
        const int32_t skill = m_listedSkills[size_t(item)];
        ambrix::AXLayout* row = m_list->getItemLayout(r);
        btlhud::setVisible(row->getPane(0), true);
        ambrix::setPaneText(row->findPane("Txt_skill_name"), TextTable::getText(m_chara->getSkillTag(skill)),
                            true);
        ambrix::setPaneNumber(row->findPane("Num_skill_usemp"), m_chara->getSkillCost(skill));
        const char* path = lists != nullptr
                               ? lists->findPath("skill_icon", getSkillIcon(m_chara->getSkillId(skill)))
                               : nullptr;
        // The name and cost are already written by now. Without a path the row just keeps the icon
        // it had.
        if (path == nullptr)
            continue;
        // Fetched before setItemTexture() so that old and new can be compared; the pane is updated
        // when they differ.
        vxgl::scl::prvt::S_LAYOUT_TEXELEM* current = row->findTexture("skill_icon");
        vxgl::scl::prvt::S_LAYOUT_TEXELEM* icon = m_list->setItemTexture(r, path, "skill_icon", true);
        if (icon != nullptr && icon != current)
            btlhud::setStageTexture(row->findPane("Tex_btl_menu_icn"), 0, icon);
    }
}

// Gives -1 when no row currently stands for the item, for example when it is scrolled out of
// reach, or when there is no list.
int32_t BtlHudSkill::findRowOfItem(int32_t item) const {
    for (int32_t r = 0; m_list != nullptr && r < m_list->getSlotCount(); ++r)
        if (m_list->getItemIndex(r) == item)
            return r;
    return -1;
}

// Plays the cursor out on the old row and in on the new one, each in a normal and a sub form
// depending on whether the item can be decided. m_selectedItem must still hold the old item here,
// as it picks the form of the out animation.
void BtlHudSkill::moveListCursor(int32_t item) {
    if (m_list == nullptr || m_pad == nullptr)
        return;
    const int32_t layouts = int32_t(m_slotAnimators[kCursorIn].size());
    // The old cursor is found by its animator index, not by its item, which may have moved to
    // another row since.
    if (m_cursorLayoutIndex >= 0 && m_cursorLayoutIndex < layouts) {
        const size_t old = size_t(m_cursorLayoutIndex);
        btlhud::stop(m_slotAnimators[kCursorIn][old]);
        btlhud::stop(m_slotAnimators[kCursorSubIn][old]);
        btlhud::playOnce(m_slotAnimators[isItemDecidable(m_selectedItem) ? kCursorOut : kCursorSubOut][old]);
    }
    const int32_t row = findRowOfItem(item);
    if (row < 0)
        return;
    const int32_t d = m_list->findSlotOfItem(row);
    if (d < 0 || d >= layouts)
        return;
    // Choosing the same item again makes d equal to the old index. The out animation started above
    // is then stopped here before the in animation plays.
    btlhud::stop(m_slotAnimators[kCursorOut][size_t(d)]);
    btlhud::stop(m_slotAnimators[kCursorSubOut][size_t(d)]);
    btlhud::playOnce(m_slotAnimators[isItemDecidable(item) ? kCursorIn : kCursorSubIn][size_t(d)]);
    m_cursorLayoutIndex = d;
}

void BtlHudSkill::selectSkill(int32_t item) {
    moveListCursor(item);
    showSkillDetail(item);
    showFragments(item);
    // Set last because moveListCursor() reads the previous selection.
    m_selectedItem = item;
}

void BtlHudSkill::showDetailText(int32_t textId) {
    btlhud::setVisible(m_detailBase, true);
    btlhud::setVisible(m_detailText, true);
    std::string text;
    TextTable::copyText(textId, text);
    ambrix::setPaneText(m_detailText, text.c_str(), true);
}

// An item outside the list leaves the detail text as it was.
void BtlHudSkill::showSkillDetail(int32_t item) {
    const int32_t skill = getListedSkill(item);
    if (skill >= 0 && m_chara != nullptr)
        showDetailText(getSkillCommentId(m_chara->getSkillId(skill)));
}

// Applies to party members; for others, or for an item outside the list, the fragment panes stay
// as they are.
void BtlHudSkill::showFragments(int32_t item) {
    const int32_t skill = getListedSkill(item);
    if (m_chara == nullptr || skill < 0 || m_chara->getSide() != BTL_SIDE_PARTY)
        return;
    // The growth screens keep a skill's fragments under its skill id, not its list position.
    int32_t fragments[kFragmentSlots];
    UserDataFragment::getSkillFragments(m_chara->getCharaId(), m_chara->getSkillId(skill), fragments);
    btlhud::setVisible(m_fragmentRoot, true);
    const FragmentData* data = FragmentData::getInstance();
    int32_t j = 0;
    // Empty entries are skipped and j counts the filled ones, so the panes fill without gaps: 12,
    // -1, 7 uses panes 0 and 1.
    for (int32_t fragment : fragments) {
        if (fragment == -1)
            continue;
        // The name comes from the fragment's own record, the effect text and icon type from the
        // base record it points to. If either is missing, -1 is used as the id and the pane is
        // still shown.
        const FragmentRecord* record = data != nullptr ? data->getFragment(fragment) : nullptr;
        const FragmentBaseRecord* base =
            record != nullptr && data != nullptr ? data->getFragmentBase(record->baseIndex) : nullptr;
        btlhud::setVisible(btlhud::findPanef(m_layout, "Null_frg_set_%02d", j), true);
        std::string text;
        TextTable::copyText(record != nullptr ? record->nameTextId : -1, text);
        ambrix::setPaneText(btlhud::findPanef(m_layout, "Txt_frg_name_%02d", j), text.c_str(), true);
        TextTable::copyText(base != nullptr ? base->noteTextId : -1, text);
        ambrix::setPaneText(btlhud::findPanef(m_layout, "Txt_frg_effect_%02d", j), text.c_str(), true);
        btlhud::setStageTexture(
            btlhud::findPanef(m_layout, "Tex_frg_icn_dummy_%02d", j), 0,
            btlhud::findListTexture(m_layout, "flagment_type_icon", base != nullptr ? base->type : -1));
        ++j;
    }
    for (int32_t k = j; k < kFragmentSlots; ++k)
        btlhud::setVisible(btlhud::findPanef(m_layout, "Null_frg_set_%02d", k), false);
    // The list slides in or out when it changes between empty and filled. Moving from one skill
    // with fragments to another changes the texts without replaying the animation.
    if (j > 0 && !m_isFragmentListShown) {
        btlhud::stop(m_fragmentOut);
        btlhud::playOnce(m_fragmentIn);
        m_isFragmentListShown = true;
    } else if (j == 0 && m_isFragmentListShown) {
        btlhud::stop(m_fragmentIn);
        btlhud::playOnce(m_fragmentOut);
        m_isFragmentListShown = false;
    }
}

void BtlHudSkill::setListVisible(bool visible) {
    btlhud::setVisible(m_fragmentRoot, visible);
    if (m_list != nullptr)
        m_list->setVisible(visible);
}

void BtlHudSkill::setDetailVisible(bool visible) {
    btlhud::setVisible(m_detailBase, visible);
    btlhud::setVisible(m_detailText, visible);
}

// Turns a list item into a skill index, or -1 if it is out of range. The detail, fragment, wait
// and name methods use it as their range check.
int32_t BtlHudSkill::getListedSkill(int32_t item) const {
    return item >= 0 && item < getListedCount() ? m_listedSkills[size_t(item)] : -1;
}

int32_t BtlHudSkill::getListedSkillWait(int32_t item) const {
    const int32_t skill = getListedSkill(item);
    // The wait the skill's action books, not the table's: the card previewed stands where it lands.
    return m_chara != nullptr && skill >= 0 ? BtlCharaActionSkill::previewWait(m_chara, m_chara->getBattle(), skill) : 0;
}

void BtlHudSkill::showOverdriveNumber(int32_t n) {
    btlhud::setStageTexture(m_overdriveNumberPane, 0,
                            btlhud::findListTexture(m_layout, "battle_number_m", n));
}

// Stops the menu's other overdrive animations before playing the enter one. The flag is cleared as
// well, or update() would take the stopped in animation for a finished one and start the loop.
void BtlHudSkill::playOverdriveEnter() {
    btlhud::stop(m_menus[kOverdriveMenu].in);
    btlhud::stop(m_overdriveLoop);
    btlhud::stop(m_arrowUp);
    btlhud::stop(m_arrowDown);
    btlhud::playOnce(m_overdriveEnter);
    m_overdriveInWasPlaying = false;
}

// The menu kind is the index into m_toThirdMenu, so this has to be called before cancelMenu() or
// close() sets it to -1.
void BtlHudSkill::playDecided(int32_t item) {
    // Only the attack and support lists hand over to the target menu, with their to-third
    // animation; a row outside the list decides nothing.
    if (item < 0 || item >= getListedCount() || m_menuKind < 0 || m_menuKind >= int32_t(std::size(m_toThirdMenu)))
        return;
    btlhud::stop(m_toThirdMenu[m_menuKind]);
    btlhud::playOnce(m_toThirdMenu[m_menuKind]);
}

// Both arrows are stopped first, so pressing up right after down does not leave two arrows moving.
void BtlHudSkill::playArrowUp() {
    btlhud::stop(m_arrowUp);
    btlhud::stop(m_arrowDown);
    btlhud::playOnce(m_arrowUp);
}

void BtlHudSkill::playArrowDown() {
    btlhud::stop(m_arrowUp);
    btlhud::stop(m_arrowDown);
    btlhud::playOnce(m_arrowDown);
}

// Plays the cancel animation but leaves panes and layouts on. With the kind cleared, a second call
// plays nothing.
void BtlHudSkill::cancelMenu() {
    if (m_menuKind >= 0 && m_menuKind < kMenuCount) {
        btlhud::stop(m_menus[m_menuKind].in);
        btlhud::playOnce(m_menus[m_menuKind].cancel);
    }
    m_menuKind = -1;
}

// Returns to the command menu without disabling the layouts or hiding the root pane, unlike
// close(). The cancel animation is started before m_menuKind is cleared, since the kind selects
// it.
void BtlHudSkill::backToFirstMenu() {
    btlhud::stop(m_overdriveLoop);
    btlhud::stop(m_arrowUp);
    btlhud::stop(m_arrowDown);
    setListVisible(false);
    if (m_menuKind >= 0 && m_menuKind < kMenuCount) {
        btlhud::stop(m_menus[m_menuKind].in);
        btlhud::playOnce(m_menus[m_menuKind].cancel);
    }
    resetSlotAnimations();
    m_menuKind = -1;
    m_selectedItem = -1;
    m_cursorLayoutIndex = -1;
    m_overdriveInWasPlaying = false;
}

void BtlHudSkill::closeSkillList() {
    // Must come before close(), which clears m_isFragmentListShown; after that the fragment out
    // animation would no longer be played.
    resetSlotAnimations();
    close(nullptr);
}

// All slot animators are stopped first and the out animations started afterwards; the other way
// round, the stop would cut them off at once.
void BtlHudSkill::resetSlotAnimations() {
    for (std::vector<vxgl::scl::CAnimatorBase*>& list : m_slotAnimators)
        for (vxgl::scl::CAnimatorBase* animator : list)
            btlhud::stop(animator);
    for (vxgl::scl::CAnimatorBase* animator : m_slotAnimators[kCursorSubIn])
        btlhud::setStartNow(animator);
    for (vxgl::scl::CAnimatorBase* animator : m_slotAnimators[kSlotOut])
        btlhud::playOnce(animator);
    if (m_isFragmentListShown) {
        btlhud::stop(m_fragmentIn);
        btlhud::playOnce(m_fragmentOut);
        m_isFragmentListShown = false;
    }
}

// Writes to the menu layout itself, not to a list row, although refreshRows() uses the same pane
// names in the row copies.
void BtlHudSkill::showSkillNameAt(int32_t item) {
    const int32_t skill = getListedSkill(item);
    if (skill < 0 || m_chara == nullptr || m_layout == nullptr)
        return;
    ambrix::setPaneText(m_layout->findPane("Txt_skill_name"), TextTable::getText(m_chara->getSkillTag(skill)),
                        true);
    ambrix::setPaneNumber(m_layout->findPane("Num_skill_usemp"), m_chara->getSkillCost(skill));
}
