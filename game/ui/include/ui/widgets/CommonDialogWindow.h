// The one message-and-choice window that menus, shops, save screens, crafting and field states
// share. It shows a message with no choice, two choices (a yes/no pair) or three, moves a
// highlight over the choices with the pad and reports decide (0), cancel (1) and cursor moves (2)
// to its owner, which calls updateInput, animate and draw every frame. It draws the layout
// "99_cmn_dialog_a" (one frame of panes per choice count) and while open switches the button-help
// bar to its event style.
//
// The frame follows the entry count: none -> frame 0 (message only, one row), exactly two ->
// frame 1, any other count -> frame 2, which shows the first three. Choice panes a frame has
// beyond the entries are emptied and their rows cannot be chosen.
//
// Panes or animations the layout lacks are treated as absent. System-message texts and choice
// groups come from the queries the layers above install (ui/widgets/SharedScreenQueries.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PadConStrID;

namespace ambrix {
class AXLayout;
} // namespace ambrix

namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

class CommonDialogWindow {
public:
    static constexpr const char* kLayoutName = "99_cmn_dialog_a";
    static constexpr int32_t kFrameCount = 3;
    static constexpr const char* kMoveCaptionName = "STR_MENU_DEFINE_061";
    static constexpr const char* kDecideCaptionName = "STR_MENU_DEFINE_062";
    static constexpr const char* kCancelCaptionName = "STR_MENU_DEFINE_063";
    static constexpr const char* kPageCaptionName = "STR_MENU_DEFINE_064";

    CommonDialogWindow();
    ~CommonDialogWindow();
    CommonDialogWindow(const CommonDialogWindow&) = delete;
    CommonDialogWindow& operator=(const CommonDialogWindow&) = delete;

    // ---- content ----
    // Each setter replaces the entries and message (clear) or appends to the entries, then shows
    // the frame of the whole list with the cursor on the first choice. The caption argument is
    // what callers hand every list; the window keeps showing its move caption (setMoveCaption).
    // Text ids: an array ends at -1, and an id the text table lacks gives an empty entry.
    void setContent(int32_t messageTextId, const int32_t* itemTextIds, int32_t captionTextId, bool clear);
    void setContent(int32_t messageTextId, const std::vector<int32_t>& itemTextIds, int32_t captionTextId,
                    bool clear);
    void setContent(const std::string& message, const std::vector<std::string>& entries, int32_t captionTextId,
                    bool clear);
    // Entries up to the first null pointer.
    void setContent(const char* message, const char* const* entries, const char* caption, bool clear);
    void setContentWithGroup(int32_t choiceGroup, const std::string& message, const std::vector<std::string>& entries,
                             int32_t captionTextId, bool clear);
    // The entries are the group's choice texts up to the first empty one.
    void setContentFromChoiceGroup(const std::string& message, int32_t choiceGroup, int32_t captionTextId,
                                   bool clear);
    // The message is the text of system message messageIndex, the entries the group's choices.
    void setContentFromSystemMessage(int32_t messageIndex, int32_t choiceGroup, int32_t captionTextId, bool clear);
    void clearItems();
    // Appends an entry; the panes change at the next content setter.
    void addItem(const char* text);
    // Rewrite the current frame's message or choice panes; the stored content stays.
    void setMessageText(const char* text);
    void setMessageText(const std::string& text) { setMessageText(text.c_str()); }
    void setItemTexts(const std::vector<std::string>& texts);
    size_t getEntryCount() const { return m_entries.size(); }
    const std::string& getMessage() const { return m_message; }
    // The frame the content chose (-1 before any content).
    int32_t getCurrentFrame() const { return m_current; }

    // ---- cursor controller ----
    // The caption beside the up/down glyph (a text of the caller's that outlives the window, or a
    // text id); applied when the frame's rows change.
    void setMoveCaption(const char* caption);
    void setMoveCaption(int32_t textId);
    void setCancelEnabled(bool enabled, int32_t cancelTextId);
    void setCancelEnabled(bool enabled, const char* caption);
    void setButtonText(int32_t button, bool enabled, int32_t textId);
    void setButtonString(int32_t button, bool enabled, const char* caption);
    void enableItem(int32_t row);
    void disableItem(int32_t row);
    void setValues(const std::vector<int32_t>& values) { m_values = values; }
    void setValues(const int32_t* values, int32_t count);
    // values[cursor] when a value is set for the cursor row, else the cursor row.
    int32_t getValue() const;
    // The controller clamps the row.
    void setCursor(int32_t index);
    int32_t getCursor() const;

    // ---- open and close ----
    void open();
    // Open at once: the open animation at its end and the cursor's choice highlighted.
    void openImmediately();
    void close();
    bool isOpen() const { return m_open; }
    bool isAnimating() const;
    bool isHidden() const { return !m_open && !isAnimating(); }
    // Whether opening and closing switch the button-help bar's style; applyNow switches it at once
    // when it is in the normal style.
    void setButtonHelpControl(bool manage, bool applyNow);

    // ---- per frame ----
    void updateInput(float dt);
    void animate(float dt);
    void draw();
    // The message log open over the field holds the dialog's input.
    static bool isMessageLogOpen();

    // ---- choice highlights (index in the current frame) ----
    void selectItem(int32_t index);
    void deselectItem(int32_t index);
    void showItemSelected(int32_t index);
    void setItemState(int32_t index, bool on);
    void setAllItemStates(bool on);
    void deselectAll();

    int32_t getResult() const { return m_result; }
    void clearResult() { m_result = -1; }
    bool isCancelled() const { return m_cancelled; }
    int32_t getCancelValue() const { return m_cancelValue; }
    void setCancelValue(int32_t value) { m_cancelValue = value; }
    void setInputEnabled(bool enabled) { m_inputEnabled = enabled; }
    void setVisible(bool visible);
    bool isVisible() const { return m_visible; }
    int32_t getChoiceGroup() const { return m_choiceGroup; }
    void setChoiceGroup(int32_t group) { m_choiceGroup = group; }
    ambrix::AXLayout* getLayout() const { return m_layout; }
    PadConStrID* getPadController() const { return m_pad.get(); }

private:
    struct Choice {
        vxgl::scl::CPaneBase* text = nullptr;
        vxgl::scl::CPaneBase* cursor = nullptr;  // the highlight bar under the text
        vxgl::scl::CAnimatorBase* highlight = nullptr;
        float textY = 0.0f;  // the layout's own heights of both panes
        float cursorY = 0.0f;
    };
    struct Frame {
        vxgl::scl::CPaneBase* root = nullptr;
        vxgl::scl::CPaneBase* text = nullptr;
        vxgl::scl::CAnimatorBase* in = nullptr;
        vxgl::scl::CAnimatorBase* out = nullptr;
        std::vector<Choice> choices;
    };

    void buildFrame(int32_t index);
    void applyContent(const std::string& message);
    void placeChoices();
    void selectFrame();
    void resetCursorController();
    void applyMoveCaption();
    void applyRowStates();
    Frame* currentFrame() { return m_current >= 0 ? &m_frames[m_current] : nullptr; }
    const Frame* currentFrame() const { return m_current >= 0 ? &m_frames[m_current] : nullptr; }
    vxgl::scl::CAnimatorBase* highlightOf(int32_t index) const;
    int32_t choiceCount() const;
    void moveHighlight();
    void restoreButtonHelp();

    ambrix::AXLayout* m_layout = nullptr;
    bool m_open = false;
    int32_t m_current = -1;
    Frame m_frames[kFrameCount];
    std::unique_ptr<PadConStrID> m_pad;
    int32_t m_result = -1;
    int32_t m_cursor = 0;
    bool m_inputEnabled = true;
    bool m_visible = true;
    bool m_cancelled = false;
    bool m_highlightStarted = false;
    bool m_closed = false;
    bool m_cancelEnabled = true;
    int32_t m_cancelValue = 0;
    std::vector<std::string> m_entries;
    std::string m_message;
    // The move caption: a text id, or (id -1) a caller's text.
    int32_t m_moveCaptionId = -1;
    const char* m_moveCaptionText = nullptr;
    std::vector<int32_t> m_values;
    int32_t m_choiceGroup = 0;
    bool m_savedEventStyle = false;
    bool m_manageButtonHelp = true;
    bool m_buttonHelpRestored = false;
};
