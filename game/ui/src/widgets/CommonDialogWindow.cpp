// The shared dialog window.
#include "ui/widgets/CommonDialogWindow.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "ambrix/input/AXPadController.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/PaneText.h"
#include "data/text/PadConStrID.h"
#include "data/text/TextTable.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"
#include "ui/widgets/ButtonHelp.h"
#include "ui/widgets/SharedScreenQueries.h"
#include "ui/widgets/UIAccessors.h"

namespace {

using vxgl::scl::CAnimatorBase;
using Pad = ambrix::AXPadController;

// Runs a modal-style dialog from one layout holding three frames, with 0, 2 and 3 choice panes.
// Setting content collects the entries, picks the frame by their number, writes the texts and
// resets the cursor on the pad controller. open() and close() then start that frame's in and out
// animators; updateInput() reads the pad only once the opening has played, and animate() advances
// the layout, lights the first row and notices when closing is done. While the dialog is up it may
// hold the button help bar in event style, and the saved flags decide who puts that back.
constexpr int32_t kChoiceCounts[CommonDialogWindow::kFrameCount] = {0, 2, 3};
// The page input the dialog keeps switched off, with its caption.
constexpr int32_t kButtonPage = Pad::kOptionPageVertical;

int32_t textId(const char* name) { return TextTable::nameToId(name); }

} // namespace

// The layout has to be loaded before buildFrame() runs, since each frame looks up its panes and
// animators in it. All frames start hidden; selectFrame() later shows the one in use.
CommonDialogWindow::CommonDialogWindow() : m_pad(std::make_unique<PadConStrID>()) {
    m_moveCaptionId = textId(kMoveCaptionName);
    m_layout = ambrix::AXLayout::create();
    if (m_layout != nullptr)
        m_layout->load(kLayoutName);
    for (int32_t i = 0; i < kFrameCount; ++i)
        buildFrame(i);
    m_pad->setCursor(0);
    m_entries.reserve(32);
    for (const Frame& frame : m_frames)
        if (frame.root != nullptr)
            frame.root->setVisible(false);
}

// A dialog destroyed before its closing animation finished still owes the bar its old style. The
// restored flag stops it from switching off an event style that was turned on by something else
// after the dialog gave the bar back.
CommonDialogWindow::~CommonDialogWindow() {
    ButtonHelp* bar = ButtonHelp::getInstance();
    if (m_manageButtonHelp && !m_buttonHelpRestored && !m_savedEventStyle && bar != nullptr && bar->isEventStyle())
        bar->setEventStyle(false);
    ambrix::deleteLayout(m_layout);
}

void CommonDialogWindow::buildFrame(int32_t index) {
    Frame& frame = m_frames[index];
    // Starting from a fresh Frame means that a missing layout leaves a frame with no choices,
    // which the later calls treat as having nothing to highlight.
    frame = Frame();
    if (m_layout == nullptr)
        return;
    // The longest name built here is the choice animator of frame 2, such as
    // Tag_cmn_dialog_a_02_sel2_in: 27 characters plus the terminator, so 32 is enough. A longer
    // name pattern needs a bigger buffer, or snprintf cuts it and the lookup uses the wrong name.
    char name[32];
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
        // Frame 1 names its two choices yes and no, so choice 0 is the yes pane. Frame 2 numbers
        // them instead, so choice 1 there uses Txt_sel_01_02.
        if (index == 1) {
            choice.text = m_layout->findPane(i == 0 ? "Txt_yes_01" : "Txt_no_01");
            choice.highlight =
                m_layout->createAnimator(i == 0 ? "Tag_cmn_dialog_a_01_yes_in" : "Tag_cmn_dialog_a_01_no_in");
        } else {
            std::snprintf(name, sizeof(name), "Txt_sel_%02d_02", int(i));
            choice.text = m_layout->findPane(name);
            std::snprintf(name, sizeof(name), "Tag_cmn_dialog_a_02_sel%d_in", int(i % 10));
            choice.highlight = m_layout->createAnimator(name);
        }
        // The choice number comes first and the frame number second: choice 0 of frame 1 has the
        // cursor pane cmn_cursor_00_01.
        std::snprintf(name, sizeof(name), "cmn_cursor_%02d_%02d", int(i), int(index));
        choice.cursor = m_layout->findPane(name);
        // The layout's own heights are kept because placeChoices() moves these panes. It offsets
        // from these values and not from the current position, so repeated content changes do not
        // add up.
        if (choice.text != nullptr)
            choice.textY = choice.text->getPosition().y;
        if (choice.cursor != nullptr)
            choice.cursorY = choice.cursor->getPosition().y;
        // The choice is added even when a pane was not found, so that the index in choices stays
        // equal to the row on the pad.
        frame.choices.push_back(choice);
    }
}

int32_t CommonDialogWindow::choiceCount() const {
    const Frame* frame = currentFrame();
    return frame != nullptr ? int32_t(frame->choices.size()) : 0;
}

// Gives null for a missing frame or an index outside its choices, which lets the highlight methods
// below ignore such rows without checks of their own.
CAnimatorBase* CommonDialogWindow::highlightOf(int32_t index) const {
    const Frame* frame = currentFrame();
    if (frame == nullptr || index < 0 || size_t(index) >= frame->choices.size())
        return nullptr;
    return frame->choices[size_t(index)].highlight;
}

// ---- content ----

void CommonDialogWindow::clearItems() {
    m_entries.clear();
    m_message.clear();
}

void CommonDialogWindow::addItem(const char* text) { m_entries.emplace_back(text != nullptr ? text : ""); }

// The id list ends at -1, and a null list counts as empty. The ids are copied into a vector and go
// on through the overload below.
void CommonDialogWindow::setContent(int32_t messageTextId, const int32_t* itemTextIds, int32_t captionTextId,
                                    bool clear) {
    std::vector<int32_t> ids;
    for (const int32_t* id = itemTextIds; id != nullptr && *id != -1; ++id)
        ids.push_back(*id);
    setContent(messageTextId, ids, captionTextId, clear);
}

void CommonDialogWindow::setContent(int32_t messageTextId, const std::vector<int32_t>& itemTextIds, int32_t,
                                    bool clear) {
    // Without clear the new entries go behind those already held, and the frame is chosen from the
    // total: one old entry plus one new one gives the two-choice frame.
    if (clear)
        clearItems();
    for (int32_t id : itemTextIds)
        addItem(TextTable::getText(id));
    applyContent(TextTable::getText(messageTextId));
}

void CommonDialogWindow::setContent(const std::string& message, const std::vector<std::string>& entries, int32_t,
                                    bool clear) {
    if (clear)
        clearItems();
    m_entries.insert(m_entries.end(), entries.begin(), entries.end());
    applyContent(message);
}

// The entry list ends at a null pointer. A null message becomes an empty one, which makes
// placeChoices() centre the choices.
void CommonDialogWindow::setContent(const char* message, const char* const* entries, const char*, bool clear) {
    if (clear)
        clearItems();
    for (const char* const* entry = entries; entry != nullptr && *entry != nullptr; ++entry)
        addItem(*entry);
    applyContent(message != nullptr ? message : "");
}

// Only records the group number; the texts are the caller's own and are not looked up from the
// group.
void CommonDialogWindow::setContentWithGroup(int32_t choiceGroup, const std::string& message,
                                             const std::vector<std::string>& entries, int32_t captionTextId,
                                             bool clear) {
    m_choiceGroup = choiceGroup;
    setContent(message, entries, captionTextId, clear);
}

// The group's texts come from the installed query. If that yields none and nothing was held
// before, the dialog shows the message alone.
void CommonDialogWindow::setContentFromChoiceGroup(const std::string& message, int32_t choiceGroup,
                                                   int32_t captionTextId, bool clear) {
    m_choiceGroup = choiceGroup;
    setContent(message, uiqueries::getChoiceGroupTexts(choiceGroup), captionTextId, clear);
}

void CommonDialogWindow::setContentFromSystemMessage(int32_t messageIndex, int32_t choiceGroup, int32_t captionTextId,
                                                     bool clear) {
    m_choiceGroup = choiceGroup;
    std::string message;
    // The returned flag can be ignored: on failure the text is left empty, and the choices are
    // then shown centred without a message.
    uiqueries::getSystemMessageText(messageIndex, message);
    setContent(message, uiqueries::getChoiceGroupTexts(choiceGroup), captionTextId, clear);
}

// Shows the frame of the whole list: entry i in choice pane i, the panes past the entries emptied,
// the message in the frame's message pane.
void CommonDialogWindow::applyContent(const std::string& message) {
    // The message has to be stored before placeChoices() runs, because that looks at m_message to
    // decide whether the choices move.
    m_message = message;
    // selectFrame() has to come before the frame is fetched, as it may switch to another one and
    // the texts would otherwise go into the frame just hidden.
    selectFrame();
    Frame& frame = *currentFrame();
    for (size_t i = 0; i < frame.choices.size(); ++i)
        ambrix::setPaneText(frame.choices[i].text, i < m_entries.size() ? m_entries[i].c_str() : "");
    ambrix::setPaneText(frame.text, m_message.c_str());
    placeChoices();
}

// A frame's choices stand under its message. Without a message (a choice whose question stands in
// another window, such as a talk's balloon) the message's place would stay an empty row above them,
// so the shown choices move up together until their column is centred on the frame's middle; with
// a message they are back at the layout's own heights.
void CommonDialogWindow::placeChoices() {
    Frame& frame = *currentFrame();
    // Entries beyond the frame's panes are not shown and panes beyond the entries are blank, so
    // only the smaller number counts towards the centre.
    const size_t shown = std::min(m_entries.size(), frame.choices.size());
    float shift = 0.0f;
    if (m_message.empty() && shown > 0) {
        float sum = 0.0f;
        for (size_t i = 0; i < shown; ++i)
            sum += frame.choices[i].textY;
        // The middle is height 0, so the shift is the negated average. With rows at 40, 0 and -40
        // and two entries, the average is 20 and the shift -20, which puts the shown rows at 20
        // and -20.
        shift = -sum / float(shown);
    }
    for (Choice& choice : frame.choices) {
        // Text and cursor of a choice get the same shift, which keeps the distance between them as
        // in the layout. Panes past the entries move as well, so the whole column keeps its
        // spacing.
        for (auto [pane, y] : {std::pair{choice.text, choice.textY}, std::pair{choice.cursor, choice.cursorY}}) {
            if (pane == nullptr)
                continue;
            auto at = pane->getPosition();
            at.y = y + shift;
            pane->setPosition(at);
        }
    }
}

// Writes to the pane only. m_message keeps the text of the last setContent call, and the choices
// stay where placeChoices() put them.
void CommonDialogWindow::setMessageText(const char* text) {
    if (Frame* frame = currentFrame())
        ambrix::setPaneText(frame->text, text != nullptr ? text : "");
}

// Replaces the shown texts without touching m_entries, so the frame, the row count and the enabled
// rows stay the same. Surplus texts are dropped, and rows without a new text keep their old one.
void CommonDialogWindow::setItemTexts(const std::vector<std::string>& texts) {
    Frame* frame = currentFrame();
    if (frame == nullptr)
        return;
    for (size_t i = 0; i < texts.size() && i < frame->choices.size(); ++i)
        ambrix::setPaneText(frame->choices[i].text, texts[i].c_str());
}

// Starts a new question: the old answer is dropped, the frame is swapped and the pad is set up
// again. The previous frame has to be hidden while m_current still points at it.
void CommonDialogWindow::selectFrame() {
    m_result = -1;
    m_cancelled = false;
    m_highlightStarted = false;
    m_cancelValue = 0;
    if (Frame* previous = currentFrame(); previous != nullptr && previous->root != nullptr)
        previous->root->setVisible(false);
    // No entries give frame 0 and exactly two give frame 1; any other number gives frame 2. A
    // single entry thus uses the three-row frame with two rows disabled, and of four entries only
    // the first three get a pane.
    m_current = m_entries.empty() ? 0 : (m_entries.size() == 2 ? 1 : 2);
    if (m_frames[m_current].root != nullptr)
        m_frames[m_current].root->setVisible(true);
    resetCursorController();
    // resetCursorController() has just switched cancel on, so the caller's choice has to be
    // applied after it. Placed earlier, this call would be overwritten and a dialog without cancel
    // could be cancelled.
    setCancelEnabled(m_cancelEnabled, textId(kCancelCaptionName));
    // Needed even though applyMoveCaption() does the same, since that returns early when the grid
    // keeps its size. Going from three entries to one leaves three rows, and rows 1 and 2 must be
    // disabled here.
    applyRowStates();
}

void CommonDialogWindow::resetCursorController() {
    m_pad->setButtonText(Pad::kOptionDecide, true, textId(kDecideCaptionName));
    m_pad->setButtonText(Pad::kOptionCancel, true, textId(kCancelCaptionName));
    m_pad->setButtonText(kButtonPage, false, textId(kPageCaptionName));
    m_cursor = 0;
    m_pad->setCursor(0);
    applyMoveCaption();
}

// Rows past the entries (a frame with more choice panes than entries) cannot take the cursor.
void CommonDialogWindow::applyRowStates() {
    // The message-only frame has one row but no entry, so the loop below would disable the only
    // row it has.
    if (m_current <= 0)
        return;
    for (int32_t row = 0; row < m_pad->getRows(); ++row) {
        if (size_t(row) < m_entries.size())
            m_pad->enableCell(0, row);
        else
            m_pad->disableCell(0, row);
    }
}

// ---- cursor controller ----

void CommonDialogWindow::setMoveCaption(const char* caption) {
    m_moveCaptionId = -1;
    m_moveCaptionText = caption;
    applyMoveCaption();
}

void CommonDialogWindow::setMoveCaption(int32_t id) {
    m_moveCaptionId = id;
    m_moveCaptionText = nullptr;
    applyMoveCaption();
}

// A frame's rows (one for a message alone) with the move caption, set when they changed; the
// controller offers up/down with the caption only for more than one row.
void CommonDialogWindow::applyMoveCaption() {
    if (currentFrame() == nullptr)
        return;
    // The pad needs at least one row for decide and cancel to work on, so a frame without choices
    // still counts as one.
    const int32_t rows = choiceCount() > 0 ? choiceCount() : 1;
    if (m_pad->getRows() == rows && m_pad->getColumns() == 1)
        return;
    // An id of -1 together with a string selects the string caption. If neither is set, the grid
    // is still built, with -1 as its caption id.
    if (m_moveCaptionId != -1 || m_moveCaptionText == nullptr)
        m_pad->setGrid(1, rows, m_moveCaptionId);
    else
        m_pad->setRowsString(rows, m_moveCaptionText);
    // A new grid size calls for fresh row states, so that rows without an entry stay out of the
    // cursor's reach.
    applyRowStates();
}

// The flag outlives a content change because selectFrame() applies it again. The caption does not:
// new content puts the default cancel caption back.
void CommonDialogWindow::setCancelEnabled(bool enabled, int32_t cancelTextId) {
    m_cancelEnabled = enabled;
    m_pad->setButtonText(Pad::kOptionCancel, enabled, cancelTextId);
}

void CommonDialogWindow::setCancelEnabled(bool enabled, const char* caption) {
    m_cancelEnabled = enabled;
    m_pad->setButtonString(Pad::kOptionCancel, enabled, caption);
}

// Goes straight to the pad and is not remembered. The next content change sets decide, cancel and
// the page input again, so changes to those must follow setContent.
void CommonDialogWindow::setButtonText(int32_t button, bool enabled, int32_t id) {
    m_pad->setButtonText(button, enabled, id);
}

void CommonDialogWindow::setButtonString(int32_t button, bool enabled, const char* caption) {
    m_pad->setButtonString(button, enabled, caption);
}

void CommonDialogWindow::enableItem(int32_t row) { m_pad->enableCell(0, row); }

// Lasts until the row states are next applied: new content enables every row that has an entry.
void CommonDialogWindow::disableItem(int32_t row) { m_pad->disableCell(0, row); }

// Values are matched to rows by index. A null pointer or a count of zero or less empties the list,
// after which getValue() returns plain row numbers.
void CommonDialogWindow::setValues(const int32_t* values, int32_t count) {
    m_values.assign(values, values + (values != nullptr && count > 0 ? count : 0));
}

int32_t CommonDialogWindow::getValue() const {
    const int32_t cursor = m_pad->getRow();
    // With values 10 and 20, row 1 gives 20, while row 2 has no value and gives 2.
    return cursor >= 0 && size_t(cursor) < m_values.size() ? m_values[size_t(cursor)] : cursor;
}

void CommonDialogWindow::setCursor(int32_t index) {
    m_pad->setCursor(index);
    m_pad->clampCursor();
    m_pad->updateScroll();
    // The row is read back after clamping, so m_cursor holds the row the pad really stands on and
    // not an index out of range.
    m_cursor = m_pad->getRow();
}

int32_t CommonDialogWindow::getCursor() const { return m_pad->getRow(); }

// ---- open and close ----

void CommonDialogWindow::open() {
    if (m_open)
        return;
    ButtonHelp* bar = ButtonHelp::getInstance();
    if (Frame* frame = currentFrame()) {
        // Still closing from the last time: the close ends now and the bar's style goes back first.
        if (frame->out != nullptr && frame->out->isPlaying()) {
            stopAnimatorAtEnd(frame->out);
            // The old style has to go back before it is read again below. Otherwise the bar would
            // still show the dialog's own event style, that would be saved as the original, and
            // closing would leave it on.
            if (bar != nullptr)
                bar->setEventStyle(m_savedEventStyle);
            m_buttonHelpRestored = true;
        }
        // Rows lit during the last showing are put out first; animate() lights the current row
        // after the opening animation.
        setAllItemStates(false);
        playAnimatorOnce(frame->in);
    }
    m_open = true;
    m_closed = false;
    if (m_manageButtonHelp && bar != nullptr) {
        m_savedEventStyle = bar->isEventStyle();
        // If the bar was in event style already, the dialog leaves it alone, and the saved true
        // value keeps it from switching the style off at the end.
        if (!m_savedEventStyle) {
            bar->setEventStyle(true);
            m_buttonHelpRestored = false;
        }
    }
}

// Shows the dialog as if its opening had already played: the in animator is started and set to its
// last frame, and the cursor's row is lit at once. The button help bar is not touched here.
void CommonDialogWindow::openImmediately() {
    Frame* frame = currentFrame();
    if (frame == nullptr)
        return;
    stopAnimatorAtEnd(frame->out);
    if (frame->in != nullptr) {
        playAnimatorOnce(frame->in);
        frame->in->setFrame(frame->in->getEndFrame());
    }
    showItemSelected(m_cursor);
    m_open = true;
    m_closed = false;
    // Tells animate() that the row is lit already, so it does not play the highlight a second
    // time.
    m_highlightStarted = true;
}

// Only starts the closing. m_closed stays false until animate() sees the out animator end, so the
// dialog is still drawn meanwhile but takes no more input.
void CommonDialogWindow::close() {
    if (!m_open)
        return;
    if (Frame* frame = currentFrame()) {
        stopAnimatorAtEnd(frame->in);
        setAllItemStates(false);
        playAnimatorOnce(frame->out);
    }
    m_open = false;
}

bool CommonDialogWindow::isAnimating() const {
    const Frame* frame = currentFrame();
    if (frame == nullptr)
        return false;
    // m_open tells which way the dialog is heading, so only the animator for that direction is
    // asked.
    return isAnimatorPlaying(m_open ? frame->in : frame->out);
}

void CommonDialogWindow::setButtonHelpControl(bool manage, bool applyNow) {
    m_manageButtonHelp = manage;
    ButtonHelp* bar = ButtonHelp::getInstance();
    // The style is noted before it may be changed below; without a bar it counts as false.
    m_savedEventStyle = bar != nullptr && bar->isEventStyle();
    if (applyNow && manage && !m_savedEventStyle && bar != nullptr) {
        bar->setEventStyle(true);
        m_buttonHelpRestored = false;
    }
}

// ---- per frame ----

bool CommonDialogWindow::isMessageLogOpen() { return uiqueries::isMessageLogOpen(); }

// On a frame that is skipped here, m_result and m_cancelled keep their last values, as they are
// written only after the pad was read.
void CommonDialogWindow::updateInput(float dt) {
    if (!m_inputEnabled || !m_visible || !m_open || isAnimating() || isMessageLogOpen())
        return;
    // The grid has to fit the current frame before the pad handles a move, or the cursor could run
    // over the wrong number of rows.
    applyMoveCaption();
    m_result = m_pad->update(dt);
    m_cancelled = m_result == Pad::kResultCancel;
    if (m_result == Pad::kResultMoved)
        moveHighlight();
}

void CommonDialogWindow::moveHighlight() {
    const int32_t next = m_pad->getRow();
    // m_cursor still holds the row being left, so it may be overwritten only after that row was
    // deselected.
    selectItem(next);
    deselectItem(m_cursor);
    m_cursor = next;
}

void CommonDialogWindow::animate(float dt) {
    if (!m_visible || m_layout == nullptr || m_closed)
        return;
    m_layout->update(dt);
    // The controller waits for a first up or down before the highlight appears.
    if (m_pad->hasOption(Pad::kOptionWaiting))
        return;
    const Frame* frame = currentFrame();
    if (frame == nullptr)
        return;
    if (m_open) {
        // The first highlight waits for the opening to finish. The flag makes it start once;
        // selectFrame() clears it for the next content.
        if (!isAnimatorPlaying(frame->in) && !m_highlightStarted) {
            selectItem(m_cursor);
            m_highlightStarted = true;
        }
        return;
    }
    if (!isAnimatorPlaying(frame->out)) {
        // From here on animate() and draw() return early, so the bar's style is given back exactly
        // at this point.
        m_closed = true;
        restoreButtonHelp();
    }
}

void CommonDialogWindow::restoreButtonHelp() {
    ButtonHelp* bar = ButtonHelp::getInstance();
    // Acts only if the bar was not in event style before the dialog and is now, so a style that
    // was already on is left alone.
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

void CommonDialogWindow::setVisible(bool visible) {
    if (m_layout != nullptr)
        if (vxgl::scl::CPaneBase* root = m_layout->getPane(0))
            root->setVisible(visible);
    // The flag is stored even without a layout, as input, animation and drawing all test it.
    m_visible = visible;
}

// ---- choice highlights ----

void CommonDialogWindow::selectItem(int32_t index) {
    CAnimatorBase* animator = highlightOf(index);
    if (animator == nullptr)
        return;
    // A highlight still running is set back to its first frame and stopped, so it plays in full
    // when the cursor returns quickly.
    if (animator->isPlaying()) {
        animator->setFrame(animator->getStartFrame());
        animator->stop();
    }
    playAnimatorOnce(animator);
}

void CommonDialogWindow::deselectItem(int32_t index) {
    CAnimatorBase* animator = highlightOf(index);
    if (animator == nullptr)
        return;
    // The animator is put at its end and then played at speed -1, so the highlight fades back from
    // fully lit even if it had not finished appearing.
    stopAnimatorAtEnd(animator);
    animator->playAtSpeed(CAnimatorBase::kPlayOnce, -1.0f, true);
}

void CommonDialogWindow::showItemSelected(int32_t index) {
    CAnimatorBase* animator = highlightOf(index);
    if (animator == nullptr)
        return;
    animator->stop();
    playAnimatorOnce(animator);
    animator->setFrame(animator->getEndFrame());
}

// Jumps straight to the lit or unlit look instead of fading. Off is the highlight played backwards
// and set to frame 0 at once.
void CommonDialogWindow::setItemState(int32_t index, bool on) {
    CAnimatorBase* animator = highlightOf(index);
    if (animator == nullptr)
        return;
    if (animator->isPlaying())
        animator->stop();
    if (on) {
        playAnimatorOnce(animator);
        animator->setFrame(animator->getEndFrame());
    } else {
        animator->playAtSpeed(CAnimatorBase::kPlayOnce, -1.0f, true);
        animator->setFrame(0.0f);
    }
}

void CommonDialogWindow::setAllItemStates(bool on) {
    for (int32_t i = 0; i < choiceCount(); ++i)
        setItemState(i, on);
}

void CommonDialogWindow::deselectAll() {
    for (int32_t i = 0; i < choiceCount(); ++i)
        deselectItem(i);
}
