// The UI scenes of the shared selection list (the save-point menu, the file screen's slot list,
// yes/no questions): its style, template, row format and fade animations, the least that lets a
// list open, move its cursor and take a decision. Nothing of it is drawn: the demo set has no
// layout shader. Also the calendar HUD's scene and a style file in each shared style folder.
#include <string>

#include "DemoTables.h"

namespace demodata {

void writeMenuScenes(DemoDataSet& set) {
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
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
    set.addTable("ui/uis_common.xml", TableForm::Plain,
                 head + "<root><menu name=\"common_menu_balloon_select\""
                        " template_xml=\"Saves/ui/_menu_templates/uil_mt_balloon_select.xml\""
                        " item_height=\"30\" size_w=\"200\" min_size_w=\"200\" template_disp_lines=\"5\"/></root>\n");
    // One style file in each shared style folder, which the loading reads after the common file.
    // The generated styles are authored on the 1080-line texture set and read in 720-line units.
    set.addTable("ui/gen_styles/uis_gen_list.xml", TableForm::Plain,
                 head + "<root resolution_hd=\"1080\"><menu name=\"gen_list_menu\""
                        " template_xml=\"Saves/ui/_menu_templates/uil_mt_balloon_select.xml\""
                        " item_height=\"32\" size_w=\"320\" template_disp_lines=\"8\""
                        " selected_font_color=\"255,224,128,255\"/>"
                        "<image name=\"default_image\" texture=\"ui/sys_white.g1t\" uvwh=\"0,0,48,48\"/>"
                        "<image name=\"gen_feed_arrow\" texture=\"ui/sys_feed.g1t\" uvwh=\"0,0,96,48\""
                        " alpha_blend=\"add\"/>"
                        "<image_list name=\"gen_no_image\"><image texture=\"ui/sys_no_image.g1t\" uvwh=\"0,0,192,108\"/>"
                        "<image texture=\"ui/sys_white.g1t\" uvwh=\"0,0,192,108\" color=\"64,64,64,255\"/></image_list>"
                        "<scroll_bar name=\"default_scroll_bar\""
                        " template_xml=\"Saves/ui/_scroll_bar_templates/uil_sb_default.xml\"/></root>\n");
    set.addTable("ui/_scroll_bar_templates/uil_sb_default.xml", TableForm::Plain,
                 head + "<root><node name=\"bar\"><image name=\"knob\" style=\"default_image\"/></node></root>\n");
    set.addTable("ui/etc/uis_etc_small.xml", TableForm::Plain,
                 head + "<root><menu name=\"etc_small_menu\""
                        " template_xml=\"Saves/ui/_menu_templates/uil_mt_balloon_select.xml\""
                        " item_height=\"24\" size_w=\"160\" template_disp_lines=\"4\"/></root>\n");
    set.addTable("ui/uil_template.xml", TableForm::Plain,
                 head + "<root><node name=\"templates\"><menu name=\"menu_base\"/></node></root>\n");
    set.addTable("ui/_menu_templates/uil_mt_balloon_select.xml", TableForm::Plain,
                 head + "<root><node name=\"__uimenu_item_list\"/><node name=\"__uimenu_cursor\">"
                        "<node name=\"__uimenu_cursor_active\"/><node name=\"__uimenu_cursor_inactive\"/></node></root>\n");
    set.addTable("ui/_line_format/uil_lf_balloon_select.xml", TableForm::Plain,
                 head + "<root><node name=\"lf_balloon_select\"><text name=\"label\"/><text name=\"item_count\"/>"
                        "</node></root>\n");
    set.addTable("ui/simple_menu/uil_simple_menu_anim_ctrl.xml", TableForm::Plain,
                 head + "<root><anim_ctrl name=\"__uimenu_fade_in\"><bind_node node=\"TOP_ROOT\" anim=\"fade\"/>"
                        "</anim_ctrl><anim_ctrl name=\"__uimenu_fade_out\">"
                        "<bind_node node=\"TOP_ROOT\" anim=\"fade\" reverse=\"true\"/></anim_ctrl></root>\n");
    // The field's calendar and clock HUD: the node its visibility switches, the clock hand, the
    // time-of-day and weather images, the two gears, and the slide it enters with.
    set.addTable("ui/q27_calender/uil_q27_calender01.xml", TableForm::Plain,
                 head + "<root><node name=\"calender\"><node name=\"clock_hand\"/><image name=\"time_view\"/>"
                        "<image name=\"weather\"/><node name=\"gear01\"><image name=\"gear\"/></node>"
                        "<node name=\"gear02\"><image name=\"gear\"/></node></node>"
                        "<anim_ctrl name=\"calender_in\" play=\"true\"><bind_node node=\"calender\" anim=\"slide\"/>"
                        "</anim_ctrl></root>\n");
}

} // namespace demodata
