// The scenes of the extras mode: the animated background and the five menu pages (top, music,
// wallpaper categories, entry list, voice). A page is a UI scene with one menu; the mode's states
// fill it, read its cursor and result, set the next page's title from the chosen entry and play
// its enter and exit animations. The pages decide nothing themselves.
//
// Names the scenes provide (each optional; what needs a missing one does nothing): the menu
// "MenuEntries", the entry template "row_template" with its text "CT_MenuEntryText" (and, on the
// music page, its image "loop_icon"), the nodes "Top", "Info", "MenuTitleImage" and
// "MenuTitleText", and the controllers "menu_enter", "menu_exit", "info_enter" and "info_exit".
#pragma once

#include <cstdint>
#include <vector>

#include "ui/scene/UIDataBase.h"

class PadConStrID;
class UIAnimCtrl;
class UIMenu;
class UINode;
class UIText;
struct ExtraEntry;

// The background scene with its opening animation.
class ExtraBackground {
public:
    static constexpr const char* kScenePath = "Saves/ui/extra/uil_extra_background.xml";
    static constexpr const char* kOpenCtrl = "get_in_large_book";

    // Loads the scene and plays its opening from the start; a scene that does not load stays
    // empty (it updates and draws nothing).
    ExtraBackground();
    ~ExtraBackground();
    ExtraBackground(const ExtraBackground&) = delete;
    ExtraBackground& operator=(const ExtraBackground&) = delete;

    void update(float dt);
    // Draws the scene while visible.
    void render();
    void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }
    UIDataBase* getScene() const { return m_scene; }

private:
    UIDataBase* m_scene = nullptr;
    bool m_visible = true;
};

class ExtraMenuCommon {
public:
    static constexpr const char* kMenuNode = "MenuEntries";
    static constexpr const char* kTemplateNode = "row_template";
    static constexpr const char* kEntryTextNode = "CT_MenuEntryText";
    static constexpr const char* kTopNode = "Top";
    static constexpr const char* kTitleImageNode = "MenuTitleImage";
    static constexpr const char* kTitleTextNode = "MenuTitleText";
    static constexpr const char* kEnterCtrl = "menu_enter";
    static constexpr const char* kExitCtrl = "menu_exit";
    // The menu shows at most this many rows and is at least kMinWidth wide, kWidthMargin wider
    // than its widest entry.
    static constexpr int32_t kMaxRows = 8;
    static constexpr float kMinWidth = 300.0f;
    static constexpr float kWidthMargin = 75.0f;

    // Resets the scene and loads scenePath.
    explicit ExtraMenuCommon(const char* scenePath);
    virtual ~ExtraMenuCommon() = default;
    ExtraMenuCommon(const ExtraMenuCommon&) = delete;
    ExtraMenuCommon& operator=(const ExtraMenuCommon&) = delete;

    // Finds the menu (once, after construction).
    virtual void initialize();
    // Shows "Top" and plays "menu_enter" from the start.
    virtual void enter();
    // Plays "menu_exit" from the start.
    virtual void exit();
    // True when the page has no "menu_exit" or it has ended at least once since it was last played.
    virtual bool isExitFinished() const;

    void handleInputs(float dt);
    void update(float dt);
    void render();

    // Rebuilds the menu: one entry cloned from "row_template" per text id, at most kMaxRows rows
    // shown, max(kMinWidth, widest entry + kWidthMargin) wide.
    void setEntries(const std::vector<int32_t>& textIds);
    // The "CT_MenuEntryText" of item index; null outside 0..count - 1.
    UIText* getEntryText(int32_t index) const;
    void setTitleImageVisible(bool visible);
    // Copies text's words into "MenuTitleText" (null: nothing).
    void setTitleText(const UIText* text);

    UIMenu* getMenu() const { return m_menu; }
    // Null without a menu.
    PadConStrID* getPadController() const;
    // -1 while undecided (and without a menu), 0 decided, 1 cancelled, 2 cursor moved.
    int32_t getResult() const;
    void clearResult();
    // The cursor row (0 without a menu).
    int32_t getCursor() const;
    // The item node under the cursor; null without a menu or items.
    UINode* getCursorItem() const;
    // The menu's decide button; nothing without a menu.
    void setDecideEnabled(bool enabled);
    // Whether a decision freezes the menu (its decide button off) until it is enabled again.
    void setFreezeAfterDecision(bool freeze);
    // The menu's input flag (flag 4), switched with the pages' visibility.
    void setInputEnabled(bool enabled);
    UIDataBase& getScene() { return m_scene; }
    // The scene's controller of that name; null when absent.
    UIAnimCtrl* findController(const char* name) const;

protected:
    // setEntries; answers the new rows in entry order (empty without a menu or template).
    std::vector<UINode*> buildEntries(const std::vector<int32_t>& textIds);
    // The entry cloned from the template with its text set from textId; null when the clone is
    // refused.
    UINode* addEntry(UINode* rowTemplate, int32_t textId, float& widest);
    // Rows and width from the entry count and widest text.
    void applyLayout(int32_t count, float widest);
    // Plays a controller from its start with its first frame applied at once; false when absent.
    bool playFromStart(const char* name);

    UIDataBase m_scene;
    UIMenu* m_menu = nullptr;
};

class ExtraMenuTop final : public ExtraMenuCommon {
public:
    static constexpr const char* kScenePath = "./Saves/ui/extra/uil_extra_top.xml";
    ExtraMenuTop() : ExtraMenuCommon(kScenePath) {}
};

class ExtraMenuArt final : public ExtraMenuCommon {
public:
    static constexpr const char* kScenePath = "./Saves/ui/extra/uil_extra_art.xml";
    ExtraMenuArt() : ExtraMenuCommon(kScenePath) {}
};

class ExtraMenuArtSelect final : public ExtraMenuCommon {
public:
    static constexpr const char* kScenePath = "./Saves/ui/extra/uil_extra_art_select.xml";
    ExtraMenuArtSelect() : ExtraMenuCommon(kScenePath) {}
};

class ExtraMenuVoice final : public ExtraMenuCommon {
public:
    static constexpr const char* kScenePath = "./Saves/ui/extra/uil_extra_voice.xml";
    ExtraMenuVoice() : ExtraMenuCommon(kScenePath) {}
};

// The music page: entries with a loop mark and the information panel "Info".
class ExtraMenuBgm final : public ExtraMenuCommon {
public:
    static constexpr const char* kScenePath = "./Saves/ui/extra/uil_extra_bgm.xml";
    static constexpr const char* kInfoNode = "Info";
    static constexpr const char* kLoopIconNode = "loop_icon";
    static constexpr const char* kInfoEnterCtrl = "info_enter";
    static constexpr const char* kInfoExitCtrl = "info_exit";

    ExtraMenuBgm() : ExtraMenuCommon(kScenePath) {}

    // Also finds "Info".
    void initialize() override;
    // As setEntries with the entries' names; each entry's "loop_icon" shows image 1 when its loop
    // mark is set, else image 0.
    void setMusicEntries(const std::vector<ExtraEntry>& entries);
    // Shows "Info" and plays "info_enter" when the panel is hidden; nothing when it is shown.
    void showInfo();
    // Plays "info_exit" when the panel is shown; nothing when it is hidden.
    void hideInfo();
    bool isInfoShown() const { return !m_infoHidden; }
    UINode* getInfo() const { return m_info; }

private:
    UINode* m_info = nullptr;
    bool m_infoHidden = true;
};
