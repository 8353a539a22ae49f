// The extras tests' fixture: the UI scene fixture with a small text table and scene files for the
// extras background and pages. A page scene holds the named nodes and controllers the pages use;
// its controllers play the common "fade" animation (half a second).
#pragma once

#include <string>

#include "../../ui/UiSceneFixtures.h"
#include "ambrix/language/LanguageSetting.h"
#include "data/files/DataFileSystem.h"
#include "data/text/TextDataXml.h"
#include "menu/extra/menu/ExtraMenuPages.h"

namespace extrastest {

inline constexpr float kFrame = 1.0f / 60.0f;
// Text ids of the fixture's table beside the extras' own.
inline constexpr int32_t kShortText = 65537;
inline constexpr int32_t kLongText = 65538;
inline constexpr const char* kLongWords = "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW";

inline std::string extrasPageScene() {
    return "<root><command load_style='Saves/ui/extra/extra_styles.xml'/>"
           "<node name='Top' visible='false'><image name='MenuTitleImage'/><text name='MenuTitleText'/>"
           "<menu name='MenuEntries' style='extra_menu'/>"
           "<node name='Info' visible='false'><text name='InfoMusicNameText'/></node></node>"
           "<node name='templates' visible='false'><node name='row_template'><text name='CT_MenuEntryText'/>"
           "<image name='loop_icon'/></node></node>"
           "<anim_ctrl name='menu_enter'><bind_node node='Top' anim='fade'/></anim_ctrl>"
           "<anim_ctrl name='menu_exit'><bind_node node='Top' anim='fade' reverse='true'/></anim_ctrl>"
           "<anim_ctrl name='info_enter'><bind_node node='Info' anim='fade'/></anim_ctrl>"
           "<anim_ctrl name='info_exit'><bind_node node='Info' anim='fade' reverse='true'/></anim_ctrl></root>";
}

class ExtrasSceneTest : public uitest::UiSceneTest {
protected:
    void SetUp() override {
        uitest::UiSceneTest::SetUp();
        installDataFileSystemAccess(ambrix::kLanguageEnglish);
        writeText("Saves_EN/Text/strCombineAll.xml",
                  std::string("<root><t String_No='65537' Text='I'/><t String_No='65538' Text='") + kLongWords +
                      "'/><t String_No='2097155' Text='Galleries'/><t String_No='2097156' Text='Movies'/>"
                      "<t String_No='2097159' Text='Characters'/><t String_No='2097161' Text='Common'/></root>");
        const bool loaded = TextDataXml::getInstance()->loadAll();
        uninstallDataFileSystemAccess();
        ASSERT_TRUE(loaded);
    }
    // Every page gets the fixture's page scene, the background a scene with its opening.
    void writeExtrasScenes() {
        for (const char* path : {ExtraMenuTop::kScenePath, ExtraMenuArt::kScenePath, ExtraMenuArtSelect::kScenePath,
                                 ExtraMenuBgm::kScenePath, ExtraMenuVoice::kScenePath})
            writeText(std::string(path).substr(2), extrasPageScene());
        // The extras' menus are narrower than the shared menus allow.
        writeText("Saves/ui/extra/extra_styles.xml",
                  "<root><menu name='extra_menu' template_xml='Saves/ui/_menu_templates/uil_mt_default.xml'"
                  " item_height='40' template_disp_lines='10' min_size_w='0'/></root>");
        writeText(ExtraBackground::kScenePath,
                  "<root><node name='book'/><anim_ctrl name='get_in_large_book'>"
                  "<bind_node node='book' anim='fade'/></anim_ctrl></root>");
    }
};

} // namespace extrastest
