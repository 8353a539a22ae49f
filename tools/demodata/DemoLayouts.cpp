// The demo set's layout files in every language's layout folder: the layouts the landed screens
// load, with the panes and animation tags they look up — the title screen, the shared dialog
// window, the two button-help bars, the short loading icon, the battle's skill list (its list
// area and its row), the phone (intro, first wallpaper, icon grid, music strip) and its table chat
// (top menu, group select, chat, talk-topic window and list) and the monster-raising window. Each file
// carries its own sprite sheet in its framework section and names textures of the common sheet
// "SLECommonTextures.vslt"; the "External/" sheets screens add to their layouts sit beside them.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "DemoArt.h"
#include "DemoTables.h"
#include "ambrix/layout/TextImage.h"
#include "LayoutFromDescription.h"
#include "SpriteSheetWriter.h"

namespace demodata {

namespace {

constexpr const char* kLayoutArchive = "PACK00_01.PAK";
constexpr const char* kLanguageLayoutFolders[kLanguageCount] = {"Res_EN/", "Res_CH/", "Res_JP/"};

// Text boxes are sized for the texts they show: a text box of no size has no text target, so it
// would draw nothing. A line of a list or a caption is one wide row; a message holds a few lines.
constexpr int16_t kLineWidth = 480;
constexpr int16_t kLineHeight = 40;
constexpr int16_t kRowTextWidth = 320;
constexpr int16_t kRowTextHeight = 32;

layoutfile::LayoutPaneDescription textBox(const std::string& name, int16_t width = kLineWidth,
                                          int16_t height = kLineHeight, std::u16string text = {}) {
    return {name, 2, false, width, height, 0x11, 1, std::move(text)};
}

layoutfile::LayoutPaneDescription placedTextBox(const std::string& name, int16_t width, int16_t height,
                                                float x, float y) {
    layoutfile::LayoutPaneDescription pane = textBox(name, width, height);
    pane.x = x;
    pane.y = y;
    return pane;
}

// A placed one-line text box that shrinks a text wider than itself until it fits.
layoutfile::LayoutPaneDescription fittedTextBox(const std::string& name, int16_t width, int16_t height,
                                                float x, float y) {
    layoutfile::LayoutPaneDescription pane = placedTextBox(name, width, height, x, y);
    pane.shrinksToFit = true;
    return pane;
}

// The title: its background and the game's name as pictures, the version in the lower right
// corner, the prompt under the name and the menu's entries below it (both lists in the same
// places), in layout units from the screen's middle, y up. Text boxes are sized for the texts
// they carry (a text box of no size has no text target, so it would draw nothing). The entry
// under the cursor stands on a warm bar with the cursor's mark on its left, and its second list's
// text, in the cursor's gold, lies over the first list's white; an entry that cannot be chosen
// (Load Game without a save file) comes in dimmed.
constexpr float kTitleMenuTop = -110.0f;
constexpr float kTitleMenuStep = 72.0f;
constexpr uint16_t kTitleCursorFrames = 5;
// Frame ranges of the entries' texts, after the cursor's (0 to 30): the menu's in animations.
constexpr float kTitleMenuInStart = 40.0f;
constexpr float kTitleGhostInStart = 60.0f;
constexpr float kTitleMenuInFrames = 10.0f;
constexpr float kTitleGhostAlpha = 0.3f;
constexpr uint32_t kTitleCursorTextColour = 0xFF8CD8FFu;  // a pale gold (red in the low byte)

layoutfile::LayoutDescription titleLayout() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_title", 0, false},
               {"Pic_title_bg", 1, false, 1920, 1080, 0x11, 1, {}, 0.0f, 0.0f, "title_bg"},
               {"Pic_title_logo", 1, false, 960, 320, 0x11, 1, {}, 0.0f, 230.0f, "title_logo"},
               {"Txt_ver", 2, false, 200, 40, 0x11, 1, u"Ver 1.00", 820.0f, -500.0f},
               {"fnt_press_any_btn", 2, false, 640, 64, 0x11, 1, u"PRESS ANY BUTTON", 0.0f, -260.0f}};
    const char* entries[] = {"newgame", "loadgame", "config", "extrachannel", "endgame"};
    const char16_t* captions[] = {u"NEW GAME", u"LOAD GAME", u"CONFIG", u"EXTRA CHANNEL", u"END GAME"};
    std::vector<std::string> entryPanes;
    for (size_t entry = 0; entry < std::size(entries); ++entry) {
        // Each entry's row is a group of its own (its texts, the cursor's bar and mark), which the
        // menu moves up into an entry's place it does not offer.
        const float y = kTitleMenuTop - kTitleMenuStep * float(entry);
        const std::string row = std::string("Null_title_") + entries[entry];
        d.panes.push_back({row, 0, false, 0, 0, 0x11, 1, {}, 0.0f, y});
        d.panes.push_back({std::string("Pic_title_cursor_") + entries[entry], 1, false, 440, 60, 0x11, 1, {}, 0.0f,
                           0.0f, "title_menu_cursor"});
        d.panes.push_back({std::string("Pic_title_mark_") + entries[entry], 1, false, 40, 40, 0x11, 1, {}, -190.0f,
                           0.0f, "cmn_cursor"});
        hangPane(d, std::string("Pic_title_cursor_") + entries[entry], row);
        hangPane(d, std::string("Pic_title_mark_") + entries[entry], row);
        for (int list = 0; list < 2; ++list) {
            layoutfile::LayoutPaneDescription text = {std::string("fnt_") + entries[entry] + std::to_string(list),
                                                      2, false, 480, 64, 0x11, 1, captions[entry], 0.0f, 0.0f};
            if (list == 1) {
                text.alpha = 0.0f;
                text.textColour = kTitleCursorTextColour;
            }
            d.panes.push_back(text);
            entryPanes.push_back(text.name);
            hangPane(d, text.name, row);
        }
    }
    // The prompt's animations take frame ranges of their own on its alpha curve: it fades in, pulses
    // while it waits and fades out on the press, staying out.
    const auto menuIn = [](float start) {
        return std::pair<uint16_t, uint16_t>(uint16_t(start), uint16_t(start + kTitleMenuInFrames));
    };
    d.animationTags = {{"Tag_title_in", 0, 30, {"Root_title"}},
                       {"Tag_title_in_00", 0, 30, {"Root_title"}},
                       {"Tag_title_in_03", 0, 30, {"Root_title"}},
                       {"Tag_title_out", 0, 10, {"Root_title"}},
                       {"Tag_press_any_btn_in", 0, 10, {"fnt_press_any_btn"}},
                       {"Tag_press_any_btn_loop", 20, 80, {"fnt_press_any_btn"}},
                       {"Tag_press_any_btn_enter", 90, 100, {"fnt_press_any_btn"}},
                       {"Tag_title_menu_in_loadgame_ghost", menuIn(kTitleGhostInStart).first,
                        menuIn(kTitleGhostInStart).second, entryPanes},
                       {"Tag_title_menu_in", menuIn(kTitleMenuInStart).first, menuIn(kTitleMenuInStart).second,
                        entryPanes}};
    using layoutfile::kCurveAlpha;
    using layoutfile::kKeyConstant;
    d.curves.push_back({"fnt_press_any_btn",
                        kCurveAlpha,
                        0,
                        {{0.0f, 0.0f}, {10.0f, 1.0f}, {20.0f, 1.0f}, {50.0f, 0.5f}, {80.0f, 1.0f}, {90.0f, 1.0f},
                         {100.0f, 0.0f}}});
    constexpr float f = float(kTitleCursorFrames);
    for (const char* entry : entries) {
        const std::string sel = std::string("Tag_menu_sel_") + entry + "_";
        const std::string plain = std::string("fnt_") + entry + "0", cursor = std::string("fnt_") + entry + "1";
        addCursorLook(d, {std::string("Pic_title_cursor_") + entry, std::string("Pic_title_mark_") + entry},
                      {sel + "on", sel + "off", {}, sel + "enter"}, kTitleCursorFrames);
        for (const char* state : {"on", "off", "enter"}) {
            auto tag = std::find_if(
                d.animationTags.begin(), d.animationTags.end(),
                [&](const layoutfile::LayoutAnimationDescription& t) { return t.name == sel + state; });
            tag->panes.push_back(cursor);
        }
        // The white text stands through the cursor's frames and fades in with the menu, Load
        // Game only dimmed when there is nothing to load; the gold one follows the cursor's look
        // and stays out while the menu comes in.
        const float ghost = std::string(entry) == "loadgame" ? kTitleGhostAlpha : 1.0f;
        d.curves.push_back({plain,
                            kCurveAlpha,
                            0,
                            {{5.0f * f, 1.0f, kKeyConstant},
                             {kTitleMenuInStart, 0.0f},
                             {kTitleMenuInStart + kTitleMenuInFrames, 1.0f, kKeyConstant},
                             {kTitleGhostInStart, 0.0f},
                             {kTitleGhostInStart + kTitleMenuInFrames, ghost, kKeyConstant}}});
        d.curves.push_back({cursor,
                            kCurveAlpha,
                            0,
                            {{0.0f, 0.0f},
                             {f, 1.0f, kKeyConstant},
                             {2.0f * f, 1.0f},
                             {3.0f * f, 0.0f, kKeyConstant},
                             {5.0f * f, 1.0f},
                             {5.5f * f, 0.4f},
                             {6.0f * f, 1.0f, kKeyConstant},
                             {kTitleMenuInStart - 1.0f, 0.0f, kKeyConstant}}});
    }
    return d;
}

// The shared dialog: three frames (a message; a message with yes and no; a message with three
// choices), each a window panel with its message and its choices on it, shown one at a time by its
// null pane, in layout units from the screen's middle, y up. The window's cursor moves over its
// choices in one column, up and down, so the choices of both frames stand one under the other in
// that column, the first on top, below the message. Each choice has a highlight bar under its text
// that its highlight animation fades in (played backwards, out).
constexpr int16_t kDialogChoiceWidth = 640;
constexpr int16_t kDialogChoiceHeight = 48;
constexpr float kDialogFirstChoiceBelowMessage = 85.0f;
constexpr float kDialogChoiceStep = 56.0f;
constexpr uint16_t kDialogHighlightFrames = 3;

void addDialogChoice(layoutfile::LayoutDescription& d, const std::string& frame, const std::string& text,
                     const std::string& cursor, const std::string& highlight, std::u16string caption,
                     float y) {
    d.panes.push_back(
        {cursor, 1, false, kDialogChoiceWidth, kDialogChoiceHeight, 0x11, 1, {}, 0.0f, y, "dialog_sel_frame"});
    d.parents.push_back({cursor, frame});
    layoutfile::LayoutPaneDescription choice =
        textBox(text, kDialogChoiceWidth - 24, kLineHeight, std::move(caption));
    choice.y = y;
    d.panes.push_back(choice);
    d.parents.push_back({text, frame});
    d.animationTags.push_back({highlight, 0, kDialogHighlightFrames, {cursor}});
    d.curves.push_back({cursor, layoutfile::kCurveAlpha, 0, {{0.0f, 0.0f}, {float(kDialogHighlightFrames), 1.0f}}});
}

layoutfile::LayoutDescription dialogLayout() {
    layoutfile::LayoutDescription d;
    d.panes.push_back({"Root_cmn_dialog_a", 0, false});
    // Each window is as tall as its message and its column of choices, with the same margins.
    const int16_t windowHeights[3] = {200, 276, 330};
    const float messageY[3] = {0.0f, 68.0f, 95.0f};
    for (int f = 0; f < 3; ++f) {
        const std::string n = "0" + std::to_string(f);
        d.panes.push_back({"Null_cmn_dialog_a_" + n, 0, false});
        d.panes.push_back({"Pic_dialog_window_" + n, 1, false, 1040, windowHeights[f], 0x11, 1, {}, 0.0f, 0.0f,
                           "dialog_window"});
        d.parents.push_back({"Pic_dialog_window_" + n, "Null_cmn_dialog_a_" + n});
        layoutfile::LayoutPaneDescription message = textBox("Txt_msg_" + n, 960, 120);
        message.y = messageY[f];
        d.panes.push_back(message);
        d.parents.push_back({"Txt_msg_" + n, "Null_cmn_dialog_a_" + n});
        d.animationTags.push_back({"Tag_cmn_dialog_a_" + n + "_in", 0, 5, {"Null_cmn_dialog_a_" + n}});
        d.animationTags.push_back({"Tag_cmn_dialog_a_" + n + "_out", 0, 5, {"Null_cmn_dialog_a_" + n}});
    }
    const auto choiceY = [&](int frame, int choice) {
        return messageY[frame] - kDialogFirstChoiceBelowMessage - kDialogChoiceStep * float(choice);
    };
    // Yes above no.
    addDialogChoice(d, "Null_cmn_dialog_a_01", "Txt_yes_01", "cmn_cursor_00_01", "Tag_cmn_dialog_a_01_yes_in",
                    u"YES", choiceY(1, 0));
    addDialogChoice(d, "Null_cmn_dialog_a_01", "Txt_no_01", "cmn_cursor_01_01", "Tag_cmn_dialog_a_01_no_in", u"NO",
                    choiceY(1, 1));
    for (int i = 0; i < 3; ++i) {
        const std::string index = std::to_string(i);
        addDialogChoice(d, "Null_cmn_dialog_a_02", "Txt_sel_0" + index + "_02", "cmn_cursor_0" + index + "_02",
                        "Tag_cmn_dialog_a_02_sel" + index + "_in", {}, choiceY(2, i));
    }
    return d;
}

// The button help: a bar along the bottom of the screen with the help's line on it. Both hang
// under a null pane below the root, which the in animation shows and the out animation hides
// again, so a bar with nothing polled leaves the screen instead of keeping its last line. The
// root is the game's own switch of the whole bar (an event or the message log takes it away and
// gives it back): showing the root again shows a hidden bar's last line only if the animations
// drove the root too, so they leave it alone. The game draws the normal
// and the event layouts every frame, the event one last, and switches only which of their lines
// shows: the event layout carries its line alone, since a bar of its own would lie over the
// normal layout's line and dim it to a shadow on every screen outside an event. The normal
// layout lays its bar twice, under its line, for the depth of shade both styles had.
constexpr int16_t kButtonHelpBarHeight = 64;
constexpr float kButtonHelpY = -500.0f;

layoutfile::LayoutDescription buttonHelpLayout(bool withBar) {
    layoutfile::LayoutDescription d;
    const std::string line = "Null_btn_help_line";
    d.panes = {{"Root_btn_help", 0, false}, {line, 0, false}};
    const char* const bars[] = {"Pic_btn_help_bar", "Pic_btn_help_bar_over"};
    if (withBar)
        for (const char* bar : bars)
            d.panes.push_back(
                {bar, 1, false, 1920, kButtonHelpBarHeight, 0x11, 1, {}, 0.0f, kButtonHelpY, "btn_help_bar"});
    // The line's box is the bar's own and sets its line from the top: the pad-button icons a line
    // shows hang from just below the pen to a full icon's height under it, lower than the letters,
    // so a line set in the middle of a shorter box let the box cut their lower part off (and put
    // it below the screen's edge).
    layoutfile::LayoutPaneDescription text{"Txt_btn_help", 2, false, 1200, kButtonHelpBarHeight, 0x11, 1, {},
                                           0.0f, kButtonHelpY};
    text.textAlignment = 0x10;
    d.panes.push_back(text);
    d.animationTags = {{"Tag_btn_help_in", 0, 8, {"Txt_btn_help"}}, {"Tag_btn_help_out", 0, 8, {"Txt_btn_help"}}};
    showPaneWith(d, line, "Tag_btn_help_in", 8, "Tag_btn_help_out");
    // The line goes on the out animation's first frame, not at its end: the bar hides once nothing
    // polled a button for two frames, and the screen that polled them is gone by then (a list
    // just left, a page still coming in, a choice whose buttons carry no captions); keyed to the
    // end, its line stayed on the bar naming buttons that no longer answered.
    for (layoutfile::LayoutCurveDescription& curve : d.curves)
        if (curve.pane == line && curve.attribute == layoutfile::kCurveVisibility)
            curve.keys.back().frame = 2.0f * 8.0f;
    hangPane(d, line, "Root_btn_help");
    if (withBar)
        for (const char* bar : bars)
            hangPane(d, bar, line);
    hangPane(d, "Txt_btn_help", line);
    return d;
}

layoutfile::LayoutDescription shortLoadingLayout() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_short_loading", 0, false},
               {"Pic_short_loading", 1, false, 96, 96, 0x11, 1, {}, 860.0f, -440.0f, "short_loading_ring"}};
    d.animationTags = {{"Tag_short_loading", 0, 30, {"Pic_short_loading"}}};
    return d;
}

// The battle's skill list, the first scrolling menu: a list area of five rows with its scroll bar
// (track and knob) and the row every slot copies, each root at its top-left corner.
constexpr int16_t kSkillRowHeight = 40;

layoutfile::LayoutDescription skillListAreaLayout() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_skill_list", 0, false, 480, 5 * kSkillRowHeight, 0},
               {"scroll_base", 1, false, 8, 5 * kSkillRowHeight, 0x11, 1, {}, 0.0f, 0.0f, "skill_scroll_bar"},
               {"scroll_slider", 1, false, 8, 5 * kSkillRowHeight}};
    return d;
}

layoutfile::LayoutDescription skillRowLayout() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_skill_slot", 0, false, 480, kSkillRowHeight, 0},
               {"Txt_skill_name", 2, false, 320, 32},
               {"Num_skill_usemp", 2, false, 64, 32},
               {"Tex_btl_menu_icn", 1, false, 32, 32},
               {"btl_2nd_cursor0_sub", 0, false},
               {"btl_2nd_cursor1_sub", 1, false, 480, kSkillRowHeight, 0x11, 1, {}, 0.0f, 0.0f, "skill_cursor"},
               {"btl_2nd_cursor_layer_sub", 0, false},
               {"btl_2nd_cursor1", 1, false, 480, kSkillRowHeight, 0x11, 1, {}, 0.0f, 0.0f, "skill_cursor"},
               {"btl_2nd_cursor_layer", 0, false}};
    d.animationTags = {{"Tag_skill_slot_in", 0, 10, {"Root_skill_slot"}},
                       {"Tag_skill_slot_out", 0, 10, {"Root_skill_slot"}},
                       {"Tag_skill_slot_cursor_in", 0, 10, {"btl_2nd_cursor1"}},
                       {"Tag_skill_slot_cursor_out", 0, 10, {"btl_2nd_cursor1"}},
                       {"Tag_skill_slot_cursor_sub_in", 0, 10, {"btl_2nd_cursor1_sub"}},
                       {"Tag_skill_slot_cursor_sub_out", 0, 10, {"btl_2nd_cursor1_sub"}}};
    return d;
}

std::string numberedName(const char* format, int n) {
    char name[48];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

// The chapter card: a band across the upper half of the screen (a conversation's last line may
// still stand in the middle) with the chapter's name on it and, under it, whether the chapter
// begins or ends. Every chapter 1 to 17 has its start and its end card;
// each fades its panes in over a quarter second, holds them and fades them out (one second in all).
constexpr int32_t kChapterCount = 17;
constexpr uint16_t kTitleCardFrames = 60;

void addCardFade(layoutfile::LayoutDescription& d, const std::string& pane, float frames) {
    d.curves.push_back({pane, layoutfile::kCurveAlpha, 0,
                        {{0.0f, 0.0f}, {15.0f, 1.0f}, {frames - 15.0f, 1.0f}, {frames, 0.0f}}});
}

layoutfile::LayoutDescription chapterTitleLayout() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_chapter", 0, false},
               {"Pic_chapter_band", 1, false, 1920, 240, 0x11, 1, {}, 0.0f, 200.0f, "chapter_band"},
               {"Txt_chapter_start", 2, false, 640, 56, 0x11, 1, u"BEGINS", 0.0f, 140.0f},
               {"Txt_chapter_end", 2, false, 640, 56, 0x11, 1, u"ENDS", 0.0f, 140.0f}};
    for (int32_t chapter = 1; chapter <= kChapterCount; ++chapter) {
        const std::string pane = numberedName("Txt_chapter_%02d", chapter);
        const std::string caption = "CHAPTER " + std::to_string(chapter);
        d.panes.push_back({pane, 2, false, 960, 96, 0x11, 1, std::u16string(caption.begin(), caption.end()), 0.0f,
                           230.0f});
        for (const char* kind : {"start", "end"})
            d.animationTags.push_back({numberedName("chapter_title_%02d_", chapter) + kind, 0, kTitleCardFrames,
                                       {"Root_chapter", "Pic_chapter_band", pane, std::string("Txt_chapter_") + kind}});
        addCardFade(d, pane, kTitleCardFrames);
    }
    for (const char* pane : {"Pic_chapter_band", "Txt_chapter_start", "Txt_chapter_end"})
        addCardFade(d, pane, kTitleCardFrames);
    return d;
}

// The time-zone card: over the whole screen (the field's characters and gimmicks let go of their
// models while a card covers the field), a narrower band in the upper part with the name of the
// part of the day that begins, one text per time zone 1 to 13; each card fades in, holds and fades
// out over one second, like the chapter cards, its cover in and out within a few frames.
layoutfile::LayoutDescription timeZoneLayout() {
    static const char16_t* const kZoneNames[13] = {
        u"EARLY MORNING", u"MORNING",      u"FIRST PERIOD", u"SECOND PERIOD", u"LUNCH BREAK",
        u"THIRD PERIOD",  u"FOURTH PERIOD", u"AFTER SCHOOL", u"EVENING",       u"NIGHT",
        u"LATE NIGHT",    u"MIDNIGHT",      u"DAWN"};
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_timezone", 0, false},
               {"Pic_timezone_cover", 1, false, 1920, 1080, 0x11, 1, {}, 0.0f, 0.0f, "timezone_cover"},
               {"Pic_timezone_band", 1, false, 1920, 120, 0x11, 1, {}, 0.0f, 300.0f, "timezone_band"}};
    for (int32_t zone = 1; zone <= 13; ++zone) {
        const std::string pane = numberedName("Txt_timezone_%03d", zone);
        d.panes.push_back({pane, 2, false, 960, 72, 0x11, 1, kZoneNames[zone - 1], 0.0f, 300.0f});
        d.animationTags.push_back({numberedName("Tag_TimeZone_%03d", zone), 0, kTitleCardFrames,
                                   {"Root_timezone", "Pic_timezone_cover", "Pic_timezone_band", pane}});
        addCardFade(d, pane, kTitleCardFrames);
    }
    addCardFade(d, "Pic_timezone_band", kTitleCardFrames);
    constexpr float kCoverFadeFrames = 4.0f;
    d.curves.push_back({"Pic_timezone_cover", layoutfile::kCurveAlpha, 0,
                        {{0.0f, 0.0f},
                         {kCoverFadeFrames, 1.0f},
                         {float(kTitleCardFrames) - kCoverFadeFrames, 1.0f},
                         {float(kTitleCardFrames), 0.0f}}});
    return d;
}

// The phone: its intro (four steps on the phone picture), the first wallpaper with its band, app
// title and music name, the icon grid of six slots with its highlight, and the music strip.
layoutfile::LayoutDescription phoneIntroLayout() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_freespe_intro", 0, false}, {"Pic_phone", 1, false, 440, 880, 0x11, 1, {}, 0.0f, 0.0f, "phone_body"}};
    for (const char* step : {"Tag_freespe_intro_in_00", "Tag_freespe_intro_in_01", "Tag_freespe_intro_out_00",
                             "Tag_freespe_intro_out_01"})
        d.animationTags.push_back({step, 0, 20, {"Pic_phone"}});
    return d;
}

// The phone's screen, inside its body, is about 366 x 696 layout units; the wallpaper reaches
// under the body's edge.
layoutfile::LayoutDescription phoneWallpaperLayout(int wallpaper) {
    layoutfile::LayoutDescription d;
    layoutfile::LayoutPaneDescription title = textBox("tex_text", 340, kLineHeight, u"PHONE");
    title.y = 300.0f;
    layoutfile::LayoutPaneDescription music = textBox("music_name", 300, kLineHeight);
    music.x = 20.0f;
    music.y = -320.0f;
    d.panes = {{"Root_freespe_top", 0, false},
               {"Pic_wallpaper",
                1,
                false,
                400,
                760,
                0x11,
                1,
                {},
                0.0f,
                0.0f,
                numberedName("phone_wallpaper_%02d", wallpaper)},
               {"Pic_obi", 1, false, 400, 64, 0x11, 1, {}, 0.0f, 300.0f, "phone_band"},
               title,
               music,
               {"17_playback02", 1, false, 24, 24, 0x11, 1, {}, -150.0f, -320.0f, "phone_band"}};
    // The band and its title come in with the home screen and go out under an open app.
    d.animationTags = {{"top_obi_in", 0, 20, {}}, {"top_obi_out", 0, 20, {}}};
    for (const char* pane : {"Pic_obi", "tex_text"})
        showPaneWith(d, pane, "top_obi_in", 10, "top_obi_out");
    return d;
}

// The icon grid: three columns and two rows of app icons on the screen, each slot's highlight
// frame around its icon; the icons' pictures are the layout's own, set by the app list.
constexpr int kAppIconCount = 8;

layoutfile::LayoutDescription phoneIconLayout() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_freespe_channel", 0, false}, {"Root_icon", 0, false}};
    for (int slot = 0; slot < 6; ++slot) {
        const std::string n = numberedName("%04d", slot);
        const float x = -115.0f + 115.0f * float(slot % 3), y = 140.0f - 150.0f * float(slot / 3);
        d.panes.push_back({"Null_icon_" + n, 0, false, 0, 0, 0x11, 1, {}, x, y});
        d.parents.push_back({"Null_icon_" + n, "Root_icon"});
        d.panes.push_back({"17_icon_noselect_" + n, 0, false});
        d.panes.push_back({"freespe_top_icon_" + n, 1, false, 96, 96});
        d.panes.push_back({"17_icon_hilight_" + n, 1, false, 112, 112, 0x11, 1, {}, 0.0f, 0.0f, "phone_icon_frame"});
        for (const char* kind : {"17_icon_noselect_", "freespe_top_icon_", "17_icon_hilight_"})
            d.parents.push_back({kind + n, "Null_icon_" + n});
    }
    for (int app = 0; app < kAppIconCount; ++app)
        d.textures.push_back(numberedName("17_freespe_app_icon_%02d", app));
    d.animationTags = {{"top_channel_hilight", 0, 60, {"Root_icon"}}};
    return d;
}

layoutfile::LayoutDescription phoneMusicLayout() {
    layoutfile::LayoutDescription d;
    layoutfile::LayoutPaneDescription music = textBox("music_name", 300, kLineHeight);
    music.x = 20.0f;
    music.y = -320.0f;
    d.panes = {{"Root_freespe_music", 0, false},
               music,
               {"17_playback02", 1, false, 24, 24, 0x11, 1, {}, -150.0f, -320.0f, "phone_music_bar"}};
    return d;
}

// The phone's wallpaper change on the phone's screen: a panel and the carousel's slots as rows in
// its order, slot 0 (the wallpaper before the chosen one) first; the chosen wallpaper (slot 1) is
// the second row, taller, its picture larger, under the cursor's frame, so the frame stands in the
// list between the wallpapers before and after it. Each row is a picture, a name and a "new" mark;
// the in, out, cursor and turning animations.
layoutfile::LayoutDescription wallpaperChangeLayout() {
    layoutfile::LayoutDescription d;
    // The caption above the panel (the home screen's band has gone out under the app).
    d.panes = {{"Root_wallpaper_change", 0, false},
               {"Pic_wpc_panel", 1, false, 360, 590, 0x11, 1, {}, 0.0f, -35.0f, "phone_list_frame"},
               demoLabel("Txt_wpc_caption", u"WALLPAPER", 340, 0.0f, 300.0f, 0x11)};
    constexpr float kChosenY = 150.0f, kRowStep = 60.0f;
    std::vector<std::string> slots;
    for (int slot = 0; slot < 7; ++slot) {
        const bool chosen = slot == 1;
        const float y = slot == 0 ? 232.0f : chosen ? kChosenY : 60.0f - kRowStep * float(slot - 2);
        const std::string null = numberedName("Null_slot_%02d", slot);
        d.panes.push_back({null, 0, false, 0, 0, 0x11, 1, {}, 0.0f, y});
        const std::string picture = numberedName("Tex_wpc_pic_%02d", slot);
        if (chosen)
            d.panes.push_back({picture, 1, false, 160, 90, 0x11, 1, {}, -80.0f, 0.0f, "17_wpc_pic_image00"});
        else
            d.panes.push_back({picture, 1, false, 80, 45, 0x11, 1, {}, -120.0f, 0.0f, "17_wpc_pic_image00"});
        const std::string name = numberedName("Txt_pic_name_%02d", slot);
        d.panes.push_back(chosen ? placedTextBox(name, 150, kRowTextHeight, 85.0f, 0.0f)
                                 : placedTextBox(name, 220, kRowTextHeight, 45.0f, 0.0f));
        d.panes.push_back({numberedName("Swt_wpc_new_%02d", slot), 1, false, 16, 16, 0x11, 1, {},
                           chosen ? 10.0f : 160.0f, chosen ? 36.0f : 14.0f, "phone_new_mark"});
        for (const char* kind : {"Tex_wpc_pic_%02d", "Txt_pic_name_%02d", "Swt_wpc_new_%02d"})
            d.parents.push_back({numberedName(kind, slot), null});
        slots.push_back(null);
    }
    d.panes.push_back({"wpc_cursor", 1, false, 346, 110, 0x11, 1, {}, 0.0f, kChosenY, "phone_icon_frame"});
    // The turns slide the slots, which already show their new wallpapers, in from the side the
    // carousel turned from: "_l" (a step to the right) from the right, "_r" from the left. A
    // turn's first frame is the slots' resting place, where the window sets both turns back once
    // one has ended.
    constexpr float kTurnFrames = 12.0f, kTurnLeftStart = 20.0f, kTurnShift = 60.0f;
    d.animationTags = {{"Tag_wallpaper_change_in", 0, 20, {"Root_wallpaper_change"}},
                       {"Tag_wallpaper_change_out", 0, 20, {"Root_wallpaper_change"}},
                       {"Tag_cursor_loop", 0, 40, {"wpc_cursor"}},
                       {"Tag_slot_act_r", 0, uint16_t(kTurnFrames), slots},
                       {"Tag_slot_act_l", uint16_t(kTurnLeftStart), uint16_t(kTurnLeftStart + kTurnFrames), slots}};
    using layoutfile::kKeyConstant;
    for (const std::string& slot : slots)
        d.curves.push_back({slot, layoutfile::kCurveTranslateX, 0,
                            {{0.0f, 0.0f, kKeyConstant},
                             {1.0f, -kTurnShift},
                             {kTurnFrames, 0.0f, kKeyConstant},
                             {kTurnLeftStart, 0.0f, kKeyConstant},
                             {kTurnLeftStart + 1.0f, kTurnShift},
                             {kTurnLeftStart + kTurnFrames, 0.0f, kKeyConstant}}});
    return d;
}

// The phone's jukebox on the phone's screen: the list frame (a panel, the caption, the scroll bar
// and the place of the list), the list area of ten rows, one track row (names, playing, playlist
// and new marks, the cursor highlight) and the background picture.
constexpr int16_t kJukeboxRowHeight = 48;
constexpr int16_t kJukeboxRowWidth = 340;
constexpr float kJukeboxListLeft = -170.0f;
constexpr float kJukeboxListTop = 250.0f;

layoutfile::LayoutDescription jukeboxFrameLayout() {
    layoutfile::LayoutDescription d;
    layoutfile::LayoutPaneDescription caption = placedTextBox("caption_text", 340, kLineHeight, 0.0f, 300.0f);
    caption.text = u"JUKEBOX";
    constexpr float kListMiddle = kJukeboxListTop - 5.0f * float(kJukeboxRowHeight);
    d.panes = {{"Root_jukebox_list_bg", 0, false},
               {"Pic_jukebox_panel", 1, false, 360, 10 * kJukeboxRowHeight + 40, 0x11, 1, {}, 0.0f,
                kListMiddle, "jukebox_frame"},
               {"Root_viewlayout", 0, false, 0, 0, 0x11, 1, {}, kJukeboxListLeft, kJukeboxListTop},
               caption,
               {"scroll_base", 1, false, 8, 10 * kJukeboxRowHeight, 0x11, 1, {}, 174.0f, kListMiddle,
                "phone_list_frame"},
               {"scroll_slider", 1, false, 8, 80, 0x11, 1, {}, 174.0f, kJukeboxListTop - 40.0f,
                "phone_icon_frame"}};
    d.animationTags = {{"caption", 0, 20, {"caption_text"}}, {"caption_out", 0, 20, {"caption_text"}}};
    return d;
}

layoutfile::LayoutDescription jukeboxListLayout() {
    layoutfile::LayoutDescription d;
    // The list keeps one row more than its height covers (the one that scrolls in): nine rows'
    // height give the ten rows of the panel.
    d.panes = {{"Root_jukebox_list_SL", 0, false, kJukeboxRowWidth, 9 * kJukeboxRowHeight, 0, 1, {},
                kJukeboxListLeft, kJukeboxListTop}};
    return d;
}

// A track's name on its row: written small enough that the demo set's longest names ("Festival
// Theme 10") fit at the same size as the shortest, so that the rows read alike; a longer name
// still shrinks to fit.
constexpr float kJukeboxNameScale = 0.8f;
layoutfile::LayoutPaneDescription jukeboxNameBox(const std::string& name, float y) {
    layoutfile::LayoutPaneDescription pane = fittedTextBox(name, 250, kRowTextHeight, 160.0f, y);
    pane.textScale = kJukeboxNameScale;
    return pane;
}

// One track row from its top-left corner: the cursor's bar behind the name, the playing triangle
// on the left, the playlist marks on the right (an empty frame: not in the playlist; a dot: in it)
// and the "new" dot before them.
layoutfile::LayoutDescription jukeboxRowLayout() {
    layoutfile::LayoutDescription d;
    constexpr float kMiddleY = -float(kJukeboxRowHeight) / 2.0f;
    d.panes = {{"Root_jukebox_VL", 0, false, kJukeboxRowWidth, kJukeboxRowHeight, 0},
               {"select_hilight", 1, false, kJukeboxRowWidth, kJukeboxRowHeight - 4, 0x11, 1, {},
                float(kJukeboxRowWidth) / 2.0f, kMiddleY, "phone_row_hilight"},
               jukeboxNameBox("music_name_off_0001", kMiddleY),
               jukeboxNameBox("music_name_on_0001", kMiddleY),
               {"17_playback01_0001", 1, false, 16, 16, 0x11, 1, {}, 16.0f, kMiddleY, "phone_play_mark"},
               {"17_playback02_0001", 1, false, 20, 20, 0x11, 1, {}, 16.0f, kMiddleY, "phone_icon_frame"},
               {"17_playlist01_0001", 1, false, 16, 16, 0x11, 1, {}, 318.0f, kMiddleY, "phone_icon_frame"},
               {"17_playlist02_0001", 1, false, 12, 12, 0x11, 1, {}, 318.0f, kMiddleY, "phone_new_mark"},
               {"17_playlist03_0001", 1, false, 16, 16, 0x11, 1, {}, 318.0f, kMiddleY, "phone_new_mark"},
               {"17_text_new", 1, false, 10, 10, 0x11, 1, {}, 296.0f, kMiddleY + 8.0f, "phone_new_mark"}};
    // The cursor's bar shows from the select animation's second frame on and stays at its end; the
    // rewound animation (frame 0) hides it on the row the cursor left.
    d.panes[1].hidden = true;
    d.animationTags = {{"select", 0, 30, {"select_hilight"}}};
    d.curves.push_back({"select_hilight",
                        layoutfile::kCurveVisibility,
                        0,
                        {{0.0f, 0.0f, layoutfile::kKeyConstant}, {1.0f, 1.0f, layoutfile::kKeyConstant}}});
    return d;
}

// The background: one of the nine music pictures over the whole phone screen.
layoutfile::LayoutDescription jukeboxBackgroundLayout() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_jukebox_bg", 0, false},
               {"17_juke_bg", 1, false, 366, 696, 0x11, 1, {}, 0.0f, 0.0f, "17_juke_bg00"}};
    d.animationTags = {{"bg", 0, 20, {"17_juke_bg"}}, {"bg_out", 0, 20, {"17_juke_bg"}}};
    return d;
}

// The phone's journal and hide-and-seek lists on the phone's screen: the main screen (a panel,
// the newest entry's header with its highlight, the decided entry's title and text, the scroll
// bar), the list area of five rows under the header and one row (its highlight behind its text).
constexpr int16_t kPhoneListRowHeight = 40;
constexpr int16_t kPhoneListWidth = 340;
constexpr float kPhoneListLeft = -170.0f;
constexpr float kPhoneListTop = 240.0f;

layoutfile::LayoutDescription phoneListMainLayout(const std::string& prefix, const char* tag, bool scrollBar) {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_" + std::string(tag), 0, false},
               {"Pic_" + prefix + "_panel", 1, false, 360, 680, 0x11, 1, {}, 0.0f, 0.0f, "phone_list_frame"},
               // The cursor's bar behind the newest entry and behind a list row: the phone's row
               // highlight, as its other lists have (the round icon frame, stretched over a row,
               // narrowed to points at its ends and cut through the row's first and last letters).
               {prefix + "_hot_list_on", 1, false, kPhoneListWidth, 44, 0x11, 1, {}, 0.0f, 280.0f, "phone_row_hilight"},
               placedTextBox("Txt_" + prefix + "_hot_on", 320, kLineHeight, 0.0f, 280.0f),
               placedTextBox("Txt_" + prefix + "_hot_off", 320, kLineHeight, 0.0f, 280.0f),
               placedTextBox("Txt_right_title", 320, kLineHeight, 0.0f, -20.0f),
               placedTextBox("Txt_right_detail", 320, 200, 0.0f, -170.0f)};
    const float listMiddle = kPhoneListTop - 2.5f * float(kPhoneListRowHeight);
    if (scrollBar) {
        d.panes.push_back(
            {"scroll_base", 1, false, 8, 5 * kPhoneListRowHeight, 0x11, 1, {}, 172.0f, listMiddle, "phone_list_frame"});
        d.panes.push_back(
            {"scroll_slider", 1, false, 8, 40, 0x11, 1, {}, 172.0f, kPhoneListTop - 20.0f, "phone_icon_frame"});
    } else {
        d.panes.push_back(
            {"has_icn_scroll_now", 1, false, 16, 16, 0x11, 1, {}, 172.0f, listMiddle, "phone_icon_frame"});
    }
    const std::string open = std::string("Tag_") + tag + "_IN";
    d.animationTags = {{open, 0, 20, {"Root_" + std::string(tag)}},
                       {std::string("Tag_") + tag + "_csr_IN", 0, 30, {prefix + "_hot_list_on"}}};
    return d;
}

layoutfile::LayoutDescription phoneListAreaLayout(const std::string& name) {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_" + name, 0, false, kPhoneListWidth, 5 * kPhoneListRowHeight, 0, 1, {}, kPhoneListLeft,
                kPhoneListTop}};
    return d;
}

layoutfile::LayoutDescription phoneListRowLayout(const std::string& name, const std::string& prefix,
                                                 const std::string& openTag, const std::string& cursorTag) {
    layoutfile::LayoutDescription d;
    // From the row's top-left corner, as the list places its rows.
    constexpr float kMiddleX = float(kPhoneListWidth) / 2.0f, kMiddleY = -float(kPhoneListRowHeight) / 2.0f;
    // The row the list copies is drawn too, where its own root is: that is off the screen (the list
    // places each copy's root itself).
    d.panes = {{"Root_" + name, 0, false, kPhoneListWidth, kPhoneListRowHeight, 0, 1, {}, -4000.0f, 0.0f},
               // The highlight shows on the cursor's row only (the window shows it there).
               {prefix + "_list_on", 1, true, kPhoneListWidth, kPhoneListRowHeight, 0x11, 1, {}, kMiddleX, kMiddleY,
                "phone_row_hilight"},
               {prefix + "_list_off", 0, false},
               placedTextBox("Txt_" + prefix + "_list_on", 320, kLineHeight, kMiddleX, kMiddleY),
               placedTextBox("Txt_" + prefix + "_list_off", 320, kLineHeight, kMiddleX, kMiddleY)};
    d.animationTags = {{openTag, 0, 20, {"Root_" + name}}, {cursorTag, 0, 30, {prefix + "_list_on"}}};
    return d;
}

// The extras phone's art album on the phone's screen: the caption band with its name and the list panel, the
// five category rows at the top, the album's page of twelve thumbnails (4 x 3 cells, each with its
// frame) below them with its three page markers and arrows, and the viewer's title and number.
layoutfile::LayoutDescription galleryLayout() {
    // The band in layout units (1.5 to the screen's pixel), from the screen's top edge down.
    constexpr int16_t kArtbookBandHeight = int16_t(art::kGalleryTitleBand * 3 / 2);
    constexpr float kArtbookBandY = 540.0f - float(kArtbookBandHeight) / 2.0f;
    layoutfile::LayoutDescription d;
    constexpr float kPageY = -130.0f;
    constexpr float kCellSide = 80.0f;
    d.panes = {{"Root_designchannel", 0, false},
               {"caption", 1, false, 366, 40, 0x11, 1, {}, 0.0f, 320.0f, "phone_band"},
               demoLabel("Txt_gallery_caption", u"GALLERY", 340, 0.0f, 320.0f, 0x11),
               {"list_bg", 1, false, 360, 620, 0x11, 1, {}, 0.0f, -20.0f, "phone_list_frame"},
               {"Root_artbook", 0, false},
               // The viewer's band across the top of the screen, which its full-screen pictures
               // leave clear: the title in the middle and the number at the right.
               {"artbook_band", 1, false, 1920, kArtbookBandHeight, 0x11, 1, {}, 0.0f, kArtbookBandY, "artbook_band"},
               placedTextBox("Txt_text", 900, kLineHeight, 0.0f, kArtbookBandY),
               placedTextBox("Txt_count", 120, kLineHeight, 820.0f, kArtbookBandY),
               {"image_arrow_l", 1, false, 24, 24, 0x11, 1, {}, -165.0f, 0.0f, "phone_icon_frame"},
               {"arrow01_01", 1, false, 16, 24, 0x11, 1, {}, -172.0f, kPageY, "phone_icon_frame"},
               {"arrow01_02", 1, false, 16, 24, 0x11, 1, {}, 172.0f, kPageY, "phone_icon_frame"}};
    d.parents = {{"artbook_band", "Root_artbook"},
                 {"Txt_text", "Root_artbook"},
                 {"Txt_count", "Root_artbook"},
                 {"image_arrow_l", "Root_artbook"}};
    // The rows' names are the layout's own texts (the game only shows the cursor's row): the
    // categories the rows stand for, whose pictures the demo set draws as people, school
    // buildings, emblems, monsters and scenes (rows 3 and 4 are categories 4 and 3).
    static const char16_t* const kCategoryNames[5] = {u"CHARACTERS", u"BUILDINGS", u"EMBLEMS", u"MONSTERS",
                                                      u"SCENES"};
    std::vector<std::string> rows;
    for (int row = 0; row < 5; ++row) {
        const float y = 250.0f - 48.0f * float(row);
        d.panes.push_back(
            {numberedName("hilight_%02d", row), 1, false, 320, 40, 0x11, 1, {}, 0.0f, y, "phone_icon_frame"});
        layoutfile::LayoutPaneDescription name =
            placedTextBox(numberedName("material_%02d", row), 300, kLineHeight, 0.0f, y);
        name.text = kCategoryNames[row];
        d.panes.push_back(name);
        rows.push_back(numberedName("hilight_%02d", row));
    }
    // The page picture the album shows; the two others only carry the page that scrolls in.
    d.panes.push_back({"design_image_list_0000", 1, false, int16_t(4 * kCellSide), int16_t(3 * kCellSide), 0x11, 1,
                       {}, 0.0f, kPageY, "23_design_image_list00"});
    d.panes.push_back({"design_image_list_0001", 1, false});
    d.panes.push_back({"design_image_list_0002", 1, false});
    std::vector<std::string> cells;
    for (int cell = 0; cell < 12; ++cell) {
        const std::string null = numberedName("Null_list_hilight_%04d", cell);
        const float x = (float(cell % 4) - 1.5f) * kCellSide, y = kPageY + (1.0f - float(cell / 4)) * kCellSide;
        d.panes.push_back({null, 0, false, 0, 0, 0x11, 1, {}, x, y});
        d.panes.push_back({numberedName("list_frame_%04d", cell), 1, false, int16_t(kCellSide), int16_t(kCellSide),
                           0x11, 1, {}, 0.0f, 0.0f, "phone_icon_frame"});
        d.parents.push_back({numberedName("list_frame_%04d", cell), null});
        cells.push_back(null);
    }
    std::vector<std::string> pages = {"design_image_list_0000", "design_image_list_0001", "design_image_list_0002"};
    for (int page = 0; page < 3; ++page)
        d.panes.push_back({numberedName("scroll_slider_%04d", page), 1, false, 16, 16, 0x11, 1, {},
                           -30.0f + 30.0f * float(page), kPageY - 1.5f * kCellSide - 24.0f, "phone_icon_frame"});
    d.animationTags = {{"caption_in", 0, 20, {"caption"}},           {"caption_out", 0, 20, {"caption"}},
                       {"list_bg_in", 0, 20, {"list_bg"}},           {"list_bg_out", 0, 20, {"list_bg"}},
                       {"select_hilight", 0, 40, rows},              {"list_hilight", 0, 40, cells},
                       {"list_arrow", 0, 40, {"arrow01_01", "arrow01_02"}},
                       {"image_scroll_up", 0, 12, pages},            {"image_scroll_down", 0, 12, pages},
                       {"image_arrow", 0, 40, {"image_arrow_l"}}};
    return d;
}

// The phone's table chat: the selection (top menu and group select), one chat of six two-sided
// row slots, the talk-topic header window, and the topic list's area and row.
// The top menu on the upper part of the phone's screen: a panel with the chat's name at the top
// and the six members' faces with their names in two rows of three.
layoutfile::LayoutDescription tableChatTopLayout() {
    layoutfile::LayoutDescription d;
    // On the upper part of the screen, where the home screen's band went out.
    d.panes = {{"Root_tablechat_top", 0, false},
               {"Pic_tablechat_top_panel", 1, false, 360, 196, 0x11, 1, {}, 0.0f, 168.0f, "tablechat_frame"},
               fittedTextBox("txt_table_name", 330, kRowTextHeight, 0.0f, 244.0f)};
    for (int slot = 1; slot <= 6; ++slot) {
        const int i = slot - 1;
        const std::string null = numberedName("Null_chara_%04d", slot);
        const float x = -115.0f + 115.0f * float(i % 3), y = 186.0f - 76.0f * float(i / 3);
        d.panes.push_back({null, 0, false, 0, 0, 0x11, 1, {}, x, y});
        d.panes.push_back({numberedName("tex_char_icon01_%04d", slot), 1, false, 44, 44, 0x11, 1, {}, 0.0f,
                           10.0f, "17_tc_char_icon00"});
        d.panes.push_back(fittedTextBox(numberedName("txt_charaname%02d", slot), 110, 24, 0.0f, -24.0f));
        d.parents.push_back({numberedName("tex_char_icon01_%04d", slot), null});
        d.parents.push_back({numberedName("txt_charaname%02d", slot), null});
    }
    d.animationTags = {{"caption_in", 0, 15, {"txt_table_name"}},
                       {"caption_out", 0, 15, {"txt_table_name"}},
                       {"member_in", 0, 15, {"Null_chara_0001"}},
                       {"member_out", 0, 15, {"Null_chara_0001"}}};
    return d;
}

// The group select under the top menu: four rows, each a panel with the chat's icon, name,
// description, "new" dot and the cursor's frame. The carousel's prepared rows (slots 5 and 6 above
// the first row, 7 and 8 below the last) lie behind the first and the last row: they come first in
// drawing order.
// The chat's name: a line tall enough for the descenders ("Library", "Rooftop"), its left edge
// beside the icon and its right edge short of the "new" dot, so a long name shrinks before it
// reaches the dot or the panel's frame.
constexpr int16_t kTableNameWidth = 226;
constexpr float kTableNameX = 20.0f;
layoutfile::LayoutDescription tableChatSelectLayout() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_tablechat_01", 0, false}, {"Null_rows", 0, false}};
    constexpr float kRowStep = 90.0f, kFirstRowY = 20.0f;
    for (int slot : {5, 6, 7, 8, 1, 2, 3, 4}) {
        const int place = slot <= 4 ? slot - 1 : slot <= 6 ? 0 : 3;
        const std::string null = numberedName("Null_table_select_%04d", slot);
        d.panes.push_back({null, 0, false, 0, 0, 0x11, 1, {}, 0.0f, kFirstRowY - kRowStep * float(place)});
        d.parents.push_back({null, "Null_rows"});
        const std::vector<layoutfile::LayoutPaneDescription> parts = {
            {numberedName("Pic_table_select_bg_%04d", slot), 1, false, 340, 84, 0x11, 1, {}, 0.0f, 0.0f,
             "tablechat_frame"},
            {numberedName("hilight_%04d", slot), 1, false, 346, 90, 0x11, 1, {}, 0.0f, 0.0f,
             "phone_icon_frame"},
            {numberedName("tex_char_icon01_%04d", slot), 1, false, 56, 56, 0x11, 1, {}, -130.0f, 0.0f,
             "17_tc_char_icon00"},
            fittedTextBox(numberedName("txt_table_name_%04d", slot), kTableNameWidth, kDemoTextBoxHeight,
                          kTableNameX, 16.0f),
            fittedTextBox(numberedName("txt_%04d", slot), 250, 26, 32.0f, -18.0f),
            {numberedName("w_icon01_%04d", slot), 1, false, 14, 14, 0x11, 1, {}, 152.0f, 26.0f,
             "phone_new_mark"}};
        for (const layoutfile::LayoutPaneDescription& part : parts) {
            d.panes.push_back(part);
            d.parents.push_back({part.name, null});
        }
    }
    const float barMiddle = kFirstRowY - 1.5f * kRowStep;
    d.panes.push_back({"Null_scroll", 0, false});
    d.panes.push_back({"scroll_base", 1, false, 8, 352, 0x11, 1, {}, 176.0f, barMiddle, "phone_list_frame"});
    for (const char* slider : {"scroll_slider01", "scroll_slider02"})
        d.panes.push_back({slider, 1, false, 8, 60, 0x11, 1, {}, 176.0f, barMiddle, "phone_icon_frame"});
    for (const char* pane : {"scroll_base", "scroll_slider01", "scroll_slider02"})
        d.parents.push_back({pane, "Null_scroll"});
    d.animationTags = {{"select01_in", 0, 15, {"Null_rows"}},   {"select01_out", 0, 15, {"Null_rows"}},
                       {"select02_out", 0, 15, {"Null_rows"}},  {"hilight01", 0, 30, {"hilight_0001"}},
                       {"select_up01", 0, 10, {"Null_rows"}},   {"select_up02", 0, 10, {"Null_rows"}},
                       {"select_down01", 0, 10, {"Null_rows"}}, {"select_down02", 0, 10, {"Null_rows"}}};
    return d;
}

// One open chat, under the top menu's panel: six row slots stacked down the phone's screen, each a
// left side (another character: face, then the bubble) and a right side (the player: the bubble,
// then the face). The chat shows its five rows in slots 5 to 1 from the top and the row scrolling
// in below them in slot 6, so the slots stand in that order; a bubble is a framed panel drawn
// before its text, a stamp a framed picture, and the scroll bar runs down the screen's right edge.
constexpr float kChatRowStep = 66.0f;
constexpr float kChatFirstRowY = 30.0f;
constexpr int16_t kChatBubbleWidth = 286;
constexpr int16_t kChatBubbleHeight = 64;

// A chat line in its bubble: set at one size, a little smaller than the other texts, and wrapped
// onto a second line when long, so that every line reads at the same size (shrunk to the bubble's
// width, the long lines came out so small that the one-texel stems of "l" and "i" vanished).
constexpr float kChatTextScale = 0.7f;
layoutfile::LayoutPaneDescription chatLineBox(const std::string& name) {
    layoutfile::LayoutPaneDescription pane =
        placedTextBox(name, kChatBubbleWidth - 24, kChatBubbleHeight - 4, 0.0f, 0.0f);
    pane.textScale = kChatTextScale;
    // The two lines of a long text close up so that both stand inside the bubble.
    pane.lineSpacing = -3;
    return pane;
}

float tableChatRowY(int slot) {
    const int place = slot == 6 ? 5 : 5 - slot;
    return kChatFirstRowY - kChatRowStep * float(place);
}

layoutfile::LayoutDescription tableChatChatLayout() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_tablechat_02", 0, false}};
    for (int slot = 1; slot <= 6; ++slot)
        for (int side = 0; side < 2; ++side) {
            // Left names carry three digits, right ones two.
            const char* digits = side == 0 ? "%03d" : "%02d";
            const auto named = [&](const std::string& stem) { return numberedName((stem + digits).c_str(), slot); };
            const float facing = side == 0 ? -1.0f : 1.0f;
            const std::string row = numberedName(side == 0 ? "Null_chat_l_%02d" : "Null_chat_r_%02d", slot);
            const std::string faceFrame = named("Null_chat_icon_"), bubble = named("Null_chat_talk_"),
                              stampFrame = named("Null_chat_stamp_");
            const std::string bubbleAccessory = named(side == 0 ? "17_tc_win04_acc_" : "17_tc_win03_acc_");
            const std::string stampAccessory = bubbleAccessory + "_0000";
            d.panes.push_back({row, 0, false, 0, 0, 0x11, 1, {}, 0.0f, tableChatRowY(slot)});
            const std::vector<std::pair<layoutfile::LayoutPaneDescription, std::string>> parts = {
                {{faceFrame, 0, false, 0, 0, 0x11, 1, {}, 150.0f * facing, 0.0f}, row},
                {{named("tex_17_tc_char_icon_"), 1, false, 44, 44, 0x11, 1, {}, 0.0f, 0.0f}, faceFrame},
                {{bubble, 0, false, 0, 0, 0x11, 1, {}, -22.0f * facing, 0.0f}, row},
                {{bubbleAccessory,
                  1,
                  false,
                  kChatBubbleWidth,
                  kChatBubbleHeight,
                  0x11,
                  1,
                  {},
                  0.0f,
                  0.0f,
                  "tablechat_frame"},
                 bubble},
                {chatLineBox(named("txt_talk_")), bubble},
                {{stampFrame, 0, false, 0, 0, 0x11, 1, {}, 70.0f * facing, 0.0f}, row},
                {{stampAccessory, 1, false, 64, 64, 0x11, 1, {}, 0.0f, 0.0f, "tablechat_frame"}, stampFrame},
                {{named("tex_tc_stamp_"), 1, false, 56, 56, 0x11, 1, {}, 0.0f, 0.0f}, stampFrame},
                {{named("tex_17_tc_win02_acc_"), 1, false, 24, 24, 0x11, 1, {}, 132.0f * facing, -18.0f},
                 row},
                {{named("17_w_icon02_"),
                  1,
                  false,
                  14,
                  14,
                  0x11,
                  1,
                  {},
                  128.0f * facing,
                  24.0f,
                  "phone_new_mark"},
                 row}};
            for (const auto& [pane, parent] : parts) {
                d.panes.push_back(pane);
                d.parents.push_back({pane.name, parent});
            }
        }
    // The slider hangs from its top like the bar, so its scale shortens it downwards and the chat
    // moves it down by a row's share of the bar.
    const float barTop = kChatFirstRowY + kChatRowStep / 2.0f;
    const int16_t barHeight = int16_t(6 * kChatRowStep);
    d.panes.push_back({"Null_scroll", 0, false});
    d.panes.push_back({"scroll_base", 1, false, 8, barHeight, 0, 1, {}, 176.0f, barTop, "phone_list_frame"});
    d.panes.push_back({"scroll_slider", 1, false, 8, barHeight, 0, 1, {}, 176.0f, barTop, "phone_icon_frame"});
    d.parents.push_back({"scroll_base", "Null_scroll"});
    d.parents.push_back({"scroll_slider", "Null_scroll"});
    for (const char* tag : {"chat_list_l_01_in", "chat_list_l_01_out", "chat_list_l_02_in", "chat_list_l_02_out"})
        d.animationTags.push_back({tag, 0, 15, {"Null_chat_l_01", "Null_chat_l_02"}});
    for (const char* tag : {"chat_list_r_01_in", "chat_list_r_01_out", "chat_list_r_02_in", "chat_list_r_02_out"})
        d.animationTags.push_back({tag, 0, 15, {"Null_chat_r_01", "Null_chat_r_02"}});
    for (const char* tag : {"stamp_scroll_up", "stamp_scroll_down"})
        d.animationTags.push_back({tag, 0, 10, {"Null_chat_stamp_001", "Null_chat_stamp_01"}});
    for (const char* tag : {"chat_list_scroll_up", "chat_list_scroll_down"})
        d.animationTags.push_back({tag, 0, 10, {"Null_chat_l_03", "Null_chat_r_03"}});
    return d;
}

layoutfile::LayoutDescription tableChatTopicLayout() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_tablechat_03", 0, false}, textBox("txt_tablename"), {"tex_char_icon00", 1, false},
               textBox("txt_text", kLineWidth, 160), {"scroll_base", 1, false, 8, 200}, {"scroll_slider", 1, false, 8, 100},
               {"Null_accent", 0, false}};
    d.animationTags = {{"talk_in", 0, 15, {"Root_tablechat_03"}},
                       {"talk_out", 0, 15, {"Root_tablechat_03"}},
                       {"talk_acc", 0, 60, {"Null_accent"}}};
    return d;
}

constexpr int16_t kTopicRowHeight = 40;

layoutfile::LayoutDescription tableChatTopicAreaLayout() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_tablechat_03_VL", 0, false, 400, 5 * kTopicRowHeight, 0}};
    return d;
}

layoutfile::LayoutDescription tableChatTopicRowLayout() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_tablechat_03_SL", 0, false, 400, kTopicRowHeight, 0},
               textBox("txt_0001", kRowTextWidth, kRowTextHeight),
               {"17_text_new", 1, false},
               {"Pic_hilight", 1, false}};
    d.animationTags = {{"text_in", 0, 10, {"txt_0001"}},
                       {"text_out", 0, 10, {"txt_0001"}},
                       {"hilight", 0, 30, {"Pic_hilight"}}};
    return d;
}

// The monster-raising window on the phone's screen: the caption at the top; under it the play
// screen's panel with the monster's field (the monster picture wanders over it, the field scaled so
// that the window's range of moves stays on the screen), the monster's name, the five parameter rows
// (a name, a track, the gauge panes in three kinds and the star of a full parameter), the talk, the
// question and the message lines, and the three menus with their items' two looks, highlights and
// marks (the answers hung under their own roots).
constexpr float kNurtureFieldScale = 0.42f;
// The parameter names' boxes: from 14 units inside the panel's left edge to 4 short of the gauges'
// track, the names drawn at 0.7 of the font's size.
constexpr int16_t kNurtureLabelWidth = 108;
constexpr float kNurtureLabelX = -112.0f;
constexpr float kNurtureLabelScale = 0.7f;
constexpr int kNurtureParams = 5;
constexpr int kNurtureGaugeFirst[kNurtureParams] = {11, 16, 21, 26, 31};
constexpr int kNurtureGaugeCount[kNurtureParams] = {5, 5, 5, 5, 10};

layoutfile::LayoutDescription nurtureLayout() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_caption", 0, false},
               {"Pic_nurture_caption", 1, false, 360, 48, 0x11, 1, {}, 0.0f, 318.0f, "phone_band"},
               demoLabel("Txt_nurture_caption", u"RAISING", 340, 0.0f, 318.0f, 0x11),
               {"Root_playscreen", 0, false},
               {"Pic_nurture_panel", 1, false, 360, 620, 0x11, 1, {}, 0.0f, -26.0f, "phone_list_frame"},
               {"Pic_nurture_field", 1, false, 340, 110, 0x11, 1, {}, 0.0f, 232.0f, "nurture_field"}};
    for (const char* pane : {"Pic_nurture_caption", "Txt_nurture_caption"})
        hangPane(d, pane, "Root_caption");
    for (const char* pane : {"Pic_nurture_panel", "Pic_nurture_field"})
        hangPane(d, pane, "Root_playscreen");
    // The monster moves from its field's middle, up to 350 units to either side and 150 up.
    layoutfile::LayoutPaneDescription field = {
        "Null_nurture_field", 0, false, 0, 0, 0x11, 1, {}, 0.0f, 212.0f};
    field.scale = kNurtureFieldScale;
    d.panes.push_back(field);
    hangPane(d, "Null_nurture_field", "Root_playscreen");
    d.panes.push_back(
        {"tex_monster_image", 1, false, 300, 300, 0x11, 1, {}, 0.0f, 0.0f, "17_nurture_tex_00"});
    hangPane(d, "tex_monster_image", "Null_nurture_field");
    d.panes.push_back(
        {"tex_monster_image_0000", 1, false, 64, 64, 0x11, 1, {}, 140.0f, 250.0f, "17_nurture_tex_00"});
    d.panes.push_back(
        {"tex_monster_name", 1, false, 200, 32, 0x11, 1, {}, 0.0f, 150.0f, "17_nurture_tex_10"});
    for (const char* pane : {"tex_monster_image_0000", "tex_monster_name"})
        hangPane(d, pane, "Root_playscreen");
    // The parameter rows: the name on the left, the track, the gauge panes (hidden until the status
    // shows them) and the full parameter's star or dot on the right.
    static const char16_t* const kParamNames[kNurtureParams] = {u"VIT", u"CHARM", u"WIT", u"STRESS",
                                                                u"GROWTH"};
    for (int p = 0; p < kNurtureParams; ++p) {
        const float y = 112.0f - 32.0f * float(p);
        const std::string label = numberedName("Txt_nurture_param_%d", p);
        // The names stand clear of the panel's left edge (at -180) and end short of the gauges (from
        // -54), all at one size small enough for the longest (GROWTH) to fit its box unshrunk.
        d.panes.push_back(demoLabel(label, kParamNames[p], kNurtureLabelWidth, kNurtureLabelX, y, 0x01));
        d.panes.back().textScale = kNurtureLabelScale;
        d.panes.back().shrinksToFit = true;
        const std::string track = numberedName("Pic_nurture_track_%d", p);
        d.panes.push_back({track, 1, false, 176, 18, 0x11, 1, {}, 34.0f, y, "nurture_gauge_track"});
        hangPane(d, label, "Root_playscreen");
        hangPane(d, track, "Root_playscreen");
        const int count = kNurtureGaugeCount[p];
        const float step = count == 5 ? 34.0f : 17.0f;
        const int16_t width = count == 5 ? 30 : 14;
        for (int l = 0; l < count; ++l)
            for (int variant = 1; variant <= 3; ++variant) {
                char name[32];
                std::snprintf(name, sizeof name, "status_acc_%02d_00%2d", variant, kNurtureGaugeFirst[p] + l);
                static const char* const kLooks[3] = {"nurture_gauge_kept", "nurture_gauge_lost",
                                                      "nurture_gauge_gained"};
                d.panes.push_back({name,
                                   1,
                                   true,
                                   width,
                                   12,
                                   0x11,
                                   1,
                                   {},
                                   -50.0f + float(width) / 2.0f + step * float(l),
                                   y,
                                   kLooks[variant - 1]});
                hangPane(d, name, "Root_playscreen");
            }
        if (p < 4) {
            d.panes.push_back(
                {numberedName("star%04d", p + 1), 1, true, 22, 22, 0x11, 1, {}, 156.0f, y, "nurture_star"});
            d.panes.push_back({numberedName("17_text_n02_%02d", p + 1),
                               1,
                               true,
                               12,
                               12,
                               0x11,
                               1,
                               {},
                               156.0f,
                               y,
                               "nurture_dot"});
            hangPane(d, numberedName("star%04d", p + 1), "Root_playscreen");
            hangPane(d, numberedName("17_text_n02_%02d", p + 1), "Root_playscreen");
        }
    }
    // The monster's talk under the gauges (two lines), and below it the opening and ending pages
    // (three lines of 33 units each, so the box is deeper than three lines: at 100 units the third
    // line's lower half was cut off). It hangs from the same top edge and ends above the start
    // choice's first row. The question stands over the pages' place with the answers (menu b,
    // below).
    d.panes.push_back(placedTextBox("txt_text_0001", 340, 72, 0.0f, -62.0f));
    d.panes.push_back(placedTextBox("txt_text_0000", 340, 120, 0.0f, -160.0f));
    for (const char* text : {"txt_text_0001", "txt_text_0000"})
        hangPane(d, text, "Root_playscreen");
    // The menus: start or leave (a), the three answers (b) and the single prompt (c); each item a
    // highlight bar behind a mark and the item's picture, in its chosen ("on") and other ("off")
    // look.
    const char* groups[3] = {"a", "b", "c"};
    const int items[3] = {2, 3, 1};
    static const char* const kHighlights[3][3] = {
        {"17_text_n01_hilight01", "17_text_n01_hilight02", nullptr},
        {"17_text_n01_hilight01_0001", "17_text_n01_hilight01_0002", "17_text_n01_hilight01_0003"},
        {"17_text_n01_hilight01_0004", nullptr, nullptr}};
    static const char* const kItemPictures[3][3] = {{"nurture_item_start", "nurture_item_leave", nullptr},
                                                    {nullptr, nullptr, nullptr},
                                                    {"nurture_item_next", nullptr, nullptr}};
    for (int g = 0; g < 3; ++g) {
        const std::string root = std::string("Null_") + groups[g];
        d.panes.push_back({root, 0, false});
        hangPane(d, root, "Root_playscreen");
        if (g == 1) {
            // The question on a panel of its own, which covers the last opening page still set
            // below it.
            d.panes.push_back(
                {"Pic_nurture_question", 1, false, 344, 100, 0x11, 1, {}, 0.0f, -150.0f, "phone_question_frame"});
            d.panes.push_back(placedTextBox("txt_text", 340, 96, 0.0f, -150.0f));
            hangPane(d, "Pic_nurture_question", root);
            hangPane(d, "txt_text", root);
        }
        for (int i = 1; i <= items[g]; ++i) {
            const float y = (g == 2 ? -282.0f : -232.0f) - 36.0f * float(i - 1);
            std::string row = root;
            float rowY = y;
            if (g == 1) {
                row = numberedName("Null_select_b_%02d", i);
                d.panes.push_back({row, 0, false, 0, 0, 0x11, 1, {}, 0.0f, y});
                hangPane(d, row, root);
                rowY = 0.0f;
            }
            d.panes.push_back(
                {kHighlights[g][i - 1], 1, false, 340, 36, 0x11, 1, {}, 0.0f, rowY, "phone_row_hilight"});
            hangPane(d, kHighlights[g][i - 1], row);
            for (const char* variant : {"on", "off"}) {
                const bool on = variant[1] == 'n';
                char name[48];
                std::snprintf(name, sizeof name, "17_text_acc%02d_%s_%s", i, groups[g], variant);
                const int16_t side = on ? 16 : 10;
                d.panes.push_back({name,
                                   1,
                                   false,
                                   side,
                                   side,
                                   0x11,
                                   1,
                                   {},
                                   -150.0f,
                                   rowY,
                                   on ? "phone_play_mark" : "nurture_dot"});
                hangPane(d, name, row);
                std::snprintf(name, sizeof name, "17_text_n01_%s_%02d_%s", groups[g], i, variant);
                const char* picture = kItemPictures[g][i - 1];
                const std::string texture = picture != nullptr ? std::string(picture) + (on ? "_on" : "_off")
                                                               : std::string("17_nurture_tex_20");
                d.panes.push_back({name, 1, false, 280, 32, 0x11, 1, {}, 14.0f, rowY, texture});
                hangPane(d, name, row);
            }
        }
    }
    d.animationTags = {{"caption_in", 0, 15, {"Root_caption"}},      {"caption_out", 0, 15, {"Root_caption"}},
                       {"playscreen_ac_in", 0, 15, {"Null_a"}},      {"playscreen_ac_out", 0, 15, {"Null_a"}},
                       {"playscreen_b_in", 0, 15, {"Null_b"}},       {"playscreen_b_out", 0, 15, {"Null_b"}},
                       {"hilight01", 0, 30, {"17_text_n01_hilight01"}}};
    return d;
}

// The pictures of a layout's own sheet and those it names from the common sheet.
struct DemoTextures {
    std::vector<std::string> own;     // in the layout's own sheet
    std::vector<std::string> shared;  // named from the common sheet
};

DemoTextures texturesOf(const std::string& layout) {
    if (layout == "12_title")
        return {{"title_bg", "title_logo", "title_menu_frame", "title_menu_cursor"},
                {"cmn_cursor", "cmn_frame_a", "cmn_gradation"}};
    if (layout == "99_cmn_dialog_a")
        return {{"dialog_window", "dialog_sel_frame"}, {"cmn_cursor", "cmn_frame_a", "cmn_btn_base"}};
    if (layout == "99_cmn_btn_help" || layout == "99_cmn_btn_help_ivent")
        return {{"btn_help_bar"}, {"cmn_btn_base", "cmn_gradation"}};
    if (layout == "99_cmn_short_loading")
        return {{"short_loading_ring"}, {"cmn_loading_dot"}};
    if (layout == "52_chapter_title")
        return {{"chapter_band"}, {}};
    if (layout == "52_timezone")
        return {{"timezone_cover", "timezone_band"}, {}};
    if (layout == "00x_battle_2nd_menu_VL")
        return {{"skill_scroll_bar"}, {}};
    if (layout == "00x_battle_2nd_menu_SL")
        return {{"skill_cursor"}, {"cmn_cursor"}};
    if (layout == "17_nurture") {
        std::vector<std::string> pictures = {
            "phone_band",           "phone_list_frame",    "phone_question_frame", "phone_row_hilight", "phone_play_mark",
            "nurture_field",        "nurture_gauge_track", "nurture_gauge_kept", "nurture_gauge_lost",
            "nurture_gauge_gained", "nurture_star",        "nurture_dot"};
        for (const char* item : {"nurture_item_start", "nurture_item_leave", "nurture_item_next"})
            for (const char* look : {"_on", "_off"})
                pictures.push_back(std::string(item) + look);
        for (int n = 0; n < art::kNurtureTextures; ++n)
            pictures.push_back(numberedName("17_nurture_tex_%02d", n));
        return {pictures, {}};
    }
    if (layout == "17_freespe_intro")
        return {{"phone_body"}, {}};
    if (layout.rfind("17_freespe_top_music_", 0) == 0)
        return {{"phone_music_bar"}, {}};
    if (layout.rfind("17_freespe_top_channel", 0) == 0)
        return {{"phone_icon_frame"}, {"cmn_cursor"}};
    if (layout.rfind("17_freespe_top_", 0) == 0)
        return {{"phone_wallpaper_" + layout.substr(layout.size() - 2), "phone_band"}, {"cmn_gradation"}};
    if (layout == "23_designchannel") {
        std::vector<std::string> pictures;
        for (int n = 0; n < 9; ++n)
            pictures.push_back(numberedName("23_design_image_list%02d", n));
        pictures.push_back("phone_band");
        pictures.push_back("artbook_band");
        pictures.push_back("phone_list_frame");
        pictures.push_back("phone_icon_frame");
        return {pictures, {"cmn_cursor"}};
    }
    if (layout == "17_jukebox_bg") {
        std::vector<std::string> pictures;
        for (int n = 0; n < 9; ++n)
            pictures.push_back(numberedName("17_juke_bg%02d", n));
        return {pictures, {}};
    }
    if (layout.rfind("17_gossip", 0) == 0 || layout.rfind("17_hide_and_seek", 0) == 0)
        return {{"phone_list_frame", "phone_icon_frame", "phone_row_hilight"}, {"cmn_cursor"}};
    if (layout == "17_jukebox_VL")
        return {{"phone_row_hilight", "phone_play_mark", "phone_icon_frame", "phone_new_mark"},
                {"cmn_cursor"}};
    if (layout.rfind("17_jukebox", 0) == 0)
        return {{"jukebox_frame", "phone_list_frame", "phone_icon_frame"}, {"cmn_cursor"}};
    if (layout == "17_wallpaper_change") {
        std::vector<std::string> pictures;
        for (int n = 0; n < 9; ++n)
            pictures.push_back(numberedName("17_wpc_pic_image%02d", n));
        pictures.push_back("phone_list_frame");
        pictures.push_back("phone_icon_frame");
        pictures.push_back("phone_new_mark");
        return {pictures, {"cmn_cursor"}};
    }
    if (layout == "17_tablechat_03")
        return {{"17_tc_char_icon00", "17_tc_char_icon01", "17_tc_char_icon02", "17_tc_char_icon03"}, {}};
    if (layout == "17_tablechat_top" || layout == "17_tablechat_01" || layout == "17_tablechat_02") {
        std::vector<std::string> pictures = {"tablechat_frame", "phone_icon_frame", "phone_list_frame",
                                             "phone_new_mark"};
        for (int n = 0; n < 19; ++n)
            pictures.push_back(numberedName("17_tc_char_icon%02d", n));
        return {pictures, {"cmn_cursor"}};
    }
    if (layout.rfind("17_tablechat", 0) == 0)
        return {{"tablechat_frame"}, {"cmn_cursor"}};
    return {};
}

// The shared icon sheets, each with the pictures its layout list names ("item_icon", "skill_icon",
// "battle_target_icon"), by the list's own entry names: a screen finds the entry of a picture
// number in the list and the picture of that name in the sheet.
struct ExternalSheet {
    const char* name;
    const char* entryPrefix;
    int count;
};
constexpr ExternalSheet kExternalSheets[] = {{"x0_cmn_item_icon", "tex_cmn_item_icon_", 16},
                                             {"x0_cmn_skl_icon", "tex_cmn_skl_icon_", 16},
                                             {"x0_btl_enemy_icon", "tex_btl_target_icon_", 8}};

// The pad-button sheet: one picture per name of the text image's icon table, in table order,
// each a 32 x 32 pad button (a disc with its mark, the direction pad, a shoulder tab with its name).
std::vector<uint8_t> buttonSheet(std::string* error) {
    std::vector<std::string> names;
    for (int32_t icon = 0; icon < ambrix::TextImage::kPictureIconCount; ++icon) {
        const std::string name = ambrix::TextImage::getIconPictureName(icon);
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    constexpr int16_t kSide = 32;
    spritesheet::Sheet sheet;
    for (const std::string& name : names) {
        art::Canvas canvas;
        if (!art::padButton(name, kSide, &canvas, error))
            return {};
        sheet.entries.push_back(spritesheet::rgbaEntry(name, kSide, kSide, canvas.bgra()));
    }
    return spritesheet::writeSheet(sheet, error);
}

} // namespace

std::vector<uint8_t> drawnSheet(const std::vector<std::string>& names, DrawnSheet kind, std::string* error) {
    spritesheet::Sheet sheet;
    int32_t firstPanel = -1;
    for (const std::string& name : names) {
        art::Canvas canvas;
        if (art::layoutPicture(name, &canvas, error)) {
            sheet.entries.push_back(
                spritesheet::rgbaEntry(name, int16_t(canvas.width()), int16_t(canvas.height()), canvas.bgra()));
            continue;
        }
        if (!error->empty())
            return {};
        if (kind == DrawnSheet::Icons) {
            canvas = art::icon(name, kDrawnIconSide);
            sheet.entries.push_back(
                spritesheet::rgbaEntry(name, int16_t(canvas.width()), int16_t(canvas.height()), canvas.bgra()));
            continue;
        }
        // The panels are alike: the first carries the texels, the others share its block.
        if (firstPanel < 0) {
            firstPanel = int32_t(sheet.entries.size());
            canvas = art::panel();
            sheet.entries.push_back(
                spritesheet::rgbaEntry(name, int16_t(canvas.width()), int16_t(canvas.height()), canvas.bgra()));
            continue;
        }
        spritesheet::Entry shared = sheet.entries[size_t(firstPanel)];
        shared.name = name;
        shared.pixels.clear();
        shared.sharesBlockOf = firstPanel;
        sheet.entries.push_back(std::move(shared));
    }
    return spritesheet::writeSheet(sheet, error);
}

const std::vector<std::pair<std::string, layoutfile::LayoutDescription>>& demoLayoutDescriptions() {
    static const std::vector<std::pair<std::string, layoutfile::LayoutDescription>> layouts = [] {
        std::vector<std::pair<std::string, layoutfile::LayoutDescription>> list = {
            {"12_title", titleLayout()},
            {"99_cmn_dialog_a", dialogLayout()},
            {"99_cmn_btn_help", buttonHelpLayout(true)},
            {"99_cmn_btn_help_ivent", buttonHelpLayout(false)},
            {"99_cmn_short_loading", shortLoadingLayout()},
            {"52_chapter_title", chapterTitleLayout()},
            {"52_timezone", timeZoneLayout()},
            {"00x_battle_2nd_menu_VL", skillListAreaLayout()},
            {"00x_battle_2nd_menu_SL", skillRowLayout()},
            {"17_freespe_intro", phoneIntroLayout()},
            {"17_tablechat_top", tableChatTopLayout()},
            {"17_tablechat_01", tableChatSelectLayout()},
            {"17_tablechat_02", tableChatChatLayout()},
            {"17_tablechat_03", tableChatTopicLayout()},
            {"17_tablechat_03_VL", tableChatTopicAreaLayout()},
            {"17_tablechat_03_SL", tableChatTopicRowLayout()},
            {"17_nurture", nurtureLayout()},
            {"17_wallpaper_change", wallpaperChangeLayout()},
            {"17_jukebox_list_bg", jukeboxFrameLayout()},
            {"17_jukebox_list_SL", jukeboxListLayout()},
            {"17_jukebox_VL", jukeboxRowLayout()},
            {"17_jukebox_bg", jukeboxBackgroundLayout()},
            {"23_designchannel", galleryLayout()},
            {"17_gossip", phoneListMainLayout("gossip", "gossip", true)},
            {"17_gossip_VL", phoneListAreaLayout("gossip_VL")},
            {"17_gossip_SL",
             phoneListRowLayout("gossip_SL", "gossip", "Tag_gossip_SL_IN", "Tag_gossip_SL_csr_IN")},
            {"17_hide_and_seek", phoneListMainLayout("has", "hide_and_seek", false)},
            {"17_hide_and_seek_VL", phoneListAreaLayout("hide_and_seek_VL")},
            {"17_hide_and_seek_SL", phoneListRowLayout("hide_and_seek_SL", "has", "Tag_hide_and_seek_IN",
                                                       "Tag_hide_and_seek_csr_IN_00")},
        };
        // The home screen of each of the nine wallpapers, each with its own picture; the icon grids and
        // music strips the wallpapers' rows name (the last wallpaper takes the fifth one's strip).
        std::vector<std::pair<std::string, layoutfile::LayoutDescription>> phone;
        for (int wallpaper = 0; wallpaper < 9; ++wallpaper)
            phone.push_back(
                {numberedName("17_freespe_top_%02d", wallpaper), phoneWallpaperLayout(wallpaper)});
        for (int grid = 0; grid < 3; ++grid)
            phone.push_back({numberedName("17_freespe_top_channel%02d", grid), phoneIconLayout()});
        for (int strip = 0; strip < 8; ++strip)
            phone.push_back({numberedName("17_freespe_top_music_%02d", strip), phoneMusicLayout()});
        const auto intro = std::find_if(list.begin(), list.end(),
                                        [](const auto& l) { return l.first == "17_freespe_intro"; });
        list.insert(intro + 1, phone.begin(), phone.end());
        return list;
    }();
    return layouts;
}

void writeDemoLayouts(DemoDataSet& set) {
    for (const auto& [name, description] : demoLayoutDescriptions()) {
        std::string error;
        layoutfile::Layout layout = layoutfile::fromDescription(description);
        const DemoTextures textures = texturesOf(name);
        std::vector<std::string> own = textures.own;
        // The picture panes' placeholder texture is the layout's own.
        for (const layoutfile::Texture& texture : layout.textures)
            own.push_back(texture.name);
        for (const std::string& texture : textures.own)
            layout.textures.push_back({texture + ".tga", 0});
        for (const std::string& texture : textures.shared)
            layout.textures.push_back({texture + ".tga", 1});
        // A picture pane that names one of the layout's own textures shows it on every stage; a
        // window panel is drawn at the pane's size, so that its frame is not stretched.
        for (size_t pane = 0; pane < description.panes.size(); ++pane) {
            const layoutfile::LayoutPaneDescription& from = description.panes[pane];
            if (from.texture.empty())
                continue;
            const std::string sized = art::sizedPanelName(from.texture, from.width, from.height);
            const bool isOwn =
                std::find(textures.own.begin(), textures.own.end(), from.texture) != textures.own.end();
            const std::string file = (isOwn ? sized : from.texture) + ".tga";
            auto found = std::find_if(layout.textures.begin(), layout.textures.end(),
                                      [&](const layoutfile::Texture& t) { return t.name == file; });
            if (found == layout.textures.end() && isOwn && sized != from.texture) {
                layout.textures.push_back({file, 0});
                own.push_back(sized);
                found = layout.textures.end() - 1;
            }
            if (found == layout.textures.end()) {
                set.fail("layout " + name + ": pane " + description.panes[pane].name + " names the texture " + file +
                         ", which the layout does not have");
                return;
            }
            for (layoutfile::Stage& stage : layout.panes[pane].stages[0])
                stage.texture = uint16_t(found - layout.textures.begin());
        }
        layout.spriteSheet = drawnSheet(own, DrawnSheet::Panels, &error);
        layout.framework = layoutfile::FrameworkSection::AfterLayout;
        const std::vector<uint8_t> bytes = layout.spriteSheet.empty() ? std::vector<uint8_t>{}
                                                                      : layoutfile::writeLayout(layout, &error);
        if (bytes.empty()) {
            set.fail("layout " + name + ": " + error);
            return;
        }
        for (const char* language : kLanguageLayoutFolders)
            set.addFile(kLayoutArchive, std::string("Data/x64/") + language + "Layout/" + name + ".vscl", bytes);
    }
}

void writeDemoSpriteSheets(DemoDataSet& set) {
    std::vector<std::string> common;
    for (const auto& [name, description] : demoLayoutDescriptions())
        for (const std::string& texture : texturesOf(name).shared)
            if (std::find(common.begin(), common.end(), texture) == common.end())
                common.push_back(texture);
    std::string error;
    const std::vector<uint8_t> commonSheet = drawnSheet(common, DrawnSheet::Panels, &error);
    if (commonSheet.empty()) {
        set.fail("common sprite sheet: " + error);
        return;
    }
    const std::vector<uint8_t> buttons = buttonSheet(&error);
    if (buttons.empty()) {
        set.fail("button sprite sheet: " + error);
        return;
    }
    for (const char* language : kLanguageLayoutFolders) {
        const std::string folder = std::string("Data/x64/") + language + "Layout/";
        set.addFile(kLayoutArchive, folder + "SLECommonTextures.vslt", commonSheet);
        set.addFile(kLayoutArchive, folder + "External/x0_cmn_btn.vslt", buttons);
        for (const ExternalSheet& external : kExternalSheets) {
            std::vector<std::string> names;
            for (int i = 0; i < external.count; ++i)
                names.push_back(numberedName((std::string(external.entryPrefix) + "%02d").c_str(), i));
            const std::vector<uint8_t> sheet = drawnSheet(names, DrawnSheet::Icons, &error);
            if (sheet.empty()) {
                set.fail(std::string("sprite sheet ") + external.name + ": " + error);
                return;
            }
            set.addFile(kLayoutArchive, folder + "External/" + external.name + ".vslt", sheet);
        }
    }
}

} // namespace demodata
