// What the school map's lists share: per row a switch pane, a selectable frame, a selected mark
// and a cursor pane, of which only the cursor row's switch, frame and cursor show; and the cursor
// controller of a one-column list with the menu's captions.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class PadConStrID;
class SchoolMapIcon;

namespace ambrix {
class AXLayout;
}

namespace vxgl::scl {
class CPaneBase;
}

// Captions of every school map list: direction buttons (when more than one row), decide, back.
inline constexpr int32_t kSchoolMapTextDirections = 4194366;
inline constexpr int32_t kSchoolMapTextDecide = 4194367;
inline constexpr int32_t kSchoolMapTextBack = 4194368;

// A one-column grid with one row per place, every cell enabled and decidable, the cursor on row.
std::unique_ptr<PadConStrID> makeSchoolMapCursor(int32_t rows, int32_t row);

// Shows (or hides) every marker of a list, in order, when the list is not shown (shown) yet;
// shown follows. Null entries are skipped.
void setSchoolMapMarkersShown(const std::vector<SchoolMapIcon*>& markers, uint8_t& shown, bool show);

struct SchoolMapRowPanes {
    std::vector<vxgl::scl::CPaneBase*> switches;
    std::vector<vxgl::scl::CPaneBase*> frames;
    std::vector<vxgl::scl::CPaneBase*> selectedMarks;
    std::vector<vxgl::scl::CPaneBase*> cursors;

    // Finds row's panes by the switch-pane pattern (numbered from switchBase + row) and the three
    // others ("pic_select_l_%02d", "pic_selected_%02d", "cursor_%02d", numbered from pictureBase +
    // row), appends them and hides them.
    void addRow(const ambrix::AXLayout* layout, const char* switchPattern, int32_t switchBase, int32_t pictureBase,
                int32_t row);
    // Hides the previous row's switch, frame and cursor and shows row's.
    void highlight(int32_t previous, int32_t row);
    // Shows the selected mark of row only (-1: hides them all).
    void showSelectedOnly(int32_t row);
};
