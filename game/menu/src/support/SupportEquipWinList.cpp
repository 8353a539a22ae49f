// The support member list of the support equipment screen.
#include "menu/support/SupportEquipWinList.h"

#include <algorithm>

#include "SupportEquipSteps.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutList.h"
#include "ambrix/layout/PaneText.h"
#include "data/battle/SupportMember.h"
#include "menu/support/SupportEquipTeamView.h"
#include "screenlayout/PaneBase.h"

using namespace support_steps;

namespace {

// A name's index here is its animator's index in a row: initialize() stores them in this order and
// the other methods read them by RowAnimation, so the two orders must match.
constexpr const char* kListRowAnimationNames[] = {
    "Tag_formation_sl_in",         "Tag_formation_sl_out",          "Tag_formation_sl_cursor_in",
    "Tag_formation_sl_cursor_out", "Tag_formation_sl_cursor_enter", "Tag_formation_sl_cursor_loop",
};
// The variant suffixes, in the order the panes are looked up.
constexpr const char* kListVariantSuffixes[] = {"_s", ""};
// Picture numbers run this far ahead of member numbers: member 0 uses btl_sup_icon_03, member 7
// uses btl_sup_icon_10.
constexpr int32_t kListPictureOffset = 3;

} // namespace

SupportEquipWinList::~SupportEquipWinList() {
    // The rows go before the two layouts they were made from.
    ambrix::deleteLayoutList(m_rows);
    ambrix::deleteLayout(m_rowLayout);
    ambrix::deleteLayout(m_listLayout);
}

// Builds only as many rows as can show at once; scrolling later puts other members into the same
// rows. If a layout or the row list can't be created it returns early with m_rowsData empty, so
// the loops over the rows elsewhere do nothing.
void SupportEquipWinList::initialize() {
    if (m_owner != nullptr)
        m_members = m_owner->getAvailableMembers();
    m_memberCount = int32_t(m_members.size());
    m_listLayout = ambrix::AXLayout::create();
    m_rowLayout = ambrix::AXLayout::create();
    if (m_listLayout == nullptr || m_rowLayout == nullptr)
        return;
    m_listLayout->load("13_formation_SL");
    m_listLayout->loadExternal("00x_battle_support");
    setVisible(m_listLayout->getPane(0), false);
    m_rowLayout->load("13_formation_VL_00");
    m_rows = ambrix::AXLayoutList::create(m_listLayout, m_rowLayout);
    m_visibleRows = std::min(m_memberCount, kMaxVisibleRows);
    if (m_rows == nullptr)
        return;
    m_rows->setItemCount(m_visibleRows);
    // The member pictures must be found in the rows themselves.
    m_rows->loadSlotTextures("00x_battle_support");
    for (int32_t r = 0; r < m_visibleRows; ++r) {
        ambrix::AXLayout* layout = m_rows->getItemLayout(r);
        Row row;
        row.root = findPane(layout, "Root_formation_SL");
        // Each mark has one pane per suffix, and both are kept so that they can be switched
        // together. For party 1 the equip panes are Swt_equip_icon_01_01_s and
        // Swt_equip_icon_01_01.
        for (int32_t v = 0; v < kVariantCount; ++v) {
            const char* suffix = kListVariantSuffixes[v];
            row.newMark[v] = findPane(layout, Name("Swt_frm_new%s", suffix));
            row.caution[v] = findPane(layout, Name("Swt_caution_icon%s_00", suffix));
            for (int32_t k = 0; k < kPartyCount; ++k)
                row.equip[k][v] = findPane(layout, Name("Swt_equip_icon_01_%02d%s", k, suffix));
        }
        row.name = findPane(layout, "Txt_sup_name");
        row.picture = findPane(layout, "Tex_frm_chr_thmb");
        m_rowsData.push_back(row);
    }
    for (int32_t r = 0; r < int32_t(m_rowsData.size()); ++r)
        for (int32_t a = 0; a < kRowAnimationCount; ++a)
            m_rowsData[size_t(r)].animators[a] =
                createAnimator(m_rows->getItemLayout(r), kListRowAnimationNames[a]);
    // The scroll window is settled first because refreshRows() reads m_top and m_bottom to choose
    // the members. The rows then stay hidden until open().
    updateScroll();
    refreshRows();
    setRowsVisible(false);
    setNewMarksVisible(false);
    setCautionMarksVisible(false);
}

ambrix::AXLayout* SupportEquipWinList::getRowLayout(int32_t row) const {
    return m_rows != nullptr && isRow(row) ? m_rows->getItemLayout(row) : nullptr;
}

vxgl::scl::CAnimatorBase* SupportEquipWinList::getRowAnimator(int32_t row, RowAnimation animation) const {
    return rowAnimator(row, animation);
}

// The cursor's in and enter animations both lead to kCursorLooping, and the loop itself starts an
// update later. kRowsIn and kRowsOut have no case here: they last until another call replaces
// them.
void SupportEquipWinList::update(float dt) {
    switch (m_state) {
    case kCursorAppearing:
    case kCursorMoved:
        if (!isPlaying(rowAnimator(cursorRow(), kCursorIn)))
            m_state = kCursorLooping;
        break;
    case kCursorLooping:
        if (vxgl::scl::CAnimatorBase* loop = rowAnimator(cursorRow(), kCursorLoop);
            loop != nullptr && !isPlaying(loop))
            playLooped(loop);
        break;
    case kDecided:
        if (!isPlaying(rowAnimator(cursorRow(), kCursorEnter)))
            m_state = kCursorLooping;
        break;
    default:
        break;
    }
    if (m_rows != nullptr)
        m_rows->updateItems(dt);
    if (m_listLayout != nullptr)
        m_listLayout->update(dt);
    if (m_rowLayout != nullptr)
        m_rowLayout->update(dt);
}

void SupportEquipWinList::draw() {
    if (m_rows != nullptr)
        m_rows->drawItems();
    if (m_listLayout != nullptr)
        m_listLayout->draw();
    if (m_rowLayout != nullptr)
        m_rowLayout->draw();
}

void SupportEquipWinList::open() {
    setRowsVisible(true);
    for (int32_t r = 0; r < int32_t(m_rowsData.size()); ++r)
        replay(rowAnimator(r, kIn));
    m_state = kRowsIn;
}

void SupportEquipWinList::showCursor() {
    replay(rowAnimator(cursorRow(), kCursorIn));
    m_state = kCursorAppearing;
}

// Moves the cursor to a member index and hands the highlight from the old row to the new one. An
// index outside the list is ignored and leaves the state as it was.
void SupportEquipWinList::moveCursor(int32_t index) {
    if (index < 0 || index >= m_memberCount)
        return;
    const int32_t b = m_cursor;
    const int32_t c = m_memberCount;
    m_state = kCursorMoved;
    const bool wrapped = (b == c - 1 && index == 0) || (b == 0 && index == c - 1);
    // This has to be compared with the window before updateScroll() moves it, since afterwards the
    // new index lies inside.
    const bool scrolled = !wrapped && (index < m_top || index > m_bottom);
    m_cursor = index;
    if (wrapped || scrolled) {
        updateScroll();
        refreshRows();
    }
    const int32_t row = cursorRow();
    stopIfPlaying(rowAnimator(row, kCursorOut));
    stopAtEnd(rowAnimator(row, kCursorEnter));
    stopIfPlaying(rowAnimator(row, kCursorLoop));
    replay(rowAnimator(row, kCursorIn));
    // After a one-step scroll the cursor is still on the same edge row: with members 0 to 4
    // showing, going from 4 to 5 shifts the window to 1 to 5, and the row is 4 both times. An out
    // animation there would run against the in animation just started.
    if (scrolled)
        return;
    // Without a wrap the window has not moved, so the old index still maps to its row. A wrap can
    // move it: with 10 members and 5 rows, going from 9 to 0 takes m_top from 5 to 0, and the old
    // row is the last one, 4, not 9 - 0.
    int32_t oldRow = b - m_top;
    if (wrapped)
        oldRow = index == m_top ? m_visibleRows - 1 : 0;
    stopIfPlaying(rowAnimator(oldRow, kCursorIn));
    stopAtEnd(rowAnimator(oldRow, kCursorEnter));
    stopIfPlaying(rowAnimator(oldRow, kCursorLoop));
    replay(rowAnimator(oldRow, kCursorOut));
}

// The marks are read from the owner's teams at this moment, so a team edit must come before this
// call to show on the row.
void SupportEquipWinList::decide() {
    refreshEquipMarks(m_cursor);
    const int32_t row = cursorRow();
    stopAtEnd(rowAnimator(row, kCursorIn));
    stopIfPlaying(rowAnimator(row, kCursorLoop));
    replay(rowAnimator(row, kCursorEnter));
    m_state = kDecided;
}

// Cursor animations are ended on every row, not just the cursor's, as a row that moveCursor() left
// may still be playing its out animation.
void SupportEquipWinList::close() {
    for (const Row& row : m_rowsData)
        for (RowAnimation a : {kCursorIn, kCursorOut, kCursorEnter, kCursorLoop})
            stopAtEnd(row.animators[a]);
    for (int32_t r = 0; r < int32_t(m_rowsData.size()); ++r)
        replay(rowAnimator(r, kOut));
    m_state = kRowsOut;
}

// The cursor loop does not count as animating: update() keeps restarting it, so a caller waiting
// for it to end would be held up.
bool SupportEquipWinList::isAnimating() const {
    auto anyRowPlays = [this](RowAnimation a) {
        for (const Row& row : m_rowsData)
            if (isPlaying(row.animators[a]))
                return true;
        return false;
    };
    switch (m_state) {
    case kRowsIn:
        return anyRowPlays(kIn);
    case kCursorAppearing:
    case kCursorMoved:
        return isPlaying(rowAnimator(cursorRow(), kCursorIn));
    case kDecided:
        return isPlaying(rowAnimator(cursorRow(), kCursorEnter));
    case kRowsOut:
        return anyRowPlays(kOut);
    default:
        return false;
    }
}

// Shifts the window only as far as needed to bring the cursor in; both ends are inclusive. With 5
// visible rows, window 0 to 4 and cursor 5 give 1 to 5, while a cursor still inside changes
// nothing.
void SupportEquipWinList::updateScroll() {
    if (m_cursor < m_top) {
        m_top = m_cursor;
        m_bottom = m_cursor + m_visibleRows - 1;
    } else if (m_cursor > m_bottom) {
        m_bottom = m_cursor;
        m_top = m_cursor - m_visibleRows + 1;
    }
}

void SupportEquipWinList::refreshRows() {
    for (int32_t i = m_top; i <= m_bottom && i < m_memberCount; ++i) {
        // Rows are counted from the window's top: with m_top at 3, list index 5 goes to row 2. The
        // number stored in m_members, not the index, picks the picture and the name.
        const int32_t r = i - m_top;
        if (!isRow(r))
            continue;
        const Row& row = m_rowsData[size_t(r)];
        const int32_t member = m_members[size_t(i)];
        setPaneTexture(m_rows->getItemLayout(r), row.picture,
                       Name("btl_sup_icon_%02d", member + kListPictureOffset));
        ambrix::setPaneText(row.name, SupportMember::getFullName(member), true);
        refreshEquipMarks(i);
    }
}

void SupportEquipWinList::refreshEquipMarks(int32_t memberIndex) {
    const int32_t r = memberIndex - m_top;
    // A member scrolled out of view has no row and is skipped; refreshRows() sets its marks when
    // it scrolls back in.
    if (!isRow(r) || memberIndex < 0 || memberIndex >= m_memberCount || m_owner == nullptr)
        return;
    const int32_t member = m_members[size_t(memberIndex)];
    for (int32_t k = 0; k < kPartyCount; ++k) {
        const bool equipped = support_team::findSlot(m_owner->getTeam(k), member) >= 0;
        for (vxgl::scl::CPaneBase* mark : m_rowsData[size_t(r)].equip[k])
            setVisible(mark, equipped);
    }
}

void SupportEquipWinList::setRowsVisible(bool visible) {
    for (const Row& row : m_rowsData)
        setVisible(row.root, visible);
}

void SupportEquipWinList::setNewMarksVisible(bool visible) {
    for (const Row& row : m_rowsData)
        for (vxgl::scl::CPaneBase* mark : row.newMark)
            setVisible(mark, visible);
}

void SupportEquipWinList::setCautionMarksVisible(bool visible) {
    for (const Row& row : m_rowsData)
        for (vxgl::scl::CPaneBase* mark : row.caution)
            setVisible(mark, visible);
}
