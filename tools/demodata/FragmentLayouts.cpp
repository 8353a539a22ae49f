// The fragment screen's layouts in every language's layout folder, with the panes, animation tags
// and pictures its windows look up: the shared screen "13_fragment" (skill panel, slot and effect
// rows, the two fragment details, the list arrows and the tab anchors, the fragment kind, skill
// type and equip pictures, the skill icons and the support members' pictures), and the rows and
// list areas of the skill list ("13_fragment_SL_00" in seven rows of "13_fragment_VL_00"), the slot
// list ("_SL_01", three rows) and the fragment list ("_SL_02", five rows). The tab bar shares
// "99_cmn_listchange" with the other screens. Also the fragments of the menu's demo save: a few
// owned, new ones, one of them attached to a skill of the second member. Tests open the screen
// over the same descriptions.
#include <cstdio>
#include <string>
#include <vector>

#include "DemoTables.h"
#include "save/sections/UserDataFragment.h"

namespace demodata {

namespace {

constexpr uint16_t kFragmentFrames = 8;
constexpr uint16_t kFragmentLoopFrames = 40;
constexpr int16_t kFragmentRowWidth = 420;
constexpr int16_t kFragmentRowHeight = 48;
// The layout lists' picture counts (skill icons, support members' pictures).
constexpr int32_t kSkillIcons = 16;
constexpr int32_t kSupportPictures = 12;
// The skill row's name box and the side of one of its five slot sockets.
constexpr int16_t kSkillNameWidth = 190;
constexpr int16_t kSkillSocket = 32;

std::string fragmentName(const char* format, int32_t n) {
    char name[48];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

std::string fragmentName(const char* format, int32_t n, const char* suffix) {
    char name[48];
    std::snprintf(name, sizeof name, format, n, suffix);
    return name;
}

// Text panes by "Txt_" or "Num_", pictures by "Tex_" (and the third detail's owner picture); the
// rest are null panes.
uint8_t fragmentPaneKind(const std::string& pane) {
    if (pane.rfind("Txt_", 0) == 0 || pane.rfind("Num_", 0) == 0)
        return 2;
    return pane.rfind("Tex_", 0) == 0 || pane.rfind("dammy_", 0) == 0 ? 1 : 0;
}

void addPanes(layoutfile::LayoutDescription& d, const std::vector<std::string>& panes) {
    for (const std::string& pane : panes)
        d.panes.push_back(demoPane(pane, fragmentPaneKind(pane)));
}

void addAnimations(layoutfile::LayoutDescription& d, const std::vector<std::string>& names, uint16_t frames) {
    for (const std::string& name : names)
        d.animationTags.push_back({name, 0, frames, {}});
}

std::vector<std::string> kindPictures(bool shadows) {
    std::vector<std::string> names;
    for (int32_t kind = 0; kind < 3; ++kind) {
        names.push_back(fragmentName("fragment_%02d", kind));
        if (shadows)
            names.push_back(fragmentName("fragment_%02d_s", kind));
    }
    return names;
}

std::vector<std::string> listPictures(const char* prefix, int32_t count) {
    std::vector<std::string> names;
    for (int32_t n = 0; n < count; ++n)
        names.push_back(fragmentName((std::string(prefix) + "%02d").c_str(), n));
    return names;
}

void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// The chosen skill's panel on the left of the skill list (which starts at the screen's middle):
// its name on the bar of its type's colour with its icon before it and its type after it, its
// explanation below, the count of fragments set over the count of slots, and the slots' rows
// with each fragment's kind and name.
void placeSkillPanel(layoutfile::LayoutDescription& d) {
    constexpr float kMiddle = -470.0f, kTop = 300.0f;
    constexpr int16_t kWidth = 720;
    placeDemoPane(d, "Tex_skillname_base", kWidth, 56, kMiddle, kTop);
    placeDemoPane(d, "Tex_skill_icon_00", 48, 48, kMiddle - 320.0f, kTop);
    placeDemoPane(d, "Txt_skill_name_00", 400, kDemoTextBoxHeight, kMiddle - 60.0f, kTop);
    placeDemoPane(d, "Txt_skill_type_00", 160, kDemoTextBoxHeight, kMiddle + 260.0f, kTop);
    placeDemoPane(d, "Txt_skill_exp_00", kWidth, kDemoTextBoxHeight, kMiddle, kTop - 70.0f);
    placeDemoPane(d, "Num_slot_equiped", 80, kDemoTextBoxHeight, kMiddle - 60.0f, kTop - 140.0f);
    placeDemoPane(d, "Num_slot_max", 80, kDemoTextBoxHeight, kMiddle + 60.0f, kTop - 140.0f);
    // The member's tabs above the skill's bar, and the owned fragments' kind tabs above their list
    // on the right.
    placeDemoPane(d, "Pos_listchange_0", 0, 0, kMiddle, kTop + 100.0f);
    placeDemoPane(d, "Pos_listchange_1", 0, 0, 610.0f, kTop - 20.0f);
    // The slots' rows: the kind and the fragment's name, and at the row's right end the name of
    // the fragment's effect (the second menu's effect rows, which stand in the same rows).
    for (int32_t row = 0; row < 5; ++row) {
        const float y = kTop - 220.0f - 56.0f * float(row);
        placeDemoPane(d, fragmentName("slot_%02d", row), kWidth, 48, kMiddle, y);
        placeDemoPane(d, fragmentName("Tex_col_frg_type_%02d", row), 40, 40, -300.0f, 0.0f);
        placeDemoPane(d, fragmentName("Txt_frg_name_%02d", row), 300, kDemoTextBoxHeight, -100.0f, 0.0f);
        placeDemoPane(d, fragmentName("additive_effect_%02d", row), 0, 0, kMiddle + 220.0f, y);
        placeDemoPane(d, fragmentName("Txt_add_eff_%02d", row), 260, kDemoTextBoxHeight, 0.0f, 0.0f);
    }
    // The count of fragments set and the count of slots read as "set / slots".
    d.panes.push_back(demoLabel("Txt_slot_count_slash", u"/", 40, kMiddle, kTop - 140.0f, 0x11));
}

// The two fragment details, each on a panel of its own below the list it follows, so that both
// can show at once: the slot's fragment (second menu) under the skill panel on the left, the list's
// fragment (third menu) under the slot and fragment lists on the right. On each panel the owner's
// picture stands at the left, the effect's name at the top, its explanation in two lines below it
// and the owner's name at the bottom; the third detail's equip mark below the picture. The texts and
// pictures hang under the panes the details hide for an empty slot or list, so they go with them.
struct FragmentDetailPlace {
    const char* panel;
    const char* texts;
    const char* pictures;
    const char* name;
    const char* explanation;
    const char* owner;
    const char* ownerPicture;
    float x, y;
};
constexpr int16_t kDetailWidth = 500, kDetailHeight = 280;
constexpr FragmentDetailPlace kFragmentDetails[] = {
    {"frag_det_base_00", "fragment_detail_text", "fragment_detail_pic_00", "Txt_add_eff_05", "Txt_add_eff_exp_00",
     "Txt_frag_owner_name_00", "Tex_frag_owner_pic_00", -470.0f, -320.0f},
    {"fragment_detail_01", "fragment_detail_01", "fragment_detail_pic_01", "Txt_add_eff_06", "Txt_add_eff_exp_01",
     "Txt_frag_owner_name_01", "dammy_fragment_pic_01", 690.0f, -320.0f},
};

void placeFragmentDetails(layoutfile::LayoutDescription& d) {
    for (const FragmentDetailPlace& place : kFragmentDetails) {
        for (layoutfile::LayoutPaneDescription& pane : d.panes)
            if (pane.name == place.panel)
                pane.kind = 1;
        placeDemoPane(d, place.panel, kDetailWidth, kDetailHeight, place.x, place.y, "dialog_window");
        if (std::string(place.texts) != place.panel)
            placeDemoPane(d, place.texts, 0, 0, place.x, place.y);
        placeDemoPane(d, place.pictures, 0, 0, place.x, place.y);
        placeDemoPane(d, place.ownerPicture, 96, 96, -180.0f, 40.0f);
        placeDemoPane(d, place.name, 360, kDemoTextBoxHeight, 64.0f, 100.0f);
        placeDemoPane(d, place.explanation, 360, 2 * kDemoTextBoxHeight, 64.0f, 10.0f);
        placeDemoPane(d, place.owner, 360, kDemoTextBoxHeight, 64.0f, -100.0f);
        for (const char* text : {place.name, place.explanation, place.owner})
            d.parents.push_back({text, place.texts});
        d.parents.push_back({place.ownerPicture, place.pictures});
    }
    placeDemoPane(d, "Tex_equip_icon_00", 48, 48, -180.0f, -90.0f);
    d.parents.push_back({"Tex_equip_icon_00", "fragment_detail_01"});
}

layoutfile::LayoutDescription fragmentScreen() {
    layoutfile::LayoutDescription d;
    // The skill's bar comes before the texts it carries, which draw over it.
    // The second and the third menu's own content stands under a group each that their in and out
    // animations show and hide, so a menu not open leaves nothing on the screen.
    addPanes(d, {"Root_fragment", "base_eff_01", "Null_fragment_2nd", "Null_fragment_3rd", "Pos_listchange_0",
                 "Pos_listchange_1", "Tex_skillname_base", "Txt_skill_name_00", "Txt_skill_type_00",
                 "Txt_skill_exp_00", "Tex_skill_icon_00", "Num_slot_equiped", "Num_slot_max"});
    for (int32_t row = 0; row < 5; ++row) {
        // A row's panes hang under the row, so hiding the row hides them.
        const std::string slot = fragmentName("slot_%02d", row);
        const std::string effect = fragmentName("additive_effect_%02d", row);
        addPanes(d, {slot, fragmentName("Txt_frg_name_%02d", row), fragmentName("Tex_col_frg_type_%02d", row), effect,
                     fragmentName("Txt_add_eff_%02d", row)});
        d.parents.push_back({fragmentName("Txt_frg_name_%02d", row), slot});
        d.parents.push_back({fragmentName("Tex_col_frg_type_%02d", row), slot});
        d.parents.push_back({fragmentName("Txt_add_eff_%02d", row), effect});
        d.parents.push_back({effect, "Null_fragment_2nd"});
    }
    addPanes(d, {"frag_det_base_00", "fragment_detail_text", "Txt_add_eff_05", "Txt_add_eff_exp_00",
                 "fragment_detail_pic_00", "Txt_frag_owner_name_00", "Tex_frag_owner_pic_00", "fragment_detail_01",
                 "Txt_add_eff_06", "Txt_add_eff_exp_01", "Tex_equip_icon_00", "fragment_detail_pic_01",
                 "Txt_frag_owner_name_01", "dammy_fragment_pic_01", "scroll_arrow_u_00", "scroll_arrow_d_00",
                 "ctrl_arrow_00", "scroll_arrow_u", "scroll_arrow_d", "ctrl_arrow"});
    placeSkillPanel(d);
    placeFragmentDetails(d);
    addAnimations(d,
                  {"Tag_fragment_1st_in", "Tag_fragment_1st_out", "Tag_fragment_2nd_in", "Tag_fragment_2nd_out",
                   "Tag_fragment_3rd_in", "Tag_fragment_3rd_out", "Tag_scroll_arrow_up_00", "Tag_scroll_arrow_down_00",
                   "Tag_scroll_arrow_up", "Tag_scroll_arrow_down"},
                  kFragmentFrames);
    for (const char* pane : {"frag_det_base_00", "fragment_detail_text", "fragment_detail_pic_00"})
        d.parents.push_back({pane, "Null_fragment_2nd"});
    for (const char* pane : {"fragment_detail_01", "fragment_detail_pic_01"})
        d.parents.push_back({pane, "Null_fragment_3rd"});
    showPaneWith(d, "Null_fragment_2nd", "Tag_fragment_2nd_in", kFragmentFrames, "Tag_fragment_2nd_out");
    showPaneWith(d, "Null_fragment_3rd", "Tag_fragment_3rd_in", kFragmentFrames, "Tag_fragment_3rd_out");
    d.textures = kindPictures(false);
    append(d.textures, listPictures("colorbase_skill_", 4));
    append(d.textures, listPictures("equip_icon_", 7));
    append(d.textures, listPictures("tex_cmn_skl_icon_", kSkillIcons));
    append(d.textures, listPictures("tex_frag_owner_", kSupportPictures));
    return d;
}

// Lists want the roots of their rows and areas anchored at the top-left corner.
// A list area of a number of rows, its top-left corner at (x, y) from the screen's middle.
layoutfile::LayoutDescription listArea(const char* root, int32_t rows, float x, float y) {
    layoutfile::LayoutDescription d;
    d.panes = {{root, 0, false, kFragmentRowWidth, int16_t(rows * kFragmentRowHeight), 0}};
    d.panes[0].x = x;
    d.panes[0].y = y;
    return d;
}

// The animations that bring a list's rows in and take them out again: the open one (and the
// reopen one, where the list has it) shows the row's content, the close one hides it, so a list
// whose level the player has left leaves nothing on the screen.
struct RowShowTags {
    std::string open;
    std::string close;
    std::string reopen = {};
};

// A row hangs from its top-left corner; its panes hang under it, so that they move with the row
// slot the list view puts it in and stay inside the list area's mask: texts in the row's middle,
// pictures as small squares at its left end. The cursor's bar lies under the row's panes, across
// the whole row, driven by the row's cursor animations. Bar and panes stand in the row's content
// group (the row's root stays the list's to show or hide by the row count), which the row's open
// and close animations show and hide.
layoutfile::LayoutDescription listRow(const char* root, const std::vector<std::string>& panes,
                                      const std::vector<std::string>& animations, const CursorTags& cursor,
                                      const RowShowTags& shows) {
    layoutfile::LayoutDescription d;
    d.panes.push_back({root, 0, false, kFragmentRowWidth, kFragmentRowHeight, 0});
    const std::string content = std::string("Null_") + root + "_content";
    d.panes.push_back({content, 0, false, kFragmentRowWidth, kFragmentRowHeight, 0});
    d.parents.push_back({content, root});
    const std::string bar = std::string("Pic_") + root + "_cursor";
    d.panes.push_back({bar, 1, false, kFragmentRowWidth, kFragmentRowHeight - 4, 0x11, 1, {},
                       float(kFragmentRowWidth) * 0.5f, -float(kFragmentRowHeight) * 0.5f, "dialog_sel_frame"});
    d.parents.push_back({bar, content});
    addPanes(d, panes);
    constexpr int16_t kPicture = kFragmentRowHeight - 8;
    for (const std::string& pane : panes) {
        d.parents.push_back({pane, content});
        if (fragmentPaneKind(pane) == 2)
            placeDemoPane(d, pane, kFragmentRowWidth - 2 * kFragmentRowHeight, kDemoTextBoxHeight,
                          float(kFragmentRowWidth) * 0.5f, -float(kFragmentRowHeight) * 0.5f);
        else if (fragmentPaneKind(pane) == 1)
            placeDemoPane(d, pane, kPicture, kPicture, float(kFragmentRowHeight) * 0.5f,
                          -float(kFragmentRowHeight) * 0.5f);
    }
    addAnimations(d, animations, kFragmentFrames);
    addCursorLook(d, {bar}, cursor, kFragmentFrames, kFragmentLoopFrames);
    showPaneWith(d, content, shows.open, kFragmentFrames, shows.close);
    if (!shows.reopen.empty())
        for (layoutfile::LayoutAnimationDescription& tag : d.animationTags)
            if (tag.name == shows.reopen) {
                tag.startFrame = 0;
                tag.endFrame = kFragmentFrames;
                tag.panes.push_back(content);
            }
    return d;
}

layoutfile::LayoutDescription skillRow() {
    std::vector<std::string> panes = {"ctrl_parts1", "Tex_fragment_set_00", "Tex_fragment_set_01", "Txt_skill_name_00",
                                      "Txt_skill_name_01", "Swt_check_on", "Swt_check_off", "Tex_skill_icon_00"};
    for (int32_t i = 0; i < 5; ++i) {
        panes.push_back(fragmentName("Tex_fragment_%02d", i));
        panes.push_back(fragmentName("Tex_fragment_s_%02d", i));
    }
    layoutfile::LayoutDescription d =
        listRow("Root_fragment_SL_00", panes, {"Tag_skill_slot_in_00", "Tag_skill_slot_out", "Tag_skill_slot_in"},
                {"Tag_skill_cursor_in", "Tag_skill_cursor_out", "Tag_skill_cursor_loop", "Tag_skill_cursor_enter"},
                {"Tag_skill_slot_in_00", "Tag_skill_slot_out", "Tag_skill_slot_in"});
    // The skill's icon and name on the left; at the right end its slots, a strip of as many sockets
    // as the skill has slots, with the kind of each set fragment in its socket.
    for (const char* name : {"Txt_skill_name_00", "Txt_skill_name_01"})
        placeDemoPane(d, name, kSkillNameWidth, kDemoTextBoxHeight, 48.0f + float(kSkillNameWidth) * 0.5f,
                      -float(kFragmentRowHeight) * 0.5f);
    const float firstSocket = float(kFragmentRowWidth - 5 * kSkillSocket) + float(kSkillSocket) * 0.5f - 8.0f;
    for (const char* strip : {"Tex_fragment_set_00", "Tex_fragment_set_01"})
        placeDemoPane(d, strip, 5 * kSkillSocket, kSkillSocket, firstSocket + 2.0f * float(kSkillSocket),
                      -float(kFragmentRowHeight) * 0.5f);
    for (int32_t i = 0; i < 5; ++i)
        for (const char* format : {"Tex_fragment_%02d", "Tex_fragment_s_%02d"})
            placeDemoPane(d, fragmentName(format, i), kSkillSocket - 4, kSkillSocket - 4,
                          firstSocket + float(i * kSkillSocket), -float(kFragmentRowHeight) * 0.5f);
    d.textures = kindPictures(true);
    for (int32_t n = 0; n < 5; ++n) {
        d.textures.push_back(fragmentName("fragment_set_%02d", n));
        d.textures.push_back(fragmentName("fragment_set_%02d_s", n));
    }
    append(d.textures, listPictures("tex_cmn_skl_icon_", kSkillIcons));
    return d;
}

layoutfile::LayoutDescription slotRow() {
    layoutfile::LayoutDescription d =
        listRow("Root_fragment_SL_01", {"Null_frag_01", "Tex_fragment_00", "Tex_fragment_00_s", "Txt_fragment_name"},
                {"Tag_fragment_slot_in_00", "Tag_fragment_slot_out", "Tag_fragment_slot_in"},
                {"Tag_fragment_cursor_in", "Tag_fragment_cursor_out", "Tag_fragment_cursor_loop",
                 "Tag_fragment_cursor_enter"},
                {"Tag_fragment_slot_in_00", "Tag_fragment_slot_out", "Tag_fragment_slot_in"});
    d.textures = kindPictures(true);
    return d;
}

layoutfile::LayoutDescription fragmentRow() {
    std::vector<std::string> panes = {"Tex_fragment_00", "Tex_fragment_00_s", "Txt_fragment_name1"};
    for (const char* suffix : {"", "_s"}) {
        panes.push_back(std::string("Swt_fragment_new") + suffix);
        panes.push_back(std::string("Swt_caution_icon") + suffix + "_00");
        panes.push_back(std::string("Swt_caution_icon") + suffix + "_01");
        for (int32_t chara = 0; chara < 3; ++chara)
            panes.push_back(fragmentName("Swt_equip_icon_01_%02d%s", chara, suffix));
    }
    layoutfile::LayoutDescription d =
        listRow("Root_fragment_SL_02", panes,
                {"Tag_fragment_slot2_in", "Tag_fragment_slot2_out", "Tag_fragment_slot2_enter_eff"},
                {"Tag_fragment_cursor2_in", "Tag_fragment_cursor2_out", "Tag_fragment_cursor2_loop",
                 "Tag_fragment_slot2_enter"},
                {"Tag_fragment_slot2_in", "Tag_fragment_slot2_out"});
    d.textures = kindPictures(true);
    return d;
}

// The demo save's fragments: owned ones of every kind (new, as obtained), one set into the first
// skill of the second member (character 1, skill 8).
struct DemoFragment {
    int32_t fragment;
    int32_t owner;
    int32_t skill;
    int32_t slot;
};
constexpr DemoFragment kDemoFragments[] = {{0, -1, -1, -1}, {1, -1, -1, -1}, {2, 1, 8, 0}, {4, -1, -1, -1},
                                           {5, -1, -1, -1}, {9, -1, -1, -1}, {12, -1, -1, -1}};

} // namespace

const std::vector<std::pair<std::string, layoutfile::LayoutDescription>>& fragmentLayoutDescriptions() {
    static const std::vector<std::pair<std::string, layoutfile::LayoutDescription>> layouts = {
        {"13_fragment", fragmentScreen()},
        {"13_fragment_SL_00", skillRow()},
        {"13_fragment_VL_00", listArea("Root_fragment_VL_00", 7, 0.0f, 0.0f)},
        {"13_fragment_SL_01", slotRow()},
        {"13_fragment_VL_01", listArea("Root_fragment_VL_01", 3, 440.0f, 0.0f)},
        {"13_fragment_SL_02", fragmentRow()},
        {"13_fragment_VL_02", listArea("Root_fragment_VL_02", 5, 440.0f, 240.0f)},
    };
    return layouts;
}

void writeFragmentLayouts(DemoDataSet& set) { writeScreenLayouts(set, fragmentLayoutDescriptions(), {}); }

void setDemoSaveFragments() {
    for (const DemoFragment& demo : kDemoFragments) {
        // The demo fragment table gives fragment n the base n.
        UserDataFragment::setEffect(demo.fragment, demo.fragment);
        UserDataFragment::owned().set(size_t(demo.fragment));
        UserDataFragment::newMarks().set(size_t(demo.fragment));
        UserDataFragment::setPlacement1(demo.fragment, demo.owner);
        UserDataFragment::setPlacement2(demo.fragment, demo.skill);
        UserDataFragment::setPlacement3(demo.fragment, demo.slot);
    }
}

} // namespace demodata
