// The shared dialog window.
#include "ui/CommonDialogWindow.h"

#include <cstdio>

#include "ambrix/layout/AXLayout.h"
#include "ambrix/input/AXPadController.h"
#include "data/PadConStrID.h"
#include "data/TextTable.h"
#include "ambrix/layout/PaneText.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"
#include "ui/ButtonHelp.h"
#include "ui/UIAccessors.h"

namespace {

// Shared by all dialogs. While it is null, setContentFromSystemMessage() passes on an empty
// message and no choices.
CommonDialogWindow::SystemMessageLookup g_systemMessageLookup = nullptr;

// Indexed by frame: 0 is a message alone, 1 has the yes and no choices, 2 has three selections.
constexpr int32_t kChoiceCounts[CommonDialogWindow::kFrameCount] = {0, 2, 3};
// The input bit the dialog keeps disabled, with its caption.
constexpr int32_t kButtonDisabledCaption = 13;

using vxgl::scl::CAnimatorBase;

// An animator that is not playing is left on whatever frame it has; a running one is cut short on
// its end frame.
void stopAtEnd(CAnimatorBase* animator) {
    if (animator != nullptr && animator->isPlaying()) {
        animator->setFrame(animator->getEndFrame());
        animator->stop();
    }
}

// The unhighlighted state at once: played backwards and left at frame 0.
void setUnhighlighted(CAnimatorBase* animator) {
    if (animator == nullptr)
        return;
    animator->stop();
    animator->playAtSpeed(CAnimatorBase::kPlayOnce, -1.0f, true);
    animator->setFrame(0.0f);
}

void selectItem(CAnimatorBase* animator) {
    if (animator == nullptr)
        return;
    // A highlight still running from an earlier move goes back to its start frame before it is
    // played again.
    if (animator->isPlaying()) {
        animator->setFrame(animator->getStartFrame());
        animator->stop();
    }
    animator->play(CAnimatorBase::kPlayOnce, true);
}

void deselectItem(CAnimatorBase* animator) {
    if (animator == nullptr)
        return;
    // Leaving a choice whose highlight is still running first jumps that highlight to its end,
    // then plays it backwards.
    stopAtEnd(animator);
    animator->playAtSpeed(CAnimatorBase::kPlayOnce, -1.0f, true);
}

} // namespace

void CommonDialogWindow::setSystemMessageLookup(SystemMessageLookup lookup) { g_systemMessageLookup = lookup; }

CommonDialogWindow::CommonDialogWindow() : m_pad(std::make_unique<PadConStrID>()) {
    m_layout = ambrix::AXLayout::create();
    if (m_layout != nullptr)
        m_layout->load(kLayoutName);
    // All frames start hidden; selectFrame() later shows the one that fits the content and hides
    // the one before it.
    for (int32_t i = 0; i < kFrameCount; ++i) {
        buildFrame(i);
        if (m_frames[i].root != nullptr)
            m_frames[i].root->setVisible(false);
    }
    m_pad->setCursor(0);
    m_entries.reserve(32);
}

CommonDialogWindow::~CommonDialogWindow() {
    // A dialog destroyed before its closing animation ended has not reached restoreButtonHelp().
    // If it switched the bar from normal to event style and has not undone that, it does so here.
    if (m_manageButtonHelp && !m_buttonHelpRestored && !m_savedEventStyle && ButtonHelp::getInstance() != nullptr &&
        ButtonHelp::getInstance()->isEventStyle())
        ButtonHelp::getInstance()->setEventStyle(false);
    ambrix::deleteLayout(m_layout);
}

void CommonDialogWindow::buildFrame(int32_t index) {
    Frame& frame = m_frames[index];
    // The reset comes before the layout check, so without a layout the frame has null panes and no
    // choices, and choiceCount() gives 0.
    frame = Frame();
    if (m_layout == nullptr)
        return;
    char name[32];
    // The frame index picks the names: index 1 gives Null_cmn_dialog_a_01, Txt_msg_01 and the
    // matching _in and _out tags.
    std::snprintf(name, sizeof(name), "Null_cmn_dialog_a_%02d", index);
    frame.root = m_layout->findPane(name);
    std::snprintf(name, sizeof(name), "Txt_msg_%02d", index);
    frame.text = m_layout->findPane(name);
    std::snprintf(name, sizeof(name), "Tag_cmn_dialog_a_%02d_in", index);
    frame.in = m_layout->createAnimator(name);
    std::snprintf(name, sizeof(name), "Tag_cmn_dialog_a_%02d_out", index);
    frame.out = m_layout->createAnimator(name);
    for (int32_t i = 0; i < kChoiceCounts[index]; ++i) {
        Choice choice;
        if (index == 1) {
            choice.text = m_layout->findPane(i == 0 ? "Txt_yes_01" : "Txt_no_01");
            choice.highlight =
                m_layout->createAnimator(i == 0 ? "Tag_cmn_dialog_a_01_yes_in" : "Tag_cmn_dialog_a_01_no_in");
        } else {
            // For the last choice, i = 2, the names are Txt_sel_02_02 and
            // Tag_cmn_dialog_a_02_sel2_in.
            std::snprintf(name, sizeof(name), "Txt_sel_%02d_02", i);
            choice.text = m_layout->findPane(name);
            std::snprintf(name, sizeof(name), "Tag_cmn_dialog_a_02_sel%d_in", int(i % 10));
            choice.highlight = m_layout->createAnimator(name);
        }
        frame.choices.push_back(choice);
    }
}

int32_t CommonDialogWindow::choiceCount() const {
    const Frame* frame = currentFrame();
    return frame != nullptr ? int32_t(frame->choices.size()) : 0;
}

void CommonDialogWindow::clearItems() {
    m_entries.clear();
    m_message.clear();
}

void CommonDialogWindow::setContent(const std::string& message, const std::vector<std::string>& entries, int32_t,
                                    bool clear) {
    // Without clear the new entries follow the old ones, but the message is still replaced. One
    // stored entry plus one new one makes two, which selects the yes/no frame.
    if (clear)
        clearItems();
    m_entries.insert(m_entries.end(), entries.begin(), entries.end());
    m_message = message;
    // The frame depends on the number of entries, so it is chosen after they are stored and before
    // any text is written to its panes.
    selectFrame();
    Frame& frame = *currentFrame();
    // Bounded by both sides: entries beyond the frame's choices stay stored without being shown,
    // and choices without an entry keep their text.
    for (size_t i = 0; i < frame.choices.size() && i < m_entries.size(); ++i)
        ambrix::setPaneText(frame.choices[i].text, m_entries[i].c_str());
    ambrix::setPaneText(frame.text, m_message.c_str());
}

void CommonDialogWindow::setContentFromSystemMessage(int32_t messageIndex, int32_t choiceGroup, int32_t captionTextId,
                                                     bool clear) {
    m_choiceGroup = choiceGroup;
    std::string message;
    std::vector<std::string> choices;
    if (g_systemMessageLookup != nullptr)
        g_systemMessageLookup(messageIndex, choiceGroup, message, choices);
    setContent(message, choices, captionTextId, clear);
}

// Forgets the last answer and swaps the visible frame. The previous root must be hidden while
// m_current still names it.
void CommonDialogWindow::selectFrame() {
    m_result = -1;
    m_cancelled = false;
    m_highlightStarted = false;
    if (Frame* previous = currentFrame(); previous != nullptr && previous->root != nullptr)
        previous->root->setVisible(false);
    // No entries gives frame 0, exactly two give frame 1, and any other count, such as 1 or 3,
    // gives frame 2.
    m_current = m_entries.empty() ? 0 : (m_entries.size() == 2 ? 1 : 2);
    if (m_frames[m_current].root != nullptr)
        m_frames[m_current].root->setVisible(true);
    // Must follow the change of m_current, since the grid's row count is read from the current
    // frame.
    resetCursorController();
}

void CommonDialogWindow::resetCursorController() {
    m_pad->setButtonText(ambrix::AXPadController::kOptionDecide, true, TextTable::nameToId("STR_MENU_DEFINE_062"));
    m_pad->setButtonText(ambrix::AXPadController::kOptionCancel, true, TextTable::nameToId("STR_MENU_DEFINE_063"));
    m_pad->setButtonText(kButtonDisabledCaption, false, TextTable::nameToId("STR_MENU_DEFINE_064"));
    // m_cursor remembers the highlighted row and the pad holds the live one. They have to start
    // equal, as moveHighlight() uses m_cursor to find the choice to deselect.
    m_cursor = 0;
    m_pad->setCursor(0);
    // One column; the rows are the frame's choices (one for a message alone), with the move
    // caption when there is more than one.
    const int32_t rows = choiceCount() > 0 ? choiceCount() : 1;
    m_pad->setGrid(1, rows, TextTable::nameToId("STR_MENU_DEFINE_061"));
}

void CommonDialogWindow::open() {
    if (m_open)
        return;
    if (Frame* frame = currentFrame()) {
        // Reopened during the closing animation: the bar gets its old style back first, so that
        // the style saved below is the one from before the dialog. Otherwise a managed bar would
        // be saved as event style, and restoreButtonHelp() would then leave it that way after
        // closing.
        if (frame->out != nullptr && frame->out->isPlaying()) {
            stopAtEnd(frame->out);
            if (ButtonHelp::getInstance() != nullptr)
                ButtonHelp::getInstance()->setEventStyle(m_savedEventStyle);
            m_buttonHelpRestored = true;
        }
        // Choices start unhighlighted; animate() starts the highlight of the cursor's row once the
        // opening animation is over.
        for (Choice& choice : frame->choices)
            setUnhighlighted(choice.highlight);
        if (frame->in != nullptr)
            frame->in->play(CAnimatorBase::kPlayOnce, true);
    }
    m_open = true;
    m_closed = false;
    if (m_manageButtonHelp && ButtonHelp::getInstance() != nullptr) {
        m_savedEventStyle = ButtonHelp::getInstance()->isEventStyle();
        // A bar already in event style is left alone, and the saved true value tells
        // restoreButtonHelp() and the destructor that there is nothing to undo.
        if (!m_savedEventStyle) {
            ButtonHelp::getInstance()->setEventStyle(true);
            m_buttonHelpRestored = false;
        }
    }
}

// Only starts the closing. The window is still animated and drawn until animate() sees the out
// animation end and sets m_closed.
void CommonDialogWindow::close() {
    if (!m_open)
        return;
    if (Frame* frame = currentFrame()) {
        stopAtEnd(frame->in);
        for (Choice& choice : frame->choices)
            setUnhighlighted(choice.highlight);
        if (frame->out != nullptr)
            frame->out->play(CAnimatorBase::kPlayOnce, true);
    }
    m_open = false;
}

bool CommonDialogWindow::isAnimating() const {
    const Frame* frame = currentFrame();
    if (frame == nullptr)
        return false;
    // m_open decides which animation counts: the opening one while open, the closing one
    // afterwards. A missing animator counts as finished.
    return isAnimatorPlaying(m_open ? frame->in : frame->out);
}

void CommonDialogWindow::updateInput(float dt) {
    // When input is held back here, m_result and m_cancelled keep the values of the last poll, so
    // the answer can still be read after close().
    if (!m_inputEnabled || !m_visible || !m_open || isAnimating())
        return;
    m_result = m_pad->update(dt);
    m_cancelled = m_result == ambrix::AXPadController::kResultCancel;
    if (m_result == ambrix::AXPadController::kResultMoved)
        moveHighlight();
}

// Highlights the new row and plays the old one's highlight backwards. m_cursor still holds the old
// row until the last line, so it must not be updated sooner.
void CommonDialogWindow::moveHighlight() {
    const int32_t next = m_pad->getRow();
    Frame* frame = currentFrame();
    if (frame != nullptr) {
        // The pad has one row even for a message alone, so row 0 can be out of range when the
        // frame has no choices.
        if (next >= 0 && size_t(next) < frame->choices.size())
            selectItem(frame->choices[size_t(next)].highlight);
        if (m_cursor >= 0 && size_t(m_cursor) < frame->choices.size())
            deselectItem(frame->choices[size_t(m_cursor)].highlight);
    }
    m_cursor = next;
}

// Advances the layout and then the window's state. While open it starts the first highlight once;
// after close() it waits for the out animation and then finishes the closing.
void CommonDialogWindow::animate(float dt) {
    if (!m_visible || m_layout == nullptr || m_closed)
        return;
    m_layout->update(dt);
    Frame* frame = currentFrame();
    if (frame == nullptr)
        return;
    if (m_open) {
        // m_highlightStarted keeps this to a single start; later highlights come from
        // moveHighlight().
        if (!isAnimatorPlaying(frame->in) && !m_highlightStarted) {
            if (m_cursor >= 0 && size_t(m_cursor) < frame->choices.size())
                selectItem(frame->choices[size_t(m_cursor)].highlight);
            m_highlightStarted = true;
        }
        return;
    }
    if (!isAnimatorPlaying(frame->out)) {
        // From here on animate() and draw() return early until open() clears the flag, so the bar
        // is restored once per closing.
        m_closed = true;
        restoreButtonHelp();
    }
}

void CommonDialogWindow::restoreButtonHelp() {
    ButtonHelp* bar = ButtonHelp::getInstance();
    // Acts only where open() found the bar in normal style and it is now in event style.
    if (m_manageButtonHelp && !m_savedEventStyle && bar != nullptr && bar->isEventStyle() != m_savedEventStyle) {
        bar->setEventStyle(m_savedEventStyle);
        m_buttonHelpRestored = true;
    }
}

void CommonDialogWindow::draw() {
    if (!m_visible || m_layout == nullptr || m_closed)
        return;
    m_layout->draw();
}

// The row is read back after the pad has clamped it. No highlight is played here; if set during
// the opening animation, the row is the one animate() highlights first.
void CommonDialogWindow::setCursor(int32_t index) {
    m_pad->setCursor(index);
    m_pad->clampCursor();
    m_cursor = m_pad->getRow();
}

int32_t CommonDialogWindow::getCursor() const { return m_pad->getRow(); }

void CommonDialogWindow::setVisible(bool visible) {
    if (m_layout != nullptr)
        if (vxgl::scl::CPaneBase* root = m_layout->getPane(0))
            root->setVisible(visible);
    // The flag also stops input, animation and drawing, so an opening or closing animation pauses
    // while hidden and goes on when shown again.
    m_visible = visible;
}
