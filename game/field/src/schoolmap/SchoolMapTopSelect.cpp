// The school map's first page.
#include "field/schoolmap/SchoolMapTopSelect.h"

#include <cstdio>

#include "ambrix/layout/AXLayout.h"
#include "core/gamemode/GameObjectHeap.h"
#include "data/text/PadConStrID.h"
#include "field/hud/FMHudElementBase.h"
#include "field/schoolmap/SchoolMapIcon.h"
#include "screenlayout/AnimatorBase.h"

namespace {

// Stops a playing animation at its end frame.
void finishIfPlaying(vxgl::scl::CAnimatorBase* animator) {
    // An animation that is not playing is left at its present frame. A playing one is moved to its
    // end before the stop, so it does not freeze halfway.
    if (fmhud::isPlaying(animator)) {
        animator->setFrame(animator->getEndFrame());
        animator->stop();
    }
}

void setAllVisible(const std::vector<vxgl::scl::CPaneBase*>& panes, bool on) {
    for (vxgl::scl::CPaneBase* pane : panes)
        fmhud::setVisible(pane, on);
}

} // namespace

SchoolMapTopSelect::SchoolMapTopSelect(ambrix::AXLayout* layout, std::vector<int32_t> entries)
    : m_layout(layout), m_entries(std::move(entries)) {
    char name[32];
    // Row i uses entry i and the panes numbered i, so entry 2 belongs to "Top_menu_02". The order
    // of m_entries therefore decides which picture stands for which entry.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        m_rowPanes.addRow(m_layout, "Swt_menu_pic_%02d", 0, 0, int32_t(i));
        std::snprintf(name, sizeof name, "Top_menu_%02d", int(i));
        m_menuPanes.push_back(fmhud::findPane(m_layout, name));
    }
    // addRow() has just hidden these marks. The page starts with all of them on, until enter(),
    // back() or setTopPicVisible(true) narrows or clears them.
    setAllVisible(m_rowPanes.selectedMarks, true);
    m_topPic = fmhud::findPane(m_layout, "Top_pic");
    m_selectInAnim = fmhud::createAnimator(m_layout, "Tag_1st_sele_in");
    m_selectAnim = fmhud::createAnimator(m_layout, "Tag_1st_select");
    m_enterAnims = {fmhud::createAnimator(m_layout, "Tag_1st_sele_enter_00"),
                    fmhud::createAnimator(m_layout, "Tag_1st_sele_enter")};
    m_backAnims = {fmhud::createAnimator(m_layout, "Tag_1st_school_map"),
                   fmhud::createAnimator(m_layout, "Tag_1st_school_map_01")};
    m_pad = makeSchoolMapCursor(int32_t(m_entries.size()), m_cursor);
    // Has to follow the loop that fills m_rowPanes. The old and new row are the same here, and
    // highlight() still leaves that row lit.
    select(m_cursor, false);
}

SchoolMapTopSelect::~SchoolMapTopSelect() {
    // The marks come from createGameObject() in addMark() and belong to this page, so they are
    // given back here.
    for (SchoolMapIcon* mark : m_marks)
        destroyGameObject(mark);
}

void SchoolMapTopSelect::addMark(ambrix::AXLayout* markLayout, int32_t index, bool showThird, bool showFourth) {
    // A mark with neither icon would show nothing, so none is made. The index check also guards
    // the read of m_entries below.
    if ((!showThird && !showFourth) || index < 0 || size_t(index) >= m_entries.size())
        return;
    SchoolMapIcon* mark = createGameObject<SchoolMapIcon>(markLayout, m_entries[size_t(index)]);
    if (mark == nullptr)
        return;
    mark->setIcon(SchoolMapIcon::kIconHere, false);
    mark->setIcon(SchoolMapIcon::kIconClosed, false);
    mark->setIcon(SchoolMapIcon::kIconPerson, showThird);
    mark->setIcon(SchoolMapIcon::kIconEvent, showFourth);
    char name[32];
    std::snprintf(name, sizeof name, "Pos_add_m_%02d", int(index));
    // Without a matching position pane the mark is still kept, only its position is not set here.
    if (vxgl::scl::CPaneBase* position = fmhud::findPane(m_layout, name))
        mark->setPosition(position->getWorldPosition());
    m_marks.push_back(mark);
}

void SchoolMapTopSelect::open() {
    // A second call while the page is open does not restart the animation; close() clears m_open
    // and makes another opening possible.
    if (m_open != 0)
        return;
    m_open = 1;
    fmhud::setVisible(m_topPic, true);
    fmhud::stop(m_selectInAnim);
    fmhud::playOnce(m_selectInAnim);
    m_phase = kPhaseOpening;
}

void SchoolMapTopSelect::updateInput(float dt) {
    // Without a pad the result is -1. A move is handled at once, while any other result just stays
    // in m_result.
    m_result = m_pad != nullptr ? m_pad->update(dt) : -1;
    if (m_result == ambrix::AXPadController::kResultMoved)
        select(m_pad->getRow(), true);
}

const int32_t* SchoolMapTopSelect::getSelectedEntry() const {
    // Points into m_entries, so it holds only as long as that vector is unchanged. An empty list
    // gives null.
    return m_cursor >= 0 && size_t(m_cursor) < m_entries.size() ? &m_entries[size_t(m_cursor)] : nullptr;
}

void SchoolMapTopSelect::enter() {
    // The opening or return animation may still be running when the player decides. Both are
    // brought to their end before the enter animation starts.
    finishIfPlaying(m_selectInAnim);
    finishIfPlaying(m_backAnims[animIndex()]);
    fmhud::stop(m_enterAnims[animIndex()]);
    fmhud::playOnce(m_enterAnims[animIndex()]);
    m_rowPanes.showSelectedOnly(m_cursor);
    // The row keeps its switch and frame lit and loses only its cursor pane; select() in back()
    // turns that pane on again.
    if (m_cursor >= 0 && size_t(m_cursor) < m_rowPanes.cursors.size())
        fmhud::setVisible(m_rowPanes.cursors[size_t(m_cursor)], false);
    hideMarks();
    m_phase = kPhaseEntering;
}

void SchoolMapTopSelect::back() {
    fmhud::stopIfPlaying(m_selectInAnim);
    fmhud::stopIfPlaying(m_enterAnims[animIndex()]);
    // Clears the mark left by enter(). The select() that follows uses the unchanged cursor, so the
    // player returns to the row that was entered.
    m_rowPanes.showSelectedOnly(-1);
    select(m_cursor, true);
    fmhud::stop(m_backAnims[animIndex()]);
    fmhud::playOnce(m_backAnims[animIndex()]);
    m_phase = kPhaseReturning;
}

void SchoolMapTopSelect::setTopPicVisible(bool on) {
    fmhud::setVisible(m_topPic, on);
    // Turning the picture on clears the selected marks; turning it off hides the frame of the
    // cursor's row. The marks on the map are hidden in both cases.
    if (on)
        m_rowPanes.showSelectedOnly(-1);
    else if (m_cursor >= 0 && size_t(m_cursor) < m_rowPanes.frames.size())
        fmhud::setVisible(m_rowPanes.frames[size_t(m_cursor)], false);
    hideMarks();
}

void SchoolMapTopSelect::showMarks() { setSchoolMapMarkersShown(m_marks, m_marksActive, true); }

void SchoolMapTopSelect::hideMarks() { setSchoolMapMarkersShown(m_marks, m_marksActive, false); }

bool SchoolMapTopSelect::isAnimating() const {
    // The phase is not reset when its animation ends. The answer turns false because the animation
    // of that phase has stopped, so a stale phase does no harm.
    switch (m_phase) {
    case kPhaseOpening:
        return fmhud::isPlaying(m_selectInAnim);
    case kPhaseEntering:
        return fmhud::isPlaying(m_enterAnims[animIndex()]);
    case kPhaseReturning:
        return fmhud::isPlaying(m_backAnims[animIndex()]);
    default:
        return false;
    }
}

void SchoolMapTopSelect::close() {
    if (m_open == 0)
        return;
    m_open = 0;
    finishIfPlaying(m_selectInAnim);
    fmhud::stop(m_enterAnims[animIndex()]);
    fmhud::playOnce(m_enterAnims[animIndex()]);
    // Closing plays the same animation as enter(), and sharing its phase lets isAnimating() report
    // the closing too.
    m_phase = kPhaseEntering;
    hideMarks();
}

void SchoolMapTopSelect::setCellUndecidable(int32_t column, int32_t row) {
    if (m_pad != nullptr)
        m_pad->setCellUndecidable(column, row);
}

void SchoolMapTopSelect::select(int32_t index, bool play) {
    // highlight() needs the old row to darken it, so m_cursor may change only afterwards.
    m_rowPanes.highlight(m_cursor, index);
    m_cursor = index;
    if (play) {
        fmhud::stopIfPlaying(m_selectAnim);
        fmhud::playOnce(m_selectAnim);
    }
}
