// The reinforcement edit screen as a component on a fixture scene: the controller stack (one
// controller leaves per frame, the screen finishes with an empty stack), the window lending rules,
// the panel selection, the fragment selection with its menu, the board cursor across the three
// panels, and scenes that lack the nodes the windows look for.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "../../../ui/UiSceneFixtures.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "camera/ReinforceMenuHolder.h"
#include "menu/reinforce/ReinforcementBoardData.h"
#include "menu/reinforce/edit/RFEditControllers.h"
#include "menu/reinforce/edit/RFEditWindows.h"
#include "menu/reinforce/edit/ReinforcementEditScreen.h"
#include "ui/scene/UIAnimCtrl.h"
#include "ui/scene/UIDataBase.h"
#include "ui/nodes/UIImage.h"
#include "ui/widgets/UIMenu.h"
#include "ui/nodes/UINode.h"
#include "ui/text/UIText.h"

namespace {

// Longer than the fixture's half-second animations in a few frames, shorter than the scene's
// longest frame.
constexpr float kFrame = 0.1f;

std::string editCell() {
    return "<node name='cell'><node name='parts'><image name='cursor' visible='false'/><node name='icon'/>"
           "<node name='connecter'><image name='left'/><image name='up'/></node></node></node>";
}

std::string blockList(int columns, int lines = 6) {
    std::string text = "<node name='block_list'>";
    for (int y = 0; y < lines; ++y) {
        text += "<node name='line'>";
        for (int x = 0; x < columns; ++x)
            text += editCell();
        text += "</node>";
    }
    return text + "</node>";
}

std::string mainPanel() {
    return "<node name='main_window'><text name='level'/><image name='face'/><image name='cursor' visible='false'/>" +
           blockList(4) + "</node>";
}

std::string subPanel(const char* name) {
    return std::string("<node name='") + name +
           "'><node name='chara_info'><node name='single'><image name='face'/></node>"
           "<image name='cursor' visible='false'/></node>" +
           blockList(3) + "</node>";
}

std::string editWindow() {
    return "<node name='win_edit'><node name='skill_menu' visible='false'/>" + mainPanel() + "<node name='sub_window'>" +
           subPanel("sub_a") + subPanel("sub_b") +
           "</node><anim_ctrl name='get_in_all'><bind_node node='.' anim='fade'/></anim_ctrl>"
           "<anim_ctrl name='caption_in'><bind_node node='skill_menu' anim='fade'/></anim_ctrl></node>";
}

std::string mainScene() {
    return "<root><node name='top'><node name='win_idle'/>" + editWindow() +
           "<node name='win_select' visible='false'><menu name='menu'/>" + mainPanel() +
           "<anim_ctrl name='get_in'><bind_node node='.' anim='fade'/></anim_ctrl></node></node></root>";
}

class ReinforceEditScreenTest : public uitest::UiSceneTest {
protected:
    void TearDown() override {
        ReinforcementEditScreen::destroy(m_screen);
        ReinforcementBoardData::release();
        UiSceneTest::TearDown();
    }

    // A screen on the scene text (none: no scene file), initialised.
    void open(const std::string& scene) {
        if (!scene.empty())
            writeText(ReinforcementEditScreen::kScenePath, scene);
        ReinforcementEditScreen::create(m_screen);
        ASSERT_NE(m_screen, nullptr);
        m_screen->initialize();
    }
    // One frame of the screen with exactly these keys held.
    void frame(std::initializer_list<const char*> keys = {}) {
        holdKeys(keys);
        m_screen->update(kFrame);
    }
    // A press and its release, two frames.
    void press(const char* key) {
        frame({key});
        frame();
    }
    // Frames without input until the animations are over (the mode that waited moves on).
    void settle() {
        for (int i = 0; i < 12; ++i)
            frame();
    }

    template <class Ctrl>
    Ctrl* top() const {
        return dynamic_cast<Ctrl*>(m_screen->getTopController());
    }
    // The screen keeps its idle window as part 0 of the menu holder.
    RFIdleWindow* idle() const { return static_cast<RFIdleWindow*>(m_screen->getHolder().getPart(0)); }
    RFMainEquipWindow* edit() const { return m_screen->getEditWindow(); }
    RFSelectFragmentWindow* select() const { return m_screen->getSelectWindow(); }

    static bool cursorShown(RFEquipPanel* panel) { return panel->getCursor() != nullptr && panel->getCursor()->isVisible(); }
    // The cells of a panel whose cursor shows, as "x,y" joined by spaces.
    static std::string shownCells(RFEquipPanel* panel) {
        std::string text;
        for (int y = 0; y < RFEquipPanel::kLines; ++y)
            for (int x = 0; x < panel->getColumns(); ++x)
                if (panel->getCell(x, y)->getCursor()->isVisible())
                    text += (text.empty() ? "" : " ") + std::to_string(x) + "," + std::to_string(y);
        return text;
    }
    // Panel cursors shown, as "main sub_a sub_b" flags.
    std::string panelCursors() const {
        std::string text;
        for (int p = 0; p < 3; ++p)
            text += cursorShown(edit()->getPanel(p)) ? '1' : '0';
        return text;
    }
    // Leaves the panel selection: cancel, and its out animation.
    void leavePanelSelection() {
        ASSERT_NE(top<RFMainSelectCtrl>(), nullptr);
        press("ESC");
        settle();
    }

    ReinforcementEditScreen* m_screen = nullptr;
};

TEST_F(ReinforceEditScreenTest, InitialisationBuildsTheWindowsOnTheSceneAndLendsTheEditWindowToThePanelSelection) {
    open(mainScene());
    ASSERT_NE(idle(), nullptr);
    ASSERT_NE(edit(), nullptr);
    ASSERT_NE(select(), nullptr);
    EXPECT_EQ(idle()->getRoot()->getName(), "win_idle");
    EXPECT_EQ(idle()->getOwnedScene(), nullptr) << "windows on the screen's nodes own no scene";
    EXPECT_EQ(edit()->getOwnedScene(), nullptr);
    EXPECT_NE(ReinforcementBoardData::findInstance(), nullptr) << "the load hook creates the board data";

    // The panels: the main panel's own nodes, the sub panels' nodes under "chara_info", and every
    // cell (x, y) on child x of line y, shown.
    RFEquipPanel* main = edit()->getPanel(0);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->getColumns(), 4);
    EXPECT_NE(main->getLevel(), nullptr);
    EXPECT_EQ(main->getCursor()->getParent(), main->getNode()) << "the panel's cursor, not a cell's";
    for (int p = 1; p <= 2; ++p) {
        RFEquipPanel* sub = edit()->getPanel(p);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->getColumns(), 3);
        EXPECT_EQ(sub->getNode()->getName(), p == 1 ? "sub_a" : "sub_b");
        EXPECT_EQ(sub->getCursor()->getParent()->getName(), "chara_info");
        EXPECT_EQ(sub->getFace()->getParent()->getName(), "single");
        EXPECT_EQ(sub->getCell(3, 0), nullptr);
    }
    UINode* line2 = UINode::findNode(main->getNode(), "block_list")->getChild(2);
    EXPECT_EQ(main->getCell(3, 2)->getNode(), line2->getChild(3));
    EXPECT_EQ(main->getCell(4, 0), nullptr);
    EXPECT_EQ(main->getCell(0, 6), nullptr);
    EXPECT_NE(main->getCell(1, 1)->getConnectLeft(), nullptr);
    EXPECT_NE(main->getCell(1, 1)->getIcon(), nullptr);
    EXPECT_TRUE(UINode::findNode(edit()->getRoot(), "skill_menu")->isVisible());
    EXPECT_EQ(select()->getPanel()->getColumns(), 4);
    EXPECT_FALSE(select()->getMenu()->isVisible());
    EXPECT_FALSE(select()->getMenu()->isDecideEnabled());

    ASSERT_EQ(m_screen->getControllerCount(), 1u);
    auto* panelSelect = top<RFMainSelectCtrl>();
    ASSERT_NE(panelSelect, nullptr);
    EXPECT_EQ(edit()->getController(), panelSelect);
    EXPECT_FALSE(select()->isAttached());

    // The in animations play; the panel choice starts on the main panel once they are over.
    frame();
    EXPECT_TRUE(edit()->isPlaying());
    EXPECT_TRUE(edit()->getCaptionIn()->isPlaying());
    EXPECT_EQ(panelSelect->getMode(), RFMainSelectCtrl::kModeIn);
    settle();
    EXPECT_FALSE(edit()->isPlaying());
    EXPECT_EQ(panelSelect->getMode(), RFMainSelectCtrl::kModeSelectPanel);
    EXPECT_EQ(panelCursors(), "100");
    EXPECT_FALSE(m_screen->isFinished());
    EXPECT_EQ(m_screen->getScene()->getUpdateCount(), 13u) << "the scene advances every frame";
    m_screen->render();
    EXPECT_EQ(m_screen->getScene()->getRenderCount(), 1u);
}

// The screen keeps its state in the reinforcement menu's holder: the windows are its parts, the
// controller stack its list, and its flag the finished mark. Destroying a screen with controllers
// still stacked gives every block back to the User heap.
TEST_F(ReinforceEditScreenTest, TheScreenKeepsItsWindowsAndControllersInTheMenuHolderAndFreesThemAll) {
    ReinforcementBoardData::getInstance(); // made by the load hook; not part of the screen
    const int64_t baseline = getHeapAllocationCount(ambrix::HEAP_KIND_USER);
    open(mainScene());
    const ReinforceMenuHolder& holder = m_screen->getHolder();
    EXPECT_EQ(holder.getScene(), m_screen->getScene());
    ASSERT_NE(holder.getPart(0), nullptr);
    EXPECT_EQ(static_cast<RFIdleWindow*>(holder.getPart(0))->getRoot()->getName(), "win_idle");
    EXPECT_EQ(holder.getPart(1), edit());
    EXPECT_EQ(holder.getPart(2), select());
    settle();
    press("ENTER"); // the main panel opens the fragment selection above the panel selection
    ASSERT_EQ(m_screen->getControllerCount(), 2u);
    ASSERT_EQ(holder.getList().size(), 2u);
    EXPECT_EQ(holder.getList().back(), m_screen->getTopController());
    EXPECT_NE(top<RFSelectFragmentCtrl>(), nullptr);
    EXPECT_FALSE(holder.getFlag());
    ReinforcementEditScreen::destroy(m_screen);
    EXPECT_EQ(getHeapAllocationCount(ambrix::HEAP_KIND_USER), baseline);
}

TEST_F(ReinforceEditScreenTest, PanelSelectionMovesWrapsAndOpensTheFragmentSelectionOnlyFromTheMainPanel) {
    open(mainScene());
    settle();
    press("RIGHT_ARROW");
    EXPECT_EQ(panelCursors(), "010");
    press("ENTER");
    EXPECT_EQ(m_screen->getControllerCount(), 1u) << "deciding on a sub panel does nothing";
    press("RIGHT_ARROW");
    EXPECT_EQ(panelCursors(), "001");
    press("DOWN_ARROW");
    EXPECT_EQ(panelCursors(), "001") << "the panel choice has no vertical moves";
    press("RIGHT_ARROW");
    EXPECT_EQ(panelCursors(), "100") << "a fresh press wraps from the third panel to the first";
    press("LEFT_ARROW");
    EXPECT_EQ(panelCursors(), "001");
    press("RIGHT_ARROW");

    press("ENTER");
    ASSERT_EQ(m_screen->getControllerCount(), 2u);
    auto* fragments = top<RFSelectFragmentCtrl>();
    ASSERT_NE(fragments, nullptr);
    EXPECT_EQ(select()->getController(), fragments);
    EXPECT_TRUE(select()->getRoot()->isVisible());

    // Cancelling the selection: its out animation, then it leaves and gives the window back; the
    // panel selection below goes on where it was.
    settle();
    press("ESC");
    EXPECT_EQ(fragments->getMode(), RFSelectFragmentCtrl::kModeOut);
    settle();
    ASSERT_EQ(m_screen->getControllerCount(), 1u);
    EXPECT_FALSE(select()->isAttached());
    auto* panelSelect = top<RFMainSelectCtrl>();
    ASSERT_NE(panelSelect, nullptr);
    EXPECT_EQ(panelSelect->getMode(), RFMainSelectCtrl::kModeSelectPanel);
    press("ENTER");
    EXPECT_EQ(m_screen->getControllerCount(), 2u) << "the selection opens again";
}

TEST_F(ReinforceEditScreenTest, CancellingThePanelSelectionPlaysTheOutAnimationAndFinishesTheScreen) {
    open(mainScene());
    settle();
    press("ESC");
    auto* panelSelect = top<RFMainSelectCtrl>();
    ASSERT_NE(panelSelect, nullptr);
    EXPECT_EQ(panelSelect->getMode(), RFMainSelectCtrl::kModeOut);
    EXPECT_TRUE(edit()->isPlaying());
    EXPECT_TRUE(edit()->getInAll()->isReverse());
    EXPECT_FALSE(m_screen->isFinished());
    // The frame in which the controller reports finished is the frame it leaves, and the screen
    // is finished from then on.
    int frames = 0;
    while (m_screen->getControllerCount() > 0 && frames < 20) {
        frame();
        ++frames;
        EXPECT_EQ(m_screen->isFinished(), m_screen->getControllerCount() == 0);
    }
    EXPECT_TRUE(m_screen->isFinished());
    EXPECT_FALSE(edit()->isAttached());
    frame();
    EXPECT_TRUE(m_screen->isFinished());
}

TEST_F(ReinforceEditScreenTest, AWindowIsLentToOneControllerAndAControllerWithoutOneLeavesAtOnce) {
    open(mainScene());
    settle();
    RFWindowCtrlBase* holder = m_screen->getTopController();
    RFMainSelectCtrl other(m_screen);
    EXPECT_EQ(m_screen->attachEditWindow(&other), nullptr) << "the panel selection holds the edit window";
    EXPECT_EQ(m_screen->attachEditWindow(nullptr), nullptr);
    EXPECT_EQ(m_screen->attachSelectWindow(nullptr), nullptr);
    EXPECT_EQ(edit()->getController(), holder);

    // The board controller finds the edit window taken: it is finished at once and leaves in the
    // next frame without taking the window from its holder.
    m_screen->pushMainEquip();
    ASSERT_EQ(m_screen->getControllerCount(), 2u);
    EXPECT_TRUE(m_screen->getTopController()->isFinished());
    frame();
    EXPECT_EQ(m_screen->getControllerCount(), 1u);
    EXPECT_EQ(edit()->getController(), holder);
    EXPECT_FALSE(m_screen->isFinished());

    // Two fragment selections: the second gets no window and leaves in the frame it was pushed.
    press("ENTER");
    ASSERT_EQ(m_screen->getControllerCount(), 2u);
    RFWindowCtrlBase* first = m_screen->getTopController();
    m_screen->pushSelectFragment();
    EXPECT_EQ(m_screen->getControllerCount(), 3u);
    frame();
    EXPECT_EQ(m_screen->getControllerCount(), 2u) << "at most one controller leaves per frame";
    EXPECT_EQ(m_screen->getTopController(), first);
    EXPECT_EQ(select()->getController(), first);
}

TEST_F(ReinforceEditScreenTest, FragmentSelectionMovesItsCellCursorAndRunsItsMenu) {
    open(mainScene());
    settle();
    press("ENTER");
    auto* fragments = top<RFSelectFragmentCtrl>();
    ASSERT_NE(fragments, nullptr);
    UIMenu* menu = select()->getMenu();
    for (int i = 0; i < 3; ++i)
        menu->addItem(m_screen->getScene()->newText());
    settle();
    ASSERT_EQ(fragments->getMode(), RFSelectFragmentCtrl::kModeBrowse);
    RFEquipPanel* panel = select()->getPanel();
    EXPECT_EQ(shownCells(panel), "0,0");

    press("RIGHT_ARROW");
    press("DOWN_ARROW");
    press("DOWN_ARROW");
    EXPECT_EQ(shownCells(panel), "1,2");
    press("LEFT_ARROW");
    press("LEFT_ARROW");
    EXPECT_EQ(shownCells(panel), "3,2") << "a fresh press wraps";
    EXPECT_EQ(fragments->getCursorX(), 3);
    EXPECT_EQ(fragments->getCursorY(), 2);

    // SQUARE alone: mode 4, and on the next update back to browsing with the cursor shown again.
    frame({"SPACE"});
    EXPECT_EQ(fragments->getMode(), RFSelectFragmentCtrl::kModeSquare);
    frame();
    EXPECT_EQ(fragments->getMode(), RFSelectFragmentCtrl::kModeBrowse);
    frame();
    EXPECT_EQ(shownCells(panel), "3,2");

    // Decide opens the menu on item 0; a decision in it closes it and browsing goes on.
    press("ENTER");
    EXPECT_EQ(fragments->getMode(), RFSelectFragmentCtrl::kModeMenu);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(menu->isDecideEnabled());
    EXPECT_EQ(menu->getCursor(), 0);
    press("DOWN_ARROW");
    EXPECT_EQ(menu->getCursor(), 1);
    EXPECT_EQ(shownCells(panel), "3,2") << "the cell cursor stays while the menu is open";
    frame({"ENTER"});
    EXPECT_EQ(fragments->getMode(), RFSelectFragmentCtrl::kModeBrowse);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(menu->isDecideEnabled());
    EXPECT_EQ(menu->getResult(), -1);
    frame();

    // Opened again it starts at item 0; cancel closes it too.
    press("ENTER");
    EXPECT_EQ(menu->getCursor(), 0);
    frame({"ESC"});
    EXPECT_EQ(fragments->getMode(), RFSelectFragmentCtrl::kModeBrowse);
    EXPECT_FALSE(menu->isVisible());
    frame();
    EXPECT_EQ(m_screen->getControllerCount(), 2u);
}

TEST_F(ReinforceEditScreenTest, SelectionWindowAnimationsLeaveTheCellCursorsAloneWhileOneStillPlays) {
    open(mainScene());
    settle();
    press("ENTER");
    settle();
    RFEquipPanel* panel = select()->getPanel();
    EXPECT_EQ(shownCells(panel), "0,0");
    select()->playOut();
    EXPECT_TRUE(select()->isPlaying());
    EXPECT_EQ(shownCells(panel), "") << "starting an animation hides every cell cursor";
    select()->showCellCursor(2, 5);
    select()->playIn();
    EXPECT_EQ(shownCells(panel), "2,5") << "nothing happens while the animation still plays";
    EXPECT_TRUE(select()->getIn()->isReverse());
    select()->hideAllCellCursors();
    EXPECT_EQ(shownCells(panel), "");
}

class ReinforceEditBoardTest : public ReinforceEditScreenTest {
protected:
    // A screen whose panel selection has left; the board controller pushed and past its in step.
    void openBoard() {
        open(mainScene());
        settle();
        leavePanelSelection();
        ASSERT_EQ(m_screen->getControllerCount(), 0u);
        m_screen->pushMainEquip();
        m_board = top<RFMainEquipCtrl>();
        ASSERT_NE(m_board, nullptr);
        ASSERT_EQ(edit()->getController(), m_board);
        settle();
        ASSERT_EQ(m_board->getMode(), RFMainEquipCtrl::kModeSelectPanel);
    }
    // The cell cursors shown on the three panels, as "p:x,y" joined by spaces.
    std::string boardCursors() const {
        std::string text;
        for (int p = 0; p < 3; ++p) {
            const std::string cells = shownCells(edit()->getPanel(p));
            if (!cells.empty())
                text += (text.empty() ? "" : " ") + std::to_string(p) + ":" + cells;
        }
        return text;
    }

    RFMainEquipCtrl* m_board = nullptr;
};

TEST_F(ReinforceEditBoardTest, BoardColumnsMapOntoTheThreePanels) {
    openBoard();
    EXPECT_EQ(panelCursors(), "100");
    press("DOWN_ARROW");
    ASSERT_EQ(m_board->getMode(), RFMainEquipCtrl::kModeBoard);
    EXPECT_EQ(panelCursors(), "000") << "the panel cursors go while the board cursor moves";
    EXPECT_EQ(boardCursors(), "0:0,0");

    // Columns 0..3 the main panel, 4..6 the first sub panel, 7..9 the second; one cursor shows.
    const char* expected[] = {"0:1,0", "0:2,0", "0:3,0", "1:0,0", "1:1,0", "1:2,0", "2:0,0", "2:1,0", "2:2,0", "0:0,0"};
    for (const char* cells : expected) {
        press("RIGHT_ARROW");
        EXPECT_EQ(boardCursors(), cells);
    }

    // The board stops at its bottom line.
    for (int i = 0; i < 6; ++i)
        press("DOWN_ARROW");
    EXPECT_EQ(boardCursors(), "0:0,5");
    EXPECT_EQ(m_board->getCursorY(), 5);
}

TEST_F(ReinforceEditBoardTest, UpOnTheTopLineReturnsToThePanelOfTheCursor) {
    openBoard();
    press("RIGHT_ARROW");
    press("RIGHT_ARROW");
    EXPECT_EQ(panelCursors(), "001");
    press("DOWN_ARROW");
    EXPECT_EQ(boardCursors(), "2:0,0") << "the board is entered on the chosen panel's first cell";
    press("LEFT_ARROW");
    EXPECT_EQ(boardCursors(), "1:2,0");
    press("DOWN_ARROW");
    EXPECT_EQ(boardCursors(), "1:2,1");
    press("UP_ARROW");
    EXPECT_EQ(m_board->getMode(), RFMainEquipCtrl::kModeBoard) << "UP below the top line is an ordinary move";
    EXPECT_EQ(boardCursors(), "1:2,0");
    press("UP_ARROW");
    EXPECT_EQ(m_board->getMode(), RFMainEquipCtrl::kModeSelectPanel);
    EXPECT_EQ(boardCursors(), "");
    EXPECT_EQ(panelCursors(), "010") << "the panel of the cursor is selected";
    EXPECT_EQ(m_board->getPanelPad().getColumn(), 1);
    press("DOWN_ARROW");
    EXPECT_EQ(boardCursors(), "1:0,0");
}

TEST_F(ReinforceEditBoardTest, ACellChosenIgnoresDecideAndCancelGoesBackToTheBoardWhereTheCursorIs) {
    openBoard();
    press("DOWN_ARROW");
    press("RIGHT_ARROW");
    press("ENTER");
    EXPECT_EQ(m_board->getMode(), RFMainEquipCtrl::kModeCellChosen);
    press("ENTER");
    EXPECT_EQ(m_board->getMode(), RFMainEquipCtrl::kModeCellChosen);
    press("DOWN_ARROW");
    EXPECT_EQ(boardCursors(), "0:1,1") << "the cursor still moves";
    press("ESC");
    EXPECT_EQ(m_board->getMode(), RFMainEquipCtrl::kModeBoard);
    EXPECT_EQ(boardCursors(), "0:1,1");
    EXPECT_EQ(m_board->getCellPad().getColumn(), 1);

    // Cancel on the board plays the out animation and the controller leaves with the window.
    press("ESC");
    EXPECT_EQ(m_board->getMode(), RFMainEquipCtrl::kModeOut);
    settle();
    EXPECT_EQ(m_screen->getControllerCount(), 0u);
    EXPECT_FALSE(edit()->isAttached());
}

TEST_F(ReinforceEditBoardTest, EditWindowSelectPanelShowsOneCursorOrNone) {
    openBoard();
    struct Case {
        int index;
        const char* shown;
    };
    for (const Case& c : {Case{2, "001"}, Case{0, "100"}, Case{-1, "000"}, Case{1, "010"}, Case{3, "000"}}) {
        edit()->selectPanel(c.index);
        EXPECT_EQ(panelCursors(), c.shown) << c.index;
    }
    edit()->showCellCursor(3, 0, 0);
    edit()->showCellCursor(1, 3, 0);
    EXPECT_EQ(boardCursors(), "") << "another panel or a cell outside the panel changes nothing";
}

TEST_F(ReinforceEditScreenTest, WithoutItsSceneFileTheScreenRunsOnWindowsThatFindNothing) {
    open("");
    ASSERT_NE(edit(), nullptr);
    EXPECT_EQ(edit()->getRoot(), nullptr);
    EXPECT_EQ(select()->getMenu(), nullptr);
    frame();
    auto* panelSelect = top<RFMainSelectCtrl>();
    ASSERT_NE(panelSelect, nullptr);
    frame();
    EXPECT_EQ(panelSelect->getMode(), RFMainSelectCtrl::kModeSelectPanel) << "a missing animation is not playing";

    // The fragment selection without a menu does not wait for one.
    press("ENTER");
    auto* fragments = top<RFSelectFragmentCtrl>();
    ASSERT_NE(fragments, nullptr);
    frame();
    frame();
    ASSERT_EQ(fragments->getMode(), RFSelectFragmentCtrl::kModeBrowse);
    frame({"ENTER"});
    frame();
    frame();
    EXPECT_EQ(fragments->getMode(), RFSelectFragmentCtrl::kModeBrowse);
    press("ESC");
    frame();
    frame();
    EXPECT_EQ(m_screen->getControllerCount(), 1u);
    press("ESC");
    frame();
    frame();
    EXPECT_TRUE(m_screen->isFinished());
}

TEST_F(ReinforceEditScreenTest, PanelsWithMissingLinesAndCellsKeepThoseCellsEmpty) {
    // The edit window has a main panel of three lines of two cells, no sub panels and no
    // animations; the selection window has no panel.
    open("<root><node name='top'><node name='win_edit'><node name='main_window'><image name='cursor'/>" +
         blockList(2, 3) + "</node></node><node name='win_select'><menu name='menu'/></node></node></root>");
    RFEquipPanel* main = edit()->getPanel(0);
    ASSERT_NE(main, nullptr);
    EXPECT_NE(main->getCell(1, 2)->getNode(), nullptr);
    EXPECT_EQ(main->getCell(2, 0)->getNode(), nullptr);
    EXPECT_EQ(main->getCell(0, 3)->getNode(), nullptr);
    EXPECT_EQ(main->getCell(0, 3)->getCursor(), nullptr);
    EXPECT_EQ(edit()->getPanel(1)->getNode(), nullptr);
    EXPECT_EQ(edit()->getInAll(), nullptr);

    settle();
    EXPECT_EQ(panelCursors().substr(0, 1), "1");
    edit()->showCellCursor(0, 3, 5);
    edit()->showCellCursor(2, 0, 0);
    select()->showCellCursor(0, 0);
    select()->playIn();
    press("ESC");
    settle();
    EXPECT_TRUE(m_screen->isFinished());
}

TEST_F(ReinforceEditScreenTest, WindowsBuiltAloneLoadAndRunTheirOwnScenes) {
    writeText(RFIdleWindow::kScenePath, "<root><node name='top'><node name='idle_view'/></node></root>");
    writeText(RFMainEquipWindow::kScenePath,
              "<root><node name='top' visible='false'>" + editWindow() + "</node></root>");
    RFIdleWindow idle;
    ASSERT_NE(idle.getOwnedScene(), nullptr);
    idle.initialize();
    ASSERT_NE(idle.getRoot(), nullptr);
    EXPECT_EQ(idle.getRoot()->getName(), "top");
    idle.update(kFrame);
    EXPECT_EQ(idle.getOwnedScene()->getUpdateCount(), 1u);

    RFMainEquipWindow window;
    window.initialize();
    ASSERT_NE(window.getRoot(), nullptr);
    EXPECT_TRUE(window.getRoot()->isVisible()) << "initialisation shows the window";
    ASSERT_NE(window.getPanel(2), nullptr);
    EXPECT_EQ(window.getPanel(2)->getNode()->getName(), "sub_b");
    window.playIn();
    EXPECT_TRUE(window.isPlaying());
    for (int i = 0; i < 10; ++i)
        window.update(kFrame);
    EXPECT_FALSE(window.isPlaying());

    // Missing files: windows that find nothing.
    RFIdleWindow lonely;
    writeText(RFIdleWindow::kScenePath, "not a scene");
    lonely.initialize();
    EXPECT_EQ(lonely.getRoot(), nullptr);
    RFSelectFragmentWindow bare;
    bare.initialize();
    bare.openMenu(true);
    bare.playIn();
    EXPECT_FALSE(bare.isPlaying());
    EXPECT_EQ(bare.getMenuResult(), 1);
}

} // namespace
