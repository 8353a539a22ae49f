// The fragment reinforcement screen's layouts in every language's layout folder: the detail panel
// "15_memories" (which also holds the list arrows and the tab anchor, the making box of the
// confirmation and the three material rows), the list row "15_memories_SL" and the list area
// "15_memories_VL", with the panes, animation tags and pictures the screen looks up. The tab bar
// shares "99_cmn_listchange" with the other screens. Tests open the screen over the same
// descriptions.
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "DemoTables.h"

namespace demodata {

namespace {

constexpr uint16_t kReinforceFrames = 8;
constexpr int16_t kReinforceRowWidth = 360;
constexpr int16_t kReinforceRowHeight = 44;
constexpr int32_t kReinforceVisibleRows = 6;
// The owner pictures of support members 0 to 11 are numbered 3 to 14.
constexpr int32_t kReinforceFirstOwnerPicture = 3;
constexpr int32_t kReinforceOwnerPictures = 12;

std::string reinforceName(const char* format, int32_t n) {
    char name[48];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

// Text panes by their "Txt_" or "Num_" prefix, picture panes by "Tex_"; the rest are null panes.
uint8_t reinforcePaneKind(const std::string& pane) {
    if (pane.rfind("Txt_", 0) == 0 || pane.rfind("Num_", 0) == 0)
        return 2;
    return pane.rfind("Tex_", 0) == 0 ? 1 : 0;
}

void addReinforcePanes(layoutfile::LayoutDescription& d, const std::vector<std::string>& panes) {
    for (const std::string& pane : panes)
        d.panes.push_back(demoPane(pane, reinforcePaneKind(pane)));
}

// The detail in layout units from the screen's middle, y up: the list's place on the left (its
// arrows above and below it, the tab bar above them), and on the right a panel with the fragment
// (type, name, owner's picture and name, the equipping member's box, the effect now and next, its
// description) over the next effect's three material rows and the shortfall warnings; the making
// box of the confirmation (the next effect's name and note) on a panel its opening animation shows.
constexpr float kMemoriesListLeft = -780.0f;
constexpr float kMemoriesListTop = 300.0f;
constexpr float kMemoriesDetailX = 390.0f;

void placeMemoriesPanes(layoutfile::LayoutDescription& d, const std::vector<std::tuple<std::string, int16_t, int16_t, float, float>>& panes,
             const char* parent) {
    for (const auto& [pane, width, height, x, y] : panes) {
        placeDemoPane(d, pane, width, height, x, y);
        if (parent != nullptr && d.findParent(pane) == nullptr)
            hangPane(d, pane, parent);
    }
}

void placeMemoriesDetail(layoutfile::LayoutDescription& d) {
    // The panels come first: they stand behind what they hold, and panes hang only under earlier ones.
    d.panes.insert(d.panes.begin() + 1,
                   {{"Tex_mmr_dtl_panel", 1, false, 940, 760, 0x11, 1, {}, kMemoriesDetailX, 0.0f, "dialog_window"},
                    {"Tex_mmr_mkg_panel", 1, false, 760, 180, 0x11, 1, {}, kMemoriesDetailX, -300.0f, "dialog_window"}});
    showPaneWith(d, "Tex_mmr_mkg_panel", "Tag_crt_mkg_IN", kReinforceFrames);
    placeMemoriesPanes(d, {{"Pos_listchange", 0, 0, kMemoriesListLeft + 180.0f, kMemoriesListTop + 80.0f},
                {"mmr_list_icn_arw_up", 32, 32, kMemoriesListLeft + 180.0f, kMemoriesListTop + 28.0f},
                {"mmr_list_icn_arw_down", 32, 32, kMemoriesListLeft + 180.0f,
                 kMemoriesListTop - float(kReinforceVisibleRows * kReinforceRowHeight) - 28.0f},
                {"Null_mmr_mkg_right", 0, 0, kMemoriesDetailX, 0.0f}},
            nullptr);
    for (const char* arrow : {"mmr_list_icn_arw_up", "mmr_list_icn_arw_down"})
        for (layoutfile::LayoutPaneDescription& pane : d.panes)
            if (pane.name == arrow) {
                pane.kind = 1;
                pane.texture = "cmn_cursor";
            }
    placeMemoriesPanes(d, {{"Txt_mmr_mkg_next", 640, 40, 0.0f, 40.0f}, {"Txt_mmr_mkg_dtl", 640, 40, 0.0f, -20.0f}},
            "Tex_mmr_mkg_panel");
    placeMemoriesPanes(d, {{"Tex_mmr_dtl_type", 64, 64, -380.0f, 300.0f},
                {"Txt_mmr_dtl_frg_name", 560, 40, 0.0f, 300.0f},
                {"Tex_mmr_eqp_box", 64, 64, 380.0f, 300.0f},
                {"Tex_frag_owner_pic", 96, 96, -380.0f, 190.0f},
                {"Txt_frag_owner_name", 560, 40, 0.0f, 200.0f},
                {"Txt_mmr_dtl_frg_eff", 760, 40, 20.0f, 110.0f},
                {"Txt_mmr_dtl_eff_next", 760, 40, 20.0f, 60.0f},
                {"Txt_mmr_dtl_frg_detail", 760, 40, 20.0f, 10.0f},
                {"Null_mmr_recipe_all", 0, 0, 0.0f, -120.0f},
                {"Null_mmr_rcp_no", 0, 0, 0.0f, -300.0f}},
            "Null_mmr_mkg_right");
    for (int32_t k = 0; k < 3; ++k) {
        placeDemoPane(d, reinforceName("Null_rcp_list_%d", k), 0, 0, 0.0f, -66.0f * float(k));
        placeMemoriesPanes(d, {{reinforceName("Tex_rcp_stl_%d", k), 48, 48, -380.0f, 0.0f},
                    {reinforceName("Txt_rcp_item_name_%d", k), 400, 40, -100.0f, 0.0f},
                    {reinforceName("Num_rcp_now_%d", k), 80, 40, 190.0f, 0.0f},
                    {reinforceName("Num_rcp_need_%d", k), 80, 40, 290.0f, 0.0f},
                    {reinforceName("Swt_rcp_icn_check_%d", k), 24, 24, 380.0f, 0.0f}},
                nullptr);
        for (layoutfile::LayoutPaneDescription& pane : d.panes)
            if (pane.name == reinforceName("Swt_rcp_icn_check_%d", k)) {
                pane.kind = 1;
                pane.texture = "cmn_loading_dot";
            }
        const std::string slash = reinforceName("Txt_rcp_slash_%d", k);
        d.panes.push_back(demoLabel(slash, u"/", 40, 240.0f, 0.0f, 0x11));
        hangPane(d, slash, reinforceName("Null_rcp_list_%d", k));
    }
    for (layoutfile::LayoutPaneDescription& pane : d.panes)
        if (pane.name.rfind("Txt_mmr_dtl_", 0) == 0 || pane.name.rfind("Txt_rcp_item_name_", 0) == 0)
            pane.textAlignment = 0x01;
    d.panes.push_back(demoLabel("Txt_mmr_dtl_owner", u"Owner", 200, -160.0f, 240.0f));
    d.panes.push_back(demoLabel("Txt_mmr_dtl_materials", u"Materials  held / needed", 760, 20.0f, -70.0f));
    for (const char* pane : {"Txt_mmr_dtl_owner", "Txt_mmr_dtl_materials"})
        hangPane(d, pane, "Null_mmr_mkg_right");
    d.panes.push_back(demoLabel("Txt_mmr_rcp_no", u"Not enough materials", 760, 20.0f, 0.0f));
    hangPane(d, "Txt_mmr_rcp_no", "Null_mmr_rcp_no");
}

layoutfile::LayoutDescription memoriesDetail() {
    layoutfile::LayoutDescription d;
    addReinforcePanes(d, {"Root_memories", "Pos_listchange", "mmr_list_icn_arw_up", "mmr_list_icn_arw_down",
                          "Null_mmr_mkg_right", "Txt_mmr_mkg_next", "Txt_mmr_mkg_dtl"});
    // The right-hand content hangs under its group, so hiding the group hides it all.
    std::vector<std::string> right = {"Txt_mmr_dtl_frg_name",  "Txt_mmr_dtl_frg_eff",  "Txt_mmr_dtl_eff_next",
                                      "mmr_dtl_frm_next",      "mmr_dtl_icn_arw",      "Txt_mmr_dtl_frg_detail",
                                      "Txt_frag_owner_name",   "Tex_frag_owner_pic",   "Tex_mmr_eqp_box",
                                      "mmr_txt_equipment",     "Null_mmr_mkg_no",      "Null_mmr_rcp_no",
                                      "mmr_rcp_txt_beshort_no", "Null_mmr_recipe_all"};
    addReinforcePanes(d, right);
    // The type picture shows the fragment type on its second stage, drawn over the plate of the
    // first by its own alpha (a stage left at the file's default blend adds nothing).
    d.panes.push_back({"Tex_mmr_dtl_type", 1, false, 0, 0, 0x11, 2});
    d.panes.back().overlaysStages = true;
    right.push_back("Tex_mmr_dtl_type");
    for (const std::string& pane : right)
        d.parents.push_back({pane, "Null_mmr_mkg_right"});
    for (int32_t k = 0; k < 3; ++k) {
        const std::string row = reinforceName("Null_rcp_list_%d", k);
        addReinforcePanes(d, {row});
        d.parents.push_back({row, "Null_mmr_recipe_all"});
        for (const char* format : {"Tex_rcp_stl_%d", "Txt_rcp_item_name_%d", "Num_rcp_need_%d", "Num_rcp_now_%d",
                                   "Swt_rcp_icn_check_%d"}) {
            addReinforcePanes(d, {reinforceName(format, k)});
            d.parents.push_back({reinforceName(format, k), row});
        }
    }
    for (const char* tag : {"Tag_mmr_IN", "Tag_mmr_OUT", "Tag_crt_mkg_IN", "Tag_mmr_detail_arw_LOOP", "Tag_mmr_detail_LOOP"})
        d.animationTags.push_back({tag, 0, kReinforceFrames, {}});
    placeMemoriesDetail(d);
    d.textures = {"mmr_type_atk", "mmr_type_rcv", "mmr_type_cmm", "mmr_e_box_00", "mmr_e_box_01", "mmr_e_box_02"};
    for (int32_t o = 0; o < kReinforceOwnerPictures; ++o)
        d.textures.push_back(reinforceName("frag_owner_pic_%02d", o + kReinforceFirstOwnerPicture));
    return d;
}

// The row template; lists want their roots anchored at the top-left corner.
layoutfile::LayoutDescription memoriesRow() {
    layoutfile::LayoutDescription d;
    // The row's panes are placed from its top-left corner. The highlighted copies hang under the
    // cursor's bar, which the cursor's animations show and hide; the plain ones stand beneath them.
    constexpr float kMiddleY = -float(kReinforceRowHeight) / 2.0f;
    d.panes = {{"Root_memories_SL", 0, false, kReinforceRowWidth, kReinforceRowHeight, 0},
               {"Null_memories_SL", 0, false, kReinforceRowWidth, kReinforceRowHeight, 0x11, 1, {},
                float(kReinforceRowWidth) / 2.0f, kMiddleY}};
    for (const char* suffix : {"", "_on"}) {
        const std::string s = suffix;
        if (s == "_on")
            d.panes.push_back({"Tex_memories_cursor", 1, false, kReinforceRowWidth, kReinforceRowHeight, 0x11, 1, {},
                               float(kReinforceRowWidth) / 2.0f, kMiddleY, "dialog_sel_frame"});
        const float y = s.empty() ? kMiddleY : 0.0f;
        const float x0 = s.empty() ? 0.0f : -float(kReinforceRowWidth) / 2.0f;
        d.panes.push_back(demoLabel("Txt_frag_name" + s, u"", 240, x0 + 200.0f, y));
        d.panes.push_back({"Tex_icn_fragment" + s, 1, false, 32, 32, 0x11, 1, {}, x0 + 30.0f, y});
        d.panes.push_back({"Tex_equip_icon" + s, 1, false, 32, 32, 0x11, 1, {}, x0 + 336.0f, y});
        d.panes.push_back({"Swt_mmr_list_new" + s, 0, false});
        if (s == "_on")
            for (const char* pane : {"Txt_frag_name_on", "Tex_icn_fragment_on", "Tex_equip_icon_on", "Swt_mmr_list_new_on"})
                hangPane(d, pane, "Tex_memories_cursor");
    }
    for (const char* tag :
         {"Tag_creating_list_IN", "Tag_creating_list_OUT", "Tag_cursor_IN", "Tag_cursor_OUT", "Tag_cursor_LOOP"})
        d.animationTags.push_back({tag, 0, kReinforceFrames, {}});
    showPaneWith(d, "Tex_memories_cursor", "Tag_cursor_IN", kReinforceFrames, "Tag_cursor_OUT");
    for (int32_t i = 0; i < 3; ++i) {
        d.textures.push_back(reinforceName("equip_icon_01_%02d", i));
        d.textures.push_back(reinforceName("fragment_%02d", i));
        d.textures.push_back(reinforceName("fragment_%02d_s", i));
    }
    return d;
}

layoutfile::LayoutDescription memoriesListArea() {
    constexpr int16_t height = kReinforceVisibleRows * kReinforceRowHeight;
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_memories_VL", 0, false, kReinforceRowWidth, height, 0, 1, {}, kMemoriesListLeft, kMemoriesListTop},
               {"Null_memories_VL", 0, false, kReinforceRowWidth, height}};
    return d;
}

} // namespace

const std::vector<std::pair<std::string, layoutfile::LayoutDescription>>& reinforceLayoutDescriptions() {
    static const std::vector<std::pair<std::string, layoutfile::LayoutDescription>> layouts = {
        {"15_memories", memoriesDetail()},
        {"15_memories_SL", memoriesRow()},
        {"15_memories_VL", memoriesListArea()},
    };
    return layouts;
}

void writeReinforceLayouts(DemoDataSet& set) { writeScreenLayouts(set, reinforceLayoutDescriptions(), {}); }

} // namespace demodata
