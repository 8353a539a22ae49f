// The held-item list with its tab row.
#include "battle/flow/state/ItemListMenu.h"

#include "save/sections/UserDataItem.h"
#include "ui/widgets/UIMenu.h"
#include "ui/nodes/UINode.h"

namespace {

// Shows the held items that the selected tab accepts, one cloned template line per item, and
// remembers the scroll and cursor place of each tab. open loads the scene, attaches the tabs and
// builds the rows, and has to succeed before update has a menu to work on. rebuild takes its rows
// from collectRows and fills each line through fillRow, which does nothing here. update reads the
// tabs before the scene handles its input.
constexpr const char* kMenuName = "item_menu";
constexpr const char* kTabRootName = "tab";
constexpr const char* kLineTemplateName = "line_template";

// The row's own node: the copy of the line template that the menu item holds.
UINode* rowNode(UIMenu* menu, int32_t index) {
    UINode* item = menu != nullptr ? menu->getItemNode(index) : nullptr;
    return item != nullptr ? item->getFirstChild() : nullptr;
}

} // namespace

bool ItemListMenu::open(const char* path) {
    if (!m_scene.load(path)) {
        m_menu = nullptr;
        return false;
    }
    m_menu = m_scene.getRoot()->findMenu(kMenuName);
    // The tabs come first because rebuild filters the items by the selected tab's key.
    m_tabs.attach(UINode::findNode(m_scene.getRoot(), kTabRootName));
    rebuild();
    m_lastCursor = 0;
    return true;
}

void ItemListMenu::collectRows(std::vector<Row>& rows, int32_t, int32_t) { collectItems(rows); }

void ItemListMenu::fillRow(UINode*, int32_t, int32_t) {}

void ItemListMenu::collectItems(std::vector<Row>& rows) {
    const int32_t key = m_tabs.getSelectedKey();
    for (int32_t id = 0; id <= kLastItemId; ++id) {
        const int32_t count = UserDataItem::getCount(id);
        // Items with a count of 0 get no row, and the upward scan puts the rows in id order.
        if (count > 0 && m_tabs.accepts(key, id))
            rows.push_back(Row{id, count});
    }
}

void ItemListMenu::rebuild(int32_t a, int32_t b) {
    if (m_menu == nullptr)
        return;
    std::vector<Row> rows;
    collectRows(rows, a, b);
    m_menu->clearItems();
    UINode* lineTemplate = UINode::findNode(m_scene.getRoot(), kLineTemplateName);
    for (const Row& row : rows) {
        // Without the template the row is added with a null line, which fillRow then receives.
        UINode* line = lineTemplate != nullptr ? m_scene.cloneTree(lineTemplate, nullptr) : nullptr;
        UIMenuItem* item = m_menu->addItem(line);
        if (item == nullptr) {
            // A menu without its row list keeps no rows; the copy must not be left loose.
            if (line != nullptr)
                m_scene.deleteNode(line);
            continue;
        }
        // The item id is kept on the menu item itself, and getItemId reads it back by row index.
        item->setUserValue(row.itemId);
        fillRow(line, row.itemId, row.count);
    }
}

void ItemListMenu::refillLastRow() {
    const int32_t id = getItemId(m_lastCursor);
    if (id != -1)
        fillRow(rowNode(m_menu, m_lastCursor), id, UserDataItem::getCount(id));
}

void ItemListMenu::update(float dt) {
    if (m_menu == nullptr)
        return;
    const int32_t cursor = m_menu->getCursor();
    if (cursor != m_lastCursor) {
        // The row the cursor has left is refilled with its item's current count before the new row
        // is remembered.
        refillLastRow();
        m_lastCursor = cursor;
    }
    if (m_menu->getPadController()->hasOption(ambrix::AXPadController::kOptionActive))
        m_tabs.update(dt);
    else
        m_tabs.clearState();
    if (m_menu->getResult() == ambrix::AXPadController::kResultMoved)
        refillLastRow();
    TabGroup::Tab* tab = m_tabs.getTab(m_tabs.getSelection());
    // After a move, tab is already the newly selected one: its rows are built first, because the
    // saved scroll and cursor refer to them. In other frames the present place is saved, so coming
    // back to a tab later restores it.
    if (m_tabs.getState() == TabGroup::kStateMoved) {
        rebuild();
        refillLastRow();
        if (tab != nullptr) {
            m_menu->setScrollTop(tab->values[kTopValue]);
            m_menu->setCursor(tab->values[kCursorValue]);
        }
    } else if (tab != nullptr) {
        tab->values[kTopValue] = m_menu->getScrollTop();
        tab->values[kCursorValue] = m_menu->getCursor();
    }
    m_scene.handleInputs(dt);
}

void ItemListMenu::updateScene(float dt) { m_scene.update(dt); }

void ItemListMenu::render() { m_scene.render(0, 1); }

void ItemListMenu::setVisible(bool visible) {
    if (UINode* root = m_scene.getRoot())
        root->setVisible(visible);
}

bool ItemListMenu::isVisible() const {
    const UINode* root = m_scene.getRoot();
    return root != nullptr && root->isVisible();
}

// The current item is looked up here, on demand, instead of being stored after each rebuild and
// move: a stored copy could only fall behind the rows it was taken from.
int32_t ItemListMenu::getCursorItemId() const { return m_menu != nullptr ? getItemId(m_menu->getCursor()) : -1; }

int32_t ItemListMenu::getItemId(int32_t index) const {
    const UINode* item = m_menu != nullptr ? m_menu->getItemNode(index) : nullptr;
    return item != nullptr ? item->getUserValue() : -1;
}
