// The main menu's layouts in every language's layout folder, with the panes and animation tags
// its windows look up: the background "04x_mainmenu_bg" (fade-in, fade-out and the grid loop), the
// top menu "04x_mainmenu_top" (the six items, the growth alert, the headline and the party panel)
// with its "External/" sheet of locked and disabled icons, the opening banner "99_cmn_menu_start",
// the status screen "02x_statusmenu" (selector and three member pages, with its sheet of grade
// pictures) and the mission screen: the panel "09x_missionmenu" (and the field's copy
// "09x_missionmenu_field"), the row "09x_missionmenu_SL" and the list area "09x_missionmenu_VL",
// with the sheet of mission icons and labels. The status background and the tab bar are written
// with the support equipment screen's layouts, which share them.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "DemoTables.h"

namespace demodata {

namespace {

constexpr uint16_t kMainMenuFadeFrames = 12;
constexpr uint16_t kMainMenuGridLoopFrames = 120;

layoutfile::LayoutDescription mainMenuBackground() {
    layoutfile::LayoutDescription d;
    // The background and its grid over the whole screen.
    d.panes = {{"Root_main_menu_bg", 0, false},
               {"Tex_main_menu_bg", 1, false, 1920, 1080, 0x11, 1, {}, 0.0f, 0.0f, "mainmenu_bg"},
               {"Tex_main_menu_grid", 1, false, 1920, 1080, 0x11, 1, {}, 0.0f, 0.0f, "mainmenu_grid"}};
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

// The top page: the headline over the six items in a column on the left (each a panel with an
// underline, its icon beside it), and the party panel on the right, one card per member with its
// level and growth points on the left and its HP over its MP on the right. The page goes out while
// a page an item opened is up (see mainMenuTop).
constexpr float kTopItemX = -500.0f;
constexpr float kTopItemTop = 280.0f;
constexpr float kTopItemStep = 112.0f;
constexpr int16_t kTopItemWidth = 480;
constexpr int16_t kTopItemHeight = 96;
constexpr float kTopCardX = 620.0f;
constexpr float kTopCardTop = 330.0f;
constexpr float kTopCardStep = 165.0f;
constexpr int16_t kTopCardWidth = 600;
constexpr int16_t kTopCardHeight = 150;

constexpr const char16_t* kTopItemCaptions[] = {u"ITEMS", u"MISSIONS", u"STATUS", u"SAVE", u"LIBRARY", u"OPTIONS"};
// Text alignments: across left, right, each in the middle down.
constexpr uint8_t kTextLeft = 0x01;
constexpr uint8_t kTextRight = 0x21;

void placeMainMenuTop(layoutfile::LayoutDescription& d) {
    placeDemoPane(d, "Txt_hdline_info00", 1040, 44, -300.0f, 460.0f);
    placeDemoPane(d, "Txt_hdline_info01", 1040, 40, -300.0f, 412.0f);
    for (size_t item = 0; item < std::size(kTopItemTags); ++item) {
        const char* tag = kTopItemTags[item];
        const float y = kTopItemTop - kTopItemStep * float(item);
        const float iconX = kTopItemX - float(kTopItemWidth) / 2.0f - 60.0f;
        placeDemoPane(d, topMenuName("mm_box_false_%s", tag), kTopItemWidth, kTopItemHeight, kTopItemX, y,
                      "dialog_window");
        placeDemoPane(d, topMenuName("mm_box_true_%s", tag), kTopItemWidth - 120, 6, kTopItemX, y - 30.0f,
                      "btn_help_bar");
        // The entry's own icon in each of its three panes (the menu puts another picture on the
        // first two of a locked or disabled entry and hides the third).
        for (const char* format : {"mn_icn_%s", "mn_icn_%s_true_0", "mn_icn_%s_true_1"})
            placeDemoPane(d, topMenuName(format, tag), 64, 64, iconX, y, topMenuName("mm_icn_%s", tag).c_str());
        placeDemoPane(d, topMenuName("new_%s", tag), 48, 24, kTopItemX + float(kTopItemWidth) / 2.0f - 40.0f,
                      y + 24.0f);
        // The item's caption on its panel, set from the left beside the icon.
        layoutfile::LayoutPaneDescription caption = {topMenuName("Txt_mm_caption_%s", tag), 2, false,
                                                     kTopItemWidth - 80, kDemoTextBoxHeight, 0x11, 1,
                                                     kTopItemCaptions[item], kTopItemX - 10.0f, y + 4.0f};
        caption.textAlignment = kTextLeft;
        d.panes.push_back(caption);
    }
    for (int row = 0; row < 3; ++row) {
        const float y = kTopCardTop - kTopCardStep * float(row);
        const float left = kTopCardX - float(kTopCardWidth) / 2.0f;
        const auto place = [&](const char* format, int16_t width, float x, float at) {
            placeDemoPane(d, topMenuName(format, row), width, kDemoTextBoxHeight, left + x, y + at);
        };
        placeDemoPane(d, topMenuName("Tex_img_pc%02d", row), kTopCardWidth, kTopCardHeight, kTopCardX, y,
                      "dialog_window");
        // The labels before the numbers hang under the card, so that a card the page hides for an
        // empty party slot takes them along; the numbers are set to the right of their boxes, so
        // that their last digits line up whatever their count, the maxima from the left.
        const auto label = [&](const char* format, const char16_t* text, float x, float at) {
            layoutfile::LayoutPaneDescription pane = {topMenuName(format, row),
                                                      2,
                                                      false,
                                                      72,
                                                      kDemoTextBoxHeight,
                                                      0x11,
                                                      1,
                                                      text,
                                                      x - float(kTopCardWidth) / 2.0f,
                                                      at};
            pane.textAlignment = kTextLeft;
            d.panes.push_back(pane);
            d.parents.push_back({pane.name, topMenuName("Tex_img_pc%02d", row)});
        };
        // The member of the card's party slot by name, at the card's right end, on the growth
        // screen's name plate of that slot.
        const std::string plate = topMenuName("Tex_mm_name_pc%02d", row);
        d.panes.push_back({plate, 1, false, 140, 40, 0x11, 1, {}, 218.0f, -3.0f});
        d.panes.back().texture = topMenuName("29_grw_chr_name_pc%02d", row);
        d.parents.push_back({plate, topMenuName("Tex_img_pc%02d", row)});
        label("Txt_mm_lv_pc%02d", u"Lv", 60.0f, 22.0f);
        label("Txt_mm_hp_pc%02d", u"HP", 250.0f, 22.0f);
        label("Txt_mm_mp_pc%02d", u"MP", 250.0f, -28.0f);
        place("Num_lv_pc%02d", 64, 130.0f, 22.0f);
        // The growth points (GP) under the level, their caption under the points' background (shown
        // only while the member has points to spend) on the card's second line as "Lv" is on its
        // first.
        place("growth_pt_bg_%02d", 64, 130.0f, -28.0f);
        place("Txt_growth_pt_pc%02d_w", 64, 130.0f, -28.0f);
        place("Txt_growth_pt_pc%02d_b", 64, 130.0f, -28.0f);
        {
            layoutfile::LayoutPaneDescription caption = {
                topMenuName("Txt_mm_grw_pc%02d", row), 2, false, 72, kDemoTextBoxHeight, 0x11, 1, u"GP", -70.0f, 0.0f};
            caption.textAlignment = kTextLeft;
            d.panes.push_back(caption);
            d.parents.push_back({caption.name, topMenuName("growth_pt_bg_%02d", row)});
        }
        place("Num_hp_pc%02d", kDemoNumberBoxWidth, 350.0f, 22.0f);
        place("hp_slash_pc%02d", 24, 410.0f, 22.0f);
        place("Num_hp_max_pc%02d", kDemoNumberBoxWidth, 490.0f, 22.0f);
        place(row == 2 ? "Num_mp_pc%03d" : "Num_mp_pc%02d", kDemoNumberBoxWidth, 350.0f, -28.0f);
        place("mp_slash_pc%02d", 24, 410.0f, -28.0f);
        place("Num_mp_max_pc%02d", kDemoNumberBoxWidth, 490.0f, -28.0f);
    }
    // The growth points' texts line up with the level above them.
    for (layoutfile::LayoutPaneDescription& pane : d.panes) {
        if (pane.name.rfind("Num_", 0) == 0)
            pane.textAlignment = pane.name.find("_max_") != std::string::npos ? kTextLeft : kTextRight;
        else if (pane.name.rfind("Txt_growth_pt_pc", 0) == 0)
            pane.textAlignment = kTextRight;
    }
}

// A page that leaves the screen while a screen it opened is up: its in (and re-entry) animations
// show its root from their first frame on, its out animation, on a frame range of its own after
// theirs, hides the root (and so every pane under it) at its last frame; the next in shows it again.
void hideRootWhenOut(layoutfile::LayoutDescription& d, const std::string& root, const std::vector<std::string>& in,
                     const std::string& out) {
    uint16_t inFrames = 0;
    for (layoutfile::LayoutAnimationDescription& tag : d.animationTags)
        if (std::find(in.begin(), in.end(), tag.name) != in.end()) {
            tag.panes = {root};
            inFrames = std::max(inFrames, tag.endFrame);
        }
    const uint16_t outStart = uint16_t(inFrames + 10);
    float outEnd = float(outStart);
    for (layoutfile::LayoutAnimationDescription& tag : d.animationTags)
        if (tag.name == out) {
            const uint16_t frames = uint16_t(tag.endFrame - tag.startFrame);
            tag.startFrame = outStart;
            tag.endFrame = uint16_t(outStart + frames);
            tag.panes = {root};
            outEnd = float(tag.endFrame);
        }
    d.curves.push_back({root, layoutfile::kCurveVisibility, 0,
                        {{0.0f, 1.0f, layoutfile::kKeyConstant}, {outEnd - 0.5f, 0.0f, layoutfile::kKeyConstant}}});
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
        d.panes.push_back(demoPane(pane, topMenuPaneKind(pane)));
    for (const auto& [name, frames] : animations)
        d.animationTags.push_back({name, 0, frames, {}});
    // The cursor's look on an item: a warm bar over its panel, under its caption, and the cursor's
    // mark beside its icon; the item's highlight animations fade them in and out and let them
    // breathe while the cursor rests there.
    for (size_t item = 0; item < std::size(kTopItemTags); ++item) {
        const char* tag = kTopItemTags[item];
        const float y = kTopItemTop - kTopItemStep * float(item);
        const std::string bar = topMenuName("Pic_mm_cursor_%s", tag), mark = topMenuName("Pic_mm_mark_%s", tag);
        d.panes.push_back({bar, 1, false, kTopItemWidth - 16, kTopItemHeight - 20, 0x11, 1, {}, kTopItemX, y,
                           "dialog_sel_frame"});
        d.panes.push_back({mark, 1, false, 40, 40, 0x11, 1, {}, kTopItemX - float(kTopItemWidth) / 2.0f - 112.0f, y,
                           "cmn_cursor"});
        addCursorLook(d, {bar, mark},
                      {topMenuName("Tag_mm_%s_in", tag), topMenuName("Tag_mm_%s_out", tag),
                       topMenuName("Tag_mm_%s_loop", tag)},
                      kTopItemFrames, kTopLoopFrames);
    }
    placeMainMenuTop(d);
    // The pages the items open take the screen: the top page (its items, headline and party
    // panel) goes out under them and comes back when they close.
    hideRootWhenOut(d, "Root_mainmenu_top", {"Tag_mm_menu_in", "Tag_mm_menu_re_in"}, "Tag_mm_menu_out");
    return d;
}

layoutfile::LayoutDescription menuStartBanner() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_menu_start", 0, false}, {"Tex_menu_start", 1, false}};
    d.animationTags = {{"Tag_menu_start_in", 0, kBannerFrames, {}}};
    return d;
}

constexpr uint16_t kStatusFrames = 10;
constexpr uint16_t kStatusLoopFrames = 60;
constexpr const char* kStatusSelectTags[] = {"grw", "frg"};
constexpr const char16_t* kStatusSelectCaptions[] = {u"GROWTH", u"FRAGMENTS"};

// The status screen, between the top page's items and its party panel: the selector's two
// entries at the bottom right, and on each member's page (at the page root, so every page takes
// the same place) the level, HP and MP and the four parameters in a column with their maxima and
// bonuses beside them, the four attribute grades in a row under them and the growth graph's
// quarters on the right.
void placeStatusMenu(layoutfile::LayoutDescription& d) {
    // The member tabs stand above the member's picture on the left of the page.
    placeDemoPane(d, "Pos_listchange", 0, 0, -640.0f, 330.0f);
    for (size_t entry = 0; entry < std::size(kStatusSelectTags); ++entry) {
        const char* tag = kStatusSelectTags[entry];
        const float y = -300.0f - 90.0f * float(entry);
        for (const char* format : {"Null_mm_%s_cursor", "Null_mm_%s"})
            placeDemoPane(d, topMenuName(format, tag), 360, 72, kTopCardX, y);
        placeDemoPane(d, topMenuName("mm_box_true_%s", tag), 360, 72, kTopCardX, y, "dialog_window");
        placeDemoPane(d, topMenuName("new_%s", tag), 48, 24, kTopCardX + 160.0f, y + 24.0f);
        // The cursor's bar over the box and its mark beside it hang under the box, which is shown
        // only while the entry is released.
        const std::string bar = topMenuName("Pic_mm_%s_cursor", tag), mark = topMenuName("Pic_mm_%s_mark", tag);
        d.panes.push_back({bar, 1, false, 344, 56, 0x11, 1, {}, 0.0f, 0.0f, "dialog_sel_frame"});
        d.panes.push_back({mark, 1, false, 40, 40, 0x11, 1, {}, -204.0f, 0.0f, "cmn_cursor"});
        hangPane(d, bar, topMenuName("mm_box_true_%s", tag));
        hangPane(d, mark, topMenuName("mm_box_true_%s", tag));
        addCursorLook(d, {bar, mark},
                      {topMenuName("Tag_mm_%s_in", tag), topMenuName("Tag_mm_%s_out", tag),
                       topMenuName("Tag_mm_%s_loop", tag), topMenuName("Tag_mm_%s_enter", tag)},
                      kStatusFrames, kStatusLoopFrames);
        // The entry's caption on its box, which is shown exactly when the entry is released.
        d.panes.push_back(demoLabel(topMenuName("Txt_mm_caption_%s", tag), kStatusSelectCaptions[entry], 320, 0.0f,
                                    0.0f, 0x11));
        hangPane(d, topMenuName("Txt_mm_caption_%s", tag), topMenuName("mm_box_true_%s", tag));
    }
    // Each figure's name on the left, its value in the middle column, its bonus (or HP and MP
    // maximum bonus) in the right one; narrow boxes keep the three clear of the top page's items.
    constexpr float kLabelX = -210.0f;
    constexpr int16_t kLabelWidth = 90;
    constexpr float kNumberX = -110.0f;
    constexpr float kBonusX = -5.0f;
    constexpr int16_t kValueWidth = 96;
    for (int n = 0; n < 3; ++n) {
        const std::string root = topMenuName("Root_status_pc_%02d", n);
        const auto place = [&](const std::string& format, float x, float y) {
            placeDemoPane(d, topMenuName(format.c_str(), n), kValueWidth, kDemoTextBoxHeight, x, y);
        };
        const auto label = [&](const char* figure, const char16_t* text, float y) {
            const std::string name = topMenuName((std::string("Txt_stt_lbl_") + figure + "_%02d").c_str(), n);
            d.panes.push_back(demoLabel(name, text, kLabelWidth, kLabelX, y));
            hangPane(d, name, root);
        };
        label("lv", u"LV", 330.0f);
        place("Num_lv_%02d", kNumberX, 330.0f);
        label("hp", u"HP", 270.0f);
        place("Num_hp_%02d", kNumberX, 270.0f);
        place("Num_hpmax_%02d", kBonusX, 270.0f);
        label("mp", u"MP", 210.0f);
        place("Num_mp_%02d", kNumberX, 210.0f);
        place("Num_mpmax_%02d", kBonusX, 210.0f);
        const char* parameters[] = {"atk", "def", "spd", "lck"};
        const char16_t* names[] = {u"ATK", u"DEF", u"SPD", u"LCK"};
        for (size_t row = 0; row < std::size(parameters); ++row) {
            const float y = 120.0f - 60.0f * float(row);
            label(parameters[row], names[row], y);
            place(std::string("Num_") + parameters[row] + "_%02d", kNumberX, y);
            place(std::string("Num_") + parameters[row] + "_add_%02d", kBonusX, y);
        }
        placeDemoPane(d, topMenuName("Root_atr_%02d", n), 416, 72, -20.0f, -150.0f);
        // The grades against the four attack kinds (slash, strike, spear, shoot), each kind named
        // under its grade: the same grade in every slot would otherwise read as four copies of one
        // picture with nothing to tell them apart.
        const char* kinds[] = {"slash", "strike", "spear", "shoot"};
        const char16_t* kindCaptions[] = {u"SLASH", u"STRIKE", u"SPEAR", u"SHOOT"};
        for (int slot = 0; slot < 4; ++slot) {
            char name[32];
            std::snprintf(name, sizeof name, "Tex_stt_eval_%02d_%02d", slot, n);
            // Spaced for the longest name on one line, shrunk to its box where the face is wider.
            const float x = -176.0f + 104.0f * float(slot);
            placeDemoPane(d, name, 64, 64, x, -150.0f);
            const std::string caption = topMenuName((std::string("Txt_stt_atr_") + kinds[slot] + "_%02d").c_str(), n);
            layoutfile::LayoutPaneDescription label = demoLabel(caption, kindCaptions[slot], 100, x, -204.0f, 0x11);
            label.shrinksToFit = true;
            d.panes.push_back(label);
            hangPane(d, caption, root);
        }
        constexpr float kGraphX = 200.0f, kGraphY = 250.0f, kQuarter = 108.0f;
        placeDemoPane(d, topMenuName("Null_grw_l_graph_%02d", n), int16_t(2 * kQuarter), int16_t(2 * kQuarter), kGraphX,
                      kGraphY);
        // The graph's quarters meet at its middle, as the growth screen's chart does: each anchored
        // at its corner there (high nibble across: 0 left, 2 right; low nibble down: 0 top, 2
        // bottom) and drawn as the triangle between its two axes, so the page's scale by the
        // member's growth pulls its outer edge in towards the middle and the four draw one kite;
        // anchored at their own middles they shrank into four loose boxes.
        const char* quarters[] = {"Gg_graph_gauge_LT_%02d", "Gg_graph_gauge_RT_%02d", "Gg_graph_gauge_RB_%02d",
                                  "Gg_graph_gauge_LB_%02d"};
        const char* quarterPictures[] = {"grw_radar_lt", "grw_radar_rt", "grw_radar_rb", "grw_radar_lb"};
        const uint8_t quarterOrigins[] = {0x22, 0x02, 0x00, 0x20};
        for (size_t q = 0; q < std::size(quarters); ++q) {
            const std::string quarter = topMenuName(quarters[q], n);
            placeDemoPane(d, quarter, int16_t(kQuarter), int16_t(kQuarter), kGraphX, kGraphY, quarterPictures[q]);
            for (layoutfile::LayoutPaneDescription& pane : d.panes)
                if (pane.name == quarter)
                    pane.origin = quarterOrigins[q];
        }
        // The graph's axes named at their ends, as on the growth screen: a member of little
        // growth draws only a small kite at the middle, which alone reads as a stray mark.
        const char* axes[] = {"atk", "def", "spt", "tec"};
        const char16_t* axisCaptions[] = {u"ATK", u"DEF", u"SPT", u"TEC"};
        const float axisX[] = {0.0f, 0.0f, 1.0f, -1.0f}, axisY[] = {1.0f, -1.0f, 0.0f, 0.0f};
        for (size_t axis = 0; axis < std::size(axes); ++axis) {
            const std::string name = topMenuName((std::string("Txt_stt_graph_lbl_") + axes[axis] + "_%02d").c_str(), n);
            // Just inside the axis' end: the top page's headline, party pictures and the page's
            // own figures stand close around the graph.
            d.panes.push_back(demoLabel(name, axisCaptions[axis], 80, kGraphX + (kQuarter - 40.0f) * axisX[axis],
                                        kGraphY + (kQuarter - 16.0f) * axisY[axis], 0x11));
            hangPane(d, name, root);
        }
    }
}

layoutfile::LayoutDescription statusMenu() {
    std::vector<std::string> panes = {"Root_statusmenu", "Pos_listchange", "Null_mm_emp"};
    std::vector<std::string> animations = {"Tag_statusmenu_in", "Tag_statusmenu_out"};
    for (const char* tag : kStatusSelectTags) {
        for (const char* format : {"Null_mm_%s_cursor", "Null_mm_%s", "mm_box_true_%s", "new_%s"})
            panes.push_back(topMenuName(format, tag));
        for (const char* format : {"Tag_mm_%s_in", "Tag_mm_%s_out", "Tag_mm_%s_loop", "Tag_mm_%s_enter"})
            animations.push_back(topMenuName(format, tag));
    }
    layoutfile::LayoutDescription d;
    d.panes.push_back({panes[0], 0, false});
    for (size_t i = 1; i < panes.size(); ++i)
        d.panes.push_back(demoPane(panes[i], topMenuPaneKind(panes[i])));
    for (int n = 0; n < 3; ++n) {
        // A page's panes hang under its root, so hiding the root hides the page.
        const std::string root = topMenuName("Root_status_pc_%02d", n);
        d.panes.push_back({root, 0, false});
        std::vector<std::string> page;
        for (const char* format :
             {"Num_hp_%02d", "Num_hpmax_%02d", "Num_mp_%02d", "Num_mpmax_%02d", "Num_lv_%02d", "Num_atk_%02d",
              "Num_atk_add_%02d", "Num_def_%02d", "Num_def_add_%02d", "Num_spd_%02d", "Num_spd_add_%02d",
              "Num_lck_%02d", "Num_lck_add_%02d", "Root_atr_%02d", "Null_grw_l_graph_%02d",
              "Gg_graph_gauge_LT_%02d", "Gg_graph_gauge_RT_%02d", "Gg_graph_gauge_RB_%02d",
              "Gg_graph_gauge_LB_%02d"})
            page.push_back(topMenuName(format, n));
        for (int slot = 0; slot < 4; ++slot) {
            char name[32];
            std::snprintf(name, sizeof name, "Tex_stt_eval_%02d_%02d", slot, n);
            page.push_back(name);
        }
        for (const std::string& pane : page) {
            // The gauges are pictures the page scales.
            const uint8_t kind = pane.rfind("Gg_", 0) == 0 ? 1 : topMenuPaneKind(pane);
            d.panes.push_back(demoPane(pane, kind));
            d.parents.push_back({pane, root});
        }
        animations.push_back(topMenuName("Tag_status_pc%02d_in", n));
        animations.push_back(topMenuName("Tag_status_pc%02d_out", n));
    }
    for (const std::string& name : animations)
        d.animationTags.push_back({name, 0, kStatusFrames, {}});
    placeStatusMenu(d);
    // The growth screen the status page opens takes the screen too.
    hideRootWhenOut(d, "Root_statusmenu", {"Tag_statusmenu_in"}, "Tag_statusmenu_out");
    return d;
}

std::vector<std::string> statusMenuSheet() {
    std::vector<std::string> grades;
    for (int n = 0; n <= 5; ++n)
        grades.push_back(topMenuName("stt_eval_%02d", n));
    return grades;
}

constexpr uint16_t kMissionFrames = 10;
constexpr uint16_t kMissionLoopFrames = 60;
constexpr int16_t kMissionRowWidth = 560;
constexpr int16_t kMissionRowHeight = 60;
constexpr int16_t kMissionVisibleRows = 5;

// The mission screen takes the middle column between the top page's items and its party panel:
// the tab bar and the total of mission points above the list, the list's scroll arrows at its top
// and bottom, and under the list the chosen mission's panel: its title and points, its
// explanation, the icon labels and the bonus, up to three targets (each row hangs under its group,
// which the panel hides for a mission with fewer targets) and the client.
constexpr float kMissionColumnX = 30.0f;
constexpr float kMissionListLeft = -250.0f;
constexpr float kMissionListTop = 330.0f;

void setAlignment(layoutfile::LayoutDescription& d, const std::string& name, uint8_t alignment) {
    for (layoutfile::LayoutPaneDescription& pane : d.panes)
        if (pane.name == name)
            pane.textAlignment = alignment;
}

void placeMissionPanel(layoutfile::LayoutDescription& d) {
    constexpr float x = kMissionColumnX;
    // The tabs (current and completed missions) above the list's heading.
    placeDemoPane(d, "Pos_listchange", 400, 40, x, kMissionListTop + 110.0f);
    placeDemoPane(d, "Root_msn_total_pt", 160, kDemoTextBoxHeight, x + 200.0f, kMissionListTop + 40.0f);
    placeDemoPane(d, "Num_total_pt", 160, kDemoTextBoxHeight, x + 200.0f, kMissionListTop + 40.0f);
    setAlignment(d, "Num_total_pt", kTextRight);
    placeDemoPane(d, "msn_icn_arw_up", 32, 16, x, kMissionListTop + 12.0f);
    placeDemoPane(d, "msn_icn_arw_down", 32, 16, x, kMissionListTop - 312.0f);

    placeDemoPane(d, "Txt_msn_title", 400, kDemoTextBoxHeight, x - 80.0f, -30.0f);
    setAlignment(d, "Txt_msn_title", kTextLeft);
    placeDemoPane(d, "Num_msn_pt", 120, kDemoTextBoxHeight, x + 210.0f, -30.0f);
    setAlignment(d, "Num_msn_pt", kTextRight);
    placeDemoPane(d, "Txt_msn_exp", 560, kDemoTextBoxHeight, x, -80.0f);
    setAlignment(d, "Txt_msn_exp", kTextLeft);
    for (int i = 0; i < 3; ++i)
        placeDemoPane(d, topMenuName("msn_lbl_dummy_%1d", i), 72, 28, x - 240.0f + 84.0f * float(i), -130.0f);
    placeDemoPane(d, "msn_txt_bonus", 112, 35, x + 30.0f, -130.0f, "msn_caption_reward");
    placeDemoPane(d, "Txt_msn_bonus", 180, kDemoTextBoxHeight, x + 180.0f, -130.0f);
    setAlignment(d, "Txt_msn_bonus", kTextLeft);
    for (int k = 0; k < 3; ++k) {
        const std::string group = topMenuName("Null_tgt_info_%02d", k);
        placeDemoPane(d, group, 560, 44, x, -180.0f - 46.0f * float(k));
        const auto child = [&](const char* format, int16_t width, int16_t height, float at) {
            const std::string name = topMenuName(format, k);
            placeDemoPane(d, name, width, height, at, 0.0f);
            d.parents.push_back({name, group});
        };
        child("Tex_tgt_icon_%02d", 32, 32, -260.0f);
        child("Txt_tgt_title_%02d", 360, kDemoTextBoxHeight, -50.0f);
        child("Num_tgt_pt_%02d", 100, kDemoTextBoxHeight, 190.0f);
        child("chek_mark_%02d", 28, 28, 260.0f);
        setAlignment(d, topMenuName("Txt_tgt_title_%02d", k), kTextLeft);
        setAlignment(d, topMenuName("Num_tgt_pt_%02d", k), kTextRight);
    }
    placeDemoPane(d, "Tex_msn_char_img", 80, 80, x - 240.0f, -360.0f, "tex_msn_chara_icon_15");
    placeDemoPane(d, "msn_icn_from", 112, 35, x - 130.0f, -360.0f, "msn_caption_from");
    placeDemoPane(d, "Txt_msn_cntr_name", 340, kDemoTextBoxHeight, x + 100.0f, -360.0f);
    setAlignment(d, "Txt_msn_cntr_name", kTextLeft);
}

layoutfile::LayoutDescription missionPanel(const char* root) {
    // The points come after the reward caption, which they hang under.
    std::vector<std::string> panes = {root,          "Root_right1",      "Txt_msn_title",     "Txt_msn_exp",
                                      "Txt_msn_bonus", "msn_txt_bonus",  "Num_msn_pt",        "Root_right2",
                                      "txt_msn_ipr", "Root_right3",      "Txt_msn_cntr_name", "Tex_msn_char_img",
                                      "msn_icn_from", "Root_msn_total_pt", "Num_total_pt",    "msn_icn_arw_up",
                                      "msn_icn_arw_down", "Pos_listchange"};
    for (int i = 0; i < 3; ++i) {
        panes.push_back(topMenuName("msn_lbl_dummy_%1d", i));
        for (const char* format :
             {"Null_tgt_info_%02d", "Tex_tgt_icon_%02d", "Txt_tgt_title_%02d", "Num_tgt_pt_%02d", "chek_mark_%02d"})
            panes.push_back(topMenuName(format, i));
    }
    layoutfile::LayoutDescription d;
    for (const std::string& pane : panes) {
        const bool picture = pane.rfind("msn_", 0) == 0 || pane.rfind("chek_", 0) == 0;
        d.panes.push_back(demoPane(pane, uint8_t(picture ? 1 : topMenuPaneKind(pane))));
    }
    for (const char* name : {"Tag_missionmenu_in", "Tag_missionmenu_out", "Tag_detail_reload"})
        d.animationTags.push_back({name, 0, kMissionFrames, {}});
    placeMissionPanel(d);
    // The captions of the two numbers: the points after the chosen mission's, the total before its own.
    d.panes.push_back(demoLabel("Txt_msn_pt_unit", u"pt", 60, kMissionColumnX + 318.0f, -30.0f));
    // The chosen mission's points and their unit leave with the mission: they hang under the
    // reward caption, which the panel shows exactly while it shows a mission, so an empty tab
    // leaves no bare "0 pt" under its empty list. Children stand where they did, from the
    // caption's middle.
    float captionX = 0.0f, captionY = 0.0f;
    for (const layoutfile::LayoutPaneDescription& pane : d.panes)
        if (pane.name == "msn_txt_bonus") {
            captionX = pane.x;
            captionY = pane.y;
        }
    for (layoutfile::LayoutPaneDescription& pane : d.panes)
        if (pane.name == "Num_msn_pt" || pane.name == "Txt_msn_pt_unit") {
            pane.x -= captionX;
            pane.y -= captionY;
            d.parents.push_back({pane.name, "msn_txt_bonus"});
        }
    d.panes.push_back(demoLabel("Txt_msn_total_caption", u"Total", 120, kMissionColumnX + 50.0f,
                                kMissionListTop + 40.0f, 0x21));
    // The main menu's page names itself at the column's top left (the field's copy is a notice).
    if (std::string(root) == "Root_missionmenu")
        d.panes.push_back(demoLabel("Txt_msn_screen_title", u"Missions", 240, kMissionColumnX - 160.0f,
                                    kMissionListTop + 40.0f));
    return d;
}

// Lists want the roots of their rows and of their area anchored at the top-left corner.
layoutfile::LayoutDescription missionRow() {
    layoutfile::LayoutDescription d;
    d.panes.push_back({"Root_missionmenu_SL", 0, false, kMissionRowWidth, kMissionRowHeight, 0});
    // Each of the row's two sets from the row's top-left corner: the icons, the title, the client
    // and the points in one line, the new stamp over the icons' left end.
    constexpr float kMiddle = -float(kMissionRowHeight) / 2.0f;
    // The cursor's bar under the row's texts, across the whole row.
    d.panes.push_back({"Pic_msn_cursor", 1, false, kMissionRowWidth, kMissionRowHeight - 6, 0x11, 1, {},
                       float(kMissionRowWidth) / 2.0f, kMiddle, "dialog_sel_frame"});
    for (int c = 0; c < 2; ++c) {
        for (const char* format : {"Txt_msn_cntr_name%d", "Txt_msn_title%d", "Num_msn_pt%d"})
            d.panes.push_back(demoPane(topMenuName(format, c), 2));
        d.panes.push_back({topMenuName("msn_stmp_new%d", c), 1, false});
        placeDemoPane(d, topMenuName("msn_stmp_new%d", c), 40, 20, 20.0f, -12.0f, "msn_stamp_new");
        for (int k = 0; k < 3; ++k) {
            char name[32];
            std::snprintf(name, sizeof name, "Tex_msn_icn%d_%02d", c, k);
            d.panes.push_back({name, 1, false});
            placeDemoPane(d, name, 24, 24, 18.0f + 28.0f * float(k), kMiddle);
        }
        placeDemoPane(d, topMenuName("Txt_msn_title%d", c), 280, kDemoTextBoxHeight, 240.0f, kMiddle);
        placeDemoPane(d, topMenuName("Txt_msn_cntr_name%d", c), 100, kDemoTextBoxHeight, 435.0f, kMiddle);
        placeDemoPane(d, topMenuName("Num_msn_pt%d", c), 60, kDemoTextBoxHeight, 525.0f, kMiddle);
        setAlignment(d, topMenuName("Txt_msn_title%d", c), kTextLeft);
        setAlignment(d, topMenuName("Txt_msn_cntr_name%d", c), kTextLeft);
        setAlignment(d, topMenuName("Num_msn_pt%d", c), kTextRight);
    }
    for (const char* name : {"Tag_missionmenu_slot_in", "Tag_missionmenu_slot_out"})
        d.animationTags.push_back({name, 0, kMissionFrames, {}});
    addCursorLook(d, {"Pic_msn_cursor"}, {"Tag_cursor_in", "Tag_cursor_out", "Tag_cursor_loop"}, kMissionFrames,
                  kMissionLoopFrames);
    return d;
}

layoutfile::LayoutDescription missionListArea() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_missionmenu_VL", 0, false, kMissionRowWidth, int16_t(kMissionVisibleRows * kMissionRowHeight), 0}};
    d.panes[0].x = kMissionListLeft;
    d.panes[0].y = kMissionListTop;
    return d;
}

std::vector<std::string> missionSheet() {
    std::vector<std::string> pictures;
    for (int bit = 0; bit < 4; ++bit) {
        pictures.push_back(topMenuName("msn_icn_%02d", bit));
        pictures.push_back(topMenuName("msn_lbl_%02d", bit));
    }
    // The clients' portraits the "mission_chara_icon" list names.
    for (int n = 0; n < 16; ++n)
        pictures.push_back(topMenuName("tex_msn_chara_icon_%02d", n));
    return pictures;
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
        {"02x_statusmenu", statusMenu()},
        {"09x_missionmenu", missionPanel("Root_missionmenu")},
        {"09x_missionmenu_field", missionPanel("Root_missionmenu_field")},
        {"09x_missionmenu_SL", missionRow()},
        {"09x_missionmenu_VL", missionListArea()},
    };
    return layouts;
}

void writeMainMenuLayouts(DemoDataSet& set) {
    writeScreenLayouts(set, mainMenuLayoutDescriptions(),
                       {{"04x_mainmenu_top", topMenuSheet()},
                        {"02x_statusmenu", statusMenuSheet()},
                        {"09x_missionmenu", missionSheet()}});
}

} // namespace demodata
