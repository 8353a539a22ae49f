// The UI scenes of the shared selection list (the save-point menu, the file screen's slot list,
// yes/no questions): its style, its sheet, template (the window, the rows, the cursor's highlight
// and mark, and a scroll bar), row format and fade animations: a list that shows where its cursor
// is, moves it and takes a decision. Also the default menu and scroll bar, the calendar HUD's and the screen caption's
// scenes with their styles, a style file in each shared style folder, and the music selection
// screen's backdrop and pages.
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "DemoArt.h"
#include "DemoTables.h"
#include "TextureFileWriter.h"

namespace demodata {

namespace {

constexpr const char* kCalendarArchive = "PACK00_01.PAK";

// The calendar HUD's sheet, 256 x 128 texels on transparent: in the top row the four dials of the
// parts of the day (morning, day, evening, night: a disc of its sky's colour in a dark ring with
// four ticks), the clock hand at (200, 0) and a gear at (212, 0); in the second row the five
// weather signs (sun, cloud, rain, snow, storm).
std::vector<uint8_t> calendarSheet() {
    using art::rgb;
    art::Canvas sheet(256, 128);
    const art::Colour ring = rgb(0x1C2236), tick = rgb(0xF4F6FA);
    const art::Colour skies[4] = {rgb(0xFFE3A0), rgb(0x8CCBFF), rgb(0xFF9C5C), rgb(0x2C3C7C)};
    for (int i = 0; i < 4; ++i) {
        const float cx = float(i * 48) + 24.0f, cy = 24.0f;
        sheet.fillDisc(cx, cy, 22.0f, ring);
        sheet.fillDisc(cx, cy, 19.0f, skies[i]);
        for (int t = 0; t < 4; ++t) {
            const float a = float(t) * 1.5707963f;
            sheet.line(cx + 14.0f * std::cos(a), cy + 14.0f * std::sin(a), cx + 18.0f * std::cos(a),
                       cy + 18.0f * std::sin(a), 2.0f, i == 3 ? tick : ring);
        }
    }
    sheet.fillRoundedRect(200.0f, 0.0f, 204.0f, 40.0f, 1.5f, rgb(0xC02828)); // the hand
    const float gx = 228.0f, gy = 16.0f;                                       // the gear
    for (int t = 0; t < 8; ++t) {
        const float a = float(t) * 0.785398f;
        sheet.line(gx + 10.0f * std::cos(a), gy + 10.0f * std::sin(a), gx + 14.0f * std::cos(a),
                   gy + 14.0f * std::sin(a), 4.0f, rgb(0x9098A8));
    }
    sheet.fillDisc(gx, gy, 11.0f, rgb(0x9098A8));
    sheet.fillDisc(gx, gy, 4.0f, rgb(0x40465A));
    const art::Colour cloud = rgb(0xE8ECF4), dark = rgb(0x6C7488);
    const auto puff = [&](float x, float y, art::Colour c) {
        sheet.fillDisc(x + 16.0f, y + 26.0f, 9.0f, c);
        sheet.fillDisc(x + 26.0f, y + 20.0f, 11.0f, c);
        sheet.fillDisc(x + 34.0f, y + 27.0f, 8.0f, c);
        sheet.fillRoundedRect(x + 10.0f, y + 26.0f, x + 40.0f, y + 35.0f, 4.0f, c);
    };
    sheet.fillDisc(24.0f, 72.0f, 12.0f, rgb(0xFFC83C)); // sun
    for (int r = 0; r < 8; ++r) {
        const float a = float(r) * 0.785398f;
        sheet.line(24.0f + 15.0f * std::cos(a), 72.0f + 15.0f * std::sin(a), 24.0f + 20.0f * std::cos(a),
                   72.0f + 20.0f * std::sin(a), 2.0f, rgb(0xFFC83C));
    }
    puff(48.0f, 50.0f, cloud); // cloud
    puff(96.0f, 44.0f, dark);  // rain
    for (int d = 0; d < 3; ++d)
        sheet.line(108.0f + d * 9.0f, 84.0f, 105.0f + d * 9.0f, 92.0f, 2.0f, rgb(0x5CA8FF));
    puff(144.0f, 44.0f, cloud); // snow
    for (int d = 0; d < 3; ++d)
        sheet.fillDisc(156.0f + d * 9.0f, 88.0f, 2.5f, rgb(0xFFFFFF));
    puff(192.0f, 44.0f, rgb(0x40465A)); // storm
    sheet.fillPolygon({{218.0f, 80.0f}, {210.0f, 92.0f}, {216.0f, 91.0f}, {212.0f, 96.0f}, {222.0f, 86.0f},
                       {216.0f, 87.0f}},
                      rgb(0xFFE04C));
    texfile::File file;
    file.textures.push_back(texfile::makeRgbaTexture(sheet.rgba(), sheet.width(), sheet.height(), false));
    return texfile::writeTextureFile(file);
}

// The selection list's sheet, 256 x 64 texels on transparent: the window panel (64 x 64 at the
// left, its corners fit for nine-slice stretching), the cursor's mark (32 x 32 beside it) and the
// cursor's highlight (128 x 32 at the right): the accent strongest at its left end, fading out
// towards its right, so a highlight shorter than a wide list's row does not end in an edge.
bool selectListSheet(std::vector<uint8_t>* out, std::string* error) {
    art::Canvas sheet(256, 64);
    sheet.draw(art::panel(), 0, 0);
    art::Canvas mark;
    if (!art::layoutPicture("cmn_cursor", &mark, error))
        return false;
    sheet.draw(mark, 64, 0);
    for (uint32_t x = 0; x < 128; ++x) {
        const float fade = 1.0f - float(x) / 128.0f;
        const art::Colour band = art::palette::kAccent;
        for (uint32_t y = 2; y < 30; ++y)
            sheet.blend(int32_t(128 + x), int32_t(y), {band.r, band.g, band.b, uint8_t(150.0f * fade * fade)}, 1.0f);
        for (const uint32_t edge : {1u, 30u})
            sheet.blend(int32_t(128 + x), int32_t(edge), {band.r, band.g, band.b, uint8_t(230.0f * fade)}, 1.0f);
    }
    texfile::File file;
    file.textures.push_back(texfile::makeRgbaTexture(sheet.rgba(), sheet.width(), sheet.height(), false));
    *out = texfile::writeTextureFile(file);
    return true;
}

// The screens' title captions, 48 of 320 x 40 texels one under another at the sheet's left edge.
// The screens place a caption 150 units left of the screen's edge, so each plate carries its name
// in its right part: a dark band with the accent's stroke along its bottom and the name in light
// letters. The screens that show a caption have their own name; the others carry a plain one.
constexpr int kCaptionCount = 48, kCaptionWidth = 320, kCaptionHeight = 40;
constexpr int kExtrasCaption = 23, kMusicCaption = 45;
// The music selection screen's three list pages stand this far apart.
constexpr int kMusicPageStep = 280;
// Where a music selection line's name stands from its row's corner: past the band's 4-wide cursor
// edge, and 6 down, the middle of the 36-high band for a line of the 24-pixel font.
constexpr int kMusicRowTextX = 10, kMusicRowTextY = 6;
// Where the information panel's track lines start below its top, past the default line.
constexpr int kInfoLinesY = 70;

bool captionSheet(std::vector<uint8_t>* out, std::string* error) {
    using art::rgb;
    // Textures take power-of-two sides: the captions fill the top-left of a 512 x 2048 sheet.
    art::Canvas sheet(512, 2048);
    // Caption 0 stays empty: an image node of the list with no caption (image number -1) draws the
    // list's first image, so that one must show nothing.
    for (int i = 1; i < kCaptionCount; ++i) {
        const float top = float(i * kCaptionHeight), bottom = top + float(kCaptionHeight);
        sheet.fillRoundedRect(-12.0f, top + 2.0f, float(kCaptionWidth) - 2.0f, bottom - 4.0f, 8.0f,
                              rgb(0x18264A, 235));
        sheet.line(156.0f, bottom - 5.0f, float(kCaptionWidth) - 12.0f, bottom - 5.0f, 2.0f, art::palette::kAccent);
        const std::string name = i == kExtrasCaption ? "Extras"
                                 : i == kMusicCaption ? "Music Select"
                                                      : "Menu";
        if (!art::drawText(sheet, art::Face::SansBold, 20, name, 164.0f, top + 27.0f, art::palette::kText, 0.5f,
                           error))
            return false;
    }
    texfile::File file;
    file.textures.push_back(texfile::makeRgbaTexture(sheet.rgba(), sheet.width(), sheet.height(), false));
    *out = texfile::writeTextureFile(file);
    return true;
}

} // namespace

void writeMenuScenes(DemoDataSet& set) {
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // The row under the cursor is written in the cursor's gold while the list takes input.
    const std::string kCursorFontColour = " selected_font_color=\"255,208,112,255\"";
    // The shared animations every scene loads: a fade of the alpha, a slide in from the left and
    // a grow to full size.
    set.addTable("ui/uia_common.xml", TableForm::Plain,
                 head + "<root><anim name=\"fade\"><curve attr=\"color\"><key time=\"0\" value=\"255,255,255,0\"/>"
                        "<key time=\"0.1\" value=\"255,255,255,255\"/></curve></anim>"
                        "<anim name=\"slide\"><curve attr=\"pos\" interpolate=\"easing_outcubic\">"
                        "<key frame=\"0\" value=\"-40,0,0\"/><key frame=\"6\" value=\"0,0,0\"/></curve>"
                        "<curve attr=\"color\"><key frame=\"0\" value=\"255,255,255,0\"/>"
                        "<key frame=\"3\" value=\"255,255,255,255\"/></curve></anim>"
                        "<anim name=\"scale\"><curve attr=\"scale\" interpolate=\"spline\">"
                        "<key time=\"0\" value=\"0.8,0.8\"/><key time=\"0.1\" value=\"1.05,1.05\"/>"
                        "<key time=\"0.15\" value=\"1,1\" edging=\"1\"/></curve></anim></root>\n");
    // The shared selection list (the save point's menu, the file screen's slots, yes/no questions):
    // the row under the cursor in the accent's light colour while the list takes input, in a
    // muted one while it waits (a question asked over it); its window, mark and highlight are of
    // the list's own sheet.
    std::vector<uint8_t> selectSheet;
    std::string sheetError;
    if (!selectListSheet(&selectSheet, &sheetError))
        set.fail("the selection list's sheet: " + sheetError);
    set.addFile(kCalendarArchive, "Data/x64/ui/sys_select.g1t", std::move(selectSheet));
    set.addTable("ui/uis_common.xml", TableForm::Plain,
                 head + "<root><menu name=\"common_menu_balloon_select\""
                        " template_xml=\"Saves/ui/_menu_templates/uil_mt_balloon_select.xml\""
                        " item_height=\"30\" size_w=\"200\" min_size_w=\"200\" template_disp_lines=\"5\""
                        " selected_font_color=\"255,214,140,255\" decided_font_color=\"206,190,160,255\"/>"
                        "<image name=\"select_list_window\" texture=\"ui/sys_select.g1t\" uvwh=\"0,0,64,64\""
                        " edge_margin=\"12,12,12,12\" prim_type=\"stretch\"/>"
                        "<image name=\"select_list_mark\" texture=\"ui/sys_select.g1t\" uvwh=\"64,0,32,32\"/>"
                        "<image name=\"select_list_highlight\" texture=\"ui/sys_select.g1t\" uvwh=\"128,0,128,32\"/>"
                        "</root>\n");
    // One style file in each shared style folder, which the loading reads after the common file.
    // The generated styles are authored on the 1080-line texture set and read in 720-line units.
    set.addTable("ui/gen_styles/uis_gen_list.xml", TableForm::Plain,
                 head + "<root resolution_hd=\"1080\"><menu name=\"gen_list_menu\""
                        " template_xml=\"Saves/ui/_menu_templates/uil_mt_balloon_select.xml\""
                        " item_height=\"32\" size_w=\"320\" template_disp_lines=\"8\""
                        " selected_font_color=\"255,224,128,255\"/>"
                        "<menu name=\"default_menu\" template_xml=\"Saves/ui/_menu_templates/uil_mt_default.xml\""
                        " item_height=\"40\" size_w=\"400\" template_disp_lines=\"10\"" + kCursorFontColour + "/>"
                        // The music selection's pages: the default menu made narrow enough for the
                        // pages' spacing (the styles' least width is 400 unless a style lowers it).
                        "<menu name=\"music_page_menu\" template_xml=\"Saves/ui/_menu_templates/uil_mt_default.xml\""
                        " item_height=\"40\" size_w=\"" + std::to_string(kMusicPageStep - 10) + "\" min_size_w=\"" +
                        std::to_string(kMusicPageStep - 10) + "\" template_disp_lines=\"10\"" + kCursorFontColour + "/>"
                        "<image name=\"default_image\" texture=\"ui/sys_white.g1t\" uvwh=\"0,0,48,48\"/>"
                        "<image name=\"gen_menu_window\" texture=\"ui/sys_white.g1t\" uvwh=\"0,0,48,48\""
                        " edge_margin=\"12,12,12,12\" prim_type=\"stretch\" color=\"24,38,74,230\"/>"
                        "<image name=\"gen_scroll_knob\" texture=\"ui/sys_white.g1t\" uvwh=\"0,0,12,48\""
                        " edge_margin=\"0,12,0,12\" prim_type=\"stretch\" color=\"212,224,242,255\"/>"
                        "<image name=\"gen_feed_arrow\" texture=\"ui/sys_feed.g1t\" uvwh=\"0,0,96,48\""
                        " alpha_blend=\"add\"/>"
                        "<image_list name=\"gen_no_image\"><image texture=\"ui/sys_no_image.g1t\" uvwh=\"0,0,192,108\"/>"
                        "<image texture=\"ui/sys_white.g1t\" uvwh=\"0,0,192,108\" color=\"64,64,64,255\"/></image_list>"
                        "<scroll_bar name=\"default_scroll_bar\""
                        " template_xml=\"Saves/ui/_scroll_bar_templates/uil_sb_default.xml\"/></root>\n");
    // The bar's track (its base) and its knob, drawn for a bar 300 high: the knob slides in a
    // track 4 shorter.
    set.addTable("ui/_scroll_bar_templates/uil_sb_default.xml", TableForm::Plain,
                 head + "<root><image name=\"_base\" style=\"default_image\" size=\"12,300\" color=\"11,18,38,200\"/>"
                        "<image name=\"_slider\" style=\"gen_scroll_knob\" pos=\"0,2,0\" size=\"12,296\"/></root>\n");
    set.addTable("ui/etc/uis_etc_small.xml", TableForm::Plain,
                 head + "<root><menu name=\"etc_small_menu\""
                        " template_xml=\"Saves/ui/_menu_templates/uil_mt_balloon_select.xml\""
                        " item_height=\"24\" size_w=\"160\" template_disp_lines=\"4\"/></root>\n");
    // The button-help bar's shade: a dark band behind the help line along the screen's bottom.
    set.addTable("ui/q26_button_help/uil_q26_shade.xml", TableForm::Plain,
                 head + "<root><node name=\"shade\"><image name=\"shade_band\" style=\"default_image\""
                        " pos=\"0,650,0\" size=\"1280,70\" color=\"8,16,33,120\"/></node></root>\n");
    set.addTable("ui/uil_template.xml", TableForm::Plain,
                 head + "<root><node name=\"templates\"><menu name=\"menu_base\"/></node></root>\n");
    // The menus' parts: the backgrounds of the shown rows are cloned from a model kept in a hidden
    // holder; the default menu's window and bar span its ten rows of 40. Its row backgrounds are
    // bands under the whole line, its bar beside them, and its cursor a warm band over the row's own
    // (the rows keep their left edge for their marks), dimmed while the list takes no input.
    const auto rowParts = [](const std::string& active, const std::string& inactive) {
        return "<node name=\"__uimenu_item_base_list\"/><node name=\"models\" visible=\"false\">"
               "<image name=\"__uimenu_def_add_base_item\" style=\"default_image\" color=\"42,64,120,150\""
               " size=\"240,36\"/></node>"
               "<node name=\"__uimenu_cursor\"><node name=\"__uimenu_cursor_active\">" + active +
               "</node><node name=\"__uimenu_cursor_inactive\">" + inactive + "</node></node>"
               "<node name=\"__uimenu_item_list\"/>";
    };
    const auto rowBand = [](const char* band, const char* edge) {
        return std::string("<image name=\"band\" style=\"default_image\" size=\"240,36\" color=\"") + band +
               "\"/><image name=\"edge\" style=\"default_image\" size=\"4,36\" color=\"" + edge + "\"/>";
    };
    // The selection list, drawn for five rows of 30 on a list 200 wide: the window around the
    // rows with a margin on the left for the cursor's mark and the scroll bar (a list's width
    // depends on its longest entry, so what stands left of the rows keeps its place); the cursor
    // (its highlight behind the row, its mark before the row's text, a dimmed mark while the list
    // takes no input) under the rows.
    set.addTable("ui/_menu_templates/uil_mt_balloon_select.xml", TableForm::Plain,
                 head + "<root><image name=\"__uimenu_window\" style=\"select_list_window\" pos=\"-50,-12,0\""
                        " size=\"200,164\"/>"
                        "<node name=\"__uimenu_cursor\"><node name=\"__uimenu_cursor_active\">"
                        "<image name=\"highlight\" style=\"select_list_highlight\" pos=\"-30,-5,0\" size=\"170,28\"/>"
                        "<image name=\"mark\" style=\"select_list_mark\" pos=\"-28,0,0\" size=\"20,20\"/></node>"
                        "<node name=\"__uimenu_cursor_inactive\"><image name=\"mark\" style=\"select_list_mark\""
                        " pos=\"-28,0,0\" size=\"20,20\" color=\"160,160,160,170\"/></node></node>"
                        "<node name=\"__uimenu_item_list\"/>"
                        "<scroll_bar name=\"__uimenu_scroll_bar\" pos=\"-44,-2,0\" size_h=\"144\"/></root>\n");
    set.addTable("ui/_menu_templates/uil_mt_default.xml", TableForm::Plain,
                 head + "<root><image name=\"__uimenu_window\" style=\"gen_menu_window\" pos=\"-10,-10,0\" size=\"420,420\"/>" +
                     rowParts(rowBand("240,160,64,120", "240,160,64,255"),
                              rowBand("132,150,188,90", "132,150,188,160")) +
                     "<scroll_bar name=\"__uimenu_scroll_bar\" pos=\"244,0,0\" size_h=\"400\"/></root>\n");
    set.addTable("ui/_line_format/uil_lf_balloon_select.xml", TableForm::Plain,
                 head + "<root><node name=\"lf_balloon_select\"><text name=\"label\"/><text name=\"item_count\"/>"
                        "</node></root>\n");
    set.addTable("ui/_line_format/uil_lf_default.xml", TableForm::Plain,
                 head + "<root><node name=\"lf_default\"><text name=\"label\"/><text name=\"item_count\"/>"
                        "</node></root>\n");
    set.addTable("ui/simple_menu/uil_simple_menu_anim_ctrl.xml", TableForm::Plain,
                 head + "<root><anim_ctrl name=\"__uimenu_fade_in\"><bind_node node=\"TOP_ROOT\" anim=\"fade\"/>"
                        "</anim_ctrl><anim_ctrl name=\"__uimenu_fade_out\">"
                        "<bind_node node=\"TOP_ROOT\" anim=\"fade\" reverse=\"true\"/></anim_ctrl></root>\n");
    // The field's calendar and clock HUD, in the top-right corner: two gears behind the dial, the
    // dial of the part of the day (four pictures), the weather beside it (five) and the clock hand
    // over the dial, turning about its foot at the dial's centre. The node its visibility switches
    // holds them all, and slides in when the field starts. Every picture is on one sheet.
    set.addFile(kCalendarArchive, "Data/x64/ui/q27_calender.g1t", calendarSheet());
    std::string calendarStyles = "<root><image name=\"q27_clock_hand\" texture=\"ui/q27_calender.g1t\""
                                 " uvwh=\"200,0,4,40\"/>"
                                 "<image name=\"q27_gear\" texture=\"ui/q27_calender.g1t\" uvwh=\"212,0,32,32\"/>";
    for (const auto& [list, count, row] : {std::tuple{"q27_time_view", 4, 0}, std::tuple{"q27_weather", 5, 48}}) {
        calendarStyles += std::string("<image_list name=\"") + list + "\">";
        for (int i = 0; i < count; ++i)
            calendarStyles += "<image texture=\"ui/q27_calender.g1t\" uvwh=\"" + std::to_string(i * 48) + "," +
                              std::to_string(row) + ",48,48\"/>";
        calendarStyles += "</image_list>";
    }
    set.addTable("ui/q27_calender/uis_q27_calender.xml", TableForm::Plain, head + calendarStyles + "</root>\n");
    set.addTable("ui/q27_calender/uil_q27_calender01.xml", TableForm::Plain,
                 head + "<root><command load_style=\"Saves/ui/q27_calender/uis_q27_calender.xml\"/>"
                        "<node name=\"calender\" pos=\"1148,14,0\">"
                        "<node name=\"gear01\" pos=\"-14,26,0\"><image name=\"gear\" style=\"q27_gear\""
                        " pivot_enable=\"true\" pivot_pos=\"16,16,0\"/></node>"
                        "<node name=\"gear02\" pos=\"4,38,0\"><image name=\"gear\" style=\"q27_gear\""
                        " pivot_enable=\"true\" pivot_pos=\"16,16,0\"/></node>"
                        "<image name=\"time_view\" style=\"q27_time_view\"/>"
                        "<image name=\"weather\" style=\"q27_weather\" pos=\"58,0,0\"/>"
                        "<image name=\"clock_hand\" style=\"q27_clock_hand\" size_w=\"4\" size_h=\"19\""
                        " pos=\"22,5,0\" pivot_enable=\"true\" pivot_pos=\"2,19,0\"/></node>"
                        "<anim_ctrl name=\"calender_in\" play=\"true\"><bind_node node=\"calender\" anim=\"slide\"/>"
                        "</anim_ctrl></root>\n");
    // The screens' title caption: 48 captions of one list (from the caption sheet), shown on two
    // image nodes under "top" (none until a screen sets one); the fade-in of the whole, and the
    // change that fades the first caption out and the second in.
    std::vector<uint8_t> captions;
    std::string error;
    if (!captionSheet(&captions, &error))
        set.fail("the caption sheet: " + error);
    set.addFile(kCalendarArchive, "Data/x64/ui/q27_caption.g1t", std::move(captions));
    std::string captionStyles = "<root><image_list name=\"q27_caption_list\">";
    for (int i = 0; i < kCaptionCount; ++i)
        captionStyles += "<image texture=\"ui/q27_caption.g1t\" uvwh=\"0," + std::to_string(i * kCaptionHeight) + "," +
                         std::to_string(kCaptionWidth) + "," + std::to_string(kCaptionHeight) + "\"/>";
    set.addTable("ui/q27_caption/uis_q27_caption.xml", TableForm::Plain,
                 head + captionStyles + "</image_list></root>\n");
    set.addTable("ui/q27_caption/uil_q27_caption.xml", TableForm::Plain,
                 head + "<root><command load_style=\"Saves/ui/q27_caption/uis_q27_caption.xml\"/>"
                        "<node name=\"top\"><image name=\"caption1\" style=\"q27_caption_list\" image_no=\"-1\"/>"
                        "<image name=\"caption2\" style=\"q27_caption_list\" image_no=\"-1\"/></node>"
                        "<anim_ctrl name=\"fade_in\"><bind_node node=\"top\" anim=\"fade\"/></anim_ctrl>"
                        "<anim_ctrl name=\"caption_change\"><bind_node node=\"caption1\" anim=\"fade\" reverse=\"true\"/>"
                        "<bind_node node=\"caption2\" anim=\"fade\"/></anim_ctrl></root>\n");
    // The music selection screen: a dark backdrop that fades in, and the main scene with its three
    // list pages side by side (each a default menu that fades in and out, hidden until it first
    // comes in, its window as wide as the 280 units between the pages), the line formats the
    // pages clone (kept in a hidden holder: a label and the "checked" mark, the track lines also
    // their play and repeat icons) and the information panel on the right with its enter and exit
    // fades.
    set.addTable("ui/q26_common/uil_q26_bg01.xml", TableForm::Plain,
                 head + "<root><node name=\"bg\"><image name=\"backdrop\" style=\"default_image\" size=\"1280,720\""
                        " color=\"16,24,40,220\"/></node>"
                        "<anim_ctrl name=\"get_in\"><bind_node node=\"bg\" anim=\"fade\"/></anim_ctrl></root>\n");
    std::string musicPages;
    for (int n = 1; n <= 3; ++n) {
        const std::string page = "page0" + std::to_string(n);
        // The window (its style's) spans the rows (240) and the bar beside them (244 to 256) with
        // its margin of 10 on the left: 270 wide, short of the next page. Played backwards, the
        // exit ends hidden.
        musicPages += "<node name=\"" + page + "\" visible=\"false\" pos=\"" +
                      std::to_string(40 + (n - 1) * kMusicPageStep) +
                      ",120,0\"><menu name=\"menu\" style=\"music_page_menu\" disp_lines=\"8\"/>"
                      "<anim_ctrl name=\"enter\"><bind_node node=\"" + page +
                      "\" anim=\"fade\" start_visible=\"true\"/></anim_ctrl>"
                      "<anim_ctrl name=\"exit\"><bind_node node=\"" + page +
                      "\" anim=\"fade\" reverse=\"true\" start_visible=\"true\"/></anim_ctrl></node>";
    }
    const std::string mark = "<image name=\"checked\" style=\"default_image\" pos=\"-28,8,0\" size=\"20,20\""
                             " color=\"240,160,64,255\"/>";
    // A line's name stands inside its row's band (36 high, its cursor edge 4 wide at the left):
    // moved in past the edge and down by half of what a line of the 24-pixel font leaves of the
    // band. At the row's corner the capitals touched the band's top and the first letter stood
    // on the cursor's edge.
    const std::string rowText = " pos=\"" + std::to_string(kMusicRowTextX) + "," + std::to_string(kMusicRowTextY) + ",0\"/>";
    // The information panel's play and repeat icons (the default line's and each track line's) at
    // the right of a line, and its ten track lines, 42 apart.
    const std::string infoIcons = "<image name=\"playicon\" style=\"default_image\" pos=\"250,10,0\" size=\"20,20\""
                                  " color=\"212,224,242,255\"/>"
                                  "<image name=\"repeaticon\" style=\"default_image\" pos=\"272,10,0\" size=\"20,20\""
                                  " color=\"132,150,188,255\"/>";
    std::string infoLines;
    for (int j = 0; j < 10; ++j)
        infoLines += "<node name=\"clone_name_" + std::to_string(j) + "\" pos=\"0," + std::to_string(16 + 42 * j) +
                     ",0\" visible=\"false\"><text name=\"text\" pos=\"16,0,0\"/><node name=\"icon\">" + infoIcons +
                     "</node></node>";
    set.addTable("ui/q26_system/uil_q26_system_bgmselect.xml", TableForm::Plain,
                 head + "<root>" + musicPages +
                     "<node name=\"formats\" visible=\"false\">"
                     "<node name=\"line_format01\"><text name=\"category_text\"" + rowText + mark + "</node>"
                     "<node name=\"line_format02\"><text name=\"source_text\"" + rowText + mark + "</node>"
                     "<node name=\"line_format03\"><text name=\"music_text\"" + rowText +
                     "<image name=\"playicon\" style=\"default_image\" pos=\"194,8,0\" size=\"20,20\""
                     " color=\"212,224,242,255\"/>"
                     "<image name=\"repeaticon\" style=\"default_image\" pos=\"216,8,0\" size=\"20,20\""
                     " color=\"132,150,188,255\"/>" +
                     mark + "</node></node>"
                     "<node name=\"Info\" pos=\"900,120,0\">"
                     // The list view: its window (the screen sets its height to the lines shown)
                     // behind the default line with its play and repeat icons.
                     "<node name=\"list\"><image name=\"win\" style=\"gen_menu_window\" size=\"300,100\"/>"
                     "<text name=\"default_text\" pos=\"10,8,0\"/><node name=\"icon\">" + infoIcons +
                     "</node></node>"
                     // The assigned tracks' ten lines in their frame, below the default line.
                     "<node name=\"random\" pos=\"0," + std::to_string(kInfoLinesY) + ",0\">"
                     "<image name=\"frame\" style=\"default_image\" pos=\"6,0,0\" size=\"288,73\""
                     " color=\"30,44,78,255\"/>"
                     "<image name=\"line_1\" style=\"default_image\" pos=\"6,0,0\" size=\"2,42\""
                     " color=\"240,160,64,255\"/><node name=\"music_name\">" + infoLines + "</node></node>"
                     // The pack view comes last and its backing covers the list lines under it.
                     "<node name=\"pack\"><image name=\"backing\" style=\"default_image\" pos=\"-6,-6,0\""
                     " size=\"312,560\" color=\"16,24,40,255\"/>"
                     "<image name=\"package_image\" style=\"default_image\" size=\"300,168\" color=\"42,64,120,255\"/>"
                     "<node name=\"name\" pos=\"0,180,0\"><text name=\"pack_text\"/></node></node></node>"
                     "<anim_ctrl name=\"info_enter\"><bind_node node=\"Info\" anim=\"fade\"/></anim_ctrl>"
                     "<anim_ctrl name=\"info_exit\"><bind_node node=\"Info\" anim=\"fade\" reverse=\"true\"/>"
                     "</anim_ctrl></root>\n");
}

} // namespace demodata
