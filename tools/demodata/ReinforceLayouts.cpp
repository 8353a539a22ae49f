// The fragment reinforcement screen's layouts in every language's layout folder: the detail panel
// "15_memories" (which also holds the list arrows and the tab anchor, the making box of the
// confirmation and the three material rows), the list row "15_memories_SL" and the list area
// "15_memories_VL", with the panes, animation tags and pictures the screen looks up. The tab bar
// shares "99_cmn_listchange" with the other screens. Tests open the screen over the same
// descriptions.
#include <cstdio>
#include <string>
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
    // The type picture shows the fragment type on its second stage.
    d.panes.push_back({"Tex_mmr_dtl_type", 1, false, 0, 0, 0x11, 2});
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
    d.textures = {"mmr_type_atk", "mmr_type_rcv", "mmr_type_cmm", "mmr_e_box_00", "mmr_e_box_01", "mmr_e_box_02"};
    for (int32_t o = 0; o < kReinforceOwnerPictures; ++o)
        d.textures.push_back(reinforceName("frag_owner_pic_%02d", o + kReinforceFirstOwnerPicture));
    return d;
}

// The row template; lists want their roots anchored at the top-left corner.
layoutfile::LayoutDescription memoriesRow() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_memories_SL", 0, false, kReinforceRowWidth, kReinforceRowHeight, 0},
               {"Null_memories_SL", 0, false, kReinforceRowWidth, kReinforceRowHeight}};
    for (const char* suffix : {"", "_on"}) {
        const std::string s = suffix;
        addReinforcePanes(d, {"Txt_frag_name" + s, "Tex_equip_icon" + s, "Tex_icn_fragment" + s, "Swt_mmr_list_new" + s});
    }
    for (const char* tag :
         {"Tag_creating_list_IN", "Tag_creating_list_OUT", "Tag_cursor_IN", "Tag_cursor_OUT", "Tag_cursor_LOOP"})
        d.animationTags.push_back({tag, 0, kReinforceFrames, {}});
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
    d.panes = {{"Root_memories_VL", 0, false, kReinforceRowWidth, height, 0},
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
