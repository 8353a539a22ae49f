// The craft screen's layouts in every language's layout folder: the recipe detail "15_creating"
// (which also holds the list arrows, the tab anchor and the count controls), the list row
// "15_creating_SL" and the ten-row list area "15_creating_VL", with the panes and animation tags
// the screen looks up, and the "External/" sheet of the detail's digits and kind badges; and the
// making background the crafting screens share ("15_making_bg" with the ten box anchors,
// "15_making_box", "15_making_top" with the station's tabs). Tests open the screen over the same
// descriptions.
#include <cstdio>
#include <string>
#include <vector>

#include "DemoTables.h"

namespace demodata {

namespace {

constexpr uint16_t kCraftAnimationFrames = 10;
constexpr int16_t kCraftRowWidth = 320;
constexpr int16_t kCraftRowHeight = 40;
constexpr int32_t kCraftVisibleRows = 10;

std::string craftName(const char* format, int32_t n) {
    char name[32];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

// Text panes by their "Txt_" or "Num_" prefix, picture panes by "Tex_"; the rest are null panes.
uint8_t craftPaneKind(const std::string& pane) {
    if (pane.rfind("Txt_", 0) == 0 || pane.rfind("Num_", 0) == 0)
        return 2;
    return pane.rfind("Tex_", 0) == 0 ? 1 : 0;
}

layoutfile::LayoutDescription craftDetail() {
    std::vector<std::string> panes = {"Root_creating",          "Null_crt_mkg_right",    "Txt_crt_dtl_item_name",
                                      "Txt_crt_dtl_item_detail", "Num_itemstock",         "Tex_crt_dtl_stl",
                                      "Tex_crt_type",            "Tex_crt_dtl_num_bk_0",  "Tex_crt_dtl_num_bk_00",
                                      "Null_crt_rcp_no",         "Null_crt_mkg_no",       "crt_list_icn_arw_up",
                                      "crt_list_icn_arw_down",   "Pos_listchange",        "Num_crt_mkg_count",
                                      "Tex_crt_mkg_set_num_0",   "Tex_crt_mkg_set_num_00", "crt_icn_arw_up",
                                      "crt_icn_arw_down"};
    for (int32_t i = 0; i < 3; ++i)
        for (const char* format : {"Null_rcp_list_%d", "Tex_rcp_stl_%d", "Txt_rcp_item_name_%d", "Num_rcp_now_%d",
                                   "Num_rcp_need_%d", "Swt_rcp_icn_check_%d"})
            panes.push_back(craftName(format, i));
    layoutfile::LayoutDescription d;
    for (const std::string& pane : panes)
        d.panes.push_back(demoPane(pane, craftPaneKind(pane)));
    for (const char* tag : {"Tag_crt_IN", "Tag_crt_OUT", "Tag_crt_mkg_IN", "Tag_crt_mkg_arw_UP", "Tag_crt_mkg_arw_DOWN",
                            "Tag_crt_mkg_num_UP", "Tag_crt_mkg_num_DOWN"})
        d.animationTags.push_back({tag, 0, kCraftAnimationFrames, {}});
    return d;
}

// The row template; lists want their roots anchored at the top-left corner.
layoutfile::LayoutDescription craftRow() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_creating_SL", 0, false, kCraftRowWidth, kCraftRowHeight, 0}};
    for (int32_t i = 0; i < 2; ++i) {
        d.panes.push_back(demoPane(craftName("Txt_item_name_%d", i), 2));
        d.panes.push_back({craftName("icn_skill_dummy_%d", i), 1, false});
    }
    for (const char* tag :
         {"Tag_creating_list_IN", "Tag_creating_list_OUT", "Tag_cursor_IN", "Tag_cursor_OUT", "Tag_cursor_LOOP"})
        d.animationTags.push_back({tag, 0, kCraftAnimationFrames, {}});
    return d;
}

layoutfile::LayoutDescription craftListArea() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_creating_VL", 0, false, kCraftRowWidth, kCraftVisibleRows * kCraftRowHeight, 0}};
    return d;
}

// The making background: the anchors the boxes are placed on, a box whose colour pane takes the
// anchor's place, and the top menu with the station's two tabs.
layoutfile::LayoutDescription makingBackground() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_making_bg", 0, false}};
    for (int32_t i = 0; i < 10; ++i)
        d.panes.push_back({craftName("Null_15_making_box_%02d", i), 0, false, int16_t(120 + 8 * i), 72});
    for (const char* tag : {"Tag_bg_mkg_all_IN", "Tag_bg_mkg_all_OUT", "Tag_bg_mkg_OUT", "Tag_bg_crt_IN", "Tag_bg_mmr_IN",
                            "Tag_bg_crt_mkg_IN", "Tag_bg_mmr_mkg_IN"})
        d.animationTags.push_back({tag, 0, kCraftAnimationFrames, {}});
    return d;
}

layoutfile::LayoutDescription makingBox() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_making_box", 0, false}, {"bg_mkg_col_0000", 1, false, 64, 64}};
    for (const char* tag : {"Tag_bg_all_IN", "Tag_bg_all_OUT", "Tag_bg_mkg_col_0_LOOP", "Tag_bg_mkg_col_1_LOOP",
                            "Tag_bg_mkg_col_2_LOOP"})
        d.animationTags.push_back({tag, 0, kCraftAnimationFrames, {}});
    return d;
}

layoutfile::LayoutDescription makingTop() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_making_top", 0, false}};
    for (const char* tag : {"Tag_mkg_topmanu_IN", "Tag_mkg_topmenu_OUT", "Tag_mkg_crt_IN", "Tag_mkg_crt_LOOP",
                            "Tag_mkg_crt_OUT", "Tag_mkg_mmr_IN", "Tag_mkg_mmr_LOOP", "Tag_mkg_mmr_OUT"})
        d.animationTags.push_back({tag, 0, kCraftAnimationFrames, {}});
    return d;
}

} // namespace

const std::vector<std::pair<std::string, layoutfile::LayoutDescription>>& craftLayoutDescriptions() {
    static const std::vector<std::pair<std::string, layoutfile::LayoutDescription>> layouts = {
        {"15_creating", craftDetail()},
        {"15_creating_SL", craftRow()},
        {"15_creating_VL", craftListArea()},
        {"15_making_bg", makingBackground()},
        {"15_making_box", makingBox()},
        {"15_making_top", makingTop()},
    };
    return layouts;
}

std::vector<std::pair<std::string, std::vector<std::string>>> craftSheets() {
    std::vector<std::string> detail = {"crt_type_mtr", "crt_type_csm", "crt_type_ex"};
    for (int32_t n = 0; n <= 9; ++n)
        detail.push_back(craftName("mkg_num_%d", n));
    return {{"15_creating", detail}};
}

void writeCraftLayouts(DemoDataSet& set) { writeScreenLayouts(set, craftLayoutDescriptions(), craftSheets()); }

} // namespace demodata
