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

// The row template; lists want their roots anchored at the top-left corner.
layoutfile::LayoutDescription costumeRow() {
    layoutfile::LayoutDescription d = costumeLayout(
        {"Root_costume_change_SL", "Txt_chr_cos_name_0", "Txt_chr_cos_name_1", "cch_stmp_new0", "cch_stmp_new1",
         "cch_cursor"},
        {"Tag_costume_change_slot_in", "Tag_costume_change_slot_out", "Tag_cursor_in", "Tag_cursor_out"});
    d.panes[0] = {"Root_costume_change_SL", 0, false, kCostumeRowWidth, kCostumeRowHeight, 0};
    return d;
}

layoutfile::LayoutDescription costumeListArea() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_costume_change_VL", 0, false, kCostumeRowWidth, kCostumeVisibleRows * kCostumeRowHeight, 0}};
    return d;
}

} // namespace

const std::vector<std::pair<std::string, layoutfile::LayoutDescription>>& costumeLayoutDescriptions() {
    static const std::vector<std::pair<std::string, layoutfile::LayoutDescription>> layouts = {
        {"22_costume_change",
         costumeLayout({"Root_costume_change", "Txt_char_name", "Txt_cos_name", "arrow_u", "arrow_d", "Scr_bar"},
                       {"Tag_costume_change_in", "Tag_costume_change_out", "Tag_edit_char_in", "Tag_edit_char_out",
                        "Tag_edit_cos_in", "Tag_edit_cos_out", "Tag_arrow_u_mov", "Tag_arrow_d_mov"})},
        {"22_costume_change_bg",
         costumeLayout({"Root_costume_change_bg"},
                       {"Tag_costume_change_bg_in", "Tag_costume_change_bg_loop", "Tag_costume_change_bg_out"})},
        {"22_costume_change_SL", costumeRow()},
        {"22_costume_change_VL", costumeListArea()},
    };
    return layouts;
}

void writeCostumeLayouts(DemoDataSet& set) { writeScreenLayouts(set, costumeLayoutDescriptions(), {}); }

} // namespace demodata
