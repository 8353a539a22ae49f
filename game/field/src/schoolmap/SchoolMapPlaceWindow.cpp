// School map place windows: panes and animations by name, the cursor and which rows it may rest
// on or decide, the highlight, and the row and summary markers.
#include "field/schoolmap/SchoolMapPlaceWindow.h"

#include <cstdio>

#include "ambrix/layout/AXLayout.h"
#include "core/gamemode/GameObjectHeap.h"
#include "data/text/PadConStrID.h"
#include "data/story/SchoolMapData.h"
#include "field/world/FMWorldFacts.h"
#include "field/hud/FMHudElementBase.h"
#include "field/schoolmap/SchoolMapIcon.h"
#include "save/sections/UserDataEvent.h"
#include "screenlayout/AnimatorBase.h"

namespace {

// Shows one list of places as a window whose panes and animators are found by names made from
// kind, floor and row. The constructor runs build(), which ends in buildCursor(), where it is
// settled which rows can be decided, merely rested on or hidden. After open(), update() feeds the
// cursor and moves the highlight, and the owner reads getLastResult() and getCurrentRecord().
// Markers are added after construction, and the flags they gather are read by the level above.
// m_cursorRow ties cursor, highlight and current record together.
constexpr const char* kSchoolMapKindNames[3] = {"sclhouse", "facility", "other"};

// Start numbers given to addRow() for a window's rows; in each pair below, picture is switchBase
// plus 3.
struct SchoolMapBases {
    int32_t picture;
    int32_t switchBase;
};
// Second-level windows of kinds 0 to 2, then the school building's floors 0 to 3.
constexpr SchoolMapBases kSecondLevelBases[3] = {{3, 0}, {7, 4}, {11, 8}};
constexpr SchoolMapBases kFloorBases[4] = {{12, 9}, {14, 11}, {19, 16}, {24, 21}};

// A floor of -1 means a second-level window: (1, -1) gives {7, 4} and (0, 2) gives {19, 16}. Any
// pair without an entry, such as (1, 0), gives null, and build() then stops at once.
const SchoolMapBases* schoolMapBasesOf(int32_t kind, int32_t floor) {
    if (floor == -1)
        return kind >= 0 && kind < 3 ? &kSecondLevelBases[kind] : nullptr;
    return kind == 0 && floor >= 0 && floor < 4 ? &kFloorBases[floor] : nullptr;
}

// A missing event, -1, counts as one that never ran.
bool schoolMapEventNeverRan(int32_t event) { return event == -1 || UserDataEvent::getExecCount(event) == 0; }

} // namespace

int32_t SchoolMapPlaceWindow::pictureBase(int32_t kind, int32_t floor) {
    const SchoolMapBases* bases = schoolMapBasesOf(kind, floor);
    return bases != nullptr ? bases->picture : -1;
}

int32_t SchoolMapPlaceWindow::switchBase(int32_t kind, int32_t floor) {
    const SchoolMapBases* bases = schoolMapBasesOf(kind, floor);
    return bases != nullptr ? bases->switchBase : -1;
}

SchoolMapPlaceWindow::SchoolMapPlaceWindow(ambrix::AXLayout* layout, int32_t kind, std::vector<int32_t> rows)
    : m_layout(layout), m_rows(std::move(rows)), m_kind(kind), m_floor(-1) {
    build();
}

SchoolMapPlaceWindow::SchoolMapPlaceWindow(ambrix::AXLayout* layout, int32_t kind, int32_t floor,
                                           std::vector<int32_t> rows)
    : m_layout(layout), m_rows(std::move(rows)), m_kind(kind), m_floor(floor) {
    // Only the school building has floor panes: other areas' floor windows stay empty and inert.
    if (kind == 0)
        build();
}

SchoolMapPlaceWindow::~SchoolMapPlaceWindow() {
    for (SchoolMapIcon* marker : m_markers)
        destroyGameObject(marker);
}

// Null bases end the build before a pane or the cursor is made. Passing that check also guarantees
// that m_kind is 0 to 2, which the lookup in kSchoolMapKindNames relies on.
void SchoolMapPlaceWindow::build() {
    const SchoolMapBases* bases = schoolMapBasesOf(m_kind, m_floor);
    if (bases == nullptr)
        return;
    char name[64];
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const int row = int(i);
        if (m_floor == -1)
            std::snprintf(name, sizeof name, "Select_%02d_%02d", int(m_kind), row);
        else
            std::snprintf(name, sizeof name, "Select_%02d_%02d_%02d", int(m_kind), int(m_floor), row);
        // A pane that was not found is stored as null too, which keeps the list index equal to the
        // row. Row 2 is "Select_00_02" in the building window and "Select_00_01_02" on its floor
        // 1.
        m_rowPaneList.push_back(fmhud::findPane(m_layout, name));
        m_rowPanes.addRow(m_layout, "Swt_select_pic_%02d", bases->switchBase, bases->picture, row);
    }
    if (m_floor == -1)
        std::snprintf(name, sizeof name, "Select_%02d_pic", int(m_kind));
    else
        std::snprintf(name, sizeof name, "Select_%02d_%02d_pic", int(m_kind), int(m_floor));
    m_picture = fmhud::findPane(m_layout, name);
    fmhud::setVisible(m_picture, false);

    const char* kindName = kSchoolMapKindNames[m_kind];
    const int floor = int(m_floor);
    // Picks the name pattern by level: kind 0 on floor 1 gives "Tag_3rd_sclhouse_01", while its
    // second-level window gives "Tag_2nd_sclhouse". The name buffer is reused, so each animator is
    // created before the next name is written.
    auto animator = [&](const char* secondLevel, const char* floorPattern) {
        if (m_floor == -1)
            std::snprintf(name, sizeof name, secondLevel, kindName);
        else
            std::snprintf(name, sizeof name, floorPattern, kindName, floor);
        return fmhud::createAnimator(m_layout, name);
    };
    m_inAnim = animator("Tag_2nd_%s", "Tag_3rd_%s_%02d");
    m_enterAnim = animator("Tag_2nd_%s_sele_enter", "Tag_3rd_%s_%02d_sele_in");
    m_selectAnim = animator("Tag_2nd_%s_select", "Tag_3rd_%s_%02d_select");
    m_outAnim = animator("Tag_2nd_%s_out", "Tag_3rd_%s_%02d_out");
    // These three serve enterChild() and leaveChild(), which do nothing in other windows.
    if (isBuildingWindow()) {
        m_floorEnterAnim = fmhud::createAnimator(m_layout, "Tag_2nd_sclhouse_sele_enter_00");
        m_floorLeaveAnim = fmhud::createAnimator(m_layout, "Tag_2nd_sclhouse_sele_enter_01");
        m_facilityAnim = fmhud::createAnimator(m_layout, "Tag_2nd_facility_00");
    }
    buildCursor();
}

void SchoolMapPlaceWindow::buildCursor() {
    m_cursor = makeSchoolMapCursor(int32_t(m_rows.size()), m_cursorRow);
    // Assumed until the first usable row clears it, so it also stays 1 for an empty list.
    m_allUndecidable = 1;
    const SchoolMapData* data = SchoolMapData::getInstance();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const int32_t row = int32_t(i);
        const int32_t record = m_rows[i];
        bool noDestination = true;
        const int32_t destination = data->getLinkedFieldMap(record, &noDestination);
        // A place that leads to the map the player is on cannot be chosen. With current map 12, a
        // row linked to 12 is not usable, one linked to 13 is if open, and a row without a
        // destination depends on being open alone.
        const bool usable = data->isOpen(record) && (noDestination || destination != getCurrentFieldMapId());
        if (usable) {
            m_cursor->setCellDecidable(0, row);
            m_allUndecidable = 0;
        } else if (record == SchoolMapData::kChangingRoom) {
            // Hidden and disabled together: hiding the pane alone would let the cursor rest on an
            // invisible row.
            fmhud::setVisible(getRowPane(row), false);
            m_cursor->disableCell(0, row);
        } else if (record != SchoolMapData::kGatedPlace) {
            // An ordinary closed place stays visible, and the cursor may rest on it but not decide
            // it.
            m_cursor->setCellUndecidable(0, row);
        } else {
            // The gated place stays as the grid made it once its begin event has run, even when
            // it is closed or is the current map.
            const SchoolMapEntry* entry = data->getEntry(record);
            if (entry == nullptr || schoolMapEventNeverRan(entry->ev_begin)) {
                fmhud::setVisible(getRowPane(row), false);
                m_cursor->disableCell(0, row);
            }
        }
    }
    m_cursor->setCursor(m_cursorRow);
    // A hidden row cannot hold the cursor: it starts on the first row it may rest on.
    m_cursor->resetCursorIfDisabled();
    // The reset may have moved the cursor, so the row is read back; highlight() and
    // getCurrentRecord() work from m_cursorRow.
    m_cursorRow = m_cursor->getRow();
}

// A row out of range gives null, as does a pane the layout lacks.
vxgl::scl::CPaneBase* SchoolMapPlaceWindow::getRowPane(int32_t row) const {
    return row >= 0 && size_t(row) < m_rowPaneList.size() ? m_rowPaneList[size_t(row)] : nullptr;
}

void SchoolMapPlaceWindow::open() {
    if (m_open != 0)
        return;
    m_open = 1;
    // Stopped before being played so that a reopened window starts its animations afresh.
    fmhud::stop(m_enterAnim);
    fmhud::playOnce(m_enterAnim);
    fmhud::setVisible(m_picture, true);
    fmhud::stop(m_inAnim);
    fmhud::playOnce(m_inAnim);
    // Without animation, as the window's own opening is already playing; the cursor row is kept
    // from the last visit.
    highlight(m_cursorRow, false);
    m_phase = kPhaseOpening;
}

// Only an open window closes, so a second call does not replay the out animation. The window
// object stays and can be opened again.
void SchoolMapPlaceWindow::close() {
    if (m_open == 0)
        return;
    m_open = 0;
    fmhud::stopIfPlaying(m_inAnim);
    fmhud::stopIfPlaying(m_enterAnim);
    fmhud::playOnce(m_outAnim);
    hideMarkers();
    m_phase = kPhaseClosing;
}

// Used when the whole screen closes. Unlike close(), it plays no animation of its own and leaves
// m_open alone; it hides the picture and rows of an unselected window.
void SchoolMapPlaceWindow::closeWithSelection(bool selected) {
    if (!selected) {
        fmhud::setVisible(m_picture, false);
        for (vxgl::scl::CPaneBase* pane : m_rowPaneList)
            fmhud::setVisible(pane, false);
    }
    hideMarkers();
}

// Steps aside for a floor window without closing: m_open and m_cursorRow stay, so leaveChild() can
// return to the same row.
void SchoolMapPlaceWindow::enterChild() {
    if (!isBuildingWindow())
        return;
    if (m_facilityAnim != nullptr) {
        // Rewound as well as stopped, so the animation that leaveChild() started last does not
        // leave its end pose under the one played next.
        m_facilityAnim->setFrame(m_facilityAnim->getStartFrame());
        m_facilityAnim->stop();
    }
    fmhud::stop(m_floorLeaveAnim);
    fmhud::stop(m_floorEnterAnim);
    fmhud::playOnce(m_floorEnterAnim);
    hideMarkers();
    m_rowPanes.showSelectedOnly(m_cursorRow);
}

void SchoolMapPlaceWindow::leaveChild() {
    if (!isBuildingWindow())
        return;
    if (m_floorEnterAnim != nullptr) {
        // Mirrors enterChild(): the opposite animation is rewound and stopped before the return is
        // played.
        m_floorEnterAnim->setFrame(m_floorEnterAnim->getStartFrame());
        m_floorEnterAnim->stop();
    }
    fmhud::stop(m_floorLeaveAnim);
    fmhud::playOnce(m_floorLeaveAnim);
    fmhud::stop(m_facilityAnim);
    fmhud::playOnce(m_facilityAnim);
    m_rowPanes.showSelectedOnly(-1);
}

void SchoolMapPlaceWindow::update(float dt) {
    if (m_cursor == nullptr) {
        // A window whose build() ended early has no cursor, and -1 overwrites any older result.
        m_lastResult = -1;
        return;
    }
    m_lastResult = m_cursor->update(dt);
    // The highlight follows a move only; other results are left in m_lastResult for the owner to
    // act on.
    if (m_lastResult == ambrix::AXPadController::kResultMoved)
        highlight(m_cursor->getRow(), true);
}

// Points into m_rows, which is filled at construction and not changed afterwards, so the pointer
// holds as long as the window. An empty list gives null.
const int32_t* SchoolMapPlaceWindow::getCurrentRecord() const {
    return m_cursorRow >= 0 && size_t(m_cursorRow) < m_rows.size() ? &m_rows[size_t(m_cursorRow)] : nullptr;
}

// The phase is not reset when an animation ends; it only says which animator to ask. Before the
// first open() the window counts as still.
bool SchoolMapPlaceWindow::isAnimating() const {
    if (m_phase == kPhaseOpening)
        return fmhud::isPlaying(m_inAnim);
    if (m_phase == kPhaseClosing)
        return fmhud::isPlaying(m_outAnim);
    return false;
}

void SchoolMapPlaceWindow::highlight(int32_t row, bool animate) {
    // Needs the old and the new row together, so m_cursorRow is updated only after this call.
    m_rowPanes.highlight(m_cursorRow, row);
    m_cursorRow = row;
    if (!animate)
        return;
    fmhud::stopIfPlaying(m_enterAnim);
    // When moves follow quickly, the running animation jumps to its end instead of starting over:
    // the first move plays it, a second during it ends it, and a third plays it again.
    if (fmhud::isPlaying(m_selectAnim)) {
        m_selectAnim->setFrame(m_selectAnim->getEndFrame());
        m_selectAnim->stop();
    } else {
        fmhud::playOnce(m_selectAnim);
    }
}

// Markers sit at placeholder panes named like the rows: row 2 on floor 1 of kind 0 uses
// "Pos_add_s_00_01_02".
vxgl::scl::CPaneBase* SchoolMapPlaceWindow::findMarkerPosition(int32_t row) const {
    char name[48];
    if (m_floor == -1)
        std::snprintf(name, sizeof name, "Pos_add_s_%02d_%02d", int(m_kind), int(row));
    else
        std::snprintf(name, sizeof name, "Pos_add_s_%02d_%02d_%02d", int(m_kind), int(m_floor), int(row));
    return fmhud::findPane(m_layout, name);
}

// Marks the rows that lead to a map. Rows without a destination are passed over here; those with a
// window below get their marker from addSummaryMarker().
void SchoolMapPlaceWindow::addRowMarkers(ambrix::AXLayout* markerLayout) {
    const SchoolMapData* data = SchoolMapData::getInstance();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const int32_t record = m_rows[i];
        bool noDestination = true;
        const int32_t destination = data->getLinkedFieldMap(record, &noDestination);
        if (record == SchoolMapData::kChangingRoom || noDestination)
            continue;
        const bool closed = !data->isOpen(record);
        const SchoolMapEntry* entry = data->getEntry(record);
        // While its begin event has not run, a closed gated place has its row hidden, so it must
        // not get a marker either.
        if (record == SchoolMapData::kGatedPlace && closed &&
            (entry == nullptr || schoolMapEventNeverRan(entry->ev_begin)))
            continue;
        // Closed places and kNoActivityPlace show no people or events, though they can still get
        // the here or closed icon.
        const bool quiet = closed || record == SchoolMapData::kNoActivityPlace;
        const bool person = !quiet && data->hasPersonFlag(record);
        const bool event = !quiet && data->hasEventFlag(record);
        const bool here = destination == getCurrentFieldMapId();
        SchoolMapIcon* marker = nullptr;
        // A marker is made only if at least one icon would show. m_kind is passed as the parent
        // kind, and as it is not -1 the small variant is used.
        if (person || event || here || closed)
            marker = createGameObject<SchoolMapIcon>(markerLayout, record, m_kind);
        if (marker != nullptr) {
            marker->setIcon(SchoolMapIcon::kIconPerson, person);
            marker->setIcon(SchoolMapIcon::kIconEvent, event);
            marker->setIcon(SchoolMapIcon::kIconHere, here);
            // Here wins over closed: a closed place the player is standing in shows just the here
            // icon.
            marker->setIcon(SchoolMapIcon::kIconClosed, closed && !here);
            if (vxgl::scl::CPaneBase* position = findMarkerPosition(int32_t(i)))
                marker->setPosition(position->getWorldPosition());
        }
        // May be null for a row that needs no marker, and skipped rows add nothing, so an index in
        // m_markers is not a row number.
        m_markers.push_back(marker);
        // The flags gather over the rows and are set even if no marker object could be made. Being
        // combined with or, they do not change when the same rows are added twice.
        m_personFlag |= person ? 1 : 0;
        m_eventFlag |= event ? 1 : 0;
        m_hereFlag |= here ? 1 : 0;
    }
}

// Carries flags up one level: a person in a room sets the floor window's flag, which marks the
// floor's row in the building window and sets that window's flag for the mark in the top list.
void SchoolMapPlaceWindow::addSummaryMarker(ambrix::AXLayout* markerLayout, int32_t row, bool person, bool event) {
    if ((!person && !event) || row < 0 || size_t(row) >= m_rows.size())
        return;
    SchoolMapIcon* marker = createGameObject<SchoolMapIcon>(markerLayout, m_rows[size_t(row)], m_kind);
    if (marker == nullptr)
        return;
    marker->setIcon(SchoolMapIcon::kIconPerson, person);
    marker->setIcon(SchoolMapIcon::kIconEvent, event);
    // A summary speaks for a whole window below, so the icons that describe a single place stay
    // off.
    marker->setIcon(SchoolMapIcon::kIconHere, false);
    marker->setIcon(SchoolMapIcon::kIconClosed, false);
    if (vxgl::scl::CPaneBase* position = findMarkerPosition(row))
        marker->setPosition(position->getWorldPosition());
    m_markers.push_back(marker);
    m_personFlag |= person ? 1 : 0;
    m_eventFlag |= event ? 1 : 0;
}

// Called by the controller once the window has stopped moving; that same check brings the markers
// back after leaveChild().
void SchoolMapPlaceWindow::showMarkers() { setSchoolMapMarkersShown(m_markers, m_markersShown, true); }

// Runs when the window closes and also when a floor opens over it, since the markers live in a
// separate layout and would otherwise stay on screen.
void SchoolMapPlaceWindow::hideMarkers() { setSchoolMapMarkersShown(m_markers, m_markersShown, false); }
