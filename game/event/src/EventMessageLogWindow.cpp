// The message-log window.
#include "event/EventMessageLogWindow.h"

#include <algorithm>

#include "ui/nodes/UIImage.h"
#include "ui/nodes/UINode.h"
#include "ui/text/UIText.h"

#include "ambrix/input/Input.h"
#include "data/text/PadCaptions.h"
#include "data/sound/SoundUtil.h"
#include "event/Balloon.h"
#include "event/EventMessageLogManager.h"
#include "event/chara/CharaSpeakers.h"
#include "ui/widgets/ButtonHelp.h"

namespace {

// The dimming image under the rows: the common style's black image over the whole canvas.
constexpr const char* kBackgroundStyle = "common_black_image";
constexpr float kBackgroundWidth = 1280.0f;
constexpr float kBackgroundHeight = 720.0f;
constexpr ColorRGBA8 kBackgroundColour{0, 0, 0, 127};

// Every name entry's portrait is image 0 of the "charaimg" list.
constexpr int32_t kPortraitImage = 0;

// Gives false when there is no ButtonHelp instance, the same as for a hidden one.
bool buttonHelpVisible() {
    const ButtonHelp* help = ButtonHelp::getInstance();
    return help != nullptr && help->isVisible();
}

void setButtonHelpVisible(bool visible) {
    if (ButtonHelp* help = ButtonHelp::getInstance())
        help->setVisible(visible);
}

} // namespace


// Looks up the scene's nodes and leaves their members untouched where the scene lacks them. The
// button help's visibility is recorded here, at construction, and this is the state that closing
// the window puts back.
EventMessageLogWindow::EventMessageLogWindow() : m_savedButtonHelp(buttonHelpVisible()) {
    m_scene.load(kScenePath);
    if (UINode* root = m_scene.getRoot()) {
        UINode* row = UINode::findNode(root, "clone_message");
        // The rows are clone_message and the siblings after it, in scene order. A scene with fewer
        // than kPageRows of them ends the loop early, which is why refresh() and fillRow() test
        // each row for null.
        for (int32_t i = 0; i < kPageRows && row != nullptr; ++i, row = row->getNextSibling())
            m_rows[i] = row;
        m_scrollBar = UINode::findNode(root, "scroll_bar");
        if (m_scrollBar != nullptr) {
            // The knob's y in the scene marks the top end of its travel. refresh() moves this same
            // node later, so the value has to be read before the first refresh. With the knob at
            // 10 and a frame at y 0 that is 400 high, the track length is 380.
            if (UINode* bar = UINode::findNode(m_scrollBar, "bar"))
                m_trackTop = bar->getPosition().getY();
            // The knob runs over the frame's height, less the track's top margin at both ends.
            if (UINode* frame = UINode::findNode(m_scrollBar, "bar_frame"))
                if (const UIImage* image = frame->asImage())
                    m_trackLength = float(int32_t(image->getHeight()) + int32_t(frame->getPosition().getY())) -
                                    2.0f * m_trackTop;
        }
    }
}

// Calling this again adds no second background, because m_background is tested first; the
// controller settings are simply written again.
void EventMessageLogWindow::setUp() {
    // The dimming background goes first under the root, below the rows.
    if (UINode* root = m_scene.getRoot(); root != nullptr && m_background == nullptr) {
        UIImage* image = m_scene.newImage();
        if (image != nullptr) {
            // The node's current parameters are read, changed and written back, so the fields not
            // set here keep their values.
            UINodeParam param = image->getNodeParam();
            param.style = m_scene.findImageStyle(kBackgroundStyle);
            param.imageNo = 0;
            param.sizeW = kBackgroundWidth;
            param.sizeH = kBackgroundHeight;
            image->setImageParam(param);
            image->setName(kBackgroundStyle);
            image->setColor(kBackgroundColour);
            image->attachTo(root, false);
            m_background = image;
        }
    }
    m_controller.setPageSize(kPageRows);
    m_controller.setButtonText(ambrix::AXPadController::kOptionDecide, true, kTextDecide);
    for (int32_t bit : {ambrix::AXPadController::kOptionCancel, ambrix::AXPadController::kOptionWrapVertical,
                        ambrix::AXPadController::kOptionWrapHorizontal})
        m_controller.setButtonText(bit, false, -1);
    for (int32_t bit : {ambrix::AXPadController::kOptionLeftRightPages, 27})
        m_controller.setButtonText(bit, true, -1);
}

// A call that asks for the present state returns at once, so neither the sounds nor the rewind to
// the newest line is repeated.
void EventMessageLogWindow::setOpen(bool open) {
    if (open == m_open)
        return;
    m_open = open;
    if (open) {
        m_justOpened = true;
        const EventMessageLogManager* log = EventMessageLogManager::getInstance();
        if (log != nullptr) {
            // One controller row per logged line, not per visible row. An empty log still gets a
            // grid of one row, and the move caption is passed only when there is a second row to
            // move to.
            const int32_t rows = std::max<int32_t>(1, int32_t(log->getEntries().size()));
            m_controller.setGrid(1, rows, rows > 1 ? kTextMove : -1);
        }
        // Controller row 0 is the newest line, and the highlight starts on the bottom row of the
        // page. With m_lastCursor set to the same 0, refresh() sees no move and refills every row,
        // so all three must be set before it runs.
        m_controller.setCursor(0);
        m_highlight = kPageRows - 1;
        m_lastCursor = 0;
        refresh();
        setButtonHelpVisible(true);
        SoundUtil::playSe(kSeOpen);
    } else {
        m_controller.setGrid(1, 1, -1);
        SoundUtil::stopVoice(0);
        SoundUtil::playSe(kSeClose);
        setButtonHelpVisible(m_savedButtonHelp);
    }
}

void EventMessageLogWindow::handleInput(float dt) {
    const bool start = checkPadButton(ambrix::INPUT_START, 1, kTextToggle);
    // The START check is stored first and stands to the right of the ||, so both buttons are
    // checked on every call.
    const bool toggle = checkPadButton(ambrix::INPUT_CROSS, 1, kTextToggle) || start;
    // setOpen(true) raises this flag. Until a call finds neither toggle button reported, all input
    // is swallowed, so the press that opened the window cannot close it again. The call that
    // clears the flag returns too, and normal handling starts with the next one.
    if (m_justOpened) {
        if (!toggle)
            m_justOpened = false;
        return;
    }
    if (toggle)
        setOpen(!m_open);
    if (!m_open)
        return;
    m_scene.handleInputs(dt);
    const int32_t result = m_controller.update(dt);
    if (result == ambrix::AXPadController::kResultCancel) {
        setOpen(false);
    } else if (result == ambrix::AXPadController::kResultMoved) {
        refresh();
    } else if (result == ambrix::AXPadController::kResultDecide) {
        const EventMessageLogManager* log = EventMessageLogManager::getInstance();
        if (log != nullptr) {
            const auto& entries = log->getEntries();
            // Controller rows count back from the newest line, while entries run from the oldest:
            // with 10 entries, row 0 is index 9 and row 3 is index 6. An empty log gives -1, which
            // the range test below rejects.
            const int32_t index = int32_t(entries.size()) - m_controller.getRow() - 1;
            if (index >= 0 && index < int32_t(entries.size()) && entries[size_t(index)].voiceId >= 0)
                SoundUtil::playVoice(Balloon::playedVoiceId(entries[size_t(index)].voiceId), 0);
        }
    }
}

// Moves the highlight and, where needed, refills the page. The rows are filled again when the
// cursor has not moved since the last call or when the highlight would leave the page; otherwise
// only the lights change. Returns the number of rows that hold a line.
int32_t EventMessageLogWindow::refresh() {
    const EventMessageLogManager* log = EventMessageLogManager::getInstance();
    if (log == nullptr)
        return 0;
    const int32_t count = int32_t(log->getEntries().size());
    const int32_t cursor = m_controller.getRow();
    bool refill = true;
    if (cursor != m_lastCursor) {
        // Within a page the sum of cursor and highlight stays constant, so the lines stay where
        // they are. On a page of 4 rows, moving from cursor 0 to 1 takes the highlight from row 3
        // up to row 2. A move that would reach row -1 is clamped to row 0, which changes the sum
        // and scrolls the page by one line.
        m_highlight += m_lastCursor - cursor;
        refill = m_highlight < 0 || m_highlight >= kPageRows;
        m_highlight = std::clamp(m_highlight, 0, kPageRows - 1);
        m_lastCursor = cursor;
    }
    // A short log fills the page from row 0, so the highlight must not pass the last filled row: 2
    // lines put it on row 1 at most. The test for zero keeps it from becoming -1.
    if (count > 0)
        m_highlight = std::min(m_highlight, count - 1);
    // Deciding replays a line's voice: offered only while there are lines.
    m_controller.setButtonText(ambrix::AXPadController::kOptionDecide, count != 0, kTextDecide);
    for (int32_t row = 0; row < kPageRows; ++row)
        if (m_rows[row] != nullptr)
            if (UINode* light = UINode::findNode(m_rows[row], "light"))
                light->setVisible(row == m_highlight);
    if (!refill)
        return std::min(count, kPageRows);

    int32_t shown = count;
    m_barShown = count > kPageRows;
    if (m_barShown) {
        // The knob takes the page's share of the log: with 4 rows and 20 lines it is a fifth of
        // the track.
        const float barLength = m_trackLength * float(kPageRows) / float(count);
        // The grid is sized in setOpen(), so the log's own count takes over if lines were added
        // since then.
        const int32_t controllerRows = std::max(m_controller.getRows(), count);
        // Runs from 0 on the newest page to 1 on the oldest. With 4 rows and 20 lines, cursor 0
        // and highlight 3 give 0 / 16, and cursor 19 with highlight 0 gives 16 / 16. m_barY
        // inverts it, so the oldest page puts the knob at m_trackTop.
        const float along = controllerRows > kPageRows
                                ? float(cursor + m_highlight - (kPageRows - 1)) / float(controllerRows - kPageRows)
                                : 0.0f;
        m_barHeight = barLength;
        m_barY = m_trackTop + (m_trackLength - barLength) * (1.0f - along);
        shown = kPageRows;
        if (UINode* bar = m_scrollBar != nullptr ? UINode::findNode(m_scrollBar, "bar") : nullptr) {
            // The knob keeps its image's least height; its place follows the computed length.
            if (UIImage* image = bar->asImage())
                image->setHeight(barLength);
            const Vector3 at = bar->getPosition();
            bar->setPosition(Vector3(at.getX(), m_barY, at.getZ()));
        }
    }
    if (m_scrollBar != nullptr)
        m_scrollBar->setVisible(m_barShown);
    // The entry shown in row 0. With 4 rows, 20 lines, cursor 0 and highlight 3 this is 16, so the
    // page shows entries 16 to 19 with the newest at the bottom. With 2 lines and highlight 1 it
    // is 0.
    const int32_t first = count - (cursor + m_highlight) - 1;
    for (int32_t row = 0; row < kPageRows; ++row)
        fillRow(row, row < shown ? first + row : -1);
    return shown;
}

// An entry outside the log, such as the -1 that refresh() passes for unused rows, hides the row.
// Nodes are reused from line to line, so the visibility of a part is set both ways and not just
// switched on.
void EventMessageLogWindow::fillRow(int32_t row, int32_t entry) {
    const EventMessageLogManager* log = EventMessageLogManager::getInstance();
    const bool valid = log != nullptr && entry >= 0 && entry < int32_t(log->getEntries().size());
    // Written before the null test on the node, so m_rowEntries also covers a row that the scene
    // does not have.
    m_rowEntries[row] = valid ? entry : -1;
    UINode* node = m_rows[row];
    if (node != nullptr)
        node->setVisible(valid);
    if (!valid || node == nullptr)
        return;
    const EventMessageLogEntry& line = log->getEntries()[size_t(entry)];
    const bool voice = line.voiceId >= 0;
    if (UINode* sound = UINode::findNode(node, "sound"))
        sound->setVisible(voice);
    if (voice)
        m_controller.setCellDecidable(0, row);
    else
        m_controller.setCellUndecidable(0, row);
    UINode* chara = UINode::findNode(node, "chara");
    // Both -1 and kNamedPlayerEntry count as unnamed here: the chara node is hidden and no speaker
    // is looked up.
    const bool named = line.nameEntry != -1 && line.nameEntry != kNamedPlayerEntry;
    if (chara != nullptr)
        chara->setVisible(named);
    if (named) {
        const SpeakerEntry* speaker = getSpeakerEntry(line.nameEntry);
        const int32_t nameText = speaker != nullptr ? speaker->nameTextId : -1;
        UINode* plate = UINode::findNode(node, "name_plate");
        // A row keeps its nodes from line to line: the plate hidden for an unnamed line comes back.
        if (plate != nullptr)
            plate->setVisible(nameText >= 0);
        if (nameText >= 0) {
            if (chara != nullptr) {
                if (UIImage* portrait = chara->findImage("charaimg"))
                    portrait->setImageIndex(kPortraitImage, false);
                if (UIText* name = chara->findText("text_1"))
                    name->setTextById(nameText);
            }
        }
    }
    if (UIText* text = node->findText("message/text"))
        text->setString(line.text.c_str());
}

// Runs while the window is closed as well; only render() depends on m_open.
void EventMessageLogWindow::update(float dt) { m_scene.update(dt); }

void EventMessageLogWindow::render() {
    if (m_open)
        m_scene.render(0, 0);
}
