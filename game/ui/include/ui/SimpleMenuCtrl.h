// The small selection menu of the save screens, the save-point menu and the dialogs: rows of
// texts under an optional heading, a cursor moved with the pad, and a result the owner reads once
// per frame (-1 nothing, 0 decided, 1 cancelled, 2 cursor moved). Kinds: 0 a balloon selection,
// 1 a list, 2 the choice or confirmation, 3 the save slot list. The owner feeds the input in its
// animate (updateInput) and publishes it in its update (update then getResult).
//
// The menu's scene arrives with the UI toolkit's menus; draw says whether it would draw.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PadConStrID;

class SimpleMenuCtrl {
public:
    static constexpr int32_t kResultNone = -1;
    static constexpr int32_t kResultDecided = 0;
    static constexpr int32_t kResultCancelled = 1;
    static constexpr int32_t kResultMoved = 2;
    // The closing animation's length.
    static constexpr float kHideSeconds = 0.2f;
    // Captions of the pad buttons.
    static constexpr int32_t kTextDecide = 0x40003F;
    static constexpr int32_t kTextMove = 0x40003E;
    // The yes and no rows of choice group 0 while no choice-text file supplies the group.
    static constexpr int32_t kTextYes = 0x400047;
    static constexpr int32_t kTextNo = 0x400048;

    // The texts of a choice group; false for an unknown group. Installed by the event system,
    // which reads the choice-text file.
    using ChoiceGroupLookup = bool (*)(int32_t group, std::vector<std::string>& texts);
    static void setChoiceGroupLookup(ChoiceGroupLookup lookup);
    // True while the menus take no input (the message-log viewer is open over them); installed by
    // the game modes.
    using InputBlockedQuery = bool (*)();
    static void setInputBlockedQuery(InputBlockedQuery query);

    explicit SimpleMenuCtrl(int32_t kind);
    ~SimpleMenuCtrl();
    SimpleMenuCtrl(const SimpleMenuCtrl&) = delete;
    SimpleMenuCtrl& operator=(const SimpleMenuCtrl&) = delete;

    // No rows, cursor 0, no result, input enabled.
    void reset();
    // Rows from text ids ended by -1 (a null list gives none); heading -1 for none.
    void setItemsByTextId(const int32_t* ids, int32_t headingTextId, bool clear);
    // Rows from texts ended by null; values (may be shorter than the rows) give getSelectedValue.
    void setItemsByString(const char* const* texts, const char* heading, bool clear,
                          const std::vector<int32_t>& values = {});
    // Rows from a choice group (group 0: yes, no).
    void openChoice(int32_t group, int32_t headingTextId, bool clear);
    void setVisibleRows(int32_t rows) { m_visibleRows = rows; }
    void setPosition(float x, float y, float z);
    void setCursor(int32_t row);
    int32_t getCursor() const;

    // Reads the pad while enabled and filled, unless input is blocked.
    void updateInput(float dt);
    // Publishes the input read since the last update as the result; steps the closing animation.
    void update(float dt);
    int32_t getResult() const { return m_result; }
    // The value list's entry of the cursor row, or the cursor row when the list is shorter.
    int32_t getSelectedValue() const;
    // Disabling clears the result and any unread input.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    // Pad button 2 (cancel) on or off, with its caption.
    void setButtonCaption(bool enabled, int32_t textId);
    bool isCancelEnabled() const { return m_cancelEnabled; }
    // True when the menu draws (enabled and filled).
    bool draw();
    // Plays the closing animation.
    void hide();
    bool isHiding() const { return m_hideSeconds > 0.0f; }
    // True once rows have been set (the menu object exists).
    bool hasMenu() const { return m_hasMenu; }

    int32_t getKind() const { return m_kind; }
    size_t getRowCount() const { return m_rows.size(); }
    const std::string& getRowText(size_t row) const { return m_rows[row]; }
    const std::string& getHeading() const { return m_heading; }
    int32_t getVisibleRows() const { return m_visibleRows; }
    const float* getPosition() const { return m_position; }
    uint32_t getDrawCount() const { return m_drawCount; }

private:
    void rebuildPad();

    int32_t m_kind;
    std::vector<std::string> m_rows;
    std::vector<int32_t> m_values;
    std::string m_heading;
    std::unique_ptr<PadConStrID> m_pad;
    int32_t m_visibleRows = 0;
    float m_position[3] = {0.0f, 0.0f, 0.0f};
    int32_t m_pendingInput = kResultNone;
    int32_t m_result = kResultNone;
    bool m_enabled = true;
    bool m_cancelEnabled = true;
    bool m_hasMenu = false;
    float m_hideSeconds = 0.0f;
    uint32_t m_drawCount = 0;
};
