// A list of the items the player holds, in the menu "item_menu" of its own UI scene, with a tab
// row (the scene node "tab") above it. Every row is a copy of the scene's "line_template" holding
// one (item id, held count); the menu item's value is the item id. Each tab remembers the list's
// cursor and first visible row, so switching back to a tab shows the list where it was left.
//
// Derived menus choose the rows (collectRows) and fill a row's nodes (fillRow).
#pragma once

#include <cstdint>
#include <vector>

#include "battle/flow/state/TabGroup.h"
#include "ui/scene/UIDataBase.h"

class UIMenu;
class UINode;

class ItemListMenu {
public:
    // Item ids the list looks at: 0 up to this one.
    static constexpr int32_t kLastItemId = 264;
    // The tab values the list keeps its position in.
    static constexpr int32_t kCursorValue = 1;
    static constexpr int32_t kTopValue = 2;

    struct Row {
        int32_t itemId = -1;
        int32_t count = 0;
    };

    ItemListMenu() = default;
    virtual ~ItemListMenu() = default;
    ItemListMenu(const ItemListMenu&) = delete;
    ItemListMenu& operator=(const ItemListMenu&) = delete;

    // Loads the scene, finds the menu and the tab row, and builds the list; false when the scene
    // does not load (the menu stays empty and the other calls do nothing).
    bool open(const char* path);

    // The rows of the list (a and b are the caller's, passed through from rebuild).
    virtual void collectRows(std::vector<Row>& rows, int32_t a, int32_t b);
    // Writes a row's item and count into its nodes; the base shows nothing of them.
    virtual void fillRow(UINode* node, int32_t itemId, int32_t count);
    virtual void rebuild(int32_t a = 0, int32_t b = 0);

    // Every held item (count above 0) that the selected tab accepts, in id order.
    void collectItems(std::vector<Row>& rows);

    void update(float dt);
    void updateScene(float dt);
    void render();
    void setVisible(bool visible);
    bool isVisible() const;

    int32_t getCursorItemId() const;
    // -1 when there is no item i.
    int32_t getItemId(int32_t index) const;

    UIDataBase& getScene() { return m_scene; }
    UIMenu* getMenu() const { return m_menu; }
    TabGroup& getTabs() { return m_tabs; }

private:
    // Fills the row under the cursor seen last again with its item's count now.
    void refillLastRow();

    UIDataBase m_scene;
    UIMenu* m_menu = nullptr;
    TabGroup m_tabs;
    int32_t m_lastCursor = 0;
};
