// The mission screen's windows.
#include "menu/mainmenu/MainMenuWinMission.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "ambrix/input/AXPadController.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutList.h"
#include "ambrix/layout/PaneText.h"
#include "data/story/MissionXml.h"
#include "data/text/PadConStrID.h"
#include "data/text/TextTable.h"
#include "event/chara/CharaSpeakers.h"
#include "menu/mainmenu/MainMenuLayoutNames.h"
#include "menu/mainmenu/MainMenuWindowRegistry.h"
#include "menu/mission/MissionInfoPanel.h"
#include "save/sections/UserDataMission.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/AnimatorSteps.h"
#include "screenlayout/PaneBase.h"

namespace steps = vxgl::scl::steps;
using mainmenu::PaneName;

namespace {

// fillRow() shows the "new" stamp for this status, and markCursorSeen() replaces it with
// kSeenStatus.
constexpr int32_t kNewStatus = 1;
constexpr int32_t kSeenStatus = 2;
// Icon panes in one row. A mission with more icons shows its first three.
constexpr int32_t kRowIcons = 3;
// Indexed by tab number: tab 0 lists the active missions, tab 1 the completed ones, as fill()
// reads them.
constexpr const char* kTabOn[MissionListTab::kTabCount] = {"Tag_tab_msn_now_on", "Tag_tab_man_hst_on"};
// slotAnim() picks from these by SlotAnim value, so the order must follow that enum.
constexpr const char* kSlotAnimNames[] = {"Tag_missionmenu_slot_in", "Tag_missionmenu_slot_out", "Tag_cursor_in",
                                          "Tag_cursor_out", "Tag_cursor_loop"};

// A text id of -1 writes an empty string instead of leaving the pane alone, which clears what a
// reused row showed before.
void setRowText(vxgl::scl::CPaneBase* pane, int32_t textId) {
    std::string text;
    if (textId != -1)
        TextTable::copyText(textId, text);
    ambrix::setPaneText(pane, text.c_str());
}

// Gives null when the mission table does not exist, so callers need just one test for both a
// missing table and a missing record.
const MissionData* missionRecord(int32_t id) {
    const MissionXml* missions = MissionXml::getInstance();
    return missions != nullptr ? missions->getMission(id) : nullptr;
}

} // namespace

// ---- the tab bar ----

MissionListTab::MissionListTab(ambrix::AXLayout* mainLayout) {
    m_layout = mainmenu::loadLayout("99_cmn_listchange");
    vxgl::scl::CPaneBase* anchor = mainLayout != nullptr ? mainmenu::findPane(mainLayout, "Pos_listchange") : nullptr;
    vxgl::scl::CPaneBase* root = m_layout != nullptr ? m_layout->getPane(0) : nullptr;
    // Places the bar at the anchor pane of the main layout. If either pane is missing, the bar
    // stays where its own layout puts it.
    if (anchor != nullptr && root != nullptr)
        root->setPosition(anchor->getWorldPosition());
    m_in = mainmenu::createAnimator(m_layout, "Tag_tab_msn_in");
    m_out = mainmenu::createAnimator(m_layout, "Tag_tab_msn_out");
    for (int32_t tab = 0; tab < kTabCount; ++tab)
        m_on[size_t(tab)] = mainmenu::createAnimator(m_layout, kTabOn[tab]);
    m_pad = std::make_unique<PadConStrID>();
    m_pad->setButtonString(ambrix::AXPadController::kOptionShouldersOnly, true, nullptr);
    m_pad->setGrid(kTabCount, 1, mainmenu::kCaptionPage);
    m_pad->setColumn(0);
}

MissionListTab::~MissionListTab() { ambrix::deleteLayout(m_layout); }

// True just when the tab really changed, which tells the list to refill itself. A move that ends
// on the current tab, or a column outside the tabs, is ignored.
bool MissionListTab::input(float dt) {
    m_lastResult = m_pad->update(dt);
    if (m_lastResult != ambrix::AXPadController::kResultMoved)
        return false;
    const int32_t tab = m_pad->getColumn();
    if (tab == m_tab || tab < 0 || tab >= kTabCount)
        return false;
    // Needs the old m_tab to stop the right animation, so m_tab is updated afterwards.
    steps::stopIfPlaying(m_on[size_t(m_tab)]);
    mainmenu::replay(m_on[size_t(tab)]);
    m_tab = tab;
    return true;
}

void MissionListTab::open() {
    if (m_open)
        return;
    mainmenu::replay(m_in);
    m_open = true;
}

void MissionListTab::close() {
    if (!m_open)
        return;
    m_open = false;
    mainmenu::replay(m_out);
}

void MissionListTab::update(float dt) {
    if (m_layout != nullptr)
        m_layout->update(dt);
}

void MissionListTab::draw() {
    if (m_layout != nullptr)
        m_layout->draw();
}

// ---- the information panel ----

MainMenuWinMissionInfo::MainMenuWinMissionInfo() : m_panel(std::make_unique<MissionInfoPanel>(kLayout)) {
    // Starts with no mission. -1 is also what getCursorMission() gives for an empty list, so the
    // panel has to accept it.
    m_panel->show(-1);
}

MainMenuWinMissionInfo::~MainMenuWinMissionInfo() = default;

ambrix::AXLayout* MainMenuWinMissionInfo::getLayout() const { return m_panel->getLayout(); }

void MainMenuWinMissionInfo::animate(float dt) { m_panel->update(dt); }

void MainMenuWinMissionInfo::draw(MainMenuWindowRegistry&) { m_panel->draw(); }

// The panel is opened just on the change from closed to open, but a finish request is withdrawn on
// every call.
void MainMenuWinMissionInfo::open() {
    if (!m_open)
        m_panel->open();
    m_open = true;
    m_finishedRequest = false;
}

// The request is stored even when the panel is already closed, so a window closed with false can
// be finished by a later close(true).
void MainMenuWinMissionInfo::close(bool finishedRequest) {
    if (m_open)
        m_panel->close();
    m_open = false;
    m_finishedRequest = finishedRequest;
}

bool MainMenuWinMissionInfo::isFinished() const { return !m_panel->isAnimating() && m_finishedRequest; }

// ---- the point total ----

MainMenuWinMissionUserInfo::MainMenuWinMissionUserInfo(ambrix::AXLayout* mainLayout) {
    m_root = mainmenu::findPane(mainLayout, "Root_msn_total_pt");
    m_total = mainmenu::findPane(mainLayout, "Num_total_pt");
    ambrix::setPaneNumber(m_total, std::min(UserDataMission::getPoints(), kPointsShownMax));
}

void MainMenuWinMissionUserInfo::open() {
    m_open = true;
    m_finishedRequest = false;
}

void MainMenuWinMissionUserInfo::close(bool finishedRequest) {
    m_open = false;
    m_finishedRequest = finishedRequest;
}

// ---- the list ----

MainMenuWinMissionList::MainMenuWinMissionList(MainMenuWindowRegistry* registry, ambrix::AXLayout* mainLayout)
    : m_registry(registry), m_mainLayout(mainLayout) {
    m_rowLayout = mainmenu::loadLayout(kRowLayout);
    if (m_rowLayout != nullptr) {
        m_rowLayout->loadExternal(kRowLayout);
        m_rowLayout->loadExternal(MainMenuWinMissionInfo::kLayout);
        // This layout is the pattern for the rows. Its own root is hidden so that just the copies
        // made from it are seen.
        steps::setVisible(m_rowLayout->getPane(0), false);
    }
    m_listLayout = mainmenu::loadLayout(kListLayout);
    m_tab = std::make_unique<MissionListTab>(mainLayout);
    // Without both layouts m_rows stays null. The code below therefore tests it before use, and
    // the cursor, the panel and the seen marks work without rows.
    if (m_rowLayout != nullptr && m_listLayout != nullptr)
        m_rows = ambrix::AXLayoutList::create(m_listLayout, m_rowLayout);
    // The rows are copies of the row layout: each gets the icon pictures itself.
    if (m_rows != nullptr)
        m_rows->loadSlotTextures(MainMenuWinMissionInfo::kLayout);
    m_arrowUp = mainmenu::findPane(mainLayout, "msn_icn_arw_up");
    m_arrowDown = mainmenu::findPane(mainLayout, "msn_icn_arw_down");
    steps::setVisible(m_arrowUp, false);
    // Before any scrolling, slot i is the handle shown at row i.
    const int32_t slots = m_rows != nullptr ? m_rows->getSlotCount() : 0;
    for (int32_t slot = 0; slot < slots; ++slot) {
        std::array<vxgl::scl::CAnimatorBase*, kSlotAnimCount> anims{};
        for (int32_t a = 0; a < kSlotAnimCount; ++a)
            anims[size_t(a)] = mainmenu::createAnimator(m_rows->getItemLayout(slot), kSlotAnimNames[a]);
        m_slotAnims.push_back(anims);
    }
    m_pad = std::make_unique<PadConStrID>();
    // The slot animations must be collected before this, because fill() highlights the first row.
    // setListSize() has to come after it, as it passes the number of missions found to the pad.
    fill(m_tab->getTab());
    setListSize();
    m_pad->setButtonText(ambrix::AXPadController::kOptionCancel, true, mainmenu::kCaptionCancel);
    m_pad->setButtonString(3, false, "");
    m_pad->setButtonText(ambrix::AXPadController::kOptionLeftRightPages, true, mainmenu::kCaptionDirections);
    m_pad->setPageSize(kPageRows);
    m_pad->setPosition(0, m_cursorItem);
    m_pad->updateScroll();
    updateArrows();
}

// The rows are deleted before the two layouts they were created from. m_mainLayout was handed in
// and is not deleted here.
MainMenuWinMissionList::~MainMenuWinMissionList() {
    m_tab.reset();
    ambrix::deleteLayoutList(m_rows);
    ambrix::deleteLayout(m_rowLayout);
    ambrix::deleteLayout(m_listLayout);
}

// Gives null for a slot out of range, including the -1 that stands for "no slot", so callers can
// pass slot numbers on unchecked.
vxgl::scl::CAnimatorBase* MainMenuWinMissionList::slotAnim(int32_t slot, SlotAnim which) const {
    return slot >= 0 && slot < int32_t(m_slotAnims.size()) ? m_slotAnims[size_t(slot)][size_t(which)] : nullptr;
}

// Must follow fill(), or the pad would let the cursor move over the row count of the previous tab.
void MainMenuWinMissionList::setListSize() {
    m_pad->setRows(int32_t(m_missions.size()), mainmenu::kCaptionDirections);
}

// Rebuilds the list from the saved mission states and starts again at the top. An empty result
// leaves the highlight and the panel as they were; on a tab change handleInput() then shows
// mission -1 through showCursorMission().
void MainMenuWinMissionList::fill(int32_t tab) {
    m_missions.clear();
    if (tab == 0)
        UserDataMission::collectActive(m_missions);
    else
        UserDataMission::collectCompleted(m_missions);
    const int32_t count = int32_t(m_missions.size());
    if (m_rows != nullptr) {
        m_rows->setItemCount(count);
        m_rows->setTopIndex(0);
    }
    refreshRows();
    for (int32_t slot = 0; m_rows != nullptr && slot < m_rows->getSlotCount(); ++slot) {
        ambrix::AXLayout* row = m_rows->getItemLayout(slot);
        // Hides the surplus rows: with 3 missions slots 0 to 2 are shown and the rest hidden.
        // refreshRows() does not touch those, so they would otherwise show old contents.
        steps::setVisible(row != nullptr ? row->getPane(0) : nullptr, slot < count);
    }
    if (count > 0) {
        moveHighlight(0);
        if (m_registry != nullptr)
            if (MainMenuWinMissionInfo* info = m_registry->getMissionInfo())
                info->getPanel()->show(m_missions[0]);
    }
}

// Row r shows mission top + r. With 6 missions and top at 4, rows 0 and 1 get missions 4 and 5,
// and the loop ends at r = 2 because 4 + 2 is not below 6.
void MainMenuWinMissionList::refreshRows() {
    if (m_rows == nullptr)
        return;
    const int32_t top = int32_t(m_rows->getTopIndex());
    const int32_t rows = std::min(m_rows->getSlotCount(), kPageRows);
    for (int32_t r = 0; r < rows && top + r < int32_t(m_missions.size()); ++r)
        fillRow(m_rows->getItemLayout(r), m_missions[size_t(top + r)]);
}

// An unknown mission leaves the row as it was. Past that test MissionXml::getInstance() can be
// used without a check, since missionRecord() finds a record just when the table exists.
void MainMenuWinMissionList::fillRow(ambrix::AXLayout* row, int32_t id) {
    const MissionData* mission = missionRecord(id);
    if (row == nullptr || mission == nullptr)
        return;
    // Packs the icons to the front. If the mission has bits 0 and 2, bits starts with 0, 2 and
    // count is 2, so the first two panes show msn_icn_00 and msn_icn_02 and the third is hidden.
    int32_t bits[kMissionIconCount] = {};
    int32_t count = 0;
    for (int32_t bit = 0; bit < kMissionIconCount; ++bit)
        if (MissionXml::getInstance()->hasIcon(id, bit))
            bits[count++] = bit;
    // A negative client name means no client: the text id becomes -1 and setRowText() empties the
    // pane.
    const int32_t clientText = mission->clientName >= 0 ? getSpeakerNameTextIdAt(mission->clientName) : -1;
    // The row holds its panes twice, with suffix 0 and 1, and both sets must get the same
    // contents. For c = 1 and k = 2 the icon pane is Tex_msn_icn1_02.
    for (int32_t c = 0; c < 2; ++c) {
        setRowText(mainmenu::findPane(row, PaneName("Txt_msn_cntr_name%d", c)), clientText);
        setRowText(mainmenu::findPane(row, PaneName("Txt_msn_title%d", c)), mission->titleTextId);
        ambrix::setPaneNumber(mainmenu::findPane(row, PaneName("Num_msn_pt%d", c)), mission->points);
        steps::setVisible(mainmenu::findPane(row, PaneName("msn_stmp_new%d", c)),
                          UserDataMission::getState(id) == kNewStatus);
        for (int32_t k = 0; k < kRowIcons; ++k) {
            vxgl::scl::CPaneBase* icon = mainmenu::findPane(row, PaneName("Tex_msn_icn%d_%02d", c, k));
            steps::setVisible(icon, k < count);
            if (k < count)
                mainmenu::setPaneTexture(row, icon, PaneName("msn_icn_%02d", bits[k]));
        }
    }
}

int32_t MainMenuWinMissionList::getCursorMission() const {
    return m_cursorItem >= 0 && m_cursorItem < int32_t(m_missions.size()) ? m_missions[size_t(m_cursorItem)] : -1;
}

// Changes the new status and no other, so a mission in a different state keeps it. The stamp on
// screen goes away at the next refreshRows().
void MainMenuWinMissionList::markCursorSeen() {
    const int32_t mission = getCursorMission();
    if (mission >= 0 && UserDataMission::getState(mission) == kNewStatus)
        UserDataMission::setState(mission, kSeenStatus);
}

// Takes an index into the whole list and turns it into a visible row: with the top at 4, item 6 is
// row 2. The top index must therefore be set before this is called.
void MainMenuWinMissionList::moveHighlight(int32_t item) {
    const int32_t top = m_rows != nullptr ? int32_t(m_rows->getTopIndex()) : 0;
    const int32_t slot = m_rows != nullptr ? m_rows->findSlotOfItem(item - top) : -1;
    if (m_highlight >= 0) {
        if (m_loopPlaying) {
            steps::stop(slotAnim(m_highlight, kCursorLoop));
            m_loopPlaying = false;
        }
        steps::stop(slotAnim(m_highlight, kCursorIn));
        steps::setStartNow(slotAnim(m_highlight, kCursorIn));
        mainmenu::replay(slotAnim(m_highlight, kCursorOut));
        // m_cursorItem still holds the previous item here. After a jump of a page or more, or when
        // the target lies past the first page, the old row's cursor is put at the end of its exit
        // at once instead of playing it.
        if (std::abs(item - m_cursorItem) >= kPageRows || item >= kPageRows)
            steps::setEndNow(slotAnim(m_highlight, kCursorOut));
    }
    if (slot >= 0) {
        steps::stop(slotAnim(slot, kCursorOut));
        steps::setStartNow(slotAnim(slot, kCursorOut));
        mainmenu::replay(slotAnim(slot, kCursorIn));
        m_highlight = slot;
    }
    // The cursor follows the item even where no row shows it (a list layout without rows), so the
    // panel and the seen marks stay with the cursor.
    m_cursorItem = item;
}

// The down arrow shows while rows remain below the page. With exactly kPageRows rows and the top
// at 0, neither arrow is shown. Without row layouts the pad's own scroll position is used.
void MainMenuWinMissionList::updateArrows() {
    const int32_t top = m_rows != nullptr ? int32_t(m_rows->getTopIndex()) : m_pad->getScrollTop();
    steps::setVisible(m_arrowUp, top > 0);
    steps::setVisible(m_arrowDown, top + kPageRows < m_pad->getRows());
}

void MainMenuWinMissionList::showCursorMission() {
    if (m_registry != nullptr)
        if (MainMenuWinMissionInfo* info = m_registry->getMissionInfo())
            info->getPanel()->show(getCursorMission());
}

// The tab bar goes first, and on a frame that changes the tab the list's pad is not read. A frame
// without movement returns early, leaving its result in m_lastResult.
void MainMenuWinMissionList::handleInput(float dt) {
    if (m_tab->input(dt)) {
        fill(m_tab->getTab());
        setListSize();
        // The new row count must be set before the cursor goes back to the top, and the scroll
        // position is brought up to date before updateArrows() runs.
        m_pad->setPosition(0, 0);
        m_pad->updateScroll();
        // Drops the pad result of an earlier frame, so it is not taken for input on the new tab.
        m_lastResult = -1;
        // The cursor is already on the new tab's first mission, so that one is marked. Its row was
        // filled before this and keeps the stamp until the rows are next refreshed.
        markCursorSeen();
    } else {
        m_lastResult = m_pad->update(dt);
        if (m_lastResult != ambrix::AXPadController::kResultMoved)
            return;
        // m_cursorItem has not moved yet, so this marks the mission being left. Doing it before
        // refreshRows() lets that row lose its stamp in the same step.
        markCursorSeen();
        if (m_rows != nullptr) {
            // Both refreshRows() and moveHighlight() count from the top index, so it is set first.
            m_rows->setTopIndex(m_pad->getScrollTop());
            refreshRows();
        }
        moveHighlight(m_pad->getRow());
    }
    showCursorMission();
    updateArrows();
}

void MainMenuWinMissionList::animate(float dt) {
    // Starts the loop once the cursor's entrance is over. m_loopPlaying keeps it from being
    // started again each frame, and moveHighlight() clears it for the next row.
    if (m_open && !m_loopPlaying && m_highlight >= 0 && !steps::isPlaying(slotAnim(m_highlight, kCursorIn))) {
        steps::playLooped(slotAnim(m_highlight, kCursorLoop));
        m_loopPlaying = true;
    }
    if (m_rows != nullptr)
        m_rows->updateItems(dt);
    if (m_rowLayout != nullptr)
        m_rowLayout->update(dt);
    if (m_listLayout != nullptr)
        m_listLayout->update(dt);
    m_tab->update(dt);
}

void MainMenuWinMissionList::draw(MainMenuWindowRegistry&) {
    if (m_rows != nullptr)
        m_rows->drawItems();
    if (m_rowLayout != nullptr)
        m_rowLayout->draw();
    if (m_listLayout != nullptr)
        m_listLayout->draw();
    m_tab->draw();
}

void MainMenuWinMissionList::open() {
    if (!m_open) {
        for (int32_t slot = 0; slot < int32_t(m_slotAnims.size()); ++slot)
            mainmenu::replay(slotAnim(slot, kSlotIn));
        m_tab->open();
        m_open = true;
        // close() stops the cursor loop but leaves this flag as it was. Without the reset
        // animate() would take the loop for running and not start it again.
        m_loopPlaying = false;
    }
    m_finishedRequest = false;
}

void MainMenuWinMissionList::close(bool finishedRequest) {
    if (m_open) {
        for (int32_t slot = 0; slot < int32_t(m_slotAnims.size()); ++slot)
            mainmenu::replay(slotAnim(slot, kSlotOut));
        if (m_highlight >= 0) {
            steps::stop(slotAnim(m_highlight, kCursorLoop));
            // A cursor entrance caught halfway is stopped and put back to its start before the
            // exit plays, so the two do not run together.
            if (steps::isPlaying(slotAnim(m_highlight, kCursorIn))) {
                steps::stop(slotAnim(m_highlight, kCursorIn));
                steps::setStartNow(slotAnim(m_highlight, kCursorIn));
            }
            mainmenu::replay(slotAnim(m_highlight, kCursorOut));
        }
        m_tab->close();
        m_open = false;
        // The mission under the cursor has not been left by a move, so it is marked here, or it
        // would still count as new next time.
        markCursorSeen();
    }
    m_finishedRequest = finishedRequest;
}
