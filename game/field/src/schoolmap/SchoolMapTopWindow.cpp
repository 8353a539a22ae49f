// The school map's top list.
#include "field/schoolmap/SchoolMapTopWindow.h"

#include <cstdio>

#include "ambrix/layout/AXLayout.h"
#include "core/GameObjectHeap.h"
#include "data/PadConStrID.h"
#include "field/hud/FMHudElementBase.h"
#include "field/schoolmap/SchoolMapIcon.h"
#include "screenlayout/AnimatorBase.h"

namespace {

void schoolMapJumpToEnd(vxgl::scl::CAnimatorBase* animator) {
    // Moves a running animation to its last frame before stopping it, so the panes end in their
    // final pose; one that is not playing is left alone.
    if (fmhud::isPlaying(animator)) {
        animator->setFrame(animator->getEndFrame());
        animator->stop();
    }
}

} // namespace

SchoolMapTopWindow::SchoolMapTopWindow(ambrix::AXLayout* layout, std::vector<int32_t> rows)
    : m_layout(layout), m_rows(std::move(rows)) {
    char name[32];
    // addRow() hides the row's panes, and no row is lit until open() calls highlight(). The row
    // number is the index into m_rows and m_rowPanes and the number in the pane name.
    for (size_t i = 0; i < m_rows.size(); ++i) {
        m_rowPanes.addRow(m_layout, "Swt_menu_pic_%02d", 0, 0, int32_t(i));
        std::snprintf(name, sizeof name, "Top_menu_%02d", int(i));
        m_menuPanes.push_back(fmhud::findPane(m_layout, name));
    }
    m_picture = fmhud::findPane(m_layout, "Top_pic");
    m_inAnim = fmhud::createAnimator(m_layout, "Tag_1st_sele_in");
    m_selectAnim = fmhud::createAnimator(m_layout, "Tag_1st_select");
    // Row 1 has its own return animation and row 0 its own enter animation; the remaining rows
    // share the general ones. enter() and leave() make that choice.
    m_backAnim = fmhud::createAnimator(m_layout, "Tag_1st_school_map");
    m_backAnimRow1 = fmhud::createAnimator(m_layout, "Tag_1st_school_map_01");
    m_enterAnimRow0 = fmhud::createAnimator(m_layout, "Tag_1st_sele_enter_00");
    m_enterAnim = fmhud::createAnimator(m_layout, "Tag_1st_sele_enter");
    m_cursor = makeSchoolMapCursor(int32_t(m_rows.size()), m_cursorRow);
}

SchoolMapTopWindow::~SchoolMapTopWindow() {
    // This window owns the markers that addSummaryMarker() created and has to destroy them itself.
    for (SchoolMapIcon* marker : m_markers)
        destroyGameObject(marker);
}

void SchoolMapTopWindow::open() {
    fmhud::setVisible(m_picture, true);
    fmhud::stop(m_inAnim);
    fmhud::playOnce(m_inAnim);
    // Lights the remembered row without the select animation, so that only the opening animation
    // is started here.
    highlight(m_cursorRow, false);
    // isAnimating() watches only this pointer, so a method that starts a phase sets it together
    // with m_phase.
    m_phaseAnim = m_inAnim;
    m_phase = kPhaseOpening;
}

void SchoolMapTopWindow::update(float dt) {
    m_lastResult = m_cursor != nullptr ? m_cursor->update(dt) : -1;
    // Other results, such as a decision, are left in m_lastResult. Without a cursor object that
    // value is -1.
    if (m_lastResult == ambrix::AXPadController::kResultMoved)
        highlight(m_cursor->getRow(), true);
}

const int32_t* SchoolMapTopWindow::getCurrentRecord() const {
    // The pointer leads into m_rows and is null when the row lies outside the list, as with an
    // empty one.
    return m_cursorRow >= 0 && size_t(m_cursorRow) < m_rows.size() ? &m_rows[size_t(m_cursorRow)] : nullptr;
}

void SchoolMapTopWindow::enter() {
    // Any of the six may still run from an earlier phase, so all are finished before the new one
    // starts and none goes on moving panes against it.
    for (vxgl::scl::CAnimatorBase* animator :
         {m_inAnim, m_selectAnim, m_backAnim, m_backAnimRow1, m_enterAnimRow0, m_enterAnim})
        schoolMapJumpToEnd(animator);
    // Row 0 plays "Tag_1st_sele_enter_00"; rows 1, 2 and so on play "Tag_1st_sele_enter".
    m_phaseAnim = m_cursorRow == 0 ? m_enterAnimRow0 : m_enterAnim;
    fmhud::playOnce(m_phaseAnim);
    m_rowPanes.showSelectedOnly(m_cursorRow);
    // Only the cursor pane goes; switch and frame stay lit. The highlight() call in leave() brings
    // the pane back.
    if (m_cursorRow >= 0 && size_t(m_cursorRow) < m_rowPanes.cursors.size())
        fmhud::setVisible(m_rowPanes.cursors[size_t(m_cursorRow)], false);
    hideMarkers();
    m_phase = kPhaseEntering;
}

void SchoolMapTopWindow::leave() {
    // Must run before highlight(), which starts m_selectAnim; stopping afterwards would cut that
    // animation off. Unlike enter(), this stops them without moving to the end frame.
    for (vxgl::scl::CAnimatorBase* animator :
         {m_inAnim, m_selectAnim, m_backAnim, m_backAnimRow1, m_enterAnimRow0, m_enterAnim})
        fmhud::stopIfPlaying(animator);
    m_rowPanes.showSelectedOnly(-1);
    highlight(m_cursorRow, true);
    // Row 1 returns with "Tag_1st_school_map_01", while rows 0 and 2 both use
    // "Tag_1st_school_map".
    m_phaseAnim = m_cursorRow == 1 ? m_backAnimRow1 : m_backAnim;
    fmhud::playOnce(m_phaseAnim);
    m_phase = kPhaseLeaving;
}

void SchoolMapTopWindow::close(bool noSelection) {
    // With noSelection the picture stays up and the selected marks are cleared. Otherwise the
    // picture goes, and the frame of the current row with it. The phase is not changed either way.
    fmhud::setVisible(m_picture, noSelection);
    if (noSelection)
        m_rowPanes.showSelectedOnly(-1);
    else if (m_cursorRow >= 0 && size_t(m_cursorRow) < m_rowPanes.frames.size())
        fmhud::setVisible(m_rowPanes.frames[size_t(m_cursorRow)], false);
    hideMarkers();
}

// The phase test answers false before any phase has begun. Later the phase keeps its value, and
// the end of the animation decides.
bool SchoolMapTopWindow::isAnimating() const { return m_phase != kPhaseNone && fmhud::isPlaying(m_phaseAnim); }

void SchoolMapTopWindow::highlight(int32_t row, bool animate) {
    // m_cursorRow still holds the old row here, which highlight() hides; it is overwritten only on
    // the next line.
    m_rowPanes.highlight(m_cursorRow, row);
    m_cursorRow = row;
    if (animate) {
        fmhud::stop(m_selectAnim);
        fmhud::playOnce(m_selectAnim);
    }
}

void SchoolMapTopWindow::addSummaryMarker(ambrix::AXLayout* markerLayout, int32_t row, bool person, bool event) {
    // Nothing is created for a row without a person or an event, nor for a row outside m_rows,
    // whose value is read just below.
    if ((!person && !event) || row < 0 || size_t(row) >= m_rows.size())
        return;
    SchoolMapIcon* marker = createGameObject<SchoolMapIcon>(markerLayout, m_rows[size_t(row)]);
    if (marker == nullptr)
        return;
    marker->setIcon(SchoolMapIcon::kIconPerson, person);
    marker->setIcon(SchoolMapIcon::kIconEvent, event);
    marker->setIcon(SchoolMapIcon::kIconHere, false);
    marker->setIcon(SchoolMapIcon::kIconClosed, false);
    char name[32];
    std::snprintf(name, sizeof name, "Pos_add_m_%02d", int(row));
    // If the layout has no such pane, the marker is still added to the list, but no position is
    // set.
    if (vxgl::scl::CPaneBase* position = fmhud::findPane(m_layout, name))
        marker->setPosition(position->getWorldPosition());
    m_markers.push_back(marker);
}

void SchoolMapTopWindow::showMarkers() { setSchoolMapMarkersShown(m_markers, m_markersShown, true); }

void SchoolMapTopWindow::hideMarkers() { setSchoolMapMarkersShown(m_markers, m_markersShown, false); }
