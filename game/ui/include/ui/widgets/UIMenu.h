// The vertical list widget of a UI scene (element "menu") and its rows (element "menu_item").
// The menu shows disp_lines rows of any number of items, moves a cursor over them with its own
// pad controller, scrolls, and publishes the pad result of one input pass: screens run the
// scene's input pass, then read getResult (0 decide, 1 cancel, 2 moved) and getCursor.
//
// The menu's inner parts come from a template node of the scene or from its style's template
// file; they are found by reserved names ("__uimenu_item_list" holds the rows, "__uimenu_cursor"
// is moved to the cursor row, "__uimenu_window" is the frame image, "__uimenu_scroll_bar" the
// scroll bar, "__uimenu_item_base_list" holds one background per shown row cloned from
// "__uimenu_def_add_base_item"). Every part is optional. A menu built from its style's file is
// laid out again whenever its record changes: the window and the bar grow or shrink from the
// template's size by whole rows.
#pragma once

#include <cstdint>
#include <string>

#include "data/text/PadConStrID.h"
#include "ui/nodes/UINode.h"

class UIStyleMenu;
class UIImage;
class UIScrollBar;

// The menu's parameter record.
// The look of a row's texts in one state: font colour, bold colour and bold size.
struct UIMenuFontInfo {
    ColorRGBA8 color;
    ColorRGBA8 boldColor;
    float boldSize = 0.0f;

    static constexpr UIMenuFontInfo grey(uint8_t g) {
        return UIMenuFontInfo{ColorRGBA8(g, g, g, 255), ColorRGBA8(g, g, g, 255), 0.0f};
    }
};

// Row states, in the order of the font tables.
enum UIMenuFontState : int32_t {
    UI_MENU_FONT_NORMAL = 0,
    UI_MENU_FONT_SELECTED = 1,
    UI_MENU_FONT_DECIDED = 2,
    UI_MENU_FONT_INACTIVE = 3,
    UI_MENU_FONT_INACTIVE_SELECTED = 4,
    UI_MENU_FONT_STATE_COUNT = 5,
};

struct UI_MENU_CREATE_DATA {
    int32_t disp_lines = 10;
    float size_w = 0.0f;
    bool disp_scroll_bar = true;
    float item_height = 0.0f;
    UIMenuFontInfo fonts[UI_MENU_FONT_STATE_COUNT] = {UIMenuFontInfo::grey(255), UIMenuFontInfo::grey(255),
                                                      UIMenuFontInfo::grey(192), UIMenuFontInfo::grey(128),
                                                      UIMenuFontInfo::grey(255)};
    std::string template_node;
    const UIStyleMenu* style = nullptr;

    // Takes the style, its row pitch and its row looks; the rows, width and scroll-bar switch stay.
    void setFromStyle(const UIStyleMenu* menuStyle);
};

// A row of a menu: the node the screen gave it and the looks of its texts per row state.
class UIMenuItem final : public UINode {
public:
    explicit UIMenuItem(UINodeScene* owner) : UINode(owner) {}
    int32_t getKind() const override { return UI_NODE_KIND_MENU_ITEM; }
    UIMenuItem* asMenuItem() override { return this; }

    UIMenuFontInfo fonts[UI_MENU_FONT_STATE_COUNT] = {UIMenuFontInfo::grey(255), UIMenuFontInfo::grey(255),
                                                      UIMenuFontInfo::grey(192), UIMenuFontInfo::grey(128),
                                                      UIMenuFontInfo::grey(128)};
};

// Gives every text node of the subtree whose "menu_item_color_cancel" is off the look's font
// colour, bold colour and bold size.
void applyMenuFontInfo(UINode* node, const UIMenuFontInfo& font);

class UIMenu final : public UINode {
public:
    static constexpr const char* kDefaultStyle = "default_menu";
    static constexpr const char* kItemListName = "__uimenu_item_list";
    static constexpr const char* kCursorName = "__uimenu_cursor";
    static constexpr const char* kCursorActiveName = "__uimenu_cursor_active";
    static constexpr const char* kCursorInactiveName = "__uimenu_cursor_inactive";
    static constexpr const char* kWindowName = "__uimenu_window";
    static constexpr const char* kScrollBarName = "__uimenu_scroll_bar";
    static constexpr const char* kBaseListName = "__uimenu_item_base_list";
    static constexpr const char* kBaseModelName = "__uimenu_def_add_base_item";
    // Controller buttons the menu configures.
    static constexpr int kButtonInput = 0, kButtonDecide = 1, kButtonCancel = 2, kButtonPageStep = 13,
                         kButtonPageScroll = 15, kButtonInputLock = 29;
    // Captions of the menu's buttons (text ids).
    static constexpr int32_t kMoveCaptionId = 0x40003E;
    static constexpr int32_t kDecideCaptionId = 0x40003F;
    static constexpr int32_t kCancelCaptionId = 0x400040;
    static constexpr int32_t kPageCaptionId = 0x400041;

    explicit UIMenu(UINodeScene* owner);

    int32_t getKind() const override { return UI_NODE_KIND_MENU; }
    UIMenu* asMenu() override { return this; }
    void update(float dt) override;
    void handleInput(float dt) override;
    void copyFrom(const UINode& source) override;
    void cloneFrom(const UINode& source) override;
    void loadXml(UINodeScene& scene, const tinyxml2::XMLElement& element) override;

    // Builds the inner parts from the template node's children, or without one from the file.
    void buildFromTemplate(UINode* templateNode, const char* templateFile);
    void initialize(const UI_MENU_CREATE_DATA& data);
    // Takes the record (width and pitch from the style where they are 0), the page size, and lays
    // the menu out again.
    void setCreateData(const UI_MENU_CREATE_DATA& data);
    const UI_MENU_CREATE_DATA& getCreateData() const { return m_data; }

    // A new item holding node (may be null): index 0 or less first, past the end last.
    UIMenuItem* insertItem(int32_t index, UINode* node);
    UIMenuItem* addItem(UINode* node) { return insertItem(0x7FFFFFFF, node); }
    void removeItem(UINode* node);
    void clearItems();
    int32_t getItemCount() const;
    UIMenuItem* getItem(int32_t index) const;
    UINode* getItemNode(int32_t index) const;
    // The item node under the cursor; null without one.
    UINode* getCursorItemNode() const;

    int32_t getCursor() const { return m_pad.getRow(); }
    void setCursor(int32_t index);
    int32_t getScrollTop() const { return m_pad.getScrollTop(); }
    void setScrollTop(int32_t row);
    void setDecideEnabled(bool on);
    bool isDecideEnabled() const { return m_pad.hasOption(kButtonInput); }
    void setDisableOnResult(bool on) { m_disableOnResult = on; }
    int32_t getResult() const { return m_result; }
    void clearResult() { m_result = -1; }
    PadConStrID* getPadController() { return &m_pad; }
    // The caption of the vertical move (a text id, or words given as they are).
    void setScrollCaptionById(int32_t textId);
    void setScrollCaption(const char* text);
    // The row pitch: the record's, else the height of the window image's centre slice, else 0.
    float getItemHeight() const;
    // The window image's size; 0 without a window.
    float getWindowWidth() const;
    float getWindowHeight() const;
    UIImage* getWindow() const { return m_window; }
    UIScrollBar* getScrollBar() const { return m_scrollBar; }
    // Sizes the window and the scroll bar to the rows, rebuilds the row backgrounds and refreshes
    // the rows; a menu built from a template node keeps the template's geometry.
    void relayout();

private:
    void findParts();
    void refreshItems();
    void updateCursor();
    // Keeps the controller's rows equal to the item count.
    void applyScrollCaption();

    UI_MENU_CREATE_DATA m_data;
    PadConStrID m_pad;
    bool m_dirty = true;
    int32_t m_result = -1;
    UINode* m_itemList = nullptr;
    UINode* m_cursor = nullptr;
    UINode* m_cursorActive = nullptr;
    UINode* m_cursorInactive = nullptr;
    UINode* m_templateNode = nullptr;
    UIImage* m_window = nullptr;
    UIScrollBar* m_scrollBar = nullptr;
    float m_templateWindowHeight = 0.0f;
    float m_templateScrollLength = 0.0f;
    bool m_warnedNoStyle = false;
    bool m_disableOnResult = true;
    int32_t m_prevCursor = 0;
    int32_t m_captionId = kMoveCaptionId;
    std::string m_captionText;
    // No caption at all: page scrolling shows the page caption.
    bool m_captionNull = false;
};
