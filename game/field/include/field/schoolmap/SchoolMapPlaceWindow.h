// A place window of the school map: the places of one area (kinds 0 "sclhouse", 1 "facility",
// 2 "other") or of one floor of the school building (kind 0, floors 0 to 3). It is a set of panes
// and animations of the layout "11_school_map" named after its kind, floor and rows, with a cursor
// over its rows and a marker per row that has something to show. A floor window of kind 1 or 2
// has no panes, animations or cursor: it lists nothing and takes no input.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "field/schoolmap/SchoolMapRowPanes.h"

class PadConStrID;
class SchoolMapIcon;

namespace ambrix {
class AXLayout;
}

namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

class SchoolMapPlaceWindow {
public:
    enum Phase : int32_t { kPhaseNone = 0, kPhaseOpening = 1, kPhaseClosing = 2 };

    // A second-level window.
    SchoolMapPlaceWindow(ambrix::AXLayout* layout, int32_t kind, std::vector<int32_t> rows);
    // A floor window.
    SchoolMapPlaceWindow(ambrix::AXLayout* layout, int32_t kind, int32_t floor, std::vector<int32_t> rows);
    ~SchoolMapPlaceWindow();
    SchoolMapPlaceWindow(const SchoolMapPlaceWindow&) = delete;
    SchoolMapPlaceWindow& operator=(const SchoolMapPlaceWindow&) = delete;

    // The first pane number of the window's rows (the picture base for the frame, selected mark
    // and cursor panes; the switch base for the switch panes); -1 for any other kind and floor.
    static int32_t pictureBase(int32_t kind, int32_t floor);
    static int32_t switchBase(int32_t kind, int32_t floor);

    void setRecordIndex(int32_t index) { m_recordIndex = index; }
    int32_t getRecordIndex() const { return m_recordIndex; }

    void open();
    void close();
    void closeWithSelection(bool selected);
    // Only the school building's second-level window shows going down to a floor and back.
    void enterChild();
    void leaveChild();
    void update(float dt);
    // The record index of the cursor row; null without rows.
    const int32_t* getCurrentRecord() const;
    bool isAnimating() const;

    // Markers of the rows, over the marker layout: a marker for each row with something to show
    // (null in the list otherwise), accumulating the window's flags.
    void addRowMarkers(ambrix::AXLayout* markerLayout);
    // A marker with the flags of a window below, for row.
    void addSummaryMarker(ambrix::AXLayout* markerLayout, int32_t row, bool person, bool event);
    void showMarkers();
    void hideMarkers();
    bool areMarkersShown() const { return m_markersShown != 0; }

    bool isFloor() const { return m_floor != -1; }
    bool isOpen() const { return m_open != 0; }
    bool getPersonFlag() const { return m_personFlag != 0; }
    bool getEventFlag() const { return m_eventFlag != 0; }
    bool getHereFlag() const { return m_hereFlag != 0; }
    bool areAllRowsUndecidable() const { return m_allUndecidable != 0; }
    int32_t getKind() const { return m_kind; }
    int32_t getFloor() const { return m_floor; }
    int32_t getCursorRow() const { return m_cursorRow; }
    int32_t getLastResult() const { return m_lastResult; }
    int32_t getPhase() const { return m_phase; }
    const std::vector<int32_t>& getRows() const { return m_rows; }
    const std::vector<SchoolMapIcon*>& getMarkers() const { return m_markers; }
    PadConStrID* getCursor() const { return m_cursor.get(); }
    vxgl::scl::CPaneBase* getRowPane(int32_t row) const;
    const SchoolMapRowPanes& getRowPanes() const { return m_rowPanes; }

private:
    void build();
    void buildCursor();
    void highlight(int32_t row, bool animate);
    // The school building's second-level window, the only one with the enter animations.
    bool isBuildingWindow() const { return m_kind == 0 && m_floor == -1; }
    vxgl::scl::CPaneBase* findMarkerPosition(int32_t row) const;

    ambrix::AXLayout* m_layout;
    uint8_t m_open = 0;
    std::unique_ptr<PadConStrID> m_cursor;
    int32_t m_lastResult = -1;
    int32_t m_cursorRow = 0;
    int32_t m_phase = kPhaseNone;
    vxgl::scl::CPaneBase* m_picture = nullptr;
    vxgl::scl::CAnimatorBase* m_inAnim = nullptr;
    vxgl::scl::CAnimatorBase* m_enterAnim = nullptr;
    vxgl::scl::CAnimatorBase* m_selectAnim = nullptr;
    vxgl::scl::CAnimatorBase* m_outAnim = nullptr;
    vxgl::scl::CAnimatorBase* m_floorEnterAnim = nullptr;  // "Tag_2nd_sclhouse_sele_enter_00"
    vxgl::scl::CAnimatorBase* m_floorLeaveAnim = nullptr;  // "Tag_2nd_sclhouse_sele_enter_01"
    vxgl::scl::CAnimatorBase* m_facilityAnim = nullptr;    // "Tag_2nd_facility_00"
    SchoolMapRowPanes m_rowPanes;
    std::vector<vxgl::scl::CPaneBase*> m_rowPaneList;
    std::vector<SchoolMapIcon*> m_markers;
    uint8_t m_allUndecidable = 0;
    uint8_t m_personFlag = 0;
    uint8_t m_eventFlag = 0;
    uint8_t m_hereFlag = 0;
    std::vector<int32_t> m_rows;
    int32_t m_recordIndex = -1;
    int32_t m_kind;
    int32_t m_floor;
    uint8_t m_markersShown = 0;
};
