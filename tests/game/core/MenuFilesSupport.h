// The UI files the selection menus read (the common styles, the menu templates, line formats and
// the fade animations), written into a temporary folder registered as ROOT: so the save screens'
// menus build and take scripted input in the game-mode tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "TempFolder.h"
#include "ambrix/file/PathAlias.h"
#include "ui/scene/UICommonStyleMgr.h"

namespace modetest {

class MenuFiles {
public:
    // Needs the path alias table.
    void install() {
        std::string drive = "Z:" + m_root.path().string();
        for (char& c : drive)
            if (c == '/')
                c = '\\';
        ambrix::reregisterPathAlias(drive.c_str(), ambrix::kAliasRoot);
        write("Saves/ui/uia_common.xml",
              "<root><anim name='fade'><curve attr='color'><key time='0.1' value='255,255,255,0'/>"
              "</curve></anim></root>");
        write("Saves/ui/uis_common.xml",
              "<root><menu name='common_menu_balloon_select'"
              " template_xml='Saves/ui/_menu_templates/uil_mt_balloon_select.xml'"
              " item_height='30' size_w='200' min_size_w='200' template_disp_lines='5'/></root>");
        write("Saves/ui/uil_template.xml", "<root><node name='templates'><menu name='menu_base'/></node></root>");
        write("Saves/ui/_menu_templates/uil_mt_balloon_select.xml",
              "<root><node name='__uimenu_item_list'/><node name='__uimenu_cursor'>"
              "<node name='__uimenu_cursor_active'/><node name='__uimenu_cursor_inactive'/></node></root>");
        write("Saves/ui/_line_format/uil_lf_balloon_select.xml",
              "<root><node name='lf_balloon_select'><text name='label'/><text name='item_count'/></node></root>");
        write("Saves/ui/simple_menu/uil_simple_menu_anim_ctrl.xml",
              "<root><anim_ctrl name='__uimenu_fade_in'><bind_node node='TOP_ROOT' anim='fade'/></anim_ctrl>"
              "<anim_ctrl name='__uimenu_fade_out'><bind_node node='TOP_ROOT' anim='fade'/></anim_ctrl></root>");
        // The shared styles, as the application's loading fills them.
        m_styles = std::make_unique<UICommonStyleMgr>();
        m_styles->loadAll();
    }

    // The folder ROOT: points at once installed.
    const std::filesystem::path& root() const { return m_root.path(); }
    // Writes a file of its own under ROOT: (a test's texts, say).
    void write(const std::string& relative, const std::string& text) {
        const std::filesystem::path path = m_root.path() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

private:

    nerith_test::TempFolder m_root;
    std::unique_ptr<UICommonStyleMgr> m_styles;
};

} // namespace modetest
