// The main menu's layouts in every language's layout folder, with the panes and animation tags
// its windows look up: the background "04x_mainmenu_bg" (fade-in, fade-out and the grid loop), the
// top menu "04x_mainmenu_top" (the six items, the growth alert, the headline and the party panel)
// with its "External/" sheet of locked and disabled icons, and the opening banner
// "99_cmn_menu_start".
#include <cstdio>
#include <string>
#include <vector>

#include "DemoTables.h"

namespace demodata {

namespace {

constexpr uint16_t kMainMenuFadeFrames = 12;
constexpr uint16_t kMainMenuGridLoopFrames = 120;

layoutfile::LayoutDescription mainMenuBackground() {
    layoutfile::LayoutDescription d;
    d.panes = {
        {"Root_main_menu_bg", 0, false}, {"Tex_main_menu_bg", 1, false}, {"Tex_main_menu_grid", 1, false}};
    d.animationTags = {{"Tag_main_menu_bg_in", 0, kMainMenuFadeFrames, {}},
                       {"Tag_main_menu_bg_out", 0, kMainMenuFadeFrames, {}},
                       {"Tag_main_menu_grid_loop", 0, kMainMenuGridLoopFrames, {}}};
    return d;
}

constexpr uint16_t kTopMenuFrames = 12;
constexpr uint16_t kTopItemFrames = 6;
constexpr uint16_t kTopLoopFrames = 60;
constexpr uint16_t kBannerFrames = 30;
constexpr const char* kTopItemTags[] = {"itm", "msn", "stt", "sav", "db", "cfg"};

std::string topMenuName(const char* format, const char* tag) {
    char name[32];
    std::snprintf(name, sizeof name, format, tag);
    return name;
}

std::string topMenuName(const char* format, int row) {
    char name[32];
    std::snprintf(name, sizeof name, format, row);
    return name;
}

// Text panes by their "Txt_" or "Num_" prefix, the item icons and boxes and the party pictures as
// pictures; the rest are null panes.
uint8_t topMenuPaneKind(const std::string& pane) {
    if (pane.rfind("Txt_", 0) == 0 || pane.rfind("Num_", 0) == 0)
        return 2;
    return pane.rfind("mn_icn_", 0) == 0 || pane.rfind("mm_box_", 0) == 0 || pane.rfind("Tex_", 0) == 0 ? 1 : 0;
}

layoutfile::LayoutDescription mainMenuTop() {
    std::vector<std::string> panes = {"Root_mainmenu_top", "Txt_hdline_info00", "Txt_hdline_info01"};
    std::vector<std::pair<std::string, uint16_t>> animations = {
        {"Tag_mm_menu_in", kTopMenuFrames},          {"Tag_mm_menu_out", kTopMenuFrames},
        {"Tag_mm_menu_re_in", kTopMenuFrames},       {"Tag_alert_grw_in", kTopItemFrames},
        {"Tag_alert_grw_out", kTopItemFrames},       {"Tag_alert_grw_loop", kTopLoopFrames},
        {"Tag_mm_menu_right_in", kTopMenuFrames},    {"Tag_mm_menu_right_out", kTopMenuFrames},
        {"Tag_mm_menu_right_re_in", kTopMenuFrames},
    };
    for (const char* tag : kTopItemTags) {
        for (const char* format :
             {"new_%s", "mn_icn_%s_true_1", "mn_icn_%s", "mn_icn_%s_true_0", "mm_box_false_%s", "mm_box_true_%s"})
            panes.push_back(topMenuName(format, tag));
        animations.push_back({topMenuName("Tag_mm_%s_in", tag), kTopItemFrames});
        animations.push_back({topMenuName("Tag_mm_%s_out", tag), kTopItemFrames});
        animations.push_back({topMenuName("Tag_mm_%s_loop", tag), kTopLoopFrames});
    }
    for (int row = 0; row < 3; ++row) {
        for (const char* format : {"Tex_img_pc%02d", "Num_lv_pc%02d", "Num_hp_pc%02d", "Num_hp_max_pc%02d",
                                   "hp_slash_pc%02d", "Num_mp_max_pc%02d", "mp_slash_pc%02d", "growth_pt_bg_%02d",
                                   "Txt_growth_pt_pc%02d_w", "Txt_growth_pt_pc%02d_b"})
            panes.push_back(topMenuName(format, row));
        // The last row's MP pane carries a three-digit row number.
        panes.push_back(topMenuName(row == 2 ? "Num_mp_pc%03d" : "Num_mp_pc%02d", row));
        animations.push_back({topMenuName("Tag_grw_point_loop_%02d", row), kTopLoopFrames});
    }
    layoutfile::LayoutDescription d;
    for (const std::string& pane : panes)
        d.panes.push_back({pane, topMenuPaneKind(pane), false});
    for (const auto& [name, frames] : animations)
        d.animationTags.push_back({name, 0, frames, {}});
    return d;
}

layoutfile::LayoutDescription menuStartBanner() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_menu_start", 0, false}, {"Tex_menu_start", 1, false}};
    d.animationTags = {{"Tag_menu_start_in", 0, kBannerFrames, {}}};
    return d;
}

// The icons the top menu puts on locked and disabled items.
std::vector<std::string> topMenuSheet() {
    std::vector<std::string> textures = {"mm_icn_unknown", "mm_icn_unknown_true", "btl_1st_box_false_no", "mm_icn_col1"};
    for (const char* tag : kTopItemTags) {
        textures.push_back(topMenuName("mm_icn_%s_no", tag));
        textures.push_back(topMenuName("mm_icn_%s_no_true", tag));
    }
    return textures;
}

} // namespace

const std::vector<std::pair<std::string, layoutfile::LayoutDescription>>& mainMenuLayoutDescriptions() {
    static const std::vector<std::pair<std::string, layoutfile::LayoutDescription>> layouts = {
        {"04x_mainmenu_bg", mainMenuBackground()},
        {"04x_mainmenu_top", mainMenuTop()},
        {"99_cmn_menu_start", menuStartBanner()},
    };
    return layouts;
}

void writeMainMenuLayouts(DemoDataSet& set) {
    writeScreenLayouts(set, mainMenuLayoutDescriptions(), {{"04x_mainmenu_top", topMenuSheet()}});
}

} // namespace demodata
