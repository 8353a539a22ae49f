// The craft screen's layouts in every language's layout folder: the recipe detail "15_creating"
// (which also holds the list arrows, the tab anchor and the count controls), the list row
// "15_creating_SL" and the ten-row list area "15_creating_VL", with the panes and animation tags
// the screen looks up, and the "External/" sheet of the detail's digits and kind badges; and the
// making background the crafting screens share ("15_making_bg" with the ten box anchors,
// "15_making_box", "15_making_top" with the station's tabs). Tests open the screen over the same
// descriptions.
#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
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

// Text panes by their "Txt_" or "Num_" prefix, picture panes by "Tex_" and the check marks'
// "Swt_" (a null pane draws nothing, so a met material showed no mark); the rest are null panes.
// The making count's arrows are pictures too: the count window shows the up arrow while the count
// can grow and the down arrow while it can shrink, the place a player presses up or down. So are
// the recipe list's scroll arrows, which the list shows while rows lie above or below its ten.
bool isCountArrow(const std::string& pane) { return pane == "crt_icn_arw_up" || pane == "crt_icn_arw_down"; }
bool isListArrow(const std::string& pane) { return pane == "crt_list_icn_arw_up" || pane == "crt_list_icn_arw_down"; }
bool isArrow(const std::string& pane) { return isCountArrow(pane) || isListArrow(pane); }

uint8_t craftPaneKind(const std::string& pane) {
    if (pane.rfind("Txt_", 0) == 0 || pane.rfind("Num_", 0) == 0)
        return 2;
    return pane.rfind("Tex_", 0) == 0 || pane.rfind("Swt_", 0) == 0 || isArrow(pane) ? 1 : 0;
}

// The recipe detail in layout units from the screen's middle, y up: the recipe list's place on
// the left (its arrows above and below it, the category tab above them), and on the right a panel
// with the result item (icon, kind badge, name, held count as a number and as digits, description)
// over its three material rows (icon, name, held / needed, check mark), the shortfall warnings
// under them, and the making count (the most that can be made, the chosen count's two digits and
// its arrows) on a panel of its own that its opening animation shows.
constexpr float kCraftListLeft = -780.0f;
constexpr float kCraftListTop = 300.0f;
constexpr float kCraftDetailX = 390.0f;

void placeCraftDetail(layoutfile::LayoutDescription& d) {
    placeDemoPane(d, "Pos_listchange", 0, 0, kCraftListLeft + 160.0f, kCraftListTop + 80.0f);
    placeDemoPane(d, "crt_list_icn_arw_up", 32, 32, kCraftListLeft + 160.0f, kCraftListTop + 28.0f, "cmn_cursor");
    placeDemoPane(d, "crt_list_icn_arw_down", 32, 32, kCraftListLeft + 160.0f, kCraftListTop - 428.0f, "cmn_cursor");
    placeDemoPane(d, "Null_crt_mkg_right", 0, 0, kCraftDetailX, 0.0f);
    // The detail's panel hangs under the detail's root, first of its panes (drawn behind them): with
    // no recipe to show (nothing known yet) the screen hides the root, and an empty panel would read
    // as a broken one.
    const auto right = std::find_if(d.panes.begin(), d.panes.end(),
                                    [](const layoutfile::LayoutPaneDescription& p) { return p.name == "Null_crt_mkg_right"; });
    d.panes.insert(right + 1, {"Tex_crt_dtl_panel", 1, false, 940, 760, 0x11, 1, {}, 0.0f, 0.0f, "dialog_window"});
    hangPane(d, "Tex_crt_dtl_panel", "Null_crt_mkg_right");
    const std::vector<std::tuple<const char*, int16_t, int16_t, float, float>> detail = {
        {"Tex_crt_dtl_stl", 96, 96, -380.0f, 280.0f},
        {"Tex_crt_type", 64, 64, -380.0f, 170.0f},
        {"Txt_crt_dtl_item_name", 560, 40, 0.0f, 300.0f},
        {"Num_itemstock", 128, 40, 300.0f, 240.0f},
        {"Tex_crt_dtl_num_bk_00", 40, 40, 360.0f, 300.0f},
        {"Tex_crt_dtl_num_bk_0", 40, 40, 404.0f, 300.0f},
        // Two lines under the name, from the top of the one-line box it was: the explanations wrap at
        // the box's width, and a box one line high cut the second line off.
        {"Txt_crt_dtl_item_detail", 760, 2 * kDemoTextBoxHeight, 20.0f, 190.0f - kDemoTextBoxHeight},
    };
    for (const auto& [pane, width, height, x, y] : detail) {
        placeDemoPane(d, pane, width, height, x, y);
        hangPane(d, pane, "Null_crt_mkg_right");
    }
    for (layoutfile::LayoutPaneDescription& pane : d.panes)
        if (pane.name == "Txt_crt_dtl_item_detail")
            pane.textAlignment = 0x10;
    d.panes.push_back(demoLabel("Txt_crt_dtl_held", u"Held", 128, 160.0f, 240.0f, 0x21));
    hangPane(d, "Txt_crt_dtl_held", "Null_crt_mkg_right");
    d.panes.push_back(demoLabel("Txt_crt_dtl_materials", u"Materials  held / needed", 760, 20.0f, 90.0f));
    hangPane(d, "Txt_crt_dtl_materials", "Null_crt_mkg_right");
    for (int32_t i = 0; i < 3; ++i) {
        const std::string row = craftName("Null_rcp_list_%d", i);
        placeDemoPane(d, row, 0, 0, 0.0f, 30.0f - 66.0f * float(i));
        hangPane(d, row, "Null_crt_mkg_right");
        const std::vector<std::tuple<std::string, int16_t, int16_t, float, const char*>> cells = {
            {craftName("Tex_rcp_stl_%d", i), 48, 48, -380.0f, nullptr},
            {craftName("Txt_rcp_item_name_%d", i), 400, 40, -100.0f, nullptr},
            {craftName("Num_rcp_now_%d", i), 80, 40, 190.0f, nullptr},
            {craftName("Num_rcp_need_%d", i), 80, 40, 290.0f, nullptr},
            {craftName("Swt_rcp_icn_check_%d", i), 32, 32, 390.0f, "craft_check_mark"},
        };
        for (const auto& [pane, width, height, x, texture] : cells) {
            placeDemoPane(d, pane, width, height, x, 0.0f, texture);
            hangPane(d, pane, row);
        }
        const std::string slash = craftName("Txt_rcp_slash_%d", i);
        d.panes.push_back(demoLabel(slash, u"/", 40, 240.0f, 0.0f, 0x11));
        hangPane(d, slash, row);
    }
    placeDemoPane(d, "Null_crt_rcp_no", 0, 0, 0.0f, -190.0f);
    hangPane(d, "Null_crt_rcp_no", "Null_crt_mkg_right");
    d.panes.push_back(demoLabel("Txt_crt_rcp_no", u"Not enough materials", 760, 20.0f, 0.0f));
    hangPane(d, "Txt_crt_rcp_no", "Null_crt_rcp_no");
    // The making count's panel, shown while the count window is open.
    // It comes before the panes that hang under it.
    d.panes.insert(d.panes.begin() + 2, {"Tex_crt_mkg_panel", 1, false, 520, 200, 0x11, 1, {}, kCraftDetailX, -280.0f,
                                         "dialog_window"});
    showPaneWith(d, "Tex_crt_mkg_panel", "Tag_crt_mkg_IN", kCraftAnimationFrames);
    const std::vector<std::tuple<const char*, int16_t, int16_t, float, float, const char*>> count = {
        {"Tex_crt_mkg_set_num_00", 48, 48, -40.0f, 0.0f, nullptr},
        {"Tex_crt_mkg_set_num_0", 48, 48, 12.0f, 0.0f, nullptr},
        {"crt_icn_arw_up", 28, 28, -14.0f, 40.0f, "cmn_cursor"},
        {"crt_icn_arw_down", 28, 28, -14.0f, -40.0f, "cmn_cursor"},
        {"Num_crt_mkg_count", 80, 40, 220.0f, 0.0f, nullptr},
    };
    for (const auto& [pane, width, height, x, y, texture] : count) {
        placeDemoPane(d, pane, width, height, x, y, texture);
        hangPane(d, pane, "Tex_crt_mkg_panel");
    }
    // The menus' cursor arrow, turned to point up above the digits and the list and down below them.
    for (layoutfile::LayoutPaneDescription& pane : d.panes)
        if (isArrow(pane.name))
            pane.rotationDegrees = pane.name.ends_with("_up") ? 90.0f : -90.0f;
    d.panes.push_back(demoLabel("Txt_crt_mkg_caption", u"How many to make?", 480, 0.0f, 76.0f, 0x11));
    d.panes.push_back(demoLabel("Txt_crt_mkg_most", u"at most", 160, 100.0f, 0.0f, 0x21));
    for (const char* pane : {"Txt_crt_mkg_caption", "Txt_crt_mkg_most"})
        hangPane(d, pane, "Tex_crt_mkg_panel");
    placeDemoPane(d, "Null_crt_mkg_no", 0, 0, 0.0f, -70.0f);
    hangPane(d, "Null_crt_mkg_no", "Tex_crt_mkg_panel");
    d.panes.push_back(demoLabel("Txt_crt_mkg_no", u"Cannot make it now", 480, 0.0f, 0.0f, 0x11));
    hangPane(d, "Txt_crt_mkg_no", "Null_crt_mkg_no");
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
    placeCraftDetail(d);
    return d;
}

// The row template; lists want their roots anchored at the top-left corner.
layoutfile::LayoutDescription craftRow() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_creating_SL", 0, false, kCraftRowWidth, kCraftRowHeight, 0}};
    // The cursor's bar behind the row, then the two copies of the icon and the name (the second, in
    // the file, the one for a chosen row: both stand on the same place). The row's panes are placed
    // from its top-left corner.
    constexpr float kMiddleY = -float(kCraftRowHeight) / 2.0f;
    d.panes.push_back({"Tex_creating_cursor", 1, false, kCraftRowWidth, kCraftRowHeight, 0x11, 1, {},
                       float(kCraftRowWidth) / 2.0f, kMiddleY, "dialog_sel_frame"});
    for (int32_t i = 0; i < 2; ++i) {
        d.panes.push_back(demoLabel(craftName("Txt_item_name_%d", i), u"", 250, 190.0f, kMiddleY));
        d.panes.push_back({craftName("icn_skill_dummy_%d", i), 1, false, 32, 32, 0x11, 1, {}, 30.0f, kMiddleY});
    }
    for (const char* tag :
         {"Tag_creating_list_IN", "Tag_creating_list_OUT", "Tag_cursor_IN", "Tag_cursor_OUT", "Tag_cursor_LOOP"})
        d.animationTags.push_back({tag, 0, kCraftAnimationFrames, {}});
    showPaneWith(d, "Tex_creating_cursor", "Tag_cursor_IN", kCraftAnimationFrames, "Tag_cursor_OUT");
    return d;
}

layoutfile::LayoutDescription craftListArea() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_creating_VL", 0, false, kCraftRowWidth, kCraftVisibleRows * kCraftRowHeight, 0, 1, {},
                kCraftListLeft, kCraftListTop}};
    return d;
}

// The making background: the anchors the boxes are placed on, a box whose colour pane takes the
// anchor's place, and the top menu with the station's two tabs.
layoutfile::LayoutDescription makingBackground() {
    layoutfile::LayoutDescription d;
    // The station's ground over the whole screen, and the boxes' anchors in an even column at the
    // screen's right edge, between the detail panel and the edge: small marks, wholly on the screen.
    d.panes = {{"Root_making_bg", 0, false},
               {"Tex_making_bg", 1, false, 1920, 1080, 0x11, 1, {}, 0.0f, 0.0f, "mainmenu_bg"}};
    for (int32_t i = 0; i < 10; ++i)
        d.panes.push_back({craftName("Null_15_making_box_%02d", i), 0, false, 28, 28, 0x11, 1, {}, 920.0f,
                           430.0f - 96.0f * float(i)});
    for (const char* tag : {"Tag_bg_mkg_all_IN", "Tag_bg_mkg_all_OUT", "Tag_bg_mkg_OUT", "Tag_bg_crt_IN", "Tag_bg_mmr_IN",
                            "Tag_bg_crt_mkg_IN", "Tag_bg_mmr_mkg_IN"})
        d.animationTags.push_back({tag, 0, kCraftAnimationFrames, {}});
    return d;
}

layoutfile::LayoutDescription makingBox() {
    layoutfile::LayoutDescription d;
    // A box is a small half-clear gem of the accent's colour: an ornament of the station's ground
    // (an empty frame reads as a button that does nothing).
    d.panes = {{"Root_making_box", 0, false},
               {"bg_mkg_col_0000", 1, false, 64, 64, 0x11, 1, {}, 0.0f, 0.0f, "making_box_gem"}};
    d.panes.back().alpha = 0.6f;
    for (const char* tag : {"Tag_bg_all_IN", "Tag_bg_all_OUT", "Tag_bg_mkg_col_0_LOOP", "Tag_bg_mkg_col_1_LOOP",
                            "Tag_bg_mkg_col_2_LOOP"})
        d.animationTags.push_back({tag, 0, kCraftAnimationFrames, {}});
    return d;
}

layoutfile::LayoutDescription makingTop() {
    layoutfile::LayoutDescription d;
    // The station's two tabs at the top left, each with a bar its own animations show and hide.
    d.panes = {{"Root_making_top", 0, false},
               {"Tex_mkg_tab_crt", 1, false, 240, 48, 0x11, 1, {}, -780.0f, 470.0f, "dialog_sel_frame"},
               {"Tex_mkg_tab_mmr", 1, false, 240, 48, 0x11, 1, {}, -520.0f, 470.0f, "dialog_sel_frame"},
               demoLabel("Txt_mkg_tab_crt", u"Craft", 240, -780.0f, 470.0f, 0x11),
               demoLabel("Txt_mkg_tab_mmr", u"Reinforce", 240, -520.0f, 470.0f, 0x11)};
    for (const char* tag : {"Tag_mkg_topmanu_IN", "Tag_mkg_topmenu_OUT", "Tag_mkg_crt_IN", "Tag_mkg_crt_LOOP",
                            "Tag_mkg_crt_OUT", "Tag_mkg_mmr_IN", "Tag_mkg_mmr_LOOP", "Tag_mkg_mmr_OUT"})
        d.animationTags.push_back({tag, 0, kCraftAnimationFrames, {}});
    showPaneWith(d, "Tex_mkg_tab_crt", "Tag_mkg_crt_IN", kCraftAnimationFrames, "Tag_mkg_crt_OUT");
    showPaneWith(d, "Tex_mkg_tab_mmr", "Tag_mkg_mmr_IN", kCraftAnimationFrames, "Tag_mkg_mmr_OUT");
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
