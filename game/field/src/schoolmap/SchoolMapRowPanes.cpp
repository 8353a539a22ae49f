/*
 * Looks up the numbered panes of a menu row by row, and switches the lit row, the picked row and
 * the map markers on and off. addRow() appends one entry to four parallel vectors, so a row number
 * is the index in all of them and rows must be added in order from 0. After that, highlight()
 * moves the lit row and showSelectedOnly() leaves a single mark visible. The cursor built here has
 * one column and as many rows as the menu, so its row number fits the same vectors.
 */
#include "field/schoolmap/SchoolMapRowPanes.h"

#include <cstdio>

#include "ambrix/layout/AXLayout.h"
#include "data/text/PadConStrID.h"
#include "field/hud/FMHudElementBase.h"
#include "field/schoolmap/SchoolMapIcon.h"

namespace {

vxgl::scl::CPaneBase* schoolMapNumberedPane(const ambrix::AXLayout* layout, const char* pattern, int32_t number) {
    char name[48];
    // The buffer holds 47 characters and the terminator; a longer name would be cut and then
    // looked up in its cut form.
    std::snprintf(name, sizeof name, pattern, int(number));
    return fmhud::findPane(layout, name);
}

vxgl::scl::CPaneBase* schoolMapRowPane(const std::vector<vxgl::scl::CPaneBase*>& panes, int32_t row) {
    return row >= 0 && size_t(row) < panes.size() ? panes[size_t(row)] : nullptr;
}

} // namespace

std::unique_ptr<PadConStrID> makeSchoolMapCursor(int32_t rows, int32_t row) {
    auto cursor = std::make_unique<PadConStrID>(1, rows, kSchoolMapTextDirections);
    for (int32_t i = 0; i < rows; ++i) {
        cursor->enableCell(0, i);
        cursor->setCellDecidable(0, i);
    }
    cursor->setCursor(row);
    cursor->setButtonText(ambrix::AXPadController::kOptionDecide, true, kSchoolMapTextDecide);
    cursor->setButtonText(ambrix::AXPadController::kOptionCancel, true, kSchoolMapTextBack);
    return cursor;
}

void SchoolMapRowPanes::addRow(const ambrix::AXLayout* layout, const char* switchPattern, int32_t switchBase,
                               int32_t pictureBase, int32_t row) {
    switches.push_back(schoolMapNumberedPane(layout, switchPattern, switchBase + row));
    frames.push_back(schoolMapNumberedPane(layout, "pic_select_l_%02d", pictureBase + row));
    selectedMarks.push_back(schoolMapNumberedPane(layout, "pic_selected_%02d", pictureBase + row));
    cursors.push_back(schoolMapNumberedPane(layout, "cursor_%02d", pictureBase + row));
    fmhud::setVisible(switches.back(), false);
    fmhud::setVisible(frames.back(), false);
    fmhud::setVisible(selectedMarks.back(), false);
    fmhud::setVisible(cursors.back(), false);
}

void SchoolMapRowPanes::highlight(int32_t previous, int32_t row) {
    // Hiding comes before showing, so a call with the same row twice ends with that row lit. The
    // selected marks are left out because they follow showSelectedOnly().
    for (const std::vector<vxgl::scl::CPaneBase*>* panes : {&switches, &frames, &cursors}) {
        fmhud::setVisible(schoolMapRowPane(*panes, previous), false);
        fmhud::setVisible(schoolMapRowPane(*panes, row), true);
    }
}

void SchoolMapRowPanes::showSelectedOnly(int32_t row) {
    // A row of -1 matches no index and so hides every mark.
    for (size_t i = 0; i < selectedMarks.size(); ++i)
        fmhud::setVisible(selectedMarks[i], int32_t(i) == row);
}

void setSchoolMapMarkersShown(const std::vector<SchoolMapIcon*>& markers, uint8_t& shown, bool show) {
    // The flag stands for the whole list: when it already agrees with the request, no marker is
    // touched, including one added since the last change.
    if ((shown != 0) == show)
        return;
    for (SchoolMapIcon* marker : markers) {
        if (marker == nullptr)
            continue;
        if (show)
            marker->show();
        else
            marker->hide();
    }
    shown = show ? 1 : 0;
}
