// The controllers of the reinforcement edit screen.
#include "menu/reinforce/edit/RFEditControllers.h"

#include "data/text/PadCaptions.h"

namespace {

using Pad = ambrix::AXPadController;

// A fresh press, with no caption for the button help.
bool rfEditPressed(int32_t button) { return checkPadButton(button, 1, -1); }

} // namespace

// ---- RFMainSelectCtrl ----

void RFMainSelectCtrl::initialize() {
    if (!takeEditWindow())
        return;
    // addMode takes no number, so the order of these calls has to match the kMode constants given
    // to changeMode.
    m_modes.addMode(&RFMainSelectCtrl::enterIn, &RFMainSelectCtrl::updateIn, nullptr);
    m_modes.addMode(&RFMainSelectCtrl::enterSelectPanel, &RFMainSelectCtrl::updateSelectPanel, nullptr);
    m_modes.addMode(&RFMainSelectCtrl::enterOut, &RFMainSelectCtrl::updateOut, nullptr);
    m_modes.changeMode(kModeIn);
}

int32_t RFMainSelectCtrl::updateSelectPanel(float dt) {
    // Only the main panel opens the fragment selection.
    if (updatePanelChoice(dt, kModeOut) == Pad::kResultDecide && m_panelPad.getColumn() == 0)
        m_screen->pushSelectFragment();
    return 0;
}

// ---- RFSelectFragmentCtrl ----

void RFSelectFragmentCtrl::initialize() {
    if (!takeWindow(m_screen != nullptr ? m_screen->attachSelectWindow(this) : nullptr))
        return;
    m_pad.setGrid(RFSelectFragmentWindow::kColumns, RFSelectFragmentWindow::kLines, -1);
    m_pad.setButtonText(Pad::kOptionActive, true, -1);
    m_pad.setButtonText(Pad::kOptionDecide, true, kCaptionDecide);
    m_pad.setButtonText(Pad::kOptionCancel, true, kCaptionCancel);
    m_modes.addMode(&RFSelectFragmentCtrl::enterIn, &RFSelectFragmentCtrl::updateIn, nullptr);
    m_modes.addMode(&RFSelectFragmentCtrl::enterBrowse, &RFSelectFragmentCtrl::updateBrowse, nullptr);
    // An empty mode takes up its number, so that the menu, square and out modes after it keep
    // theirs.
    m_modes.addMode(nullptr, nullptr, nullptr);
    m_modes.addMode(&RFSelectFragmentCtrl::enterMenu, &RFSelectFragmentCtrl::updateMenu, nullptr);
    m_modes.addMode(nullptr, &RFSelectFragmentCtrl::updateSquare, nullptr);
    m_modes.addMode(&RFSelectFragmentCtrl::enterOut, &RFSelectFragmentCtrl::updateOut, nullptr);
    m_modes.changeMode(kModeIn);
}

void RFSelectFragmentCtrl::enterIn() {
    m_window->setVisible(true);
    m_window->playIn();
}

// Also runs on the way back from the menu and square modes, and then shows the cursor again at the
// pad's position.
void RFSelectFragmentCtrl::enterBrowse() { moveCellCursor(); }

int32_t RFSelectFragmentCtrl::updateBrowse(float dt) {
    switch (m_pad.update(dt)) {
    case Pad::kResultDecide:
        m_modes.changeMode(kModeMenu);
        break;
    case Pad::kResultCancel:
        m_modes.changeMode(kModeOut);
        break;
    case Pad::kResultMoved:
        moveCellCursor();
        break;
    default:
        // Square is looked at only in a frame without decide, cancel or a move; those win when
        // they come together.
        if (rfEditPressed(kButtonSquare))
            m_modes.changeMode(kModeSquare);
        break;
    }
    return 0;
}

void RFSelectFragmentCtrl::enterMenu() { m_window->openMenu(true); }

// The menu is updated before its result is read. Results 0 and 1 both close it and return to
// browsing; with any other value it stays open.
int32_t RFSelectFragmentCtrl::updateMenu(float dt) {
    m_window->updateMenu(dt);
    const int32_t result = m_window->getMenuResult();
    if (result == 0 || result == 1) {
        m_window->openMenu(false);
        m_modes.changeMode(kModeBrowse);
    }
    return 0;
}

int32_t RFSelectFragmentCtrl::updateSquare(float) {
    m_modes.changeMode(kModeBrowse);
    return 0;
}

// m_cursorX and m_cursorY still name the old cell while it is being hidden, so they are
// overwritten only after that.
void RFSelectFragmentCtrl::moveCellCursor() {
    m_window->hideCellCursor(m_cursorX, m_cursorY);
    m_cursorX = m_pad.getColumn();
    m_cursorY = m_pad.getRow();
    m_window->showCellCursor(m_cursorX, m_cursorY);
}

// ---- RFMainEquipCtrl ----

int32_t RFMainEquipCtrl::boardPanel(int32_t column) {
    // The number of sub panels whose first column (4, 7) lies at or before the column.
    return column < RFEquipPanel::kMainColumns ? 0 : (column - RFEquipPanel::kMainColumns) / RFEquipPanel::kSubColumns + 1;
}

// Gives the column within its panel. With 4 main columns and 3 in each sub panel, column 8 lies in
// panel (8 - 4) / 3 + 1 = 2, which begins at 7, so the result is 1.
int32_t RFMainEquipCtrl::boardCellX(int32_t column) {
    const int32_t panel = boardPanel(column);
    return panel == 0 ? column : column - firstBoardColumn(panel);
}

// Panel 1 begins at 3 * 1 + 1 = 4, panel 2 at 7. The + 1 is the one column that the main panel has
// more than a sub panel, so it has to change if that difference does.
int32_t RFMainEquipCtrl::firstBoardColumn(int32_t panel) {
    return panel <= 0 ? 0 : RFEquipPanel::kSubColumns * panel + 1;
}

void RFMainEquipCtrl::initialize() {
    if (!takeEditWindow())
        return;
    // The board stops at its top and bottom lines; it is switched on when the board is entered.
    m_cellPad.setGrid(kBoardColumns, kBoardLines, -1);
    // Vertical wrapping is off because UP on the top line means leaving for the panel choice, as
    // updateBoard does.
    m_cellPad.setButtonText(Pad::kOptionWrapVertical, false, -1);
    m_cellPad.setButtonText(Pad::kOptionDecide, true, -1);
    m_cellPad.setButtonText(Pad::kOptionCancel, true, -1);
    m_cellPad.setButtonText(Pad::kOptionActive, false, -1);
    m_cursorPanel = m_cursorX = m_cursorY = 0;
    m_modes.addMode(&RFMainEquipCtrl::enterIn, &RFMainEquipCtrl::updateIn, nullptr);
    m_modes.addMode(&RFMainEquipCtrl::enterSelectPanel, &RFMainEquipCtrl::updateSelectPanel, nullptr);
    m_modes.addMode(&RFMainEquipCtrl::enterBoard, &RFMainEquipCtrl::updateBoard, nullptr);
    // The chosen cell's step takes the pending enter of its push, so the board below is not
    // entered again (which would put the cursor back on the panel's first cell) when it returns.
    m_modes.addMode(&RFMainEquipCtrl::enterCellChosen, &RFMainEquipCtrl::updateCellChosen, nullptr);
    // These two empty modes take up numbers so that the mode added last matches kModeOut.
    m_modes.addMode(nullptr, nullptr, nullptr);
    m_modes.addMode(nullptr, nullptr, nullptr);
    m_modes.addMode(&RFMainEquipCtrl::enterOut, &RFMainEquipCtrl::updateOut, nullptr);
    m_modes.changeMode(kModeIn);
}

int32_t RFMainEquipCtrl::updateSelectPanel(float dt) {
    // Decide chooses nothing here: DOWN enters the board.
    if (rfEditPressed(kButtonDown))
        m_modes.changeMode(kModeBoard);
    else
        updatePanelChoice(dt, kModeOut);
    return 0;
}

// Starts at the top left cell of the panel chosen in m_panelPad. The position is set before
// moveBoardCursor, which reads it from the pad. DOWN led here and may still be held, so the repeat
// delay starts over.
void RFMainEquipCtrl::enterBoard() {
    m_window->selectPanel(-1);
    m_cellPad.setPosition(firstBoardColumn(m_panelPad.getColumn()), 0);
    moveBoardCursor();
    m_cellPad.setButtonText(Pad::kOptionActive, true, -1);
    m_cellPad.restartRepeatDelay();
}

int32_t RFMainEquipCtrl::updateBoard(float dt) {
    if (m_cellPad.getRow() == 0 && rfEditPressed(kButtonUp)) {
        m_window->hideCellCursor(m_cursorPanel, m_cursorX, m_cursorY);
        // The panel choice resumes at the cursor's panel, so DOWN leads back to that panel's first
        // cell: leaving from column 8 and returning gives column 7.
        m_panelPad.setColumn(m_cursorPanel);
        m_modes.changeMode(kModeSelectPanel);
        return 0;
    }
    switch (m_cellPad.update(dt)) {
    case Pad::kResultDecide:
        m_modes.pushMode(kModeCellChosen);
        break;
    case Pad::kResultCancel:
        m_modes.changeMode(kModeOut);
        break;
    case Pad::kResultMoved:
        moveBoardCursor();
        break;
    default:
        break;
    }
    return 0;
}

// Moves still shift the board cursor and decide does nothing; only cancel ends this step.
int32_t RFMainEquipCtrl::updateCellChosen(float dt) {
    switch (m_cellPad.update(dt)) {
    case Pad::kResultCancel:
        // Back to the board, the cursor where it was.
        return 2;
    case Pad::kResultMoved:
        moveBoardCursor();
        break;
    default:
        break;
    }
    return 0;
}

void RFMainEquipCtrl::moveBoardCursor() {
    m_window->hideCellCursor(m_cursorPanel, m_cursorX, m_cursorY);
    const int32_t column = m_cellPad.getColumn();
    m_cursorPanel = boardPanel(column);
    m_cursorX = boardCellX(column);
    m_cursorY = m_cellPad.getRow();
    m_window->showCellCursor(m_cursorPanel, m_cursorX, m_cursorY);
}
