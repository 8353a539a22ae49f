// The item information panel: a UI scene that shows one item. It is drawn only while it is
// visible and holds an item (0 or more); -1 is no item.
#pragma once

#include <cstdint>

#include "ui/UIDataBase.h"

class ItemInfo {
public:
    // Loads the panel's scene from the layout path.
    ItemInfo(int32_t item, bool visible, const char* layoutPath);

    void update(float dt);
    // True when the panel was drawn.
    bool draw(bool flag);

    void setItem(int32_t item) { m_item = item; }
    int32_t getItem() const { return m_item; }
    void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }
    UIDataBase& getScene() { return m_scene; }

private:
    UIDataBase m_scene;
    int32_t m_item;
    bool m_visible;
};
