// The UI scene tests' fixture: a ROOT: folder holding the shared UI files of the simple menu (the
// common animations and styles, the menu template, two menu templates and their line formats, the
// fade controllers) and the input layer on scripted devices with the default key bindings.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "PackArchiveTestSupport.h"
#include "ambrix/system/AppProfile.h"
#include "ambrix/input/Input.h"
#include "data/text/TextDataXml.h"
#include "platform/input/Input.h"
#include "ui/scene/UICommonStyleMgr.h"

namespace uitest {

// Row pitch of the balloon style and of the default style.
inline constexpr float kBalloonPitch = 30.0f;
inline constexpr float kDefaultPitch = 40.0f;

class UiSceneTest : public packtest::FileSystemTest {
protected:
    void SetUp() override {
        packtest::FileSystemTest::SetUp();
        writeText("Saves/ui/uia_common.xml",
                  "<root><anim name='fade'><curve attr='color'><key time='0' value='255,255,255,0'/>"
                  "<key time='0.5' value='255,255,255,255'/></curve></anim></root>");
        writeText("Saves/ui/uis_common.xml",
                  "<root>"
                  "<menu name='default_menu' template_xml='Saves/ui/_menu_templates/uil_mt_default.xml'"
                  " item_height='40' template_disp_lines='10'/>"
                  "<menu name='common_menu_balloon_select'"
                  " template_xml='Saves/ui/_menu_templates/uil_mt_balloon_select.xml'"
                  " item_height='30' size_w='200' min_size_w='200' template_disp_lines='5'/>"
                  "<menu name='plain_menu' template_xml='Saves/ui/other/plain.xml' item_height='20'/>"
                  "</root>");
        writeText("Saves/ui/uil_template.xml",
                  "<root><node name='templates'><menu name='menu_base'/></node></root>");
        const std::string parts = "<root><node name='__uimenu_item_list'/><node name='__uimenu_cursor'>"
                                  "<node name='__uimenu_cursor_active'/><node name='__uimenu_cursor_inactive'/>"
                                  "</node></root>";
        writeText("Saves/ui/_menu_templates/uil_mt_default.xml", parts);
        // The balloon list's window, drawn for its five rows of 30: it grows by whole rows.
        writeText("Saves/ui/_menu_templates/uil_mt_balloon_select.xml",
                  "<root><image name='__uimenu_window' size='200,150'/>" + parts.substr(6));
        writeText("Saves/ui/other/plain.xml", parts);
        for (const char* format : {"lf_default", "lf_balloon_select", "lf_default_simple_menu"})
            writeText(std::string("Saves/ui/_line_format/uil_") + format + ".xml",
                      std::string("<root><node name='") + format +
                          "'><text name='label'/><text name='item_count'/></node></root>");
        writeText("Saves/ui/simple_menu/uil_simple_menu_anim_ctrl.xml",
                  "<root><anim_ctrl name='__uimenu_fade_in'><bind_node node='TOP_ROOT' anim='fade'/></anim_ctrl>"
                  "<anim_ctrl name='__uimenu_fade_out'><bind_node node='TOP_ROOT' anim='fade' reverse='true'/>"
                  "</anim_ctrl></root>");
        // The shared styles, as the application's loading fills them.
        m_commonStyles = std::make_unique<UICommonStyleMgr>();
        m_commonStyles->loadAll();
        platform::resetScriptedInput();
        ambrix::setInputProfile(&m_profile);
        ambrix::initInput();
        for (int i = 0; i < ambrix::kDevicePollInterval; ++i)
            ambrix::updateInput();
    }
    void TearDown() override {
        ambrix::shutdownInput();
        ambrix::setInputProfile(nullptr);
        platform::resetScriptedInput();
        // Captions by text id create the text table on first use, in the test heaps.
        TextDataXml::releaseInstance();
        m_commonStyles.reset();
        packtest::FileSystemTest::TearDown();
    }
    void writeText(const std::string& relative, const std::string& text) { writeFile(relative, packtest::bytesOf(text)); }
    // Holds exactly the named keys (none: all released) for the next input update.
    static void holdKeys(std::initializer_list<const char*> names) {
        for (const platform::KeyName& key : platform::kKeyNames)
            platform::setScriptedKey(key.code, false);
        for (const char* name : names)
            platform::setScriptedKey(platform::kKeyNames[platform::findKeyName(name)].code, true);
        ambrix::updateInput();
    }

    ambrix::AppProfile m_profile{nullptr};
    std::unique_ptr<UICommonStyleMgr> m_commonStyles;
};

} // namespace uitest
