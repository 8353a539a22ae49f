// A small selection list as a UI scene of its own, built from the shared menu templates: the
// template file's menu node, configured from a menu style (rows, width, scroll-bar switch), the
// fade controllers "__uimenu_fade_in" / "__uimenu_fade_out", and a line format whose row model is
// cloned once per item. The simple-menu controller and the development screens fill it.
#pragma once

#include <cstdint>
#include <string>

#include "ui/scene/UIDataBase.h"
#include "vxgl/math/Vector.h"

class PadConStrID;
class UIMenu;

class SimpleMenu : public UIDataBase {
public:
    static constexpr const char* kTemplatePath = "Saves/ui/uil_template.xml";
    static constexpr const char* kAnimCtrlPath = "Saves/ui/simple_menu/uil_simple_menu_anim_ctrl.xml";
    static constexpr const char* kLineFormatPrefix = "Saves/ui/_line_format/uil_";
    static constexpr const char* kMenuTemplatePrefix = "Saves/ui/_menu_templates/uil_mt_";
    static constexpr const char* kDefaultLineFormat = "lf_default_simple_menu";
    static constexpr const char* kFadeInName = "__uimenu_fade_in";
    static constexpr const char* kFadeOutName = "__uimenu_fade_out";

    // The line format of a menu template path: "lf_" + the name between the menu-template prefix
    // and ".xml", or the default line format for any other path.
    static std::string lineFormatOf(const std::string& templatePath);

    // Rebuilds the scene: rows shown, width (0: the style's), scroll bar always shown, the menu
    // style's name. False when the template file holds no menu.
    bool setup(int32_t rows, float width, bool scrollBarAlways, const char* styleName);

    // A row cloned from the line format, its first child showing the text; null without a menu or
    // line format.
    UINode* addItemText(int32_t textId);
    UINode* addItemWithText(int32_t textId, const char* text);
    UINode* addItemString(const char* text);

    void fadeIn();
    void fadeOut();
    bool isFading() const;

    UIMenu* getMenu() const { return m_menu; }
    const std::string& getLineFormat() const { return m_lineFormat; }
    void setPosition(const Vector3& position);
    Vector3 getPosition() const;
    void clearItems();
    int32_t getItemCount() const;
    int32_t getCursor() const;
    void setCursor(int32_t index);
    int32_t getScrollTop() const;
    void setDecideEnabled(bool on);
    PadConStrID* getPadController() const;
    // Whether a decide or cancel turns the menu's input off by itself.
    void setDisableOnResult(bool on);

private:
    UIMenu* m_menu = nullptr;
    UINode* m_lineFormats = nullptr;
    std::string m_lineFormat;
};
