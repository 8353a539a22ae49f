// A small vertical selection list in the speech-balloon style (yes/no questions, choice lists,
// slot lists, development menus). The owner fills it with entries, then each frame calls
// updateInput, update and reads getResult: 0 decided (take getValue), 1 cancelled, 2 moved; draw
// in the render pass. After a decision the list stays finished until setEnabled(true).
//
// The list is a SimpleMenu scene the controller owns and rebuilds whenever its entries change. It
// is as wide as its widest entry measured by the rich text (JText) plus 164, at least 200.
// While the message log is open over the field the list reads no input.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vxgl/math/Vector.h"

class PadConStrID;
class SimpleMenu;

class SimpleMenuCtrl {
public:
    static constexpr const char* kStyleName = "common_menu_balloon_select";
    static constexpr int32_t kDefaultRows = 5;
    static constexpr const char* kCancelCaptionName = "STR_MENU_DEFINE_063";
    // Layout screen and its title-safe area (95 % of each dimension).
    static constexpr float kScreenHeight = 720.0f;
    static constexpr float kSafeLeft = 32.0f, kSafeTop = 18.0f, kSafeRight = 1248.0f;
    static constexpr float kMinimumWidth = 200.0f;
    static constexpr float kWidthPadding = 64.0f + 100.0f;

    enum State : int32_t { STATE_OPENING = 1, STATE_OPEN = 3, STATE_FINISHED = 5 };
    enum Placement : int32_t { PLACE_EXPLICIT = -1, PLACE_LEFT = 0, PLACE_RIGHT = 1, PLACE_BALLOON = 2, PLACE_TOP_LEFT = 3 };

    explicit SimpleMenuCtrl(int32_t placement);
    ~SimpleMenuCtrl();
    SimpleMenuCtrl(const SimpleMenuCtrl&) = delete;
    SimpleMenuCtrl& operator=(const SimpleMenuCtrl&) = delete;

    void reset();
    void clearItems() { m_entries.clear(); }
    void addItem(const char* text) { m_entries.emplace_back(text != nullptr ? text : ""); }
    // Entry setters: each rebuilds the list and reopens it. An array of ids ends at -1; an id the
    // text table lacks gives an empty entry. The caption is that of the up/down movement.
    void setItems(const int32_t* textIds, int32_t captionTextId, bool clear);
    void setItems(const std::vector<int32_t>& textIds, int32_t captionTextId, bool clear);
    void setItems(const std::vector<int32_t>& textIds, const char* caption, bool clear);
    void setItems(const std::vector<std::string>& texts, int32_t captionTextId, bool clear);
    void setItems(const std::vector<std::string>& texts, const char* caption, bool clear);
    // Texts up to the first null pointer.
    void setItems(const char* const* texts, const char* caption, bool clear);
    // The group's choice texts up to the first empty one.
    void setItemsFromChoiceGroup(int32_t choiceGroup, int32_t captionTextId, bool clear);
    void setItemsFromChoiceGroup(int32_t choiceGroup, const char* caption, bool clear);
    int32_t getChoiceGroup() const { return m_choiceGroup; }
    void setRows(int32_t rows);
    // Enables or disables row's cell of the cursor controller (a disabled row is stepped over).
    void enableItem(int32_t row);
    void disableItem(int32_t row);

    bool updateInput(float dt);
    bool update(float dt);
    bool draw();

    int32_t getResult() const { return m_result; }
    int32_t getState() const { return m_state; }
    void setEnabled(bool on);
    bool isEnabled() const { return m_inputEnabled; }
    void setActive(bool on) { m_active = on; }
    bool isActive() const { return m_active; }
    void setKeepSounds(bool on) { m_keepSounds = on; }
    void setCancelEnabled(bool enabled, int32_t cancelTextId);
    void setCancelEnabled(bool enabled, const char* caption);
    void setButtonText(int32_t button, bool enabled, int32_t textId);
    void setButtonString(int32_t button, bool enabled, const char* caption);
    void setValues(const std::vector<int32_t>& values) { m_values = values; }
    void setValues(const int32_t* values, int32_t count);
    // values[cursor] when there is one, else the cursor row.
    int32_t getValue() const;
    void setCursorByValue(int32_t value);
    int32_t getCursor() const;
    void setCursor(int32_t index);
    void setPosition(const Vector3& position);
    Vector3 getPosition() const;
    // (width, height, 0, 1) of the list; zero before the first build.
    Vector4 getSize() const;
    void fadeIn();
    void fadeOut();
    bool isFading() const;
    bool isShown() const { return m_shown; }
    PadConStrID* getPadController() const;
    SimpleMenu* getMenu() const { return m_menu.get(); }
    int32_t getRows() const { return m_rows; }
    size_t getEntryCount() const { return m_entries.size(); }
    const std::vector<std::string>& getEntries() const { return m_entries; }

private:
    struct Caption {
        int32_t textId = -1;
        std::string text;
    };
    void setEntries(std::vector<std::string> texts, const Caption& caption, bool clear);
    void build(const Caption& caption);

    std::unique_ptr<SimpleMenu> m_menu;
    int32_t m_maxRows = kDefaultRows;
    int32_t m_rows = kDefaultRows;
    std::vector<std::string> m_entries;
    std::vector<int32_t> m_values;
    int32_t m_state = STATE_OPENING;
    int32_t m_result = -1;
    bool m_inputEnabled = true;
    bool m_active = true;
    bool m_cancelEnabled = true;
    bool m_keepSounds = false;
    int32_t m_placement;
    bool m_shown = false;
    Caption m_caption;
    int32_t m_choiceGroup = -1;
};
