// The UI scenes of the shared selection list (the save-point menu, the file screen's slot list,
// yes/no questions): its style, template, row format and fade animations, the least that lets a
// list open, move its cursor and take a decision. Nothing of it is drawn: the demo set has no
// layout shader. Also the calendar HUD's scene and a style file in each shared style folder.
#include <string>

#include "DemoTables.h"

namespace demodata {

void writeMenuScenes(DemoDataSet& set) {
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    set.addTable("ui/uia_common.xml", TableForm::Plain,
                 head + "<root><anim name=\"fade\"><curve attr=\"color\"><key time=\"0.1\" value=\"255,255,255,0\"/>"
                        "</curve></anim></root>\n");
    set.addTable("ui/uis_common.xml", TableForm::Plain,
                 head + "<root><menu name=\"common_menu_balloon_select\""
                        " template_xml=\"Saves/ui/_menu_templates/uil_mt_balloon_select.xml\""
                        " item_height=\"30\" size_w=\"200\" min_size_w=\"200\" template_disp_lines=\"5\"/></root>\n");
    // One style file in each shared style folder, which the loading reads after the common file.
    set.addTable("ui/gen_styles/uis_gen_list.xml", TableForm::Plain,
                 head + "<root><menu name=\"gen_list_menu\""
                        " template_xml=\"Saves/ui/_menu_templates/uil_mt_balloon_select.xml\""
                        " item_height=\"32\" size_w=\"320\" template_disp_lines=\"8\"/></root>\n");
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
                        "</anim_ctrl><anim_ctrl name=\"__uimenu_fade_out\"><bind_node node=\"TOP_ROOT\" anim=\"fade\"/>"
                        "</anim_ctrl></root>\n");
    // The field's calendar and clock HUD: the node its visibility switches, the clock hand, the
    // time-of-day and weather images and the two gears.
    set.addTable("ui/q27_calender/uil_q27_calender01.xml", TableForm::Plain,
                 head + "<root><node name=\"calender\"><node name=\"clock_hand\"/><image name=\"time_view\"/>"
                        "<image name=\"weather\"/><node name=\"gear01\"><image name=\"gear\"/></node>"
                        "<node name=\"gear02\"><image name=\"gear\"/></node></node></root>\n");
}

} // namespace demodata
