// The save menu's layouts in every language's layout folder: its window "25_saveload" (a panel
// with the menu's title, shown and hidden by the window's in and out animations), the list frame
// "25_saveload_SL" (the area the command rows stand in, its root at its top-left corner) and the
// row "25_saveload_VL" (a row panel with the command's text, and the cursor's highlight and mark
// that the cursor animations show and hide).
#include <string>
#include <utility>
#include <vector>

#include "DemoTables.h"

namespace demodata {

namespace {

constexpr uint16_t kSaveMenuAnimationFrames = 8;
constexpr uint8_t kSaveNull = 0, kSavePicture = 1;
// The window in layout units from the screen's middle, y up; the rows stand in its frame, five of
// them filling it.
constexpr int16_t kSaveWindowWidth = 680;
constexpr int16_t kSaveWindowHeight = 510;
constexpr float kSaveWindowY = 45.0f;
constexpr int16_t kSaveRowWidth = 560;
constexpr int16_t kSaveRowHeight = 76;
constexpr int32_t kSaveRows = 5;
constexpr float kSaveFrameLeft = -float(kSaveRowWidth) / 2.0f;
constexpr float kSaveFrameTop = 200.0f;

layoutfile::LayoutDescription saveMenuWindow() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_saveload", kSaveNull, false},
               {"Null_saveload_body", kSaveNull, false},
               {"Pic_saveload_window", kSavePicture, false, kSaveWindowWidth, kSaveWindowHeight, 0x11, 1, {}, 0.0f, kSaveWindowY,
                "dialog_window"},
               demoLabel("Txt_saveload_title", u"Save Menu", kSaveRowWidth, 0.0f, kSaveFrameTop + 44.0f, 0x11)};
    d.animationTags = {{"Tag_saveload_in", 0, kSaveMenuAnimationFrames, {}},
                       {"Tag_saveload_out", 0, kSaveMenuAnimationFrames, {}}};
    showPaneWith(d, "Null_saveload_body", "Tag_saveload_in", kSaveMenuAnimationFrames, "Tag_saveload_out");
    hangPane(d, "Pic_saveload_window", "Null_saveload_body");
    hangPane(d, "Txt_saveload_title", "Null_saveload_body");
    return d;
}

// The list view takes the frame root's size for the rows it shows and clips them to it.
layoutfile::LayoutDescription saveMenuFrame() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_saveload_SL", kSaveNull, false, kSaveRowWidth, int16_t(kSaveRows * kSaveRowHeight), 0, 1, {}, kSaveFrameLeft,
                kSaveFrameTop}};
    return d;
}

// A row: its root at its top-left corner, what it shows placed from there. The body comes in and
// goes out with the list; the cursor's highlight and mark show on the cursor's row.
layoutfile::LayoutDescription saveMenuRow() {
    layoutfile::LayoutDescription d;
    constexpr float kSaveMiddleX = float(kSaveRowWidth) / 2.0f, kSaveMiddleY = -float(kSaveRowHeight) / 2.0f;
    constexpr int16_t kSaveInnerWidth = kSaveRowWidth - 20, kSaveInnerHeight = kSaveRowHeight - 16;
    d.panes = {{"Root_saveload_VL", kSaveNull, false, kSaveRowWidth, kSaveRowHeight, 0},
               {"Null_saveload_VL_body", kSaveNull, false},
               {"Pic_saveload_row", kSavePicture, false, kSaveInnerWidth, kSaveInnerHeight, 0x11, 1, {}, kSaveMiddleX, kSaveMiddleY,
                "dialog_window"},
               {"Null_saveload_cursor", kSaveNull, false},
               {"Pic_saveload_cursor", kSavePicture, false, kSaveInnerWidth, kSaveInnerHeight, 0x11, 1, {}, kSaveMiddleX, kSaveMiddleY,
                "dialog_sel_frame"},
               {"Pic_saveload_cursor_mark", kSavePicture, false, 36, 36, 0x11, 1, {}, 44.0f, kSaveMiddleY, "cmn_cursor"},
               demoLabel("Txt_saveload_sel", u"", kSaveInnerWidth - 120, kSaveMiddleX + 30.0f, kSaveMiddleY)};
    d.animationTags = {{"Tag_saveload_SL_in", 0, kSaveMenuAnimationFrames, {}},
                       {"Tag_saveload_SL_out", 0, kSaveMenuAnimationFrames, {}},
                       {"Tag_cursor_in", 0, kSaveMenuAnimationFrames, {}},
                       {"Tag_cursor_out", 0, kSaveMenuAnimationFrames, {}},
                       {"Tag_cursor_loop", 0, 4 * kSaveMenuAnimationFrames, {}}};
    showPaneWith(d, "Null_saveload_VL_body", "Tag_saveload_SL_in", kSaveMenuAnimationFrames, "Tag_saveload_SL_out");
    showPaneWith(d, "Null_saveload_cursor", "Tag_cursor_in", kSaveMenuAnimationFrames, "Tag_cursor_out");
    for (const char* pane : {"Pic_saveload_row", "Null_saveload_cursor", "Txt_saveload_sel"})
        hangPane(d, pane, "Null_saveload_VL_body");
    for (const char* pane : {"Pic_saveload_cursor", "Pic_saveload_cursor_mark"})
        hangPane(d, pane, "Null_saveload_cursor");
    return d;
}

} // namespace

void writeSaveMenuLayouts(DemoDataSet& set) {
    const std::vector<std::pair<std::string, layoutfile::LayoutDescription>> layouts = {
        {"25_saveload", saveMenuWindow()},
        {"25_saveload_SL", saveMenuFrame()},
        {"25_saveload_VL", saveMenuRow()},
    };
    writeScreenLayouts(set, layouts, {});
}

} // namespace demodata
