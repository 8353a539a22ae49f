// The growth screen's layouts in every language's layout folder: the screen "29_growth" (stat
// digits, radar chart, points, name picture, status preview, level-up panel and the animations of
// each stat), the skill detail "29_growth_add", the get view's row "29_growth_SL_01" and the three
// list areas "29_growth_VL_00" to "_02". The learn view's row "29_growth_SL_00" is written with the
// support equipment screen's layouts, which use it too.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "DemoTables.h"

namespace demodata {

namespace {

constexpr uint16_t kGrowthFrames = 10;
constexpr uint16_t kGrowthLoopFrames = 60;
constexpr int16_t kGrowthRowWidth = 300;
constexpr int16_t kGrowthRowHeight = 80;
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

// The growth screen in layout units from the screen's middle, y up: on the left the member's name
// picture and remaining points over the four stats (each a caption and its two level digits) and
// the radar chart with its four numbers; on the right the status preview (each figure as it is and
// as it will be) over the skill list; the stat's help above the button help; and the level-up
// panel over the left half, shown from its opening animation to its closing one.
constexpr float kStatX = -820.0f;
constexpr float kStatTop = 200.0f;
constexpr float kStatStep = 70.0f;
// The chart under the stats, its numbers at its four ends, each with its stat's short caption
// beside it, clear of the stat rows so that no number reads as a stat row's second value: its
// upper number stands a row's height below the last stat row.
constexpr float kChartX = -480.0f, kChartY = -225.0f, kChartQuarter = 80.0f;
constexpr int16_t kDigitWidth = 36, kDigitHeight = 52;
constexpr float kPreviewX = 160.0f;
constexpr float kPreviewTop = 380.0f;
constexpr float kPreviewStep = 44.0f;
constexpr float kLevelUpX = -480.0f, kLevelUpY = 20.0f;

void placeDigits(layoutfile::LayoutDescription& d, const std::string& tens, const std::string& ones, float x, float y) {
    placeDemoPane(d, tens, kDigitWidth, kDigitHeight, x - float(kDigitWidth) / 2.0f, y);
    placeDemoPane(d, ones, kDigitWidth, kDigitHeight, x + float(kDigitWidth) / 2.0f, y);
}

// A level below ten shows one digit: the tens pictures of a stat's level and of its chart number
// are shown and hidden by the stat's number animations, each over frames of its own ("in0_num"
// and "down_num" hide them, "in1_num" and "up_num" show them); hidden in the file.
void hideTensBelowTen(layoutfile::LayoutDescription& d, const char* tag) {
    const std::vector<std::string> tens = {growthName("Tex_pt_num_00_%s", tag), growthName("Tex_graph_num_00_%s", tag)};
    const float f = float(kGrowthFrames);
    const std::pair<const char*, float> ranges[] = {{"in0_num", 0.0f}, {"in1_num", 2.0f}, {"down_num", 4.0f},
                                                    {"up_num", 6.0f}};
    for (const auto& [suffix, start] : ranges)
        for (layoutfile::LayoutAnimationDescription& animation : d.animationTags)
            if (animation.name == growthName("Tag_grow_pt_%s_", tag) + suffix) {
                animation.startFrame = uint16_t(start * f);
                animation.endFrame = uint16_t((start + 1.0f) * f);
                animation.panes.insert(animation.panes.end(), tens.begin(), tens.end());
            }
    using layoutfile::kKeyConstant;
    for (const std::string& pane : tens) {
        for (layoutfile::LayoutPaneDescription& p : d.panes)
            if (p.name == pane)
                p.hidden = true;
        d.curves.push_back({pane, layoutfile::kCurveVisibility, 0,
                            {{0.0f, 0.0f, kKeyConstant},
                             {2.0f * f, 1.0f, kKeyConstant},
                             {4.0f * f, 0.0f, kKeyConstant},
                             {6.0f * f, 1.0f, kKeyConstant}}});
    }
}

void placeGrowthScreen(layoutfile::LayoutDescription& d) {
    d.panes.insert(d.panes.begin() + 1,
                   {{"Pic_grw_left", 1, false, 900, 800, 0x11, 1, {}, -480.0f, 20.0f, "dialog_window"},
                    {"Pic_grw_right", 1, false, 820, 800, 0x11, 1, {}, 450.0f, 20.0f, "dialog_window"}});
    placeDemoPane(d, "Pos_listchange", 600, 60, -480.0f, 460.0f);
    placeDemoPane(d, "grw_chr_name", 320, 64, -740.0f, 340.0f);
    d.panes.push_back(demoLabel("Txt_grw_pt_label", u"POINTS", 160, -450.0f, 340.0f));
    placeDigits(d, "grw_pt_num_00", "grw_pt_num_0", -300.0f, 340.0f);
    const char16_t* captions[] = {u"ATTACK", u"DEFENCE", u"SPIRIT", u"TECHNIQUE"};
    for (size_t stat = 0; stat < std::size(kStatTags); ++stat) {
        const char* tag = kStatTags[stat];
        const float y = kStatTop - kStatStep * float(stat);
        d.panes.push_back(demoLabel(growthName("Txt_grw_stat_%s", tag), captions[stat], 220, kStatX + 110.0f, y));
        placeDigits(d, growthName("Tex_pt_num_00_%s", tag), growthName("Tex_pt_num_0_%s", tag), kStatX + 300.0f, y);
        // The stat under the amount cursor: a bar behind its row and a mark before it, which the
        // stat's in, out and loop animations show, hide and let breathe.
        const std::string bar = growthName("Pic_grw_cursor_%s", tag), mark = growthName("Pic_grw_mark_%s", tag);
        d.panes.insert(d.panes.begin() + 3,
                       {{bar, 1, false, 440, 64, 0x11, 1, {}, kStatX + 190.0f, y, "dialog_sel_frame"},
                        {mark, 1, false, 28, 28, 0x11, 1, {}, kStatX - 40.0f, y, "cmn_cursor"}});
        const std::string anim = growthName("Tag_grow_pt_%s_", tag);
        addCursorLook(d, {bar, mark}, {anim + "in", anim + "out", anim + "loop"}, kGrowthFrames, kGrowthLoopFrames);
        hideTensBelowTen(d, tag);
    }
    // The chart's quarters meet at its middle: each is anchored at its corner there, so the code's
    // scale by its two stats pulls its outer edge in towards the middle, and each shows the triangle
    // between its two axes, so that together they draw the chart's kite.
    const char* quarters[] = {"Gg_graph_gauge_LT", "Gg_graph_gauge_RT", "Gg_graph_gauge_RB", "Gg_graph_gauge_LB"};
    const char* quarterPictures[] = {"grw_radar_lt", "grw_radar_rt", "grw_radar_rb", "grw_radar_lb"};
    // The anchor (high nibble across: 0 left, 2 right; low nibble down: 0 top, 2 bottom).
    const uint8_t quarterOrigins[] = {0x22, 0x02, 0x00, 0x20};
    for (int q = 0; q < 4; ++q) {
        placeDemoPane(d, quarters[q], int16_t(kChartQuarter), int16_t(kChartQuarter), kChartX, kChartY,
                      quarterPictures[q]);
        for (layoutfile::LayoutPaneDescription& pane : d.panes)
            if (pane.name == quarters[q])
                pane.origin = quarterOrigins[q];
    }
    // The chart's numbers at its four ends: atk up, def down, spt right, tec left; the captions
    // right of the upper, lower and right numbers and left of the left one.
    const float numberX[] = {0.0f, 0.0f, 1.0f, -1.0f};
    const float numberY[] = {1.0f, -1.0f, 0.0f, 0.0f};
    const char16_t* shortCaptions[] = {u"ATK", u"DEF", u"SPT", u"TEC"};
    for (size_t stat = 0; stat < std::size(kStatTags); ++stat) {
        const float x = kChartX + (kChartQuarter + 50.0f) * numberX[stat];
        const float y = kChartY + (kChartQuarter + 35.0f) * numberY[stat];
        placeDigits(d, growthName("Tex_graph_num_00_%s", kStatTags[stat]),
                    growthName("Tex_graph_num_0_%s", kStatTags[stat]), x, y);
        const float captionX = stat == 3 ? x - 2.0f * kDigitWidth - 50.0f : x + 2.0f * kDigitWidth + 50.0f;
        d.panes.push_back(
            demoLabel(growthName("Txt_grw_graph_lbl_%s", kStatTags[stat]), shortCaptions[stat], 90, captionX, y));
    }
    placeDemoPane(d, "Txt_grw_pt_exp", 1400, kDemoTextBoxHeight, 0.0f, -430.0f);
    const char16_t* figures[] = {u"LV", u"HP", u"MP", u"ATK", u"DEF", u"SPD", u"LCK"};
    for (size_t f = 0; f < std::size(kFigureTags); ++f) {
        const char* tag = kFigureTags[f];
        const float y = kPreviewTop - kPreviewStep * float(f);
        d.panes.push_back(demoLabel(growthName("Txt_grw_stt_lbl_%s", tag), figures[f], 120, kPreviewX + 60.0f, y));
        placeDemoPane(d, growthName("Num_grw_stt_bk_%s", tag), kDemoNumberBoxWidth, kDemoTextBoxHeight,
                      kPreviewX + 220.0f, y);
        placeDemoPane(d, growthName("Num_grw_stt_b_%s", tag), kDemoNumberBoxWidth, kDemoTextBoxHeight,
                      kPreviewX + 420.0f, y);
    }
    placeDemoPane(d, "grw_stt_txt_arw", 32, 32, kPreviewX + 320.0f, kPreviewTop, "grw_stt_arw");
    // The level-up panel over the left half (the status preview and the skill lists stay beside
    // it): the old and the new level, the seven figures after the growth, each with its caption,
    // and the list of the skills gained (its list area is placed in its own layout). The panel's
    // panes go last, so that they are drawn over the stats.
    const std::vector<std::string> inPanel = {"Null_grw_lvup",      "Tex_lvup_num_bk_10", "Tex_lvup_num_bk_01",
                                              "Tex_lvup_num_b_10",  "Tex_lvup_num_b_01"};
    std::vector<layoutfile::LayoutPaneDescription> panel;
    for (const std::string& name : inPanel) {
        const auto found = std::find_if(d.panes.begin(), d.panes.end(),
                                        [&](const layoutfile::LayoutPaneDescription& p) { return p.name == name; });
        panel.push_back(*found);
        d.panes.erase(found);
    }
    panel[0].x = kLevelUpX;
    panel[0].y = kLevelUpY;
    panel.insert(panel.begin() + 1,
                 {"Pic_grw_lvup_panel", 1, false, 860, 760, 0x11, 1, {}, 0.0f, 0.0f, "dialog_window"});
    panel.insert(panel.begin() + 2, demoLabel("Txt_grw_lvup_title", u"LEVEL UP", 300, -200.0f, 300.0f));
    d.panes.insert(d.panes.end(), panel.begin(), panel.end());
    for (const char* name : {"Pic_grw_lvup_panel", "Txt_grw_lvup_title"})
        hangPane(d, name, "Null_grw_lvup");
    placeDigits(d, "Tex_lvup_num_bk_10", "Tex_lvup_num_bk_01", 60.0f, 300.0f);
    placeDigits(d, "Tex_lvup_num_b_10", "Tex_lvup_num_b_01", 260.0f, 300.0f);
    for (const char* digit : {"Tex_lvup_num_bk_10", "Tex_lvup_num_bk_01", "Tex_lvup_num_b_10", "Tex_lvup_num_b_01"})
        hangPane(d, digit, "Null_grw_lvup");
    d.panes.push_back(demoLabel("Txt_grw_lvup_arrow", u"->", 60, 160.0f, 300.0f));
    hangPane(d, "Txt_grw_lvup_arrow", "Null_grw_lvup");
    for (size_t f = 0; f < std::size(kFigureTags); ++f) {
        const float y = 200.0f - 44.0f * float(f);
        const std::string caption = growthName("Txt_grw_lvup_lbl_%s", kFigureTags[f]);
        d.panes.push_back(demoLabel(caption, figures[f], 120, 120.0f, y));
        hangPane(d, caption, "Null_grw_lvup");
        const std::string figure = growthName("Num_grw_stt_bk_%s_1", kFigureTags[f]);
        const auto found = std::find_if(d.panes.begin(), d.panes.end(),
                                        [&](const layoutfile::LayoutPaneDescription& p) { return p.name == figure; });
        layoutfile::LayoutPaneDescription moved = *found;
        d.panes.erase(found);
        moved.width = kDemoNumberBoxWidth;
        moved.height = kDemoTextBoxHeight;
        moved.x = 300.0f;
        moved.y = y;
        d.panes.push_back(moved);
        hangPane(d, figure, "Null_grw_lvup");
    }
    // The panel comes as the screen goes out under it ("Tag_grow_out_lvup") and goes as the screen
    // comes back in ("Tag_grow_in_lvup").
    showPaneWith(d, "Null_grw_lvup", "Tag_grow_out_lvup", kGrowthFrames, "Tag_grow_in_lvup");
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
    placeGrowthScreen(d);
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
    // From the row's top-left corner: the icon, the name and the gained mark on the upper line,
    // the four stat levels it needs on the lower one.
    // Both lines' boxes are as tall as the font's line, so that no text is cut at their edges.
    placeDemoPane(d, "Tex_icn_skill_00", 40, 40, 28.0f, -40.0f);
    placeDemoPane(d, "Txt_skill_name_00", 200, kDemoTextBoxHeight, 160.0f, -22.0f);
    placeDemoPane(d, "grw_icon_get_00", 24, 24, 280.0f, -22.0f);
    for (int stat = 0; stat < 4; ++stat)
        placeDemoPane(d, growthName("Num_grw_point_%02d_00", stat), 48, kDemoTextBoxHeight, 90.0f + 52.0f * float(stat),
                      -60.0f);
    return d;
}

// A list area's root at its top-left corner: the learn and the get views' lists on the right
// under the status preview, the level-up panel's list of the skills gained on its left side.
layoutfile::LayoutDescription listArea(const char* root, float x, float y) {
    layoutfile::LayoutDescription d;
    d.panes = {{root, 0, false, kGrowthRowWidth, int16_t(kGrowthVisibleRows * kGrowthRowHeight), 0, 1, {}, x, y}};
    return d;
}

} // namespace

const std::vector<std::pair<std::string, layoutfile::LayoutDescription>>& growthLayoutDescriptions() {
    static const std::vector<std::pair<std::string, layoutfile::LayoutDescription>> layouts = {
        {"29_growth", growthScreen()},
        {"29_growth_add", skillDetail()},
        {"29_growth_SL_01", getViewRow()},
        {"29_growth_VL_00", listArea("Root_growth_VL_00", 140.0f, 40.0f)},
        {"29_growth_VL_01", listArea("Root_growth_VL_01", 140.0f, 40.0f)},
        {"29_growth_VL_02", listArea("Root_growth_VL_02", -860.0f, 220.0f)},
    };
    return layouts;
}

void writeGrowthLayouts(DemoDataSet& set) {
    writeScreenLayouts(set, growthLayoutDescriptions(), {});
}

} // namespace demodata
