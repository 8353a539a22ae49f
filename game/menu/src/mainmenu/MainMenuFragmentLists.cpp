// The fragment screen's skill, slot and fragment lists and the fragment list's tab bar.
#include "menu/mainmenu/MainMenuFragmentLists.h"

#include <algorithm>
#include <cstdlib>

#include "ambrix/core/GraphicsSettings.h"
#include "ambrix/input/AXPadController.h"
#include "ambrix/input/Input.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutList.h"
#include "ambrix/layout/PaneText.h"
#include "core/rules/SkillQueries.h"
#include "data/screens/LayoutList.h"
#include "data/text/PadConStrID.h"
#include "data/sound/SeRequest.h"
#include "data/text/TextTable.h"
#include "menu/FragmentUtil.h"
#include "menu/MenuLayoutSteps.h"
#include "menu/mainmenu/MainMenuLayoutNames.h"
#include "menu/mainmenu/MainMenuWinFragment.h"
#include "save/party/PartyMember.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/AnimatorSteps.h"
#include "screenlayout/PaneBase.h"

namespace steps = vxgl::scl::steps;
using mainmenu::PaneName;
using Pad = ambrix::AXPadController;

namespace {

constexpr int32_t kCaptionRemoveName = 0x400065;
constexpr int32_t kCaptionTabs = 0x40000A;
// The two modes passed to isButtonInput(): kHeld serves the arrow feedback, kNewlyPressed the name
// switch, which must flip once per press.
constexpr int32_t kNewlyPressed = 1;
constexpr int32_t kHeld = 0;
// The skill list's row shows artwork for up to five slots.
constexpr int32_t kSlotArtwork = 5;
// The effect positions are laid out for a 1920 x 1080 screen.
constexpr float kLayoutWidth = 1920.0f;
constexpr float kLayoutHeight = 1080.0f;

// The order is the tab index used by isOnTab(): 0 all, 1 attack, 2 help, 3 common. Each name is
// also pasted into an animation tag, so "atk" gives "Tag_tab_mmr_atk_on".
constexpr const char* kTabNames[FragmentListTab::kTabCount] = {"all", "atk", "hel", "cmn"};

void stopAndRewind(vxgl::scl::CAnimatorBase* animator) { menu_steps::stopAndRewind(animator); }

// UP or LEFT (DOWN or RIGHT) held or newly pressed.
bool isUpwardsDown() {
    return ambrix::isButtonInput(ambrix::INPUT_UP, kHeld) || ambrix::isButtonInput(ambrix::INPUT_LEFT, kHeld);
}
bool isDownwardsDown() {
    return ambrix::isButtonInput(ambrix::INPUT_DOWN, kHeld) || ambrix::isButtonInput(ambrix::INPUT_RIGHT, kHeld);
}

void setTexture(const ambrix::AXLayout* layout, const char* pane, const char* texture) {
    mainmenu::setPaneTexture(layout, mainmenu::findPane(layout, pane), texture);
}

void show(const ambrix::AXLayout* layout, const char* pane, bool visible) {
    steps::setVisible(mainmenu::findPane(layout, pane), visible);
}

// The pair of kind pictures a row shows for a fragment kind; both hidden for -1.
void showKind(const ambrix::AXLayout* row, const char* pane, const char* shadowPane, int32_t kind) {
    // Visibility is set before the early return, so a row reused for an empty entry loses the
    // pictures of its former content.
    show(row, pane, kind != -1);
    show(row, shadowPane, kind != -1);
    if (kind == -1)
        return;
    // The kind number picks the texture: kind 3 gives "fragment_03" for the picture and
    // "fragment_03_s" for its shadow.
    setTexture(row, pane, PaneName("fragment_%02d", kind));
    setTexture(row, shadowPane, PaneName("fragment_%02d_s", kind));
}

} // namespace

// ---- the common row list ----

FragmentRowList::FragmentRowList(const Design& design, ambrix::AXLayout* menuLayout)
    : m_menuLayout(menuLayout), m_pageSize(design.pageSize), m_finishWaits(design.finishWaitsForAnimations),
      m_cursorPane(design.cursorPane) {
    // This layout is only the template that the list copies for its rows. Its root pane is hidden
    // below so that the template itself does not show when drawLayouts() draws it.
    m_itemLayout = mainmenu::loadLayout(design.itemLayout);
    if (m_itemLayout != nullptr) {
        if (design.itemExternal != nullptr)
            m_itemLayout->loadExternal(design.itemExternal);
        steps::setVisible(m_itemLayout->getPane(0), false);
    }
    m_listLayout = mainmenu::loadLayout(design.listLayout);
    if (m_itemLayout != nullptr && m_listLayout != nullptr)
        m_rows = ambrix::AXLayoutList::create(m_listLayout, m_itemLayout);
    // Every row is a copy of the template and gets the external pictures itself.
    if (m_rows != nullptr && design.itemExternal != nullptr)
        m_rows->loadSlotTextures(design.itemExternal);
    const int32_t slots = m_rows != nullptr ? m_rows->getSlotCount() : 0;
    // Each role gets one entry per slot, with null where the design names no animation. That keeps
    // the slot number valid as an index in every role's vector.
    for (int32_t role = 0; role < kRowAnimCount; ++role)
        for (int32_t slot = 0; slot < slots; ++slot)
            m_animations[size_t(role)].push_back(
                design.animations[size_t(role)] != nullptr
                    ? mainmenu::createAnimator(m_rows->getItemLayout(slot), design.animations[size_t(role)])
                    : nullptr);
    // Putting the close animations at their end gives the rows their closed look from the start,
    // before open() has ever played.
    if (design.closeAtEnd)
        for (vxgl::scl::CAnimatorBase* close : m_animations[kAnimClose])
            steps::setEndNow(close);
    // The first arrow name decides for all five: the other entries are read only when it is set.
    // Lists without arrows keep null pointers, which updateArrows() and input() test.
    if (design.arrows[0] != nullptr) {
        m_arrowUp = mainmenu::findPane(menuLayout, design.arrows[0]);
        m_arrowDown = mainmenu::findPane(menuLayout, design.arrows[1]);
        m_arrowFrame = mainmenu::findPane(menuLayout, design.arrows[2]);
        m_arrowUpAnim = mainmenu::createAnimator(menuLayout, design.arrows[3]);
        m_arrowDownAnim = mainmenu::createAnimator(menuLayout, design.arrows[4]);
    }
    // The pad object holds the cursor and scroll position; m_cursorIndex and the row list's top
    // index are copies that refresh() and input() bring up to date from it.
    m_pad = std::make_unique<PadConStrID>();
    m_pad->setRows(0, mainmenu::kCaptionDirections);
    m_pad->setButtonText(Pad::kOptionDecide, true, mainmenu::kCaptionDecide);
    m_pad->setButtonText(Pad::kOptionCancel, true, mainmenu::kCaptionCancel);
    m_pad->setButtonText(Pad::kOptionLeftRightPages, true, mainmenu::kCaptionDirections);
    m_pad->setButtonString(3, false, "");
    m_pad->setPageSize(m_pageSize);
    m_pad->setPosition(0, 0);
}

// The row list was created from the other two layouts, so it is deleted before them.
FragmentRowList::~FragmentRowList() {
    m_pad.reset();
    ambrix::deleteLayoutList(m_rows);
    ambrix::deleteLayout(m_listLayout);
    ambrix::deleteLayout(m_itemLayout);
}

// Out-of-range slots give null, which lets callers pass m_cursorRow directly even when it is -1
// because the list is empty.
vxgl::scl::CAnimatorBase* FragmentRowList::getRowAnimator(int32_t slot, RowAnim role) const {
    if (role < 0 || role >= kRowAnimCount)
        return nullptr;
    const std::vector<vxgl::scl::CAnimatorBase*>& list = m_animations[size_t(role)];
    return slot >= 0 && slot < int32_t(list.size()) ? list[size_t(slot)] : nullptr;
}

int32_t FragmentRowList::getRowCount() const { return rowsOfContent(); }

int32_t FragmentRowList::refreshScrollTop() const { return m_pad->getScrollTop(); }

void FragmentRowList::playOnEverySlot(RowAnim role) {
    for (vxgl::scl::CAnimatorBase* animation : m_animations[size_t(role)])
        mainmenu::replay(animation);
}

// Lists whose design has no cursor pane skip this; their cursor is shown by animations alone.
void FragmentRowList::setCursorPaneOnEverySlot(bool visible) {
    if (m_cursorPane == nullptr || m_rows == nullptr)
        return;
    for (int32_t slot = 0; slot < m_rows->getSlotCount(); ++slot)
        show(m_rows->getItemLayout(slot), m_cursorPane, visible);
}

// Turns a content index into the slot that shows it now, or -1. The lookup is relative to the top
// row: with top 4, index 6 is asked for as item 2.
int32_t FragmentRowList::slotShowing(int32_t index) const {
    if (m_rows == nullptr || index < 0 || index >= rowsOfContent())
        return -1;
    return m_rows->findSlotOfItem(index - int32_t(m_rows->getTopIndex()));
}

void FragmentRowList::redrawRows() {
    if (m_rows == nullptr)
        return;
    // Slots are refilled, not moved: with top 3 and five slots shown, slots 0 to 4 draw items 3 to
    // 7. Slots past the end of the content are left alone here, since refresh() hides them.
    const int32_t top = int32_t(m_rows->getTopIndex());
    const int32_t shown = std::min(m_rows->getSlotCount(), m_pageSize);
    for (int32_t row = 0; row < shown; ++row)
        if (top + row < rowsOfContent())
            drawRow(m_rows->getItemLayout(row), top + row);
}

// The top index must change before the redraw, because redrawRows() reads it back to choose each
// slot's item.
void FragmentRowList::scrollTo(int32_t top) {
    if (m_rows == nullptr)
        return;
    m_rows->setTopIndex(top);
    redrawRows();
}

// Brings the content, pad, row list and cursor into line after the content changed. The order
// matters: the pad needs the new row count before its cursor and scroll position can be read, and
// the row list needs the count before it is scrolled.
void FragmentRowList::refresh() {
    filterContent();
    const int32_t rows = rowsOfContent();
    // The grid clamps the cursor into the new rows and keeps it in view.
    m_pad->setRows(rows, mainmenu::kCaptionDirections);
    m_cursorIndex = m_pad->getRow();
    if (m_rows != nullptr) {
        m_rows->setItemCount(rows);
        scrollTo(refreshScrollTop());
        // Only slots with content are visible: 3 rows in 5 slots hide slots 3 and 4.
        for (int32_t slot = 0; slot < m_rows->getSlotCount(); ++slot) {
            ambrix::AXLayout* row = m_rows->getItemLayout(slot);
            steps::setVisible(row != nullptr ? row->getPane(0) : nullptr, slot < rows);
        }
    }
    // With no rows there is no cursor slot, so later animator lookups yield null and the cursor
    // animations are skipped.
    if (rows == 0)
        m_cursorRow = -1;
    else if (movesCursorOnRefresh())
        moveCursor(m_cursorIndex, true);
}

// Moves the cursor from the old slot to the one showing the new index. The old row's out animation
// plays first, then the new row's in animation. The jumped flag says that the old slot no longer
// shows the old item, and animate switches the animations off while the index still follows.
void FragmentRowList::moveCursor(int32_t index, bool jumped, bool animate) {
    const int32_t slot = slotShowing(index);
    // Lists that report cursorNeedsActive() leave their cursor alone while inactive; the others
    // may move it at any time.
    const bool gate = !cursorNeedsActive() || m_active;
    if (animate && gate && getRowAnimator(m_cursorRow, kAnimCursorIn) != nullptr) {
        steps::stopIfPlaying(getRowAnimator(m_cursorRow, kAnimCursorIn));
        steps::stopIfPlaying(getRowAnimator(m_cursorRow, kAnimCursorLoop));
        vxgl::scl::CAnimatorBase* out = getRowAnimator(m_cursorRow, kAnimCursorOut);
        mainmenu::replay(out);
        // An old row that has left the page must not fade out on a slot now showing something
        // else, so its animation is set to the end. With a page of 5, going from index 0 to 5 is a
        // distance of 5, more than 4, and ends it at once. This needs the old m_cursorIndex, so
        // the index is updated further down.
        if (std::abs(m_cursorIndex - index) > m_pageSize - 1 || jumped)
            steps::setEndNow(out);
        // Lets updateCursorLoop() start the loop again, now on the new row.
        m_loopPlaying = false;
    }
    // The index follows also where no row shows it (a list area without rows), so the selection
    // stays with the pad.
    if (gate && !isBusy()) {
        // While the list is active, isBusy() watches the cursor's in animation and not its out
        // animation, so the fade just started above does not hold this step back.
        if (animate && slot >= 0) {
            // The slot may still carry an out animation from an earlier visit; rewinding it keeps
            // it from working against the in animation on the same row.
            stopAndRewind(getRowAnimator(slot, kAnimCursorOut));
            mainmenu::replay(getRowAnimator(slot, kAnimCursorIn));
        }
        if (slot >= 0)
            m_cursorRow = slot;
        m_cursorIndex = index;
    }
    // Called even when the gate kept the index unchanged, with the requested index and not the
    // stored one.
    onCursorIndex(index);
}

void FragmentRowList::updateArrows() {
    if (m_arrowUp == nullptr && m_arrowDown == nullptr)
        return;
    const int32_t rows = rowsOfContent();
    const int32_t top = m_rows != nullptr ? int32_t(m_rows->getTopIndex()) : m_pad->getScrollTop();
    // Arrows appear only when the content is longer than a page. With 12 rows and a page of 5, top
    // 0 shows only the down arrow, top 3 shows both, and top 7 only the up arrow because 7 + 5
    // equals 12.
    const bool scrolls = rows > m_pageSize;
    steps::setVisible(m_arrowUp, scrolls && top != 0);
    steps::setVisible(m_arrowDown, scrolls && rows != top + m_pageSize);
}

// Runs every frame and starts the loop once, after the row's in animation has finished.
// m_loopPlaying stops further checks until a move, deactivate() or confirm() clears it.
void FragmentRowList::updateCursorLoop() {
    if (!m_active || m_loopPlaying)
        return;
    vxgl::scl::CAnimatorBase* loop = getRowAnimator(m_cursorRow, kAnimCursorLoop);
    if (loop == nullptr || steps::isPlaying(getRowAnimator(m_cursorRow, kAnimCursorIn)) || steps::isPlaying(loop))
        return;
    steps::playLooped(loop);
    m_loopPlaying = true;
}

// Advances the layouts and with them their animations; a hidden list skips this in animate(), so
// its animations stand still.
void FragmentRowList::animateLayouts(float dt) {
    if (m_itemLayout != nullptr)
        m_itemLayout->update(dt);
    if (m_listLayout != nullptr)
        m_listLayout->update(dt);
    if (m_rows != nullptr)
        m_rows->updateItems(dt);
}

void FragmentRowList::drawLayouts() {
    if (m_itemLayout != nullptr)
        m_itemLayout->draw();
    if (m_listLayout != nullptr)
        m_listLayout->draw();
    if (m_rows != nullptr)
        m_rows->drawItems();
}

void FragmentRowList::animate(float dt) {
    if (!m_visible)
        return;
    updateArrows();
    updateCursorLoop();
    animateLayouts(dt);
}

void FragmentRowList::draw(MainMenuWindowRegistry&) {
    if (m_visible)
        drawLayouts();
}

// Marks the list open before playing, and sets m_checkPending so that isBusy() looks at the
// animators again. input() then waits until the rows have come in.
void FragmentRowList::openRows() {
    m_open = true;
    m_checkPending = true;
    playOnEverySlot(kAnimOpen);
}

// Starts the closing animation but leaves the list visible, so that it can still be seen. A second
// call does nothing, which keeps the animation from starting over.
void FragmentRowList::close(bool) {
    if (!m_open)
        return;
    playOnEverySlot(kAnimClose);
    m_open = false;
    m_checkPending = true;
}

// The finish request alone is enough for most designs; those with finishWaitsForAnimations also
// wait until isBusy() reports rest.
bool FragmentRowList::isFinished() const {
    return m_finishedRequest && (!m_finishWaits || !isBusy());
}

// Gives the list the cursor and input. The row's in animation plays here, and input() stays
// blocked until it has ended.
void FragmentRowList::activate() {
    if (m_active)
        return;
    // A result read before the change must not act again in the next level.
    m_lastResult = -1;
    setCursorPaneOnEverySlot(true);
    mainmenu::replay(getRowAnimator(m_cursorRow, kAnimCursorIn));
    m_active = true;
    m_checkPending = true;
}

// Takes input away with the normal out animation. m_cursorIndex and m_cursorRow are kept, so
// activate() returns to the same row.
void FragmentRowList::deactivate() {
    if (!m_active)
        return;
    m_lastResult = -1;
    steps::stopIfPlaying(getRowAnimator(m_cursorRow, kAnimCursorLoop));
    mainmenu::replay(getRowAnimator(m_cursorRow, kAnimCursorOut));
    m_active = false;
    m_loopPlaying = false;
    m_checkPending = true;
}

// Leaves the list inactive like deactivate(), but the chosen row plays its enter animation, plus
// the enter effect in designs that have one, in place of the out animation.
void FragmentRowList::confirm() {
    if (!m_active)
        return;
    m_lastResult = -1;
    steps::stopIfPlaying(getRowAnimator(m_cursorRow, kAnimCursorLoop));
    mainmenu::replay(getRowAnimator(m_cursorRow, kAnimCursorEnter));
    mainmenu::replay(getRowAnimator(m_cursorRow, kAnimCursorEnterEffect));
    m_active = false;
    m_loopPlaying = false;
    m_checkPending = true;
}

// Tells whether an opening, closing or cursor change is still playing on any slot. Once all are at
// rest, m_checkPending is cleared and later calls return false without looking. Code that starts
// an animation others must wait for has to set the flag again, as openRows(), close(), activate(),
// deactivate() and confirm() do. Cursor moves do not set it, so quick scrolling is not held up.
bool FragmentRowList::isBusy() const {
    if (!m_checkPending)
        return false;
    const int32_t slots = m_rows != nullptr ? m_rows->getSlotCount() : 0;
    for (int32_t slot = 0; slot < slots; ++slot) {
        const auto plays = [&](RowAnim role) { return steps::isPlaying(getRowAnimator(slot, role)); };
        // Only the animations that belong to the current state count: an open list ignores its
        // close animation, and a closed one ignores open and reopen.
        const bool rowsMove = m_open ? plays(kAnimOpen) || plays(kAnimReopen) : plays(kAnimClose);
        const bool cursorMoves = m_active ? plays(kAnimCursorIn)
                                          : plays(kAnimCursorOut) || plays(kAnimCursorEnter) ||
                                                plays(kAnimCursorEnterEffect);
        if (rowsMove || cursorMoves)
            return true;
    }
    m_checkPending = false;
    return false;
}

// One input step per frame. The result is cleared first, so a decide or cancel is visible to the
// owner for one frame only. The derived list may use the input before the pad; otherwise the pad
// runs, and its result either moves the cursor or goes to inputAfterPad().
void FragmentRowList::input(float dt) {
    m_lastResult = -1;
    if (!m_open || !m_active || isBusy())
        return;
    if (inputBeforePad(dt))
        return;
    m_lastResult = m_pad->update(dt);
    if (m_lastResult != Pad::kResultMoved) {
        inputAfterPad();
        return;
    }
    // The top index is read from the row list before and after scrolling, so a real change is
    // noticed. When the rows have shifted, the old slot shows another item, and lists with
    // jumpsOnScroll() then skip its fade.
    const int32_t oldTop = m_rows != nullptr ? int32_t(m_rows->getTopIndex()) : 0;
    scrollTo(m_pad->getScrollTop());
    const int32_t newTop = m_rows != nullptr ? int32_t(m_rows->getTopIndex()) : 0;
    moveCursor(m_pad->getRow(), jumpsOnScroll() && oldTop != newTop);
    if (m_arrowUpAnim == nullptr && m_arrowDownAnim == nullptr)
        return;
    // The arrow that blinks follows the buttons, not the change in index, so it also fits a move
    // that wraps around or turns a page.
    if (isUpwardsDown())
        mainmenu::replay(m_arrowUpAnim);
    else if (isDownwardsDown())
        mainmenu::replay(m_arrowDownAnim);
}

// ---- the skill list ----

namespace {

FragmentRowList::Design skillListDesign() {
    FragmentRowList::Design d;
    d.itemLayout = "13_fragment_SL_00";
    d.listLayout = "13_fragment_VL_00";
    d.itemExternal = "x0_cmn_skl_icon";
    d.pageSize = MainMenuFragmentSkillList::kPageRows;
    // The tags stand in the order of the RowAnim values, because the constructor uses the role as
    // the index. The null entry is a role this list does not have.
    d.animations = {"Tag_skill_slot_in_00",  "Tag_skill_slot_out",     "Tag_skill_slot_in",
                    "Tag_skill_cursor_in",   "Tag_skill_cursor_out",   "Tag_skill_cursor_enter",
                    nullptr,                 "Tag_skill_cursor_loop"};
    d.closeAtEnd = true;
    d.cursorPane = "ctrl_parts1";
    d.arrows = {"scroll_arrow_u_00", "scroll_arrow_d_00", "ctrl_arrow_00", "Tag_scroll_arrow_up_00",
                "Tag_scroll_arrow_down_00"};
    d.finishWaitsForAnimations = true;
    return d;
}

} // namespace

MainMenuFragmentSkillList::MainMenuFragmentSkillList(ambrix::AXLayout* menuLayout)
    : FragmentRowList(skillListDesign(), menuLayout) {}

// Refreshes first, then looks up the cursor's slot itself, since moveCursor() may have left
// m_cursorRow unchanged. The cursor panes stay hidden until activate() shows them.
void MainMenuFragmentSkillList::open() {
    if (m_open)
        return;
    refresh();
    m_cursorRow = slotShowing(m_pad->getRow());
    setCursorPaneOnEverySlot(false);
    openRows();
}

// Rebuilds the content from the member's skills and keeps the order of their positions. A skill
// must be usable, at a selectable position and have a target other than 0. A null member leaves
// the list empty. The rows on screen change only at the next refresh, which open() does.
void MainMenuFragmentSkillList::setMember(PartyMember* member) {
    m_member = member;
    m_content.clear();
    for (int32_t position = 0; member != nullptr && position < member->getSkillCount(); ++position) {
        const int32_t skill = member->getSkillIdAt(position);
        if (member->isSkillUsable(position) && FragmentUtil::isSelectableSkillPosition(position) &&
            getSkillTarget(skill) != 0)
            m_content.push_back(skill);
    }
    steps::setVisible(m_arrowFrame, int32_t(m_content.size()) > kPageRows);
}

// Gives -1 when the list is empty or the cursor lies outside it.
int32_t MainMenuFragmentSkillList::getSelectedSkill() const {
    return m_cursorIndex >= 0 && m_cursorIndex < int32_t(m_content.size()) ? m_content[size_t(m_cursorIndex)] : -1;
}

// Brings the rows back with the reopen animation and without a refresh, so content, scroll
// position and cursor stay as they were at close().
void MainMenuFragmentSkillList::reopen() {
    if (m_open)
        return;
    playOnEverySlot(kAnimReopen);
    m_open = true;
    m_checkPending = true;
}

void MainMenuFragmentSkillList::drawRow(ambrix::AXLayout* row, int32_t index) {
    if (row == nullptr || index < 0 || index >= int32_t(m_content.size()))
        return;
    const int32_t skill = m_content[size_t(index)];
    const int32_t chara = m_member != nullptr ? m_member->getCharaId() : -1;
    const FragmentUtil::Slots slots = FragmentUtil::getSkillSlots(chara, skill);
    const int32_t count = FragmentUtil::getSlotCount(m_member != nullptr ? m_member->getSlot() : -1, skill);
    // Pictures exist for 1 to 5 slots, and their numbers start at 0: three slots use
    // "fragment_set_02". Any other count hides both panes.
    const bool artwork = count >= 1 && count <= kSlotArtwork;
    show(row, "Tex_fragment_set_00", artwork);
    show(row, "Tex_fragment_set_01", artwork);
    if (artwork) {
        setTexture(row, "Tex_fragment_set_00", PaneName("fragment_set_%02d", count - 1));
        setTexture(row, "Tex_fragment_set_01", PaneName("fragment_set_%02d_s", count - 1));
    }
    // All five places are written each time, since the slot may have shown a skill with more
    // fragments before. With a count of 2, places 2 to 4 get kind -1 and are hidden.
    for (int32_t i = 0; i < kSlotArtwork; ++i) {
        const int32_t kind =
            i < int32_t(slots.size()) && i < count ? FragmentUtil::getKind(slots[size_t(i)]) : -1;
        showKind(row, PaneName("Tex_fragment_%02d", i), PaneName("Tex_fragment_s_%02d", i), kind);
    }
    // The name follows the skill that is shown for this character, which can differ from the
    // stored one; the content list and getSelectedSkill() keep the stored id.
    const int32_t shown = fragmentmenu::shownSkill(chara, skill);
    for (const char* pane : {"Txt_skill_name_00", "Txt_skill_name_01"})
        menu_steps::setPaneTextId(mainmenu::findPane(row, pane), getSkillNameId(shown));
    show(row, "Swt_check_on", false);
    show(row, "Swt_check_off", false);
    // The row keeps the skill's own icon, also when the skill shows upgraded.
    const LayoutList* lists = LayoutList::getInstance();
    const char* icon = lists != nullptr ? lists->findPath("skill_icon", getSkillIcon(skill)) : nullptr;
    if (icon != nullptr)
        setTexture(row, "Tex_skill_icon_00", icon);
}

// ---- the slot list ----

namespace {

FragmentRowList::Design slotListDesign() {
    FragmentRowList::Design d;
    d.itemLayout = "13_fragment_SL_01";
    d.listLayout = "13_fragment_VL_01";
    d.pageSize = 5;
    d.animations = {"Tag_fragment_slot_in_00", "Tag_fragment_slot_out",     "Tag_fragment_slot_in",
                    "Tag_fragment_cursor_in",  "Tag_fragment_cursor_out",   "Tag_fragment_cursor_enter",
                    nullptr,                   "Tag_fragment_cursor_loop"};
    d.cursorPane = "Null_frag_01";
    return d;
}

} // namespace

MainMenuFragmentSkillAttachList::MainMenuFragmentSkillAttachList() : FragmentRowList(slotListDesign(), nullptr) {
    // The list stays hidden until open(). The content begins as empty entries of -1, so rows can
    // be drawn before a target is set.
    m_visible = false;
    m_cursorRow = 0;
    m_content.assign(size_t(kSlotEntries), -1);
}

void MainMenuFragmentSkillAttachList::open() {
    if (m_open)
        return;
    m_visible = true;
    refresh();
    m_cursorRow = slotShowing(m_pad->getRow());
    setCursorPaneOnEverySlot(false);
    openRows();
    // A step of zero runs the rows' update once right after the open animations start, without
    // moving time forward.
    if (m_rows != nullptr)
        m_rows->updateItems(0.0f);
}

// Replaces the base version because this list has no arrows to update.
void MainMenuFragmentSkillAttachList::animate(float dt) {
    if (!m_visible)
        return;
    updateCursorLoop();
    animateLayouts(dt);
}

void MainMenuFragmentSkillAttachList::draw(MainMenuWindowRegistry& registry) { FragmentRowList::draw(registry); }

// Reads the member without a check, so setTarget() and rebuild() test for null before calling it.
void MainMenuFragmentSkillAttachList::fill() {
    const FragmentUtil::Slots slots = FragmentUtil::getSkillSlots(m_member->getCharaId(), m_skill);
    m_content.assign(slots.begin(), slots.end());
    // The list keeps three slots whatever count the tables give.
    m_slotCount = std::clamp(FragmentUtil::getSlotCount(m_member->getSlot(), m_skill), 0, kSlotEntries);
}

// An invalid member or skill leaves the former target in place. For a valid one the cursor goes
// back to the top before refresh(), which would otherwise keep the old position.
void MainMenuFragmentSkillAttachList::setTarget(PartyMember* member, int32_t skill) {
    if (member == nullptr || skill == -1)
        return;
    m_member = member;
    m_skill = skill;
    fill();
    m_pad->setPosition(0, 0);
    refresh();
}

// Reads the same skill again, for instance after a fragment was attached, and keeps the cursor
// where it is.
void MainMenuFragmentSkillAttachList::rebuild() {
    if (m_member == nullptr)
        return;
    fill();
    const bool active = m_active;
    // Switched off only around refresh(), so that a cursor move made there does not replay the
    // animations if the list needs to be active for them. The old value must be put back, or input
    // would stop.
    m_active = false;
    refresh();
    m_active = active;
}

// Tests against the slot count and not the content size, so a place beyond the skill's slots gives
// -1 like an empty slot.
int32_t MainMenuFragmentSkillAttachList::getFragmentAtCursor() const {
    return m_cursorIndex >= 0 && m_cursorIndex < m_slotCount ? m_content[size_t(m_cursorIndex)] : -1;
}

void MainMenuFragmentSkillAttachList::drawRow(ambrix::AXLayout* row, int32_t index) {
    if (row == nullptr || index < 0 || index >= int32_t(m_content.size()))
        return;
    const int32_t fragment = m_content[size_t(index)];
    // An empty slot, -1, still has a row: its kind pictures and its name are hidden, and the
    // cursor can rest on it.
    showKind(row, "Tex_fragment_00", "Tex_fragment_00_s", FragmentUtil::getKind(fragment));
    vxgl::scl::CPaneBase* name = mainmenu::findPane(row, "Txt_fragment_name");
    steps::setVisible(name, fragment != -1);
    menu_steps::setPaneTextId(name, fragment != -1 ? FragmentUtil::getNameText(fragment) : -1);
}

// Finds where an effect should play: the picture in the cursor's row, scaled from the layout's
// size to the screen. On a 1280 x 720 screen, x 960 becomes 640 and y -270 becomes 180. The sign
// of y flips because the layout counts upwards. Without the pane the result is the zero position.
Vector3 MainMenuFragmentSkillAttachList::getCursorEffectPosition() const {
    const ambrix::AXLayout* row = m_rows != nullptr ? m_rows->getItemLayout(m_cursorRow) : nullptr;
    vxgl::scl::CPaneBase* pane = mainmenu::findPane(row, "Tex_fragment_00");
    if (pane == nullptr)
        return Vector3(0.0f, 0.0f, 0.0f);
    const vxgl::scl::S_FLOAT_VECTOR4 world = pane->getWorldPosition();
    return Vector3(world.x * float(ambrix::getScreenWidth()) / kLayoutWidth,
                   -world.y * float(ambrix::getScreenHeight()) / kLayoutHeight, world.z);
}

// ---- the tab bar ----

FragmentListTab::FragmentListTab(ambrix::AXLayout* menuLayout) {
    m_layout = mainmenu::loadLayout(kLayout);
    m_root = mainmenu::findPane(m_layout, "Root_listchange");
    for (int32_t tab = 0; tab < kTabCount; ++tab)
        m_on[size_t(tab)] = mainmenu::createAnimator(m_layout, PaneName("Tag_tab_mmr_%s_on", kTabNames[tab]));
    m_in = mainmenu::createAnimator(m_layout, "Tag_tab_mmr_in");
    m_out = mainmenu::createAnimator(m_layout, "Tag_tab_mmr_out");
    // The layout also holds groups for other screens; they are hidden so that only the fragment
    // tabs remain.
    for (const char* other : {"Null_create", "Null_pc", "Null_msn"})
        show(m_layout, other, false);
    m_pad = std::make_unique<PadConStrID>();
    m_pad->setButtonString(Pad::kOptionShouldersOnly, true, "");
    m_pad->setColumns(kTabCount, kCaptionTabs);
    m_pad->setColumn(0);
    vxgl::scl::CPaneBase* anchor = mainmenu::findPane(menuLayout, "Pos_listchange_1");
    // The menu layout says where the bar belongs: its anchor pane's position is copied once, here,
    // and is not followed afterwards.
    if (anchor != nullptr && m_root != nullptr)
        m_root->setPosition(anchor->getWorldPosition());
}

FragmentListTab::~FragmentListTab() {
    m_pad.reset();
    ambrix::deleteLayout(m_layout);
}

// The owner compares getCurrent() before and after this call to see whether the tab changed.
void FragmentListTab::input(float dt) {
    m_lastResult = m_pad->update(dt);
    if (m_lastResult == Pad::kResultMoved)
        select(m_pad->getColumn());
}

// Choosing the current tab again does nothing, so its animation does not restart. The old tab's
// animation must be stopped before m_current is overwritten, since that index finds it.
void FragmentListTab::select(int32_t tab) {
    if (tab < 0 || tab >= kTabCount || tab == m_current)
        return;
    steps::stopIfPlaying(m_on[size_t(m_current)]);
    mainmenu::replay(m_on[size_t(tab)]);
    m_current = tab;
}

// The pad's column and m_current are set together, so the pad and the filter agree on the tab.
void FragmentListTab::resetToFirst() {
    m_pad->setColumn(0);
    m_current = 0;
    m_lastResult = -1;
}

void FragmentListTab::open() {
    if (m_open)
        return;
    // The opposite animation is stopped first, so a quick close and open does not leave both
    // running on the bar.
    steps::stopIfPlaying(m_out);
    mainmenu::replay(m_in);
    m_open = true;
}

void FragmentListTab::close() {
    if (!m_open)
        return;
    steps::stopIfPlaying(m_in);
    mainmenu::replay(m_out);
    m_open = false;
}

void FragmentListTab::animate(float dt) {
    if (m_layout != nullptr)
        m_layout->update(dt);
}

void FragmentListTab::draw() {
    if (m_layout != nullptr)
        m_layout->draw();
}

// ---- the fragment list ----

namespace {

FragmentRowList::Design fragmentListDesign() {
    FragmentRowList::Design d;
    d.itemLayout = "13_fragment_SL_02";
    d.listLayout = "13_fragment_VL_02";
    d.pageSize = MainMenuFragmentList::kPageRows;
    d.animations = {"Tag_fragment_slot2_in",    "Tag_fragment_slot2_out",   nullptr,
                    "Tag_fragment_cursor2_in",  "Tag_fragment_cursor2_out", "Tag_fragment_slot2_enter",
                    "Tag_fragment_slot2_enter_eff", "Tag_fragment_cursor2_loop"};
    // The rows start in their closed look, because setup() makes the list visible before open()
    // plays.
    d.closeAtEnd = true;
    d.arrows = {"scroll_arrow_u", "scroll_arrow_d", "ctrl_arrow", "Tag_scroll_arrow_up", "Tag_scroll_arrow_down"};
    return d;
}

} // namespace

MainMenuFragmentList::MainMenuFragmentList(ambrix::AXLayout* menuLayout)
    : FragmentRowList(fragmentListDesign(), menuLayout), m_tab(std::make_unique<FragmentListTab>(menuLayout)) {
    // Nothing is drawn until setup() has supplied a skill and filled the rows.
    m_visible = false;
}

MainMenuFragmentList::~MainMenuFragmentList() { m_tab.reset(); }

// The tab numbers match the order of kTabNames. The first tab takes every valid kind; -1 belongs
// to no tab, so fragments without a kind are never listed.
bool MainMenuFragmentList::isOnTab(int32_t tab, int32_t kind) {
    switch (tab) {
    case 0:
        return kind != -1;
    case 1:
        return kind == FragmentUtil::kKindAttack;
    case 2:
        return kind == FragmentUtil::kKindHelp;
    case 3:
        return kind == FragmentUtil::kKindCommon;
    default:
        return false;
    }
}

// Builds the content anew from the owned fragments in the order they are collected, so every index
// found earlier may point to another fragment afterwards.
void MainMenuFragmentList::filterContent() {
    std::vector<int32_t> owned;
    FragmentUtil::collectOwned(owned);
    m_content.clear();
    for (int32_t fragment : owned)
        if (isOnTab(m_tab->getCurrent(), FragmentUtil::getKind(fragment)))
            m_content.push_back(fragment);
}

// Only starts the animations of the rows and the tab bar. The content and cursor come from
// setup(), which has to run first.
void MainMenuFragmentList::open() {
    if (m_open)
        return;
    openRows();
    m_tab->open();
    m_pad->setOption(Pad::kOptionWaiting, false);
}

// The rows and the tab bar close together. m_visible stays true, so both can be seen while they
// move out.
void MainMenuFragmentList::close(bool finishedRequest) {
    if (!m_open)
        return;
    FragmentRowList::close(finishedRequest);
    m_tab->close();
    m_pad->setOption(Pad::kOptionWaiting, false);
}

void MainMenuFragmentList::animate(float dt) {
    if (!m_visible)
        return;
    FragmentRowList::animate(dt);
    m_tab->animate(dt);
}

void MainMenuFragmentList::draw(MainMenuWindowRegistry& registry) {
    if (!m_visible)
        return;
    FragmentRowList::draw(registry);
    m_tab->draw();
}

// Prepares the list for one skill slot and puts the cursor on the given fragment. The tab is reset
// before filtering, because the filter reads it, and the first tab shows every kind, so an owned
// fragment can be found.
void MainMenuFragmentList::setup(int32_t skill, int32_t fragment) {
    m_skill = skill;
    m_tab->resetToFirst();
    m_visible = true;
    filterContent();
    const auto found = std::find(m_content.begin(), m_content.end(), fragment);
    const int32_t rows = int32_t(m_content.size());
    // With -1, or a fragment not in the list, the cursor starts on the first row.
    const int32_t cursor = fragment != -1 && found != m_content.end() ? int32_t(found - m_content.begin()) : 0;
    m_pad->setRows(rows, mainmenu::kCaptionDirections);
    // Scrolls so that the cursor's row is at the top, but no further than the last full page. When
    // the content is shorter than a page, the difference is negative and the top becomes 0.
    m_pad->setScrollTop(std::max(0, std::min(cursor, rows - kPageRows)));
    m_pad->setPosition(0, cursor);
    m_pad->updateScroll();
    refresh();
    // Looked up again because refresh() may skip the move while the list is inactive, which would
    // leave m_cursorRow on an old slot.
    m_cursorRow = slotShowing(m_cursorIndex);
    const int32_t slots = m_rows != nullptr ? m_rows->getSlotCount() : 0;
    steps::setVisible(m_arrowFrame, rows >= slots);
}

int32_t MainMenuFragmentList::getSelectedFragment() const {
    return m_cursorIndex >= 0 && m_cursorIndex < int32_t(m_content.size()) ? m_content[size_t(m_cursorIndex)] : -1;
}

// Putting the cursor on a fragment clears its new mark. The row is not redrawn here, so the mark
// stays on screen until the row is next drawn.
void MainMenuFragmentList::onCursorIndex(int32_t index) {
    if (index >= 0 && index < int32_t(m_content.size()))
        FragmentUtil::setNew(m_content[size_t(index)], false);
}

bool MainMenuFragmentList::inputBeforePad(float dt) {
    const int32_t before = m_tab->getCurrent();
    m_tab->input(dt);
    if (m_tab->getCurrent() == before)
        return false;
    // The cursor keeps its index, clamped to the new tab's rows, and the scroll stays in view.
    refresh();
    // Returning true ends this frame's input, so one press cannot change the tab and also move the
    // cursor in the new content.
    return true;
}

void MainMenuFragmentList::inputAfterPad() {
    // The text is the button's caption, handed over along with the query. This runs only in frames
    // where the pad reports no move.
    if (!ambrix::isButtonInput(ambrix::INPUT_SQUARE, kNewlyPressed, TextTable::getText(kCaptionRemoveName)))
        return;
    SoundUtil::playSe(kNameSwitchSound);
    // Switches all rows between the fragment's own name and its base name; drawRow() reads the
    // flag, so the rows must be drawn again.
    m_effectNames = !m_effectNames;
    filterContent();
    redrawRows();
    onCursorIndex(m_cursorIndex);
}

void MainMenuFragmentList::drawRow(ambrix::AXLayout* row, int32_t index) {
    if (row == nullptr || index < 0 || index >= int32_t(m_content.size()))
        return;
    const int32_t fragment = m_content[size_t(index)];
    const bool fresh = FragmentUtil::isNew(fragment);
    show(row, "Swt_fragment_new", fresh);
    show(row, "Swt_fragment_new_s", fresh);
    showKind(row, "Tex_fragment_00", "Tex_fragment_00_s", FragmentUtil::getKind(fragment));
    // Only the text changes with the name mode; the kind picture, new mark and icons stay the
    // same.
    menu_steps::setPaneTextId(mainmenu::findPane(row, "Txt_fragment_name1"),
                              m_effectNames ? FragmentUtil::getBaseNameText(FragmentUtil::getBase(fragment))
                                            : FragmentUtil::getNameText(fragment));
    const int32_t owner = FragmentUtil::getOwner(fragment);
    // Fitness is judged against the skill given to setup(), so the same fragment can carry a
    // warning for one skill and none for another.
    const bool unfit = !FragmentUtil::isUsableOnSkill(fragment, m_skill);
    const bool attached = owner != -1;
    // The second pass sets the shadow panes. The suffix sits inside the caution names, as in
    // "Swt_caution_icon_s_01", but at the end of the owner names, as in "Swt_equip_icon_01_02_s".
    for (const char* suffix : {"", "_s"}) {
        // At most one warning shows: 01 for an unfit fragment that is attached, 00 for one that is
        // free. A fitting fragment hides both.
        show(row, PaneName("Swt_caution_icon%s_01", suffix), unfit && attached);
        show(row, PaneName("Swt_caution_icon%s_00", suffix), unfit && !attached);
        // An owner of 1 shows icon 01 and hides 00 and 02; with -1 no number matches and all three
        // are hidden.
        for (int32_t chara = 0; chara < 3; ++chara)
            show(row, PaneName("Swt_equip_icon_01_%02d%s", chara, suffix), owner == chara);
    }
}
