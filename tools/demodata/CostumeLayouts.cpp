// The costume screen's layouts in every language's layout folder: the title and arrows
// "22_costume_change", the background "22_costume_change_bg" drawn in the dressing room's frame,
// the list row "22_costume_change_SL" and the eight-row list area "22_costume_change_VL", with the
// panes and animation tags the screen looks up. The dressing room itself has no files in the demo
// set. Tests open the screen over the same descriptions.
#include <string>
#include <vector>

#include "DemoTables.h"

namespace demodata {

namespace {

constexpr uint16_t kCostumeAnimationFrames = 10;
constexpr int16_t kCostumeRowWidth = 300;
constexpr int16_t kCostumeRowHeight = 44;
constexpr int32_t kCostumeVisibleRows = 8;

uint8_t costumePaneKind(const std::string& pane) { return pane.rfind("Txt_", 0) == 0 ? 2 : pane == "Scr_bar" ? 1 : 0; }

layoutfile::LayoutDescription costumeLayout(const std::vector<std::string>& panes, const std::vector<std::string>& tags) {
    layoutfile::LayoutDescription d;
    for (const std::string& pane : panes)
        d.panes.push_back(demoPane(pane, costumePaneKind(pane)));
    for (const std::string& tag : tags)
        d.animationTags.push_back({tag, 0, kCostumeAnimationFrames, {}});
    return d;
}

// The screen in layout units from the screen's middle, y up: on the left a panel (in the
// background layout, so that it stands behind the rows) with the character's and the costume's
// names at its top, the list under them with its arrows and its scroll bar; the dressing room
// and the character on the right.
constexpr float kCostumeListLeft = -800.0f;
constexpr float kCostumeListTop = 240.0f;
constexpr float kCostumePanelX = kCostumeListLeft + float(kCostumeRowWidth) / 2.0f + 20.0f;

// The row template; lists want their roots anchored at the top-left corner, and the row's panes are
// placed from it: the cursor's frame behind the two looks of the name, the new stamps at the end.
layoutfile::LayoutDescription costumeRow() {
    layoutfile::LayoutDescription d = costumeLayout(
        {"Root_costume_change_SL", "cch_cursor", "Txt_chr_cos_name_0", "Txt_chr_cos_name_1", "cch_stmp_new0",
         "cch_stmp_new1"},
        {"Tag_costume_change_slot_in", "Tag_costume_change_slot_out", "Tag_cursor_in", "Tag_cursor_out"});
    d.panes[0] = {"Root_costume_change_SL", 0, false, kCostumeRowWidth, kCostumeRowHeight, 0};
    constexpr float kMiddleY = -float(kCostumeRowHeight) / 2.0f;
    for (layoutfile::LayoutPaneDescription& pane : d.panes)
        if (pane.name == "cch_cursor" || pane.name.rfind("cch_stmp_new", 0) == 0)
            pane.kind = 1;
    placeDemoPane(d, "cch_cursor", kCostumeRowWidth, kCostumeRowHeight, float(kCostumeRowWidth) / 2.0f, kMiddleY,
                  "dialog_sel_frame");
    for (const char* name : {"Txt_chr_cos_name_0", "Txt_chr_cos_name_1"})
        placeDemoPane(d, name, 220, kDemoTextBoxHeight, 140.0f, kMiddleY);
    for (const char* stamp : {"cch_stmp_new0", "cch_stmp_new1"})
        placeDemoPane(d, stamp, 16, 16, float(kCostumeRowWidth) - 24.0f, kMiddleY, "cmn_loading_dot");
    for (layoutfile::LayoutPaneDescription& pane : d.panes)
        if (pane.kind == 2) {
            pane.textAlignment = 0x01;
            pane.shrinksToFit = true;
        }
    return d;
}

layoutfile::LayoutDescription costumeListArea() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_costume_change_VL", 0, false, kCostumeRowWidth, kCostumeVisibleRows * kCostumeRowHeight, 0, 1,
                {}, kCostumeListLeft, kCostumeListTop}};
    return d;
}

layoutfile::LayoutDescription costumeTitle() {
    layoutfile::LayoutDescription d =
        costumeLayout({"Root_costume_change", "Txt_char_name", "Txt_cos_name", "arrow_u", "arrow_d", "Scr_bar"},
                      {"Tag_costume_change_in", "Tag_costume_change_out", "Tag_edit_char_in", "Tag_edit_char_out",
                       "Tag_edit_cos_in", "Tag_edit_cos_out", "Tag_arrow_u_mov", "Tag_arrow_d_mov"});
    for (layoutfile::LayoutPaneDescription& pane : d.panes)
        if (pane.name.rfind("arrow_", 0) == 0)
            pane.kind = 1;
    placeDemoPane(d, "Txt_char_name", 340, kDemoTextBoxHeight, kCostumePanelX, kCostumeListTop + 110.0f);
    placeDemoPane(d, "Txt_cos_name", 340, kDemoTextBoxHeight, kCostumePanelX, kCostumeListTop + 60.0f);
    placeDemoPane(d, "arrow_u", 32, 32, kCostumePanelX, kCostumeListTop + 22.0f, "cmn_cursor");
    placeDemoPane(d, "arrow_d", 32, 32, kCostumePanelX,
                  kCostumeListTop - float(kCostumeVisibleRows * kCostumeRowHeight) - 22.0f, "cmn_cursor");
    // The scroll arrows are the menus' cursor arrow turned to point up and down: drawn as it
    // stands, the lower one pointed at nothing below the last row, like a cursor left behind.
    for (layoutfile::LayoutPaneDescription& pane : d.panes) {
        if (pane.name == "arrow_u")
            pane.rotationDegrees = 90.0f;
        else if (pane.name == "arrow_d")
            pane.rotationDegrees = -90.0f;
    }
    placeDemoPane(d, "Scr_bar", 8, int16_t(kCostumeVisibleRows * kCostumeRowHeight),
                  kCostumeListLeft + float(kCostumeRowWidth) + 20.0f,
                  kCostumeListTop - float(kCostumeVisibleRows * kCostumeRowHeight) / 2.0f, "skill_scroll_bar");
    return d;
}

layoutfile::LayoutDescription costumeBackground() {
    layoutfile::LayoutDescription d = costumeLayout(
        {"Root_costume_change_bg"},
        {"Tag_costume_change_bg_in", "Tag_costume_change_bg_loop", "Tag_costume_change_bg_out"});
    d.panes.push_back({"Tex_costume_change_panel", 1, false, 420, 620, 0x11, 1, {}, kCostumePanelX, kCostumeListTop - 120.0f,
                       "dialog_window"});
    return d;
}

} // namespace

const std::vector<std::pair<std::string, layoutfile::LayoutDescription>>& costumeLayoutDescriptions() {
    static const std::vector<std::pair<std::string, layoutfile::LayoutDescription>> layouts = {
        {"22_costume_change", costumeTitle()},
        {"22_costume_change_bg", costumeBackground()},
        {"22_costume_change_SL", costumeRow()},
        {"22_costume_change_VL", costumeListArea()},
    };
    return layouts;
}

void writeCostumeLayouts(DemoDataSet& set) { writeScreenLayouts(set, costumeLayoutDescriptions(), {}); }

} // namespace demodata
