// The head-up layouts of the battle and the field, and the bust-up balloon window, in every
// language's layout folder: the battle's menus, timeline, party status, reactions, support,
// result and intro ("00x_battle_..."), the field's banner, gimmick prompts and icons, feeling
// gauge, item log, mission cards, tweets and message window ("05_field..."), and the portrait balloon
// "99_cmn_dialog_c". Each holds the panes and animation tags its screen looks up, its text boxes
// sized; a name with a number pattern ("%02d") stands for the first few numbers. The reactions
// layout holds the damage display's templates, one per reaction, with the pane groups their
// copies join.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "DemoDataTables.h"
#include "DemoTables.h"

namespace demodata {

namespace {

constexpr uint16_t kHudAnimationFrames = 10;
constexpr float kFieldWindowTextScale = 0.4f;
constexpr int16_t kFieldWindowLineSpacing = 13;
// Numbered names stand for 0 to this count - 1 (party slots, targets, rows).
constexpr int32_t kHudNumbered = 4;

uint8_t hudPaneKind(const std::string& pane) {
    if (pane.rfind("Txt_", 0) == 0 || pane.rfind("Num_", 0) == 0)
        return 2;
    if (pane.rfind("Tex_", 0) == 0 || pane.rfind("Gg_", 0) == 0)
        return 1;
    return 0;
}

// "Tex_bdbf_%02d_%02d" -> Tex_bdbf_00_00 ... Tex_bdbf_03_03; a name without a pattern as it is.
void hudExpand(const std::string& name, std::vector<std::string>& out) {
    const size_t at = name.find('%');
    if (at == std::string::npos) {
        out.push_back(name);
        return;
    }
    const size_t end = name.find_first_of("ds", at);
    const std::string format = name.substr(at, end - at + 1);
    for (int32_t n = 0; n < kHudNumbered; ++n) {
        char number[16];
        std::snprintf(number, sizeof number, format.c_str(), n);
        hudExpand(name.substr(0, at) + number + name.substr(end + 1), out);
    }
}

// The first name is the root pane; names beginning "Tag_" are animations, the others panes.
layoutfile::LayoutDescription hudLayout(const std::vector<std::string>& names) {
    std::vector<std::string> expanded;
    for (const std::string& name : names)
        hudExpand(name, expanded);
    layoutfile::LayoutDescription d;
    for (const std::string& name : expanded) {
        if (name.rfind("Tag_", 0) == 0)
            d.animationTags.push_back({name, 0, kHudAnimationFrames, {}});
        else
            d.panes.push_back(demoPane(name, hudPaneKind(name)));
    }
    return d;
}

// A list area: the root pane the rows show through, anchored at its top-left corner.
layoutfile::LayoutDescription hudListArea(const std::string& root, int16_t width, int16_t height) {
    layoutfile::LayoutDescription d;
    d.panes = {{root, 0, false, width, height, 0}};
    return d;
}

// A list area placed with its top-left corner at (x, y).
layoutfile::LayoutDescription placedListArea(const std::string& root, int16_t width, int16_t height, float x,
                                             float y) {
    layoutfile::LayoutDescription d = hudListArea(root, width, height);
    d.panes[0].x = x;
    d.panes[0].y = y;
    return d;
}

// A list row: its root anchored at the top-left corner.
layoutfile::LayoutDescription hudRow(const std::vector<std::string>& names, int16_t width, int16_t height) {
    layoutfile::LayoutDescription d = hudLayout(names);
    d.panes[0] = {d.panes[0].name, 0, false, width, height, 0};
    return d;
}

// The reaction templates of the damage display, by reaction index: the number pane a template
// holds (the display writes the signed value into its copy), or the text it shows. The inflicted
// statuses announce themselves by name: 31 the timed death, 32 confusion, 33 blindness and 34
// paralysis.
struct Reaction {
    const char* numberPane;
    const char16_t* text;
};
constexpr Reaction kReactions[] = {
    {"Num_dmg_hp", nullptr},       {"Num_dmg_mp", nullptr},     {"Num_dmg_critical", nullptr}, {nullptr, u"REVIVE"},
    {nullptr, u"WEAK!"},           {nullptr, u"DELAY"},         {"Num_buff_maxhp", nullptr},   {"Num_buff_maxmp", nullptr},
    {nullptr, u"ATK UP"},          {nullptr, u"DEF UP"},        {nullptr, u"SPD UP"},          {nullptr, u"HIT UP"},
    {nullptr, u"BUFF"},            {nullptr, u"BUFF"},          {nullptr, u"BUFF"},            {nullptr, u"BUFF"},
    {nullptr, u"BUFF"},            {nullptr, u"BUFF"},          {nullptr, u"BUFF"},            {nullptr, u"BUFF"},
    {nullptr, u"BUFF"},            {nullptr, u"ATK DOWN"},      {nullptr, u"DEF DOWN"},        {nullptr, u"SPD DOWN"},
    {nullptr, u"HIT DOWN"},        {nullptr, u"DEBUFF"},        {nullptr, u"DEBUFF"},          {nullptr, u"DEBUFF"},
    {nullptr, u"DEBUFF"},          {nullptr, u"DEBUFF"},        {nullptr, u"DEBUFF"},          {nullptr, u"DOOM"},
    {nullptr, u"CONFUSE"},         {nullptr, u"BLIND"},         {nullptr, u"PARALYSIS"},       {nullptr, u"RESIST"},
    {nullptr, u"GUARD"},           {nullptr, u"MISS"},          {nullptr, u"ESCAPE"},          {nullptr, u"CURE"},
    {nullptr, u"CURE"},            {nullptr, u"HASTE"},         {nullptr, u"DOWN"},            {nullptr, u"DISPEL"},
    {nullptr, u"STATUS"},          {nullptr, u"CURE"},          {nullptr, u"ETHER UP"},        {nullptr, u"ETHER DOWN"},
};
// Sizes of the texts a template shows, in layout units.
constexpr int16_t kReactNumberWidth = 160;
constexpr int16_t kReactNumberHeight = 48;
constexpr int16_t kReactTextWidth = 192;
constexpr int16_t kReactTextHeight = 32;

// The damage display's layout: one hidden template "react_str_NN" per reaction, holding its number
// pane or its text box, the pane group "Grp_react_str_NN" the copies of the template join and the
// animation "Tag_react_str_NN" that plays on that group.
layoutfile::LayoutDescription reactLayout() {
    layoutfile::LayoutDescription d;
    d.panes.push_back({"Root_btl_react", 0, false});
    for (int32_t n = 0; n < int32_t(std::size(kReactions)); ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "react_str_%02d", n);
        const std::string templ = name;
        d.panes.push_back({templ, 0, true});
        const Reaction& reaction = kReactions[n];
        if (reaction.numberPane != nullptr) {
            d.panes.push_back({reaction.numberPane, 2, false, kReactNumberWidth, kReactNumberHeight, 0x11, 1, u"0"});
            d.parents.push_back({reaction.numberPane, templ});
        } else {
            d.panes.push_back({"Txt_" + templ, 2, false, kReactTextWidth, kReactTextHeight, 0x11, 1, reaction.text});
            d.parents.push_back({"Txt_" + templ, templ});
        }
        d.groups.push_back({"Grp_" + templ, {templ}});
        d.animationTags.push_back({"Tag_" + templ, 0, kHudAnimationFrames, {}, {"Grp_" + templ}});
    }
    return d;
}

// The caption naming the action being taken (a skill, an item, a command): in the top band of the
// screen (layout units of a 1920 x 1080 screen), above the timeline and between the ether's
// reading and the right edge, clear of the middle where the figures stand and their damage
// numbers float up, so a number never lies under the skill's name.
constexpr float kActionCaptionY = 450.0f;
layoutfile::LayoutDescription actionCaptionLayout() {
    layoutfile::LayoutDescription d =
        hudLayout({"Root_btl_actdisp", "Txt_actdisp_00", "Tag_btl_disp_in", "Tag_btl_disp_out"});
    // The text hangs under the root: moving the root moves it.
    d.panes[0].y = kActionCaptionY;
    // The battle shows the root and plays the in animation with each new caption, and two seconds
    // later the out animation, which alone takes the caption away: the in animation shows the text
    // and fades it in, the out animation fades it out and hides it at its last frame.
    showPaneWith(d, "Txt_actdisp_00", "Tag_btl_disp_in", kHudAnimationFrames, "Tag_btl_disp_out");
    constexpr float kShown = float(kHudAnimationFrames), kOutStart = 2.0f * kShown, kOutEnd = 3.0f * kShown;
    d.curves.push_back(
        {"Txt_actdisp_00", layoutfile::kCurveAlpha, 0, {{0.0f, 0.0f}, {kShown, 1.0f}, {kOutStart, 1.0f}, {kOutEnd, 0.0f}}});
    return d;
}

// The field's message window along the bottom of the screen: under its null pane the window's
// panel (the body the window sizes to its text), the name's plate with the speaker's name, the
// message and the page arrow, in layout units, y up. The null pane is the window's top-left
// corner (the point a window placed on screen is moved to), and the panel and the message grow
// from their top-left corners as the window fits them to its text. A fitted window is 60 units
// taller than its message, so the message stands 30 units below the top edge, clear of the
// name's plate (which reaches 20 units down), and has as much room below it: the system's
// windows, which show no name, carry their line in the middle.
// The page arrow's frames on the field window's timeline: its pulse, then its way out.
constexpr uint16_t kArrowLoopStart = 20, kArrowLoopEnd = 56, kArrowOffStart = 57, kArrowOffEnd = 60;
constexpr float kArrowDimAlpha = 0.3f;
layoutfile::LayoutDescription fieldWindowLayout() {
    layoutfile::LayoutDescription d;
    const std::string window = "Null_fld_window_00";
    constexpr uint8_t kTopLeft = 0x00;
    d.panes = {{"Root_field_window", 0, false},
               {window, 0, false, 0, 0, 0x11, 1, {}, -640.0f, -230.0f},
               {"fld_win_00", 1, false, 1280, 240, kTopLeft, 1, {}, 0.0f, 0.0f, "field_window"},
               {"fld_win_nmbase_00", 1, false, 320, 56, 0x11, 1, {}, 200.0f, 8.0f, "field_window_name"},
               {"Txt_win_name_00", 2, false, 300, 40, 0x11, 1, {}, 200.0f, 8.0f},
               {"Txt_win_txt_00", 2, false, 1160, 160, kTopLeft, 1, {}, 60.0f, -30.0f},
               {"fld_win_arrow_00", 1, false, 32, 32, 0x11, 1, {}, 1240.0f, -210.0f, "field_window_arrow"}};
    // The message is set in the fixed-pitch font at 0.4 (glyphs 32 units high, the size of the other
    // demo texts): a window fitted to the text gives each character 48 x 0.4 units across and each
    // line 48 x 0.4 units and a line spacing down, so the spacing makes up the glyphs' height.
    for (layoutfile::LayoutPaneDescription& pane : d.panes)
        if (pane.name == "Txt_win_txt_00") {
            pane.fontIndex = kCellFont;
            pane.textScale = kFieldWindowTextScale;
            pane.lineSpacing = kFieldWindowLineSpacing;
        }
    for (size_t pane = 2; pane < d.panes.size(); ++pane)
        d.parents.push_back({d.panes[pane].name, window});
    for (const char* tag : {"Tag_fld_win_in", "Tag_fld_win_out"})
        d.animationTags.push_back({tag, 0, kHudAnimationFrames, {}});
    // The page arrow: while a line waits for its press the loop pulses the arrow from full to dim
    // and back, and the arrow-off animation takes it away as the window closes (a window kept on
    // screen under a choice shows no page arrow there).
    const std::string arrow = "fld_win_arrow_00";
    d.animationTags.push_back({"Tag_fld_win_arrow_loop", kArrowLoopStart, kArrowLoopEnd, {arrow}});
    d.animationTags.push_back({"Tag_fld_win_arrow_off", kArrowOffStart, kArrowOffEnd, {arrow}});
    d.curves.push_back({arrow,
                        layoutfile::kCurveAlpha,
                        0,
                        {{float(kArrowLoopStart), 1.0f},
                         {float(kArrowLoopStart + kArrowLoopEnd) / 2.0f, kArrowDimAlpha},
                         {float(kArrowLoopEnd), 1.0f, layoutfile::kKeyConstant},
                         {float(kArrowOffStart), 0.0f, layoutfile::kKeyConstant}}});
    return d;
}

// The portrait balloon, whose window the event's balloons write their lines into: a panel along
// the bottom of the screen, clear of the figures in the middle and above the button help, with
// the speaker's name over its left end and the line in its middle (layout units, y up). The base
// pane is a null pane holding the panel's picture, so that hiding the base (the open without a
// base) hides the picture while the base animations keep the picture's own visibility and alpha:
// the base-in animation shows the panel and fades it in, the base-out one fades it out and hides
// it at its last frame (a balloon manager sets it there at once, so a new balloon starts closed).
// The text-in animation fades the message and the name in, the text-out animation fades them
// out and leaves them out, so a line the balloon has closed is not drawn on after it (the layout
// is drawn for as long as its balloons' mode lives, over the next screens too).
constexpr float kBalloonPanelY = -370.0f;
constexpr int16_t kBalloonPanelWidth = 1400, kBalloonPanelHeight = 180, kBalloonArrowSize = 32;
layoutfile::LayoutDescription portraitBalloonLayout() {
    layoutfile::LayoutDescription d =
        hudLayout({"Root_cmn_dialog_c", "dialog_c_base_00", "Txt_msg_00", "Txt_name_00", "Tag_cmn_dialog_c_00_base_in",
                   "Tag_cmn_dialog_c_00_base_out"});
    const std::string panel = "Pic_cmn_dialog_c_panel";
    d.panes.insert(d.panes.begin() + 2, {panel, 1, false, kBalloonPanelWidth, kBalloonPanelHeight, 0x11, 1, {}, 0.0f,
                                         0.0f, "field_window"});
    d.parents.push_back({panel, "dialog_c_base_00"});
    placeDemoPane(d, "dialog_c_base_00", 0, 0, 0.0f, kBalloonPanelY);
    placeDemoPane(d, "Txt_msg_00", kBalloonPanelWidth - 120, kDemoTextBoxHeight, 0.0f, kBalloonPanelY);
    placeDemoPane(d, "Txt_name_00", kDemoTextBoxWidth, kDemoTextBoxHeight, -kBalloonPanelWidth / 2.0f + 300.0f,
                  kBalloonPanelY + kBalloonPanelHeight / 2.0f - 36.0f);
    constexpr uint16_t kFrames = kHudAnimationFrames;
    showPaneWith(d, panel, "Tag_cmn_dialog_c_00_base_in", kFrames, "Tag_cmn_dialog_c_00_base_out");
    constexpr float kShownAt = float(kFrames), kOutStart = 2.0f * kFrames, kOutEnd = 3.0f * kFrames;
    d.curves.push_back({panel, layoutfile::kCurveAlpha, 0, {{0.0f, 0.0f}, {kShownAt, 1.0f}, {kOutStart, 1.0f}, {kOutEnd, 0.0f}}});

    // The page arrow at the panel's lower right corner, the field window's: it comes in as the
    // line's fade-in ends (when the line waits for its press) and goes out with the line, so a
    // line on the panel shows where to press. It stands beside the texts, not under the base: a
    // line opened without the panel still shows it. Invisible in the file: the frame is there
    // from the conversation's start, before any line.
    const std::string arrow = "Pic_cmn_dialog_c_arrow";
    d.panes.push_back({arrow, 1, false, kBalloonArrowSize, kBalloonArrowSize, 0x11, 1, {},
                       kBalloonPanelWidth / 2.0f - 40.0f, kBalloonPanelY - kBalloonPanelHeight / 2.0f + 30.0f,
                       "field_window_arrow"});
    d.panes.back().alpha = 0.0f;
    const std::vector<std::string> texts = {"Txt_msg_00", "Txt_name_00", arrow};
    constexpr float kIn = 0.0f, kShown = float(kHudAnimationFrames), kOut = 2.0f * kHudAnimationFrames;
    d.animationTags.push_back({"Tag_cmn_dialog_c_00_txt_in", uint16_t(kIn), uint16_t(kShown), texts});
    d.animationTags.push_back({"Tag_cmn_dialog_c_00_txt_out", uint16_t(kShown), uint16_t(kOut), texts});
    for (const std::string& text : {texts[0], texts[1]})
        d.curves.push_back({text, layoutfile::kCurveAlpha, 0, {{kIn, 0.0f}, {kShown, 1.0f}, {kOut, 0.0f}}});
    d.curves.push_back({arrow, layoutfile::kCurveAlpha, 0, {{kShown - 2.0f, 0.0f}, {kShown, 1.0f}, {kOut, 0.0f}}});
    return d;
}

// Sizes and places a pane as placeDemoPane does and hangs it under parent, so that hiding the
// parent hides it too.
void placeDemoChild(layoutfile::LayoutDescription& d, const std::string& name, const std::string& parent,
                    int16_t width, int16_t height, float x, float y, const char* texture = nullptr) {
    placeDemoPane(d, name, width, height, x, y, texture);
    d.parents.push_back({name, parent});
}

// Adds a pane hung under parent just before the pane named before, so that it draws under it.
void insertDemoChild(layoutfile::LayoutDescription& d, const std::string& before, const std::string& parent,
                     layoutfile::LayoutPaneDescription pane) {
    auto at = d.panes.begin();
    while (at != d.panes.end() && at->name != before)
        ++at;
    d.parents.push_back({pane.name, parent});
    d.panes.insert(at, std::move(pane));
}

// A text box that shows a caption of its own (a label beside a number the battle writes), hung
// under parent.
void addLabel(layoutfile::LayoutDescription& d, const std::string& name, const std::string& parent,
              const char16_t* text, int16_t width, float x, float y, uint8_t alignment = 0x11) {
    d.panes.push_back(demoLabel(name, text, width, x, y, alignment));
    d.parents.push_back({name, parent});
}

// A picture hung under parent, before the pane named before when there is one (so that it draws
// under it), at the end otherwise.
void addPicture(layoutfile::LayoutDescription& d, const std::string& name, const std::string& parent,
                const std::string& before, int16_t width, int16_t height, float x, float y, const char* texture,
                uint8_t origin = 0x11) {
    layoutfile::LayoutPaneDescription pane = {name, 1, false, width, height, origin, 1, {}, x, y, texture};
    if (before.empty()) {
        d.panes.push_back(std::move(pane));
        d.parents.push_back({name, parent});
        return;
    }
    insertDemoChild(d, before, parent, std::move(pane));
}

// Sets the anchor of a pane: a gauge anchored at its left end (0x01) keeps that end in place as
// the battle scales it to its share.
void setOrigin(layoutfile::LayoutDescription& d, const std::string& name, uint8_t origin) {
    for (layoutfile::LayoutPaneDescription& pane : d.panes)
        if (pane.name == name)
            pane.origin = origin;
}

void setTextAlignment(layoutfile::LayoutDescription& d, const std::string& name, uint8_t alignment) {
    for (layoutfile::LayoutPaneDescription& pane : d.panes)
        if (pane.name == name)
            pane.textAlignment = alignment;
}

std::string numberedPane(const char* format, int32_t n) {
    char name[40];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

// The battle's party status at the bottom right above the button help, one panel per party slot:
// "HP" with the HP over its maximum and the HP gauge under them, then "MP" likewise. Above on the
// left the ether gauge's panel: "ETHER", its reading in percent and the gauge on its track. Both
// hang under the status root, which the battle hides with the rest of its head-up display when the
// battle is decided. BtlHudEther's large and small digits stand where the reading is; every set
// of them shows the same digits, so the sets share one place.
layoutfile::LayoutDescription placeBattleBasic(layoutfile::LayoutDescription d) {
    constexpr float kRowTop = -220.0f;
    constexpr float kRowStep = 64.0f;
    constexpr int16_t kNumber = 90;
    constexpr float kTextY = 6.0f, kGaugeY = -20.0f;
    constexpr int16_t kGaugeWidth = 250, kGaugeHeight = 8;
    const std::string status = "Null_pc_status";
    for (int32_t slot = 0; slot < kHudNumbered; ++slot) {
        const float y = kRowTop - kRowStep * float(slot);
        // A row's panes hang under its root, so hiding the root of an empty slot hides its row.
        const std::string root = numberedPane("Root_stt_pc_%02d", slot);
        placeDemoChild(d, root, status, 560, 64, 640.0f, y);
        // The party shows three rows; the numbered names' fourth is never filled, so it starts hidden.
        constexpr int32_t kPartyRows = 3;
        for (layoutfile::LayoutPaneDescription& pane : d.panes)
            if (pane.name == root)
                pane.hidden = slot >= kPartyRows;
        const auto child = [&](const char* format, int16_t width, int16_t height, float x, float at,
                               const char* texture = nullptr) {
            placeDemoChild(d, numberedPane(format, slot), root, width, height, x, at, texture);
        };
        // The row's panel first, so that its numbers and gauges draw over it.
        addPicture(d, numberedPane("Pic_stt_base_%02d", slot), root, numberedPane("Gg_plyr_gg_hp_%02d", slot),
                   560, 60, 0.0f, 0.0f, "dialog_window");
        constexpr float kHpGaugeLeft = -270.0f, kMpGaugeLeft = 10.0f;
        for (const auto& [track, left] : {std::pair{"Pic_stt_hp_track_%02d", kHpGaugeLeft},
                                          std::pair{"Pic_stt_mp_track_%02d", kMpGaugeLeft}})
            addPicture(d, numberedPane(track, slot), root, numberedPane("Gg_plyr_gg_hp_%02d", slot), kGaugeWidth,
                       kGaugeHeight, left, kGaugeY, "btl_gauge_track", 0x01);
        addLabel(d, numberedPane("Txt_stt_hp_%02d", slot), root, u"HP", 60, -245.0f, kTextY);
        child("Num_hp_pc%02d", kNumber, kDemoTextBoxHeight, -168.0f, kTextY);
        addLabel(d, numberedPane("Txt_stt_hp_per_%02d", slot), root, u"/", 24, -109.0f, kTextY);
        child("Num_hp_max_pc%02d", kNumber, kDemoTextBoxHeight, -50.0f, kTextY);
        child("Gg_plyr_gg_hp_%02d", kGaugeWidth, kGaugeHeight, kHpGaugeLeft, kGaugeY, "cfg_gauge");
        addLabel(d, numberedPane("Txt_stt_mp_%02d", slot), root, u"MP", 60, 30.0f, kTextY);
        child("Num_mp_pc%02d", kNumber, kDemoTextBoxHeight, 107.0f, kTextY);
        addLabel(d, numberedPane("Txt_stt_mp_per_%02d", slot), root, u"/", 24, 166.0f, kTextY);
        child("Num_mp_max_pc%02d", kNumber, kDemoTextBoxHeight, 225.0f, kTextY);
        child("Gg_plyr_gg_mp_%02d", kGaugeWidth, kGaugeHeight, kMpGaugeLeft, kGaugeY, "cfg_gauge");
        for (const char* format : {"Num_hp_pc%02d", "Num_mp_pc%02d"})
            setTextAlignment(d, numberedPane(format, slot), 0x21);
        for (const char* format : {"Num_hp_max_pc%02d", "Num_mp_max_pc%02d"})
            setTextAlignment(d, numberedPane(format, slot), 0x01);
        for (const char* format : {"Gg_plyr_gg_hp_%02d", "Gg_plyr_gg_mp_%02d"})
            setOrigin(d, numberedPane(format, slot), 0x01);
    }
    placeDemoPane(d, "Null_reflect_gg", 320, 64, -760.0f, 440.0f);
    // The ether's panel in the top left corner.
    constexpr float kEtherX = -745.0f, kEtherY = 430.0f, kEtherTextY = 448.0f, kEtherGaugeY = 406.0f;
    constexpr float kEtherGaugeLeft = -925.0f;
    constexpr int16_t kEtherGaugeWidth = 360;
    // The reading (the number, its "%" and the gauge's fill) hangs under a group of its own, which
    // the sub-information animations show (in, frames 0 to 10) and take away (out, frames 20 to 30):
    // the battle leaves the last number and fill in place when the ether runs out and plays the out
    // animation, so without them a drained gauge went on reading its last value. The panel, its
    // caption and the empty track stay.
    const std::string reading = "Null_grd_reading";
    placeDemoChild(d, "Gg_grd_body_00", reading, kEtherGaugeWidth, 12, kEtherGaugeLeft, kEtherGaugeY, "cfg_gauge");
    setOrigin(d, "Gg_grd_body_00", 0x01);
    addPicture(d, "Pic_grd_base", status, "Gg_grd_body_00", 400, 90, kEtherX, kEtherY, "dialog_window");
    addPicture(d, "Pic_grd_track", status, "Gg_grd_body_00", kEtherGaugeWidth, 12, kEtherGaugeLeft, kEtherGaugeY,
               "btl_gauge_track", 0x01);
    insertDemoChild(d, "Gg_grd_body_00", status, {reading, 0, false});
    addLabel(d, "Txt_grd_label", status, u"ETHER", 160, -845.0f, kEtherTextY, 0x01);
    placeDemoChild(d, "Num_grd_per_00", reading, 110, kDemoTextBoxHeight, -660.0f, kEtherTextY);
    setTextAlignment(d, "Num_grd_per_00", 0x21);
    addLabel(d, "Txt_grd_percent", reading, u"%", 36, -584.0f, kEtherTextY);
    constexpr uint16_t kSubInfoFrames = 10;
    for (layoutfile::LayoutAnimationDescription& tag : d.animationTags) {
        if (tag.name == "Tag_sub_info_in")
            tag = {tag.name, 0, kSubInfoFrames, {reading}};
        else if (tag.name == "Tag_sub_info_out")
            tag = {tag.name, 2 * kSubInfoFrames, 3 * kSubInfoFrames, {reading}};
    }
    d.curves.push_back({reading, layoutfile::kCurveVisibility, 0,
                        {{0.0f, 0.0f, layoutfile::kKeyConstant},
                         {1.0f, 1.0f, layoutfile::kKeyConstant},
                         {3.0f * kSubInfoFrames - 0.5f, 0.0f, layoutfile::kKeyConstant}}});
    for (int32_t set = 0; set < kHudNumbered; ++set) {
        char name[32];
        for (int32_t digit = 0; digit < kHudNumbered; ++digit) {
            std::snprintf(name, sizeof name, "Num_ref_l_%02d_%02d", digit, set);
            placeDemoPane(d, name, 40, kDemoTextBoxHeight, -780.0f - 36.0f * float(digit), 446.0f);
            // Small digit 1 is the first decimal, 0 the second.
            std::snprintf(name, sizeof name, "Num_ref_s_%02d_%02d", digit, set);
            placeDemoPane(d, name, 32, 32, -720.0f - 26.0f * float(digit), 442.0f);
        }
    }
    return d;
}

// The turn timeline across the top, under the target list: the bar with its two ends and its middle
// (party cards come in from the left end, the others from the right, and reach the middle when their
// turn comes), the turn arrow over a card and the target marker under one, and, in the hidden
// parts, the card templates the battle copies (a card per party slot in a colour of its own with
// a head and shoulders on it, the monster's and the timed skill's cards, each with its focus frame
// and its order number), the done and down marks copied onto every card and the two "next" plates drawn behind
// the card that acts next. The templates and the marks sit at the screen's middle: a card keeps
// its marks where they sit from it, and the battle places the cards itself.
constexpr float kTimelineY = 300.0f;
constexpr float kTimelineHalfWidth = kDemoTimelineHalfWidth;
constexpr int16_t kCardSide = int16_t(kDemoTimelineCardSide);
// The order numbers count the cards in use, and the battle has 51 cards (three party cards, then
// 24 each of other characters' and timed skills'); 0 is never shown but keeps the list's numbers
// equal to its entries.
constexpr int32_t kTimelineNumbers = 52;
constexpr int32_t kTimelineEnemyIcons = 8;

layoutfile::LayoutDescription placeBattleTimeline(layoutfile::LayoutDescription d) {
    using Pane = layoutfile::LayoutPaneDescription;
    const auto add = [&](const std::string& name, const std::string& parent, uint8_t kind, int16_t width,
                         int16_t height, float x, float y, const char* texture = nullptr) {
        Pane pane = {name, kind, false, width, height, 0x11, 1, {}, x, y};
        if (texture != nullptr)
            pane.texture = texture;
        d.panes.push_back(std::move(pane));
        d.parents.push_back({name, parent});
    };
    const std::string bar = "Root_btl_timeflag_all";
    add("Pic_tml_bar", bar, 1, int16_t(2 * kTimelineHalfWidth + 80), 24, 0.0f, kTimelineY, "btl_tmflg_bar");
    add("tml_pl_1_0003", bar, 0, 0, 0, -kTimelineHalfWidth, kTimelineY);
    add("tml_pr_1_0003", bar, 0, 0, 0, kTimelineHalfWidth, kTimelineY);
    add("tml_center_b", bar, 1, 24, 56, 0.0f, kTimelineY, "btl_tmflg_centre");
    // The arrow and the target marker follow a card's place on the screen, so their parent stays at
    // the middle; their own places give how far above and below the card they stand.
    add("Obj_btl_arrow_a", bar, 1, 48, 40, 0.0f, 64.0f, "btl_tmflg_arrow");
    add("Obj_timeflag_target", bar, 1, 56, 28, 0.0f, -58.0f, "btl_tmflg_target");

    const std::string parts = "Null_timeflag_parts";
    struct Card {
        const char* root;
        const char* face;
        const char* texture;
        const char* focus;
    };
    constexpr Card kCards[] = {
        {"Null_timeflag_pc00", "Tex_tmflg_card_pc00", "btl_tmflg_card_pc00", "Obj_timeline_focus_pc00"},
        {"Null_timeflag_pc01", "Tex_tmflg_card_pc01", "btl_tmflg_card_pc01", "Obj_timeline_focus_pc01"},
        {"Null_timeflag_pc02", "Tex_tmflg_card_pc02", "btl_tmflg_card_pc02", "Obj_timeline_focus_pc02"},
        {"Null_timeflag_monster", "Tex_btl_timeflag_enemy", "btl_tmflg_card_monster", "Obj_timeline_focus_monster"},
        {"Null_timeflag_skill", "btl_timeflag_skill", "btl_tmflg_card_skill", "Obj_timeline_focus_skill"},
    };
    // The rings round the next card (the bar orders its cards and these by depth, and puts these
    // in front).
    add("Obj_btl_next_pc", parts, 1, 100, 100, 0.0f, 0.0f, "btl_tmflg_next_pc");
    add("Obj_btl_next_ene", parts, 1, 100, 100, 0.0f, 0.0f, "btl_tmflg_next_ene");
    for (size_t kind = 0; kind < std::size(kCards); ++kind) {
        const Card& card = kCards[kind];
        add(card.root, parts, 0, kCardSide, kCardSide, 0.0f, 0.0f);
        add(card.face, card.root, 1, kCardSide, kCardSide, 0.0f, 0.0f, card.texture);
        // The monster's and the skill's cards show the battle's icon for them over their plate.
        if (kind >= 3) {
            d.panes.back().stages = 2;
            d.panes.back().overlaysStages = true;
        }
        add(card.focus, card.root, 1, kCardSide + 12, kCardSide + 12, 0.0f, 0.0f, "btl_tmflg_focus");
        char number[32];
        std::snprintf(number, sizeof number, "Tex_tmflg_num_%02d", int(kind));
        // Its picture is the order number the battle sets.
        add(number, card.root, 1, 30, 30, 24.0f, -24.0f);
    }
    add("Obj_btl_ech", parts, 1, 30, 30, -24.0f, -24.0f, "btl_tmflg_done");
    add("Obj_timeflag_ko", parts, 1, kCardSide, kCardSide, 0.0f, 0.0f, "btl_tmflg_ko");
    // The order numbers the battle sets on the cards, by number.
    for (int32_t n = 0; n < kTimelineNumbers; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "tex_btl_num_timeflag_%02d", n);
        d.textures.push_back(name);
    }
    // The monsters' icons the monster cards show, by icon number.
    for (int32_t n = 0; n < kTimelineEnemyIcons; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "tex_btl_target_icon_%02d", n);
        d.textures.push_back(name);
    }
    return d;
}

// The first command menu at the bottom left, its slots in the grid the battle's cursor moves
// over: attack over overdrive on the left, support over charge on the right, escape between the
// two columns (Up and Down go between the two slots of a column, Left and Right along a row
// through escape, coming round at the ends). Each slot is a panel with its command's caption; the
// cursor's slot shows the warm bar over its panel and the cursor's mark at its left end, which its
// in, loop, out and decide animations bring in, keep, take away and flash. The box a slot hides
// under the cursor is a bare place: the look comes from the animations alone, so a slot looks the
// same whether the cursor came to it by a move or stood on it when the menu opened.
constexpr uint16_t kFirstMenuCursorFrames = 6;
constexpr uint16_t kFirstMenuLoopFrames = 40;
constexpr uint16_t kFirstMenuInFrames = 3;
// The digits the menus' number panes show (the battle's "battle_number_m" list names them by
// number): the first menu's actions left and the second menu's overdrive level look them up in
// their own layouts.
constexpr int32_t kBattleMenuDigits = 10;
void addBattleMenuNumbers(layoutfile::LayoutDescription& d) {
    for (int32_t n = 0; n < kBattleMenuDigits; ++n)
        d.textures.push_back(numberedPane("tex_btl_num_m_%02d", n));
}

constexpr int16_t kFirstMenuSlotWidth = 200, kFirstMenuSlotHeight = 64;
constexpr float kFirstMenuLeftX = -840.0f, kFirstMenuStepX = 212.0f;
constexpr float kFirstMenuTopY = -260.0f, kFirstMenuStepY = 80.0f;

layoutfile::LayoutDescription placeBattleFirstMenu(layoutfile::LayoutDescription d) {
    struct Slot {
        const char* root;
        const char* box;
        const char* tag;
        const char16_t* caption;
        float column;  // in slot steps from the left column
        float row;     // in slot steps down from the top row
    };
    constexpr Slot kSlots[] = {{"Null_mm_atk", "btl_1st_box_11", "atk", u"ATTACK", 0.0f, 0.0f},
                               {"Null_mm_sup", "btl_1st_box_13", "sup", u"SUPPORT", 2.0f, 0.0f},
                               {"Null_mm_ech", "btl_1st_box_12", "ech", u"CHARGE", 2.0f, 1.0f},
                               {"Null_mm_ovd", "btl_1st_box_14", "ovd", u"OVERDRIVE", 0.0f, 1.0f},
                               {"Null_mm_esc", "btl_1st_box_15", "esc", u"ESCAPE", 1.0f, 0.5f}};
    constexpr int16_t kWidth = kFirstMenuSlotWidth, kHeight = kFirstMenuSlotHeight;
    for (const Slot& s : kSlots) {
        placeDemoPane(d, s.root, kWidth, kHeight, kFirstMenuLeftX + kFirstMenuStepX * s.column,
                      kFirstMenuTopY - kFirstMenuStepY * s.row);
        placeDemoChild(d, s.box, s.root, kWidth, kHeight, 0.0f, 0.0f);
        addPicture(d, std::string("Pic_mm_panel_") + s.tag, s.root, {}, kWidth, kHeight, 0.0f, 0.0f,
                   "dialog_window");
        const std::string bar = std::string("Pic_mm_cursor_") + s.tag, mark = std::string("Pic_mm_mark_") + s.tag;
        addPicture(d, bar, s.root, {}, kWidth - 16, kHeight - 20, 0.0f, 0.0f, "dialog_sel_frame");
        addPicture(d, mark, s.root, {}, 28, 28, -float(kWidth) / 2.0f + 22.0f, 0.0f, "cmn_cursor");
        const std::string tag = std::string("Tag_mm_") + s.tag + "_";
        addCursorLook(d, {bar, mark}, {tag + "in", tag + "out", tag + "loop", tag + "enter"}, kFirstMenuCursorFrames,
                      kFirstMenuLoopFrames);
        layoutfile::LayoutPaneDescription caption = {std::string("Txt_") + s.box, 2, false, kWidth - 56,
                                                     kDemoTextBoxHeight, 0x11, 1, s.caption, 10.0f, 0.0f};
        caption.shrinksToFit = true;
        d.panes.push_back(std::move(caption));
        d.parents.push_back({d.panes.back().name, s.root});
    }
    // The menu's in animations move nothing here, so they are short: the cursor, which comes in
    // once they end, stands on its slot almost as the menu opens.
    for (layoutfile::LayoutAnimationDescription& tag : d.animationTags)
        if (tag.name == "Tag_btl_1st_menu_in" || tag.name == "Tag_btl_1st_menu_short_in")
            tag.endFrame = kFirstMenuInFrames;
    // The actions left of an overdriven turn, over the escape's slot.
    placeDemoPane(d, "Tex_btl_num", 64, 64, kFirstMenuLeftX + kFirstMenuStepX, kFirstMenuTopY + 24.0f);
    addBattleMenuNumbers(d);
    return d;
}

// The target list on the right, under the turn timeline, while a target is chosen: one panel per
// target with the monster's icon on its red plate, its name, "HP" with the HP and the gauge under
// them, and how well the chosen skill works on it at the right end; a row's panes hang under its
// null pane, so the rows of absent targets stay hidden. The rows hang under two null panes that
// the list's in animation shows and its decide and cancel animations hide, so that the list leaves
// once the target is chosen. The row under the cursor shows the warm bar over its panel and the
// cursor's mark beside its left end, a further target of an area skill a fainter bar; each row's
// groups hold its own bar and mark, which the battle's cursor animations play on.
constexpr float kTargetListX = 560.0f;
constexpr float kTargetListTop = 200.0f;
constexpr float kTargetRowStep = 72.0f;
constexpr int16_t kTargetRowWidth = 600, kTargetRowHeight = 64;
constexpr uint16_t kTargetCursorFrames = 6;
constexpr uint16_t kTargetListInFrames = 4;

layoutfile::LayoutDescription placeBattleTargets(layoutfile::LayoutDescription d) {
    const std::string root = "Root_btl_3rd_menu", rows = "Null_btl_3rd_rows";
    d.panes.insert(d.panes.begin() + 1, {rows, 0, false});
    d.parents.push_back({rows, root});
    std::vector<std::string> cursors, subCursors;
    for (int32_t row = 0; row < kHudNumbered; ++row) {
        const std::string data = numberedPane("Null_target_data_%02d", row);
        placeDemoChild(d, data, rows, kTargetRowWidth, kTargetRowHeight, kTargetListX,
                       kTargetListTop - kTargetRowStep * float(row));
        const auto child = [&](const char* format, int16_t width, int16_t height, float x, float y,
                               const char* texture = nullptr) {
            placeDemoChild(d, numberedPane(format, row), data, width, height, x, y, texture);
        };
        const std::string gauge = numberedPane("Gg_target_hp_%02d", row);
        addPicture(d, numberedPane("Pic_target_base_%02d", row), data, gauge, kTargetRowWidth, kTargetRowHeight, 0.0f,
                   0.0f, "dialog_window");
        const std::string bar = numberedPane("3rd_cursor_%02d", row), sub = numberedPane("3rd_cursor_sub_%02d", row);
        const std::string mark = numberedPane("Pic_3rd_cursor_mark_%02d", row);
        addPicture(d, sub, data, gauge, kTargetRowWidth - 16, kTargetRowHeight - 16, 0.0f, 0.0f, "dialog_sel_frame");
        addPicture(d, bar, data, gauge, kTargetRowWidth - 16, kTargetRowHeight - 16, 0.0f, 0.0f, "dialog_sel_frame");
        addPicture(d, numberedPane("Pic_target_gg_track_%02d", row), data, gauge, 300, 8, -60.0f, -20.0f,
                   "btl_gauge_track", 0x01);
        addPicture(d, numberedPane("Pic_target_icn_base_%02d", row), data, gauge, 52, 52, -262.0f, 0.0f,
                   "btl_tmflg_card_monster");
        // The mark stands just outside the panel's left end, where no other row's panes are. It
        // hangs under the bar, so that it shows exactly when the battle shows the bar.
        addPicture(d, mark, bar, {}, 28, 28, -float(kTargetRowWidth - 16) / 2.0f - 20.0f, 0.0f, "cmn_cursor");
        cursors.push_back(bar);
        cursors.push_back(mark);
        subCursors.push_back(sub);
        d.groups.push_back({numberedPane("Grp_target_data_on_%02d", row), {bar, mark}});
        d.groups.push_back({numberedPane("Grp_target_data_sub_%02d", row), {sub}});
        child("Txt_target_name_%02d", 250, kDemoTextBoxHeight, -100.0f, 6.0f);
        setTextAlignment(d, numberedPane("Txt_target_name_%02d", row), 0x01);
        for (layoutfile::LayoutPaneDescription& pane : d.panes)
            if (pane.name == numberedPane("Txt_target_name_%02d", row))
                pane.shrinksToFit = true;
        addLabel(d, numberedPane("Txt_target_hp_%02d", row), data, u"HP", 60, 70.0f, 6.0f);
        child("Num_target_hp_%02d", 100, kDemoTextBoxHeight, 165.0f, 6.0f);
        setTextAlignment(d, numberedPane("Num_target_hp_%02d", row), 0x21);
        child("Gg_target_hp_%02d", 300, 8, -60.0f, -20.0f, "cfg_gauge");
        setOrigin(d, numberedPane("Gg_target_hp_%02d", row), 0x01);
        child("Tex_target_icn_%02d", 48, 48, -262.0f, 0.0f);
        child("Tex_eval_%02d", 48, 48, 262.0f, 0.0f);
    }
    addCursorLook(d, cursors, {"Tag_3rd_cursor_in", "Tag_3rd_cursor_out"}, kTargetCursorFrames);
    addCursorLook(d, subCursors, {"Tag_3rd_menu_sub_in", {}}, kTargetCursorFrames);
    // A further target's bar is fainter than the cursor's.
    for (layoutfile::LayoutCurveDescription& curve : d.curves)
        if (curve.attribute == layoutfile::kCurveAlpha &&
            std::find(subCursors.begin(), subCursors.end(), curve.pane) != subCursors.end())
            for (layoutfile::LayoutKeyDescription& key : curve.keys)
                key.value *= 0.45f;
    // The list's in animation only shows it, so it is short: the cursor comes in once it ends.
    showPaneWith(d, root, "Tag_3rd_menu_in", kTargetListInFrames, "Tag_3rd_menu_enter");
    showPaneWith(d, rows, "Tag_3rd_menu_in", kTargetListInFrames, "Tag_3rd_menu_cancel_out");
    // The marks of the skill's effect on each target, by icon number.
    for (int32_t n = 0; n < 5; ++n)
        d.textures.push_back(numberedPane("tex_btl_eval_icon_%02d", n));
    return d;
}

// A notice's fade in, its hold and its fade out, over frame ranges of their own in that order (the
// hold, for a notice that loops while it is up, may be left out): the panes' alpha rises over the
// in animation and falls over the out animation, and the root pane is hidden at the out
// animation's end, so a notice that went out leaves nothing on the screen.
constexpr uint16_t kNoticeFadeFrames = 15;
constexpr uint16_t kNoticeHoldFrames = 30;

void fadeNotice(layoutfile::LayoutDescription& d, const std::string& root, const std::vector<std::string>& panes,
                const std::string& in, const std::string& hold, const std::string& out) {
    std::vector<std::string> driven = {root};
    driven.insert(driven.end(), panes.begin(), panes.end());
    const uint16_t holdStart = kNoticeFadeFrames;
    const uint16_t outStart = uint16_t(hold.empty() ? holdStart : holdStart + kNoticeHoldFrames);
    const uint16_t outEnd = uint16_t(outStart + kNoticeFadeFrames);
    for (layoutfile::LayoutAnimationDescription& tag : d.animationTags) {
        if (tag.name == in)
            tag = {in, 0, holdStart, driven};
        else if (!hold.empty() && tag.name == hold)
            tag = {hold, holdStart, outStart, driven};
        else if (tag.name == out)
            tag = {out, outStart, outEnd, driven};
    }
    for (const std::string& pane : panes)
        d.curves.push_back({pane, layoutfile::kCurveAlpha, 0,
                            {{0.0f, 0.0f}, {float(holdStart), 1.0f}, {float(outStart), 1.0f}, {float(outEnd), 0.0f}}});
    d.curves.push_back({root, layoutfile::kCurveVisibility, 0,
                        {{0.0f, 1.0f, layoutfile::kKeyConstant}, {float(outEnd) - 0.5f, 0.0f, layoutfile::kKeyConstant}}});
}

// The field's mission cards on the right, under the calendar: the mission card (a mission given or
// cleared: its title and points on the first line, its client and its reward icons on the second)
// and the goal card (a goal advanced: its icon, its title and its progress on one line), each on a
// panel under its root, which the card's kind keeps and the other's hides; each fades in and out
// with its own animations and leaves nothing behind.
layoutfile::LayoutDescription placeMissionCards(layoutfile::LayoutDescription d) {
    constexpr float kCardX = 480.0f, kCardY = 285.0f;
    constexpr int16_t kCardWidth = 600;
    const auto text = [&](const std::string& name, const std::string& parent, int16_t width, float x, float y,
                          uint8_t alignment) {
        placeDemoChild(d, name, parent, width, kDemoTextBoxHeight, x, y);
        for (layoutfile::LayoutPaneDescription& pane : d.panes)
            if (pane.name == name)
                pane.textAlignment = alignment;
    };
    placeDemoPane(d, "Root_missionmenu_SL", 0, 0, kCardX, kCardY);
    insertDemoChild(d, "Txt_msn_title0", "Root_missionmenu_SL",
                    {"Pic_msn_card", 1, false, kCardWidth, 112, 0x11, 1, {}, 0.0f, 0.0f, "dialog_window"});
    text("Txt_msn_title0", "Root_missionmenu_SL", 400, -80.0f, 22.0f, 0x01);
    text("Num_msn_pt0", "Root_missionmenu_SL", 120, 220.0f, 22.0f, 0x21);
    text("Txt_msn_cntr_name0", "Root_missionmenu_SL", 300, -130.0f, -24.0f, 0x01);
    std::vector<std::string> missionPanes = {"Pic_msn_card", "Txt_msn_title0", "Num_msn_pt0", "Txt_msn_cntr_name0"};
    for (int icon = 0; icon < 4; ++icon) {
        const std::string name = std::string("Tex_msn_icn0_0") + char('0' + icon);
        placeDemoChild(d, name, "Root_missionmenu_SL", 32, 32, 110.0f + 44.0f * float(icon), -24.0f);
        missionPanes.push_back(name);
    }
    placeDemoPane(d, "Root_mission_target", 0, 0, kCardX, kCardY);
    insertDemoChild(d, "Txt_tgt_title_00", "Root_mission_target",
                    {"Pic_tgt_card", 1, false, kCardWidth, 72, 0x11, 1, {}, 0.0f, 0.0f, "dialog_window"});
    placeDemoChild(d, "Tex_tgt_icon_00", "Root_mission_target", 40, 40, -256.0f, 0.0f);
    text("Txt_tgt_title_00", "Root_mission_target", 360, -40.0f, 0.0f, 0x01);
    text("Num_tgt_pt_00", "Root_mission_target", 120, 220.0f, 0.0f, 0x21);
    fadeNotice(d, "Root_missionmenu_SL", missionPanes, "Tag_mission_slot_in", "", "Tag_mission_slot_out");
    fadeNotice(d, "Root_mission_target", {"Pic_tgt_card", "Tex_tgt_icon_00", "Txt_tgt_title_00", "Num_tgt_pt_00"},
               "Tag_mission_target_in", "", "Tag_mission_target_out");
    return d;
}

// The map-name banner in the top left corner: the name on a panel, both under the banner's null
// pane, which the field shows while the player stands free and takes away while the player moves.
layoutfile::LayoutDescription placeFieldName(layoutfile::LayoutDescription d) {
    placeDemoPane(d, "Null_field_name", 480, 64, -660.0f, 440.0f);
    insertDemoChild(d, "Txt_field_name", "Null_field_name",
                    {"Pic_field_name_band", 1, false, 480, 64, 0x11, 1, {}, 0.0f, 0.0f, "dialog_window"});
    placeDemoChild(d, "Txt_field_name", "Null_field_name", 440, kDemoTextBoxHeight, 0.0f, 0.0f);
    for (layoutfile::LayoutPaneDescription& pane : d.panes)
        if (pane.name == "Txt_field_name")
            pane.outlined = true;
    fadeNotice(d, "Null_field_name", {"Pic_field_name_band", "Txt_field_name"}, "Tag_field_name_in", "",
               "Tag_field_name_out");
    return d;
}

// The field's news header along the top, between the map-name banner and the calendar: a band with the mission icon and the five
// free-time app icons, each with its "update" mark at its top right corner, and the news line
// beside them; the header fades in and out, the line shows and goes with its own animations.
// The app icons take their pictures from the layout's textures "fld_icon_frsp_00" to "_04".
layoutfile::LayoutDescription fieldNewsHeader(layoutfile::LayoutDescription d) {
    const std::string root = "Root_field_header";
    const std::string band = "Pic_field_header_band";
    d.panes.push_back({root, 0, false, 0, 0, 0x11, 1, {}, 120.0f, 480.0f});
    d.panes.push_back({band, 1, false, 880, 76, 0x11, 1, {}, 0.0f, 0.0f, "dialog_window"});
    d.parents.push_back({band, root});
    std::vector<std::string> faded = {band};
    auto holder = [&](const std::string& null, const std::string& icon, const std::string& badge, float x,
                      const char* texture) {
        d.panes.push_back({null, 0, false, 0, 0, 0x11, 1, {}, x, 0.0f});
        d.parents.push_back({null, root});
        d.panes.push_back({icon, 1, false, 56, 56, 0x11, 1, {}, 0.0f, 0.0f, texture != nullptr ? texture : ""});
        d.parents.push_back({icon, null});
        d.panes.push_back({badge, 1, false, 18, 18, 0x11, 1, {}, 22.0f, 22.0f, "phone_new_mark"});
        d.parents.push_back({badge, null});
        faded.push_back(icon);
        faded.push_back(badge);
    };
    holder("Null_mission_upd_icon", "fld_icon_msn", "Tex_fld_icon_upd", -400.0f, "field_icon_06");
    for (int32_t i = 0; i < 5; ++i)
        holder(numberedPane("Null_freespe_upd_icon_0%d", i), numberedPane("fld_icon_frsp_0%d", i),
               numberedPane("Tex_fld_icon_upd_0%d", i), -330.0f + 70.0f * float(i), nullptr);
    for (int32_t i = 0; i < 5; ++i)
        d.textures.push_back(numberedPane("fld_icon_frsp_0%d", i));
    // One line beside the icons: a news text longer than the box shrinks to fit it, where it
    // wrapped onto a second line that the band cut off.
    layoutfile::LayoutPaneDescription news = {"Txt_update_msg", 2, false, 420, kDemoTextBoxHeight, 0x11, 1, {},
                                              210.0f, 0.0f};
    news.shrinksToFit = true;
    d.panes.push_back(std::move(news));
    d.parents.push_back({"Txt_update_msg", root});
    for (const char* tag : {"Tag_header_in", "Tag_header_out", "Tag_update_msg_in", "Tag_update_msg_out"})
        d.animationTags.push_back({tag, 0, kHudAnimationFrames, {}});
    fadeNotice(d, root, faded, "Tag_header_in", "", "Tag_header_out");
    fadeNotice(d, "Txt_update_msg", {}, "Tag_update_msg_in", "", "Tag_update_msg_out");
    return d;
}

// The gimmick prompts at the bottom middle above the button help, each text under its prompt's
// null pane, fading in and out like the banner.
layoutfile::LayoutDescription placeGimmickPrompts(layoutfile::LayoutDescription d) {
    const char* prompts[2][3] = {{"Null_gim_10b", "Txt_field_name_00", "10b"}, {"Null_gim_11b", "Txt_field_name_01", "11b"}};
    for (int32_t i = 0; i < 2; ++i) {
        placeDemoPane(d, prompts[i][0], 480, 56, 0.0f, -400.0f + 64.0f * float(i));
        placeDemoChild(d, prompts[i][1], prompts[i][0], 440, kDemoTextBoxHeight, 0.0f, 0.0f);
        const std::string tag = std::string("Tag_fld_gim_") + prompts[i][2];
        fadeNotice(d, prompts[i][0], {prompts[i][1]}, tag + "_in", tag + "_loop", tag + "_out");
    }
    return d;
}

// The field's icons (the advertise core's kinds 0 to 9: talk, notice, gather, map changes, the
// enemies' marks...): one template a kind, its null pane "Null_gim_NN" at the layout's middle with
// the icon's picture "fld_gim_NN" on it, and the kind's in, out and loop animations. Every icon the
// field shows (over a person to talk to, over the player at a thing it may use) is a copy of its
// kind's template, moved to its place on the screen.
constexpr int32_t kFieldIconKinds = 10;
constexpr int16_t kFieldIconWidth = 72, kFieldIconHeight = 80;

layoutfile::LayoutDescription addFieldIconTemplates(layoutfile::LayoutDescription d) {
    for (int32_t kind = 0; kind < kFieldIconKinds; ++kind) {
        char name[32];
        std::snprintf(name, sizeof name, "%02d", kind);
        const std::string n = name;
        d.panes.push_back({"Null_gim_" + n, 0, false});
        d.panes.push_back({"fld_gim_" + n, 1, false, kFieldIconWidth, kFieldIconHeight, 0x11, 1, {}, 0.0f, 0.0f,
                           "field_icon_" + n});
        d.parents.push_back({"fld_gim_" + n, "Null_gim_" + n});
        for (const char* phase : {"in", "out", "loop"})
            d.animationTags.push_back({"Tag_fld_gim_" + n + "_" + phase, 0, kHudAnimationFrames, {}});
    }
    return d;
}

// A skill's row of the skill list: its icon, its name and its cost, right-aligned, from the row's
// top-left corner, over the cursor's bar. The battle shows the bar of every row that can be chosen
// (and the sub bar of every row that cannot); the bar stays clear (alpha 0) until the row's cursor
// animations bring it in and take it away again, so only the row under the cursor is lit.
constexpr int16_t kSkillRowWidth = 360;
constexpr int16_t kSkillRowHeight = 48;
constexpr uint16_t kSkillCursorFrames = 6;

layoutfile::LayoutDescription skillRow() {
    layoutfile::LayoutDescription d =
        hudRow({"Root_skill_slot", "btl_2nd_cursor_layer", "btl_2nd_cursor_layer_sub", "btl_2nd_cursor0_sub",
                "Tex_btl_menu_icn", "Txt_skill_name", "Num_skill_usemp", "Tag_skill_slot_in",
                "Tag_skill_slot_out", "Tag_skill_slot_cursor_in", "Tag_skill_slot_cursor_out",
                "Tag_skill_slot_cursor_sub_in", "Tag_skill_slot_cursor_sub_out"},
               kSkillRowWidth, kSkillRowHeight);
    constexpr float kMiddle = -float(kSkillRowHeight) / 2.0f;
    // The bars first, so that the icon and the texts draw over them; a row that cannot be chosen
    // takes the dark bar.
    for (const auto& [bar, texture] : {std::pair{"btl_2nd_cursor1_sub", "btl_gauge_track"},
                                       std::pair{"btl_2nd_cursor1", "dialog_sel_frame"}}) {
        layoutfile::LayoutPaneDescription pane = {bar, 1, false, kSkillRowWidth - 8, kSkillRowHeight - 8, 0x11, 1, {},
                                                  float(kSkillRowWidth) / 2.0f, kMiddle, texture};
        pane.alpha = 0.0f;
        d.panes.insert(d.panes.begin() + 1, std::move(pane));
    }
    addCursorLook(d, {"btl_2nd_cursor1"}, {"Tag_skill_slot_cursor_in", "Tag_skill_slot_cursor_out"},
                  kSkillCursorFrames);
    addCursorLook(d, {"btl_2nd_cursor1_sub"}, {"Tag_skill_slot_cursor_sub_in", "Tag_skill_slot_cursor_sub_out"},
                  kSkillCursorFrames);
    // The battle shows the bars itself, so a bar's animation at its first frame (where a row whose
    // cursor never came stands) leaves it clear.
    for (layoutfile::LayoutCurveDescription& curve : d.curves)
        if (curve.attribute == layoutfile::kCurveAlpha && !curve.keys.empty())
            curve.keys.front().value = 0.0f;
    placeDemoPane(d, "Tex_btl_menu_icn", 32, 32, 28.0f, kMiddle);
    placeDemoPane(d, "Txt_skill_name", 220, kDemoTextBoxHeight, 164.0f, kMiddle);
    placeDemoPane(d, "Num_skill_usemp", 72, kDemoTextBoxHeight, 312.0f, kMiddle);
    for (layoutfile::LayoutPaneDescription& pane : d.panes)
        if (pane.name == "Txt_skill_name")
            pane.shrinksToFit = true;
    for (layoutfile::LayoutPaneDescription& pane : d.panes)
        if (pane.name == "Num_skill_usemp")
            pane.textAlignment = 0x21;
    // A row shows only once the battle's list fills it, not while the first menu is up.
    d.panes[0].hidden = true;
    return d;
}

// The skill list's place: above the first menu, at its left edge, four rows high.
constexpr float kSkillListLeft = -930.0f;
constexpr float kSkillListTop = -20.0f;
constexpr int32_t kSkillListRows = 4;

// The second menu: behind the list of each skill command its panel, which comes in with the
// command's in animation and goes with its cancel (and with the command's pane, which the battle
// hides when the menu closes).
layoutfile::LayoutDescription placeBattleSecondMenu(layoutfile::LayoutDescription d) {
    constexpr int16_t kPad = 12;
    const int16_t width = int16_t(kSkillRowWidth + 2 * kPad);
    const int16_t height = int16_t(kSkillListRows * kSkillRowHeight + 2 * kPad);
    const float x = kSkillListLeft + float(kSkillRowWidth) / 2.0f;
    const float y = kSkillListTop - float(kSkillListRows * kSkillRowHeight) / 2.0f;
    for (const auto& [menu, in, out] : {std::tuple{"Null_menu_attack", "Tag_2nd_atk_in", "Tag_2nd_atk_cancel_out"},
                                        std::tuple{"Null_menu_support", "Tag_2nd_sup_in", "Tag_2nd_sup_cancel_out"}}) {
        placeDemoPane(d, menu, width, height, x, y);
        addPicture(d, std::string("Pic_") + menu + "_panel", menu, {}, width, height, 0.0f, 0.0f, "dialog_window");
        showPaneWith(d, menu, in, kHudAnimationFrames, out);
    }
    // The overdrive's level choice, where the skill list stands: "LEVEL" over the level's digit on
    // a small panel. The choice's in animation shows it and its cancel hides it; the panel's body
    // hangs under a null of its own, which the in animation shows too and the decide animation
    // (played once a level is bought) hides, so the bought level does not stand over the flare.
    constexpr int16_t kLevelWidth = 200, kLevelHeight = 150;
    const std::string level = "Null_menu_overdrive", body = "Null_ovd_level_body";
    placeDemoPane(d, level, kLevelWidth, kLevelHeight, kSkillListLeft + float(kLevelWidth) / 2.0f,
                  kSkillListTop - float(kLevelHeight) / 2.0f);
    insertDemoChild(d, "Tex_btl_num_m", level, {body, 0, false});
    placeDemoChild(d, "Tex_btl_num_m", body, 72, 72, 0.0f, -22.0f);
    addPicture(d, "Pic_Null_menu_overdrive_panel", body, "Tex_btl_num_m", kLevelWidth, kLevelHeight, 0.0f, 0.0f,
               "dialog_window");
    addLabel(d, "Txt_ovd_level", body, u"LEVEL", kLevelWidth - 40, 0.0f, 44.0f);
    showPaneWith(d, level, "Tag_2nd_ovd_in", kHudAnimationFrames, "Tag_2nd_ovd_cancel_out");
    showPaneWith(d, body, "Tag_2nd_ovd_in", kHudAnimationFrames, "Tag_2nd_ovd_enter");
    // Up and Down step the level: an arrow for each right of the digit, dim while it waits, which
    // its step's animation lights and lets fade back, so the player sees where to press and which
    // way the level went.
    constexpr int16_t kLevelArrowSize = 40;
    constexpr float kLevelArrowX = 68.0f, kLevelArrowDim = 0.55f;
    for (const auto& [arrow, tag, y, turn] :
         {std::tuple{"Pic_ovd_arrow_up", "Tag_odv_arrow_u_act", 0.0f, 180.0f},
          std::tuple{"Pic_ovd_arrow_down", "Tag_odv_arrow_d_act", -44.0f, 0.0f}}) {
        addPicture(d, arrow, body, {}, kLevelArrowSize, kLevelArrowSize, kLevelArrowX, y, "field_window_arrow");
        d.panes.back().rotationDegrees = turn;
        d.panes.back().alpha = kLevelArrowDim;
        for (layoutfile::LayoutAnimationDescription& animation : d.animationTags)
            if (animation.name == tag) {
                animation.startFrame = 0;
                animation.endFrame = kHudAnimationFrames;
                animation.panes.push_back(arrow);
            }
        // Dim at the animation's first frame too: stopping a step's animation rewinds its arrow there.
        d.curves.push_back({arrow,
                            layoutfile::kCurveAlpha,
                            0,
                            {{0.0f, kLevelArrowDim, layoutfile::kKeyConstant},
                             {1.0f, 1.0f},
                             {float(kHudAnimationFrames) / 2.0f, 1.0f},
                             {float(kHudAnimationFrames), kLevelArrowDim}}});
    }
    addBattleMenuNumbers(d);
    return d;
}

// A support member's commentary in a boss battle: one line on a panel of its own at the bottom of
// the screen, just above the button help, between the command menu and the party's panel, clear of
// the monsters in the middle (a target shot frames the chosen one there) and of the action's name
// at the top. The battle sizes the panel and the line to the line's characters, counting each as
// one cell of the message windows' fixed-pitch face, and moves the root across by the columns the
// line lacks and the panel back by as many: the panel stays in the middle across and keeps its
// lower edge, growing upwards with a second row. The line hangs under the panel, so it stays in
// the panel's middle.
constexpr float kLiveRootY = -360.0f;
constexpr int16_t kLiveFaceSide = 120;
constexpr float kLiveFaceX = -310.0f;
constexpr int32_t kLiveFirstFace = 12, kLiveFaceEntries = 60;

layoutfile::LayoutDescription placeBattleLive(layoutfile::LayoutDescription d) {
    const std::string root = "Root_btl_live", base = "btl_live_txt_base", text = "Txt_live_com";
    placeDemoPane(d, root, 0, 0, 0.0f, kLiveRootY);
    insertDemoChild(d, text, root, {base, 1, false, 0, 0, 0x11, 1, {}, 0.0f, 0.0f, "dialog_window"});
    d.parents.push_back({text, base});
    for (layoutfile::LayoutPaneDescription& pane : d.panes)
        if (pane.name == text) {
            pane.fontIndex = kCellFont;
            pane.textScale = kFieldWindowTextScale;
        }
    // The speaker's face stands at the panel's left, level with its middle. It hangs under the
    // panel, whose middle stays put as the line's length changes, so it keeps the place left of
    // the widest panel (a short line's panel leaves a gap before it rather than running under it).
    // The battle picks its picture from the "battle_live_icon" list: four faces for each support
    // member after the list's first twelve entries.
    const auto face = std::find_if(d.panes.begin(), d.panes.end(), [](const auto& p) { return p.name == "Tex_live_face"; });
    if (face != d.panes.end()) {
        layoutfile::LayoutPaneDescription moved = *face;
        d.panes.erase(face);
        moved.width = kLiveFaceSide;
        moved.height = kLiveFaceSide;
        moved.x = kLiveFaceX;
        moved.y = 0.0f;
        d.panes.push_back(std::move(moved));
        d.parents.push_back({"Tex_live_face", base});
    }
    for (int32_t n = kLiveFirstFace; n < kLiveFaceEntries; ++n)
        d.textures.push_back(numberedPane("tex_btl_live_icon_%02d", n));
    return d;
}

// The battle's result: a panel in the middle of the screen with "VICTORY" over the list of the
// items won. The list fills its rows from the last one up (the row before the spare last slot
// first), so the caption over the items ("ctrl_sub_title_NN", shown for NN + 1 items, and the
// first also over "No items obtained") stands over the topmost filled row: the caption for n items
// over row kResultRows - n.
constexpr int16_t kResultRowWidth = 360;
constexpr int16_t kResultRowHeight = 40;
constexpr int32_t kResultRows = 3;
constexpr float kResultListTop = 60.0f;

// The screen opens with the title alone, on a plate of its own: the items are listed only after
// the decide, so a panel sized for them would stand empty until then. The caption over the items
// comes in with one of the sub-title animations, and each of them also swaps the title's plate
// for the full panel behind the caption and the rows.
constexpr float kResultTitleY = 136.0f;

layoutfile::LayoutDescription resultLayout() {
    layoutfile::LayoutDescription d = hudLayout({"Root_battle_result", "Tag_battle_result_in", "Tag_sub_title_%02d_in"});
    const std::string root = "Root_battle_result";
    addPicture(d, "Pic_result_base", root, {}, 480, 270, 0.0f, 40.0f, "dialog_window");
    addPicture(d, "Pic_result_title_plate", root, {}, 480, 64, 0.0f, kResultTitleY, "dialog_window");
    addLabel(d, "Txt_result_title", root, u"VICTORY", 400, 0.0f, kResultTitleY);
    for (layoutfile::LayoutPaneDescription& pane : d.panes)
        if (pane.name == "Pic_result_base")
            pane.hidden = true;
    // One sub-title animation for each of the nine captions (the numbered names expand to fewer).
    for (int32_t n = kHudNumbered; n < 9; ++n)
        d.animationTags.push_back({numberedPane("Tag_sub_title_%02d_in", n), 0, kHudAnimationFrames, {}});
    for (layoutfile::LayoutAnimationDescription& tag : d.animationTags) {
        if (tag.name == "Tag_battle_result_in")
            tag.panes.push_back("Txt_result_title"); // the opening plays on the title, not on the panels
        else
            tag.panes.insert(tag.panes.end(), {"Pic_result_base", "Pic_result_title_plate"});
    }
    // The layout's timeline starts at frame 0, where each pane keeps its opening state; the swap is
    // at frame 1, inside every sub-title animation's range.
    d.curves.push_back({"Pic_result_base", layoutfile::kCurveVisibility, 0,
                        {{0.0f, 0.0f, layoutfile::kKeyConstant}, {1.0f, 1.0f, layoutfile::kKeyConstant}}});
    d.curves.push_back({"Pic_result_title_plate", layoutfile::kCurveVisibility, 0,
                        {{0.0f, 1.0f, layoutfile::kKeyConstant}, {1.0f, 0.0f, layoutfile::kKeyConstant}}});
    for (layoutfile::LayoutPaneDescription& pane : d.panes)
        if (pane.name == "Txt_result_title") {
            pane.textScale = 1.4f;
            pane.outlined = true;
        }
    constexpr int32_t kSubTitles = 9;
    for (int32_t n = 1; n <= kSubTitles; ++n) {
        const int32_t top = std::max(kResultRows - n, 0);
        const std::string name = numberedPane("ctrl_sub_title_%02d", n - 1);
        addLabel(d, name, root, u"Items obtained", 360, 0.0f,
                 kResultListTop - float(kResultRowHeight) * float(top) + float(kResultRowHeight) / 2.0f);
        for (layoutfile::LayoutPaneDescription& pane : d.panes)
            if (pane.name == name)
                pane.hidden = true;
    }
    return d;
}

// A support member's row: the battle shows the rows of the members it fills and hides the first
// empty one, so every row starts hidden and the rows past the first empty one stay so.
layoutfile::LayoutDescription supportInfoRow() {
    layoutfile::LayoutDescription d =
        hudRow({"Root_btl_info_SL", "Tex_btl_inf_base0", "Tex_btl_inf_name", "Tex_btl_inf_thmb", "Gg_sup_gg_hp",
                "Gg_sup_gg_mp", "Num_hp_sup", "Num_hp_max_sup", "Num_mp_sup", "Num_mp_max_sup", "Tag_battle_info_in",
                "Tag_battle_info_out"},
               320, 64);
    d.panes[0].hidden = true;
    return d;
}

} // namespace

const std::vector<std::pair<std::string, layoutfile::LayoutDescription>>& hudLayoutDescriptions() {
    static const std::vector<std::pair<std::string, layoutfile::LayoutDescription>> layouts = {
        // The battle.
        {"00x_battle_bg_eff",
         hudLayout({"Root_btl_bg_eff", "Tag_btl_bg_in", "Tag_btl_bg_1st_to_2nd", "Tag_btl_bg_2nd_to_3rd",
                    "Tag_btl_bg_2nd_to_3rd_pc", "Tag_btl_bg_3rd_out"})},
        {"00x_battle_1st_menu",
         placeBattleFirstMenu(hudLayout({"Root_btl_1st_menu", "Null_mm_atk", "Null_mm_sup", "Null_mm_ech", "Null_mm_ovd", "Null_mm_esc",
                    "btl_1st_box_11", "btl_1st_box_12", "btl_1st_box_13", "btl_1st_box_14", "btl_1st_box_15",
                    "Tex_btl_num", "Tag_btl_1st_menu_in", "Tag_btl_1st_menu_short_in", "Tag_btl_1st_menu_enter",
                    "Tag_mm_atk_in", "Tag_mm_atk_loop", "Tag_mm_atk_out", "Tag_mm_atk_enter", "Tag_mm_sup_in",
                    "Tag_mm_sup_loop", "Tag_mm_sup_out", "Tag_mm_sup_enter", "Tag_mm_ech_in", "Tag_mm_ech_loop",
                    "Tag_mm_ech_out", "Tag_mm_ech_enter", "Tag_mm_ovd_in", "Tag_mm_ovd_loop", "Tag_mm_ovd_out",
                    "Tag_mm_ovd_enter", "Tag_mm_esc_in", "Tag_mm_esc_loop", "Tag_mm_esc_out", "Tag_mm_esc_enter",
                    "Tag_mm_rflc_in", "Tag_mm_rflc_loop", "Tag_mm_rflc_enter", "Tag_ovd_num_in", "Tag_ovd_num_loop",
                    "Tag_ovd_num_out"}))},
        {"00x_battle_2nd_menu",
         placeBattleSecondMenu(hudLayout({"Root_2nd_menu", "Null_menu_attack", "Null_menu_support", "Null_menu_aet_charge",
                    "Null_menu_overdrive", "Null_menu_escape", "Root_fragment_list", "Null_frg_set_%02d",
                    "Tex_frg_icn_dummy_%02d", "Txt_frg_name_%02d", "Txt_frg_effect_%02d", "Txt_skill_name",
                    "Txt_skill_detail", "Tex_btl_num_m", "Tag_2nd_atk_in", "Tag_2nd_atk_cancel_out",
                    "Tag_2nd_atk_to_3rd", "Tag_2nd_sup_in", "Tag_2nd_sup_cancel_out", "Tag_2nd_sup_to_3rd",
                    "Tag_2nd_ech_in", "Tag_2nd_ech_cancel_out", "Tag_2nd_esc_in", "Tag_2nd_esc_cancel_out",
                    "Tag_2nd_ovd_in", "Tag_2nd_ovd_cancel_out", "Tag_2nd_ovd_enter", "Tag_2nd_ovd_loop",
                    "Tag_2nd_fragment_in", "Tag_2nd_fragment_out", "Tag_odv_arrow_u_act", "Tag_odv_arrow_d_act"}))},
        // The skill list above the first menu.
        {"00x_battle_2nd_menu_VL", placedListArea("Root_2nd_menu_VL", kSkillRowWidth, kSkillListRows * kSkillRowHeight,
                                                  kSkillListLeft, kSkillListTop)},
        {"00x_battle_2nd_menu_SL", skillRow()},
        {"00x_battle_3rd_menu",
         placeBattleTargets(hudLayout({"Root_btl_3rd_menu", "Null_target_data_%02d", "Gg_target_hp_%02d", "Num_target_hp_%02d",
                    "Txt_target_name_%02d", "Tex_target_icn_%02d", "Tex_eval_%02d", "Tag_3rd_menu_in",
                    "Tag_3rd_menu_sub_in", "Tag_3rd_menu_enter", "Tag_3rd_menu_cancel_out", "Tag_3rd_cursor_in",
                    "Tag_3rd_cursor_out"}))},
        {"00x_battle_support",
         hudLayout({"Root_btl_support", "Tex_sup_icon_%02d", "Tag_btl_support_in", "Tag_btl_support_out",
                    "Tag_btn_%02d_on"})},
        {"00x_battle_command",
         hudLayout({"Root_btl_command", "Tag_btl_command_in", "Tag_btl_command_loop", "Tag_btl_command_out"})},
        {"00x_battle_live", placeBattleLive(hudLayout({"Root_btl_live", "Tex_live_face", "Txt_live_com", "Tag_battle_live_in"}))},
        {"00x_battle_basic",
         placeBattleTimeline(placeBattleBasic(hudLayout({"Root_battle_basic", "Root_btl_timeflag_all", "Root_timeline",
                    "Null_timeflag_parts",
                    "Null_pc_status", "Root_stt_pc_%02d", "Gg_plyr_gg_hp_%02d", "Gg_plyr_gg_mp_%02d",
                    "Num_hp_pc%02d", "Num_hp_max_pc%02d", "Num_mp_pc%02d", "Num_mp_max_pc%02d", "Gg_grd_body_00",
                    "Num_grd_per_00", "Tex_bdbf_%02d_%02d", "Null_reflect_gg", "Num_ref_l_%02d_%02d",
                    "Num_ref_s_%02d_%02d", "Tag_battle_basic_in", "Tag_battle_basic_out", "Tag_timeline_in",
                    "Tag_timeline_on", "Tag_timeline_loop", "Tag_timeline_out", "Tag_flag_focus_enemy_in",
                    "Tag_flag_focus_enemy_loop", "Tag_flag_focus_pc_in", "Tag_flag_focus_pc_loop",
                    "Tag_timeflag_arrow_loop", "Tag_timeflg_ech_loop", "Tag_timeflg_next_ene_in",
                    "Tag_timeflg_next_pc_in", "Tag_px_status_csr_pc%02d", "Tag_pc_status_3rd_in",
                    "Tag_pc_status_3rd_out", "Tag_pc_status_sel_pc%02d_in", "Tag_pc_status_sel_pc%02d_out",
                    "Tag_sub_info_in", "Tag_sub_info_out", "Tag_dur_gauge_0to100", "Tag_guard_on", "Tag_guard_loop",
                    "Tag_guard_off", "Tag_recover_on", "Tag_recover_loop", "Tag_recover_off", "Tag_support_on",
                    "Tag_support_loop", "Tag_support_off"})))},
        {"00x_battle_react", reactLayout()},
        // The support members' lists, one per party position, side by side over the party's
        // status on the right.
        {"00x_battle_info_VL_00", placedListArea("Root_btl_info_VL_00", 320, 3 * 64, -60.0f, 150.0f)},
        {"00x_battle_info_VL_01", placedListArea("Root_btl_info_VL_01", 320, 3 * 64, 270.0f, 150.0f)},
        {"00x_battle_info_VL_02", placedListArea("Root_btl_info_VL_02", 320, 3 * 64, 600.0f, 150.0f)},
        {"00x_battle_info_SL", supportInfoRow()},
        {"00x_battle_actdisp", actionCaptionLayout()},
        {"00x_battle_result", resultLayout()},
        // The result's item list inside its panel: three rows of the item row ("03_itemmenu_SL").
        {"00x_battle_result_VL", placedListArea("Root_battle_result_VL", kResultRowWidth,
                                                kResultRows * kResultRowHeight, -kResultRowWidth / 2.0f, kResultListTop)},
        {"00x_battle_intro", hudLayout({"Root_battle_intro", "Tag_battle_intro_in", "Tag_battle_intro_out"})},
        // The field.
        {"05_field", fieldNewsHeader(placeFieldName(hudLayout({"Root_field", "Null_field_name", "Txt_field_name",
                                                                "Tag_field_name_in", "Tag_field_name_out"})))},
        {"05_field_gimmick",
         addFieldIconTemplates(placeGimmickPrompts(hudLayout({"Root_field_gimmick", "Null_gim_10", "Null_gim_10b", "Txt_field_name_00",
                                        "Null_gim_11", "Null_gim_11b", "Txt_field_name_01", "Tag_fld_gim_10b_in",
                                        "Tag_fld_gim_10b_loop", "Tag_fld_gim_10b_out", "Tag_fld_gim_11b_in",
                                        "Tag_fld_gim_11b_loop", "Tag_fld_gim_11b_out"})))},
        {"05_field_feeling",
         hudLayout({"Root_fld_feeling", "Tag_fld_feeling_in", "Tag_fld_feeling_out", "Tag_fld_feeling_act",
                    "Tag_fld_feeling_0to100_0", "Tag_fld_feeling_0to100_1"})},
        // The item log's list area: five rows of the item row ("03_itemmenu_SL") down the left side.
        {"05_field_getitem_VL", placedListArea("Root_field_getitem_VL", 360, 5 * 40, -900.0f, 120.0f)},
        {"05_field_mission",
         placeMissionCards(hudLayout({"Root_mission_target", "Root_missionmenu_SL", "Txt_msn_title0",
                                      "Txt_msn_cntr_name0", "Num_msn_pt0", "Tex_msn_icn0_%02d", "Txt_tgt_title_00",
                                      "Num_tgt_pt_00", "Tex_tgt_icon_00", "Tag_mission_slot_in",
                                      "Tag_mission_slot_out", "Tag_mission_slot_clear_in",
                                      "Tag_mission_slot_clear_out", "Tag_mission_target_in",
                                      "Tag_mission_target_out", "Tag_mission_target_clear_in",
                                      "Tag_mission_target_clear_out"}))},
        {"05_field_tweet",
         hudLayout({"Root_field_tweet", "Null_twt_pc0%d", "Txt_tweet", "Tag_fld_tweet_pc0%d_in",
                    "Tag_fld_tweet_pc0%d_out"})},
        {"05_field_window", fieldWindowLayout()},
        {"99_cmn_dialog_c", portraitBalloonLayout()},
    };
    return layouts;
}

void writeHudLayouts(DemoDataSet& set) { writeScreenLayouts(set, hudLayoutDescriptions(), {}); }

} // namespace demodata
