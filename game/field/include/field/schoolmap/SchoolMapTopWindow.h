// The top list of the school map: one row per area of the school, with a marker per row that sums
// up what the area's windows show. It lives in the layout "11_school_map" beside the place
// windows; entering an area dims the list and leaving it brings the list back.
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

class SchoolMapTopWindow {
public:
    enum Phase : int32_t { kPhaseNone = 0, kPhaseOpening = 1, kPhaseEntering = 2, kPhaseLeaving = 3 };

    SchoolMapTopWindow(ambrix::AXLayout* layout, std::vector<int32_t> rows);
    ~SchoolMapTopWindow();
    SchoolMapTopWindow(const SchoolMapTopWindow&) = delete;
    SchoolMapTopWindow& operator=(const SchoolMapTopWindow&) = delete;

    void open();
    void update(float dt);
    // 0 decided, 1 cancelled, 2 moved, -1 nothing.
    int32_t getLastResult() const { return m_lastResult; }
    // The record index of the cursor row; null when the cursor is outside the rows.
    const int32_t* getCurrentRecord() const;
    int32_t getCursorRow() const { return m_cursorRow; }
    // Dims the list while one of its areas is open.
    void enter();
    void leave();
    // Closes the menu: without a selection the list's picture stays and the selected marks go;
    // with one the chosen row's frame goes.
    void close(bool noSelection);
    bool isAnimating() const;

    void addSummaryMarker(ambrix::AXLayout* markerLayout, int32_t row, bool person, bool event);
    void showMarkers();
    void hideMarkers();
    bool areMarkersShown() const { return m_markersShown != 0; }

    const std::vector<int32_t>& getRows() const { return m_rows; }
    const std::vector<SchoolMapIcon*>& getMarkers() const { return m_markers; }
    int32_t getPhase() const { return m_phase; }
    const SchoolMapRowPanes& getRowPanes() const { return m_rowPanes; }

private:
    void highlight(int32_t row, bool animate);
    vxgl::scl::CAnimatorBase* phaseAnimator() const;

    ambrix::AXLayout* m_layout;
    std::vector<int32_t> m_rows;
    std::unique_ptr<PadConStrID> m_cursor;
    int32_t m_lastResult = -1;
    int32_t m_cursorRow = 0;
    int32_t m_phase = kPhaseNone;
    vxgl::scl::CPaneBase* m_picture = nullptr;
    std::vector<vxgl::scl::CPaneBase*> m_menuPanes;
    SchoolMapRowPanes m_rowPanes;
    vxgl::scl::CAnimatorBase* m_inAnim = nullptr;
    vxgl::scl::CAnimatorBase* m_selectAnim = nullptr;
    vxgl::scl::CAnimatorBase* m_backAnim = nullptr;      // "Tag_1st_school_map"
    vxgl::scl::CAnimatorBase* m_backAnimRow1 = nullptr;  // "Tag_1st_school_map_01"
    vxgl::scl::CAnimatorBase* m_enterAnimRow0 = nullptr;  // "Tag_1st_sele_enter_00"
    vxgl::scl::CAnimatorBase* m_enterAnim = nullptr;      // "Tag_1st_sele_enter"
    vxgl::scl::CAnimatorBase* m_phaseAnim = nullptr;
    std::vector<SchoolMapIcon*> m_markers;
    uint8_t m_markersShown = 0;
};
