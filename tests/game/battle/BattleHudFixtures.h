// Layout descriptions of the battle HUD that the HUD tests register in place of layout files,
// with the panes and animations the parts look up (a part finds nothing in a layout left out).
#pragma once

#include <string>
#include <vector>

#include "LayoutFromDescription.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/TextBoxPane.h"

namespace btlhudtest {

inline std::string two(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

inline void addLayout(int32_t index, const layoutfile::LayoutDescription& d) {
    layoutfile::cacheLayoutDescription(BtlHudMgr::getLayoutName(index), d);
}

// The react layout: templates react_str_00 .. (count - 1), each with its group and animation, and
// the number panes of templates 0 to 2 under their templates.
inline void addReactLayout(int count) {
    layoutfile::LayoutDescription d;
    d.panes.push_back({"Root_react", 0, false});
    const char* numbers[3] = {"Num_dmg_hp", "Num_dmg_mp", "Num_dmg_critical"};
    for (int i = 0; i < count; ++i) {
        const std::string templ = "react_str_" + two(i);
        d.panes.push_back({templ, 0, false});
        if (i < 3) {
            d.panes.push_back({numbers[i], 2, false});
            d.parents.push_back({numbers[i], templ});
        }
        d.groups.push_back({"Grp_" + templ, {templ}});
        d.animationTags.push_back({"Tag_" + templ, 0, 5, {}, {"Grp_" + templ}});
    }
    addLayout(BtlHudMgr::kReactLayout, d);
}

inline void addMessageLayout() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_btl_actdisp", 0, false}, {"Txt_actdisp_00", 2, false}};
    d.animationTags = {{"Tag_btl_disp_in", 0, 10, {}}, {"Tag_btl_disp_out", 0, 10, {}}};
    addLayout(15, d);
}

inline void addFirstMenuLayout() {
    layoutfile::LayoutDescription d;
    d.panes.push_back({"Root_btl_1st_menu", 0, false});
    for (const char* pane : {"Null_mm_atk", "Null_mm_sup", "Null_mm_ech", "Null_mm_ovd", "Null_mm_esc"})
        d.panes.push_back({pane, 0, false});
    for (int box : {11, 12, 13, 14, 15})
        d.panes.push_back({"btl_1st_box_" + std::to_string(box), 0, false});
    d.panes.push_back({"Tex_btl_num", 1, false});
    d.animationTags = {{"Tag_btl_1st_menu_in", 0, 10, {}},
                       {"Tag_btl_1st_menu_short_in", 0, 10, {}},
                       {"Tag_btl_1st_menu_enter", 0, 10, {}}};
    for (const char* tag : {"atk", "sup", "ech", "ovd", "esc"})
        for (const char* step : {"in", "loop", "out", "enter"})
            d.animationTags.push_back({std::string("Tag_mm_") + tag + "_" + step, 0, 10, {}});
    for (const char* step : {"in", "loop", "enter"})
        d.animationTags.push_back({std::string("Tag_mm_rflc_") + step, 0, 10, {}});
    addLayout(1, d);
}

// The basic layout: the timeline and the party panels.
inline void addBasicLayout() {
    layoutfile::LayoutDescription d;
    d.panes = {
        {"Root_basic", 0, false},          {"Root_timeline", 0, false},   {"Root_btl_timeflag_all", 0, false},
        {"Obj_btl_arrow_a", 0, false},     {"Obj_btl_next_pc", 0, false}, {"Obj_btl_next_ene", 0, false},
        {"Obj_btl_ech", 0, false},         {"Obj_timeflag_ko", 0, false}, {"Obj_timeflag_target", 0, false},
        {"Null_timeflag_parts", 0, false}, {"Obj_card", 0, false},        {"Null_pc_status", 0, false},
        {"Gg_grd_body_00", 1, false, 200, 8}, {"Num_grd_per_00", 2, false}};
    for (int s = 0; s < 3; ++s) {
        for (const char* name : {"Num_hp_pc", "Num_mp_pc", "Num_hp_max_pc", "Num_mp_max_pc"})
            d.panes.push_back({name + two(s), 2, false});
        // Gauges 200 x 8; the HP gauge drawn at twice its size, which the panel must keep.
        d.panes.push_back({"Gg_plyr_gg_hp_" + two(s), 1, false, 200, 8});
        d.panes.back().scale = 2.0f;
        d.panes.push_back({"Gg_plyr_gg_mp_" + two(s), 1, false, 200, 8});
        for (int i = 0; i < 5; ++i)
            d.panes.push_back({"Tex_bdbf_" + two(s) + "_" + two(i), 1, false});
        d.panes.push_back({"pc_stt_base_ko_" + two(s), 0, true});
        d.panes.push_back({"Root_stt_pc_" + two(s), 0, false});
        d.animationTags.push_back({"Tag_px_status_csr_pc" + two(s), 0, 10, {}});
    }
    for (const char* tag :
         {"Tag_battle_basic_in", "Tag_battle_basic_out", "Tag_timeline_in", "Tag_timeline_out",
          "Tag_timeflag_arrow_loop", "Tag_timeflg_next_pc_in", "Tag_timeflg_next_ene_in",
          "Tag_flag_focus_enemy_in", "Tag_flag_focus_pc_in", "Tag_flag_focus_enemy_loop",
          "Tag_flag_focus_pc_loop", "Tag_timeflg_ech_loop", "Tag_sub_info_in", "Tag_sub_info_out"})
        d.animationTags.push_back({tag, 0, 10, {}});
    addLayout(BtlHudMgr::kBasicLayout, d);
}

// Rows of the HUD's list areas are this high; list and row roots sit at their top-left corner, as
// list views ask.
constexpr int16_t kRowHeight = 40;

// The skill menu, its list area of six rows (seven slots with the spare) with the scroll bar, and
// its row layout.
inline void addSkillLayouts() {
    layoutfile::LayoutDescription menu;
    menu.panes = {
        {"Root_2nd_menu", 0, false},     {"Root_fragment_list", 0, false}, {"ctrl_skill_slot", 0, false},
        {"skill_det_base", 0, false},    {"Txt_skill_detail", 2, false},   {"Null_menu_attack", 0, false},
        {"Null_menu_support", 0, false}, {"btl_2nd_arrow_l", 0, false},    {"btl_2nd_arrow_d", 0, false}};
    for (int j = 0; j < 3; ++j) {
        menu.panes.push_back({"Null_frg_set_" + two(j), 0, false});
        menu.panes.push_back({"Txt_frg_name_" + two(j), 2, false});
        menu.panes.push_back({"Txt_frg_effect_" + two(j), 2, false});
    }
    for (const char* tag : {"Tag_2nd_atk_in", "Tag_2nd_atk_cancel_out", "Tag_2nd_atk_to_3rd", "Tag_2nd_sup_in",
                            "Tag_2nd_sup_cancel_out", "Tag_2nd_sup_to_3rd", "Tag_2nd_fragment_in",
                            "Tag_2nd_fragment_out"})
        menu.animationTags.push_back({tag, 0, 10, {}});
    addLayout(2, menu);
    layoutfile::LayoutDescription list;
    list.panes = {{"Root_skill_list", 0, false, 400, 6 * kRowHeight, 0},
                  {"scroll_base", 0, false, 8, 200},
                  {"scroll_slider", 0, false, 8, 200}};
    addLayout(3, list);
    layoutfile::LayoutDescription row;
    row.panes = {{"Root_skill_slot", 0, false, 400, kRowHeight, 0},
                 {"Txt_skill_name", 2, false},
                 {"Num_skill_usemp", 2, false},
                 {"btl_2nd_cursor0_sub", 0, false},
                 {"btl_2nd_cursor1_sub", 0, false},
                 {"btl_2nd_cursor_layer_sub", 0, false},
                 {"btl_2nd_cursor1", 0, false},
                 {"btl_2nd_cursor_layer", 0, false}};
    for (const char* tag :
         {"Tag_skill_slot_in", "Tag_skill_slot_out", "Tag_skill_slot_cursor_in", "Tag_skill_slot_cursor_out",
          "Tag_skill_slot_cursor_sub_in", "Tag_skill_slot_cursor_sub_out"})
        row.animationTags.push_back({tag, 0, 10, {}});
    addLayout(4, row);
}

// The result screen, its list area of three rows (four slots with the spare) and its row layout.
inline void addResultLayouts() {
    layoutfile::LayoutDescription result;
    result.panes = {{"Root_battle_result", 0, false}};
    result.animationTags = {{"Tag_battle_result_in", 0, 10, {}}};
    for (int i = 0; i < 9; ++i) {
        result.panes.push_back({"ctrl_sub_title_" + two(i), 0, false});
        result.animationTags.push_back({"Tag_sub_title_" + two(i) + "_in", 0, 10, {}});
    }
    addLayout(16, result);
    layoutfile::LayoutDescription list;
    list.panes = {{"Root_item_list", 0, false, 400, 3 * kRowHeight, 0}};
    addLayout(17, list);
    layoutfile::LayoutDescription row;
    row.panes = {{"Null_itemmenu_SL", 0, false, 400, kRowHeight, 0},
                 {"Txt_itemname0", 2, false},
                 {"Txt_itemname1", 2, false},
                 {"Num_itemstock0", 2, false},
                 {"Num_itemstock1", 2, false},
                 {"Tex_item_icon0", 1, false},
                 {"itm_slot_on", 0, false}};
    row.animationTags = {{"Tag_itemget_slot_in", 0, 10, {}}};
    addLayout(18, row);
}

// The text of a text-box pane as UTF-8 (ASCII texts only); empty for none.
inline std::string paneText(const vxgl::scl::CPaneBase* pane) {
    std::string out;
    const char16_t* text = pane != nullptr ? pane->getText() : nullptr;
    for (; text != nullptr && *text != 0; ++text)
        out.push_back(char(*text));
    return out;
}

} // namespace btlhudtest
