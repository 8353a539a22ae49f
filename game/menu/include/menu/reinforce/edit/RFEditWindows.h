// The windows of the reinforcement edit screen. They only find nodes of the screen's UI scene, show
// and hide them and play animations; the controllers decide what is shown, and the scene draws it.
// A window lent to a controller remembers it until the controller gives it back.
//
// Every node is looked up once at initialisation; a node the scene lacks stays null and every
// operation that would touch it does nothing (a missing animation counts as not playing).
#pragma once

#include <cstdint>
#include <vector>

#include "camera/ReinforceMenuHolder.h"

class RFWindowCtrlBase;
class UIAnimCtrl;
class UIDataBase;
class UIImage;
class UIMenu;
class UINode;
class UIText;

// The screen keeps its three windows as the parts of its holder.
class RFWindowBase : public ReinforceMenuHolder::Part {
public:
    RFWindowBase() = default;
    ~RFWindowBase() override = default;
    RFWindowBase(const RFWindowBase&) = delete;
    RFWindowBase& operator=(const RFWindowBase&) = delete;

    virtual void initialize() {}
    virtual void disableInput() {}
    virtual void update(float) {}
    virtual void render() {}
    virtual void attach(RFWindowCtrlBase* controller) { m_controller = controller; }
    virtual void detach() { m_controller = nullptr; }
    virtual bool isAttached() const { return m_controller != nullptr; }
    RFWindowCtrlBase* getController() const { return m_controller; }

private:
    RFWindowCtrlBase* m_controller = nullptr;
};

// One fragment cell of a panel: its node and, under its "parts" node, the cursor, the icon and
// the connectors to the left and upper neighbours.
class RFEquipCell {
public:
    explicit RFEquipCell(UINode* node);

    void setCursorVisible(bool visible);
    UINode* getNode() const { return m_node; }
    UIImage* getCursor() const { return m_cursor; }
    UINode* getIcon() const { return m_icon; }
    UIImage* getConnectLeft() const { return m_connectLeft; }
    UIImage* getConnectUp() const { return m_connectUp; }

private:
    UINode* m_node;
    UIImage* m_cursor = nullptr;
    UINode* m_icon = nullptr;
    UIImage* m_connectLeft = nullptr;
    UIImage* m_connectUp = nullptr;
};

// A panel of fragment cells: the main panel (4 x 6 cells, with a level text) or a sub panel
// (3 x 6). Its cells come from the lines under the panel's "block_list" node: line y is the y-th
// child, cell x the x-th child of its line. Cell (x, y) is element x * 6 + y, the cell order of
// the board data.
class RFEquipPanel {
public:
    static constexpr int32_t kMainColumns = 4;
    static constexpr int32_t kSubColumns = 3;
    static constexpr int32_t kLines = 6;

    // Builds a main panel (4 columns) or a sub panel on node; a missing line or cell leaves those
    // cells without nodes.
    RFEquipPanel(UINode* node, bool mainPanel);
    ~RFEquipPanel();
    RFEquipPanel(const RFEquipPanel&) = delete;
    RFEquipPanel& operator=(const RFEquipPanel&) = delete;

    int32_t getColumns() const { return m_columns; }
    // Null outside the panel.
    RFEquipCell* getCell(int32_t x, int32_t y) const;
    // The panel's selection cursor.
    void setCursorVisible(bool visible);
    // Nothing for a cell outside the panel.
    void setCellCursorVisible(int32_t x, int32_t y, bool visible);
    void hideAllCellCursors();

    UINode* getNode() const { return m_node; }
    UIText* getLevel() const { return m_level; }
    UIImage* getFace() const { return m_face; }
    UIImage* getCursor() const { return m_cursor; }

private:
    UINode* m_node;
    UIText* m_level = nullptr;
    UIImage* m_face = nullptr;
    UIImage* m_cursor = nullptr;
    int32_t m_columns;
    std::vector<RFEquipCell*> m_cells;
};

// Holds the edit window's skill menu node.
class RFSkillMenu {
public:
    explicit RFSkillMenu(UINode* node) : m_node(node) {}
    UINode* getNode() const { return m_node; }

private:
    UINode* m_node;
};

// The resting view. Built on a node of the screen's scene, or on its own scene (loaded from
// kScenePath, "top" under its root), which it then also updates and renders.
class RFIdleWindow final : public RFWindowBase {
public:
    static constexpr const char* kScenePath = "Saves/ui/scl_reinforce/uil_reinforce_idle.xml";

    // With a scene of its own.
    RFIdleWindow();
    // On node of the owner's scene (null: a window that finds nothing).
    explicit RFIdleWindow(UINode* node);
    ~RFIdleWindow() override;

    void initialize() override;
    void update(float dt) override;
    void render() override;

    UINode* getRoot() const { return m_root; }
    UIDataBase* getOwnedScene() const { return m_scene; }

private:
    UIDataBase* m_scene = nullptr;
    UINode* m_root = nullptr;
};

// The board view: the main panel ("main_window"), the two sub panels (the children of
// "sub_window"), the skill menu and the in animations of the whole window ("get_in_all") and of
// its caption ("caption_in").
class RFMainEquipWindow final : public RFWindowBase {
public:
    static constexpr const char* kScenePath = "Saves/ui/scl_reinforce/uil_scl_reinforce_edit.xml";
    static constexpr int32_t kPanelCount = 3;

    RFMainEquipWindow();
    explicit RFMainEquipWindow(UINode* node);
    // Destroys the sub panels, the main panel, the skill menu holder and its own scene.
    ~RFMainEquipWindow() override;

    void initialize() override;
    void update(float dt) override;
    void render() override;

    // Each starts the window's animation from its start unless it still plays; playIn then does
    // the same with the caption's.
    void playIn();
    void playOut();
    bool isPlaying() const;
    // Shows the selection cursor of panel index (0 main, 1 and 2 the sub panels) and hides the
    // others; any other index hides all three.
    void selectPanel(int32_t index);
    void showCellCursor(int32_t panel, int32_t x, int32_t y);
    void hideCellCursor(int32_t panel, int32_t x, int32_t y);

    // Panel 0 the main panel, 1 and 2 the sub panels; null for another number or a panel not built.
    RFEquipPanel* getPanel(int32_t panel) const;
    RFSkillMenu* getSkillMenu() const { return m_skillMenu; }
    UINode* getRoot() const { return m_root; }
    UIDataBase* getOwnedScene() const { return m_scene; }
    UIAnimCtrl* getInAll() const { return m_getInAll; }
    UIAnimCtrl* getCaptionIn() const { return m_captionIn; }

private:
    UIDataBase* m_scene = nullptr;
    UINode* m_root = nullptr;
    RFSkillMenu* m_skillMenu = nullptr;
    RFEquipPanel* m_mainPanel = nullptr;
    RFEquipPanel* m_subPanels[2] = {nullptr, nullptr};
    UIAnimCtrl* m_getInAll = nullptr;
    UIAnimCtrl* m_captionIn = nullptr;
};

// A record whose flag byte (after its first 32-bit value) says whether a cell shows.
struct RFCellShowRecord {
    int32_t value = -1;
    uint8_t shown = 0;
};

// The fragment selection: a 4 x 6 panel ("main_window"), a menu ("menu") and the in animation
// ("get_in"). It never has a scene of its own.
class RFSelectFragmentWindow final : public RFWindowBase {
public:
    static constexpr int32_t kColumns = RFEquipPanel::kMainColumns;
    static constexpr int32_t kLines = RFEquipPanel::kLines;

    // On node of the owner's scene; null: a window that finds nothing.
    explicit RFSelectFragmentWindow(UINode* node = nullptr);
    ~RFSelectFragmentWindow() override;

    void initialize() override;
    // Switches the menu's decide off.
    void disableInput() override;

    // Each hides every cell cursor and starts the animation in its direction from the start,
    // unless it still plays.
    void playIn();
    void playOut();
    bool isPlaying() const;
    void setVisible(bool visible);
    void showCellCursor(int32_t x, int32_t y);
    void hideCellCursor(int32_t x, int32_t y);
    void hideAllCellCursors();
    // Shows or hides the menu, switches its decide with it and puts its cursor on item 0.
    void openMenu(bool open);
    // One input pass of the menu.
    void updateMenu(float dt);
    // The menu's result: -1 while it is open and undecided, 0 decided, 1 cancelled. A window
    // without a menu answers 1, so a controller waiting for it does not wait for ever.
    int32_t getMenuResult() const;
    void showCellFromRecord(const RFCellShowRecord& record, int32_t x, int32_t y);

    RFEquipPanel* getPanel() const { return m_panel; }
    UIMenu* getMenu() const { return m_menu; }
    UINode* getRoot() const { return m_root; }
    UIAnimCtrl* getIn() const { return m_getIn; }

private:
    void play(bool reverse);

    UINode* m_root;
    UIAnimCtrl* m_getIn = nullptr;
    UIMenu* m_menu = nullptr;
    RFEquipPanel* m_panel = nullptr;
};
