// The support equipment screen's layouts in every language's layout folder, with the panes and
// animation tags the screen looks up (the status background, the formation panel, the member list
// area and row, the party tabs and the skill slot), and the "External/" sheets whose pictures the
// screen puts on its panes: the formation's numbers, team labels and member pictures, and the
// support members' icons. Tests open the screen over the same descriptions.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "DemoArt.h"
#include "DemoTables.h"
#include "SpriteSheetWriter.h"

namespace demodata {

namespace {

constexpr const char* kSupportLayoutArchive = "PACK00_01.PAK";
constexpr const char* kSupportLayoutFolders[kLanguageCount] = {"Res_EN/", "Res_CH/", "Res_JP/"};
constexpr uint16_t kSupportAnimationFrames = 10;
constexpr int16_t kSupportRowWidth = 300;
constexpr int16_t kSupportRowHeight = 64;
constexpr int32_t kSupportVisibleRows = 6;

std::string supportName(const char* format, int32_t n) {
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

// Text panes by their "Txt_" or "Num_" prefix, picture panes by "Tex_"; the rest are null panes.
uint8_t supportPaneKind(const std::string& pane) {
    if (pane.rfind("Txt_", 0) == 0 || pane.rfind("Num_", 0) == 0)
        return 2;
    return pane.rfind("Tex_", 0) == 0 ? 1 : 0;
}

layoutfile::LayoutDescription supportPanes(const std::vector<std::string>& names,
                                           const std::vector<std::string>& animations) {
    layoutfile::LayoutDescription d;
    for (const std::string& name : names)
        d.panes.push_back(demoPane(name, supportPaneKind(name)));
    for (const std::string& animation : animations)
        d.animationTags.push_back({animation, 0, kSupportAnimationFrames, {}});
    return d;
}

layoutfile::LayoutDescription statusBackground() {
    std::vector<std::string> animations = {"Tag_status_1st_in",        "Tag_status_1st_out",
                                           "Tag_status_bg_1st_to_2nd", "Tag_status_bg_2nd_to_3rd",
                                           "Tag_status_bg_3rd_to_4th", "Tag_status_bg_2nd_to_1st",
                                           "Tag_status_bg_3rd_to_2nd", "Tag_status_bg_4th_to_3rd"};
    for (const char* set : {"1st", "2nd"})
        for (const char* phase : {"l_out", "l_in", "r_out", "r_in"})
            animations.push_back(std::string("Tag_") + set + "_pc_" + phase);
    layoutfile::LayoutDescription d =
        supportPanes({"Root_status_bg", "Null_stt_chara", "ctrl_chara_00", "ctrl_chara_01", "ctrl_chara_02"}, animations);
    // The shown member's picture on the page's left, free of its figures: a portrait with the
    // member's name capsule under it, one per party number.
    for (int32_t n = 0; n < 3; ++n) {
        const std::string character = supportName("ctrl_chara_%02d", n);
        placeDemoPane(d, character, 0, 0, -640.0f, 40.0f);
        hangPane(d, character, "Null_stt_chara");
        const std::string picture = supportName("Tex_stt_chara_pic_%02d", n);
        const std::string name = supportName("Tex_stt_chara_name_%02d", n);
        d.panes.push_back({picture, 1, false, 300, 300, 0x11, 1, {}, 0.0f, 70.0f});
        d.panes.back().texture = supportName("stt_chara_pic_%02d", n);
        d.panes.push_back({name, 1, false, 320, 64, 0x11, 1, {}, 0.0f, -140.0f});
        d.panes.back().texture = supportName("29_grw_chr_name_pc%02d", n);
        hangPane(d, picture, character);
        hangPane(d, name, character);
    }
    // The pictures belong to the status page's own stage: they come in with the background, leave
    // when a screen under the page steps the background in (which brings its own member plate),
    // come back when it steps out, and leave with the background. Each animation takes a frame
    // range of its own on the pictures' visibility curve.
    constexpr uint16_t f = kSupportAnimationFrames;
    const std::pair<const char*, uint16_t> ranges[] = {{"Tag_status_1st_in", 0},
                                                       {"Tag_status_bg_1st_to_2nd", uint16_t(2 * f)},
                                                       {"Tag_status_bg_2nd_to_1st", uint16_t(4 * f)},
                                                       {"Tag_status_1st_out", uint16_t(6 * f)}};
    for (const auto& [tag, start] : ranges)
        for (layoutfile::LayoutAnimationDescription& animation : d.animationTags)
            if (animation.name == tag) {
                animation.startFrame = start;
                animation.endFrame = uint16_t(start + f);
                animation.panes.push_back("Null_stt_chara");
            }
    for (layoutfile::LayoutPaneDescription& pane : d.panes)
        if (pane.name == "Null_stt_chara")
            pane.hidden = true;
    using layoutfile::kKeyConstant;
    d.curves.push_back({"Null_stt_chara",
                        layoutfile::kCurveVisibility,
                        0,
                        {{0.0f, 0.0f, kKeyConstant},
                         {1.0f, 1.0f, kKeyConstant},
                         {3.0f * float(f) - 0.5f, 0.0f, kKeyConstant},
                         {5.0f * float(f) - 0.5f, 1.0f, kKeyConstant},
                         {7.0f * float(f) - 0.5f, 0.0f, kKeyConstant}}});
    return d;
}

// The formation panel in layout units from the screen's middle, y up, on the left half: the team
// label and the member count ("n / 4") at its top, the four slots of the team under them (a bar
// with the member's icon and name, shown only while the slot holds a member), and under those the
// member under the list's cursor: picture, name picture, the two values with their captions and
// the support skill's text. The tab anchor stands above the member list on the right.
constexpr float kFormationX = -400.0f;
constexpr float kFormationSlotTop = 230.0f;
constexpr float kFormationSlotStep = 110.0f;

void placeFormation(layoutfile::LayoutDescription& d) {
    d.panes.insert(d.panes.begin() + 1, {"Tex_frm_panel", 1, false, 1000, 900, 0x11, 1, {}, kFormationX, -20.0f,
                                         "dialog_window"});
    // The label the screen opens with is the first team's; a team switch sets the next.
    placeDemoPane(d, "Tex_frm_txt_team", 240, 48, -720.0f, 350.0f, "frm_txt_team_00");
    placeDemoPane(d, "Tex_grw_pt_num_00", 40, 48, -170.0f, 350.0f);
    placeDemoPane(d, "Tex_pt_num_0", 40, 48, -70.0f, 350.0f);
    d.panes.push_back(demoLabel("Txt_frm_count_slash", u"/", 40, -120.0f, 350.0f, 0x11));
    for (int32_t j = 0; j < 4; ++j) {
        const std::string base = supportName("frm_sub_base1_%02d", j);
        for (layoutfile::LayoutPaneDescription& pane : d.panes)
            if (pane.name == base)
                pane.kind = 1;
        placeDemoPane(d, base, 900, 96, kFormationX, kFormationSlotTop - kFormationSlotStep * float(j),
                      "dialog_sel_frame");
        // The slot's icon and name hang under its bar, so an empty slot shows nothing.
        placeDemoPane(d, supportName("Tex_btl_inf_thmb_%02d", j), 72, 72, -380.0f, 0.0f);
        placeDemoPane(d, supportName("Txt_sup_name_%02d", j), 480, 40, -60.0f, 0.0f);
        hangPane(d, supportName("Tex_btl_inf_thmb_%02d", j), base);
        hangPane(d, supportName("Txt_sup_name_%02d", j), base);
        // The slot's in animation shows its bar, its out animation (a member leaving) hides it.
        showPaneWith(d, base, supportName("Tag_sub_slot_%02d_in", j), kSupportAnimationFrames,
                     supportName("Tag_sub_slot_%02d_out", j));
    }
    placeDemoPane(d, "Tex_frm_pic", 160, 160, -760.0f, -300.0f);
    placeDemoPane(d, "Tex_frm_name", 320, 64, -500.0f, -230.0f);
    d.panes.push_back(demoLabel("Txt_frm_caption_hp", u"HP", 160, -560.0f, -300.0f));
    d.panes.push_back(demoLabel("Txt_frm_caption_charge", u"Charge", 160, -560.0f, -350.0f));
    placeDemoPane(d, "Num_frm_stt_hp", 128, 40, -360.0f, -300.0f);
    placeDemoPane(d, "Num_frm_stt_mp", 128, 40, -360.0f, -350.0f);
    placeDemoPane(d, "Txt_frm_skill_exp", 900, 40, kFormationX, -420.0f);
    placeDemoPane(d, "Pos_listchange", 0, 0, 560.0f, 420.0f);
}

layoutfile::LayoutDescription formationPanel() {
    std::vector<std::string> panes = {"Root_formation",   "Tex_pt_num_0",   "Tex_grw_pt_num_00",
                                      "Num_frm_stt_hp",   "Num_frm_stt_mp", "Tex_frm_pic",
                                      "Tex_frm_name",     "Tex_frm_type",   "Txt_frm_skill_exp",
                                      "Tex_frm_txt_team", "Pos_listchange"};
    std::vector<std::string> animations = {"Tag_formation_in", "Tag_formation_out", "Tag_txt_team_in"};
    for (int32_t j = 0; j < 4; ++j) {
        for (const char* format : {"frm_sub_base1_%02d", "Tex_btl_inf_thmb_%02d", "Txt_sup_name_%02d"})
            panes.push_back(supportName(format, j));
        animations.push_back(supportName("Tag_sub_slot_%02d_in", j));
        animations.push_back(supportName("Tag_sub_slot_%02d_out", j));
    }
    for (const char* direction : {"u", "d"})
        for (const char* phase : {"in", "loop", "out"})
            animations.push_back(std::string("Tag_arrow_") + direction + "_" + phase);
    layoutfile::LayoutDescription d = supportPanes(panes, animations);
    placeFormation(d);
    return d;
}

// The list area holds six rows, on the right half under the tab bar; lists want their roots
// anchored at the top-left corner.
constexpr int16_t kMemberRowWidth = 560;
constexpr int16_t kMemberRowHeight = 80;

layoutfile::LayoutDescription memberListArea() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_formation_area", 0, false, kMemberRowWidth, kSupportVisibleRows * kMemberRowHeight, 0, 1, {},
                280.0f, 360.0f}};
    return d;
}

// A row: its bar, the member's icon and name placed from the row's top-left corner, and the cursor's
// frame over the bar while the cursor stands on the row.
layoutfile::LayoutDescription memberRow() {
    layoutfile::LayoutDescription d;
    constexpr float kMiddleY = -float(kMemberRowHeight) / 2.0f;
    d.panes = {{"Root_formation_SL", 0, false, kMemberRowWidth, kMemberRowHeight, 0},
               {"Tex_frm_sl_bar", 1, false, kMemberRowWidth - 8, kMemberRowHeight - 8, 0x11, 1, {},
                float(kMemberRowWidth) / 2.0f, kMiddleY, "cmn_btn_base"},
               {"Tex_frm_sl_cursor", 1, false, kMemberRowWidth, kMemberRowHeight, 0x11, 1, {},
                float(kMemberRowWidth) / 2.0f, kMiddleY, "dialog_sel_frame"}};
    for (const char* suffix : {"_s", ""}) {
        d.panes.push_back({std::string("Swt_frm_new") + suffix, 0, false});
        d.panes.push_back({std::string("Swt_caution_icon") + suffix + "_00", 0, false});
        for (int32_t k = 0; k < 3; ++k)
            d.panes.push_back({supportName("Swt_equip_icon_01_%02d", k) + suffix, 0, false});
    }
    d.panes.push_back(demoLabel("Txt_sup_name", u"", 380, 330.0f, kMiddleY));
    d.panes.push_back({"Tex_frm_chr_thmb", 1, false, 56, 56, 0x11, 1, {}, 60.0f, kMiddleY});
    for (const char* name :
         {"Tag_formation_sl_in", "Tag_formation_sl_out", "Tag_formation_sl_cursor_in",
          "Tag_formation_sl_cursor_out", "Tag_formation_sl_cursor_enter", "Tag_formation_sl_cursor_loop"})
        d.animationTags.push_back({name, 0, kSupportAnimationFrames, {}});
    showPaneWith(d, "Tex_frm_sl_cursor", "Tag_formation_sl_cursor_in", kSupportAnimationFrames,
                 "Tag_formation_sl_cursor_out");
    // The bar and the icon show with the row's own in animation: the template itself, drawn where
    // the list was made, shows nothing.
    showPaneWith(d, "Tex_frm_sl_bar", "Tag_formation_sl_in", kSupportAnimationFrames, "Tag_formation_sl_out");
    showPaneWith(d, "Tex_frm_chr_thmb", "Tag_formation_sl_in", kSupportAnimationFrames, "Tag_formation_sl_out");
    return d;
}

// The growth screen's learn view takes the same layout as its row template: the skill's icon, name
// and category picture, with the four category pictures.
layoutfile::LayoutDescription skillSlotArea() {
    layoutfile::LayoutDescription d = supportPanes({"Tex_icn_skill_00", "Txt_skill_name_00", "Tex_grw_skill_00"},
                                                   {"Tag_growth_slot2_in", "Tag_growth_slot2_out"});
    // On the support screen the area stands in the formation panel, right of the member's values
    // (its top-left corner, from the screen's middle); the growth screen's list places its rows'
    // roots itself.
    d.panes.insert(d.panes.begin(),
                   {"Root_growth_area", 0, false, kSupportRowWidth, kSupportRowHeight, 0, 1, {}, -255.0f, -210.0f});
    // From the row's top-left corner: the skill's icon, its name and its stat's mark.
    placeDemoPane(d, "Tex_icn_skill_00", 40, 40, 28.0f, -32.0f);
    placeDemoPane(d, "Txt_skill_name_00", 200, 32, 160.0f, -32.0f);
    placeDemoPane(d, "Tex_grw_skill_00", 32, 32, 278.0f, -32.0f);
    for (const char* category : {"atk", "def", "spt", "tec"})
        d.textures.push_back(std::string("29_grw_skill_") + category);
    // The layout drawn as it is shows nothing: the growth screen's rows, copies of it, show their
    // pictures and name with the row's in animation, and the support screen, which takes it as the
    // frame of its one skill slot, draws the frame too.
    for (const char* pane : {"Tex_icn_skill_00", "Txt_skill_name_00", "Tex_grw_skill_00"})
        showPaneWith(d, pane, "Tag_growth_slot2_in", kSupportAnimationFrames, "Tag_growth_slot2_out");
    return d;
}

// The slot's root starts hidden: the screen shows it. From the row's top-left corner: the skill's
// icon, its name and its type's mark, as in the growth screen's rows. The slot carries the pictures
// the screen puts on it: the four type marks and the skills' icons.
constexpr int32_t kSkillIconCount = 16;

layoutfile::LayoutDescription skillSlot() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_growth_slot_00", 0, true, kSupportRowWidth, kSupportRowHeight, 0},
               {"Tex_icn_skill_00", 1, false},
               demoPane("Txt_skill_name_00", 2),
               {"Tex_grw_skill_00", 1, false}};
    placeDemoPane(d, "Tex_icn_skill_00", 40, 40, 28.0f, -32.0f);
    placeDemoPane(d, "Txt_skill_name_00", 200, kDemoTextBoxHeight, 160.0f, -32.0f);
    // One line between the icon and the type mark: a longer name ("Battle Hymn") shrinks to fit
    // rather than wrapping to a second line the box cuts off.
    for (layoutfile::LayoutPaneDescription& pane : d.panes)
        if (pane.name == "Txt_skill_name_00")
            pane.shrinksToFit = true;
    placeDemoPane(d, "Tex_grw_skill_00", 32, 32, 278.0f, -32.0f);
    for (const char* category : {"atk", "def", "spt", "tec"})
        d.textures.push_back(std::string("29_grw_skill_") + category);
    for (int32_t n = 0; n < kSkillIconCount; ++n)
        d.textures.push_back(supportName("tex_cmn_skl_icon_%02d", n));
    d.animationTags = {{"Tag_growth_slot2_form_in", 0, kSupportAnimationFrames, {}},
                       {"Tag_growth_slot2_form_out", 0, kSupportAnimationFrames, {}}};
    return d;
}

} // namespace

const std::vector<std::pair<std::string, layoutfile::LayoutDescription>>& supportEquipLayoutDescriptions() {
    static const std::vector<std::pair<std::string, layoutfile::LayoutDescription>> layouts = {
        {"02x_statusmenu_bg", statusBackground()}, {"13_formation", formationPanel()},
        {"13_formation_SL", memberListArea()},     {"13_formation_VL_00", memberRow()},
        {"99_cmn_listchange", listChangeLayout()},        {"29_growth_SL_00", skillSlotArea()},
        {"13_formation_VL_01", skillSlot()},
    };
    return layouts;
}

std::vector<std::pair<std::string, std::vector<std::string>>> supportEquipSheets() {
    std::vector<std::string> formation;
    for (int32_t n = 0; n <= 4; ++n)
        formation.push_back(supportName("grw_num_%d", n));
    for (int32_t n = 0; n < 3; ++n)
        formation.push_back(supportName("frm_txt_team_%02d", n));
    std::vector<std::string> icons;
    // Support member m's pictures are numbered m + 3.
    for (int32_t n = 3; n < 3 + 12; ++n) {
        formation.push_back(supportName("frm_pic_%02d", n));
        formation.push_back(supportName("frm_name_%02d", n));
        icons.push_back(supportName("btl_sup_icon_%02d", n));
    }
    return {{"13_formation", formation}, {"00x_battle_support", icons}};
}

void writeScreenLayouts(DemoDataSet& set, const std::vector<std::pair<std::string, layoutfile::LayoutDescription>>& layouts,
                        const std::vector<std::pair<std::string, std::vector<std::string>>>& sheets) {
    for (const auto& [name, description] : layouts) {
        std::string error;
        layoutfile::Layout layout = layoutfile::fromDescription(description);
        // The file carries its own sheet: the picture panes' placeholder, or one frame picture, and
        // the drawn pictures its panes name (each shown on the pane's stages; a window panel drawn
        // at the pane's size); the others are the window panel.
        for (size_t pane = 0; pane < description.panes.size(); ++pane) {
            const layoutfile::LayoutPaneDescription& from = description.panes[pane];
            if (from.texture.empty())
                continue;
            const std::string file = art::sizedPanelName(from.texture, from.width, from.height) + ".tga";
            auto found = std::find_if(layout.textures.begin(), layout.textures.end(),
                                      [&](const layoutfile::Texture& t) { return t.name == file; });
            if (found == layout.textures.end()) {
                layout.textures.push_back({file, 0});
                found = layout.textures.end() - 1;
            }
            for (layoutfile::Stage& stage : layout.panes[pane].stages[0])
                stage.texture = uint16_t(found - layout.textures.begin());
        }
        std::vector<std::string> own;
        for (const layoutfile::Texture& texture : layout.textures)
            own.push_back(texture.name.size() > 4 && texture.name.ends_with(".tga")
                              ? texture.name.substr(0, texture.name.size() - 4)
                              : texture.name);
        if (own.empty()) {
            own.push_back("support_frame");
            layout.textures.push_back({"support_frame.tga", 0});
        }
        layout.spriteSheet = drawnSheet(own, DrawnSheet::Panels, &error);
        layout.framework = layoutfile::FrameworkSection::AfterLayout;
        const std::vector<uint8_t> bytes =
            layout.spriteSheet.empty() ? std::vector<uint8_t>{} : layoutfile::writeLayout(layout, &error);
        if (bytes.empty()) {
            set.fail("layout " + name + ": " + error);
            return;
        }
        for (const char* language : kSupportLayoutFolders)
            set.addFile(kSupportLayoutArchive,
                        std::string("Data/x64/") + language + "Layout/" + name + ".vscl", bytes);
    }
    for (const auto& [name, textures] : sheets) {
        std::string error;
        const std::vector<uint8_t> bytes = drawnSheet(textures, DrawnSheet::Icons, &error);
        if (bytes.empty()) {
            set.fail("sprite sheet " + name + ": " + error);
            return;
        }
        for (const char* language : kSupportLayoutFolders)
            set.addFile(kSupportLayoutArchive,
                        std::string("Data/x64/") + language + "Layout/External/" + name + ".vslt", bytes);
    }
}

void writeSupportEquipLayouts(DemoDataSet& set) {
    writeScreenLayouts(set, supportEquipLayoutDescriptions(), supportEquipSheets());
}

} // namespace demodata
