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

#include "core/UtilMode.h"
#include "data/PadConStrID.h"
#include "menu/reinforce/edit/ReinforcementEditScreen.h"

class RFMainEquipWindow;
class RFSelectFragmentWindow;

// A cursor controller whose first-repeat delay can be restarted, so a direction still held when
// the controller takes over waits the full delay before it repeats.
class RFEditPad final : public PadConStrID {
public:
    void restartRepeatDelay() { startRepeat(); }
};

class RFMainSelectCtrl final : public RFWindowCtrlBase {
public:
    enum Mode : int32_t { kModeIn, kModeSelectPanel, kModeOut };
    static constexpr int32_t kPanelColumns = 3;

    explicit RFMainSelectCtrl(ReinforcementEditScreen* screen) : m_screen(screen) {}

    void initialize() override;
    void terminate() override;
    void update(float dt) override;

    RFMainEquipWindow* getWindow() const { return m_window; }
    int32_t getMode() const { return m_modes.currentMode(); }
    const RFEditPad& getPanelPad() const { return m_panelPad; }

private:
    void enterIn();
    int32_t updateIn(float dt);
    void enterSelectPanel();
    int32_t updateSelectPanel(float dt);
    void enterOut();
    int32_t updateOut(float dt);

    ReinforcementEditScreen* m_screen;
    RFMainEquipWindow* m_window = nullptr;
    UtilMode<RFMainSelectCtrl> m_modes{this};
    RFEditPad m_panelPad;
};

class RFSelectFragmentCtrl final : public RFWindowCtrlBase {
public:
    enum Mode : int32_t { kModeIn, kModeBrowse, kModeIdle, kModeMenu, kModeSquare, kModeOut };
    // Logical pad button that enters kModeSquare.
    static constexpr int32_t kButtonSquare = 0;
    // Captions of decide and cancel.
    static constexpr int32_t kCaptionDecide = 0x40003F;
    static constexpr int32_t kCaptionCancel = 0x400040;

    explicit RFSelectFragmentCtrl(ReinforcementEditScreen* screen) : m_screen(screen) {}

    void initialize() override;
    void terminate() override;
    void update(float dt) override;

    RFSelectFragmentWindow* getWindow() const { return m_window; }
    int32_t getMode() const { return m_modes.currentMode(); }
    int32_t getCursorX() const { return m_cursorX; }
    int32_t getCursorY() const { return m_cursorY; }
    const RFEditPad& getPad() const { return m_pad; }

private:
    void enterIn();
    int32_t updateIn(float dt);
    void enterBrowse();
    int32_t updateBrowse(float dt);
    void enterMenu();
    int32_t updateMenu(float dt);
    int32_t updateSquare(float dt);
    void enterOut();
    int32_t updateOut(float dt);
    void moveCellCursor();

    ReinforcementEditScreen* m_screen;
    RFSelectFragmentWindow* m_window = nullptr;
    UtilMode<RFSelectFragmentCtrl> m_modes{this};
    RFEditPad m_pad;
    int32_t m_cursorX = 0;
    int32_t m_cursorY = 0;
};

class RFMainEquipCtrl final : public RFWindowCtrlBase {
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
    static constexpr int32_t kPanelColumns = 3;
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

    explicit RFMainEquipCtrl(ReinforcementEditScreen* screen) : m_screen(screen) {}

    void initialize() override;
    void terminate() override;
    void update(float dt) override;

    RFMainEquipWindow* getWindow() const { return m_window; }
    int32_t getMode() const { return m_modes.currentMode(); }
    int32_t getCursorPanel() const { return m_cursorPanel; }
    int32_t getCursorX() const { return m_cursorX; }
    int32_t getCursorY() const { return m_cursorY; }
    const RFEditPad& getPanelPad() const { return m_panelPad; }
    const RFEditPad& getCellPad() const { return m_cellPad; }

private:
    void enterIn();
    int32_t updateIn(float dt);
    void enterSelectPanel();
    int32_t updateSelectPanel(float dt);
    void enterBoard();
    int32_t updateBoard(float dt);
    void enterCellChosen() {}
    int32_t updateCellChosen(float dt);
    void enterOut();
    int32_t updateOut(float dt);
    void moveBoardCursor();

    ReinforcementEditScreen* m_screen;
    RFMainEquipWindow* m_window = nullptr;
    UtilMode<RFMainEquipCtrl> m_modes{this};
    RFEditPad m_panelPad;
    RFEditPad m_cellPad;
    int32_t m_cursorPanel = 0;
    int32_t m_cursorX = 0;
    int32_t m_cursorY = 0;
};
