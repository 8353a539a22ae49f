// The growth screen's layouts in every language's layout folder: the screen "29_growth" (stat
// digits, radar chart, points, name picture, status preview, level-up panel and the animations of
// each stat), the skill detail "29_growth_add", the get view's row "29_growth_SL_01" and the three
// list areas "29_growth_VL_00" to "_02". The learn view's row "29_growth_SL_00" is written with the
// support equipment screen's layouts, which use it too.
#include <cstdio>
#include <string>
#include <vector>

#include "DemoTables.h"

namespace demodata {

namespace {

constexpr uint16_t kGrowthFrames = 10;
constexpr uint16_t kGrowthLoopFrames = 60;
constexpr int16_t kGrowthRowWidth = 300;
constexpr int16_t kGrowthRowHeight = 64;
constexpr int16_t kGrowthVisibleRows = 5;
constexpr const char* kStatTags[] = {"atk", "def", "spt", "tec"};
constexpr const char* kFigureTags[] = {"lv", "hp", "mp", "atk", "def", "spd", "lck"};

std::string growthName(const char* format, const char* tag) {
    char name[48];
    std::snprintf(name, sizeof name, format, tag);
    return name;
}

std::string growthName(const char* format, int n) {
    char name[48];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

// Text panes by "Txt_" or "Num_", pictures by "Tex_", "Gg_" or "grw_"; the rest are null panes.
uint8_t growthPaneKind(const std::string& pane) {
    if (pane.rfind("Txt_", 0) == 0 || pane.rfind("Num_", 0) == 0)
        return 2;
    for (const char* prefix : {"Tex_", "Gg_", "grw_"})
        if (pane.rfind(prefix, 0) == 0)
            return 1;
    return 0;
}

void addGrowthPanes(layoutfile::LayoutDescription& d, const std::vector<std::string>& panes) {
    for (const std::string& pane : panes)
        d.panes.push_back(demoPane(pane, growthPaneKind(pane)));
}

void addGrowthAnimations(layoutfile::LayoutDescription& d, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        const bool loop = name.find("loop") != std::string::npos;
        d.animationTags.push_back({name, 0, loop ? kGrowthLoopFrames : kGrowthFrames, {}});
    }
}

layoutfile::LayoutDescription growthScreen() {
    layoutfile::LayoutDescription d;
    d.panes.push_back({"Root_growth", 0, false});
    std::vector<std::string> panes = {"Root_mainmenu_top", "Pos_listchange",  "Gg_graph_gauge_LT", "Gg_graph_gauge_RT",
                                      "Gg_graph_gauge_RB", "Gg_graph_gauge_LB", "grw_pt_num_00",  "grw_pt_num_0",
                                      "grw_chr_name",      "Txt_grw_pt_exp",    "grw_stt_txt_arw", "Null_grw_lvup",
                                      "Tex_lvup_num_bk_10", "Tex_lvup_num_bk_01", "Tex_lvup_num_b_10",
                                      "Tex_lvup_num_b_01"};
    std::vector<std::string> animations = {"Tag_grow_in",       "Tag_grow_out",       "Tag_grow_right_chg",
                                           "Tag_pt_btn_help_in", "Tag_pt_btn_help_out", "Tag_grow_in_lvup",
                                           "Tag_grow_out_lvup", "Tag_lvup_eff_in",    "Tag_lvup_eff_out",
                                           "Tag_lvup_eff_loop"};
    for (const char* tag : kStatTags) {
        for (const char* format : {"Tex_pt_num_00_%s", "Tex_pt_num_0_%s", "Tex_graph_num_00_%s", "Tex_graph_num_0_%s"})
            panes.push_back(growthName(format, tag));
        for (const char* suffix : {"in", "out", "loop", "up", "down", "up_num", "down_num", "in0_num", "in1_num",
                                   "arw_loop"})
            animations.push_back(growthName("Tag_grow_pt_%s_", tag) + suffix);
    }
    for (const char* tag : kFigureTags)
        for (const char* format : {"Num_grw_stt_bk_%s", "Num_grw_stt_b_%s", "Num_grw_stt_bk_%s_1"})
            panes.push_back(growthName(format, tag));
    addGrowthPanes(d, panes);
    addGrowthAnimations(d, animations);
    for (int n = 0; n <= 9; ++n) {
        d.textures.push_back(growthName("pt_num_%d", n));
        d.textures.push_back(growthName("grw_num_%d", n));
    }
    for (int slot = 0; slot < 3; ++slot)
        d.textures.push_back(growthName("29_grw_chr_name_pc%02d", slot));
    return d;
}

layoutfile::LayoutDescription skillDetail() {
    layoutfile::LayoutDescription d;
    d.panes.push_back({"Root_growth_add", 0, false});
    addGrowthPanes(d, {"Tex_skillname_base", "Tex_skill_icon_00", "Txt_skill_type_00", "Txt_skill_name_00",
                 "Txt_skill_exp_00"});
    addGrowthAnimations(d, {"Tag_skill_exp_in", "Tag_skill_exp_out"});
    for (int c = 0; c < 4; ++c)
        d.textures.push_back(growthName("colorbase_skill_%02d", c));
    return d;
}

// Lists want the roots of their rows and areas anchored at the top-left corner.
layoutfile::LayoutDescription getViewRow() {
    layoutfile::LayoutDescription d;
    d.panes.push_back({"Root_growth_slot_01", 0, false, kGrowthRowWidth, kGrowthRowHeight, 0});
    std::vector<std::string> panes = {"Tex_icn_skill_00", "Txt_skill_name_00", "grw_icon_get_00"};
    for (int stat = 0; stat < 4; ++stat)
        panes.push_back(growthName("Num_grw_point_%02d_00", stat));
    addGrowthPanes(d, panes);
    addGrowthAnimations(d, {"Tag_growth_slot2_in", "Tag_growth_slot2_out", "Tag_cursor_in", "Tag_cursor_out",
                      "Tag_cursor_loop"});
    return d;
}

layoutfile::LayoutDescription listArea(const char* root) {
    layoutfile::LayoutDescription d;
    d.panes = {{root, 0, false, kGrowthRowWidth, int16_t(kGrowthVisibleRows * kGrowthRowHeight), 0}};
    return d;
}

} // namespace

const std::vector<std::pair<std::string, layoutfile::LayoutDescription>>& growthLayoutDescriptions() {
    static const std::vector<std::pair<std::string, layoutfile::LayoutDescription>> layouts = {
        {"29_growth", growthScreen()},
        {"29_growth_add", skillDetail()},
        {"29_growth_SL_01", getViewRow()},
        {"29_growth_VL_00", listArea("Root_growth_VL_00")},
        {"29_growth_VL_01", listArea("Root_growth_VL_01")},
        {"29_growth_VL_02", listArea("Root_growth_VL_02")},
    };
    return layouts;
}

void writeGrowthLayouts(DemoDataSet& set) {
    writeScreenLayouts(set, growthLayoutDescriptions(), {});
}

} // namespace demodata
