// The windows of the reinforcement edit screen.
#include "menu/reinforce/edit/RFEditWindows.h"

#include <cstddef>

#include "core/gamemode/GameObjectHeap.h"
#include "ui/scene/UIAnimCtrl.h"
#include "ui/scene/UIDataBase.h"
#include "ui/nodes/UIImage.h"
#include "ui/widgets/UIMenu.h"
#include "ui/nodes/UINode.h"
#include "ui/text/UIText.h"

namespace {

// The node at path under from; null when from is null or nothing matches.
UINode* rfEditFind(UINode* from, const char* path) {
    return from != nullptr ? UINode::findNode(from, path) : nullptr;
}
UIImage* rfEditFindImage(UINode* from, const char* path) {
    return from != nullptr ? from->findImage(path) : nullptr;
}
UIAnimCtrl* rfEditFindAnim(UINode* from, const char* path) {
    return from != nullptr ? from->findAnimCtrl(path) : nullptr;
}
void rfEditShow(UINode* node, bool visible) {
    if (node != nullptr)
        node->setVisible(visible);
}
// A missing animation counts as not playing, so a caller that waits for the end goes on at once
// when the scene lacks it.
bool rfEditIsPlaying(const UIAnimCtrl* anim) { return anim != nullptr && anim->isPlaying(); }

// Starts anim from the start of its direction, its start pose applied at once, unless it still
// plays.
void rfEditPlayFromStart(UIAnimCtrl* anim, bool reverse) {
    // A request made while the animation runs is dropped, not queued, so a reverse asked for
    // halfway has to be asked for again once it has stopped.
    if (anim == nullptr || anim->isPlaying())
        return;
    anim->setPlayMode(reverse);
    anim->play(true);
}

// The "top" node of a window's own scene after loading path into it; null when the window has no
// scene or the file does not load.
UINode* rfEditLoadOwnScene(UIDataBase* scene, const char* path) {
    // Callers may pass the null on: the find helpers above answer null for a null node, and
    // rfEditShow() ignores it.
    if (scene == nullptr || !scene->load(path))
        return nullptr;
    return UINode::findNode(scene->getRoot(), "top");
}

} // namespace

// ---- RFEquipCell ----

RFEquipCell::RFEquipCell(UINode* node) : m_node(node) {
    // A null node or one without "parts" leaves these lookups null, and the cell then ignores
    // requests to show its cursor.
    UINode* parts = rfEditFind(node, "parts");
    m_cursor = rfEditFindImage(parts, "cursor");
    m_icon = rfEditFind(parts, "icon");
    UINode* connecter = rfEditFind(parts, "connecter");
    m_connectLeft = rfEditFindImage(connecter, "left");
    m_connectUp = rfEditFindImage(connecter, "up");
}

void RFEquipCell::setCursorVisible(bool visible) { rfEditShow(m_cursor, visible); }

// ---- RFEquipPanel ----

RFEquipPanel::RFEquipPanel(UINode* node, bool mainPanel)
    : m_node(node), m_columns(mainPanel ? kMainColumns : kSubColumns) {
    // The two kinds of panel are laid out differently in the scene: a main panel has face and
    // cursor directly under its node, a sub panel has them under "chara_info". The level text is
    // looked up for a main panel alone.
    if (mainPanel) {
        m_level = node != nullptr ? node->findText("level") : nullptr;
        m_face = rfEditFindImage(node, "face");
        m_cursor = rfEditFindImage(node, "cursor");
    } else {
        m_face = rfEditFindImage(node, "chara_info/single/face");
        m_cursor = rfEditFindImage(node, "chara_info/cursor");
    }
    // Cells are stored column by column, at x * kLines + y. Were kLines 4, cell (2, 1) would sit
    // at 2 * 4 + 1 = 9. getCell() uses the same formula, so the two must change together.
    m_cells.assign(size_t(m_columns * kLines), nullptr);
    UINode* blocks = rfEditFind(node, "block_list");
    UINode* line = blocks != nullptr ? blocks->getFirstChild() : nullptr;
    for (int32_t y = 0; y < kLines; ++y) {
        // The scene nests the other way round, a node per line with its cells as children, so the
        // walk goes line by line and relies on sibling order. Where nodes run out, cells are still
        // created, on a null node.
        UINode* cellNode = line != nullptr ? line->getFirstChild() : nullptr;
        for (int32_t x = 0; x < m_columns; ++x) {
            RFEquipCell* cell = createGameObject<RFEquipCell>(cellNode);
            m_cells[size_t(x * kLines + y)] = cell;
            rfEditShow(cellNode, true);
            cellNode = cellNode != nullptr ? cellNode->getNextSibling() : nullptr;
        }
        line = line != nullptr ? line->getNextSibling() : nullptr;
    }
}

RFEquipPanel::~RFEquipPanel() {
    // The panel owns its cell objects but not the nodes they point to, which belong to the scene.
    for (RFEquipCell* cell : m_cells)
        destroyGameObject(cell);
}

RFEquipCell* RFEquipPanel::getCell(int32_t x, int32_t y) const {
    // Both axes are checked separately because a bad y could still give an index inside the array:
    // were kLines 4, (0, 4) would give 4, which is cell (1, 0).
    if (x < 0 || x >= m_columns || y < 0 || y >= kLines)
        return nullptr;
    return m_cells[size_t(x * kLines + y)];
}

void RFEquipPanel::setCursorVisible(bool visible) { rfEditShow(m_cursor, visible); }

void RFEquipPanel::setCellCursorVisible(int32_t x, int32_t y, bool visible) {
    if (RFEquipCell* cell = getCell(x, y))
        cell->setCursorVisible(visible);
}

void RFEquipPanel::hideAllCellCursors() {
    for (RFEquipCell* cell : m_cells) {
        if (cell != nullptr)
            cell->setCursorVisible(false);
    }
}

// ---- RFIdleWindow ----

RFIdleWindow::RFIdleWindow() : m_scene(createGameObject<UIDataBase>()) {}

// This form creates no scene: the node handed in is the root, and initialize(), update() and
// render() act only when m_scene is set.
RFIdleWindow::RFIdleWindow(UINode* node) : m_root(node) {}

RFIdleWindow::~RFIdleWindow() { destroyGameObject(m_scene); }

void RFIdleWindow::initialize() {
    if (m_scene != nullptr)
        m_root = rfEditLoadOwnScene(m_scene, kScenePath);
}

void RFIdleWindow::update(float dt) {
    // A window built on a node of the screen's scene has nothing to do here, as
    // ReinforcementEditScreen updates and draws that scene once for all its windows.
    if (m_scene != nullptr)
        m_scene->update(dt);
}

void RFIdleWindow::render() {
    if (m_scene != nullptr)
        m_scene->render(false, false);
}

// ---- RFMainEquipWindow ----

RFMainEquipWindow::RFMainEquipWindow() : m_scene(createGameObject<UIDataBase>()) {}

RFMainEquipWindow::RFMainEquipWindow(UINode* node) : m_root(node) {}

RFMainEquipWindow::~RFMainEquipWindow() {
    // The panels and the menu point to nodes of the window's scene when it has one, so they go
    // before it.
    destroyGameObject(m_subPanels[0]);
    destroyGameObject(m_subPanels[1]);
    destroyGameObject(m_mainPanel);
    destroyGameObject(m_skillMenu);
    destroyGameObject(m_scene);
}

// To be called once per window: each call creates a new menu and three new panels, and the
// destructor frees the ones held last. They are created even when their nodes are missing, so the
// panel pointers do not tell whether the scene loaded.
void RFMainEquipWindow::initialize() {
    if (m_scene != nullptr)
        m_root = rfEditLoadOwnScene(m_scene, kScenePath);
    rfEditShow(m_root, true);
    UINode* skillMenu = rfEditFind(m_root, "skill_menu");
    m_skillMenu = createGameObject<RFSkillMenu>(skillMenu);
    rfEditShow(skillMenu, true);
    m_mainPanel = createGameObject<RFEquipPanel>(rfEditFind(m_root, "main_window"), true);
    UINode* subWindow = rfEditFind(m_root, "sub_window");
    // The sub panels are found by position, not by name: the first child of "sub_window" becomes
    // panel 1 and its next sibling panel 2.
    UINode* first = subWindow != nullptr ? subWindow->getFirstChild() : nullptr;
    m_subPanels[0] = createGameObject<RFEquipPanel>(first, false);
    m_subPanels[1] = createGameObject<RFEquipPanel>(first != nullptr ? first->getNextSibling() : nullptr, false);
    m_getInAll = rfEditFindAnim(m_root, "get_in_all");
    m_captionIn = rfEditFindAnim(m_root, "caption_in");
}

void RFMainEquipWindow::update(float dt) {
    if (m_scene != nullptr)
        m_scene->update(dt);
}

void RFMainEquipWindow::render() {
    if (m_scene != nullptr)
        m_scene->render(false, false);
}

void RFMainEquipWindow::playIn() {
    rfEditPlayFromStart(m_getInAll, false);
    rfEditPlayFromStart(m_captionIn, false);
}

// Only the overall animation is run backwards; the caption has no way out of its own here.
// isPlaying() likewise follows the overall animation alone, so it can turn false while the caption
// still moves.
void RFMainEquipWindow::playOut() { rfEditPlayFromStart(m_getInAll, true); }

bool RFMainEquipWindow::isPlaying() const { return rfEditIsPlaying(m_getInAll); }

RFEquipPanel* RFMainEquipWindow::getPanel(int32_t panel) const {
    switch (panel) {
    case 0:
        return m_mainPanel;
    case 1:
    case 2:
        // Panel numbers count the main panel as 0, so panel 2 is m_subPanels[1].
        return m_subPanels[panel - 1];
    default:
        return nullptr;
    }
}

void RFMainEquipWindow::selectPanel(int32_t index) {
    // All panel cursors are cleared first, so at most one is lit afterwards. An index outside 0 to
    // 2, such as -1, leaves none lit.
    for (int32_t panel = 0; panel < kPanelCount; ++panel) {
        if (RFEquipPanel* p = getPanel(panel))
            p->setCursorVisible(false);
    }
    if (RFEquipPanel* p = getPanel(index))
        p->setCursorVisible(true);
}

void RFMainEquipWindow::showCellCursor(int32_t panel, int32_t x, int32_t y) {
    if (RFEquipPanel* p = getPanel(panel))
        p->setCellCursorVisible(x, y, true);
}

void RFMainEquipWindow::hideCellCursor(int32_t panel, int32_t x, int32_t y) {
    if (RFEquipPanel* p = getPanel(panel))
        p->setCellCursorVisible(x, y, false);
}

// ---- RFSelectFragmentWindow ----

RFSelectFragmentWindow::RFSelectFragmentWindow(UINode* node) : m_root(node) {}

RFSelectFragmentWindow::~RFSelectFragmentWindow() { destroyGameObject(m_panel); }

void RFSelectFragmentWindow::initialize() {
    m_menu = m_root != nullptr ? m_root->findMenu("menu") : nullptr;
    if (m_menu != nullptr) {
        // The menu stays hidden and deaf to the decide button until openMenu(true).
        m_menu->setDecideEnabled(false);
        m_menu->setVisible(false);
    }
    m_getIn = rfEditFindAnim(m_root, "get_in");
    m_panel = createGameObject<RFEquipPanel>(rfEditFind(m_root, "main_window"), true);
}

void RFSelectFragmentWindow::disableInput() {
    if (m_menu != nullptr)
        m_menu->setDecideEnabled(false);
}

void RFSelectFragmentWindow::play(bool reverse) {
    // Checked here as well as in rfEditPlayFromStart(), since otherwise a request that is about to
    // be dropped would still wipe the cell cursors.
    if (rfEditIsPlaying(m_getIn))
        return;
    hideAllCellCursors();
    rfEditPlayFromStart(m_getIn, reverse);
}

void RFSelectFragmentWindow::playIn() { play(false); }

void RFSelectFragmentWindow::playOut() { play(true); }

bool RFSelectFragmentWindow::isPlaying() const { return rfEditIsPlaying(m_getIn); }

void RFSelectFragmentWindow::setVisible(bool visible) { rfEditShow(m_root, visible); }

void RFSelectFragmentWindow::showCellCursor(int32_t x, int32_t y) {
    if (m_panel != nullptr)
        m_panel->setCellCursorVisible(x, y, true);
}

void RFSelectFragmentWindow::hideCellCursor(int32_t x, int32_t y) {
    if (m_panel != nullptr)
        m_panel->setCellCursorVisible(x, y, false);
}

void RFSelectFragmentWindow::hideAllCellCursors() {
    if (m_panel != nullptr)
        m_panel->hideAllCellCursors();
}

void RFSelectFragmentWindow::openMenu(bool open) {
    if (m_menu == nullptr)
        return;
    m_menu->setVisible(open);
    m_menu->setDecideEnabled(open);
    // The cursor goes back to the first entry on closing too, so the last choice cannot be read
    // from it after openMenu(false).
    m_menu->setCursor(0);
}

void RFSelectFragmentWindow::updateMenu(float dt) {
    if (m_menu != nullptr)
        m_menu->handleInput(dt);
}

// Without a menu the result is a constant 1, which a caller cannot tell from a menu that answered
// 1.
int32_t RFSelectFragmentWindow::getMenuResult() const { return m_menu != nullptr ? m_menu->getResult() : 1; }

void RFSelectFragmentWindow::showCellFromRecord(const RFCellShowRecord& record, int32_t x, int32_t y) {
    // This switches the whole cell, not just its cursor, and any non-zero value in the record
    // shows it. Coordinates outside the panel are ignored.
    if (RFEquipCell* cell = m_panel != nullptr ? m_panel->getCell(x, y) : nullptr)
        rfEditShow(cell->getNode(), record.shown != 0);
}
