// The item information panel.
#include "ui/ItemInfo.h"

ItemInfo::ItemInfo(int32_t item, bool visible, const char* layoutPath) : m_item(item), m_visible(visible) {
    m_scene.load(layoutPath);
}

void ItemInfo::update(float dt) { m_scene.update(dt); }

bool ItemInfo::draw(bool) {
    // A negative item means there is nothing to show; the result tells the caller whether the
    // panel was rendered.
    if (!m_visible || m_item < 0)
        return false;
    m_scene.render(0, 1);
    return true;
}
