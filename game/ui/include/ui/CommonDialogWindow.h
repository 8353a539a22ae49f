// The one message-and-choice window that menus, save screens and field states share. It shows a
// message with no choice, two choices or three, moves a highlight over the choices with the pad
// and reports decide (0), cancel (1) and cursor moves (2) to its owner, which calls updateInput,
// animate and draw every frame. It draws the layout "99_cmn_dialog_a" (one frame of panes per
// choice count) and while open switches the button-help bar to its event style.
//
// Panes or animations the layout lacks are treated as absent. The texts of system messages and
// choice groups belong to the event system's tables, which install their lookup here.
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

    // The message and choice texts of a system message with a choice group; false when unknown.
    using SystemMessageLookup = bool (*)(int32_t messageIndex, int32_t choiceGroup, std::string& message,
                                         std::vector<std::string>& choices);
    static void setSystemMessageLookup(SystemMessageLookup lookup);

    CommonDialogWindow();
    ~CommonDialogWindow();
    CommonDialogWindow(const CommonDialogWindow&) = delete;
    CommonDialogWindow& operator=(const CommonDialogWindow&) = delete;

    // ---- content ----
    void setContent(const std::string& message, const std::vector<std::string>& entries, int32_t captionTextId,
                    bool clear);
    void setContentFromSystemMessage(int32_t messageIndex, int32_t choiceGroup, int32_t captionTextId, bool clear);
    void clearItems();
    size_t getEntryCount() const { return m_entries.size(); }
    const std::string& getMessage() const { return m_message; }
    // The frame the content chose (-1 before any content).
    int32_t getCurrentFrame() const { return m_current; }

    // ---- open and close ----
    void open();
    void close();
    bool isOpen() const { return m_open; }
    bool isAnimating() const;
    bool isHidden() const { return !m_open && !isAnimating(); }

    // ---- per frame ----
    void updateInput(float dt);
    void animate(float dt);
    void draw();

    int32_t getResult() const { return m_result; }
    void clearResult() { m_result = -1; }
    bool isCancelled() const { return m_cancelled; }
    void setCursor(int32_t index);
    int32_t getCursor() const;
    void setInputEnabled(bool enabled) { m_inputEnabled = enabled; }
    void setVisible(bool visible);
    bool isVisible() const { return m_visible; }
    int32_t getChoiceGroup() const { return m_choiceGroup; }
    ambrix::AXLayout* getLayout() const { return m_layout; }
    PadConStrID* getPadController() const { return m_pad.get(); }

private:
    struct Choice {
        vxgl::scl::CPaneBase* text = nullptr;
        vxgl::scl::CAnimatorBase* highlight = nullptr;
    };
    struct Frame {
        vxgl::scl::CPaneBase* root = nullptr;
        vxgl::scl::CPaneBase* text = nullptr;
        vxgl::scl::CAnimatorBase* in = nullptr;
        vxgl::scl::CAnimatorBase* out = nullptr;
        std::vector<Choice> choices;
    };

    void buildFrame(int32_t index);
    void selectFrame();
    Frame* currentFrame() { return m_current >= 0 ? &m_frames[m_current] : nullptr; }
    const Frame* currentFrame() const { return m_current >= 0 ? &m_frames[m_current] : nullptr; }
    int32_t choiceCount() const;
    void moveHighlight();
    void restoreButtonHelp();
    void resetCursorController();

    ambrix::AXLayout* m_layout = nullptr;
    std::unique_ptr<PadConStrID> m_pad;
    Frame m_frames[kFrameCount];
    int32_t m_current = -1;
    bool m_open = false;
    int32_t m_result = -1;
    int32_t m_cursor = 0;
    bool m_inputEnabled = true;
    bool m_visible = true;
    bool m_cancelled = false;
    bool m_highlightStarted = false;
    bool m_closed = false;
    std::vector<std::string> m_entries;
    std::string m_message;
    int32_t m_choiceGroup = 0;
    bool m_savedEventStyle = false;
    bool m_manageButtonHelp = true;
    bool m_buttonHelpRestored = false;
};
