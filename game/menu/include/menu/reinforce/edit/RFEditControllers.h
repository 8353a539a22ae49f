// The controllers of the reinforcement edit screen. Each takes one window from the screen when it
// is pushed, runs its steps as numbered modes and gives the window back when it leaves:
// - RFMainSelectCtrl chooses one of the edit window's three panels; deciding on the main panel
//   pushes the fragment selection. The screen pushes it first.
// - RFSelectFragmentCtrl moves a cursor over the selection window's 4 x 6 cells and opens its
//   menu.
// - RFMainEquipCtrl chooses a panel, then moves one cell cursor across the three panels as over a
//   single board of 10 columns (4 + 3 + 3).
// A controller that gets no window (it does not exist, or another controller holds it) finishes at
// once. The controllers change no board data.
#pragma once

#include <cstdint>

#include "core/gamemode/UtilMode.h"
#include "data/text/PadConStrID.h"
#include "menu/reinforce/edit/RFEditWindows.h"
#include "menu/reinforce/edit/ReinforcementEditScreen.h"

// A cursor controller whose first-repeat delay can be restarted, so a direction still held when
// the controller takes over waits the full delay before it repeats.
class RFEditPad final : public PadConStrID {
public:
    void restartRepeatDelay() { startRepeat(); }
};

// What the three controllers share: the screen, the window they took, the mode machine, and the
// in and out steps (mode 0 plays the window's in animation and moves on to mode 1 when it is over;
// the out step finishes the controller when the out animation is over).
template <class Derived, class Window>
class RFEditCtrl : public RFWindowCtrlBase {
public:
    void terminate() override {
        if (m_window != nullptr)
            m_window->detach();
        m_window = nullptr;
    }
    void update(float dt) override {
        if (m_window != nullptr)
            m_modes.update(dt);
    }

    Window* getWindow() const { return m_window; }
    int32_t getMode() const { return m_modes.currentMode(); }

protected:
    static constexpr int32_t kModeAfterIn = 1;

    explicit RFEditCtrl(ReinforcementEditScreen* screen) : m_screen(screen) {}

    // Keeps the window the screen lent; without one the controller is finished at once and
    // answers false.
    bool takeWindow(Window* window) {
        // The machine runs the derived controller's steps; it is bound here, once that exists.
        m_modes.setOwner(static_cast<Derived*>(this));
        m_window = window;
        if (window == nullptr)
            m_finished = 1;
        return window != nullptr;
    }

    void enterIn() { m_window->playIn(); }
    int32_t updateIn(float) {
        if (!m_window->isPlaying())
            m_modes.changeMode(kModeAfterIn);
        return 0;
    }
    void enterOut() { m_window->playOut(); }
    int32_t updateOut(float) {
        if (!m_window->isPlaying())
            m_finished = 1;
        return 0;
    }

    ReinforcementEditScreen* m_screen;
    Window* m_window = nullptr;
    UtilMode<Derived> m_modes{nullptr};
};

// The controllers of the edit window, which both start with a choice of one of its three panels
// (one row of three columns, left and right only, decide and cancel).
template <class Derived>
class RFPanelChoiceCtrl : public RFEditCtrl<Derived, RFMainEquipWindow> {
public:
    static constexpr int32_t kPanelColumns = 3;

    const RFEditPad& getPanelPad() const { return m_panelPad; }

protected:
    using Base = RFEditCtrl<Derived, RFMainEquipWindow>;
    explicit RFPanelChoiceCtrl(ReinforcementEditScreen* screen) : Base(screen) {}

    // Takes the edit window and sets up the panel choice; false when the window is not free.
    bool takeEditWindow() {
        if (!this->takeWindow(this->m_screen != nullptr ? this->m_screen->attachEditWindow(this) : nullptr))
            return false;
        m_panelPad.setGrid(kPanelColumns, 1, -1);
        m_panelPad.setButtonText(ambrix::AXPadController::kOptionVertical, false, -1);
        m_panelPad.setButtonText(ambrix::AXPadController::kOptionDecide, true, -1);
        m_panelPad.setButtonText(ambrix::AXPadController::kOptionCancel, true, -1);
        return true;
    }
    void enterSelectPanel() { this->m_window->selectPanel(m_panelPad.getColumn()); }
    // One pass of the panel choice: a move shows the new panel's cursor, cancel changes to
    // outMode. Answers the pad's result.
    int32_t updatePanelChoice(float dt, int32_t outMode) {
        const int32_t result = m_panelPad.update(dt);
        if (result == ambrix::AXPadController::kResultCancel)
            this->m_modes.changeMode(outMode);
        else if (result == ambrix::AXPadController::kResultMoved)
            this->m_window->selectPanel(m_panelPad.getColumn());
        return result;
    }

    RFEditPad m_panelPad;
};

class RFMainSelectCtrl final : public RFPanelChoiceCtrl<RFMainSelectCtrl> {
public:
    enum Mode : int32_t { kModeIn, kModeSelectPanel, kModeOut };

    explicit RFMainSelectCtrl(ReinforcementEditScreen* screen) : RFPanelChoiceCtrl(screen) {}

    void initialize() override;

private:
    int32_t updateSelectPanel(float dt);
};

class RFSelectFragmentCtrl final : public RFEditCtrl<RFSelectFragmentCtrl, RFSelectFragmentWindow> {
public:
    enum Mode : int32_t { kModeIn, kModeBrowse, kModeIdle, kModeMenu, kModeSquare, kModeOut };
    // Logical pad button that enters kModeSquare.
    static constexpr int32_t kButtonSquare = 0;
    // Captions of decide and cancel.
    static constexpr int32_t kCaptionDecide = 0x40003F;
    static constexpr int32_t kCaptionCancel = 0x400040;

    explicit RFSelectFragmentCtrl(ReinforcementEditScreen* screen) : RFEditCtrl(screen) {}

    void initialize() override;

    int32_t getCursorX() const { return m_cursorX; }
    int32_t getCursorY() const { return m_cursorY; }
    const RFEditPad& getPad() const { return m_pad; }

private:
    void enterIn();
    void enterBrowse();
    int32_t updateBrowse(float dt);
    void enterMenu();
    int32_t updateMenu(float dt);
    int32_t updateSquare(float dt);
    void moveCellCursor();

    RFEditPad m_pad;
    int32_t m_cursorX = 0;
    int32_t m_cursorY = 0;
};

class RFMainEquipCtrl final : public RFPanelChoiceCtrl<RFMainEquipCtrl> {
public:
    enum Mode : int32_t {
        kModeIn,
        kModeSelectPanel,
        kModeBoard,
        kModeCellChosen,
        kModeSpare4,
        kModeSpare5,
        kModeOut,
    };
    // The board the cell cursor moves over: the main panel's 4 columns, then each sub panel's 3.
    static constexpr int32_t kBoardColumns = 10;
    static constexpr int32_t kBoardLines = 6;
    // Logical pad buttons between panel choice and board.
    static constexpr int32_t kButtonUp = 14;
    static constexpr int32_t kButtonDown = 15;

    // The panel of board column c (0..9) and the cell's x within it.
    static int32_t boardPanel(int32_t column);
    static int32_t boardCellX(int32_t column);
    // The board column of a panel's first cell.
    static int32_t firstBoardColumn(int32_t panel);

    explicit RFMainEquipCtrl(ReinforcementEditScreen* screen) : RFPanelChoiceCtrl(screen) {}

    void initialize() override;

    int32_t getCursorPanel() const { return m_cursorPanel; }
    int32_t getCursorX() const { return m_cursorX; }
    int32_t getCursorY() const { return m_cursorY; }
    const RFEditPad& getCellPad() const { return m_cellPad; }

private:
    int32_t updateSelectPanel(float dt);
    void enterBoard();
    int32_t updateBoard(float dt);
    void enterCellChosen() {}
    int32_t updateCellChosen(float dt);
    void moveBoardCursor();

    RFEditPad m_cellPad;
    int32_t m_cursorPanel = 0;
    int32_t m_cursorX = 0;
    int32_t m_cursorY = 0;
};
